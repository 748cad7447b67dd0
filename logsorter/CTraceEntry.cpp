/*
 * Constructing an entry does the whole job: it stamps the text, finds the trace file's name in the
 * profile and appends the line, holding one process-wide lock throughout. A failure shows a
 * message box and is not reported to the caller.
 */
#include "logsorter/CTraceEntry.h"

#include "platform/afx/Prompts.h"
#include "platform/afx/WinApp.h"
#include "platform/base/Format.h"
#include "platform/win/Clock.h"
#include "platform/win/CriticalSection.h"
#include "platform/win/FileIo.h"
#include "platform/win/WinPath.h"

namespace mor::logsorter {
namespace {

// One trace line at a time in the whole program.
win::CCriticalSection& TraceLock() {
    // Created on first use, so an entry made during static start-up finds the lock ready.
    static win::CCriticalSection lock;
    return lock;
}

constexpr std::size_t kMaxLine = 1023;

} // namespace

std::string CTraceEntry::FormatLine(const std::string& text, const std::tm& now) {
    std::string line = FormatTime("%B %d %H:%M:%S ", now) + text + "\n";
    // The limit covers stamp and newline too: after "March 05 14:07:09 " (18 characters), 1004
    // characters of text just fit.
    if (line.size() > kMaxLine) {
        line.resize(kMaxLine);
    }
    return line;
}

CTraceEntry::CTraceEntry(std::string text) : m_strText(std::move(text)) {
    // Taken before the clock is read, so this program's lines reach the file in the order of their
    // stamps.
    win::CSingleLock hold(TraceLock());
    std::string line = FormatLine(m_strText, win::CurrentClock().LocalTime());
    CWinApp* app = AfxGetApp();
    std::string name = app ? app->GetProfileString("datafile", "fullogfile", kDefaultTraceFile)
                           : std::string(kDefaultTraceFile);
    // An empty name in the profile turns tracing off without a message.
    if (name.empty()) {
        return;
    }
    Result<std::filesystem::path> path = win::ToNativePath(name);
    // The console's own log, which it makes for its owner alone.
    if (!path.ok() ||
        !win::AppendToFile(path.value(), line, nullptr, win::FileAccess::OwnerOnly).ok()) {
        AfxMessageBox(kTraceOpenFailedMessage, MB_OK | MB_ICONSTOP);
    }
}

} // namespace mor::logsorter
