#pragma once
// Warnings about outside trouble that the program survives (a damaged settings file, an
// unreadable folder): reported once through one hook so that a test can collect them and the
// console can route them to its log. The default writes to stderr, in UTF-8.

#include <functional>
#include <string_view>

namespace mor::win {

using WarningHandler = std::function<void(std::string_view text)>;

// Replaces the reporter; returns the previous one (empty means the stderr default).
WarningHandler SetWarningHandler(WarningHandler handler);
void ReportWarning(std::string_view text);

// Installs a handler for one scope and puts the previous one back.
class ScopedWarningHandler {
public:
    explicit ScopedWarningHandler(WarningHandler handler)
        : m_previous(SetWarningHandler(std::move(handler))) {}
    ~ScopedWarningHandler() { SetWarningHandler(std::move(m_previous)); }
    ScopedWarningHandler(const ScopedWarningHandler&) = delete;
    ScopedWarningHandler& operator=(const ScopedWarningHandler&) = delete;

private:
    WarningHandler m_previous;
};

} // namespace mor::win
