// The link's port: which device and speed it opens, how it reports a port it cannot open,
// and what it does when writes fail. The far end is a pseudo-terminal held by the test.
#include "devices/FakeSerialLinkHost.h"
#include "win/ScopedTempDir.h"
#include "win/SerialTestSupport.h"

#include "console/devices/CSerialLink.h"
#include "console/devices/SendMacro.h"
#include "console/devices/SerialLinkMessages.h"
#include "console/services/AppFlags.h"
#include "console/services/LogFile.h"
#include "platform/base/Format.h"
#include "platform/win/SerialPty.h"
#include "platform/win/SysCalls.h"
#include "platform/win/Warning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using namespace mor::devices;
using Posted = FakeSerialLinkHost::Posted;
namespace Msg = SerialLinkMessage;

// Armed, fails the next write to a terminal (the link's port, not the log file) with EIO.
std::atomic<bool> g_failNextTerminalWrite{false};
long FailNextTerminalWrite(int fd, const void* data, size_t size) {
    if (::isatty(fd) && g_failNextTerminalWrite.exchange(false)) {
        errno = EIO;
        return -1;
    }
    return mor::win::RealSysCalls().write(fd, data, size);
}

class SerialLinkPort : public ::testing::Test {
protected:
    void SetUp() override {
        ClearAppFlags(~0u);
        auto pty = mor::win::SerialPty::Create();
        ASSERT_TRUE(pty.ok()) << pty.error().message;
        m_pty = std::move(pty.value());
    }

    mor::win::SerialPort& unit() { return m_pty.master(); }

    // The link runs and the unit's first frame (with the EPROM query it brings) is dealt
    // with: from here on the link writes only what is queued.
    void Settle() {
        ASSERT_TRUE(unit().Write(std::string_view("@T000"), 1s).ok());
        ReadUntil(unit(), "000>00~");
    }

    mor::win::SerialPty m_pty;
    FakeSerialLinkHost m_host;
    AlarmStateTable m_table;
    ModuleStateTable m_modules;
    SendQueue m_queue;
};

TEST_F(SerialLinkPort, PortAndSpeedComeFromTheInitialSetup) {
    struct Case {
        const char* name;
        int portChoice;
        std::optional<int> baudChoice;
        const char* port;
        speed_t speed;
    };
    const Case cases[] = {
        {"choice 1 is COM2 at 9600", 1, 1, "COM2", B9600},
        {"choice 2 is COM3, baud choice 0 is 2400", 2, 0, "COM3", B2400},
        {"choice 3 is COM4", 3, 1, "COM4", B9600},
        {"a choice outside the list is COM1; without the record 9600", 7, std::nullopt, "COM1",
         B9600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A second descriptor on the device shows the settings the link gave it.
        const int probe = ::open(m_pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(probe, 0);
        m_host.portChoice = c.portChoice;
        m_host.baudChoice = c.baudChoice;
        m_host.devicePaths = {{c.port, m_pty.slavePath()}};
        m_host.lookedUp.clear();
        {
            CSerialLink link(m_host, m_table, m_modules, m_queue);
            auto opened = link.OpenSerialLink();
            ASSERT_TRUE(opened.ok()) << opened.error().message;
            EXPECT_EQ(m_host.lookedUp, std::vector<std::string>{c.port});
            EXPECT_EQ(link.DevicePath().native(), m_pty.slavePath());
            termios tio{};
            ASSERT_EQ(::tcgetattr(probe, &tio), 0);
            EXPECT_EQ(::cfgetospeed(&tio), c.speed);
            // And the link talks on it.
            ASSERT_TRUE(unit().Write(std::string_view("@T000"), 1s).ok());
            EXPECT_NE(ReadUntil(unit(), "000>00~").find("000>00~"), std::string::npos);
            EXPECT_TRUE(link.Close());
        }
        ::close(probe);
    }
    const auto events = m_host.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "COM port initialization\tOK"), 4);
}

