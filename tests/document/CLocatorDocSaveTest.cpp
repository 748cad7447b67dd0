// Saving: what each save mode writes, shared objects written once, a whole document written
// and read back, saves cut short by failing system calls, and files that were not read whole.

#include "document/CLocatorDocTest.h"

#include "platform/archive/ArchiveLoad.h"
#include "platform/base/Format.h"
#include "platform/win/SysCalls.h"

#include <array>
#include <cerrno>

using namespace doctest;
using mor::win::ScopedSysCallFaults;
using mor::win::SysCall;

namespace {

// This order is also the index order of the written and refused flags, of the before arrays and of
// kWords. Reordering it means reordering all of them.
constexpr std::array<DataFileKind, 3> kFiles = {DataFileKind::Users, DataFileKind::Iconic,
                                                DataFileKind::NonIconic};

// Changes one thing held by each of the three files.
void ChangeEveryFile(CLocatorDoc& doc) {
    // A failed ASSERT here returns from this helper only, not from the test that called it, so the
    // caller would go on with some files unchanged.
    auto* ann = dynamic_cast<CUserSetup*>(doc.m_Users.Get("Ann Lee"));
    ASSERT_NE(ann, nullptr);
    ann->m_Rights.SetAt("Guard", "1");
    auto* lobby = dynamic_cast<CPlan*>(doc.m_Plans.Get("Lobby"));
    ASSERT_NE(lobby, nullptr);
    lobby->m_Word3 = 1;
    // The loaded file already holds the macro "M1", so the count goes from one to two. The mode
    // test tells a saved non-iconic file from an unsaved one by that count.
    doc.m_Macros.Add("M2");
}

struct ModeCase {
    const char* name;
    int mode;
    DataFileKind path;           // the path the caller passes with the mode
    std::array<bool, 3> written; // users, iconic, non-iconic
    int modeAfter;
};

// The modes differ in what they leave behind: an iconic save puts the document back to SaveAll,
// while the two Into modes stay set until the caller resets them.
const ModeCase kModeCases[] = {
    {"save all writes the three files",
     CLocatorDoc::SaveAll,
     DataFileKind::Iconic,
     {true, true, true},
     CLocatorDoc::SaveAll},
    {"iconic save leaves the user and non-iconic files",
     CLocatorDoc::SaveIconic,
     DataFileKind::Iconic,
     {false, true, false},
     CLocatorDoc::SaveAll},
    {"user save writes the users alone",
     CLocatorDoc::SaveUsersInto,
     DataFileKind::Users,
     {true, false, false},
     CLocatorDoc::SaveUsersInto},
    {"non-iconic save writes the non-iconic members alone",
     CLocatorDoc::SaveNonIconicInto,
     DataFileKind::NonIconic,
     {false, false, true},
     CLocatorDoc::SaveNonIconicInto},
};

TEST_F(DocTest, EachSaveModeWritesItsFilesAndNoOther) {
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        ASSERT_TRUE(OpenFiles(kOneUser, kLobbyFile, kOneMacro));
        ChangeEveryFile(m_doc);
        // Taken after the change in memory but before the save, so any difference found later was
        // made by the save itself.
        std::array<std::string, 3> before;
        for (size_t i = 0; i < kFiles.size(); ++i) {
            before[i] = Read(kFiles[i]);
        }

        EXPECT_TRUE(Save(c.mode, c.path));

        EXPECT_TRUE(m_prompts.Texts().empty());
        EXPECT_EQ(m_doc.m_nSaveMode, c.modeAfter);
        for (size_t i = 0; i < kFiles.size(); ++i) {
            // Checks both directions at once: a file the mode covers must differ from its old
            // bytes, and a file it does not cover must match them exactly.
            EXPECT_EQ(Read(kFiles[i]) != before[i], c.written[i]) << "file " << i;
        }
        // What was written reads back with the change.
        mor::afx::ScriptedPrompts prompts;
        CLocatorDoc copy;
        // Opening is given only the iconic path, so the paths of the other two files have to be in
        // place before OnOpenDocument runs.
        copy.m_strUserFile = Path(DataFileKind::Users);
        copy.m_str3rdFile = Path(DataFileKind::NonIconic);
        ASSERT_TRUE(copy.OnOpenDocument(Path(DataFileKind::Iconic)));
        auto* ann = dynamic_cast<CUserSetup*>(copy.m_Users.Get("Ann Lee"));
        ASSERT_NE(ann, nullptr);
        // A file that was not written must still give the old value. After an iconic save, for
        // example, the copy has no "Guard" right, has 1 in the map's m_Word3 and holds one macro.
        EXPECT_EQ(ann->m_Rights.Contains("Guard"), c.written[0]);
        EXPECT_EQ(static_cast<CPlan*>(copy.m_Plans.Get("Lobby"))->m_Word3, c.written[1] ? 1 : 0);
        EXPECT_EQ(copy.m_Macros.GetSize(), c.written[2] ? 2 : 1);
        // The Into modes are still set at this point, and the next case has to start from SaveAll.
        m_doc.m_nSaveMode = CLocatorDoc::SaveAll;
    }
}

