// Damaged site records: each gives one archive error naming what was expected, and the load
// leaves nothing behind (run under the leak checker: every object it created is deleted once).
// Records that file an object twice are not damaged: they read as they stand.

#include "site/SiteTestSupport.h"

#include "console/site/CAuxSite.h"
#include "console/site/CDialUp.h"
#include "console/site/CPlan.h"
#include "console/site/CUnivMux.h"

#include <gtest/gtest.h>
#include <string>

using namespace sitetest;

namespace {

const std::string kEmpty = "00000000 00000000" // x 0, y 0
                           "00 00 00 00";      // m_String1 to m_String4 empty
const std::string kButtonClass =
    "FFFF 0100 0E00 43417578696C696172794274746E"; // new class, schema 1, "CAuxiliaryBttn"
// An auxiliary site (class 1, object 2) up to its button map.
const std::string kAuxHead = "FFFF 0200 0800 43417578 53697465" // new class, schema 2, "CAuxSite"
                             + kEmpty +
                             "4000 0100 0000 0000" // icon code 64, site 1
                             "0C"                  // m_Byte 12
                             "00000000";           // m_nOption 0
// One button record after its class reference (class 3, object 4 when first).
const std::string kButtonRecord = kEmpty + "0000 0000 0000 0000 06 0000";
const std::string kAuxWords = "0000 0000 0000 0000 0000 0000 0000 0000 0000";

struct DamageCase {
    const char* name;
    std::string bytes;
    const char* error; // a part of the expected error text
};

const DamageCase kDamaged[] = {
    {"auxiliary site of schema 3", "FFFF 0300 0800 43417578 53697465" + kEmpty,
     "expected schema 1 to 2 of class CAuxSite, found schema 3"},
    {"alarm site of schema 0", "FFFF 0000 0A00 43416C61726D53697465" + kEmpty,
     "expected schema 1 to 2 of class CAlarmSite, found schema 0"},
    {"fixed camera of schema 3", "FFFF 0300 0E00 4346697865 64436D7261 53697465" + kEmpty,
     "expected schema 1 to 2 of class CFixedCmraSite, found schema 3"},
    {"dome of schema 7", "FFFF 0700 0C00 435054 5A436D7261 53697465" + kEmpty,
     "expected schema 1 to 2 of class CPTZCmraSite, found schema 7"},
    {"initial setup of schema 3", "FFFF 0300 0A00 43496E69745365747570" + kEmpty,
     "expected schema 1 to 2 of class CInitSetup, found schema 3"},
    {"monitor of schema 3", "FFFF 0300 0C00 434D6F6E69746F72 53697465" + kEmpty,
     "expected schema 1 to 2 of class CMonitorSite, found schema 3"},
    {"universal multiplexer of schema 3", "FFFF 0300 0800 43556E69764D7578" + kEmpty,
     "expected schema 1 to 2 of class CUnivMux, found schema 3"},
    {"plain site of schema 2", "FFFF 0200 0500 4353697465" + kEmpty,
     "expected schema 1 of class CSite, found schema 2"},
    {"map of schema 2 (not versionable)", "FFFF 0200 0500 43506C616E" + kEmpty,
     "expected schema 1 of class CPlan, found schema 2"},
    {"unknown class name", "FFFF 0100 0600 4347686F7374" + kEmpty, // "CGhost"
     "expected a known class name, found \"CGhost\""},
    {"button map holding a plain site",
     kAuxHead +
         "0100 0000"                 // one button, key 0
         "FFFF 0100 0500 4353697465" // new class, schema 1, "CSite"
         + kEmpty + "0000 0000 0000 0000 00" + kAuxWords,
     "expected an object of class CAuxiliaryBttn, found CSite"},
    {"empty button entry", kAuxHead + "0100 0000 0000" + kAuxWords,
     "expected an auxiliary button, found an empty entry"},
    {"button count beyond the bytes left", kAuxHead + "0001" + kAuxWords,
     "expected a count of at most"},
    {"auxiliary site cut in its words, after its buttons (owned objects forgotten first)",
     kAuxHead + "0100 0000" + kButtonClass + kButtonRecord + "0000 0000 00", "damaged at offset"},
    {"dome cut after its buttons",
     "FFFF 0200 0C00 435054 5A436D7261 53697465" // new class, schema 2, "CPTZCmraSite"
         + kEmpty +
         "2600 0100 0000 0000 09"
         "00000000 FFFFFFFF 00000000" // no recorder
         "0000"                       // empty word array
         "0100 0000" +
         kButtonClass + kButtonRecord + "0100", // words cut short
     "damaged at offset"},
    {"site list holding a framework map",
     "FFFF 0100 0500 43506C616E" // new class, schema 1, "CPlan"
         + kEmpty +
         "0000 0000 0000 0000 0D"
         "0100"                                    // one site
         "FFFF 0000 0C00 434D6170576F7264546F4F62" // schema 0, "CMapWordToOb"
         "0000",
     "expected an object of class CSite, found CMapWordToOb"},
    {"empty site list entry",
     "FFFF 0100 0500 43506C616E" + kEmpty + "0000 0000 0000 0000 0D 0100 0000",
     "expected a site, found an empty entry"},
};

TEST(SiteDamage, EachDamagedRecordGivesOneErrorAndLeavesNothing) {
    for (const DamageCase& c : kDamaged) {
        SCOPED_TRACE(c.name);
        Loaded loaded = ReadOne(Hex(c.bytes));
        EXPECT_EQ(loaded.m_object, nullptr);
        EXPECT_NE(loaded.m_error.find(c.error), std::string::npos) << loaded.m_error;
        EXPECT_NE(loaded.m_error.find("at offset"), std::string::npos) << loaded.m_error;
    }
}

// Records that file one object twice are well formed: they are read as they stand, and the
// document's repair after reading a data file keeps each object in one place. Read alone, the
// objects are freed as a failed load frees them, each once.
struct SharedCase {
    const char* name;
    std::string bytes;
    size_t objects; // created by the load
    size_t entries; // elements of the top object's collection
};

const SharedCase kShared[] = {
    {"button shared by two keys",
     kAuxHead + "0200 0000" // two buttons, key 0
         + kButtonClass +   // class 3
         kButtonRecord +    // object 4
         "0100 0400"        // key 1: a reference to object 4
         + kAuxWords,
     2, 2},
    {"button under a key stored twice: the later is kept",
     kAuxHead + "0200 0000" + kButtonClass + kButtonRecord +
         "0000 0380" // key 0 again, a new button of class 3
         + kButtonRecord + kAuxWords,
     3, 1},
    {"site list referring to the map that holds it",
     "FFFF 0100 0500 43506C616E" + kEmpty + "0000 0000 0000 0000 0D 0100 0200", 1, 1},
    {"menu entry read before",
     "FFFF 0100 0800 43556E69764D7578" // new class, schema 1, "CUnivMux"
         + kEmpty +
         "6900 0100 0000 0000 01"
         "0200"                      // two entries
         "FFFF 0100 0500 4353697465" // new class, schema 1, "CSite" (class 3)
         + kEmpty +
         "0000 0100 0000 0000 00" // entry, object 4
         "0400",                  // a reference to object 4 again
     2, 2},
    {"menu entry that is the multiplexer itself",
     "FFFF 0100 0800 43556E69764D7578" + kEmpty + "6900 0100 0000 0000 01 0100 0200", 1, 1},
    {"dial-up record owning itself",
     "FFFF 0100 0700 434469616C5570" // new class, schema 1, "CDialUp"
         + kEmpty +
         "0000 0000 0000 0000 0B"
         "0000"      // no strings
         "0100 0000" // one object, key 0
         "0200",     // a reference to the dial-up record itself
     1, 1},
};

size_t EntriesOf(const CObject& object) {
    if (const auto* aux = dynamic_cast<const CAuxSite*>(&object)) {
        return size_t(aux->m_Buttons.GetCount());
    }
    if (const auto* plan = dynamic_cast<const CPlan*>(&object)) {
        return size_t(plan->m_SiteList.GetCount());
    }
    if (const auto* mux = dynamic_cast<const CUnivMux*>(&object)) {
        return size_t(mux->m_MenuItems.GetSize());
    }
    if (const auto* dialUp = dynamic_cast<const CDialUp*>(&object)) {
        return size_t(dialUp->m_Objects.GetCount());
    }
    return 0;
}

TEST(SiteDamage, ObjectFiledTwiceIsReadAsItStands) {
    for (const SharedCase& c : kShared) {
        SCOPED_TRACE(c.name);
        const auto bytes = Hex(c.bytes);
        Loaded loaded = ReadOne(bytes);
        ASSERT_EQ(loaded.m_error, "");
        ASSERT_NE(loaded.m_object, nullptr);
        EXPECT_EQ(loaded.m_end, bytes.size());
        EXPECT_EQ(loaded.m_loaded.size(), c.objects);
        EXPECT_EQ(EntriesOf(*loaded.m_object), c.entries);
        DeleteAll(loaded.m_loaded);
    }
}

// A record cut short inside its fixed fields or its run of words names the field it ends in
// and where that field starts, whether or not the fields before it were whole.
TEST(SiteDamage, RecordCutShortNamesTheFieldItEndsIn) {
    const std::string alarm = "FFFF 0200 0A00 43416C61726D53697465" // schema 2, "CAlarmSite"
                              "01000000 02000000"                   // x 1, y 2 (offsets 16, 20)
                              "00 00 00 00"                         // four empty strings (24 to 27)
                              "0300 0400 0500 0600"                 // the four words (28 to 35)
                              "0E"                                  // type tag 14 (36)
                              "00000000"                            // m_nOption (37)
                              "0100 0200 0300 0400 0500 0600 0700 0800" // words (41)
                              "0900 0A00 0B00 0C00 0D00 0E00 0F00 1000";
    const auto whole = Hex(alarm);
    ASSERT_EQ(whole.size(), 73u);
    Loaded read = ReadOne(whole);
    ASSERT_EQ(read.m_error, "");
    EXPECT_EQ(read.m_end, whole.size());
    DeleteAll(read.m_loaded);
    struct Case {
        size_t kept; // bytes kept of the record
        const char* error;
    };
    const Case cases[] = {
        {16, "archive damaged at offset 16: expected a 32-bit number, 0 bytes left"},
        {22, "archive damaged at offset 20: expected a 32-bit number, 2 bytes left"},
        {26, "archive damaged at offset 26: expected a string length, 0 bytes left"},
        {29, "archive damaged at offset 28: expected a 16-bit word, 1 byte left"},
        {35, "archive damaged at offset 34: expected a 16-bit word, 1 byte left"},
        {36, "archive damaged at offset 36: expected a byte, 0 bytes left"},
        {41, "archive damaged at offset 41: expected a 16-bit word, 0 bytes left"},
        {50, "archive damaged at offset 49: expected a 16-bit word, 1 byte left"},
        {72, "archive damaged at offset 71: expected a 16-bit word, 1 byte left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        Loaded loaded = ReadOne({whole.begin(), whole.begin() + std::ptrdiff_t(c.kept)});
        EXPECT_EQ(loaded.m_object, nullptr);
        EXPECT_EQ(loaded.m_error, c.error);
    }
}

} // namespace