// A device that cannot open is named in the event and the link's error as every message names a
// file: the system's text of its UTF-8 name, a character beyond 1252 by its code point, an
// earlier build's 1252 bytes as they are. Printed in UTF-8, the name is the bytes on disk.
TEST_F(SerialLinkPort, ADeviceThatCannotOpenIsNamedAsItLiesOnDisk) {
    ScopedTempDir dir;
    struct Case {
        const char* folder; // on disk
        std::string named;  // in the system's text
    };
    const Case cases[] = {
        {"soci\xC3\xA9t\xC3\xA9 Zo\xC3\xAB", "soci\xE9t\xE9 Zo\xEB"},
        {"home/\xD0\x94\xD0\xBC\xD0\xB8", "home/<U+0414><U+043C><U+0438>"},
        {"s\xE9"
         "cu",
         "s\xE9"
         "cu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        m_host.devicePaths = {{"COM2", dir.path() / c.folder / "pty"}};
        CSerialLink link(m_host, m_table, m_modules, m_queue);
        ASSERT_FALSE(link.OpenSerialLink().ok());
        const std::string told = "system failure: open " + dir.path().string() + "/" + c.named +
                                 "/pty: No such file or directory";
        EXPECT_EQ(link.GetCommErrorText(), told);
        EXPECT_EQ(m_host.Events().back(), "COM port initialization\tError " + told);
    }
}

TEST_F(SerialLinkPort, APortThatCannotOpenIsReportedWithTheSystemText) {
    m_host.devicePaths = {{"COM2", "/nonexistent/tty-for-the-link"}};
    CSerialLink link(m_host, m_table, m_modules, m_queue);
    auto opened = link.OpenSerialLink();
    ASSERT_FALSE(opened.ok());
    EXPECT_FALSE(link.IsRunning());
    EXPECT_NE(link.GetCommErrorText().find("No such file or directory"), std::string::npos)
        << link.GetCommErrorText();
    const auto events = m_host.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].rfind("COM port initialization\tError ", 0), 0u) << events[0];
    // Closing a link that never opened ends at once.
    EXPECT_TRUE(link.Close());

    // "Reinitialize Serial Comm." once the port is there.
    m_host.devicePaths = {{"COM2", m_pty.slavePath()}};
    ASSERT_TRUE(link.OpenSerialLink().ok());
    EXPECT_TRUE(link.IsRunning());
    EXPECT_FALSE(link.OpenSerialLink().ok()); // not while it runs
}

