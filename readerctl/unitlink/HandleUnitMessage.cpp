#include "readerctl/unitlink/HandleUnitMessage.h"

#include "platform/vb/VbTimer.h"
#include "platform/win/Warning.h"
#include "readerctl/core/BlockTables.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/unitlink/UnitIdentity.h"
#include "readerctl/unitlink/UnitLink.h"
#include "readerctl/unitlink/clsStatusString.h"

#include <array>

namespace mor::readerctl {

namespace {

using A = ReplyAction;
using P = PendingRule;

// clang-format off
constexpr std::array kReplyRows{
    UnitReplyRow{100, 0,   false, A::DiskMap,           "New2MBBlockLoaded, GenericCommand 2 or 11", P::Clears},
    UnitReplyRow{100, 1,   false, A::CameraTitles,      "",                       P::Clears},
    UnitReplyRow{100, 101, false, A::CameraTitles,      "",                       P::Clears},
    UnitReplyRow{100, 4,   false, A::SearchResults,     "those of the search results", P::Clears},
    UnitReplyRow{100, 104, false, A::SearchResults,     "those of the search results", P::Clears},
    UnitReplyRow{100, 6,   false, A::SearchProgress,    "",                       P::Leaves, 1},
    UnitReplyRow{100, 7,   false, A::Nothing,           "",                       P::Leaves},
    UnitReplyRow{101, 0,   false, A::ImagePacket,       "those of the image packet", P::ByHandler},
    UnitReplyRow{101, 100, false, A::ImagePacket,       "those of the image packet", P::ByHandler},
    UnitReplyRow{101, 1,   false, A::ExportBlock,       "",                       P::Leaves},
    UnitReplyRow{101, 101, false, A::ClipOrExportBlock, "",                       P::ClearsForClip},
    UnitReplyRow{101, 102, false, A::ImageWithAudio,    "those of the image packet", P::ByHandler},
    UnitReplyRow{102, 0,   false, A::Nothing,           "",                       P::Clears},
    UnitReplyRow{102, 1,   false, A::SlowLinkImages,    "",                       P::Leaves},
    UnitReplyRow{102, 4,   false, A::EndOfRecordedData, "GenericCommand 11",      P::Clears},
    UnitReplyRow{104, 0,   false, A::MenuBlock,         "MenuBlock or UpLoadDataBlk, or those of the identity", P::Clears, 1},
    UnitReplyRow{104, kAnyReplyType, false, A::Nothing, "",                       P::Clears},
    UnitReplyRow{105, kAnyReplyType, true, A::ServerLinkReply, "",                P::ClearsTypes0And1},
    UnitReplyRow{105, 0,   false, A::ConnectionReply,   "GenericStringDataCommand", P::Leaves},
    UnitReplyRow{105, 1,   false, A::Status,            "StatusInfo, GenericStringDataCommand 9", P::Clears},
    UnitReplyRow{106, 0,   false, A::Nothing,           "",                       P::Clears},
    UnitReplyRow{109, 0,   false, A::DiskMapWantedAndWaitBox, "",                 P::Clears},
    UnitReplyRow{109, 6,   false, A::DiskMapWantedAndWaitBox, "",                 P::Clears},
    UnitReplyRow{109, 11,  false, A::DiskMapWantedAndWaitBox, "",                 P::Clears},
    UnitReplyRow{109, 1,   false, A::MobileDiskMap,     "New2MBBlockLoaded, GenericCommand 2 or 11", P::Clears},
    UnitReplyRow{109, 2,   false, A::UnitLogFile,       "",                       P::Clears},
    UnitReplyRow{109, 3,   false, A::WalletFile,        "",                       P::Clears},
    UnitReplyRow{109, 4,   false, A::UnloadWaitBox,     "",                       P::Clears},
    UnitReplyRow{109, 5,   false, A::UnloadWaitBox,     "",                       P::Clears},
    UnitReplyRow{109, 7,   false, A::UnloadWaitBox,     "",                       P::Clears},
    UnitReplyRow{109, 12,  false, A::UnitDate,          "RQDate",                 P::Clears, 4},
    UnitReplyRow{110, 0,   false, A::DiskList,          "GenericStringDataCommand 3", P::Clears},
    UnitReplyRow{110, 5,   false, A::ImagePacket,       "those of the image packet", P::ByHandler},
    UnitReplyRow{110, 6,   false, A::ClassTenSearchResults, "those of the search results", P::Clears},
    UnitReplyRow{111, 0,   false, A::VideoFormat,       "those of the video format", P::Clears},
};
// clang-format on

constexpr uint8_t kIdentityBlock = 185;

} // namespace

std::span<const UnitReplyRow> UnitReplyRows() {
    return kReplyRows;
}

const UnitReplyRow* FindReplyRow(uint8_t messageClass, uint8_t messageType, SourceKind source) {
    for (const UnitReplyRow& row : kReplyRows) {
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

void UnitLink::HandleUnitMessage(uint8_t messageClass, uint8_t messageType,
                                 const std::vector<uint8_t>& data) {
    const UnitReplyRow* row = FindReplyRow(messageClass, messageType, m_control.Source().kind);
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
    UnitReplyHandlers& handlers = *m_replyHandlers;
    bool clear = row->pending == PendingRule::Clears;
    switch (row->action) {
    case A::None:
    case A::Nothing:
        break;
    case A::DiskMap:
        handlers.DiskMap(bytes);
        break;
    case A::CameraTitles:
        CameraTitlesReply(bytes);
        break;
    case A::SearchResults:
        SearchResultsReply(bytes, true);
        break;
    case A::ClassTenSearchResults:
        SearchResultsReply(bytes, false);
        break;
    case A::SearchProgress:
        handlers.SearchProgress(bytes[0]);
        break;
    case A::ImagePacket:
        clear = handlers.HandleImagePacket(bytes);
        break;
    case A::ImageWithAudio:
        clear = handlers.HandleImageWithAudio(bytes, 1);
        break;
    case A::ExportBlock:
        handlers.ExportBlock(bytes);
        break;
    case A::ClipOrExportBlock:
        if (handlers.ClipRecording()) {
            handlers.SaveClipBlock(bytes);
            clear = true;
        } else {
            handlers.ExportBlock(bytes);
        }
        break;
    case A::SlowLinkImages:
        if (UnitKind() == kMobileUnitKind && Requests().LongTimeoutUnit) {
            Requests().Set(RequestFlag::SlowLinkStep188);
        }
        break;
    case A::EndOfRecordedData:
        EndOfRecordedData();
        break;
    case A::MenuBlock:
        MenuBlockReply(bytes);
        break;
    case A::ServerLinkReply:
        if (messageType == 0) {
            m_linkFlags.alarmHistoryWanted = true;
        }
        clear = messageType == 0 || messageType == 1;
        break;
    case A::ConnectionReply:
        ConnectionReply(data);
        break;
    case A::Status:
        StatusReply(bytes);
        break;
    case A::DiskMapWantedAndWaitBox:
        Requests().DiskMapWanted = true;
        DiskOperationAnswered();
        break;
    case A::MobileDiskMap:
        DiskOperationAnswered();
        handlers.MobileDiskMap(bytes);
        break;
    case A::UnitLogFile:
        // The box goes first: saving and showing the log may tell the operator something.
        DiskOperationAnswered();
        handlers.UnitLogFile(bytes);
        break;
    case A::WalletFile:
        handlers.WalletFile(bytes);
        break;
    case A::UnloadWaitBox:
        DiskOperationAnswered();
        break;
    case A::UnitDate:
        UnitDateReply(bytes);
        break;
    case A::DiskList:
        handlers.DiskList(bytes);
        break;
    case A::VideoFormat:
        handlers.HandleVideoFormat(bytes);
        break;
    }
    if (clear) {
        EndRequest();
    }
}

void UnitLink::CameraTitlesReply(std::span<const uint8_t> data) {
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
    if (m_replyHandlers->RecordFileOpen()) {
        m_replyHandlers->AddRecordFileCameraTitles(data);
    }
}

void UnitLink::SearchResultsReply(std::span<const uint8_t> data, bool clearSearchFlags) {
    m_control.CloseMemberWindow("frmEventSearchProgress");
    m_replyHandlers->SearchResults(data);
    if (clearSearchFlags) {
        m_linkFlags.searchWanted = false;
        Requests().Clear(RequestFlag::EventSearch);
        Requests().Clear(RequestFlag::AlarmSearch149);
    }
}

void UnitLink::EndOfRecordedData() {
    UnitReplyHandlers& handlers = *m_replyHandlers;
    if (handlers.ExportDatabaseOpen()) {
        handlers.ExportImage(2'100'000'001);
    }
    // A play cycle that runs to the last entry starts again; any other play ends here.
    if (const DiskViewState& cycle = DiskView(); cycle.CyclePlay && cycle.CycleEndBlock == -1) {
        handlers.PlayFromEntry(cycle.CycleStartBlock);
    } else {
        handlers.EndOfPlay();
        Requests().DiskMapWanted = true;
        m_control.Raise().GenericCommand(11);
    }
    handlers.ForgetLastBlockShown();
}

void UnitLink::MenuBlockReply(std::span<const uint8_t> data) {
    if (data[0] == kIdentityBlock && m_linkFlags.identityPending) {
        m_linkFlags.identityPending = false;
        ParseUnitIdentity(data);
        return;
    }
    const std::vector<uint8_t> block(data.begin(), data.end());
    if (m_linkFlags.containerAskedMenuBlock) {
        m_linkFlags.containerAskedMenuBlock = false;
        m_control.Raise().MenuBlock(com::Variant::Bytes(block));
        return;
    }
    m_control.Raise().UpLoadDataBlk(0, block);
}

void UnitLink::ParseUnitIdentity(std::span<const uint8_t> data) {
    const Result<UnitIdentity> identity = readerctl::ParseUnitIdentity(data);
    if (!identity) {
        win::ReportWarning("unit identity block: " + identity.error().message + ": dropped");
        return;
    }
    VidmoraEvents& raise = m_control.Raise();
    raise.GenericStringDataCommand(20, "", identity.value().typeFlag ? 1 : 0, 0, 0);
    raise.GenericStringDataCommand(8, "", identity.value().group == ModelGroup::First ? 1 : 0, 0,
                                   0);
    if (identity.value().group == ModelGroup::Second) {
        raise.GenericStringDataCommand(20, "", 0, 0, 0);
    }
}

void UnitLink::StatusReply(std::span<const uint8_t> data) {
    if (UnitKind() == kMobileUnitKind) {
        ReadCallInformation(data);
    }
    if (!m_linkFlags.containerAskedStatus) {
        return;
    }
    m_linkFlags.containerAskedStatus = false;
    const clsStatusString status;
    const Result<std::string> text = status.CreatStatusString(data, LinkAddress);
    if (!text) {
        win::ReportWarning("unit status reply: " + text.error().message + ": dropped");
        return;
    }
    m_control.Raise().StatusInfo(
        text.value(), com::Variant::Bytes(std::vector<uint8_t>(data.begin(), data.end())));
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
    identity = record.value();
    if (m_control.Settings().Bandwidth.ShowRq9Menus) {
        const int32_t audio = identity.Audio == 0 ? 0 : CurrentAudio().off ? 2 : 1;
        m_control.Raise().GenericStringDataCommand(9, "", audio, 0, 0);
    }
    if (m_mobileDatabase) {
        m_mobileDatabase->AddCallInfo(m_linkFlags.callBadgeID);
    }
}

void UnitLink::UnitDateReply(std::span<const uint8_t> data) {
    const uint32_t date = uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 |
                          uint32_t(data[2]) << 8 | uint32_t(data[3]);
    m_linkFlags.unitDate = date;
    m_control.Raise().RQDate(GeneralDateText(int64_t(date)));
}

} // namespace mor::readerctl
