#pragma once
// What a motion search of a recording looks for: the cameras to search and, per camera, the
// cells of its activity grid that count (32 bytes, 16 rows of 16 cells, 2 bytes a row, as the
// activity-grid editor lays them out). The editor sets them; the searches read them. One copy
// per thread, like the search parameters.

#include <array>
#include <cstdint>

namespace mor::readerctl {

inline constexpr int kMotionGridCameras = 16;
inline constexpr int kMotionGridBytes = 32;
using MotionGrid = std::array<uint8_t, kMotionGridBytes>;

struct MotionSearch {
    // A motion search is asked for: it takes precedence over text, alarm and event searches.
    bool MotionSearchFlag = false;
    // Bit n selects camera n + 1 (cameras 1-16).
    int32_t MotionSearchCameraMask = 0;
    std::array<MotionGrid, kMotionGridCameras> MotionSearchGrids{};
};

// This thread's motion search.
MotionSearch& MotionSearchTables();
void ResetMotionSearch();

} // namespace mor::readerctl
