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
    virtual void Stop_Play() {}
    virtual void Field_Advance() {}
    // Custom 1: play from an entry of the disk block table.
    virtual void PlayFromEntry(int32_t entry) { (void)entry; }
    // The disk view of the unit's disk shows the new map.
    virtual void ShowDiskView() {}
    // The progress window of a unit's search moves to `percent`, when it is open.
    virtual void UpdateSearchProgress(int16_t percent) { (void)percent; }
    // The results window of a unit's search, made anew, shows the results table.
    virtual void ShowSearchResults() {}
};

} // namespace mor::readerctl