TEST_F(DocTest, SaveAsOfTheUsersMakesAUserFile) {
    ASSERT_TRUE(OpenFiles(kOneUser, kLobbyFile, kOneMacro));
    const std::string copyPath = (m_dir / "copy.1st").string();

    // In this mode the path given to OnSaveDocument receives the users. The document's own user
    // file is left alone, as the byte comparisons below confirm for all three originals.
    m_doc.m_nSaveMode = CLocatorDoc::SaveUsersInto;
    EXPECT_TRUE(m_doc.OnSaveDocument(copyPath));

    EXPECT_EQ(m_doc.m_nSaveMode, CLocatorDoc::SaveUsersInto); // the caller sets it back
    EXPECT_EQ(HexOf(ReadBytes(copyPath)), HexOf(Bytes(kOneUser)));
    EXPECT_EQ(Read(DataFileKind::Users), Bytes(kOneUser));
    EXPECT_EQ(Read(DataFileKind::Iconic), Bytes(kLobbyFile));
    EXPECT_EQ(Read(DataFileKind::NonIconic), Bytes(kOneMacro));
}

TEST_F(DocTest, TheSaveCommandsWriteTheirFilesWhereTheOperatorChose) {
    struct Case {
        const char* name;
        UINT command;
        const char* chosen; // null: the file dialog is cancelled
        const char* hex;    // what the chosen file holds
        bool becomesDataFile;
    };
    // Only the iconic command moves the document to the chosen file. The user and non-iconic
    // commands export a copy and leave m_strDataFile as it was.
    const Case cases[] = {
        {"users as", 33014, "copy.1st", kOneUser, false},
        {"non-iconics as", 33015, "copy.3rd", kOneMacro, false},
        {"iconics as: the document's own file from now on", 33013, "copy.2nd", kLobbyFile, true},
        {"a cancelled choice writes nothing", 33014, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        ASSERT_TRUE(OpenFiles(kOneUser, kLobbyFile, kOneMacro));
        const std::string dataFile = m_doc.m_strDataFile;
        const std::string path = c.chosen ? (m_dir / c.chosen).string() : std::string();
        if (c.chosen) {
            // With no answer queued the file dialog counts as cancelled, which is how the last
            // case gets its null choice.
            m_prompts.AnswerFileDialog(path);
        }
        ASSERT_TRUE(m_doc.OnCmdMsg(c.command, CN_COMMAND, nullptr, nullptr));
        // The commands restore the mode themselves, even after a cancel, unlike a direct
        // OnSaveDocument call with SaveUsersInto, where it stays set.
        EXPECT_EQ(m_doc.m_nSaveMode, CLocatorDoc::SaveAll);
        if (c.chosen) {
            EXPECT_EQ(HexOf(ReadBytes(path)), HexOf(Bytes(c.hex)));
        }
        EXPECT_EQ(m_doc.m_strDataFile, c.becomesDataFile ? path : dataFile);
        // The iconic case has just pointed the document at copy.2nd. Without this reset the Save
        // All further down would write there, and the check on the original iconic file would
        // fail.
        m_doc.m_strDataFile = Path(DataFileKind::Iconic);
    }
    // Save All writes the three files in place.
    ChangeEveryFile(m_doc);
    ASSERT_TRUE(m_doc.OnCmdMsg(33012, CN_COMMAND, nullptr, nullptr));
    EXPECT_NE(Read(DataFileKind::Users), Bytes(kOneUser));
    EXPECT_NE(Read(DataFileKind::Iconic), Bytes(kLobbyFile));
    EXPECT_NE(Read(DataFileKind::NonIconic), Bytes(kOneMacro));
}

TEST_F(DocTest, SerializeWritesTheSideFilesAndTheIconicMembersIntoItsArchive) {
    ASSERT_TRUE(OpenFiles(kOneUser, kLobbyFile, kOneMacro));
    // Changes the non-iconic data only, so the test can see that Serialize wrote that side file
    // while the archive and the user file keep their old content.
    m_doc.m_Macros.Add("M2");
    m_doc.m_nSaveMode = CLocatorDoc::SaveAll;

    const mor::Result<std::vector<std::byte>> stored =
        StoreArchive([this](CArchive& ar) { m_doc.Serialize(ar); });

    ASSERT_TRUE(stored.ok()) << stored.error().message;
    EXPECT_EQ(sitetest::ToHex(stored.value()), HexOf(Bytes(kLobbyFile)));
    // Six empty collections take two zero bytes each. Then comes the macro count 2, stored low
    // byte first as 0200, and each name with its length in front: 02 4D31 is "M1" and 02 4D32 is
    // "M2".
    EXPECT_EQ(HexOf(Read(DataFileKind::NonIconic)),
              HexOf(Bytes("0000 0000 0000 0000 0000 0000 0200 02 4D31 02 4D32")));
    EXPECT_EQ(Read(DataFileKind::Users), Bytes(kOneUser));
    EXPECT_EQ(Read(DataFileKind::Iconic), Bytes(kLobbyFile)); // the framework's to write
    EXPECT_EQ(m_doc.m_nSaveMode, CLocatorDoc::SaveAll);
}

// Classes and objects share one running number in the archive. The first time an object is met it
// is written in full; after that only its number is written. The expected bytes therefore depend
// on the order in which the document writes its collections.
TEST_F(DocTest, SharedSitesAreWrittenOnceAndReferencedAfter) {
    ASSERT_TRUE(m_doc.OnNewDocument());
    auto* lobby = new CPlan(CPoint(0, 0), "lobby.bmp", 0, 0, "Lobby", "", "", 0, 0, 13);
    m_doc.m_Plans.SetAt("Lobby", lobby);
    auto* alarm = new CAlarmSite(CPoint(30, 40), "Alarm", 49, 5, "Lobby", "", "", 0, 0, 14);
    m_doc.m_AlarmSites.SetAt(5, alarm);
    auto* camera =
        new CFixedCmraSite(CPoint(70, 20), "Fixed Camera", 32, 3, "Lobby", "", "", 0, 0, 5);
    m_doc.m_Cameras.SetAt(3, camera);
    // The list gets the same pointers as the two maps above. The archive recognises a repeated
    // object by its address, so an equal copy would be written out in full a second time.
    lobby->m_SiteList.AddTail(alarm);
    lobby->m_SiteList.AddTail(camera);

    ASSERT_TRUE(Save(CLocatorDoc::SaveIconic, DataFileKind::Iconic));

    // The alarm is met first in m_AlarmSites, as object 2 after its class 1, so the map's list
    // holds just 0200. The camera is the other way round: the map's list comes before m_Cameras,
    // so it is written in full there as object 6, and m_Cameras holds key 3 followed by 0600. FFFF
    // announces a class not seen before, followed by its schema, name length and name.
    EXPECT_EQ(HexOf(Read(DataFileKind::Iconic)),
              HexOf(Bytes("0100 0500"                           // m_AlarmSites: one, alarm 5
                          "FFFF 0200 0A00 43416C61726D53697465" // class 1 CAlarmSite: site 2
                          "1E000000 28000000"                   //   x 30, y 40
                          "05 416C61726D 05 4C6F626279 00 00"   //   "Alarm", "Lobby", "", ""
                          "3100 0500 0000 0000 0E"              //   icon 49, alarm 5, tag 14
                          "00000000"                            //   m_nOption
                          "0000 0000 0000 0000 0000 0000 0000 0000"
                          "0000 0000 0000 0000 0000 0000 0000 0000" // its 16 words
                          "0000"                                    // m_OffMapAlarms: none
                          "0100 05 4C6F626279"                      // m_Plans: one, "Lobby"
                          "FFFF 0100 0500 43506C616E"               // class 3 CPlan: map 4
                          "00000000 00000000"                       //   x, y
                          "09 6C6F6262792E626D70 05 4C6F626279 00 00"
                          "0000 0000 0000 0000 0D"                       //   words, tag 13
                          "0200"                                         //   its list: two sites
                          "0200"                                         //   site 2, written before
                          "FFFF 0200 0E00 43466978656443 6D726153697465" // class 5: camera 6
                          "46000000 14000000"                            //   x 70, y 20
                          "0C 46697865642043616D657261 05 4C6F626279 00 00"
                          "2000 0300 0000 0000 05"     //   icon 32, camera 3, tag 5
                          "00000000 FFFFFFFF 00000000" //   not linked: 0, -1, 0
                          "0000 0000"                  //   its 2 words
                          "0100 0300 0600"             // m_Cameras: camera 3 is site 6
                          "0000 0000 0000")));         // aux sites, monitors, switchers
}

TEST_F(DocTest, DocumentOfEveryKindWritesAndReadsBackEqual) {
    ASSERT_TRUE(m_doc.OnNewDocument());
    FillEveryKind(m_doc);
    ASSERT_TRUE(Save(CLocatorDoc::SaveAll, DataFileKind::Iconic));

    CLocatorDoc copy;
    copy.m_strUserFile = Path(DataFileKind::Users);
    copy.m_str3rdFile = Path(DataFileKind::NonIconic);
    ASSERT_TRUE(copy.OnOpenDocument(Path(DataFileKind::Iconic)));
    EXPECT_TRUE(m_prompts.Texts().empty());

    // Shared sites are one object again, and the links are restored.
    auto* lobby = dynamic_cast<CPlan*>(copy.m_Plans.Get("Lobby"));
    ASSERT_NE(lobby, nullptr);
    auto& list = lobby->m_SiteList;
    // Looks for the pointer itself, not for a site with equal fields. It would fail if loading had
    // built one alarm for the map's list and another for m_AlarmSites.
    EXPECT_NE(list.Find(copy.m_AlarmSites.Get(5)), list.end());
    EXPECT_NE(list.Find(copy.m_Cameras.Get(3)), list.end());
    EXPECT_NE(list.Find(copy.m_AuxSites.Get(7)), list.end());
    ASSERT_EQ(copy.m_Recorders.size(), 1u);
    CVorn* recorder = copy.m_Recorders[0];
    EXPECT_EQ(recorder->m_String3, "10.0.0.7");
    ASSERT_EQ(recorder->m_LinkedCameras.size(), 3u);
    EXPECT_EQ(recorder->m_LinkedCameras[1], copy.m_Cameras.Get(3));
    EXPECT_EQ(recorder->m_LinkedCameras[2], copy.m_Cameras.Get(4));
    auto* dome = dynamic_cast<CPTZCmraSite*>(copy.m_Cameras.Get(4));
    ASSERT_NE(dome, nullptr);
    // The link has to hold from both ends: the recorder lists the dome as its entry 2, and the
    // dome points back to that same recorder.
    EXPECT_EQ(dome->GetRecorder(), recorder);
    EXPECT_EQ(dome->m_Buttons.GetCount(), 1);
    EXPECT_EQ(copy.m_MapPlans.size(), 2u);
    EXPECT_EQ(copy.m_OffMapAlarms.GetCount(), 1);
    auto* mux = dynamic_cast<CUnivMux*>(copy.m_MonitorScreen.GetTail());
    ASSERT_NE(mux, nullptr);
    EXPECT_EQ(mux->m_MenuItems.GetSize(), 2);
    auto* ann = dynamic_cast<CUserSetup*>(copy.m_Users.Get("Ann Lee"));
    ASSERT_NE(ann, nullptr);
    EXPECT_TRUE(ann->m_Rights.Contains("Program Button"));
    EXPECT_EQ(copy.m_Users.GetCount(), 2);
    auto* setup = dynamic_cast<CInitSetup*>(copy.m_Keypads.Get(64));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetWord(0), 15);
    auto* groupSchedules = dynamic_cast<CMapWordToOb*>(copy.m_Schedules.Get(0));
    ASSERT_NE(groupSchedules, nullptr);
    EXPECT_NE(dynamic_cast<CTimeofDaySchedule*>(groupSchedules->Get(10304)), nullptr);
    auto* group = dynamic_cast<CMapStringToString*>(copy.m_ScheduleGroups.Get(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ((*group)["-1"], "Perimeter");
    EXPECT_EQ(copy.m_CameraTitles["12"], "BACK DOOR");
    EXPECT_EQ(copy.m_Responses.GetSize(), 2);
    EXPECT_EQ(copy.m_FunctionNames.GetAt(0), "Lights");
    EXPECT_EQ(copy.m_Macros.GetAt(0), "001#05~");

    // Everything else: the copy writes the same three files again.
    ScopedTempDir other;
    // The copy gets new paths before it saves. Otherwise it would overwrite the first document's
    // side files, and the comparison would read the same file twice.
    copy.m_strUserFile = (other / "kor.1st").string();
    copy.m_str3rdFile = (other / "kor.3rd").string();
    copy.m_nSaveMode = CLocatorDoc::SaveAll;
    ASSERT_TRUE(copy.OnSaveDocument((other / "kor.2nd").string()));
    // Equal bytes cover every stored member that has no check of its own above. This also requires
    // that the order in which entries are written survives a reload.
    EXPECT_EQ(ReadBytes(other / "kor.1st"), Read(DataFileKind::Users));
    EXPECT_EQ(ReadBytes(other / "kor.2nd"), Read(DataFileKind::Iconic));
    EXPECT_EQ(ReadBytes(other / "kor.3rd"), Read(DataFileKind::NonIconic));
}

// Names from the field in code page 1252: the euro sign, the right quote, an e acute and the
// bytes 1252 leaves unassigned (81, 9D). Loaded and saved back, every file keeps every byte.
TEST_F(DocTest, NamesInCodePage1252AreSavedBackByteForByte) {
    // The same five-byte name serves as the map key and as the full name, each with the length 05
    // in front. The length counts bytes, so any conversion that changed the number of bytes would
    // show here as well.
    const std::string users = "0100"                                 // m_Users: one
                              "05 8092E9819D"                        // key
                              "FFFF 0100 0A00 435573657253657475 70" // "CUserSetup"
                              "00000000 00000000"                    // x, y
                              "03 616E6E"                            // m_String1 "ann"
                              "05 8092E9819D"                        // m_String2, the full name
                              "00 00"                                // m_String3, 4
                              "0000 0000 0000 0000"                  // the four words
                              "0F"                                   // type tag 15
                              "0000"                                 // m_Rights: none
                              "0000 0000 0000";            // m_Cameras, m_Monitors, m_Maps
    const std::string iconic = "0000 0000"                 // m_AlarmSites, m_OffMapAlarms: none
                               "0100"                      // m_Plans: one map
                               "05 8092E9819D"             // key
                               "FFFF 0100 0500 43506C616E" // "CPlan"
                               "00000000 00000000"         // x, y
                               "09 6C6F6262792E626D70"     // m_String1 "lobby.bmp"
                               "05 8092E9819D"             // m_String2, the map's name
                               "00 00"                     // m_String3, m_String4 empty
                               "0000 0000 0000 0000"       // the four words
                               "0D"                        // type tag 13
                               "0000"                      // empty site list
                               "0000 0000 0000 0000";      // cameras, aux, monitors, switchers
    const std::string nonIconic = "0000 0000 0000 0000 0000 0000" // six empty
                                  "0100 05 8092E9819D";           // m_Macros: one
    ASSERT_TRUE(OpenFiles(users, iconic, nonIconic));
    // The document keeps the names as raw bytes, so the lookup uses the field's bytes unchanged.
    // Converting them on loading could not bring back 81 and 9D, which have no character in this
    // code page.
    const std::string name = "\x80\x92\xE9\x81\x9D";
    const auto* user = dynamic_cast<const CUserSetup*>(m_doc.m_Users.Get(name));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->m_String2, name);
    ASSERT_NE(m_doc.m_Plans.Get(name), nullptr);
    EXPECT_EQ(m_doc.m_Macros.GetAt(0), name);

    // Nothing was changed since loading, so the save must reproduce all three inputs exactly.
    ASSERT_TRUE(Save(CLocatorDoc::SaveAll, DataFileKind::Iconic));
    EXPECT_TRUE(m_prompts.Texts().empty());
    EXPECT_EQ(HexOf(Read(DataFileKind::Users)), HexOf(Bytes(users)));
    EXPECT_EQ(HexOf(Read(DataFileKind::Iconic)), HexOf(Bytes(iconic)));
    EXPECT_EQ(HexOf(Read(DataFileKind::NonIconic)), HexOf(Bytes(nonIconic)));
}

// A save cut short leaves the old file whole and readable, and no temporary file behind.
struct FaultCase {
    const char* name;
    mor::win::SysCallFault fault;
    mor::win::SysCallFault second;
};

// The number after the call says which call fails, counted from when the faults are set. In the
// second case the first write takes only 10 bytes and reports no error, so the writer has to carry
// on with the rest, and its second write then meets the full disk.
const FaultCase kFaultCases[] = {
    {"write fails", {SysCall::Write, 1, EIO}, {}},
    {"short write, then the disk is full", {SysCall::Write, 1, 0, 10}, {SysCall::Write, 2, ENOSPC}},
    {"fsync fails", {SysCall::Fsync, 1, EIO}, {}},
    {"rename fails", {SysCall::Rename, 1, EIO}, {}},
};

TEST_F(DocTest, InterruptedSaveLeavesTheOldFile) {
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.name);
        for (int mode : {CLocatorDoc::SaveIconic, CLocatorDoc::SaveAll}) {
            SCOPED_TRACE(mode);
            // Fresh prompts for every run keep the count at exactly one message for each failed
            // save.
            mor::afx::ScriptedPrompts prompts;
            m_doc.DeleteContents();
            ASSERT_TRUE(OpenFiles(kOneUser, kLobbyFile, kOneMacro));
            ChangeEveryFile(m_doc);
            // Listed before the save, so that a temporary file left behind would show up as an
            // extra entry.
            const std::vector<std::string> entries = m_dir.Entries();

            // Starts as TRUE so that the FALSE expected below can only come from Save. The inner
            // block ends the faults before the files are read back, since that reading must not
            // meet them.
            BOOL saved = TRUE;
            {
                ScopedSysCallFaults faults({c.fault, c.second});
                saved = Save(mode, DataFileKind::Iconic);
            }

            EXPECT_FALSE(saved);
            EXPECT_EQ(m_doc.m_nSaveMode, CLocatorDoc::SaveAll);
            ASSERT_EQ(prompts.Texts().size(), 1u);
            // Save all stops at the user file, its first; the others are not touched.
            const DataFileKind failed =
                mode == CLocatorDoc::SaveAll ? DataFileKind::Users : DataFileKind::Iconic;
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix. What follows the comma is the cause, which differs from case to case.
            EXPECT_EQ(prompts.Texts()[0].rfind("Can't Save File " + Path(failed) + ", ", 0), 0u)
                << prompts.Texts()[0];
            EXPECT_EQ(Read(DataFileKind::Users), Bytes(kOneUser));
            EXPECT_EQ(Read(DataFileKind::Iconic), Bytes(kLobbyFile));
            EXPECT_EQ(Read(DataFileKind::NonIconic), Bytes(kOneMacro));
            EXPECT_EQ(m_dir.Entries(), entries);
        }
    }
}

