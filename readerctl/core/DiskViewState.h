#pragma once
// The disk view's zoom and selection, which the export window reads to save the same blocks
// the operator selected, the play-cycle range the view's commands set for playback, and what
// the unit link tells the view about its volumes. One copy per thread, like the shared tables;
// the zoom and selection are written only by the disk view.

#include <array>
#include <cstdint>

namespace mor::readerctl {

inline constexpr int kZoomLevels = 3;

struct DiskViewState {
    // 0 the whole disk, 2 the finest.
    uint8_t ZoomLevel = 0;
    // Per level: table entries per column, columns across a bar, the first and last entry
    // shown, and the column the next zoom-in goes into.
    std::array<int32_t, kZoomLevels> BlocksPerColumn{};
    std::array<int32_t, kZoomLevels> ColumnCount{};
    std::array<int32_t, kZoomLevels> WindowFirstBlock{};
    std::array<int32_t, kZoomLevels> WindowLastBlock{};
    std::array<int32_t, kZoomLevels> ZoomColumn{};
    // The entry where the selection (and Play) starts, and the entry just after it.
    int32_t SelectionStartBlock = 0;
    int32_t SelectionEndBlock = 0;
    // The first column of the selection and the column just after it, at the level it was made.
    float SX = 0;
    float LX = 0;

    // The play cycle: playback loops from CycleStartBlock until the block of CycleEndBlock;
    // -1 loops at the end of the unit's data.
    bool CyclePlay = false;
    int32_t CycleStartBlock = 0;
    int32_t CycleEndBlock = 0;

    // From the unit link: the camera count of the volume reply (32 on 32-camera units), the
    // unit reported another volume than the one shown (the next analysis puts the play marker
    // on LastReportedBlock), the operator chose a volume, and each volume's row in the list
    // (99: not listed).
    uint8_t UnitCameraCount = 0;
    bool VolumeChangedByUnit = false;
    int32_t LastReportedBlock = 0;
    bool VolumeChosenByUser = false;
    std::array<uint8_t, 64> VolumeListIndex{};

    // Where the container puts the view (Custom 116) and where it stood when it last closed;
    // twips.
    int32_t DiskViewDefaultTop = 0;
    int32_t DiskViewDefaultLeft = 0;
    int32_t DiskViewSavedTop = 0;
    int32_t DiskViewSavedLeft = 0;
};

// This thread's disk view state.
DiskViewState& DiskView();
void ResetDiskViewState();

// A unit of kind 'P' that reported 32 cameras with its volume list: its cameras 17 to 32 have
// layouts and menu items of their own, as the 32-camera kinds' do.
bool ReportedThirtyTwoCameras(uint8_t unitKind);

} // namespace mor::readerctl
