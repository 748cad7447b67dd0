// The link's windows that hear units on the network, the discovery question, and the address
// book the link keeps for the control's life.
#include "readerctl/unitlink/UnitLink.h"

#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/unitlink/DiscoveryDatagrams.h"
#include "readerctl/unitlink/DiscoveryPorts.h"
#include "readerctl/unitlink/clsDataEntry.h"
#include "readerctl/unitlink/frmBroadcastListen.h"
#include "readerctl/unitlink/frmRQ9Broadcast.h"

#include <string>

namespace mor::readerctl {

// Without a broadcast listener the call does nothing, so a request made before
// CreateBroadcastListeners is dropped, not kept for later.
void UnitLink::SendDiscoveryRequest() {
    if (m_broadcastListen) {
        m_broadcastListen->SendUDPByteArray(DiscoveryRequestBytes());
    }
}

// Can be called again: both old windows are destroyed before either new one is made, so none is
// still there when its successor is given the ports.
void UnitLink::CreateBroadcastListeners() {
    m_broadcastListen.reset();
    m_rq9Broadcast.reset();
    const DiscoveryPorts ports = DiscoveryPortsInUse();
    m_rq9Broadcast = std::make_unique<frmRQ9Broadcast>(ports.unitPort);
    m_broadcastListen = std::make_unique<frmBroadcastListen>(ports.answerPort, ports.unitPort);
    // A question that could not go out leaves the address book without the units; the log
    // says why.
    m_broadcastListen->onBroadcastFailed = [](int16_t number, const std::string& description,
                                              const std::string&) {
        win::ReportWarning("discovery: the broadcast question failed (" + std::to_string(number) +
                           "): " + description);
    };
    // The question goes out at the engine's next tick.
    Options().discoveryPending = true;
}

void UnitLink::CreateAddressBook() {
    m_addressBook = std::make_unique<clsDataEntry>();
}

// A later ConnectionDialog makes a new book when it finds none, so releasing it does not rule out
// another dialog.
void UnitLink::ReleaseAddressBook() {
    m_addressBook.reset();
}

// Returns 1 or 2 when the box gave that result, and 0 otherwise. slowParam reads in reverse: 0
// makes the link slow and any other value makes it fast, set before the box opens.
int32_t UnitLink::ConnectionDialog(int32_t slowParam) {
    Options().slowLink = slowParam == 0;
    if (!m_addressBook) {
        CreateAddressBook();
    }
    clsDataEntry& book = *m_addressBook;
    book.StartFolder = m_control.Settings().DataFolder;
    std::string comType = UseDialUp;
    int16_t result = 1;
    // The plain edit box serves when the setting turns the address book off or the window that
    // hears mobile units does not exist. A missing recorder listener does not lead here; it counts
    // as 0 recorders below.
    if (m_control.Settings().Registry.AddrBook == 0 || !m_rq9Broadcast) {
        result = book.ShowSelectEditBox(comType, LinkDescription, LinkAddress, LinkPassword);
    } else {
        std::vector<std::string> mobileAddresses;
        std::vector<std::string> vehicleIds;
        const int16_t mobiles = m_rq9Broadcast->GetAddrList(mobileAddresses, vehicleIds);
        std::vector<std::string> addresses;
        std::vector<std::string> serials;
        std::vector<std::string> names;
        std::vector<uint8_t> types;
        const int16_t recorders =
            m_broadcastListen ? m_broadcastListen->GetAddrList(addresses, serials, names, types)
                              : 0;
        // One kind of unit is enough to open the address book. With 0 mobiles and 3 recorders
        // AddRQAddr is skipped, AddAddr runs and the book is shown; with none of either, the user
        // is told and gets the edit box.
        if (mobiles != 0 || recorders != 0) {
            if (mobiles != 0) {
                book.AddRQAddr(mobileAddresses, vehicleIds);
            }
            if (recorders != 0) {
                book.AddAddr(addresses, serials, names, types);
            }
            result = book.ShowAddrBook(comType, LinkDescription, LinkAddress, LinkPassword);
        } else {
            vb::MsgBox(GetResText(TextId::NoBroadcastAddresses), vb::vbOKOnly,
                       GetResText(TextId::Message));
            result = book.ShowSelectEditBox(comType, LinkDescription, LinkAddress, LinkPassword);
        }
    }
    UseDialUp = comType;
    // Result 1, which is also the starting value, leaves before Set_Password, so the link's
    // password is not set again. Results 0 and 2 both go through it.
    if (result == 1) {
        return 1;
    }
    Set_Password(LinkPassword);
    if (result == 2) {
        return 2;
    }
    // Asked after the box, because the user may have just picked dial-up there. With slowParam 1
    // and dial-up chosen, slowLink is false and the question appears; Yes makes the link slow, No
    // leaves it fast.
    if (result == 0 && UseDialUp == "1" && !Options().slowLink) {
        const std::string question = GetResText(TextId::NetworkSpeedFast) + "\r\n" +
                                     GetResText(TextId::UseSlowForPots) + "\r\n\r\n" +
                                     GetResText(TextId::ConnectAtSlow);
        Options().slowLink = vb::MsgBox(question, vb::vbYesNo | vb::vbExclamation,
                                        GetResText(TextId::Message)) == vb::vbYes;
    }
    return 0;
}

} // namespace mor::readerctl
