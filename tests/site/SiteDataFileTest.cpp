// Whole data files: the collections of each file in their order, the worked example of an
// iconic file, shared objects written once and referenced after, and the archive-dump tool.

#include "site/SiteTestSupport.h"

#include "console/site/CAlarmSite.h"
#include "console/site/CInitSetup.h"
#include "console/site/CPlan.h"
#include "console/site/CSiteList.h"
#include "console/site/CTimeofDaySchedule.h"
#include "console/site/DataFileLayout.h"
#include "console/site/SiteClasses.h"
#include "console/site/SiteFields.h"
#include "platform/archive/ArchiveLoad.h"
#include "platform/archive/MapStringToOb.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/archive/StringArray.h"
#include "platform/base/Format.h"
#include "tools/archive-dump/ArchiveDump.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace sitetest;

namespace {

// The same map listing an alarm site that m_AlarmSites holds and writes first: class 1 is
// CAlarmSite, object 2 the site, class 3 CPlan, object 4 the map.
const std::string kLobbyWithAlarm =
    "0100"                                // m_AlarmSites: one
    "0500"                                // key 5
    "FFFF 0200 0A00 43416C61726D53697465" // new class, schema 2, "CAlarmSite"
    "1E000000 28000000"                   // x 30, y 40
    "05 416C61726D"                       // m_String1 "Alarm"
    "05 4C6F626279"                       // m_String2 "Lobby"
    "00 00"                               // m_String3, m_String4 empty
    "3100 0500 0000 0000"                 // icon code 49, alarm 5
    "0E"                                  // type tag 14
    "00000000"                            // m_nOption 0
    "0000 0000 0000 0000 0000 0000 0000 0000"
    "0000 0000 0000 0000 0000 0000 0000 0000" // m_Words
    "0000"                                    // m_OffMapAlarms: none
    "0100"                                    // m_Plans: one map
    "05 4C6F626279"                           // key "Lobby"
    "FFFF 0100 0500 43506C616E"               // new class, schema 1, "CPlan"
    "00000000 00000000"                       // x, y
    "09 6C6F6262792E626D70"                   // m_String1 "lobby.bmp"
    "05 4C6F626279"                           // m_String2 "Lobby"
    "00 00"                                   // m_String3, m_String4 empty
    "0000 0000 0000 0000"                     // the four words
    "0D"                                      // type tag 13
    "0100 0200"                               // site list: one site, object 2
    "0000 0000 0000 0000";                    // cameras, aux sites, monitor screen, switchers

// A non-iconic file: the initial setup under keypad key 64, one schedule owner with one
// schedule, one schedule group, a camera title and a response.
const std::string kNonIconicFile =
    "0100"                                                 // m_Keypads: one
    "4000"                                                 // key 64
    "FFFF 0200 0A00 43496E69745365747570"                  // new class, schema 2, "CInitSetup"
    "00000000 00000000 00 00 00 00"                        // site at (0, 0), empty strings
    "0000 0000 0000 0000"                                  // words
    "08"                                                   // type tag 8
    "0000 0000 0000 0000 0000 0000 0000 0000"              // m_Words
    "0000"                                                 // m_wExtra
    "0100"                                                 // m_Schedules: one owner
    "0300"                                                 // key 3, alarm group 3
    "FFFF 0000 0C00 434D6170576F7264546F4F62"              // new class, schema 0, "CMapWordToOb"
    "0100"                                                 // one schedule
    "0100"                                                 // key 1
    "FFFF 0100 1200 4354696D656F66446179 5363686564756C65" // class "CTimeofDaySchedule"
    "00000000 00000000 00 00 00 00"                        // site at (0, 0), empty strings
    "0000 0000 0000 0000"                                  // words
    "07"                                                   // type tag 7
    "0800 0000 1100 0000 0000 0000 0000 0000 0000 0000"    // m_Words
    "0100"                                                 // m_ScheduleGroups: one
    "0300"                                                 // key 3
    "FFFF 0000 1200 434D6170537472696E67546F537472696E67"  // schema 0, "CMapStringToString"
    "0100 02 2D31 04 446F6F72"                             // "-1" -> "Door"
    "0100 01 35 04 47617465"                               // m_CameraTitles: "5" -> "Gate"
    "0100 03 596573"                                       // m_Responses: "Yes"
    "0000"                                                 // m_FunctionNames: none
    "0000";                                                // m_Macros: none

// What a document reads: the collections of one file, and every object the load created.
struct ReadFile {
    // Position in this vector is the collection's place in the file, counted from 0, so in an
    // iconic file index 2 is m_Plans and index 5 is m_MonitorScreen. The tests below pick
    // collections by these numbers.
    std::vector<std::unique_ptr<CObject>> m_collections;
    // Plain pointers that this struct has to free. An object that several collections refer to
    // stands here once, which makes this list, and not the collections, the right thing to delete
    // from.
    std::vector<CObject*> m_loaded;
    // Offset just past the last collection. A test compares it with the size of the input to show
    // that no bytes were left unread.
    size_t m_end = 0;
    std::string m_error;

