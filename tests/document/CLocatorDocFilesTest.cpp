// Reading the three data files: the worked example of an iconic file, side files that are
// missing or damaged, Windows paths, files holding the wrong kind of object (refused), and
// files that file an object twice or hold one that nothing files (repaired).

#include "document/CLocatorDocTest.h"

#include "platform/win/Warning.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace doctest;

namespace {

TEST_F(DocTest, LobbyFileReadsAsOneMap) {
    ASSERT_EQ(Bytes(kLobbyFile).size(), 68u);
    ASSERT_TRUE(OpenFiles(kNoUsers, kLobbyFile, kEmptyNonIconic));

    EXPECT_TRUE(m_prompts.Texts().empty());
    ASSERT_EQ(m_doc.m_Plans.GetCount(), 1);
    auto* lobby = dynamic_cast<CPlan*>(m_doc.m_Plans.Get("Lobby"));
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->m_String1, "lobby.bmp");
    EXPECT_EQ(lobby->m_String2, "Lobby");
    EXPECT_EQ(lobby->m_Word1 | lobby->m_Word2 | lobby->m_Word3 | lobby->m_Word4, 0);
    EXPECT_TRUE(lobby->m_SiteList.IsEmpty());
    ASSERT_EQ(m_doc.m_MapPlans.size(), 1u);
    EXPECT_EQ(m_doc.m_MapPlans[0], lobby);
    EXPECT_TRUE(m_doc.m_Recorders.empty());
    EXPECT_TRUE(m_doc.m_Users.IsEmpty());
    EXPECT_TRUE(m_doc.m_Cameras.IsEmpty());
    EXPECT_TRUE(m_doc.m_Macros.IsEmpty());
    EXPECT_TRUE(m_doc.IsFileWhole(DataFileKind::Users));
    EXPECT_TRUE(m_doc.IsFileWhole(DataFileKind::Iconic));
    EXPECT_TRUE(m_doc.IsFileWhole(DataFileKind::NonIconic));
}

// A side file that cannot be read stops the reading after its message; the open succeeds.
struct SideFileCase {
    const char* name;
    const char* users;     // null: the file is missing
    const char* nonIconic; // null: the file is missing
    DataFileKind named;    // the file the message names
    const char* verb;      // the message up to the path
    const char* after;     // the message after the path
    int users_read;
};

constexpr const char* kCantOpen = "Can't Open File ";
constexpr const char* kCantRead = "Can't Read File ";

const SideFileCase kSideFileCases[] = {
    {"missing user file reads nothing", nullptr, kOneMacro, DataFileKind::Users, kCantOpen,
     ", error 2", 0},
    {"damaged user file reads nothing", "0100 07 416E6E", kOneMacro, DataFileKind::Users, kCantRead,
     ", archive damaged at offset", 0},
    {"missing non-iconic file reads the users only", kOneUser, nullptr, DataFileKind::NonIconic,
     kCantOpen, ", error 2", 1},
    {"damaged non-iconic file reads the users only", kOneUser, "0000 0000 0000 0000 0300 01 41",
     DataFileKind::NonIconic, kCantRead, ", archive damaged at offset", 1},
};

TEST_F(DocTest, SideFileThatCannotBeReadStopsTheReading) {
    for (const SideFileCase& c : kSideFileCases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        mor::afx::ScriptedPrompts prompts;
        CLocatorDoc doc;
        WriteLobbyFiles(doc, dir, c.users, c.nonIconic);

        EXPECT_TRUE(doc.OnOpenDocument(doc.m_strDataFile));

        const std::string path =
            c.named == DataFileKind::Users ? doc.m_strUserFile : doc.m_str3rdFile;
        ASSERT_EQ(prompts.Texts().size(), 1u);
        const std::string text = prompts.Texts()[0];
        EXPECT_EQ(text.rfind(c.verb + path + c.after, 0), 0u) << text;
        EXPECT_EQ(doc.m_Users.GetCount(), c.users_read);
        EXPECT_TRUE(doc.m_Plans.IsEmpty());
        EXPECT_TRUE(doc.m_Macros.IsEmpty());
        EXPECT_EQ(doc.IsFileWhole(DataFileKind::Users), c.users_read == 1);
        EXPECT_FALSE(doc.IsFileWhole(DataFileKind::Iconic));
        EXPECT_FALSE(doc.IsFileWhole(DataFileKind::NonIconic));
    }
}

