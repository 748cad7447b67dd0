// The live-video window: the capture's frames painted, a stored still shown (a missing one
// told once), a grabbed still saved on its message, and drags handed to the dome's steering
// however they end.

#include "afx/AfxTestSupport.h"

#include "console/capture/KorStillCap.h"
#include "console/devices/SendQueue.h"
#include "console/frame/CVideoScreen.h"
#include "console/frame/LiveDomeSteering.h"
#include "platform/afx/Cursor.h"
#include "platform/afx/Resources.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/base/Format.h"
#include "win/ScopedTempDir.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

namespace {

using mor::capture::SyntheticSource;
using Button = DragSteering::Button;
using mor::afx::ResourceKind;

// Records what the window asks of the dome.
class FakeSteering : public DragSteering {
public:
    // The kind is fixed for the life of the object, and it decides how the window treats the
    // pointer. Calls are kept as text in the order they arrive, so one list comparison catches a
    // missing call, an extra one or a wrong order.
    explicit FakeSteering(Dome kind) : m_kind(kind) {}
    Dome Kind() const override { return m_kind; }
    void Press(Button button, CPoint reference, int divisor) override {
        calls.push_back(
            mor::Format("press %d at %d,%d /%d", int(button), reference.x, reference.y, divisor));
    }
    // The suffix is added only when the window reports the pointer outside, so a plain move in an
    // expected list also asserts that it was inside.
    void Move(Button button, CPoint pointer, bool inside) override {
        calls.push_back(mor::Format("move %d to %d,%d%s", int(button), pointer.x, pointer.y,
                                    inside ? "" : " outside"));
    }
    void Release() override { calls.push_back("release"); }
    std::vector<std::string> calls;

private:
    Dome m_kind;
};

// A window over a stepped synthetic capture, 320 x 240 client.
struct Screen {
    // The window is the last member and so is destroyed first, while the log, capture and mode
    // that its host functions reach through this are still there. Keep that order when adding
    // members.
    std::vector<std::string> log;
    SyntheticSource* source = nullptr;
    // The capture gets its source from this factory and owns it; the plain pointer is kept so that
    // tests can step it. With threaded off, frames come from Step() and not from a background
    // thread, which keeps the tests repeatable.
    KorStillCap capture{{}, [this](const StillCapSettings&) {
                            auto s = std::make_unique<SyntheticSource>(
                                mor::capture::SyntheticOptions{.threaded = false});
                            source = s.get();
                            return s;
                        }};
    DragSteering* steering = nullptr;
    // 2 is the small video window, 1 full-size video and 0 the map. The window reads and changes
    // this through its host functions.
    int mode = 2;
    CVideoScreen window;

