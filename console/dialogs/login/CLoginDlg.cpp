#include "console/dialogs/login/CLoginDlg.h"

const DialogTemplate& CLoginDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = kTemplateId,
        .caption = "Log In  ",
        .x = 100,
        .y = 50,
        .cx = 47,
        .cy = 58,
        .controls =
            {
                {.id = IDC_LABEL,
                 .kind = ControlKind::Static,
                 .text = "Name",
                 .x = 4,
                 .y = 4,
                 .cx = 39,
                 .cy = 9},
                {.id = IDC_ENTRY,
                 .kind = ControlKind::Edit,
                 .text = "",
                 .x = 4,
                 .y = 15,
                 .cx = 39,
                 .cy = 12,
                 .style = ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
                {.id = IDCANCEL,
                 .kind = ControlKind::PushButton,
                 .text = "Cancel",
                 .x = 4,
                 .y = 36,
                 .cx = 39,
                 .cy = 14,
                 .style = WS_TABSTOP},
                {.id = IDOK,
                 .kind = ControlKind::PushButton,
                 .text = "OK",
                 .x = 0,
                 .y = 0,
                 .cx = 1,
                 .cy = 1,
                 .style = BS_DEFPUSHBUTTON,
                 .hidden = true},
            },
        // A caption but no system menu.
        .style = WS_POPUP | WS_CAPTION | DS_MODALFRAME};
    return kTemplate;
}

CLoginDlg::CLoginDlg(ConsoleServices& services, CWnd* pParent)
    : CLoginBox(Template(), IDC_LABEL, services, pParent) {}
