#include "WinPath.h"

#include "platform/base/Cp1252.h"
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

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; });
}

// The first entry of `folder` in name order whose name's text `matches`; empty when none.
template <typename Matches>
std::string FirstEntryWhoseText(const std::filesystem::path& folder, Matches matches) {
    std::string found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        const Result<std::string> text = TextOfNativeName(name);
        if (text && matches(text.value()) && (found.empty() || name < found)) {
            found = std::move(name);
        }
    }
    return found;
}

// The entry of `folder` whose name reads as `part` (the system's text): its UTF-8 name when
// that exists, else the 1252 bytes of an earlier build, else the first (in name order) that
// reads the same without regard to case (a decomposed name too); empty when there is none.
std::string FindEntry(const std::filesystem::path& folder, const std::string& part) {
    std::string utf8 = Cp1252ToUtf8(part);
    if (Exists(folder / utf8)) {
        return utf8;
    }
    if (!IsAscii(part) && Exists(folder / part) && TextOfNativeName(part).value_or("") == part) {
        return part;
    }
    return FirstEntryWhoseText(
        folder, [&](const std::string& text) { return EqualsNoCaseCp1252(text, part); });
}

// The entry of `folder` whose name reads exactly as `part`: a decomposed name, say.
std::string FindSameText(const std::filesystem::path& folder, const std::string& part) {
    return FirstEntryWhoseText(folder, [&](const std::string& text) { return text == part; });
}

// A native path given as text: each part in UTF-8, but a part that lies on disk as the bytes
// given (a path the file system gave, or a name of an earlier build) as it is, and one that
// lies there under another spelling of the same text (decomposed) under that one.
std::filesystem::path NativeFromText(std::string_view text) {
    if (IsAscii(text)) {
        return std::filesystem::path(text);
    }
    std::filesystem::path result;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('/', start), text.size());
        const std::string part(text.substr(start, end - start));
        if (start == 0 && part.empty()) {
            result = "/";
        } else {
            const std::string utf8 = Cp1252ToUtf8(part);
            std::string name = utf8;
            if (utf8 != part && !Exists(result / utf8)) {
                name = Exists(result / part) ? part : FindSameText(result, part);
            }
            result /= name.empty() ? utf8 : name;
        }
        start = end + 1;
    }
    return result;
}

// The parts of a path in the system's text: '\\' and '/' separate; empty and "." parts are
// dropped; ".." takes the part before it away, and stays at the start only when `mayClimb`.
std::vector<std::string> TextParts(std::string_view rest, bool mayClimb) {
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
            } else if (mayClimb) {
                // "..\\data\\kor.2nd" names the data folder beside the current one.
                parts.emplace_back(part);
            }
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

