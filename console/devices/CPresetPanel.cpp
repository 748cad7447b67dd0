#include "console/devices/CPresetPanel.h"

namespace {

// The lists keep their height whatever their rows (the framework's list boxes always do).
constexpr DWORD kNoIntegralHeight = 0x0100;
constexpr DWORD kListStyle = LBS_NOTIFY | LBS_USETABSTOPS | kNoIntegralHeight | WS_VSCROLL;

} // namespace

const DialogTemplate& CPresetPanel::Template() {
    static const DialogTemplate kTemplate{
        .id = kTemplateId,
        .caption = "",
        .cx = 76,
        .cy = 154,
        .controls = {
            Static(IDC_PRESET_LABEL, "Select &Preset", {4, 3, 68, 9}),
            List(IDC_PRESETS, {4, 13, 68, 74}, kListStyle),
            PushButton(IDC_SET, "&Set ", {4, 90, 33, 13}, WS_DISABLED),
            PushButton(IDC_CLEAR, "&Clear", {39, 90, 33, 13}, WS_DISABLED),
            PushButton(IDC_TOUR, "Tour 1", {4, 106, 33, 13}, WS_DISABLED),
            PushButton(IDC_FOCUS, "&Focus", {39, 106, 33, 13}, WS_DISABLED),
            PushButton(IDC_EXIT, "E&xit", {4, 137, 68, 13}),
            PushButton(IDC_SET_TITLE, "S&et Title", {4, 122, 68, 13}).Hidden(),
            Static(IDC_DWELL_LABEL, "&Dwell Time ", {4, 90, 68, 9}).Hidden(),
            List(IDC_DWELL, {4, 100, 68, 34}, kListStyle).Hidden(),
        }};
    return kTemplate;
}

CPresetPanel::CPresetPanel(CWnd* pParent) : CDialog(Template(), pParent) {
    Create(pParent);
    // Hidden until a dome is called up.
    ShowWindow(SW_HIDE);
}

CPresetPanel::~CPresetPanel() {
    if (m_hWnd) {
        DestroyWindow();
    }
}

BOOL CPresetPanel::OnInitDialog() {
    CDialog::OnInitDialog();
    return TRUE;
}

int CPresetPanel::OnMouseActivate(CWnd*, UINT, UINT) {
    return MA_NOACTIVATE;
}