TEST_F(DocTest, DamagedIconicFileFailsTheOpenAndKeepsNothingOfIt) {
    // The Lobby file cut short inside the map's site list.
    Write(DataFileKind::Users, kOneUser);
    WriteBytes(Path(DataFileKind::Iconic), Bytes(kLobbyFile).substr(0, 59));
    Write(DataFileKind::NonIconic, kOneMacro);

    EXPECT_FALSE(m_doc.OnOpenDocument(Path(DataFileKind::Iconic)));

    ASSERT_EQ(m_prompts.Texts().size(), 1u);
    EXPECT_EQ(m_prompts.Texts()[0].rfind(
                  "Can't Read File " + Path(DataFileKind::Iconic) + ", archive damaged at", 0),
              0u)
        << m_prompts.Texts()[0];
    EXPECT_TRUE(m_doc.m_Plans.IsEmpty());
    EXPECT_TRUE(m_doc.m_MapPlans.empty());
    EXPECT_EQ(m_doc.m_Users.GetCount(), 1);
    EXPECT_EQ(m_doc.m_Macros.GetSize(), 1);
    EXPECT_FALSE(m_doc.IsFileWhole(DataFileKind::Iconic));
    m_doc.DeleteContents(); // nothing of the failed load may be deleted twice
}

TEST_F(DocTest, MissingIconicFileFailsTheOpenBeforeAnythingIsRead) {
    Write(DataFileKind::Users, kOneUser);
    Write(DataFileKind::NonIconic, kOneMacro);

    EXPECT_FALSE(m_doc.OnOpenDocument(Path(DataFileKind::Iconic)));

    EXPECT_EQ(
        m_prompts.Texts(),
        std::vector<std::string>{"Can't Open File " + Path(DataFileKind::Iconic) + ", error 2"});
    EXPECT_TRUE(m_doc.m_Users.IsEmpty());
}

// The profile's Windows paths lie under the drive root.
class DriveRootTest : public DocTest {
protected:
    DriveRootTest() {
        if (const char* old = std::getenv("MOR_DRIVE_ROOT")) {
            m_oldRoot = old;
        }
        ::setenv("MOR_DRIVE_ROOT", m_dir.path().c_str(), 1);
        std::filesystem::create_directories(m_dir / "c" / "korvan32" / "data");
        m_doc.m_strUserFile = "c:\\korvan32\\data\\kor.1st";
        m_doc.m_strDataFile = "c:\\korvan32\\data\\kor.2nd";
        m_doc.m_str3rdFile = "c:\\korvan32\\data\\kor.3rd";
    }
    ~DriveRootTest() override {
        if (m_oldRoot) {
            ::setenv("MOR_DRIVE_ROOT", m_oldRoot->c_str(), 1);
        } else {
            ::unsetenv("MOR_DRIVE_ROOT");
        }
    }
    std::filesystem::path Native(const char* name) const {
        return m_dir / "c" / "korvan32" / "data" / name;
    }

    std::optional<std::string> m_oldRoot;
};

