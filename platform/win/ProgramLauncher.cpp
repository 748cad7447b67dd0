/*
 * Starts programs through one replaceable function object. StartProgram and OpenInViewer both go
 * through Starter(), which spawns a real process unless a ScopedProgramStarter has swapped in
 * another function for its lifetime. Success of a spawn means only that the process was created;
 * its exit status is discarded.
 */
#include "ProgramLauncher.h"

#include "SysCalls.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace mor::win {

namespace {

// The desktop's "open with the default program".
constexpr const char* kDesktopViewer = "xdg-open";

Result<void> SpawnDetached(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        // These pointers lead into the strings of words, which must not change or go before the
        // spawn returns.
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so errno is not consulted.
    const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        return MakeError("cannot start " + program + ": " + ErrnoText(error));
    }
    // The program runs on its own; its end is collected so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return Ok();
}

ProgramStarter& Starter() {
    static ProgramStarter starter = SpawnDetached;
    return starter;
}

} // namespace

Result<void> StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) {
        return MakeError("no program to start");
    }
    return Starter()(program, arguments);
}

Result<void> OpenInViewer(const std::filesystem::path& file) {
    return StartProgram(kDesktopViewer, {file.string()});
}

ScopedProgramStarter::ScopedProgramStarter(ProgramStarter starter)
    : m_previous(std::move(Starter())) {
    Starter() = std::move(starter);
}

ScopedProgramStarter::~ScopedProgramStarter() {
    // Nested scopes must end innermost first, each putting back what it found.
    Starter() = std::move(m_previous);
}

} // namespace mor::win
