/*
 * Turns the replies to each request into a queue of byte runs and sends them as the unit's clock
 * and the chosen faults allow. QueueReplies settles whether a request is answered, withheld or cut
 * short, Queue alters the bytes and splits them into writes, and WriteDue sends from the front of
 * the queue. WriteWanted and WaitMs tell the caller's loop when to call WriteDue. The queue,
 * stall, hold and silence belong to one connection and are cleared by Stop, while the counts of
 * bytes, answers and cuts run on across connections.
 */
#include "tools/unit-sim/PacketWriter.h"

#include "tools/unit-sim/HexText.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace unitsim {

// Holds one entry for each option that TakeMisbehaviourOption accepts, so the two must change
// together.
const char* const kMisbehaviourUsage =
    "misbehaviour:\n"
    "  --write-bytes N       write at most N bytes a time (1: one byte per write)\n"
    "  --two-per-write       write two reply packets in one write where there are two\n"
    "  --drip-ms N           one byte every N ms of the unit's clock\n"
    "  --stall-at N          stop sending after N bytes, inside the reply that holds byte N;\n"
    "                        the rest goes out when the next request comes\n"
    "  --stall-for MS        with --stall-at: the rest goes out MS later on the unit's clock\n"
    "                        instead, whatever requests come meanwhile\n"
    "  --over-cap            the first reply claims a length of 0x7FFFFFF0\n"
    "  --junk N              N bytes (00 11 22 ..) before every reply\n"
    "  --close-on C/T        on request class C type T: send half its reply and close\n"
    "  --reset-on C/T        the same, then reset the connection\n"
    "  --cut-after N         with --close-on or --reset-on: answer the first N such requests\n"
    "                        whole (over the unit's life), then cut the next (0)\n"
    "  --silent-after N      answer the first N requests that have an answer (over the\n"
    "                        unit's life), then answer none, the connection left open: a\n"
    "                        hung unit or a cable pulled on the way. Requests are still\n"
    "                        read and logged. On standard input \"silent\" does the same at\n"
    "                        once for the connection under way (what is not yet sent is\n"
    "                        lost; a new connection is answered again), and \"answer\" sends\n"
    "                        the replies to the last request heard, late\n";

// Calls `next` only for options that carry a value, so a flag does not swallow the argument after
// it. On false, `m` is unchanged and `next` was not called, so the caller can try the argument
// elsewhere.
bool TakeMisbehaviourOption(const std::string& arg, const std::function<std::string()>& next,
                            Misbehaviour& m) {
    if (arg == "--write-bytes") {
        m.writeBytes = size_t(std::atol(next().c_str()));
    } else if (arg == "--two-per-write") {
        m.twoPerWrite = true;
    } else if (arg == "--drip-ms") {
        m.dripMs = uint64_t(std::atol(next().c_str()));
    } else if (arg == "--stall-at") {
        m.stallAt = uint64_t(std::atol(next().c_str()));
    } else if (arg == "--stall-for") {
        m.stallForMs = uint64_t(std::atol(next().c_str()));
    } else if (arg == "--over-cap") {
        m.overCap = true;
    } else if (arg == "--junk") {
        m.junk = size_t(std::atol(next().c_str()));
    } else if (arg == "--close-on") {
        m.closeOn = ClassType(next());
    } else if (arg == "--reset-on") {
        m.resetOn = ClassType(next());
    } else if (arg == "--cut-after") {
        m.cutAfter = uint64_t(std::atol(next().c_str()));
    } else if (arg == "--silent-after") {
        // A negative number becomes 0 (answer nothing), because -1 in this field means the unit
        // never goes silent.
        m.silentAfter = std::max(0L, std::atol(next().c_str()));
    } else {
        return false;
    }
    return true;
}

PacketWriter::PacketWriter(Misbehaviour misbehaviour, std::function<uint64_t()> now,
                           std::function<void(const std::string&)> log)
    : m_misbehaviour(misbehaviour), m_now(std::move(now)), m_log(std::move(log)) {}

void PacketWriter::Start(int socket) {
    Stop();
    m_socket = socket;
}

