/*
 * Tries to lock the site's folder and returns the outcome as a value: a lock, a refusal text, or
 * neither. The caller must keep the returned SiteHold, because the lock lives inside it.
 */
#include "console/services/SiteHold.h"

#include "platform/base/Format.h"
#include "platform/win/WinPath.h"

#include <system_error>

SiteHold HoldSiteFolder(const std::filesystem::path& driveRoot) {
    SiteHold hold;
    const auto folder = mor::win::ToNativePath(kSiteFolder, driveRoot);
    std::error_code error;
    if (!folder.ok() || !std::filesystem::is_directory(folder.value(), error)) {
        return hold;
    }
    auto attempt = mor::win::ExclusiveFolderLock::TryTake(folder.value());
    if (!attempt.ok()) {
        return hold;
    }
    // The attempt itself worked but found a holder, so the lock member stays as constructed and
    // only the refusal is filled.
    if (attempt.value().heldBy) {
        hold.refusal = SiteHeldText(*attempt.value().heldBy, driveRoot);
    } else {
        hold.lock = std::move(attempt.value().lock);
    }
    return hold;
}

std::string SiteHeldText(const mor::win::LockHolder& holder,
                         const std::filesystem::path& driveRoot) {
    std::string process = "another process";
    // A pid of 0 or below keeps the general wording; pid 4242 without a program name gives
    // "process 4242".
    if (holder.pid > 0) {
        process = holder.program.empty()
                      ? mor::Format("process %ld", holder.pid)
                      : mor::Format("process %ld, %s", holder.pid, holder.program.c_str());
    }
    // Named as a whole path: the operator may run consoles on several drive roots.
    std::error_code error;
    std::filesystem::path root = std::filesystem::absolute(driveRoot, error);
    // If the absolute path cannot be formed, the root is shown as given.
    root = error ? driveRoot : root.lexically_normal();
    return mor::Format("The site %s of the drive root %s is open in another console (%s).",
                       kSiteFolder, mor::win::MessageNameOf(root).c_str(), process.c_str());
}
