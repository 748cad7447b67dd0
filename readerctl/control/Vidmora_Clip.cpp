// The unit link's disk replies and clip recording hooked to the control: play stops, steps and
// starts at a disk-map entry through the control's own members, the disk view and the search
// windows show what came. The link's reply handlers hand its disk, search, unit-file and clip
// replies to them.
#include "readerctl/control/Vidmora.h"

#include <algorithm>

namespace mor::readerctl {

namespace {

class ControlDiskNeighbours : public DiskNeighbours {
public:
    ControlDiskNeighbours(Vidmora& control, SearchWindows& search)
        : m_control(control), m_search(search) {}

    void Stop_Play() override { m_control.Player().Stop_Play(); }
    void Field_Advance() override { m_control.Player().Field_Advance(); }
    void PlayFromEntry(int32_t entry) override { m_control.Custom(1, entry, 0); }
    void ShowDiskView() override { m_control.Browse().ShowDiskView(); }
    void UpdateSearchProgress(int16_t percent) override {
        m_search.UnitSearchProgress(uint8_t(std::clamp<int16_t>(percent, 0, 100)));
    }
    void ShowSearchResults() override { m_search.ShowUnitSearchResults(); }

private:
    Vidmora& m_control;
    SearchWindows& m_search;
};

} // namespace

void Vidmora::AttachDiskAndClip() {
    readerctl::UnitLink* link = Link();
    if (!link || !m_searchWindows) {
        return;
    }
    m_diskNeighbours = std::make_unique<ControlDiskNeighbours>(*this, *m_searchWindows);
    m_clip = std::make_unique<ClipRecorder>(*this, *link, *m_diskNeighbours);
    m_diskReplies = std::make_unique<DiskReplyHandling>(*this, *link, *m_clip, *m_diskNeighbours);
}

int32_t Vidmora::Open_Record_File_60D(const std::string& fileName, bool overwriteIfExists) {
    return m_clip ? m_clip->Open_Record_File_60D(fileName, overwriteIfExists) : 1;
}

int32_t Vidmora::Start_Recording_60D(int32_t numberOfBlocks, bool useTimeRange) {
    return m_clip ? m_clip->Start_Recording_60D(numberOfBlocks, useTimeRange) : 1;
}

int32_t Vidmora::Stop_Recording_60D_And_Close_File() {
    return m_clip ? m_clip->Stop_Recording_60D_And_Close_File() : 0;
}

} // namespace mor::readerctl
