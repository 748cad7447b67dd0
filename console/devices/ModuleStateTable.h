#pragma once
// One counter per interface module position 0-31: the module-down reports taken since the
// module was last reported restored. Frames carry module numbers up to 999; only 0-31 have a
// counter here, and the others are refused rather than written past the table.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace mor::devices {

class ModuleStateTable {
public:
    static constexpr int Size = 32;

    ModuleStateTable() = default;
    ModuleStateTable(const ModuleStateTable&) = delete;
    ModuleStateTable& operator=(const ModuleStateTable&) = delete;

    static bool Holds(int module) { return module >= 0 && module < Size; }

    // nullopt outside 0-31.
    std::optional<int> Get(int module) const;
    // A down report: adds 1 (stays at 255); false outside 0-31.
    bool CountDown(int module);
    // A restored report: back to 0; false outside 0-31.
    bool Restore(int module);
    void Clear();

private:
    std::array<std::atomic<uint8_t>, Size> m_counts{};
};

} // namespace mor::devices
