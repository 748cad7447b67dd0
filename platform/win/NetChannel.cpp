#include "platform/win/NetChannel.h"

namespace mor::win {

bool NetChannel::Queue(const NetPayload& payload, size_t limit) {
    if (m_waiting.size() >= limit) {
        return false;
    }
    m_waiting.push_back({m_nextSequence++, payload});
    return true;
}

void NetChannel::OnHello(uint64_t peerStamp, uint32_t peerLastReceived) {
    const bool firstContact = m_peerStamp == 0;
    if (!firstContact && peerStamp != m_peerStamp) {
        // A new run of the peer knows nothing of the old one's numbers: what waits goes to
        // it numbered afresh, and its numbering starts again.
        m_nextSequence = 1;
        for (Entry& entry : m_waiting) {
            entry.sequence = m_nextSequence++;
        }
        m_lastDelivered = 0;
    }
    m_peerStamp = peerStamp;
    // Before this run's first hello the peer cannot have had anything from it: a number it
    // names belongs to an earlier run of ours.
    if (!firstContact) {
        OnAck(peerLastReceived);
    }
    m_unsent = 0;
}

std::vector<NetFrame> NetChannel::TakeUnsent() {
    std::vector<NetFrame> frames;
    for (; m_unsent < m_waiting.size(); ++m_unsent) {
        NetFrame frame;
        frame.kind = NetFrameKind::Data;
        frame.sequence = m_waiting[m_unsent].sequence;
        frame.payload = m_waiting[m_unsent].payload;
        frames.push_back(frame);
    }
    return frames;
}

void NetChannel::OnAck(uint32_t sequence) {
    while (!m_waiting.empty() && m_waiting.front().sequence <= sequence) {
        m_waiting.pop_front();
        if (m_unsent > 0) {
            --m_unsent;
        }
    }
}

NetDelivery NetChannel::OnData(uint32_t sequence, uint32_t& lost) {
    lost = 0;
    if (sequence <= m_lastDelivered) {
        return NetDelivery::Duplicate;
    }
    lost = sequence - m_lastDelivered - 1;
    m_lastDelivered = sequence;
    return NetDelivery::Deliver;
}

size_t NetChannel::DropWaiting() {
    const size_t dropped = m_waiting.size();
    m_waiting.clear();
    m_unsent = 0;
    return dropped;
}

} // namespace mor::win
