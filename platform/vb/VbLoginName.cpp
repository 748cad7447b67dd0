#include "platform/vb/VbLoginName.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace mor::vb {

std::string LoginName() {
    // The account of the process, not the LOGNAME a caller could set.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name) {
        return {};
    }
    return found->pw_name;
}

} // namespace mor::vb
