#pragma once
// One line of the console's log file, written by constructing a short-lived object:
//
//   CLogEntry("Serial Deleted");                         // stamp, text
//   CLogEntry("Capture File Name", name);                // stamp, text, blank, second text
//   CLogEntry("OnIdle, Real Number%u", count);           // stamp, text with the number for %u
//   CLogEntry("DoBlink, invalidating view, pView = ", n); // no %u: stamp, text, blank, number
//
// The constructor writes the line (LogFile.h) before it returns; the destructor writes
// nothing. Only the first "%u" of a text is replaced; any other '%' is written as it stands.

#include <string>
#include <string_view>

class CLogEntry {
public:
    explicit CLogEntry(std::string_view text);
    CLogEntry(std::string_view text, std::string_view text2);
    CLogEntry(std::string_view text, unsigned number);
    ~CLogEntry() = default;

    // A failure the operator's records depend on ("text text2"): written whether or not the
    // long log is on.
    static void Failure(std::string_view text, std::string_view text2);

    CLogEntry(const CLogEntry&) = delete;
    CLogEntry& operator=(const CLogEntry&) = delete;

private:
    enum class Form {
        None,
        Text,
        TwoTexts,
        TextAndNumber,
    };
    void WriteEntry(Form form);

    std::string m_strText;
    std::string m_strText2;
    unsigned m_nNumber = 0;
};
