// Dome steering in the control itself, on a shown window of the offscreen platform: the dome
// console the unit link takes messages from, Send_PTZ_Command through the dispatch interface,
// the steering rows of Custom, and a drag and a zoom box made with the real mouse, kept as
// screenshots for people to look at.

#include "afx/AfxTestSupport.h"
#include "readerctl/EventRecorder.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/Wnd.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/com/ControlSite.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/control/Vidmora.h"
#include "readerctl/control/VidmoraEventTable.h"
#include "readerctl/core/CellProbe.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/steering/frmPanTiltZoom.h"

#include <QColor>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

using namespace mor::readerctl;
using namespace mor::readerctl::test;
using mor::com::Variant;

namespace {

// Runs the whole control in a real host window and follows steering from the outside in. Calls
// arrive through the dispatch interface, Custom or Qt mouse events, pass through the control's
// steering, and leave as byte messages taken from the unit link's dome console. Events come back
// through the sink as recorded rows. GoLive has to precede the steering calls, as it sets the
// link's flags and selects camera 2.
class Sink : public EventRecorder, public mor::com::IEventSink {
public:
    // The cast matters because the class has two bases: the untyped pointer must address the
    // IEventSink part, not the start of the object. Other interface ids get null.
    void* QueryInterface(const mor::com::IID& iid) override {
        return iid == mor::com::IID_IEventSink ? static_cast<mor::com::IEventSink*>(this) : nullptr;
    }
    void OnEvent(const mor::com::EventCall& call) override { DeliverVidmoraEvent(call, *this); }
};

// Live mode with the link up and role 0 is the combination in which the steering pump runs.
struct LinkWriter : FakeUnitLinkService {
    static void Live() {
        Options().linkUp = true;
        Options().liveMode = true;
        Options().connectionRole = 0;
    }
};

class SteeringControlTest : public ::testing::Test {
protected:
    // The order is fixed by dependence: clean library state, the Qt application, a shown host,
    // then the control with its site and sink attached before its window is created.
    void SetUp() override {
        ResetLibraryStateForTests();
        mor::afx::test::EnsureQtApp();
        host.CreateEx(0, nullptr, "host", WS_POPUP, CRect(0, 0, 760, 600), nullptr, 0);
        host.ShowWindow(SW_SHOW);
        control = std::make_shared<Vidmora>();
        control->SetClientSite(&site);
        control->Advise(sink);
        // A failure here leaves SetUp at once, so the control is not initialised without a window;
        // TearDown still runs.
        ASSERT_TRUE(control->CreateControlWindow(&host, {0, 0, 740, 580}));
        control->Initialize();
        control->InitProperties();
    }
    // The control is ended and released while its host window still exists, and the library state
    // is reset last for the next test.
    void TearDown() override {
        control->Terminate();
        control.reset();
        host.DestroyWindow();
        ResetLibraryStateForTests();
    }
    // Null when the link's dome is some other class than the control's console, which the test
    // checks before using it.
    frmPanTiltZoom* Console() { return dynamic_cast<frmPanTiltZoom*>(&control->UnitLink().Dome()); }
    // Live mode as entering it does: the link's flags, then the steering's reset.
    void GoLive() {
        LinkWriter::Live();
        control->UnitLink().Dome().ResetSteering();
        // A failed assertion leaves only this helper; the calling test goes on and is marked as
        // failed.
        ASSERT_TRUE(control->PutProperty("PlayCamera", Variant::Integer(2)).ok());
        mor::afx::test::Pump();
    }
    std::filesystem::path Shot(const char* name) {
        // Pending paint events are handled first, so the picture shows the state after the last
        // mouse step.
        mor::afx::test::Pump();
        const auto path = std::filesystem::path(MOR_TEST_OUTPUT_DIR) / name;
        EXPECT_TRUE(host.SaveScreenshot(path.string()));
        return path;
    }
    QWidget* Picture() { return mor::afx::WindowWidget(&control->Picture1()); }

