// The edge cases of the site classes, one row each.

#include "site/SiteTestSupport.h"

#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CInitSetup.h"
#include "console/site/CMapIcon.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPlan.h"
#include "console/site/CUnivMux.h"
#include "console/site/CVorn.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace sitetest;

namespace {

// A site with no location and four empty strings.
const std::string kEmpty = "00000000 00000000" // x 0, y 0
                           "00 00 00 00";      // m_String1 to m_String4 empty
// Both headers have the same layout: FFFF announces a new class, then come the schema and the name
// length as little-endian words, then the name in ASCII. 0C00 is 12, the length of "CMonitorSite".
const std::string kMonitorSchema1 = "FFFF 0100 0C00 434D6F6E69746F7253697465"; // "CMonitorSite"
const std::string kAuxSchema2 = "FFFF 0200 0800 43417578 53697465"; // "CAuxSite", schema 2

// An auxiliary site whose m_Words[1] is stored as `modeWord` (little-endian hex).
std::string AuxWithModeWord(const char* modeWord) {
    // `modeWord` must be exactly four hex digits, since a shorter or longer value would shift the
    // seven words that follow. The nine words take 18 bytes in all.
    return kAuxSchema2 + kEmpty +
           "4000 0100 0000 0000"                 // icon code 64, site 1
           "0C"                                  // m_Byte 12
           "00000000"                            // m_nOption 0
           "0000"                                // no buttons
           "0000" +                              // m_Words[0]
           modeWord +                            // m_Words[1]
           "0000 0000 0000 0000 0000 0000 0000"; // m_Words 2 to 8
}

// Writes `site` and reads the bytes back as a separate object of the same class. The caller checks
// the result for null.
template <class T>
std::unique_ptr<T> RoundTrip(const T& site) {
    return ReadAs<T>(WriteOne(&site));
}

// Stores the given mode word in an otherwise plain record and returns what the class makes of it
// on reading. The check is EXPECT because ASSERT cannot be used in a function that returns a
// value. The fallback 0 matches none of the expected words, so a failed read also fails the
// caller's comparison.
uint16_t AuxModeWordRead(const char* modeWord) {
    auto aux = ReadAs<CAuxSite>(Hex(AuxWithModeWord(modeWord)));
    EXPECT_NE(aux, nullptr);
    return aux ? aux->GetWord(1) : 0;
}

// `check` returns void so that the ASSERT macros work inside it; a fatal failure leaves only that
// one function.
struct EdgeCase {
    const char* name;
    std::function<void()> check;
};

// Each row builds its own objects and captures nothing, so rows can be added, removed or reordered
// freely.
const EdgeCase kEdgeCases[] = {
    {"monitor third word is stored as 0 and reads back as 0",
     [] {
         // The 7 is the third word, the value that must not survive. The words around it, 96, 2
         // and 0, are expected in the record unchanged.
         CMonitorSite monitor(CPoint(1, 2), "Mon", 96, 2, "Lobby", "", "", 7, 0, 1);
         const auto bytes = WriteOne(&monitor);
         // Checked after the write, so this does not tell whether the constructor or the write
         // dropped the 7.
         EXPECT_EQ(monitor.GetWord3(), 0); // also in memory
         EXPECT_EQ(ToHex(bytes), ToHex(Hex("FFFF 0200 0C00 434D6F6E69746F7253697465" // schema 2
                                           "01000000 02000000"                       // x 1, y 2
                                           "03 4D6F6E"                               // "Mon"
                                           "05 4C6F626279"                           // "Lobby"
                                           "00 00"               // two empty strings
                                           "6000 0200 0000 0000" // m_Word3 stored as 0
                                           "01")));
         auto back = ReadAs<CMonitorSite>(bytes);
         ASSERT_NE(back, nullptr);
         EXPECT_EQ(back->GetWord3(), 0);
     }},
    {"initial setup third word 64 reads as 58, 63 stays",
     [] {
         // The words are little-endian: "4000" is 0x0040, or 64, and "3F00" is 63, the
         // neighbouring value that must pass through unchanged.
         for (auto [stored, read] : {std::pair{"4000", 58}, std::pair{"3F00", 63}}) {
             auto setup =
                 ReadAs<CInitSetup>(Hex(std::string("FFFF 0200 0A00 43496E69745365747570") +
                                        kEmpty + "0000 0000" + stored +
                                        "0000" // m_Word3 as given
                                        "08"   // m_Byte 8
                                        "0000 0000 0000 0000 0000 0000 0000 0000"
                                        "0000")); // m_wExtra
             ASSERT_NE(setup, nullptr);
             EXPECT_EQ(setup->GetWord3(), read);
         }
     }},
    {"initial setup of schema 1 has no extra word and reads it as 0",
     [] {
         // The record ends after the eight words of m_Words. A reader that expected the extra word
         // regardless of schema would run two bytes past the end.
         auto setup = ReadAs<CInitSetup>(Hex("FFFF 0100 0A00 43496E69745365747570" + kEmpty +
                                             "0000 0000 0000 0000 08"
                                             "0000 0000 0000 0000 0000 0000 0000 0000"));
         ASSERT_NE(setup, nullptr);
         EXPECT_EQ(setup->m_wExtra, 0);
         // The object keeps the schema it was read with, not the one it would be written with.
         EXPECT_EQ(setup->m_nSchema, 1);
     }},
    {"schema-1 multiplexer (icon 104) gets the generic type 13; icon 105 keeps 0",
     [] {
         // 6800 is 0x0068, or 104. The stored fourth word is 0, so the 13 expected below can only
         // come from the reading code.
         auto mux = ReadAs<CMonitorSite>(Hex(kMonitorSchema1 + kEmpty +
                                             "6800 0100 0000 0000" // icon code 104, m_Word4 0
                                             "01"));
         ASSERT_NE(mux, nullptr);
         EXPECT_EQ(mux->GetWord4(), 13);
         EXPECT_EQ(mux->m_nSchema, 1);
         // The same record with only the icon code changed, which shows that the substitution
         // depends on the code and not on schema 1 alone.
         auto other = ReadAs<CMonitorSite>(Hex(kMonitorSchema1 + kEmpty +
                                               "6900 0100 0000 0000" // icon code 105
                                               "01"));
         ASSERT_NE(other, nullptr);
         EXPECT_EQ(other->GetWord4(), 0);
     }},
    {"schema-1 camera reads unlinked and writes schema 2 with -1 after a 0 marker",
     [] {
         // In schema 1 the two words of m_Words follow the type byte directly. The marker,
         // recorder and input, four bytes each, exist only from schema 2 on.
         auto camera =
             ReadAs<CFixedCmraSite>(Hex("FFFF 0100 0E00 4346697865 64436D7261 53697465" + kEmpty +
                                        "0100 0400 0000 0000 05"
                                        "0000 0000")); // m_Words, no link
         ASSERT_NE(camera, nullptr);
         EXPECT_EQ(camera->m_nRecorder, -1);
         EXPECT_EQ(camera->m_nRecorderInput, 0);
         EXPECT_EQ(camera->m_nSchema, 1);
         // The header now says 0200 although m_nSchema is still 1: writing does not follow the
         // schema that was read. The record grows by the 12 bytes of the link fields.
         EXPECT_EQ(ToHex(WriteOne(camera.get())),
                   ToHex(Hex("FFFF 0200 0E00 4346697865 64436D7261 53697465" + kEmpty +
                             "0100 0400 0000 0000 05"
                             "00000000 FFFFFFFF 00000000" // marker 0, recorder -1, input 0
                             "0000 0000")));
     }},
    {"schema-2 camera marked linked with input 0 reads unlinked with recorder -1",
     [] {
         // Input 0 cancels the link even though the marker is set, so the stored recorder 3 must
         // be gone after reading.
         auto camera =
             ReadAs<CFixedCmraSite>(Hex("FFFF 0200 0E00 4346697865 64436D7261 53697465" + kEmpty +
                                        "0100 0400 0000 0000 05"
                                        "07000000" // marker non-zero
                                        "03000000" // recorder 3
                                        "00000000" // input 0
                                        "0000 0000"));
         ASSERT_NE(camera, nullptr);
         EXPECT_EQ(camera->m_nRecorder, -1);
         EXPECT_EQ(camera->m_nRecorderInput, 0);
         EXPECT_EQ(camera->GetRecorder(), nullptr);
     }},
    {"schema-2 camera with marker 0 reads recorder -1 and input 0 whatever follows",
     [] {
         // The stored recorder 3 and input 2 are ignored when the marker is 0, but their eight
         // bytes are still part of the record, ahead of m_Words.
         auto camera =
             ReadAs<CFixedCmraSite>(Hex("FFFF 0200 0E00 4346697865 64436D7261 53697465" + kEmpty +
                                        "0100 0400 0000 0000 05"
                                        "00000000 03000000 02000000"
                                        "0000 0000"));
         ASSERT_NE(camera, nullptr);
         EXPECT_EQ(camera->m_nRecorder, -1);
         EXPECT_EQ(camera->m_nRecorderInput, 0);
     }},
    {"camera with a negative recorder input keeps it as stored, unlinked, and writes it back",
     [] {
         // FDFFFFFF is the little-endian form of 0xFFFFFFFD, which is -3 as a signed 32-bit
         // number. The string is kept because the written bytes are compared with it too.
         const std::string record = "FFFF 0200 0E00 4346697865 64436D7261 53697465" + kEmpty +
                                    "0100 0400 0000 0000 05"
                                    "01000000 03000000 FDFFFFFF" // input -3
                                    "0000 0000";
         auto camera = ReadAs<CFixedCmraSite>(Hex(record));
         ASSERT_NE(camera, nullptr);
         EXPECT_EQ(camera->m_nRecorder, 3);
         EXPECT_EQ(camera->m_nRecorderInput, -3);
         // Reading fills in the numbers but not the pointer to the recorder. The record is still
         // written with marker 1, so the marker does not depend on that pointer.
         EXPECT_EQ(camera->GetRecorder(), nullptr);
         EXPECT_EQ(ToHex(WriteOne(camera.get())), ToHex(Hex(record)));
     }},
    {"auxiliary mode byte 4 reads as 1, 2 as 3, 7 as 0, low byte kept",
     [] {
         // The high byte comes second in the hex: "0504" is 0x0405, and mode 4 becomes 1, giving
         // 0x0105. Modes 1 and 3 stay as they are.
         EXPECT_EQ(AuxModeWordRead("0504"), 0x0105);
         EXPECT_EQ(AuxModeWordRead("0502"), 0x0305);
         EXPECT_EQ(AuxModeWordRead("0507"), 0x0005);
         EXPECT_EQ(AuxModeWordRead("0501"), 0x0105);
         EXPECT_EQ(AuxModeWordRead("0503"), 0x0305);
     }},
    {"option 5 of an alarm or auxiliary site is written as 0",
     [] {
         // Nothing here sets the type byte, yet the record is expected to hold 0E (14), the
         // class's own type. The auxiliary site below likewise gets 0C (12).
         CAlarmSite alarm;
         alarm.m_nOption = 5;
         EXPECT_EQ(ToHex(WriteOne(&alarm)),
                   ToHex(Hex("FFFF 0200 0A00 43416C61726D53697465" + kEmpty +
                             "0000 0000 0000 0000 0E"
                             "00000000" // m_nOption written as 0
                             "0000 0000 0000 0000 0000 0000 0000 0000"
                             "0000 0000 0000 0000 0000 0000 0000 0000")));
         CAuxSite aux;
         aux.m_nOption = 5;
         EXPECT_EQ(ToHex(WriteOne(&aux)),
                   ToHex(Hex(kAuxSchema2 + kEmpty +
                             "0000 0000 0000 0000 0C"
                             "00000000" // m_nOption written as 0
                             "0000"     // no buttons
                             "0000 0000 0000 0000 0000 0000 0000 0000 0000")));
     }},
    {"option other than 0 or 1 in a stored record reads as 0",
     [] {
         // The object read here is an alarm site, so this row covers the reading side for that
         // class only.
         auto aux = ReadAs<CAlarmSite>(Hex("FFFF 0200 0A00 43416C61726D53697465" + kEmpty +
                                           "0000 0000 0000 0000 0E"
                                           "05000000" // m_nOption 5
                                           "0000 0000 0000 0000 0000 0000 0000 0000"
                                           "0000 0000 0000 0000 0000 0000 0000 0000"));
         ASSERT_NE(aux, nullptr);
         EXPECT_EQ(aux->m_nOption, 0);
     }},
    {"universal multiplexer with three entries writes and reads them back as owned entries",
     [] {
         CUnivMux mux(CPoint(4, 4), "Mux", 105, 1);
         for (uint16_t n = 1; n <= 3; ++n) {
             // The entries are created with new because the multiplexer owns them and deletes them
             // with itself. Their second word is the entry number.
             mux.m_MenuItems.Add(new CSite(CPoint(0, 0), "Entry", 0, n));
         }
         auto back = RoundTrip(mux);
         ASSERT_NE(back, nullptr);
         ASSERT_EQ(back->m_MenuItems.GetSize(), 3);
         for (int i = 0; i < 3; ++i) {
             auto* entry = dynamic_cast<CSite*>(back->m_MenuItems.GetAt(i));
             ASSERT_NE(entry, nullptr);
             // Entry numbers 1 to 3 at indexes 0 to 2 show that the order survives as well as the
             // count.
             EXPECT_EQ(entry->GetWord2(), i + 1);
             EXPECT_EQ(entry->GetString1(), "Entry");
         }
         back->CleanOwnedLists(); // deletes them; the multiplexer's own delete finds none
         EXPECT_EQ(back->m_MenuItems.GetSize(), 0);
     }},
    {"plan with two recorders and five other sites has two recorders after reading",
     [] {
         CPlan plan(CPoint(0, 0), "map.bmp", 0, 0);
         // Code 79 appears twice, at the second and fifth places, so the recorders are neither
         // adjacent nor at the ends of the list.
         const uint16_t codes[] = {1, 79, 49, 85, 79, 96, 75};
         for (uint16_t code : codes) {
             CSite* site = nullptr;
             if (code == 79) {
                 site = new CVorn(CPoint(0, 0), "Vorn", code, 0);
             } else {
                 site = new CMapIcon(CPoint(0, 0), "Icon", code, 0);
             }
             plan.m_SiteList.AddTail(site);
         }
         auto back = RoundTrip(plan);
         // The plan does not own its sites. The originals are deleted before the first ASSERT,
         // which could leave the function early and leak them; the list's pointers must not be
         // followed after this.
         for (CObject* site : plan.m_SiteList) {
             delete site;
         }
         ASSERT_NE(back, nullptr);
         EXPECT_EQ(back->m_SiteList.GetCount(), 7);
         // m_Recorders is not stored in the record; it is filled from the sites as the list is
         // read.
         ASSERT_EQ(back->m_SiteList.m_Recorders.size(), 2u);
         for (CSite* recorder : back->m_SiteList.m_Recorders) {
             EXPECT_EQ(recorder->GetWord1(), 79);
         }
         // m_Recorders points at sites that are also in this list, so deleting through the list
         // alone frees each one once. This comes last because the checks above still use them.
         for (CObject* site : back->m_SiteList) {
             delete site;
         }
     }},
    {"bounding rectangle of a site at (100, 50) runs to (124, 74)",
     [] {
         // The location is the top left corner and the rectangle is 24 by 24: 100 + 24 = 124 and
         // 50 + 24 = 74.
         const CSite site(CPoint(100, 50), "", 0, 0);
         EXPECT_EQ(site.GetBoundingRect(0), CRect(100, 50, 124, 74));
     }},
    {"Find returns the entry nearer the end among two with the same number",
     [] {
         CExtMenuArray menu;
         // The last argument is the second word, which Find compares. The texts only tell the
         // entries apart when reading the test.
         auto* first = new CSite(CPoint(0, 0), "first", 0, 4);
         auto* other = new CSite(CPoint(0, 0), "other", 0, 5);
         auto* last = new CSite(CPoint(0, 0), "last", 0, 4);
         menu.Add(first);
         menu.Add(other);
         menu.Add(last);
         // Both index 0 and index 2 hold number 4. A search that stopped at the first match from
         // the front would return `first`.
         EXPECT_EQ(menu.Find(4), last);
         EXPECT_EQ(menu.Find(5), other);
         EXPECT_EQ(menu.Find(6), nullptr);
     }},
};

TEST(SiteEdgeCases, Table) {
    for (const EdgeCase& c : kEdgeCases) {
        // All rows share one test, so the trace is what names the failing row in the output. After
        // a fatal failure in one row the loop goes on to the next.
        SCOPED_TRACE(c.name);
        c.check();
    }
}

} // namespace
