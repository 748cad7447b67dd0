// Every report the unit was answered for and every record of a login leaves a line the
// operator can read: a contact programmed without an icon raises nothing but is recorded, and
// a login whose activity log cannot be written keeps its lines in the log file, the full log
// on or off, telling the operator once until a write gets through again.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/AlarmState.h"
#include "console/dialogs/events/CEventsDlg.h"
#include "console/dialogs/login/CLoginDlg.h"
#include "console/dialogs/memo/CMemoDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CTopBar.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/win/Clock.h"
#include "platform/win/CriticalSection.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>
#include <thread>

namespace mor::app::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// The sample's alarm 20, a contact programmed without an icon.
constexpr const char* kPanicOn = "ALARM 20 On\tPanic button, control room desk.";
constexpr const char* kPanicOff = "ALARM 20 Off\tPanic button, control room desk.";
// A number below the sample's alarm count that no site holds.
constexpr const char* kNoSiteOn = "ALARM 99 On\tNot Valid Alarm Site";
constexpr const char* kServerRoomOn = "ALARM 2 On\tMotion in the server room.";
constexpr const char* kLobbyOn = "ALARM 1 On\tLobby door opened. Check camera 1.";
constexpr const char* kLobbyOff = "ALARM 1 Off\tLobby door opened. Check camera 1.";
constexpr const char* kMemo = "Memo\tDoor checked";
constexpr const char* kToldUnwritten = "Cannot Write The Activity Log";
constexpr const char* kNotWritten = "Activity log not written";

// The activity log's lines whole, stamps and all.
Strings RawLines(const CLocatorDoc& doc) {
    Strings lines;
    std::ifstream in(doc.m_ActivityLogFile);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The moment of a line's stamp ("%m/%d/%y  %H:%M:%S").
std::time_t StampOf(const std::string& line) {
    std::tm local{};
    std::istringstream in(line);
    in >> std::get_time(&local, "%m/%d/%y %H:%M:%S");
    local.tm_isdst = -1;
    return in.fail() ? 0 : std::mktime(&local);
}

std::time_t Now() {
    return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}

size_t CountHolding(const Strings& lines, const std::string& part) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
        return line.find(part) != std::string::npos;
    }));
}

class EveryLineKept : public AppTest {
protected:
    // The unit sends `frame` and reads the console's acknowledge `answer`.
    void UnitSendsAndIsAnswered(const std::string& frame, const std::string& answer) {
        ASSERT_TRUE(UnitPort().Write(frame, 1s).ok());
        const std::string read = UnitReadsUntil(answer);
        ASSERT_NE(read.find(answer), std::string::npos) << "the unit read: " << read;
    }

    // Idle passes until `done` holds.
    bool IdleUntil(const std::function<bool()>& done) {
        return mor::afx::test::PumpUntil([&] {
            app->OnIdle(0);
            return done();
        });
    }

    // A memo typed through the top bar's Events.
    void TypeMemo(const std::string& text) {
        prompts->AnswerModal([&](CDialog& events) {
            prompts->AnswerModal([&](CDialog& memo) {
                memo.GetDlgItem(CMemoDlg::IDC_TEXT)->SetWindowText(text);
                memo.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
            events.SendMessage(WM_COMMAND, MAKEWPARAM(CEventsDlg::IDC_MEMO, BN_CLICKED), 0);
            events.EndDialog(IDOK);
        });
        app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_EVENTS, BN_CLICKED), 0);
    }

    // The log file's lines that report a line the activity log lost.
    Strings LostLines() const {
        Strings lost;
        for (const std::string& line : LogLines()) {
            if (line.rfind(kNotWritten, 0) == 0) {
                lost.push_back(line);
            }
        }
        return lost;
    }

    bool Listed(int point) const {
        mor::win::CSingleLock lock(AlarmLock());
        return app->SiteDocument()->IsActiveAlarm(static_cast<uint16_t>(point)) == 1;
    }

    fs::path UsersFolder() const { return folder() / "drives" / "c" / "korvan32" / "users"; }

