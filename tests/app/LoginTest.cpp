// The login and logout of the console on the sample site, with the clock fixed: the user's
// activity files and what goes into them, the events of a time without a user, "Close
// Station", a clear-text password stored as a hash, the alarm shunts a login lifts, a login
// whose user is gone, and the saves of a restricted user.

#include "app/AppTestSupport.h"

#include "console/devices/AlarmState.h"
#include "console/dialogs/files/CDataFileDialog.h"
#include "console/dialogs/login/CNamePasswordDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/win/Clock.h"
#include "tools/sample-site/SampleSite.h"

#include <fstream>
#include <sstream>

namespace mor::app::test {
namespace {

using mor::win::MakeLocalTime;

// A file that cannot be opened reads as an empty string. A check that some text is absent would
// then pass for nothing, so such checks need proof elsewhere that the file has content.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits at line feeds; one at the very end adds no empty line, so "a\nb\n" gives "a" and "b" and
// back() is the last line written.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Runs the application on the sample site with the clock at 18 April 2003, 14:00:00. Answers to
// boxes are queued, so a test has to give them before the call that opens the box, and in the
// order in which the boxes come. The clock moves only when a test moves it, which is why file
// names and stamps can be compared as fixed text.
class Login : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        WriteSite();
    }

    // The test folder holds the drives as subfolders: what the console calls c:\korvan32 lies
    // below drives/c/korvan32.
    std::filesystem::path Users() const { return folder() / "drives/c/korvan32/users"; }
    // The path is the user's folder and a file named by the login time as month, day, hour,
    // minute, a point and the second: a login of admin on 18 April at 14:05:09 gives
    // "admin/04181405.09".
    std::vector<std::string> ActivityLines(const std::string& relative) const {
        return Lines(ReadFile(Users() / relative));
    }
    // Every file below the users folder.
    std::vector<std::filesystem::path> ActivityFiles() const {
        std::vector<std::filesystem::path> files;
        // Without this check the iterator would throw when no login has made the folder yet; such
        // a site simply has no files.
        if (std::filesystem::exists(Users())) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(Users())) {
                if (entry.is_regular_file()) {
                    files.push_back(std::filesystem::relative(entry.path(), Users()));
                }
            }
        }
        // A directory is walked in no fixed order, so the list is sorted before tests compare it
        // or use its indexes.
        std::sort(files.begin(), files.end());
        return files;
    }

    void Answer(const std::string& user, const std::string& password) {
        AnswerLogin(user, password);
    }

    // The sample's user file as a document reads it.
    std::unique_ptr<CLocatorDoc> ReadSite() const {
        // A document of its own, read from disk, shows what was really saved and not what the
        // running application holds in memory.
        auto doc = std::make_unique<CLocatorDoc>();
        doc->m_strUserFile = samplesite::kUserFile;
        doc->m_strDataFile = samplesite::kDataFile;
        doc->m_str3rdFile = samplesite::kThirdFile;
        // An ASSERT would not compile here, since it returns without a value; a failed read is
        // reported and the document still handed back.
        EXPECT_TRUE(doc->OnOpenDocument(samplesite::kDataFile));
        return doc;
    }

    // The mode has to be set before the save, which reads it from the document. A failed ASSERT
    // leaves only this helper, and the test goes on.
    void SaveUsers(CLocatorDoc& doc) const {
        doc.m_nSaveMode = CLocatorDoc::SaveUsersOnly;
        ASSERT_TRUE(doc.OnSaveDocument(samplesite::kDataFile));
    }

    // Declared before scopedClock, which is built from it and has to be destroyed first.
    mor::win::FakeClock clock{MakeLocalTime(2003, 4, 18, 14, 0, 0)};
    mor::win::ScopedClock scopedClock{clock};
    // Logins in these tests hash passwords; the lowest cost keeps that from slowing down every
    // test.
    mor::crypto::ScopedHashCost cost{mor::crypto::MinimumCost()};
};