// The counters and the done mark of the false length are left alone here: "--silent-after 3"
// counts three answers over several connections, and a new connection is soon silent again.
void PacketWriter::Stop() {
    m_socket = -1;
    m_writes.clear();
    m_stalled = false;
    m_heldUntilMs = 0;
    m_endAfterWrites = End::None;
    m_unsent.clear();
    m_silent = false; // told on standard input: for the connection under way only
}

void PacketWriter::QueueReplies(int code, std::vector<Bytes> packets) {
    if (m_misbehaviour.silentAfter >= 0 && m_answered >= uint64_t(m_misbehaviour.silentAfter)) {
        m_silent = true;
    }
    // A request that has no reply passes by, so it does not replace the replies held for
    // AnswerLate.
    if (m_silent && !packets.empty()) {
        m_log("unanswered");
        m_unsent = std::move(packets);
        return;
    }
    m_answered += packets.empty() ? 0 : 1;
    if (m_misbehaviour.stallForMs == 0) {
        m_stalled = false; // a stalled reply goes on when the next request comes
    }
    const bool cutting = code == m_misbehaviour.closeOn || code == m_misbehaviour.resetOn;
    // The count goes up only for requests that match, since && stops at the first test. With a
    // cutAfter of 2, the first two see 0 and 1 and are answered whole, and the third sees 2 and is
    // cut.
    if (cutting && m_cutRequestsSeen++ >= m_misbehaviour.cutAfter) {
        Bytes half;
        for (const Bytes& packet : packets) {
            half.insert(half.end(), packet.begin(), packet.end());
        }
        // Half of all the packets joined, rounded down: replies of 8 and 101 bytes make 109, so 54
        // bytes go out, the first packet whole and 46 bytes of the second.
        half.resize(half.size() / 2);
        packets = {half};
        m_endAfterWrites = code == m_misbehaviour.closeOn ? End::Close : End::Reset;
    }
    Queue(std::move(packets));
}

void PacketWriter::Queue(std::vector<Bytes> packets) {
    std::vector<Bytes> writes;
    for (size_t i = 0; i < packets.size(); ++i) {
        Bytes& packet = packets[i];
        // Bytes 4 to 7 hold the payload length, so the packet needs its full header. This comes
        // before the junk is put in front, while those offsets still count from the packet's
        // start.
        if (m_misbehaviour.overCap && !m_overCapDone && packet.size() >= 8) {
            m_overCapDone = true;
            packet[4] = 0x7F, packet[5] = 0xFF, packet[6] = 0xFF, packet[7] = 0xF0;
        }
        if (m_misbehaviour.junk > 0) {
            Bytes junk;
            for (size_t j = 0; j < m_misbehaviour.junk; ++j) {
                // The value wraps at a byte: the sixteenth is FF and the seventeenth 10.
                junk.push_back(uint8_t(j * 0x11));
            }
            packet.insert(packet.begin(), junk.begin(), junk.end());
        }
        // An odd packet joins the write that the even one before it opened, so writes.back()
        // exists here. A last packet without a partner goes out alone.
        if (m_misbehaviour.twoPerWrite && i % 2 == 1) {
            writes.back().insert(writes.back().end(), packet.begin(), packet.end());
        } else {
            writes.push_back(std::move(packet));
        }
    }
    for (Bytes& write : writes) {
        // Dripping overrides --write-bytes. A piece of 0 leaves the write whole; a piece of 4
        // splits 10 bytes into 4, 4 and 2.
        const size_t piece = m_misbehaviour.dripMs > 0 ? 1 : m_misbehaviour.writeBytes;
        if (piece == 0) {
            m_writes.push_back(std::move(write));
            continue;
        }
        for (size_t at = 0; at < write.size(); at += piece) {
            m_writes.emplace_back(write.begin() + std::ptrdiff_t(at),
                                  write.begin() +
                                      std::ptrdiff_t(std::min(write.size(), at + piece)));
        }
    }
}

void PacketWriter::GoSilent() {
    m_silent = true;
    m_writes.clear();
    m_log("silent");
}

// Goes through Queue rather than QueueReplies, which would withhold the replies again. The held
// replies are emptied as they are taken, so a second call returns false, and the unit stays silent
// for later requests.
bool PacketWriter::AnswerLate() {
    if (m_socket < 0 || m_unsent.empty()) {
        return false;
    }
    Queue(std::exchange(m_unsent, {}));
    return true;
}

