/*
 * Runs the sessions of one listener or one caller on a single thread, the pump, and lets other
 * threads use them through NetSessions. Those threads change queues and flags under m_lock and
 * write to a wake pipe; the pump then turns the changes into frames, polls the sockets and applies
 * what arrives. Results go back as events, which Receive takes in order. A new connection waits in
 * m_pending until its hello is accepted, then moves into its Peer, whose NetChannel outlives it
 * and resends what was not acknowledged. Stop joins the thread before it closes what is still
 * open.
 */
#include "platform/win/NetSessions.h"

#include "platform/win/NetChannel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mor::win {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest sleep in poll. Timeouts are noticed only when Housekeep runs, so this is also
// roughly how late they can be.
constexpr int kPollMs = 50;

// Reads errno, so it has to come before any other call that may change it.
std::string ErrnoString(const char* call) {
    return std::string(call) + ": " + std::strerror(errno);
}

// The IPv4 address of a host name or numeric address; empty when it has none.
std::string ResolveIpv4(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return {};
    }
    char text[INET_ADDRSTRLEN] = {};
    // Only the first address found is used. The cast holds because the hints ask for AF_INET
    // alone.
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    ::freeaddrinfo(found);
    return text;
}

// Wall-clock time, not the steady Clock, whose origin may change with a reboot: the peer tells a
// restarted run from a mere reconnection by a different stamp.
uint64_t StampNow() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

std::string IdText(char id) {
    // Through the unsigned cast, byte 0xC8 prints as "byte 200"; a signed char would give -56.
    // 0x7F is not printable and gives "byte 127".
    const auto byte = static_cast<unsigned char>(id);
    if (byte >= 0x20 && byte < 0x7F) {
        return std::string("'") + id + "'";
    }
    return "byte " + std::to_string(byte);
}

} // namespace

// One connection: its socket, the bytes not yet written and the frame reader.
struct Link {
    // Link has no destructor, so whoever drops one must close this first. A move copies the
    // number, so the source has to be set to -1 or the socket would be closed twice.
    int fd = -1;
    std::string address;
    NetFrameReader reader;
    std::string out;
    Clock::time_point since; // accepted, called, or a frame begun
    bool midFrame = false;
    // Sweep closes a marked link at the end of the pump's round; until then Serve passes over it
    // when `out` is empty.
    bool closeAfterWrite = false;
};

// The socket work runs on m_thread with m_lock held, except while it sleeps in poll. OpenWake,
// OpenListener, AddPeer and SetTarget take no lock, so they must be finished before Start.
class NetSessions::Pump {
public:
    enum class Role {
        None = 0,
        Listener,
        Caller,
    };

    // One configured console. Its place in m_peers, counted from 1, is the session number that
    // callers use, so peers are never removed or reordered.
    struct Peer {
        char id = 0;
        std::string address;
        NetChannel channel;
        std::optional<Link> link; // the connection carrying the session
        // True only while `link` is set; SendDatagram and the goodbye in Run use the link on the
        // strength of this flag alone.
        bool up = false;
        // Set by other threads or by Queue, and carried out by the next Housekeep, so that only
        // the pump ends connections while it runs.
        bool hangUpAsked = false;
    };

    Pump(const NetSessionSettings& settings, Role role) : m_settings(settings), m_role(role) {
        // Zero asks for a stamp made now; any other value is kept, and every hello of this pump
        // carries the same one.
        if (m_settings.startStamp == 0) {
            m_settings.startStamp = StampNow();
        }
    }

    ~Pump() {
        // The thread has to be gone before the pipe it polls is closed. This does nothing when the
        // pump never started or was stopped already.
        Stop(NetClose::Abort);
        if (m_wakeRead >= 0) {
            ::close(m_wakeRead);
            ::close(m_wakeWrite);
        }
        if (m_listenFd >= 0) {
            ::close(m_listenFd);
        }
    }

