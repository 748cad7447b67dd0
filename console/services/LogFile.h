#pragma once
// The console's log file: one text file that every thread appends stamped lines to while the
// long log (AppFlag::LongLog) is on. The file is opened, appended to and closed for every
// line, so it can be read, copied or deleted while the console runs.
//
// A log file made here is its owner's alone (0600), as the activity logs are; one that is
// there already keeps its permissions and is written to.
//
// The path is fixed once, at start-up: "logfile.txt" in the current folder of that moment
// (the string resource 151, "\logfile.txt", on Windows). A file dialog that later changes the
// current folder does not move the log.
//
// Lines end in CR LF, as the file was written in text mode, and a line feed inside a text
// becomes CR LF too. A line holds at most kMaxLineChars characters before its line end; a
// longer one is cut there and still gets its CR LF, so every line in the file is whole.

#include "platform/win/CriticalSection.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

class LogFile {
public:
    static constexpr const char* kFileName = "logfile.txt";
    static constexpr size_t kMaxLineChars = 1024;

    // Fixes the path to kFileName in the current folder, made absolute; does nothing when the
    // path is already fixed. Called once at start-up; the first line written calls it too.
    static void InitPath();
    // Points the log at another file (tests, tools). An empty path unfixes it again.
    static void SetPath(std::filesystem::path file);
    static std::filesystem::path Path();

    // The log lock: recursive, so a writer may take it around several lines. It lives until
    // the process ends, so a thread that logs during exit never finds it gone.
    static mor::win::CCriticalSection& Lock();

    static bool LongLogOn();

    // The stamp "%b %d %H:%M:%S " of the current clock's local time, in the C locale.
    static std::string Stamp();

    // Appends one line (given without its line end) when the long log is on. A line that
    // cannot be written is lost, and only that line: a write cut short is completed or taken
    // back, and if a broken piece had to stay in the file the next line starts on a fresh one.
    static void WriteLine(std::string_view line);
    // The same whether or not the long log is on: for a failure that must not go unseen.
    static void WriteLineAlways(std::string_view line);
};
