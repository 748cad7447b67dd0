#pragma once
// The small window that shows a call's states while it is dialled and lets the operator cancel
// it: Cancel and the close box both hang the call up, once; Cancel leaves the window open until
// the dial closes it, the close box lets it close.

#include "platform/vb/VbForm.h"

#include <functional>
#include <string>

namespace mor::readerctl {

class frmDialUpProgress : public vb::VbForm {
public:
    static const vb::VbFormTemplate kTemplate;

    frmDialUpProgress();

    void ShowText(const std::string& text);
    // Closed by the dial itself.
    void UnloadMyself();
    // The state text shown now.
    std::string Text() const;
    // Presses Cancel as the operator would.
    void ClickCancel();

    // Hangs the call up (the dial window's HangUp).
    std::function<void()> hangUp;
    bool Closing = false;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Command1_Click();
};

} // namespace mor::readerctl
