// Every site class read from a record written by hand from its layout, checked field by field,
// and written back: to the same bytes, or to the normalised bytes where the class changes a
// field on the way.

#include "site/SiteTestSupport.h"

#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CAuxiliaryBttn.h"
#include "console/site/CBaseAlarmAuxSite.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CDialUp.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CInitSetup.h"
#include "console/site/CKeypad.h"
#include "console/site/CMapIcon.h"
#include "console/site/CMonitorPlan.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CPresetIcon.h"
#include "console/site/CSwitcher.h"
#include "console/site/CTimeofDaySchedule.h"
#include "console/site/CUnivMux.h"
#include "console/site/CUserSetup.h"
#include "console/site/CVorn.h"
#include "console/site/SiteClasses.h"
#include "console/site/SiteFields.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

using namespace sitetest;

namespace {

// The site part's location and strings, shared by the top objects of the fixtures.
const std::string kHead = "0A000000"            // x 10
                          "14000000"            // y 20
                          "04 43616D31"         // m_String1 "Cam1"
                          "05 4C6F626279"       // m_String2 "Lobby"
                          "08 31302E312E312E39" // m_String3 "10.1.1.9"
                          "04 47617465";        // m_String4 "Gate"
// The same for nested objects: at (0, 0), four empty strings.
const std::string kEmpty = "00000000 00000000" // x 0, y 0
                           "00 00 00 00";      // m_String1 to m_String4 empty

void ExpectHead(const CSite& site) {
    EXPECT_EQ(site.GetLocation(), CPoint(10, 20));
    EXPECT_EQ(site.GetString1(), "Cam1");
    EXPECT_EQ(site.GetString2(), "Lobby");
    EXPECT_EQ(site.GetString3(), "10.1.1.9");
    EXPECT_EQ(site.GetString4(), "Gate");
    EXPECT_EQ(site.m_nRuntime, 0);
}

void ExpectWords(const CSite& site, uint16_t w1, uint16_t w2, uint16_t w3, uint16_t w4,
                 uint8_t type) {
    EXPECT_EQ(site.GetWord1(), w1);
    EXPECT_EQ(site.GetWord2(), w2);
    EXPECT_EQ(site.GetWord3(), w3);
    EXPECT_EQ(site.GetWord4(), w4);
    EXPECT_EQ(site.GetByte(), type);
}

template <class T>
T& As(CObject& object) {
    auto* typed = dynamic_cast<T*>(&object);
    if (typed == nullptr) {
        ADD_FAILURE() << "read a " << object.GetRuntimeClass()->m_lpszClassName;
        static T fallback;
        return fallback;
    }
    return *typed;
}

struct RecordCase {
    const char* name;
    std::string stored;
    std::string written; // empty: the stored bytes
    std::function<void(CObject&)> check;
    // Deletes what the top object holds but does not own.
    std::function<void(CObject&)> release = [](CObject&) {};
};

const RecordCase kRecords[] = {
    {"CSite",
     "FFFF 0100 0500 4353697465" // new class, schema 1, "CSite"
         + kHead +
         "4B00" // m_Word1 75, a plain icon
         "0700" // m_Word2 7
         "0300" // m_Word3 3
         "0400" // m_Word4 4
         "11",  // m_Byte 17
     "",
     [](CObject& o) {
         auto& site = As<CSite>(o);
         ExpectHead(site);
         ExpectWords(site, 75, 7, 3, 4, 17);
         EXPECT_EQ(site.m_nSchema, 1);
     }},
    {"CMonitorPlan",
     "FFFF 0100 0C00 434D6F6E69746F72506C616E" // new class, schema 1, "CMonitorPlan"
         + kHead +
         "0000 0000 0000 0000" // m_Word1 to m_Word4
         "00",                 // m_Byte 0
     "",
     [](CObject& o) {
         auto& plan = As<CMonitorPlan>(o);
         ExpectHead(plan);
         ExpectWords(plan, 0, 0, 0, 0, 0);
     }},
    {"CVorn",
     "FFFF 0100 0500 43566F726E" // new class, schema 1, "CVorn"
         + kHead +
         "4F00 0300 0000 0000" // icon code 79, recorder 3, words 3 and 4
         "02",                 // m_Byte 2
     "",
     [](CObject& o) {
         auto& vorn = As<CVorn>(o);
         ExpectHead(vorn);
         ExpectWords(vorn, 79, 3, 0, 0, 2);
         EXPECT_EQ(vorn.GetAddress(), "10.1.1.9");
         EXPECT_TRUE(vorn.m_LinkedCameras.empty());
     }},
    {"CMapIcon",
     "FFFF 0100 0800 434D617049636F6E" // new class, schema 1, "CMapIcon"
         + kHead +
         "5500 0100 0000 0000" // icon code 85, number 1, words 3 and 4
         "03",                 // m_Byte 3
     "",
     [](CObject& o) {
         auto& icon = As<CMapIcon>(o);
         ExpectHead(icon);
         ExpectWords(icon, 85, 1, 0, 0, 3);
     }},
    {"CPresetIcon",
     "FFFF 0100 0B00 43507265736574 49636F6E" // new class, schema 1, "CPresetIcon"
         + kHead +
         "4900 0200 0500 0000" // icon code 73, camera 2, preset 5, word 4
         "04",                 // m_Byte 4
     "",
     [](CObject& o) {
         auto& icon = As<CPresetIcon>(o);
         ExpectHead(icon);
         ExpectWords(icon, 73, 2, 5, 0, 4);
     }},
    {"CAuxiliaryBttn_TagFromClass",
     "FFFF 0100 0E00 43417578696C69617279 4274746E" // new class, schema 1, "CAuxiliaryBttn"
         + kHead +
         "0000 0100 1200 0000" // words 1 to 4: button 1, function 0x12
         "63"                  // m_Byte 99: not this class's tag
         "2A00",               // m_Words[0] 42
     "FFFF 0100 0E00 43417578696C69617279 4274746E" + kHead +
         "0000 0100 1200 0000"
         "06" // written with the class's own tag
         "2A00",
     [](CObject& o) {
         auto& button = As<CAuxiliaryBttn>(o);
         ExpectHead(button);
         ExpectWords(button, 0, 1, 0x12, 0, 6);
         EXPECT_EQ(button.GetWord(0), 42);
     }},
    {"CTimeofDaySchedule",
     "FFFF 0100 1200 4354696D656F66446179 5363686564756C65" // class "CTimeofDaySchedule"
         + kHead +
         "0000 0000 0000 0000"                                // m_Word1 to m_Word4
         "07"                                                 // m_Byte 7
         "0100 0200 0300 0400 0500 0600 0700 0800 0900 0A00", // m_Words 1 to 10
     "",
     [](CObject& o) {
         auto& schedule = As<CTimeofDaySchedule>(o);
         ExpectHead(schedule);
         ExpectWords(schedule, 0, 0, 0, 0, 7);
         for (int i = 0; i < 10; ++i) {
             EXPECT_EQ(schedule.GetWord(i), i + 1);
         }
     }},
    {"CInitSetup",
     "FFFF 0200 0A00 43496E69745365747570" // new class, schema 2, "CInitSetup"
         + kHead +
         "0000 0000 2000 0000"                     // m_Word3 32
         "08"                                      // m_Byte 8
         "0100 0200 0300 0400 0500 0600 0700 0800" // m_Words 1 to 8
         "3412",                                   // m_wExtra 0x1234
     "",
     [](CObject& o) {
         auto& setup = As<CInitSetup>(o);
         ExpectHead(setup);
         ExpectWords(setup, 0, 0, 32, 0, 8);
         for (int i = 0; i < 8; ++i) {
             EXPECT_EQ(setup.GetWord(i), i + 1);
         }
         EXPECT_EQ(setup.m_wExtra, 0x1234);
         EXPECT_EQ(setup.m_nSchema, 2);
     }},
    {"CKeypad",
     "FFFF 0100 0700 434B6579706164" // new class, schema 1, "CKeypad"
         + kHead +
         "0000 0000 0000 0000"  // m_Word1 to m_Word4
         "0A"                   // m_Byte 10
         "0100 02 6B31 02 7631" // m_Map1: "k1" -> "v1"
         "0000"                 // m_Map2 empty
         "0100 0200 0300",      // m_Words 1, 2, 3
     "",
     [](CObject& o) {
         auto& keypad = As<CKeypad>(o);
         ExpectHead(keypad);
         ExpectWords(keypad, 0, 0, 0, 0, 10);
         std::string value;
         EXPECT_TRUE(keypad.m_Map1.Lookup("k1", value));
         EXPECT_EQ(value, "v1");
         EXPECT_EQ(keypad.m_Map2.GetCount(), 0);
         EXPECT_EQ(keypad.GetWord(2), 3);
     }},
    {"CDialUp_OwnsItsObjects",
     "FFFF 0100 0700 434469616C5570" // new class, schema 1, "CDialUp"
         + kHead +
         "0000 0000 0000 0000"       // m_Word1 to m_Word4
         "0B"                        // m_Byte 11
         "0100 02 6B31 02 7631"      // m_Strings: "k1" -> "v1"
         "0100"                      // m_Objects: one entry
         "0300"                      // key 3
         "FFFF 0100 0500 4353697465" // new class, schema 1, "CSite"
         + kEmpty +
         "4B00 0000 0000 0000" // icon code 75
         "11",                 // m_Byte 17
     "",
     [](CObject& o) {
         auto& dialUp = As<CDialUp>(o);
         ExpectHead(dialUp);
         ExpectWords(dialUp, 0, 0, 0, 0, 11);
         EXPECT_EQ(dialUp.m_Strings.GetCount(), 1);
         auto* site = dynamic_cast<CSite*>(dialUp.m_Objects.Get(3));
         ASSERT_NE(site, nullptr);
         EXPECT_EQ(site->GetWord1(), 75);
     }},
    {"CBaseAlarmAuxSite",
     "FFFF 0200 1100 434261736541 6C61726D 417578 53697465" // schema 2, "CBaseAlarmAuxSite"
         + kHead +
         "0000 0000 0000 0000" // m_Word1 to m_Word4
         "00"                  // m_Byte 0, kept as stored
         "01000000",           // m_nOption 1
     "",
     [](CObject& o) {
         auto& site = As<CBaseAlarmAuxSite>(o);
         ExpectHead(site);
         ExpectWords(site, 0, 0, 0, 0, 0);
         EXPECT_EQ(site.m_nOption, 1);
         EXPECT_EQ(site.m_nSchema, 2);
     }},
    {"CAuxSite",
     "FFFF 0200 0800 43417578 53697465" // new class, schema 2, "CAuxSite"
         + kHead +
         "4000 0100 0000 0000"                         // icon code 64, site 1
         "0C"                                          // m_Byte 12
         "00000000"                                    // m_nOption 0
         "0100"                                        // m_Buttons: one entry
         "0000"                                        // key 0
         "FFFF 0100 0E00 43417578696C696172794274746E" // new class, schema 1, "CAuxiliaryBttn"
         + kEmpty +
         "0000 0000 0500 0000" // function 5 in m_Word3
         "06"                  // m_Byte 6
         "0900"                // its m_Words[0] 9
         "0000 0501 0300"      // m_Words 0 to 2: mode word 0x0105, contact 3
         "0000 0000 0000 0000" // m_Words 3 to 6
         "0800 0000",          // m_Words 7 (status alarm 8) and 8
     "",
     [](CObject& o) {
         auto& aux = As<CAuxSite>(o);
         ExpectHead(aux);
         ExpectWords(aux, 64, 1, 0, 0, 12);
         EXPECT_EQ(aux.m_nOption, 0);
         EXPECT_EQ(aux.m_nSchema, 2);
         EXPECT_EQ(aux.GetWord(1), 0x0105);
         EXPECT_EQ(aux.GetWord(2), 3);
         EXPECT_EQ(aux.GetWord(7), 8);
         ASSERT_EQ(aux.m_Buttons.GetCount(), 1);
         auto* button = dynamic_cast<CAuxiliaryBttn*>(aux.m_Buttons.Get(0));
         ASSERT_NE(button, nullptr);
         EXPECT_EQ(button->GetWord3(), 5);
         EXPECT_EQ(button->GetWord(0), 9);
     }},
    {"CAlarmSite",
     "FFFF 0200 0A00 43416C61726D53697465" // new class, schema 2, "CAlarmSite"
         + kHead +
         "3100 0500 0000 0200"                      // icon code 49, alarm 5, m_Word4 2
         "0E"                                       // m_Byte 14
         "01000000"                                 // m_nOption 1
         "0100 0200 0300 0400 0500 0600 0700 0800"  // m_Words 1 to 8
         "0900 0A00 0B00 0C00 0D00 0E00 0F00 1000", // m_Words 9 to 16
     "",
     [](CObject& o) {
         auto& alarm = As<CAlarmSite>(o);
         ExpectHead(alarm);
         ExpectWords(alarm, 49, 5, 0, 2, 14);
         EXPECT_EQ(alarm.m_nOption, 1);
         for (int i = 0; i < 16; ++i) {
             EXPECT_EQ(alarm.GetWord(i), i + 1);
         }
     }},
    {"CPlan",
     "FFFF 0100 0500 43506C616E" // new class, schema 1, "CPlan"
         + kHead +
         "0000 0000 0000 0000"       // m_Word1 to m_Word4
         "0D"                        // m_Byte 13
         "0200"                      // m_SiteList: two sites
         "FFFF 0100 0500 43566F726E" // new class, schema 1, "CVorn"
         + kEmpty +
         "4F00 0300 0000 0000"             // icon code 79, recorder 3
         "02"                              // m_Byte 2
         "FFFF 0100 0800 434D617049636F6E" // new class, schema 1, "CMapIcon"
         + kEmpty +
         "5500 0100 0000 0000" // icon code 85
         "03",                 // m_Byte 3
     "",
     [](CObject& o) {
         auto& plan = As<CPlan>(o);
         ExpectHead(plan);
         ExpectWords(plan, 0, 0, 0, 0, 13);
         ASSERT_EQ(plan.m_SiteList.GetCount(), 2);
         ASSERT_EQ(plan.m_SiteList.m_Recorders.size(), 1u);
         EXPECT_EQ(plan.m_SiteList.m_Recorders[0], plan.m_SiteList.GetHead());
         EXPECT_NE(dynamic_cast<CMapIcon*>(plan.m_SiteList.GetTail()), nullptr);
     },
     [](CObject& o) {
         for (CObject* site : As<CPlan>(o).m_SiteList) {
             delete site;
         }
     }},
    {"CUserSetup",
     "FFFF 0100 0A00 43557365725365747570" // new class, schema 1, "CUserSetup"
         + kHead +
         "0000 0000 0000 0000"                        // m_Word1 to m_Word4
         "0F"                                         // m_Byte 15
         "0100 0E 50726F6772616D20427574746F6E 01 30" // m_Rights: "Program Button" -> "0"
         "0200 01 30 00 01 37 00"                     // m_Cameras: "0", "7"
         "0000"                                       // m_Monitors empty
         "0100 05 4C6F626279 00",                     // m_Maps: "Lobby"
     "",
     [](CObject& o) {
         auto& user = As<CUserSetup>(o);
         ExpectHead(user);
         ExpectWords(user, 0, 0, 0, 0, 15);
         EXPECT_TRUE(user.m_Rights.Contains("Program Button"));
         EXPECT_TRUE(user.m_Cameras.Contains("0"));
         EXPECT_TRUE(user.m_Cameras.Contains("7"));
         EXPECT_EQ(user.m_Monitors.GetCount(), 0);
         EXPECT_TRUE(user.m_Maps.Contains("Lobby"));
     }},
    {"CSwitcher",
     "FFFF 0100 0900 43537769746368 6572" // new class, schema 1, "CSwitcher"
         + kHead +
         "0000 0000 0000 0000"  // m_Word1 to m_Word4
         "10"                   // m_Byte 16
         "0100 02 6B31 02 7631" // m_Map1: "k1" -> "v1"
         "0000 0000 0000"       // m_Map2 to m_Map4 empty
         "0100 02 7631 02 6B31" // m_Map5: "v1" -> "k1"
         "0100 0200 0300",      // m_Words 1, 2, 3
     "",
     [](CObject& o) {
         auto& switcher = As<CSwitcher>(o);
         ExpectHead(switcher);
         ExpectWords(switcher, 0, 0, 0, 0, 16);
         EXPECT_TRUE(switcher.m_Map1.Contains("k1"));
         EXPECT_TRUE(switcher.m_Map5.Contains("v1"));
         EXPECT_EQ(switcher.GetWord(0), 1);
         EXPECT_EQ(switcher.GetWord(2), 3);
     }},
    {"CBaseCameraSite_LinkLeftToTheDocument",
     "FFFF 0200 0F00 4342617365 43616D657261 53697465" // schema 2, "CBaseCameraSite"
         + kHead +
         "0000 0000 0000 0000" // m_Word1 to m_Word4
         "00"                  // m_Byte 0
         "01000000"            // link marker: linked
         "03000000"            // recorder 3
         "02000000",           // input 2
     // Not linked until the document relinks it, but written as read: a link the document
     // cannot make (an input past 256) is kept in the file.
     "",
     [](CObject& o) {
         auto& camera = As<CBaseCameraSite>(o);
         ExpectHead(camera);
         EXPECT_EQ(camera.m_nRecorder, 3);
         EXPECT_EQ(camera.m_nRecorderInput, 2);
         EXPECT_EQ(camera.GetRecorder(), nullptr);
         EXPECT_EQ(camera.m_nSchema, 2);
     }},
    {"CFixedCmraSite",
     "FFFF 0200 0E00 4346697865 64436D7261 53697465" // new class, schema 2, "CFixedCmraSite"
         + kHead +
         "0100 0C00 0000 0000" // icon code 1, camera 12
         "05"                  // m_Byte 5
         "00000000"            // link marker 0
         "FFFFFFFF"            // recorder -1
         "00000000"            // input 0
         "0100 0200",          // m_Words 1, 2
     "",
     [](CObject& o) {
         auto& camera = As<CFixedCmraSite>(o);
         ExpectHead(camera);
         ExpectWords(camera, 1, 12, 0, 0, 5);
         EXPECT_EQ(camera.m_nRecorder, -1);
         EXPECT_EQ(camera.m_nRecorderInput, 0);
         EXPECT_EQ(camera.GetWord(1), 2);
     }},
    {"CPTZCmraSite",
     "FFFF 0200 0C00 435054 5A436D7261 53697465" // new class, schema 2, "CPTZCmraSite"
         + kHead +
         "2600 0D00 0000 0000"                         // icon code 38, camera 13
         "09"                                          // m_Byte 9
         "00000000"                                    // link marker 0
         "FFFFFFFF"                                    // recorder -1
         "00000000"                                    // input 0
         "0200 0A00 0B00"                              // m_WordArray: 10, 11
         "0200"                                        // m_Buttons: two entries
         "0000"                                        // key 0
         "FFFF 0100 0E00 43417578696C696172794274746E" // new class, schema 1, "CAuxiliaryBttn"
         + kEmpty +
         "0000 0000 0100 0000" // function 1
         "06"                  // m_Byte 6
         "0000"                // its m_Words[0]
         "0100"                // key 1
         "0380"                // new object of class 3 (CAuxiliaryBttn)
         + kEmpty +
         "0000 0000 0200 0000"                                // function 2
         "06"                                                 // m_Byte 6
         "0000"                                               // its m_Words[0]
         "0100 0200 0300 0400 0500 0600 0700 0800 0900 0A00", // m_Words 1 to 10
     "",
     [](CObject& o) {
         auto& dome = As<CPTZCmraSite>(o);
         ExpectHead(dome);
         ExpectWords(dome, 38, 13, 0, 0, 9);
         ASSERT_EQ(dome.m_WordArray.GetSize(), 2);
         EXPECT_EQ(dome.m_WordArray.GetAt(1), 11);
         ASSERT_EQ(dome.m_Buttons.GetCount(), 2);
         auto* second = dynamic_cast<CAuxiliaryBttn*>(dome.m_Buttons.Get(1));
         ASSERT_NE(second, nullptr);
         EXPECT_EQ(second->GetWord3(), 2);
         EXPECT_EQ(dome.GetWord(9), 10);
     }},
    {"CMonitorSite",
     "FFFF 0200 0C00 434D6F6E69746F72 53697465" // new class, schema 2, "CMonitorSite"
         + kHead +
         "6000 0200 0000 0500" // icon code 96, monitor 2, m_Word4 5
         "01",                 // m_Byte 1
     "",
     [](CObject& o) {
         auto& monitor = As<CMonitorSite>(o);
         ExpectHead(monitor);
         ExpectWords(monitor, 96, 2, 0, 5, 1);
         EXPECT_EQ(monitor.m_nSchema, 2);
     }},
    {"CUnivMux",
     "FFFF 0100 0800 43556E69764D7578" // new class, schema 1, "CUnivMux"
         + kHead +
         "6900 0300 0000 0000"       // icon code 105, monitor 3
         "01"                        // m_Byte 1
         "0200"                      // m_MenuItems: two entries
         "FFFF 0100 0500 4353697465" // new class, schema 1, "CSite"
         + kEmpty +
         "0000 0100 0000 0000" // entry 1
         "00"                  // m_Byte 0
         "0380"                // new object of class 3 (CSite)
         + kEmpty +
         "0000 0200 0000 0000" // entry 2
         "00",                 // m_Byte 0
     "",
     [](CObject& o) {
         auto& mux = As<CUnivMux>(o);
         ExpectHead(mux);
         ExpectWords(mux, 105, 3, 0, 0, 1);
         EXPECT_EQ(mux.m_nSchema, 1);
         ASSERT_EQ(mux.m_MenuItems.GetSize(), 2);
         EXPECT_EQ(mux.m_MenuItems.Find(2), mux.m_MenuItems.GetAt(1));
     }},
};

class SiteRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(SiteRecord, ReadsFieldsAndWritesTheRecordBack) {
    const RecordCase& c = GetParam();
    const auto stored = Hex(c.stored);
    Loaded loaded = ReadOne(stored);
    ASSERT_EQ(loaded.m_error, "");
    ASSERT_NE(loaded.m_object, nullptr);
    EXPECT_EQ(loaded.m_end, stored.size()) << "the record was not read to its end";
    c.check(*loaded.m_object);

