#pragma once
// Shared by the document tests: a temporary folder holding the three data files, a document on
// them, scripted prompts that record what the operator is told, and a document filled with
// every kind of object.

#include "console/document/CLocatorDoc.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CAuxiliaryBttn.h"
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
#include "platform/afx/ScriptedPrompts.h"
#include "site/SiteTestSupport.h"
#include "win/ScopedTempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace doctest {

// Bytes from hex text, as a file's contents.
inline std::string Bytes(std::string_view hex) {
    const std::vector<std::byte> bytes = sitetest::Hex(hex);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// File contents as hex text, for readable differences.
inline std::string HexOf(const std::string& bytes) {
    const auto* data = reinterpret_cast<const std::byte*>(bytes.data());
    return sitetest::ToHex(std::vector<std::byte>(data, data + bytes.size()));
}

// A user file without users: the count of m_Users.
inline constexpr const char* kNoUsers = "0000";

// A user file with one user "ann", full name "Ann Lee", granted "Program Button".
inline constexpr const char* kOneUser = "0100"                                 // m_Users: one
                                        "07 416E6E204C6565"                    // key "Ann Lee"
                                        "FFFF 0100 0A00 435573657253657475 70" // "CUserSetup"
                                        "00000000 00000000"                    // x, y
                                        "03 616E6E"                            // m_String1 "ann"
                                        "07 416E6E204C6565"                    // m_String2
                                        "00 00"                                // m_String3, 4
                                        "0000 0000 0000 0000"                  // the four words
                                        "0F"                                   // type tag 15
                                        "0100"                                 // m_Rights: one
                                        "0E 50726F6772616D20427574746F6E"      // "Program Button"
                                        "01 30"                                // value "0"
                                        "0000 0000 0000"; // m_Cameras, m_Monitors, m_Maps

// A non-iconic file with all seven collections empty.
inline constexpr const char* kEmptyNonIconic = "0000"  // m_Keypads
                                               "0000"  // m_Schedules
                                               "0000"  // m_ScheduleGroups
                                               "0000"  // m_CameraTitles
                                               "0000"  // m_Responses
                                               "0000"  // m_FunctionNames
                                               "0000"; // m_Macros

// A non-iconic file with one macro "M1".
inline constexpr const char* kOneMacro = "0000 0000 0000 0000 0000 0000" // six empty
                                         "0100 02 4D31";                 // m_Macros: "M1"

using sitetest::kLobbyFile;

// A users file written by hand, its owner's alone as the console leaves it (one open to others
// is narrowed with a warning when read).
inline void KeepToOwner(const std::string& file) {
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace);
}

// Points `doc` at the three files in `dir` and writes them: the lobby as the iconic file, the
// user and non-iconic files as given, each left missing when null.
inline void WriteLobbyFiles(CLocatorDoc& doc, const ScopedTempDir& dir, const char* users,
                            const char* nonIconic) {
    doc.m_strUserFile = (dir / "kor.1st").string();
    doc.m_strDataFile = (dir / "kor.2nd").string();
    doc.m_str3rdFile = (dir / "kor.3rd").string();
    if (users != nullptr) {
        WriteBytes(doc.m_strUserFile, Bytes(users));
        KeepToOwner(doc.m_strUserFile);
    }
    WriteBytes(doc.m_strDataFile, Bytes(kLobbyFile));
    if (nonIconic != nullptr) {
        WriteBytes(doc.m_str3rdFile, Bytes(nonIconic));
    }
}

// A document on three files in a temporary folder, with the prompts scripted.
class DocTest : public ::testing::Test {
protected:
    DocTest() {
        m_doc.m_strUserFile = Path(DataFileKind::Users);
        m_doc.m_strDataFile = Path(DataFileKind::Iconic);
        m_doc.m_str3rdFile = Path(DataFileKind::NonIconic);
    }

    std::string Path(DataFileKind kind) const {
        switch (kind) {
        case DataFileKind::Users:
            return (m_dir / "kor.1st").string();
        case DataFileKind::Iconic:
            return (m_dir / "kor.2nd").string();
        case DataFileKind::NonIconic:
            return (m_dir / "kor.3rd").string();
        case DataFileKind::None:
            break;
        }
        return {};
    }
    void Write(DataFileKind kind, std::string_view hex) {
        WriteBytes(Path(kind), Bytes(hex));
        if (kind == DataFileKind::Users) {
            KeepToOwner(Path(kind));
        }
    }
    std::string Read(DataFileKind kind) const { return ReadBytes(Path(kind)); }
    bool Exists(DataFileKind kind) const { return std::filesystem::exists(Path(kind)); }

