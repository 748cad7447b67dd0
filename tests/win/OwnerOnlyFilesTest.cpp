// Secrets stay their owner's under the umask of a default system (022): the settings store,
// its lock and the folders made for it, and any file saved for the owner alone; a store an
// older release left open to everybody is closed the first time it is seen. A program started
// outside a login session gets a runtime folder of its own.

#include "platform/win/OwnerOnlyFiles.h"
#include "platform/base/Cp1252.h"
#include "platform/win/FileIo.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/SysCalls.h"
#include "platform/win/Warning.h"
#include "support/ScopedUmask.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using mor::win::FileAccess;
using mor::win::RegistryStore;

namespace {

void WriteText(const std::filesystem::path& file, const std::string& text, int mode) {
    std::ofstream(file, std::ios::binary) << text;
    ASSERT_EQ(::chmod(file.c_str(), mode_t(mode)), 0);
}

class OwnerOnlyFiles : public ::testing::Test {
protected:
    ScopedTempDir dir;
    ScopedUmask mask{022};
    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler handler{
        [this](std::string_view text) { warnings.emplace_back(text); }};
};

TEST_F(OwnerOnlyFiles, AStoreMadeAnewAndTheFoldersMadeForItAreTheOwnersAlone) {
    const auto outer = dir / "config";
    const auto store = outer / "morvest" / "registry.txt";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    RegistryStore registry(store);
    ASSERT_TRUE(registry.WriteString("Trevicon", "DialUp", "UserName", "site7").ok());
    EXPECT_EQ(ModeOf(store.c_str()), 0600);
    EXPECT_EQ(ModeOf((store.string() + ".lock").c_str()), 0600);
    EXPECT_EQ(ModeOf(store.parent_path().c_str()), 0700);
    EXPECT_EQ(ModeOf(outer.c_str()), 0700) << "every folder the store needed was made closed";
    EXPECT_EQ(ModeOf(dir.path().c_str()), 0755) << "a folder already there is left as is";
    EXPECT_TRUE(warnings.empty());
}

TEST_F(OwnerOnlyFiles, AStoreOpenToOthersIsNarrowedWhenFirstSeenAndStaysSoWhenWritten) {
    const auto store = dir / "registry.txt";
    {
        RegistryStore registry(store);
        ASSERT_TRUE(registry.WriteString("Trevicon", "DialUp", "UserName", "site7").ok());
    }
    ASSERT_EQ(::chmod(store.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    RegistryStore registry(store);
    EXPECT_EQ(ModeOf(store.c_str()), 0600);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(store.string()), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("0644"), std::string::npos) << warnings[0];
    EXPECT_EQ(registry.GetString("Trevicon", "DialUp", "UserName", ""), "site7");
    ASSERT_TRUE(registry.WriteString("Trevicon", "DialUp", "UserName", "site8").ok());
    EXPECT_EQ(ModeOf(store.c_str()), 0600);
    EXPECT_EQ(ModeOf(dir.path().c_str()), 0755) << "the user's own folder is not the store's";
}

// The mode of the file each write of a save goes into: a secret must never lie, not even for
// a moment, in a file others may open.
std::vector<int>& ModesWrittenInto() {
    static std::vector<int> modes;
    return modes;
}

long RecordingWrite(int fd, const void* data, size_t size) {
    struct stat status {};
    ModesWrittenInto().push_back(::fstat(fd, &status) == 0 ? int(status.st_mode & 07777) : -1);
    return mor::win::RealSysCalls().write(fd, data, size);
}

// Runs `save` on `file` laid down afresh ("old" of `oldMode`, or no file for -1): whether it
// saved, and the mode of each file it wrote into.
std::pair<bool, std::vector<int>> SaveOver(const std::filesystem::path& file, int oldMode,
                                           const std::function<mor::Result<void>()>& save) {
    std::filesystem::remove(file);
    if (oldMode >= 0) {
        WriteText(file, "old", oldMode);
    }
    ModesWrittenInto().clear();
    mor::win::SysCallTable table = mor::win::RealSysCalls();
    table.write = RecordingWrite;
    mor::win::ScopedSysCallTable scoped(table);
    const bool saved = save().ok();
    return {saved, ModesWrittenInto()};
}

TEST_F(OwnerOnlyFiles, ASaveForTheOwnerAloneNeverWritesIntoAWiderFile) {
    struct Case {
        const char* name;
        int oldMode; // -1: no old file
        bool warned;
    };
    const Case cases[] = {
        {"a new file", -1, false},
        {"over a file readable by all", 0644, true},
        {"over a file writable by all", 0666, true},
        {"over a file already the owner's", 0600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / "secret.txt";
        warnings.clear();
        const auto [saved, modes] = SaveOver(file, c.oldMode, [&] {
            return mor::win::WriteFileAtomically(file, "hush", FileAccess::OwnerOnly);
        });
        ASSERT_TRUE(saved);
        EXPECT_EQ(modes, std::vector<int>{0600});
        EXPECT_EQ(ModeOf(file.c_str()), 0600);
        EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u);
    }
}

TEST_F(OwnerOnlyFiles, AnOrdinarySaveKeepsTheOldModeOrTheUmasks) {
    const auto file = dir / "picture.bmp";
    ASSERT_TRUE(mor::win::WriteFileAtomically(file, "new").ok());
    EXPECT_EQ(ModeOf(file.c_str()), 0644);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(mor::win::WriteFileAtomically(file, "again").ok());
    EXPECT_EQ(ModeOf(file.c_str()), 0640);
}

// An operator's records (stills, the console's log): a file made anew is the owner's alone
// from its first byte, a file already there keeps its mode, whether saved over or appended to,
// and nobody is warned.
TEST_F(OwnerOnlyFiles, ARecordMadeAnewIsTheOwnersAloneAndAnEarlierOneKeepsItsMode) {
    struct Case {
        const char* name;
        int oldMode; // -1: no old file
        int mode;    // after the save or the append
    };
    const Case cases[] = {
        {"a new file", -1, 0600},
        {"over a file readable by all", 0644, 0644},
        {"over a file of the owner and the group", 0640, 0640},
    };
    for (const bool append : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (append ? ", appended to" : ", saved over"));
            const auto file = dir / "14120005.jpg";
            warnings.clear();
            const auto [saved, modes] = SaveOver(file, c.oldMode, [&] {
                return append
                           ? mor::win::AppendToFile(file, "new", nullptr, FileAccess::NewOwnerOnly)
                           : mor::win::WriteFileAtomically(file, "new", FileAccess::NewOwnerOnly);
            });
            ASSERT_TRUE(saved);
            EXPECT_EQ(modes, std::vector<int>{c.mode});
            EXPECT_EQ(ModeOf(file.c_str()), c.mode);
            std::ifstream in(file, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            EXPECT_EQ(bytes, append && c.oldMode >= 0 ? "oldnew" : "new");
            EXPECT_TRUE(warnings.empty());
        }
    }
}

TEST_F(OwnerOnlyFiles, NarrowingTakesOnlyTheOthersRights) {
    struct Case {
        const char* name;
        int mode;
        int after;
        bool narrowed;
    };
    const Case cases[] = {
        {"readable by all", 0644, 0600, true},          {"a program open to all", 0777, 0700, true},
        {"group-writable", 0620, 0600, true},           {"the owner's already", 0600, 0600, false},
        {"read-only for the owner", 0400, 0400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / "f";
        WriteText(file, "x", c.mode);
        warnings.clear();
        const mor::Result<bool> narrowed = mor::win::NarrowToOwner(file);
        ASSERT_TRUE(narrowed.ok());
        EXPECT_EQ(narrowed.value(), c.narrowed);
        EXPECT_EQ(ModeOf(file.c_str()), c.after);
        EXPECT_EQ(warnings.size(), c.narrowed ? 1u : 0u);
    }
    const mor::Result<bool> missing = mor::win::NarrowToOwner(dir / "none");
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing.value());
}

} // namespace

