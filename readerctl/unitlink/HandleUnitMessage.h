#pragma once
// The reply table of the unit link as data: for each reply class and type, what the link does
// with it, the events that come of it, and whether the reply ends the request outstanding.
// Rows are tested in order; the first that fits is taken, and a reply no row names changes
// nothing. A reply shorter than its row's least length is dropped, logged, and ends its
// request: nothing else will answer it.

#include "readerctl/core/OwnedState.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace mor::readerctl {

enum class ReplyAction : uint8_t {
    None = 0,
    Nothing, // the reply is taken and does nothing more
    DiskMap,
    CameraTitles,
    SearchResults,
    SearchProgress,
    ImagePacket,
    ExportBlock,
    ClipOrExportBlock,
    ImageWithAudio,
    SlowLinkImages,
    EndOfRecordedData,
    MenuBlock,
    ServerLinkReply,
    ConnectionReply,
    Status,
    DiskMapWantedAndWaitBox,
    MobileDiskMap,
    UnitLogFile,
    WalletFile,
    UnloadWaitBox,
    UnitDate,
    DiskList,
    ClassTenSearchResults,
    VideoFormat,
};

// What becomes of RequestPending after the row's action.
enum class PendingRule : uint8_t {
    None = 0,
    Clears,
    Leaves,
    ByHandler,     // the image handler ends the request on its own paths
    ClearsForClip, // cleared only while a clip is recorded
    ClearsTypes0And1,
};

inline constexpr int16_t kAnyReplyType = -1;

struct UnitReplyRow {
    uint8_t messageClass = 0;
    int16_t messageType = kAnyReplyType;
    // The row is for a link the control accepted (server mode), not one it opened.
    bool acceptedLink = false;
    ReplyAction action = ReplyAction::None;
    std::string_view events;
    PendingRule pending = PendingRule::None;
    // Bytes the action reads at least.
    size_t leastBytes = 0;
};

std::span<const UnitReplyRow> UnitReplyRows();
// The row of a reply; none when no row names it.
const UnitReplyRow* FindReplyRow(uint8_t messageClass, uint8_t messageType, SourceKind source);

} // namespace mor::readerctl
