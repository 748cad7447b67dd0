#pragma once
// A terminal reads UTF-8 and the system's text is code page 1252: every line of that text a
// program prints (a warning, a prompt told on the terminal, a control's log, a tool's message)
// goes out through here, converted by the one conversion (Cp1252.h).

#include <cstdio>
#include <string_view>

namespace mor {

// Writes `utf8` as it is (the program's name, a word of its command line, a native path),
// then `cp1252` in UTF-8 and a line end, and flushes the stream.
void PrintLine(std::FILE* stream, std::string_view utf8, std::string_view cp1252);

} // namespace mor
