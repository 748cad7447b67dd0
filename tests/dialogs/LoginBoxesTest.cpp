// The login box in its three uses, driven through a fake of the application: the start-up box
// and the top bar's box take a registered name, then that user's password; the identity check
// takes only the user logged in, and logs the user out whenever it is not passed. No
// application object exists in this program.

#include "afx/AfxTestSupport.h"
#include "support/FakeConsoleServices.h"
#include "support/UserRecords.h"

#include "console/dialogs/login/CLoginDlg.h"
#include "console/dialogs/login/CNamePasswordDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/LoginBrake.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/Button.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

using mor::afx::ScriptedPrompts;
using namespace std::chrono_literals;

namespace {

enum class Box {
    None,
    NamePassword,   // CNamePasswordDlg, at start-up
    Login,          // CLoginDlg, the top bar's login
    IdCheck,        // CLoginDlg with the mode "ID Check"
    IdCheckNoTimer, // the same, on a system that gives it no timer
};

// The identity check where the system has no timer to give.
class LoginDlgWithoutTimer : public CLoginDlg {
public:
    using CLoginDlg::CLoginDlg;

protected:
    // Reports that the timer could not be started. The identity check must then fail without being
    // shown and log the user out, since it could not enforce its minute.
    bool StartCheckTimer() override { return false; }
};

// What one run of a box leaves behind. The values are copied out because the box itself is gone
// when Run returns.
struct Outcome {
    int result = 0;
    std::string caption;
    // The texts of the message boxes shown during the run, in order.
    std::vector<std::string> messages;
    std::string label; // the label when the script gave up
    // Set when the box ended with IDOK, null when it was cancelled.
    CUserSetup* user = nullptr;
    // The login name, as in m_String1 of the record, not the full name under which the document
    // keeps the user.
    std::string name;
    // Stays false if the box ended before it was ever shown, which the result alone cannot tell
    // from a cancel.
    bool scriptRan = false;
};

// Run picks the dialog class and mode for a kind of box and hands it to Drive, which types the
// entries and collects an Outcome. The users, the clock, the failure count and the log are all in
// `services`, so they carry over from one run to the next within a test unless the test resets
// them.
class LoginBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        oper = AddUser("oper", "Duty Operator", "watch");
        admin = AddUser("admin", "Administrator", "korvane");
        services.document = &doc;
    }

    CUserSetup* AddUser(const std::string& login, const std::string& fullName,
                        const std::string& password) {
        return mor::test::AddUser(doc, login, fullName, password);
    }

    // Types each entry and presses Enter, until the box ends; then `last` acts on the box (by
    // default it cancels it).
    template <class Dialog>
    Outcome Drive(Dialog& box, const std::vector<std::string>& entries,
                  const std::function<void(CDialog&)>& last) {
        Outcome outcome;
        // A new set of prompts for each run, so the messages collected at the end are those of
        // this run only.
        prompts.emplace();
        prompts->AnswerModal([&](CDialog& dialog) {
            outcome.scriptRan = true;
            outcome.caption = dialog.GetWindowText();
            for (const std::string& entry : entries) {
                dialog.SetDlgItemText(Dialog::IDC_ENTRY, entry);
                dialog.SendMessage(WM_COMMAND, IDOK);
                // The box has accepted the entry and ended. Returning here skips `last` and any
                // entries left, and leaves the label empty.
                if (dialog.IsModalEnded()) {
                    return;
                }
                // Neither a name nor a password stays in the edit.
                EXPECT_EQ(dialog.GetDlgItemText(Dialog::IDC_ENTRY), "");
            }
            // Read before `last` acts, so it shows whether the box was waiting for a name or for a
            // password after the final entry.
            outcome.label = dialog.GetDlgItemText(Dialog::IDC_LABEL);
            if (last) {
                last(dialog);
            } else {
                // Something has to end the box here, because DoModal does not return while it is
                // open.
                dialog.EndDialog(IDCANCEL);
            }
        });
        outcome.result = box.DoModal();
        outcome.messages = prompts->Texts();
        outcome.user = box.m_pUser;
        outcome.name = box.m_strName;
        return outcome;
    }

    Outcome Run(Box kind, const std::vector<std::string>& entries,
                const std::function<void(CDialog&)>& last = {}) {
        if (kind == Box::NamePassword) {
            CNamePasswordDlg box(services);
            return Drive(box, entries, last);
        }
        if (kind == Box::IdCheckNoTimer) {
            LoginDlgWithoutTimer box(services);
            // The mode is set before DoModal. It is what makes the same class accept only the user
            // logged in and log out on failure.
            box.m_strMode = CLoginDlg::kIdCheck;
            return Drive(box, entries, last);
        }
        CLoginDlg box(services);
        if (kind == Box::IdCheck) {
            box.m_strMode = CLoginDlg::kIdCheck;
        }
        return Drive(box, entries, last);
    }

    // One tick of the check's timer after `step` more of the console's clock.
    void TickAfter(CDialog& dialog, std::chrono::milliseconds step) {
        services.clock.Advance(step);
        dialog.SendMessage(WM_TIMER, CLoginBox::kCheckTimer);
    }

    CLocatorDoc doc;
    FakeConsoleServices services;
    // Held as an optional so that Drive can build it afresh for each run.
    std::optional<ScriptedPrompts> prompts;
    CUserSetup* oper = nullptr;
    CUserSetup* admin = nullptr;
};