// Follows two users through one run. An event during a login goes to that user's file at once; one
// that comes after a logout is held back and opens the next user's file, with the time it happened
// and not the time of the login.
TEST_F(Login, ALoginStartsAFileNamedByItsTimeWithTheEventsCollectedBefore) {
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_TRUE(app->UserLoggedIn());
    app->AddEvent("Link test while oper works");
    clock.SetLocal(MakeLocalTime(2003, 4, 18, 14, 1, 0));
    app->LogOut();
    EXPECT_FALSE(app->UserLoggedIn());

    // While nobody is logged in.
    clock.SetLocal(MakeLocalTime(2003, 4, 18, 14, 4, 0));
    // Of these three only the link breach is kept for the next user. The shunted alarm and the
    // alarm without a valid site are dropped, as the checks on admin's file show.
    app->AddEvent("Serial Link Breach");
    app->AddEvent("ALARM 3 Shunted\tMeeting room window.");
    app->AddEvent("ALARM 9 On\tNot Valid Alarm Site");

    clock.SetLocal(MakeLocalTime(2003, 4, 18, 14, 5, 9));
    Answer("admin", "korvane");
    app->OnLoginButton();
    ASSERT_TRUE(app->UserLoggedIn());
    EXPECT_EQ(app->LoginFlag(), 1);

    // The whole list is compared, so a file made for the time without a user would fail here too.
    EXPECT_EQ(ActivityFiles(),
              (std::vector<std::filesystem::path>{"admin/04181405.09", "oper/04181400.00"}));
    const std::vector<std::string> admin = ActivityLines("admin/04181405.09");
    // Guards the indexes below: an ASSERT ends the test where an EXPECT would let it read past the
    // end.
    ASSERT_GE(admin.size(), 2u);
    EXPECT_EQ(admin[0], "04/18/03  14:04:00   \tSerial Link Breach");
    EXPECT_EQ(admin[1], "04/18/03  14:05:09   \tLog In\tadmin");
    const std::string all = ReadFile(Users() / "admin/04181405.09");
    EXPECT_EQ(all.find("Shunted"), std::string::npos);
    EXPECT_EQ(all.find("Not Valid"), std::string::npos);
    EXPECT_EQ(all.find("oper works"), std::string::npos);

    const std::vector<std::string> oper = ActivityLines("oper/04181400.00");
    ASSERT_GE(oper.size(), 3u);
    EXPECT_EQ(oper.front(), "04/18/03  14:00:00   \tLog In\toper");
    EXPECT_TRUE(InOrder(oper, {"04/18/03  14:00:00   \tLink test while oper works",
                               "04/18/03  14:01:00   \tLog Out\t"}));
    EXPECT_EQ(oper.back(), "04/18/03  14:01:00   \tLog Out\t") << "nothing after the logout";
}

// Close Station differs from a plain logout in two ways shown here: LoginFlag stays at 1 although
// no user is logged in, and an ordinary event that comes while the station is closed is not kept
// for the next user.
TEST_F(Login, CloseStationEndsTheFileAndAsksForTheNextUser) {
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    clock.SetLocal(MakeLocalTime(2003, 4, 18, 15, 30, 0));
    // The next user cancels the login box.
    app->OnCloseStation();
    EXPECT_EQ(app->StationClosed(), 1);
    EXPECT_EQ(app->LoginFlag(), 1) << "Close Station keeps the state";
    EXPECT_FALSE(app->UserLoggedIn());
    EXPECT_EQ(ActivityLines("oper/04181400.00").back(), "04/18/03  15:30:00   \tLog Out\t");
    app->AddEvent("Serial Link OK");
    // The last line is still the logout, so the event was not added to the file of the user who
    // left.
    EXPECT_EQ(ActivityLines("oper/04181400.00").back(), "04/18/03  15:30:00   \tLog Out\t");

    // The title window covers the console: the login button's "Log" menu leads here again.
    prompts->AnswerMenu(CMor3App::kCloseStationCommand);
    clock.SetLocal(MakeLocalTime(2003, 4, 18, 15, 31, 0));
    app->MainFrame()->m_wndSplash.Show(SW_HIDE);
    Answer("admin", "korvane");
    app->OnLoginButton();
    // One menu was shown, which proves that the button went through its menu and did not open the
    // login box directly.
    ASSERT_EQ(prompts->Menus().size(), 1u);
    EXPECT_TRUE(app->UserLoggedIn());
    EXPECT_EQ(app->StationClosed(), 0);
    // The file opens with its login: what came while the closed station waited for a name is
    // nobody's (no logout of nobody either).
    const std::vector<std::string> admin = ActivityLines("admin/04181531.00");
    ASSERT_GE(admin.size(), 1u);
    EXPECT_EQ(admin[0], "04/18/03  15:31:00   \tLog In\tadmin");
    EXPECT_FALSE(Contains(admin, "04/18/03  15:30:00   \tSerial Link OK"));
}

