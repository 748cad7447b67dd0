#pragma once
// The control's table of generic commands: the rows every folder gives for Custom and
// CustomWithString, found by entry, number and, for a command that acts by source, the branch
// of what is open. An unknown command answers 0; a row that fails is logged and skipped, never
// raised to the container.

#include "readerctl/core/CommandRow.h"
#include "readerctl/core/OwnedState.h"

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace mor::readerctl {

// The branch that a by-source command takes now.
SourceBranch CurrentSourceBranch(const SourceState& source, const LinkOptions& link);

class CommandTable {
public:
    // Adds rows. A number given twice (or a branch twice, or a branch beside a row for every
    // source) keeps the first row and fails the self-check.
    void Add(CommandRows rows);
    // What is wrong with the table; empty when it is sound.
    const std::vector<std::string>& SelfCheck() const { return m_findings; }
    // The row a call runs with this branch; none when no row answers it.
    const CommandRow* Find(CommandEntry entry, int16_t command, SourceBranch branch) const;
    // Runs the call's row: its result, or 0 for an unknown command and for a row that failed.
    int32_t Run(ControlContext& control, CommandEntry entry, const CommandCall& call,
                SourceBranch branch) const;

private:
    using Key = std::tuple<CommandEntry, int16_t, SourceBranch>;
    std::map<Key, CommandRow> m_rows;
    std::vector<std::string> m_findings;
};

} // namespace mor::readerctl
