// The map view's keyboard on the running console: cameras and alarms chosen by number, and the
// dome keys with their speed ramp and their stops however the press ends.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/SendQueue.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/CLocatorView.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/qt/AfxQt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <string>
#include <vector>

namespace mor::app::test {
namespace {

using Strings = std::vector<std::string>;

// The operator is logged in with no serial port, so what the keys cause is read back from the
// link's send queue. Key events go to the Qt widget behind the view, and a test alternates between
// sending keys and taking the queue. A command starts with the camera's number in three digits, so
// camera 3 gives "003".
class DomeKeys : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A fatal failure inside a helper only returns from that helper; the wrapper makes SetUp
        // stop too, before the view is asked of a console that did not start.
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorWithoutPort());
        view = app->MapView();
        ASSERT_NE(view, nullptr);
    }

    QWidget* ViewWidget() const { return mor::afx::WindowWidget(view); }
    Strings Queued() const { return app->LinkSendQueue().Entries(); }
    // Reads and empties in one step, so each check sees only the commands queued since the check
    // before.
    Strings Take() {
        Strings queued = Queued();
        app->LinkSendQueue().Clear();
        return queued;
    }

    void Key(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers = {},
             bool repeat = false) {
        QKeyEvent event(type, key, modifiers, QString(), repeat);
        // sendEvent delivers before it returns, so the event may live on the stack and the queue
        // can be read straight after.
        QApplication::sendEvent(ViewWidget(), &event);
    }
    void Down(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        Key(QEvent::KeyPress, key, modifiers);
    }
    void Up(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        Key(QEvent::KeyRelease, key, modifiers);
    }
    // Auto-repeat as Qt reports it here: further presses with the repeat flag set and no release
    // between them. With 0 times nothing is sent.
    void Repeat(Qt::Key key, int times) {
        for (int i = 0; i < times; ++i) {
            Key(QEvent::KeyPress, key, {}, true);
        }
    }
    // Holds `entry` (F11, F12 or Ctrl) while the digits are typed on the numeric keypad.
    void Enter(Qt::Key entry, const std::string& digits) {
        Down(entry);
        for (char digit : digits) {
            // Qt's digit keys are consecutive, so '3' becomes Key_0 + 3, which is Key_3. The
            // string must hold digits only. An empty one leaves just the press and release of the
            // entry key.
            const auto key = static_cast<Qt::Key>(Qt::Key_0 + (digit - '0'));
            Down(key, Qt::KeypadModifier);
            Up(key, Qt::KeypadModifier);
        }
        Up(entry);
    }

    CLocatorView* view = nullptr;
};

TEST_F(DomeKeys, CamerasAndAlarmsTypedByNumberAreCalledAndShown) {
    // Drops whatever starting up has queued, so the first check sees only what the alarm number
    // causes.
    app->LinkSendQueue().Clear();
    // Alarm 1, the lobby door, brings its map up and sends nothing.
    Enter(Qt::Key_F12, "1");
    EXPECT_EQ(Take(), Strings{});
    ASSERT_NE(app->SiteDocument()->m_pCurrentMap, nullptr);
    EXPECT_EQ(app->SiteDocument()->m_pCurrentMap->m_String2, "Ground Floor");

    // Camera 3 on the map shown: called, current and selected.
    Enter(Qt::Key_F11, "3");
    EXPECT_EQ(Take(), Strings{"003#00~"});
    ASSERT_NE(app->SiteDocument()->m_pLiveCamera, nullptr);
    EXPECT_EQ(app->SiteDocument()->m_pLiveCamera->m_Word2, 3);
    ASSERT_NE(view->m_pSelectedSite, nullptr);
    EXPECT_EQ(view->m_pSelectedSite->m_Word2, 3);

    // Ctrl types a camera as F11 does; more than four digits keep the first four. Camera 5
    // lies on the first floor, which comes up.
    Enter(Qt::Key_Control, "00059");
    // "00059" keeps "0005", which is camera 5; the 9 is dropped. Keeping the last four digits
    // would have named camera 59.
    EXPECT_EQ(Take(), Strings{"005#00~"});
    EXPECT_EQ(app->SiteDocument()->m_pLiveCamera->m_Word2, 5);
    EXPECT_EQ(app->SiteDocument()->m_pCurrentMap->m_String2, "First Floor");
}

