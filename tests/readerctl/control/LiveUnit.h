#pragma once
// tools/recorder-unit as a process of its own for the tests that drive the control through the
// control host: it listens on a port of its own, answers no discovery question, and logs what it
// is asked; the test ends it with SIGTERM. RECORDER_UNIT_PATH names the program; another unit
// program (tools/mobile-unit) may stand in its place.

#include "support/ProgramRunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace readerctltest {

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// tools/recorder-unit serving a recording live, on a port of its own; it ends (SIGTERM) when the
// test lets it go.
class LiveUnit {
public:
    // Discovery off: a unit of a test answers no question of the machine's.
    LiveUnit(const std::filesystem::path& folder, const std::vector<std::string>& options)
        : LiveUnit(folder, RECORDER_UNIT_PATH, [&] {
              std::vector<std::string> all{"--no-discovery"};
              all.insert(all.end(), options.begin(), options.end());
              return all;
          }()) {}
    LiveUnit(const std::filesystem::path& folder, const std::string& program,
             const std::vector<std::string>& options)
        : m_log(folder / "unit.log") {
        std::vector<std::string> words{program, "--listen", "127.0.0.1:0"};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> argv = programrunner::PointersTo(words);
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe for the unit";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            m_pid = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        m_input = in[1];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_pid > 0 && m_port == 0 && std::chrono::steady_clock::now() < deadline) {
            std::istringstream log(ReadAll(m_log));
            std::string word;
            if (log >> word && word == "listening") {
                log >> m_port;
            }
        }
        EXPECT_NE(m_port, 0) << "the unit did not listen:\n" << ReadAll(m_log);
    }
    ~LiveUnit() {
        ::close(m_input);
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    int Port() const { return m_port; }
    // The unit dies at once, as at a power failure: the system closes its connection.
    void Kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = 0;
        }
    }
    // A line to the unit's standard input ("close": the unit ends the connection).
    void Command(const std::string& line) {
        const std::string text = line + "\n";
        EXPECT_EQ(::write(m_input, text.data(), text.size()), ssize_t(text.size()));
    }
    std::string Log() const { return ReadAll(m_log); }

private:
    std::filesystem::path m_log;
    pid_t m_pid = 0;
    int m_input = -1;
    int m_port = 0;
};

} // namespace readerctltest
