// Reading the three data files: the worked example of an iconic file, side files that are
// missing or damaged, Windows paths, and files whose objects would not be owned exactly once.

#include "LocatDocTest.h"

#include <cstdlib>
#include <optional>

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
        doc.m_strUserFile = (dir / "kor.1st").string();
        doc.m_strDataFile = (dir / "kor.2nd").string();
        doc.m_str3rdFile = (dir / "kor.3rd").string();
        if (c.users != nullptr) {
            WriteBytes(doc.m_strUserFile, Bytes(c.users));
        }
        WriteBytes(doc.m_strDataFile, Bytes(kLobbyFile));
        if (c.nonIconic != nullptr) {
            WriteBytes(doc.m_str3rdFile, Bytes(c.nonIconic));
        }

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

// Files whose objects would not be deleted exactly once, or that hold the wrong kind of
// object, are refused whole: nothing of them is kept, and every object read is freed once.
struct RefusedCase {
    const char* name;
    DataFileKind kind;
    const char* bytes;
    const char* expected; // in the message
};

const RefusedCase kRefusedCases[] = {
    {"a dome's button listed on the monitor screen", DataFileKind::Iconic,
     "0000 0000"                                         // no alarm sites
     "0100 01 50"                                        // m_Plans: one, key "P"
     "FFFF 0100 0500 43506C616E"                         // class 1 CPlan: map 2
     "00000000 00000000 00 01 50 00 00"                  //   x, y, strings ("P" its name)
     "0000 0000 0000 0000 0D"                            //   words, tag 13
     "0100"                                              //   its list: one site
     "FFFF 0200 0C00 4350545A436D726153697465"           // class 3 CPTZCmraSite: dome 4
     "00000000 00000000 00 00 00 00"                     //   x, y, strings
     "2600 0400 0000 0000 09"                            //   icon 38, number 4, tag 9
     "00000000 FFFFFFFF 00000000"                        //   unlinked
     "0000"                                              //   m_WordArray: none
     "0100 0000"                                         //   m_Buttons: one, key 0
     "FFFF 0100 0E00 43417578696C69617279427474 6E"      // class 5 CAuxiliaryBttn: button 6
     "00000000 00000000 00 00 00 00"                     //     x, y, strings
     "0000 0100 0000 0000 06 0000"                       //     words, tag 6, its word
     "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000" // the dome's ten words
     "0100 0400 0400"                                    // m_Cameras: camera 4 is dome 4
     "0000"                                              // m_AuxSites: none
     "0100 0600"                                         // m_MonitorScreen: button 6 again
     "0000",                                             // m_Switchers: none
     "found it owned by a site"},
    {"a schedule left to nobody by a repeated key", DataFileKind::NonIconic,
     "0000"                                        // m_Keypads
     "0100 0000"                                   // m_Schedules: one, owner 0
     "FFFF 0000 0C00 434D6170576F7264546F4F62"     // class 1 CMapWordToOb, schema 0: map 2
     "0200"                                        //   two entries
     "0100"                                        //   key 1
     "FFFF 0100 1200 4354696D656F6644617953636865" //   class 3 CTimeofDaySchedule:
     "64756C65"                                    //     schedule 4
     "00000000 00000000 00 00 00 00 0000 0000 0000 0000 07"
     "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000"
     "0100" //   key 1 again
     "0380" //   a new schedule 5 of class 3
     "00000000 00000000 00 00 00 00 0000 0000 0000 0000 07"
     "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000"
     "0000 0000 0000 0000 0000", // the other five collections
     "that none holds"},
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
    {"a camera number used twice", DataFileKind::Iconic,
     "0000 0000 0000"                                    // no alarms, no maps
     "0200"                                              // m_Cameras: two
     "0300 FFFF 0200 0E00 43466978656443 6D726153697465" // camera 3, class 1: camera 2
     "00000000 00000000 00 00 00 00 2000 0300 0000 0000 05"
     "00000000 FFFFFFFF 00000000 0000 0000"
     "0300 0180" // camera 3 again: camera 3 of class 1
     "00000000 00000000 00 00 00 00 2000 0300 0000 0000 05"
     "00000000 FFFFFFFF 00000000 0000 0000"
     "0000 0000 0000",
     "each key once, found key 3 again"},
    {"a camera filed under two numbers", DataFileKind::Iconic,
     "0000 0000 0000"                                    // no alarms, no maps
     "0200"                                              // m_Cameras: two
     "0300 FFFF 0200 0E00 43466978656443 6D726153697465" // camera 3, class 1: camera 2
     "00000000 00000000 00 00 00 00 2000 0300 0000 0000 05"
     "00000000 FFFFFFFF 00000000 0000 0000"
     "0500 0200"       // camera 5: camera 2 again
     "0000 0000 0000", // aux sites, monitors, switchers
     "each object filed once, found an object of class CFixedCmraSite filed again"},
    {"an alarm both on a map and off the maps", DataFileKind::Iconic,
     "0100 0500"                           // m_AlarmSites: one, alarm 5
     "FFFF 0200 0A00 43416C61726D53697465" // class 1 CAlarmSite: site 2
     "00000000 00000000 00 00 00 00"       //   x, y, strings
     "3100 0500 0000 0000 0E"              //   icon 49, alarm 5, tag 14
     "00000000"                            //   m_nOption
     "0000 0000 0000 0000 0000 0000 0000 0000"
     "0000 0000 0000 0000 0000 0000 0000 0000" //   its 16 words
     "0100 0500 0200"                          // m_OffMapAlarms: alarm 5 is site 2 again
     "0000 0000 0000 0000 0000",               // maps, cameras, aux, monitors, switchers
     "each object filed once, found an object of class CAlarmSite filed again"},
    {"a monitor-screen site filed as a camera too", DataFileKind::Iconic,
     "0000 0000 0000"                                    // no alarms, no maps
     "0100"                                              // m_Cameras: one
     "0300 FFFF 0200 0E00 43466978656443 6D726153697465" // camera 3, class 1: camera 2
     "00000000 00000000 00 00 00 00 2000 0300 0000 0000 05"
     "00000000 FFFFFFFF 00000000 0000 0000"
     "0000"      // m_AuxSites: none
     "0100 0200" // m_MonitorScreen: camera 2 again
     "0000",     // m_Switchers: none
     "each object filed once"},
    {"one user under two names", DataFileKind::Users,
     "0200"                                 // m_Users: two
     "07 416E6E204C6565"                    // key "Ann Lee"
     "FFFF 0100 0A00 435573657253657475 70" // class 1 CUserSetup: user 2
     "00000000 00000000"                    //   x, y
     "03 616E6E 07 416E6E204C6565 00 00"    //   "ann", "Ann Lee", "", ""
     "0000 0000 0000 0000 0F"               //   words, tag 15
     "0000 0000 0000 0000"                  //   its four maps, empty
     "03 426F62 0200",                      // key "Bob": user 2 again
     "each object filed once, found an object of class CUserSetup filed again"},
};

TEST_F(DocTest, FileWhoseObjectsAreNotOwnedOnceIsRefused) {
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
    }
}

} // namespace
