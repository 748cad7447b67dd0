// Fuzz entry point for the block in hand: the first 1,024 bytes are the block information, the
// next 4 an offset for a text record, the rest the start of the field area. A block is either
// refused with a reason, leaving tables and titles as they were, or its tables point inside
// it; the block is never written.
#include "fuzz/FuzzChecks.h"
#include "readerctl/core/BlockTables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace mor::readerctl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> block(kRecorderBlockBytes, 0);
    static size_t dirty = 0;
    std::fill_n(block.begin(), dirty, uint8_t{0});
    std::fill_n(block.begin() + ptrdiff_t(kBlockInfoAt), kelvadi::kBlockInfoBytes, uint8_t{0});
    const size_t info = std::min(size, kelvadi::kBlockInfoBytes);
    std::copy_n(data, info, block.begin() + ptrdiff_t(kBlockInfoAt));
    uint32_t textAt = 0;
    size_t rest = info;
    if (size >= info + 4) {
        textAt = kelvadi::be32(data + info);
        rest = info + 4;
    }
    dirty = std::min(size - rest, kBlockInfoAt);
    std::copy_n(data + rest, dirty, block.begin());
    const std::vector<uint8_t> before(block.begin(), block.begin() + ptrdiff_t(dirty));

    BlockTables tables;
    tables.FieldCount = 7;
    CameraTitleSet titles;
    SetDefaultCameraTitles(titles);
    const CameraTitleSet defaults = titles;
    std::string error;
    if (!MakeBlockCurrent(block, tables, titles, error)) {
        if (error.empty() || tables.FieldCount != 7 || titles != defaults) {
            fuzzcheck::Fail("a refused block gave no reason or changed its tables or titles");
        }
    } else {
        const size_t n = size_t(tables.FieldCount);
        if (tables.FieldStart.size() != n + 1 || tables.FieldTrailerOffset.size() != n + 1) {
            fuzzcheck::Fail("field tables of the wrong length");
        }
        for (size_t h = 0; h < n; ++h) {
            if (tables.FieldTrailerOffset[h] + kelvadi::kTrailerBytes > kBlockInfoAt) {
                fuzzcheck::Fail("a field's trailer past the block information");
            }
            if (const auto at = TextOffsetOf(tables, block, h)) {
                std::string text;
                if (ReadAtmText(block, *at, text, error) && text.size() > kelvadi::kMaxTextBytes) {
                    fuzzcheck::Fail("a field's text longer than a text may be");
                }
            }
        }
        SetBlockCameraTitles(tables, block, titles);
    }
    std::string text;
    // A count of 0 is an empty text, which is a text like any other.
    if (ReadAtmText(block, textAt, text, error) && text.size() > kelvadi::kMaxTextBytes) {
        fuzzcheck::Fail("the block's text longer than a text may be");
    }
    if (!std::equal(before.begin(), before.end(), block.begin())) {
        fuzzcheck::Fail("reading the block changed its bytes");
    }
    return 0;
}
