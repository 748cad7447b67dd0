#pragma once
// Runs a program of the build as a user would, with an argument list (never a shell): its
// standard output goes to a file, its standard error there too or away, and `env` adds to the
// test's own environment. Returns the exit code, -1 when it could not run or did not exit.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace programrunner {

enum class StandardError { None = 0, Discarded, WithOutput };

// The words as posix_spawn takes an argument or environment list: pointers into `words`, ended
// by a null pointer. The words must outlive the list.
inline std::vector<char*> PointersTo(std::vector<std::string>& words) {
    std::vector<char*> list;
    for (std::string& word : words) {
        list.push_back(word.data());
    }
    list.push_back(nullptr);
    return list;
}

// The test's environment with `env` in place of its own entries of the same names. Leaving both
// would not do: getenv takes the first of two, but a shell the last.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& env) {
    std::vector<std::string> environment(env);
    for (char** e = environ; *e; ++e) {
        const std::string_view entry = *e;
        const size_t equals = entry.find('=');
        const std::string_view name = entry.substr(0, equals + 1);
        if (equals == std::string_view::npos ||
            std::none_of(env.begin(), env.end(),
                         [&](const std::string& added) { return added.rfind(name, 0) == 0; })) {
            environment.emplace_back(entry);
        }
    }
    return environment;
}

inline int RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& output,
                      StandardError standardError = StandardError::WithOutput,
                      const std::vector<std::string>& env = {}) {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv = PointersTo(words);
    std::vector<std::string> environment = EnvironmentWith(env);
    std::vector<char*> envp = PointersTo(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (standardError == StandardError::WithOutput) {
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace programrunner