// After a load that failed, no save writes over the file that was not read whole, and the
// operator is told why.
struct RefusalCase {
    const char* name;
    const char* users; // null: missing
    const char* nonIconic;
    int mode;
    DataFileKind path;
    std::array<bool, 3> refused; // users, iconic, non-iconic: the refusal messages shown
};

// One entry, whose key claims 7 bytes while only the three of "Ann" follow, so reading runs past
// the end of the file.
constexpr const char* kDamagedUsers = "0100 07 416E6E";

// A failed load also counts against the files after it. With the user file missing, the iconic and
// non-iconic files are refused although both are whole on disk. With only the non-iconic file
// missing, the users can still be written, but the iconic file is refused along with it.
const RefusalCase kRefusalCases[] = {
    {"missing user file: save all writes nothing",
     nullptr,
     kOneMacro,
     CLocatorDoc::SaveAll,
     DataFileKind::Iconic,
     {true, true, true}},
    {"missing user file: user save refused",
     nullptr,
     kOneMacro,
     CLocatorDoc::SaveUsersInto,
     DataFileKind::Users,
     {true, false, false}},
    {"damaged user file: user save refused",
     kDamagedUsers,
     kOneMacro,
     CLocatorDoc::SaveUsersInto,
     DataFileKind::Users,
     {true, false, false}},
    {"damaged user file: iconic save refused",
     kDamagedUsers,
     kOneMacro,
     CLocatorDoc::SaveIconic,
     DataFileKind::Iconic,
     {false, true, false}},
    {"missing non-iconic file: its save refused",
     kOneUser,
     nullptr,
     CLocatorDoc::SaveNonIconicInto,
     DataFileKind::NonIconic,
     {false, false, true}},
    {"missing non-iconic file: save all writes the users only",
     kOneUser,
     nullptr,
     CLocatorDoc::SaveAll,
     DataFileKind::Iconic,
     {false, true, true}},
};