    Result<void> OpenWake() {
        int fds[2];
        // Non-blocking at both ends: the pump drains the pipe until a read fails, and a sender
        // must not block on a full one.
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
            return MakeError(ErrnoString("pipe"));
        }
        m_wakeRead = fds[0];
        m_wakeWrite = fds[1];
        return Ok();
    }

    int OpenListener(int port) {
        m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_listenFd < 0) {
            m_systemError = ErrnoString("socket");
            return NRC_SYSTEM;
        }
        const int yes = 1;
        ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            // Kept aside because building the error text may change errno, and the return code
            // depends on it.
            const int error = errno;
            m_systemError = ErrnoString("bind");
            return error == EADDRINUSE ? NRC_DUPNAME : NRC_SYSTEM;
        }
        if (::listen(m_listenFd, 32) != 0) {
            m_systemError = ErrnoString("listen");
            return NRC_SYSTEM;
        }
        // With port 0 the system picks one, so the real number is read back for ListenPort.
        socklen_t length = sizeof address;
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
        m_listenPort = ntohs(address.sin_port);
        return NRC_GOODRET;
    }

    void AddPeer(char id, std::string address) {
        auto peer = std::make_unique<Peer>();
        peer->id = id;
        peer->address = std::move(address);
        m_peers.push_back(std::move(peer));
    }

    void SetTarget(std::string host, int port) {
        m_host = std::move(host);
        m_port = port;
        m_nextCall = Clock::now();
    }

    void Start() {
        m_thread = std::thread([this] { Run(); });
    }

    void Stop(NetClose how) {
        {
            std::lock_guard guard(m_lock);
            // A second Stop, as when the destructor follows Close, finds no thread to join and
            // leaves, so the first `how` stands.
            if (!m_thread.joinable()) {
                return;
            }
            m_stopHow = how;
            m_stop = true;
        }
        Wake();
        // Joined without the lock: the pump needs m_lock to come out of its poll and see m_stop.
        m_thread.join();
        std::lock_guard guard(m_lock);
        for (auto& peer : m_peers) {
            if (peer->link) {
                ::close(peer->link->fd);
                peer->link.reset();
            }
            peer->up = false;
        }
        for (Link& link : m_pending) {
            if (link.fd >= 0) {
                ::close(link.fd);
            }
        }
        m_pending.clear();
        if (m_listenFd >= 0) {
            ::close(m_listenFd); // the name is free for another run at once
            m_listenFd = -1;
        }
        // Events nobody has received are discarded; notifying lets waiting threads check their
        // conditions again.
        m_events.clear();
        m_eventReady.notify_all();
    }

    // One wake-up of the pump for however many sends come before it runs again.
    void Wake() {
        // Only the first request since the pump last cleared the flag writes a byte. Call this
        // after the change is made under m_lock, or the pump could wake, find nothing and sleep
        // again.
        if (m_wakePending.exchange(true)) {
            return;
        }
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(m_wakeWrite, &byte, 1);
    }

    // Session numbers start at 1: with three peers, 1 to 3 are valid, while 0 and 4 give nullptr.
    // Callers hold m_lock.
    Peer* PeerAt(int lsn) {
        if (lsn < 1 || lsn > static_cast<int>(m_peers.size())) {
            return nullptr;
        }
        return m_peers[static_cast<size_t>(lsn - 1)].get();
    }
    const Peer* PeerAt(int lsn) const { return const_cast<Pump*>(this)->PeerAt(lsn); }

    // One lock and one wake-up serve the whole list. An unknown number makes the result
    // NRC_SNUMOUT, but the message is still queued for the other sessions.
    int Send(std::span<const int> lsns, const NetPayload& payload) {
        int result = NRC_GOODRET;
        {
            std::lock_guard guard(m_lock);
            for (int lsn : lsns) {
                if (!Queue(lsn, payload)) {
                    result = NRC_SNUMOUT;
                }
            }
        }
        Wake();
        return result;
    }

    int SendDatagram(int lsn, const NetPayload& payload) {
        {
            std::lock_guard guard(m_lock);
            Peer* peer = PeerAt(lsn);
            if (peer == nullptr) {
                return NRC_SNUMOUT;
            }
            // Datagrams bypass the channel: they are neither kept nor resent, so without a live
            // session there is nowhere to put one.
            if (!peer->up) {
                return NRC_SABORT;
            }
            NetFrame frame;
            frame.kind = NetFrameKind::Datagram;
            frame.payload = payload;
            peer->link->out += EncodeNetFrame(frame);
        }
        Wake();
        return NRC_GOODRET;
    }

    bool IsUp(int lsn) const {
        std::lock_guard guard(m_lock);
        const Peer* peer = PeerAt(lsn);
        return peer != nullptr && peer->up;
    }

    size_t Waiting(int lsn) const {
        std::lock_guard guard(m_lock);
        const Peer* peer = PeerAt(lsn);
        return peer != nullptr ? peer->channel.Waiting() : 0;
    }

    void HangUp(int lsn) {
        {
            std::lock_guard guard(m_lock);
            Peer* peer = PeerAt(lsn);
            // Without a connection nothing is recorded, so the request does not carry over to a
            // later one.
            if (peer == nullptr || !peer->link) {
                return;
            }
            peer->hangUpAsked = true;
        }
        Wake();
    }

    NetEvent Receive(unsigned timeoutMs) {
        std::unique_lock guard(m_lock);
        m_eventReady.wait_for(guard, milliseconds(timeoutMs),
                              [this] { return !m_events.empty() || m_receiverWoken; });
        // The wake-up is used up by one Receive, even when that call also finds an event to
        // return. On a timeout the result is a default NetEvent.
        m_receiverWoken = false;
        if (m_events.empty()) {
            return {};
        }
        NetEvent event = std::move(m_events.front());
        m_events.pop_front();
        return event;
    }

    void WakeReceiver() {
        std::lock_guard guard(m_lock);
        m_receiverWoken = true;
        m_eventReady.notify_all();
    }

    int WaitForCall(unsigned timeoutMs) {
        std::unique_lock guard(m_lock);
        // Only a failure after this point ends the wait; earlier ones are already in the count.
        // Timeout, failure and stop all return NRC_NOCALL. Needs at least one peer.
        const int failedBefore = m_failedCalls;
        m_eventReady.wait_for(guard, milliseconds(timeoutMs), [&] {
            return m_peers[0]->up || m_failedCalls != failedBefore || m_stop;
        });
        return m_peers[0]->up ? NRC_GOODRET : NRC_NOCALL;
    }

    void Redial() {
        {
            std::lock_guard guard(m_lock);
            // Forgets the growing wait as well as making the call due. A call under way or a live
            // session is left alone, since Housekeep calls only when there is neither.
            m_redialWaitMs = 0;
            m_nextCall = Clock::now();
        }
        Wake();
    }

    int ListenPort() const { return m_listenPort; }
    const std::string& SystemError() const { return m_systemError; }

