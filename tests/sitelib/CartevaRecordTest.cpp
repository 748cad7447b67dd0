// Carteva's classes read from records written by hand from their layout and written back:
// to the same bytes, or to the converted bytes where a class changes a field on the way.

#include "platform/archive/ArchiveLoad.h"
#include "site/SiteTestSupport.h"
#include "sitelib/Carteva.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

using namespace sitetest;
using namespace carteva;

namespace {

// A new class announcement: tag FFFF, schema, name length and the name's characters.
std::string NewClass(std::string_view name, unsigned schema) {
    // Numbers go low byte first, as the archive stores them: NewClass("CSite", 1) gives FFFF 0100
    // 0500 4353697465. The high byte of the length is fixed at 00, so a name must have fewer than
    // 256 characters.
    std::string hex = "FFFF";
    char number[16];
    std::snprintf(number, sizeof number, " %02X%02X", schema & 0xFF, schema >> 8);
    hex += number;
    std::snprintf(number, sizeof number, " %02X00 ", static_cast<unsigned>(name.size()));
    hex += number;
    for (char c : name) {
        std::snprintf(number, sizeof number, "%02X", static_cast<unsigned char>(c));
        hex += number;
    }
    return hex + " ";
}

// Location and strings of the top objects.
const std::string kHead = "0A000000"            // x 10
                          "14000000"            // y 20
                          "04 43616D31"         // String1 "Cam1"
                          "05 4C6F626279"       // String2 "Lobby"
                          "08 31302E312E312E39" // String3 "10.1.1.9"
                          "04 47617465";        // String4 "Gate"
// Nested objects: at (0, 0), four empty strings.
const std::string kEmpty = "00000000 00000000 00 00 00 00";

void ExpectHead(const CSite& site) {
    EXPECT_EQ(site.GetLocation(), CPoint(10, 20));
    EXPECT_EQ(site.GetString1(), "Cam1");
    EXPECT_EQ(site.GetString2(), "Lobby");
    EXPECT_EQ(site.GetString3(), "10.1.1.9");
    EXPECT_EQ(site.GetString4(), "Gate");
}

void ExpectWords(const CSite& site, WORD w1, WORD w2, WORD w3, WORD w4, BYTE type) {
    EXPECT_EQ(site.GetWord1(), w1);
    EXPECT_EQ(site.GetWord2(), w2);
    EXPECT_EQ(site.GetWord3(), w3);
    EXPECT_EQ(site.GetWord4(), w4);
    EXPECT_EQ(site.GetByte(), type);
}

// Casts the object and demands exactly class T, because dynamic_cast alone would also accept a
// class derived from it. On a failed cast it reports the failure and returns null, so each caller
// tests the pointer before it looks at fields.
template <class T>
T* As(CObject& object) {
    auto* typed = dynamic_cast<T*>(&object);
    EXPECT_NE(typed, nullptr) << "read a " << object.GetRuntimeClass()->m_lpszClassName;
    EXPECT_EQ(object.GetRuntimeClass(), T::GetThisClass());
    return typed;
}

// Checks N consecutive words counting up from first: with N 10 and first 20 the stored words 1400
// to 1D00 must read as 20 to 29. As each word has its own value, a swapped or shifted index shows.
template <class T, size_t N>
void ExpectRun(const T& site, WORD first) {
    for (int i = 0; i < static_cast<int>(N); ++i) {
        EXPECT_EQ(site.GetWord(i), first + i) << "word " << i;
    }
}

// One record with its expected outcome. The test reads stored, runs check on the object, writes
// the object back and compares, then runs release and deletes the object.
struct RecordCase {
    const char* name;
    std::string stored;
    std::string written; // empty: the stored bytes
    std::function<void(CObject&)> check;
    // Deletes what the top object lists but does not own.
    std::function<void(CObject&)> release = [](CObject&) {};
};

// Each stored record is the class announcement, the head, four words and the tag byte, followed by
// whatever the class adds. Words are low byte first, so 4B00 is 75. The first part of the table
// comes back unchanged and leaves written empty; the conversions spell out the second form.
const RecordCase kRecords[] = {
    {"CSite",
     NewClass("CSite", 1) + kHead + "4B00 0700 0300 0400" + "05", // tag 5 kept by a plain site
     "",
     [](CObject& o) {
         if (auto* s = As<CSite>(o)) {
             ExpectHead(*s);
             ExpectWords(*s, 75, 7, 3, 4, 5);
         }
     }},
    {"CMonitorPlan", NewClass("CMonitorPlan", 1) + kHead + "0000 0000 0000 0000 00", "",
     [](CObject& o) {
         if (auto* s = As<CMonitorPlan>(o)) {
             ExpectHead(*s);
             ExpectWords(*s, 0, 0, 0, 0, 0);
         }
     }},
    {"CFixedCmraSite",
     NewClass("CFixedCmraSite", 1) + kHead + "0100 0200 0300 0000 05" + "0B00 0C00", "",
     [](CObject& o) {
         if (auto* s = As<CFixedCmraSite>(o)) {
             ExpectHead(*s);
             ExpectWords(*s, 1, 2, 3, 0, 5);
             ExpectRun<CFixedCmraSite, 2>(*s, 11);
         }
     }},
    {"CPreset", NewClass("CPreset", 1) + kHead + "0100 0200 0000 0300 02", "",
     [](CObject& o) {
         if (auto* s = As<CPreset>(o)) {
             ExpectWords(*s, 1, 2, 0, 3, 2);
         }
     }},
    {"CMapIcon", NewClass("CMapIcon", 1) + kHead + "5500 0100 0000 0000 03", "",
     [](CObject& o) {
         if (auto* s = As<CMapIcon>(o)) {
             ExpectWords(*s, 85, 1, 0, 0, 3);
         }
     }},
    {"CPresetIcon", NewClass("CPresetIcon", 1) + kHead + "5600 0200 0900 0000 04", "",
     [](CObject& o) {
         if (auto* s = As<CPresetIcon>(o)) {
             ExpectWords(*s, 86, 2, 9, 0, 4);
         }
     }},
    {"CAuxiliaryBttn", NewClass("CAuxiliaryBttn", 1) + kHead + "0100 0200 0300 0400 06 2A00", "",
     [](CObject& o) {
         if (auto* s = As<CAuxiliaryBttn>(o)) {
             ExpectWords(*s, 1, 2, 3, 4, 6);
             EXPECT_EQ(s->GetWord(0), 42);
             // The class has a single word of its own, 2A00 = 42, and returns it for an index such
             // as 7 too.
             EXPECT_EQ(s->GetWord(7), 42);
         }
     }},
    {"CTimeofDaySchedule",
     NewClass("CTimeofDaySchedule", 1) + kHead + "0100 0200 0300 0400 07" +
         "1400 1500 1600 1700 1800 1900 1A00 1B00 1C00 1D00",
     "",
     [](CObject& o) {
         if (auto* s = As<CTimeofDaySchedule>(o)) {
             ExpectWords(*s, 1, 2, 3, 4, 7);
             ExpectRun<CTimeofDaySchedule, 10>(*s, 20);
         }
     }},
    {"CInitSetup",
     NewClass("CInitSetup", 1) + kHead + "0000 0000 3F00 0000 08" + // Word3 63 passes
         "0100 0200 0300 0400 0500 0600 0700 0800",
     "",
     [](CObject& o) {
         if (auto* s = As<CInitSetup>(o)) {
             // 3F00 is 63, the largest value that is kept; the record with 64 further down turns
             // into 58.
             ExpectWords(*s, 0, 0, 63, 0, 8);
             ExpectRun<CInitSetup, 8>(*s, 1);
         }
     }},
    {"CKeypad",
     NewClass("CKeypad", 1) + kHead + "0100 0200 0300 0400 0A" +
         "0100 01 41 02 6F6E" // StringMap1: "A" -> "on"
         "0000"               // StringMap2 empty
         "0700 0800 0900",
     "",
     [](CObject& o) {
         if (auto* s = As<CKeypad>(o)) {
             ExpectWords(*s, 1, 2, 3, 4, 10);
             std::string value;
             // The map is a count, 0100, then key and value as strings with a length byte: 01 41
             // is "A" and 02 6F6E is "on".
             EXPECT_TRUE(s->StringMap1.Lookup("A", value));
             EXPECT_EQ(value, "on");
             EXPECT_EQ(s->StringMap2.GetCount(), 0);
             ExpectRun<CKeypad, 3>(*s, 7);
         }
     }},
    {"CDialUp", NewClass("CDialUp", 1) + kHead + "0300 0000 0500 0000 0B" + "0000 0000", "",
     [](CObject& o) {
         if (auto* s = As<CDialUp>(o)) {
             ExpectWords(*s, 3, 0, 5, 0, 11);
         }
     }},
    {"CAuxSite",
     NewClass("CAuxSite", 1) + kHead + "0100 0200 0900 0700 0C" +
         "0000"                                          // WordObMap empty
         "0104 0503 0402 0400 0500 0600 0700 0800 0900", // Words[1] mode 3 stays
     "",
     [](CObject& o) {
         if (auto* s = As<CAuxSite>(o)) {
             ExpectWords(*s, 1, 2, 9, 7, 12);
             // The mode is the high byte, which is second in the file: 0104 reads as 0x0401.
             // Words[0] and Words[2] hold 4 and 2 there, values that would be converted in
             // Words[1], and must come through untouched.
             EXPECT_EQ(s->GetWord(0), 0x0401); // only Words[1] is a mode word
             EXPECT_EQ(s->GetWord(1), 0x0305);
             EXPECT_EQ(s->GetWord(2), 0x0204);
         }
     }},
    {"CPlan",
     NewClass("CPlan", 1) + kHead + "0100 0000 0000 0000 0D" + "0100" + NewClass("CSite", 1) +
         kEmpty + "0000 0900 0000 0000 00",
     "",
     [](CObject& o) {
         if (auto* s = As<CPlan>(o)) {
             ExpectWords(*s, 1, 0, 0, 0, 13);
             // ASSERT_EQ leaves just this lambda, so a wrong count skips GetHead while the test
             // still goes on to write, release and delete.
             ASSERT_EQ(s->SiteList.GetCount(), 1);
             EXPECT_EQ(static_cast<CSite*>(s->SiteList.GetHead())->GetWord2(), 9);
         }
     },
     [](CObject& o) {
         auto& plan = dynamic_cast<CPlan&>(o);
         // The plan does not delete its sites, so they go here. The list then holds dead pointers,
         // so the plan may only be deleted after this, not written or checked again.
         for (CObject* site : plan.SiteList) {
             delete site;
         }
     }},
    {"CUserSetup",
     NewClass("CUserSetup", 1) + kHead + "0000 0000 0000 0000 0F" +
         "0000 0000 0100 01 75 01 31 0000",
     "",
     [](CObject& o) {
         if (auto* s = As<CUserSetup>(o)) {
             ExpectWords(*s, 0, 0, 0, 0, 15);
             // Two empty maps come first in the record; the third holds one pair, 01 75 to 01 31,
             // that is "u" to "1", and the last count is 0.
             EXPECT_EQ(s->StringMap3.GetCount(), 1);
             EXPECT_EQ(s->StringMap4.GetCount(), 0);
         }
     }},
    {"CSwitcher",
     NewClass("CSwitcher", 1) + kHead + "0100 0200 0300 0400 10" +
         "0000 0000 0000 0000 0100 01 35 00" // StringMap5: "5" -> ""
         "0200 0300 0400",
     "",
     [](CObject& o) {
         if (auto* s = As<CSwitcher>(o)) {
             ExpectWords(*s, 1, 2, 3, 4, 16);
             EXPECT_EQ(s->StringMap5.GetCount(), 1);
             ExpectRun<CSwitcher, 3>(*s, 2);
         }
     }},
    {"CAlarmSite",
     NewClass("CAlarmSite", 1) + kHead + "0100 0200 0300 0400 0E" +
         "0100 0200 0300 0400 0500 0600 0700 0800 0900 0A00 0B00 0C00 0D00 0E00 0F00 1000",
     "",
     [](CObject& o) {
         if (auto* s = As<CAlarmSite>(o)) {
             ExpectWords(*s, 1, 2, 3, 4, 14);
             ExpectRun<CAlarmSite, 16>(*s, 1);
         }
     }},
    {"CPTZCmraSite",
     NewClass("CPTZCmraSite", 1) + kHead + "0100 0200 0300 0400 09" +
         "0200 1100 2200" // WordArray
         "0100 0500" +
         NewClass("CSite", 1) + kEmpty +
         "0000 0000 0000 0000 00" // WordObMap
         "0100 0200 0300 0400 0500 0600 0700 0800 0900 0A00",
     "",
     [](CObject& o) {
         if (auto* s = As<CPTZCmraSite>(o)) {
             ExpectWords(*s, 1, 2, 3, 4, 9);
             ASSERT_EQ(s->WordArray.GetSize(), 2);
             EXPECT_EQ(s->WordArray.GetAt(1), 0x22);
             EXPECT_EQ(s->WordObMap.GetCount(), 1);
             ExpectRun<CPTZCmraSite, 10>(*s, 1);
         }
     },
     [](CObject& o) {
         auto& camera = dynamic_cast<CPTZCmraSite&>(o);
         CObject* site = nullptr;
         // The site is found by the key 5 of the record; when the load did not bring it, nothing
         // is deleted.
         if (camera.WordObMap.Lookup(5, site)) {
             delete site;
         }
     }},
    {"CMonitorSite", NewClass("CMonitorSite", 2) + kHead + "6800 0300 0000 0200 01", "",
     [](CObject& o) {
         if (auto* s = As<CMonitorSite>(o)) {
             ExpectWords(*s, 104, 3, 0, 2, 1); // schema 2: no conversion
             // KeptSchema is the schema number the record carried; the schema 1 record below
             // leaves 1 here although it is written back as 2.
             EXPECT_EQ(s->KeptSchema, 2);
         }
     }},
    {"CUnivMux",
     NewClass("CUnivMux", 1) + kHead + "6800 0500 0000 0D00 01" + "0200" + NewClass("CSite", 1) +
         kEmpty + "0000 0500 0000 0000 06" + "0380" + kEmpty +
         "0000 0600 0000 0000 00", // the class by its index
     "",
     [](CObject& o) {
         if (auto* s = As<CUnivMux>(o)) {
             // The second menu entry names its class by index: 0380 is 0x8003, the class flag
             // 0x8000 plus index 3. The archive numbers classes and objects together from 1, so
             // CUnivMux is 1, the multiplexer 2, CSite 3 and the first entry 4.
             ExpectWords(*s, 104, 5, 0, 13, 1);
             ASSERT_EQ(s->MenuList.GetSize(), 2);
             EXPECT_EQ(s->MenuList.Find(5), s->MenuList.GetAt(0));
             EXPECT_EQ(s->MenuList.Find(6), s->MenuList.GetAt(1));
         }
     },
     [](CObject& o) { dynamic_cast<CSite&>(o).CleanOwnedLists(); }},

    // The conversions.
    {"CInitSetup 64 becomes 58",
     NewClass("CInitSetup", 1) + kHead + "0000 0000 4000 0000 08" +
         "0000 0000 0000 0000 0000 0000 0000 0000",
     NewClass("CInitSetup", 1) + kHead + "0000 0000 3A00 0000 08" +
         "0000 0000 0000 0000 0000 0000 0000 0000",
     [](CObject& o) {
         if (auto* s = As<CInitSetup>(o)) {
             EXPECT_EQ(s->GetWord3(), 58);
         }
     }},
    {"CInitSetup 200 becomes 58 and the tag 8",
     NewClass("CInitSetup", 1) + kHead + "0000 0000 C800 0000 00" +
         "0000 0000 0000 0000 0000 0000 0000 0000",
     NewClass("CInitSetup", 1) + kHead + "0000 0000 3A00 0000 08" +
         "0000 0000 0000 0000 0000 0000 0000 0000",
     [](CObject& o) {
         if (auto* s = As<CInitSetup>(o)) {
             // C800 is 200, above the limit of 63; the record's tag 0 has become 8 by the end of
             // the load as well.
             ExpectWords(*s, 0, 0, 58, 0, 8);
         }
     }},
    {"CAuxSite mode 4 becomes 1",
     NewClass("CAuxSite", 1) + kHead + "0000 0000 0000 0000 0C 0000" +
         "0000 0504 0000 0000 0000 0000 0000 0000 0000",
     NewClass("CAuxSite", 1) + kHead + "0000 0000 0000 0000 0C 0000" +
         "0000 0501 0000 0000 0000 0000 0000 0000 0000",
     [](CObject& o) {
         if (auto* s = As<CAuxSite>(o)) {
             // 0504 reads as 0x0405: the low byte 5 stays and the high byte 4 becomes 1, giving
             // 0x0105.
             EXPECT_EQ(s->GetWord(1), 0x0105);
         }
     }},
    {"CAuxSite mode FF becomes none",
     NewClass("CAuxSite", 1) + kHead + "0000 0000 0000 0000 0C 0000" +
         "0000 12FF 0000 0000 0000 0000 0000 0000 0000",
     NewClass("CAuxSite", 1) + kHead + "0000 0000 0000 0000 0C 0000" +
         "0000 1200 0000 0000 0000 0000 0000 0000 0000",
     [](CObject& o) {
         if (auto* s = As<CAuxSite>(o)) {
             EXPECT_EQ(s->GetWord(1), 0x0012);
         }
     }},
    {"CAuxSite mode 2 becomes 3",
     NewClass("CAuxSite", 1) + kHead + "0000 0000 0000 0000 0C 0000" +
         "0000 0502 0000 0000 0000 0000 0000 0000 0000",
     NewClass("CAuxSite", 1) + kHead + "0000 0000 0000 0000 0C 0000" +
         "0000 0503 0000 0000 0000 0000 0000 0000 0000",
     [](CObject& o) {
         if (auto* s = As<CAuxSite>(o)) {
             EXPECT_EQ(s->GetWord(1), 0x0305);
         }
     }},
    {"CMonitorSite schema 1 multiplexer becomes generic",
     NewClass("CMonitorSite", 1) + kHead + "6800 0300 0000 0200 01",
     NewClass("CMonitorSite", 2) + kHead + "6800 0300 0000 0D00 01",
     [](CObject& o) {
         if (auto* s = As<CMonitorSite>(o)) {
             // Word1 104 is what selects this conversion: Word4 goes from 2 to 13. Writing uses
             // schema 2, so a second load would not convert again.
             ExpectWords(*s, 104, 3, 0, 13, 1);
             EXPECT_EQ(s->KeptSchema, 1);
         }
     }},
    {"CMonitorSite schema 1 other icon unchanged",
     NewClass("CMonitorSite", 1) + kHead + "6700 0300 0000 0200 01",
     NewClass("CMonitorSite", 2) + kHead + "6700 0300 0000 0200 01",
     [](CObject& o) {
         if (auto* s = As<CMonitorSite>(o)) {
             ExpectWords(*s, 103, 3, 0, 2, 1);
         }
     }},
    {"CMonitorSite keeps a loaded tag 0, stores 1 and Word3 0",
     NewClass("CMonitorSite", 2) + kHead + "0100 0300 0700 0000 00",
     NewClass("CMonitorSite", 2) + kHead + "0100 0300 0000 0000 01",
     [](CObject& o) {
         if (auto* s = As<CMonitorSite>(o)) {
             // Tag 0 turns into 1 when the object is stored, and the Word3 rule for tag 1 applies
             // then too, so 7 goes out as 0.
             ExpectWords(*s, 1, 3, 7, 0, 0); // loading applies no Word3 rule
         }
     }},
    {"CKeypad takes its tag whatever the record holds",
     NewClass("CKeypad", 1) + kHead + "0000 0000 0000 0000 00" + "0000 0000 0000 0000 0000",
     NewClass("CKeypad", 1) + kHead + "0000 0000 0000 0000 0A" + "0000 0000 0000 0000 0000",
     [](CObject& o) {
         if (auto* s = As<CKeypad>(o)) {
             // The tag is already set after loading, unlike in CMonitorSite, which corrects it
             // only when it is stored.
             EXPECT_EQ(s->GetByte(), 10);
         }
     }},
    {"CSite with tag 1 stores Word3 0", NewClass("CSite", 1) + kHead + "0100 0200 0700 0400 01",
     NewClass("CSite", 1) + kHead + "0100 0200 0000 0400 01",
     [](CObject& o) {
         if (auto* s = As<CSite>(o)) {
             // The rule goes by the tag and not by the class: a plain CSite with tag 1 also writes
             // Word3 as 0.
             EXPECT_EQ(s->GetWord3(), 7); // loading keeps it
         }
     }},
};

TEST(CartevaRecords, ReadAndWrittenBack) {
    for (const RecordCase& c : kRecords) {
        SCOPED_TRACE(c.name);
        const std::vector<std::byte> bytes = Hex(c.stored);
        Loaded loaded = ReadOne(bytes);
        ASSERT_NE(loaded.m_object, nullptr) << loaded.m_error;
        EXPECT_EQ(loaded.m_end, bytes.size());
        // The check must run before WriteOne, because storing can change the object, such as Word3
        // from 7 to 0 under tag 1.
        c.check(*loaded.m_object);
        const std::string expected = ToHex(Hex(c.written.empty() ? c.stored : c.written));
        EXPECT_EQ(ToHex(WriteOne(loaded.m_object)), expected);
        // This reaches the nested objects through the top object, so it has to come before the
        // delete.
        c.release(*loaded.m_object);
        delete loaded.m_object;
    }
}

TEST(CartevaRecords, TagOneStoresWordThreeAsZeroAndKeepsIt) {
    CSite site(CPoint(1, 2), "a", 0, 0);
    site.SetWord3(7);
    site.SetByte(1);
    EXPECT_EQ(ToHex(WriteOne(&site)),
              ToHex(Hex(NewClass("CSite", 1) + "01000000 02000000 01 61 00 00 00" +
                        "0000 0000 0000 0000 01")));
    // The object changes with the bytes: after the store the 7 is lost, not just left out of the
    // record.
    EXPECT_EQ(site.GetWord3(), 0);

    site.SetByte(5);
    site.SetWord3(7);
    WriteOne(&site);
    EXPECT_EQ(site.GetWord3(), 7);
}

// Values up to 63 are kept and larger ones become 58. As a signed 16-bit number 65535 would be -1
// and pass as small, so the comparison has to be unsigned.
TEST(CartevaRecords, InitSetupLimitsWordThreeWhenStoring) {
    const WORD words[8] = {};
    struct Case {
        WORD word3;
        WORD kept;
    } cases[] = {{63, 63}, {64, 58}, {65535, 58}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word3);
        CInitSetup setup(words);
        setup.SetWord3(c.word3);
        WriteOne(&setup);
        EXPECT_EQ(setup.GetWord3(), c.kept);
    }
}

