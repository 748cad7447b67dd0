/*
 * Turns the text of a log into lines, and a line into a stamp, a still's name or a printed row.
 * ReadLines supplies the whole lines. StampOf checks the fixed columns at the front of a line, and
 * StillOf builds its path from the numbers StampOf returns instead of copying text out of the
 * line. PrintedLine and LoginLine only rearrange text for display. The functions share no state,
 * and StampOf, StillOf and LoginLine answer malformed text with an empty result.
 */
#include "console/dialogs/events/EventLines.h"

#include "console/document/UserFolders.h"
#include "platform/base/Format.h"
#include "platform/win/FileIo.h"
#include "platform/win/WinPath.h"

#include <cctype>
#include <system_error>

namespace EventLines {

namespace {

bool IsDigits(std::string_view text) {
    for (const char c : text) {
        // The cast is needed because isdigit is undefined for a negative char, which a byte above
        // 127 can be.
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return !text.empty();
}

// Two digits at `at`, or -1.
int TwoDigits(std::string_view text, size_t at) {
    // The length is tested first, so substr is never given a start past the end.
    if (at + 2 > text.size() || !IsDigits(text.substr(at, 2))) {
        return -1;
    }
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

} // namespace

std::vector<std::string> ReadLines(const std::filesystem::path& file, size_t limit,
                                   bool* overLimit) {
    if (overLimit) {
        *overLimit = false;
    }
    std::vector<std::string> lines;
    if (file.empty()) {
        return lines;
    }
    const auto bytes = mor::win::ReadFileIfExists(file);
    // A failed read and an absent file both end here, so the caller cannot tell them from an empty
    // log.
    if (!bytes || !bytes.value()) {
        return lines;
    }
    const std::string& text = *bytes.value();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view line(text.data() + start, end - start);
        // "\r\r\n" is a line end too, as a log copied twice between systems writes it.
        while (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        lines.emplace_back(line);
        // With a limit of 2, the third line is stored before reading stops, so the caller receives
        // three lines.
        if (limit > 0 && lines.size() > limit) {
            if (overLimit) {
                *overLimit = true;
            }
            break;
        }
    }
    return lines;
}

std::optional<Stamp> StampOf(std::string_view line) {
    // "MM/DD/YY  hh:mm:ss"
    if (line.size() < 18 || line[2] != '/' || line[5] != '/' || line[8] != ' ' || line[9] != ' ' ||
        line[12] != ':' || line[15] != ':' || TwoDigits(line, 6) < 0) {
        return std::nullopt;
    }
    const Stamp stamp{TwoDigits(line, 0), TwoDigits(line, 3), TwoDigits(line, 10),
                      TwoDigits(line, 13), TwoDigits(line, 16)};
    // The -1 that TwoDigits gives for a field without two digits is below each lower bound, so it
    // is rejected here too. The year is not kept, which is why its digits are tested above.
    const bool inRange = stamp.month >= 1 && stamp.month <= 12 && stamp.day >= 1 &&
                         stamp.day <= 31 && stamp.hour >= 0 && stamp.hour <= 23 &&
                         stamp.minute >= 0 && stamp.minute <= 59 && stamp.second >= 0 &&
                         stamp.second <= 59;
    return inRange ? std::optional<Stamp>(stamp) : std::nullopt;
}

std::string StillOf(std::string_view userFolder, std::string_view line,
                    std::string_view extension) {
    const std::optional<Stamp> stamp = StampOf(line);
    if (!stamp || line.find('\t') == std::string_view::npos ||
        !UserFolders::IsUserFolderName(userFolder)) {
        return {};
    }
    // For user folder "bob", the stamp "03/07/24  09:05:31" and ".tga" this gives
    // "bob\03\07090531.tga".
    return mor::ToLowerAscii(
        mor::Format("%.*s\\%02d\\%02d%02d%02d%02d%.*s", static_cast<int>(userFolder.size()),
                    userFolder.data(), stamp->month, stamp->day, stamp->hour, stamp->minute,
                    stamp->second, static_cast<int>(extension.size()), extension.data()));
}

std::string PrintedLine(std::string_view line) {
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
        return std::string(line);
    }
    // A TAB in column 0 needs its own case, as 0 - 1 would wrap round and copy the whole line. A
    // stamp with three blanks after it is 21 characters and keeps 20, so the description starts at
    // column 51 unless the kind is longer than 31, which is not cut.
    std::string printed(line.substr(0, tab == 0 ? 0 : tab - 1));
    const std::string_view rest = line.substr(tab + 1);
    const size_t second = rest.find('\t');
    std::string kind(rest.substr(0, second));
    if (kind.size() < 31) {
        kind.resize(31, ' ');
    }
    printed += kind;
    if (second != std::string_view::npos) {
        printed += rest.substr(second + 1);
    }
    return printed;
}

std::string LoginLine(std::string_view user, std::string_view fileName) {
    // The size is compared first, which keeps the indexing in bounds; "03070905.31" becomes "03\07
    // 09:05:31" after the name and TAB.
    if (fileName.size() != 11 || fileName[8] != '.' || !IsDigits(fileName.substr(0, 8)) ||
        !IsDigits(fileName.substr(9))) {
        return {};
    }
    std::string line(user);
    line += '\t';
    line += fileName.substr(0, 2);
    line += '\\';
    line += fileName.substr(2, 2);
    line += ' ';
    line += fileName.substr(4, 2);
    line += ':';
    line += fileName.substr(6, 2);
    line += ':';
    line += fileName.substr(9, 2);
    return line;
}

std::filesystem::path StoredLogOnDisk(const std::string& windowsPath) {
    const auto native = mor::win::FileUnderAnySpelling(windowsPath);
    return windowsPath.empty() || !native ? std::filesystem::path() : native.value();
}

} // namespace EventLines