// The start-up box and the Close Station box, with the long log off: every failed attempt
// waits for the next user's file, as those of the top bar's box after a logout do, and no
// password is written anywhere.
TEST_F(Login, FailedLoginsAtTheStartAndAtAClosedStationReachTheNextUsersFile) {
    // Has to be written before Start, because the setting is read from the profile there; the
    // check of the LongLog flag below confirms that it took effect.
    WriteProfile("datafile", "fullogfile", "No");
    // Types the entries one after the other into the same field, with OK after each, and then
    // cancels. The box asks for a name first and for the password only if the name is known, so
    // "intruder" fails alone while "oper" with "guess1" and "admin" with "guess2" fail as pairs:
    // five entries, three failures. The entries are captured by value because the box opens long
    // after this call has returned.
    const auto failThenCancel = [this](std::vector<std::string> entries) {
        prompts->AnswerModal([entries](CDialog& dialog) {
            ASSERT_NE(dynamic_cast<CNamePasswordDlg*>(&dialog), nullptr);
            for (const std::string& entry : entries) {
                dialog.SetDlgItemText(CNamePasswordDlg::IDC_ENTRY, entry);
                dialog.OnOK();
            }
            dialog.EndDialog(IDCANCEL);
        });
    };
    // Sends the command through the main frame, as the menu does. Each call moves the clock on by
    // 31 seconds, so the two logins of this test fall at 14:00:31 and 14:01:02.
    const auto closeStationAndAnswer = [this](const std::string& user,
                                              const std::string& password) {
        // The brake the failures put on the next entry has run out.
        clock.Advance(std::chrono::seconds(31));
        app->MainFrame()->m_wndSplash.Show(SW_HIDE);
        Answer(user, password);
        app->MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(CMor3App::kCloseStationCommand, 0), 0);
        ASSERT_TRUE(app->UserLoggedIn());
    };
    // Gives the first file in the user's folder, which is enough as each of the two users logs in
    // once here. No file gives an empty text, and the checks for lines then fail.
    const auto fileOf = [this](const std::string& user) {
        for (const std::filesystem::path& file : ActivityFiles()) {
            if (file.parent_path() == user) {
                return ReadFile(Users() / file);
            }
        }
        return std::string();
    };

    failThenCancel({"intruder", "oper", "guess1", "admin", "guess2"});
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_FALSE(app->UserLoggedIn());
    ASSERT_FALSE(TestAppFlags(AppFlag::LongLog));
    closeStationAndAnswer("admin", "korvane");
    const std::vector<std::string> admin = Lines(fileOf("admin"));
    // The failures keep their own time, 14:00:00, although the file that holds them was only
    // started by the login at 14:00:31.
    EXPECT_TRUE(
        InOrder(admin, {"04/18/03  14:00:00   \tLogin Failed\tNo Such Name Registered\tintruder",
                        "04/18/03  14:00:00   \tLogin Failed\tWrong Password\toper",
                        "04/18/03  14:00:00   \tLogin Failed\tWrong Password\tadmin",
                        "04/18/03  14:00:31   \tLog In\tadmin"}))
        << fileOf("admin");

    // Close Station: the next user's box fails once, then he logs in.
    failThenCancel({"nobody"});
    // The clock still stands at admin's login, so this failure is stamped 14:00:31. Unlike an
    // ordinary event at a closed station, it must reach the next user's file.
    app->OnCloseStation();
    ASSERT_FALSE(app->UserLoggedIn());
    closeStationAndAnswer("oper", "watch");
    const std::vector<std::string> oper = Lines(fileOf("oper"));
    EXPECT_TRUE(
        InOrder(oper, {"04/18/03  14:00:31   \tLogin Failed\tNo Such Name Registered\tnobody",
                       "04/18/03  14:01:02   \tLog In\toper"}))
        << fileOf("oper");
    // Both wrong passwords begin with "guess", so one search covers them.
    for (const char* user : {"admin", "oper"}) {
        EXPECT_EQ(fileOf(user).find("guess"), std::string::npos) << user;
    }
    for (const std::string& line : LogLines()) {
        EXPECT_EQ(line.find("guess"), std::string::npos) << line;
    }
}

