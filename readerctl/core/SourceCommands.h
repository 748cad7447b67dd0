#pragma once
// The commands that act by what is open: Custom 1 (a block of the disk table), 122 (a time),
// 123 (a position) and 127 (a search). Each has one row in the control's table; the row picks
// the source by its own rule and calls the handler that source registered here. A source adds
// its handlers with one call of Add (its own SourceHandlers(), beside its rows of Custom), so a
// new source or a new handler touches nothing else.

#include "readerctl/core/CommandRow.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mor::readerctl {

enum class CommandSource : uint8_t {
    None = 0, // nothing open
    Unit,     // a linked unit, or the disk map of one
    RawFile,  // a raw recorded file
    Clip,     // a clip with its header file
    Database, // a recording database, or whatever else is open while not linked
};

const char* NameOf(CommandSource source);

// The by-source command numbers of Custom.
inline constexpr int16_t kGoToBlockCommand = 1;
inline constexpr int16_t kGoToTimeCommand = 122;
inline constexpr int16_t kGoToPositionCommand = 123;
inline constexpr int16_t kSearchCommand = 127;

// One source's work for one by-source command.
struct SourceHandler {
    int16_t command = 0;
    CommandSource source = CommandSource::None;
    CommandAction act;
};
using SourceHandlers = std::vector<SourceHandler>;

class SourceCommandHandlers {
public:
    // A command and source given twice keeps the first and fails the self-check, as does a
    // handler without its work or its source.
    void Add(SourceHandlers handlers);
    const std::vector<std::string>& SelfCheck() const { return m_findings; }

    // The handler of a command for a source; none when that source registered none.
    const CommandAction* Find(int16_t command, CommandSource source) const;
    // Runs it. A source without a handler answers 0: nothing open changes nothing silently;
    // a source whose handler has not been registered yet is logged.
    Result<int32_t> Run(ControlContext& control, const CommandCall& call,
                        CommandSource source) const;

private:
    std::map<std::pair<int16_t, CommandSource>, CommandAction> m_handlers;
    std::vector<std::string> m_findings;
};

} // namespace mor::readerctl
