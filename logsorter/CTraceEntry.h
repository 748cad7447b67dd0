#pragma once
// A stamped trace line: constructing one appends "<full month> <day> <time> <text>\n" to the file
// named by the profile's [datafile] "fullogfile" (the console's live log by default). The line
// goes out in one append write, so it never overwrites a line the console wrote meanwhile.

#include "platform/afx/Wnd.h"

#include <ctime>
#include <string>

namespace mor::logsorter {

inline constexpr const char* kTraceOpenFailedMessage = "Unable to open FTRACE log!";
inline constexpr const char* kDefaultTraceFile = "c:\\korvan32\\logfile.txt";

class CTraceEntry : public CWnd {
public:
    explicit CTraceEntry(std::string text);

    // The trace line of `text` at local time `now`: at most 1023 characters.
    static std::string FormatLine(const std::string& text, const std::tm& now);

private:
    std::string m_strText;
};

} // namespace mor::logsorter
