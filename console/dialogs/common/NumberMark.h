#pragma once
// The numbered lines of the site setup lists: a number, and for a number that is set up a
// "*" placed so that the marks line up under numbers of one to three digits ("7  *",
// "42 *", "311*").

#include <string>
#include <string_view>

std::string NumberWithMark(unsigned number, bool marked);
// The same with a mark of its own ("12 Acc.", "105* Fixed"); an empty mark adds nothing.
std::string NumberWithMarkText(unsigned number, std::string_view mark);

// A camera line of the site setup lists: the number padded to five characters, then the
// camera's title, or "*" when it has none ("7    Lobby", "105  *").
std::string NumberWithTitle(unsigned number, const std::string& title);
