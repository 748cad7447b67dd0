// Fuzz entry point for the mapping of the system's Windows paths: any text as a path. A path
// on a drive ("x:..." or rooted "\...") must stay inside that drive's folder however it climbs,
// and must map back to a Windows path that maps to the same place again. The drive root holds
// a few folders whose names differ only in case, and accented names in UTF-8 and in an earlier
// build's 1252, so the lookups on disk are driven too.
#include "platform/win/WinPath.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// The drive root: a few folders whose names differ only in case; "café" in UTF-8, "sécu" in
// 1252 bytes.
class DriveRoot {
public:
    DriveRoot() {
        for (const char* folder : {"c/Korvan32/Data", "c/korvan32/data", "c/KORVAN32/Graphics",
                                   "d/Site", "d/site/Users", "c/a b/..x", "c/caf\xC3\xA9",
                                   "c/s\xE9"
                                   "cu"}) {
            std::filesystem::create_directories(m_path / folder);
        }
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    fuzzcheck::ScratchFolder m_folder{"win-path"};
    std::filesystem::path m_path = m_folder.path() / "drives";
};

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The drive folder a Windows path lies on, or empty when it names no drive.
std::filesystem::path DriveOf(std::string_view path, const std::filesystem::path& root) {
    if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
        const char letter = char(path[0] | 0x20);
        return root / std::string(1, letter);
    }
    if (!path.empty() && path[0] == '\\' && !(path.size() >= 2 && IsSeparator(path[1]))) {
        return root / "c";
    }
    return {};
}

bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::filesystem::path relative = path.lexically_normal().lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const DriveRoot root;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto native = mor::win::ToNativePath(text, root.path());
    const std::filesystem::path drive = DriveOf(text, root.path());
    if (drive.empty() || text.find('\0') != std::string_view::npos) {
        return 0;
    }
    if (!native.ok() || !Inside(native.value(), drive)) {
        fuzzcheck::Fail("a drive path did not map or left its drive");
    }
    const auto windows = mor::win::ToWindowsPath(native.value(), root.path());
    if (!windows.ok()) {
        fuzzcheck::Fail("a mapped path did not map back");
    }
    const auto again = mor::win::ToNativePath(windows.value(), root.path());
    if (!again.ok() || again.value() != native.value()) {
        fuzzcheck::Fail("a path mapped back and forth changed");
    }
    return 0;
}