    // The Qt application comes before the window is created, since a widget cannot exist without
    // it, and the host is set before CreateEx so that it is there for the window's first messages.
    // The rectangle from 100,100 to 420,340 gives the 320 x 240 client that the drag tests count
    // on.
    Screen() {
        mor::afx::test::EnsureQtApp();
        window.SetHost({.capture = &capture,
                        .videoMode = [this] { return mode; },
                        .setVideoMode = [this](int m) { mode = m; },
                        .steering = [this]() -> DragSteering* { return steering; },
                        .log = [this](const std::string& l) { log.push_back(l); }});
        EXPECT_TRUE(
            window.CreateEx(0, nullptr, "", WS_POPUP, CRect(100, 100, 420, 340), nullptr, 0));
        window.ShowWindow(SW_SHOW);
        // The notice does nothing here; a test that wants a grabbed still saved sends
        // kStillGrabbed to the window itself.
        capture.SetGrabbedNotify([] {});
        EXPECT_EQ(capture.StartCapture(window.GetSafeHwnd()), 1);
    }
    // Makes one frame, then sends the frame timer's message directly instead of waiting for the
    // timer, and paints at once. The step has to come first, or the window would find no new
    // frame.
    void NextFrame() {
        source->Step();
        window.SendMessage(WM_TIMER, CVideoScreen::kFrameTimer);
        window.UpdateWindow();
    }
    void Mouse(UINT message, UINT flags, int x, int y) {
        // MAKELPARAM keeps the low 16 bits of each coordinate, so y = -30 travels as 0xFFE2. The
        // window must read it back as signed, or it would see 65506.
        window.SendMessage(message, flags, MAKELPARAM(x, y));
    }
};

// Samples one row at eight places: for a 320-pixel image x runs 10, 50, 90 up to 290. Channels are
// rounded down to a multiple of 64, so slight changes from JPEG compression mostly do not count as
// new colours; 0xbf and 0xb8 both become 128. An image that failed to load has width 0, the loop
// does not run, and the result 0 fails the check.
int DistinctColours(const QImage& image, int y) {
    std::set<QRgb> colours;
    for (int x = 10; x < image.width(); x += image.width() / 8) {
        const QColor p = image.pixelColor(x, y);
        colours.insert(qRgb(p.red() / 64 * 64, p.green() / 64 * 64, p.blue() / 64 * 64));
    }
    return static_cast<int>(colours.size());
}

// Kept beside the test program for people to look at.
void Keep(const std::filesystem::path& file, const char* name) {
    // Without overwrite_existing the copy would throw on the second run, when the picture from the
    // first is still there.
    std::filesystem::copy_file(file, std::filesystem::path(MOR_TEST_OUTPUT_DIR) / name,
                               std::filesystem::copy_options::overwrite_existing);
}

TEST(VideoScreen, PaintsTheNewestFrameAndShowsAStill) {
    ScopedTempDir folder;
    Screen s;
    s.NextFrame();
    EXPECT_GE(s.window.PaintedFrames(), 1);
    const std::filesystem::path live = folder / "video-live.png";
    ASSERT_TRUE(s.window.SaveScreenshot(live.string()));
    QImage shot(live.c_str());
    EXPECT_GE(DistinctColours(shot, 40), 6) << "the bars are on the screen";
    Keep(live, "video-live.png");

    // A still grabbed: saved when its message arrives, then shown from its file.
    ASSERT_TRUE(s.capture.RequestStillCapture((folder / "0514120000.tga").string()));
    s.source->Step();
    s.window.SendMessage(CVideoScreen::kStillGrabbed);
    ASSERT_TRUE(std::filesystem::exists(folder / "0514120000.jpg"));
    // The window's text carries the name of the still to show, and m_bShowCaptureFile switches
    // painting from live video to that file.
    s.window.SetWindowText((folder / "0514120000.jpg").string());
    s.window.m_bShowCaptureFile = 1;
    // UpdateWindow paints only what has been marked invalid, so without this call the old live
    // picture could stay on the screen.
    s.window.Invalidate();
    s.window.UpdateWindow();
    const std::filesystem::path still = folder / "video-still.png";
    ASSERT_TRUE(s.window.SaveScreenshot(still.string()));
    EXPECT_GE(DistinctColours(QImage(still.c_str()), 40), 6);
    Keep(still, "video-still.png");
}

TEST(VideoScreen, AMissingStillIsToldOnceOverRepaints) {
    // Collects the texts of message boxes, so the test can read what the user would have been told
    // and no box waits for an answer.
    mor::afx::ScriptedPrompts prompts;
    Screen s;
    s.window.SetWindowText("/nonexistent/0514120000.jpg");
    s.window.m_bShowCaptureFile = 1;
    for (int i = 0; i < 3; ++i) {
        s.window.Invalidate();
        s.window.UpdateWindow();
        // Told after the paint, never inside it.
        EXPECT_TRUE(prompts.Texts().empty());
    }
    // The prompt is delivered through the message queue. Three paints came before this pump, yet
    // one text comes out, and the log has one line as well.
    mor::afx::test::Pump();
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{CVideoScreen::kNoSuchFile});
    EXPECT_EQ(s.log, std::vector<std::string>{"Capture File Name /nonexistent/0514120000.jpg"});
}

