#pragma once
// "RS232 Text Display": one line of text from a unit's serial port, shown highlighted for
// 1.5 s after it arrives, then on white.

#include "platform/vb/VbForm.h"

#include <string>

class CEdit;

namespace mor::readerctl {

class frmDisplay : public vb::VbForm {
public:
    static const vb::VbFormTemplate kTemplate;
    static constexpr const char* kName = "frmDisplay";
    static constexpr int kHighlightMs = 1'500;
    static constexpr int kMostChars = 100;
    static constexpr COLORREF kHighlightColour = RGB(128, 128, 255);
    static constexpr COLORREF kPlainColour = RGB(255, 255, 255);

    frmDisplay();
    ~frmDisplay() override;

    // Shows the text, highlighted until the timer's next tick.
    void UpdateText(const std::string& text);

    std::string Text() const;
    COLORREF TextBackColour() const;

private:
    CEdit* TextBox() const;
    void Timer1_Timer();
};

} // namespace mor::readerctl