// Each case uses its own document and directory, because what a load failed to read is remembered
// by the document and would affect the next case.
TEST_F(DocTest, FileNotReadWholeIsNeverSavedOver) {
    const char* kWords[] = {"User", "Iconic", "Non-iconic"};
    for (const RefusalCase& c : kRefusalCases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        mor::afx::ScriptedPrompts prompts;
        CLocatorDoc doc;
        const std::array<std::string, 3> paths = {
            (dir / "kor.1st").string(), (dir / "kor.2nd").string(), (dir / "kor.3rd").string()};
        doc.m_strUserFile = paths[0];
        doc.m_strDataFile = paths[1];
        doc.m_str3rdFile = paths[2];
        if (c.users != nullptr) {
            WriteBytes(paths[0], Bytes(c.users));
        }
        WriteBytes(paths[1], Bytes(kLobbyFile));
        if (c.nonIconic != nullptr) {
            WriteBytes(paths[2], Bytes(c.nonIconic));
        }
        std::array<std::string, 3> before;
        for (size_t i = 0; i < paths.size(); ++i) {
            before[i] = ReadBytes(paths[i]);
        }
        const std::vector<std::string> entries = dir.Entries();
        // The result is not checked, since these loads are meant to fail. The messages shown up to
        // here belong to reading and are counted so that they can be skipped below.
        doc.OnOpenDocument(paths[1]);
        const size_t readMessages = prompts.Texts().size();

        doc.m_nSaveMode = c.mode;
        // The file kinds count from 1 in the order of the paths, so subtracting one gives the
        // index: Users takes paths[0]. The call returns false even in the last case, where the
        // users may be written but the other two are refused.
        EXPECT_FALSE(doc.OnSaveDocument(paths[static_cast<size_t>(c.path) - 1]));

        std::vector<std::string> expected;
        for (size_t i = 0; i < kFiles.size(); ++i) {
            if (c.refused[i]) {
                // Built in file order, so the comparison also requires the refusals to be shown as
                // users, iconic, non-iconic, with no other message among them.
                expected.push_back(
                    mor::Format("%s file %s was not read completely; it will not be saved.",
                                kWords[i], paths[i].c_str()));
            }
        }
        const std::vector<std::string> texts = prompts.Texts();
        EXPECT_EQ(
            std::vector<std::string>(texts.begin() + static_cast<long>(readMessages), texts.end()),
            expected);
        // Catches a save that creates the missing file, where there are no old bytes to compare.
        EXPECT_EQ(dir.Entries(), entries);
        for (size_t i = 0; i < paths.size(); ++i) {
            // A whole user file may be written again, with the same bytes.
            EXPECT_EQ(ReadBytes(paths[i]), before[i]) << paths[i];
        }
    }
}