    // Runs also when an ASSERT macro leaves a test early, so a failing test still frees what it
    // read. The collections go first because they hold pointers to the objects in m_loaded;
    // members would otherwise be destroyed only after this body, when those objects are already
    // gone.
    ~ReadFile() {
        m_collections.clear();
        DeleteAll(m_loaded);
    }
};

// Fills a struct given by reference because ReadFile cannot be returned by value: it holds unique
// pointers, and its declared destructor leaves it without a move. The archive stores no names or
// kinds for the top collections, so the kind passed here alone decides how the bytes are taken
// apart.
void Read(ReadFile& file, const std::vector<std::byte>& bytes, DataFileKind kind) {
    auto result = LoadArchive(bytes, [&](CArchive& ar) {
        for (const DataFileCollection& entry : DataFileCollections(kind)) {
            // The collection is handed to the file before it is read, so it already has an owner
            // whatever happens in Serialize.
            file.m_collections.push_back(MakeCollection(entry.m_kind));
            file.m_collections.back()->Serialize(ar);
        }
        file.m_end = ar.Offset();
        // Taken inside the callback, as the archive is at hand only here. The top collections are
        // not in this list: MakeCollection made them, not the archive, and m_collections owns
        // them.
        file.m_loaded = ar.LoadedObjects();
    });
    // An empty m_error is how the tests tell that a load succeeded, so each of them checks it
    // before touching a collection.
    if (!result) {
        file.m_error = result.error().message;
    }
}

// The order is part of the file format: moving an entry would make the reader take one
// collection's bytes for another's. The tests that index m_collections by number rest on this
// order too.
TEST(SiteDataFile, CollectionsOfEachFileInOrder) {
    auto names = [](DataFileKind kind) {
        std::vector<std::string> out;
        for (const auto& entry : DataFileCollections(kind)) {
            out.emplace_back(entry.m_member);
        }
        return out;
    };
    EXPECT_EQ(names(DataFileKind::Users), std::vector<std::string>{"m_Users"});
    EXPECT_EQ(names(DataFileKind::Iconic),
              (std::vector<std::string>{"m_AlarmSites", "m_OffMapAlarms", "m_Plans", "m_Cameras",
                                        "m_AuxSites", "m_MonitorScreen", "m_Switchers"}));
    EXPECT_EQ(
        names(DataFileKind::NonIconic),
        (std::vector<std::string>{"m_Keypads", "m_Schedules", "m_ScheduleGroups", "m_CameraTitles",
                                  "m_Responses", "m_FunctionNames", "m_Macros"}));
    // With no collections listed, a file of unknown kind has nothing to be read into.
    EXPECT_TRUE(DataFileCollections(DataFileKind::None).empty());
}

// The two functions accept different texts. The path form looks at the extension and ignores case,
// so "/tmp/KOR.2ND" is iconic, while "2nd" has no dot and gives None. The name form wants the bare
// word, so "2nd" is iconic, while ".3rd" and "kor.3rd" give None.
TEST(SiteDataFile, KindFromPathAndName) {
    struct Case {
        const char* text;
        DataFileKind fromPath;
        DataFileKind fromName;
    } const cases[] = {
        {"c:\\korvan32\\data\\kor.1st", DataFileKind::Users, DataFileKind::None},
        {"/tmp/KOR.2ND", DataFileKind::Iconic, DataFileKind::None},
        {"kor.3rd", DataFileKind::NonIconic, DataFileKind::None},
        {"kor.txt", DataFileKind::None, DataFileKind::None},
        {"2nd", DataFileKind::None, DataFileKind::Iconic},
        {".3rd", DataFileKind::NonIconic, DataFileKind::None},
        {"", DataFileKind::None, DataFileKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DataFileKindFromPath(c.text), c.fromPath);
        EXPECT_EQ(DataFileKindFromName(c.text), c.fromName);
    }
}

TEST(SiteDataFile, LobbyExampleReadsToOneMap) {
    const auto bytes = Hex(kLobbyFile);
    // The tally is 4 bytes for two empty maps, 2 for the count of plans, 6 for the key, 11 for the
    // class, 8 for the location, 18 for the strings, 8 for the words, 1 for the tag, 2 for the
    // site list and 8 for the last four collections.
    ASSERT_EQ(bytes.size(), 68u);
    ReadFile file;
    Read(file, bytes, DataFileKind::Iconic);
    ASSERT_EQ(file.m_error, "");
    EXPECT_EQ(file.m_end, 68u);
    ASSERT_EQ(file.m_collections.size(), 7u);
    // These five are word-to-object maps. Index 2 is keyed by string and index 5 is a site list,
    // so they need casts of their own. The static casts are valid only while the layout keeps
    // these kinds at these places.
    for (size_t i : {0u, 1u, 3u, 4u, 6u}) {
        EXPECT_EQ(static_cast<CMapWordToOb&>(*file.m_collections[i]).GetCount(), 0) << i;
    }
    EXPECT_EQ(static_cast<CSiteList&>(*file.m_collections[5]).GetCount(), 0);
    auto& plans = static_cast<CMapStringToOb&>(*file.m_collections[2]);
    ASSERT_EQ(plans.GetCount(), 1);
    auto* plan = dynamic_cast<CPlan*>(plans.Get("Lobby"));
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->GetLocation(), CPoint(0, 0));
    EXPECT_EQ(plan->GetString1(), "lobby.bmp");
    EXPECT_EQ(plan->GetString2(), "Lobby");
    EXPECT_TRUE(plan->GetString3().empty() && plan->GetString4().empty());
    // The OR of the four words is zero only if each of them is zero.
    EXPECT_EQ(plan->GetWord1() | plan->GetWord2() | plan->GetWord3() | plan->GetWord4(), 0);
    EXPECT_EQ(plan->GetByte(), 13);
    EXPECT_EQ(plan->m_SiteList.GetCount(), 0);
    // The map is the one object created from the file; the seven collections do not count.
    EXPECT_EQ(file.m_loaded.size(), 1u);
}

