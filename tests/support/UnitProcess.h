#pragma once
// A simulated unit of tools/ as its own process: its standard input takes the test's lines
// ("time <ms>", "close", "reset", "quit"), its standard output gives "listening <port>" first,
// "at <bytes received> <bytes sent>" after each pass, "ok <ms>" for a time taken, and its log.
// Stopping it asks it to quit and waits for it.

#include "support/ProgramRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace unitprocess {

class UnitProcess {
public:
    // `words`: the program and its options. `whileWaiting` runs on every turn of a wait: a
    // control on the test's own thread handles its sockets there.
    explicit UnitProcess(std::vector<std::string> words, std::function<void()> whileWaiting = {})
        : m_whileWaiting(std::move(whileWaiting)) {
        std::vector<char*> argv = programrunner::PointersTo(words);
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipes for " << words.front();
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
        }
    }

    ~UnitProcess() {
        if (m_pid > 0) {
            Command("quit");
            ::close(m_toUnit);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        ::close(m_fromUnit);
    }

    UnitProcess(const UnitProcess&) = delete;
    UnitProcess& operator=(const UnitProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    // Ends it at once, as a power failure ends a unit: the system closes its links.
    void Kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = 0;
        }
    }
    // The port it listens on; 0 until it said so.
    int Port() const { return m_port; }

    // A line to the unit's standard input.
    void Command(const std::string& line) {
        const std::string text = line + "\n";
        (void)!::write(m_toUnit, text.data(), text.size());
    }

    // Reads the unit's output until `done` holds; false when it did not within 30 s.
    bool WaitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // A control on this thread needs its turn soon; else the wait is for the unit's output.
        const int turnMs = m_whileWaiting ? 1 : 50;
        for (;;) {
            if (m_whileWaiting) {
                m_whileWaiting();
            }
            ReadLines();
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            pollfd wait{m_fromUnit, POLLIN, 0};
            ::poll(&wait, 1, turnMs);
        }
    }

    bool WaitForListening() {
        return Started() && WaitFor([&] { return m_port != 0; });
    }

    // Waits for `times` lines that hold `text`.
    bool WaitForLine(const std::string& text, size_t times = 1) {
        return WaitFor([&] {
            size_t found = 0;
            for (const std::string& line : m_lines) {
                found += line.find(text) != std::string::npos;
            }
            return found >= times;
        });
    }

    // The requests the unit logged, as hex.
    std::vector<std::string> Requests() {
        ReadLines();
        std::vector<std::string> requests;
        for (const std::string& line : m_lines) {
            if (const size_t at = line.find(" request "); at != std::string::npos) {
                requests.push_back(line.substr(at + 9));
            }
        }
        return requests;
    }
    // Every line but the "at" and "ok" lines.
    const std::vector<std::string>& Lines() {
        ReadLines();
        return m_lines;
    }

    // What the unit's last "at" line counted, and its last "ok" line.
    uint64_t UnitReceived() const { return m_unitReceived; }
    uint64_t UnitSent() const { return m_unitSent; }
    const std::string& LastOk() const { return m_lastOk; }

private:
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

    std::function<void()> m_whileWaiting;
    pid_t m_pid = 0;
    int m_toUnit = -1;
    int m_fromUnit = -1;
    int m_port = 0;
    uint64_t m_unitReceived = 0;
    uint64_t m_unitSent = 0;
    std::string m_lastOk;
    std::string m_pending;
    std::vector<std::string> m_lines;
};

} // namespace unitprocess