    CWnd host;
    mor::com::AmbientSite site{mor::com::AmbientProperties{.userMode = true}, &host};
    std::shared_ptr<Sink> sink = std::make_shared<Sink>();
    std::shared_ptr<Vidmora> control;
    mor::afx::ScriptedPrompts prompts;
};

TEST_F(SteeringControlTest, TheUnitLinkTakesDomeMessagesOfTheControlsConsole) {
    ASSERT_NE(Console(), nullptr);
    EXPECT_TRUE(Console()->SteeringReady());
    GoLive();
    // PlayCamera told the unit which camera the dome steering moves.
    EXPECT_EQ(control->UnitLink().Dome().TakeDomeCommand(), (std::vector<uint8_t>{0, 2, 2}));

    std::vector<Variant> args{Variant::Integer(1), Variant::Integer(1), Variant::Integer(5)};
    ASSERT_TRUE(control->CallMethod("Send_PTZ_Command", args).ok());
    // The timer is ticked by hand, so the test does not wait for the real interval.
    control->tmrPTZ.Tick();
    // The third byte is the exclusive or of the first two: 0x31 and 0x04 give 0x35, as 0 and 2
    // gave 2 above.
    EXPECT_EQ(control->UnitLink().Dome().TakeDomeCommand(),
              (std::vector<uint8_t>{0x31, 0x04, 0x35}));
    // The hand-over stops the pump; with the message taken it must be running again.
    EXPECT_TRUE(control->tmrPTZ.Enabled());

    control->Custom(147, 8, 0);
    control->tmrPTZ.Tick();
    // Tracking actions leave by their own channel, as four bytes with the action code first.
    EXPECT_EQ(control->UnitLink().Dome().TakeMouseTrackCommand(),
              (std::vector<uint8_t>{5, 0, 0, 0}));

    // A unit link put in later gets the console again.
    control->SetUnitLink(nullptr);
    ASSERT_NE(Console(), nullptr);
    // The last byte arrives as 0 and is filled in by the console: 0x51 and 0x07 give 0x56.
    const std::vector<uint8_t> remote = {0x51, 0x07, 0x00};
    control->UnitLink().Dome().RemoteSendPtz(remote);
    EXPECT_EQ(control->UnitLink().Dome().TakeDomeCommand(),
              (std::vector<uint8_t>{0x51, 0x07, 0x56}));
}

TEST_F(SteeringControlTest, ADragAndAZoomBoxWithTheMouse) {
    GoLive();
    auto* probe = static_cast<CellProbe*>(control->QueryInterface(CellProbe::kIid));
    ASSERT_NE(probe, nullptr);
    const std::vector<CellRect> cells = probe->CellRects();
    // One cell means the single view; the assertion also guards the use of cells[0] below.
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].camera, 2);
    // The press is made at the middle of the cell, from which the drag's direction and speed are
    // measured.
    const QPoint press(cells[0].left + cells[0].width / 2, cells[0].top + cells[0].height / 2);

    QTest::mousePress(Picture(), Qt::LeftButton, {}, press);
    QTest::mouseMove(Picture(), press + QPoint(40, 0));
    // A drag of 40 to the right gives direction 1 at speed 7.
    EXPECT_EQ(control->Steering().PtzDirection, 1);
    EXPECT_EQ(control->Steering().PtzSpeed, 7);
    {
        const QImage drag(QString::fromStdString(Shot("steering-drag.png").string()));
        ASSERT_FALSE(drag.isNull());
        // 30 along a drag of 40 lies on the line between the press and the pointer; the next check
        // takes a corner of the square around the press.
        EXPECT_EQ(QColor(drag.pixel(press + QPoint(30, 0))), QColor(255, 0, 0)) << "the line";
        EXPECT_EQ(QColor(drag.pixel(press + QPoint(-10, 10))), QColor(0, 255, 0)) << "the square";
    }
    QTest::mouseRelease(Picture(), Qt::LeftButton, {}, press + QPoint(40, 0));
    EXPECT_EQ(control->Steering().PtzDirection, kNoMotion);

    // Arms the zoom box, so the following press and move draw a box instead of steering the dome.
    control->Custom(147, 6, 1);
    const QPoint corner(cells[0].left + 100, cells[0].top + 80);
    QTest::mousePress(Picture(), Qt::LeftButton, {}, corner);
    QTest::mouseMove(Picture(), corner + QPoint(160, 120));
    {
        const QImage box(QString::fromStdString(Shot("steering-box.png").string()));
        ASSERT_FALSE(box.isNull());
        // The box is 160 wide, so 80 along from its corner is the middle of its top edge.
        EXPECT_EQ(QColor(box.pixel(corner + QPoint(80, 0))), QColor(255, 255, 0)) << "the box";
    }
    QTest::mouseRelease(Picture(), Qt::LeftButton, {}, corner + QPoint(160, 120));
    // Command 34 has to be the last one recorded, after the button is released, and the zoom is
    // then left as the pending action for the pump.
    EXPECT_EQ(sink->Of<row::GenericCommand>().back().command, 34);
    EXPECT_EQ(control->Steering().PtzPendingAction, kAutoZoomIn);
}

} // namespace