TEST(SiteDataFile, SiteHeldTwiceIsWrittenOnceAndReferencedAfter) {
    const auto bytes = Hex(kLobbyWithAlarm);
    ReadFile file;
    Read(file, bytes, DataFileKind::Iconic);
    ASSERT_EQ(file.m_error, "");
    EXPECT_EQ(file.m_end, bytes.size());
    // The cast to the map is static because the layout fixes its kind, but the cast of the entry
    // is dynamic because its class comes from the file. A missing key or another class both end in
    // the null check below.
    auto* alarm =
        dynamic_cast<CAlarmSite*>(static_cast<CMapWordToOb&>(*file.m_collections[0]).Get(5));
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->GetLocation(), CPoint(30, 40));
    auto* plan =
        dynamic_cast<CPlan*>(static_cast<CMapStringToOb&>(*file.m_collections[2]).Get("Lobby"));
    ASSERT_NE(plan, nullptr);
    ASSERT_EQ(plan->m_SiteList.GetCount(), 1);
    // Compares pointers, not contents: the list must hold the very object that m_AlarmSites holds.
    // A second site with equal fields would fail here.
    EXPECT_EQ(plan->m_SiteList.GetHead(), alarm);

    // Written back in the same order, the site is stored where it first occurs only.
    auto stored = StoreArchive([&](CArchive& ar) {
        // All seven go into one archive because object numbers run on from one collection to the
        // next. In an archive of its own, m_Plans could not refer back to object 2 and would have
        // to write the site out in full. No collection here has more than one entry, so the bytes
        // do not depend on the order in which a map walks its entries.
        for (auto& collection : file.m_collections) {
            collection->Serialize(ar);
        }
    });
    ASSERT_TRUE(stored.ok());
    // Compared as hex text so that a failure shows the differing bytes in readable form.
    EXPECT_EQ(ToHex(stored.value()), ToHex(bytes));
}

