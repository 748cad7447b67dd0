// Names of the system's 1252 text on a file system whose names are UTF-8: what is made on
// disk, what is found there (named by another program, or by an earlier build in 1252) and
// how a name on disk reads back, each checked against the folder's own listing.
#include "platform/win/WinPath.h"

#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using mor::win::ToNativePath;
using mor::win::ToWindowsPath;

namespace {

namespace fs = std::filesystem;

void MakeFile(const fs::path& file) {
    fs::create_directories(file.parent_path());
    WriteBytes(file, "x");
}

struct Name {
    const char* what;
    std::string text;   // the system's 1252 text
    std::string onDisk; // its name on disk, UTF-8
};

const Name kNames[] = {
    {"café", "caf\xE9", "caf\xC3\xA9"},
    {"Zoë", "Zo\xEB", "Zo\xC3\xAB"},
    {"sécu",
     "s\xE9"
     "cu",
     "s\xC3\xA9"
     "cu"},
    {"the bytes 81 and 9D",
     "a\x81"
     "b\x9D",
     "a\xC2\x81"
     "b\xC2\x9D"},
    {"euro and quote",
     "\x80"
     "5\x92",
     "\xE2\x82\xAC"
     "5\xE2\x80\x99"},
};

class WinPathNames : public ::testing::Test {
protected:
    fs::path root() const { return m_dir.path() / "drives"; }
    fs::path Native(const std::string& windows) {
        const auto native = ToNativePath(windows, root());
        EXPECT_TRUE(native.ok()) << native.error().message;
        return native ? native.value() : fs::path();
    }

    ScopedTempDir m_dir;
};

// A file made at a Windows path lies on disk under its UTF-8 name, in a folder of its UTF-8
// name, and reads back as the path given.
TEST_F(WinPathNames, ANewNameIsMadeInUtf8AndReadsBack) {
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.what);
        const std::string windows = "c:\\" + n.text + "\\" + n.text + ".raw";
        const fs::path file = Native(windows);
        MakeFile(file);
        EXPECT_EQ(NamesOnDisk(root() / "c" / n.onDisk),
                  std::vector<std::string>{n.onDisk + ".raw"});
        const auto back = ToWindowsPath(file, root());
        ASSERT_TRUE(back.ok()) << back.error().message;
        EXPECT_EQ(back.value(), windows);
        EXPECT_EQ(mor::win::TextOfNativeName(n.onDisk).value(), n.text);
        EXPECT_EQ(Native(windows), file) << "found again as it lies";
    }
}