namespace {

// Sets (or with nullptr, unsets) an environment variable for the test's time.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Without a login session's runtime folder the program sets one of its own, closed to others;
// one already set is kept, and a name another user could have taken first is refused.
TEST_F(OwnerOnlyFiles, AProgramWithoutARuntimeFolderSetsAPrivateOne) {
    ScopedEnv temp("TMPDIR", dir.path().c_str());
    const auto own = dir / ("morvest-runtime-" + std::to_string(::getuid()));
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        ScopedEnv runtime("XDG_RUNTIME_DIR", unset);
        const auto set = mor::win::SetRuntimeFolderWhereUnset();
        ASSERT_TRUE(set.ok()) << set.error().message;
        EXPECT_EQ(set.value(), own);
        EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), own.string());
        EXPECT_EQ(ModeOf(own.c_str()), 0700);
        // Opened wider meanwhile: closed again at the next start.
        ASSERT_EQ(::chmod(own.c_str(), 0755), 0);
    }
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/4242");
        const auto kept = mor::win::SetRuntimeFolderWhereUnset();
        ASSERT_TRUE(kept.ok());
        EXPECT_EQ(kept.value(), std::filesystem::path("/run/user/4242"));
    }
    std::filesystem::remove_all(own);
    WriteText(own, "not a folder", 0600);
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_FALSE(mor::win::SetRuntimeFolderWhereUnset().ok());
    EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
    EXPECT_TRUE(warnings.empty());
}