TEST_F(DriveRootTest, MissingUserFileIsNamedByItsWindowsPath) {
    WriteBytes(Native("kor.2nd"), Bytes(kLobbyFile));
    WriteBytes(Native("kor.3rd"), Bytes(kOneMacro));

    EXPECT_TRUE(m_doc.OnOpenDocument(m_doc.m_strDataFile));
    EXPECT_EQ(m_prompts.Texts(),
              std::vector<std::string>{"Can't Open File c:\\korvan32\\data\\kor.1st, error 2"});
    EXPECT_TRUE(m_doc.m_Plans.IsEmpty());

    WriteBytes(Native("kor.1st"), Bytes(kOneUser));
    EXPECT_TRUE(m_doc.OnOpenDocument(m_doc.m_strDataFile));
    EXPECT_EQ(m_prompts.Texts().size(), 1u);
    EXPECT_EQ(m_doc.m_Users.GetCount(), 1);
    EXPECT_EQ(m_doc.m_Plans.GetCount(), 1);
    EXPECT_EQ(m_doc.m_Macros.GetSize(), 1);

    // A save goes back to the same native files.
    m_doc.m_Macros.Add("M2");
    m_doc.m_nSaveMode = CLocatorDoc::SaveAll;
    EXPECT_TRUE(m_doc.OnSaveDocument(m_doc.m_strDataFile));
    EXPECT_EQ(ReadBytes(Native("kor.3rd")), Bytes("0000 0000 0000 0000 0000 0000"
                                                  "0200 02 4D31 02 4D32"));
}

// A save cut short by a crash leaves its temporary file beside the data file: it goes at the
// next load or save of that file. A save that may still be running keeps its file.
TEST_F(DocTest, TemporaryFilesOfSavesCutShortGoAtTheNextLoadOrSave) {
    std::ifstream in("/proc/sys/kernel/pid_max");
    long gone = 0; // no process has this id
    in >> gone;
    ASSERT_GT(gone, 0);
    auto temp = [](const char* file, long pid) {
        return "." + std::string(file) + ".tmp-" + std::to_string(pid) + "-0";
    };
    const std::string ours = temp("kor.2nd", long(::getpid())); // written now: maybe in use
    for (const char* file : {"kor.1st", "kor.2nd", "kor.3rd"}) {
        WriteBytes(m_dir / temp(file, gone), "part of a save");
    }
    WriteBytes(m_dir / ours, "part of a save");

    ASSERT_TRUE(OpenFiles(kOneUser, kLobbyFile, kOneMacro));
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{ours, "kor.1st", "kor.2nd", "kor.3rd"}));

    WriteBytes(m_dir / temp("kor.2nd", gone), "part of a save");
    ASSERT_TRUE(Save(CLocatorDoc::SaveIconic, DataFileKind::Iconic));
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{ours, "kor.1st", "kor.2nd", "kor.3rd"}));
    EXPECT_TRUE(m_prompts.Texts().empty());
}

// Files holding the wrong kind of object, or none where one must be, are refused whole:
// nothing of them is kept, and every object read is freed once.
struct RefusedCase {
    const char* name;
    DataFileKind kind;
    const char* bytes;
    const char* expected; // in the message
};

const RefusedCase kRefusedCases[] = {
    {"a map filed as a camera", DataFileKind::Iconic,
     "0000 0000"                 // no alarm sites
     "0100 01 50"                // m_Plans: one, key "P"
     "FFFF 0100 0500 43506C616E" // class 1 CPlan: map 2
     "00000000 00000000 00 01 50 00 00 0000 0000 0000 0000 0D 0000"
     "0100 0100 0200" // m_Cameras: camera 1 is map 2
     "0000 0000 0000",
     "expected an object of class CBaseCameraSite"},
    {"an empty entry in the alarm map", DataFileKind::Iconic,
     "0100 0500 0000" // m_AlarmSites: alarm 5 is nothing
     "0000 0000 0000 0000 0000 0000",
     "an alarm site, found an empty entry"},
    {"a schedule map holding a camera", DataFileKind::NonIconic,
     "0000"                                         // m_Keypads
     "0100 0000"                                    // m_Schedules: one, owner 0
     "FFFF 0000 0C00 434D6170576F7264546F4F62"      // class 1 CMapWordToOb: map 2
     "0100 0100"                                    //   one entry, key 1
     "FFFF 0200 0E00 43466978656443 6D726153697465" //   class 3 CFixedCmraSite
     "00000000 00000000 00 00 00 00 2000 0300 0000 0000 05"
     "00000000 FFFFFFFF 00000000 0000 0000"
     "0000 0000 0000 0000 0000", // the other five collections
     "schedules in a schedule map, found CFixedCmraSite under key 1"},
    {"a user file cut inside its only record", DataFileKind::Users,
     "0100 07 416E6E204C6565 FFFF 0100 0A00 435573657253657475 70 00000000",
     "archive damaged at offset"},
};

