/*
 * Edits a copy of the caller's alarm monitor settings in the window's own controls and writes it
 * back only on Done. Form_Load fills the three up-down controls, ShowCount mirrors each value into
 * the disabled text box beside it, and ClickDone reads the values from the up-downs, not from the
 * boxes. Cancel can therefore simply unload. The settings are held by reference, so the caller's
 * object must outlive the window.
 */
#include "readerctl/calls/frmAlarmMonitorSettings.h"

#include "platform/afx/Button.h"
#include "platform/vb/VbUpDown.h"
#include "readerctl/core/UserTexts.h"

namespace mor::readerctl {

namespace {

// The count boxes take no typing: their text comes from ShowCount, which keeps it in step with the
// up-down value that Done stores.
vb::VbControlLine Disabled(vb::VbControlLine line) {
    line.enabled = false;
    line.caption = "0";
    return line;
}

vb::VbControlLine Hidden(vb::VbControlLine line, const char* caption) {
    line.visible = false;
    line.caption = caption;
    return line;
}

vb::VbControlLine Indexed(vb::VbControlLine line, int index) {
    line.index = index;
    return line;
}

// The text number is set to 0 because this caption is given as finished words, here a looked-up
// word with a colon added, and not as a number to look up.
vb::VbControlLine Caption(vb::VbControlLine line, std::string caption) {
    line.captionText = 0;
    line.caption = std::move(caption);
    return line;
}

} // namespace

// Index 0 of each array is the pre-alarm count, 1 the main-alarm count, 2 the post-alarm one.
const vb::VbFormTemplate frmAlarmMonitorSettings::kTemplate{
    .name = "frmAlarmMonitorSettings",
    .captionText = 6022,
    .width = 5220,
    .height = 1800,
    .border = vb::VbBorderStyle::FixedSingle,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::CenterOwner,
    .controls = {
        vb::VbFrameLine("Frame1", {120, 60, 4980, 1095}, 6057),
        Indexed(vb::VbLabelLine("lblCount", {240, 360, 1095, 255}, 6059), 0),
        Indexed(Caption(vb::VbLabelLine("lblCount", {1800, 360, 855, 255}, 0),
                        GetResText(TextId::Alarm) + ":"),
                1),
        Indexed(vb::VbLabelLine("lblCount", {3360, 360, 1095, 255}, 6058), 2),
        Disabled(vb::VbTextBoxLine("txtCount", 0, {240, 660, 615, 315})),
        Disabled(vb::VbTextBoxLine("txtCount", 1, {1800, 660, 615, 315})),
        Disabled(vb::VbTextBoxLine("txtCount", 2, {3360, 660, 615, 315})),
        Indexed(vb::VbUpDownLine("UpDnImageCount", {855, 660, 255, 315}, ""), 0),
        Indexed(vb::VbUpDownLine("UpDnImageCount", {2415, 660, 255, 315}, ""), 1),
        Indexed(vb::VbUpDownLine("UpDnImageCount", {3975, 660, 255, 315}, ""), 2),
        Hidden(vb::VbOptionLine("optDisconnect", 0, {240, 1200, 4860, 255}, 0),
               "Automatically disconnect  from the Vorne after the alarm data has been "
               "uploaded. (Choose this for unassisted operation)"),
        Hidden(vb::VbOptionLine("optDisconnect", 1, {240, 1440, 4860, 255}, 0),
               "Prompt the operator to decide whether to disconnect or to stay connected "
               "after the alarm data has been uploaded."),
        vb::VbButtonLine("cmdCancel", {2640, 1260, 1095, 375}, 6002),
        vb::VbButtonLine("cmdDone", {3900, 1260, 1095, 375}, 6056),
    }};

frmAlarmMonitorSettings::frmAlarmMonitorSettings(AlarmMonitorSettings& settings)
    : vb::VbForm(kTemplate), m_settings(settings) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] { Form_Load(); };
}

// Each up-down gets its range before its value, so the stored count is set against 0 to 20.
// ShowCount is also called directly, so the box is right even if SetValue raises no change: a
// stored 5 replaces the template's "0" at once.
void frmAlarmMonitorSettings::Form_Load() {
    const uint8_t counts[] = {m_settings.preAlarmImages, m_settings.mainAlarmImages,
                              m_settings.postAlarmImages};
    for (int i = 0; i < 3; ++i) {
        if (vb::VbUpDown* spin = UpDown("UpDnImageCount", i)) {
            spin->SetBuddy(Control("txtCount", i));
            spin->SetRange(0, 20);
            spin->SetIncrement(1);
            spin->onChange = [this, i] { ShowCount(i); };
            spin->SetValue(counts[i]);
            ShowCount(i);
        }
    }
    // The hidden pair still carries the disconnect choice: ClickDone reads it back from the first
    // option, so without this step Done would overwrite the stored choice.
    auto* automatic = static_cast<CButton*>(Control("optDisconnect", 0));
    auto* prompt = static_cast<CButton*>(Control("optDisconnect", 1));
    if (automatic != nullptr && prompt != nullptr) {
        automatic->SetCheck(m_settings.autoDisconnect ? BST_CHECKED : BST_UNCHECKED);
        prompt->SetCheck(m_settings.autoDisconnect ? BST_UNCHECKED : BST_CHECKED);
    }
}

void frmAlarmMonitorSettings::ShowCount(int index) {
    vb::VbUpDown* spin = UpDown("UpDnImageCount", index);
    if (CWnd* box = Control("txtCount", index); box != nullptr && spin != nullptr) {
        box->SetWindowText(std::to_string(spin->Value()));
    }
}

// The settings are complete before onDone runs, so the callback can read the new values, and the
// window unloads only after it.
void frmAlarmMonitorSettings::ClickDone() {
    // The narrowing to uint8_t loses nothing within the range of 0 to 20 set in Form_Load. A
    // missing up-down is stored as 0.
    const auto value = [this](int i) {
        vb::VbUpDown* spin = UpDown("UpDnImageCount", i);
        return spin != nullptr ? uint8_t(spin->Value()) : uint8_t(0);
    };
    m_settings.preAlarmImages = value(0);
    m_settings.mainAlarmImages = value(1);
    m_settings.postAlarmImages = value(2);
    if (auto* automatic = static_cast<CButton*>(Control("optDisconnect", 0))) {
        m_settings.autoDisconnect = automatic->GetCheck() == BST_CHECKED;
    }
    if (onDone) {
        onDone();
    }
    Unload();
}

void frmAlarmMonitorSettings::ClickCancel() {
    Unload();
}

BOOL frmAlarmMonitorSettings::OnCommand(WPARAM wParam, LPARAM lParam) {
    // For a control's message the high word of wParam is the notification code and the low word
    // the control's id. The ids are asked of the controls by name, so this code holds no fixed
    // numbers; whatever is not one of the two buttons goes on to the base class.
    if (HIWORD(wParam) == BN_CLICKED) {
        const UINT id = LOWORD(wParam);
        CWnd* done = Control("cmdDone");
        CWnd* cancel = Control("cmdCancel");
        if (done != nullptr && id == UINT(done->GetDlgCtrlID())) {
            ClickDone();
            return TRUE;
        }
        if (cancel != nullptr && id == UINT(cancel->GetDlgCtrlID())) {
            ClickCancel();
            return TRUE;
        }
    }
    return vb::VbForm::OnCommand(wParam, lParam);
}

} // namespace mor::readerctl
