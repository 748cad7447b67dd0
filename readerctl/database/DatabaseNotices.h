#pragma once
// Where a database class's message boxes and log lines go: the form kit's MsgBox and the
// database layer's log, unless a caller (a test) sets its own.

#include <functional>
#include <set>
#include <string>

namespace mor::readerctl {

class DatabaseNotices {
public:
    // A message box: text, buttons and icon, title.
    using Prompt =
        std::function<void(const std::string& text, unsigned style, const std::string& title)>;

    void SetPrompt(Prompt prompt) { m_prompt = std::move(prompt); }
    void SetLog(std::function<void(const std::string&)> log) { m_log = std::move(log); }

protected:
    void Message(const std::string& text, unsigned style = 0, const std::string& title = {});
    void LogLine(const std::string& line);
    // A line told once while a file is open, however often play passes its row again.
    void LogOncePerFile(const std::string& line);
    // A file was opened: its lines are told again.
    void ForgetLoggedLines() { m_logged.clear(); }

private:
    std::set<std::string> m_logged;
    Prompt m_prompt;
    std::function<void(const std::string&)> m_log;
};

} // namespace mor::readerctl