    // What the next modal run saw while the unit reported alarm 1 restored and on again.
    struct OffAndOnAgain {
        bool up = false;       // a modal run was up
        std::time_t first = 0; // the frames came between these moments
        std::time_t last = 0;
        uint32_t pending = 0; // the reports the idle scan had not taken when the run ended
    };
    // Inside the next modal run: W then V of alarm 1 from the unit, then `whileUp`, then
    // `close` with the run's window.
    void OffAndOnAgainInTheNextModalRun(OffAndOnAgain& seen, std::function<void()> whileUp,
                                        std::function<void(QWidget*)> close) {
        QTimer::singleShot(0, [this, &seen, whileUp, close] {
            seen.up = mor::afx::test::PumpUntil([] { return QApplication::activeModalWidget(); });
            seen.first = Now();
            UnitSendsAndIsAnswered("@W001", "001+00~");
            UnitSendsAndIsAnswered("@V001", "001+01~");
            seen.last = Now();
            whileUp();
            seen.pending =
                app->AlarmStates().Get(1).value_or(0) & mor::devices::AlarmState::History;
            close(QApplication::activeModalWidget());
        });
    }

    // `lines` are alarm 1's Off and On, stamped within the moments of the frames.
    static void ExpectOffAndOnAgain(const Strings& lines, const OffAndOnAgain& seen) {
        EXPECT_TRUE(seen.up);
        EXPECT_EQ(seen.pending, mor::devices::AlarmState::History)
            << "no idle pass while the window was up";
        ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(kLobbyOff), std::string::npos);
        EXPECT_NE(lines[1].find(kLobbyOn), std::string::npos);
        for (const std::string& line : lines) {
            EXPECT_GE(StampOf(line), seen.first) << line;
            EXPECT_LE(StampOf(line), seen.last) << line;
        }
    }
};

TEST_F(EveryLineKept, AContactWithoutAnIconIsRecordedAndRaisesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartAsOperatorOnSampleSite());
    const CLocatorDoc& doc = *app->SiteDocument();

    ASSERT_NO_FATAL_FAILURE(UnitSendsAndIsAnswered("@V020", "020+01~"));
    ASSERT_TRUE(IdleUntil([&] { return Contains(ActivityLines(doc), kPanicOn); }));
    ASSERT_NO_FATAL_FAILURE(UnitSendsAndIsAnswered("@W020", "020+00~"));
    ASSERT_NO_FATAL_FAILURE(UnitSendsAndIsAnswered("@V099", "099+01~"));
    ASSERT_TRUE(IdleUntil([&] { return Contains(ActivityLines(doc), kNoSiteOn); }));

    const Strings lines = ActivityLines(doc);
    EXPECT_TRUE(InOrder(lines, {kPanicOn, kPanicOff, kNoSiteOn}));
    EXPECT_EQ(CountHolding(lines, "ALARM 20 "), 2u) << "one line a report";
    // No alarm point: no state, not pending, no blink.
    EXPECT_EQ(app->AlarmStates().Get(20).value() & mor::devices::AlarmState::ReportState, 0u);
    EXPECT_FALSE(Listed(20));
    EXPECT_EQ(CLocatorDoc::NoOfActiveAlarms(), 0);
    // The log file has them too, with the full log on.
    EXPECT_TRUE(Contains(LogLines(), kPanicOn));
}