TEST_F(SerialLinkPort, TheEpromQueryWaitsAsLongAsTheLineNeedsAtItsSpeed) {
    struct Case {
        const char* name;
        std::optional<int> baudChoice;
        int replyAfterMs; // after the query has arrived
    };
    const Case cases[] = {
        {"9600 baud: query and reply take 12.5 ms of line time", 1, 20},
        {"2400 baud: query and reply take 50 ms of line time", 0, 60},
    };
    m_host.devicePaths = {{"COM2", m_pty.slavePath()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.baudChoice = c.baudChoice;
        CSerialLink link(m_host, m_table, m_modules, m_queue);
        ASSERT_TRUE(link.OpenSerialLink().ok());
        // The first frame asks the EPROM version before it is answered itself.
        ASSERT_TRUE(unit().Write(std::string_view("@T000"), 1s).ok());
        std::string written = ReadUntil(unit(), "000&45~");
        std::this_thread::sleep_for(std::chrono::milliseconds(c.replyAfterMs));
        ASSERT_TRUE(unit().Write(std::string_view("@R2.3"), 1s).ok());
        written += ReadUntil(unit(), "000>00~");
        // Asked once: the reply came within the wait.
        EXPECT_EQ(written, "000&45~000>00~");
        EXPECT_EQ(link.EpromReply(), "@R2.3");
        EXPECT_TRUE(link.Close());
    }
}

TEST_F(SerialLinkPort, AFailingWriteIsRetriedAndItsCommandKept) {
    m_host.devicePaths = {{"COM2", m_pty.slavePath()}};
    SerialLinkTimings timings;
    timings.failedPortRetryMs = 20;
    timings.readFailurePauseMs = 5;
    CSerialLink link(m_host, m_table, m_modules, m_queue, timings);
    ASSERT_TRUE(link.OpenSerialLink().ok());
    ASSERT_TRUE(unit().Write(std::string_view("@T000"), 1s).ok());
    ReadUntil(unit(), "000>00~");
    {
        // Five writes fail: three attempts, the port reported failed, two more, then it works.
        // ENOBUFS passes; EIO would be a device gone for good.
        mor::win::ScopedSysCallFaults faults({{mor::win::SysCall::Write, 1, ENOBUFS, -1, 5}});
        m_queue.QueueSerialCommand("012u00~"); // a stop that must not be lost
        m_queue.QueueSerialCommand("013#03~");
        ASSERT_TRUE(m_host.WaitUntil([&] { return m_host.PostsOf(Msg::PortState).size() == 2; }));
        // Each whole, once, in order.
        EXPECT_EQ(ReadUntil(unit(), "013#03~"), "012u00~013#03~");
        // The plan goes only after the thread that writes through it has ended.
        EXPECT_TRUE(link.Close());
        EXPECT_EQ(faults.Fired(), 5);
    }
    EXPECT_EQ(m_host.PostsOf(Msg::PortState),
              (std::vector<Posted>{{Msg::PortState, 0, 0}, {Msg::PortState, 1, 0}}));
    EXPECT_FALSE(link.PortFailed());
}

// The unit's device goes for good and comes back at its path (an adapter pulled out and
// plugged in again): the link ends at once with one line in the log, however many commands
// wait; the idle pass's warning of a dead port falls due; an opening while the device is away
// fails and says so; once it is back, opening again reaches it and its frames are answered.
TEST_F(SerialLinkPort, APortLostForGoodEndsTheLinkAndOpensAgainAtItsPath) {
    struct Case {
        const char* name;
        bool hangUp; // the far end closes; else a write meets EIO
    };
    const Case cases[] = {
        {"the far end hangs up, the path goes and comes back", true},
        {"a write meets EIO", false},
    };
    ScopedTempDir dir;
    const std::filesystem::path logFile = dir / "logfile.txt";
    LogFile::SetPath(logFile);
    SetAppFlags(AppFlag::LongLog);
    auto logCount = [&](const std::string& line) {
        const std::string log = ReadBytes(logFile);
        int count = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
            ++count;
        }
        return count;
    };
    const std::filesystem::path device = dir / "ttyUSB0";
    m_host.devicePaths = {{"COM2", device}};
    SerialLinkTimings timings;
    timings.failedPortRetryMs = 20;
    timings.readFailurePauseMs = 5;
    mor::win::SysCallTable calls = mor::win::RealSysCalls();
    calls.write = FailNextTerminalWrite;
    const mor::win::ScopedSysCallTable failingWrite(calls);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(logFile);
        std::filesystem::create_symlink(m_pty.slavePath(), device);
        m_host.ClearRecords();
        CSerialLink link(m_host, m_table, m_modules, m_queue, timings);
        ASSERT_TRUE(link.OpenSerialLink().ok());
        Settle();
        ASSERT_EQ(link.LinkState(), 1);

        if (c.hangUp) {
            m_pty.Close();
        } else {
            g_failNextTerminalWrite.store(true);
        }
        for (int i = 0; i < 20; ++i) {
            m_queue.QueueSerialCommand(mor::Format("%03d#03~", i));
        }
        ASSERT_TRUE(m_host.WaitUntil([&] { return !link.IsRunning(); }));
        EXPECT_EQ(logCount("Serial port lost:"), 1);
        EXPECT_EQ(logCount("Error 1 in WriteFileS"), 0);
        EXPECT_EQ(m_host.PostsOf(Msg::LinkBreach), (std::vector<Posted>{{Msg::LinkBreach, 1, 0}}));
        EXPECT_EQ(link.LinkState(), 0);
        for (int tick = 0; tick < 40; ++tick) {
            link.CountViewTimerTick();
        }
        EXPECT_TRUE(link.DeadPortWarningDue(40));

        if (c.hangUp) {
            std::filesystem::remove(device);
            EXPECT_FALSE(link.OpenSerialLink().ok());
            auto pty = mor::win::SerialPty::Create();
            ASSERT_TRUE(pty.ok()) << pty.error().message;
            m_pty = std::move(pty.value());
            std::filesystem::create_symlink(m_pty.slavePath(), device);
        }
        ASSERT_TRUE(link.OpenSerialLink().ok());
        EXPECT_EQ(link.DevicePath(), device);
        // The commands queued for the lost port are stale: only the EPROM query of a link
        // that is back and the frame's acknowledge go out.
        ASSERT_TRUE(unit().Write(std::string_view("@V012"), 1s).ok());
        const std::string written = ReadUntil(unit(), "012+01~");
        EXPECT_TRUE(written == "000&45~012+01~" || written == "000&45~000&45~012+01~") << written;
        EXPECT_TRUE(m_host.WaitUntil([&] {
            const auto raised = m_host.RaisedReports();
            return std::find(raised.begin(), raised.end(), std::pair<char, int>{'V', 12}) !=
                   raised.end();
        }));
        EXPECT_TRUE(link.Close());
        EXPECT_EQ(logCount("Serial port lost:"), 1);
        std::vector<std::string> expected = {"COM port initialization\tOK", "Serial Link Breach"};
        if (c.hangUp) {
            expected.push_back("COM port initialization\tError system failure: open " +
                               device.string() + ": No such file or directory");
        }
        expected.push_back("COM port initialization\tOK");
        expected.push_back("Serial Link OK");
        // The table here holds no alarm point: the frame answered is recorded all the same.
        expected.push_back("ALARM 12 On\tNot Valid Alarm Site");
        EXPECT_EQ(m_host.Events(), expected);
        std::filesystem::remove(device);
    }
    ClearAppFlags(~0u);
    LogFile::SetPath({});
}

