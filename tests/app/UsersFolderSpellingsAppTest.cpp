// A site whose users' folder lies on disk under two spellings of "sécu": the 1252 bytes an
// earlier build named it with, and the UTF-8 of a copy from another machine, a merge or a
// mkdir. Every record of a login (its events, a memo, its log-out) reaches the file the login
// made, the activity log offers the older logs of both folders, and the operator is told; a
// line that cannot be written is reported, never dropped.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/dialogs/events/CActivityLogDlg.h"
#include "console/dialogs/events/CEventsDlg.h"
#include "console/dialogs/memo/CMemoDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/frame/StillFileNotice.h"
#include "platform/afx/ListBox.h"
#include "platform/win/Clock.h"
#include "platform/win/CriticalSection.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace mor::app::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// The users' folder of the profile, in the system's text.
const std::string kUsersFolder = "c:\\korvan32\\s\xE9"
                                 "cu\\users";
// "sécu" on disk: as an earlier build named it (1252), and in UTF-8.
const std::string kEarlierName = "s\xE9"
                                 "cu";
const std::string kUtf8Name = "s\xC3\xA9"
                              "cu";
constexpr UINT kActivityLogCommand = 33000;
constexpr const char* kAlarm = "ALARM 2 On\tMotion in the server room.";
constexpr const char* kMemo = "Memo\tDoor checked";
constexpr const char* kToldTwice = "Lies On Disk Under 2 Names";
constexpr const char* kToldUnwritten = "Cannot Write The Activity Log";
// The older logins kept in each folder, and their lines in the activity log browser.
constexpr const char* kEarlierLog = "03141502.07";
constexpr const char* kEarlierLine = "oper\t03\\14 15:02:07";
constexpr const char* kEarlierText = "Memo\tkept by the earlier build";
constexpr const char* kCopiedLog = "05010800.00";
constexpr const char* kCopiedLine = "oper\t05\\01 08:00:00";
constexpr const char* kCopiedText = "Memo\tcopied from the other console";
// What ends a line of a user's folder that lies on disk under both spellings.
const std::string kInEarlier = "\ts\xE9"
                               "cu (1252, Earlier Build)";
const std::string kInUtf8 = "\ts\xE9"
                            "cu (UTF-8)";

// Each line of a file after its stamp (the text from its first TAB on).
Strings TextsOf(const fs::path& file) {
    Strings texts;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        texts.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return texts;
}

