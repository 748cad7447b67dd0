/*
 * Carries a signal from its handler to the GUI thread through a pipe. OnSignal writes a byte, the
 * QSocketNotifier on the reading end wakes the event loop, and its slot drains the pipe and asks
 * the application to close its main window. g_signalPipe links the handler to the living object
 * and also shows that one lives.
 */
#include "platform/afx/CloseOnSignals.h"

#include "platform/afx/WinApp.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace mor::afx {
namespace {

// The pipe's writing end while handlers are installed, else -1.
std::atomic<int> g_signalPipe{-1};
// A lock could deadlock if the signal interrupted the thread holding it, so the atomic must work
// without one.
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kSignals[] = {SIGTERM, SIGINT};

// Only what may run in a signal handler: one write, errno kept.
void OnSignal(int signal) {
    const int savedErrno = errno;
    const int fd = g_signalPipe.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

struct CloseOnSignals::State {
    int fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    struct sigaction previous[std::size(kSignals)] = {};
    bool installed = false;
};

CloseOnSignals::CloseOnSignals() : m_state(std::make_unique<State>()) {
    State& st = *m_state;
    // O_NONBLOCK serves both ends: the handler does not hang on a full pipe, and the loop that
    // drains it stops once it is empty.
    if (g_signalPipe.load() >= 0 || ::pipe2(st.fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    st.notifier = std::make_unique<QSocketNotifier>(st.fds[0], QSocketNotifier::Read);
    const int readEnd = st.fds[0];
    QObject::connect(st.notifier.get(), &QSocketNotifier::activated, st.notifier.get(), [readEnd] {
        unsigned char bytes[16];
        bool caught = false;
        while (::read(readEnd, bytes, sizeof bytes) > 0) {
            caught = true;
        }
        if (CWinApp* app = AfxGetApp(); app && caught) {
            app->CloseMainWindow();
        }
    });
    // Stored before the handlers are installed, so that a signal arriving at once finds the pipe.
    g_signalPipe.store(st.fds[1]);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], &action, &st.previous[i]);
    }
    st.installed = true;
}

CloseOnSignals::~CloseOnSignals() {
    State& st = *m_state;
    if (st.installed) {
        for (size_t i = 0; i < std::size(kSignals); ++i) {
            ::sigaction(kSignals[i], &st.previous[i], nullptr);
        }
        g_signalPipe.store(-1);
    }
    // The notifier has to go before the descriptor it watches is closed.
    st.notifier.reset();
    for (int fd : st.fds) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool CloseOnSignals::Installed() const {
    return m_state->installed;
}

} // namespace mor::afx
