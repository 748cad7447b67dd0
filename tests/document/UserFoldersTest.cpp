// Where a user's files go: folder names that keep the short names as they are and never leave
// the users folder, the activity log's name from the login's time, and the capture folders.

#include "console/document/UserFolders.h"

#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using mor::win::MakeLocalTime;

// Up to eight letters, digits, underscores or hyphens are kept as they are apart from case, with
// no tilde and no suffix.
TEST(UserFolders, ShortPlainNamesKeepTheirNameInLowerCase) {
    struct Case {
        const char* name;
        const char* user;
        const char* folder;
    };
    const Case cases[] = {
        {"a plain name", "oper", "oper"},
        {"capitals go to lower case", "Ann", "ann"},
        {"eight characters", "Operator", "operator"},
        {"digits, underscore and hyphen", "op_2-b", "op_2-b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UserFolders::FolderNameOf(c.user), c.folder);
    }
}

// Any other name becomes up to eight of its plain characters in lower case, a tilde and a suffix
// of 16 characters. "Administrator" gives "administ~" and 16 more, 25 in all; characters such as
// dots, slashes and blanks are dropped, so "../etc/x" starts with "etcx~".
TEST(UserFolders, OtherNamesGetAFolderOfTheirOwnThatStaysInside) {
    struct Case {
        const char* name;
        // A std::string rather than a char pointer, because the NUL case has to carry all five of
        // its characters past the zero byte.
        std::string user;
        const char* prefix;
    };
    const Case cases[] = {
        {"nine characters", "operators", "operator~"},
        {"a long name", "Administrator", "administ~"},
        {"climbing out", "..", "~"},
        {"a path", "..\\..\\windows", "windows~"},
        {"a forward path", "../etc/x", "etcx~"},
        {"a drive", "c:\\temp", "ctemp~"},
        {"a blank", "ann lee", "annlee~"},
        {"a dot", "a.b", "ab~"},
        {"empty", "", "~"},
        {"a NUL", std::string("ab\0cd", 5), "abcd~"},
        {"bytes above 127", "\xe9t\xe9", "t~"},
    };
    // Shared by all the cases, so that a folder given to two users makes the insert fail. Both
    // ".." and the empty name start with a bare "~", so only their suffixes keep them apart.
    std::set<std::string> folders;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = UserFolders::FolderNameOf(c.user);
        EXPECT_EQ(folder.rfind(c.prefix, 0), 0u) << folder;
        // The prefix already counts the tilde: for the empty name this is 1 + 16 = 17 characters.
        EXPECT_EQ(folder.size(), std::string(c.prefix).size() + 16) << folder;
        EXPECT_EQ(folder.find_first_of("\\/:. "), std::string::npos) << folder;
        EXPECT_TRUE(folders.insert(folder).second) << "shared: " << folder;
    }
    // Long names that differ only in case or after eight characters are other users.
    EXPECT_NE(UserFolders::FolderNameOf("Operators"), UserFolders::FolderNameOf("operators"));
    // Both start with "operator~", as the ninth character is cut off, so the suffix has to come
    // from the whole name.
    EXPECT_NE(UserFolders::FolderNameOf("operator1"), UserFolders::FolderNameOf("operator2"));
    // The same name finds the same folder at every login.
    EXPECT_EQ(UserFolders::FolderNameOf("Administrator"),
              UserFolders::FolderNameOf("Administrator"));
}

