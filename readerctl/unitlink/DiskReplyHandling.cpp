/*
 * Turns the unit's disk maps, disk lists, search results, logs and wallets into shared-table
 * contents, container events, opened views and files on disk. A payload is parsed first by
 * functions outside the class; the map and list handlers then fill the shared tables before they
 * raise an event or open a view, so whoever reacts finds the tables filled. Both map handlers
 * share MapLoaded and NoRecordings. The boxes go through ShowMessage, whose flag is the one piece
 * of state the class keeps for itself.
 */
#include "readerctl/unitlink/DiskReplyHandling.h"

#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/ControlSettings.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/unitlink/ClipRecorder.h"
#include "readerctl/unitlink/DiskNeighbours.h"
#include "readerctl/unitlink/DiskReplies.h"
#include "readerctl/unitlink/UnitFiles.h"
#include "readerctl/unitlink/UnitLink.h"

#include <algorithm>

namespace mor::readerctl {

DiskReplyHandling::DiskReplyHandling(ControlContext& control, UnitLink& link, ClipRecorder& clip,
                                     DiskNeighbours& neighbours)
    : m_control(control), m_link(link), m_clip(clip), m_neighbours(neighbours) {}

void DiskReplyHandling::ShowMessage(const std::string& text, unsigned style,
                                    const std::string& title) {
    // A box lets further packets in while it shows: those find their changes made, and a
    // second box waits for none.
    if (m_messageShowing) {
        win::ReportWarning("not shown while another message shows: " + text);
        return;
    }
    m_messageShowing = true;
    vb::MsgBox(text, style, title);
    m_messageShowing = false;
}

void DiskReplyHandling::NoRecordings() {
    m_neighbours.Stop_Play();
    m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
}

void DiskReplyHandling::PlayFromEntry(int32_t entry) {
    m_neighbours.PlayFromEntry(entry);
}

// The source state is copied, changed in one member and set back, so its other members survive.
// ImagePackets moves the play marker only while diskMap is UnitDisk. The event carries the index
// of the last entry, not the count: a map of 120 entries is announced as 0 to 119.
void DiskReplyHandling::MapLoaded(int32_t count) {
    SourceState source = m_control.Source();
    source.diskMap = DiskMapSource::UnitDisk;
    m_control.SetSource(source);
    m_control.Raise().New2MBBlockLoaded(0, 0, count - 1);
}

void DiskReplyHandling::DiskMap(std::span<const uint8_t> data) {
    if (m_link.StoredAddressConnect()) {
        m_control.Wait().Unload();
    }
    DiskMapReply reply = ReadRecorderDiskMap(data);
    // An empty map is dealt with before the clip is asked about, so it stops play even while a
    // clip is transferring.
    if (!reply.hasRecordings) {
        NoRecordings();
        ShowMessage(GetResText(TextId::NoRecordedDataOnDisk), vb::vbInformation,
                    GetResText(TextId::Message));
        return;
    }
    if (m_clip.Transferring()) {
        return; // the clip's blocks follow the map it started with
    }
    SharedTables& tables = Tables();
    tables.DiskMapBytes = std::move(reply.map.DiskMapBytes);
    tables.DiskMapCount = reply.map.DiskMapCount;
    tables.DiskBlockTable = ToDiskBlockTable(reply.map.DiskBlockTable);
    // The serial ties the map to the connection it came over; it changes together with the three
    // map members above and must not lag behind them.
    tables.DiskMapLink = m_link.LinkSerial();
    // The map has arrived, so the operator's choice of disk has been served. While this flag is
    // up, ImagePackets::ReadImageTrailer does not follow the unit to another disk.
    DiskView().VolumeChosenByUser = false;
    // A map fetched for a clip fills the tables but goes no further: the container gets no
    // MapLoaded event and no disk view opens.
    if (m_clip.TakesDiskMap()) {
        m_clip.CheckClipRange();
        return;
    }
    MapLoaded(tables.DiskMapCount);
    if (!m_link.StoredAddressConnect()) {
        return;
    }
    m_neighbours.ShowDiskView();
    m_control.Raise().GenericCommand(ContainerCommand::BlockMapOpened);
    // The view shown above put its play marker on the unit's block; play goes on there.
    if (DiskView().VolumeChangedByUnit) {
        DiskView().VolumeChangedByUnit = false;
    } else {
        m_neighbours.PlayFromEntry(0);
    }
}

void DiskReplyHandling::MobileDiskMap(std::span<const uint8_t> data) {
    DiskMapReply reply = ReadMobileDiskMap(data);
    if (reply.hasRecordings) {
        SharedTables& tables = Tables();
        tables.DiskMapBytes = std::move(reply.map.DiskMapBytes);
        tables.DiskMapCount = reply.map.DiskMapCount;
        // Entries past the map's count are no part of it, and the count may not reach past the
        // table either. With 512 table entries, a count of 40 keeps the first 40 and a count of
        // 600 keeps 512.
        const size_t filled =
            std::min(reply.map.DiskBlockTable.size(), static_cast<size_t>(reply.map.DiskMapCount));
        tables.DiskBlockTable = ToDiskBlockTable(std::span(reply.map.DiskBlockTable).first(filled));
        tables.DiskMapLink = m_link.LinkSerial();
        MapLoaded(tables.DiskMapCount);
        m_neighbours.ShowDiskView();
        m_control.Raise().GenericCommand(ContainerCommand::BlockMapOpened);
        m_neighbours.PlayFromEntry(reply.startEntry);
    } else {
        NoRecordings();
    }
    // The codec messages are shown with or without recordings, one after the other, and come
    // before the box saying that the disk is empty.
    for (const std::string& message : reply.codecMessages) {
        ShowMessage(message, vb::vbOKOnly, "");
    }
    if (!reply.hasRecordings) {
        ShowMessage(GetResText(TextId::NoRecordedDataOnDisk), vb::vbInformation,
                    GetResText(TextId::Message));
    }
}

void DiskReplyHandling::DiskList(std::span<const uint8_t> data) {
    // The parser is given the disk selected now and returns the one to select from here on, which
    // is set below once the table is filled.
    const DiskListReply reply = ParseDiskList(data, CurrentLink().selectedDisk);
    SharedTables& tables = Tables();
    tables.DiskCount = reply.DiskCount;
    // Bounded by both sizes: surplus disks in the reply are left out, and table entries past the
    // reply's last disk keep what they held.
    for (size_t i = 0; i < reply.disks.size() && i < tables.DiskTable.size(); ++i) {
        tables.DiskTable[i] = {reply.disks[i].used, reply.disks[i].begin, reply.disks[i].end};
    }
    m_link.SetSelectedDisk(reply.SelectedDisk);
    DiskViewState& view = DiskView();
    // The variant is optional. Without it the camera count from before stays, and that older count
    // goes out with the event below.
    if (reply.UnitVariant) {
        view.UnitCameraCount = *reply.UnitVariant;
    }
    m_control.Raise().GenericStringDataCommand(ContainerData::SourceKind, "", m_link.UnitKind(),
                                               view.UnitCameraCount, 0);
}

void DiskReplyHandling::SearchResults(std::span<const uint8_t> data) {
    // Set before the reply is parsed, so a reply that is cut short, or whose results are not shown
    // here, still counts as available.
    m_control.SetStoredProperty("Search_Results_Are_Available", com::Variant::Integer(1));
    const SearchResultsReply reply =
        ParseSearchResults(data, m_link.UnitKind(), DiskView().UnitCameraCount, Tables());
    // The results read whole are kept. With 4 added, the warning names result 5 as the one the
    // reply ends in.
    if (reply.cutShort) {
        win::ReportWarning("unit search results: the reply ends inside result " +
                           std::to_string(reply.added + 1) + "; the results before it are kept");
    }
    if (!reply.showResults() || m_link.LinkFlags().searchStartedByMethod) {
        return; // a search of the container's own reads its results with Search_Get_Result
    }
    m_neighbours.ShowSearchResults();
}

void DiskReplyHandling::SearchProgress(uint8_t percent) {
    m_neighbours.UpdateSearchProgress(percent);
}

void DiskReplyHandling::UnitLogFile(std::span<const uint8_t> data) {
    // The operator asked for the log: a log not saved or not shown is said, not only logged.
    const ControlSettings& settings = m_control.Settings();
    const std::string file = settings.FilePath(kUnitLogFile);
    std::string failure;
    // The log is shown only if it was saved, so at most one of the two failures is reported, and
    // an empty text means that both steps worked.
    if (const Result<void> written = WriteUnitFile(settings, kUnitLogFile, data); !written) {
        failure =
            "The unit's log could not be saved as " + file + ": " + written.error().message + ".";
    } else if (const Result<void> shown = ShowUnitFile(settings, kUnitLogFile); !shown) {
        failure = "The unit's log was saved as " + file +
                  " but could not be shown: " + shown.error().message + ".";
    }
    if (!failure.empty()) {
        win::ReportWarning("unit log: " + failure);
        ShowMessage(failure, vb::vbExclamation, GetResText(TextId::GetLogFile));
    }
}

// Unlike the log, a wallet that cannot be written is only reported as a warning: no box appears
// and nothing is opened.
void DiskReplyHandling::WalletFile(std::span<const uint8_t> data) {
    if (const Result<void> written = WriteUnitFile(m_control.Settings(), kUnitWalletFile, data);
        !written) {
        win::ReportWarning("unit wallet: " + written.error().message);
    }
}

} // namespace mor::readerctl
