// The disk check: a full disk loses the activity logs and the stills, the audit trail and the
// evidence, so the console warns early, and frees room by deleting the oldest stills when
// the disk is nearly full.

#include "console/dialogs/schedules/CTimeScheduleRunner.h"

#include "console/document/CLocatorDoc.h"
#include "console/document/CapturePurge.h"
#include "console/document/UserFolders.h"
#include "console/services/CLogEntry.h"
#include "console/services/ConsoleServices.h"
#include "platform/win/Clock.h"
#include "platform/win/SysCalls.h"
#include "platform/win/WinPath.h"

#include <climits>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kWarnPercent = 10;
constexpr int kPurgePercent = 5;
constexpr uint64_t kPurgeTarget = 20'000'000;
constexpr uintmax_t kActivityLogLimit = 27'000;

// The free share, in whole percent rounded down, of the file system that holds the stills
// and logs: the nearest existing folder up from the users folder. None when it cannot be
// asked or reports no blocks.
std::optional<int> FreeDiskPercent(const std::string& usersFolder) {
    const mor::Result<fs::path> native = mor::win::ToNativePath(usersFolder);
    if (!native) {
        return std::nullopt;
    }
    fs::path folder = fs::absolute(native.value());
    std::error_code error;
    while (!fs::is_directory(folder, error) && folder.has_relative_path()) {
        folder = folder.parent_path();
    }
    unsigned long long freeBlocks = 0;
    unsigned long long totalBlocks = 0;
    if (mor::win::Sys().statvfs(folder.c_str(), &freeBlocks, &totalBlocks) != 0 ||
        totalBlocks == 0) {
        return std::nullopt;
    }
    freeBlocks = std::min(freeBlocks, totalBlocks);
    const unsigned long long percent = freeBlocks <= ULLONG_MAX / 100
                                           ? freeBlocks * 100 / totalBlocks
                                           : freeBlocks / (totalBlocks / 100);
    return static_cast<int>(percent);
}

} // namespace

void CTimeScheduleRunner::CheckDiskSpace() {
    CLocatorDoc* doc = m_services.Document();
    const std::string usersFolder = UserFolders::UsersFolder(
        doc ? doc->m_strUserLogFolder : m_services.Settings().Get(Profile::UserLogFolder));
    // 1 to 3
    if (const std::optional<int> percent = FreeDiskPercent(usersFolder)) {
        if (*percent < kWarnPercent) {
            m_services.SetStatusText("Less Than 10% Of Disk Space Left");
        }
        if (*percent < kPurgePercent) {
            const int month = m_services.ConsoleClock().LocalTime().tm_mon + 1;
            CapturePurge purge(UserFolders::CaptureRoot(usersFolder), month, m_UndeletableStills);
            purge.FreeSpace(kPurgeTarget);
        }
    } else {
        CLogEntry("Cannot read the free disk space of", usersFolder);
    }
    // 4: a long activity log is continued in a new file.
    if (!doc || doc->m_strActivityLogPath.empty() || m_services.CurrentUser() == nullptr) {
        return;
    }
    std::error_code error;
    const uintmax_t length = fs::file_size(doc->m_ActivityLogFile, error);
    if (error || length <= kActivityLogLimit) {
        return;
    }
    doc->OpenUserLogFile();
    m_services.AddEvent("Log In/Ctd.\t" + doc->m_strUserName);
}
