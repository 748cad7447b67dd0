#include "console/devices/CPresetPanel.h"

namespace {

// The lists keep their height whatever their rows (the framework's list boxes always do).
constexpr DWORD kNoIntegralHeight = 0x0100;
constexpr DWORD kListStyle = LBS_NOTIFY | LBS_USETABSTOPS | kNoIntegralHeight | WS_VSCROLL;

} // namespace

const DialogTemplate& CPresetPanel::Template() {
    static const DialogTemplate kTemplate{.id = kTemplateId,
                                          .caption = "",
                                          .cx = 76,
                                          .cy = 154,
                                          .controls = {
                                              {.id = IDC_PRESET_LABEL,
                                               .kind = ControlKind::Static,
                                               .text = "Select &Preset",
                                               .x = 4,
                                               .y = 3,
                                               .cx = 68,
                                               .cy = 9},
                                              {.id = IDC_PRESETS,
                                               .kind = ControlKind::ListBox,
                                               .text = "",
                                               .x = 4,
                                               .y = 13,
                                               .cx = 68,
                                               .cy = 74,
                                               .style = kListStyle},
                                              {.id = IDC_SET,
                                               .kind = ControlKind::PushButton,
                                               .text = "&Set ",
                                               .x = 4,
                                               .y = 90,
                                               .cx = 33,
                                               .cy = 13,
                                               .style = WS_DISABLED},
                                              {.id = IDC_CLEAR,
                                               .kind = ControlKind::PushButton,
                                               .text = "&Clear",
                                               .x = 39,
                                               .y = 90,
                                               .cx = 33,
                                               .cy = 13,
                                               .style = WS_DISABLED},
                                              {.id = IDC_TOUR,
                                               .kind = ControlKind::PushButton,
                                               .text = "Tour 1",
                                               .x = 4,
                                               .y = 106,
                                               .cx = 33,
                                               .cy = 13,
                                               .style = WS_DISABLED},
                                              {.id = IDC_FOCUS,
                                               .kind = ControlKind::PushButton,
                                               .text = "&Focus",
                                               .x = 39,
                                               .y = 106,
                                               .cx = 33,
                                               .cy = 13,
                                               .style = WS_DISABLED},
                                              {.id = IDC_EXIT,
                                               .kind = ControlKind::PushButton,
                                               .text = "E&xit",
                                               .x = 4,
                                               .y = 137,
                                               .cx = 68,
                                               .cy = 13},
                                              {.id = IDC_SET_TITLE,
                                               .kind = ControlKind::PushButton,
                                               .text = "S&et Title",
                                               .x = 4,
                                               .y = 122,
                                               .cx = 68,
                                               .cy = 13,
                                               .hidden = true},
                                              {.id = IDC_DWELL_LABEL,
                                               .kind = ControlKind::Static,
                                               .text = "&Dwell Time ",
                                               .x = 4,
                                               .y = 90,
                                               .cx = 68,
                                               .cy = 9,
                                               .hidden = true},
                                              {.id = IDC_DWELL,
                                               .kind = ControlKind::ListBox,
                                               .text = "",
                                               .x = 4,
                                               .y = 100,
                                               .cx = 68,
                                               .cy = 34,
                                               .style = kListStyle,
                                               .hidden = true},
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
