#pragma once
// The unit's list replies at the control: the disk map of a recorder (100/0) and of a mobile
// unit (109/1), the disk list (110/0), search results (100/4, 100/104, 110/6) and progress
// (100/6), and the mobile unit's log (109/2) and wallet (109/3). Each fills the shared tables,
// tells the container and opens what shows it; a disk map for a running clip goes to the clip.
// A message box comes last, once the handler's changes are made, and one at a time.

#include <cstdint>
#include <span>
#include <string>

namespace mor::readerctl {

class ClipRecorder;
class ControlContext;
class DiskNeighbours;
class UnitLink;

class DiskReplyHandling {
public:
    DiskReplyHandling(ControlContext& control, UnitLink& link, ClipRecorder& clip,
                      DiskNeighbours& neighbours);

    void DiskMap(std::span<const uint8_t> data);
    void MobileDiskMap(std::span<const uint8_t> data);
    void DiskList(std::span<const uint8_t> data);
    void SearchResults(std::span<const uint8_t> data);
    void SearchProgress(uint8_t percent);
    void UnitLogFile(std::span<const uint8_t> data);
    void WalletFile(std::span<const uint8_t> data);
    // Plays from an entry of the disk map (a play cycle starting again at the end of the data).
    void PlayFromEntry(int32_t entry);

private:
    void NoRecordings();
    // The unit's disk is the source of the block table; the container hears its range.
    void MapLoaded(int32_t count);
    void ShowMessage(const std::string& text, unsigned style, const std::string& title);

    ControlContext& m_control;
    UnitLink& m_link;
    ClipRecorder& m_clip;
    DiskNeighbours& m_neighbours;
    bool m_messageShowing = false;
};

} // namespace mor::readerctl