TEST_F(DomeKeys, NumbersThatNameNothingTheUserMaySeeSendAndSelectNothing) {
    Enter(Qt::Key_F11, "3");
    app->LinkSendQueue().Clear();
    // Taken from the user's list only after camera 3 was called with success, so the first case is
    // refused for the missing right and not for a missing camera.
    ASSERT_TRUE(app->CurrentUser()->m_Cameras.RemoveKey("3"));
    struct Case {
        const char* name;
        Qt::Key entry;
        const char* digits;
    };
    const Case cases[] = {
        {"a camera the user may not see", Qt::Key_F11, "3"},
        {"a camera that does not exist", Qt::Key_F11, "42"},
        {"an alarm beyond the state table", Qt::Key_F12, "9999"},
        {"an alarm number no contact uses", Qt::Key_F12, "0300"},
        {"no digits at all", Qt::Key_F11, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Camera 3 is still selected from the call above; without this the null check below could
        // not tell whether this entry selected anything.
        view->Deselect();
        Enter(c.entry, c.digits);
        EXPECT_EQ(Queued(), Strings{});
        EXPECT_EQ(view->m_pSelectedSite, nullptr);
    }
}

TEST_F(DomeKeys, HeldKeysSteerTheDomeAndStopHoweverThePressEnds) {
    // Gives the keys a dome to steer; the expected commands below all carry its number.
    Enter(Qt::Key_F11, "3");
    app->LinkSendQueue().Clear();
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int repeats;
        bool focusLost; // the view loses the keyboard while the key is down
        Strings onPress;
        // What all the auto-repeats of the hold queue together, in order.
        Strings onRepeats;
        // What the end of the hold queues: the release alone, or the loss of focus and the release
        // that still follows it.
        Strings onEnd;
    };
    const Case cases[] = {
        {"Up ramps 06, 07, 08 and stops with u",
         Qt::Key_Up,
         {},
         3,
         false,
         {"003U00~"},
         {"003U06~", "003U07~", "003U08~"},
         {"003u00~"}},
        {"the ramp starts over after a release",
         Qt::Key_Left,
         {},
         1,
         false,
         {"003L00~"},
         {"003L06~"},
         {"003l00~"}},
        {"keypad 7 with Num Lock off: U and L, then l and u",
         Qt::Key_Home,
         Qt::KeypadModifier,
         0,
         false,
         {"003U00~", "003L00~"},
         {},
         {"003l00~", "003u00~"}},
        {"keypad 3: D and R, then d and r",
         Qt::Key_PageDown,
         Qt::KeypadModifier,
         0,
         false,
         {"003D00~", "003R00~"},
         {},
         {"003d00~", "003r00~"}},
        {"grey Home focuses near", Qt::Key_Home, {}, 0, false, {"003N00~"}, {}, {"003n00~"}},
        {"Insert zooms in", Qt::Key_Insert, {}, 0, false, {"003I00~"}, {}, {"003i00~"}},
        {"keypad Enter talks",
         Qt::Key_Enter,
         Qt::KeypadModifier,
         0,
         false,
         {"003V00~"},
         {},
         {"003v00~"}},
        {"the focus taken away mid-hold sends the stop",
         Qt::Key_Right,
         {},
         2,
         true,
         {"003R00~"},
         {"003R06~", "003R07~"},
         {"003r00~"}},
        {"the focus taken from a diagonal sends both stops",
         Qt::Key_PageUp,
         Qt::KeypadModifier,
         0,
         true,
         {"003U00~", "003R00~"},
         {},
         {"003u00~", "003r00~"}},
        {"the letter keys move nothing", Qt::Key_A, {}, 2, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Down(c.key, c.modifiers);
        EXPECT_EQ(Take(), c.onPress);
        // A second press of another key while one is held is ignored.
        if (!c.onPress.empty()) {
            // Left out for the letter key: it holds nothing, so this press would start a movement
            // of its own.
            Down(Qt::Key_Down);
            EXPECT_EQ(Take(), Strings{});
        }
        // Comes after the ignored press, so a ramp that the second key had disturbed would show
        // here.
        Repeat(c.key, c.repeats);
        EXPECT_EQ(Take(), c.onRepeats);
        if (c.focusLost) {
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(ViewWidget(), &out);
        }
        // Sent even after the focus was lost. The stops are expected once, so this late release
        // must add none.
        Up(c.key, c.modifiers);
        EXPECT_EQ(Take(), c.onEnd);
        // The ignored key comes up as well, and since it started nothing it must stop nothing.
        Up(Qt::Key_Down);
        EXPECT_EQ(Take(), Strings{}) << "one stop per press";
    }
}

TEST_F(DomeKeys, TheRampStopsAt31AndNeedsItsSetting) {
    Enter(Qt::Key_F11, "3");
    app->LinkSendQueue().Clear();
    Down(Qt::Key_Down);
    Repeat(Qt::Key_Down, 30);
    Strings queued = Take();
    // One press and 30 repeats. It is fatal because the fixed indexes below need that many
    // entries.
    ASSERT_EQ(queued.size(), 31u);
    // Entry 0 is the press with 00 and entry 1 the first repeat with 06, so entry n carries speed
    // n + 5: entry 25 has 30 and entry 26 has 31. The last four repeats stay at 31.
    EXPECT_EQ(queued[25], "003D30~");
    EXPECT_EQ(queued[26], "003D31~");
    EXPECT_EQ(queued.back(), "003D31~");
    Up(Qt::Key_Down);
    EXPECT_EQ(Take(), Strings{"003d00~"});

    // Written while the console runs, so the next press must already follow it. With the setting
    // at 0 the three repeats queue nothing and only the start and the stop remain.
    ASSERT_TRUE(app->Settings().Write(Profile::PTArrowKeysSpeedUpdate, 0).ok());
    Down(Qt::Key_Down);
    Repeat(Qt::Key_Down, 3);
    Up(Qt::Key_Down);
    EXPECT_EQ(Take(), (Strings{"003D00~", "003d00~"}));
}

} // namespace
} // namespace mor::app::test
