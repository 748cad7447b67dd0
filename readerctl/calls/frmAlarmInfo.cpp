/*
 * Shows one text in a box that fills the window. The text is held twice, in m_text and in the box:
 * SetInfoText writes both, and loading copies m_text into the box, so the text may be set before
 * the window is loaded. A user's close only hides the window, and AlarmInfoWindow hands out the
 * same one again.
 */
#include "readerctl/calls/frmAlarmInfo.h"

#include "readerctl/core/UserTexts.h"

#include <memory>

namespace mor::readerctl {

const vb::VbFormTemplate frmAlarmInfo::kTemplate{
    .name = "frmAlarmInfo",
    .captionText = 6017,
    .width = 4680,
    .height = 3195,
    .startUp = vb::VbStartUpPosition::CenterOwner,
    .controls = {
        [] {
            vb::VbControlLine text = vb::VbTextBoxLine("txtInfo", {0, 0, 4680, 3195});
            text.style = vb::kTextBoxMultiLine;
            return text;
        }(),
    }};

frmAlarmInfo::frmAlarmInfo() : vb::VbForm(kTemplate) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] {
        if (CWnd* box = Control("txtInfo")) {
            box->SetWindowText(m_text);
        }
    };
    // The close box hides the window; only the library's own unload ends it.
    onQueryUnload = [this](vb::VbUnloadMode mode) {
        if (mode == vb::VbUnloadMode::FormControlMenu) {
            Hide();
            return true;
        }
        return false;
    };
}

void frmAlarmInfo::SetInfoText(const std::string& text) {
    m_text = text;
    if (CWnd* box = Control("txtInfo")) {
        box->SetWindowText(text);
    }
}

// The box's own content counts while there is a box; m_text answers when there is none.
std::string frmAlarmInfo::InfoText() const {
    CWnd* box = Control("txtInfo");
    return box != nullptr ? box->GetWindowText() : m_text;
}

void frmAlarmInfo::ShowInFront() {
    if (!Loaded()) {
        Load();
    }
    Show();
    BringWindowToTop();
}

void frmAlarmInfo::OnSize(UINT nType, int cx, int cy) {
    vb::VbForm::OnSize(nType, cx, cy);
    if (CWnd* box = Control("txtInfo")) {
        box->MoveWindow(0, 0, cx, cy);
    }
}

frmAlarmInfo& AlarmInfoWindow() {
    // Made at a thread's first call and destroyed when that thread ends, so each calling thread
    // has a window of its own.
    thread_local std::unique_ptr<frmAlarmInfo> window = std::make_unique<frmAlarmInfo>();
    return *window;
}

} // namespace mor::readerctl