TEST(VideoScreen, AMissingStillShownAgainIsToldAgain) {
    mor::afx::ScriptedPrompts prompts;
    Screen s;
    s.window.SetWindowText("/nonexistent/0514120000.jpg");
    s.window.m_bShowCaptureFile = 1;
    for (int i = 0; i < 2; ++i) {
        // "Close Cap." hides the window; the same still is then chosen again.
        s.window.ShowWindow(SW_SHOW);
        s.window.Invalidate();
        s.window.UpdateWindow();
        mor::afx::test::Pump();
        // Hiding is what makes the window ready to tell again. Two rounds of show, paint and hide
        // give two prompts, where three paints without hiding gave one in the test above.
        s.window.ShowWindow(SW_HIDE);
    }
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{CVideoScreen::kNoSuchFile, CVideoScreen::kNoSuchFile}));
}

TEST(VideoScreen, DragsEndWithOneReleaseHoweverTheyEnd) {
    struct Case {
        const char* name;
        DragSteering::Dome dome;
        std::function<void(Screen&)> act;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"a plain dome: press, moves, release",
         DragSteering::Dome::Plain,
         [](Screen& s) {
             s.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 160, 120);
             s.Mouse(WM_MOUSEMOVE, MK_LBUTTON, 200, 120);
             s.Mouse(WM_LBUTTONUP, 0, 200, 120);
             // The flag still claims that the left button is down, but the drag ended with the
             // release, so this move must add nothing to the list.
             s.Mouse(WM_MOUSEMOVE, MK_LBUTTON, 210, 120);
         },
         {"press 1 at 160,120 /4", "move 1 to 200,120", "release"}},
        {"a plain dome's pointer is held at the client's edge",
         DragSteering::Dome::Plain,
         [](Screen& s) {
             s.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 160, 120);
             // The client covers x 0 to 319 and y 0 to 239, so a pointer at 900,-50 is handed on
             // as 319,0.
             s.Mouse(WM_MOUSEMOVE, MK_LBUTTON, 900, -50);
             s.Mouse(WM_LBUTTONUP, 0, 900, -50);
         },
         {"press 1 at 160,120 /4", "move 1 to 319,0", "release"}},
        {"a HelixDome leaves and returns, still steered",
         DragSteering::Dome::Helix,
         [](Screen& s) {
             s.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 160, 120);
             // For a HelixDome the pointer is not held at the edge: -30 is passed on as it is and
             // marked outside, and the drag goes on when the pointer comes back.
             s.Mouse(WM_MOUSEMOVE, MK_LBUTTON, 160, -30);
             s.Mouse(WM_MOUSEMOVE, MK_LBUTTON, 160, 20);
             s.Mouse(WM_LBUTTONUP, 0, 160, 20);
         },
         {"press 1 at 160,120 /4", "move 1 to 160,-30 outside", "move 1 to 160,20", "release"}},
        {"hiding the window ends the drag",
         DragSteering::Dome::Helix,
         [](Screen& s) {
             s.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 160, 120);
             s.window.ShowWindow(SW_HIDE);
             // A move after the window has been hidden must not start the dome again, although its
             // flags say that the button is still down.
             s.Mouse(WM_MOUSEMOVE, MK_LBUTTON, 160, 20);
         },
         {"press 1 at 160,120 /4", "release"}},
        {"losing the focus ends the drag",
         DragSteering::Dome::Plain,
         [](Screen& s) {
             // The right button is recorded as 3, the middle as 2 and the left as 1.
             s.Mouse(WM_RBUTTONDOWN, MK_RBUTTON, 160, 120);
             s.window.SendMessage(WM_KILLFOCUS);
             s.Mouse(WM_MOUSEMOVE, MK_RBUTTON, 160, 20);
         },
         {"press 3 at 160,120 /4", "release"}},
        {"closing ends the drag and goes back to the map",
         DragSteering::Dome::Plain,
         [](Screen& s) {
             s.Mouse(WM_MBUTTONDOWN, MK_MBUTTON, 160, 120);
             s.window.SendMessage(WM_CLOSE);
             // Closing has set the video mode to 0, the map, through the host function of the
             // Screen.
             EXPECT_EQ(s.mode, 0);
         },
         {"press 2 at 160,120 /4", "release"}},
        {"a second button acts as a release",
         DragSteering::Dome::Plain,
         [](Screen& s) {
             s.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 160, 120);
             // The second press ends the left button's drag and does not begin one of its own:
             // there is no "press 3" in the list, and the move after it is ignored.
             s.Mouse(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 160, 120);
             s.Mouse(WM_MOUSEMOVE, MK_LBUTTON, 160, 20);
         },
         {"press 1 at 160,120 /4", "release"}},
        {"no dome: the left button steers nothing",
         DragSteering::Dome::None,
         [](Screen& s) {
             // With no dome the window does not even pass on the press, so the list stays empty
             // and no release is sent for a drag that never began.
             s.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 160, 120);
             s.Mouse(WM_MOUSEMOVE, MK_LBUTTON, 160, 20);
             s.Mouse(WM_LBUTTONUP, 0, 160, 20);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window and a new recorder for each case, so a drag or a call left over from one
        // cannot reach the next.
        Screen s;
        FakeSteering steering(c.dome);
        s.steering = &steering;
        c.act(s);
        // The whole list is compared after the act is over, so a second release, from the button
        // coming up after the drag has already ended, would fail here.
        EXPECT_EQ(steering.calls, c.calls);
        EXPECT_FALSE(s.window.Dragging());
    }
    Screen full;
    // Set before the press, because the divisor is worked out from the video mode: 6 for full-size
    // video here, 4 for mode 2 in the cases above.
    full.mode = 1;
    FakeSteering steering(DragSteering::Dome::Plain);
    full.steering = &steering;
    full.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
    full.window.DestroyWindow();
    EXPECT_EQ(steering.calls, (std::vector<std::string>{"press 1 at 10,10 /6", "release"}))
        << "full-screen video divides by 6; a window going away ends the drag";
}