TEST_F(Login, CloseStationFromTheMenuBarAfterALogoutLogsTheNextUserIn) {
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    app->LogOut();
    EXPECT_EQ(app->TopBar()->GetDlgItemText(CTopBar::IDC_LOGIN), "Login");
    clock.SetLocal(MakeLocalTime(2003, 4, 18, 14, 10, 0));
    Answer("admin", "korvane");
    // After a logout there is nobody to log out, so the command only has to ask for the next name.
    // The top bar's button must follow the state whichever way the login came, hence the text
    // checks before and after.
    app->MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(CMor3App::kCloseStationCommand, 0), 0);
    EXPECT_TRUE(app->UserLoggedIn());
    EXPECT_EQ(app->TopBar()->GetDlgItemText(CTopBar::IDC_LOGIN), "Logout");
    app->AddEvent("Serial Link OK");
    EXPECT_EQ(ActivityLines("admin/04181410.00").back(), "04/18/03  14:10:00   \tSerial Link OK");
    // The menu bar's "Log-Out" ends it.
    app->MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(CMor3App::kLogOutCommand, 0), 0);
    EXPECT_FALSE(app->UserLoggedIn());
    EXPECT_EQ(ActivityLines("admin/04181410.00").back(), "04/18/03  14:10:00   \tLog Out\t");
}

// The files to offer are given as bits, and the login uses them up: after one successful login the
// value is 0 and the next login shows its own box alone.
TEST_F(Login, TheDataFilesOpenOnLogInAreOfferedOnce) {
    const std::filesystem::path data = folder() / "drives/c/korvan32";
    std::filesystem::create_directories(data / "rem");
    std::filesystem::create_directories(data / "other");
    // The chosen files have to exist, so copies are placed outside the data folder. The one for
    // the user file is refused with a message and the default stays; the other is accepted.
    std::filesystem::copy_file(data / "data/kor.1st", data / "rem/kor.1st");
    std::filesystem::copy_file(data / "data/kor.3rd", data / "other/site.3rd");
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    // Bit 1 asks for the user file and bit 4 for the non-iconic one. The bit between them stays
    // clear, so the iconic file must not be offered.
    app->SetOpenOnLogin(1 | 4);
    const auto choose = [this](const std::filesystem::path& file) {
        prompts->AnswerModal([file](CDialog& dialog) {
            dialog.SetDlgItemText(CDataFileDialog::IDC_FILE_NAME, file.string());
            dialog.OnOK();
        });
    };
    Answer("admin", "korvane");
    choose(data / "rem/kor.1st");
    choose(data / "other/site.3rd");
    // Boxes shown during start-up are counted first, so that only those opened by Close Station
    // are compared.
    const size_t before = prompts->Dialogs().size();
    app->OnCloseStation();
    ASSERT_TRUE(app->UserLoggedIn());
    EXPECT_EQ(std::vector<UINT>(prompts->Dialogs().begin() + before, prompts->Dialogs().end()),
              (std::vector<UINT>{CNamePasswordDlg::kTemplateId, CDataFileDialog::IDD,
                                 CDataFileDialog::IDD}))
        << "the user file and the non-iconic file, not the iconic file";
    EXPECT_TRUE(Contains(prompts->Texts(), "Improper File Name. Opening Default File "));
    EXPECT_EQ(app->UserFile(), samplesite::kUserFile);
    EXPECT_EQ(app->ThirdFile(), "c:\\korvan32\\other\\site.3rd");
    EXPECT_EQ(GetLocatorDoc()->m_str3rdFile, app->ThirdFile());
    // This value of 0 is what keeps the second login below from offering files again.
    EXPECT_EQ(app->OpenOnLogin(), 0);

    app->MainFrame()->m_wndSplash.Show(SW_HIDE);
    Answer("admin", "korvane");
    app->OnCloseStation();
    EXPECT_TRUE(app->UserLoggedIn());
    EXPECT_EQ(prompts->Dialogs().back(), CNamePasswordDlg::kTemplateId) << "none offered again";
}