TEST(SiteDataFile, NonIconicFileHoldsTheFrameworkCollectionsAsObjects) {
    const auto bytes = Hex(kNonIconicFile);
    ReadFile file;
    Read(file, bytes, DataFileKind::NonIconic);
    ASSERT_EQ(file.m_error, "");
    EXPECT_EQ(file.m_end, bytes.size());
    EXPECT_NE(dynamic_cast<CInitSetup*>(static_cast<CMapWordToOb&>(*file.m_collections[0]).Get(64)),
              nullptr);
    // Two levels of maps: the outer one is keyed by the owner, here 3, and its entry is itself a
    // map read as an object, keyed by schedule, here 1. The inner map is therefore among the
    // loaded objects and is freed with them.
    auto* schedules =
        dynamic_cast<CMapWordToOb*>(static_cast<CMapWordToOb&>(*file.m_collections[1]).Get(3));
    ASSERT_NE(schedules, nullptr);
    auto* schedule = dynamic_cast<CTimeofDaySchedule*>(schedules->Get(1));
    ASSERT_NE(schedule, nullptr);
    // The index counts from 0: the words begin 0800 0000 1100, low byte first, so word 0 is 8,
    // word 1 is 0 and word 2 is 0x11.
    EXPECT_EQ(schedule->GetWord(2), 0x11);
    auto* group = dynamic_cast<CMapStringToString*>(
        static_cast<CMapWordToOb&>(*file.m_collections[2]).Get(3));
    ASSERT_NE(group, nullptr);
    std::string name;
    // The key is the text "-1", not a number.
    EXPECT_TRUE(group->Lookup("-1", name));
    EXPECT_EQ(name, "Door");
    EXPECT_EQ(static_cast<CStringArray&>(*file.m_collections[4]).GetAt(0), "Yes");
}

