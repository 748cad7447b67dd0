#pragma once
// A program of the build started in the background with its standard output and error in a
// file and nothing on its input (/dev/null), as a script would start a server; killed when the
// test lets it go without waiting.

#include "support/ProgramRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace programrunner {

class BackgroundProgram {
public:
    // `words`: the program and its arguments; `env` adds to the test's own environment (an
    // entry there takes the place of the test's own of the same name); `folder`, when given, is
    // its working folder.
    BackgroundProgram(std::vector<std::string> words, const std::filesystem::path& output,
                      const std::vector<std::string>& env = {},
                      const std::filesystem::path& folder = {}) {
        std::vector<char*> argv = PointersTo(words);
        std::vector<std::string> environment = EnvironmentWith(env);
        std::vector<char*> envp = PointersTo(environment);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (!folder.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        }
        if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            m_pid = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BackgroundProgram() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            Wait();
        }
    }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool Started() const { return m_pid > 0; }
    // Whether it still runs (it has not ended by itself).
    bool Running() {
        int status = 0;
        if (m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = 0;
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return m_pid > 0;
    }
    // Sends `signal` and waits up to `bound` for the end; its exit code, -1 when it did not exit
    // by itself (or was killed after the bound).
    int Stop(int signal, std::chrono::seconds bound = std::chrono::seconds(30)) {
        if (!Running()) {
            return m_exitCode;
        }
        ::kill(m_pid, signal);
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (Running()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                Wait();
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_exitCode;
    }
    // Its exit code once it ends; -1 when it did not exit by itself.
    int Wait() {
        if (m_pid <= 0) {
            return m_exitCode;
        }
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = 0;
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_exitCode;
    }

private:
    pid_t m_pid = 0;
    int m_exitCode = -1;
};

} // namespace programrunner
