#pragma once
// Text files read line by line as the kit reads them: a line ends at a carriage return or at a
// carriage return and line feed; a line feed alone stays part of the line.

#include "platform/vb/VbError.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mor::vb {

// The lines of a text; an empty text has none, and a last line without an end still counts.
std::vector<std::string> SplitLines(std::string_view text);

// The lines of a file; error 53 when it does not exist, 75 when it cannot be read.
VbValue<std::vector<std::string>> ReadLines(const std::filesystem::path& file);

} // namespace mor::vb
