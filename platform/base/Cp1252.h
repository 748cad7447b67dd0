#pragma once
// The system's text is code page 1252, one byte a character, in every std::string. Unicode
// stands only at the edges (Qt, a container's strings, the SQLite files, a terminal), and each
// edge converts here. Every byte maps to one code point, the five bytes 1252 leaves unassigned
// (81 8D 8F 90 9D) to the C1 controls of the same value, so 1252 -> Unicode -> 1252 keeps every
// byte. A character 1252 cannot hold is refused by name, never turned into "?".

#include "platform/base/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mor {

char32_t Cp1252CodePoint(uint8_t byte);
// The byte for a code point, or none when 1252 cannot hold it.
std::optional<uint8_t> Cp1252Byte(char32_t codePoint);

std::string Cp1252ToUtf8(std::string_view cp1252);

// A control character: below 0x20, DEL, or one of the five bytes 1252 leaves unassigned (they
// map to the C1 controls).
bool Cp1252IsControl(uint8_t byte);

// How a refusal names a character: "The character "Ω" (U+03A9)".
std::string NameOfCharacter(char32_t codePoint);

// UTF-8 to 1252. A character beyond 1252 is an error naming it ("The character "Ω" (U+03A9)
// cannot be stored in code page 1252"); malformed UTF-8 is an error too. A letter followed by a
// combining mark reads as the composed letter when 1252 holds it ("e" U+0301 is "é").
Result<std::string> Utf8ToCp1252(std::string_view utf8);

// Whether `bytes` are well-formed UTF-8 (no overlong form, no surrogate).
bool IsValidUtf8(std::string_view bytes);

// For text from a file another program wrote: a character beyond 1252 or a malformed sequence
// becomes '?', so one bad character does not lose the row.
std::string Utf8ToCp1252Lossy(std::string_view utf8);

// For bytes that are UTF-8 by convention but may come from an earlier build that kept 1252 as
// it is (a file's name, a line of a text file): bytes that are UTF-8 of text 1252 holds are
// read as UTF-8; any other bytes as 1252, those that read as UTF-8 beyond 1252 too (an earlier
// build's "Î©" is the bytes of "Ω": only the 1252 reading is text this system wrote). Never an
// error.
Result<std::string> Utf8OrCp1252ToCp1252(std::string_view bytes);
// The same for naming such bytes in a message: a character beyond 1252 is written as its code
// point, "<U+03A9>", which no Windows name can hold ('<' and '>' are refused in names), so the
// text still names the one file it is about.
std::string Utf8OrCp1252ToCp1252Escaped(std::string_view bytes);

// Upper case as Windows gives it to a 1252 character: a-z, à-þ but ÷, and š œ ž ÿ.
uint8_t Cp1252UpperCase(uint8_t byte);
// Whether two texts are the same without regard to case, as Windows compares names.
bool EqualsNoCaseCp1252(std::string_view a, std::string_view b);

} // namespace mor