Strings TextsOf(const Strings& lines) {
    Strings texts;
    for (const std::string& line : lines) {
        const size_t tab = line.find('\t');
        texts.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return texts;
}

size_t CountHolding(const Strings& texts, const std::string& part) {
    return static_cast<size_t>(std::count_if(texts.begin(), texts.end(), [&](const auto& text) {
        return text.find(part) != std::string::npos;
    }));
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Where the second spelling comes from, and so where the login starts.
enum class Second {
    // A copy holding the user's folder is there at login: the mapping's UTF-8 one is taken.
    CopiedBeforeLogin,
    // Only the folder, made by hand before the login: the user's folder is found where it is.
    MadeBeforeLogin,
    // A copy appears while the login runs: nothing of the login moves.
    CopiedDuringLogin,
};

struct SpellingCase {
    const char* name;
    Second second;
    bool startsInCopy;
    Strings offered;
};

class UsersFolderSpellings : public AppTest {
protected:
    fs::path Earlier() const { return folder() / "drives" / "c" / "korvan32" / kEarlierName; }
    fs::path Copy() const { return folder() / "drives" / "c" / "korvan32" / kUtf8Name; }

    void Copied() {
        WriteFile(Copy() / "users" / "oper" / kCopiedLog,
                  "05/01/26  08:00:00   \tLog In\toper\n05/01/26  08:01:00   \t" +
                      std::string(kCopiedText) + "\n");
    }

    // The site of an earlier build, whose users' folder is named in 1252, with "oper" logged
    // in at start on the unit's port.
    void PrepareSite() {
        WriteSite();
        WriteProfile("datafile", "userlog", kUsersFolder);
        WriteFile(Earlier() / "users" / "oper" / kEarlierLog,
                  "03/14/26  15:02:07   \tLog In\toper\n03/14/26  15:03:00   \t" +
                      std::string(kEarlierText) + "\n");
        UsePortPty();
        LogInAs("oper", "watch");
    }

    // The file of the login at start, in the users' folder of either spelling.
    fs::path LoginFile(bool inCopy) const {
        return (inCopy ? Copy() : Earlier()) / "users" / "oper" / "12170930.15";
    }

    // The unit reports alarm 2 and the idle pass records it into `file`.
    void AlarmFromTheUnit(const fs::path& file) {
        CLocatorDoc& doc = *app->SiteDocument();
        ASSERT_TRUE(UnitPort().Write(std::string_view("@V002"), 1s).ok());
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] {
            mor::win::CSingleLock lock(AlarmLock());
            return doc.IsActiveAlarm(2) == 1;
        }));
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] {
            app->OnIdle(0);
            return CountHolding(TextsOf(file), kAlarm) > 0;
        }));
    }

    // The top bar's Events: the list of this login, and a memo typed into it.
    Strings EventsWithAMemo() {
        Strings listed;
        prompts->AnswerModal([&](CDialog& events) {
            prompts->AnswerModal([](CDialog& memo) {
                memo.GetDlgItem(CMemoDlg::IDC_TEXT)->SetWindowText("Door checked");
                memo.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
            events.SendMessage(WM_COMMAND, MAKEWPARAM(CEventsDlg::IDC_MEMO, BN_CLICKED), 0);
            listed = static_cast<CEventsDlg&>(events).m_Lines;
            events.EndDialog(IDOK);
        });
        app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_EVENTS, BN_CLICKED), 0);
        return TextsOf(listed);
    }

    // The activity log browser: what it offers, and each of `chosen` opened in turn.
    Strings Browse(const Strings& chosen, std::vector<Strings>& opened) {
        Strings offered;
        for (const std::string& line : chosen) {
            prompts->AnswerModal([&offered, line](CDialog& browser) {
                auto* list = browser.GetDlgItem<CListBox>(CActivityLogDlg::IDC_LIST);
                ASSERT_NE(list, nullptr);
                offered.clear();
                for (int i = 0; i < list->GetCount(); ++i) {
                    offered.push_back(list->GetText(i));
                }
                list->SetCurSel(list->FindStringExact(-1, line));
                browser.SendMessage(WM_COMMAND,
                                    MAKEWPARAM(CActivityLogDlg::IDC_LIST, LBN_SELCHANGE), 0);
                browser.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
            prompts->AnswerModal([&opened](CDialog& events) {
                opened.push_back(TextsOf(static_cast<CEventsDlg&>(events).m_Lines));
                events.EndDialog(IDOK);
            });
        }
        prompts->AnswerModal([](CDialog& browser) { browser.EndDialog(IDCANCEL); });
        app->MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(kActivityLogCommand, BN_CLICKED), 0);
        return offered;
    }

    // Every file below the site's folder that holds `text`.
    std::vector<fs::path> FilesHolding(const std::string& text) const {
        std::vector<fs::path> found;
        for (const auto& entry :
             fs::recursive_directory_iterator(folder() / "drives" / "c" / "korvan32")) {
            if (entry.is_regular_file() && CountHolding(TextsOf(entry.path()), text) > 0) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    mor::win::FakeClock m_clock{mor::win::MakeLocalTime(2026, 12, 17, 9, 30, 15)};
    mor::win::ScopedClock m_scopedClock{m_clock};
};

class SecondSpelling : public UsersFolderSpellings,
                       public ::testing::WithParamInterface<SpellingCase> {};

TEST_P(SecondSpelling, EveryRecordOfTheLoginReachesItsFileAndBothFoldersAreOffered) {
    const SpellingCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(PrepareSite());
    if (c.second == Second::CopiedBeforeLogin) {
        Copied();
    } else if (c.second == Second::MadeBeforeLogin) {
        fs::create_directories(Copy());
    }
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_TRUE(app->UserLoggedIn());
    const fs::path file = LoginFile(c.startsInCopy);
    ASSERT_TRUE(fs::is_regular_file(file));
    if (c.second == Second::CopiedDuringLogin) {
        Copied();
    }

    ASSERT_NO_FATAL_FAILURE(AlarmFromTheUnit(file));
    const Strings listed = EventsWithAMemo();
    EXPECT_TRUE(InOrder(listed, {"Log In\toper", kAlarm, kMemo})) << "the running login's list";
    std::vector<Strings> opened;
    const Strings offered = Browse(c.offered, opened);
    app->LogOut();

    const Strings written = TextsOf(file);
    EXPECT_TRUE(InOrder(written, {"Log In\toper", kAlarm, kMemo, "Log Out\t"}));
    EXPECT_EQ(FilesHolding(kMemo), std::vector<fs::path>{file}) << "the memo nowhere else";
    EXPECT_EQ(FilesHolding("Log Out\t"), std::vector<fs::path>{file});
    EXPECT_EQ(offered, c.offered);
    ASSERT_EQ(opened.size(), c.offered.size());
    if (c.offered.size() == 2) {
        EXPECT_TRUE(InOrder(opened[0], {"Log In\toper", kEarlierText}));
        EXPECT_TRUE(InOrder(opened[1], {"Log In\toper", kCopiedText}));
    }
    // Told once, on the screen and in the log, naming the folder as it lies on disk and each
    // spelling of it by its bytes.
    const Strings told = prompts->Texts();
    ASSERT_EQ(CountHolding(told, kToldTwice), 1u) << ::testing::PrintToString(told);
    const std::string korvan = (folder() / "drives" / "c" / "korvan32").string();
    EXPECT_EQ(CountHolding(told, "The Folder " + korvan +
                                     "/s\xE9"
                                     "cu Lies"),
              1u);
    EXPECT_EQ(CountHolding(told, "\ns\xE9"
                                 "cu (UTF-8)"),
              1u);
    EXPECT_EQ(CountHolding(told, "\ns\xE9"
                                 "cu (1252, Earlier Build)"),
              1u);
    EXPECT_EQ(CountHolding(LogLines(), kToldTwice), 1u);
    EXPECT_EQ(CountHolding(told, kToldUnwritten), 0u);
    Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, SecondSpelling,
    ::testing::Values(SpellingCase{"CopiedBeforeLogin",
                                   Second::CopiedBeforeLogin,
                                   true,
                                   {kEarlierLine + kInEarlier, kCopiedLine + kInUtf8}},
                      SpellingCase{
                          "MadeBeforeLogin", Second::MadeBeforeLogin, false, {kEarlierLine}},
                      SpellingCase{"CopiedDuringLogin",
                                   Second::CopiedDuringLogin,
                                   false,
                                   {kEarlierLine + kInEarlier, kCopiedLine + kInUtf8}}),
    [](const ::testing::TestParamInfo<SpellingCase>& info) { return info.param.name; });

// The users' folder copied whole (cp -a) to its other spelling while a login runs: from then
// on the activity log lists each login once for each spelling, says which, and each line
// opens its own file - the login's real log with its alarm, memo and log-out, and the copy's
// part of it.
TEST_F(UsersFolderSpellings, EachSpellingOfALogIsALineThatOpensItsOwnFile) {
    ASSERT_NO_FATAL_FAILURE(PrepareSite());
    ASSERT_TRUE(Start(Build::Standalone3D));
    const fs::path file = LoginFile(false);
    ASSERT_TRUE(fs::is_regular_file(file));
    ASSERT_NO_FATAL_FAILURE(AlarmFromTheUnit(file));
    fs::copy(Earlier(), Copy(), fs::copy_options::recursive);
    EventsWithAMemo();
    app->LogOut();
    m_clock.Advance(std::chrono::minutes(2));
    AnswerLogin("oper", "watch");
    app->OnLoginButton();
    ASSERT_TRUE(app->UserLoggedIn());

    const std::string login = "oper\t12\\17 09:30:15";
    const Strings lines = {kEarlierLine + kInEarlier, kEarlierLine + kInUtf8, login + kInEarlier,
                           login + kInUtf8};
    std::vector<Strings> opened;
    EXPECT_EQ(Browse(lines, opened), lines) << "the running login's own file is left out";
    app->LogOut();
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0], opened[1]) << "the earlier login, copied";
    EXPECT_TRUE(InOrder(opened[0], {"Log In\toper", kEarlierText}));
    EXPECT_TRUE(InOrder(opened[2], {"Log In\toper", kAlarm, kMemo, "Log Out\t"}))
        << "the login's own file";
    EXPECT_TRUE(InOrder(opened[3], {"Log In\toper", kAlarm}));
    EXPECT_EQ(CountHolding(opened[3], kMemo), 0u) << "the copy made before the memo";
    Stop();
}

