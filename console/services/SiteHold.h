#pragma once
// One console to a site. A console holds the lock file "console.lock" of the site's folder
// (c:\korvan32) for as long as it runs, so that a second one started on the same folder (a
// second display, the same drive root) refuses to start instead of saving over the first's
// files. The system lets go of the hold when the console ends however it ends, so a crash
// never blocks the next start. The sample-site writer holds it while it writes.

#include "platform/win/ExclusiveLockFile.h"

#include <filesystem>
#include <string>

// The site's folder, where the console's lock file lies.
inline constexpr const char* kSiteFolder = "c:\\korvan32";
inline constexpr const char* kSiteLockFile = "c:\\korvan32\\console.lock";

struct SiteHold {
    // Held while the site is this process's.
    mor::win::ExclusiveLockFile lock;
    // What to tell when another process holds the site; empty otherwise.
    std::string refusal;
};

// Takes the site's hold under `driveRoot` now. A site folder that is not there, or one where
// no lock file can be made (a read-only medium), has nothing this process could write over:
// nothing is held and nothing refused.
SiteHold HoldSiteFolder(const std::filesystem::path& driveRoot);

// "The site c:\korvan32 is open in another console (process 4242, Mor3a_DX)."
std::string SiteHeldText(const mor::win::LockHolder& holder);
