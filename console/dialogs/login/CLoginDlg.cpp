/*
 * Builds the layout of a captioned login box and hands it, with the id of its label, to CLoginBox,
 * which does the work. The layout is a static made on the first call, so it is ready before the
 * base constructor runs and outlives the box.
 */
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
                Static(IDC_LABEL, "Name", {4, 4, 39, 9}),
                Edit(IDC_ENTRY, {4, 15, 39, 12},
                     ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
                PushButton(IDCANCEL, "Cancel", {4, 36, 39, 14}, WS_TABSTOP),
                PushButton(IDOK, "OK", {0, 0, 1, 1}, BS_DEFPUSHBUTTON).Hidden(),
            },
        // A caption but no system menu.
        .style = WS_POPUP | WS_CAPTION | DS_MODALFRAME};
    return kTemplate;
}

CLoginDlg::CLoginDlg(ConsoleServices& services, CWnd* pParent)
    : CLoginBox(Template(), IDC_LABEL, services, pParent) {}
