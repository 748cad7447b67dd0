/*
 * Brings standard input and the stop signals together in one poll loop. The signal handler only
 * writes a byte to a pipe; Take reads that pipe and the input in the loop, where running commands
 * is no problem. AddFds, poll and Take must follow each other with the same starting index. Once
 * the input ends it is not opened again, and for a pipe the parent is then watched as well.
 */
#include "tools/unit-sim/UnitInput.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sstream>

namespace unitsim {
namespace {

// The signals' pipe while a UnitInput lives, else -1.
std::atomic<int> g_signalWrite{-1};

constexpr int kStopSignals[] = {SIGTERM, SIGINT};
// How often a unit whose input pipe ended looks for its parent.
constexpr int kParentWatchMs = 500;

// Uses only what a signal handler may: an atomic load and write(). errno is restored because the
// interrupted code may be about to read it. The pipe does not block, so a full one loses the byte,
// which does no harm as one byte is enough to stop.
void OnStopSignal(int signal) {
    const int savedErrno = errno;
    if (const int fd = g_signalWrite.load(); fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

UnitInput::UnitInput(const char* program) : m_parent(int(::getppid())) {
    struct stat input = {};
    m_inputIsPipe = ::fstat(0, &input) == 0 && S_ISFIFO(input.st_mode);
    if (g_signalWrite.load() >= 0 || ::pipe2(m_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "%s: SIGTERM and SIGINT will end it at once\n", program);
        return;
    }
    // Set before the handlers are installed, so that the first signal already finds the pipe.
    g_signalWrite.store(m_signalPipe[1]);
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kStopSignals) {
        struct sigaction previous = {};
        ::sigaction(signal, &action, &previous);
        // A shell starts a background job with Ctrl-C ignored: the terminal's Ctrl-C is not
        // for it, and stays ignored.
        if (signal == SIGINT && previous.sa_handler == SIG_IGN) {
            ::sigaction(signal, &previous, nullptr);
        }
    }
}

UnitInput::~UnitInput() {
    // Undone in this order so that no handler writes to a closed descriptor. A UnitInput that got
    // no pipe leaves the handlers alone.
    if (m_signalPipe[1] >= 0) {
        for (int signal : kStopSignals) {
            ::signal(signal, SIG_DFL);
        }
        g_signalWrite.store(-1);
    }
    for (int fd : m_signalPipe) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void UnitInput::AddFds(std::vector<pollfd>& fds) const {
    // A slot each, always, so that Take finds them where AddFds put them.
    fds.push_back({m_signalPipe[0], POLLIN, 0});
    // poll skips a descriptor of -1. An ended pipe left in would report its hang-up each time and
    // keep the loop spinning.
    fds.push_back({m_inputOpen ? 0 : -1, POLLIN, 0});
}

int UnitInput::TimeoutMs(int waitMs) const {
    if (m_inputOpen || !m_inputIsPipe) {
        return waitMs;
    }
    // A wait of -1 or 2000 becomes 500, and one of 100 stays.
    return waitMs < 0 || waitMs > kParentWatchMs ? kParentWatchMs : waitMs;
}

bool UnitInput::ReadInput(const std::function<bool(const std::string& line)>& onLine, bool& stop) {
    char buffer[4096];
    const ssize_t got = ::read(0, buffer, sizeof buffer);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
        return true;
    }
    if (got <= 0) {
        return false;
    }
    m_pending.append(buffer, size_t(got));
    // Text after the last newline stays in m_pending for the next read: "qu" and then "it\n" run
    // as one "quit".
    for (std::size_t end; !stop && (end = m_pending.find('\n')) != std::string::npos;) {
        std::string line = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        stop = !onLine(line);
    }
    return true;
}

bool UnitInput::Take(const std::vector<pollfd>& fds, std::size_t first,
                     const std::function<bool(const std::string& line)>& onLine) {
    const pollfd& signals = fds[first];
    const pollfd& input = fds[first + 1];
    bool stop = false;
    // Any event counts, not just POLLIN, since a hang-up must reach read() for the end to be seen.
    if (m_inputOpen && input.revents != 0) {
        m_inputOpen = ReadInput(onLine, stop);
    }
    if (!stop && signals.revents != 0) {
        // What was written to the unit before the signal is still carried out.
        while (m_inputOpen && !stop) {
            // Standard input may block, so a further read is made only when a poll without waiting
            // finds something.
            pollfd now{0, POLLIN, 0};
            if (::poll(&now, 1, 0) <= 0) {
                break;
            }
            m_inputOpen = ReadInput(onLine, stop);
        }
        unsigned char caught[16];
        if (::read(m_signalPipe[0], caught, sizeof caught) > 0) {
            stop = true;
        }
    }
    if (!stop && !m_inputOpen && m_inputIsPipe && ParentGone()) {
        stop = true;
    }
    return !stop;
}

// A process whose parent has ended is given another one, so the id changes.
bool UnitInput::ParentGone() const {
    return int(::getppid()) != m_parent;
}

std::function<bool(const std::string& line)>
ByVerb(std::function<bool(const std::string& verb, std::istream& rest)> onCommand) {
    // For "seek 3 4" the verb is "seek" and the stream still holds " 3 4". A blank line gives an
    // empty verb. The stream lasts only for the call.
    return [onCommand = std::move(onCommand)](const std::string& text) {
        std::istringstream line(text);
        std::string verb;
        line >> verb;
        return onCommand(verb, line);
    };
}

} // namespace unitsim
