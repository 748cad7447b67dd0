#pragma once
// The mobile units' actions file: plain text, one action a line, no header. Written with each
// line ended by carriage return and line feed; read as the kit reads text, a line ending at a
// carriage return with or without a line feed after it, so that the settings window and the
// call list see the same actions in any file.

#include "platform/base/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace mor::readerctl {

// The actions a file's bytes hold, in file order; empty lines too, and a last line without an
// end. An action never holds a carriage return.
std::vector<std::string> ParseActions(std::string_view text);

// The file's bytes for `actions`, first to last.
std::string ActionsFileText(const std::vector<std::string>& actions);

// The actions of the file named (as the settings hold it: a Windows path or a native one). No
// actions when the name is empty or cannot be mapped, or names no file; an error when the file
// is there and cannot be read. The file is only read.
Result<std::vector<std::string>> ReadActionsFile(const std::string& name);

} // namespace mor::readerctl