private:
    // Under m_lock: one message into a session's queue; false for an unknown session number.
    bool Queue(int lsn, const NetPayload& payload) {
        Peer* peer = PeerAt(lsn);
        if (peer == nullptr) {
            return false;
        }
        // Being at the limit is not an error for the sender: the loss is reported as an event, and
        // false is kept for an unknown session number.
        if (!peer->channel.Queue(payload, m_settings.waitingLimit)) {
            // A peer this far behind is not keeping up: it starts again from here.
            const size_t dropped = peer->channel.DropWaiting() + 1;
            // The count includes the message that did not fit: with 100 waiting at a limit of 100,
            // the event reports 101.
            Emit({NetEventKind::Undeliverable, lsn, NRC_GOODRET, {}, dropped, {}});
            // With no session up there is nothing to hang up, and a flag left set would end the
            // next connection at once.
            peer->hangUpAsked = peer->up;
        }
        return true;
    }

    // Under m_lock. A receiver busy with earlier messages needs no wake-up for each further
    // one; any other event may be what a caller waits for.
    void Emit(NetEvent event) {
        // The condition variable is shared by Receive and WaitForCall, hence notify_all rather
        // than notify_one.
        const bool wasEmpty = m_events.empty();
        const bool message = event.kind == NetEventKind::Message;
        m_events.push_back(std::move(event));
        if (wasEmpty || !message) {
            m_eventReady.notify_all();
        }
    }
    void Log(std::string text) {
        Emit({NetEventKind::Log, 0, NRC_GOODRET, {}, 0, std::move(text)});
    }

    void Run() {
        std::vector<pollfd> fds;
        std::vector<Link*> links;
        std::unique_lock guard(m_lock);
        while (!m_stop) {
            // Cleared before what was asked is looked at: a request after this point writes to
            // the wake pipe again, and the pipe is drained only after the poll.
            m_wakePending.store(false);
            // Comes before the poll list is built, because the bytes it adds to `out` decide which
            // sockets are polled for writing.
            Housekeep();
            fds.clear();
            links.clear();
            fds.push_back({m_wakeRead, POLLIN, 0});
            // `links` runs parallel to `fds`; the wake pipe and the listener have no Link and hold
            // nullptr.
            links.push_back(nullptr);
            if (m_listenFd >= 0) {
                fds.push_back({m_listenFd, POLLIN, 0});
                links.push_back(nullptr);
            }
            for (Link& link : m_pending) {
                // A connect in progress reports its end as writable, so a caller waits for that
                // first and for input only afterwards. A listener never sets m_calling.
                const short wanted = m_calling ? POLLOUT : POLLIN;
                fds.push_back(
                    {link.fd, static_cast<short>(wanted | (link.out.empty() ? 0 : POLLOUT)), 0});
                // These pointers must last until the serving loop ends. Accept only appends to the
                // deque, which leaves its elements in place, and erasing waits for Sweep.
                links.push_back(&link);
            }
            for (auto& peer : m_peers) {
                if (peer->link) {
                    Link& link = *peer->link;
                    fds.push_back({link.fd,
                                   static_cast<short>(POLLIN | (link.out.empty() ? 0 : POLLOUT)),
                                   0});
                    links.push_back(&link);
                }
            }
            const int waitMs = PollWaitMs();
            // Other threads may queue messages during the sleep, but they add or remove no links,
            // so the pointers gathered above still hold.
            guard.unlock();
            ::poll(fds.data(), fds.size(), waitMs);
            guard.lock();
            if (m_stop) {
                break;
            }
            if (fds[0].revents & POLLIN) {
                char drain[64];
                while (::read(m_wakeRead, drain, sizeof drain) > 0) {
                }
            }
            // Skips the wake pipe and, if there is one, the listener. Connections just accepted
            // are not in this list and are polled in the next round.
            size_t at = 1;
            if (m_listenFd >= 0) {
                if (fds[1].revents & POLLIN) {
                    Accept();
                }
                at = 2;
            }
            for (; at < fds.size(); ++at) {
                if (fds[at].revents != 0) {
                    Serve(*links[at], fds[at].revents);
                }
            }
            // Runs after all links are served: erasing from m_pending earlier would leave dangling
            // pointers in `links`.
            Sweep();
        }
        // The loop ends with the lock held. The goodbye is sent directly because no further round
        // will flush it, and it follows any bytes still in `out`, so a half-written frame is not
        // cut into.
        if (m_stopHow == NetClose::HangUp) {
            NetFrame bye;
            bye.kind = NetFrameKind::HangUp;
            const std::string bytes = EncodeNetFrame(bye);
            for (auto& peer : m_peers) {
                if (peer->up) {
                    Link& link = *peer->link;
                    link.out += bytes;
                    ::send(link.fd, link.out.data(), link.out.size(), MSG_NOSIGNAL);
                }
            }
        }
    }

    // How long the pump may sleep: until the next call is due, when one is waited for.
    int PollWaitMs() const {
        if (m_role != Role::Caller || m_peers[0]->link || !m_pending.empty()) {
            return kPollMs;
        }
        // Rounded up so that a call due in 12.3 ms sleeps 13 ms rather than waking early. An
        // overdue call gives 0, and one due in 400 ms gives 50.
        const auto due = std::chrono::ceil<milliseconds>(m_nextCall - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(due, 0, kPollMs));
    }

    // Timers, queued sends and hang-ups asked for; under m_lock.
    void Housekeep() {
        const Clock::time_point now = Clock::now();
        const auto late = [&](const Link& link) {
            return now - link.since > milliseconds(m_settings.frameTimeoutMs);
        };
        for (Link& link : m_pending) {
            // A link already marked is skipped, so one call is not counted as failed twice.
            if (late(link) && !link.closeAfterWrite) {
                if (m_role == Role::Caller) {
                    link.closeAfterWrite = true; // the call did not answer in time
                    // Tested before CallFailed clears m_calling: while it is set the connect
                    // itself is unfinished, afterwards only the hello is missing.
                    CallFailed(m_calling ? "no answer from " + m_host : "no hello from " + m_host);
                } else {
                    Log("Closed the connection from " + link.address + ": no hello in time");
                    link.closeAfterWrite = true;
                }
            }
        }
        for (auto& peer : m_peers) {
            if (!peer->link) {
                continue;
            }
            Link& link = *peer->link;
            if (peer->hangUpAsked) {
                peer->hangUpAsked = false;
                NetFrame bye;
                bye.kind = NetFrameKind::HangUp;
                link.out += EncodeNetFrame(bye);
                link.closeAfterWrite = true;
                // Cleared before the socket closes, so nothing more is queued behind the hang-up
                // frame. It also means that a hang-up from this side raises no SessionDown. Unsent
                // messages stay in the channel for the next connection.
                peer->up = false;
                continue;
            }
            // An idle session does not expire: the time counts only when the last read stopped
            // inside a frame.
            if (link.midFrame && late(link)) {
                DropPeerLink(*peer, "a frame unfinished in time", NRC_SABORT);
                continue;
            }
            if (peer->up) {
                // TakeUnsent counts the frames as written, so each must go into `out` here; a
                // broken connection makes the channel offer them again.
                for (const NetFrame& frame : peer->channel.TakeUnsent()) {
                    link.out += EncodeNetFrame(frame);
                }
            }
        }
        // One call at a time: neither a session nor a pending link may exist, which is why
        // m_pending holds at most one entry for a caller.
        if (m_role == Role::Caller && !m_peers[0]->link && m_pending.empty() && now >= m_nextCall) {
            StartCall();
        }
    }

    void StartCall() {
        // Looked up anew for each call, so a host whose address has changed is found on a later
        // try.
        const std::string address = ResolveIpv4(m_host);
        if (address.empty()) {
            CallFailed("cannot find the address of " + m_host);
            return;
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            CallFailed(ErrnoString("socket"));
            return;
        }
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<uint16_t>(m_port));
        ::inet_pton(AF_INET, address.c_str(), &target.sin_addr);
        const int done = ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target);
        // A connect that succeeds at once and one still in progress take the same path: Serve
        // learns the outcome when the socket turns writable.
        if (done != 0 && errno != EINPROGRESS) {
            ::close(fd);
            CallFailed(ErrnoString("connect"));
            return;
        }
        Link link;
        link.fd = fd;
        link.address = address;
        link.since = Clock::now();
        m_calling = true;
        m_pending.push_back(std::move(link));
    }

    void CallFailed(const std::string& why) {
        // WaitForCall compares this count, so every failure ends its wait, including those that
        // are not logged.
        ++m_failedCalls;
        m_eventReady.notify_all();
        // Logged once per run of failures, not at every call.
        if (!m_loggedCallFailure) {
            Log("Call failed: " + why);
            m_loggedCallFailure = true;
        }
        // Each failure in a row lengthens the wait until a session comes up or Redial is called.
        m_redialWaitMs = NextRedialWaitMs(m_redialWaitMs, m_settings);
        m_nextCall = Clock::now() + milliseconds(m_redialWaitMs);
        m_calling = false;
    }

    void Accept() {
        for (;;) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&from), &length,
                                     SOCK_CLOEXEC | SOCK_NONBLOCK);
            // The listener is non-blocking, so the loop takes every connection that is ready and
            // ends here when none is left.
            if (fd < 0) {
                return;
            }
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
            Link link;
            link.fd = fd;
            // The numeric text matters beyond logging: TakeListenerHello compares it with the
            // peer's configured address.
            link.address = text;
            link.since = Clock::now();
            m_pending.push_back(std::move(link));
        }
    }

    // Compares addresses, not contents. A link still in m_pending has no owner, and that is how
    // the callers know its hello has not been accepted.
    Peer* OwnerOf(const Link& link) {
        for (auto& peer : m_peers) {
            if (peer->link && &*peer->link == &link) {
                return peer.get();
            }
        }
        return nullptr;
    }

    void Serve(Link& link, short revents) {
        // Covers links that failed or timed out earlier in the round, and keeps them from being
        // reported again.
        if (link.closeAfterWrite && link.out.empty()) {
            return;
        }
        Peer* owner = OwnerOf(link);
        if (m_calling && owner == nullptr && (revents & (POLLOUT | POLLERR | POLLHUP))) {
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(link.fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                // The outcome of the connect comes from the socket, not from errno, so it is put
                // there for ErrnoString.
                errno = error;
                CallFailed(ErrnoString("connect"));
                link.closeAfterWrite = true;
                link.out.clear();
                return;
            }
            // Connected: the caller speaks first. Its hello names the last message delivered here,
            // so the listener can discard what arrived and resend the rest.
            m_calling = false;
            NetFrame hello;
            hello.kind = NetFrameKind::Hello;
            hello.name = m_settings.ownName;
            hello.startStamp = m_settings.startStamp;
            hello.sequence = m_peers[0]->channel.LastDelivered();
            link.out += EncodeNetFrame(hello);
            // The hello gets a full timeout of its own: with 5000 ms, up to 5 s to connect and
            // another 5 s for the answer.
            link.since = Clock::now();
        }
        if (revents & POLLOUT) {
            Flush(link);
        }
        if (revents & (POLLIN | POLLHUP | POLLERR)) {
            Read(link);
        }
    }

    void Flush(Link& link) {
        while (!link.out.empty()) {
            const ssize_t sent = ::send(link.fd, link.out.data(), link.out.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return; // a broken connection shows on the read side
            }
            // A send may take only part: the rest stays at the front, and the next poll asks for
            // POLLOUT because `out` is not empty.
            link.out.erase(0, static_cast<size_t>(sent));
        }
    }

    void Read(Link& first) {
        char buffer[4096];
        // Both change during the loop: a hello moves the link out of m_pending into its peer, and
        // frames behind it in the same read belong to the new owner.
        Link* link = &first;
        Peer* owner = OwnerOf(*link);
        // Owed for data of this read alone: a read that ended its link early owes nothing on.
        m_ackDue = false;
        for (;;) {
            const ssize_t got = ::recv(link->fd, buffer, sizeof buffer, 0);
            if (got == 0 ||
                (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                const std::string why = got == 0 ? "closed by the peer" : ErrnoString("recv");
                if (owner != nullptr) {
                    DropPeerLink(*owner, why, NRC_SABORT);
                } else {
                    if (m_role == Role::Caller) {
                        CallFailed(why);
                    }
                    link->closeAfterWrite = true;
                    link->out.clear();
                }
                return;
            }
            // Nothing more to read for now, or a signal interrupted the call; in either case poll
            // reports any input that remains.
            if (got < 0) {
                break;
            }
            std::vector<NetFrame> frames;
            const bool good = link->reader.Feed({buffer, static_cast<size_t>(got)}, frames);
            for (const NetFrame& frame : frames) {
                link = Apply(*link, owner, frame);
                // The link was closed or refused while the frame was applied, so neither it nor
                // the remaining frames may be used.
                if (link == nullptr) {
                    return;
                }
                owner = OwnerOf(*link);
            }
            // Whole frames ahead of the bad header have been applied by now, so messages that
            // arrived intact are still delivered.
            if (!good) {
                Refuse(*link, owner, "bad frame: " + link->reader.Error());
                return;
            }
            const bool midFrame = link->reader.MidFrame();
            if (midFrame && !link->midFrame) {
                link->since = Clock::now();
            }
            link->midFrame = midFrame;
        }
        // One acknowledgement covers the whole read: after messages 5, 6 and 7 only 7 is sent, as
        // the number stands for everything up to it.
        if (owner != nullptr && owner->up && m_ackDue) {
            NetFrame ack;
            ack.kind = NetFrameKind::Ack;
            ack.sequence = owner->channel.LastDelivered();
            link->out += EncodeNetFrame(ack);
            Flush(*link);
        }
        m_ackDue = false;
    }

    // With an owner the session is dropped through DropPeerLink. A pending link is only marked,
    // since Serve and Read may still hold a pointer to it; Sweep closes it.
    void Refuse(Link& link, Peer* owner, const std::string& why) {
        if (owner != nullptr) {
            DropPeerLink(*owner, why, NRC_SABORT);
            return;
        }
        Log("Closed the connection from " + link.address + ": " + why);
        if (m_role == Role::Caller) {
            CallFailed(why);
        }
        link.closeAfterWrite = true;
        link.out.clear();
    }

    // The link that carries on (a hello moves it into its peer); nullptr once closed.
    Link* Apply(Link& link, Peer* owner, const NetFrame& frame) {
        // Before a hello nobody knows whose frames these are, so no other kind is accepted.
        if (owner == nullptr) {
            if (frame.kind != NetFrameKind::Hello) {
                Refuse(link, nullptr, "no hello first");
                return nullptr;
            }
            return m_role == Role::Listener ? TakeListenerHello(link, frame)
                                            : TakeCallerHello(link, frame);
        }
        const int lsn = LsnOf(*owner);
        switch (frame.kind) {
        case NetFrameKind::Data: {
            uint32_t lost = 0;
            if (owner->channel.OnData(frame.sequence, lost) == NetDelivery::Deliver) {
                // Reported ahead of the message, so the receiver learns of the gap at the place
                // where it occurred.
                if (lost > 0) {
                    Emit({NetEventKind::Lost, lsn, NRC_GOODRET, {}, lost, {}});
                }
                Emit({NetEventKind::Message, lsn, NRC_GOODRET, frame.payload, 0, {}});
            }
            // A duplicate is acknowledged too: it came again because the peer had not seen the
            // acknowledgement, and it would stay in the peer's queue otherwise.
            m_ackDue = true;
            return &link;
        }
        case NetFrameKind::Ack:
            owner->channel.OnAck(frame.sequence);
            return &link;
        case NetFrameKind::Datagram:
            // Reaches the receiver as an ordinary message event, without passing through the
            // channel's numbering.
            Emit({NetEventKind::Message, lsn, NRC_GOODRET, frame.payload, 0, {}});
            return &link;
        case NetFrameKind::HangUp:
            // The empty reason and NRC_SCLOSED mark an intended end, which is not logged.
            DropPeerLink(*owner, {}, NRC_SCLOSED);
            return nullptr;
        case NetFrameKind::Hello:
        case NetFrameKind::None:
            break;
        }
        DropPeerLink(*owner, "a second hello", NRC_SABORT);
        return nullptr;
    }

    Link* TakeListenerHello(Link& link, const NetFrame& hello) {
        const char id = hello.name[0];
        Peer* peer = nullptr;
        // There is no early exit, so with the same id configured twice the last entry is taken.
        for (auto& candidate : m_peers) {
            if (candidate->id == id) {
                peer = candidate.get();
            }
        }
        if (peer == nullptr) {
            Refuse(link, nullptr, "hello from unconfigured id " + IdText(id));
            return nullptr;
        }
        if (peer->address != link.address) {
            Refuse(link, nullptr,
                   "hello as " + IdText(id) + " not from its address " + peer->address);
            return nullptr;
        }
        // The same console calling again replaces its old connection (the optional keeps
        // its place, so a poll entry for the old one finds the new one and reads nothing).
        if (peer->link) {
            ::close(peer->link->fd);
            peer->up = false;
        }
        // Must come before TakeUnsent: it marks all waiting messages as unsent, so those lost with
        // the old connection go out on this one.
        peer->channel.OnDisconnect();
        peer->channel.OnHello(hello.startStamp, hello.sequence);
        Link moved = std::move(link);
        link.closeAfterWrite = true; // the husk left in the pending list
        // The peer now owns the socket; with -1 here Sweep erases the entry without closing it.
        link.fd = -1;
        moved.midFrame = false;
        NetFrame answer;
        answer.kind = NetFrameKind::Hello;
        answer.name = m_settings.ownName;
        answer.startStamp = m_settings.startStamp;
        answer.sequence = peer->channel.LastDelivered();
        // The answer has to stand ahead of the waiting messages, because the caller refuses a
        // connection whose first frame is not a hello.
        moved.out += EncodeNetFrame(answer);
        peer->link = std::move(moved);
        peer->up = true;
        Emit({NetEventKind::SessionUp, LsnOf(*peer), NRC_GOODRET, {}, 0, {}});
        for (const NetFrame& frame : peer->channel.TakeUnsent()) {
            peer->link->out += EncodeNetFrame(frame);
        }
        Flush(*peer->link);
        return &*peer->link;
    }

    Link* TakeCallerHello(Link& link, const NetFrame& hello) {
        Peer& peer = *m_peers[0];
        // Only the first character of the name is compared. The caller sent its own hello when it
        // connected, so no answer follows from here.
        if (hello.name[0] != m_expectedId) {
            Refuse(link, nullptr, "hello from " + IdText(hello.name[0]));
            return nullptr;
        }
        peer.channel.OnDisconnect();
        peer.channel.OnHello(hello.startStamp, hello.sequence);
        Link moved = std::move(link);
        link.closeAfterWrite = true;
        link.fd = -1;
        moved.midFrame = false;
        peer.link = std::move(moved);
        peer.up = true;
        // The run of failures is over: the next one starts from the first wait again and is logged
        // again.
        m_redialWaitMs = 0;
        m_loggedCallFailure = false;
        Emit({NetEventKind::SessionUp, 1, NRC_GOODRET, {}, 0, {}});
        for (const NetFrame& frame : peer.channel.TakeUnsent()) {
            peer.link->out += EncodeNetFrame(frame);
        }
        Flush(*peer.link);
        return &*peer.link;
    }

    // The reverse of PeerAt: the peer at index 2 is session 3. 0 means not found.
    int LsnOf(const Peer& peer) const {
        for (size_t i = 0; i < m_peers.size(); ++i) {
            if (m_peers[i].get() == &peer) {
                return static_cast<int>(i) + 1;
            }
        }
        return 0;
    }

    void DropPeerLink(Peer& peer, const std::string& why, int returnCode) {
        if (!why.empty() && returnCode == NRC_SABORT) {
            Log("Session with " + IdText(peer.id) + " ended: " + why);
        }
        // Remembered before the reset because SessionDown is raised only for a session that was
        // up, not for one already hung up from this side.
        const bool wasUp = peer.up;
        ::close(peer.link->fd);
        peer.link.reset();
        peer.up = false;
        peer.channel.OnDisconnect();
        if (wasUp) {
            Emit({NetEventKind::SessionDown, LsnOf(peer), returnCode, {}, 0, {}});
        }
        if (m_role == Role::Caller) {
            // A session that was up is called again at once; waiting longer each time is for
            // calls that fail (CallFailed).
            if (wasUp) {
                m_redialWaitMs = 0;
            }
            m_nextCall = Clock::now() + milliseconds(m_redialWaitMs);
        }
    }

    // Closes the links marked for closing once what they had to write is out.
    void Sweep() {
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->closeAfterWrite) {
                // The entry left behind by an accepted hello has no socket any more and is only
                // erased.
                if (it->fd >= 0) {
                    Flush(*it);
                    ::close(it->fd);
                }
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& peer : m_peers) {
            // Ends sessions hung up from this side. For a caller m_nextCall has already passed, so
            // the next Housekeep calls again.
            if (peer->link && peer->link->closeAfterWrite) {
                Flush(*peer->link);
                ::close(peer->link->fd);
                peer->link.reset();
                peer->up = false;
                peer->channel.OnDisconnect();
            }
        }
    }

