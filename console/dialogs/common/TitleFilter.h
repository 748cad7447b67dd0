#pragma once
// The title a camera shows on the monitors, made from its description: the monitors' character
// generator knows only blanks, ",-./0-9:;<", ">", "?" and the letters, so every other
// character (any above 127 too) becomes "Z", and it shows at most 13 characters.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kMaxTitleLength = 13;

// Whether the monitors' character generator shows `c`.
bool IsTitleCharacter(unsigned char c);
// The first min(length, 13) characters of `text`, filtered.
std::string TitleFilter(std::string_view text, size_t length = kMaxTitleLength);
// What a title edit keeps of typed `text`: the characters above, any other removed.
std::string TitleCharacters(std::string_view text);
