/*
 * Shows the latest line of text in a box and marks its arrival with a background colour.
 * UpdateText sets the colour and starts the timer, and Timer1_Timer takes the colour away and
 * stops it. The controls are looked up on each use, and a missing one is passed over, so the
 * methods can be called while the form isn't loaded.
 */
#include "readerctl/browse/frmDisplay.h"

#include "platform/afx/Edit.h"
#include "platform/vb/VbTimer.h"

namespace mor::readerctl {

const vb::VbFormTemplate frmDisplay::kTemplate{
    .name = "frmDisplay",
    .caption = "RS232 Text Display",
    .width = 9810,
    .height = 405,
    .border = vb::VbBorderStyle::FixedToolWindow,
    .controlBox = true,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::WindowsDefault,
    .controls = {
        vb::VbTextBoxLine("txtATM", {30, 30, 8805, 315}),
        vb::VbLiteral(vb::VbButtonLine("Command1", {8940, 30, 825, 315}, 0), "Done"),
        vb::VbTimerLine("Timer1", kHighlightMs, true),
    }};

frmDisplay::frmDisplay() : vb::VbForm(kTemplate) {
    onLoad = [this] {
        if (CEdit* text = TextBox()) {
            text->LimitText(kMostChars);
            text->SetBkColor(kPlainColour);
        }
        if (vb::VbTimer* timer = Timer("Timer1")) {
            timer->onTimer = [this] { Timer1_Timer(); };
        }
    };
    onControlClick = [this](const std::string& name, int) {
        if (name == "Command1") {
            Unload();
        }
    };
}

// The click handler is dropped before unloading, so that no click can call Unload a second time
// during destruction.
frmDisplay::~frmDisplay() {
    onControlClick = nullptr;
    if (Loaded()) {
        Unload();
    }
}

// Null when the control is absent or isn't an edit box; the callers test for both at once.
CEdit* frmDisplay::TextBox() const {
    return dynamic_cast<CEdit*>(Control("txtATM"));
}

void frmDisplay::UpdateText(const std::string& text) {
    // Each new text is highlighted for the whole interval from its own arrival.
    if (vb::VbTimer* timer = Timer("Timer1")) {
        // Switching off and on restarts the interval. Otherwise a text arriving 1.4 s after the
        // last would keep its highlight for only 0.1 s.
        timer->SetEnabled(false);
        timer->SetEnabled(true);
    }
    if (CEdit* box = TextBox()) {
        box->SetBkColor(kHighlightColour);
        box->SetWindowText(text);
    }
}

void frmDisplay::Timer1_Timer() {
    if (vb::VbTimer* timer = Timer("Timer1")) {
        // The timer repeats by itself, so it is stopped until the next text.
        timer->SetEnabled(false);
    }
    if (CEdit* box = TextBox()) {
        box->SetBkColor(kPlainColour);
    }
}

std::string frmDisplay::Text() const {
    CEdit* box = TextBox();
    if (!box) {
        return {};
    }
    std::string text;
    box->GetWindowText(text);
    return text;
}

COLORREF frmDisplay::TextBackColour() const {
    CEdit* box = TextBox();
    return box ? box->GetBkColor() : kPlainColour;
}

} // namespace mor::readerctl
