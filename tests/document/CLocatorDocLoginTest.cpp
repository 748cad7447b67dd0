// The login's side of the document: the re-read for the user, the trim of a restricted user
// and the saves made during it, the user found again after the re-read, the start map, the
// sites the document makes, the removal of orphans, the event list and the user's files.

#include "document/CLocatorDocTest.h"

#include "console/document/UserFolders.h"
#include "console/services/LogFile.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/win/Clock.h"

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

using namespace doctest;

namespace {

// The expected lists in the tests are compared in order, so they rely on the order m_Plans
// iterates in: capitals before small letters, which puts "monitormap" behind "Lobby" and "Yard".
std::vector<std::string> MapNames(const CLocatorDoc& doc) {
    std::vector<std::string> names;
    for (const auto& entry : doc.m_Plans) {
        names.push_back(entry.first);
    }
    return names;
}

std::vector<uint16_t> CameraNumbers(const CLocatorDoc& doc) {
    std::vector<uint16_t> numbers;
    for (const auto& entry : doc.m_Cameras) {
        numbers.push_back(entry.first);
    }
    return numbers;
}

// The monitor screen's sites, as "<icon code>:<number>".
std::vector<std::string> ScreenOf(const CLocatorDoc& doc) {
    std::vector<std::string> sites;
    for (const CObject* object : doc.m_MonitorScreen) {
        // Each object on the monitor screen must be a CSite. The cast is not checked, so an object
        // of another class would be read through a null pointer here.
        const auto* site = dynamic_cast<const CSite*>(object);
        sites.push_back(std::to_string(site->m_Word1) + ":" + std::to_string(site->m_Word2));
    }
    return sites;
}

// The site of every kind on three files, with two more users: "cy" sees the lobby only and
// no camera or monitor; "dan" has no full name. An alarm site 6 lies on the yard.
class LoginDocTest : public DocTest {
protected:
    // Builds the document in memory, saves it and reads it back, so each test starts from objects
    // that went through the files. Users are filed under their full name, while the login name
    // goes into m_String1. The yard alarm is one object held in two places, the table of alarm
    // sites by number and the site list of its map. A site filed in the table alone would count as
    // an orphan and be dropped at the login.
    void SetUp() override {
        ASSERT_TRUE(m_doc.OnNewDocument());
        FillEveryKind(m_doc);
        auto* cy = new CUserSetup(CPoint(0, 0), "cy", 1, 1, "Cy Doe", "", "", 0, 0, 15);
        cy->m_Maps.SetAt("Lobby", "Lobby");
        m_doc.m_Users.SetAt("Cy Doe", cy);
        auto* dan = new CUserSetup(CPoint(0, 0), "dan", 1, 1, "", "", "", 0, 0, 15);
        dan->m_Maps.SetAt("Lobby", "Lobby");
        dan->m_Rights.SetAt("Program Button", "17");
        m_doc.m_Users.SetAt("", dan);
        auto* yardAlarm = new CAlarmSite(CPoint(5, 5), "Alarm", 50, 6, "Yard", "", "", 0, 0, 14);
        m_doc.m_AlarmSites.SetAt(6, yardAlarm);
        dynamic_cast<CPlan*>(m_doc.m_Plans.Get("Yard"))->m_SiteList.AddTail(yardAlarm);
        ASSERT_TRUE(Save(CLocatorDoc::SaveAll, DataFileKind::Iconic));
        ASSERT_TRUE(m_doc.OnOpenDocument(Path(DataFileKind::Iconic)));
        // Taken before any login has trimmed the document, so these bytes hold every map, camera
        // and monitor. Tests compare them with the file after a save to prove that nothing was
        // lost or moved.
        m_original = Read(DataFileKind::Iconic);
    }

    // As the login box leaves it: the name typed and its record, then the re-read.
    bool LogIn(const std::string& name, bool firstLogin = false) {
        m_doc.m_strUserName = name;
        // The record must be found before the re-read, because OpenUserDataFiles refuses to run
        // without a current user. Unless firstLogin is true the re-read replaces the document's
        // objects, so a test has to fetch its sites and maps again after this call.
        m_doc.m_pCurrentUser = m_doc.FindUser(name);
        return m_doc.OpenUserDataFiles(firstLogin);
    }

    // A document of the files as the administrator sees them.
    void ReadAsAdministrator(CLocatorDoc& doc) {
        // The user file and the third file are set first, since OnOpenDocument is given the iconic
        // path alone. Passing true for the first login then keeps what was just read instead of
        // reading it twice. The login of "ann" withholds nothing but does drop orphans, so a
        // document read this way does not show them.
        doc.m_strUserFile = Path(DataFileKind::Users);
        doc.m_strDataFile = Path(DataFileKind::Iconic);
        doc.m_str3rdFile = Path(DataFileKind::NonIconic);
        ASSERT_TRUE(doc.OnOpenDocument(Path(DataFileKind::Iconic)));
        doc.m_strUserName = "ann";
        doc.m_pCurrentUser = doc.FindUser("ann");
        ASSERT_TRUE(doc.OpenUserDataFiles(true));
    }

