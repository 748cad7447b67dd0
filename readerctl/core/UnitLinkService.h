#pragma once
// What the control asks of its unit link, and the one writer of LinkOptions. The address book
// is the link's; until it is part of the control, making and releasing it does nothing.

#include "readerctl/core/OwnedState.h"

namespace mor::readerctl {

class UnitLinkService {
public:
    virtual ~UnitLinkService() = default;

    // The address book lives from the control's Initialize to its Terminate.
    virtual void CreateAddressBook() {}
    virtual void ReleaseAddressBook() {}

    // The options as a new control starts: not live, a slow link, alarm downloads of 5, 10 and
    // 5 images that disconnect when done, one discovery request at the first idle tick.
    void ResetOptions();
    // The engine's base interval while connected, from the bandwidth setting.
    void SetEngineBaseInterval(int16_t intervalMs);

protected:
    static LinkOptions& Options() { return LinkSlot::Write(); }
};

} // namespace mor::readerctl
