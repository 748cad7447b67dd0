/*
 * Drives a Linux terminal device as a COM port, with reads and writes bounded by a deadline.
 * SerialDevicePath turns a port name into a device path, Open makes a non-blocking descriptor from
 * it, and Configure sets raw mode and the line format before data flows. Reads and writes try the
 * system call first and poll only when it moves nothing, so a zero timeout still passes what it
 * can. The held-back read error and the write count are separate members, which lets one thread
 * read while another writes.
 */
#include "platform/win/SerialPort.h"

#include "platform/base/Format.h"
#include "platform/win/SysCalls.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace mor::win {
namespace {

// SerialErrorKindOf tests these prefixes, so their text is part of the contract: a message without
// one of them counts as None. PtyFailure in SerialPty.cpp spells the second one out by hand and
// must change with it.
constexpr std::string_view kBadArgument = "bad argument: ";
constexpr std::string_view kSystemFailure = "system failure: ";
constexpr std::string_view kTimeout = "timeout: ";

Error BadArgument(std::string_view what) {
    return MakeError(std::string(kBadArgument) + std::string(what));
}

// The errors are the system's text, naming the device as every message names a file. The
// system's error number goes with them, so a caller can tell a device that has gone.
Error SystemFailure(std::string_view call, const std::filesystem::path& path, int error) {
    return MakeError(error, std::string(kSystemFailure) + std::string(call) + " " +
                                MessageNameOf(path) + ": " + ErrnoText(error));
}

// A hang-up: counted as EIO, what a hung-up terminal gives every later call.
Error PeerGone(std::string_view call, const std::filesystem::path& path) {
    return MakeError(EIO, std::string(kSystemFailure) + std::string(call) + " " +
                              MessageNameOf(path) + ": the peer closed the port");
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

struct SpeedEntry {
    int baud;
    speed_t speed;
};

constexpr SpeedEntry kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// Matches exactly and never rounds to a near speed: 9600 gives B9600, while 9601 gives nullopt,
// which Configure turns into a bad argument.
std::optional<speed_t> SpeedFor(int baud) {
    for (const auto& entry : kSpeeds) {
        if (entry.baud == baud) {
            return entry.speed;
        }
    }
    return std::nullopt;
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, rounded up so poll() never wakes early and spins.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
        return 0;
    }
    // With 0.2 ms left this gives 1, not 0, so 0 is returned only once the deadline is reached,
    // which the callers take as the end. The cap keeps the count within poll's int.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(ms, 1 << 30));
}

} // namespace

SerialErrorKind SerialErrorKindOf(const Error& error) {
    if (StartsWith(error.message, kBadArgument)) {
        return SerialErrorKind::BadArgument;
    }
    if (StartsWith(error.message, kSystemFailure)) {
        return SerialErrorKind::SystemFailure;
    }
    if (StartsWith(error.message, kTimeout)) {
        return SerialErrorKind::Timeout;
    }
    return SerialErrorKind::None;
}

bool SerialDeviceGone(const Error& error) {
    // The number alone is not enough: an EIO error without the serial prefix must not count as a
    // lost port.
    if (SerialErrorKindOf(error) != SerialErrorKind::SystemFailure) {
        return false;
    }
    return error.number == EIO || error.number == ENXIO || error.number == ENODEV;
}

Result<std::filesystem::path> SerialDevicePath(std::string_view portName,
                                               const SerialPortLookup& lookup) {
    static constexpr std::string_view kNames[] = {"COM1", "COM2", "COM3", "COM4"};
    // The position in the list gives the fallback device: COM3 is at index 2, so it becomes
    // /dev/ttyS2.
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (!EqualsNoCase(portName, kNames[i])) {
            continue;
        }
        // Calling an empty std::function throws, hence the test. The lookup is given the
        // upper-case name from the list, not the caller's spelling, so it needs to know one form
        // only.
        if (lookup) {
            if (auto configured = lookup(kNames[i]); configured && !configured->empty()) {
                return *configured;
            }
        }
        return std::filesystem::path(Format("/dev/ttyS%zu", i));
    }
    return BadArgument(
        Format("no serial port is called \"%.*s\"", int(portName.size()), portName.data()));
}