    std::string m_original;
};

// The entries of ListOf read as tag and number: "14:5" is alarm 5, "2:3" recorder 3 and "12:7"
// auxiliary site 7. The fixture gave "cy" the lobby alone, so "monitormap" in his list of maps was
// added by the login itself.
TEST_F(LoginDocTest, ARestrictedUserSeesOnlyHisMapsCamerasAndMonitors) {
    ASSERT_TRUE(LogIn("cy"));
    EXPECT_EQ(MapNames(m_doc), (std::vector<std::string>{"Lobby", "monitormap"}));
    EXPECT_TRUE(m_doc.m_Cameras.IsEmpty());
    // Camera 3 and monitor 1 are gone from the lobby; the alarm, the recorder, the auxiliary
    // site, the navigation link, the preset and the plain icon stay.
    EXPECT_EQ(ListOf(m_doc, "Lobby"),
              (std::vector<std::string>{"14:5", "2:3", "12:7", "3:0", "4:4", "17:0"}));
    EXPECT_EQ(ScreenOf(m_doc), (std::vector<std::string>{"102:1"}));
    // The recorder keeps its place for the cameras the user may call.
    ASSERT_EQ(m_doc.m_Recorders.size(), 1u);
    EXPECT_TRUE(m_doc.m_pCurrentUser->m_Maps.Contains("monitormap"));
    // What the login took out of view is held by the document rather than dropped. The saves in
    // the following tests depend on it.
    EXPECT_TRUE(m_doc.HasWithheldSites());
    EXPECT_TRUE(m_prompts.Texts().empty());
}

// Equal bytes ask for more than equal contents. The file keeps the order of each list and refers
// back to objects by their index, so the save has to put every withheld map, camera and monitor
// back at its old place before writing. Afterwards it has to withhold them again, which the checks
// of the maps, the cameras and the six lobby sites confirm.
TEST_F(LoginDocTest, ASaveDuringARestrictedLoginWritesEverythingItCouldNotSee) {
    ASSERT_TRUE(LogIn("cy"));
    ASSERT_TRUE(Save(CLocatorDoc::SaveIconic, DataFileKind::Iconic));
    // Nothing was changed: the very bytes of before.
    EXPECT_EQ(HexOf(Read(DataFileKind::Iconic)), HexOf(m_original));
    // And the user still sees what he saw.
    EXPECT_EQ(MapNames(m_doc), (std::vector<std::string>{"Lobby", "monitormap"}));
    EXPECT_TRUE(m_doc.m_Cameras.IsEmpty());
    EXPECT_EQ(ListOf(m_doc, "Lobby").size(), 6u);

    // A save of everything ("Save All") too.
    ASSERT_TRUE(Save(CLocatorDoc::SaveAll, DataFileKind::Iconic));
    EXPECT_EQ(HexOf(Read(DataFileKind::Iconic)), HexOf(m_original));
}

TEST_F(LoginDocTest, ChangesOfARestrictedUserAreSavedBesideWhatHeCouldNotSee) {
    CLocatorDoc before;
    ReadAsAdministrator(before);
    const std::vector<std::string> lobbyBefore = ListOf(before, "Lobby");

    // A new map gives nullptr even when it was made, just as a refused one does in the next test.
    // A caller learns the outcome from m_Plans, not from the returned pointer.
    ASSERT_TRUE(LogIn("cy"));
    // The user makes a map and moves the alarm of the lobby.
    EXPECT_EQ(m_doc.CreateSiteObject(CPoint(0, 0), "garage.bmp", 13, 0, 0, "Garage", "", 0),
              nullptr);
    // The alarm is moved through its field, with no call that tells the document. The save must
    // therefore take visible sites from the live objects, and only the withheld ones from what was
    // set aside at the login.
    dynamic_cast<CSite*>(m_doc.m_AlarmSites.Get(5))->m_Location = CPoint(300, 200);
    ASSERT_TRUE(Save(CLocatorDoc::SaveIconic, DataFileKind::Iconic));

    CLocatorDoc after;
    ReadAsAdministrator(after);
    EXPECT_EQ(MapNames(after), (std::vector<std::string>{"Garage", "Lobby", "Yard", "monitormap"}));
    EXPECT_EQ(CameraNumbers(after), (std::vector<uint16_t>{3, 4}));
    EXPECT_EQ(ListOf(after, "Lobby"), lobbyBefore) << "each site back at its place";
    EXPECT_EQ(ListOf(after, "Yard"), ListOf(before, "Yard"));
    EXPECT_EQ(ScreenOf(after), ScreenOf(before));
    EXPECT_EQ(dynamic_cast<CSite*>(after.m_AlarmSites.Get(5))->m_Location, CPoint(300, 200));
    // The dome on the hidden map is still linked to the recorder on the lobby.
    auto* dome = dynamic_cast<CBaseCameraSite*>(after.m_Cameras.Get(4));
    // An unlinked camera is written with marker 0 and recorder number -1 and would come back
    // without a recorder. A pointer here shows that the dome, though withheld, was written with
    // its link to a recorder on a map the user does see.
    ASSERT_NE(dome, nullptr);
    EXPECT_NE(dome->m_pRecorder, nullptr);
}

// The user's m_Plans has no "Yard", so a look there would find the name free. The check has to
// cover the withheld maps too: both maps would be filed under one key when the save brings the
// hidden one back. The refusal leaves nothing behind, and the save that follows writes the
// original bytes.
TEST_F(LoginDocTest, ANewMapCannotTakeTheNameOfAMapTheUserCannotSee) {
    ASSERT_TRUE(LogIn("cy"));
    EXPECT_EQ(m_doc.CreateSiteObject(CPoint(0, 0), "other.bmp", 13, 0, 0, "Yard", "", 0), nullptr);
    EXPECT_EQ(m_doc.m_Plans.Get("Yard"), nullptr);
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{"Map Yard exists already."}));
    ASSERT_TRUE(Save(CLocatorDoc::SaveIconic, DataFileKind::Iconic));
    EXPECT_EQ(HexOf(Read(DataFileKind::Iconic)), HexOf(m_original));
}

// Filing a camera directly in m_Cameras passes no check, so the clash with the withheld dome, also
// number 4, comes to light when the save brings the two together. The save must then fail before
// the file is touched, name the camera in its message and restore the trimmed view, in which the
// new camera 4 is the only one.
TEST_F(LoginDocTest, ASaveThatWouldReplaceAHiddenCameraIsRefused) {
    ASSERT_TRUE(LogIn("cy"));
    // A camera filed under the number of the dome the user cannot see.
    m_doc.m_Cameras.SetAt(
        4, new CFixedCmraSite(CPoint(1, 1), "Fixed Camera", 32, 4, "Lobby", "", "", 0, 0, 5));
    EXPECT_FALSE(Save(CLocatorDoc::SaveIconic, DataFileKind::Iconic));
    EXPECT_EQ(HexOf(Read(DataFileKind::Iconic)), HexOf(m_original));
    ASSERT_EQ(m_prompts.Texts().size(), 1u);
    EXPECT_NE(m_prompts.Texts()[0].find("camera 4"), std::string::npos) << m_prompts.Texts()[0];
    // The document is as it was before the save.
    EXPECT_EQ(CameraNumbers(m_doc), (std::vector<uint16_t>{4}));
    EXPECT_EQ(MapNames(m_doc), (std::vector<std::string>{"Lobby", "monitormap"}));
}

