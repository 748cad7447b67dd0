#include "console/dialogs/login/CNamePasswordDlg.h"

#include "platform/afx/DisplayInfo.h"

const DialogTemplate& CNamePasswordDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = kTemplateId,
        .caption = "",
        .x = 288,
        .y = 238,
        .cx = 45,
        .cy = 25,
        .controls =
            {
                {.id = IDC_LABEL,
                 .kind = ControlKind::Static,
                 .text = "Name",
                 .x = 2,
                 .y = 1,
                 .cx = 41,
                 .cy = 9},
                {.id = IDC_ENTRY,
                 .kind = ControlKind::Edit,
                 .text = "",
                 .x = 2,
                 .y = 11,
                 .cx = 41,
                 .cy = 12,
                 .style = ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP},
                {.id = IDOK,
                 .kind = ControlKind::PushButton,
                 .text = "OK",
                 .x = 0,
                 .y = 0,
                 .cx = 1,
                 .cy = 1,
                 .style = BS_DEFPUSHBUTTON,
                 .hidden = true},
                {.id = IDCANCEL,
                 .kind = ControlKind::PushButton,
                 .text = "Cancel",
                 .x = 0,
                 .y = 0,
                 .cx = 1,
                 .cy = 1,
                 .hidden = true},
            },
        // Without a caption, at its place on the screen: over the title picture at start-up.
        .style = WS_POPUP | DS_ABSALIGN};
    return kTemplate;
}

CNamePasswordDlg::CNamePasswordDlg(ConsoleServices& services, CWnd* pParent)
    : CLoginBox(Template(), IDC_LABEL, services, pParent) {}

BOOL CNamePasswordDlg::OnInitDialog() {
    const BOOL focusDefault = CLoginBox::OnInitDialog();
    // The title picture is drawn for a 640 by 480 screen; on any other the box follows it.
    if (GetSystemMetrics(SM_CYSCREEN) != 480) {
        CRect rect;
        GetWindowRect(&rect);
        MoveWindow(rect.left + 220, rect.top + 119, rect.Width(), rect.Height());
    }
    m_Font.CreateFont(-11, 0, 0, 0, 400, FALSE, FALSE, 0, 0, 0, 0, 0, 0x26, "Arial");
    if (CWnd* label = GetDlgItem(IDC_LABEL)) {
        label->SetFont(&m_Font);
    }
    return focusDefault;
}
