#pragma once
// The scramble of a unit's password as list files carry it: a two-digit multiplier m, then two
// upper-case hexadecimal digits per character, its code plus its position (from 1) times m.
// It hides nothing from anyone who has the file; the settings store seals passwords instead.

#include <string>
#include <string_view>

namespace mor::readerctl {

// The multiplier is drawn from 10 to 49, so that every character a password may hold (the
// digits) takes exactly two digits. A password of more than 5 characters gives "".
std::string ScramblePassword(std::string_view password);
// "" for a text that is not 8 or 10 characters of the scramble's form.
std::string UnscramblePassword(std::string_view stored);

} // namespace mor::readerctl
