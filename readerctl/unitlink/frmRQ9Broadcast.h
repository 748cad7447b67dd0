#pragma once
// The hidden window that hears mobile units announce themselves ("address TAB vehicle id" on
// UDP port 1024): one entry per address in the order first heard (at most 256), the operator
// told of each new one. Announcements whose address is not four decimal parts from 0 to 255
// are dropped, and logged.

#include "platform/vb/VbWinsock.h"
#include "readerctl/unitlink/DiscoveryDatagrams.h"
#include "readerctl/unitlink/DiscoveryPorts.h"
#include "readerctl/unitlink/HeardUnitNotices.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mor::readerctl {

class frmRQ9Broadcast {
public:
    static constexpr int32_t kAnnouncePort = kUnitDiscoveryPort;

    // Binds the socket at the listen address (a message when it cannot).
    explicit frmRQ9Broadcast(int32_t port = kAnnouncePort);

    // 0 when no unit announced itself (the arrays untouched); else 1, one element per unit.
    int16_t GetAddrList(std::vector<std::string>& addresses,
                        std::vector<std::string>& vehicleIds) const;
    const std::vector<AnnouncedUnit>& Units() const { return m_units; }
    bool Bound() const { return m_bound; }
    int32_t LocalPort() const { return wskUDP.LocalPort; }

private:
    void wskUDP_DataArrival();

    vb::VbWinsock wskUDP;
    bool m_bound = false;
    std::vector<AnnouncedUnit> m_units;
    bool m_fullLogged = false;
    int m_droppedLogged = 0;
    HeardUnitNotices m_notices;
};

} // namespace mor::readerctl