TEST_F(EveryLineKept, AUsersFolderThatCannotBeWrittenKeepsEveryLineInTheLogFile) {
    WriteSite();
    WriteProfile("datafile", "fullogfile", "No");
    // A file where the users' folder belongs: no folder can be made below it, whoever runs the
    // console.
    fs::remove_all(UsersFolder());
    std::ofstream(UsersFolder()) << "in the way";
    UsePortPty();
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_TRUE(app->UserLoggedIn());

    ASSERT_NO_FATAL_FAILURE(UnitSendsAndIsAnswered("@V020", "020+01~"));
    ASSERT_NO_FATAL_FAILURE(UnitSendsAndIsAnswered("@V002", "002+01~"));
    ASSERT_TRUE(IdleUntil([&] {
        const Strings lost = LostLines();
        return CountHolding(lost, kServerRoomOn) > 0 && CountHolding(lost, kPanicOn) > 0;
    }));
    TypeMemo("Door checked");
    app->LogOut();

    const Strings lost = LostLines();
    for (const char* text : {"Log In\toper", kPanicOn, kServerRoomOn, kMemo, "Log Out\t"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CountHolding(lost, text), 1u) << ::testing::PrintToString(lost);
    }
    // Only there: the full log is off.
    EXPECT_EQ(CountHolding(LogLines(), kServerRoomOn), 1u);
    EXPECT_TRUE(Contains(LogLines(), "Disabling longlogfile"));
    const Strings told = prompts->Texts();
    EXPECT_EQ(CountHolding(told, kToldUnwritten), 1u) << ::testing::PrintToString(told);
    EXPECT_TRUE(fs::is_regular_file(UsersFolder())) << "nothing made in its place";
}

TEST_F(EveryLineKept, TheOperatorIsToldAgainOnceAWriteHasGotThrough) {
    WriteSite();
    WriteProfile("datafile", "fullogfile", "No");
    UsePortPty();
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    const fs::path file = app->SiteDocument()->m_ActivityLogFile;
    ASSERT_TRUE(fs::is_regular_file(file));
    // A folder in the file's place: no write gets through.
    const auto blocked = [&](bool on) {
        fs::remove_all(file);
        if (on) {
            fs::create_directory(file);
        }
    };

    blocked(true);
    app->AddEvent("ALARM 5 On\tPerimeter fence, north-east.");
    app->AddEvent("ALARM 4 On\tLab freezer alarm.");
    EXPECT_EQ(CountHolding(prompts->Texts(), kToldUnwritten), 1u);
    blocked(false);
    app->AddEvent("ALARM 1 On\tLobby door opened. Check camera 1.");
    EXPECT_EQ(ActivityLines(*app->SiteDocument()),
              Strings{"ALARM 1 On\tLobby door opened. Check camera 1."});
    blocked(true);
    app->AddEvent("ALARM 3 On\tMeeting room window.");
    app->LogOut();

    EXPECT_EQ(CountHolding(prompts->Texts(), kToldUnwritten), 2u)
        << "told again after the write that got through, once";
    const Strings lost = LostLines();
    for (const char* text : {"ALARM 5 On", "ALARM 4 On", "ALARM 3 On", "Log Out\t"}) {
        EXPECT_EQ(CountHolding(lost, text), 1u) << text;
    }
    EXPECT_EQ(CountHolding(lost, "ALARM 1 On"), 0u);
}

TEST_F(EveryLineKept, LinesOfAnotherThreadKeepTheirOrderAndTheMomentTheyCame) {
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2003, 4, 18, 22, 0, 0)};
    mor::win::ScopedClock scoped{clock};
    WriteSite();
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    const CLocatorDoc& doc = *app->SiteDocument();
    const auto fromAnotherThread = [&](const std::string& text) {
        std::thread([&] { app->AddEvent(text); }).join();
    };

    fromAnotherThread(kLobbyOff);
    clock.Advance(2s);
    fromAnotherThread(kLobbyOn);
    clock.Advance(3s);
    // The GUI thread's own line comes after the waiting ones, whichever message came first.
    app->AddEvent("Memo\tshift change");

    const Strings lines = RawLines(doc);
    ASSERT_GE(lines.size(), 3u);
    const Strings last(lines.end() - 3, lines.end());
    EXPECT_EQ(last, (Strings{std::string("04/18/03  22:00:00   \t") + kLobbyOff,
                             std::string("04/18/03  22:00:02   \t") + kLobbyOn,
                             "04/18/03  22:00:05   \tMemo\tshift change"}));
}

