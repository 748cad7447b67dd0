/*
 * Swaps a shared pointer to a constant snapshot under one mutex, so a reader locks just to copy
 * the pointer; publishing null installs an empty snapshot, which keeps Current non-null.
 */
#include "console/devices/SiteSnapshotPublisher.h"

namespace mor::devices {

SiteSnapshotPublisher::SiteSnapshotPublisher()
    : m_current(std::make_shared<const SerialSiteSnapshot>()) {}

void SiteSnapshotPublisher::Publish(std::shared_ptr<const SerialSiteSnapshot> snapshot) {
    if (!snapshot) {
        snapshot = std::make_shared<const SerialSiteSnapshot>();
    }
    std::lock_guard guard(m_lock);
    m_current = std::move(snapshot);
}

std::shared_ptr<const SerialSiteSnapshot> SiteSnapshotPublisher::Current() const {
    std::lock_guard guard(m_lock);
    return m_current;
}

} // namespace mor::devices
