/*
 * Listens for the datagrams in which mobile units announce themselves and keeps the list that
 * GetAddrList copies out. Once the port is bound, the data handler turns a datagram into a unit,
 * drops what it cannot read or already knows, stores the rest and raises a notice.
 */
#include "readerctl/unitlink/frmRQ9Broadcast.h"

#include "platform/base/Format.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/unitlink/frmBroadcastListen.h"

namespace mor::readerctl {

frmRQ9Broadcast::frmRQ9Broadcast(int32_t port)
    : m_notices(GetResText(TextId::Rq9UnitDetected),
                [](const std::string& text) { vb::MsgBox(text, vb::vbOKOnly, "Message"); }) {
    wskUDP.Protocol = vb::VbProtocol::UDP;
    // The handler is in place before Bind, so a datagram that arrives as soon as the port is open
    // finds it.
    wskUDP.onDataArrival = [this](int32_t) { wskUDP_DataArrival(); };
    if (wskUDP.Bind(port).number != vb::vbErrNone) {
        vb::MsgBox(GetResText(TextId::UnableToBindUdp), vb::vbOKOnly | vb::vbCritical,
                   GetResText(TextId::Message));
        return;
    }
    m_bound = true;
}

int16_t frmRQ9Broadcast::GetAddrList(std::vector<std::string>& addresses,
                                     std::vector<std::string>& vehicleIds) const {
    if (m_units.empty()) {
        return 0;
    }
    addresses.clear();
    vehicleIds.clear();
    for (const AnnouncedUnit& unit : m_units) {
        addresses.push_back(unit.Address);
        vehicleIds.push_back(unit.VehicleId);
    }
    return 1;
}

void frmRQ9Broadcast::wskUDP_DataArrival() {
    const std::vector<uint8_t> datagram = wskUDP.GetData();
    // The discovery question (ours, or another control's) reaches this port too: it is no
    // announcement, and nothing went wrong.
    if (datagram == DiscoveryRequestBytes()) {
        return;
    }
    Result<AnnouncedUnit> announced = ReadAnnouncement(datagram);
    if (!announced.ok()) {
        LogDroppedDatagram(m_droppedLogged, "announcements", wskUDP.RemoteHostIP(), datagram.size(),
                           announced.error().message);
        return;
    }
    const AnnouncedUnit& unit = announced.value();
    // The address alone decides: a known unit that announces another vehicle id keeps the id first
    // heard, and no second notice is raised.
    for (const AnnouncedUnit& known : m_units) {
        if (known.Address == unit.Address) {
            return;
        }
    }
    if (m_units.size() >= kMostHeardUnits) {
        if (!m_fullLogged) {
            m_fullLogged = true;
            win::ReportWarning(Format("announcements: %d mobile units heard; further units are "
                                      "not listed",
                                      int(kMostHeardUnits)));
        }
        return;
    }
    // Stored before the notice is raised, so a repeat that arrives while the operator reads it
    // already counts as known. `unit` refers to `announced`, so growing the vector does not
    // disturb it.
    m_units.push_back(unit);
    m_notices.Tell("IP Addr:  " + unit.Address + "\r\nVehicle ID:" + unit.VehicleId, nullptr);
}

} // namespace mor::readerctl
