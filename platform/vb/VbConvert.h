#pragma once
// The kit's checked conversions: text and floating values into Integer (16-bit), Long (32-bit)
// and Byte. Fractions round to the nearest integer, halves to the even one; a value that does
// not fit gives error 6 (Overflow), a text that is no number error 13 (Type mismatch). Numbers
// are read with fixed rules, whatever the machine's locale: "." is the decimal point.

#include "platform/vb/VbError.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace mor::vb {

// Rounds halves to the even neighbour: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
double RoundHalfEven(double value);

// A decimal number with optional spaces around it, an optional sign, digits with an optional
// fraction ("12", " -3.75 ", ".5"); nothing else.
std::optional<double> ParseNumber(std::string_view text);

VbValue<int16_t> CInt(double value);
VbValue<int32_t> CLng(double value);
VbValue<uint8_t> CByte(double value);
VbValue<int16_t> CInt(std::string_view text);
VbValue<int32_t> CLng(std::string_view text);
VbValue<uint8_t> CByte(std::string_view text);

} // namespace mor::vb
