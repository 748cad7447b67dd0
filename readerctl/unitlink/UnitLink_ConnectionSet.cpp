// A whole link entry handed over by the container, and the question a dial-up at the FAST
// setting asks.
#include "readerctl/unitlink/UnitLink.h"

#include "platform/vb/VbPrompts.h"
#include "readerctl/core/UserTexts.h"

namespace mor::readerctl {

void UnitLink::TakeConnectionSet(const ConnectionSet& set) {
    Options().slowLink = !set.fast;
    UseDialUp = set.dialUp ? "1" : "0";
    LinkDescription = set.description;
    LinkAddress = set.dialNumber;
    LinkPassword = set.password;
    Options().siteCameraMask16 = set.siteCameraMask16;
    Options().siteCameraMask32 = set.siteCameraMask32;
    Set_Password(LinkPassword);
    if (set.dialUp && !CurrentLink().slowLink) {
        AskForSlowDialUp();
    }
}

void UnitLink::AskForSlowDialUp() {
    const std::string question = GetResText(TextId::NetworkSpeedFast) + "\r\n" +
                                 GetResText(TextId::UseSlowForPots) + "\r\n\r\n" +
                                 GetResText(TextId::ConnectAtSlow);
    Options().slowLink = vb::MsgBox(question, vb::vbExclamation | vb::vbYesNo,
                                    GetResText(TextId::Message)) == vb::vbYes;
}

} // namespace mor::readerctl