TEST(VideoScreen, EachDragShowsItsCursorUntilItEnds) {
    // Looks up the registered picture by its number, so the test compares cursor handles and does
    // not need to know what they look like.
    const auto cursor = [](UINT id) { return mor::afx::FindImage(ResourceKind::Cursor, id); };
    struct Case {
        const char* name;
        UINT press;
        UINT flags;
        UINT cursor; // shown while the drag runs; 0 none
        std::function<void(Screen&)> end;
    };
    const Case cases[] = {
        {"pan and tilt, released", WM_LBUTTONDOWN, MK_LBUTTON, CVideoScreen::kPanTiltCursor,
         [](Screen& s) { s.Mouse(WM_LBUTTONUP, 0, 200, 120); }},
        {"zoom, the window hidden", WM_MBUTTONDOWN, MK_MBUTTON, CVideoScreen::kZoomCursor,
         [](Screen& s) { s.window.ShowWindow(SW_HIDE); }},
        {"focus, the focus lost", WM_RBUTTONDOWN, MK_RBUTTON, CVideoScreen::kFocusCursor,
         [](Screen& s) { s.window.SendMessage(WM_KILLFOCUS); }},
        {"pan and tilt, the window closed", WM_LBUTTONDOWN, MK_LBUTTON,
         CVideoScreen::kPanTiltCursor, [](Screen& s) { s.window.SendMessage(WM_CLOSE); }},
        {"zoom, the mouse captured elsewhere", WM_MBUTTONDOWN, MK_MBUTTON,
         CVideoScreen::kZoomCursor,
         [](Screen& s) {
             CWnd other;
             ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
             // Another window takes the mouse in the middle of the drag. By the time the move
             // below has been handled, the first window must have given up its drag and its
             // cursor, without having seen a button release.
             other.SetCapture();
             s.Mouse(WM_MOUSEMOVE, MK_MBUTTON, 200, 120);
             other.DestroyWindow();
         }},
        {"focus, a second button", WM_RBUTTONDOWN, MK_RBUTTON, CVideoScreen::kFocusCursor,
         [](Screen& s) { s.Mouse(WM_LBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 160, 120); }},
        {"pan and tilt, the window destroyed", WM_LBUTTONDOWN, MK_LBUTTON,
         CVideoScreen::kPanTiltCursor, [](Screen& s) { s.window.DestroyWindow(); }},
        {"a press with a key held starts no drag", WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 0,
         [](Screen&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        FakeSteering steering(DragSteering::Dome::Helix);
        s.steering = &steering;
        s.Mouse(c.press, c.flags, 160, 120);
        // The press by itself must show the cursor, before the pointer has moved.
        EXPECT_EQ(GetCursor(), c.cursor ? cursor(c.cursor) : nullptr);
        if (c.cursor) {
            // Needed because FindImage could give null for a picture that is not registered; the
            // comparison above would then pass with null on both sides.
            EXPECT_NE(GetCursor(), nullptr) << "the picture is registered";
            s.Mouse(WM_MOUSEMOVE, c.flags, 170, 60);
            EXPECT_EQ(GetCursor(), cursor(c.cursor)) << "kept while the pointer moves";
        }
        c.end(s);
        // Holds for the row without a drag too: nothing was shown, and its empty end leaves
        // nothing behind.
        EXPECT_EQ(GetCursor(), nullptr);
        EXPECT_FALSE(s.window.Dragging());
    }

    // Without a dome the left button shows nothing; a release leaves another's cursor alone.
    Screen s;
    FakeSteering none(DragSteering::Dome::None);
    s.steering = &none;
    s.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 160, 120);
    EXPECT_EQ(GetCursor(), nullptr);
    HCURSOR wait = mor::afx::StandardCursor(IDC_WAIT);
    // Stands for a cursor set by other code. No drag is running, so the release below has nothing
    // to undo and must not clear it.
    SetCursor(wait);
    s.Mouse(WM_LBUTTONUP, 0, 160, 120);
    EXPECT_EQ(GetCursor(), wait);
    // The current cursor outlives this Screen, so it is cleared here for the tests that run
    // afterwards.
    SetCursor(nullptr);
}

// Real drags of a HelixDome, number 42, through the steering object into the send queue.
TEST(VideoScreen, HelixDomeDragsQueueTheirCommandsAndAlwaysTheStop) {
    struct Case {
        const char* name;
        std::function<void(Screen&, QWidget*)> act;
        std::vector<std::string> queued;
    };
    // Works through Qt's own mouse events on the widget, so the translation to window messages is
    // tested too, unlike Screen::Mouse, which sends the messages directly. The drag is left open:
    // each case ends it in its own way.
    const auto drag = [](QWidget* w, Qt::MouseButton button, std::vector<QPoint> path) {
        QTest::mousePress(w, button, {}, QPoint(160, 120));
        for (const QPoint& at : path) {
            QTest::mouseMove(w, at);
        }
    };
    const Case cases[] = {
        {"pan leaves the window and returns, steered by the distance throughout",
         [&](Screen&, QWidget* w) {
             // From the press at y = 120 the pointer goes 150 and then 180 pixels up, past the top
             // edge, and comes back to 100. The expected commands start with the dome's number 42
             // as three digits, and the list ends with the lower-case stop.
             drag(w, Qt::LeftButton, {{160, -30}, {160, -60}, {160, 20}});
             QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(160, 20));
         },
         {"042U00~", "042U31~", "042U26~", "042u00~"}},
        {"zoom is held at the edge: no command while outside, a fresh one on return",
         [&](Screen&, QWidget* w) {
             // Two positions lie beyond the right edge at 319, and the last is back inside. In the
             // expected list each capital command is followed by its lower-case stop before
             // another begins.
             drag(w, Qt::MiddleButton, {{400, 120}, {500, 120}, {200, 120}});
             QTest::mouseRelease(w, Qt::MiddleButton, {}, QPoint(200, 120));
         },
         {"042I00~", "042i00~", "042O00~", "042o00~"}},
        {"hiding the window stops the dome",
         [&](Screen& s, QWidget* w) {
             drag(w, Qt::LeftButton, {{260, 120}});
             s.window.ShowWindow(SW_HIDE);
             // The move and release after the window is hidden must queue nothing more; the stop
             // was already queued when the window went away.
             QTest::mouseMove(w, QPoint(300, 120));
             QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(300, 120));
         },
         {"042R00~", "042r00~"}},
        {"losing the focus stops the dome",
         [&](Screen& s, QWidget* w) {
             drag(w, Qt::RightButton, {{160, 60}});
             s.window.SendMessage(WM_KILLFOCUS);
             QTest::mouseMove(w, QPoint(160, 10));
             QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(160, 10));
         },
         {"042N00~", "042n00~"}},
        {"within the 40-pixel dead zone only a stop, never a start",
         [&](Screen&, QWidget* w) {
             // The pointer moves from 160,120 to 190,150, which is 30 pixels each way and so
             // inside the dead zone of 40. The release still queues a stop, though no start came
             // before it.
             drag(w, Qt::LeftButton, {{190, 150}});
             QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(190, 150));
         },
         {"042u00~"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        // Declared before the steering object, whose send function holds a reference to it, so the
        // queue is destroyed after its user.
        mor::devices::SendQueue queue;
        LiveDomeSteering steering(
            [] {
                return LiveDome{DragSteering::Dome::Helix, 42};
            },
            [&queue](const mor::devices::SerialCommand& command) {
                queue.QueueSerialCommand(command);
            });
        s.steering = &steering;
        // The mouse events need the Qt widget behind the window. A null here would make the QTest
        // calls fail in a much less clear way, hence the ASSERT.
        QWidget* widget = mor::afx::WindowWidget(&s.window);
        ASSERT_NE(widget, nullptr);
        c.act(s, widget);
        EXPECT_EQ(queue.Entries(), c.queued);
        EXPECT_FALSE(s.window.Dragging());
        // A capture left behind would keep sending mouse events to this window after the drag, and
        // it would carry over into the next case.
        EXPECT_EQ(CWnd::GetCapture(), nullptr) << "the drag lets the mouse go";
    }
}

} // namespace

