#include "LogFile.h"

#include "AppFlags.h"

#include "platform/base/Format.h"
#include "platform/win/Clock.h"
#include "platform/win/FileIo.h"

namespace {

// Both guarded by the log lock.
std::filesystem::path g_path;
bool g_fragmentLeft = false;

} // namespace

mor::win::CCriticalSection& LogFile::Lock() {
    static auto* lock = new mor::win::CCriticalSection;
    return *lock;
}

void LogFile::InitPath() {
    mor::win::CSingleLock guard(Lock());
    if (!g_path.empty()) {
        return;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (!error) {
        g_path = folder / kFileName;
    }
}

void LogFile::SetPath(std::filesystem::path file) {
    mor::win::CSingleLock guard(Lock());
    std::error_code error;
    g_path = file.empty() ? file : std::filesystem::absolute(file, error);
    g_fragmentLeft = false;
}

std::filesystem::path LogFile::Path() {
    mor::win::CSingleLock guard(Lock());
    return g_path;
}

bool LogFile::LongLogOn() {
    return TestAppFlags(AppFlag::LongLog);
}

std::string LogFile::Stamp() {
    return mor::FormatTime("%b %d %H:%M:%S ", mor::win::CurrentClock().LocalTime());
}

void LogFile::WriteLine(std::string_view line) {
    if (LongLogOn()) {
        WriteLineAlways(line);
    }
}

void LogFile::WriteLineAlways(std::string_view line) {
    mor::win::CSingleLock guard(Lock());
    InitPath();
    if (g_path.empty()) {
        return; // no current folder to put the log in: the line is lost
    }
    line = line.substr(0, kMaxLineChars);
    std::string bytes;
    bytes.reserve(line.size() + 8);
    if (g_fragmentLeft) {
        bytes += "\r\n"; // end the broken piece a failed write left behind
    }
    for (char c : line) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    bytes += "\r\n";
    bool fragmentLeft = false;
    // With the full log on it holds every user's activity lines and the names tried at failed
    // logins: made for its owner alone, as the activity logs are.
    if (mor::win::AppendToFile(g_path, bytes, &fragmentLeft, mor::win::FileAccess::OwnerOnly)
            .ok()) {
        g_fragmentLeft = false;
    } else if (fragmentLeft) {
        g_fragmentLeft = true;
    }
}
