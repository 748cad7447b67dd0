#pragma once
// One row of the control's generic entries Custom and CustomWithString. Each folder of the
// control gives its rows in its own <Topic>_Commands.cpp; the facade's command table finds them.
// The commands that act by what is open (1, 122, 123, 127) have one row each in the control,
// which runs the handler the source registered (SourceCommands.h).

#include "platform/base/Result.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace mor::readerctl {

class ControlContext;

enum class CommandEntry : uint8_t {
    None = 0,
    Custom = 1,           // Command, param1, param2
    CustomWithString = 2, // and a string
};

// The branch of a command that acts by source, by what is open and whether a unit is linked.
enum class SourceBranch : uint8_t {
    Any = 0,   // a row for every source
    LocalFile, // a raw file or clip, not linked
    Unit,      // a linked unit, or its disk
    Database,  // a database, or another source, not linked
};

struct CommandCall {
    int16_t command = 0;
    int32_t param1 = 0;
    int32_t param2 = 0;
    std::string_view str;
    // The caller's text, for a row that gives one back (CustomWithString takes it by
    // reference); null when the caller has none.
    std::string* strBack = nullptr;
};

// A row's work: its result, or why it failed (the table logs it and answers 0).
using CommandAction = std::function<Result<int32_t>(ControlContext&, const CommandCall&)>;

struct CommandRow {
    CommandEntry entry = CommandEntry::None;
    int16_t command = 0;
    SourceBranch branch = SourceBranch::Any;
    CommandAction act;
};

using CommandRows = std::vector<CommandRow>;

// The rows of core: the data folder, the settings and the text provider.
CommandRows CoreCommands();

} // namespace mor::readerctl
