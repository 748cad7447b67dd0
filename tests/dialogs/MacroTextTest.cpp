/*
 * Checks the conversion between a macro's stored text and the lines a step list shows, and the
 * rules for storing macros in an array. Loading splits the text into a name and TAB-separated
 * lines; building joins them again and returns either the text or an error. Fields that loading
 * cannot translate carry their raw characters behind a question mark, so that building can give
 * back the same text. StoreMacro and StoredMacroName then work on the array by macro number.
 */
#include "console/dialogs/switcher/MacroText.h"

#include "platform/archive/StringArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace mor::dialogs;
using Lines = std::vector<std::string>;

TEST(MacroText, LoadingAndBuildingGiveBackTheStoredText) {
    struct Case {
        const char* name;
        const char* stored;
        Lines lines;
    };
    // Addresses from 1000 on are stored as A and two digits, so A23 shows as 1023. Parameters show
    // one higher than stored: 63 shows as 64.
    const Case cases[] = {
        {"parameters 00 and 63 show as 01 and 64",
         "Door\t012U00~013D63~",
         {"012\t8\t01", "013\t10\t64"}},
        {"A address shows as 10 and its digits",
         "Gate\tA23#05~A99v09~",
         {"1023\t64\t06", "1099\t157\t10"}},
        // Once loaded as function 0 and built back as a blank: every alarm sent a wrong command.
        {"character no function has", "Odd\t005q07~006 00~", {"005\t?q\t08", "006\t? \t01"}},
        {"address that is not a number", "Raw\tx1zU02~", {"?x1z\t8\t03"}},
        {"parameter that is not a number", "Raw\t001U9x~", {"001\t8\t?9x"}},
        {"name without steps", "Lobby\t", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MacroListing listing = LoadMacroIntoList(c.stored);
        EXPECT_EQ(listing.lines, c.lines);
        auto built = BuildMacroText(listing.name, listing.lines);
        ASSERT_TRUE(built.ok()) << built.error().message;
        EXPECT_EQ(built.value(), c.stored);
    }
}

TEST(MacroText, LoadingKeepsOnlyWholeCommands) {
    // The tail 013D has no closing ~ and is dropped, while the whole command before it stays.
    EXPECT_EQ(LoadMacroIntoList("Door\t012U00~013D").lines, Lines{"012\t8\t01"});
    const MacroListing noTab = LoadMacroIntoList("012U00~");
    EXPECT_EQ(noTab.name, "");
    EXPECT_TRUE(noTab.lines.empty());
}

TEST(MacroText, BuildingAddedSteps) {
    struct Case {
        const char* name;
        Lines lines;
        const char* text; // nullptr: refused
    };
    // None (0) and 1 both build to 00; above that the stored value is one less than the one shown.
    // Address 1005 fits as A05, but 1100 would need a third digit after the A.
    const Case cases[] = {
        {"parameter None gives 00", {MacroStepLine(12, 8, 0)}, "M\t012U00~"},
        {"parameter 1 gives 00", {MacroStepLine(12, 8, 1)}, "M\t012U00~"},
        {"parameter 64 gives 63", {MacroStepLine(7, 8, 64)}, "M\t007U63~"},
        {"empty parameter gives 00", {"7\t8\t"}, "M\t007U00~"},
        {"four-digit address and three-digit function",
         {MacroStepLine(1005, 157, 3)},
         "M\tA05v02~"},
        {"address beyond the A range", {MacroStepLine(1100, 8, 1)}, nullptr},
        {"function beyond the table", {MacroStepLine(1, 160, 1)}, nullptr},
        {"line without its fields", {"12\t8"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto built = BuildMacroText("M", c.lines);
        if (c.text == nullptr) {
            EXPECT_FALSE(built.ok());
        } else {
            ASSERT_TRUE(built.ok()) << built.error().message;
            EXPECT_EQ(built.value(), c.text);
        }
    }
}

TEST(MacroText, NamesThatWouldBreakTheText) {
    // A TAB would make the name's tail the macro's first commands.
    EXPECT_FALSE(BuildMacroText("Door\t001U00~", {}).ok());
    EXPECT_FALSE(BuildMacroText(std::string(MaxMacroNameLength + 1, 'x'), {}).ok());
    // A short text is no macro at all.
    EXPECT_EQ(BuildMacroText("", {}).value(), "");
    // One letter and the TAB make two characters, still too short; two letters and the TAB make
    // three and are kept.
    EXPECT_EQ(BuildMacroText("A", {}).value(), "");
    EXPECT_EQ(BuildMacroText("AB", {}).value(), "AB\t");
}

TEST(MacroText, StoringMacros) {
    CStringArray macros;
    macros.SetSize(4);
    macros.SetAt(1, "One\t001U00~");
    macros.SetAt(3, "Three\t");
    StoreMacro(macros, 2, "");
    EXPECT_EQ(macros.GetSize(), 4); // one in the middle stays, empty
    StoreMacro(macros, 3, "");
    EXPECT_EQ(macros.GetSize(), 3); // the last one saved empty shortens the list
    StoreMacro(macros, 10, "Ten\t");
    EXPECT_EQ(macros.GetSize(), 11);
    EXPECT_EQ(StoredMacroName(macros, 10), "Ten");
    EXPECT_EQ(StoredMacroName(macros, 1), "One");
    EXPECT_EQ(StoredMacroName(macros, 50), "");
    // A number too far out is ignored instead of growing the array.
    StoreMacro(macros, 1000, "Too far\t");
    EXPECT_EQ(macros.GetSize(), 11);
}

} // namespace
