/*
 * Builds a raw pseudo-terminal pair whose master side is driven through a SerialPort. Create opens
 * the master, unlocks the slave, opens it and sets it raw, in that order, because the slave cannot
 * be opened while locked. The object owns both descriptors, and Close gives up both.
 */
#include "platform/win/SerialPty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace mor::win {
namespace {

// Starts with the prefix SerialErrorKindOf looks for, so these errors count as system failures.
Error PtyFailure(const char* call) {
    return MakeError(std::string("system failure: ") + call + " pty: " + std::strerror(errno));
}

} // namespace

SerialPty::~SerialPty() {
    Close();
}

SerialPty::SerialPty(SerialPty&& other) noexcept
    : m_master(std::move(other.m_master)), m_slavePath(std::move(other.m_slavePath)),
      m_slaveFd(std::exchange(other.m_slaveFd, -1)) {}

SerialPty& SerialPty::operator=(SerialPty&& other) noexcept {
    if (this != &other) {
        Close();
        m_master = std::move(other.m_master);
        m_slavePath = std::move(other.m_slavePath);
        m_slaveFd = std::exchange(other.m_slaveFd, -1);
    }
    return *this;
}

Result<SerialPty> SerialPty::Create() {
    const int masterFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (masterFd < 0) {
        return PtyFailure("posix_openpt");
    }
    SerialPty pty;
    // Handing the descriptor over at once means each early return below closes it through the
    // destructor.
    pty.m_master = SerialPort(masterFd, "pty master");
    if (::grantpt(masterFd) != 0) {
        return PtyFailure("grantpt");
    }
    if (::unlockpt(masterFd) != 0) {
        return PtyFailure("unlockpt");
    }
    char name[128];
    if (::ptsname_r(masterFd, name, sizeof name) != 0) {
        return PtyFailure("ptsname_r");
    }
    pty.m_slavePath = name;
    pty.m_slaveFd = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (pty.m_slaveFd < 0) {
        return PtyFailure("open slave");
    }
    termios tio{};
    if (::tcgetattr(pty.m_slaveFd, &tio) != 0) {
        return PtyFailure("tcgetattr");
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(pty.m_slaveFd, TCSANOW, &tio) != 0) {
        return PtyFailure("tcsetattr");
    }
    // SerialPort reads before it polls, so a blocking master could wait past the deadline. OR-ing
    // onto the present flags keeps the others.
    if (::fcntl(masterFd, F_SETFL, ::fcntl(masterFd, F_GETFL) | O_NONBLOCK) != 0) {
        return PtyFailure("fcntl");
    }
    return pty;
}

void SerialPty::Close() {
    m_master.Close();
    if (m_slaveFd >= 0) {
        ::close(m_slaveFd);
        m_slaveFd = -1;
    }
}

} // namespace mor::win
