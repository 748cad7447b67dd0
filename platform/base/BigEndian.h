#pragma once
// Numbers kept most significant byte first, as the units send them: `count` bytes (1 to 4) at
// `at`. Nothing when the bytes do not hold the whole number (or the count is not 1 to 4).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace mor {

constexpr std::optional<uint32_t> BigEndianAt(std::span<const uint8_t> bytes, size_t at,
                                              size_t count) {
    if (count < 1 || count > 4 || at > bytes.size() || bytes.size() - at < count) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}

inline std::optional<uint32_t> BigEndianAt(std::span<const std::byte> bytes, size_t at,
                                           size_t count) {
    return BigEndianAt(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), at,
        count);
}

} // namespace mor
