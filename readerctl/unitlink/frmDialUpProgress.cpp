/*
 * Shows the state text of a call being dialled and turns Cancel or the close box into a single
 * hang-up. Either way Closing is set before hangUp is called, so whichever comes first silences
 * the other, and ShowDialProgress is cleared in the words shared with the dial window.
 * UnloadMyself sets Closing too, so a window taken down by the dial hangs nothing up. Loading the
 * form clears Closing again for the next dial.
 */
#include "readerctl/unitlink/frmDialUpProgress.h"

#include "platform/afx/Button.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/unitlink/RasBas.h"

namespace mor::readerctl {

const vb::VbFormTemplate frmDialUpProgress::kTemplate{
    .name = "frmDialUpProgress",
    .captionText = 6113,
    .width = 3600,
    .height = 1260,
    .border = vb::VbBorderStyle::FixedDialog,
    .controlBox = true,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::CenterScreen,
    .controls = {
        vb::VbLabelLine("Label1", {120, 120, 3360, 375}, 0),
        vb::VbButtonLine("Command1", {1200, 690, 1200, 375}, 6002),
    }};

frmDialUpProgress::frmDialUpProgress() : vb::VbForm(kTemplate) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] { Closing = false; };
    onQueryUnload = [this](vb::VbUnloadMode mode) {
        if (mode != vb::VbUnloadMode::FormCode && !Closing) {
            // The close box: the call goes, and the window with it.
            Closing = true;
            DialLink().ShowDialProgress = 0;
            if (hangUp) {
                hangUp();
            }
        }
        return false;
    };
    onUnload = [] { DialLink().ShowDialProgress = 0; };
}

void frmDialUpProgress::ShowText(const std::string& text) {
    if (CWnd* label = Control("Label1")) {
        label->SetWindowText(text);
    }
}

std::string frmDialUpProgress::Text() const {
    CWnd* label = Control("Label1");
    return label ? label->GetWindowText() : std::string();
}

void frmDialUpProgress::UnloadMyself() {
    Closing = true;
    Unload();
}

void frmDialUpProgress::ClickCancel() {
    if (auto* button = static_cast<CButton*>(Control("Command1"))) {
        button->Click();
    }
}

BOOL frmDialUpProgress::OnCommand(WPARAM wParam, LPARAM lParam) {
    CWnd* button = Control("Command1");
    if (button != nullptr && LOWORD(wParam) == UINT(button->GetDlgCtrlID()) &&
        HIWORD(wParam) == BN_CLICKED) {
        Command1_Click();
        return TRUE;
    }
    return vb::VbForm::OnCommand(wParam, lParam);
}

void frmDialUpProgress::Command1_Click() {
    if (Closing) {
        return;
    }
    // Must be set before hangUp runs: the dial window's HangUp pumps messages for 3 seconds, and a
    // second click or the close box in that time has to find it set.
    Closing = true;
    DialLink().ShowDialProgress = 0;
    if (hangUp) {
        hangUp();
    }
}

} // namespace mor::readerctl
