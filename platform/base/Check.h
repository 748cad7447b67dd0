#pragma once
// MOR_CHECK guards our own invariants: a broken one is a bug, so it is reported with the
// condition, file and line, and the caller recovers with the given action (return, continue,
// a fallback value). One bad record never brings down an operator's console.

#include <functional>
#include <string_view>

namespace mor {

using CheckHandler =
    std::function<void(std::string_view condition, std::string_view file, int line)>;

// Replaces the reporter (the default writes to stderr); returns the previous one.
CheckHandler SetCheckHandler(CheckHandler handler);
void ReportFailedCheck(std::string_view condition, std::string_view file, int line);

} // namespace mor

#define MOR_CHECK(cond, action)                                                                    \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            ::mor::ReportFailedCheck(#cond, __FILE__, __LINE__);                                   \
            action;                                                                                \
        }                                                                                          \
    } while (0)
