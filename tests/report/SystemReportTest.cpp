// The system programming report over one fixture document: the six kinds as golden texts,
// the marks and repairs of the data test levels, and the pages of the camera site schedules.

#include "win/ScopedTempDir.h"

#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/SystemReport.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CTimeofDaySchedule.h"
#include "console/site/CUserSetup.h"
#include "platform/archive/MapStringToString.h"
#include "platform/base/Format.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace sched = mor::schedules;
using Lines = std::vector<std::string>;

// Binary mode keeps the "\r\n" that LinesOf splits on. A missing file gives an empty string, so an
// absent golden text shows up as a failed comparison and not as an exception.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The report's lines, without their "\r\n".
Lines LinesOf(const std::string& text) {
    Lines lines;
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos;
         start = end + 2, end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
    }
    // The rest after the last break is kept even when empty: "a\r\n" gives "a" and "", and an
    // empty text gives one empty line. A lost final line break therefore still counts as a
    // difference.
    lines.push_back(text.substr(start));
    return lines;
}

// Compares whole lines, so column padding and trailing spaces must match exactly; a row that
// merely contains the text does not count.
bool HasLine(const std::string& text, const std::string& line) {
    const Lines lines = LinesOf(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The new site belongs to no map or list yet; the caller has to register it. The default place
// (10, 10) lies inside the 640 by 480 picture that Write reports for every map, so only a site
// placed elsewhere on purpose is off its picture.
template <class Site>
Site* Make(uint8_t tag, uint16_t icon, uint16_t number, const std::string& map,
           const std::string& title, CPoint at = CPoint(10, 10)) {
    auto* site = new Site();
    site->m_Byte = tag;
    site->m_Word1 = icon;
    site->m_Word2 = number;
    site->m_String2 = map;
    site->m_String4 = title;
    site->m_Location = at;
    return site;
}

// SetUp builds one document with known faults: a camera on the wrong map's list, an alarm on a map
// that does not exist, and a right to a camera without a site. Tests run a report through Write
// and then look at the text, the collected events and the document itself. Each test gets a fresh
// fixture, so repairs made by one do not reach another.
class Report : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes the framework skip the test body, so no test runs on a
        // half-built document.
        ASSERT_TRUE(doc.OnNewDocument());
        doc.m_strUserFile = (folder / "kor.1st").string();
        doc.m_strDataFile = (folder / "kor.2nd").string();
        doc.m_str3rdFile = (folder / "kor.3rd").string();
        lobby = AddPlan("Lobby", "lobby.bmp");
        yard = AddPlan("Yard", "yard.bmp");

        // Camera 0: a dome with every column set; 1: a HelixDome; 2: a fixed camera; 3: a
        // fixed camera whose record names the lobby but which lies on the yard.
        auto* dome = Make<CPTZCmraSite>(CPTZCmraSite::kTypeTag, 5, 0, "Lobby", "Front Door");
        dome->m_String1 = "Dome";
        dome->m_Word4 = 1;
        dome->SetWord(1, 8);
        dome->SetWord(2, 9);
        dome->SetWord(1, 7);
        dome->SetWord(1, 4);
        dome->SetWord(3, 0); // macro 2 beside it
        auto* helix = Make<CPTZCmraSite>(CPTZCmraSite::kTypeTag, 38, 1, "Yard", "Parking");
        auto* hall = Make<CFixedCmraSite>(CFixedCmraSite::kTypeTag, 3, 2, "Lobby", "Hall");
        hall->m_String1 = "Fixed";
        gate = Make<CFixedCmraSite>(CFixedCmraSite::kTypeTag, 3, 3, "Lobby", "Gate");
        gate->m_String1 = "Fixed";
        for (CSite* camera : std::initializer_list<CSite*>{dome, helix, hall, gate}) {
            doc.m_Cameras.SetAt(camera->m_Word2, camera);
        }
        lobby->m_SiteList.AddTail(dome);
        lobby->m_SiteList.AddTail(hall);
        yard->m_SiteList.AddTail(helix);
        // This entry is the fault the sites report marks: gate's own map name says Lobby, yet only
        // the yard lists it. Moving it to the lobby's list would leave that test nothing to find.
        yard->m_SiteList.AddTail(gate);

        // Alarm 0 without a camera, functions 160 and 160; alarm 5 on a deleted map, camera 2,
        // macro 515.
        auto* door = Make<CAlarmSite>(CAlarmSite::kTypeTag, 50, 0, "Lobby", "");
        door->SetWord(1, 0);
        door->SetWord(1, 11);
        door->SetWord(2, 13);
        // Slots 9 and 7 both get 160 but print differently: slot 9 shows "----" and slot 7 shows
        // "F159". Slot 7 counts from one, as the other alarm confirms, where a 1 prints as "F0".
        door->SetWord(160, 9);
        door->SetWord(160, 7);
        lost = Make<CAlarmSite>(CAlarmSite::kTypeTag, 110, 5, "Gone", "");
        // The camera is held as its number plus one, so 3 means camera 2 and the row prints "002
        // Hall". The alarm without a camera leaves this field alone and prints "---".
        lost->m_Word4 = 3;
        lost->SetWord(2, 0);
        lost->SetWord(515, 9);
        lost->SetWord(1, 7);
        lost->SetWord(0x0100, 13);
        doc.m_AlarmSites.SetAt(0, door);
        // Registered by number only. No plan is called "Gone", so there is no site list to add
        // this alarm to, unlike alarm 0 below.
        doc.m_AlarmSites.SetAt(5, lost);
        lobby->m_SiteList.AddTail(door);

        // Auxiliary site 7, the access point of alarm 9; site 300 the status contact of 12.
        auto* reader = Make<CAuxSite>(CAuxSite::kTypeTag, 60, 7, "Yard", "");
        reader->m_String3 = "Gate Reader";
        reader->SetWord(1, 0);
        reader->SetWord(1, 1);
        // The alarm is stored plus one: 10 here stands for alarm 9, and the 13 in the status
        // site's slot 7 stands for alarm 12.
        reader->SetWord(10, 2);
        auto* status = Make<CAuxSite>(CAuxSite::kTypeTag, 60, 300, "Yard", "");
        status->SetWord(0x0100, 0);
        status->SetWord(13, 7);
        doc.m_AuxSites.SetAt(7, reader);
        doc.m_AuxSites.SetAt(300, status);
        yard->m_SiteList.AddTail(reader);
        yard->m_SiteList.AddTail(status);
        // These three calls follow the registration of all cameras, alarms and auxiliary sites, so
        // that what they derive covers the whole fixture. A site added to SetUp belongs above
        // them.
        doc.RebuildAlarmToAuxSite();
        doc.RebuildPlanArrays();
        doc.RelinkCameras();

        // Group 2's schedule, with members; group 3's without.
        CMapWordToOb& group = sched::DayMapFor(doc, 2);
        CTimeofDaySchedule* sunday = sched::NewScheduleRecord();
        // Times hold hour plus one and minute plus one in decimal: 906 is 9 and 06, printed 08:05,
        // and 1331 is 13 and 31, printed 12:30. Midnight is thus 101, which keeps it apart from an
        // event with no time.
        sched::SetEventTime(*sunday, 1, 906);
        sched::SetEventTime(*sunday, 2, 1331);
        // Function 1 prints as "Sht". Event 1 gets a time but no function, and its row shows the
        // default "Arm".
        sched::SetEventFunction(*sunday, 2, 1);
        // Day keys run from 1 for Monday to 7 for Sunday, with 8 for all days; holidays use date
        // keys instead.
        group.SetAt(7, sunday);
        // Each number packs a zero-based month and day: 5 gives 1/6, 20 gives 1/21 and 300 gives
        // 4/1. They fill three of the ten date columns of holiday 1.
        for (const int day : {5, 20, 300}) {
            group.SetAt(sched::HolidayDateKey(1, day / 100 + 1, day % 100 + 1),
                        sched::NewScheduleRecord());
        }
        auto* members = new CMapStringToString();
        members->SetAt("4", "4");
        doc.m_ScheduleGroups.SetAt(2, members);
        sched::DayMapFor(doc, 3).SetAt(1, sched::NewScheduleRecord());
        // Camera 2's schedule runs macro 3 on Mondays; camera 0's function 7 on all days.
        doc.m_Macros.Add("m1");
        doc.m_Macros.Add("m2");
        doc.m_Macros.Add("m3");
        CTimeofDaySchedule* monday = sched::NewScheduleRecord();
        // A macro is written as 512 plus its number, so 515 is macro 3 and prints "M3". Three
        // macros are added above so that number 3 exists.
        monday->SetWord(515, sched::kSiteFunctionWord);
        sched::SetEventTime(*monday, 3, 101);
        sched::DayMapFor(doc, sched::CameraOwnerKey(2)).SetAt(1, monday);
        CTimeofDaySchedule* all = sched::NewScheduleRecord();
        // In a schedule a plain function is stored as it prints, 7 as "F7", without the plus one
        // used in an alarm's slot 7.
        all->SetWord(7, sched::kSiteFunctionWord);
        sched::DayMapFor(doc, sched::CameraOwnerKey(0)).SetAt(8, all);

        // A supervisor, and an operator with the lobby and camera 2 only.
        boss = AddUser("boss", "Big Boss", {"Program Button"}, {}, {}, {});
        // Camera 9 has no site anywhere in the fixture. It is the stale right that the users
        // report must take away at level 2, while camera 2 must stay.
        oper = AddUser("oper", "Oper Ator", {}, {"2", "9"}, {"1"}, {"Lobby"});
        for (const uint16_t number : {1, 2}) {
            auto* monitor = Make<CMonitorSite>(CMonitorSite::kTypeTag, 1, number, "", "");
            doc.m_MonitorScreen.AddTail(monitor);
        }
    }

    // The plan is keyed by the same name that sites carry in m_String2, which is how a site's map
    // is matched to its plan. The picture name plays no part in the key.
    CPlan* AddPlan(const std::string& name, const std::string& picture) {
        auto* plan = new CPlan();
        plan->m_Byte = CPlan::kTypeTag;
        plan->m_String1 = picture;
        plan->m_String2 = name;
        doc.m_Plans.SetAt(name, plan);
        return plan;
    }

    // Users are keyed by full name, though the report's events name them by login: "Big Boss" is
    // the key and "boss" appears in the events. Each right is stored with its key as its value,
    // and the tests ask only whether the key is present.
    CUserSetup* AddUser(const std::string& login, const std::string& fullName, const Lines& rights,
                        const Lines& cameras, const Lines& monitors, const Lines& maps) {
        auto* user = new CUserSetup(CPoint(0, 0), login, 2, 3, fullName, "pw", "", 0, 0,
                                    CUserSetup::kTypeTag);
        for (const std::string& right : rights) {
            user->m_Rights.SetAt(right, right);
        }
        for (const std::string& camera : cameras) {
            user->m_Cameras.SetAt(camera, camera);
        }
        for (const std::string& monitor : monitors) {
            user->m_Monitors.SetAt(monitor, monitor);
        }
        for (const std::string& map : maps) {
            user->m_Maps.SetAt(map, map);
        }
        doc.m_Users.SetAt(fullName, user);
        return user;
    }

    // Runs one report with a context made afresh for the call. Level 0 only reports, level 1 adds
    // marks, and level 2 also changes the document and logs events. A kind the report does not
    // know comes back as "(none)", which keeps it distinct from an empty report.
    std::string Write(int kind, int level = 0) {
        SystemReport::Context context{
            .doc = doc, .cameraCount = 64, .alarmCount = 64, .level = level};
        // Point 12, the alarm of the status site, is the only one with a nonzero state. The others
        // answer zero, which is a known state and not a missing one.
        context.alarmState = [](int point) -> std::optional<uint32_t> {
            return point == 12 ? 0x80000u : 0u;
        };
        context.addEvent = [this](const std::string& text) { events.push_back(text); };
        context.mapArea = [](const std::string&) -> std::optional<SystemReport::Area> {
            return SystemReport::Area{640, 480};
        };
        // The page position goes in here and is copied back after the call, so successive calls
        // walk through the site schedule pages. Without the copy back, each call would print the
        // first page again.
        context.sitePage = sitePage;
        std::optional<std::string> text = SystemReport::Write(kind, context);
        sitePage = context.sitePage;
        return text.value_or("(none)");
    }

    // Declared before doc so that it is destroyed after it; the document's three file paths point
    // into this folder.
    ScopedTempDir folder;
    CLocatorDoc doc;
    CPlan* lobby = nullptr;
    CPlan* yard = nullptr;
    CFixedCmraSite* gate = nullptr;
    CAlarmSite* lost = nullptr;
    CUserSetup* boss = nullptr;
    CUserSetup* oper = nullptr;
    Lines events;
    int sitePage = SystemReport::kFirstSitePage;
};

