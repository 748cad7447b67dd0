#pragma once
// A text a simulated unit takes from its command line (a title, a unit name, a vehicle id) is
// UTF-8, as a terminal gives it; on the wire a unit's text is code page 1252, a byte a
// character.

#include <optional>
#include <string>

namespace unitsim {

// The text as the unit sends it; none, with `error` naming the option and the character, when
// 1252 cannot hold it (or it is no UTF-8).
std::optional<std::string> WireText(const std::string& option, const std::string& utf8,
                                    std::string& error);

} // namespace unitsim