// Whatever reading would refuse, or would have to repair (an object filed twice), is refused
// when writing: the save fails with its message and the old file stays, rather than a
// "successful" save that leaves the site unreadable or inconsistent.
struct UnreadableCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. They
    // reach the document only through the argument.
    void (*damage)(CLocatorDoc& doc);
    int mode;
    DataFileKind failed; // the file the message names
    const char* expected;
};

// The result is not tested for null, and the cases below use it directly, so a file with the
// "Lobby" map must be loaded before any of them runs.
CPlan* Lobby(CLocatorDoc& doc) {
    return dynamic_cast<CPlan*>(doc.m_Plans.Get("Lobby"));
}

// The cases fall into three groups: empty entries, objects of the wrong class for their
// collection, and one object filed twice. The last group is not about sharing as such: an alarm
// may be in m_AlarmSites and in a map's list together, as in the shared sites test, but not under
// two numbers or both on and off the maps.
const UnreadableCase kUnreadableCases[] = {
    {"an empty entry in a map's list",
     [](CLocatorDoc& doc) { Lobby(doc)->m_SiteList.AddTail(nullptr); }, CLocatorDoc::SaveIconic,
     DataFileKind::Iconic, "a site, found an empty entry"},
    {"an empty entry on the monitor screen",
     [](CLocatorDoc& doc) { doc.m_MonitorScreen.AddTail(nullptr); }, CLocatorDoc::SaveIconic,
     DataFileKind::Iconic, "a site, found an empty entry"},
    {"a map's list holding a schedule map",
     [](CLocatorDoc& doc) { Lobby(doc)->m_SiteList.AddTail(new CMapWordToOb); },
     CLocatorDoc::SaveIconic, DataFileKind::Iconic, "a site, found class CMapWordToOb"},
    {"an empty camera entry", [](CLocatorDoc& doc) { doc.m_Cameras.SetAt(3, nullptr); },
     CLocatorDoc::SaveIconic, DataFileKind::Iconic, "a camera, found an empty entry"},
    {"an empty user entry", [](CLocatorDoc& doc) { doc.m_Users.SetAt("Bob Roe", nullptr); },
     CLocatorDoc::SaveAll, DataFileKind::Users, "a user record, found an empty entry"},
    {"an empty schedule in a schedule map",
     [](CLocatorDoc& doc) {
         auto* schedules = new CMapWordToOb;
         // The empty entry sits one level down, inside a schedule map that is itself valid, so the
         // check has to look into nested maps. The message names the inner key 1, not the outer
         // key 0.
         schedules->SetAt(1, nullptr);
         doc.m_Schedules.SetAt(0, schedules);
     },
     CLocatorDoc::SaveNonIconicInto, DataFileKind::NonIconic, "found an empty entry under key 1"},
    {"a site filed as a map",
     [](CLocatorDoc& doc) {
         doc.m_Plans.SetAt("Stray", new CSite(CPoint(0, 0), "", 75, 0, "", "", "", 0, 0, 17));
     },
     CLocatorDoc::SaveIconic, DataFileKind::Iconic, "a map (CPlan or CMonitorPlan)"},
    {"a camera filed under two numbers",
     [](CLocatorDoc& doc) {
         auto* camera =
             new CFixedCmraSite(CPoint(0, 0), "Fixed Camera", 32, 3, "", "", "", 0, 0, 5);
         doc.m_Cameras.SetAt(3, camera);
         doc.m_Cameras.SetAt(5, camera);
     },
     CLocatorDoc::SaveIconic, DataFileKind::Iconic, "each object filed once"},
    {"an alarm both on a map and off the maps",
     [](CLocatorDoc& doc) {
         auto* alarm = new CAlarmSite(CPoint(0, 0), "Alarm", 49, 5, "", "", "", 0, 0, 14);
         doc.m_AlarmSites.SetAt(5, alarm);
         doc.m_OffMapAlarms.SetAt(5, alarm);
     },
     CLocatorDoc::SaveIconic, DataFileKind::Iconic, "each object filed once"},
};

