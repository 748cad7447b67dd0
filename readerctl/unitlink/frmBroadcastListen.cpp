/*
 * Finds units on the network by sending a UDP broadcast and gathering the replies. The constructor
 * sets up and binds one socket that both sends and receives. Replies arrive through its data
 * handler, which drops what does not parse or is already listed and appends new units to m_units
 * until the list is full. GetAddrList copies that list out, and callbacks tell the owner about
 * sending and about new units.
 */
#include "readerctl/unitlink/frmBroadcastListen.h"

#include "platform/base/Format.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "readerctl/core/UserTexts.h"

namespace mor::readerctl {

namespace {
constexpr int kMostDroppedLogged = 16;

// A fixed field as the operator reads it: up to its first zero byte, its padding dropped.
std::string ShownField(const std::string& field) {
    // Without a zero byte find gives npos, and substr then returns the whole field.
    return field.substr(0, field.find('\0'));
}
} // namespace

void LogDroppedDatagram(int& loggedSoFar, const std::string& listener, const std::string& sender,
                        size_t bytes, const std::string& why) {
    // The counter belongs to the caller and starts at 0. Drops 1 to 16 are logged, the 17th gives
    // the closing notice and leaves the counter at 17, and later ones return here, so it grows no
    // further.
    if (loggedSoFar > kMostDroppedLogged) {
        return;
    }
    ++loggedSoFar;
    if (loggedSoFar > kMostDroppedLogged) {
        win::ReportWarning(listener + ": further dropped datagrams are not logged");
        return;
    }
    win::ReportWarning(Format("%s: a datagram of %d bytes from %s dropped: %s", listener.c_str(),
                              int(bytes), sender.c_str(), why.c_str()));
}

frmBroadcastListen::frmBroadcastListen(int32_t listenPort, int32_t unitPort)
    : m_notices(GetResText(TextId::UnitDetected), [](const std::string& text) {
          // No title of its own: the library's, as every box of the control without one.
          vb::MsgBox(text, vb::vbOKOnly, kLibraryTitle);
      }) {
    wskUDP.Protocol = vb::VbProtocol::UDP;
    wskUDP.RemoteHost = DiscoveryBroadcastAddress(vb::VbWinsock::BroadcastAddress());
    wskUDP.RemotePort = unitPort;
    // Set before Bind so that an early datagram finds its handler. It captures this, so the object
    // must stay at the same address while the socket lives.
    wskUDP.onDataArrival = [this](int32_t) { wskUDP_DataArrival(); };
    if (wskUDP.Bind(listenPort).number != vb::vbErrNone) {
        vb::MsgBox(GetResText(TextId::UnableToBindUdp), vb::vbOKOnly | vb::vbCritical,
                   GetResText(TextId::Message));
        return;
    }
    m_bound = true;
}

int16_t frmBroadcastListen::SendUDPByteArray(const std::vector<uint8_t>& data) {
    const vb::VbError error = wskUDP.SendData(data);
    // onBroadcastFailed is how a caller learns of a failure, as the return value is 0 in both
    // cases.
    if (error.number != vb::vbErrNone && onBroadcastFailed) {
        onBroadcastFailed(int16_t(error.number), error.description,
                          "SendUDPData\r\n***Broadcast Request failed***");
    }
    if (onBroadcastSent) {
        onBroadcastSent();
    }
    return 0;
}

int16_t frmBroadcastListen::GetAddrList(std::vector<std::string>& ip,
                                        std::vector<std::string>& serial,
                                        std::vector<std::string>& name,
                                        std::vector<uint8_t>& type) const {
    if (m_units.empty()) {
        return 0;
    }
    ip.clear();
    serial.clear();
    name.clear();
    type.clear();
    for (const DiscoveredUnit& unit : m_units) {
        ip.push_back(unit.Address);
        serial.push_back(unit.SerialNumber);
        name.push_back(unit.UnitName);
        type.push_back(unit.UnitType);
    }
    return 1;
}

void frmBroadcastListen::wskUDP_DataArrival() {
    const std::vector<uint8_t> datagram = wskUDP.GetData();
    const std::string sender = wskUDP.RemoteHostIP();
    Result<DiscoveredUnit> reply = ReadDiscoveryReply(datagram);
    if (!reply.ok()) {
        LogDroppedDatagram(m_droppedLogged, "discovery", sender, datagram.size(),
                           reply.error().message);
        return;
    }
    DiscoveredUnit& unit = reply.value();
    for (const DiscoveredUnit& known : m_units) {
        if (known.Address == unit.Address) {
            return; // known by its address: the first answer stands
        }
    }
    // The search for a known address comes first, so a listed unit that answers again does not set
    // off this warning, which is given once.
    if (m_units.size() >= kMostHeardUnits) {
        if (!m_fullLogged) {
            m_fullLogged = true;
            win::ReportWarning(Format("discovery: %d units heard; further units are not listed",
                                      int(kMostHeardUnits)));
        }
        return;
    }
    m_units.push_back(unit);
    // The list and the event keep the fields whole; the box shows them as text.
    const std::string lines = GetResText(TextId::IpAddr) + "  " + unit.Address + "\r\n" +
                              GetResText(TextId::SerialNo) + ShownField(unit.SerialNumber) +
                              "\r\n" + GetResText(TextId::UnitName) + " " +
                              ShownField(unit.UnitName);
    // The callback holds copies of the address and serial number because unit refers into reply,
    // which ends with this method.
    m_notices.Tell(lines, [this, address = unit.Address, serial = unit.SerialNumber] {
        if (onUnitDetected) {
            onUnitDetected(address, serial);
        }
    });
}

} // namespace mor::readerctl
