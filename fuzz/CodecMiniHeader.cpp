// Fuzz entry point for disk maps: the bytes as recorder mini headers (first byte: the camera)
// and as mobile-unit records. Every record read holds the fields of the entry it came from,
// entries are taken in order and none is skipped or made up, and nothing is written outside the
// tables given.
#include "fuzz/FuzzChecks.h"
#include "platform/codec/kelvadi.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

using fuzzcheck::Require;

namespace {

// Widening each byte to uint32_t before its shift keeps a first byte of 0x80 or more out of the
// sign bit of an int: FF FF FF FF gives -1. The caller must have four bytes at p.
int32_t Be32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

// Takes the bytes at `at` and `at + 1` as one big-endian 16-bit word, so bits 0-7 lie in the
// second byte and bits 8-15 in the first.
bool Bit(const uint8_t* p, size_t at, unsigned bit) {
    return ((uint32_t(p[at]) << 8 | p[at + 1]) >> bit) & 1;
}

// A record the reader may not touch.
kelvadi::DiskBlockRecord Untouched() {
    kelvadi::DiskBlockRecord r;
    // Same compares raw bytes, so the whole object is filled, not just its named fields.
    std::memset(&r, 0xA5, sizeof r);
    return r;
}

bool Same(const kelvadi::DiskBlockRecord& a, const kelvadi::DiskBlockRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckMiniHeaders(std::span<const uint8_t> bytes, uint8_t camera) {
    // Rounds to the nearest 32: 15 bytes give 0 and 16 give 1, so n can exceed the whole entries
    // present. The count expected below is therefore the smaller of the two.
    const size_t n = (bytes.size() + 16) / 32;
    // The extra last record is kept out of the span handed over and shows a write past its end.
    std::vector<kelvadi::DiskBlockRecord> table(n + 1, Untouched());
    const size_t filled = kelvadi::read_mini_header(bytes, std::span(table).first(n), n, camera);
    const size_t entries = bytes.size() / kelvadi::kMiniHeaderBytes;
    Require(filled == (camera > 31 ? 0 : std::min(n, entries)),
            "not every whole entry the table holds was read");
    Require(Same(table[n], Untouched()), "a record written past the table");
    for (size_t i = 0; i < filled; ++i) {
        const uint8_t* e = bytes.data() + i * kelvadi::kMiniHeaderBytes;
        const kelvadi::DiskBlockRecord& r = table[i];
        Require(r.block == Be32(e) && r.begin == Be32(e + 4) && r.end == Be32(e + 8),
                "a record's block or times are not its entry's");
        Require(r.opaque[0] == e[13] && r.opaque[1] == e[12], "a record's kind is not its entry's");
        // Cameras 0-15 use the word at byte 14, 16-31 the word at 16. Camera 18 is bit 2 of the
        // latter, mask 0x04 of e[17].
        Require(r.presence == (Bit(e, camera >= 16 ? 16 : 14, camera & 15u) ? 1 : 0),
                "a record's presence is not the camera's bit of its entry");
        Require((r.state & ~uint8_t(1 | 4 | 8)) == 0, "a record's state holds unknown bits");
    }
    for (size_t i = filled; i < n; ++i) {
        Require(Same(table[i], Untouched()), "a record written past those read");
    }
}

void CheckMobileRecords(std::span<const uint8_t> bytes) {
    // The control's sizes: k = round(len / 17), raw k + 1, table of capacity got + 1.
    const size_t k = static_cast<size_t>(std::nearbyint(double(bytes.size()) / 17.0));
    std::vector<kelvadi::DiskBlockRecord> raw(k + 1, Untouched());
    size_t got = 0;
    const int allGood = kelvadi::read_midi_header(bytes, raw, k, got);
    Require(got <= k && Same(raw[k], Untouched()), "a record written past the table");
    // The records taken are the whole, used entries with a right check byte, in order.
    size_t taken = 0;
    // With no records at all the expected answer is 0, not 1.
    bool everyOne = k > 0;
    for (size_t i = 0; i < k; ++i) {
        const size_t at = i * kelvadi::kMobileRecordBytes;
        uint8_t check = 0;
        const bool whole = at + kelvadi::kMobileRecordBytes <= bytes.size();
        const uint8_t* e = whole ? bytes.data() + at : nullptr;
        for (size_t j = 0; whole && j < 16; ++j) {
            check ^= e[j];
        }
        // `whole` is tested first because e is null for a cut entry. An unused entry also clears
        // everyOne, even when its check byte is right.
        if (!whole || check != e[16] || (e[0] & 1) == 0) {
            everyOne = false;
            continue;
        }
        Require(taken < got, "a sound record left out");
        // Records are packed: if entry 0 is dropped, entry 1 is expected in raw[0].
        const kelvadi::DiskBlockRecord& r = raw[taken++];
        Require(r.block == Be32(e + 1) && r.begin == Be32(e + 5) && r.end == Be32(e + 9),
                "a record's block or times are not its entry's");
        // For e[0] = 0x1B the state is 0x0A and eventEnd is 1.
        Require(r.state == (e[0] & 0x0E) && r.eventEnd == ((e[0] >> 4) & 1) && r.spare == e[15],
                "a record's flags are not its entry's");
        Require(r.opaque[0] == 1 && r.presence == 1, "a record read is not marked used");
    }
    Require(taken == got, "a record made up");
    Require(allGood == (everyOne ? 1 : 0), "the records called sound, or not, wrongly");

    std::vector<kelvadi::DiskBlockRecord> disk(got + 2, Untouched());
    size_t m = 0;
    // All k records are offered, not just the got filled ones, and the capacity has one slot to
    // spare, so a surplus record would show in m.
    const int fit = kelvadi::get_mini_header(raw, disk, k, m, got + 1);
    Require(m == got && fit == 1, "a used record not taken into the disk map");
    Require(Same(disk[got + 1], Untouched()), "a record written past the capacity");
    for (size_t i = 0; i < m; ++i) {
        Require(Same(disk[i], raw[i]), "the disk map is not the records in order");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no camera byte, and size - 1 would wrap around.
    if (size < 1) {
        return 0;
    }
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    CheckMiniHeaders(bytes, data[0]);
    CheckMobileRecords(bytes);
    return 0;
}
