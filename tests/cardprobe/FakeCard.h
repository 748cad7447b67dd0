#pragma once
// What the fake card libraries share. Each fake reads its card from one environment variable
// at every call, so a test can change it between probes: unset, the card is not in the PC;
// set, it holds the number the card answers (version flags or model value, "0x" for hex).

#include <cstdint>
#include <cstdlib>
#include <cstring>

#define FAKE_CARD_EXPORT extern "C" __attribute__((visibility("default")))

namespace fakecard {

inline bool Present(const char* variable) {
    return std::getenv(variable) != nullptr;
}

inline uint32_t Value(const char* variable) {
    const char* text = std::getenv(variable);
    return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 0)) : 0;
}

// A 64-byte version record with its flags at offset 16, little-endian.
inline void WriteVersionFlags(unsigned char* record, uint32_t flags) {
    std::memset(record, 0, 64);
    for (int i = 0; i < 4; ++i) {
        record[16 + i] = static_cast<unsigned char>(flags >> (8 * i));
    }
}

} // namespace fakecard
