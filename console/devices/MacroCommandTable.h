#pragma once
// Function number (0-159) to command character, as macros, alarm actions and auxiliary
// buttons name switcher functions. A function without a command holds a blank. Read
// backwards it gives the function of a command character; a character no function has, and
// the blank, give function 0.

#include <array>

namespace mor::devices {

inline constexpr int MacroFunctionCount = 160;

const std::array<char, MacroFunctionCount>& MacroCommandTable();

// The command character of a function; a blank for a function without one or outside 0-159.
char MacroCommandLetter(int function);
// The first function whose command character is `letter`; 0 when none has it.
int MacroFunctionOf(char letter);

} // namespace mor::devices
