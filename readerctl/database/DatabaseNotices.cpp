/*
 * Passes messages and log lines to the callback when one is set, otherwise to the library's own
 * box or log.
 */
#include "readerctl/database/DatabaseNotices.h"

#include "platform/dao/DaoErrors.h"
#include "platform/vb/VbPrompts.h"

namespace mor::readerctl {

void DatabaseNotices::Message(const std::string& text, unsigned style, const std::string& title) {
    if (m_prompt) {
        m_prompt(text, style, title);
    } else {
        vb::MsgBox(text, style, title);
    }
}

void DatabaseNotices::LogLine(const std::string& line) {
    if (m_log) {
        m_log(line);
    } else {
        dao::Log(line);
    }
}

void DatabaseNotices::LogOncePerFile(const std::string& line) {
    // insert gives false for a line already in the set, so a repeat is dropped.
    if (m_logged.insert(line).second) {
        LogLine(line);
    }
}

} // namespace mor::readerctl
