/*
 * Checks a big-endian read at a given position against a table: counts of 1, 2 and 4 that fit give
 * a number, and the rest give nullopt.
 */
#include "platform/base/BigEndian.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using mor::BigEndianAt;

TEST(BigEndian, ReadsWholeNumbersAndNothingPastTheEnd) {
    const std::array<uint8_t, 6> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xFF};
    struct Case {
        size_t at;
        size_t count;
        std::optional<uint32_t> value;
    };
    // Position size_t(-1) with count 2 would wrap to 1 if the two were added. Counts 0 and 5 are
    // refused even though the bytes are there; five would not fit a uint32_t.
    for (const Case& c : {
             Case{0, 4, 0x12345678u},
             Case{2, 4, 0x56789AFFu}, // the last four bytes
             Case{4, 2, 0x9AFFu},
             Case{5, 1, 0xFFu},
             Case{3, 4, std::nullopt}, // one byte short
             Case{6, 1, std::nullopt}, // at the end
             Case{7, 1, std::nullopt}, // past the end
             Case{size_t(-1), 2, std::nullopt},
             Case{0, 0, std::nullopt},
             Case{0, 5, std::nullopt},
         }) {
        SCOPED_TRACE(testing::Message() << c.at << " " << c.count);
        EXPECT_EQ(BigEndianAt(std::span<const uint8_t>(bytes), c.at, c.count), c.value);
    }
    // The top bit is set, so a signed step in the reading would show.
    const std::array<std::byte, 4> raw = {std::byte{0x80}, std::byte{0}, std::byte{0},
                                          std::byte{1}};
    EXPECT_EQ(BigEndianAt(std::span<const std::byte>(raw), 0, 4), 0x80000001u);
}

} // namespace
