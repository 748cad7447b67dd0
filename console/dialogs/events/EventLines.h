#pragma once
// The lines of an events file or a user's activity log, as the events list and the activity
// log browser read them. A line is "%m/%d/%y  %H:%M:%S   \t", the event's kind, a TAB and its
// description; the files are written by the console but lie where any user can write, so
// every field is checked before it names a file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace EventLines {

// Every non-empty line of the file, whole (a carriage return before the line feed dropped);
// nothing for a file that cannot be read. With `limit` > 0, reading stops after the line
// that makes the count exceed it, and `overLimit` says so.
std::vector<std::string> ReadLines(const std::filesystem::path& file, size_t limit = 0,
                                   bool* overLimit = nullptr);
// A Windows path is no file on disk: it is found first (StoredLogOnDisk).
std::vector<std::string> ReadLines(const char*, size_t = 0, bool* = nullptr) = delete;
std::vector<std::string> ReadLines(const std::string&, size_t = 0, bool* = nullptr) = delete;

// Where a stored activity log lies: the file under whichever spelling of its folders holds
// it (the one the path mapping finds first when several do), else the mapping's path.
std::filesystem::path StoredLogOnDisk(const std::string& windowsPath);

// The time stamp of a line: month, day, hour, minute and second. Empty unless the line starts
// "MM/DD/YY  hh:mm:ss" in digits with each value in its range.
struct Stamp {
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
std::optional<Stamp> StampOf(std::string_view line);

// The still captured with a line, relative to the capture root: "<user folder>\MM\DDhhmmss"
// and `extension`, in lower case. Empty when the user folder is not one a user can have, or
// the line has no TAB or no valid stamp.
std::string StillOf(std::string_view userFolder, std::string_view line, std::string_view extension);

// A line of the printed listing: the stamp (the text before the first TAB without its last
// character), the event's kind padded with blanks to 31 characters, then the rest. A line
// without a TAB is printed as it is.
std::string PrintedLine(std::string_view line);

// The browser's line for the activity log file `fileName` of `user`: the name, a TAB, then
// "MM\DD hh:mm:ss". Empty unless the file name is "MMDDhhmm.ss" in digits.
std::string LoginLine(std::string_view user, std::string_view fileName);

} // namespace EventLines
