/*
 * Checks the mapping between Windows paths and native ones below a drive root, in both directions,
 * and what is built on it: the test for being inside a folder and the naming of files in messages.
 * The fixture makes a small drive tree in a temporary folder, and most tests run a table of cases
 * against it with the root passed in. Some tests change the current folder or the environment,
 * which belong to the whole process, so they put back or clear what they set before later tests
 * run.
 */
#include "platform/win/WinPath.h"

#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using mor::win::ToNativePath;
using mor::win::ToWindowsPath;

namespace {

// A drive root holding c:\Korvan32\Data\KOR.2nd (in other case than the system's paths).
class WinPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root() / "c" / "Korvan32" / "Data");
        WriteBytes(root() / "c" / "Korvan32" / "Data" / "KOR.2nd", "x");
    }
    // One level below the temporary folder, so that a test can name a path beside the root that is
    // still within the temporary folder.
    std::filesystem::path root() const { return m_dir.path() / "drives"; }

    ScopedTempDir m_dir;
};

TEST_F(WinPathTest, MapsWindowsPathsUnderTheDriveRoot) {
    struct Case {
        const char* name;
        const char* windows;
        const char* native; // below the drive root
    };
    // A part that is found on disk takes the disk's case, and from the first missing part on the
    // text stays as given: in c:\KORVAN32\Users\Bob\0418.09 only KORVAN32 is found, so it alone
    // changes. The pair graphics\.. cancels out even though the fixture has no graphics folder.
    const Case cases[] = {
        {"existing file in other case", "c:\\korvan32\\data\\kor.2nd", "c/Korvan32/Data/KOR.2nd"},
        {"upper-case drive and names", "C:\\KORVAN32\\DATA\\KOR.2ND", "c/Korvan32/Data/KOR.2nd"},
        {"missing file keeps its case", "c:\\korvan32\\data\\New.2nd", "c/Korvan32/Data/New.2nd"},
        {"missing folder keeps the rest as given", "c:\\KORVAN32\\Users\\Bob\\0418.09",
         "c/Korvan32/Users/Bob/0418.09"},
        {"forward slashes", "c:/korvan32/data/kor.2nd", "c/Korvan32/Data/KOR.2nd"},
        {"doubled separators and dots", "c:\\korvan32\\\\.\\data\\kor.2nd",
         "c/Korvan32/Data/KOR.2nd"},
        {"dot-dot inside the drive", "c:\\korvan32\\graphics\\..\\data\\kor.2nd",
         "c/Korvan32/Data/KOR.2nd"},
        {"dot-dot never climbs above the drive", "c:\\..\\..\\..\\etc\\passwd", "c/etc/passwd"},
        {"folder prefix keeps its separator", "c:\\korvan32\\graphics\\", "c/Korvan32/graphics/"},
        {"other drive letter", "D:\\Backup\\kor.2nd", "d/Backup/kor.2nd"},
        {"drive-relative path", "c:korvan32\\data", "c/Korvan32/Data"},
        {"rooted path without a drive lies on c:", "\\logfile.txt", "c/logfile.txt"},
        {"bare drive", "c:", "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto native = ToNativePath(c.windows, root());
        // An assertion that ends the test, since value() below has a meaning only for a path that
        // was mapped.
        ASSERT_TRUE(native.ok()) << native.error().message;
        // Compared as text because equality of paths goes part by part and would let a doubled
        // separator through.
        EXPECT_EQ(native.value().string(), (root() / c.native).string());
    }
}

TEST_F(WinPathTest, RefusesWhatCannotBeMapped) {
    struct Case {
        const char* name;
        std::string windows;
    };
    // The length is given for the NUL case because a plain literal would end at the NUL: the six
    // bytes are c, colon, backslash, a, NUL and b.
    const Case cases[] = {
        {"empty", ""},
        {"network path", "\\\\server\\share\\kor.2nd"},
        {"NUL byte", std::string("c:\\a\0b", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ToNativePath(c.windows, root()).ok());
    }
}

TEST_F(WinPathTest, ANativePathIsTakenAsItIs) {
    // The leading slash marks the path as native, so it is neither put below the drive root nor
    // has to exist. A leading backslash, by contrast, is a rooted Windows path and lies on c:.
    const auto native = ToNativePath("/var/lib/Morvest/kor.2nd", root());
    ASSERT_TRUE(native.ok());
    EXPECT_EQ(native.value(), std::filesystem::path("/var/lib/Morvest/kor.2nd"));
}

// A name joined to a native folder the Windows way lands inside that folder, not in a file
// named "capture\user\01.tga" beside it.
TEST_F(WinPathTest, BackslashesJoinedToANativeFolderSeparateFolders) {
    const auto native = ToNativePath("/srv/users/capture\\smith\\01\\16093000.tga", root());
    ASSERT_TRUE(native.ok());
    EXPECT_EQ(native.value(), std::filesystem::path("/srv/users/capture/smith/01/16093000.tga"));
    EXPECT_TRUE(mor::win::IsInsideFolder("/srv/users/capture\\smith\\01.tga", "/srv/users/capture",
                                         root()));
}

TEST_F(WinPathTest, ARelativePathIsFoundBelowTheCurrentFolder) {
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(root() / "c" / "Korvan32");
    const auto native = ToNativePath("data\\kor.2nd", root());
    // Put back before the first assertion, which would leave the test early and keep the current
    // folder inside a tree that is about to be removed.
    std::filesystem::current_path(saved);
    ASSERT_TRUE(native.ok());
    // The result stays relative and takes the disk's case, so it is only good while the current
    // folder is the one it was mapped in.
    EXPECT_EQ(native.value(), std::filesystem::path("Data/KOR.2nd"));
}

// Only a drive has a top that ".." stops at; a relative path climbs from the current folder.
TEST_F(WinPathTest, DotDotOfARelativePathClimbsFromTheCurrentFolder) {
    struct Case {
        const char* name;
        const char* windows;
        const char* native;
    };
    // A named folder and the ".." after it cancel, and what is left over climbs: in
    // users\..\..\data the first ".." takes users away and the second stays, which gives ../Data.
    // An empty native marks the one case whose answer is an absolute path, set in the loop below.
    const Case cases[] = {
        {"leading dot-dot", "..\\data\\kor.2nd", "../Data/KOR.2nd"},
        {"two levels up", "..\\..\\Korvan32\\data", "../../Korvan32/Data"},
        {"dot-dot past a named folder", "users\\..\\..\\data", "../Data"},
        {"dot-dot after dot-dot stays", "..\\..\\..\\..\\x", "../../../../x"},
        {"a drive still stops it", "c:\\..\\..\\korvan32", ""},
    };
    // The destructor puts the folder back even when an assertion leaves the test early. As a local
    // of the test body it also runs before the fixture's temporary folder is destroyed.
    struct CurrentFolder {
        std::filesystem::path m_saved = std::filesystem::current_path();
        ~CurrentFolder() { std::filesystem::current_path(m_saved); }
    } restore;
    // Data is the starting point of all the cases: one ".." reaches Korvan32, two reach c.
    std::filesystem::current_path(root() / "c" / "Korvan32" / "Data");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto native = ToNativePath(c.windows, root());
        ASSERT_TRUE(native.ok()) << native.error().message;
        const std::filesystem::path expected =
            *c.native != '\0' ? std::filesystem::path(c.native) : root() / "c" / "Korvan32";
        EXPECT_EQ(native.value(), expected);
    }
    // The climbing path names the file it should.
    const auto file = ToNativePath("..\\data\\kor.2nd", root());
    ASSERT_TRUE(file.ok());
    // The relative result is joined by hand to the folder it was mapped from, and the "x" written
    // by SetUp proves that it leads to the same file.
    EXPECT_EQ(ReadBytes(root() / "c" / "Korvan32" / "Data" / file.value()), "x");
}

TEST_F(WinPathTest, NativePathsShowInWindowsForm) {
    struct Case {
        const char* name;
        std::filesystem::path native;
        std::optional<std::string> windows; // none: refused
    };
    // Only a folder of one letter directly below the root counts as a drive, so cc is refused, as
    // is the root itself. A bare drive folder gets its separator, c:\, because c: alone would be a
    // drive-relative path.
    const Case cases[] = {
        {"file", root() / "c" / "Korvan32" / "Data" / "KOR.2nd", "c:\\Korvan32\\Data\\KOR.2nd"},
        {"drive folder", root() / "c", "c:\\"},
        {"dot-dot is resolved first", root() / "d" / "x" / ".." / "y", "d:\\y"},
        {"outside the root", m_dir.path() / "elsewhere", std::nullopt},
        {"not a drive folder", root() / "cc" / "x", std::nullopt},
        {"the root itself", root(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto windows = ToWindowsPath(c.native, root());
        // Ends the test on a mismatch, so value() is not read from a refused result.
        ASSERT_EQ(windows.ok(), c.windows.has_value());
        if (c.windows) {
            EXPECT_EQ(windows.value(), *c.windows);
        }
    }
}

// A message about a mapped file names it, and its folder, as the caller wrote them.
TEST_F(WinPathTest, AMessageNamesTheFileAsTheCallerWroteIt) {
    struct Case {
        const char* name;
        const char* given;
        const char* message; // %f: the native file, %d: its native folder, as messages name them
        const char* shown;
    };
    // The messages are written with marks because the native names depend on the temporary folder
    // and are known only at run time. In the second case the suffix .new-x1 has to stay attached
    // to the name after it is replaced. The accented names hold 1252 bytes, split as literals
    // where a hex digit follows the escape.
    const Case cases[] = {
        {"the file, in the caller's case", "C:\\KORVAN32\\data\\Gone.rdb", "File '%f' not found.",
         "File 'C:\\KORVAN32\\data\\Gone.rdb' not found."},
        {"every mention, and the file built beside it", "c:\\korvan32\\data\\a.rdb",
         "'%f.new-x1' could not replace '%f'.",
         "'c:\\korvan32\\data\\a.rdb.new-x1' could not replace 'c:\\korvan32\\data\\a.rdb'."},
        {"the folder", "c:\\korvan32\\none\\a.rdb", "Folder '%d' does not exist.",
         "Folder 'c:\\korvan32\\none' does not exist."},
        {"a drive's root keeps its separator", "d:\\a.rdb", "Folder '%d' does not exist.",
         "Folder 'd:\\' does not exist."},
        {"a native name stays", "", "File '%f' not found.", nullptr},
        {"accented names",
         "c:\\korvan32\\Donn\xE9"
         "es\\Zo\xEB \x80.rdb",
         "Folder '%d' has no '%f'.",
         "Folder 'c:\\korvan32\\Donn\xE9"
         "es' has no 'c:\\korvan32\\Donn\xE9"
         "es\\Zo\xEB \x80.rdb'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty given stands for a native path, which also can be built only at run time.
        const std::string given =
            *c.given ? c.given : (root() / "c" / "Korvan32" / "Data" / "x.rdb").string();
        const auto native = ToNativePath(given, root());
        ASSERT_TRUE(native.ok());
        std::string message = c.message;
        for (const auto& [mark, path] :
             {std::pair{std::string("%f"), mor::win::MessageNameOf(native.value())},
              {std::string("%d"), mor::win::MessageNameOf(native.value().parent_path())}}) {
            // Each search starts again at the front, so the loop ends only because the name put in
            // does not contain the mark itself.
            for (size_t at = message.find(mark); at != std::string::npos; at = message.find(mark)) {
                message.replace(at, mark.size(), path);
            }
        }
        const std::string shown = mor::win::NamedAsGiven(message, given, native.value());
        // With no shown text the message must come back unchanged: the caller wrote the native
        // name, so there is nothing to translate.
        EXPECT_EQ(shown, c.shown ? std::string(c.shown) : message);
        if (c.shown) {
            // The native root must not be left anywhere in the text, not even in a second mention.
            EXPECT_EQ(shown.find(root().string()), std::string::npos);
        }
    }
}

TEST(WinPathRoot, TheDriveRootIsASetting) {
    struct Case {
        const char* name;
        const char* root;
        const char* dataHome;
        const char* expected;
    };
    const Case cases[] = {
        {"MOR_DRIVE_ROOT", "/srv/drives", "/data", "/srv/drives"},
        {"user's data folder", nullptr, "/data", "/data/morvest/drives"},
        {"home folder", nullptr, nullptr, "/h/.local/share/morvest/drives"},
    };
    // Copied into a string because the pointer from getenv may no longer hold the old value once
    // setenv has run.
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are set or cleared for each case, so none is inherited from the case
        // before or from the user's environment.
        c.root ? ::setenv("MOR_DRIVE_ROOT", c.root, 1) : ::unsetenv("MOR_DRIVE_ROOT");
        c.dataHome ? ::setenv("XDG_DATA_HOME", c.dataHome, 1) : ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", "/h", 1);
        // The first case sets both variables and so shows that MOR_DRIVE_ROOT goes before
        // XDG_DATA_HOME. HOME counts when neither is set: /h gives /h/.local/share/morvest/drives.
        EXPECT_EQ(mor::win::DriveRoot(), std::filesystem::path(c.expected));
    }
    ::unsetenv("MOR_DRIVE_ROOT");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(WinPathTest, TheDefaultRootComesFromTheEnvironment) {
    ::setenv("MOR_DRIVE_ROOT", root().c_str(), 1);
    // No root is passed here, so the one in the environment is used. The variable has to stay set
    // until both calls are done.
    const auto native = ToNativePath("c:\\KORVAN32\\data\\kor.2nd");
    const auto windows = ToWindowsPath(root() / "c" / "Korvan32");
    ::unsetenv("MOR_DRIVE_ROOT");
    // Asserted only after the variable is cleared, so a failure cannot leave it set for later
    // tests.
    ASSERT_TRUE(native.ok());
    EXPECT_EQ(native.value(), root() / "c" / "Korvan32" / "Data" / "KOR.2nd");
    ASSERT_TRUE(windows.ok());
    EXPECT_EQ(windows.value(), "c:\\Korvan32");
}

} // namespace

TEST_F(WinPathTest, InsideAFolderIsDecidedPartByPartWhateverTheCase) {
    // Where the file system tells case apart, this korvan32 stands beside the Korvan32 of SetUp,
    // so one Windows name has two folders on the disk.
    std::filesystem::create_directories(root() / "c" / "korvan32" / "graphics");
    std::filesystem::create_directories(root() / "c" / "korvan32" / "graphics2");
    struct Case {
        const char* name;
        std::string path;
        const char* folder;
        bool inside;
    };
    // Whole parts are compared, so graphics2 is not graphics although it starts alike, and a
    // folder is not inside itself. Dot-dot is resolved first: graphics\..\data\kor.2nd lies in
    // data. A path that cannot be mapped gives false, not an error.
    const Case cases[] = {
        {"a file of the folder, stored in capitals", "c:\\korvan32\\graphics\\plan.bmp",
         "C:\\Korvan32\\Graphics\\", true},
        {"a folder beside it that starts alike", "c:\\korvan32\\graphics2\\plan.bmp",
         "C:\\Korvan32\\Graphics\\", false},
        {"a folder below it", "C:\\KORVAN32\\GRAPHICS\\old\\plan.bmp", "c:\\korvan32\\graphics",
         true},
        {"the folder itself", "c:\\korvan32\\graphics\\", "C:\\Korvan32\\Graphics\\", false},
        {"out again by dot-dot", "c:\\korvan32\\graphics\\..\\data\\kor.2nd",
         "c:\\korvan32\\graphics\\", false},
        {"the same folder on another drive", "d:\\korvan32\\graphics\\plan.bmp",
         "c:\\korvan32\\graphics\\", false},
        {"a native path under the drive root", (root() / "c/Korvan32/Graphics/plan.bmp").string(),
         "C:\\Korvan32\\Graphics\\", true},
        {"a network path is inside nothing", "\\\\server\\graphics\\plan.bmp",
         "c:\\korvan32\\graphics\\", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mor::win::IsInsideFolder(c.path, c.folder, root()), c.inside);
    }
}