TEST_F(SerialLinkPort, AWriteCutShortGoesOnFromTheFirstByteNotWritten) {
    m_host.devicePaths = {{"COM2", m_pty.slavePath()}};
    SerialLinkTimings timings;
    timings.failedPortRetryMs = 20;
    timings.readFailurePauseMs = 5;
    using mor::win::SysCall;
    using mor::win::SysCallFault;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<mor::win::ScopedSysCallFaults>()> faults;
        size_t portStatePosts;
    };
    const Case cases[] = {
        {"10 bytes out, then a failure: the retry sends the other 11",
         [] {
             return std::make_unique<mor::win::ScopedSysCallFaults>(
                 std::initializer_list<SysCallFault>{{SysCall::Write, 1, 0, 10, 1},
                                                     {SysCall::Write, 2, ENOBUFS, -1, 1}});
         },
         0},
        {"10 bytes out, then the port fails for a while: a later pass sends the other 11",
         [] {
             return std::make_unique<mor::win::ScopedSysCallFaults>(
                 std::initializer_list<SysCallFault>{{SysCall::Write, 1, 0, 10, 1},
                                                     {SysCall::Write, 2, ENOBUFS, -1, 4}});
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.ClearRecords();
        CSerialLink link(m_host, m_table, m_modules, m_queue, timings);
        ASSERT_TRUE(link.OpenSerialLink().ok());
        Settle();
        auto faults = c.faults();
        // Macro delay 0: the three commands travel as one 21-byte entry.
        ASSERT_EQ(SendMacro(m_queue, "Door\t012U00~013D00~014D00~", 0), 3);
        m_queue.QueueSerialCommand("015#03~");
        // Each command once and whole, none lost, in order.
        EXPECT_EQ(ReadUntil(unit(), "015#03~"), "012U00~013D00~014D00~015#03~");
        EXPECT_TRUE(link.Close());
        EXPECT_EQ(m_host.PostsOf(Msg::PortState).size(), c.portStatePosts);
        faults.reset();
    }
}

TEST_F(SerialLinkPort, AnExceptionThatEndsTheSerialThreadLetsTheLinkOpenAgain) {
    m_host.devicePaths = {{"COM2", m_pty.slavePath()}};
    std::atomic<int> warnings{0};
    mor::win::ScopedWarningHandler quiet([&](std::string_view) { warnings.fetch_add(1); });
    CSerialLink link(m_host, m_table, m_modules, m_queue);
    ASSERT_TRUE(link.OpenSerialLink().ok());
    Settle();
    // The download runs on the serial thread: what it throws ends the thread.
    link.SetDownloadHandler([](DownloadKind, mor::win::SerialPort&, mor::win::CEvent&,
                               const FrameByteSink&) -> mor::Result<void> {
        throw std::runtime_error("download broke");
    });
    SetAppFlags(AppFlag::DownloadSwitchers);
    ASSERT_TRUE(m_host.WaitUntil([&] { return !link.IsRunning(); }));
    ClearAppFlags(AppFlag::DownloadSwitchers);
    // "Reinitialize Serial Comm." is offered only while the link does not run: it works.
    EXPECT_TRUE(m_host.WaitUntil([&] { return link.OpenSerialLink().ok(); }));
    EXPECT_TRUE(link.IsRunning());
    EXPECT_EQ(warnings.load(), 1);
    Settle();
    EXPECT_TRUE(link.Close());
}

TEST_F(SerialLinkPort, DeletingTheLinkDoesNotWaitForAThreadThatWillNotEnd) {
    ScopedTempDir dir;
    LogFile::SetPath(dir / "logfile.txt");
    SetAppFlags(AppFlag::LongLog);
    auto logHas = [&](const std::string& line) {
        return ReadBytes(dir / "logfile.txt").find(line) != std::string::npos;
    };
    m_host.devicePaths = {{"COM2", m_pty.slavePath()}};
    SerialLinkTimings timings;
    timings.joinTimeoutMs = 50;
    auto link = std::make_unique<CSerialLink>(m_host, m_table, m_modules, m_queue, timings);
    ASSERT_TRUE(link->OpenSerialLink().ok());
    Settle();

    // A download that pays no heed to the stop event until the test lets it go.
    mor::win::CEvent release(mor::win::EventReset::Manual);
    std::atomic<bool> entered{false};
    std::atomic<bool> done{false};
    std::string lateWrite = "not written";
    link->SetDownloadHandler([&](DownloadKind, mor::win::SerialPort& port, mor::win::CEvent&,
                                 const FrameByteSink&) -> mor::Result<void> {
        entered.store(true);
        release.Wait(60000);
        auto written = port.Write(std::string_view("085e00~"), 1s);
        lateWrite = written ? "written" : written.error().message;
        done.store(true);
        return written;
    });
    SetAppFlags(AppFlag::DownloadSwitchers);
    ASSERT_TRUE(m_host.WaitUntil([&] { return entered.load(); }));

    // Deleting the link returns while the download still holds the serial thread.
    link.reset();
    EXPECT_FALSE(done.load());
    EXPECT_TRUE(logHas("Serial thread did not end in time"));

    // The thread kept the port: its late write goes out. Then it ends by itself and the
    // link's state goes with it.
    release.Set();
    EXPECT_NE(ReadUntil(unit(), "085e00~").find("085e00~"), std::string::npos);
    ASSERT_TRUE(
        m_host.WaitUntil([&] { return logHas("Serial thread ended after the link was deleted"); }));
    EXPECT_EQ(lateWrite, "written");
    ClearAppFlags(~0u);
    LogFile::SetPath({});
}

} // namespace
