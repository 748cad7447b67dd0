// The dialog bar on the running console: its auxiliary buttons (letters once or held, macros),
// Auto, Tour and Focus, the pad's drags, and the stop of whatever runs however the press ends.
// Commands are read at the send queue, and once at the simulated interface unit.

#include "app/AppTestSupport.h"
#include "support/AppTestAccess.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/SendQueue.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CDomeBar.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CAuxSite.h"
#include "console/site/CAuxiliaryBttn.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPTZCmraSite.h"
#include "devices/InterfaceUnitProcess.h"
#include "platform/afx/DC.h"
#include "platform/afx/qt/AfxQt.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mor::app::test {
namespace {

using Strings = std::vector<std::string>;

// Numbers of sites in the sample. A camera's number is its key in m_Cameras and the address its
// commands start with: 3 gives "003E00~".
constexpr int kHelixDome = 3;
constexpr int kPlainDome = 6;
constexpr int kFixedCamera = 1;
// A key in m_AuxSites, not a camera number; the site's commands go to address 000.
constexpr int kLoadingBay = 0;
// The pad's centre, where every left drag starts.
constexpr QPoint kPadCentre{75, 109};
// The middle of the master link's lamp.
constexpr QPoint kLinkLamp{21, 495};

// Drives the bar with Qt mouse events on its real widgets and reads the resulting commands from
// the send queue. The usual order is to choose a camera, call Take to drop what the choice itself
// queued, act, then Take again to compare.
class DomeBar : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorWithoutPort());
        ASSERT_NO_FATAL_FAILURE(Prepare());
    }

    // Kept apart from SetUp so that DomeBarOnUnit can start the console in another way and still
    // get the same view, bar and buttons.
    void Prepare() {
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(app->MainFrame(), nullptr);
        bar = &app->MainFrame()->m_wndDialogBar;
        app->MainFrame()->ShowDialogBar();
        // The corridor dome's buttons get a letter that acts once and one held down.
        CPTZCmraSite* helix = Camera<CPTZCmraSite>(kHelixDome);
        ASSERT_NE(helix, nullptr);
        // The key is also the button's index on the bar: the button at key 3 is pressed through
        // IDC_FIRST_AUX + 3. The last argument is the letter sent to the dome, so 'E' gives
        // "003E00~".
        AddButton(helix->m_Buttons, 2, "Home", 'E');
        AddButton(helix->m_Buttons, 3, "Tilt down", 'D');
    }

    static void AddButton(CMapWordToOb& buttons, uint16_t key, const char* caption, uint16_t code) {
        buttons.SetAt(key, new CAuxiliaryBttn(CPoint(0, 0), "", 15, key, caption, "", "", code, 0,
                                              CAuxiliaryBttn::kTypeTag));
    }

    template <class T = CBaseCameraSite>
    T* Camera(int number) const {
        // Gives null both for a number the document does not have and for a camera of another type
        // than T.
        CObject* found = nullptr;
        return app->SiteDocument()->m_Cameras.Lookup(static_cast<uint16_t>(number), found)
                   ? dynamic_cast<T*>(found)
                   : nullptr;
    }
    void SelectCamera(int number) {
        // Deselecting first makes choosing the same camera twice in a row a new selection each
        // time, which is what brings the tour back to the first.
        view->Deselect();
        SelectOnItsMap(Camera(number));
        ASSERT_NE(app->SiteDocument()->m_pLiveCamera, nullptr);
        ASSERT_EQ(app->SiteDocument()->m_pLiveCamera->m_Word2, number);
    }
    // The counterpart for auxiliary sites. The bar's buttons then act for the site and no longer
    // for a camera.
    void SelectAuxSite(int number) {
        view->Deselect();
        SelectOnItsMap(dynamic_cast<CSite*>(
            app->SiteDocument()->m_AuxSites.Get(static_cast<uint16_t>(number))));
        ASSERT_NE(app->SiteDocument()->m_pCurrentAuxSite, nullptr);
    }

    // Returns what was queued since the last call and leaves the queue empty, so no comparison
    // sees an earlier step's commands.
    Strings Take() {
        Strings queued = app->LinkSendQueue().Entries();
        app->LinkSendQueue().Clear();
        return queued;
    }

    QWidget* Widget(UINT id) const {
        return mor::afx::WindowWidget(bar->GetDlgItem(static_cast<int>(id)));
    }
    QWidget* BarWidget() const { return mor::afx::WindowWidget(bar); }

    static void Mouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button,
                      Qt::MouseButtons held, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
        // In Qt, held is the state after the event: a press includes its own button and a release
        // leaves it out, so callers have to pass both arguments to match.
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held,
                          modifiers);
        // Delivered straight to the widget before the call returns, whatever window lies under the
        // point or holds the capture.
        QApplication::sendEvent(widget, &event);
    }
    void PressButton(UINT id) {
        Mouse(Widget(id), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 10});
    }
    // Released on the button (a click) or off it (none).
    void ReleaseButton(UINT id, bool onIt = true) {
        // The second point has a negative x, so it lies outside the button whatever its size.
        Mouse(Widget(id), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
              onIt ? QPoint(10, 10) : QPoint(-40, 90));
    }
    void Click(UINT id) {
        PressButton(id);
        ReleaseButton(id);
    }
    // A full press and release with the right button, which on the Tour button moves on to the
    // next tour.
    void RightClick(UINT id) {
        Mouse(Widget(id), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {10, 10});
        Mouse(Widget(id), QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {10, 10});
    }
    // MFC sends this message when the program is idle. Sending it by hand applies a changed state
    // to the buttons at once; TRUE disables a button that has no handler.
    void UpdateButtons() { bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0); }
    // Relies on the ids from IDC_AUTO to IDC_LAST_AUX being consecutive. Tests compare the result
    // with a vector of 12, so a button added to or missing from the range fails them too.
    std::vector<bool> ButtonsEnabled() const {
        std::vector<bool> enabled;
        for (UINT id = CDomeBar::IDC_AUTO; id <= CDomeBar::IDC_LAST_AUX; ++id) {
            enabled.push_back(bar->GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != FALSE);
        }
        return enabled;
    }

    CLocatorView* view = nullptr;
    // Points at a member of the main frame, so it is good only while the console runs.
    CDomeBar* bar = nullptr;
};