// Alarm 1 on; while a window is up the unit reports it restored and on again: both lines are
// in the activity log before the window closes, in order, stamped when the frames came. The
// idle scan, held by the window, then runs the report's actions.
TEST_F(EveryLineKept, AnEndAndAReportAgainAreRecordedWhileAWindowIsUp) {
    ASSERT_NO_FATAL_FAILURE(StartAsOperatorOnSampleSite());
    const CLocatorDoc& doc = *app->SiteDocument();
    ASSERT_NO_FATAL_FAILURE(UnitSendsAndIsAnswered("@V001", "001+01~"));
    ASSERT_TRUE(IdleUntil([&] { return Contains(ActivityLines(doc), kLobbyOn); }));
    ASSERT_NE(UnitReadsUntil("001#00~").find("001#00~"), std::string::npos) << "its actions";

    struct Window {
        const char* name;
        std::function<void()> open;
    };
    const Window windows[] = {
        {"a message box", [] { AfxMessageBox("Shift note"); }},
        {"the About box", [&] { app->OnAppAbout(); }},
        {"the Events dialog",
         [&] {
             app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_EVENTS, BN_CLICKED), 0);
         }},
    };
    namespace AlarmState = mor::devices::AlarmState;
    prompts.reset(); // real windows, each in its own modal run
    for (const Window& window : windows) {
        SCOPED_TRACE(window.name);
        const size_t before = RawLines(doc).size();
        OffAndOnAgain seen;
        bool recorded = false;
        OffAndOnAgainInTheNextModalRun(
            seen,
            [&] {
                recorded =
                    mor::afx::test::PumpUntil([&] { return RawLines(doc).size() >= before + 2; });
            },
            [](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    box->done(QMessageBox::Ok);
                } else if (auto* dialog = dynamic_cast<CDialog*>(mor::afx::WndFromWidget(modal))) {
                    dialog->EndDialog(IDCANCEL);
                }
            });
        window.open();
        EXPECT_TRUE(recorded) << "recorded while the window was up";
        const Strings lines = RawLines(doc);
        ExpectOffAndOnAgain(Strings(lines.begin() + long(before), lines.end()), seen);
        // The idle scan runs the report's actions once the window is gone; no line twice.
        ASSERT_TRUE(IdleUntil(
            [&] { return (app->AlarmStates().Get(1).value_or(0) & AlarmState::History) == 0; }));
        EXPECT_NE(UnitReadsUntil("001#00~").find("001#00~"), std::string::npos);
        EXPECT_EQ(RawLines(doc).size(), before + 2);
    }
    prompts.emplace();
}

// At a shift change, logged out with the login box up: the lines wait for the next user's file
// and are in it after his login, in order, stamped when the frames came.
TEST_F(EveryLineKept, ReportsWhileTheLoginBoxIsUpGoIntoTheNextUsersFile) {
    ASSERT_NO_FATAL_FAILURE(StartAsOperatorOnSampleSite());
    CLocatorDoc& doc = *app->SiteDocument();
    ASSERT_NO_FATAL_FAILURE(UnitSendsAndIsAnswered("@V001", "001+01~"));
    ASSERT_TRUE(IdleUntil([&] { return Contains(ActivityLines(doc), kLobbyOn); }));
    app->LogOut();
    ASSERT_FALSE(app->UserLoggedIn());

    prompts.reset();
    OffAndOnAgain seen;
    OffAndOnAgainInTheNextModalRun(
        seen, [] {},
        [](QWidget* modal) {
            if (auto* login = dynamic_cast<CDialog*>(mor::afx::WndFromWidget(modal))) {
                login->SetDlgItemText(CLoginDlg::IDC_ENTRY, "oper");
                login->OnOK();
                login->SetDlgItemText(CLoginDlg::IDC_ENTRY, "watch");
                login->OnOK();
            }
        });
    app->OnLoginButton();
    prompts.emplace();
    ASSERT_TRUE(app->UserLoggedIn());
    // The lines may still be on their way when the box closes: they come with the next message.
    ASSERT_TRUE(IdleUntil([&] {
        const Strings lines = ActivityLines(doc);
        return Contains(lines, kLobbyOff) && Contains(lines, kLobbyOn);
    }));
    Strings alarm;
    for (const std::string& line : RawLines(doc)) {
        if (line.find("\tALARM 1 ") != std::string::npos) {
            alarm.push_back(line);
        }
    }
    ExpectOffAndOnAgain(alarm, seen);
}

} // namespace
} // namespace mor::app::test
