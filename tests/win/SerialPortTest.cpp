// The serial port over a real pseudo-terminal pair: the test holds the master side, the port
// under test opens the slave like a COM device.
#include "platform/win/SerialPort.h"
#include "win/ScopedTempDir.h"
#include "win/SerialTestSupport.h"

#include "platform/win/SerialPty.h"
#include "platform/win/SysCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using mor::win::SerialDevicePath;
using mor::win::SerialErrorKind;
using mor::win::SerialErrorKindOf;
using mor::win::SerialPort;
using mor::win::SerialPty;
using mor::win::SerialPurge;
using mor::win::SerialSettings;
using mor::win::SysCall;
using mor::win::SysCallFault;

// Gives each test a pseudo-terminal pair of its own, with the port under test already open on the
// slave and configured. A test plays the device by writing to and reading from master(), and uses
// m_port as the program would.
class SerialPortOverPty : public ::testing::Test {
protected:
    // Each step needs the one before it: the pair gives the slave path, the open port takes the
    // settings. A failed ASSERT here makes GoogleTest skip the test's body, so no test runs on a
    // half-made fixture.
    void SetUp() override {
        auto pty = SerialPty::Create();
        ASSERT_TRUE(pty.ok()) << pty.error().message;
        m_pty = std::move(pty.value());
        auto port = SerialPort::Open(m_pty.slavePath());
        ASSERT_TRUE(port.ok()) << port.error().message;
        m_port = std::move(port.value());
        auto configured = m_port.Configure(SerialSettings{});
        ASSERT_TRUE(configured.ok()) << configured.error().message;
    }

    SerialPort& master() { return m_pty.master(); }

    // Declared before m_port, so it is destroyed after it: members go in reverse order, and the
    // port under test ends while its pair still exists.
    SerialPty m_pty;
    SerialPort m_port;
};