SerialPort::~SerialPort() {
    Close();
}

SerialPort::SerialPort(SerialPort&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)),
      m_pendingError(std::move(other.m_pendingError)) {}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    // Without this test a self-move would close the port it means to keep. Close comes first
    // because overwriting m_fd would leak an open descriptor.
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_pendingError = std::move(other.m_pendingError);
    }
    return *this;
}

Result<SerialPort> SerialPort::Open(const std::filesystem::path& devicePath) {
    if (devicePath.empty()) {
        return BadArgument("empty device path");
    }
    int fd;
    do {
        // O_NONBLOCK keeps open from waiting for a carrier and makes later reads and writes give
        // EAGAIN instead of blocking, which the deadline loops rely on. O_NOCTTY keeps the line
        // from becoming the process's controlling terminal, and O_CLOEXEC keeps the descriptor out
        // of programs started later.
        fd = Sys().open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return SystemFailure("open", devicePath, errno);
    }
    // Exclusive like a COM port; devices that are not terminals simply do not take it.
    (void)::ioctl(fd, TIOCEXCL);
    return SerialPort(fd, devicePath);
}

// Checks speed, data bits and stop bits before touching the device, so a bad one leaves the line
// as it was.
Result<void> SerialPort::Configure(const SerialSettings& settings) {
    if (!isOpen()) {
        return BadArgument("the port is not open");
    }
    const auto speed = SpeedFor(settings.baudRate);
    if (!speed) {
        return BadArgument(Format("unsupported speed %d", settings.baudRate));
    }
    tcflag_t size;
    switch (settings.dataBits) {
    case 5:
        size = CS5;
        break;
    case 6:
        size = CS6;
        break;
    case 7:
        size = CS7;
        break;
    case 8:
        size = CS8;
        break;
    default:
        return BadArgument(Format("unsupported data bits %d", settings.dataBits));
    }
    if (settings.stopBits != 1 && settings.stopBits != 2) {
        return BadArgument(Format("unsupported stop bits %d", settings.stopBits));
    }

    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0) {
        return SystemFailure("tcgetattr", m_path, errno);
    }
    ::cfmakeraw(&tio);
    // This has to follow cfmakeraw, which itself picks eight data bits and no parity. The size
    // bits are cleared before they are set because the CS values overlap: OR-ing CS7 onto CS8
    // would leave CS8. Clearing HUPCL keeps the modem lines from dropping when the port is closed.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
    tio.c_cflag |= size | CREAD | CLOCAL;
    // Odd parity needs both bits; PARENB alone means even.
    if (settings.parity != SerialParity::None) {
        tio.c_cflag |= PARENB;
        if (settings.parity == SerialParity::Odd) {
            tio.c_cflag |= PARODD;
        }
    }
    if (settings.stopBits == 2) {
        tio.c_cflag |= CSTOPB;
    }
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // Reads never wait inside the driver: poll() and our deadline do the waiting.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, *speed) != 0 || ::cfsetospeed(&tio, *speed) != 0) {
        return SystemFailure("cfsetspeed", m_path, errno);
    }
    int rc;
    do {
        rc = ::tcsetattr(m_fd, TCSANOW, &tio);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        return SystemFailure("tcsetattr", m_path, errno);
    }
    return Ok();
}

Result<size_t> SerialPort::Read(std::span<std::byte> buffer, std::chrono::milliseconds timeout) {
    return ReadUntil(buffer, timeout, false);
}

Result<size_t> SerialPort::ReadSome(std::span<std::byte> buffer,
                                    std::chrono::milliseconds timeout) {
    return ReadUntil(buffer, timeout, true);
}

