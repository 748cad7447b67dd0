/*
 * Loads a whole file and cuts it into lines at carriage returns, telling a missing file from an
 * unreadable one.
 */
#include "platform/vb/VbTextFile.h"

#include "platform/win/FileIo.h"

namespace mor::vb {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // An end of line at the very end adds no empty line: "a\r\nb\nc\r" gives "a" and "b\nc", while
    // "\r\r" gives two empty lines.
    while (start < text.size()) {
        size_t cr = text.find('\r', start);
        if (cr == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, cr - start));
        start = cr + 1;
        if (start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
    return lines;
}

VbValue<std::vector<std::string>> ReadLines(const std::filesystem::path& file) {
    auto bytes = win::ReadFileIfExists(file);
    if (!bytes.ok()) {
        return VbValue<std::vector<std::string>>::Fail(vbErrPathFileAccess);
    }
    if (!bytes.value()) {
        return VbValue<std::vector<std::string>>::Fail(vbErrFileNotFound);
    }
    return VbValue<std::vector<std::string>>::Of(SplitLines(*bytes.value()));
}

} // namespace mor::vb