TEST(UserFolders, ActivityLogPaths) {
    // Month 04, day 18, hour 14 and minute 05 form the name and second 09 the extension. The year
    // is not part of it.
    EXPECT_EQ(UserFolders::ActivityLogFileName(MakeLocalTime(2003, 4, 18, 14, 5, 9)),
              "04181405.09");
    EXPECT_EQ(UserFolders::ActivityLogFileName(MakeLocalTime(2003, 12, 31, 23, 59, 59)),
              "12312359.59");
    struct Case {
        const char* name;
        const char* setting;
        const char* folder;
    };
    // An empty setting means the default users folder. Setting and user both go to lower case, and
    // a separator is added only where the setting does not already end in one.
    const Case cases[] = {
        {"the default", "", "c:\\korvan32\\users\\oper"},
        {"a setting", "D:\\Logs\\Users", "d:\\logs\\users\\oper"},
        {"a trailing separator", "d:\\logs\\", "d:\\logs\\oper"},
        {"a drive root", "e:\\", "e:\\oper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UserFolders::ActivityLogFolder(c.setting, "Oper"), c.folder);
    }
}

// The last folder of the setting is replaced by "capture": "d:\site\operators\" gives
// "d:\site\capture". A drive root has no folder to replace, so capture goes directly below it, and
// a relative setting stays relative.
TEST(UserFolders, CaptureFoldersLieBesideTheUsersFolder) {
    struct Case {
        const char* name;
        const char* setting;
        const char* user;
        const char* folder;
    };
    const Case cases[] = {
        {"the default", "", "ann", "c:\\korvan32\\capture\\ann"},
        {"another users folder", "d:\\site\\operators\\", "Ann", "d:\\site\\capture\\ann"},
        {"the users folder at a drive's root", "e:\\users", "ann", "e:\\capture\\ann"},
        {"a drive root", "e:\\", "ann", "e:\\capture\\ann"},
        {"a relative folder", "users", "ann", "capture\\ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UserFolders::CaptureFolder(c.setting, c.user), c.folder);
    }
}

TEST(UserFolders, OnlyTheStillsOwnNamesAreStillNames) {
    struct Case {
        const char* name;
        bool still;
    };
    // Exactly eight digits and then .tga in either case. Seven or nine digits, a letter among them
    // or a further extension make it a foreign file.
    const Case cases[] = {
        {"05140709.tga", true},      {"05140709.TGA", true},
        {"0514070.tga", false},      {"051407099.tga", false},
        {"0514070a.tga", false},     {"05140709.bmp", false},
        {"05140709.tga.bak", false}, {"", false},
        {"notes.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UserFolders::IsCaptureFileName(c.name), c.still);
    }
    // The names that are made must also be recognised. Month, hour and second have one digit here,
    // so the name must still come out with eight.
    EXPECT_TRUE(UserFolders::IsCaptureFileName(
        UserFolders::CaptureFileName(mor::win::MakeLocalTime(2003, 4, 18, 9, 30, 5))));
}

TEST(UserFolders, ALogFileNamesItsUsersFolderOnlyRightBelowTheUsersFolder) {
    // Long and with a blank, so it gets a folder with a tilde. It is computed here so that the
    // test does not depend on the suffix's actual characters.
    const std::string hashed = UserFolders::FolderNameOf("Night Shift");
    struct Case {
        const char* name;
        std::string log;
        std::string folder;
    };
    // An empty result means that the log belongs to no user's folder. The path must be the users
    // folder, one folder and a file, and that folder must have a form FolderNameOf can give: "a b"
    // fails for its blank, "bob~xyz" for having three characters after the tilde instead of 16.
    const Case cases[] = {
        {"a user's log", "c:\\site\\users\\bob\\03070859.00", "bob"},
        {"case and slashes as Windows takes them", "C:/Site/Users/BOB/03070859.00", "bob"},
        {"a long name's folder", "c:\\site\\users\\" + hashed + "\\03070859.00", hashed},
        {"outside the users folder", "c:\\site\\other\\bob\\03070859.00", ""},
        {"a folder that only starts like it", "c:\\site\\usersx\\bob\\03070859.00", ""},
        {"a folder that climbs", "c:\\site\\users\\..\\03070859.00", ""},
        {"deeper than a user's folder", "c:\\site\\users\\bob\\x\\03070859.00", ""},
        {"no file", "c:\\site\\users\\bob\\", ""},
        {"a folder no name gives", "c:\\site\\users\\a b\\03070859.00", ""},
        {"a hash that is no hash", "c:\\site\\users\\bob~xyz\\03070859.00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The users folder is passed without a trailing separator, so the match has to end at a
        // folder boundary; otherwise "usersx" would pass as "users".
        EXPECT_EQ(UserFolders::UserFolderOfLog("c:\\site\\users", c.log), c.folder);
    }
    EXPECT_EQ(UserFolders::CaptureRoot("c:\\site\\users"), "c:\\site\\capture");
}

} // namespace