TEST_F(Login, AClearTextPasswordLogsInOnceAndIsThenStoredAsAHash) {
    LogInAs("admin", "korvane");
    ASSERT_TRUE(Start(Build::Standalone3D));
    // Lives outside the block because the user record belongs to the document, which is deleted
    // when the block ends.
    std::string hash;
    {
        const auto site = ReadSite();
        const CUserSetup* admin = site->FindUser("admin");
        ASSERT_NE(admin, nullptr);
        hash = admin->m_String3;
        // A search from the end limited to position 0 can only match at the start, so this asks
        // whether the text begins with the Argon2id mark.
        EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
        EXPECT_EQ(site->FindUser("oper")->m_String3, "watch") << "oper did not log in";
    }
    // The next login goes through the hash; a wrong password is refused.
    Answer("admin", "wrong");
    app->OnCloseStation();
    EXPECT_FALSE(app->UserLoggedIn());
    app->MainFrame()->m_wndSplash.Show(SW_HIDE);
    Answer("admin", "korvane");
    app->OnCloseStation();
    EXPECT_TRUE(app->UserLoggedIn());
    // Argon2 hashes are salted, so hashing the same password again would give another text. An
    // equal one shows that the login only checked the hash and did not store a new one.
    EXPECT_EQ(ReadSite()->FindUser("admin")->m_String3, hash) << "stored once";

    // Never in a log line or an activity file.
    std::vector<std::filesystem::path> files = ActivityFiles();
    // Without a file the loop below would check nothing and still pass; the log is tested for
    // content for the same reason.
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        const std::string text = ReadFile(Users() / file);
        EXPECT_EQ(text.find("$argon2"), std::string::npos) << file;
        EXPECT_EQ(text.find("korvane"), std::string::npos) << file;
    }
    const std::string log = ReadFile(LogPath());
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log.find("$argon2"), std::string::npos);
    EXPECT_EQ(log.find("korvane"), std::string::npos);
}

TEST_F(Login, ALoginLiftsTheShuntsOnTheRecord) {
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    using mor::devices::AlarmState::Shunted;
    // Sets the bit directly, past the application's own way of shunting, so the count has to be
    // set by hand to match it. The login must then clear both.
    ASSERT_TRUE(app->AlarmStates().SetBits(2, Shunted));
    NoOfShuntedAlarms().store(1);
    Answer("admin", "korvane");
    clock.SetLocal(MakeLocalTime(2003, 4, 18, 16, 0, 0));
    app->OnCloseStation();
    EXPECT_EQ(app->AlarmStates().Get(2).value() & Shunted, 0u);
    EXPECT_EQ(NoOfShuntedAlarms().load(), 0);
    // The order matters: the file starts with the login, and the lifted shunt follows in it, so
    // the record shows under whose name the alarm was armed again.
    EXPECT_TRUE(InOrder(ActivityLines("admin/04181600.00"),
                        {"04/18/03  16:00:00   \tLog In\tadmin",
                         "04/18/03  16:00:00   \tALARM 2 Armed\tMotion in the server room."}));
}

// The running application still has oper in memory, so name and password are accepted and the
// login is written to his file. Only the re-read of the user file finds him missing, and the login
// is then taken back with a logout line. LoginFlag falls to 0 here, where Close Station alone
// leaves it at 1.
TEST_F(Login, ALoginWhoseUserIsGoneAfterTheReReadIsRefused) {
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    // Another console removes oper from the user file.
    {
        auto site = ReadSite();
        // The map is keyed by the full name, while FindUser is given the login name "oper".
        CObject* oper = site->m_Users.Get(samplesite::kOperator.m_fullName);
        ASSERT_NE(oper, nullptr);
        // Taken out of the map before it is deleted, so that the save below does not meet a
        // dangling pointer. Removing the key does not delete the object.
        site->m_Users.RemoveKey(samplesite::kOperator.m_fullName);
        delete oper;
        SaveUsers(*site);
    }
    clock.SetLocal(MakeLocalTime(2003, 4, 18, 17, 0, 0));
    Answer("oper", "watch");
    app->OnCloseStation();

    EXPECT_FALSE(app->UserLoggedIn());
    EXPECT_EQ(app->LoginFlag(), 0);
    EXPECT_EQ(app->CurrentUser(), nullptr);
    EXPECT_TRUE(Contains(prompts->Texts(), "No Such User Exists, Error 11, in LocatDoc line 3140"));
    const std::vector<std::string> lines = ActivityLines("oper/04181700.00");
    EXPECT_TRUE(InOrder(
        lines, {"04/18/03  17:00:00   \tLog In\toper", "04/18/03  17:00:00   \tLog Out\t"}));
    // A login can save the user file, as it does to store a hash. Doing that from the old copy in
    // memory would bring the removed user back.
    EXPECT_EQ(ReadSite()->FindUser("oper"), nullptr) << "the login wrote no user back";
    app->AddEvent("Serial Link OK");
    EXPECT_EQ(ActivityLines("oper/04181700.00").back(), "04/18/03  17:00:00   \tLog Out\t");
}