    // Writes the three files and opens the document on them.
    BOOL OpenFiles(std::string_view users, std::string_view iconic, std::string_view nonIconic) {
        Write(DataFileKind::Users, users);
        Write(DataFileKind::Iconic, iconic);
        Write(DataFileKind::NonIconic, nonIconic);
        return m_doc.OnOpenDocument(Path(DataFileKind::Iconic));
    }

    BOOL Save(int mode, DataFileKind pathKind) {
        m_doc.m_nSaveMode = mode;
        return m_doc.OnSaveDocument(Path(pathKind));
    }

    ScopedTempDir m_dir;
    mor::afx::ScriptedPrompts m_prompts;
    CLocatorDoc m_doc;
};

inline // The sites of a map's list in order, each as "<type tag>:<number>".
    std::vector<std::string>
    ListOf(const CLocatorDoc& doc, const std::string& map) {
    std::vector<std::string> sites;
    const auto* plan = dynamic_cast<const CPlan*>(doc.m_Plans.Get(map));
    if (plan == nullptr) {
        return sites;
    }
    for (const CObject* object : plan->m_SiteList) {
        const auto* site = dynamic_cast<const CSite*>(object);
        sites.push_back(std::to_string(site->m_Byte) + ":" + std::to_string(site->m_Word2));
    }
    return sites;
}

