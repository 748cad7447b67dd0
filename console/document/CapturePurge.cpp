#include "console/document/CapturePurge.h"

#include "console/app/CLogEntry.h"
#include "console/document/UserFolders.h"
#include "platform/base/Format.h"
#include "platform/win/SysCalls.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr int kMonths = 12;

// The names of the subfolders of a native folder, sorted; none when it cannot be read.
std::vector<std::string> SubfolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        if (it->is_directory(kindError) && !it->is_symlink(kindError)) {
            names.push_back(it->path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Still {
    std::string windowsPath;
    fs::path nativePath;
    uint64_t size = 0;
};

// The first still of a month folder, in name order (the oldest: day, hour, minute, second),
// that is writable and not known to be undeletable. Foreign files are never taken.
std::optional<Still> FirstStill(const fs::path& month, const std::string& windowsMonth,
                                const std::set<std::string>& undeletable) {
    std::vector<std::pair<std::string, fs::path>> files;
    std::error_code error;
    for (fs::directory_iterator it(month, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file(kindError) || it->is_symlink(kindError) ||
            !UserFolders::IsCaptureFileName(name)) {
            continue;
        }
        // A read-only still is kept, as the operator's mark that it matters.
        const fs::perms perms = it->status(kindError).permissions();
        if (kindError || (perms & fs::perms::owner_write) == fs::perms::none) {
            continue;
        }
        files.emplace_back(name, it->path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& [name, path] : files) {
        const std::string windowsPath = windowsMonth + "\\" + name;
        if (undeletable.count(windowsPath) != 0) {
            continue;
        }
        std::error_code sizeError;
        const uintmax_t size = fs::file_size(path, sizeError);
        if (!sizeError) {
            return Still{windowsPath, path, static_cast<uint64_t>(size)};
        }
    }
    return std::nullopt;
}

std::string WithoutTrailingSeparator(std::string folder) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) {
        folder.pop_back();
    }
    return folder;
}

} // namespace

bool ListSubfolders(const std::string& folder, std::vector<std::string>& subfolders) {
    const mor::Result<fs::path> native = mor::win::ToNativePath(folder);
    if (!native) {
        return false;
    }
    const std::string prefix = WithoutTrailingSeparator(folder) + "\\";
    const std::vector<std::string> names = SubfolderNames(native.value());
    for (const std::string& name : names) {
        subfolders.push_back(prefix + name);
    }
    return !names.empty();
}

CapturePurge::CapturePurge(std::string captureRoot, int currentMonth,
                           std::set<std::string>& undeletable)
    : m_strRoot(WithoutTrailingSeparator(std::move(captureRoot))), m_nCurrentMonth(currentMonth),
      m_Undeletable(undeletable) {}

uint64_t CapturePurge::PurgeOldestCaptureMonth(int* counter) {
    for (int step = 1; step <= kMonths; ++step) {
        const int month = (m_nCurrentMonth - 1 + step) % kMonths + 1;
        if (const uint64_t freed = PurgeOldCaptureFiles(counter, month)) {
            return freed;
        }
    }
    return 0;
}

CapturePurge::Outcome CapturePurge::FreeSpace(uint64_t target) {
    constexpr int kCounterStart = 100;
    constexpr int kCounterSlack = 10;
    int counter = kCounterStart;
    Outcome outcome;
    while (outcome.calls < counter - kCounterSlack && outcome.freed < target) {
        outcome.freed += PurgeOldestCaptureMonth(&counter);
        ++outcome.calls;
    }
    return outcome;
}

uint64_t CapturePurge::PurgeOldCaptureFiles(int* counter, int month) {
    const mor::Result<fs::path> root = mor::win::ToNativePath(m_strRoot);
    if (!root) {
        return 0;
    }
    const std::string monthName = mor::Format("%02u", static_cast<unsigned>(month));
    std::optional<Still> found;
    for (const std::string& user : SubfolderNames(root.value())) {
        const fs::path userFolder = root.value() / user;
        const std::vector<std::string> months = SubfolderNames(userFolder);
        std::error_code ignored;
        if (months.empty()) {
            // Fails, and is meant to, while the folder still holds files.
            fs::remove(userFolder, ignored);
            continue;
        }
        if (std::find(months.begin(), months.end(), monthName) == months.end()) {
            continue;
        }
        const fs::path monthFolder = userFolder / monthName;
        const std::string windowsMonth = m_strRoot + "\\" + user + "\\" + monthName;
        if (std::optional<Still> still = FirstStill(monthFolder, windowsMonth, m_Undeletable)) {
            found = std::move(still);
            if (counter) {
                ++*counter;
            }
        } else if (!found && month != m_nCurrentMonth) {
            // Only an empty folder goes; one holding other files stays.
            fs::remove(monthFolder, ignored);
        }
    }
    if (!found) {
        return 0;
    }
    if (mor::win::Sys().unlink(found->nativePath.c_str()) != 0) {
        const int error = errno;
        m_Undeletable.insert(found->windowsPath);
        CLogEntry("Cannot delete file " + found->windowsPath + ",", mor::win::ErrnoText(error));
        return 0;
    }
    CLogEntry("Deleted File", found->windowsPath);
    return found->size;
}
