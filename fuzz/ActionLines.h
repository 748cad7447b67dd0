#pragma once
// What a reader of the actions file promises about the actions it gives for a file's bytes:
// they are the file's lines, in order, each without its end, nothing dropped or made up. A line
// ends at a carriage return and a line feed right behind it belongs to that end; a last line
// without an end counts, and the end of the file after a line end begins no line.

#include "fuzz/FuzzChecks.h"

#include <string>
#include <string_view>
#include <vector>

namespace fuzzcheck {

inline void RequireLinesOf(std::string_view text, const std::vector<std::string>& actions) {
    size_t at = 0;
    for (size_t i = 0; i < actions.size(); ++i) {
        const std::string& action = actions[i];
        Require(at < text.size(), "an action past the end of the file");
        Require(action.find('\r') == std::string::npos, "an action holds a line end");
        Require(text.substr(at, action.size()) == action, "an action is not the file's line");
        at += action.size();
        if (at == text.size()) {
            Require(i + 1 == actions.size(), "an action past the end of the file");
            break;
        }
        Require(text[at] == '\r', "an action stops before its line ends");
        ++at;
        if (at < text.size() && text[at] == '\n') {
            ++at;
        }
    }
    Require(at == text.size(), "the file goes on past the last action");
}

} // namespace fuzzcheck
