// Names of the system's 1252 text on a file system whose names are UTF-8: what is made on
// disk, what is found there (named by another program, or by an earlier build in 1252) and
// how a name on disk reads back, each checked against the folder's own listing.
#include "platform/win/WinPath.h"

#include "platform/win/FolderEntries.h"

#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A name on disk that 1252 cannot hold has no Windows path: refused by name. Shown, it reads as
// its bytes in 1252, which lead back to it; "?" finds nothing.
TEST_F(WinPathNames, ANameBeyond1252IsRefusedByNameAndShownAsItsBytes) {
    const fs::path file = root() / "c" / "m" / "\xCE\xA9.raw";
    MakeFile(file);
    const auto windows = ToWindowsPath(file, root());
    ASSERT_FALSE(windows.ok());
    EXPECT_NE(windows.error().message.find("U+03A9"), std::string::npos) << windows.error().message;
    EXPECT_EQ(mor::win::TextOfNativePath(file, root()), "c:\\m\\\xCE\xA9.raw");
    EXPECT_EQ(Native(mor::win::TextOfNativePath(file, root())), file);
    EXPECT_EQ(Native("c:\\m\\?.raw"), root() / "c" / "m" / "?.raw") << "'?' finds nothing";
}

// Where a native path enters, a name 1252 cannot hold is refused, naming the path as it lies
// on disk and the character; an accented name, a decomposed one and an earlier build's name
// (not UTF-8) enter as their text.
TEST_F(WinPathNames, ANativePathEntersAsTextOrIsRefusedNamingItAndTheCharacter) {
    const fs::path base = m_dir.path() / "native";
    struct Case {
        const char* what;
        fs::path native;
        std::string text;    // empty: refused
        std::string refusal; // what the refusal names
    };
    const Case cases[] = {
        {"accented, on a drive", root() / "c" / "caf\xC3\xA9" / "a.raw", "c:\\caf\xE9\\a.raw", ""},
        {"accented, elsewhere", base / "Zo\xC3\xAB.rqb", base.string() + "/Zo\xEB.rqb", ""},
        {"decomposed", base / "cafe\xCC\x81.rqb", base.string() + "/caf\xE9.rqb", ""},
        {"an earlier build's name",
         base /
             "s\xE9"
             "cu" /
             "a.rqb",
         base.string() + "/s\xE9"
                         "cu/a.rqb",
         ""},
        {"a file beyond 1252", base / "\xCE\xA9mega.rqb", "",
         "The character \"\xCE\xA9\" (U+03A9)"},
        {"a folder beyond 1252", root() / "c" / "\xD0\x94\xD0\xBE\xD0\xBC" / "a.raw", "",
         "The character \"\xD0\x94\" (U+0414)"},
        {"CJK", base / "\xE6\x97\xA5\xE6\x9C\xAC.rqb", "", "(U+65E5)"},
        {"a mark on a letter 1252 has no composition of", base / "q\xCC\x81.rqb", "", "(U+0301)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto text = mor::win::SystemTextOfNativePath(c.native, root());
        if (c.text.empty()) {
            ASSERT_FALSE(text.ok()) << text.value();
            EXPECT_EQ(text.error().message.rfind(c.native.string() + ": ", 0), 0u)
                << text.error().message;
            EXPECT_NE(text.error().message.find(c.refusal), std::string::npos)
                << text.error().message;
        } else {
            ASSERT_TRUE(text.ok()) << text.error().message;
            EXPECT_EQ(text.value(), c.text);
        }
    }
}

// How a name on disk reads: UTF-8 of text 1252 holds as that text, composed; any other bytes as
// 1252, an earlier build's name that happens to read as UTF-8 beyond 1252 too. Each such name
// is found again from its text, as it lies.
TEST_F(WinPathNames, ANameReadsAsItsTextAndIsFoundFromIt) {
    struct Case {
        const char* what;
        std::string onDisk;
        std::string text;
        std::string given; // a Windows path that finds it, in another case
    };
    const Case cases[] = {
        {"composed", "caf\xC3\xA9.raw", "caf\xE9.raw", "c:\\r\\CAF\xC9.RAW"},
        {"decomposed, as macOS writes it", "cafe\xCC\x81.raw", "caf\xE9.raw", "c:\\r\\Caf\xC9.raw"},
        {"decomposed capitals, cedilla, ring, tilde, caron, Y diaeresis",
         "C\xCC\xA7"
         "A\xCC\x8A"
         "n\xCC\x83"
         "S\xCC\x8C"
         "y\xCC\x88",
         "\xC7\xC5\xF1\x8A\xFF", "c:\\r\\\xE7\xE5\xD1\x9A\x9F"},
        {"an earlier build's 1252 name", "d\xE9j\xE0.raw", "d\xE9j\xE0.raw",
         "c:\\r\\D\xC9J\xC0.RAW"},
        {"an earlier build's name that reads as UTF-8 beyond 1252", "\xCE\xA9mega.raw",
         "\xCE\xA9mega.raw", "c:\\r\\\xCE\xA9MEGA.RAW"},
        {"another", "\xC4\xA3.raw", "\xC4\xA3.raw", "c:\\r\\\xC4\xA3.raw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root());
        const fs::path file = root() / "c" / "r" / c.onDisk;
        MakeFile(file);
        EXPECT_EQ(mor::win::TextOfNativeName(c.onDisk).value(), c.text);
        EXPECT_EQ(mor::win::ShownNativeName(c.onDisk), c.text);
        EXPECT_EQ(Native("c:\\r\\" + c.text), file);
        EXPECT_EQ(Native(c.given), file);
        EXPECT_EQ(mor::win::NativePathBelow(root() / "c" / "r", c.text), file);
        EXPECT_EQ(NamesOnDisk(file.parent_path()), std::vector<std::string>{c.onDisk})
            << "nothing made";
    }
}

// A listing's names that 1252 cannot hold read apart from each other and from a real
// "?mega.raw", and the text of each leads back to its own file, never to another.
TEST_F(WinPathNames, LookAlikeNamesOfAListingStayApartAndLeadToThemselves) {
    const std::vector<std::string> names = {"\xCE\xA9mega.raw", "\xD0\x96mega.raw", "?mega.raw"};
    for (const std::string& name : names) {
        MakeFile(root() / "c" / "l" / name);
    }
    std::vector<std::string> texts;
    for (const mor::win::FolderEntry& entry :
         mor::win::ReadFolderEntries(root() / "c" / "l", false)) {
        SCOPED_TRACE(entry.name);
        const std::string text = mor::win::ShownNativeName(entry.name);
        EXPECT_EQ(Native("c:\\l\\" + text), root() / "c" / "l" / entry.name);
        texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts,
              (std::vector<std::string>{"?mega.raw", "\xCE\xA9mega.raw", "\xD0\x96mega.raw"}));
    EXPECT_EQ(NamesOnDisk(root() / "c" / "l").size(), 3u) << "nothing made";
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