TEST_F(DomeBar, AuxiliaryButtonsSendTheirFunctionAndAHeldOneItsStop) {
    struct Case {
        const char* name;
        // Tells which list number refers to: the auxiliary sites when true, the cameras when
        // false.
        bool auxSite;
        int number;
        int index;
        bool releasedOnButton;
        Strings onPress;
        Strings onRelease;
    };
    // A held letter starts in upper case and stops in lower case: 'D' sends "003D00~" on the press
    // and "003d00~" on the release. 'E' and the macro have done their work on the press, so they
    // expect nothing on release.
    const Case cases[] = {
        {"'E' acts once: no stop", false, kHelixDome, 2, true, {"003E00~"}, {}},
        {"'D' is held: d on release", false, kHelixDome, 3, true, {"003D00~"}, {"003d00~"}},
        {"'D' released off its button still stops",
         false,
         kHelixDome,
         3,
         false,
         {"003D00~"},
         {"003d00~"}},
        {"an auxiliary site's 'D' goes to its own address",
         true,
         kLoadingBay,
         1,
         false,
         {"000D00~"},
         {"000d00~"}},
        {"macro 1 of the document",
         false,
         kHelixDome,
         1,
         true,
         {"001R01~", "000 00~", "000 00~", "001M02~", "000 00~", "000 00~"},
         {}},
        {"a key without a button", false, kHelixDome, 6, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.auxSite) {
            ASSERT_NO_FATAL_FAILURE(SelectAuxSite(c.number));
        } else {
            ASSERT_NO_FATAL_FAILURE(SelectCamera(c.number));
        }
        // Choosing a site may queue commands of its own, and these must not count as the button's.
        Take();
        const UINT id = CDomeBar::IDC_FIRST_AUX + static_cast<UINT>(c.index);
        PressButton(id);
        EXPECT_EQ(Take(), c.onPress);
        ReleaseButton(id, c.releasedOnButton);
        EXPECT_EQ(Take(), c.onRelease);
        // Holds for each row, with or without a stop: once the button is up, nothing may be left
        // running.
        EXPECT_FALSE(bar->OutputOn());
    }
    // Using the loading bay's button also leaves an entry in the document's activity, worded with
    // the site and the button.
    EXPECT_TRUE(Contains(ActivityLines(*app->SiteDocument()), "Access\tLoading bay door Lock"));
}

TEST_F(DomeBar, AHeldFunctionStopsWhenItsButtonCannotHearTheRelease) {
    struct Case {
        const char* name;
        // Cuts the press short in a way that can keep the button from hearing its release; undo
        // then brings the bar back for the next case.
        std::function<void()> interrupt;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"the bar hidden", [&] { bar->ShowWindow(SW_HIDE); },
         [&] { app->MainFrame()->ShowDialogBar(); }},
        {"the buttons turned off by the preset panel",
         [&] {
             // Setting the value alone does not turn the buttons off. That takes the update that
             // follows, and the stop is expected from it.
             AppTestAccess::PresetPanelShown(*app) = 1;
             UpdateButtons();
         },
         [&] {
             AppTestAccess::PresetPanelShown(*app) = 0;
             UpdateButtons();
         }},
        {"the capture taken by another window", [&] { view->SetCapture(); },
         [] { ReleaseCapture(); }},
        {"the focus taken from the button",
         [&] {
             // A focus event sent straight to the button, so the case does not depend on which
             // window is active on the desktop.
             QFocusEvent out(QEvent::FocusOut);
             QApplication::sendEvent(Widget(CDomeBar::IDC_FIRST_AUX + 3), &out);
         },
         [] {}},
    };
    // Chosen once for all cases. They reuse the selection, which is why each undo has to leave the
    // bar shown and its buttons enabled.
    ASSERT_NO_FATAL_FAILURE(SelectCamera(kHelixDome));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Take();
        PressButton(CDomeBar::IDC_FIRST_AUX + 3);
        EXPECT_EQ(Take(), Strings{"003D00~"});
        c.interrupt();
        EXPECT_EQ(Take(), Strings{"003d00~"});
        // The release still arrives after the interruption. The stop has already gone out, so it
        // must not be sent a second time.
        ReleaseButton(CDomeBar::IDC_FIRST_AUX + 3);
        EXPECT_EQ(Take(), Strings{}) << "one stop per press";
        c.undo();
    }
}

