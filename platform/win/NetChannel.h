#pragma once
// What one side of a session keeps about its peer across connections: the messages sent and
// not yet acknowledged, the last message delivered from the peer, and the peer's start stamp.
// A broken connection loses nothing: the next one resends what is unacknowledged, and the
// receiver drops the numbers it has delivered already. A peer that restarted (a new stamp)
// starts afresh: what still waits goes to its new run, numbered from 1. Only a peer that
// cannot keep up loses messages (DropWaiting), and the caller counts them.

#include "platform/win/NetFrame.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace mor::win {

enum class NetDelivery {
    None = 0,
    Deliver,   // the next message: hand it on
    Duplicate, // delivered before the connection broke: drop it
};

class NetChannel {
public:
    // Numbers a message and keeps it until acknowledged; false when `limit` are waiting.
    bool Queue(const NetPayload& payload, size_t limit);
    // A hello from the peer: what it acknowledges goes, the rest is written again.
    void OnHello(uint64_t peerStamp, uint32_t peerLastReceived);
    // The data frames not yet written on the current connection; they count as written.
    std::vector<NetFrame> TakeUnsent();
    // A connection ended: everything unacknowledged goes again on the next.
    void OnDisconnect() { m_unsent = 0; }
    void OnAck(uint32_t sequence);
    // A data frame from the peer. `lost` gets the count of numbers skipped (the peer dropped
    // them); they are not waited for.
    NetDelivery OnData(uint32_t sequence, uint32_t& lost);
    // Drops every waiting message (the peer could not keep up); returns how many.
    size_t DropWaiting();

    uint32_t LastDelivered() const { return m_lastDelivered; }
    size_t Waiting() const { return m_waiting.size(); }

private:
    struct Entry {
        uint32_t sequence;
        NetPayload payload;
    };
    std::deque<Entry> m_waiting;
    size_t m_unsent = 0; // index in m_waiting of the first not written on this connection
    uint32_t m_nextSequence = 1;
    uint32_t m_lastDelivered = 0;
    uint64_t m_peerStamp = 0;
};

} // namespace mor::win
