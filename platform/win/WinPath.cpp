#include "WinPath.h"

#include "platform/base/Format.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace mor::win {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsDriveLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::filesystem::path HomeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::filesystem::path(home)
                                            : std::filesystem::path(".");
}

// The entry of `folder` named `part`: the exact name when it exists, else the first (in name
// order) that matches without regard to case; empty when there is none.
std::string FindEntry(const std::filesystem::path& folder, const std::string& part) {
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(folder / part, error))) {
        return part;
    }
    std::string best;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        return {};
    }
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (EqualsNoCase(name, part) && (best.empty() || name < best)) {
            best = name;
        }
    }
    return best;
}

} // namespace

std::filesystem::path DriveRoot() {
    if (const char* root = std::getenv("MOR_DRIVE_ROOT"); root != nullptr && *root != '\0') {
        return root;
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        return std::filesystem::path(data) / "morvest" / "drives";
    }
    return HomeFolder() / ".local" / "share" / "morvest" / "drives";
}

Result<std::filesystem::path> ToNativePath(std::string_view windowsPath,
                                           const std::filesystem::path& driveRoot) {
    if (windowsPath.empty()) {
        return MakeError("empty path");
    }
    if (windowsPath.find('\0') != std::string_view::npos) {
        return MakeError("path holds a NUL byte");
    }
    if (windowsPath.front() == '/') {
        // A native folder from the settings still gets names joined to it the Windows way
        // ("<folder>\user\01"): those backslashes separate folders too.
        std::string native(windowsPath);
        std::replace(native.begin(), native.end(), '\\', '/');
        return std::filesystem::path(native);
    }
    std::filesystem::path base; // folder the parts are looked up in
    std::filesystem::path result;
    std::string_view rest = windowsPath;
    bool onDrive = true; // ".." stops at the drive folder; a relative path may climb
    if (rest.size() >= 2 && IsDriveLetter(rest[0]) && rest[1] == ':') {
        const char letter = static_cast<char>(ToLowerAscii(rest.substr(0, 1))[0]);
        result = driveRoot / std::string(1, letter);
        base = result;
        rest.remove_prefix(2);
    } else if (rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
        return MakeError(Format("network path \"%.*s\" is not supported", int(windowsPath.size()),
                                windowsPath.data()));
    } else if (IsSeparator(rest[0])) {
        result = driveRoot / "c";
        base = result;
    } else {
        std::error_code error;
        base = std::filesystem::current_path(error);
        onDrive = false;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end])) {
            ++end;
        }
        const std::string_view part = rest.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!onDrive) {
                // "..\data\kor.2nd" names the data folder beside the current one.
                parts.emplace_back(part);
            }
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    const bool trailingSeparator = IsSeparator(rest.empty() ? '\0' : rest.back());

    bool existing = !base.empty();
    std::filesystem::path lookup = base;
    for (const std::string& part : parts) {
        std::string name = part;
        if (existing) {
            const std::string found = FindEntry(lookup, part);
            if (found.empty()) {
                existing = false;
            } else {
                name = found;
            }
        }
        lookup /= name;
        result /= name;
    }
    if (trailingSeparator && !parts.empty()) {
        result /= "";
    }
    if (result.empty()) {
        result = ".";
    }
    return result;
}

Result<std::filesystem::path> ToNativePath(std::string_view windowsPath) {
    return ToNativePath(windowsPath, DriveRoot());
}

Result<std::string> ToWindowsPath(const std::filesystem::path& nativePath,
                                  const std::filesystem::path& driveRoot) {
    const std::filesystem::path path = nativePath.lexically_normal();
    const std::filesystem::path root = driveRoot.lexically_normal();
    const std::filesystem::path relative = path.lexically_relative(root);
    auto part = relative.begin();
    if (relative.empty() || part == relative.end()) {
        return MakeError(Format("%s is not on a drive", nativePath.c_str()));
    }
    const std::string drive = part->string();
    if (drive.size() != 1 || !IsDriveLetter(drive[0])) {
        return MakeError(Format("%s is not on a drive", nativePath.c_str()));
    }
    std::string windows = ToLowerAscii(drive) + ":";
    bool any = false;
    for (++part; part != relative.end(); ++part) {
        windows += '\\';
        windows += part->string();
        any = true;
    }
    if (!any) {
        windows += '\\';
    }
    return windows;
}

Result<std::string> ToWindowsPath(const std::filesystem::path& nativePath) {
    return ToWindowsPath(nativePath, DriveRoot());
}

namespace {

void ReplaceAll(std::string& text, const std::string& from, std::string_view to) {
    if (from.empty()) {
        return;
    }
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

} // namespace

std::string NamedAsGiven(std::string text, std::string_view windowsPath,
                         const std::filesystem::path& native) {
    if (windowsPath.empty() || windowsPath == native.string()) {
        return text;
    }
    ReplaceAll(text, native.string(), windowsPath);
    const size_t cut = windowsPath.find_last_of("\\/");
    if (cut != std::string_view::npos && native.has_parent_path()) {
        // The folder as written; a drive's root keeps its separator ("c:\\", "\\").
        std::string_view folder = windowsPath.substr(0, cut);
        if (folder.empty() || folder.back() == ':') {
            folder = windowsPath.substr(0, cut + 1);
        }
        ReplaceAll(text, native.parent_path().string(), folder);
    }
    return text;
}

std::string NamedAsGiven(std::string text, std::string_view windowsPath) {
    const Result<std::filesystem::path> native = ToNativePath(windowsPath);
    return native ? NamedAsGiven(std::move(text), windowsPath, native.value()) : text;
}

namespace {

// The names of an absolute, normalised form of `path`; empty when there is none.
std::vector<std::string> PathParts(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    std::vector<std::string> parts;
    if (error) {
        return parts;
    }
    for (const std::filesystem::path& part : absolute.lexically_normal()) {
        if (!part.empty()) {
            parts.push_back(part.string());
        }
    }
    return parts;
}

} // namespace

bool IsInsideFolder(std::string_view path, std::string_view folder,
                    const std::filesystem::path& driveRoot) {
    const Result<std::filesystem::path> file = ToNativePath(path, driveRoot);
    const Result<std::filesystem::path> within = ToNativePath(folder, driveRoot);
    if (!file.ok() || !within.ok()) {
        return false;
    }
    const std::vector<std::string> fileParts = PathParts(file.value());
    const std::vector<std::string> folderParts = PathParts(within.value());
    if (folderParts.empty() || fileParts.size() <= folderParts.size()) {
        return false;
    }
    for (size_t i = 0; i < folderParts.size(); ++i) {
        if (!EqualsNoCase(fileParts[i], folderParts[i])) {
            return false;
        }
    }
    return true;
}

bool IsInsideFolder(std::string_view path, std::string_view folder) {
    return IsInsideFolder(path, folder, DriveRoot());
}

} // namespace mor::win
