#include "console/services/SiteHold.h"

#include "platform/base/Format.h"
#include "platform/win/WinPath.h"

#include <system_error>

SiteHold HoldSiteFolder(const std::filesystem::path& driveRoot) {
    SiteHold hold;
    const auto folder = mor::win::ToNativePath(kSiteFolder, driveRoot);
    const auto file = mor::win::ToNativePath(kSiteLockFile, driveRoot);
    std::error_code error;
    if (!folder.ok() || !file.ok() || !std::filesystem::is_directory(folder.value(), error)) {
        return hold;
    }
    auto attempt = mor::win::ExclusiveLockFile::TryTake(file.value());
    if (!attempt.ok()) {
        return hold;
    }
    if (attempt.value().heldBy) {
        hold.refusal = SiteHeldText(*attempt.value().heldBy);
    } else {
        hold.lock = std::move(attempt.value().lock);
    }
    return hold;
}

std::string SiteHeldText(const mor::win::LockHolder& holder) {
    std::string process = "another process";
    if (holder.pid > 0) {
        process = holder.program.empty()
                      ? mor::Format("process %ld", holder.pid)
                      : mor::Format("process %ld, %s", holder.pid, holder.program.c_str());
    }
    return mor::Format("The site %s is open in another console (%s).", kSiteFolder,
                       process.c_str());
}
