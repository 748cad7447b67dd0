#pragma once
// How a simulated unit writes its replies to one connection, and the ways it misbehaves while
// it does: small writes, two packets a write, a byte at a time on its clock, a stall, an
// impossible length, junk before the sync, half a reply and then a close or a reset (at once, or
// after answering so many such requests whole), or silence with the connection open.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace unitsim {

using Bytes = std::vector<uint8_t>;

struct Misbehaviour {
    size_t writeBytes = 0;
    bool twoPerWrite = false;
    uint64_t dripMs = 0;
    uint64_t stallAt = 0;
    uint64_t stallForMs = 0;
    bool overCap = false;
    size_t junk = 0;
    int closeOn = -1; // class * 256 + type
    int resetOn = -1;
    // Requests of closeOn or resetOn answered whole before the one that is cut.
    uint64_t cutAfter = 0;
    // Requests answered before the unit answers none (a hung unit, a cable pulled on the way);
    // -1: it always answers.
    int64_t silentAfter = -1;
};

extern const char* const kMisbehaviourUsage;

// Takes `arg` (and its value through `next`) when it is a misbehaviour option.
bool TakeMisbehaviourOption(const std::string& arg, const std::function<std::string()>& next,
                            Misbehaviour& misbehaviour);

class PacketWriter {
public:
    enum class End { None, Close, Reset };

    // `now` is the unit's clock in ms; `log` takes a line without its time.
    PacketWriter(Misbehaviour misbehaviour, std::function<uint64_t()> now,
                 std::function<void(const std::string&)> log);

    // A new connection on this socket; what was queued for the last one is dropped.
    void Start(int socket);
    // The connection is gone: nothing more is written.
    void Stop();
    // The replies to a request of class * 256 + type.
    void QueueReplies(int code, std::vector<Bytes> packets);
    // Nothing more is written for `ms` of the unit's clock: a unit busy with a long job.
    void HoldFor(uint64_t ms);
    // From now on nothing is written and no request answered, the connection left open; the
    // next connection is answered again.
    void GoSilent();
    // A silent unit sends the replies to the last request it heard after all, late; false when
    // it holds none.
    bool AnswerLate();
    // Writes what is due now; the end the connection must take when it is over.
    End WriteDue();
    // Whether a write is due now, so that the socket is watched for room.
    bool WriteWanted() const;
    // How long the unit may sleep before a write falls due on the real clock; -1: no limit.
    int WaitMs(bool virtualTime) const;
    uint64_t Sent() const { return m_sent; }

private:
    void Queue(std::vector<Bytes> packets);

    Misbehaviour m_misbehaviour;
    std::function<uint64_t()> m_now;
    std::function<void(const std::string&)> m_log;
    int m_socket = -1;
    // Writes waiting, each one send() (or one byte a time when dripping).
    std::deque<Bytes> m_writes;
    uint64_t m_nextDripMs = 0;
    bool m_stalled = false;
    uint64_t m_stallEndsMs = 0; // with a stall of a fixed time
    uint64_t m_heldUntilMs = 0;
    bool m_overCapDone = false;
    End m_endAfterWrites = End::None;
    uint64_t m_cutRequestsSeen = 0;
    uint64_t m_answered = 0;
    bool m_silent = false;
    // A silent unit's replies to the last request it heard.
    std::vector<Bytes> m_unsent;
    uint64_t m_sent = 0;
};

} // namespace unitsim