// The error is a fragment that must occur somewhere in the message, so the text around it may
// change.
struct RefusedCase {
    const char* name;
    std::string stored;
    const char* error;
};

// The records break different rules: a schema other than the class's, an entry of 0000 where a
// site is required, an object of a known class that is not a CSite, and a class name that is not
// registered. In the plan with two entries the first site is good and already read when the null
// second one fails the load.
const RefusedCase kRefused[] = {
    {"the console's schema-2 fixed camera",
     NewClass("CFixedCmraSite", 2) + kHead + "0100 0200 0300 0000 05" +
         "01000000 02000000 03000000 0B00 0C00",
     "expected schema 1 of class CFixedCmraSite, found schema 2"},
    {"the console's schema-2 alarm site",
     NewClass("CAlarmSite", 2) + kHead + "0100 0200 0300 0400 0E 01000000",
     "expected schema 1 of class CAlarmSite, found schema 2"},
    {"a null menu entry", NewClass("CUnivMux", 1) + kHead + "0000 0000 0000 0000 01" + "0100 0000",
     "expected a menu entry, found an empty entry"},
    {"a menu entry that is no site",
     NewClass("CUnivMux", 1) + kHead + "0000 0000 0000 0000 01" + "0100" + NewClass("CObList", 0) +
         "0000",
     "expected an object of class CSite"},
    {"a null site of a plan",
     NewClass("CPlan", 1) + kHead + "0000 0000 0000 0000 0D" + "0200" + NewClass("CSite", 1) +
         kEmpty + "0000 0000 0000 0000 00" + "0000",
     "expected a plan's site, found an empty entry"},
    {"a plan's site that is no site",
     NewClass("CPlan", 1) + kHead + "0000 0000 0000 0000 0D" + "0100" + NewClass("CWordArray", 0) +
         "0000",
     "expected an object of class CSite"},
    {"a class the console has and Carteva has not",
     NewClass("CVorn", 1) + kHead + "0000 0000 0000 0000 00", "CVorn"},
};