// A file another program named (UTF-8) or an earlier build named (1252 bytes) is found by its
// text in any case, as Windows finds it: the path leads to the very name the listing gives.
TEST_F(WinPathNames, AnExistingNameIsFoundInAnyCaseWhoeverNamedIt) {
    struct Case {
        const char* what;
        std::string onDisk; // folder/file, as the file system holds them
        std::string given;  // the system's text
    };
    const Case cases[] = {
        {"named by cp", "rec/caf\xC3\xA9.raw", "c:\\rec\\caf\xE9.raw"},
        {"accented capitals", "rec/caf\xC3\xA9.raw", "C:\\REC\\CAF\xC9.RAW"},
        {"an earlier build's 1252 name", "old/caf\xE9.raw", "c:\\old\\caf\xE9.raw"},
        {"an earlier build's name in capitals", "old/caf\xE9.raw", "c:\\OLD\\CAF\xC9.RAW"},
        {"an earlier build's folder",
         "s\xE9"
         "cu/users/01.txt",
         "c:\\S\xC9"
         "CU\\Users\\01.txt"},
        {"š œ ž ÿ and their capitals", "x/\xC5\xA1\xC5\x93\xC5\xBE\xC3\xBF",
         "c:\\x\\\x8A\x8C\x8E\x9F"},
        {"the unassigned bytes",
         "u/a\xC2\x81"
         "b\xC2\x9D",
         "c:\\u\\A\x81"
         "B\x9D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = root() / "c" / c.onDisk;
        MakeFile(file);
        const fs::path found = Native(c.given);
        EXPECT_EQ(found, file);
        EXPECT_TRUE(fs::exists(found));
        const std::vector<std::string> listed = NamesOnDisk(file.parent_path());
        EXPECT_NE(std::find(listed.begin(), listed.end(), found.filename().string()), listed.end());
    }
}

// Letters without a case pair stay apart: ÷ is no capital of ×, nor ß of anything.
TEST_F(WinPathNames, SignsAreNotLettersOfOneCase) {
    MakeFile(root() / "c" / "m" /
             "a\xC3\xB7"
             "b");
    EXPECT_EQ(Native("c:\\m\\a\xD7"
                     "b"),
              root() / "c" / "m" /
                  "a\xC3\x97"
                  "b");
    MakeFile(root() / "c" / "m" / "\xC3\x9F");
    EXPECT_EQ(Native("c:\\m\\SS"), root() / "c" / "m" / "SS");
}

// A name on disk that 1252 cannot hold has no Windows path; shown, it holds '?'.
TEST_F(WinPathNames, ANameBeyond1252IsRefusedByNameAndShownWithAQuestionMark) {
    const fs::path file = root() / "c" / "m" / "\xCE\xA9.raw";
    MakeFile(file);
    const auto windows = ToWindowsPath(file, root());
    ASSERT_FALSE(windows.ok());
    EXPECT_NE(windows.error().message.find("U+03A9"), std::string::npos) << windows.error().message;
    EXPECT_EQ(mor::win::TextOfNativePath(file, root()),
              ToWindowsPath(file.parent_path(), root()).value() + "\\?.raw");
    EXPECT_EQ(Native("c:\\m\\?.raw"), root() / "c" / "m" / "?.raw") << "'?' finds nothing";
}

// A native path in the system's text is made in UTF-8 too, while one the file system gave
// (its bytes UTF-8 already) or an earlier build made stays as it lies.
TEST_F(WinPathNames, ANativePathInTextIsMadeInUtf8AndAGivenOneStays) {
    const fs::path base = m_dir.path() / "native";
    fs::create_directories(base / "d\xC3\xA9j\xC3\xA0");
    fs::create_directories(base / "v\xE9"
                                  "cu");
    struct Case {
        const char* what;
        std::string given;
        fs::path native;
    };
    const Case cases[] = {
        {"text of a new folder",
         base.string() + "/s\xE9"
                         "cu\\01",
         base / "s\xC3\xA9"
                "cu/01"},
        {"a path the file system gave", (base / "d\xC3\xA9j\xC3\xA0").string() + "/a",
         base / "d\xC3\xA9j\xC3\xA0/a"},
        {"text of a folder in UTF-8", base.string() + "/d\xE9j\xE0/a",
         base / "d\xC3\xA9j\xC3\xA0/a"},
        {"an earlier build's folder",
         base.string() + "/v\xE9"
                         "cu/a",
         base / "v\xE9"
                "cu/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto native = ToNativePath(c.given, root());
        ASSERT_TRUE(native.ok());
        EXPECT_EQ(native.value(), c.native);
    }
    EXPECT_EQ(mor::win::TextOfNativePath(base / "d\xC3\xA9j\xC3\xA0", root()),
              base.string() + "/d\xE9j\xE0");
}

// A name below a native folder (a file dialog's typed name) is found as a path's part is.
TEST_F(WinPathNames, ANameBelowANativeFolderIsFoundAsAPathsPartIs) {
    MakeFile(root() / "c" / "rec" / "Zo\xC3\xAB.60D");
    EXPECT_EQ(mor::win::NativePathBelow(root() / "c", "REC\\ZO\xCB.60d"),
              root() / "c" / "rec" / "Zo\xC3\xAB.60D");
    EXPECT_EQ(mor::win::NativePathBelow(root() / "c", "rec\\caf\xE9.raw"),
              root() / "c" / "rec" / "caf\xC3\xA9.raw");
}

TEST_F(WinPathNames, InsideAFolderComparesAccentedLettersWithoutCase) {
    fs::create_directories(root() / "c" /
                           "s\xC3\xA9"
                           "cu" /
                           "users");
    EXPECT_TRUE(mor::win::IsInsideFolder("c:\\S\xC9"
                                         "CU\\users\\a.txt",
                                         "c:\\s\xE9"
                                         "cu\\",
                                         root()));
    EXPECT_FALSE(mor::win::IsInsideFolder("c:\\secu\\users\\a.txt",
                                          "c:\\s\xE9"
                                          "cu\\",
                                          root()));
}

} // namespace