void PacketWriter::HoldFor(uint64_t ms) {
    // A shorter hold does not cut short a longer one already running.
    m_heldUntilMs = std::max(m_heldUntilMs, m_now() + ms);
}

// Only looks: a timed stall that has run out counts as over here, but its flag is cleared by
// WriteDue.
bool PacketWriter::WriteWanted() const {
    const bool stallOver = m_misbehaviour.stallForMs > 0 && m_now() >= m_stallEndsMs;
    return !m_writes.empty() && (!m_stalled || stallOver) && m_now() >= m_heldUntilMs &&
           (m_misbehaviour.dripMs == 0 || m_now() >= m_nextDripMs);
}

int PacketWriter::WaitMs(bool virtualTime) const {
    // The unit's clock is then not the real one, so no real sleep can be worked out from it.
    if (virtualTime) {
        return -1;
    }
    const uint64_t now = m_now();
    if (!m_writes.empty() && now < m_heldUntilMs) {
        return int(m_heldUntilMs - now);
    }
    if (m_stalled && m_misbehaviour.stallForMs > 0) {
        return int(m_stallEndsMs > now ? m_stallEndsMs - now : 0);
    }
    if (m_misbehaviour.dripMs > 0 && !m_writes.empty()) {
        return int(m_nextDripMs > now ? m_nextDripMs - now : 0);
    }
    // With no hold, timed stall or drip to wait for, the clock sets no limit; queued bytes wait
    // for room in the socket instead.
    return -1;
}

PacketWriter::End PacketWriter::WriteDue() {
    if (m_stalled && m_misbehaviour.stallForMs > 0 && m_now() >= m_stallEndsMs) {
        m_stalled = false;
    }
    if (m_now() < m_heldUntilMs) {
        return End::None;
    }
    // Goes on until the queue is empty, the socket takes no more, a stall begins or one dripped
    // byte has gone.
    while (m_socket >= 0 && !m_writes.empty() && !m_stalled) {
        if (m_misbehaviour.dripMs > 0) {
            if (m_now() < m_nextDripMs) {
                return End::None;
            }
            // Counted from now and not from the last due time, so a loop that wakes late does not
            // send a burst to catch up.
            m_nextDripMs = m_now() + m_misbehaviour.dripMs;
        }
        Bytes& write = m_writes.front();
        size_t size = write.size();
        // Shortens the write that would cross the stall point: with stallAt 100, 90 bytes sent and
        // 20 waiting, only 10 go out.
        if (m_misbehaviour.stallAt > 0 && m_sent < m_misbehaviour.stallAt &&
            m_sent + size > m_misbehaviour.stallAt) {
            size = size_t(m_misbehaviour.stallAt - m_sent);
        }
        // MSG_NOSIGNAL makes a connection closed by the peer show up as an error here; otherwise
        // SIGPIPE could end the whole unit.
        const ssize_t put = size == 0 ? 0 : ::send(m_socket, write.data(), size, MSG_NOSIGNAL);
        if (put < 0) {
            // A full socket or an interrupted call leaves the write at the front of the queue for
            // the next call. Other errors end the connection.
            return errno != EAGAIN && errno != EINTR ? End::Close : End::None;
        }
        m_sent += uint64_t(put);
        // send() may take less than it was given, so the rest stays in front and keeps its order.
        write.erase(write.begin(), write.begin() + put);
        if (write.empty()) {
            m_writes.pop_front();
        }
        // With an empty queue there is nothing to hold back, so no stall begins.
        if (m_misbehaviour.stallAt > 0 && m_sent == m_misbehaviour.stallAt && !m_writes.empty()) {
            m_log("stalled");
            m_stalled = true;
            m_stallEndsMs = m_now() + m_misbehaviour.stallForMs;
            m_misbehaviour.stallAt = 0; // once
            return End::None;
        }
        if (m_misbehaviour.dripMs > 0) {
            return End::None;
        }
    }
    // The close or reset is reported only once the half reply has left the queue.
    if (m_socket >= 0 && m_writes.empty()) {
        return m_endAfterWrites;
    }
    return End::None;
}

} // namespace unitsim