TEST_F(DocTest, FileWithWrongOrMissingObjectsIsRefused) {
    for (const RefusedCase& c : kRefusedCases) {
        SCOPED_TRACE(c.name);
        mor::afx::ScriptedPrompts prompts;
        CLocatorDoc doc;
        doc.m_strUserFile = Path(DataFileKind::Users);
        doc.m_strDataFile = Path(DataFileKind::Iconic);
        doc.m_str3rdFile = Path(DataFileKind::NonIconic);
        Write(DataFileKind::Users, kOneUser);
        Write(DataFileKind::Iconic, kLobbyFile);
        Write(DataFileKind::NonIconic, kOneMacro);
        Write(c.kind, c.bytes);
        const std::string before = Read(c.kind);

        const BOOL opened = doc.OnOpenDocument(doc.m_strDataFile);

        EXPECT_EQ(opened, c.kind == DataFileKind::Iconic ? FALSE : TRUE);
        ASSERT_EQ(prompts.Texts().size(), 1u);
        EXPECT_NE(prompts.Texts()[0].find("Can't Read File " + Path(c.kind)), std::string::npos)
            << prompts.Texts()[0];
        EXPECT_NE(prompts.Texts()[0].find(c.expected), std::string::npos) << prompts.Texts()[0];
        EXPECT_FALSE(doc.IsFileWhole(c.kind));
        EXPECT_TRUE(doc.m_Plans.IsEmpty());
        EXPECT_TRUE(doc.m_Cameras.IsEmpty());
        EXPECT_TRUE(doc.m_Schedules.IsEmpty());
        EXPECT_TRUE(doc.Repairs().empty());
        // Nothing is saved over the refused file.
        doc.m_nSaveMode = CLocatorDoc::SaveAll;
        EXPECT_FALSE(doc.OnSaveDocument(doc.m_strDataFile));
        EXPECT_EQ(Read(c.kind), before);
    }
}

// Files of older consoles that file an object twice, or hold one that nothing files, are read
// whole and repaired: each object is kept once where the file first files it, one held by
// nothing goes under its own number or name when that is free, and each repair is one log
// line. The operator may save the repaired site, which then reads back with nothing to
// repair.
struct RepairCase {
    const char* name;
    DataFileKind kind;
    std::string bytes;
    std::vector<std::string> repairs; // the log lines after "<file> repaired: "
    std::function<void(CLocatorDoc&)> check;
};

// A fixed camera record after its class reference, numbered `number`, unlinked.
std::string CameraRecord(const char* number) {
    return std::string("00000000 00000000 00 00 00 00 2000 ") + number +
           " 0000 0000 05"
           "00000000 FFFFFFFF 00000000 0000 0000";
}

constexpr const char* kCameraClass = "FFFF 0200 0E00 43466978656443 6D726153697465";
// Map "P" after its class reference, up to its list.
constexpr const char* kPlanP = "00000000 00000000 00 01 50 00 00 0000 0000 0000 0000 0D";
constexpr const char* kPlanClass = "FFFF 0100 0500 43506C616E";
constexpr const char* kButtonClass = "FFFF 0100 0E00 43417578696C696172794274746E";
constexpr const char* kButtonRecord = "00000000 00000000 00 00 00 00 0000 0100 0000 0000 06 0000";
constexpr const char* kTenWords = "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
constexpr const char* kUserClass = "FFFF 0100 0A00 435573657253657475 70";

CFixedCmraSite* FixedCamera(CLocatorDoc& doc, uint16_t number) {
    return dynamic_cast<CFixedCmraSite*>(doc.m_Cameras.Get(number));
}

