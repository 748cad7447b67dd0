/*
 * Turns user names, times and the users folder setting into the paths of activity logs and
 * captured stills, and recognizes such names again. Both per-user folders end in the name
 * FolderNameOf gives, so a user's logs and stills lie under the same name in two separate trees.
 * The recognizers must change together with the functions that build the names. Everything here is
 * text work without shared state; no folder is created or looked up.
 */
#include "console/document/UserFolders.h"

#include "platform/base/Format.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace UserFolders {

namespace {

constexpr size_t kPlainNameMax = 8;

// The cast keeps negative chars out of isalnum, where they are undefined, and the 0x80 limit keeps
// the locale from admitting letters beyond ASCII.
bool IsSafe(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x80 && (std::isalnum(u) || c == '_' || c == '-');
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    return lower;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string WithoutTrailingSeparators(std::string_view path) {
    // A drive root keeps its separator: "c:\" is a folder, "c:" is not.
    while (path.size() > 1 && IsSeparator(path.back()) && !(path.size() == 3 && path[1] == ':')) {
        path.remove_suffix(1);
    }
    return std::string(path);
}

std::string Join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && !IsSeparator(path.back())) {
        path += '\\';
    }
    return path + std::string(name);
}

// FNV-1a, 64 bits: stable across runs and builds, as folder names must be.
uint64_t NameHash(std::string_view name) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

std::string UsersFolder(std::string_view setting) {
    return WithoutTrailingSeparators(setting.empty() ? kDefaultUsersFolder : setting);
}

// A short plain name is only lowercased. Any other keeps up to eight safe characters and gains a
// hash of the whole name as given: "Front Desk" becomes "frontdes~" and 16 hex digits. The hash
// tells apart names whose prefixes agree.
std::string FolderNameOf(std::string_view userName) {
    const bool plain = !userName.empty() && userName.size() <= kPlainNameMax &&
                       std::all_of(userName.begin(), userName.end(), IsSafe);
    if (plain) {
        return Lower(userName);
    }
    std::string prefix;
    for (const char c : userName) {
        if (prefix.size() == kPlainNameMax) {
            break;
        }
        if (IsSafe(c)) {
            prefix += c;
        }
    }
    const uint64_t hash = NameHash(userName);
    // Zero padding keeps the hash at 16 digits, the length IsUserFolderName counts on.
    return Lower(prefix) + mor::Format("~%08x%08x", unsigned(hash >> 32), unsigned(hash));
}

std::string ActivityLogFolder(std::string_view usersFolder, std::string_view userName) {
    return Lower(Join(UsersFolder(usersFolder), FolderNameOf(userName)));
}

// Month, day, hour and minute, then seconds as the extension: 5 March, 14:07:09 gives
// "03051407.09".
std::string ActivityLogFileName(const std::tm& login) {
    return mor::Format("%02d%02d%02d%02d.%02d", login.tm_mon + 1, login.tm_mday, login.tm_hour,
                       login.tm_min, login.tm_sec);
}

std::string CaptureRoot(std::string_view usersFolder) {
    const std::string users = UsersFolder(usersFolder);
    const size_t cut = users.find_last_of("\\/");
    std::string parent;
    if (cut != std::string::npos) {
        parent = users.substr(0, cut + 1);
    } else if (users.size() == 2 && users[1] == ':') {
        parent = users + "\\";
    }
    return Lower(parent + "capture");
}

std::string CaptureFolder(std::string_view usersFolder, std::string_view userName) {
    return Lower(Join(CaptureRoot(usersFolder), FolderNameOf(userName)));
}

bool IsUserFolderName(std::string_view name) {
    if (name.empty() || name.size() > kPlainNameMax + 17) {
        return false;
    }
    // Plain names map to themselves. A hashed name would be hashed again because of its tilde, so
    // only its shape is checked: up to eight safe characters, the tilde, 16 lowercase hex digits.
    return FolderNameOf(name) == name || [&] {
        const size_t tilde = name.find('~');
        if (tilde == std::string_view::npos || tilde > kPlainNameMax || name.size() != tilde + 17) {
            return false;
        }
        const auto lowerSafe = [](char c) {
            return IsSafe(c) && !std::isupper(static_cast<unsigned char>(c));
        };
        const auto hex = [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) &&
                   !std::isupper(static_cast<unsigned char>(c));
        };
        return std::all_of(name.begin(), name.begin() + static_cast<long>(tilde), lowerSafe) &&
               std::all_of(name.begin() + static_cast<long>(tilde) + 1, name.end(), hex);
    }();
}

std::string UserFolderOfLog(std::string_view usersFolder, std::string_view logPath) {
    const auto backslashed = [](std::string_view text) {
        std::string lower = Lower(text);
        std::replace(lower.begin(), lower.end(), '/', '\\');
        return lower;
    };
    const std::string users = backslashed(UsersFolder(usersFolder));
    const std::string path = backslashed(logPath);
    // The length test comes first so that the index stays in range; the separator test rejects a
    // sibling such as "users2".
    if (path.size() <= users.size() + 1 || path.compare(0, users.size(), users) != 0 ||
        !IsSeparator(path[users.size()])) {
        return {};
    }
    const std::string_view rest = std::string_view(path).substr(users.size() + 1);
    const size_t cut = rest.find_first_of("\\/");
    // Exactly one folder and a file name must follow.
    if (cut == std::string_view::npos || cut + 1 >= rest.size() ||
        rest.find_first_of("\\/", cut + 1) != std::string_view::npos) {
        return {};
    }
    const std::string folder(rest.substr(0, cut));
    return IsUserFolderName(folder) ? folder : std::string();
}

std::string CaptureMonthFolderName(const std::tm& when) {
    return mor::Format("%02d", when.tm_mon + 1);
}

std::string CaptureFileName(const std::tm& when) {
    return mor::Format("%02d%02d%02d%02d.tga", when.tm_mday, when.tm_hour, when.tm_min,
                       when.tm_sec);
}

bool IsCaptureFileName(std::string_view name) {
    constexpr size_t kDigits = 8;
    // The length is tested first, as substr throws beyond the end. CapturePurge deletes only files
    // that pass here.
    if (name.size() != kDigits + 4 || Lower(name.substr(kDigits)) != ".tga") {
        return false;
    }
    return std::all_of(name.begin(), name.begin() + kDigits,
                       [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace UserFolders
