#pragma once
// Text at the layer's interface is CP1252, one byte a character; in the file it is UTF-8.
// Every byte maps to one code point, the five unassigned ones to the C1 controls of the same
// value, so the round trip is lossless.

#include <string>
#include <string_view>

namespace dao {

std::string Cp1252ToUtf8(std::string_view text);
// Code points outside CP1252 (a file edited by another program) become '?'.
std::string Utf8ToCp1252(std::string_view text);

} // namespace dao