TEST_F(Report, EveryKindMatchesItsGoldenText) {
    // The order is that of the report's kind numbers, since the loop index serves as both kind and
    // position in this table.
    const char* const kNames[] = {"alarms",          "sites", "ptz",
                                  "group-schedules", "users", "site-schedules"};
    for (int kind = 0; kind < 6; ++kind) {
        SCOPED_TRACE(kNames[kind]);
        const std::string text = Write(kind);
        const std::string golden = std::string(MOR_REPORT_GOLDEN_DIR) + "/" + kNames[kind] + ".txt";
        // The actual text is saved before the comparison, so after a mismatch it can be compared
        // with the golden file or take its place. Binary mode keeps the line breaks unchanged.
        std::ofstream(std::string(MOR_TEST_OUTPUT_DIR) + "/" + kNames[kind] + ".txt",
                      std::ios::binary)
            << text;
        EXPECT_EQ(LinesOf(text), LinesOf(ReadText(golden)));
    }
    EXPECT_EQ(Write(6), "(none)");
    // Level 0 repairs nothing.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(Report, RowsOfNote) {
    struct Case {
        const char* name;
        int kind;
        std::string line;
    };
    const Case cases[] = {
        {"the HelixDome sentence", SystemReport::PtzReceivers,
         "001  Parking        HelixDome Camera. Call Camera To See Actual Setup"},
        {"an alarm without a camera, 160 as ---- and F159", SystemReport::Alarms,
         "0000  ---  " + std::string(15, ' ') +
             "Lobby         TYP1  DIG   N/C  --    1    2    3  ---- F159 "},
        {"macro 515 as M3", SystemReport::Alarms,
         "0005  002  Hall           Gone          TRAN  RS2   --   INF   1    1    1  M3   F0   "},
        {"the access point", SystemReport::Alarms,
         "0009  007  Gate Reader    Yard          ACSS  DIG   N/O  --    -    -    -  ---- ----"},
        {"status site 300 beyond 64 cameras", SystemReport::Alarms,
         "0012  300  (Auxiliary #)                STAT  DIG   N/C  --    -    -    -  ---- ----"},
        {"906 as 08:05, 1331 as 12:30", SystemReport::GroupSchedules,
         "SUNDAY     08:05 Arm  12:30 Sht  ---------  ---------  ---------  ---------  "},
        {"three holiday dates and seven -----", SystemReport::GroupSchedules,
         "HOLIDAY 1  1/6   1/21  4/1   ----- ----- ----- ----- ----- ----- ----- "},
        {"a site schedule of macro 3", SystemReport::SiteSchedules,
         "MONDAY     M3         -------  -------  00:00    -------  -------  -------  "},
        {"a site schedule of function 7", SystemReport::SiteSchedules,
         "ALL DAYS   F7         -------  -------  -------  -------  -------  -------  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Write(c.kind);
        EXPECT_TRUE(HasLine(text, c.line)) << text;
    }
}

TEST_F(Report, LevelOneMarksAndLevelTwoErases) {
    struct Case {
        const char* name;
        int kind;
        int level;
        std::string line;
    };
    const Case cases[] = {
        {"a camera on another map's list: ERROR", SystemReport::Sites, 1,
         "3    Gate           Lobby        ERRORFixed"},
        {"an alarm on a deleted map: ERROR", SystemReport::Alarms, 1,
         "0005  002  Hall           Gone     ERRORTRAN  RS2   --   INF   1    1    1  M3   F0   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(HasLine(Write(c.kind, c.level), c.line));
    }
    // Marking is read-only: the level 1 reports name both faults but must leave the document
    // unmodified. This has to be checked before the level 2 calls below.
    EXPECT_FALSE(doc.IsModified());

    // Level 2: the rows are written from the sites, which then leave every list.
    EXPECT_TRUE(
        HasLine(Write(SystemReport::Sites, 2), "3    Gate           Lobby       ERASEDFixed"));
    // The mark is right-aligned, so ERASED takes one more column to the left than ERROR. The row
    // can still name Hall because camera 2 was sound and outlived the level 2 sites report just
    // before.
    EXPECT_TRUE(
        HasLine(Write(SystemReport::Alarms, 2),
                "0005  002  Hall           Gone    ERASEDTRAN  RS2   --   INF   1    1    1  "
                "M3   F0   "));
    EXPECT_TRUE(doc.IsModified());
    // Looked up by number and not through gate or lost, since those pointers are not to be relied
    // on once the sites are erased.
    EXPECT_EQ(doc.m_Cameras.Get(3), nullptr);
    EXPECT_EQ(doc.m_AlarmSites.Get(5), nullptr);
    // The yard began with four sites: helix, gate, reader and status. Only gate goes.
    EXPECT_EQ(yard->m_SiteList.GetCount(), 3);
    // Saved and read back whole.
    doc.m_nSaveMode = CLocatorDoc::SaveAll;
    ASSERT_TRUE(doc.OnSaveDocument(doc.m_strDataFile));
    CLocatorDoc again;
    again.m_strUserFile = doc.m_strUserFile;
    again.m_str3rdFile = doc.m_str3rdFile;
    ASSERT_TRUE(again.OnOpenDocument(doc.m_strDataFile));
    // Four cameras less gate and two alarms less the lost one. Reading the files into a second
    // document shows that the erasures were saved and left no dangling entry on a plan.
    EXPECT_EQ(again.m_Cameras.GetCount(), 3);
    EXPECT_EQ(again.m_AlarmSites.GetCount(), 1);
    const auto* reread = dynamic_cast<const CPlan*>(again.m_Plans.Get("Yard"));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->m_SiteList.GetCount(), 3);
}

TEST_F(Report, UsersAtLevelTwoGrantTheSupervisorAndRemoveLostCameras) {
    // A camera icon whose camera is gone, and a site off the map's picture.
    auto* ghost =
        Make<CFixedCmraSite>(CFixedCmraSite::kTypeTag, 3, 40, "Lobby", "Ghost", CPoint(700, 20));
    // Ghost is put on the lobby's list but not in m_Cameras, which makes it an icon without a
    // camera. Its x of 700 also exceeds the 640 wide picture, so one site triggers two repairs.
    lobby->m_SiteList.AddTail(ghost);
    oper->m_Cameras.SetAt("40", "40");
    const std::string marked = Write(SystemReport::Users, 1);
    EXPECT_NE(marked.find("040 CMR   D"), std::string::npos);
    EXPECT_TRUE(events.empty());

    Write(SystemReport::Users, 2);
    EXPECT_TRUE(boss->m_Maps.Contains("Lobby"));
    EXPECT_TRUE(boss->m_Maps.Contains("Yard"));
    // Holds as well when the document has no plan named "monitormap"; the right is required only
    // if that plan exists.
    EXPECT_TRUE(boss->m_Maps.Contains("monitormap") || doc.m_Plans.Get("monitormap") == nullptr);
    for (const char* camera : {"0", "1", "2", "3"}) {
        EXPECT_TRUE(boss->m_Cameras.Contains(camera)) << camera;
    }
    // The operator loses the rights of cameras that have no site.
    EXPECT_FALSE(oper->m_Cameras.Contains("9"));
    EXPECT_FALSE(oper->m_Cameras.Contains("40"));
    EXPECT_TRUE(oper->m_Cameras.Contains("2"));
    // Only the address is compared. Ghost must not be dereferenced after the level 2 report has
    // removed it.
    EXPECT_EQ(lobby->m_SiteList.Find(ghost), lobby->m_SiteList.end());
    const Lines expected{"Map Lobby Granted to the User boss", "Site 40 Shifted",
                         "Camera 40 Deleted"};
    // Each event only has to be present; their order and any further events are left open.
    for (const std::string& event : expected) {
        EXPECT_NE(std::find(events.begin(), events.end(), event), events.end()) << event;
    }
    EXPECT_NE(
        std::find(events.begin(), events.end(), "Access to Camera 0 Granted to the User boss"),
        events.end());
    // Camera 9 never had a site, so this event comes from the operator's right alone.
    EXPECT_NE(std::find(events.begin(), events.end(), "Camera 9 Deleted"), events.end());
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(Report, SiteSchedulesPageAndStartAgain) {
    // Enough cameras with schedules to need two pages.
    for (uint16_t camera = 10; camera < 60; ++camera) {
        auto* site = Make<CFixedCmraSite>(CFixedCmraSite::kTypeTag, 3, camera, "Lobby", "C");
        doc.m_Cameras.SetAt(camera, site);
        lobby->m_SiteList.AddTail(site);
        sched::DayMapFor(doc, sched::CameraOwnerKey(camera)).SetAt(1, sched::NewScheduleRecord());
    }
    const std::string head = "\r\nSYSTEM PROGRAMMING INFORMATION\r\n\r\n";
    // Owner keys are 1000 plus the camera number, so 1010 gives "SITE 10 ". The padding to three
    // places also keeps the heading of site 1 from matching that of site 10.
    const auto heading = [](int owner) {
        return mor::Format("============================TIME SCHEDULE SITE %-3u",
                           unsigned(owner - 1000));
    };
    int pages = 0;
    int opening = SystemReport::kFirstSitePage;
    do {
        SCOPED_TRACE(pages);
        const std::string page = Write(SystemReport::SiteSchedules);
        ++pages;
        // Each page opens with the camera that crossed the limit on the one before.
        EXPECT_EQ(page.find(heading(opening)), head.size());
        // Only a page with a successor must exceed the limit; the last page resets sitePage and
        // may have any length.
        if (sitePage != SystemReport::kFirstSitePage) {
            EXPECT_GT(page.size(), SystemReport::kSitePageChars);
            // ... and that camera ends this page too.
            EXPECT_NE(page.find(heading(sitePage)), std::string::npos);
        }
        // Remembers where the next page has to start, so a skipped camera would fail the heading
        // check of the next round.
        opening = sitePage;
    } while (sitePage != SystemReport::kFirstSitePage && pages < 10);
    // The bound of ten ends the loop if the position never returns to the start, and the second
    // check turns that case into a failure.
    EXPECT_GE(pages, 2);
    EXPECT_LT(pages, 10);
    // After the last page: camera 0 again.
    EXPECT_EQ(Write(SystemReport::SiteSchedules).find(heading(1000)), head.size());
}

} // namespace