    const auto expected = Hex(c.written.empty() ? c.stored : c.written);
    EXPECT_EQ(ToHex(WriteOne(loaded.m_object)), ToHex(expected));

    c.release(*loaded.m_object);
    delete loaded.m_object; // owned collections go with it
}

INSTANTIATE_TEST_SUITE_P(EveryClass, SiteRecord, testing::ValuesIn(kRecords),
                         [](const testing::TestParamInfo<RecordCase>& info) {
                             return std::string(info.param.name);
                         });

// The fields of the site part, which every class describes first.
constexpr std::string_view kSiteFields =
    "m_Location m_String1 m_String2 m_String3 m_String4 m_Word1 m_Word2 m_Word3 m_Word4 m_Byte";

std::string FieldNames(std::span<const SiteField> fields) {
    std::string names;
    for (const SiteField& field : fields) {
        names += (names.empty() ? "" : " ") + std::string(field.name);
    }
    return names;
}

// A new object's field holds nothing: 0, empty, at (0, 0); `number` for the numbers.
bool HoldsNothing(const FieldValue& value, int number) {
    return std::visit(
        [&](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, CPoint>) {
                return held == CPoint();
            } else if constexpr (std::is_same_v<T, std::string_view>) {
                return held.empty();
            } else if constexpr (std::is_same_v<T, std::span<const uint16_t>>) {
                return std::ranges::all_of(held, [](uint16_t word) { return word == 0; });
            } else if constexpr (std::is_arithmetic_v<T>) {
                return int(held) == number;
            } else {
                return true; // a collection, a member of its own
            }
        },
        value);
}