TEST_F(LoginDocTest, AHiddenSiteDeletedMeanwhileIsNeitherWrittenNorDeletedTwice) {
    ASSERT_TRUE(LogIn("cy"));
    // An alarm dialog deletes alarm 6, which lies on the yard the user cannot see.
    CObject* alarm = m_doc.m_AlarmSites.Get(6);
    ASSERT_NE(alarm, nullptr);
    // RemoveKey drops the entry without deleting the object, so the caller deletes it. Taking the
    // key out first means the table never holds a deleted alarm.
    m_doc.m_AlarmSites.RemoveKey(6);
    delete alarm;
    ASSERT_TRUE(Save(CLocatorDoc::SaveIconic, DataFileKind::Iconic));

    CLocatorDoc after;
    ReadAsAdministrator(after);
    EXPECT_EQ(after.m_AlarmSites.Get(6), nullptr);
    // Only the dome is left on the yard: "9:4" is tag 9, number 4.
    EXPECT_EQ(ListOf(after, "Yard"), (std::vector<std::string>{"9:4"}));
    // Clearing the document (and its end) deletes each object once.
    m_doc.DeleteContents();
}

TEST_F(LoginDocTest, TheNextLoginReadsWhatTheRestrictedLoginSaved) {
    ASSERT_TRUE(LogIn("cy"));
    ASSERT_TRUE(Save(CLocatorDoc::SaveIconic, DataFileKind::Iconic));
    // A second login in the same session reads the files again. It must find all the maps and both
    // cameras there, and must let go of what was withheld from "cy", or a later save would bring
    // those sites in a second time.
    ASSERT_TRUE(LogIn("ann"));
    EXPECT_EQ(MapNames(m_doc), (std::vector<std::string>{"Lobby", "Yard", "monitormap"}));
    EXPECT_EQ(CameraNumbers(m_doc), (std::vector<uint16_t>{3, 4}));
    EXPECT_FALSE(m_doc.HasWithheldSites());
}

TEST_F(LoginDocTest, TheFirstLoginKeepsTheDocumentReadAtStart) {
    CObject* lobby = m_doc.m_Plans.Get("Lobby");
    ASSERT_TRUE(LogIn("cy", true));
    // The same object as before the login shows that no re-read took place. The trim for the user
    // is still made on that document, as the list of maps shows.
    EXPECT_EQ(m_doc.m_Plans.Get("Lobby"), lobby);
    EXPECT_EQ(MapNames(m_doc), (std::vector<std::string>{"Lobby", "monitormap"}));
}