TEST_F(DocTest, EntryThatReadingRefusesFailsTheSaveAndKeepsTheOldFile) {
    for (const UnreadableCase& c : kUnreadableCases) {
        SCOPED_TRACE(c.name);
        mor::afx::ScriptedPrompts prompts;
        m_doc.DeleteContents();
        ASSERT_TRUE(OpenFiles(kOneUser, kLobbyFile, kOneMacro));
        c.damage(m_doc);
        const std::vector<std::string> entries = m_dir.Entries();

        // A full save is started with the iconic path even when the user file is the one that
        // fails. The other modes are given the path of the file they write.
        EXPECT_FALSE(
            Save(c.mode, c.mode == CLocatorDoc::SaveAll ? DataFileKind::Iconic : c.failed));

        ASSERT_EQ(prompts.Texts().size(), 1u);
        EXPECT_EQ(prompts.Texts()[0].rfind("Can't Save File " + Path(c.failed) + ", ", 0), 0u)
            << prompts.Texts()[0];
        // The cause may stand anywhere after the prefix, so the test searches for it and does not
        // compare the whole message.
        EXPECT_NE(prompts.Texts()[0].find(c.expected), std::string::npos) << prompts.Texts()[0];
        EXPECT_EQ(Read(DataFileKind::Users), Bytes(kOneUser));
        EXPECT_EQ(Read(DataFileKind::Iconic), Bytes(kLobbyFile));
        EXPECT_EQ(Read(DataFileKind::NonIconic), Bytes(kOneMacro));
        EXPECT_EQ(m_dir.Entries(), entries);
        // The non-iconic case leaves its mode set even though its save failed.
        m_doc.m_nSaveMode = CLocatorDoc::SaveAll;
    }
}

