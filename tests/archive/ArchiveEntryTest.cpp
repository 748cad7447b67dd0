// The archive reader's fuzz entry point can fail: an exception of the reading code that is no
// archive error ends the run, where a damaged archive does not.
#include "TestClasses.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int FeedEntry(const std::vector<std::byte>& bytes) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(ArchiveEntryDeathTest, FailsOnAnOutOfRangeFromTheReader) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto damaged = Hex("FF FF 01 00 0F 00 'CTestOutOfRange'" // new class (index 1)
                             "07 00 05 'ab'");                     // word 7, a string cut short
    EXPECT_EQ(FeedEntry(damaged), 0);
    const auto faulty = Hex("FF FF 01 00 0F 00 'CTestOutOfRange'" // new class (index 1)
                            "07 00 02 'ab'");                     // word 7, "ab", then the fault
    EXPECT_DEATH(FeedEntry(faulty), "exception: .*substr");
}

} // namespace
