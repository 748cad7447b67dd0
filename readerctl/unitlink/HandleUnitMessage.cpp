/*
 * Dispatches the unit's replies: FindReplyRow picks a table row by class, type and kind of source,
 * HandleUnitMessage checks the length and calls the row's UnitLink member, and EndsRequest
 * combines the row's rule with the handler's answer to settle the outstanding request. Most
 * handlers are thin, passing the payload to m_replyHandlers or raising container events. What they
 * share are the one-shot flags in m_linkFlags and the request flags, through which one reply can
 * cause a later request.
 */
#include "readerctl/unitlink/HandleUnitMessage.h"

#include "platform/base/BigEndian.h"
#include "platform/base/Check.h"
#include "platform/vb/VbTimer.h"
#include "platform/win/Warning.h"
#include "readerctl/core/BlockTables.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/ExportWindow.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/unitlink/UnitIdentity.h"
#include "readerctl/unitlink/UnitLink.h"
#include "readerctl/unitlink/clsStatusString.h"

#include <array>

namespace mor::readerctl {

namespace {

constexpr uint8_t kIdentityBlock = 185;

} // namespace

// Order matters where two rows fit the same reply. The 105 rows for accepted links stand before
// the plain ones, and 104/0 stands before the row that takes any type of class 104. Put after it,
// 104/0 would never reach MenuBlockReply. The last number is the least length, needed by handlers
// that index the payload without a check of their own: 1 where data[0] is read, 4 for the date.
std::span<const UnitReplyRow> UnitReplyRows() {
    using L = UnitLink;
    using P = PendingRule;
    // clang-format off
    static constexpr std::array kRows{
        UnitReplyRow{100, 0,   false, &L::DiskMapReply,          P::Ends},
        UnitReplyRow{100, 1,   false, &L::CameraTitlesReply,     P::Ends},
        UnitReplyRow{100, 101, false, &L::CameraTitlesReply,     P::Ends},
        UnitReplyRow{100, 4,   false, &L::SearchResultsReply,    P::Ends},
        UnitReplyRow{100, 104, false, &L::SearchResultsReply,    P::Ends},
        UnitReplyRow{100, 6,   false, &L::SearchProgressReply,   P::Leaves, 1},
        UnitReplyRow{100, 7,   false, nullptr,                   P::Leaves},
        UnitReplyRow{101, 0,   false, &L::ImagePacketReply,      P::HandlerSays},
        UnitReplyRow{101, 100, false, &L::ImagePacketReply,      P::HandlerSays},
        UnitReplyRow{101, 1,   false, &L::ExportBlockReply,      P::Leaves},
        UnitReplyRow{101, 101, false, &L::ClipOrExportBlockReply, P::HandlerSays},
        UnitReplyRow{101, 102, false, &L::ImageWithAudioReply,   P::HandlerSays},
        UnitReplyRow{102, 0,   false, nullptr,                   P::Ends},
        UnitReplyRow{102, 1,   false, &L::SlowLinkImagesReply,   P::Leaves},
        UnitReplyRow{102, 4,   false, &L::EndOfRecordedDataReply, P::Ends},
        UnitReplyRow{104, 0,   false, &L::MenuBlockReply,        P::Ends, 1},
        UnitReplyRow{104, kAnyReplyType, false, nullptr,         P::Ends},
        // A link the control accepted: its viewer's connection and status replies.
        UnitReplyRow{105, 0,   true,  &L::AlarmHistoryReply,     P::Ends},
        UnitReplyRow{105, 1,   true,  nullptr,                   P::Ends},
        UnitReplyRow{105, kAnyReplyType, true, nullptr,          P::Leaves},
        UnitReplyRow{105, 0,   false, &L::ConnectionReply,       P::Leaves},
        UnitReplyRow{105, 1,   false, &L::StatusReply,           P::Ends},
        UnitReplyRow{106, 0,   false, nullptr,                   P::Ends},
        UnitReplyRow{109, 0,   false, &L::DiskMapWantedReply,    P::Ends},
        UnitReplyRow{109, 6,   false, &L::DiskMapWantedReply,    P::Ends},
        UnitReplyRow{109, 11,  false, &L::DiskMapWantedReply,    P::Ends},
        UnitReplyRow{109, 1,   false, &L::MobileDiskMapReply,    P::Ends},
        UnitReplyRow{109, 2,   false, &L::UnitLogFileReply,      P::Ends},
        UnitReplyRow{109, 3,   false, &L::WalletFileReply,       P::Ends},
        UnitReplyRow{109, 4,   false, &L::DiskOperationReply,    P::Ends},
        UnitReplyRow{109, 5,   false, &L::DiskOperationReply,    P::Ends},
        UnitReplyRow{109, 7,   false, &L::DiskOperationReply,    P::Ends},
        UnitReplyRow{109, 12,  false, &L::UnitDateReply,         P::Ends, 4},
        UnitReplyRow{110, 0,   false, &L::DiskListReply,         P::Ends},
        UnitReplyRow{110, 5,   false, &L::ImagePacketReply,      P::HandlerSays},
        UnitReplyRow{110, 6,   false, &L::ClassTenSearchResultsReply, P::Ends},
        UnitReplyRow{111, 0,   false, &L::VideoFormatReply,      P::Ends},
    };
    // clang-format on
    return kRows;
}

// An accepted-link row is passed over for other sources, but a plain row fits every source. So
// 105/0 gives AlarmHistoryReply when the source is ServerRemote and ConnectionReply otherwise,
// while 105/7 finds the any-type row on an accepted link and no row elsewhere. kAnyReplyType is
// -1, which no uint8_t type can equal.
const UnitReplyRow* FindReplyRow(uint8_t messageClass, uint8_t messageType, SourceKind source) {
    for (const UnitReplyRow& row : UnitReplyRows()) {
        if (row.messageClass != messageClass) {
            continue;
        }
        if (row.acceptedLink && source != SourceKind::ServerRemote) {
            continue;
        }
        if (row.messageType == kAnyReplyType || row.messageType == messageType) {
            return &row;
        }
    }
    return nullptr;
}

bool EndsRequest(const UnitReplyRow& row, RequestEnd said) {
    switch (row.pending) {
    case PendingRule::Ends:
    case PendingRule::Leaves:
        // The row says it all: a handler that says more is bound to the wrong row.
        MOR_CHECK(said == RequestEnd::None, {});
        return row.pending == PendingRule::Ends;
    case PendingRule::HandlerSays:
        // None is no answer under this rule; the fallback is to end the request rather than leave
        // it outstanding.
        MOR_CHECK(said != RequestEnd::None, return true);
        return said == RequestEnd::Ends;
    case PendingRule::None:
        break;
    }
    // Reached only by a row that names no rule, which is the default of UnitReplyRow. The request
    // is then left as it is.
    MOR_CHECK(row.pending != PendingRule::None, {});
    return false;
}

void UnitLink::HandleUnitMessage(uint8_t messageClass, uint8_t messageType,
                                 const std::vector<uint8_t>& data) {
    const UnitReplyRow* row = FindReplyRow(messageClass, messageType, m_control.Source().kind);
    // A reply without a row also leaves the outstanding request pending, unlike one that is too
    // short.
    if (row == nullptr) {
        return;
    }
    const std::span<const uint8_t> bytes(data);
    if (bytes.size() < row->leastBytes) {
        win::ReportWarning("unit reply " + std::to_string(messageClass) + "/" +
                           std::to_string(messageType) + ": " + std::to_string(bytes.size()) +
                           " bytes, at least " + std::to_string(row->leastBytes) +
                           " needed: dropped");
        EndRequest();
        return;
    }
    // The count is taken before the handler runs. If it is 7 here and the handler arms another
    // request, it no longer matches afterwards, and EndRequest is not called although the rule
    // says Ends.
    const uint64_t armed = m_requestsArmed;
    const RequestEnd said =
        row->handler != nullptr ? (this->*row->handler)(bytes) : RequestEnd::None;
    // A request the handler sent meanwhile (the clip's next block) is not the one this reply
    // answers: it stays pending, or another request would flush the block on its way.
    if (EndsRequest(*row, said) && m_requestsArmed == armed) {
        EndRequest();
    }
}

// The handlers the rows bind. Each returns RequestEnd::None unless its row leaves the request
// to it.

RequestEnd UnitLink::DiskMapReply(std::span<const uint8_t> data) {
    m_replyHandlers->DiskMap(data);
    return RequestEnd::None;
}

// The search flags are lowered only when no search was asked for since this reply's request went
// out. Otherwise they belong to a request still to be sent, and clearing them would lose it. The
// request itself ends in either case, by the row's rule.
RequestEnd UnitLink::SearchResultsReply(std::span<const uint8_t> data) {
    if (!TakeSearchResults(data)) {
        return RequestEnd::None;
    }
    m_linkFlags.searchWanted = false;
    Requests().Clear(RequestFlag::EventSearch);
    Requests().Clear(RequestFlag::AlarmSearch149);
    return RequestEnd::None;
}

// A unit with several disks: its results leave the search flags as they are.
RequestEnd UnitLink::ClassTenSearchResultsReply(std::span<const uint8_t> data) {
    // The result is not needed, as no flag depends on it here, but an answer to an earlier search
    // is still dropped inside.
    TakeSearchResults(data);
    return RequestEnd::None;
}

// The engine lowers a search's flag as it sends the request, so a flag raised when a page comes
// was raised after that request went: the page answers an earlier ask. Taken as the answer of a
// new search it would end the container's wait with the old search's hits and lower the flag of
// the new one, which would then never be sent. A next page asked for early keeps this page.
UnitLink::SearchAsked UnitLink::SearchAskedSinceTheRequest() {
    const UnitRequests& requests = Requests();
    if (!requests.IsSet(RequestFlag::EventSearch) && !requests.IsSet(RequestFlag::AlarmSearch149)) {
        return SearchAsked::Nothing;
    }
    // MoreResults tells the two apart: raised together with a search flag it asks for the next
    // page of the same search, so the page at hand is still wanted.
    return requests.IsSet(RequestFlag::MoreResults) ? SearchAsked::NextPage
                                                    : SearchAsked::NewSearch;
}

// Returns true only if the results were taken and no search flag is up. For NextPage the page is
// handed on but the answer is false, so the caller keeps the flags. The flags are read before the
// handler runs, so the answer describes the state the reply met, not what showing the results may
// have changed.
bool UnitLink::TakeSearchResults(std::span<const uint8_t> data) {
    const SearchAsked asked = SearchAskedSinceTheRequest();
    if (asked == SearchAsked::NewSearch) {
        win::ReportWarning("unit search results: the answer to an earlier search, dropped: a "
                           "newer search is on its way");
        return false;
    }
    // Only a page that is taken closes the progress window; after a dropped one the newer search
    // still needs it.
    m_control.CloseMemberWindow("frmEventSearchProgress");
    m_replyHandlers->SearchResults(data);
    return asked == SearchAsked::Nothing;
}

RequestEnd UnitLink::SearchProgressReply(std::span<const uint8_t> data) {
    // The row's least length of 1 guarantees this byte.
    m_replyHandlers->SearchProgress(data[0]);
    return RequestEnd::None;
}

RequestEnd UnitLink::ImagePacketReply(std::span<const uint8_t> data) {
    return m_replyHandlers->HandleImagePacket(data) ? RequestEnd::Ends : RequestEnd::Stays;
}

// From the connected unit (source 1).
RequestEnd UnitLink::ImageWithAudioReply(std::span<const uint8_t> data) {
    return m_replyHandlers->HandleImageWithAudio(data, 1) ? RequestEnd::Ends : RequestEnd::Stays;
}

RequestEnd UnitLink::ExportBlockReply(std::span<const uint8_t> data) {
    m_replyHandlers->ExportBlock(data);
    return RequestEnd::None;
}

// A block for the clip being recorded ends its request; one for the export leaves it.
RequestEnd UnitLink::ClipOrExportBlockReply(std::span<const uint8_t> data) {
    if (m_replyHandlers->ClipRecording()) {
        // Saving may send for the clip's next block. Ends is still the right answer, because the
        // count of armed requests in HandleUnitMessage protects the new one.
        m_replyHandlers->SaveClipBlock(data);
        return RequestEnd::Ends;
    }
    m_replyHandlers->ExportBlock(data);
    return RequestEnd::Stays;
}

// The payload is not read. The reply matters only for a mobile unit with the long timeout, where
// it raises the flag for the next step.
RequestEnd UnitLink::SlowLinkImagesReply(std::span<const uint8_t>) {
    if (UnitKind() == kMobileUnitKind && Requests().LongTimeoutUnit) {
        Requests().Set(RequestFlag::SlowLinkStep188);
    }
    return RequestEnd::None;
}

RequestEnd UnitLink::AlarmHistoryReply(std::span<const uint8_t>) {
    m_linkFlags.alarmHistoryWanted = true;
    return RequestEnd::None;
}

// Three replies of class 109 end here: 0, 6 and 11. None of them has its payload read; the map is
// marked as wanted instead.
RequestEnd UnitLink::DiskMapWantedReply(std::span<const uint8_t>) {
    Requests().DiskMapWanted = true;
    DiskOperationAnswered();
    return RequestEnd::None;
}

RequestEnd UnitLink::MobileDiskMapReply(std::span<const uint8_t> data) {
    // Comes first because MobileDiskMap may put up message boxes, which hold this handler until
    // they are closed.
    DiskOperationAnswered();
    m_replyHandlers->MobileDiskMap(data);
    return RequestEnd::None;
}

RequestEnd UnitLink::UnitLogFileReply(std::span<const uint8_t> data) {
    // The box goes first: saving and showing the log may tell the operator something.
    DiskOperationAnswered();
    m_replyHandlers->UnitLogFile(data);
    return RequestEnd::None;
}

RequestEnd UnitLink::WalletFileReply(std::span<const uint8_t> data) {
    m_replyHandlers->WalletFile(data);
    return RequestEnd::None;
}

RequestEnd UnitLink::DiskOperationReply(std::span<const uint8_t>) {
    DiskOperationAnswered();
    return RequestEnd::None;
}

RequestEnd UnitLink::DiskListReply(std::span<const uint8_t> data) {
    m_replyHandlers->DiskList(data);
    return RequestEnd::None;
}

RequestEnd UnitLink::VideoFormatReply(std::span<const uint8_t> data) {
    m_replyHandlers->HandleVideoFormat(data);
    return RequestEnd::None;
}

// The titles go to four places: the control's title table, the raw bytes kept with the link, the
// mobile unit's database and an open record file. The table is filled before the camera number is
// redrawn.
RequestEnd UnitLink::CameraTitlesReply(std::span<const uint8_t> data) {
    SetCameraTitles(data, m_control.CameraTitles());
    m_linkFlags.cameraTitleBytes.assign(data.begin(), data.end());
    m_control.Display().DrawCameraNumber(m_control.Display().Layout().ScreenMode);
    if (m_control.Settings().Registry.AutoRecord == 1 && m_mobileDatabase && m_rqDatabaseOpen) {
        const std::string block = "camera titles (" + std::to_string(data.size()) + " bytes)";
        if (UnitKind() != kMobileUnitKind) {
            // A later connection reply named another kind of unit: what it sends is no part of
            // the mobile unit's recording, which stays open until the link ends.
            win::ReportWarning("unit link: " + block + " not stored in the mobile unit recording " +
                               m_recordFileName + ": the unit now reports kind " +
                               std::to_string(UnitKind()) + ", not a mobile unit");
        } else if (m_mobileDatabase->AddCameraTitles(data) != 0) {
            win::ReportWarning("unit link: " + block + " could not be stored in the mobile unit " +
                               "recording " + m_recordFileName +
                               "; its images keep the titles before them");
        }
    }
    // Independent of the database above: the record file takes the titles from any kind of unit,
    // even when storing them there failed.
    if (m_replyHandlers->RecordFileOpen()) {
        m_replyHandlers->AddRecordFileCameraTitles(data);
    }
    return RequestEnd::None;
}

RequestEnd UnitLink::EndOfRecordedDataReply(std::span<const uint8_t>) {
    UnitReplyHandlers& handlers = *m_replyHandlers;
    // An open export is told first that its span has played, before play is started again or
    // ended.
    if (handlers.ExportDatabaseOpen()) {
        handlers.ExportImage(ExportWindow::kSpanPlayed);
    }
    // A play cycle that runs to the last entry starts again; any other play ends here.
    if (const DiskViewState& cycle = DiskView(); cycle.CyclePlay && cycle.CycleEndBlock == -1) {
        // A cycle with an end block of its own is turned round in ImagePackets::Handle when that
        // block arrives. If the data runs out before it, play ends in the other branch.
        handlers.PlayFromEntry(cycle.CycleStartBlock);
    } else {
        handlers.EndOfPlay();
        Requests().DiskMapWanted = true;
        m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
    }
    // ImagePackets reports a block only when it differs from the last one shown, so play that
    // starts again on the same block needs that memory cleared.
    handlers.ForgetLastBlockShown();
    return RequestEnd::None;
}

// A menu block has one taker, tried in this order: the identity parser, if the block is number 185
// and an identity is awaited; the container, if it asked for a block; otherwise the general upload
// event. Block 185 with no identity pending is treated like any other block.
RequestEnd UnitLink::MenuBlockReply(std::span<const uint8_t> data) {
    if (data[0] == kIdentityBlock && m_linkFlags.identityPending) {
        m_linkFlags.identityPending = false;
        ParseUnitIdentity(data);
        return RequestEnd::None;
    }
    const std::vector<uint8_t> block(data.begin(), data.end());
    if (m_linkFlags.containerAskedMenuBlock) {
        // Lowered before the event is raised, so an ask the container makes while handling the
        // event is not wiped out afterwards.
        m_linkFlags.containerAskedMenuBlock = false;
        m_control.Raise().MenuBlock(com::Variant::Bytes(block));
        return RequestEnd::None;
    }
    m_control.Raise().UpLoadDataBlk(0, block);
    return RequestEnd::None;
}

// The order of the events counts, as the last UnitTypeFlag is the one that stands. For a unit of
// the second group with its type flag set, the container hears UnitTypeFlag 1, ModelFirstGroup 0
// and then UnitTypeFlag 0.
void UnitLink::ParseUnitIdentity(std::span<const uint8_t> data) {
    const Result<UnitIdentity> identity = readerctl::ParseUnitIdentity(data);
    if (!identity) {
        win::ReportWarning("unit identity block: " + identity.error().message + ": dropped");
        return;
    }
    VidmoraEvents& raise = m_control.Raise();
    raise.GenericStringDataCommand(ContainerData::UnitTypeFlag, "",
                                   identity.value().typeFlag ? 1 : 0, 0, 0);
    raise.GenericStringDataCommand(ContainerData::ModelFirstGroup, "",
                                   identity.value().group == ModelGroup::First ? 1 : 0, 0, 0);
    if (identity.value().group == ModelGroup::Second) {
        raise.GenericStringDataCommand(ContainerData::UnitTypeFlag, "", 0, 0, 0);
    }
}

// A mobile unit's call information is read from every status reply, asked for or not. The status
// text is made only when the container asked for it.
RequestEnd UnitLink::StatusReply(std::span<const uint8_t> data) {
    if (UnitKind() == kMobileUnitKind) {
        ReadCallInformation(data);
    }
    if (!m_linkFlags.containerAskedStatus) {
        return RequestEnd::None;
    }
    // One ask is used up by one reply, even if that reply then proves unreadable and no StatusInfo
    // event follows.
    m_linkFlags.containerAskedStatus = false;
    const clsStatusString status;
    const Result<std::string> text = status.CreatStatusString(data, LinkAddress);
    if (!text) {
        win::ReportWarning("unit status reply: " + text.error().message + ": dropped");
        return RequestEnd::None;
    }
    m_control.Raise().StatusInfo(
        text.value(), com::Variant::Bytes(std::vector<uint8_t>(data.begin(), data.end())));
    return RequestEnd::None;
}

void UnitLink::ReadCallInformation(std::span<const uint8_t> data) {
    const Result<ConnectionRecordData> record = readerctl::ReadCallInformation(data);
    if (!record) {
        // The status text does not depend on it: it goes on without.
        win::ReportWarning("mobile unit call information: " + record.error().message +
                           ": not read");
        return;
    }
    ConnectionRecordData& identity = Tables().ConnectionRecord;
    // Replaces the whole shared record. A block that could not be read has returned above and
    // leaves the earlier record standing.
    identity = record.value();
    if (m_control.Settings().Bandwidth.ShowRq9Menus) {
        // The container hears 0 for a unit without audio, 1 for audio that is on and 2 for audio
        // switched off at this end. The off switch is not looked at when the unit has none.
        const int32_t audio = identity.Audio == 0 ? 0 : CurrentAudio().off ? 2 : 1;
        m_control.Raise().GenericStringDataCommand(ContainerData::AudioState, "", audio, 0, 0);
    }
    if (m_mobileDatabase) {
        m_mobileDatabase->AddCallInfo(m_linkFlags.callBadgeID);
    }
}

RequestEnd UnitLink::UnitDateReply(std::span<const uint8_t> data) {
    // The row's least length of 4 means that the fallback of 0 is not used. The bytes 00 00 01 00
    // give 256. The value is unsigned and is widened to 64 bits below, so 0x80000000 stays
    // 2147483648 instead of turning negative.
    const uint32_t date = BigEndianAt(data, 0, 4).value_or(0);
    m_linkFlags.unitDate = date;
    m_control.Raise().RQDate(GeneralDateText(int64_t(date)));
    return RequestEnd::None;
}

} // namespace mor::readerctl