const RepairCase kRepairCases[] = {
    {"a dome's button listed on the monitor screen",
     DataFileKind::Iconic,
     std::string("0000 0000"     // no alarm sites
                 "0100 01 50") + // m_Plans: one, key "P"
         kPlanClass +
         kPlanP +                                  // class 1 CPlan: map 2
         "0100"                                    //   its list: one site
         "FFFF 0200 0C00 4350545A436D726153697465" // class 3 CPTZCmraSite: dome 4
         "00000000 00000000 00 00 00 00"           //   x, y, strings
         "2600 0400 0000 0000 09"                  //   icon 38, number 4, tag 9
         "00000000 FFFFFFFF 00000000"              //   unlinked
         "0000"                                    //   m_WordArray: none
         "0100 0000" +                             //   m_Buttons: one, key 0
         kButtonClass +
         kButtonRecord + kTenWords + //   class 5: button 6; words
         "0100 0400 0400"            // m_Cameras: camera 4 is dome 4
         "0000"                      // m_AuxSites: none
         "0100 0600"                 // m_MonitorScreen: button 6 again
         "0000",                     // m_Switchers: none
     {"dropped monitor-screen entry 0 (a CAuxiliaryBttn): already button 0 of camera 4"},
     [](CLocatorDoc& doc) {
         auto* dome = dynamic_cast<CPTZCmraSite*>(doc.m_Cameras.Get(4));
         ASSERT_NE(dome, nullptr);
         EXPECT_EQ(dome->m_Buttons.GetCount(), 1);
         EXPECT_TRUE(doc.m_MonitorScreen.IsEmpty());
     }},
    {"a button on a map's list and a dome's button too",
     DataFileKind::Iconic,
     std::string("0000 0000 0100 01 50") + kPlanClass + kPlanP + "0200" + // its list: two sites
         kButtonClass + kButtonRecord +                                   //   class 3: button 4
         "FFFF 0200 0C00 4350545A436D726153697465" //   class 5 CPTZCmraSite: dome 6
         "00000000 00000000 00 00 00 00 2600 0400 0000 0000 09"
         "00000000 FFFFFFFF 00000000 0000"
         "0100 0000 0400" + //   m_Buttons: key 0 is button 4 again
         kTenWords +
         "0100 0400 0600" // m_Cameras: camera 4 is dome 6
         "0000 0000 0000",
     {"dropped button 0 of entry 1 of map \"P\" (a CAuxiliaryBttn): already entry 0 of map "
      "\"P\""},
     [](CLocatorDoc& doc) {
         auto* dome = dynamic_cast<CPTZCmraSite*>(doc.m_Cameras.Get(4));
         ASSERT_NE(dome, nullptr);
         EXPECT_TRUE(dome->m_Buttons.IsEmpty());
         auto* plan = dynamic_cast<CPlan*>(doc.m_Plans.Get("P"));
         ASSERT_NE(plan, nullptr);
         EXPECT_EQ(plan->m_SiteList.GetCount(), 2);
     }},
    {"a map listing itself",
     DataFileKind::Iconic,
     std::string("0000 0000 0100 01 50") + kPlanClass + kPlanP +
         "0100 0200" // its list: the map itself
         "0000 0000 0000 0000",
     {"dropped entry 0 of map \"P\" (a CPlan): a map listing itself"},
     [](CLocatorDoc& doc) {
         auto* plan = dynamic_cast<CPlan*>(doc.m_Plans.Get("P"));
         ASSERT_NE(plan, nullptr);
         EXPECT_TRUE(plan->m_SiteList.IsEmpty());
         EXPECT_EQ(doc.m_MapPlans.size(), 1u);
     }},
    {"a map only on another map's list",
     DataFileKind::Iconic,
     std::string("0000 0000 0100 01 50") + kPlanClass + kPlanP +
         "0100 0180"                                               // its list: a new map 3
         "00000000 00000000 00 01 51 00 00 0000 0000 0000 0000 0D" //   named "Q"
         "0000"                                                    //   with an empty list
         "0000 0000 0000 0000",
     {"dropped entry 0 of map \"P\" (a CPlan): a map on a map",
      "kept a CPlan named \"Q\", held by nothing, as map \"Q\""},
     [](CLocatorDoc& doc) {
         EXPECT_EQ(doc.m_Plans.GetCount(), 2);
         EXPECT_NE(doc.m_Plans.Get("Q"), nullptr);
         EXPECT_EQ(doc.m_MapPlans.size(), 2u);
     }},
    {"a camera number used twice",
     DataFileKind::Iconic,
     std::string("0000 0000 0000" // no alarms, no maps
                 "0200"           // m_Cameras: two
                 "0300") +
         kCameraClass + CameraRecord("0300") + // camera 3, class 1: camera 2
         "0300 0180" + CameraRecord("0300") +  // camera 3 again: camera 3 of class 1
         "0000 0000 0000",
     {"dropped the earlier of two entries under camera 3 (a CFixedCmraSite)",
      "dropped a CFixedCmraSite numbered 3, held by nothing"},
     [](CLocatorDoc& doc) {
         EXPECT_EQ(doc.m_Cameras.GetCount(), 1);
         EXPECT_NE(FixedCamera(doc, 3), nullptr);
     }},
    {"an earlier camera under a number given again, with a number of its own free",
     DataFileKind::Iconic,
     std::string("0000 0000 0000 0200 0300") + kCameraClass + CameraRecord("0500") + // numbered 5
         "0300 0180" + CameraRecord("0300") + // under 3 again, numbered 3
         "0000 0000 0000",
     {"dropped the earlier of two entries under camera 3 (a CFixedCmraSite)",
      "kept a CFixedCmraSite numbered 5, held by nothing, as camera 5"},
     [](CLocatorDoc& doc) {
         EXPECT_EQ(doc.m_Cameras.GetCount(), 2);
         ASSERT_NE(FixedCamera(doc, 5), nullptr);
         EXPECT_EQ(FixedCamera(doc, 5)->m_Word2, 5);
         EXPECT_EQ(FixedCamera(doc, 3)->m_Word2, 3);
     }},
    {"a camera filed under two numbers",
     DataFileKind::Iconic,
     std::string("0000 0000 0000 0200 0300") + kCameraClass + CameraRecord("0300") +
         "0500 0200"       // camera 5: camera 2 again
         "0000 0000 0000", // aux sites, monitors, switchers
     {"dropped camera 5 (a CFixedCmraSite): already camera 3"},
     [](CLocatorDoc& doc) {
         EXPECT_EQ(doc.m_Cameras.GetCount(), 1);
         EXPECT_NE(FixedCamera(doc, 3), nullptr);
     }},
    {"an alarm both on a map and off the maps",
     DataFileKind::Iconic,
     "0100 0500"                               // m_AlarmSites: one, alarm 5
     "FFFF 0200 0A00 43416C61726D53697465"     // class 1 CAlarmSite: site 2
     "00000000 00000000 00 00 00 00"           //   x, y, strings
     "3100 0500 0000 0000 0E"                  //   icon 49, alarm 5, tag 14
     "00000000"                                //   m_nOption
     "0000 0000 0000 0000 0000 0000 0000 0000" //   its 16 words
     "0000 0000 0000 0000 0000 0000 0000 0000"
     "0100 0500 0200"            // m_OffMapAlarms: alarm 5 is site 2 again
     "0000 0000 0000 0000 0000", // maps, cameras, aux, monitors, switchers
     {"dropped off-map alarm site 5 (a CAlarmSite): already alarm site 5"},
     [](CLocatorDoc& doc) {
         EXPECT_EQ(doc.m_AlarmSites.GetCount(), 1);
         EXPECT_TRUE(doc.m_OffMapAlarms.IsEmpty());
     }},
    {"a monitor-screen site filed as a camera too",
     DataFileKind::Iconic,
     std::string("0000 0000 0000 0100 0300") + kCameraClass + CameraRecord("0300") +
         "0000"      // m_AuxSites: none
         "0100 0200" // m_MonitorScreen: camera 2 again
         "0000",     // m_Switchers: none
     {"dropped monitor-screen entry 0 (a CFixedCmraSite): already camera 3"},
     [](CLocatorDoc& doc) {
         EXPECT_NE(FixedCamera(doc, 3), nullptr);
         EXPECT_TRUE(doc.m_MonitorScreen.IsEmpty());
     }},
    {"one user under two names",
     DataFileKind::Users,
     std::string("0200"                      // m_Users: two
                 "07 416E6E204C6565") +      // key "Ann Lee"
         kUserClass +                        // class 1 CUserSetup: user 2
         "00000000 00000000"                 //   x, y
         "03 616E6E 07 416E6E204C6565 00 00" //   "ann", "Ann Lee", "", ""
         "0000 0000 0000 0000 0F"            //   words, tag 15
         "0000 0000 0000 0000"               //   its four maps, empty
         "03 426F62 0200",                   // key "Bob": user 2 again
     {"dropped user record \"Bob\" (a CUserSetup): already user record \"Ann Lee\""},
     [](CLocatorDoc& doc) {
         EXPECT_EQ(doc.m_Users.GetCount(), 1);
         EXPECT_NE(doc.m_Users.Get("Ann Lee"), nullptr);
     }},
    {"an earlier user under a name given again",
     DataFileKind::Users,
     std::string("0200 07 416E6E204C6565") + kUserClass + // "Ann Lee": Bob Roe's record
         "00000000 00000000 03 626F62 07 426F6220526F65 00 00 0000 0000 0000 0000 0F"
         "0100 01 31 01 31 0000 0000 0000" // granted right "1"
         "07 416E6E204C6565 0180"          // "Ann Lee" again: Ann Lee's record
         "00000000 00000000 03 616E6E 07 416E6E204C6565 00 00 0000 0000 0000 0000 0F"
         "0000 0000 0000 0000",
     {"dropped the earlier of two entries under user record \"Ann Lee\" (a CUserSetup)",
      "kept a CUserSetup named \"Bob Roe\", held by nothing, as user record \"Bob Roe\""},
     [](CLocatorDoc& doc) {
         EXPECT_EQ(doc.m_Users.GetCount(), 2);
         EXPECT_EQ(dynamic_cast<CUserSetup*>(doc.m_Users.Get("Ann Lee"))->m_String1, "ann");
         auto* bob = dynamic_cast<CUserSetup*>(doc.m_Users.Get("Bob Roe"));
         ASSERT_NE(bob, nullptr);
         EXPECT_TRUE(bob->m_Rights.Contains("1"));
     }},
    {"a schedule left to nobody by a repeated key",
     DataFileKind::NonIconic,
     "0000"                                        // m_Keypads
     "0100 0000"                                   // m_Schedules: one, owner 0
     "FFFF 0000 0C00 434D6170576F7264546F4F62"     // class 1 CMapWordToOb, schema 0: map 2
     "0200"                                        //   two entries
     "0100"                                        //   key 1
     "FFFF 0100 1200 4354696D656F6644617953636865" //   class 3 CTimeofDaySchedule:
     "64756C65"                                    //     schedule 4, numbered 4
     "00000000 00000000 00 00 00 00 0000 0400 0000 0000 07"
     "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000"
     "0100" //   key 1 again
     "0380" //   a new schedule 5 of class 3, numbered 5
     "00000000 00000000 00 00 00 00 0000 0500 0000 0000 07"
     "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000"
     "0000 0000 0000 0000 0000", // the other five collections
     {"dropped a CTimeofDaySchedule numbered 4, held by nothing"},
     [](CLocatorDoc& doc) {
         auto* schedules = dynamic_cast<CMapWordToOb*>(doc.m_Schedules.Get(0));
         ASSERT_NE(schedules, nullptr);
         ASSERT_EQ(schedules->GetCount(), 1);
         // The framework's map reads a later entry over an earlier one.
         EXPECT_EQ(dynamic_cast<CSite*>(schedules->Get(1))->m_Word2, 5);
     }},
};

