#pragma once
// The one formatter for the system's printf-style format strings ("%u", "%-15.13s") and its
// time stamps ("%b %d %H:%M:%S ", always in the C locale).

#include <cstdarg>
#include <ctime>
#include <string>
#include <string_view>

namespace mor {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args);

// strftime in the C locale, whatever the process locale is.
std::string FormatTime(const char* format, const std::tm& time);

// The value of a hex digit in either case, or -1.
int HexDigitValue(char c);

// Case-insensitive comparison of single-byte text, as Windows compares names.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Text in double quotes with \" \\ \t and \xHH for the other control bytes and bytes from
// 0x7F on, so that any single-byte text is one printable line.
std::string QuoteText(std::string_view text);
// The same for the system's text on its way to a terminal (Cp1252ToUtf8): only control
// characters are escaped (Cp1252IsControl), every character 1252 prints stays as it is.
std::string QuoteCp1252Text(std::string_view cp1252);
std::string ToLowerAscii(std::string_view text);
// The text without the blanks and tabs around it.
std::string_view TrimBlanks(std::string_view text);
// The text without the spaces around it (tabs stay).
std::string TrimSpaces(std::string_view text);

} // namespace mor
