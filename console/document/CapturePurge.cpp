#include "console/document/CapturePurge.h"

#include "console/document/UserFolders.h"
#include "console/services/CLogEntry.h"
#include "platform/win/FolderEntries.h"
#include "platform/win/SysCalls.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr int kMonths = 12;

// The names of the subfolders of a folder, sorted; none when it cannot be read. Links are not
// followed.
std::vector<std::string> SubfolderNames(std::vector<mor::win::FolderEntry> entries) {
    std::vector<std::string> names;
    for (mor::win::FolderEntry& entry : entries) {
        if (entry.kind == mor::win::FolderEntry::Kind::Folder) {
            names.push_back(std::move(entry.name));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Still {
    std::string windowsPath;
    std::string relativePath; // below the capture root
    uint64_t size = 0;
};

// The stills of a month folder that the purge may take, in name order (the oldest first: day,
// hour, minute, second): writable files named as the console names its stills. Foreign files
// are never taken.
std::vector<Still> PurgeableStills(const mor::win::OpenFolder& root, const std::string& month,
                                   const std::string& windowsMonth) {
    std::vector<Still> stills;
    for (const mor::win::FolderEntry& entry : root.ReadEntries(month, true)) {
        // A read-only still is kept, as the operator's mark that it matters.
        if (entry.kind != mor::win::FolderEntry::Kind::File || !entry.ownerWritable ||
            !UserFolders::IsCaptureFileName(entry.name)) {
            continue;
        }
        stills.push_back(Still{windowsMonth + "\\" + mor::win::ShownNativeName(entry.name),
                               month + "/" + entry.name, entry.size});
    }
    std::sort(stills.begin(), stills.end(),
              [](const Still& a, const Still& b) { return a.windowsPath < b.windowsPath; });
    return stills;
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
    const std::vector<std::string> names =
        SubfolderNames(mor::win::ReadFolderEntries(native.value(), false));
    for (const std::string& name : names) {
        subfolders.push_back(prefix + mor::win::ShownNativeName(name));
    }
    return !names.empty();
}

// The capture tree as one purge has seen it: what it deleted or removed is taken out, so the
// tree is listed once per purge rather than once per still.
struct CapturePurge::MonthListing {
    bool listed = false;
    std::vector<Still> stills;
    size_t next = 0; // the stills before it are deleted or will not go
};

struct CapturePurge::UserListing {
    std::string name;
    bool monthsListed = false;
    bool passedOver = false; // no subfolders: removed, or left holding other files
    // The month folders "01" to "12" by number (0 unused); every subfolder is counted, as any
    // of them keeps the user folder.
    std::array<std::optional<MonthListing>, kMonths + 1> months = {};
    int subfolders = 0;
};

namespace {

// 1 to 12 for a month folder's name ("01" to "12"), else 0.
int MonthOfFolderName(const std::string& name) {
    if (name.size() != 2 || name[0] < '0' || name[0] > '1' || name[1] < '0' || name[1] > '9') {
        return 0;
    }
    const int month = (name[0] - '0') * 10 + (name[1] - '0');
    return month <= kMonths ? month : 0;
}

} // namespace

struct CapturePurge::Listing {
    // Held open for the purge: every folder and still is reached from it, not from the file
    // system's root, and the tree stays the one listed.
    std::optional<mor::win::OpenFolder> root;
    bool usersListed = false;
    std::vector<UserListing> users;
};

CapturePurge::CapturePurge(std::string captureRoot, int currentMonth,
                           std::set<std::string>& undeletable)
    : m_strRoot(WithoutTrailingSeparator(std::move(captureRoot))), m_nCurrentMonth(currentMonth),
      m_Undeletable(undeletable) {}

CapturePurge::~CapturePurge() = default;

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
    // The folders are listed once for the whole purge, not again for every still it deletes.
    m_listing = std::make_unique<Listing>();
    while (outcome.calls < counter - kCounterSlack && outcome.freed < target) {
        outcome.freed += PurgeOldestCaptureMonth(&counter);
        ++outcome.calls;
    }
    m_listing.reset();
    return outcome;
}

uint64_t CapturePurge::PurgeOldCaptureFiles(int* counter, int month) {
    if (month < 1 || month > kMonths) {
        return 0;
    }
    Listing fresh;
    Listing& listing = m_listing ? *m_listing : fresh;
    if (!listing.root) {
        const mor::Result<fs::path> native = mor::win::ToNativePath(m_strRoot);
        if (!native) {
            return 0;
        }
        listing.root.emplace(native.value());
    }
    const mor::win::OpenFolder& root = *listing.root;
    if (!listing.usersListed) {
        for (std::string& user : SubfolderNames(root.ReadEntries("", false))) {
            listing.users.push_back(UserListing{std::move(user)});
        }
        listing.usersListed = true;
    }
    const std::string monthName{char('0' + month / 10), char('0' + month % 10)};
    MonthListing* found = nullptr;
    for (UserListing& user : listing.users) {
        if (user.passedOver) {
            continue;
        }
        if (!user.monthsListed) {
            for (const std::string& name : SubfolderNames(root.ReadEntries(user.name, false))) {
                if (const int number = MonthOfFolderName(name)) {
                    user.months[number].emplace();
                }
                ++user.subfolders;
            }
            user.monthsListed = true;
        }
        if (user.subfolders == 0) {
            // Fails, and is meant to, while the folder still holds files.
            root.RemoveEmptyFolder(user.name);
            user.passedOver = true;
            continue;
        }
        std::optional<MonthListing>& monthEntry = user.months[month];
        if (!monthEntry) {
            continue;
        }
        MonthListing& stills = *monthEntry;
        if (!stills.listed) {
            stills.stills = PurgeableStills(
                root, user.name + "/" + monthName,
                m_strRoot + "\\" + mor::win::ShownNativeName(user.name) + "\\" + monthName);
            stills.listed = true;
        }
        while (stills.next < stills.stills.size() &&
               m_Undeletable.count(stills.stills[stills.next].windowsPath) != 0) {
            ++stills.next;
        }
        if (stills.next < stills.stills.size()) {
            found = &stills;
            if (counter) {
                ++*counter;
            }
        } else if (!found && month != m_nCurrentMonth) {
            // Only an empty folder goes; one holding other files stays.
            if (root.RemoveEmptyFolder(user.name + "/" + monthName)) {
                monthEntry.reset();
                --user.subfolders;
            }
        }
    }
    if (!found) {
        return 0;
    }
    const Still& still = found->stills[found->next++];
    if (const int error = root.RemoveFile(still.relativePath)) {
        if (error == ENOENT) {
            return 0; // gone since the folder was listed: nothing freed, nothing to keep
        }
        m_Undeletable.insert(still.windowsPath);
        CLogEntry("Cannot delete file " + still.windowsPath + ",", mor::win::ErrnoText(error));
        return 0;
    }
    CLogEntry("Deleted File", still.windowsPath);
    return still.size;
}