// Goes through the order of name and password in all three uses. A box ends with IDOK only on a
// name followed by that user's password; after anything else the label shows which of the two it
// expects next.
TEST_F(LoginBoxes, TakeARegisteredNameThenThatUsersPassword) {
    // The program has no application: what the boxes know comes from the fake.
    ASSERT_EQ(AfxGetApp(), nullptr);
    const std::vector<std::string> noMessage;
    const std::vector<std::string> noSuchName{"No Such Name Registered"};
    struct Case {
        const char* name;
        Box box;
        std::vector<std::string> entries;
        int result;
        std::vector<std::string> messages;
        CUserSetup* user;  // after IDOK
        const char* label; // after IDCANCEL
    };
    // A wrong password throws the name away too. With "oper", "wrong", "watch" the third entry is
    // therefore looked up as a name, and the box reports that there is no such name. With "oper",
    // "wrong", "oper", "watch" the last two entries log in.
    const Case cases[] = {
        {"start-up: name and password", Box::NamePassword, {"oper", "watch"}, IDOK, {}, oper, ""},
        {"start-up: a name in another case is not found",
         Box::NamePassword,
         {"OPER"},
         IDCANCEL,
         noSuchName,
         nullptr,
         "Name"},
        {"start-up: trailing blanks count",
         Box::NamePassword,
         {"oper "},
         IDCANCEL,
         noSuchName,
         nullptr,
         "Name"},
        {"start-up: a wrong password starts again at the name, without a message",
         Box::NamePassword,
         {"oper", "wrong"},
         IDCANCEL,
         noMessage,
         nullptr,
         "Name"},
        {"start-up: after a wrong password the next entry is a name",
         Box::NamePassword,
         {"oper", "wrong", "watch"},
         IDCANCEL,
         noSuchName,
         nullptr,
         "Name"},
        {"start-up: after a wrong password the name again, then the password",
         Box::NamePassword,
         {"oper", "wrong", "oper", "watch"},
         IDOK,
         {},
         oper,
         ""},
        {"start-up: another user's password is wrong",
         Box::NamePassword,
         {"admin", "watch", "admin", "korvane"},
         IDOK,
         {},
         admin,
         ""},
        {"start-up: cancelled at the password, nobody is named",
         Box::NamePassword,
         {"oper"},
         IDCANCEL,
         noMessage,
         nullptr,
         "Password"},
        {"top bar: name and password", Box::Login, {"admin", "korvane"}, IDOK, {}, admin, ""},
        {"top bar: an unknown name", Box::Login, {"nobody"}, IDCANCEL, noSuchName, nullptr, "Name"},
        {"top bar: a wrong password starts again at the name",
         Box::Login,
         {"admin", "Korvane"},
         IDCANCEL,
         noMessage,
         nullptr,
         "Name"},
        {"top bar: the name only asks for the password",
         Box::Login,
         {"oper"},
         IDCANCEL,
         noMessage,
         nullptr,
         "Password"},
        {"top bar: an unknown name, then a registered one",
         Box::Login,
         {"nobody", "oper", "watch"},
         IDOK,
         noSuchName,
         oper,
         ""},
        {"identity check: the user logged in", Box::IdCheck, {"oper", "watch"}, IDOK, {}, oper, ""},
        {"identity check: another registered user is no such name",
         Box::IdCheck,
         {"admin"},
         IDCANCEL,
         noSuchName,
         nullptr,
         "Name"},
        {"identity check: a wrong password starts again at the name, without a message",
         Box::IdCheck,
         {"oper", "korvane"},
         IDCANCEL,
         noMessage,
         nullptr,
         "Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a console without failed logins in a row.
        services.loginFailures = LoginBrake();
        // A failed identity check logs the user out.
        services.currentUser = oper;
        const Outcome outcome = Run(c.box, c.entries);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
        // The expected user is null in the cancelled cases, so it may be dereferenced only in this
        // branch.
        if (c.result == IDOK) {
            EXPECT_EQ(outcome.user, c.user);
            EXPECT_EQ(outcome.name, c.user->m_String1);
        } else {
            EXPECT_EQ(outcome.user, nullptr);
            EXPECT_EQ(outcome.name, "");
            EXPECT_EQ(outcome.label, c.label);
        }
    }
}

// Logins need not be unique. A login finds the first record with the name and accepts only that
// record's password, while the identity check compares with the user logged in, wherever that
// record stands in the map.
TEST_F(LoginBoxes, OfTwoUsersOfOneNameEachUseTakesItsOwnRecord) {
    // Keyed by full name: "Day Operator" comes first in the map, "Duty Operator" is logged in.
    CUserSetup* day = AddUser("oper", "Day Operator", "sunrise");
    struct Case {
        const char* name;
        Box box;
        std::vector<std::string> entries;
        int result;
        CUserSetup* user;
    };
    const Case cases[] = {
        {"a login takes the first of the map", Box::Login, {"oper", "sunrise"}, IDOK, day},
        {"and only its password", Box::Login, {"oper", "watch"}, IDCANCEL, nullptr},
        {"the identity check takes the user logged in",
         Box::IdCheck,
         {"oper", "watch"},
         IDOK,
         oper},
        {"and only that user's password", Box::IdCheck, {"oper", "sunrise"}, IDCANCEL, nullptr},
    };
    // The failure count is not reset here. The two failing cases are separated by one that
    // succeeds, so the count stays below the three that start a wait.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.currentUser = oper;
        const Outcome outcome = Run(c.box, c.entries);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.user, c.user);
    }
}

