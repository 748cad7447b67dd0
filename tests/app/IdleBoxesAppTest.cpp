// The idle pass's warnings on the console's own event loop, with real message boxes: however
// many idle periods go by while a warning is up, it is the only one; the next comes only once
// it was answered, as often as the idle pass repeats it. A menu held open (of the menu bar, or
// the top bar's drop-down) keeps them away until it closes, and the automatic logout closes it
// first; the breach notice and the warning never stand together.

#include "app/AppTestSupport.h"
#include "support/AppTestAccess.h"

#include "console/devices/AlarmState.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SerialLinkMessages.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/Wnd.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/win/Clock.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

namespace mor::app::test {
namespace {

constexpr const char* kNoMaps =
    "For Proper Operation Maps Must Be Assigned.\nPlease, Setup At Least One Map For This User.";
constexpr const char* kPortWarning = "COM port initialization error";
// The map view's own timer, which counts the port's silence in real time.
constexpr UINT_PTR kViewTimer = 4;
// Idle periods a warning stays up: each starts with a message the test posts.
constexpr int kPeriodsWithTheBoxUp = 1000;

std::vector<QMessageBox*> ShownBoxes(const std::string& text) {
    std::vector<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->isVisible() && box->text().toStdString() == text) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

// Drives the console's event loop: every 2 ms a message to the main frame starts a new idle
// period; each step of the script runs on such a tick, given the periods since the step before
// ended, until it says it is done.
class IdleDriver {
public:
    using Step = std::function<bool(int periods)>;
    IdleDriver(CMainFrame& frame, std::vector<Step> steps) : m_steps(std::move(steps)) {
        // By its handle: the last step closes the frame.
        QObject::connect(&m_timer, &QTimer::timeout, [this, window = frame.m_hWnd] {
            if (m_next == m_steps.size()) {
                m_timer.stop();
                return;
            }
            ::PostMessage(window, WM_NULL, 0, 0);
            ++m_periods;
            if (m_steps[m_next](m_periods)) {
                ++m_next;
                m_periods = 0;
            } else if (m_periods > kStepLimit && m_next + 1 < m_steps.size()) {
                // A step that never ends: the last one (the close) ends the run.
                m_stuckAt = static_cast<int>(m_next);
                m_next = m_steps.size() - 1;
            }
        });
        m_timer.start(2);
    }
    // -1 when every step ended, else the step that did not.
    int StuckAt() const { return m_next == m_steps.size() ? m_stuckAt : static_cast<int>(m_next); }

private:
    std::vector<Step> m_steps;
    // Ticks a step may take, far more than any takes on a loaded machine.
    static constexpr int kStepLimit = 30000;
    size_t m_next = 0;
    int m_stuckAt = -1;
    int m_periods = 0;
    QTimer m_timer;
};

// Counts the message boxes with a text as they show.
class BoxCounter : public QObject {
public:
    explicit BoxCounter(std::string text) : m_text(std::move(text)) {
        QApplication::instance()->installEventFilter(this);
    }
    ~BoxCounter() override { QApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(object);
        if (event->type() == QEvent::Show && box && box->text().toStdString() == m_text) {
            ++shown;
            mostAtOnce = std::max(mostAtOnce, static_cast<int>(ShownBoxes(m_text).size()));
        }
        return false;
    }
    int shown = 0;
    int mostAtOnce = 0;

private:
    std::string m_text;
};

class IdleBoxes : public AppTest {
protected:
    static IdleDriver::Step Shows(const std::string& text) {
        return [text](int) { return !ShownBoxes(text).empty(); };
    }
    static IdleDriver::Step Periods(int count) {
        return [count](int periods) { return periods >= count; };
    }
    static IdleDriver::Step Answer(const std::string& text) {
        return [text](int) {
            const std::vector<QMessageBox*> boxes = ShownBoxes(text);
            if (!boxes.empty()) {
                boxes.front()->done(QMessageBox::Ok);
            }
            return !boxes.empty();
        };
    }
    IdleDriver::Step Close() {
        return [this](int) {
            prompts.emplace();
            // As the window manager closes it: a box still up ends first.
            app->CloseMainWindow();
            return true;
        };
    }
    // Runs the console with real message boxes until the script closes it.
    void Run(std::vector<IdleDriver::Step> steps) {
        prompts.reset();
        IdleDriver driver(*app->MainFrame(), std::move(steps));
        RunToEnd();
        EXPECT_EQ(driver.StuckAt(), -1) << "the step that did not end";
    }
    void Ticks(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            app->SerialLink()->CountViewTimerTick();
        }
    }
};

TEST_F(IdleBoxes, AUserWithoutMapsGetsOneBoxHoweverLongItStaysUp) {
    WriteSite();
    // As the New User dialog makes him: no map granted.
    ChangeUsers([](CLocatorDoc& doc) { doc.FindUser("oper")->m_Maps.RemoveAll(); });
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_TRUE(app->UserLoggedIn());
    ASSERT_EQ(app->SiteDocument()->m_pCurrentMap, nullptr);
    // The dead port's own warning is not looked at here.
    app->SerialLink()->SetIgnoreHandshaking(true);
    BoxCounter boxes(kNoMaps);
    // Once answered, the idle pass goes on from the main loop and tells him again 100 passes
    // later, once.
    Run({Shows(kNoMaps), Periods(kPeriodsWithTheBoxUp), Answer(kNoMaps), Shows(kNoMaps),
         Periods(kPeriodsWithTheBoxUp), Answer(kNoMaps), Close()});
    EXPECT_EQ(boxes.mostAtOnce, 1);
    EXPECT_EQ(boxes.shown, 2);
}

TEST_F(IdleBoxes, ADeadPortsWarningComesOnceAndAgainFortyTicksAfterItsAnswer) {
    StartAsOperatorWithoutPort();
    ASSERT_FALSE(app->SerialLink()->IsRunning());
    ASSERT_NE(app->SiteDocument()->m_pCurrentMap, nullptr);
    // Only the test's ticks count the port's silence.
    app->MapView()->KillTimer(kViewTimer);
    Ticks(CMor3App::kPortWarningTicks);
    BoxCounter boxes(kPortWarning);
    int shownAfterAnswer = -1;
    Run({Shows(kPortWarning),
         [this](int) {
             // Far more ticks than the warning waits go by while it is up.
             Ticks(3 * CMor3App::kPortWarningTicks);
             return true;
         },
         Periods(kPeriodsWithTheBoxUp), Answer(kPortWarning), Periods(300),
         [&](int) {
             shownAfterAnswer = boxes.shown;
             Ticks(CMor3App::kPortWarningTicks);
             return true;
         },
         Shows(kPortWarning), Answer(kPortWarning), Close()});
    EXPECT_EQ(boxes.mostAtOnce, 1);
    EXPECT_EQ(shownAfterAnswer, 1) << "the ticks counted while it was up brought it back";
    EXPECT_EQ(boxes.shown, 2);
}

// Reports from the unit while a box of a command is up are recorded as they come, an end and a
// report again within one pass too; the idle pass after the box consumes them and records no
// line twice.
TEST_F(IdleBoxes, ReportsThatComeWhileABoxIsUpAreRecordedAsTheyCome) {
    namespace AlarmState = mor::devices::AlarmState;
    WriteSite();
    UsePortPty();
    LogInAs("admin", "korvane");
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_TRUE(app->SerialLink()->IsRunning());
    // "Done" of the monitor tool bar with no monitor selected.
    constexpr UINT kMonitorsDone = 32898;
    constexpr const char* kNoMonitors = "No Monitors Selected";
    constexpr int kLobbyDoor = 1;
    constexpr int kServerRoom = 2;
    const auto alarmLines = [this](int point) {
        const std::string prefix = "ALARM " + std::to_string(point) + " ";
        std::vector<std::string> lines;
        for (const std::string& line : ActivityLines(*app->SiteDocument())) {
            if (line.rfind(prefix, 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    };
    const auto showBox = [this](int) {
        return app->m_pMainWnd->PostMessage(WM_COMMAND, kMonitorsDone, 0) != FALSE;
    };
    const auto send = [this](const char* frames) {
        return
            [this, frames](int) { return UnitPort().Write(frames, std::chrono::seconds(1)).ok(); };
    };
    // Taken by the serial thread, and many idle periods gone by with the box up: what the
    // activity log holds of the point then.
    const auto heldWithTheBoxUp = [&](int point, uint32_t bits, std::vector<std::string>& seen) {
        return [this, point, bits, &seen, alarmLines](int periods) {
            if ((app->AlarmStates().Get(point).value_or(0) & bits) != bits ||
                periods < kPeriodsWithTheBoxUp / 4) {
                return false;
            }
            seen = alarmLines(point);
            return true;
        };
    };
    const auto reportsTaken = [this](int point) {
        return [this, point](int) {
            return (app->AlarmStates().Get(point).value_or(0) & AlarmState::History) == 0;
        };
    };
    std::vector<std::string> serverRoomWithTheBoxUp{"not looked at"};
    std::vector<std::string> lobbyWithTheBoxUp{"not looked at"};
    std::vector<std::string> serverRoomAfter{"not looked at"};
    std::vector<std::string> lobbyAfter;
    Run({showBox, Shows(kNoMonitors), send("@W002@V002"),
         heldWithTheBoxUp(kServerRoom, AlarmState::History, serverRoomWithTheBoxUp),
         Answer(kNoMonitors), reportsTaken(kServerRoom), showBox, Shows(kNoMonitors), send("@V001"),
         heldWithTheBoxUp(kLobbyDoor, AlarmState::ReportedOn, lobbyWithTheBoxUp),
         Answer(kNoMonitors), reportsTaken(kLobbyDoor),
         [&](int) {
             serverRoomAfter = alarmLines(kServerRoom);
             lobbyAfter = alarmLines(kLobbyDoor);
             return true;
         },
         Close()});
    const std::vector<std::string> serverRoom{"ALARM 2 Off\tMotion in the server room.",
                                              "ALARM 2 On\tMotion in the server room."};
    const std::vector<std::string> lobby{"ALARM 1 On\tLobby door opened. Check camera 1."};
    EXPECT_EQ(serverRoomWithTheBoxUp, serverRoom);
    EXPECT_EQ(lobbyWithTheBoxUp, lobby);
    EXPECT_EQ(serverRoomAfter, serverRoom);
    EXPECT_EQ(lobbyAfter, lobby);
}

// How an operator holds a menu open: one of the menu bar, or the top bar's Log drop-down.
struct MenuCase {
    const char* name;
    std::function<void(CMor3App&)> open;
};

const MenuCase kMenus[] = {
    {"the menu bar's Help menu",
     [](CMor3App& app) {
         auto* outer = qobject_cast<QMainWindow*>(mor::afx::WindowWidget(app.MainFrame()));
         for (QAction* action : outer->menuBar()->actions()) {
             if (action->text() == QLatin1String("Help")) {
                 outer->menuBar()->setActiveAction(action);
             }
         }
     }},
    {"the top bar's Log drop-down",
     [](CMor3App& app) {
         // From an event of its own: the drop-down runs its loop until it closes.
         QTimer::singleShot(0, [&app] { app.OnLoginButton(); });
     }},
};

bool MenuShown() {
    return QApplication::activePopupWidget() != nullptr;
}

class MenuRuns : public IdleBoxes, public ::testing::WithParamInterface<MenuCase> {
protected:
    IdleDriver::Step Open() {
        return [this, opened = false](int) mutable {
            if (!opened) {
                opened = true;
                // The offscreen platform queues an activation for each window shown at the start
                // (the splash, the login box); one delivered once the menu is up names a window
                // gone since, which makes the application inactive and closes every popup. Let
                // them arrive first, as a window manager's would have long before.
                QCoreApplication::processEvents();
                GetParam().open(*app);
            }
            return MenuShown();
        };
    }
};

INSTANTIATE_TEST_SUITE_P(Menus, MenuRuns, ::testing::ValuesIn(kMenus),
                         [](const ::testing::TestParamInfo<MenuCase>& info) {
                             return std::string(info.index == 0 ? "MenuBar" : "TopBarDropDown");
                         });

TEST_P(MenuRuns, AMenuHeldOpenOverADeadPortStaysOpenAndTheWarningComesOnceItCloses) {
    {
        StartAsOperatorWithoutPort();
        app->MapView()->KillTimer(kViewTimer);
        BoxCounter boxes(kPortWarning);
        int closedUnderTheOperator = 0;
        int shownWhileOpen = -1;
        Run({Open(),
             [this](int) {
                 // The warning is due many times over while the menu is held.
                 Ticks(3 * CMor3App::kPortWarningTicks);
                 return true;
             },
             [&](int periods) {
                 closedUnderTheOperator += MenuShown() ? 0 : 1;
                 return periods >= kPeriodsWithTheBoxUp;
             },
             [&](int) {
                 shownWhileOpen = boxes.shown;
                 if (QWidget* menu = QApplication::activePopupWidget()) {
                     menu->close();
                 }
                 return true;
             },
             Shows(kPortWarning), Answer(kPortWarning), Close()});
        EXPECT_EQ(closedUnderTheOperator, 0);
        EXPECT_EQ(shownWhileOpen, 0);
        EXPECT_EQ(boxes.shown, 1);
    }
}

TEST_P(MenuRuns, TheAutomaticLogoutClosesAnOpenMenuFirst) {
    {
        StartAsOperatorWithoutPort();
        app->SerialLink()->SetIgnoreHandshaking(true);
        AppTestAccess::AutoLogoutMinutes(*app) = 15;
        mor::win::FakeClock clock(mor::win::MakeLocalTime(2003, 4, 18, 10, 0, 0));
        mor::win::ScopedClock inForce(clock);
        AppTestAccess::LastActivity(*app) = std::chrono::system_clock::to_time_t(clock.Now());
        bool shownWhenLoggedOut = true;
        // The user's own log: the logout is its last line.
        const std::string activityLog = app->SiteDocument()->m_ActivityLogFile;
        std::vector<std::string> logoutLines;
        Run({Open(), Periods(100),
             [&](int) {
                 clock.SetLocal(mor::win::MakeLocalTime(2003, 4, 18, 10, 15, 0));
                 return true;
             },
             [&](int) {
                 shownWhenLoggedOut = MenuShown();
                 return !app->UserLoggedIn();
             },
             Close()});
        std::ifstream in(activityLog);
        for (std::string line; std::getline(in, line);) {
            logoutLines.push_back(line.substr(line.find('\t') + 1));
        }
        EXPECT_FALSE(shownWhenLoggedOut);
        EXPECT_FALSE(MenuShown());
        EXPECT_TRUE(Contains(logoutLines, "Log Out\t")) << ::testing::PrintToString(logoutLines);
    }
}

// The unit unplugged: the breach notice comes at once, and the dead port's warning, due soon
// after, waits until the notice is answered; a breach told while the warning is up waits for
// its answer in turn.
TEST_F(IdleBoxes, TheBreachNoticeAndThePortWarningNeverStandTogether) {
    namespace Msg = mor::devices::SerialLinkMessage;
    StartAsOperatorWithoutPort();
    app->MapView()->KillTimer(kViewTimer);
    CBreachNotice& notice = app->MainFrame()->m_wndBreachNotice;
    const auto noticeUp = [&notice] { return notice.m_hWnd && notice.IsWindowVisible(); };
    BoxCounter boxes(kPortWarning);
    int together = 0;
    int warningsBeforeAnswer = -1;
    bool noticeWaited = false;
    Run({[this](int) { return app->MainFrame()->PostMessage(Msg::LinkBreach, 1, 0) != FALSE; },
         [&](int) { return noticeUp(); },
         [&](int periods) {
             Ticks(CMor3App::kPortWarningTicks);
             together += noticeUp() && !ShownBoxes(kPortWarning).empty() ? 1 : 0;
             return periods >= kPeriodsWithTheBoxUp;
         },
         [&](int) {
             warningsBeforeAnswer = boxes.shown;
             notice.OnOK();
             return true;
         },
         [&](int) {
             // The silence goes on.
             Ticks(1);
             return !ShownBoxes(kPortWarning).empty();
         },
         [&](int) {
             // Told while the warning is up: the notice waits for its turn.
             return app->MainFrame()->PostMessage(Msg::LinkBreach, 0, 0) != FALSE;
         },
         [&](int periods) {
             together += noticeUp() && !ShownBoxes(kPortWarning).empty() ? 1 : 0;
             noticeWaited = notice.IsShown() && !noticeUp();
             return periods >= 100;
         },
         Answer(kPortWarning), [&](int) { return noticeUp(); },
         [&](int) {
             notice.OnOK();
             return true;
         },
         Close()});
    EXPECT_EQ(together, 0);
    EXPECT_EQ(warningsBeforeAnswer, 0);
    EXPECT_TRUE(noticeWaited);
    EXPECT_EQ(boxes.mostAtOnce, 1);
}

} // namespace
} // namespace mor::app::test
