#pragma once
// A stable sort of a vector: what std::stable_sort does, without the temporary buffer of the
// standard library of g++ 12, whose std::get_temporary_buffer clang 19 warns of as deprecated.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace mor {

// Sorts `items` by `less`, equal ones kept in their order: runs sorted by insertion, then merged
// pairwise.
template <class T, class Less>
void StableSort(std::vector<T>& items, Less less) {
    constexpr std::size_t kRun = 32;
    const std::size_t n = items.size();
    for (std::size_t start = 0; start < n; start += kRun) {
        const auto first = items.begin() + std::ptrdiff_t(start);
        const auto last = items.begin() + std::ptrdiff_t(std::min(n, start + kRun));
        for (auto it = first; it != last; ++it) {
            std::rotate(std::upper_bound(first, it, *it, less), it, it + 1);
        }
    }
    std::vector<T> merged;
    for (std::size_t width = kRun; width < n; width *= 2) {
        merged.clear();
        merged.reserve(n);
        for (std::size_t start = 0; start < n; start += 2 * width) {
            const auto at = [&](std::size_t i) {
                return std::make_move_iterator(items.begin() + std::ptrdiff_t(std::min(n, i)));
            };
            std::merge(at(start), at(start + width), at(start + width), at(start + 2 * width),
                       std::back_inserter(merged), less);
        }
        items.swap(merged);
    }
}

} // namespace mor
