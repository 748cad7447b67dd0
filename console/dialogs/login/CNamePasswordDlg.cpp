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
                Static(IDC_LABEL, "Name", {2, 1, 41, 9}),
                Edit(IDC_ENTRY, {2, 11, 41, 12}, ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP),
                PushButton(IDOK, "OK", {0, 0, 1, 1}, BS_DEFPUSHBUTTON).Hidden(),
                PushButton(IDCANCEL, "Cancel", {0, 0, 1, 1}).Hidden(),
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
