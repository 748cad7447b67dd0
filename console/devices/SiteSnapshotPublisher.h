#pragma once
// Hands the current site snapshot from the GUI thread, which publishes a new one whenever the
// document's sites or macros change, to the threads that read it. A reader keeps the snapshot
// it took for as long as it holds the pointer, however often a new one is published.

#include "console/devices/SerialSiteSnapshot.h"

#include <memory>
#include <mutex>

namespace mor::devices {

class SiteSnapshotPublisher {
public:
    SiteSnapshotPublisher();

    void Publish(std::shared_ptr<const SerialSiteSnapshot> snapshot);
    // Never null: an empty snapshot until the first is published.
    std::shared_ptr<const SerialSiteSnapshot> Current() const;

private:
    mutable std::mutex m_lock;
    std::shared_ptr<const SerialSiteSnapshot> m_current;
};

} // namespace mor::devices