public:
    // The id that the answering side must give in its hello; set by Call before Start and used by
    // a caller only.
    char m_expectedId = 0;

private:
    NetSessionSettings m_settings;
    const Role m_role;
    // Guards the peers, links, events and flags shared with other threads. The listening port and
    // system error are written before Start and read without it.
    mutable std::mutex m_lock;
    std::condition_variable m_eventReady;
    std::deque<NetEvent> m_events;
    bool m_receiverWoken = false;
    std::vector<std::unique_ptr<Peer>> m_peers;
    // A deque and not a vector: appending must not move the links that the pump's poll list points
    // to.
    std::deque<Link> m_pending;
    bool m_ackDue = false;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    // Atomic because Wake tests it without m_lock.
    std::atomic<bool> m_wakePending{false};
    int m_listenFd = -1;
    int m_listenPort = 0;
    std::string m_systemError;
    std::string m_host;
    int m_port = 0;
    // True from StartCall until the connect succeeds or fails; the wait for the hello comes after
    // it.
    bool m_calling = false;
    int m_failedCalls = 0;
    bool m_loggedCallFailure = false;
    // The last wait used, from which the next is derived; 0 means no failure since the last
    // session or Redial.
    unsigned m_redialWaitMs = 0;
    Clock::time_point m_nextCall{};
    bool m_stop = false;
    NetClose m_stopHow = NetClose::None;
    std::thread m_thread;
};