// Fills a document with one or more objects of every kind, sharing sites as the console does:
// alarm sites, cameras and auxiliary sites lie in a map's list and in their document map.
// Camera 3 and dome 4 are linked to recorder 3 at inputs 1 and 2.
inline void FillEveryKind(CLocatorDoc& doc) {
    auto* lobby = new CPlan(CPoint(0, 0), "lobby.bmp", 1, 0, "Lobby", "", "", 0, 0, 13);
    doc.m_Plans.SetAt("Lobby", lobby);
    auto* monitorPlan =
        new CMonitorPlan(CPoint(0, 0), "monitors.bmp", 0, 0, "monitormap", "", "", 0, 0, 0);
    doc.m_Plans.SetAt("monitormap", monitorPlan);
    auto* yard = new CPlan(CPoint(5, 5), "yard.bmp", 0, 0, "Yard", "", "", 1, 2, 13);
    doc.m_Plans.SetAt("Yard", yard);

    auto* alarm = new CAlarmSite(CPoint(30, 40), "Alarm", 49, 5, "Lobby", "", "", 0, 0, 14);
    alarm->SetWord(7, 3);
    doc.m_AlarmSites.SetAt(5, alarm);
    lobby->m_SiteList.AddTail(alarm);
    doc.m_OffMapAlarms.SetAt(9, new CAlarmSite(CPoint(0, 0), "Alarm", 49, 9, "", "", "", 0, 0, 14));

    auto* recorder =
        new CVorn(CPoint(60, 60), "Vorn", 79, 3, "Lobby", "10.0.0.7", "Front", 0, 0, 2);
    lobby->m_SiteList.AddTail(recorder);
    auto* camera = new CFixedCmraSite(CPoint(70, 20), "Fixed Camera", 32, 3, "Lobby", "Door",
                                      "DOOR CAM", 0, 0, 5);
    camera->m_nRecorder = 3;
    camera->m_nRecorderInput = 1;
    doc.m_Cameras.SetAt(3, camera);
    lobby->m_SiteList.AddTail(camera);
    auto* dome =
        new CPTZCmraSite(CPoint(90, 20), "PTZ Camera", 38, 4, "Yard", "Dome", "YARD", 0, 0, 9);
    dome->m_nRecorder = 3;
    dome->m_nRecorderInput = 2;
    dome->SetWord(1, 0);
    dome->SetWord(2, 1);
    dome->m_WordArray.Add(1001);
    dome->m_Buttons.SetAt(0, new CAuxiliaryBttn(CPoint(0, 0), "Wiper", 0, 1, "", "", "", 17, 0, 6));
    doc.m_Cameras.SetAt(4, dome);
    yard->m_SiteList.AddTail(dome);

    auto* aux = new CAuxSite(CPoint(110, 30), "Auxiliary", 60, 7, "Lobby", "", "", 0, 0, 12);
    aux->SetWord(0x0105, 1);
    aux->SetWord(5, 2);
    aux->m_Buttons.SetAt(2, new CAuxiliaryBttn(CPoint(0, 0), "Open", 0, 3, "", "", "", 2, 0, 6));
    doc.m_AuxSites.SetAt(7, aux);
    lobby->m_SiteList.AddTail(aux);

    lobby->m_SiteList.AddTail(
        new CMapIcon(CPoint(200, 10), "Map Link", 91, 0, "Lobby", "Yard", "", 0, 0, 3));
    lobby->m_SiteList.AddTail(
        new CPresetIcon(CPoint(210, 10), "Gate\tPreset", 80, 4, "Lobby", "", "", 6, 0, 4));
    lobby->m_SiteList.AddTail(
        new CMonitorSite(CPoint(220, 10), "Main\tMonitor", 95, 1, "", "", "", 0, 0, 1));
    lobby->m_SiteList.AddTail(new CSite(CPoint(230, 10), "", 75, 0, "", "", "", 0, 0, 17));

    doc.m_MonitorScreen.AddTail(
        new CMonitorSite(CPoint(10, 10), "Wall\tMonitor", 102, 1, "", "", "", 0, 0, 1));
    auto* mux = new CUnivMux(CPoint(40, 10), "Quad\tMonitor", 104, 2, "", "", "", 0, 13, 1);
    mux->m_MenuItems.Add(new CSite(CPoint(0, 0), "Quad", 0, 1));
    mux->m_MenuItems.Add(new CSite(CPoint(0, 0), "Full", 0, 2));
    doc.m_MonitorScreen.AddTail(mux);

    auto* switcher = new CSwitcher(CPoint(0, 0), "Switcher", 0, 0, "", "", "", 0, 0, 16);
    switcher->m_Map1.SetAt("1", "Camera 1");
    doc.m_Switchers.SetAt(0, switcher);

    auto* ann = new CUserSetup(CPoint(0, 0), "ann", 0, 0, "Ann Lee", "", "", 0, 0, 15);
    ann->m_Rights.SetAt("Program Button", "0");
    ann->m_Cameras.SetAt("3", "3");
    ann->m_Maps.SetAt("Lobby", "Lobby");
    doc.m_Users.SetAt("Ann Lee", ann);
    auto* bob = new CUserSetup(CPoint(0, 0), "bob", 0, 0, "Bob Roe", "", "", 0, 0, 15);
    bob->m_Monitors.SetAt("1", "1");
    doc.m_Users.SetAt("Bob Roe", bob);

    auto* keypad = new CKeypad(CPoint(0, 0), "Keypad", 0, 1, "", "", "", 0, 0, 10);
    keypad->m_Map1.SetAt("a", "b");
    doc.m_Keypads.SetAt(1, keypad);
    auto* setup = new CInitSetup(CPoint(0, 0), "Setup", 1, 2, "", "", "", 40, 0, 8);
    setup->SetWord(15, 0);
    doc.m_Keypads.SetAt(64, setup);

    auto* groupSchedules = new CMapWordToOb;
    auto* weekday = new CTimeofDaySchedule(CPoint(0, 0), "", 0, 1, "", "", "", 0, 0, 7);
    weekday->SetWord(800, 0);
    groupSchedules->SetAt(1, weekday);
    groupSchedules->SetAt(10304, new CTimeofDaySchedule(CPoint(0, 0), "", 0, 0, "", "", "", 0, 0,
                                                        7)); // holiday 1 on 3 April
    doc.m_Schedules.SetAt(0, groupSchedules);
    auto* cameraSchedules = new CMapWordToOb;
    cameraSchedules->SetAt(2, new CTimeofDaySchedule(CPoint(0, 0), "", 0, 2, "", "", "", 0, 0, 7));
    doc.m_Schedules.SetAt(1003, cameraSchedules);

    auto* group = new CMapStringToString;
    group->SetAt("-1", "Perimeter");
    group->SetAt("5", "5");
    doc.m_ScheduleGroups.SetAt(0, group);

    doc.m_CameraTitles.SetAt("12", "BACK DOOR");
    doc.m_Responses.Add("Call the police");
    doc.m_Responses.Add("Check the door");
    doc.m_FunctionNames.Add("Lights");
    doc.m_Macros.Add("001#05~");

    lobby->m_SiteList.RebuildRecorders();
    yard->m_SiteList.RebuildRecorders();
    doc.RebuildPlanArrays();
    doc.RelinkCameras();
}

// A document filled with every kind of object, saved whole and read back from its files.
class FilledDocTest : public DocTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_doc.OnNewDocument());
        FillEveryKind(m_doc);
        ASSERT_TRUE(Save(CLocatorDoc::SaveAll, DataFileKind::Iconic));
        ASSERT_TRUE(m_doc.OnOpenDocument(Path(DataFileKind::Iconic)));
    }

    // The files as saved, read into a fresh document.
    void Reload(CLocatorDoc& doc) {
        doc.m_strUserFile = Path(DataFileKind::Users);
        doc.m_str3rdFile = Path(DataFileKind::NonIconic);
        ASSERT_TRUE(doc.OnOpenDocument(Path(DataFileKind::Iconic)));
    }
};

} // namespace doctest
