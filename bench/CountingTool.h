#pragma once
// Runs a counting tool such as grep -c with an argument list (never a shell) and reads the
// number it prints: the yardstick a benchmark sets beside its own pass over the same file.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace benchtool {

// The number the tool printed and its time in `seconds` (its CPU time, user and system, in
// *cpuSeconds when asked); -1 when it cannot run or fails.
inline long RunCountingTool(std::vector<std::string> args, double& seconds,
                            double* cpuSeconds = nullptr) {
    int fds[2];
    if (args.empty() || ::pipe(fds) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string output;
    char chunk[64];
    ssize_t got = 0;
    while (rc == 0 && (got = ::read(fds[0], chunk, sizeof chunk)) > 0) {
        output.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    if (rc != 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) > 1) {
        return -1;
    }
    if (cpuSeconds != nullptr) {
        const auto toSeconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec * 1e-6; };
        *cpuSeconds = toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return std::strtol(output.c_str(), nullptr, 10);
}

} // namespace benchtool