// Doubles up to a ceiling: with a first wait of 500 and a maximum of 3000, failures in a row wait
// 500, 1000, 2000, 3000 and 3000 ms.
unsigned NextRedialWaitMs(unsigned lastWaitMs, const NetSessionSettings& settings) {
    if (lastWaitMs == 0) {
        return settings.redialFirstMs;
    }
    return std::min(lastWaitMs * 2, settings.redialMaxMs);
}

NetSessions::NetSessions(std::unique_ptr<Pump> pump) : m_pump(std::move(pump)) {}

NetSessions::~NetSessions() {
    // Has no effect after an explicit Close, so a session closed with another `how` gets no
    // goodbye here.
    Close(NetClose::HangUp);
}

Result<std::unique_ptr<NetSessions>> NetSessions::Listen(const NetSessionSettings& settings,
                                                         int port, std::vector<NetPeer> peers,
                                                         int& returnCode) {
    auto pump = std::make_unique<Pump>(settings, Pump::Role::Listener);
    if (auto opened = pump->OpenWake(); !opened) {
        returnCode = NRC_SYSTEM;
        return opened.error();
    }
    // The caller gets the NetBIOS-style code through `returnCode` and the system's own text
    // through the error. The pump is destroyed on return, which closes what was opened.
    returnCode = pump->OpenListener(port);
    if (returnCode != NRC_GOODRET) {
        return MakeError(pump->SystemError());
    }
    for (NetPeer& peer : peers) {
        std::string address = ResolveIpv4(peer.address);
        // Names become numeric here because a hello is matched against the numeric address of its
        // connection. One that cannot be resolved is kept as given.
        pump->AddPeer(peer.id, address.empty() ? peer.address : address);
    }
    pump->Start();
    return std::unique_ptr<NetSessions>(new NetSessions(std::move(pump)));
}