TEST_F(DomeBar, ButtonsWorkOnlyForALoggedInUserWithoutPanelOrCaptureFile) {
    struct Case {
        const char* name;
        bool panel;
        bool captureFile;
        bool loggedIn;
        bool enabled;
    };
    const Case cases[] = {
        {"logged in", false, false, true, true},
        {"the preset panel shows", true, false, true, false},
        {"a capture file shows", false, true, true, false},
        {"nobody logged in", false, false, false, false},
    };
    // The whole value is kept, since it is put back as it was and not merely as a yes or no.
    const int loggedIn = app->LoginFlag();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppTestAccess::PresetPanelShown(*app) = c.panel;
        app->MainFrame()->m_bShowCaptureFile = c.captureFile;
        AppTestAccess::LoginFlag(*app) = c.loggedIn ? loggedIn : 0;
        // The three states are set directly, so the buttons follow only once this update has run.
        UpdateButtons();
        // All twelve buttons must agree; a single one in the other state fails the case.
        EXPECT_EQ(ButtonsEnabled(), std::vector<bool>(12, c.enabled));
    }
    // Put back so that the console is taken down in the state in which it was started.
    AppTestAccess::PresetPanelShown(*app) = 0;
    app->MainFrame()->m_bShowCaptureFile = false;
    AppTestAccess::LoginFlag(*app) = loggedIn;
}

TEST_F(DomeBar, AllButtonsAreOffWhileThePresetPanelShows) {
    CPTZCmraSite* helix = Camera<CPTZCmraSite>(kHelixDome);
    // Takes the console's own way to the preset panel, by calling up the dome, where the test
    // above only sets the value.
    ASSERT_EQ(app->CallUpDome(*helix, kHelixDome, 1, 0, 0, "Corridor dome"), 1);
    UpdateButtons();
    EXPECT_EQ(ButtonsEnabled(), std::vector<bool>(12, false));
    app->ShowPresetPanel(FALSE);
    UpdateButtons();
    EXPECT_EQ(ButtonsEnabled(), std::vector<bool>(12, true));
}

TEST_F(DomeBar, ADisabledButtonRunsNothing) {
    ASSERT_NO_FATAL_FAILURE(SelectCamera(kHelixDome));
    const int loggedIn = app->LoginFlag();
    // A login flag of 0 means that nobody is logged in. The update below is needed before the
    // buttons show it.
    AppTestAccess::LoginFlag(*app) = 0;
    UpdateButtons();
    ASSERT_EQ(ButtonsEnabled(), std::vector<bool>(12, false));
    Take();
    // One button that acts once and one that is held, since each could send on the press in its
    // own way.
    for (int index : {2, 3}) {
        const UINT id = CDomeBar::IDC_FIRST_AUX + static_cast<UINT>(index);
        PressButton(id);
        ReleaseButton(id);
    }
    RightClick(CDomeBar::IDC_TOUR);
    EXPECT_EQ(Take(), Strings{});
    EXPECT_FALSE(bar->OutputOn());
    // The HelixDome's bar shows its first tour; the disabled right click leaves it there.
    EXPECT_EQ(bar->GetDlgItemText(CDomeBar::IDC_TOUR), "Tour 1");
    AppTestAccess::LoginFlag(*app) = loggedIn;
    UpdateButtons();
}