TEST_F(DocTest, FileFilingAnObjectTwiceOrHoldingOneNothingFilesIsRepaired) {
    for (const RepairCase& c : kRepairCases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        mor::afx::ScriptedPrompts prompts;
        std::vector<std::string> warnings;
        mor::win::ScopedWarningHandler collect(
            [&warnings](std::string_view text) { warnings.emplace_back(text); });
        auto path = [&dir](const char* name) { return (dir / name).string(); };
        auto doc = std::make_unique<CLocatorDoc>();
        doc->m_strUserFile = path("kor.1st");
        doc->m_strDataFile = path("kor.2nd");
        doc->m_str3rdFile = path("kor.3rd");
        WriteBytes(doc->m_strUserFile, Bytes(c.kind == DataFileKind::Users ? c.bytes : kOneUser));
        KeepToOwner(doc->m_strUserFile);
        WriteBytes(doc->m_strDataFile,
                   Bytes(c.kind == DataFileKind::Iconic ? c.bytes : kLobbyFile));
        WriteBytes(doc->m_str3rdFile,
                   Bytes(c.kind == DataFileKind::NonIconic ? c.bytes : kOneMacro));
        const std::string file = c.kind == DataFileKind::Users    ? doc->m_strUserFile
                                 : c.kind == DataFileKind::Iconic ? doc->m_strDataFile
                                                                  : doc->m_str3rdFile;
        const char* word = c.kind == DataFileKind::Users    ? "User"
                           : c.kind == DataFileKind::Iconic ? "Iconic"
                                                            : "Non-iconic";

        ASSERT_TRUE(doc->OnOpenDocument(doc->m_strDataFile));

        EXPECT_TRUE(prompts.Texts().empty());
        std::vector<std::string> expected;
        for (const std::string& repair : c.repairs) {
            expected.push_back(std::string(word) + " file " + file + " repaired: " + repair);
        }
        EXPECT_EQ(doc->Repairs(), expected);
        EXPECT_EQ(warnings, expected);
        EXPECT_TRUE(doc->IsFileWhole(c.kind));
        EXPECT_TRUE(doc->IsModified()); // closing offers to save the repaired site
        c.check(*doc);

        // Saving one file leaves the rest of the repaired site still to be saved.
        doc->m_nSaveMode = CLocatorDoc::SaveUsersInto;
        ASSERT_TRUE(doc->OnSaveDocument(doc->m_strUserFile));
        doc->m_nSaveMode = CLocatorDoc::SaveAll;
        EXPECT_TRUE(doc->IsModified());

        // The repaired site saves, and what it wrote reads back with nothing to repair.
        doc->m_nSaveMode = CLocatorDoc::SaveAll;
        ASSERT_TRUE(doc->OnSaveDocument(doc->m_strDataFile));
        EXPECT_FALSE(doc->IsModified());
        const std::string saved = ReadBytes(file);
        doc = std::make_unique<CLocatorDoc>();
        doc->m_strUserFile = path("kor.1st");
        doc->m_strDataFile = path("kor.2nd");
        doc->m_str3rdFile = path("kor.3rd");
        ASSERT_TRUE(doc->OnOpenDocument(doc->m_strDataFile));
        EXPECT_TRUE(doc->Repairs().empty());
        EXPECT_FALSE(doc->IsModified());
        c.check(*doc);
        doc->m_nSaveMode = CLocatorDoc::SaveAll;
        ASSERT_TRUE(doc->OnSaveDocument(doc->m_strDataFile));
        EXPECT_EQ(HexOf(ReadBytes(file)), HexOf(saved));
        EXPECT_TRUE(prompts.Texts().empty());
    }
}

} // namespace
