// The event list and the user's activity log: one file per login, below the users folder in
// the user's own folder, named by the login's time. A line goes to the file of the user
// logged in, or to nobody's: the events of a time without a user wait in the event list for
// the next login, which copies them into its new file.

#include "console/document/CLocatorDoc.h"

#include "console/document/UserFolders.h"
#include "platform/win/Clock.h"
#include "platform/win/FileIo.h"
#include "platform/win/WinPath.h"

#include <filesystem>
#include <system_error>

namespace {

bool Holds(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// Creates a folder with the folders above it; true when it is there.
bool MakeFolder(const std::string& windowsPath) {
    const mor::Result<std::filesystem::path> native = mor::win::ToNativePath(windowsPath);
    if (!native) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(native.value(), error);
    return std::filesystem::is_directory(native.value(), error);
}

// Errors of the activity log are not reported: the line is in the event list and, with the
// long log, in the log file.
void Append(const std::string& windowsPath, const std::string& bytes) {
    if (windowsPath.empty() || bytes.empty()) {
        return;
    }
    if (const mor::Result<std::filesystem::path> native = mor::win::ToNativePath(windowsPath)) {
        static_cast<void>(mor::win::AppendToFile(native.value(), bytes));
    }
}

} // namespace

void CLocatorDoc::AddToEventList(const std::string& line) {
    while (m_EventList.size() > kEventListLines) {
        m_EventList.pop_front();
    }
    m_EventList.push_back(line);
}

void CLocatorDoc::OpenUserLogFile() {
    // Whatever happens below, no line of this login goes into an earlier user's file.
    m_strActivityLogPath.clear();
    const std::string folder = UserFolders::ActivityLogFolder(m_strUserLogFolder, m_strUserName);
    if (!MakeFolder(folder)) {
        return;
    }
    const std::string path =
        folder + "\\" + UserFolders::ActivityLogFileName(mor::win::CurrentClock().LocalTime());
    const mor::Result<std::filesystem::path> native = mor::win::ToNativePath(path);
    // Made empty when missing; a file of the same second is written on, not replaced.
    if (!native || !mor::win::AppendToFile(native.value(), "")) {
        return;
    }
    m_strActivityLogPath = path;
}

void CLocatorDoc::WriteUserLogLine(const std::string& line) {
    std::string text = line;
    if (const size_t newline = text.find('\n');
        newline != std::string::npos && !Holds(text, "Note") && !Holds(text, "Memo")) {
        text.resize(newline);
    }
    text += '\n';
    if (Holds(text, "Log In")) {
        OpenUserLogFile();
        if (m_EventList.size() > 1) {
            std::string collected;
            for (const std::string& event : m_EventList) {
                if (!Holds(event, "Log In")) {
                    collected += event + "\n";
                    if (NoOfActiveAlarms() > 0) {
                        m_bAlarmsAtLogin = 1;
                    }
                }
            }
            Append(m_strActivityLogPath, collected);
        }
    }
    Append(m_strActivityLogPath, text);
    if (Holds(text, "Log Out")) {
        // The file ends with its user: until the next login, events go to the event list.
        m_strActivityLogPath.clear();
        m_EventList.clear();
    }
}

void CLocatorDoc::AppendToActivityLog(const std::string& line) const {
    Append(m_strActivityLogPath, line + "\n");
}

std::string CLocatorDoc::MakeCaptureFileName(const std::tm& when) const {
    if (m_strActivityLogPath.empty()) {
        return {};
    }
    const std::string month = UserFolders::CaptureFolder(m_strUserLogFolder, m_strUserName) + "\\" +
                              UserFolders::CaptureMonthFolderName(when);
    // A folder that cannot be made fails the capture's own save, which tells the operator.
    static_cast<void>(MakeFolder(month));
    return month + "\\" + UserFolders::CaptureFileName(when);
}
