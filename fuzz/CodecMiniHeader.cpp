// Fuzz entry point for disk maps: the bytes as recorder mini headers (first byte: the camera)
// and as mobile-unit records. Nothing is written outside the tables given.
#include "platform/codec/kelvadi.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    const size_t n = (bytes.size() + 16) / 32;
    std::vector<kelvadi::DiskBlockRecord> table(n + 1);
    const size_t filled = kelvadi::read_mini_header(bytes, std::span(table).first(n), n, data[0]);
    if (filled > n || filled * 32 > bytes.size()) {
        std::abort();
    }

    // The mobile unit's records: k = round(len / 17), raw k + 1, table n + 2 of capacity n + 1.
    const size_t k = static_cast<size_t>(std::nearbyint(double(bytes.size()) / 17.0));
    std::vector<kelvadi::DiskBlockRecord> raw(k + 1);
    size_t got = 0;
    (void)kelvadi::read_midi_header(bytes, raw, k, got);
    if (got > k) {
        std::abort();
    }
    std::vector<kelvadi::DiskBlockRecord> disk(got + 2);
    size_t m = 0;
    (void)kelvadi::get_mini_header(raw, disk, k, m, got + 1);
    if (m > got + 1) {
        std::abort();
    }
    return 0;
}
