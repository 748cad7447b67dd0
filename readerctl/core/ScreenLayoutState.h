#pragma once
// The layout one control shows: its cells, which camera each shows, the decode size, and the
// field being drawn. Written by the display; read by playback and the readers of every source.

#include <array>
#include <cstdint>
#include <vector>

namespace mor::readerctl {

struct BlockTables;

// One cell of Picture1, in pixels.
struct ScreenCell {
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Camera = 0;
    // Top of the cell's label line, just under the picture.
    int32_t LabelTop = 0;
};

// A camera's entry in CellOfCamera when no cell shows it.
inline constexpr uint8_t kCameraNotShown = 99;

struct ScreenLayoutState {
    // The layout number last given to LayoutScreens, as given.
    uint8_t ScreenMode = 0;
    // 1 while the single view (layout 0) is shown.
    int16_t SingleView = 0;
    std::vector<ScreenCell> Cells;
    int32_t CellCount = 0;
    int32_t CellRows = 0;
    int32_t CellColumns = 0;
    // Cell of each camera 0 to 31 (entry 32 spare); kCameraNotShown when none shows it.
    std::array<uint8_t, 33> CellOfCamera = [] {
        std::array<uint8_t, 33> cells{};
        cells.fill(kCameraNotShown);
        return cells;
    }();
    uint8_t SizeCode = 0;
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
    int32_t ViewportLeft = 0;
    int32_t ViewportTop = 0;
    int32_t ViewportWidth = 0;
    int32_t ViewportHeight = 0;
    // Persisted ("Viewport", default 1): 1 draws the viewport, 0 the whole picture.
    uint8_t Viewport = 1;
    // The size of a cell's picture as shown: the viewport, or the whole picture.
    int32_t ShownWidth() const { return Viewport != 0 ? ViewportWidth : ImageWidth; }
    int32_t ShownHeight() const { return Viewport != 0 ? ViewportHeight : ImageHeight; }

    // Set by the caller of DrawWaveletField: the field's camera, its cell and its length.
    int16_t ShownCamera = 0;
    uint8_t ShownCell = kCameraNotShown;
    int32_t FieldLength = 0;
    // Fields are being stepped one at a time (frames mark the cell in mobile-unit mode).
    int16_t SingleStep = 0;
    // -1 while the activity-grid editor waits for the next picture.
    int16_t GridImageRequested = 0;

    // The time stamp. ShownFieldTime (UnitTime) is set by the readers of units, databases and
    // the image log; a raw file's time comes from its block in hand at the engine's field index.
    uint32_t ShownFieldTime = 0;
    // An image of a mobile-unit call arrived: its time is stamped once with nothing open.
    bool ShowStampOnce = false;
    // The time last stamped; -1 makes the next stamp draw whatever the time.
    int64_t LastStampTime = 0;
    // Playback's block in hand, read for the time stamp of a raw file; none without playback.
    const BlockTables* BlockInHand = nullptr;
};

} // namespace mor::readerctl