Result<std::unique_ptr<NetSessions>> NetSessions::Call(const NetSessionSettings& settings,
                                                       std::string host, int port) {
    auto pump = std::make_unique<Pump>(settings, Pump::Role::Caller);
    if (auto opened = pump->OpenWake(); !opened) {
        return opened.error();
    }
    // The only peer of a caller, so its session number is 1. The host is copied here because
    // SetTarget takes it over below.
    pump->AddPeer('/', host);
    pump->m_expectedId = '/';
    pump->SetTarget(std::move(host), port);
    // Returns without waiting for a connection: an unreachable host is no error here but shows in
    // WaitForCall and the log event.
    pump->Start();
    return std::unique_ptr<NetSessions>(new NetSessions(std::move(pump)));
}

int NetSessions::WaitForCall(unsigned timeoutMs) {
    return m_pump->WaitForCall(timeoutMs);
}

void NetSessions::Redial() {
    m_pump->Redial();
}

int NetSessions::ListenPort() const {
    return m_pump->ListenPort();
}

int NetSessions::Send(int lsn, const NetPayload& payload) {
    // A list of one, so single and multiple sends share the same queueing and overflow handling.
    return m_pump->Send(std::span<const int>(&lsn, 1), payload);
}

int NetSessions::Send(std::span<const int> lsns, const NetPayload& payload) {
    return m_pump->Send(lsns, payload);
}

int NetSessions::SendDatagram(int lsn, const NetPayload& payload) {
    return m_pump->SendDatagram(lsn, payload);
}

bool NetSessions::IsUp(int lsn) const {
    return m_pump->IsUp(lsn);
}

size_t NetSessions::Waiting(int lsn) const {
    return m_pump->Waiting(lsn);
}

NetEvent NetSessions::Receive(unsigned timeoutMs) {
    return m_pump->Receive(timeoutMs);
}

void NetSessions::WakeReceiver() {
    m_pump->WakeReceiver();
}

void NetSessions::HangUp(int lsn) {
    m_pump->HangUp(lsn);
}

void NetSessions::Close(NetClose how) {
    m_pump->Stop(how);
}

} // namespace mor::win