// A login's stills go beside the users' folder its activity log lies in: a folder of the other
// spelling made while it runs takes none of them, and the still of the Events list's "Video
// Capture" line is found and shown, the earlier one as the later.
TEST_F(UsersFolderSpellings, AStillGoesBesideTheUsersFolderOfItsLoginAndIsShownFromThere) {
    SetCard("3D card");
    ASSERT_NO_FATAL_FAILURE(PrepareSite());
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_TRUE(MakeFirstCameraLive());
    const auto capture = [&] {
        app->SetVideoMode(2);
        app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_CAPTURE, BN_CLICKED), 0);
    };
    capture();
    fs::create_directories(Copy()); // a mkdir of the other spelling
    m_clock.Advance(std::chrono::minutes(1));
    capture();
    const fs::path month = Earlier() / "capture" / "oper" / "12";
    EXPECT_TRUE(fs::is_regular_file(month / "17093015.tga"));
    EXPECT_TRUE(fs::is_regular_file(month / "17093115.tga"));
    EXPECT_TRUE(fs::is_empty(Copy())) << "nothing of the login in the other spelling";

    for (const char* stamp : {"09:30:15", "09:31:15"}) {
        SCOPED_TRACE(stamp);
        prompts->AnswerModal([stamp](CDialog& events) {
            auto* list = events.GetDlgItem<CListBox>(CEventsDlg::IDC_LIST);
            ASSERT_NE(list, nullptr);
            int line = -1;
            for (int i = 0; i < list->GetCount(); ++i) {
                const std::string text = list->GetText(i);
                if (text.find(stamp) != std::string::npos &&
                    text.find("Video Capture") != std::string::npos) {
                    line = i;
                }
            }
            ASSERT_GE(line, 0);
            list->SetCurSel(line);
            events.SendMessage(WM_COMMAND, MAKEWPARAM(CEventsDlg::IDC_LIST, LBN_SELCHANGE), 0);
            events.SendMessage(WM_COMMAND, MAKEWPARAM(CEventsDlg::IDC_VIEW, BN_CLICKED), 0);
        });
        app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_EVENTS, BN_CLICKED), 0);
        CVideoScreen& video = app->MainFrame()->m_wndVideo;
        ASSERT_EQ(video.m_bShowCaptureFile, 1);
        video.UpdateWindow();
        EXPECT_EQ(CountHolding(prompts->Texts(), StillFileNotice::kNoSuchFile), 0u);
        app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_HELP, BN_CLICKED), 0);
    }
    Stop();
}

