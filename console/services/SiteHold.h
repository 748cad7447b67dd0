#pragma once
// One console to a site. A console holds the site's folder (c:\korvan32) itself for as long as
// it runs, so that a second one started on the same folder (a second display, the same drive
// root) refuses to start instead of saving over the first's files. No lock file is left in the
// folder, and none that could be deleted or replaced lets a second console in. The system lets
// go of the hold when the console ends however it ends, so a crash never blocks the next
// start. The sample-site writer holds it while it writes.

#include "platform/win/ExclusiveFolderLock.h"

#include <filesystem>
#include <string>

// The site's folder, which the hold is taken on.
inline constexpr const char* kSiteFolder = "c:\\korvan32";

struct SiteHold {
    // Held while the site is this process's.
    mor::win::ExclusiveFolderLock lock;
    // What to tell when another process holds the site; empty otherwise.
    std::string refusal;
};

// Takes the site's hold under `driveRoot` now. A site folder that is not there, or one that
// cannot be locked (a file system without locks), has nothing this process could write over:
// nothing is held and nothing refused.
SiteHold HoldSiteFolder(const std::filesystem::path& driveRoot);

// "The site c:\korvan32 of the drive root /srv/drives is open in another console (process
// 4242, Mor3a_DX)."
std::string SiteHeldText(const mor::win::LockHolder& holder,
                         const std::filesystem::path& driveRoot);
