// The link's windows that hear units on the network, the discovery question, and the address
// book the link keeps for the control's life.
#include "readerctl/unitlink/UnitLink.h"

#include "readerctl/unitlink/DiscoveryDatagrams.h"
#include "readerctl/unitlink/clsDataEntry.h"
#include "readerctl/unitlink/frmBroadcastListen.h"
#include "readerctl/unitlink/frmRQ9Broadcast.h"

namespace mor::readerctl {

void UnitLink::SendDiscoveryRequest() {
    if (m_broadcastListen) {
        m_broadcastListen->SendUDPByteArray(DiscoveryRequestBytes());
    }
}

void UnitLink::CreateBroadcastListeners() {
    m_broadcastListen.reset();
    m_rq9Broadcast.reset();
    m_rq9Broadcast = std::make_unique<frmRQ9Broadcast>();
    m_broadcastListen = std::make_unique<frmBroadcastListen>();
    // The question goes out at the engine's next tick.
    Options().discoveryPending = true;
}

void UnitLink::CreateAddressBook() {
    m_addressBook = std::make_unique<clsDataEntry>();
}

void UnitLink::ReleaseAddressBook() {
    m_addressBook.reset();
}

} // namespace mor::readerctl
