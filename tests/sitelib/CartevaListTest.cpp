// The menu of a universal multiplexer and the other lists: who deletes what, and how the
// menu is found, copied and read.

#include "site/SiteTestSupport.h"
#include "sitelib/Carteva.h"

#include "platform/base/Check.h"

#include <gtest/gtest.h>
#include <string>

using namespace sitetest;
using namespace carteva;

namespace {

// The number goes into Word2, which Find compares, and into both coordinates; the caller, or the
// menu the site is added to, must see to its deletion.
CSite* Numbered(WORD number, BYTE type = 0) {
    CSite* site = new CMonitorPlan(CPoint(number, number), "entry");
    site->SetWord2(number);
    site->SetByte(type);
    return site;
}

// Two sites carry 5, at indexes 1 and 3, and the search from the end must return index 3.
TEST(CartevaMenu, FindSearchesFromTheEnd) {
    CExtMenuArray menu;
    EXPECT_EQ(menu.Find(5), nullptr);
    for (WORD number : {1, 5, 7, 5}) {
        menu.Add(Numbered(number));
    }
    menu.Add(Numbered(65535));
    EXPECT_EQ(menu.Find(5), menu.GetAt(3));
    EXPECT_EQ(menu.Find(1), menu.GetAt(0));
    EXPECT_EQ(menu.Find(65535), menu.GetAt(4));
    // The argument must not be cut to a WORD: -1 and 131071 both have 65535 as their low 16 bits,
    // yet neither may match the site numbered 65535.
    EXPECT_EQ(menu.Find(-1), nullptr);
    EXPECT_EQ(menu.Find(70000), nullptr);
    EXPECT_EQ(menu.Find(65535 + 65536), nullptr);
    menu.ClearArray();
}

TEST(CartevaMenu, ClearArrayDeletesEverySitePastANull) {
    const long before = CObject::LiveObjects();
    CExtMenuArray menu;
    menu.Add(Numbered(1));
    menu.Add(Numbered(2));
    menu.Add(nullptr);
    menu.Add(Numbered(4));
    EXPECT_EQ(menu.Find(4), menu.GetAt(3)); // a null entry is passed over
    menu.ClearArray();
    EXPECT_EQ(menu.GetSize(), 0);
    EXPECT_EQ(CObject::LiveObjects(), before + 1); // the array itself
}

// An array that deleted its sites would leave GetWord2 below reading freed memory and the delete
// freeing it twice.
TEST(CartevaMenu, DestroyingTheArrayLeavesItsSites) {
    CSite* site = Numbered(3);
    {
        CExtMenuArray menu;
        menu.Add(site);
    }
    EXPECT_EQ(site->GetWord2(), 3);
    delete site;
}

TEST(CartevaUnivMux, CopiesItsMenuAsPlainSites) {
    CUnivMux mux(CPoint(4, 5), "mux", 104, 9);
    mux.SetString3("third");
    // The last argument, 42, belongs to the derived class and is not part of the plain CSite copy,
    // while tag 6, set by the constructor, survives.
    mux.MenuList.Add(new CAuxiliaryBttn("button", 1, 2, "two", 3, 4, 42));
    mux.MenuList.Add(Numbered(8, 3));

    CUnivMux copy(mux);
    EXPECT_EQ(copy.GetString1(), "mux");
    EXPECT_EQ(copy.GetString3(), "third");
    EXPECT_EQ(copy.GetWord1(), 104);
    EXPECT_EQ(copy.GetByte(), 1);
    ASSERT_EQ(copy.MenuList.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(copy.MenuList.GetAt(i), mux.MenuList.GetAt(i));
        EXPECT_EQ(copy.MenuList.GetAt(i)->GetRuntimeClass(), RUNTIME_CLASS(CSite));
    }
    const auto* button = static_cast<CSite*>(copy.MenuList.GetAt(0));
    EXPECT_EQ(button->GetString1(), "button");
    EXPECT_EQ(button->GetString2(), "two");
    EXPECT_EQ(button->GetWord3(), 3);
    EXPECT_EQ(button->GetWord4(), 4);
    EXPECT_EQ(button->GetByte(), 6);
    EXPECT_EQ(static_cast<CSite*>(copy.MenuList.GetAt(1))->GetWord2(), 8);

    copy.CleanOwnedLists();
    mux.CleanOwnedLists();
}

TEST(CartevaUnivMux, AssignmentReplacesTheMenuAndSelfAssignmentKeepsIt) {
    const long before = CObject::LiveObjects();
    CUnivMux target(CPoint(), "target", 104, 1);
    target.MenuList.Add(Numbered(1));
    target.MenuList.Add(Numbered(2));
    CUnivMux source(CPoint(3, 3), "source", 104, 2);
    source.MenuList.Add(Numbered(7));

    target = source;
    EXPECT_EQ(target.GetString1(), "source");
    ASSERT_EQ(target.MenuList.GetSize(), 1);
    EXPECT_EQ(static_cast<CSite*>(target.MenuList.GetAt(0))->GetWord2(), 7);
    // two muxes with their arrays, one site each: the target's two old sites are gone
    EXPECT_EQ(CObject::LiveObjects(), before + 6);

    CSite* kept = static_cast<CSite*>(target.MenuList.GetAt(0));
    // The alias makes both sides the same object. Clearing the menu before copying from it would
    // lose the only site, so the same pointer, still numbered 7, must remain.
    const CUnivMux& same = target;
    target = same;
    ASSERT_EQ(target.MenuList.GetSize(), 1);
    EXPECT_EQ(target.MenuList.GetAt(0), kept);
    EXPECT_EQ(kept->GetWord2(), 7);

    target.CleanOwnedLists();
    source.CleanOwnedLists();
    EXPECT_EQ(CObject::LiveObjects(), before + 4);
}

TEST(CartevaUnivMux, StoresItsListWithSchemaOne) {
    CUnivMux mux(CPoint(1, 0), "", 7, 2);
    mux.SetWord3(9);
    EXPECT_EQ(ToHex(WriteOne(&mux)),
              ToHex(Hex("FFFF 0100 0800 43556E69764D7578" // new class, schema 1, "CUnivMux"
                        "01000000 00000000 00 00 00 00"   // (1, 0), no strings
                        "0700 0200 0000 0000 01"          // Word3 goes out as 0
                        "0000")));                        // an empty menu
    // Storing zeroes Word3 in the object too, not just in the bytes, although WriteOne takes a
    // const pointer.
    EXPECT_EQ(mux.GetWord3(), 0);
}

// The record ends after the tag byte 01. ReadAs returns null unless every byte was read, and a
// reader that still looked for a menu count here would run past the end.
TEST(CartevaUnivMux, ALaterSchemaReadsNoList) {
    const std::vector<std::byte> bytes =
        Hex("FFFF 0200 0800 43556E69764D7578" // new class, schema 2, "CUnivMux"
            "00000000 00000000 00 00 00 00"
            "6800 0200 0000 0100 01"); // no conversion, no list
    auto mux = ReadAs<CUnivMux>(bytes);
    ASSERT_NE(mux, nullptr);
    EXPECT_EQ(mux->GetWord4(), 1);
    EXPECT_EQ(mux->MenuList.GetSize(), 0);
}

// CUnivMux derives from CSite directly, so code that tests for CMonitorSite does not catch a
// multiplexer.
TEST(CartevaUnivMux, KindOfMonitorSiteIsFalse) {
    CUnivMux mux(CPoint(), "", 0, 0);
    EXPECT_FALSE(mux.IsKindOf(RUNTIME_CLASS(CMonitorSite)));
    EXPECT_TRUE(mux.IsKindOf(RUNTIME_CLASS(CSite)));
    EXPECT_TRUE(RUNTIME_CLASS(CMonitorSite)->IsVersionable());
    EXPECT_EQ(RUNTIME_CLASS(CMonitorSite)->StoredSchema(), 2u);
    EXPECT_TRUE(RUNTIME_CLASS(CUnivMux)->IsVersionable());
    EXPECT_FALSE(RUNTIME_CLASS(CPreset)->IsVersionable());
}

TEST(CartevaWords, IndexOutsideTheRunIsAFailedCheck) {
    int failed = 0;
    // The handler counts in a local by reference, so the previous one must be restored before this
    // test returns.
    auto previous = mor::SetCheckHandler([&](auto, auto, int) { ++failed; });
    const WORD words[3] = {1, 2, 3};
    CKeypad keypad(0, 0, 0, 0, words);
    EXPECT_EQ(keypad.GetWord(2), 3);
    EXPECT_EQ(keypad.GetWord(3), 0);
    EXPECT_EQ(keypad.GetWord(-1), 0);
    // The value comes first and the index second. A write outside 0 to 2 is dropped and a read
    // there gives 0; two reads and two writes make the four failures.
    keypad.SetWord(9, 3);
    keypad.SetWord(9, -1);
    EXPECT_EQ(failed, 4);
    EXPECT_EQ(keypad.GetWord(0), 1);
    EXPECT_EQ(keypad.GetWord(2), 3);
    mor::SetCheckHandler(previous);
}

TEST(CartevaConstructors, PutArgumentsWhereTheyBelong) {
    const WORD nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The two words after the strings go in crosswise: 7 to Word4 and 9 to Word3. The tag 12 comes
    // from the constructor.
    CAuxSite aux("aux", 1, 2, "s2", "s3", 7, 9, nine);
    EXPECT_EQ(aux.GetWord3(), 9);
    EXPECT_EQ(aux.GetWord4(), 7);
    EXPECT_EQ(aux.GetByte(), 12);
    EXPECT_EQ(aux.GetWord(8), 9);

    CDialUp dial(3, 5);
    EXPECT_EQ(dial.GetWord1(), 3);
    EXPECT_EQ(dial.GetWord2(), 0);
    EXPECT_EQ(dial.GetWord3(), 5);
    EXPECT_EQ(dial.GetWord4(), 0);
    EXPECT_EQ(dial.GetByte(), 11);

    // Copying only the CSite part keeps the tag, so a plain site can carry 12.
    CSite copied(aux);
    EXPECT_EQ(copied.GetByte(), 12);
}

// The location is the top left corner: 100 + 24 = 124 and 50 + 24 = 74. The argument makes no
// difference between 0 and 999.
TEST(CartevaSite, BoundingRectIsA24Square) {
    CSite site(CPoint(100, 50), "", 0, 0);
    EXPECT_EQ(site.GetBoundingRect(0), CRect(100, 50, 124, 74));
    EXPECT_EQ(site.GetBoundingRect(999), CRect(100, 50, 124, 74));
    EXPECT_EQ(sizeNull, CSize(0, 0));
    EXPECT_EQ(sizeSymbol, CSize(10, 10));
}

TEST(CartevaClassesTest, RegisteredInTheLibraryOrder) {
    const char* const expected[] = {
        "CSite",        "CMonitorPlan", "CFixedCmraSite", "CPreset",
        "CMapIcon",     "CPresetIcon",  "CAuxiliaryBttn", "CTimeofDaySchedule",
        "CInitSetup",   "CKeypad",      "CDialUp",        "CAuxSite",
        "CPlan",        "CUserSetup",   "CSwitcher",      "CAlarmSite",
        "CPTZCmraSite", "CMonitorSite", "CUnivMux",
    };
    const auto classes = CartevaClasses();
    ASSERT_EQ(classes.size(), std::size(expected));
    for (size_t i = 0; i < classes.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_STREQ(classes[i]->m_lpszClassName, expected[i]);
        EXPECT_EQ(CRuntimeClass::FromName(expected[i]), classes[i]);
        // Only the first class derives from CObject; the other 18 derive straight from CSite,
        // CUnivMux included.
        EXPECT_EQ(classes[i]->m_pBaseClass, i == 0 ? RUNTIME_CLASS(CObject) : RUNTIME_CLASS(CSite));
    }
}

} // namespace
