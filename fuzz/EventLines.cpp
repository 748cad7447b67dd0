// Fuzz entry point for the events file and the activity logs as the events list reads them:
// the input's first three lines are the users folder setting, the path of an activity log and
// a user name; the rest is the file. Every line read is whole (no line end in it, none empty),
// in the file's order, and a limit stops the reading after the line that passes it. A line's
// stamp holds the digits the line starts with, each in its range. The still of a line is
// "<user folder>\MM\DDhhmmss" and the extension, in lower case, and lies inside the capture
// folder whatever the line, the log path or the user name hold; a line of the listing pads the
// event's kind to 31 characters.
#include "console/dialogs/events/EventLines.h"
#include "console/document/UserFolders.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/ScratchFolder.h"
#include "platform/win/WinPath.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

using fuzzcheck::Require;

namespace {

constexpr size_t kLimit = 40;
// The lines whose stills are checked: each check maps paths on disk.
constexpr size_t kStillsChecked = 12;

// The next line of `text` (without its line feed), and the rest after it.
std::string_view TakeLine(std::string_view& text) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return line;
}

// The lines as the file's reader promises them.
std::vector<std::string> ExpectedLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::string_view line = TakeLine(text);
        while (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            lines.emplace_back(line);
        }
    }
    return lines;
}

int Digits(std::string_view line, size_t at) {
    return (line[at] - '0') * 10 + (line[at + 1] - '0');
}

bool AreDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

void CheckStill(std::string_view usersFolder, std::string_view userFolder, std::string_view line,
                std::string_view extension) {
    const std::string still = EventLines::StillOf(userFolder, line, extension);
    if (still.empty()) {
        return;
    }
    Require(UserFolders::IsUserFolderName(userFolder), "a still under no user's folder");
    Require(still.size() == userFolder.size() + 12 + extension.size(), "a still of another form");
    Require(still.compare(0, userFolder.size(), userFolder) == 0 &&
                still[userFolder.size()] == '\\' && still[userFolder.size() + 3] == '\\',
            "a still outside its user's folder");
    const std::string_view month = std::string_view(still).substr(userFolder.size() + 1, 2);
    const std::string_view name = std::string_view(still).substr(userFolder.size() + 4, 8);
    Require(AreDigits(month) && AreDigits(name), "a still named by other than digits");
    for (const char c : still) {
        Require(!std::isupper(static_cast<unsigned char>(c)), "a still name not in lower case");
    }
    // Where the capture folder itself is no place (a network path, a NUL byte), nothing is.
    const std::string root = UserFolders::CaptureRoot(usersFolder);
    Require(!mor::win::ToNativePath(root) || mor::win::IsInsideFolder(root + "\\" + still, root),
            "a still outside the capture folder");
}

void CheckLine(std::string_view usersFolder, std::string_view logFolder,
               std::string_view nameFolder, std::string_view rawFolder, const std::string& line,
               bool withStills) {
    Require(!line.empty() && line.find('\n') == std::string::npos && line.back() != '\r',
            "a line read with its line end or empty");
    if (const auto stamp = EventLines::StampOf(line)) {
        Require(stamp->month == Digits(line, 0) && stamp->day == Digits(line, 3) &&
                    stamp->hour == Digits(line, 10) && stamp->minute == Digits(line, 13) &&
                    stamp->second == Digits(line, 16),
                "a stamp of other digits than the line's");
        Require(stamp->month >= 1 && stamp->month <= 12 && stamp->day >= 1 && stamp->day <= 31 &&
                    stamp->hour <= 23 && stamp->minute <= 59 && stamp->second <= 59,
                "a stamp out of range");
    }
    if (withStills) {
        for (const std::string_view folder : {logFolder, nameFolder, rawFolder}) {
            for (const std::string_view extension : {".tga", ".jpg"}) {
                CheckStill(usersFolder, folder, line, extension);
            }
        }
    }
    const std::string printed = EventLines::PrintedLine(line);
    if (line.find('\t') != std::string::npos) {
        Require(printed.size() >= 31, "a listing line without its padded kind");
    } else {
        Require(printed == line, "a line without a tab printed otherwise");
    }
    const std::string login = EventLines::LoginLine(nameFolder, line.substr(0, 11));
    Require(login.empty() || login.size() == nameFolder.size() + 15,
            "a login line of another form");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzcheck::ScratchFolder root("event-lines");
    static const bool rooted = (setenv("MOR_DRIVE_ROOT", root.path().c_str(), 1), true);
    (void)rooted;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view usersSetting = TakeLine(input);
    const std::string_view logPath = TakeLine(input);
    const std::string_view userName = TakeLine(input);
    std::filesystem::create_directories(root.path() / "c");
    std::ofstream(root.path() / "c" / "events.txt", std::ios::binary | std::ios::trunc)
        .write(input.data(), std::streamsize(input.size()));

    const std::vector<std::string> expected = ExpectedLines(input);
    const std::vector<std::string> lines =
        EventLines::ReadLines(EventLines::StoredLogOnDisk("c:\\events.txt"));
    Require(lines == expected, "the lines read are not the file's");
    bool overLimit = true;
    const std::vector<std::string> limited =
        EventLines::ReadLines(EventLines::StoredLogOnDisk("c:\\events.txt"), kLimit, &overLimit);
    Require(overLimit == (expected.size() > kLimit), "the limit said wrongly");
    Require(limited.size() == std::min(expected.size(), kLimit + 1) &&
                std::equal(limited.begin(), limited.end(), expected.begin()),
            "the limited read is not the file's first lines");

    const std::string usersFolder = UserFolders::UsersFolder(usersSetting);
    const std::string logFolder = UserFolders::UserFolderOfLog(usersFolder, logPath);
    const std::string nameFolder = UserFolders::FolderNameOf(userName);
    Require(UserFolders::IsUserFolderName(nameFolder), "a user's folder no user can have");
    for (size_t i = 0; i < lines.size(); ++i) {
        CheckLine(usersFolder, logFolder, nameFolder, userName, lines[i], i < kStillsChecked);
    }
    return 0;
}
