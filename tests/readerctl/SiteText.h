#pragma once
// The site texts of tests/readerctl/site-texts as the alarm database writes them: the file's
// lines joined by CR LF, no line break after the last one.

#include <fstream>
#include <sstream>
#include <string>

namespace mor::readerctl::test {

inline std::string SiteText(const std::string& folder, const std::string& name) {
    std::ifstream in(folder + "/" + name);
    std::string text, line;
    bool first = true;
    while (std::getline(in, line)) {
        text += (first ? "" : "\r\n") + line;
        first = false;
    }
    return in.eof() && !first ? text : "(no site text " + name + ")";
}

} // namespace mor::readerctl::test
