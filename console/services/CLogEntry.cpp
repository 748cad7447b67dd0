/*
 * Writes a log line as a side effect of constructing a CLogEntry. The constructors store their
 * parts and call WriteEntry, which writes nothing unless the long log is on. Failure skips that
 * switch and writes through WriteLineAlways. Both paths build and write the line while holding
 * LogFile's lock, so the stamps of these lines follow the order in which they are written.
 */
#include "CLogEntry.h"

#include "LogFile.h"

namespace {

// The stamp, the text, a blank and the second text.
std::string TwoTextLine(std::string_view text, std::string_view text2) {
    std::string line = LogFile::Stamp();
    line += text;
    line += ' ';
    line += text2;
    return line;
}

} // namespace

CLogEntry::CLogEntry(std::string_view text) : m_strText(text) {
    WriteEntry(Form::Text);
}

CLogEntry::CLogEntry(std::string_view text, std::string_view text2)
    : m_strText(text), m_strText2(text2) {
    WriteEntry(Form::TwoTexts);
}

CLogEntry::CLogEntry(std::string_view text, unsigned number) : m_strText(text), m_nNumber(number) {
    WriteEntry(Form::TextAndNumber);
}

void CLogEntry::WriteEntry(Form form) {
    // The switch is read before the lock: a line begun while it changes is written whole or
    // not at all.
    if (!LogFile::LongLogOn()) {
        return;
    }
    mor::win::CSingleLock guard(LogFile::Lock());
    if (form == Form::TwoTexts) {
        LogFile::WriteLine(TwoTextLine(m_strText, m_strText2));
        return;
    }
    std::string line = LogFile::Stamp();
    switch (form) {
    case Form::TextAndNumber: {
        const std::string number = std::to_string(m_nNumber);
        // Only the first "%u" is replaced, and the text is never used as a format string, so other
        // percent signs stay as they are. With 5, "Port %u open" becomes "Port 5 open" and plain
        // "Port" becomes "Port 5".
        const size_t code = m_strText.find("%u");
        if (code == std::string::npos) {
            line += m_strText;
            line += ' ';
            line += number;
        } else {
            line.append(m_strText, 0, code);
            line += number;
            line.append(m_strText, code + 2);
        }
        break;
    }
    case Form::TwoTexts:
    case Form::Text:
    case Form::None:
        line += m_strText;
        break;
    }
    LogFile::WriteLine(line);
}

void CLogEntry::Failure(std::string_view text, std::string_view text2) {
    mor::win::CSingleLock guard(LogFile::Lock());
    LogFile::WriteLineAlways(TwoTextLine(text, text2));
}
