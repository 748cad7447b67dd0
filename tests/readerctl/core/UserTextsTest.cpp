// The library's user texts and the provider that may replace them.

#include "readerctl/core/UserTexts.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace mor::readerctl;

namespace {

class UserTextsTest : public ::testing::Test {
protected:
    // The provider is shared by the whole library; one left behind would change the texts that
    // later tests read.
    void TearDown() override { SetTextProviderFn(nullptr); }
};

TEST_F(UserTextsTest, TableHoldsItsTextsAndGaps) {
    std::vector<int32_t> numbers = TableNumbers();
    // 6000 to 6403 are 404 numbers, and the 19 gaps listed below leave 385.
    EXPECT_EQ(numbers.size(), 385u);
    // The binary search for gaps relies on this order; the next check rules out a number held
    // twice.
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_EQ(numbers.front(), 6000);
    EXPECT_EQ(numbers.back(), 6403);
    std::vector<int32_t> gaps;
    for (int32_t n = 6000; n <= 6403; ++n) {
        if (!std::binary_search(numbers.begin(), numbers.end(), n)) {
            gaps.push_back(n);
        }
    }
    EXPECT_EQ(gaps,
              (std::vector<int32_t>{6055, 6189, 6226, 6243, 6250, 6329, 6346, 6348, 6349, 6350,
                                    6357, 6358, 6359, 6366, 6378, 6379, 6380, 6383, 6400}));
    struct Case {
        int32_t number;
        const char* text;
    };
    for (const Case& c : {Case{6009, "Message"}, Case{6365, "Play Audio "},
                          Case{6390, "Unable to Initialize the Audio Device!"},
                          Case{6047, "System Log  "}, Case{6000, "Brush size"},
                          Case{6403, "The FAT32 file system does not support file sizes greater "
                                     "than 4GB. The file you save will be truncated to a 4GB "
                                     "file."}}) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(GetResText(c.number), c.text);
    }
    // A number in a gap and one before the table give the same error.
    EXPECT_EQ(TableText(6055).error, 326);
    EXPECT_EQ(TableText(5999).error, 326);
}

TEST_F(UserTextsTest, ProviderIsAskedEveryTimeAndTheTableFillsItsGaps) {
    int asked = 0;
    // Counts its calls in a local of the test, so it must not be called after the test ends;
    // TearDown sees to that even when a check fails.
    SetTextProviderFn([&](int32_t n) -> std::optional<std::string> {
        ++asked;
        if (n == 6009) {
            return std::string("Nachricht");
        }
        if (n == 6354) {
            return std::string(); // an empty text is used as it is
        }
        return std::nullopt; // fails for the others
    });
    EXPECT_EQ(GetResText(6009), "Nachricht");
    EXPECT_EQ(GetResText(6009), "Nachricht");
    EXPECT_EQ(GetResText(6354), "");
    EXPECT_EQ(GetResText(6343), "Blur");
    // Two calls for 6009, one for 6354 and one for 6343: the repeated number is asked again, so no
    // answer is kept.
    EXPECT_EQ(asked, 4);
    SetTextProviderFn(nullptr);
    EXPECT_FALSE(HasTextProvider());
    EXPECT_EQ(GetResText(6009), "Message");
}

} // namespace