TEST_F(UsersFolderSpellings, ALineThatCannotBeWrittenIsReported) {
    ASSERT_NO_FATAL_FAILURE(PrepareSite());
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_TRUE(app->UserLoggedIn());
    const fs::path file = LoginFile(false);
    ASSERT_TRUE(fs::is_regular_file(file));
    // The user's folder goes while the login runs.
    fs::remove_all(file.parent_path());
    app->AddEvent("ALARM 5 On\tPerimeter fence, north-east.");
    app->AddEvent("ALARM 4 On\tLab freezer alarm.");
    app->LogOut();

    // The operator is told once; the log file keeps every line the activity log lost.
    const Strings told = prompts->Texts();
    ASSERT_EQ(CountHolding(told, kToldUnwritten), 1u) << ::testing::PrintToString(told);
    const Strings logged = LogLines();
    for (const char* text : {"ALARM 5 On\tPerimeter fence, north-east.",
                             "ALARM 4 On\tLab freezer alarm.", "Log Out\t"}) {
        SCOPED_TRACE(text);
        size_t reported = 0;
        for (const std::string& line : logged) {
            reported += line.find("Activity log not written") != std::string::npos &&
                        line.find(text) != std::string::npos;
        }
        EXPECT_EQ(reported, 1u);
    }
    EXPECT_FALSE(fs::exists(file.parent_path())) << "nothing made again behind the operator";
    Stop();
}

} // namespace
} // namespace mor::app::test
