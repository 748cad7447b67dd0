// The spellings on disk of one Windows name: the UTF-8 bytes, the 1252 bytes of an earlier
// build and another case are one name to Windows, and each is found, at every level.
#include "platform/win/WinPath.h"

#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

// The literal is cut in two because a hex escape takes in every hex digit after it: in one piece,
// the c of "cu" would join the escape. Both constants spell the same letter, C3 A9 in UTF-8 and E9
// in 1252.
const std::string kUtf8 = "s\xC3\xA9"
                          "cu";
const std::string kEarlier = "s\xE9"
                             "cu";

struct SpellingCase {
    const char* what;
    std::vector<std::string> made; // below <root>/c
    std::string asked;             // below <root>/c
    // Empty when no spelling of the whole path exists, even if its first folder does.
    std::vector<std::string> found;
};

TEST(WinPathSpellings, EveryEntryThatWindowsWouldSeeAsTheSameNameIsFound) {
    const SpellingCase cases[] = {
        {"one spelling", {kUtf8 + "/users/a"}, kUtf8 + "/users/a", {kUtf8 + "/users/a"}},
        {"UTF-8 and 1252, the one asked for first",
         {kUtf8 + "/users/a", kEarlier + "/users/a"},
         kEarlier + "/users/a",
         {kEarlier + "/users/a", kUtf8 + "/users/a"}},
        {"only one of them holds the rest",
         {kUtf8, kEarlier + "/users/a"},
         kUtf8 + "/users/a",
         {kEarlier + "/users/a"}},
        {"another case, below another spelling",
         {kUtf8 + "/users/a", kEarlier + "/USERS/a"},
         kUtf8 + "/users/a",
         {kUtf8 + "/users/a", kEarlier + "/USERS/a"}},
        {"nothing there", {kUtf8}, kUtf8 + "/users/a", {}},
    };
    for (const SpellingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that no case finds what an earlier one made.
        ScopedTempDir dir;
        const fs::path drive = dir.path() / "c";
        for (const std::string& made : c.made) {
            fs::create_directories(drive / made);
        }
        Paths expected;
        for (const std::string& found : c.found) {
            expected.push_back(drive / found);
        }
        // The order counts too: the spelling asked for comes first. In the third case the UTF-8
        // folder exists but holds no users folder, so only the 1252 path remains.
        EXPECT_EQ(mor::win::SpellingsOnDisk(drive / c.asked, dir.path()), expected);
    }
}

TEST(WinPathSpellings, APathOutsideTheDriveRootIsOnlyItself) {
    ScopedTempDir root;
    ScopedTempDir elsewhere;
    fs::create_directories(elsewhere.path() / kUtf8);
    fs::create_directories(elsewhere.path() / kEarlier);
    // The 1252 folder exists beside it, yet it is left out because the path does not lie below the
    // root given.
    EXPECT_EQ(mor::win::SpellingsOnDisk(elsewhere.path() / kUtf8, root.path()),
              Paths{elsewhere.path() / kUtf8});
    // A missing path outside the root gives an empty list, not the path itself.
    EXPECT_EQ(mor::win::SpellingsOnDisk(elsewhere.path() / "none", root.path()), Paths{});
}

} // namespace