// `parts` below `base` (the folder they are looked up in, empty for none), each found as it
// lies on disk while the parts before it exist; appended to `result`.
void AppendFound(std::filesystem::path& result, const std::filesystem::path& base,
                 const std::vector<std::string>& parts) {
    bool existing = !base.empty();
    std::filesystem::path lookup = base;
    for (const std::string& part : parts) {
        std::string name;
        if (existing && part != "..") {
            name = FindEntry(lookup, part);
            existing = !name.empty();
        }
        if (name.empty()) {
            name = Cp1252ToUtf8(part);
        }
        lookup /= name;
        result /= name;
    }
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
        // ("<folder>\\user\\01"): those backslashes separate folders too.
        std::string native(windowsPath);
        std::replace(native.begin(), native.end(), '\\', '/');
        return NativeFromText(native);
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
    const std::vector<std::string> parts = TextParts(rest, !onDrive);
    const bool trailingSeparator = IsSeparator(rest.empty() ? '\0' : rest.back());
    AppendFound(result, base, parts);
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

bool IsWindowsPath(std::string_view text) {
    return text.find('\\') != std::string_view::npos ||
           (text.size() >= 2 && IsDriveLetter(text[0]) && text[1] == ':');
}

namespace {

// ToWindowsPath's form; with `shown`, a name 1252 cannot hold reads as its bytes in 1252.
Result<std::string> WindowsForm(const std::filesystem::path& nativePath,
                                const std::filesystem::path& driveRoot, bool shown) {
    const std::filesystem::path path = nativePath.lexically_normal();
    const std::filesystem::path root = driveRoot.lexically_normal();
    const std::filesystem::path relative = path.lexically_relative(root);
    auto part = relative.begin();
    if (relative.empty() || part == relative.end()) {
        return MakeError(MessageNameOf(nativePath) + " is not on a drive");
    }
    const std::string drive = part->string();
    if (drive.size() != 1 || !IsDriveLetter(drive[0])) {
        return MakeError(MessageNameOf(nativePath) + " is not on a drive");
    }
    std::string windows = ToLowerAscii(drive) + ":";
    bool any = false;
    for (++part; part != relative.end(); ++part) {
        const Result<std::string> name =
            shown ? ShownNativeName(part->string()) : SystemTextOfNativeName(part->string());
        if (!name) {
            return MakeError(nativePath.string() + ": " + name.error().message);
        }
        windows += '\\';
        windows += name.value();
        any = true;
    }
    if (!any) {
        windows += '\\';
    }
    return windows;
}

} // namespace

Result<std::string> ToWindowsPath(const std::filesystem::path& nativePath,
                                  const std::filesystem::path& driveRoot) {
    return WindowsForm(nativePath, driveRoot, false);
}

Result<std::string> ToWindowsPath(const std::filesystem::path& nativePath) {
    return ToWindowsPath(nativePath, DriveRoot());
}

Result<std::string> SystemTextOfNativePath(const std::filesystem::path& nativePath,
                                           const std::filesystem::path& driveRoot) {
    for (const std::filesystem::path& part : nativePath) {
        if (const Result<std::string> name = SystemTextOfNativeName(part.string()); !name) {
            return MakeError(nativePath.string() + ": " + name.error().message);
        }
    }
    return TextOfNativePath(nativePath, driveRoot);
}

Result<std::string> SystemTextOfNativePath(const std::filesystem::path& nativePath) {
    return SystemTextOfNativePath(nativePath, DriveRoot());
}

std::string TextOfNativePath(const std::filesystem::path& nativePath,
                             const std::filesystem::path& driveRoot) {
    if (Result<std::string> windows = WindowsForm(nativePath, driveRoot, true)) {
        return std::move(windows.value());
    }
    std::string text;
    for (const std::filesystem::path& part : nativePath) {
        const std::string name = part.string();
        if (!text.empty() && text.back() != '/') {
            text += '/';
        }
        text += name == "/" ? name : ShownNativeName(name);
    }
    return text;
}

std::string TextOfNativePath(const std::filesystem::path& nativePath) {
    return TextOfNativePath(nativePath, DriveRoot());
}

Result<std::string> TextOfNativeName(std::string_view nativeName) {
    return Utf8OrCp1252ToCp1252(nativeName);
}

std::string ShownNativeName(std::string_view nativeName) {
    Result<std::string> text = TextOfNativeName(nativeName);
    return text ? std::move(text.value()) : std::string(nativeName);
}

Result<std::string> SystemTextOfNativeName(std::string_view nativeName) {
    Result<std::string> utf8 = Utf8ToCp1252(nativeName);
    if (utf8 || IsValidUtf8(nativeName)) {
        return utf8;
    }
    return std::string(nativeName);
}

std::filesystem::path NativePathBelow(const std::filesystem::path& folder,
                                      std::string_view relative) {
    std::filesystem::path result = folder;
    AppendFound(result, folder, TextParts(relative, true));
    return result;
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
    // A message names a native path by MessageNameOf.
    const std::string named = MessageNameOf(native);
    if (windowsPath.empty() || windowsPath == named) {
        return text;
    }
    ReplaceAll(text, named, windowsPath);
    const size_t cut = windowsPath.find_last_of("\\/");
    if (cut != std::string_view::npos && native.has_parent_path()) {
        // The folder as written; a drive's root keeps its separator ("c:\\", "\\").
        std::string_view folder = windowsPath.substr(0, cut);
        if (folder.empty() || folder.back() == ':') {
            folder = windowsPath.substr(0, cut + 1);
        }
        ReplaceAll(text, MessageNameOf(native.parent_path()), folder);
    }
    return text;
}

std::string NamedAsGiven(std::string text, std::string_view windowsPath) {
    const Result<std::filesystem::path> native = ToNativePath(windowsPath);
    return native ? NamedAsGiven(std::move(text), windowsPath, native.value()) : text;
}

namespace {

// Whether two names on disk read as the same name without regard to case.
bool SameNameNoCase(const std::string& a, const std::string& b) {
    if (a == b) {
        return true;
    }
    const Result<std::string> x = TextOfNativeName(a);
    const Result<std::string> y = TextOfNativeName(b);
    return x && y && EqualsNoCaseCp1252(x.value(), y.value());
}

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
        if (!SameNameNoCase(fileParts[i], folderParts[i])) {
            return false;
        }
    }
    return true;
}

bool IsInsideFolder(std::string_view path, std::string_view folder) {
    return IsInsideFolder(path, folder, DriveRoot());
}

std::string MessageNameOf(const std::filesystem::path& nativePath) {
    const std::string native = nativePath.string();
    std::string text;
    for (size_t start = 0;;) {
        const size_t end = native.find('/', start);
        text += Utf8OrCp1252ToCp1252Escaped(std::string_view(native).substr(start, end - start));
        if (end == std::string::npos) {
            return text;
        }
        text += '/';
        start = end + 1;
    }
}

} // namespace mor::win