TEST(SiteDataFile, DumpPrintsEachCollectionWithItsKeysAndObjects) {
    auto dump = DumpDataFile(Hex(kLobbyWithAlarm), DataFileKind::Iconic);
    ASSERT_TRUE(dump.ok()) << dump.error().message;
    const std::string& text = dump.value();
    // Each fragment is searched for as one piece, so its lines must follow each other directly
    // with this exact indentation. The dump numbers objects alone, whereas the archive counts
    // classes as well: the map is #2 here but object 4 in the bytes. The arrow marks a reference
    // to an object already printed.
    for (const char* line : {"m_AlarmSites: word-to-object map, 1 entries\n"
                             "  [5] #1 CAlarmSite schema 2\n"
                             "    m_Location (30, 40)\n"
                             "    m_String1 \"Alarm\"\n",
                             "m_Plans: string-to-object map, 1 entries\n"
                             "  [\"Lobby\"] #2 CPlan schema 1\n",
                             "    m_SiteList: object list, 1 elements\n"
                             "      (0) -> #1 CAlarmSite\n",
                             "m_Switchers: word-to-object map, 0 entries\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << "missing:\n" << line << "in:\n" << text;
    }

    auto nonIconic = DumpDataFile(Hex(kNonIconicFile), DataFileKind::NonIconic);
    ASSERT_TRUE(nonIconic.ok()) << nonIconic.error().message;
    // Numbering starts at #1 with the initial setup in m_Keypads, so the schedule owner's map is
    // #2, its schedule #3 and the group #4. A map stored as an object has its contents printed one
    // level deeper, under "entries".
    for (const char* line : {"  [3] #2 CMapWordToOb schema 0\n"
                             "    entries: word-to-object map, 1 entries\n"
                             "      [1] #3 CTimeofDaySchedule schema 1\n",
                             "  [3] #4 CMapStringToString schema 0\n"
                             "    entries: string-to-string map, 1 entries\n"
                             "      [\"-1\"] \"Door\"\n",
                             "m_Responses: string array, 1 strings\n  (0) \"Yes\"\n"}) {
        EXPECT_NE(nonIconic.value().find(line), std::string::npos) << "missing:\n"
                                                                   << line << "in:\n"
                                                                   << nonIconic.value();
    }
}

// Goes through the class table, so a class added there is covered without a change here.
TEST(SiteDataFile, DumpPrintsEveryFieldEachClassDescribes) {
    for (const CRuntimeClass* cls : SiteClasses()) {
        SCOPED_TRACE(cls->m_lpszClassName);
        std::unique_ptr<CObject> object(cls->CreateObject());
        const auto* site = dynamic_cast<const CSite*>(object.get());
        ASSERT_NE(site, nullptr);
        // An iconic file whose m_AlarmSites holds the new object under key 1.
        std::vector<std::byte> bytes = Hex("0100 0100");
        // The record can be pasted in unchanged because it is the first object in the file: its
        // class and object get the same numbers there as when written alone. The count and key
        // before it take no numbers.
        const auto record = WriteOne(object.get());
        bytes.insert(bytes.end(), record.begin(), record.end());
        // Six empty collections of two bytes each, from m_OffMapAlarms to m_Switchers, complete
        // the seven of an iconic file.
        const auto rest = Hex("0000 0000 0000 0000 0000 0000");
        bytes.insert(bytes.end(), rest.begin(), rest.end());

        auto dump = DumpDataFile(bytes, DataFileKind::Iconic);
        ASSERT_TRUE(dump.ok()) << dump.error().message;
        const std::string& text = dump.value();
        // The schema number is left out of the pattern because it differs between classes, for
        // example 1 for CPlan and 2 for CAlarmSite.
        EXPECT_NE(text.find(mor::Format("  [1] #1 %s schema", cls->m_lpszClassName)),
                  std::string::npos)
            << text;
        for (const SiteField& field : site->DescribeFields()) {
            const std::string name(field.name);
            // A plain value follows its name after a space, as in "m_Location (30, 40)", and a
            // collection after a colon, as in "m_SiteList: object list". Searching with that
            // ending keeps a name from matching a longer one that starts the same way.
            EXPECT_TRUE(text.find(name + " ") != std::string::npos ||
                        text.find(name + ": ") != std::string::npos)
                << name << " missing in:\n"
                << text;
        }
    }
}

TEST(SiteDataFile, DumpOfADamagedFileGivesTheReadersError) {
    auto bytes = Hex(kLobbyFile);
    // The four collections after m_Plans are empty and take 2 bytes each, so 68 less 8 leaves 60.
    // The map is still whole, and the reader fails on the missing count of m_Cameras, at offset
    // 60.
    bytes.resize(60); // cut after the map's site list
    auto dump = DumpDataFile(bytes, DataFileKind::Iconic);
    ASSERT_FALSE(dump.ok());
    EXPECT_NE(dump.error().message.find("at offset 60"), std::string::npos) << dump.error().message;
}

// Extra bytes are no error: the dump succeeds and ends with a note of how many there are, here the
// 4 bytes of DEADBEEF.
TEST(SiteDataFile, DumpTellsOfBytesAfterTheLastCollection) {
    auto dump = DumpDataFile(Hex(std::string(kLobbyFile) + "DEADBEEF"), DataFileKind::Iconic);
    ASSERT_TRUE(dump.ok());
    EXPECT_NE(dump.value().find("(4 bytes after the last collection, not read)"),
              std::string::npos);
}

} // namespace
