// The event list and the user's activity log: one file per login, below the users folder in
// the user's own folder, named by the login's time. A line goes to the file of the user
// logged in, or to nobody's: the events of a time without a user wait in the event list for
// the next login, which copies them into its new file.
//
// The file is found on disk once, when the login makes it, and kept as it lies: a folder of
// another spelling that appears beside it later (a copy, a merge, a mkdir) never takes the
// login's lines elsewhere. A line that cannot be written is never dropped without a word.

#include "console/document/CLocatorDoc.h"

#include "console/document/UserFolders.h"
#include "console/services/CLogEntry.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"
#include "platform/win/Clock.h"
#include "platform/win/FileIo.h"
#include "platform/win/OwnerOnlyFiles.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool Holds(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The user's folder on disk: where it lies under any spelling of its name (the one the path
// mapping finds first when several do), else made where the mapping puts it.
mor::Result<fs::path> MakeUserFolder(const std::string& windowsPath) {
    const mor::Result<fs::path> native = mor::win::ToNativePath(windowsPath);
    if (!native) {
        return native;
    }
    std::vector<fs::path> found = mor::win::SpellingsOnDisk(native.value());
    found.erase(
        std::remove_if(found.begin(), found.end(), [](const fs::path& p) { return !IsFolder(p); }),
        found.end());
    if (!found.empty()) {
        return found.front();
    }
    // What was typed at the login box lands in these logs: the folders made here are the
    // owner's alone, as the files are.
    if (const mor::Result<void> made = mor::win::MakeOwnerOnlyFolders(native.value()); !made) {
        return made.error();
    }
    return native;
}

bool IsWithin(const fs::path& path, const fs::path& folder) {
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

// The folders that lie on disk under several spellings side by side, from `onDisk` up to its
// drive: each group the spellings of one name in one folder. A folder below such a group is
// doubled by it, not on its own, and is left out.
std::vector<std::vector<fs::path>> FoldersOnDiskTwice(const fs::path& onDisk) {
    const fs::path root = mor::win::DriveRoot();
    std::vector<fs::path> folders;
    for (fs::path folder = onDisk; IsWithin(folder, root) && folder.has_relative_path();
         folder = folder.parent_path()) {
        folders.insert(folders.begin(), folder);
    }
    std::vector<std::vector<fs::path>> doubled;
    for (const fs::path& folder : folders) {
        std::map<fs::path, std::vector<fs::path>> byParent;
        for (const fs::path& spelling : mor::win::SpellingsOnDisk(folder, root)) {
            byParent[spelling.parent_path()].push_back(spelling);
        }
        for (auto& [parent, same] : byParent) {
            if (same.size() > 1) {
                doubled.push_back(std::move(same));
            }
        }
    }
    return doubled;
}

} // namespace

void CLocatorDoc::AddToEventList(const std::string& line) {
    while (m_EventList.size() > kEventListLines) {
        m_EventList.pop_front();
    }
    m_EventList.push_back(line);
}

void CLocatorDoc::KeepActivityLog(std::string path, fs::path onDisk) {
    m_strActivityLogPath = std::move(path);
    m_ActivityLogFile = std::move(onDisk);
    m_strActivityLogUnmade.clear();
    m_bActivityLogFailureTold = false;
}

void CLocatorDoc::LoginWithoutActivityLog(const std::string& reason) {
    m_strActivityLogUnmade = reason;
    ReportActivityLogFailure({}, reason);
}

void CLocatorDoc::OpenUserLogFile() {
    // Whatever happens below, no line of this login goes into an earlier user's file.
    KeepActivityLog({}, {});
    const std::string folder = UserFolders::ActivityLogFolder(m_strUserLogFolder, m_strUserName);
    const mor::Result<fs::path> made = MakeUserFolder(folder);
    if (!made) {
        LoginWithoutActivityLog(made.error().message);
        return;
    }
    const std::string name = UserFolders::ActivityLogFileName(mor::win::CurrentClock().LocalTime());
    const fs::path file = made.value() / name;
    // Made empty when missing; a file of the same second is written on, not replaced.
    if (const mor::Result<void> created =
            mor::win::AppendToFile(file, "", nullptr, mor::win::FileAccess::OwnerOnly);
        !created) {
        LoginWithoutActivityLog(
            mor::win::NamedAsGiven(created.error().message, folder + "\\" + name, file));
        return;
    }
    KeepActivityLog(folder + "\\" + name, file);
    TellFoldersOnDiskTwice(made.value());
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
            AppendToActivityLogFile(collected);
        }
    }
    AppendToActivityLogFile(text);
    if (Holds(text, "Log Out")) {
        // A folder that appeared beside the login's own during the login is told now.
        if (!m_ActivityLogFile.empty()) {
            TellFoldersOnDiskTwice(m_ActivityLogFile.parent_path());
        }
        // The file ends with its user: until the next login, events go to the event list.
        KeepActivityLog({}, {});
        m_EventList.clear();
    }
}