// The record found at the login box does not outlive the re-read, so OpenUserDataFiles has to look
// the user up again in the new records. Each case changes the user file between the two. The last
// one shows that a matching full name is not enough: the record under "Bob Roe" now carries the
// login "rob", so "bob" is not let in on it.
TEST_F(LoginDocTest, TheUserIsFoundAgainAfterTheReRead) {
    struct Case {
        const char* name;
        const char* login;
        std::function<void(CLocatorDoc&)> change; // of the user file, between box and re-read
        bool found;
    };
    const Case cases[] = {
        {"by full name", "bob", nullptr, true},
        {"without a full name, by login name", "dan", nullptr, true},
        {"gone from the file", "dan",
         [](CLocatorDoc& doc) {
             // The record is deleted by hand because RemoveKey only drops the entry.
             delete doc.m_Users.Get("");
             doc.m_Users.RemoveKey("");
         },
         false},
        {"the full name now belongs to another login", "bob",
         [](CLocatorDoc& doc) {
             dynamic_cast<CSite*>(doc.m_Users.Get("Bob Roe"))->m_String1 = "rob";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_doc.OnOpenDocument(Path(DataFileKind::Iconic)));
        m_doc.m_strUserName = c.login;
        m_doc.m_pCurrentUser = m_doc.FindUser(c.login);
        // The user must be known before the file is changed, so that a later failure can only come
        // from the change.
        ASSERT_NE(m_doc.m_pCurrentUser, nullptr);
        const std::string users = Read(DataFileKind::Users);
        // The change is made through a second document, leaving m_doc with its earlier reading as
        // a console would be if the file changed under it. The save mode limits the write to the
        // user file, which is why restoring that one file is enough at the end of the case.
        if (c.change) {
            CLocatorDoc other;
            ReadAsAdministrator(other);
            c.change(other);
            other.m_nSaveMode = CLocatorDoc::SaveUsersOnly;
            ASSERT_TRUE(other.OnSaveDocument(Path(DataFileKind::Iconic)));
        }
        // The prompts add up over all cases, so each case counts from here: no new message when
        // the user is found, exactly one when he is not.
        const size_t messages = m_prompts.Texts().size();
        EXPECT_EQ(m_doc.OpenUserDataFiles(false), c.found);
        if (c.found) {
            ASSERT_NE(m_doc.m_pCurrentUser, nullptr);
            EXPECT_EQ(m_doc.m_pCurrentUser->m_String1, c.login);
            EXPECT_EQ(m_prompts.Texts().size(), messages);
        } else {
            EXPECT_EQ(m_doc.m_pCurrentUser, nullptr);
            ASSERT_EQ(m_prompts.Texts().size(), messages + 1);
            EXPECT_EQ(m_prompts.Texts().back(),
                      "No Such User Exists, Error 11, in LocatDoc line 3140");
        }
        // Puts the user file back for the next case, which opens the document from disk again.
        WriteBytes(Path(DataFileKind::Users), users);
    }
}

// Without a current user the call fails before it reads anything: the message appears, and the
// lobby is still the same object.
TEST_F(LoginDocTest, NoUserNoReRead) {
    m_doc.m_pCurrentUser = nullptr;
    CObject* lobby = m_doc.m_Plans.Get("Lobby");
    EXPECT_FALSE(m_doc.OpenUserDataFiles(false));
    EXPECT_EQ(m_prompts.Texts(),
              (std::vector<std::string>{"No User Exists, Error 13, in LocatDoc line 3123"}));
    EXPECT_EQ(m_doc.m_Plans.Get("Lobby"), lobby);
}

// What makes an orphan is being on no map's list, whatever map name the site carries. Alarm 8
// names a map that exists but is not on its list, so it goes, and the auxiliary site that has it
// as its contact does not save it. Auxiliary site 9 names the wrong map but is on the yard's list,
// so it stays.
TEST_F(LoginDocTest, AUserWithProgramButtonSeesEverythingButOrphans) {
    // Alarm 8 names the lobby, where no alarm 8 lies; camera 12 names a map that does not
    // exist; auxiliary site 9 lies on the yard's list although it names the lobby.
    m_doc.m_AlarmSites.SetAt(
        8, new CAlarmSite(CPoint(0, 0), "Alarm", 49, 8, "Lobby", "", "", 0, 0, 14));
    m_doc.m_Cameras.SetAt(
        12, new CFixedCmraSite(CPoint(0, 0), "Fixed Camera", 32, 12, "Attic", "", "", 0, 0, 5));
    auto* aux = new CAuxSite(CPoint(0, 0), "Auxiliary", 60, 9, "Lobby", "", "", 0, 0, 12);
    aux->SetWord(9, 2); // contact of alarm 8
    m_doc.m_AuxSites.SetAt(9, aux);
    dynamic_cast<CPlan*>(m_doc.m_Plans.Get("Yard"))->m_SiteList.AddTail(aux);
    ASSERT_TRUE(Save(CLocatorDoc::SaveAll, DataFileKind::Iconic));

    ASSERT_TRUE(LogIn("ann"));
    EXPECT_EQ(m_doc.m_AlarmSites.Get(8), nullptr);
    EXPECT_EQ(CameraNumbers(m_doc), (std::vector<uint16_t>{3, 4}));
    EXPECT_NE(m_doc.m_AuxSites.Get(9), nullptr) << "a map shows it";
    EXPECT_EQ(MapNames(m_doc), (std::vector<std::string>{"Lobby", "Yard", "monitormap"}));
    // Dropping the orphans changes the document, so it is marked modified although the user has
    // done nothing yet.
    EXPECT_TRUE(m_doc.IsModified());
}

// SetCurrentMap(nullptr) chooses the map itself. A map with a nonzero m_Word1 is the overview and
// is taken first; failing that, the first map that is not remote. Both 2 and 0x0102 in m_Word4
// count as remote here. When no map qualifies, the current map and the current list are both null.
TEST_F(LoginDocTest, TheStartMap) {
    struct Case {
        const char* name;
        std::function<void(CLocatorDoc&)> change;
        const char* chosen; // null: none
    };
    const auto plan = [](CLocatorDoc& doc, const char* name) {
        return dynamic_cast<CPlan*>(doc.m_Plans.Get(name));
    };
    const Case cases[] = {
        {"the overview map", nullptr, "Lobby"},
        {"without an overview, the first other map",
         [&](CLocatorDoc& doc) { plan(doc, "Lobby")->m_Word1 = 0; }, "Lobby"},
        {"a remote map is skipped",
         [&](CLocatorDoc& doc) {
             plan(doc, "Lobby")->m_Word1 = 0;
             plan(doc, "Lobby")->m_Word4 = 0x0102;
             plan(doc, "Yard")->m_Word4 = 0;
         },
         "Yard"},
        {"no map qualifies",
         [&](CLocatorDoc& doc) {
             plan(doc, "Lobby")->m_Word1 = 0;
             plan(doc, "Lobby")->m_Word4 = 2;
             plan(doc, "Yard")->m_Word4 = 2;
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened afresh for each case, because the changes are made to the plans in memory and
        // would otherwise carry over.
        ASSERT_TRUE(m_doc.OnOpenDocument(Path(DataFileKind::Iconic)));
        if (c.change) {
            c.change(m_doc);
        }
        m_doc.SetCurrentMap(nullptr);
        if (c.chosen == nullptr) {
            EXPECT_EQ(m_doc.m_pCurrentMap, nullptr);
            EXPECT_EQ(m_doc.m_pCurrentList, nullptr);
            continue;
        }
        ASSERT_NE(m_doc.m_pCurrentMap, nullptr);
        EXPECT_EQ(m_doc.m_pCurrentMap->m_String2, c.chosen);
        EXPECT_EQ(m_doc.m_pCurrentMap->m_Word2, 1);
        EXPECT_EQ(m_doc.m_pCurrentList, &m_doc.m_pCurrentMap->m_SiteList);
    }
    // A map given: its list is drawn, the current map is the caller's.
    m_doc.m_pCurrentMap = nullptr;
    // Given a map, SetCurrentMap sets m_pCurrentList alone. A caller that wants the current map to
    // agree has to set m_pCurrentMap itself, as the test of the sites the document makes does.
    m_doc.SetCurrentMap(plan(m_doc, "Yard"));
    EXPECT_EQ(m_doc.m_pCurrentList, &plan(m_doc, "Yard")->m_SiteList);
    EXPECT_EQ(m_doc.m_pCurrentMap, nullptr);
    // The alarms on the lobby: alarm 5, and the contact of auxiliary site 7 (alarm 5 + 1 in
    // its third word, so alarm 4).
    m_doc.SetCurrentMap(plan(m_doc, "Lobby"));
    // The alarms come in the order of the lobby's list, where alarm 5 lies before auxiliary site
    // 7. The site's third word holds 5, and a contact is stored as the alarm plus one, so it
    // yields alarm 4.
    EXPECT_EQ(m_doc.CurrentMapAlarms(), (std::vector<uint16_t>{5, 4}));
    m_doc.DeleteContents();
    // With the document cleared there is no map left to choose from, and the choice must end with
    // null rather than a deleted plan.
    m_doc.SetCurrentMap(nullptr);
    EXPECT_EQ(m_doc.m_pCurrentMap, nullptr);
}

TEST_F(LoginDocTest, MapAlarmsOutsideTheAlarmTableAreLeftOut) {
    // The lobby holds alarm 5 and auxiliary site 7 with its contact in the third word.
    auto* alarm = dynamic_cast<CAlarmSite*>(m_doc.m_AlarmSites.Get(5));
    auto* aux = dynamic_cast<CAuxSite*>(m_doc.m_AuxSites.Get(7));
    ASSERT_NE(alarm, nullptr);
    ASSERT_NE(aux, nullptr);
    struct Case {
        uint16_t alarmNumber;
        uint16_t contact;
        std::vector<uint16_t> alarms;
    };
    // Valid alarms run from 0 to 511, and a contact is one higher than its alarm. Contact 512
    // means alarm 511 and is kept, while 513 means 512 and is left out. Contact 0 means none and
    // must not be turned into an alarm by subtracting one. An alarm reached both directly and
    // through a contact is listed twice, as in {511, 511}.
    const Case cases[] = {
        {511, 512, {511, 511}}, // the last point, both ways
        {512, 513, {}},         // one past the table
        {4000, 0, {}},          // a map alarm may be numbered up to 4000
        {65535, 65535, {}},     {0, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alarmNumber << " " << c.contact);
        // The number is changed in the site alone, and its key in m_AlarmSites stays 5. The result
        // must therefore come from the sites on the map's list, not from the table's keys.
        alarm->m_Word2 = c.alarmNumber;
        aux->SetWord(c.contact, 2);
        // The map is set again after each change, so the check holds whether the alarms are
        // gathered here or when they are asked for.
        m_doc.SetCurrentMap(dynamic_cast<CPlan*>(m_doc.m_Plans.Get("Lobby")));
        EXPECT_EQ(m_doc.CurrentMapAlarms(), c.alarms);
    }
}

TEST_F(LoginDocTest, TheCaptionOfTheSelectedSite) {
    auto* aux = dynamic_cast<CAuxSite*>(m_doc.m_AuxSites.Get(7));
    auto* camera = dynamic_cast<CBaseCameraSite*>(m_doc.m_Cameras.Get(3));
    struct Case {
        const char* name;
        CAuxSite* aux;
        CBaseCameraSite* camera;
        const char* caption;
    };
    // An auxiliary site comes first in the caption, and a camera selected with it is added by
    // number without its name. The two blanks before "Cam." and the one at the end are part of the
    // expected text.
    const Case cases[] = {
        {"nothing selected", nullptr, nullptr, "No Current Site"},
        {"a camera", nullptr, camera, "Camera 3 Fixed Camera"},
        {"an auxiliary site", aux, nullptr, "Site 7 Auxiliary"},
        {"an auxiliary site and a camera", aux, camera, "Site 7 Auxiliary/  Cam. 3 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.m_pCurrentAuxSite = c.aux;
        m_doc.m_pLiveCamera = c.camera;
        EXPECT_EQ(m_doc.GetCurrentSiteCaption(), c.caption);
    }
}

TEST_F(LoginDocTest, TheSitesTheDocumentMakes) {
    // Both steps are needed: the first makes the yard the current map, the second makes its site
    // list the one that new sites are appended to.
    m_doc.m_pCurrentMap = dynamic_cast<CPlan*>(m_doc.m_Plans.Get("Yard"));
    m_doc.SetCurrentMap(m_doc.m_pCurrentMap);
    struct Case {
        const char* name;
        int kind;
        uint16_t code;
        const char* string1;
        uint8_t tag;
        uint16_t number;
        uint16_t word3;
        uint16_t word4;
    };
    // Every case passes the same name, number 4, target "Lobby" and last value 13, and the row
    // shows what each kind keeps of them. The last value goes into the fourth word for code 104
    // and into the third word for a preset, while a monitor with code 96 drops it. A map link and
    // a plain icon drop the number as well, and a plain icon also drops the name.
    const Case cases[] = {
        {"a monitor", 1, 96, "Hall\tMonitor", 1, 4, 0, 0},
        {"a multiplexer", 1, 104, "Hall\tMonitor", 1, 4, 0, 13},
        {"a map link", 3, 85, "Hall", 3, 0, 0, 0},
        {"a preset icon", 4, 73, "Hall\tPreset", 4, 4, 13, 0},
        {"a plain icon", 17, 75, "", 17, 0, 0, 0},
    };
    // A running count: each case adds one site to the yard, and the last check of the test uses
    // the total to show that the refused recorder added none.
    size_t listed = ListOf(m_doc, "Yard").size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSite* site =
            m_doc.CreateSiteObject(CPoint(40, 50), "Hall", c.kind, c.code, 4, "Yard", "Lobby", 13);
        ASSERT_NE(site, nullptr);
        EXPECT_EQ(site->m_String1, c.string1);
        EXPECT_EQ(site->m_Byte, c.tag);
        EXPECT_EQ(site->m_Word1, c.code);
        EXPECT_EQ(site->m_Word2, c.number);
        EXPECT_EQ(site->m_Word3, c.word3);
        EXPECT_EQ(site->m_Word4, c.word4);
        EXPECT_EQ(site->m_Location, CPoint(40, 50));
        EXPECT_EQ(m_doc.m_pCurrentList->GetTail(), site);
        // The flag is clear although a site was just added, because the call has already saved the
        // document. The reading below, by a document with no login and so no trim, proves that the
        // site reached the file.
        EXPECT_FALSE(m_doc.IsModified());
        // Saved at once.
        CLocatorDoc saved;
        saved.m_strUserFile = Path(DataFileKind::Users);
        saved.m_str3rdFile = Path(DataFileKind::NonIconic);
        ASSERT_TRUE(saved.OnOpenDocument(Path(DataFileKind::Iconic)));
        EXPECT_EQ(ListOf(saved, "Yard").size(), ++listed);
    }
    const CMapIcon* link = nullptr;
    // The yard had no map link before this test, so the one found is the one made above. Its
    // second string is the map it lies on and its third the map it leads to.
    for (CObject* object : dynamic_cast<CPlan*>(m_doc.m_Plans.Get("Yard"))->m_SiteList) {
        if (auto* icon = dynamic_cast<CMapIcon*>(object)) {
            link = icon;
        }
    }
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->m_String2, "Yard");
    EXPECT_EQ(link->m_String3, "Lobby");

    // A map without a picture takes the built-in one of its screen.
    mor::afx::DisplayInfo display;
    display.screenWidth = 800;
    display.screenHeight = 600;
    mor::afx::ScopedDisplayInfo screen(display);
    // For a map the icon code argument becomes m_Word1, so the 1 passed here makes "Garden" an
    // overview map. m_Word3 tells whether the built-in picture is used: 1 for "Garden", which is
    // given no picture, and 0 for "Pond", which brings its own.
    EXPECT_EQ(m_doc.CreateSiteObject(CPoint(0, 0), "", 13, 1, 0, "Garden", "", 0), nullptr);
    auto* garden = dynamic_cast<CPlan*>(m_doc.m_Plans.Get("Garden"));
    ASSERT_NE(garden, nullptr);
    EXPECT_EQ(garden->m_Word1, 1);
    EXPECT_EQ(garden->m_Word3, 1);
    EXPECT_EQ(garden->m_String2, "Garden");
    EXPECT_TRUE(garden->m_SiteList.IsEmpty());
    EXPECT_EQ(m_doc.CreateSiteObject(CPoint(0, 0), "pond.bmp", 13, 0, 0, "Pond", "", 0), nullptr);
    EXPECT_EQ(dynamic_cast<CPlan*>(m_doc.m_Plans.Get("Pond"))->m_Word3, 0);
    EXPECT_EQ(m_doc.CreateSiteObject(CPoint(0, 0), "x", 2, 79, 1, "Yard", "", 0), nullptr)
        << "recorders are made by their dialog";
    EXPECT_EQ(ListOf(m_doc, "Yard").size(), listed);
}

TEST(EventList, KeepsTheNewestLines) {
    CLocatorDoc doc;
    for (int i = 1; i <= 1002; ++i) {
        doc.AddToEventList("line " + std::to_string(i));
    }
    ASSERT_EQ(doc.m_EventList.size(), 1001u);
    EXPECT_EQ(doc.m_EventList.front(), "line 2");
    EXPECT_EQ(doc.m_EventList.back(), "line 1002");
}

// The user's files under a drive root, with the clock at 14:05:09 on 18 April 2003.
class UserFilesTest : public ::testing::Test {
protected:
    UserFilesTest() {
        ::setenv("MOR_DRIVE_ROOT", (m_dir / "drives").c_str(), 1);
        m_doc.m_strUserLogFolder = "c:\\site\\users";
        LogFile::SetPath(m_dir / "logfile.txt");
    }
    // The environment variable and the log file's path belong to the whole process, not to the
    // fixture, so they are reset here for the tests that run later.
    ~UserFilesTest() override {
        ::unsetenv("MOR_DRIVE_ROOT");
        LogFile::SetPath({});
    }

    std::filesystem::path Native(const std::string& relative) const {
        return m_dir / "drives" / "c" / "site" / relative;
    }

    // The order of these members matters. The scoped clock refers to the fake one and so comes
    // after it, and the document is destroyed before the folder its files lie in.
    ScopedTempDir m_dir;
    mor::win::FakeClock m_clock{mor::win::MakeLocalTime(2003, 4, 18, 14, 5, 9)};
    mor::win::ScopedClock m_scoped{m_clock};
    CLocatorDoc m_doc;
    mor::afx::ScriptedPrompts m_prompts;
};

TEST_F(UserFilesTest, EachLoginGetsAFileInTheUsersOwnFolder) {
    struct Case {
        const char* name;
        std::string user;
        std::string folder;
    };
    // The file name is built from the clock as month, day, hour and minute, a dot, then seconds:
    // 14:05:09 on 18 April gives 04181405.09. A short name becomes the folder in small letters. A
    // long name, or one with path steps in it, gets the name that FolderNameOf makes, so it cannot
    // lead out of the users' folder.
    const Case cases[] = {
        {"a short name", "Oper", "oper"},
        {"a long name", "Operators", UserFolders::FolderNameOf("Operators")},
        {"a name that climbs", "..\\..\\x", UserFolders::FolderNameOf("..\\..\\x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.m_strUserName = c.user;
        m_doc.OpenUserLogFile();
        EXPECT_EQ(m_doc.m_strActivityLogPath, "c:\\site\\users\\" + c.folder + "\\04181405.09");
        EXPECT_TRUE(std::filesystem::is_regular_file(Native("users/" + c.folder + "/04181405.09")));
    }
    // Nothing anywhere else.
    size_t below = 0;
    // Walks everything below the drive root. Apart from the three parent folders, each entry must
    // lie under c/site/users, so a folder made elsewhere by the climbing name would fail here or
    // upset the count.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir / "drives")) {
        const std::string relative =
            std::filesystem::relative(entry.path(), m_dir / "drives").string();
        if (relative == "c" || relative == "c/site" || relative == "c/site/users") {
            continue;
        }
        ++below;
        EXPECT_EQ(relative.rfind("c/site/users/", 0), 0u) << relative;
    }
    EXPECT_EQ(below, 3u + 3u) << "three folders and three files";
}

// The fake clock stands still, so both openings arrive at the same file name. The second must
// append, or "first" would be lost.
TEST_F(UserFilesTest, AFileOfTheSameSecondIsWrittenOnNotReplaced) {
    m_doc.m_strUserName = "oper";
    m_doc.OpenUserLogFile();
    m_doc.AppendToActivityLog("first");
    m_doc.OpenUserLogFile();
    m_doc.AppendToActivityLog("second");
    EXPECT_EQ(ReadBytes(Native("users/oper/04181405.09").string()), "first\nsecond\n");
}

TEST_F(UserFilesTest, ActivityLogsAndTheirFoldersAreTheirOwnersAlone) {
    namespace fs = std::filesystem;
    // With a mask of 022 a plain create would give 0644 and 0755. Finding 0600 and 0700 below
    // therefore proves that the modes are set on purpose. The mask holds for the whole process and
    // is put back before the checks.
    const mode_t umaskBefore = ::umask(022);
    // An earlier build's log of the same second, open to others, in a folder open to others.
    fs::create_directories(Native("users/bob"));
    fs::permissions(Native("users/bob"), fs::perms(0755));
    std::ofstream(Native("users/bob/04181405.09")) << "earlier\n";
    fs::permissions(Native("users/bob/04181405.09"), fs::perms(0644));
    for (const char* user : {"ann", "bob"}) {
        m_doc.m_strUserName = user;
        m_doc.OpenUserLogFile();
        m_doc.AppendToActivityLog(std::string("Login Failed No Such Name Registered ") + user);
    }
    ::umask(umaskBefore);

    const auto mode = [](const fs::path& path) {
        return static_cast<unsigned>(fs::status(path).permissions() & fs::perms::all);
    };
    EXPECT_EQ(mode(Native("users/ann/04181405.09")), 0600u);
    EXPECT_EQ(mode(Native("users/ann")), 0700u);
    // What was there is written on as it was.
    EXPECT_EQ(ReadBytes(Native("users/bob/04181405.09").string()),
              "earlier\nLogin Failed No Such Name Registered bob\n");
    EXPECT_EQ(mode(Native("users/bob/04181405.09")), 0644u);
    EXPECT_EQ(mode(Native("users/bob")), 0755u);
}

TEST_F(UserFilesTest, AFileThatCannotBeMadeLeavesNoFileOpen) {
    m_doc.m_strUserName = "ann";
    m_doc.OpenUserLogFile();
    ASSERT_FALSE(m_doc.m_strActivityLogPath.empty());
    // A file where the next user's folder would go.
    std::filesystem::create_directories(Native("users"));
    // A plain file in the folder's place makes creating the folder fail for any account, which
    // taking away permissions would not do for root.
    std::ofstream(Native("users/bob")) << "in the way";
    m_doc.m_strUserName = "bob";
    m_doc.OpenUserLogFile();
    EXPECT_TRUE(m_doc.m_strActivityLogPath.empty()) << "never the file of the user before";
    EXPECT_TRUE(m_doc.m_ActivityLogFile.empty());
    // Told, on the screen and in the log file whether or not the long log is on.
    ASSERT_EQ(m_prompts.Texts().size(), 1u);
    EXPECT_EQ(m_prompts.Texts()[0].rfind("Cannot Write The Activity Log\n", 0), 0u);
    EXPECT_NE(ReadBytes((m_dir / "logfile.txt").string()).find("Activity log not written"),
              std::string::npos);
}

// Nothing here opens the activity log explicitly: the "Log In" line passed to WriteUserLogLine
// does it, and fails. From then on every line of the login must turn up in the log file instead,
// including "Serial Link OK", which was in the event list before the login.
TEST_F(UserFilesTest, ALoginWithoutItsFileKeepsEveryLineInTheLogFile) {
    ASSERT_FALSE(LogFile::LongLogOn());
    // A file where the user's folder would go.
    std::filesystem::create_directories(Native("users"));
    std::ofstream(Native("users/oper")) << "in the way";
    m_doc.m_strUserName = "oper";
    const std::vector<std::string> lines = {
        "04/18/03  14:01:00   \tSerial Link OK",
        "04/18/03  14:05:09   \tLog In\toper",
        "04/18/03  14:06:00   \tALARM 20 On\tPanic button, control room desk.",
        "04/18/03  14:07:00   \tMemo\tDoor checked",
        "04/18/03  14:08:00   \tLog Out\t",
    };
    m_doc.AddToEventList(lines[0]);
    m_doc.AddToEventList(lines[1]);
    m_doc.WriteUserLogLine(lines[1]);
    m_doc.AppendToActivityLog(lines[2]);
    m_doc.WriteUserLogLine(lines[3]);
    m_doc.WriteUserLogLine(lines[4]);
    m_doc.AppendToActivityLog("after the logout");

    const std::string logged = ReadBytes((m_dir / "logfile.txt").string());
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const size_t at = logged.find(line);
        ASSERT_NE(at, std::string::npos) << logged;
        EXPECT_EQ(logged.find(line, at + 1), std::string::npos) << "once";
        // For a line at the very start of the file no newline is found, and npos + 1 wraps to 0,
        // so the search begins at the first character.
        const size_t lineStart = logged.rfind('\n', at);
        EXPECT_NE(logged.find("Activity log not written", lineStart + 1), std::string::npos);
    }
    EXPECT_EQ(logged.find("after the logout"), std::string::npos) << "nobody's line";
    ASSERT_EQ(m_prompts.Texts().size(), 1u) << "told once for the login";
    EXPECT_EQ(m_prompts.Texts()[0].rfind("Cannot Write The Activity Log\n", 0), 0u);
}

TEST_F(UserFilesTest, TheOperatorIsToldAgainOnceAWriteHasSucceeded) {
    m_doc.m_strUserName = "oper";
    m_doc.OpenUserLogFile();
    const std::filesystem::path file = m_doc.m_ActivityLogFile;
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    // A folder in the file's place: no write gets through, whoever runs the console.
    const auto blocked = [&](bool on) {
        // Clears the place in both directions, so after blocked(false) no file is left and the
        // next append has to make a new one. That is why the file then holds "got through" alone.
        std::filesystem::remove_all(file);
        if (on) {
            std::filesystem::create_directory(file);
        }
    };
    // The message is shown at the first failure and held back until a write succeeds: "lost one"
    // shows it, "lost two" does not, "got through" resets it, and "lost three" shows it again,
    // which makes two. The log file gets every lost line, shown or not, and none that reached its
    // own file.
    blocked(true);
    m_doc.AppendToActivityLog("lost one");
    m_doc.AppendToActivityLog("lost two");
    EXPECT_EQ(m_prompts.Texts().size(), 1u) << "once for the failures in a row";
    blocked(false);
    m_doc.AppendToActivityLog("got through");
    EXPECT_EQ(ReadBytes(file.string()), "got through\n");
    EXPECT_EQ(m_prompts.Texts().size(), 1u);
    blocked(true);
    m_doc.AppendToActivityLog("lost three");
    EXPECT_EQ(m_prompts.Texts().size(), 2u) << "told again after the write that succeeded";

    const std::string logged = ReadBytes((m_dir / "logfile.txt").string());
    for (const char* line : {"lost one", "lost two", "lost three"}) {
        EXPECT_NE(logged.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(logged.find("got through"), std::string::npos);
}

// A "Log In" line opens the file and first writes the events collected before it. The login of
// "old" is left out, and the user's own line appears once although it is in the event list and is
// passed in as well.
TEST_F(UserFilesTest, LogInAndLogOutLines) {
    m_doc.m_strUserName = "oper";
    m_doc.AddToEventList("04/18/03  14:01:00   \tSerial Link OK");
    m_doc.AddToEventList("04/18/03  14:02:00   \tLog In\told");
    m_doc.AddToEventList("04/18/03  14:05:09   \tLog In\toper");
    m_doc.WriteUserLogLine("04/18/03  14:05:09   \tLog In\toper");
    // An ordinary line ends at its first line break, so "second line" is not written and the
    // carriage return before the break stays. A memo keeps all its lines, as the next call shows.
    m_doc.WriteUserLogLine("04/18/03  14:06:00   \tALARM 5 Shunted\tDoor\r\nsecond line");
    m_doc.WriteUserLogLine("04/18/03  14:07:00   \tMemo\tline one\nline two");
    // Copied now because the logout clears the path, and the event list with it, once its own line
    // has been written.
    const std::string path = m_doc.m_strActivityLogPath;
    m_doc.WriteUserLogLine("04/18/03  14:08:00   \tLog Out\t");
    EXPECT_TRUE(m_doc.m_strActivityLogPath.empty());
    EXPECT_TRUE(m_doc.m_EventList.empty());
    EXPECT_EQ(path, "c:\\site\\users\\oper\\04181405.09");
    EXPECT_EQ(ReadBytes(Native("users/oper/04181405.09").string()),
              "04/18/03  14:01:00   \tSerial Link OK\n"
              "04/18/03  14:05:09   \tLog In\toper\n"
              "04/18/03  14:06:00   \tALARM 5 Shunted\tDoor\r\n"
              "04/18/03  14:07:00   \tMemo\tline one\nline two\n"
              "04/18/03  14:08:00   \tLog Out\t\n");
    // After the logout nothing is written anywhere.
    m_doc.AppendToActivityLog("late");
    EXPECT_EQ(ReadBytes(Native("users/oper/04181405.09").string()).find("late"), std::string::npos);
}

TEST_F(UserFilesTest, CaptureFileNames) {
    struct Case {
        const char* name;
        const char* user;
        std::tm when;
        const char* path; // below the site's folder
    };
    // The path is capture, the user's folder, the month, then day, hour, minute and second in two
    // digits each: 14:07:09 on 5 March gives 03/05140709.tga. The time is the one passed in, not
    // the fake clock's, and the year is not part of the path.
    const Case cases[] = {
        {"the example", "ann", mor::win::MakeLocalTime(2003, 3, 5, 14, 7, 9),
         "capture/ann/03/05140709.tga"},
        {"end of year", "ann", mor::win::MakeLocalTime(2003, 12, 31, 23, 59, 59),
         "capture/ann/12/31235959.tga"},
        {"start of year", "ann", mor::win::MakeLocalTime(2004, 1, 1, 0, 0, 0),
         "capture/ann/01/01000000.tga"},
        {"a user in capitals", "Bob", mor::win::MakeLocalTime(2003, 10, 9, 8, 7, 6),
         "capture/bob/10/09080706.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.m_strUserName = c.user;
        // The login has to be opened for each user first, because the still's folder follows from
        // it. After a logout the result is an empty path.
        m_doc.OpenUserLogFile();
        EXPECT_EQ(m_doc.MakeCaptureFile(c.when), Native(c.path));
    }
    // MakeCaptureFile also creates the month folder, so the caller can write the still straight
    // away.
    EXPECT_TRUE(std::filesystem::is_directory(Native("capture/ann/12")));
    EXPECT_TRUE(std::filesystem::is_directory(Native("capture/bob/10")));
    // A long name captures into its own folder, as it logs.
    m_doc.m_strUserName = "Administrator";
    m_doc.OpenUserLogFile();
    EXPECT_EQ(m_doc.MakeCaptureFile(mor::win::MakeLocalTime(2003, 3, 5, 14, 7, 9)),
              Native("capture/" + UserFolders::FolderNameOf("Administrator") + "/03/05140709.tga"));
    // Nobody logged in: no file.
    m_doc.WriteUserLogLine("Log Out\t");
    EXPECT_EQ(m_doc.MakeCaptureFile(mor::win::MakeLocalTime(2003, 3, 5, 14, 7, 9)),
              std::filesystem::path());
}

// The users' folder of an earlier build, named "sécu" in 1252, and its UTF-8 twin made beside it
// while a login runs: the login's stills go beside the users' folder its activity log lies
// in, in a capture folder of any case found there, never into the twin.
TEST_F(UserFilesTest, AStillGoesBesideTheUsersFolderOfItsLogin) {
    namespace fs = std::filesystem;
    // The literal is split after \xE9 because a hex escape takes in every hex digit that follows,
    // and the "c" of "cu" would be read as part of it. The twin's name is split for the same
    // reason.
    const fs::path earlier = m_dir / "drives" / "c" /
                             "s\xE9"
                             "cu";
    const fs::path twin = m_dir / "drives" / "c" /
                          "s\xC3\xA9"
                          "cu";
    fs::create_directories(earlier / "users" / "ann");
    fs::create_directories(earlier / "Capture");
    m_doc.m_strUserLogFolder = "c:\\s\xE9"
                               "cu\\users";
    m_doc.m_strUserName = "ann";
    m_doc.OpenUserLogFile();
    ASSERT_EQ(m_doc.m_ActivityLogFile, earlier / "users" / "ann" / "04181405.09");
    // The twin is made only after the log file was opened. From here on, looking up the folder by
    // its name again could find either one, so the still's place has to come from the folder the
    // login is already using.
    fs::create_directories(twin / "users" / "ann");
    fs::create_directories(twin / "capture");
    const std::tm when = mor::win::MakeLocalTime(2003, 4, 18, 14, 7, 9);
    EXPECT_EQ(m_doc.MakeCaptureFile(when), earlier / "Capture" / "ann" / "04" / "18140709.tga");
    EXPECT_TRUE(fs::is_directory(earlier / "Capture" / "ann" / "04"));
    EXPECT_TRUE(fs::is_empty(twin / "capture"));
}

} // namespace
