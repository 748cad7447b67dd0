#pragma once
// What the control asks of its unit link, and the one writer of LinkOptions. The address book
// is the link's; until it is part of the control, making and releasing it does nothing.

#include "readerctl/core/DomeConsole.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/UnitRequests.h"

#include <memory>

namespace mor::readerctl {

class UnitLinkService {
public:
    virtual ~UnitLinkService() = default;

    // The address book lives from the control's Initialize to its Terminate.
    virtual void CreateAddressBook() = 0;
    virtual void ReleaseAddressBook() = 0;
    // Hangs up, closes the unit connection and its windows, and leaves nothing open
    // (Disconnect).
    virtual void TearDownConnection() = 0;

    // The requests to the unit and their pending flags. Replaced whole (tests, and the link's
    // own requests once it is part of the control).
    UnitRequests& Requests() { return *m_requests; }
    void SetRequests(std::unique_ptr<UnitRequests> requests);
    // The dome console the dome requests take their bytes from; a null one until set.
    DomeConsole& Dome() { return *m_dome; }
    void SetDomeConsole(std::unique_ptr<DomeConsole> dome);

    // The options as a new control starts: not live, a slow link, alarm downloads of 5, 10 and
    // 5 images that disconnect when done, one discovery request at the first idle tick.
    void ResetOptions();
    // The engine's base interval while connected, from the bandwidth setting.
    void SetEngineBaseInterval(int16_t intervalMs);
    // The interval added to the base one while connected, and whether it is added.
    void SetEngineExtraInterval(int16_t intervalMs);
    void SetUseExtraInterval(bool use);
    // True once for a discovery request that was asked for, which it clears.
    bool TakeDiscoveryPending();
    // What an alarm download fetches (pre, main and post images per camera) and whether a
    // finished one disconnects.
    void SetAlarmDownloadSettings(const std::array<uint8_t, 3>& imageCounts, bool autoDisconnect);

protected:
    static LinkOptions& Options() { return LinkSlot::Write(); }

private:
    std::unique_ptr<UnitRequests> m_requests = NoLink();
    std::unique_ptr<DomeConsole> m_dome = NoConsole();
    // A service that is no link (a unit link sets its own requests) sends nothing; the
    // control's steering sets the dome console as the control is built, and before that no
    // dome command waits.
    static std::unique_ptr<UnitRequests> NoLink();
    static std::unique_ptr<DomeConsole> NoConsole();
};

} // namespace mor::readerctl