// The two names share their first eight letters, "operator", so folders named by a cut to eight
// would be the same. Each user must still get a folder of his own.
TEST_F(Login, ALongUserNameLogsIntoAFileOfItsOwn) {
    {
        auto site = ReadSite();
        for (const char* name : {"operators", "operator2"}) {
            auto* user = new CUserSetup(CPoint(0, 0), name, 1, 1, name, "pw", "", 0, 0,
                                        CUserSetup::kTypeTag);
            user->m_Maps.SetAt(samplesite::kGroundFloorMap, samplesite::kGroundFloorMap);
            site->m_Users.SetAt(name, user);
        }
        SaveUsers(*site);
    }
    LogInAs("operators", "pw");
    ASSERT_TRUE(Start(Build::Standalone3D));
    Answer("operator2", "pw");
    clock.SetLocal(MakeLocalTime(2003, 4, 18, 14, 2, 0));
    app->OnCloseStation();
    ASSERT_TRUE(app->UserLoggedIn());
    const std::vector<std::filesystem::path> files = ActivityFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0].parent_path(), files[1].parent_path());
    for (const auto& file : files) {
        const std::string text = ReadFile(Users() / file);
        const bool first = text.find("Log In\toperators") != std::string::npos;
        const bool second = text.find("Log In\toperator2") != std::string::npos;
        // Two flags that differ mean that exactly one is set: the file has the login of one user,
        // and neither both nor none.
        EXPECT_NE(first, second) << file << " holds one user's lines";
    }
}

// The document of a restricted user holds only part of the site. The test saves from that document
// and checks that the maps and cameras he cannot see are still in the files afterwards.
TEST_F(Login, ARestrictedLoginShowsHisMapsAndItsSavesKeepEveryMapAndCamera) {
    // The full lists are taken from disk before the restriction and serve as the measure at the
    // end.
    std::vector<std::string> maps;
    std::vector<uint16_t> cameras;
    {
        auto site = ReadSite();
        for (const auto& entry : site->m_Plans) {
            maps.push_back(entry.first);
        }
        for (const auto& entry : site->m_Cameras) {
            cameras.push_back(entry.first);
        }
        auto* oper = site->FindUser("oper");
        oper->m_Maps.RemoveAll();
        oper->m_Maps.SetAt(samplesite::kGroundFloorMap, samplesite::kGroundFloorMap);
        oper->m_Cameras.RemoveAll();
        oper->m_Cameras.SetAt("1", "1");
        // Saved before Start, so that the login already reads the narrowed rights of one map and
        // one camera.
        SaveUsers(*site);
    }
    // The sample needs more than the user may see, or nothing would be hidden and the final
    // comparison would prove little.
    ASSERT_GE(maps.size(), 3u);
    ASSERT_GE(cameras.size(), 3u);
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    CLocatorDoc* doc = GetLocatorDoc();
    ASSERT_NE(doc, nullptr);
    std::vector<std::string> seen;
    for (const auto& entry : doc->m_Plans) {
        seen.push_back(entry.first);
    }
    // "monitormap" is there although it was not among the maps given to him; every other map he
    // lacks is left out.
    EXPECT_EQ(seen, (std::vector<std::string>{samplesite::kGroundFloorMap, "monitormap"}));
    ASSERT_NE(doc->m_pCurrentMap, nullptr);
    EXPECT_EQ(doc->m_pCurrentMap->m_String2, samplesite::kGroundFloorMap);
    EXPECT_EQ(doc->m_Cameras.GetCount(), 1);

    // A save made now, as every site dialog makes one.
    doc->m_nSaveMode = CLocatorDoc::SaveIconic;
    ASSERT_TRUE(doc->OnSaveDocument(app->DataFile()));
    // The application is stopped before the files are read again, so a save made while closing
    // would count as well.
    Stop();

    const auto site = ReadSite();
    std::vector<std::string> mapsAfter;
    for (const auto& entry : site->m_Plans) {
        mapsAfter.push_back(entry.first);
    }
    std::vector<uint16_t> camerasAfter;
    for (const auto& entry : site->m_Cameras) {
        camerasAfter.push_back(entry.first);
    }
    // Both lists come from ReadSite in the same way, so equal lists mean that no map was lost,
    // added or renamed by the save.
    EXPECT_EQ(mapsAfter, maps);
    EXPECT_EQ(camerasAfter, cameras);
}

} // namespace
} // namespace mor::app::test
