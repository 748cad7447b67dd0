#pragma once
// A macro as stored ("name", TAB, 7-character commands back to back) and as the macro dialog
// lists it: one line per step, "address\tfunction\tparameter index" in decimal, the
// parameter index being the position in the parameter combo (0 "None", k the value k - 1).
//
// A command whose character no function has is kept as it is: its line's function field is
// "?" and the character, and it builds back unchanged, so looking at a macro never alters it.

#include "platform/base/Result.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

class CStringArray;

namespace mor::dialogs {

inline constexpr int MaxMacroSteps = 32;
inline constexpr int MaxMacroNumber = 999;
inline constexpr size_t MaxMacroNameLength = 100; // combo entries are "%u %s" in 128

struct MacroListing {
    std::string name;
    std::vector<std::string> lines;
};

// The name (the text before the first TAB; a text without a TAB gives no name and no steps) and
// the list lines of the whole 7-character command groups after it.
MacroListing LoadMacroIntoList(std::string_view macroText);

// The stored text of `name` and `lines`; a result shorter than 3 characters is empty. A name
// holding a TAB would send its tail as commands and is refused, as is a line that is not
// three fields of numbers that fit.
Result<std::string> BuildMacroText(std::string_view name, std::span<const std::string> lines);

// The line of an added step.
std::string MacroStepLine(int address, int function, int parameterIndex);

// The name of stored macro `number` (empty when none is stored).
std::string StoredMacroName(const CStringArray& macros, int number);

// Stores `text` as macro `number` (1-999): the array grows as needed, and an empty text for
// the last element shortens it.
void StoreMacro(CStringArray& macros, int number, const std::string& text);

} // namespace mor::dialogs
