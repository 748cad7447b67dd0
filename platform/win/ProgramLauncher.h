#pragma once
// Starting another program, as the shell's "run" did: always with an argument vector, never
// through a shell, so no word of a path or setting is ever read as a command. The program runs
// on by itself; the caller does not wait for it.

#include "platform/base/Result.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mor::win {

// Starts `program` with `arguments` (argv[1] on). A name without a slash is looked for on the
// search path. Fails with the system's text when it cannot be started.
Result<void> StartProgram(const std::string& program, const std::vector<std::string>& arguments);
// Opens a file in the desktop's viewer for its kind.
Result<void> OpenInViewer(const std::filesystem::path& file);

// For tests: what would be started goes to `starter` instead, for the scope's life.
using ProgramStarter =
    std::function<Result<void>(const std::string& program, const std::vector<std::string>& args)>;
class ScopedProgramStarter {
public:
    explicit ScopedProgramStarter(ProgramStarter starter);
    ~ScopedProgramStarter();
    ScopedProgramStarter(const ScopedProgramStarter&) = delete;
    ScopedProgramStarter& operator=(const ScopedProgramStarter&) = delete;

private:
    ProgramStarter m_previous;
};

} // namespace mor::win