TEST_F(LoginBoxes, EachUseShowsItsTemplate) {
    services.currentUser = oper;
    struct Case {
        const char* name;
        Box box;
        UINT templateId;
        const char* caption;
        UINT label;
    };
    const Case cases[] = {
        {"start-up box", Box::NamePassword, CNamePasswordDlg::kTemplateId, "",
         CNamePasswordDlg::IDC_LABEL},
        {"top bar", Box::Login, CLoginDlg::kTemplateId, "Log In  ", CLoginDlg::IDC_LABEL},
        {"identity check", Box::IdCheck, CLoginDlg::kTemplateId, "ID Check", CLoginDlg::IDC_LABEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UINT shownTemplate = 0;
        std::string label;
        bool entryFocused = false;
        std::string typed;
        // With no entries the script gets the box as it first appears, still asking for the name.
        const Outcome outcome = Run(c.box, {}, [&](CDialog& dialog) {
            shownTemplate = dialog.GetTemplateId();
            label = dialog.GetDlgItemText(static_cast<int>(c.label));
            CWnd* entry = dialog.GetDlgItem(CLoginBox::IDC_ENTRY);
            entryFocused = CWnd::GetFocus() == entry;
            // Typed characters are masked, and no more than 12 can be typed.
            auto* line = qobject_cast<QLineEdit*>(mor::afx::WindowWidget(entry));
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->echoMode(), QLineEdit::Password);
            // Sixteen letters are typed, a to p. The first twelve, up to l, must be all that
            // arrives.
            QTest::keyClicks(line, "abcdefghijklmnop");
            typed = dialog.GetDlgItemText(CLoginBox::IDC_ENTRY);
            dialog.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(outcome.caption, c.caption);
        EXPECT_EQ(shownTemplate, c.templateId);
        EXPECT_EQ(label, "Name");
        EXPECT_TRUE(entryFocused);
        EXPECT_EQ(typed, "abcdefghijkl");
    }
}

// Each way of leaving the identity check without passing must log the user out exactly once, and
// passing it, or cancelling an ordinary login, must not. The minute is measured on the fake clock,
// so the test does not wait for it.
TEST_F(LoginBoxes, AnIdentityCheckNotPassedLogsTheUserOut) {
    services.currentUser = oper;
    struct Case {
        const char* name;
        Box box;
        std::vector<std::string> entries;
        std::function<void(CDialog&)> last;
        int result;
        int logOuts;
        bool shown; // whether the box came up at all
    };
    const auto cancel = [](CDialog& dialog) { dialog.GetDlgItem<CButton>(IDCANCEL)->Click(); };
    const auto escape = [](CDialog& dialog) {
        QTest::keyClick(mor::afx::WindowWidget(dialog.GetDlgItem(CLoginBox::IDC_ENTRY)),
                        Qt::Key_Escape);
    };
    const auto close = [](CDialog& dialog) { dialog.SendMessage(WM_CLOSE); };
    // Stops a second short of the minute and checks that the box is still open, then completes it.
    // An ordinary login must survive this too, which is why the closing of the box is not checked
    // here.
    const auto missMinute = [this](CDialog& dialog) {
        TickAfter(dialog, 59s);
        EXPECT_FALSE(dialog.IsModalEnded()) << "a second is left";
        TickAfter(dialog, 1s);
    };
    const auto clockSetBack = [this](CDialog& dialog) {
        // Setting the clock back an hour gives no more time: the minute is the tick count's.
        services.clock.SetLocal(mor::win::MakeLocalTime(2003, 4, 18, 8, 30, 0));
        TickAfter(dialog, 60s);
    };
    // The password is entered after 59 seconds, and must still be accepted.
    const auto answerInTime = [this](CDialog& dialog) {
        TickAfter(dialog, 59s);
        dialog.SetDlgItemText(CLoginBox::IDC_ENTRY, "watch");
        dialog.SendMessage(WM_COMMAND, IDOK);
    };
    // Only the clock is moved. The event loop has to run until the timer the box started itself
    // fires and finds the minute over.
    const auto ownTimer = [this](CDialog& dialog) {
        // The box's own timer, not a tick sent by the test, ends it once the minute is gone.
        services.clock.Advance(60s);
        EXPECT_TRUE(mor::afx::test::PumpUntil([&] { return dialog.IsModalEnded(); }));
    };
    const Case cases[] = {
        {"Cancel", Box::IdCheck, {"oper"}, cancel, IDCANCEL, 1, true},
        {"Escape", Box::IdCheck, {}, escape, IDCANCEL, 1, true},
        {"closing the box", Box::IdCheck, {}, close, IDCANCEL, 1, true},
        {"a missed minute", Box::IdCheck, {"oper"}, missMinute, IDCANCEL, 1, true},
        {"a clock set back", Box::IdCheck, {}, clockSetBack, IDCANCEL, 1, true},
        {"the box's own timer", Box::IdCheck, {}, ownTimer, IDCANCEL, 1, true},
        {"a timer that cannot start", Box::IdCheckNoTimer, {}, nullptr, IDCANCEL, 1, false},
        {"answered in the last second", Box::IdCheck, {"oper"}, answerInTime, IDOK, 0, true},
        {"a login cancelled logs nobody out", Box::Login, {}, cancel, IDCANCEL, 0, true},
        {"a login's box has no minute", Box::Login, {}, missMinute, IDCANCEL, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count and the user logged in both change when a check fails, so each case starts
        // them again.
        services.logOuts = 0;
        services.currentUser = oper;
        // This wrapper is passed even if the case has no action of its own, so ending the box is
        // left to the check below and not to the default in Drive.
        const Outcome outcome = Run(c.box, c.entries, [&](CDialog& dialog) {
            if (c.last) {
                c.last(dialog);
            }
            // Ends the boxes that the action left open, as with a login that has no minute. Those
            // that ended themselves keep their own result.
            if (!dialog.IsModalEnded()) {
                dialog.EndDialog(IDCANCEL);
            }
        });
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(services.logOuts, c.logOuts);
        // Tells a box that failed before it was shown from one that was shown and then cancelled.
        EXPECT_EQ(outcome.scriptRan, c.shown);
        EXPECT_EQ(outcome.messages, std::vector<std::string>{});
    }
}

// An event is one line of fields separated by tabs: the kind of box, the reason and the name. A
// name could break that with a tab or a line feed of its own, so each of these becomes a question
// mark: "a", tab, "b", line feed, "c" is logged as a?b?c.
TEST_F(LoginBoxes, EveryFailedAttemptLeavesAnEventWithTheNameTriedAndNeverThePassword) {
    struct Case {
        const char* name;
        Box box;
        std::vector<std::string> entries;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"a name nobody has",
         Box::Login,
         {"nobody"},
         {"Login Failed\tNo Such Name Registered\tnobody"}},
        {"a wrong password names the user, not what was typed",
         Box::NamePassword,
         {"oper", "korvane"},
         {"Login Failed\tWrong Password\toper"}},
        {"a name in another case is a name nobody has",
         Box::NamePassword,
         {"OPER"},
         {"Login Failed\tNo Such Name Registered\tOPER"}},
        {"a name holding a tab and a line feed stays one line of fields",
         Box::Login,
         {"a\tb\nc"},
         {"Login Failed\tNo Such Name Registered\ta?b?c"}},
        {"the identity check's failures are its own",
         Box::IdCheck,
         {"admin", "oper", "korvane"},
         {"ID Check Failed\tNo Such Name Registered\tadmin",
          "ID Check Failed\tWrong Password\toper"}},
        {"a login that succeeds leaves no failure", Box::Login, {"admin", "korvane"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake keeps the events of all the cases, so the number seen so far marks where those
        // of this case begin.
        const size_t before = services.Events().size();
        services.loginFailures = LoginBrake(); // no wait between the cases
        services.currentUser = oper;
        Run(c.box, c.entries);
        const std::vector<std::string> all = services.Events();
        const std::vector<std::string> recorded(all.begin() + long(before), all.end());
        EXPECT_EQ(recorded, c.events);
    }
    // Looks through the events of all the cases together for both users' passwords, including the
    // one typed for the wrong user.
    for (const std::string& event : services.Events()) {
        EXPECT_EQ(event.find("korvane"), std::string::npos) << event;
        EXPECT_EQ(event.find("watch"), std::string::npos) << event;
    }
}

// Tests the counting alone, without a box. The caller supplies the time, so the test can place
// each failure exactly at the end of the previous wait.
TEST_F(LoginBoxes, WaitsGrowingFromTheThirdFailureInARowUpToThirtySeconds) {
    LoginBrake brake;
    // The first two failures cost nothing, the third costs a second, and each later one doubles
    // it: 16 seconds for the seventh. The eighth would be 32 and is held at 30, as are those after
    // it.
    const uint32_t expected[] = {0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
    // This starts 4096 ms before the 32-bit count returns to 0. The first two waits take 3000 ms,
    // so the wrap falls inside the 4000 ms wait after the fifth failure, and the time left must
    // still come out right.
    uint32_t now = 0xFFFFF000u; // the tick count wraps meanwhile
    for (uint32_t wait : expected) {
        SCOPED_TRACE(brake.FailuresInRow());
        EXPECT_EQ(brake.Failed(now), wait);
        EXPECT_EQ(brake.WaitLeftMs(now), wait);
        if (wait > 0) {
            // One millisecond before the end there must be exactly one left, so a wait cut short
            // or run over by a tick would be noticed.
            EXPECT_EQ(brake.WaitLeftMs(now + wait - 1), 1u);
        }
        now += wait;
        EXPECT_EQ(brake.WaitLeftMs(now), 0u);
    }
    // After a success the next two failures are free again and the third costs one second, as for
    // a new count.
    brake.Succeeded();
    EXPECT_EQ(brake.Failed(now), 0u) << "a success starts the count again";
    EXPECT_EQ(brake.Failed(now), 0u);
    EXPECT_EQ(brake.Failed(now), 1000u);
}

// Follows the wait through three boxes that share one failure count: the first is held up twice,
// the second opens into the rest of that wait and then logs in, and the third shows that the count
// began again.
TEST_F(LoginBoxes, AfterThreeFailuresTheBoxWaitsShowsTheSecondsLeftAndTakesNoEntry) {
    const auto enter = [](CDialog& dialog, const std::string& text) {
        dialog.SetDlgItemText(CLoginBox::IDC_ENTRY, text);
        dialog.SendMessage(WM_COMMAND, IDOK);
    };
    // The two dialogs have different ids for their label, so the id is chosen by the template the
    // box was made from.
    const auto label = [](CDialog& dialog) {
        return dialog.GetDlgItemText(dialog.GetTemplateId() == CNamePasswordDlg::kTemplateId
                                         ? int(CNamePasswordDlg::IDC_LABEL)
                                         : int(CLoginDlg::IDC_LABEL));
    };
    const auto entryOpen = [](CDialog& dialog) {
        return dialog.GetDlgItem(CLoginBox::IDC_ENTRY)->IsWindowEnabled() != FALSE;
    };
    // Works as TickAfter does, but with the timer that drives the wait and not the one for the
    // identity check's minute.
    const auto tick = [this](CDialog& dialog, std::chrono::milliseconds step) {
        services.clock.Advance(step);
        dialog.SendMessage(WM_TIMER, CLoginBox::kBrakeTimer);
    };
    // Two failures are free; the third makes the box wait a second.
    Outcome first = Run(Box::Login, {"nobody", "oper", "wrong", "nobody"}, [&](CDialog& dialog) {
        EXPECT_EQ(label(dialog), "Wait 1 s");
        EXPECT_FALSE(entryOpen(dialog));
        enter(dialog, "oper");
        EXPECT_EQ(label(dialog), "Wait 1 s") << "an entry during the wait is not taken";
        // One millisecond is left, and the label still says one second: the time left is rounded
        // up, so it does not show zero while the entry is closed.
        tick(dialog, 999ms);
        EXPECT_EQ(label(dialog), "Wait 1 s");
        tick(dialog, 1ms);
        EXPECT_EQ(label(dialog), "Name");
        EXPECT_TRUE(entryOpen(dialog));
        enter(dialog, "nobody"); // the fourth: 2 seconds
        EXPECT_EQ(label(dialog), "Wait 2 s");
        tick(dialog, 1s);
        EXPECT_EQ(label(dialog), "Wait 1 s");
        dialog.EndDialog(IDCANCEL);
    });
    // Four failures give three messages, because the wrong password is refused without one.
    EXPECT_EQ(first.messages, std::vector<std::string>(3, "No Such Name Registered"));
    // Closing the box does not end the wait: the next box waits the second left.
    Outcome reopened = Run(Box::NamePassword, {}, [&](CDialog& dialog) {
        EXPECT_EQ(label(dialog), "Wait 1 s");
        EXPECT_FALSE(entryOpen(dialog));
        tick(dialog, 1s);
        EXPECT_EQ(label(dialog), "Name");
        enter(dialog, "oper");
        enter(dialog, "watch");
    });
    EXPECT_EQ(reopened.result, IDOK);
    EXPECT_EQ(services.loginFailures.FailuresInRow(), 0) << "a login that succeeds releases it";
    // Had the earlier failures still counted, the first of these would have started a wait and the
    // label would show it.
    Outcome after = Run(Box::Login, {"nobody", "nobody"});
    EXPECT_EQ(after.label, "Name") << "two failures after a success are free again";
}

// "oper" is registered, but the identity check compares with the user logged in. With none, it has
// to refuse the name like an unknown one.
TEST_F(LoginBoxes, WithNobodyLoggedInNoNamePassesTheIdentityCheck) {
    services.currentUser = nullptr;
    const Outcome outcome = Run(Box::IdCheck, {"oper"});
    EXPECT_EQ(outcome.messages, std::vector<std::string>{"No Such Name Registered"});
    EXPECT_EQ(outcome.label, "Name");
    EXPECT_EQ(outcome.result, IDCANCEL);
}

// Without a document there are no users to look through, and both login boxes must answer as for
// an unknown name. The two failures made here stay below the three that would start a wait.
TEST_F(LoginBoxes, WithoutADocumentNoNameIsRegistered) {
    services.document = nullptr;
    for (Box box : {Box::NamePassword, Box::Login}) {
        SCOPED_TRACE(box == Box::Login ? "top bar" : "start-up");
        const Outcome outcome = Run(box, {"oper"});
        EXPECT_EQ(outcome.result, IDCANCEL);
        EXPECT_EQ(outcome.messages, std::vector<std::string>{"No Such Name Registered"});
    }
}

} // namespace