// The document's own Serialize, storing: a file that was not read whole fails the archive
// (after the operator is told) instead of being skipped while the rest is written.
struct NotWholeCase {
    const char* name;
    const char* users; // null: missing
    const char* nonIconic;
    int mode;
    const char* message;
};

// In the second case the iconic file itself is whole on disk, but the load that failed on the
// non-iconic file bars it too. The %s is filled with the path that belongs to the mode.
const NotWholeCase kNotWholeCases[] = {
    {"missing user file, save all", nullptr, kOneMacro, CLocatorDoc::SaveAll,
     "User file %s was not read completely; it will not be saved."},
    {"missing non-iconic file, iconic save", kOneUser, nullptr, CLocatorDoc::SaveIconic,
     "Iconic file %s was not read completely; it will not be saved."},
    {"missing non-iconic file, non-iconic save", kOneUser, nullptr, CLocatorDoc::SaveNonIconicInto,
     "Non-iconic file %s was not read completely; it will not be saved."},
};

TEST_F(DocTest, SerializeFailsOnAFileNotReadWhole) {
    for (const NotWholeCase& c : kNotWholeCases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        mor::afx::ScriptedPrompts prompts;
        CLocatorDoc doc;
        WriteLobbyFiles(doc, dir, c.users, c.nonIconic);
        doc.OnOpenDocument(doc.m_strDataFile);
        const size_t readMessages = prompts.Texts().size();
        const std::vector<std::string> entries = dir.Entries();
        // Set after opening, so that the load runs in the document's initial mode and only the
        // storing below uses the case's mode.
        doc.m_nSaveMode = c.mode;

        // The failure has to come out through the archive, because whoever called Serialize is
        // writing the iconic file and must learn to give it up. StoreArchive returns it as an
        // error that can be inspected.
        const mor::Result<std::vector<std::byte>> stored =
            StoreArchive([&doc](CArchive& ar) { doc.Serialize(ar); });

        ASSERT_FALSE(stored.ok());
        EXPECT_NE(stored.error().message.find("read completely"), std::string::npos)
            << stored.error().message;
        const std::string& path = c.mode == CLocatorDoc::SaveAll      ? doc.m_strUserFile
                                  : c.mode == CLocatorDoc::SaveIconic ? doc.m_strDataFile
                                                                      : doc.m_str3rdFile;
        // Exactly one message more than after the load: Serialize stops at the first file it
        // refuses. OnSaveDocument differs, as it reports all three when the user file is missing.
        ASSERT_EQ(prompts.Texts().size(), readMessages + 1);
        EXPECT_EQ(prompts.Texts().back(), mor::Format(c.message, path.c_str()));
        EXPECT_EQ(dir.Entries(), entries);
        // The chain's modes end at 0 even when the save fails; the others are the caller's.
        EXPECT_EQ(doc.m_nSaveMode,
                  c.mode <= CLocatorDoc::SaveNonIconicOnly ? CLocatorDoc::SaveAll : c.mode);
    }
}

} // namespace