void CLocatorDoc::AppendToActivityLog(const std::string& line) {
    AppendToActivityLogFile(line + "\n");
}

void CLocatorDoc::AppendToActivityLogFile(const std::string& bytes) {
    if (bytes.empty()) {
        return;
    }
    if (m_ActivityLogFile.empty()) {
        // A login whose file could not be made: its lines go to the log file all the same.
        if (!m_strActivityLogUnmade.empty()) {
            ReportActivityLogFailure(bytes, m_strActivityLogUnmade);
        }
        return;
    }
    const mor::Result<void> written =
        mor::win::AppendToFile(m_ActivityLogFile, bytes, nullptr, mor::win::FileAccess::OwnerOnly);
    if (written) {
        m_bActivityLogFailureTold = false;
        return;
    }
    ReportActivityLogFailure(
        bytes,
        mor::win::NamedAsGiven(written.error().message, m_strActivityLogPath, m_ActivityLogFile));
}

void CLocatorDoc::ReportActivityLogFailure(const std::string& bytes, const std::string& reason) {
    // The log file keeps what the activity log could not.
    std::string lines = bytes;
    while (!lines.empty() && lines.back() == '\n') {
        lines.pop_back();
    }
    CLogEntry::Failure("Activity log not written, " + reason + (lines.empty() ? "" : ":"), lines);
    if (!m_bActivityLogFailureTold) {
        m_bActivityLogFailureTold = true;
        AfxMessageBox("Cannot Write The Activity Log\n" + reason, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CLocatorDoc::TellFoldersOnDiskTwice(const fs::path& onDisk) {
    for (std::vector<fs::path>& spellings : FoldersOnDiskTwice(onDisk)) {
        // In name order, however the folders were come upon.
        std::sort(spellings.begin(), spellings.end());
        std::string key;
        std::string names;
        for (const fs::path& spelling : spellings) {
            key += spelling.string() + '\n';
            const bool ours = !m_ActivityLogFile.empty() && IsWithin(m_ActivityLogFile, spelling);
            names +=
                mor::win::SpellingLabel(spelling) + (ours ? " - This Login's Events" : "") + "\n";
        }
        if (!m_FoldersToldOnDiskTwice.insert(key).second) {
            continue;
        }
        const std::string text = mor::Format(
            "The Folder %s Lies On Disk Under %u Names:\n%sThe Activity Log Lists The Logs Of All",
            mor::win::MessageNameOf(spellings.front()).c_str(), unsigned(spellings.size()),
            names.c_str());
        CLogEntry::Failure("Folder on disk under several names,", text);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
}

fs::path CLocatorDoc::CaptureRootOfLog(const fs::path& logOnDisk) const {
    const fs::path usersOnDisk = logOnDisk.parent_path().parent_path();
    const std::string users =
        mor::ToLowerAscii(UserFolders::UsersFolder(m_strUserLogFolder)) + "\\";
    const std::string root = UserFolders::CaptureRoot(m_strUserLogFolder);
    // Below the users' folder when that is a drive's root, else beside it.
    if (root.rfind(users, 0) == 0) {
        return mor::win::NativePathBelow(usersOnDisk, root.substr(users.size()));
    }
    return mor::win::NativePathBelow(usersOnDisk.parent_path(),
                                     root.substr(root.find_last_of("\\/") + 1));
}

fs::path CLocatorDoc::MakeCaptureFile(const std::tm& when) const {
    if (m_ActivityLogFile.empty()) {
        return {};
    }
    // The login's own users' folder, not whichever spelling of it the path module finds now.
    const fs::path month = mor::win::NativePathBelow(
        CaptureRootOfLog(m_ActivityLogFile), UserFolders::FolderNameOf(m_strUserName) + "\\" +
                                                 UserFolders::CaptureMonthFolderName(when));
    // A folder that cannot be made fails the capture's own save, which tells the operator. The
    // folders made here are the owner's alone, as the stills are.
    static_cast<void>(mor::win::MakeOwnerOnlyFolders(month));
    return month / UserFolders::CaptureFileName(when);
}