TEST(SerialDevicePath, MapsComNamesThroughTheLookupOrTheDefault) {
    // Gives the three answers a lookup can have: a path for COM2, an empty path for COM3 and
    // nothing for every other name. The last two must both lead to the default device.
    const auto lookup = [](std::string_view name) -> std::optional<std::filesystem::path> {
        if (name == "COM2") {
            return "/dev/ttyUSB0";
        }
        if (name == "COM3") {
            return ""; // set but empty: the default applies
        }
        return std::nullopt;
    };
    // A default device number is one less than the port's: "com4" gives /dev/ttyS3, and COM3,
    // whose setting is empty, gives /dev/ttyS2. Only ports 1 to 4 have one, so COM0 and COM5 are
    // refused, and "COM1 " is refused rather than trimmed.
    struct Case {
        const char* name;
        const char* port;
        const char* path; // nullptr: refused as a bad argument
    } cases[] = {
        {"first port default", "COM1", "/dev/ttyS0"},
        {"lower case like Windows", "com4", "/dev/ttyS3"},
        {"configured path wins", "COM2", "/dev/ttyUSB0"},
        {"empty setting falls back", "COM3", "/dev/ttyS2"},
        {"no fifth port", "COM5", nullptr},
        {"no port zero", "COM0", nullptr},
        {"trailing blank", "COM1 ", nullptr},
        {"empty name", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = SerialDevicePath(c.port, lookup);
        if (c.path == nullptr) {
            ASSERT_FALSE(path.ok());
            EXPECT_EQ(SerialErrorKindOf(path.error()), SerialErrorKind::BadArgument);
        } else {
            ASSERT_TRUE(path.ok()) << path.error().message;
            EXPECT_EQ(path.value().native(), c.path);
        }
    }
    // Without a lookup the default mapping stands.
    EXPECT_EQ(SerialDevicePath("COM2", nullptr).value_or("").native(), "/dev/ttyS1");
}

// Native device paths, each the file system's bytes: accented (é and € are 1252's too), beyond
// 1252, decomposed, and a name of an earlier build in 1252 bytes that is no UTF-8 at all; and
// the folder as a message names it, in the system's text.
struct NativeDeviceCase {
    const char* name;
    const char* folder;
    // What a message shows for the folder: a character 1252 holds becomes its one byte (C3 A9 is
    // é, so E9), and another is spelled by its code point (D0 94 is U+0414, so <U+0414>). Bytes
    // that are no UTF-8 stay as they are.
    const char* named;
};
// The last entry writes its byte in octal because a hex escape takes every hex digit after it: in
// "s\xE9cu" the c would become part of the number.
constexpr NativeDeviceCase kNativeDeviceFolders[] = {
    {"accented", "jos\xC3\xA9-serial", "jos\xE9-serial"},
    {"euro sign", "caisse \xE2\x82\xAC", "caisse \x80"},
    {"Cyrillic", "\xD0\x94\xD0\xBE\xD0\xBC", "<U+0414><U+043E><U+043C>"},
    {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC", "<U+65E5><U+672C>"},
    {"decomposed e and acute", "caf\x65\xCC\x81", "cafe<U+0301>"},
    {"1252 bytes of an earlier build", "s\351cu", "s\351cu"},
};

TEST(SerialPort, ANativeDevicePathIsOpenedWithItsOwnBytesFromTheLookupOn) {
    ScopedTempDir dir;
    for (const NativeDeviceCase& c : kNativeDeviceFolders) {
        SCOPED_TRACE(c.name);
        auto pty = SerialPty::Create();
        ASSERT_TRUE(pty.ok()) << pty.error().message;
        const std::filesystem::path folder = dir.path() / c.folder;
        std::filesystem::create_directory(folder);
        const std::filesystem::path device = folder / "com1";
        // The link gives the pty's slave a name with the bytes under test, as the system picks the
        // slave's own path.
        std::filesystem::create_symlink(pty.value().slavePath(), device);
        // Joined as plain bytes, not taken from the device path, so a conversion anywhere between
        // lookup and port would show as a difference.
        const std::string expected = dir.path().native() + "/" + c.folder + "/com1";
        const auto lookup = [&](std::string_view) { return std::optional(device); };

        auto path = SerialDevicePath("COM1", lookup);
        ASSERT_TRUE(path.ok()) << path.error().message;
        EXPECT_EQ(path.value().native(), expected);
        auto port = SerialPort::Open(path.value());
        ASSERT_TRUE(port.ok()) << port.error().message;
        EXPECT_EQ(port.value().devicePath().native(), expected);
        // The line is the pty's: what its far end writes arrives.
        ASSERT_TRUE(pty.value().master().Write("@V001", 1s).ok());
        // Exactly as long as "@V001", so the read ends when the buffer is full and not at its five
        // second deadline.
        std::byte buffer[5];
        auto got = port.value().Read(buffer, 5s);
        ASSERT_TRUE(got.ok()) << got.error().message;
        EXPECT_EQ(got.value(), 5u);

        // A device that is not there is named as a message names a file, in the system's text.
        auto missing = SerialPort::Open(folder / "com2");
        ASSERT_FALSE(missing.ok());
        // Only the text of the message is converted. The path used for opening keeps its native
        // bytes, as the checks above show.
        EXPECT_EQ(missing.error().message, "system failure: open " + dir.path().native() + "/" +
                                               c.named + "/com2: No such file or directory");
    }
}

TEST(SerialPort, MissingDeviceIsASystemFailureWithTheSystemText) {
    auto port = SerialPort::Open("/nonexistent/ttyS9");
    ASSERT_FALSE(port.ok());
    EXPECT_EQ(SerialErrorKindOf(port.error()), SerialErrorKind::SystemFailure);
    EXPECT_NE(port.error().message.find("/nonexistent/ttyS9"), std::string::npos);
    EXPECT_NE(port.error().message.find("No such file or directory"), std::string::npos);
}

// A port that was never opened answers BadArgument, not SystemFailure, so a caller can tell its
// own misuse from a device that failed.
TEST(SerialPort, ClosedPortRefusesEveryOperation) {
    SerialPort port;
    std::byte buffer[4];
    EXPECT_EQ(SerialErrorKindOf(port.Read(buffer, 10ms).error()), SerialErrorKind::BadArgument);
    EXPECT_EQ(SerialErrorKindOf(port.Write("x", 10ms).error()), SerialErrorKind::BadArgument);
    EXPECT_EQ(SerialErrorKindOf(port.Configure({}).error()), SerialErrorKind::BadArgument);
    EXPECT_EQ(SerialErrorKindOf(port.Purge(SerialPurge::Both).error()),
              SerialErrorKind::BadArgument);
}

TEST(SerialPort, ConfiguresRawEightNoneOneWithoutFlowControl) {
    auto pty = SerialPty::Create();
    ASSERT_TRUE(pty.ok()) << pty.error().message;
    // A descriptor of our own, opened before the port takes the line exclusively, to read the
    // settings back independently of the port object.
    const int fd = ::open(pty.value().slavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    auto port = SerialPort::Open(pty.value().slavePath());
    ASSERT_TRUE(port.ok()) << port.error().message;
    // Two speeds in turn on one open port: the second pass shows that a later Configure replaces
    // the speed set before.
    for (int baud : {2400, 9600}) {
        SCOPED_TRACE(baud);
        ASSERT_TRUE(port.value().Configure(SerialSettings{baud}).ok());
        termios tio{};
        ASSERT_EQ(::tcgetattr(fd, &tio), 0);
        EXPECT_EQ(::cfgetospeed(&tio), baud == 2400 ? speed_t(B2400) : speed_t(B9600));
        EXPECT_EQ(::cfgetispeed(&tio), baud == 2400 ? speed_t(B2400) : speed_t(B9600));
        // The character size is a field of several bits, so it is masked with CSIZE and compared
        // whole; testing the CS8 bits alone would not do for every size.
        EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_NE(tio.c_cflag & CREAD, 0u);
        // With these on, the terminal would send input back (ECHO), hold it until a line ends
        // (ICANON) or turn bytes such as 0x03 into signals (ISIG).
        EXPECT_EQ(tio.c_lflag & (ECHO | ICANON | ISIG), 0u);
        // IXON would swallow 0x11 and 0x13 as flow control, and ICRNL would turn a CR that arrives
        // into LF.
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    }
    ::close(fd);
}

TEST_F(SerialPortOverPty, RefusesSettingsTermiosCannotGive) {
    // Each case spoils one setting and leaves those before it valid, so the refusal can only come
    // from that one. The values stand in the order speed, data bits, parity, stop bits.
    struct Case {
        const char* name;
        SerialSettings settings;
    } cases[] = {
        {"speed between the standard ones", {9601}},
        {"zero speed", {0}},
        {"nine data bits", {9600, 9}},
        {"three stop bits", {9600, 8, mor::win::SerialParity::None, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = m_port.Configure(c.settings);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(SerialErrorKindOf(result.error()), SerialErrorKind::BadArgument);
    }
}

TEST_F(SerialPortOverPty, CarriesEveryByteValueBothWaysUnchanged) {
    // CR, LF, XON, XOFF, NUL, DEL and high bytes must pass untouched on a raw line.
    const std::string bytes("@V012\r\n\x11\x13\x00\x7f\xff~", 14);
    // The text is built with an explicit length because a plain C string would end at the NUL
    // inside it. Thirteen characters are written out; the fourteenth is the literal's own
    // terminator, so the text also ends in a NUL.
    ASSERT_TRUE(m_port.Write(bytes, 1000ms).ok());
    EXPECT_EQ(ReadText(master(), bytes.size(), 2000ms), bytes);
    ASSERT_TRUE(master().Write(bytes, 1000ms).ok());
    EXPECT_EQ(ReadText(m_port, bytes.size(), 2000ms), bytes);
}

TEST_F(SerialPortOverPty, ReadFromASilentPeerEndsAtTheDeadlineWithWhatArrived) {
    // A deadline with nothing received gives an empty text, and the port stays usable for the
    // bytes that follow.
    EXPECT_EQ(ReadText(m_port, 5, 100ms), "");
    ASSERT_TRUE(master().Write("@V0", 1000ms).ok());
    // Three of five bytes came: they are returned, not held back.
    EXPECT_EQ(ReadText(m_port, 5, 300ms), "@V0");
}

TEST_F(SerialPortOverPty, ReadSomeReturnsWhatHasArrivedWithoutFillingTheBuffer) {
    ASSERT_TRUE(master().Write("ab", 1000ms).ok());
    std::byte buffer[64];
    // Ten seconds is only the limit; the first bytes end the call. One or two are accepted because
    // the pair need not hand both over at once.
    auto got = m_port.ReadSome(buffer, 10s);
    ASSERT_TRUE(got.ok()) << got.error().message;
    EXPECT_GE(got.value(), 1u);
    EXPECT_LE(got.value(), 2u);
}

TEST_F(SerialPortOverPty, ZeroTimeoutTakesOnlyWhatWaits) {
    ASSERT_TRUE(master().Write("xyz", 1000ms).ok());
    // Wait (bounded) until the bytes have crossed the pair.
    for (int i = 0; i < 500 && m_port.BytesWaiting().value_or(0) < 3; ++i) {
        std::this_thread::sleep_for(2ms);
    }
    // Without this check a slow crossing would look like a fault of the zero timeout read below.
    ASSERT_EQ(m_port.BytesWaiting().value_or(0), 3u);
    // Ten bytes are asked for and three wait: a zero timeout takes those three without waiting for
    // the rest, and the second read finds the line empty.
    EXPECT_EQ(ReadText(m_port, 10, 0ms), "xyz");
    EXPECT_EQ(ReadText(m_port, 10, 0ms), "");
}

TEST_F(SerialPortOverPty, PurgeInputDropsWaitingBytes) {
    ASSERT_TRUE(master().Write("junk", 1000ms).ok());
    // Purging earlier would let late bytes of "junk" arrive after the purge and be counted below.
    // The wait gives up after 500 tries of 2 ms, about a second.
    for (int i = 0; i < 500 && m_port.BytesWaiting().value_or(0) < 4; ++i) {
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(m_port.Purge(SerialPurge::Input).ok());
    // The fallback of 99 makes a failed query fail the check; a fallback of 0 would pass for an
    // empty line.
    EXPECT_EQ(m_port.BytesWaiting().value_or(99), 0u);
    ASSERT_TRUE(master().Write("@W013", 1000ms).ok());
    EXPECT_EQ(ReadText(m_port, 5, 2000ms), "@W013");
}

TEST_F(SerialPortOverPty, StatusCountsTheBytesWaitingAndAClosedPortCannotBeAsked) {
    auto quiet = m_port.Status();
    ASSERT_TRUE(quiet.ok()) << quiet.error().message;
    EXPECT_EQ(quiet.value().bytesIn, 0u);
    // A pseudo-terminal has no modem lines: nothing holds the line.
    EXPECT_FALSE(quiet.value().ctsHold);
    EXPECT_FALSE(quiet.value().dcdHold);
    ASSERT_TRUE(master().Write("@V012", 1000ms).ok());
    // The status is a snapshot, so all five bytes must have crossed before it is asked for.
    for (int i = 0; i < 500 && m_port.BytesWaiting().value_or(0) < 5; ++i) {
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(m_port.Status().value().bytesIn, 5u);
    m_port.Close();
    EXPECT_FALSE(m_port.Status().ok());
}

TEST_F(SerialPortOverPty, ClosedPeerIsASystemFailureForReadsAndWrites) {
    m_pty.Close();
    std::byte buffer[5];
    auto read = m_port.Read(buffer, 2000ms);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(SerialErrorKindOf(read.error()), SerialErrorKind::SystemFailure);
    // Gone for good: only opening the device again reaches it.
    EXPECT_TRUE(mor::win::SerialDeviceGone(read.error())) << read.error().message;
    // It stays failed: a link thread sees the loss on every pass, not once.
    EXPECT_FALSE(m_port.Read(buffer, 100ms).ok());
    auto write = m_port.Write("000>00~", 1000ms);
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(SerialErrorKindOf(write.error()), SerialErrorKind::SystemFailure);
    EXPECT_TRUE(mor::win::SerialDeviceGone(write.error())) << write.error().message;
}

TEST_F(SerialPortOverPty, WriteToAPeerThatNeverReadsTimesOut) {
    // Far more than the pair buffers: the write must give up at its deadline.
    const std::string big(4 << 20, 'x');
    // Nothing reads the master here, so the pair fills up and the rest cannot go. The message
    // gives the full size asked for: 4 << 20 is 4194304.
    auto write = m_port.Write(big, 200ms);
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(SerialErrorKindOf(write.error()), SerialErrorKind::Timeout);
    EXPECT_NE(write.error().message.find("of 4194304 bytes written"), std::string::npos);
    // A peer that is there but slow: the port is not lost.
    EXPECT_FALSE(mor::win::SerialDeviceGone(write.error()));
}

TEST_F(SerialPortOverPty, InterruptedAndShortCallsAreRetried) {
    ASSERT_TRUE(master().Write("@V012", 1000ms).ok());
    {
        // Three reads in a row are interrupted before the fourth can take the bytes. Fired()
        // proves the faults were really met, so the test cannot pass without trying the retry.
        mor::win::ScopedSysCallFaults faults{{SysCall::Read, 1, EINTR, -1, 3}};
        EXPECT_EQ(ReadText(m_port, 5, 2000ms), "@V012");
        EXPECT_EQ(faults.Fired(), 3);
    }
    {
        // Two writes that take 2 bytes each, then one interrupted write.
        mor::win::ScopedSysCallFaults faults{{SysCall::Write, 1, 0, 2, 2},
                                             {SysCall::Write, 3, EINTR, -1, 1}};
        // The seven bytes go as "01", then "2+", then an interrupted call that takes none, then
        // "01~". A retry that lost its place would repeat or drop bytes in what the master reads
        // below.
        ASSERT_TRUE(m_port.Write("012+01~", 1000ms).ok());
        EXPECT_EQ(faults.Fired(), 3);
    }
    EXPECT_EQ(ReadText(master(), 7, 2000ms), "012+01~");
}

TEST_F(SerialPortOverPty, ReadErrorAfterSomeBytesReturnsThemFirst) {
    ASSERT_TRUE(master().Write("@V", 1000ms).ok());
    std::string text(5, '\0');
    auto buffer = std::as_writable_bytes(std::span(text.data(), text.size()));
    // Both bytes must be waiting, since only the first system read succeeds: had one crossed
    // alone, the first Read would return 1 and not 2.
    for (int i = 0; i < 500 && m_port.BytesWaiting().value_or(0) < 2; ++i) {
        std::this_thread::sleep_for(2ms);
    }
    mor::win::ScopedSysCallFaults faults{{SysCall::Read, 2, EIO, -1, 0}};
    // The first system read takes "@V" and the second fails with EIO. Read then reports the two
    // bytes as a success, and the error comes out of the next Read, so no received data is lost.
    auto first = m_port.Read(buffer, 2000ms);
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(first.value(), 2u);
    auto second = m_port.Read(buffer, 2000ms);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(SerialErrorKindOf(second.error()), SerialErrorKind::SystemFailure);
    EXPECT_NE(second.error().message.find("Input/output error"), std::string::npos);
    EXPECT_TRUE(mor::win::SerialDeviceGone(second.error()));
}

// At namespace scope because a signal handler is a plain function and its lambda can capture
// nothing; atomic because the handler runs on the reader thread while the test's thread reads the
// count.
std::atomic<int> g_signals{0};

TEST_F(SerialPortOverPty, SignalDuringTheWaitDoesNotEndTheRead) {
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = [](int) { g_signals.fetch_add(1); };
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: poll() returns EINTR
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    std::atomic<bool> started{false};
    // Neither this nor result is guarded: the reader alone writes them while it runs, and the test
    // looks at them only after join().
    std::string received;
    mor::Result<size_t> result = size_t{0};
    std::thread reader([&] {
        std::string text(4, '\0');
        started = true;
        result = m_port.Read(std::as_writable_bytes(std::span(text.data(), text.size())), 20s);
        text.resize(result.ok() ? result.value() : 0);
        received = text;
    });
    // The reader must be running before it is signalled. It may still be short of its wait, which
    // is why several signals follow, 20 ms apart.
    while (!started) {
        std::this_thread::yield();
    }
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(20ms);
        ::pthread_kill(reader.native_handle(), SIGUSR1);
    }
    // Sent only after the signals, so a Read that ended at an interruption would have returned
    // without "ping".
    ASSERT_TRUE(master().Write("ping", 1000ms).ok());
    // Joined before the old action is put back: under the default action a SIGUSR1 still on its
    // way would end the whole process.
    reader.join();
    ::sigaction(SIGUSR1, &previous, nullptr);

    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(received, "ping");
    // Not five: a signal sent while the same one is still pending merges with it, so only one
    // delivery is certain.
    EXPECT_GE(g_signals.load(), 1);
}

} // namespace
