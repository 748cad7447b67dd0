#pragma once
// Macros: a name, one TAB, then 7-character commands back to back. Sending one queues its
// commands in order; with a "macrodelay" of d above 0 each command is followed by d - 1
// filler commands, which space them out for the unit. With d = 0 the commands go as one
// entry, written in one piece.
//
// The text comes from the data file, so it is checked: only whole commands that end in '~'
// are sent. A group that does not (a damaged text) is logged and skipped instead of being
// written, where it would put the unit's command framing out of step; a remainder shorter
// than a command is never sent.

#include "console/devices/SendQueue.h"

#include <string>
#include <string_view>
#include <vector>

namespace mor::devices {

// Queues the commands of `macroText`; returns how many macro commands were queued (fillers
// not counted). A text without a TAB, or with fewer than 7 characters after it, sends
// nothing.
int SendMacro(SendQueue& queue, std::string_view macroText, int macroDelay);

// The macro a reference word names: word w is macro w - 512, used only for a macro number
// from 1 to the list's size - 1; nullptr otherwise.
const std::string* MacroForReference(const std::vector<std::string>& macros, int word);

} // namespace mor::devices
