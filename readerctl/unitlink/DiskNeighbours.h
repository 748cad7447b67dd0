#pragma once
// What the disk-map, search and clip handling of the unit link asks of the control's other
// parts: play stops, steps or starts at an entry of the disk map, and the disk view and the
// unit search windows show what came. Each does nothing until its part is there.

#include <cstdint>

namespace mor::readerctl {

class DiskNeighbours {
public:
    virtual ~DiskNeighbours() = default;

    // Stop_Play and Field_Advance of the control.
    virtual void Stop_Play() = 0;
    virtual void Field_Advance() = 0;
    // Custom 1: play from an entry of the disk block table.
    virtual void PlayFromEntry(int32_t entry) = 0;
    // The disk view of the unit's disk shows the new map.
    virtual void ShowDiskView() = 0;
    // The progress window of a unit's search moves to `percent`, when it is open.
    virtual void UpdateSearchProgress(int16_t percent) = 0;
    // The results window of a unit's search, made anew, shows the results table.
    virtual void ShowSearchResults() = 0;
};

} // namespace mor::readerctl
