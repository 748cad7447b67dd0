#pragma once
// tools/recorder-unit as a test peer: started with its options on virtual time, it listens on
// this test's own loopback address. Before the test's virtual time moves on, Catch up lets it
// take every byte the control sent, has it send what falls due by then, and waits until the
// control has read all of it: so a reply arrives before the timers after it, on any machine.

#include "support/LoopbackAddress.h"
#include "support/ProgramRunner.h"

#include "platform/afx/WinApp.h"
#include "platform/vb/VbWinsock.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace recorderpeer {

// 127.1.x.y from the process id: tests running side by side never share an address.
inline std::string OwnLoopbackAddress() {
    return ProcessLoopbackAddress(1);
}

class RecorderPeer {
public:
    // `program`: another simulated unit with the same standard input and output (mobile-unit).
    RecorderPeer(const std::string& address, std::vector<std::string> options,
                 const std::string& program = RECORDER_UNIT_PATH) {
        std::vector<std::string> words{program, "--listen", address + ":0", "--virtual-time"};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> argv = programrunner::PointersTo(words);
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipes for the recorder unit";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const int spawned = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_toUnit = in[1];
        m_fromUnit = out[0];
        ::fcntl(m_fromUnit, F_SETFL, O_NONBLOCK);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            m_pid = 0;
            return;
        }
        m_baseSent = mor::vb::VbWinsock::BytesSentOnThread();
        m_baseReceived = mor::vb::VbWinsock::BytesReceivedOnThread();
        const bool listening = WaitFor([&] { return m_port != 0; });
        EXPECT_TRUE(listening) << "the recorder unit did not start listening";
    }

    ~RecorderPeer() {
        if (m_pid > 0) {
            Command("quit");
            ::close(m_toUnit);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        ::close(m_fromUnit);
    }

    int Port() const { return m_port; }

    // A line to the unit's standard input ("close", "reset").
    void Command(const std::string& line) {
        const std::string text = line + "\n";
        (void)!::write(m_toUnit, text.data(), text.size());
    }

    // Lets the unit's time reach `ms` and waits until the control has what it sent by then.
    void MoveTime(uint64_t ms) {
        Command("time " + std::to_string(ms));
        const std::string ok = "ok " + std::to_string(ms);
        EXPECT_TRUE(WaitFor([&] { return m_lastOk == ok; })) << "the unit did not take " << ok;
        CatchUp();
    }

    // Waits until the unit has taken every byte the control sent and the control has read
    // every byte the unit sent, and no connect of the control is under way.
    void CatchUp() {
        EXPECT_TRUE(WaitFor([&] {
            using mor::vb::VbWinsock;
            return m_unitReceived == VbWinsock::BytesSentOnThread() - m_baseSent &&
                   m_unitSent == VbWinsock::BytesReceivedOnThread() - m_baseReceived &&
                   VbWinsock::ConnectsPendingOnThread() == 0;
        })) << "the unit and the control did not catch up: unit took "
            << m_unitReceived << " and sent " << m_unitSent;
    }

    // The requests the unit logged, as hex.
    std::vector<std::string> Requests() {
        ReadLines();
        std::vector<std::string> requests;
        for (const std::string& line : m_lines) {
            const size_t at = line.find(" request ");
            if (at != std::string::npos) {
                requests.push_back(line.substr(at + 9));
            }
        }
        return requests;
    }
    const std::vector<std::string>& Lines() {
        ReadLines();
        return m_lines;
    }

private:
    bool WaitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            AfxPumpPendingMessages();
            ReadLines();
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            pollfd wait{m_fromUnit, POLLIN, 0};
            ::poll(&wait, 1, 1);
        }
    }

    void ReadLines() {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(m_fromUnit, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            m_pending.append(buffer, size_t(got));
        }
        size_t end;
        while ((end = m_pending.find('\n')) != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            std::istringstream words(line);
            std::string first;
            words >> first;
            if (first == "listening") {
                words >> m_port;
            } else if (first == "at") {
                words >> m_unitReceived >> m_unitSent;
                continue; // not kept: there are many
            } else if (first == "ok") {
                m_lastOk = line;
                continue;
            }
            m_lines.push_back(std::move(line));
        }
    }

    pid_t m_pid = 0;
    int m_toUnit = -1;
    int m_fromUnit = -1;
    int m_port = 0;
    uint64_t m_unitReceived = 0;
    uint64_t m_unitSent = 0;
    uint64_t m_baseSent = 0;
    uint64_t m_baseReceived = 0;
    std::string m_lastOk;
    std::string m_pending;
    std::vector<std::string> m_lines;
};

} // namespace recorderpeer
