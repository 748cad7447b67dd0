// The stable sort against the order it must give (by key, then by place), on sizes around its
// runs and merges, with many equal keys whose order must be kept.

#include "platform/base/StableSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

TEST(StableSortTest, SortsByKeyKeepingEqualKeysInTheirOrder) {
    std::mt19937 random(7);
    for (std::size_t size : {0u, 1u, 2u, 31u, 32u, 33u, 64u, 65u, 100u, 1000u, 4097u}) {
        SCOPED_TRACE(size);
        // Keys of few values, each item with its place: the order of equal keys shows.
        std::vector<std::pair<int, std::size_t>> items;
        for (std::size_t i = 0; i < size; ++i) {
            items.emplace_back(int(random() % 7), i);
        }
        const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::vector<std::pair<int, std::size_t>> expected = items;
        std::sort(expected.begin(), expected.end()); // by key, then by place
        mor::StableSort(items, byKey);
        EXPECT_EQ(items, expected);
    }
}

} // namespace