// Serves Read and ReadSome, which differ only in the flag. The deadline is fixed once, so retries
// after a signal or a short read do not lengthen the wait. Running out of time is not an error:
// the loop ends and the count so far is returned, which may be 0.
Result<size_t> SerialPort::ReadUntil(std::span<std::byte> buffer, std::chrono::milliseconds timeout,
                                     bool returnOnFirstBytes) {
    if (!isOpen()) {
        return BadArgument("the port is not open");
    }
    if (timeout.count() < 0) {
        return BadArgument("negative timeout");
    }
    // A failure held back by an earlier call is reported once, before the device is read; the call
    // after that tries the device again.
    if (m_pendingError) {
        Error error = std::move(*m_pendingError);
        m_pendingError.reset();
        return error;
    }
    const auto deadline = Clock::now() + timeout;
    // Decides how fail behaves. If 4 of 10 bytes arrive and then read gives EIO, this call returns
    // 4 and the following one returns the EIO error.
    size_t done = 0;
    // Bytes already read are handed over; a failure after them waits for the next call.
    auto fail = [&](Error error) -> Result<size_t> {
        if (done == 0) {
            return error;
        }
        m_pendingError = std::move(error);
        return done;
    };

    while (done < buffer.size()) {
        // Reading before polling lets a zero timeout collect the waiting bytes; MillisecondsLeft
        // then gives 0 and the loop ends without a poll.
        const long n = Sys().read(m_fd, buffer.data() + done, buffer.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            if (returnOnFirstBytes) {
                break;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return fail(SystemFailure("read", m_path, errno));
        }
        // n == 0 with VMIN 0 means nothing waits; EAGAIN likewise. Wait for more.
        const int waitMs = MillisecondsLeft(deadline);
        if (waitMs == 0) {
            break;
        }
        pollfd pfd{m_fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, waitMs);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(SystemFailure("poll", m_path, errno));
        }
        if (ready == 0) {
            break;
        }
        if (pfd.revents & POLLNVAL) {
            return fail(SystemFailure("poll", m_path, EBADF));
        }
        // A hang-up with POLLIN set may still have input queued, so that case goes on to the read
        // below and only a hang-up without it ends here.
        if ((pfd.revents & (POLLHUP | POLLERR)) && !(pfd.revents & POLLIN)) {
            return fail(PeerGone("read", m_path));
        }
        if (pfd.revents & POLLIN) {
            // Readable: one read must now give bytes, an error, or 0 for a closed peer.
            const long m = Sys().read(m_fd, buffer.data() + done, buffer.size() - done);
            if (m > 0) {
                done += static_cast<size_t>(m);
                if (returnOnFirstBytes) {
                    break;
                }
            } else if (m == 0) {
                // A 0 without a hang-up is taken as nothing there yet, and the loop goes round
                // until the deadline.
                if (pfd.revents & POLLHUP) {
                    return fail(PeerGone("read", m_path));
                }
            } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
                return fail(SystemFailure("read", m_path, errno));
            }
        }
    }
    return done;
}

Result<void> SerialPort::Write(std::span<const std::byte> bytes,
                               std::chrono::milliseconds timeout) {
    m_lastWriteCount = 0;
    if (!isOpen()) {
        return BadArgument("the port is not open");
    }
    if (timeout.count() < 0) {
        return BadArgument("negative timeout");
    }
    const auto deadline = Clock::now() + timeout;
    // Bound to the member, so each way out of the loop leaves LastWriteCount right. If 60 of 100
    // bytes go out before the deadline, the error says 60 of 100 and a retry can start at offset
    // 60.
    size_t& done = m_lastWriteCount;
    done = 0;
    while (done < bytes.size()) {
        const long n = Sys().write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return SystemFailure("write", m_path, errno);
        }
        // The time is tested after a write attempt, so even a zero timeout tries once, and a poll
        // that times out is followed by one last try.
        const int waitMs = MillisecondsLeft(deadline);
        if (waitMs == 0) {
            return MakeError(std::string(kTimeout) + Format("write %s: %zu of %zu bytes written",
                                                            MessageNameOf(m_path).c_str(), done,
                                                            bytes.size()));
        }
        pollfd pfd{m_fd, POLLOUT, 0};
        const int ready = ::poll(&pfd, 1, waitMs);
        if (ready < 0 && errno != EINTR) {
            return SystemFailure("poll", m_path, errno);
        }
        if (ready > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) &&
            !(pfd.revents & POLLOUT)) {
            return PeerGone("write", m_path);
        }
    }
    return Ok();
}

