// Fuzz entry point for recorder block information: any bytes as the 1,024 bytes at 0x1FFC00.
// The tables come out whole, rising and inside the block, and the information is never written.
#include "fuzz/FuzzChecks.h"
#include "platform/codec/kelvadi.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> before(data, data + size);
    const std::span<const uint8_t> info(data, size);
    kelvadi::BlockInfo b;
    if (kelvadi::read_block_info(info, b) != kelvadi::Status::Ok) {
        return 0;
    }
    if (b.fieldCount > kelvadi::family_capacity(b.family) || b.baseTime > b.endTime) {
        fuzzcheck::Fail("a block's field count exceeds its family or its times run backwards");
    }
    for (size_t entries : {size_t{b.fieldCount} + 1, size_t{1}, size_t{b.fieldCount} + 2}) {
        kelvadi::FieldTables t;
        if (kelvadi::get_field_offsets(info, entries, t) != kelvadi::Status::Ok) {
            continue;
        }
        if (t.start.size() != entries || t.camera.size() != entries) {
            fuzzcheck::Fail("field offsets and cameras differ in number from the entries");
        }
        for (size_t i = 0; i < entries; ++i) {
            if (t.start[i] < 2 || t.start[i] > 4095 || (i > 0 && t.start[i] <= t.start[i - 1]) ||
                t.camera[i] > 31) {
                fuzzcheck::Fail("a field offset out of order or range, or a camera above 31");
            }
        }
    }
    if (!std::equal(before.begin(), before.end(), data)) {
        fuzzcheck::Fail("reading the block changed its bytes");
    }
    return 0;
}