TEST(SiteClasses, EveryClassIsRegisteredWithItsRecord) {
    struct Row {
        const char* name;
        const char* base;
        unsigned schema;
        const char* added; // the fields the class adds to its base's, in order
        size_t words;      // the length of m_Words
    };
    const Row rows[] = {
        {"CSite", "CObject", VERSIONABLE_SCHEMA | 1, "", 0},
        {"CMonitorPlan", "CSite", 1, "", 0},
        {"CVorn", "CSite", 1, "", 0},
        {"CMapIcon", "CSite", 1, "", 0},
        {"CPresetIcon", "CSite", 1, "", 0},
        {"CAuxiliaryBttn", "CSite", 1, "m_Words", 1},
        {"CTimeofDaySchedule", "CSite", 1, "m_Words", 10},
        {"CInitSetup", "CSite", VERSIONABLE_SCHEMA | 2, "m_Words m_wExtra", 8},
        {"CKeypad", "CSite", 1, "m_Words m_Map1 m_Map2", 3},
        {"CDialUp", "CSite", 1, "m_Strings m_Objects", 0},
        {"CBaseAlarmAuxSite", "CSite", VERSIONABLE_SCHEMA | 2, "m_nOption", 0},
        {"CAuxSite", "CSite", VERSIONABLE_SCHEMA | 2, "m_nOption m_Words m_Buttons", 9},
        {"CAlarmSite", "CSite", VERSIONABLE_SCHEMA | 2, "m_nOption m_Words", 16},
        {"CPlan", "CSite", 1, "m_SiteList", 0},
        {"CUserSetup", "CSite", 1, "m_Rights m_Cameras m_Monitors m_Maps", 0},
        {"CSwitcher", "CSite", 1, "m_Words m_Map1 m_Map2 m_Map3 m_Map4 m_Map5", 3},
        {"CBaseCameraSite", "CSite", VERSIONABLE_SCHEMA | 2, "m_nRecorder m_nRecorderInput", 0},
        {"CFixedCmraSite", "CBaseCameraSite", VERSIONABLE_SCHEMA | 2,
         "m_nRecorder m_nRecorderInput m_Words", 2},
        {"CPTZCmraSite", "CBaseCameraSite", VERSIONABLE_SCHEMA | 2,
         "m_nRecorder m_nRecorderInput m_Words m_WordArray m_Buttons", 10},
        {"CMonitorSite", "CSite", VERSIONABLE_SCHEMA | 2, "", 0},
        {"CUnivMux", "CSite", VERSIONABLE_SCHEMA | 1, "m_MenuItems", 0},
    };
    ASSERT_EQ(SiteClasses().size(), std::size(rows));
    for (const Row& row : rows) {
        EXPECT_EQ(std::ranges::count(SiteClasses(), CRuntimeClass::FromName(row.name)), 1)
            << row.name << " in the class table";
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CRuntimeClass* cls = CRuntimeClass::FromName(row.name);
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->m_wSchema, row.schema);
        ASSERT_NE(cls->m_pBaseClass, nullptr);
        EXPECT_STREQ(cls->m_pBaseClass->m_lpszClassName, row.base);
        std::unique_ptr<CObject> made(cls->CreateObject());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetRuntimeClass(), cls);
        auto* site = dynamic_cast<CSite*>(made.get());
        ASSERT_NE(site, nullptr);
        // A new object: empty strings, 0 everywhere, unlinked.
        EXPECT_EQ(site->GetByte(), 0);
        EXPECT_EQ(site->GetWord1() | site->GetWord2() | site->GetWord3() | site->GetWord4(), 0);
        EXPECT_TRUE(site->GetString1().empty() && site->GetString4().empty());
        EXPECT_EQ(site->m_nRuntime, 0);
        if (auto* camera = dynamic_cast<CBaseCameraSite*>(site)) {
            EXPECT_EQ(camera->m_nRecorder, -1);
            EXPECT_EQ(camera->m_nRecorderInput, 0);
        }

        // Its stored fields, described in order: the site part's, then the class's own.
        const auto fields = site->DescribeFields();
        const std::string added = row.added;
        EXPECT_EQ(FieldNames(fields),
                  std::string(kSiteFields) + (added.empty() ? "" : " ") + added);
        for (const SiteField& field : fields) {
            SCOPED_TRACE(field.name);
            const FieldValue value = field.get(*site);
            EXPECT_EQ(value.index(), static_cast<size_t>(field.kind));
            EXPECT_TRUE(HoldsNothing(value, field.name == "m_nRecorder" ? -1 : 0));
            if (field.name == "m_Words") {
                EXPECT_EQ(std::get<std::span<const uint16_t>>(value).size(), row.words);
            }
        }
    }
}

