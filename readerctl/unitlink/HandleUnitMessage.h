#pragma once
// The reply table of the unit link as data: for each reply class and type, the link's handler
// of it and whether the reply ends the request outstanding. Rows are tested in order; the first
// that fits is taken, and a reply no row names changes nothing. A reply shorter than its row's
// least length is dropped, logged, and ends its request: nothing else will answer it.

#include "readerctl/core/OwnedState.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace mor::readerctl {

class UnitLink;

// What a handler says of the request outstanding, where its row leaves that to it.
enum class RequestEnd : uint8_t {
    None = 0, // nothing: its row says
    Ends,
    Stays,
};

// What becomes of RequestPending after the row's handler.
enum class PendingRule : uint8_t {
    None = 0,
    Ends,
    Leaves,
    HandlerSays, // image packets end it on their own paths, a clip's block always
};

using UnitReplyHandler = RequestEnd (UnitLink::*)(std::span<const uint8_t>);

inline constexpr int16_t kAnyReplyType = -1;

struct UnitReplyRow {
    uint8_t messageClass = 0;
    int16_t messageType = kAnyReplyType;
    // The row is for a link the control accepted (server mode), not one it opened.
    bool acceptedLink = false;
    // None: the reply is taken and does nothing more.
    UnitReplyHandler handler = nullptr;
    PendingRule pending = PendingRule::None;
    // Bytes the handler reads at least.
    size_t leastBytes = 0;
};

std::span<const UnitReplyRow> UnitReplyRows();
// The row of a reply; none when no row names it.
const UnitReplyRow* FindReplyRow(uint8_t messageClass, uint8_t messageType, SourceKind source);
// Whether a reply of the row ends the request outstanding, after its handler said `said`.
bool EndsRequest(const UnitReplyRow& row, RequestEnd said);

} // namespace mor::readerctl