Result<void> SerialPort::Write(std::string_view text, std::chrono::milliseconds timeout) {
    return Write(std::as_bytes(std::span(text.data(), text.size())), timeout);
}

Result<size_t> SerialPort::BytesWaiting() const {
    if (!isOpen()) {
        return BadArgument("the port is not open");
    }
    int count = 0;
    if (::ioctl(m_fd, FIONREAD, &count) != 0) {
        return SystemFailure("ioctl FIONREAD", m_path, errno);
    }
    return static_cast<size_t>(std::max(count, 0));
}

// Only a closed port or a failed FIONREAD makes this fail. The other queries are optional: one the
// driver refuses leaves its fields at their defaults.
Result<SerialPortStatus> SerialPort::Status() const {
    if (!isOpen()) {
        return BadArgument("the port is not open");
    }
    SerialPortStatus status;
    int count = 0;
    if (::ioctl(m_fd, FIONREAD, &count) != 0) {
        return SystemFailure("ioctl FIONREAD", m_path, errno);
    }
    status.bytesIn = static_cast<size_t>(std::max(count, 0));
    count = 0;
    if (::ioctl(m_fd, TIOCOUTQ, &count) == 0) {
        status.bytesOut = static_cast<size_t>(std::max(count, 0));
    }
    // A pseudo-terminal has no modem lines and counts no line errors: nothing is held then.
    termios settings{};
    int lines = 0;
    if (::tcgetattr(m_fd, &settings) == 0 && ::ioctl(m_fd, TIOCMGET, &lines) == 0) {
        // A hold is reported only when its handshake is in force. With the settings Configure
        // makes, both stay false, because it clears CRTSCTS and sets CLOCAL.
        status.ctsHold = (settings.c_cflag & CRTSCTS) != 0 && (lines & TIOCM_CTS) == 0;
        status.dcdHold = (settings.c_cflag & CLOCAL) == 0 && (lines & TIOCM_CAR) == 0;
    }
    serial_icounter_struct counts{};
    if (::ioctl(m_fd, TIOCGICOUNT, &counts) == 0) {
        status.lineErrorsKnown = true;
        status.frameErrors = static_cast<unsigned>(counts.frame);
        status.overruns = static_cast<unsigned>(counts.overrun);
        status.bufferOverruns = static_cast<unsigned>(counts.buf_overrun);
        status.parityErrors = static_cast<unsigned>(counts.parity);
        status.breaks = static_cast<unsigned>(counts.brk);
    }
    return status;
}

// Discards queued bytes rather than waiting for them. Output dropped here stays in LastWriteCount,
// which counts what the kernel accepted.
Result<void> SerialPort::Purge(SerialPurge which) {
    if (!isOpen()) {
        return BadArgument("the port is not open");
    }
    int queue;
    switch (which) {
    case SerialPurge::Input:
        queue = TCIFLUSH;
        break;
    case SerialPurge::Output:
        queue = TCOFLUSH;
        break;
    case SerialPurge::Both:
        queue = TCIOFLUSH;
        break;
    default:
        return BadArgument("nothing to purge");
    }
    if (::tcflush(m_fd, queue) != 0) {
        return SystemFailure("tcflush", m_path, errno);
    }
    return Ok();
}

// May be called again on a closed port, since -1 marks it closed; the destructor and move
// assignment depend on that.
void SerialPort::Close() {
    if (m_fd >= 0) {
        // Not retried on EINTR: on Linux the descriptor is gone either way.
        Sys().close(m_fd);
        m_fd = -1;
    }
    m_pendingError.reset();
}

} // namespace mor::win