TEST(SiteClasses, ConstructorsAndCopy) {
    const CSite full(CPoint(3, 4), "Alarm", 49, 7, "Lobby", "addr", "title", 8, 9, 14);
    ExpectWords(full, 49, 7, 8, 9, 14);
    EXPECT_EQ(full.GetString3(), "addr");
    EXPECT_EQ(full.GetString4(), "title");

    const CSite shortForm(CPoint(3, 4), "Alarm", 49, 7);
    ExpectWords(shortForm, 49, 7, 0, 0, 0);
    EXPECT_TRUE(shortForm.GetString2().empty());

    CSite original(CPoint(5, 6), "Entry", 1, 2, "Map", "three", "four", 3, 4, 17);
    original.m_nSchema = 2;
    original.m_nRuntime = 99;
    const CSite copy(original);
    EXPECT_EQ(copy.GetLocation(), CPoint(5, 6));
    EXPECT_EQ(copy.GetString1(), "Entry");
    EXPECT_EQ(copy.GetString4(), "four");
    ExpectWords(copy, 1, 2, 3, 4, 17);
    EXPECT_EQ(copy.m_nSchema, 0); // schema and run-time value are not copied
    EXPECT_EQ(copy.m_nRuntime, 0);
}

TEST(SiteClasses, LinkedCameraWritesItsRecorderNumberAndInput) {
    CVorn recorder;
    CFixedCmraSite camera;
    camera.m_pRecorder = &recorder;
    camera.m_nRecorder = 3;
    camera.m_nRecorderInput = 2;
    EXPECT_EQ(camera.GetRecorder(), &recorder);
    const auto bytes = WriteOne(&camera);
    // new class, schema 2, "CFixedCmraSite"; empty site with type 5; marker 1, recorder 3,
    // input 2; words 0, 0.
    EXPECT_EQ(ToHex(bytes), ToHex(Hex("FFFF 0200 0E00 4346697865 64436D7261 53697465" + kEmpty +
                                      "0000 0000 0000 0000 05"
                                      "01000000 03000000 02000000"
                                      "0000 0000")));
}

TEST(SiteClasses, WordIndexOutsideTheRecordIsRefused) {
    CAlarmSite alarm;
    alarm.SetWord(7, 15);
    EXPECT_EQ(alarm.GetWord(15), 7);
    alarm.SetWord(1, 16); // reported as a failed check, nothing written
    EXPECT_EQ(alarm.GetWord(16), 0);
    EXPECT_EQ(alarm.GetWord(-1), 0);
}

} // namespace