TEST_F(DomeBar, AutoTourAndFocusDriveTheLiveDome) {
    struct Case {
        const char* name;
        int camera;
        int tourRightClicks;
        std::string tourText;
        Strings tour;
        Strings focus;
        Strings autoMode;
    };
    // Right clicks step through four tours and come round: starting at Tour 1, two clicks give
    // Tour 3 and four give Tour 1 again. The number goes out as two digits, "003^03~" for the
    // third, while the plain dome sends 00 however often it is clicked.
    const Case cases[] = {
        {"HelixDome, first tour", kHelixDome, 0, "Tour 1", {"003^01~"}, {"003*00~"}, {"003A00~"}},
        {"HelixDome, third tour", kHelixDome, 2, "Tour 3", {"003^03~"}, {"003*00~"}, {"003A00~"}},
        {"HelixDome, the tours go round",
         kHelixDome,
         4,
         "Tour 1",
         {"003^01~"},
         {"003*00~"},
         {"003A00~"}},
        {"plain dome: no tour number, no focus",
         kPlainDome,
         2,
         "Tour",
         {"006^00~"},
         {},
         {"006A00~"}},
        {"fixed camera: only Auto", kFixedCamera, 1, "Tour", {}, {}, {"001A00~"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(SelectCamera(c.camera));
        for (int i = 0; i < c.tourRightClicks; ++i) {
            RightClick(CDomeBar::IDC_TOUR);
        }
        // The rows count their clicks from Tour 1. That holds only because choosing the camera
        // resets the tour; left at 3 by the second row, the third row's four clicks would end at
        // 3.
        EXPECT_EQ(bar->GetDlgItemText(CDomeBar::IDC_TOUR), c.tourText);
        Take();
        Click(CDomeBar::IDC_TOUR);
        EXPECT_EQ(Take(), c.tour);
        Click(CDomeBar::IDC_FOCUS);
        EXPECT_EQ(Take(), c.focus);
        Click(CDomeBar::IDC_AUTO);
        EXPECT_EQ(Take(), c.autoMode);
    }
    // While a report shows the dome is left alone.
    ASSERT_NO_FATAL_FAILURE(SelectCamera(kHelixDome));
    // Any dome command would show in the queue, and the Video button would show in VideoMode, so
    // both are checked after the clicks.
    app->SiteDocument()->m_nReportState = 1;
    Take();
    for (UINT id : {UINT{CDomeBar::IDC_TOUR}, UINT{CDomeBar::IDC_FOCUS}, UINT{CDomeBar::IDC_AUTO},
                    UINT{CDomeBar::IDC_VIDEO}, UINT{CDomeBar::IDC_FIRST_AUX + 3}}) {
        Click(id);
    }
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(app->VideoMode(), 0);
    app->SiteDocument()->m_nReportState = 0;
}

TEST_F(DomeBar, VideoShowsTheLiveCameraAndTakesItAwayAgain) {
    ASSERT_NO_FATAL_FAILURE(SelectCamera(kFixedCamera));
    ASSERT_EQ(app->VideoMode(), 0);
    // The same button turns the picture on and off: the mode goes from 0 to 2 and back, and the
    // window has to follow it.
    Click(CDomeBar::IDC_VIDEO);
    EXPECT_EQ(app->VideoMode(), 2);
    EXPECT_TRUE(app->MainFrame()->m_wndVideo.IsWindowVisible());
    Click(CDomeBar::IDC_VIDEO);
    EXPECT_EQ(app->VideoMode(), 0);
    EXPECT_FALSE(app->MainFrame()->m_wndVideo.IsWindowVisible());
}

TEST_F(DomeBar, ThePadSteersTheLiveDome) {
    // How a drag comes to its end. Each way must stop the dome just once, and the release sent
    // afterwards in each case must add nothing.
    enum class End { Release, CaptureTaken, Hidden, SecondButton };
    struct Case {
        const char* name;
        int camera;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        // Offsets are measured from the start of the drag and not from the point before, so {60,
        // 0} after {10, 0} is 60 px in all.
        std::vector<QPoint> offsets; // from the drag's centre
        End end;
        Strings onMoves;
        Strings onEnd;
    };
    // The first move in a direction starts it at speed 00, and a later one sends the speed: 50 px
    // up gives (50 - 20) / 3 = 10. To the side, 60 and 300 px both give 31. Within 5 px each move
    // sends a stop, so two moves give two and the release adds none. The plain dome gets its
    // direction once, however far the drag goes.
    const Case cases[] = {
        {"HelixDome within 5 px: only the stop",
         kHelixDome,
         Qt::LeftButton,
         {},
         {{3, 0}, {5, -4}},
         End::Release,
         {"003u00~", "003u00~"},
         {}},
        {"HelixDome 60 px right: R, then R31",
         kHelixDome,
         Qt::LeftButton,
         {},
         {{10, 0}, {60, 0}},
         End::Release,
         {"003R00~", "003R31~"},
         {"003r00~"}},
        {"HelixDome up 50 px: speed (50 - 20) / 3",
         kHelixDome,
         Qt::LeftButton,
         {},
         {{0, -10}, {0, -50}},
         End::CaptureTaken,
         {"003U00~", "003U10~"},
         {"003u00~"}},
        {"HelixDome held left at the pad's edge",
         kHelixDome,
         Qt::LeftButton,
         {},
         {{-10, 0}, {-300, 0}},
         End::Hidden,
         {"003L00~", "003L31~"},
         {"003l00~"}},
        {"plain dome: one R and one stop",
         kPlainDome,
         Qt::LeftButton,
         {},
         {{10, 0}, {20, 0}, {60, 0}},
         End::Release,
         {"006R00~"},
         {"006r00~"}},
        {"middle button zooms in",
         kHelixDome,
         Qt::MiddleButton,
         {},
         {{0, -10}, {10, 0}},
         End::Release,
         {"003I00~"},
         {"003i00~"}},
        {"right button focuses far, a second button ends it",
         kHelixDome,
         Qt::RightButton,
         {},
         {{0, 10}},
         End::SecondButton,
         {"003F00~"},
         {"003f00~"}},
        {"a press with Shift steers nothing",
         kHelixDome,
         Qt::LeftButton,
         Qt::ShiftModifier,
         {{30, 0}},
         End::Release,
         {},
         {}},
        {"a fixed camera does not move",
         kFixedCamera,
         Qt::LeftButton,
         {},
         {{30, 0}},
         End::Release,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(SelectCamera(c.camera));
        Take();
        QWidget* pad = BarWidget();
        // Left drags start at the pad's own centre and those with the other buttons at the middle
        // of the whole bar.
        const QPoint centre = c.button == Qt::LeftButton ? kPadCentre : pad->rect().center();
        Mouse(pad, QEvent::MouseButtonPress, c.button, c.button, centre, c.modifiers);
        // A press alone sends nothing; the dome starts with the first move.
        EXPECT_EQ(Take(), Strings{});
        for (QPoint offset : c.offsets) {
            // A move is caused by no button, so the button goes only into the held state. Without
            // it the bar would see a pointer moving with nothing pressed.
            Mouse(pad, QEvent::MouseMove, Qt::NoButton, c.button, centre + offset, c.modifiers);
        }
        EXPECT_EQ(Take(), c.onMoves);
        switch (c.end) {
        case End::Release:
            break;
        case End::CaptureTaken:
            // The view takes the capture from the bar while the button is still down, so the bar
            // has to stop the dome from losing it.
            view->SetCapture();
            break;
        case End::Hidden:
            bar->ShowWindow(SW_HIDE);
            break;
        case End::SecondButton:
            // The first button stays down, so the held state names both.
            Mouse(pad, QEvent::MouseButtonPress, Qt::LeftButton, c.button | Qt::LeftButton, centre);
            break;
        }
        Mouse(pad, QEvent::MouseButtonRelease, c.button, Qt::NoButton, centre + c.offsets.back());
        EXPECT_EQ(Take(), c.onEnd);
        EXPECT_FALSE(bar->OutputOn());
        // After a drag nobody holds the capture, unless the view took it: the bar must not take it
        // away from the new owner.
        EXPECT_EQ(CWnd::GetCapture(), c.end == End::CaptureTaken ? view : nullptr);
        // Undoes what the CaptureTaken and Hidden ends leave behind; after the other ends both
        // calls change nothing that matters here.
        ReleaseCapture();
        app->MainFrame()->ShowDialogBar();
    }
}

// Choosing a camera shows its buttons on the bar; held video keeps its camera while an
// auxiliary site is chosen.
TEST_F(DomeBar, TheBarShowsTheButtonsOfTheCameraChosen) {
    struct Case {
        const char* name;
        int camera;
        std::vector<std::string> texts; // the tour button, then the eight buttons
    };
    // Keys 0 to 3 of the HelixDome have captions, the last two from Prepare. A key without a
    // button shows its number counted from one, so key 4 reads "Aux. 5".
    const Case cases[] = {
        {"the HelixDome's own buttons",
         kHelixDome,
         {"Tour 1", "Day", "Night", "Home", "Tilt down", "Aux. 5", "Aux. 6", "Aux. 7", "Aux. 8"}},
        {"a fixed camera has none",
         kFixedCamera,
         {"Tour", "Aux. 1", "Aux. 2", "Aux. 3", "Aux. 4", "Aux. 5", "Aux. 6", "Aux. 7", "Aux. 8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(SelectCamera(c.camera));
        std::vector<std::string> texts{bar->GetDlgItemText(CDomeBar::IDC_TOUR)};
        for (UINT i = 0; i < 8; ++i) {
            texts.push_back(bar->GetDlgItemText(CDomeBar::IDC_FIRST_AUX + i));
        }
        EXPECT_EQ(texts, c.texts);
    }

    // Held first, then not held, so the document is left with its video hold at 0.
    for (const int hold : {1, 0}) {
        SCOPED_TRACE(hold ? "video held" : "video not held");
        app->SiteDocument()->m_nVideoHold = hold;
        ASSERT_NO_FATAL_FAILURE(SelectCamera(kHelixDome));
        ASSERT_NO_FATAL_FAILURE(SelectAuxSite(kLoadingBay));
        // Choosing the auxiliary site deselects the dome first. With the hold on, the live camera
        // has to outlast that; without it, none is left.
        EXPECT_EQ(app->SiteDocument()->m_pLiveCamera, hold ? Camera(kHelixDome) : nullptr);
    }
}

// What the bar shows stands where the operator sees it: the pad, the two bands and the twelve
// buttons each wholly inside the bar, below the top bar that stands over the frame's first
// rows and above the status bar, and none of them on another.
TEST_F(DomeBar, ThePadTheBandsAndTheButtonsStandApartBelowTheTopBar) {
    CMainFrame* frame = app->MainFrame();
    ASSERT_TRUE(bar->IsWindowVisible());
    // Brings windows of different parents into screen coordinates, the one system in which they
    // can be compared.
    auto onScreen = [](const CWnd& wnd) {
        CRect rect;
        wnd.GetWindowRect(&rect);
        return rect;
    };
    const CRect topBar = onScreen(*app->TopBar());
    const CRect statusBar = onScreen(frame->m_wndStatusBar);
    ASSERT_TRUE(app->TopBar()->IsWindowVisible());
    CRect client;
    bar->GetClientRect(&client);
    // From here client is in screen coordinates, which inBar below needs for its offset.
    bar->ClientToScreen(&client);

    struct Part {
        std::string name;
        CRect rect; // on the screen
    };
    std::vector<Part> parts;
    // Moves a rectangle given in the bar's own coordinates to the screen. It works on a copy, so
    // m_rcPad is not changed.
    auto inBar = [&](CRect rect) {
        rect.OffsetRect(client.left, client.top);
        return rect;
    };
    parts.push_back({"pad", inBar(bar->m_rcPad)});
    // Each band: rows y0 to y0 + 4, from the dots at x 4 to the red pixel at x 146.
    parts.push_back({"upper band", inBar(CRect(4, 226, 147, 231))});
    // The right and bottom edges of a CRect are left out, so 147 and 327 take in the pixel at x
    // 146 and the row at y 326.
    parts.push_back({"lower band", inBar(CRect(4, 322, 147, 327))});
    for (UINT id = CDomeBar::IDC_AUTO; id <= CDomeBar::IDC_LAST_AUX; ++id) {
        CWnd* button = bar->GetDlgItem(static_cast<int>(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->IsWindowVisible()) << id;
        parts.push_back({button->GetWindowText(), onScreen(*button)});
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        SCOPED_TRACE(part.name);
        CRect common;
        // The common part equals the whole part only when nothing sticks out. An empty rectangle
        // fails as well, as IntersectRect then returns FALSE.
        EXPECT_TRUE(common.IntersectRect(part.rect, client) && common == part.rect)
            << "not wholly inside the bar";
        // Equal edges pass, because a rectangle's bottom row is the one above its bottom value:
        // the part may touch the top bar but not lie under it.
        EXPECT_GE(part.rect.top, topBar.bottom) << "under the top bar";
        EXPECT_LE(part.rect.bottom, statusBar.top) << "under the status bar";
        // Compares with the parts already visited, so each pair is looked at once and no part
        // meets itself.
        for (size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(common.IntersectRect(part.rect, parts[j].rect)) << "on " << parts[j].name;
        }
    }
}

TEST_F(DomeBar, TheBarPaintsThePadAndItsBands) {
    ASSERT_NO_FATAL_FAILURE(SelectCamera(kHelixDome));
    UpdateButtons();
    bar->Invalidate();
    // Invalidate only marks the bar as due for painting; the messages have to run before the
    // picture is taken.
    mor::afx::test::Pump();
    // PNG keeps each pixel exactly, so the colours can be compared without a tolerance.
    const std::filesystem::path file =
        std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "dialog-bar.png";
    ASSERT_TRUE(bar->SaveScreenshot(file.string()));
    QImage shot(QString::fromStdString(file.string()));
    ASSERT_FALSE(shot.isNull());
    struct Case {
        int x;
        int y;
        QColor colour;
    };
    const QColor cyan(0, 255, 255);
    const QColor red(240, 0, 0);
    const QColor magenta(240, 0, 240);
    // Samples each band near its ends, where the colours meet. The upper band's right end slants
    // inwards: red is at x 146 on row 226 and at x 143 on row 229, with magenta beside it towards
    // the cyan.
    const Case cases[] = {
        {8, 226, cyan},
        {143, 226, cyan},
        {145, 226, magenta},
        {146, 226, red},
        {5, 229, cyan},
        {140, 229, cyan},
        {142, 229, magenta},
        {143, 229, red},
        {4, 230, red},
        {5, 230, magenta},
        {139, 230, magenta},
        {8, 322, cyan},
        {146, 322, red},
        {138, 326, red},
        {3, 5, QColor(120, 140, 170)},
        {150, 217, QColor(120, 140, 170)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(shot.pixelColor(c.x, c.y).rgb(), c.colour.rgb());
    }
    // The line leaves its end point out, and nothing is drawn past the dots.
    EXPECT_NE(shot.pixelColor(144, 226).rgb(), cyan.rgb());
    // Just right of the last magenta dot on row 230, where the red must not go on.
    EXPECT_NE(shot.pixelColor(140, 230).rgb(), red.rgb());
    // A console without a master shows no link under the buttons.
    EXPECT_EQ(shot.pixelColor(kLinkLamp).rgb(), shot.pixelColor(4, 495).rgb());
}

TEST_F(DomeBar, AHelixDomesDragDrawsARubberBandThatGoesWithTheRelease) {
    ASSERT_NO_FATAL_FAILURE(SelectCamera(kHelixDome));
    // What the bar shows at a point, read from its picture.
    auto shown = [&](QPoint at) {
        // Pending painting has to finish first, or the pixel read would still be the one from
        // before the mouse event.
        mor::afx::test::Pump();
        CClientDC dc(bar);
        return dc.GetPixel(at.x(), at.y());
    };
    // A point on the band to the right, and one on the band upwards.
    const QPoint right = kPadCentre + QPoint(25, 0);
    const QPoint up = kPadCentre + QPoint(0, -25);
    bar->Invalidate();
    const COLORREF rightBefore = shown(right);
    const COLORREF upBefore = shown(up);
    // Flips each bit of the three colour bytes. Drawing the same line twice therefore brings back
    // what was there, which is how the old band is taken away without a repaint.
    constexpr COLORREF kInvert = 0x00FFFFFF;
    Take();

    QWidget* pad = BarWidget();
    Mouse(pad, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, kPadCentre);
    Mouse(pad, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, kPadCentre + QPoint(60, 0));
    // The point on the band is inverted while the one upwards is untouched, so only one line has
    // been drawn.
    EXPECT_EQ(shown(right), rightBefore ^ kInvert);
    EXPECT_EQ(shown(up), upBefore);
    // The band follows the pointer: the old line is undone, the new one drawn.
    Mouse(pad, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, kPadCentre + QPoint(0, -60));
    EXPECT_EQ(shown(right), rightBefore);
    EXPECT_EQ(shown(up), upBefore ^ kInvert);
    Mouse(pad, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
          kPadCentre + QPoint(0, -60));
    EXPECT_EQ(shown(up), upBefore);
    // Turning from right to up stops the first direction before starting the second. Each start
    // has speed 00 although the pointer is already 60 px out, because it is the first move in that
    // direction. The extra brackets keep the macro from splitting the list at its commas.
    EXPECT_EQ(Take(), (Strings{"003R00~", "003r00~", "003U00~", "003u00~"}));
}

TEST_F(DomeBar, TheMasterLinkShowsUnderTheButtons) {
    struct Case {
        bool up;
        QColor lamp;
    };
    // Down, up and down again, so the lamp has to change in both directions and not just show its
    // first state.
    for (const Case& c : {Case{false, QColor(200, 0, 0)}, Case{true, QColor(0, 170, 0)},
                          Case{false, QColor(200, 0, 0)}}) {
        SCOPED_TRACE(c.up);
        bar->ShowMasterLink(c.up);
        // Lets the bar repaint before its picture is saved, for ShowMasterLink changes the state
        // and the picture shows only what has been painted.
        mor::afx::test::Pump();
        const std::filesystem::path file =
            std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "dialog-bar-master-link.png";
        ASSERT_TRUE(bar->SaveScreenshot(file.string()));
        const QImage shot(QString::fromStdString(file.string()));
        EXPECT_EQ(shot.pixelColor(kLinkLamp).rgb(), c.lamp.rgb());
    }
    // The whole lamp, its rim too, is seen: the icon's corner at (14, 489), the lamp in its
    // first 12 rows and columns.
    CRect client;
    bar->GetClientRect(&client);
    CRect lamp(14, 489, 14 + 13, 489 + 12);
    CRect common;
    // True only if the bar's client area holds the whole lamp, its edges included.
    EXPECT_TRUE(common.IntersectRect(lamp, client) && common == lamp);
}

// The link's line, painted on a page larger than the bar, ends inside the bar: nothing of it
// would be cut at the bar's edge.
TEST_F(DomeBar, TheMasterLinksLineEndsInsideTheBar) {
    CRect client;
    bar->GetClientRect(&client);
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "Connected To Master" : "Not Connected");
        bar->ShowMasterLink(up);
        CClientDC screen(bar);
        CDC page;
        ASSERT_TRUE(page.CreateCompatibleDC(&screen));
        CBitmap picture;
        // 200 px wider and 100 px taller than the bar, so text that runs past the bar's edge still
        // lands on the page and can be measured.
        const CSize size(client.Width() + 200, client.Height() + 100);
        ASSERT_TRUE(picture.CreateCompatibleBitmap(&screen, size.cx, size.cy));
        CBitmap* old = page.SelectObject(&picture);
        const CRect all(0, 0, size.cx, size.cy);
        // A new bitmap's contents are not defined, so it is filled with white first; stray dark
        // pixels would otherwise count as text.
        page.FillSolidRect(&all, RGB(255, 255, 255));
        page.SetTextColor(RGB(0, 0, 0));
        bar->DoPaint(&page);
        // The text's pixels: dark (smoothed edges included), right of the lamp and from the
        // line's top down.
        CRect ink;
        for (int y = 489; y < size.cy; ++y) {
            // Starts at 30 to pass over the lamp, whose last column is 26.
            for (int x = 30; x < size.cx; ++x) {
                const COLORREF pixel = page.GetPixel(x, y);
                // Needs all three channels below 160, so the grey edge of a smoothed letter counts
                // while the white page does not.
                if (GetRValue(pixel) < 160 && GetGValue(pixel) < 160 && GetBValue(pixel) < 160) {
                    // Grows the rectangle by one pixel at a time. UnionRect ignores an empty
                    // rectangle, so the first dark pixel sets it and the corner at 0, 0 is not
                    // drawn in.
                    ink.UnionRect(ink, CRect(x, y, x + 1, y + 1));
                }
            }
        }
        // The bitmap has to be out of the device context before it is destroyed, and picture goes
        // before page when the scope ends.
        page.SelectObject(old);
        // Without any text the rectangle would stay empty and the two limits below would pass for
        // nothing.
        EXPECT_FALSE(ink.IsRectEmpty());
        EXPECT_LE(ink.right, client.right);
        EXPECT_LE(ink.bottom, client.bottom);
    }
}

// A slave console whose master cannot be reached says so on its bar.
using SlaveDomeBar = AppTest;

TEST_F(SlaveDomeBar, ShowsAMasterThatCannotBeReached) {
    // The site and the profile have to be on disk before Start, which reads them.
    WriteSite();
    WriteProfile("Network", "MasterHost", "127.0.0.1");
    // Port 1 on the machine itself, where no master is expected to answer, so the attempt fails
    // without leaving the computer.
    WriteProfile("Network", "MasterPort", 1);
    WriteProfile("Machine Name", "Own Name", "1");
    prompts.emplace();
    ASSERT_TRUE(Start(Build::Slave3D));
    ASSERT_NE(app->MainFrame(), nullptr);
    CDomeBar& bar = app->MainFrame()->m_wndDialogBar;
    // The attempt runs while messages are handled, so the state is waited for and not read
    // straight after Start.
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return bar.m_nMasterLink == 0; }));
    EXPECT_EQ(Stop(), 0);
}

// The same bar with the simulated interface unit at the other end of a pty.
class DomeBarOnUnit : public DomeBar {
protected:
    void SetUp() override {
        // Calls AppTest::SetUp and not DomeBar::SetUp, which would start the console without a
        // port. Prepare then does the shared part.
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorOnUnit(m_unit, {"--record", RecordPath()}));
        ASSERT_NO_FATAL_FAILURE(Prepare());
    }
    void TearDown() override {
        using namespace std::chrono_literals;
        // The console goes first, while the unit is still at the other end of the line. Then
        // closing its input tells the unit to finish, and the wait gives it five seconds.
        AppTest::TearDown();
        m_unit.CloseInput();
        m_unit.Wait(5000ms);
    }
    // Lies in the test's own folder, so the AppTest part of the set-up has to come before its
    // first use.
    std::string RecordPath() const { return (folder() / "record.txt").string(); }
    // Reads the record file anew on each call, which lets PumpUntil watch it grow.
    Strings Recorded() const { return RecordedCommands(RecordPath()); }

private:
    InterfaceUnitProcess m_unit;
};

TEST_F(DomeBarOnUnit, TheUnitGetsTheTourAndAHeldFunctionWithItsStop) {
    ASSERT_NO_FATAL_FAILURE(SelectCamera(kHelixDome));
    // One step on from Tour 1, which is why the unit has to receive "003^02~".
    RightClick(CDomeBar::IDC_TOUR);
    Click(CDomeBar::IDC_TOUR);
    PressButton(CDomeBar::IDC_FIRST_AUX + 3);
    ReleaseButton(CDomeBar::IDC_FIRST_AUX + 3, false);
    // The commands pass through the line to another process that writes them down, so the test
    // keeps handling messages until the last one, the stop, is in the record.
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return Contains(Recorded(), "003d00~"); }))
        << ::testing::PrintToString(Recorded());
    // Checks the order only, as the record may hold other commands between these.
    EXPECT_TRUE(InOrder(Recorded(), {"003^02~", "003D00~", "003d00~"}));
}

} // namespace
} // namespace mor::app::test
