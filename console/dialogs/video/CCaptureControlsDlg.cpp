/*
 * Edits a copy of the capture controls and hands it to the caller's apply function when OK is
 * pressed. The constructor brings the starting values into range, OnInitDialog shows them, and
 * OnOK checks, applies and only then keeps the new ones. A failure at any step leaves the dialog
 * open with the reason in its text line and m_controls unchanged.
 */
#include "console/dialogs/video/CCaptureControlsDlg.h"

#include <algorithm>

const DialogTemplate& CCaptureControlsDlg::Template() {
    static const DialogTemplate kTemplate{
        .caption = "Video Capture Properties",
        .cx = 180,
        .cy = 96,
        .controls = {
            Static(IDC_STATIC, "&Brightness (0-63):", {6, 8, 80, 8}),
            Edit(IDC_BRIGHTNESS, {90, 6, 40, 12}, ES_NUMBER | WS_TABSTOP),
            Group(IDC_STATIC, "TV standard", {6, 24, 168, 24}),
            Radio(IDC_NTSC, "&NTSC", {14, 34, 60, 10}, WS_GROUP | WS_TABSTOP),
            Radio(IDC_PAL, "&PAL", {90, 34, 60, 10}),
            Static(IDC_STATIC, "&Input:", {6, 56, 80, 8}),
            Edit(IDC_INPUT, {90, 54, 40, 12}, ES_NUMBER | WS_TABSTOP),
            Static(IDC_REASON, "", {6, 68, 168, 8}),
            PushButton(IDOK, "OK", {40, 78, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {96, 78, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CCaptureControlsDlg::CCaptureControlsDlg(Controls controls, Apply apply, CWnd* pParent)
    : CDialog(Template(), pParent), m_controls(controls), m_apply(std::move(apply)) {
    // The values are later shown as unsigned numbers, so a negative one must be raised to 0 here;
    // -1 would otherwise appear as 4294967295. Any standard other than 0 becomes 1, which selects
    // NTSC.
    m_controls.brightness = std::clamp(m_controls.brightness, 0, kMaxBrightness);
    m_controls.standard = m_controls.standard != 0 ? 1 : 0;
    m_controls.input = std::clamp(m_controls.input, 0, kMaxInput);
}

BOOL CCaptureControlsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemInt(IDC_BRIGHTNESS, static_cast<UINT>(m_controls.brightness), FALSE);
    CheckRadioButton(IDC_NTSC, IDC_PAL, m_controls.standard != 0 ? IDC_NTSC : IDC_PAL);
    SetDlgItemInt(IDC_INPUT, static_cast<UINT>(m_controls.input), FALSE);
    return TRUE;
}

void CCaptureControlsDlg::OnOK() {
    BOOL brightnessRead = FALSE;
    BOOL inputRead = FALSE;
    const UINT brightness = GetDlgItemInt(IDC_BRIGHTNESS, &brightnessRead, FALSE);
    const UINT input = GetDlgItemInt(IDC_INPUT, &inputRead, FALSE);
    // The flag is tested as well as the value because GetDlgItemInt returns 0 for an empty or
    // unreadable field, and 0 is a valid brightness.
    if (!brightnessRead || brightness > kMaxBrightness) {
        SetDlgItemText(IDC_REASON, "Brightness must be 0 to 63.");
        return;
    }
    if (!inputRead || input > kMaxInput) {
        SetDlgItemText(IDC_REASON, "Input must be 0 to 15.");
        return;
    }
    Controls chosen{static_cast<int>(brightness), IsDlgButtonChecked(IDC_NTSC) ? 1 : 0,
                    static_cast<int>(input)};
    // Without an apply function the choice is accepted as it stands.
    if (m_apply) {
        if (mor::Result<void> applied = m_apply(chosen); !applied) {
            SetDlgItemText(IDC_REASON, applied.error().message);
            return;
        }
    }
    m_controls = chosen;
    EndDialog(IDOK);
}
