// The spellings of one path on disk: a name may lie in a folder under its UTF-8 bytes, the
// 1252 bytes of an earlier build or another case, and Windows would see one name in all.

#include "platform/win/WinPath.h"

#include "platform/base/Cp1252.h"

#include <algorithm>
#include <system_error>

namespace mor::win {

namespace {

// The entries of every folder of `folders` whose name reads as `part`'s text.
std::vector<std::filesystem::path> EntriesNamed(const std::vector<std::filesystem::path>& folders,
                                                const std::filesystem::path& part) {
    // Names are compared in two forms: the raw bytes as given, and the text that TextOfNativeName
    // reads from them.
    const std::string given = part.string();
    const Result<std::string> text = TextOfNativeName(given);
    std::vector<std::filesystem::path> found;
    for (const std::filesystem::path& folder : folders) {
        std::vector<std::string> names;
        std::error_code error;
        // A folder that cannot be opened or read sets `error` and ends its own loop without
        // throwing; names gathered before the failure are kept and the next folder is still read.
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            const Result<std::string> nameText = TextOfNativeName(name);
            // The byte comparison comes first so that a name whose bytes cannot be read as text
            // still matches itself. Otherwise both names must read as text and agree apart from
            // case.
            if (name == given ||
                (text && nameText && EqualsNoCaseCp1252(nameText.value(), text.value()))) {
                names.push_back(name);
            }
        }
        // Directory iteration has no fixed order; sorting by bytes gives the same result for the
        // same folder contents on each run.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            found.push_back(folder / name);
        }
    }
    return found;
}

} // namespace

// Walks down from the root and widens the set at each level. For root/c/Clips/a.txt it starts with
// root/c, replaces that with the entries in it that read as "Clips", then with the entries in
// those folders that read as "a.txt". The walk stops early once a level matches nothing.
std::vector<std::filesystem::path> SpellingsOnDisk(const std::filesystem::path& nativePath,
                                                   const std::filesystem::path& driveRoot) {
    std::error_code error;
    // symlink_status does not follow a link, so a link whose target is gone still counts as
    // existing.
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(nativePath, error));
    const std::filesystem::path relative = nativePath.lexically_relative(driveRoot);
    // The relative path is empty when the two have no common base, starts with ".." outside the
    // root and is "." for the root itself. No walk from the root fits these, so the path stands
    // for itself if it exists.
    if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".") {
        return exists ? std::vector<std::filesystem::path>{nativePath}
                      : std::vector<std::filesystem::path>{};
    }
    auto part = relative.begin();
    // The first part below the root is joined as given, without matching it against the disk;
    // spellings are looked for from the second part on.
    std::vector<std::filesystem::path> found{driveRoot / *part};
    for (++part; part != relative.end() && !found.empty(); ++part) {
        // A trailing separator leaves an empty last part; matching it would find no entry and lose
        // the result.
        if (!part->empty()) {
            found = EntriesNamed(found, *part);
        }
    }
    // The path as given comes first.
    const auto given = std::find(found.begin(), found.end(), nativePath);
    if (given != found.end()) {
        // Moves one element to the front and keeps the order of the others: {A, B, given} becomes
        // {given, A, B}.
        std::rotate(found.begin(), given, given + 1);
    }
    return found;
}

std::vector<std::filesystem::path> SpellingsOnDisk(const std::filesystem::path& nativePath) {
    return SpellingsOnDisk(nativePath, DriveRoot());
}

// Takes the first spelling that is a regular file, so the path as given wins over the others. With
// none found it returns the converted path, which lets a caller name a file that does not exist
// yet; success therefore does not mean that the file is there.
Result<std::filesystem::path> FileUnderAnySpelling(std::string_view windowsPath) {
    Result<std::filesystem::path> native = ToNativePath(windowsPath);
    if (!native) {
        return native;
    }
    for (const std::filesystem::path& spelling : SpellingsOnDisk(native.value())) {
        std::error_code error;
        if (std::filesystem::is_regular_file(spelling, error)) {
            return spelling;
        }
    }
    return native;
}

std::string SpellingLabel(const std::filesystem::path& onDisk) {
    // A name in plain ASCII is valid UTF-8 too and gets that label.
    const bool utf8 = IsValidUtf8(onDisk.filename().string());
    return MessageNameOf(onDisk.filename()) + (utf8 ? " (UTF-8)" : " (1252, Earlier Build)");
}

} // namespace mor::win