TEST(CartevaRecords, RefusedRecords) {
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.name);
        Loaded loaded = ReadOne(Hex(c.stored));
        // ReadOne resets the whole result on an error, so a half-read object does not reach the
        // test.
        EXPECT_EQ(loaded.m_object, nullptr);
        EXPECT_NE(loaded.m_error.find(c.error), std::string::npos) << loaded.m_error;
    }
}

} // namespace

namespace {

// A file that cannot be opened yields no characters and so an empty vector, which makes the
// comparison fail. Binary mode keeps line-end bytes as they are.
std::vector<std::byte> ReadFixture(const char* name) {
    std::ifstream in(std::string(MOR_CARTEVA_FIXTURES) + "/" + name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

// The console's iconic file of one map "Lobby" with one camera on it, written by Carteva;
// archive-dump, which has the console's classes, reads the same file (tests/sitelib).
TEST(CartevaFiles, WritesTheIconicFileTheConsoleReads) {
    CPlan plan(CPoint(0, 0), "lobby.bmp", 0, "Lobby");
    CFixedCmraSite camera(CPoint(10, 20), "Cam1", 1, 2, "", "", "", 3);
    // The value comes first and the index second, so 11 and 12 become the camera's own two words.
    camera.SetWord(11, 0);
    camera.SetWord(12, 1);
    plan.SiteList.AddTail(&camera);
    auto stored = StoreArchive([&](CArchive& ar) {
        // The calls must follow the order of the file exactly, since the containers carry no
        // names: two empty lists, one plan under its key "Lobby", four empty lists.
        ar.WriteCount(0); // alarm sites
        ar.WriteCount(0); // off-map alarms
        ar.WriteCount(1); // plans
        ar << std::string("Lobby");
        ar.WriteObject(&plan);
        for (int rest = 0; rest < 4; ++rest) { // cameras, auxiliary sites, monitors, switchers
            ar.WriteCount(0);
        }
    });
    // The camera, declared after the plan, is destroyed first, so the list must let go of its
    // address before that; doing so ahead of ASSERT_TRUE covers the early return too.
    plan.SiteList.RemoveAll();
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(ToHex(stored.value()), ToHex(ReadFixture("carteva-lobby.2nd")));
}

} // namespace
