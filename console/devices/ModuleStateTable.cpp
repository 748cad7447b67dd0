/*
 * Counts down reports per module in separate atomics, so threads need no lock, but Clear() is not
 * one atomic step for the whole table.
 */
#include "console/devices/ModuleStateTable.h"

namespace mor::devices {

std::optional<int> ModuleStateTable::Get(int module) const {
    if (!Holds(module)) {
        return std::nullopt;
    }
    return m_counts[module].load();
}

bool ModuleStateTable::CountDown(int module) {
    if (!Holds(module)) {
        return false;
    }
    uint8_t count = m_counts[module].load();
    // A failed exchange reloads count; a plain increment would wrap 255 to 0.
    while (count < UINT8_MAX && !m_counts[module].compare_exchange_weak(count, count + 1)) {
    }
    return true;
}

bool ModuleStateTable::Restore(int module) {
    if (!Holds(module)) {
        return false;
    }
    m_counts[module].store(0);
    return true;
}

void ModuleStateTable::Clear() {
    for (auto& count : m_counts) {
        count.store(0);
    }
}

} // namespace mor::devices