// A store under a folder named with an accent: every message about it names the file as it
// lies on disk. The warnings are the system's text, printed in UTF-8 as a terminal reads them,
// so what is printed holds the path's own bytes, not their UTF-8 read as 1252 ("josÃ©").
TEST(StoreMessages, NameTheFileAsItLiesOnDisk) {
    ScopedTempDir dir;
    ScopedUmask mask{022};
    const auto folder = dir / "jos\xC3\xA9-serial";
    std::filesystem::create_directory(folder);
    const auto store = folder / "registry.txt";

    // Open to others, on the terminal as the console prints it.
    WriteText(store, "#MORREG 1\nK\tS\ta\tint\t1\n", 0644);
    testing::internal::CaptureStderr();
    { RegistryStore opened(store); }
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "warning: " + store.string() +
            " was open to other users (mode 0644); it is now its owner's alone (mode 0600)\n");

    std::vector<std::string> printed;
    mor::win::ScopedWarningHandler handler(
        [&](std::string_view text) { printed.push_back(mor::Cp1252ToUtf8(text)); });
    // Damaged, and saved while open to others.
    WriteText(store, "#MORREG 1\nnot a value\n", 0644);
    RegistryStore damaged(store);
    ASSERT_EQ(::chmod(store.c_str(), 0644), 0);
    ASSERT_TRUE(mor::win::WriteFileAtomically(store, "#MORREG 1\n", FileAccess::OwnerOnly).ok());
    // Not written: its folder is a file.
    const auto blocked = dir / "caf\xC3\xA9" / "registry.txt";
    WriteText(dir / "caf\xC3\xA9", "a file", 0600);
    const auto refused = RegistryStore(blocked).WriteInt("K", "S", "a", 1);
    ASSERT_FALSE(refused.ok());
    printed.push_back(mor::Cp1252ToUtf8(refused.error().message));

    const std::vector<std::string> expected = {
        store.string() + " was open to other users (mode 0644); it is now its owner's alone "
                         "(mode 0600)",
        "settings store " + store.string() +
            ": 1 line(s) not understood, the first is line 2; they are kept as they are; the "
            "values that could be read are used",
        store.string() + " was open to other users (mode 0644); it is saved for its owner alone "
                         "(mode 0600)",
        "settings store: cannot read the mode of " + blocked.string() + ": Not a directory",
        "settings store " + blocked.string() + ": cannot open " + blocked.string() +
            ": Not a directory; defaults are used and the file is left as it is",
        "settings store " + blocked.string() + " not written: " + blocked.parent_path().string() +
            " is not a folder",
    };
    EXPECT_EQ(printed, expected);
}

} // namespace