namespace {

// A card that records its calls; its saves write a small bitmap where asked, or fail.
struct FakeCard {
    std::vector<std::string> calls;
    bool saveFails = false;
    // The returned functions hold this, so the FakeCard must stay where it is and outlive the
    // window that receives them. saveFails is read at the time of each save, which lets a test set
    // it after the window has been built.
    VideoCard Card(int kind) {
        return {.kind = kind,
                .videoLive =
                    [this](int on) {
                        calls.push_back(mor::Format("live %d", on));
                        return 0;
                    },
                .saveFile =
                    [this](const std::string& path, int x, int y, int w, int h) {
                        // Recorded before the failure is decided, so a save that fails still
                        // appears in the list.
                        calls.push_back(mor::Format("save %d,%d %dx%d", x, y, w, h));
                        if (saveFails) {
                            return -1;
                        }
                        QImage image(w, h, QImage::Format_RGB32);
                        image.fill(Qt::red);
                        // The format is given as "BMP" because it would otherwise be taken from
                        // the file name, and the tests also pass names ending in .tga.
                        return image.save(QString::fromStdString(path), "BMP") ? 0 : -1;
                    },
                .getVideoRect = {}};
    }
};

// A card-build window: no capture object, the card's calls faked.
struct CardScreen {
    // As in Screen, the window comes last so that it is destroyed before the log and the card its
    // host functions use. No capture object is given to the host, which leaves the card as the
    // source of stills.
    std::vector<std::string> log;
    FakeCard card;
    CVideoScreen window;
    CardScreen(int kind, const std::string& temporary, const std::string& still) {
        mor::afx::test::EnsureQtApp();
        window.SetHost({.card = card.Card(kind),
                        .captureFileName = [still](const std::tm&) { return still; },
                        .temporaryStill = temporary,
                        .log = [this](const std::string& l) { log.push_back(l); }});
        EXPECT_TRUE(
            window.CreateEx(0, nullptr, "", WS_POPUP, CRect(200, 40, 520, 280), nullptr, 0));
        // The window covers 200,40 to 520,280 on the screen, and the positions in the expected
        // save calls follow from that.
        window.ShowWindow(SW_SHOW);
    }
};

TEST(VideoScreenCard, SaveCaptureFileAnswersWhetherAStillWasSaved) {
    ScopedTempDir folder;
    const std::string still = (folder / "0514120000.tga").string();
    // The file-name function of CardScreen ignores the time and returns this path, so an all-zero
    // time will do in these tests.
    const std::tm when{};
    {
        CardScreen s(0, "", still);
        EXPECT_EQ(s.window.SaveCaptureFile(when), 0) << "no card, nothing saved";
    }
    {
        CardScreen s(1, "", still);
        EXPECT_EQ(s.window.SaveCaptureFile(when), 1);
        // The saved rectangle lies inside the window at 200,40 of 320 x 240: x is 200 + 5, y is 40
        // + 24, the width is 320 - 10 and the height 240 - 30.
        EXPECT_EQ(s.card.calls, std::vector<std::string>{"save 205,64 310x210"});
    }
    {
        CardScreen s(1, "", still);
        s.card.saveFails = true;
        EXPECT_EQ(s.window.SaveCaptureFile(when), 0);
        EXPECT_EQ(s.log, (std::vector<std::string>{"Doing Save/capture file",
                                                   "Error in Doing Save/capture file"}));
    }
    {
        mor::afx::ScriptedPrompts prompts;
        CardScreen s(1, "", "");
        // An empty name from the host means that no file could be named. The user is told, and the
        // answer is 0 even though the card itself would have saved.
        EXPECT_EQ(s.window.SaveCaptureFile(when), 0);
        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Cannot Create Capture File"});
    }
}

// The card saves beside its private temporary still; the still then goes to the capture folder.
// Where it cannot be written there, the card's file stays: the picture is never lost.
TEST(VideoScreenCard, AStillThatCannotGoToTheCaptureFolderKeepsTheCardsFile) {
    ScopedTempDir folder;
    const std::filesystem::path temporary = folder / "temp" / "fptemp.bmp";
    std::filesystem::create_directories(temporary.parent_path());
    // The window chooses this name itself, in the folder of the temporary still; the test knows it
    // only to look for the file.
    const std::filesystem::path cardFile = temporary.parent_path() / "fpstill.tga";
    const std::tm when{};
    {
        // The folder "gone" is not created, so the card's save succeeds and the step into the
        // capture folder fails. The answer is 0, but the picture is still in the card's file.
        CardScreen s(1, temporary.string(), (folder / "gone" / "0514120000.tga").string());
        EXPECT_EQ(s.window.SaveCaptureFile(when), 0);
        EXPECT_TRUE(std::filesystem::is_regular_file(cardFile));
        EXPECT_GT(std::filesystem::file_size(cardFile), 0u);
    }
    {
        const std::filesystem::path still = folder / "0514120000.tga";
        CardScreen s(1, temporary.string(), still.string());
        // The card's file from the failed round is still there when this save starts and must not
        // get in its way. After success the still is in its folder and the card's file has gone.
        EXPECT_EQ(s.window.SaveCaptureFile(when), 1);
        EXPECT_TRUE(std::filesystem::is_regular_file(still));
        EXPECT_FALSE(std::filesystem::exists(cardFile));
    }
}

// The colour at the middle of the window's screenshot.
QColor MiddleColour(const CWnd& window, const std::filesystem::path& shot) {
    // A failed screenshot gives an invalid QColor, which equals none of the expected colours,
    // black included, so the failure cannot pass as an empty window.
    if (!window.SaveScreenshot(shot.string())) {
        return {};
    }
    const QImage image(shot.c_str());
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(VideoScreenCard, WithoutACardAPlaceholderStillStandsInForVideo) {
    ScopedTempDir folder;
    const std::filesystem::path large = folder / "large.bmp";
    const std::filesystem::path small = folder / "small.bmp";
    // Two plain stills in different colours, so the one pixel in the middle is enough to tell
    // which was drawn.
    for (const auto& [file, colour] : {std::pair{large, Qt::red}, std::pair{small, Qt::blue}}) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
    }
    struct Case {
        const char* name;
        int mode;
        bool missing;
        QColor colour;
    };
    const Case cases[] = {
        {"full-size video: the large still", 1, false, Qt::red},
        {"small video: the small still", 2, false, Qt::blue},
        {"map mode: no still", 0, false, Qt::black},
        {"a still that is not there: nothing, and nothing told", 1, true, Qt::black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mor::afx::ScriptedPrompts prompts;
        CardScreen s(0, "", "");
        int mode = c.mode;
        // Replaces the host that CardScreen set up. The mode is captured by reference, so changing
        // the variable later is enough for the next paint to see it. The function answers with the
        // small still for mode 0 too, so the black expected there shows that the map mode draws no
        // still at all.
        s.window.SetHost({.placeholderStill =
                              [&](int m) {
                                  const std::filesystem::path& file = m == 1 ? large : small;
                                  return c.missing ? (folder / "none.bmp").string() : file.string();
                              },
                          .videoMode = [&mode] { return mode; }});
        s.window.Invalidate();
        s.window.UpdateWindow();
        EXPECT_EQ(MiddleColour(s.window, folder / "shot.png"), c.colour);
        // In the case with the missing file this is the point of the test: a placeholder that is
        // not there is passed over silently, unlike a missing stored still.
        EXPECT_TRUE(prompts.Texts().empty());
        if (c.mode == 1 && !c.missing) {
            // The small window takes the other still at once.
            mode = 2;
            s.window.Invalidate();
            s.window.UpdateWindow();
            EXPECT_EQ(MiddleColour(s.window, folder / "shot.png"), QColor(Qt::blue));
        }
    }
}

TEST(VideoScreenCard, TemporaryCaptureAlwaysResumesLiveVideo) {
    ScopedTempDir folder;
    const std::string temporary = (folder / "fptemp.bmp").string();
    struct Case {
        const char* name;
        int kind;
        bool saveFails;
        std::vector<std::string> calls;
        std::string lastLog;
    };
    // The order of the calls matters: the video is frozen, the picture saved, and the video
    // started again. The second case has the same three calls although its save fails, so the
    // restart must not depend on the result.
    const Case cases[] = {
        {"a frozen copy drawn, then live again",
         1,
         false,
         {"live 0", "save 0,0 640x480", "live 1"},
         "Temporary Capture Image Flashpoint 3D complete"},
        {"a failed save leaves the video live, not frozen",
         1,
         true,
         {"live 0", "save 0,0 640x480", "live 1"},
         "Error in Temporary Save/capture file"},
        {"the 128 card does nothing", 2, false, {}, "Leaving CaptureImage\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardScreen s(c.kind, temporary, "");
        s.card.saveFails = c.saveFails;
        s.window.TemporaryCapture();
        EXPECT_EQ(s.card.calls, c.calls);
        // Asserted because back() on an empty log is undefined.
        ASSERT_FALSE(s.log.empty());
        EXPECT_EQ(s.log.back(), c.lastLog);
        // Checked for the good save, the failed one and the card that does nothing.
        EXPECT_FALSE(std::filesystem::exists(temporary)) << "the private file does not stay";
    }
}

} // namespace
