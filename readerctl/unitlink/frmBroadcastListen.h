#pragma once
// The hidden discovery window: broadcasts the discovery question, collects the recorders'
// answers, keeps one unit per address in the order first heard (at most 256), tells the
// operator of each new unit and hands the list to the address book. Datagrams that are no
// discovery reply are dropped one by one, and logged.

#include "platform/vb/VbWinsock.h"
#include "readerctl/unitlink/DiscoveryDatagrams.h"
#include "readerctl/unitlink/DiscoveryPorts.h"
#include "readerctl/unitlink/HeardUnitNotices.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mor::readerctl {

class frmBroadcastListen {
public:
    // The units answer on this port; the window listens on its own.
    static constexpr int32_t kUnitPort = kUnitDiscoveryPort;
    static constexpr int32_t kListenPort = kDiscoveryAnswerPort;

    // Binds the socket at the listen address (a message when it cannot).
    explicit frmBroadcastListen(int32_t listenPort = kListenPort, int32_t unitPort = kUnitPort);

    // Sends one datagram to the broadcast address; always 0.
    int16_t SendUDPByteArray(const std::vector<uint8_t>& data);
    // 0 when no unit was heard (the arrays untouched); else 1 and one element per unit.
    int16_t GetAddrList(std::vector<std::string>& ip, std::vector<std::string>& serial,
                        std::vector<std::string>& name, std::vector<uint8_t>& type) const;
    const std::vector<DiscoveredUnit>& UnitList() const { return m_units; }
    bool Bound() const { return m_bound; }
    int32_t LocalPort() const { return wskUDP.LocalPort; }

    std::function<void(const std::string& address, const std::string& serial)> onUnitDetected;
    std::function<void()> onBroadcastSent;
    std::function<void(int16_t number, const std::string& description, const std::string& text)>
        onBroadcastFailed;

private:
    void wskUDP_DataArrival();

    vb::VbWinsock wskUDP;
    bool m_bound = false;
    std::vector<DiscoveredUnit> m_units;
    bool m_fullLogged = false;
    int m_droppedLogged = 0;
    HeardUnitNotices m_notices;
};

// Logs a datagram a listener dropped, the first few of them, then says that it stops logging.
void LogDroppedDatagram(int& loggedSoFar, const std::string& listener, const std::string& sender,
                        size_t bytes, const std::string& why);

} // namespace mor::readerctl
