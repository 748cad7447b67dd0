// The map view draws a fixture map inside a running console: the picture, one icon of each
// kind, the selection and each alarm state's marks in their colours, and the blinking icon.
// A screenshot of the render is kept beside the test for people to look at.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/AlarmState.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CMapIcon.h"
#include "console/site/CMonitorPlan.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CPresetIcon.h"
#include "console/site/CVorn.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/win/WinPath.h"
#include "tools/sample-site/SampleSite.h"

#include <QColor>
#include <QImage>

#include <fstream>

namespace mor::app::test {
namespace {

namespace State = mor::devices::AlarmState;

// The fixture picture is filled with this one colour, so a probe that finds it proves that no mark
// was drawn there.
constexpr QRgb kPicture = qRgb(210, 230, 210);
// The white of the view's stock brush, where no picture is.
constexpr QRgb kNoPicture = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kAmber = qRgb(255, 220, 0);
constexpr QRgb kGreen = qRgb(0, 220, 0);
constexpr QRgb kBell = qRgb(230, 130, 30);

// Runs a whole console and reads single pixels from its rendered map view. The document and view
// belong to the application and are borrowed here. Tests swap in a map of their own, place sites
// on it, set alarm words directly and then render.
class MapViewDraw : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        WriteSite();
        LogInAs(samplesite::kAdministrator.m_user, samplesite::kAdministrator.m_password);
        // A fatal failure here keeps the test body from running, so the tests can use doc and view
        // without checking them again.
        ASSERT_TRUE(Start(Build::StandaloneDX));
        doc = app->SiteDocument();
        view = app->MapView();
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(view, nullptr);
        // The marks are looked at as they stand: nothing blinks behind the test's back.
        view->StopBlinkThread();
        // Zeroed after the thread has stopped, because a blink cycle can itself lower the
        // acknowledged count.
        NoOfAckedAlarms() = 0;
        NoOfShuntedAlarms() = 0;
    }
    void TearDown() override {
        NoOfAckedAlarms() = 0;
        NoOfShuntedAlarms() = 0;
        AppTest::TearDown();
    }

    std::filesystem::path Graphics(const std::string& name) const {
        return mor::win::ToNativePath(app->GraphicsFolder() + name).value();
    }

    // A new map showing `picture`, made the current map with no alarm on it.
    CPlan* MakeFixtureMap(const std::string& picture) {
        // The plan is handed to the document's collection as a raw pointer and is not deleted
        // here. Its name is also its key there, so the running number keeps a second fixture map
        // from replacing the first.
        auto* plan = new CPlan(CPoint(0, 0), picture, 0, 0);
        plan->m_String2 = "Fixture " + std::to_string(++m_maps);
        CLocatorDoc::CollectionChange changed(*doc);
        doc->m_Plans.SetAt(plan->m_String2, plan);
        doc->m_pCurrentMap = plan;
        // The current list points into the current plan, so the two must be changed together.
        doc->m_pCurrentList = &plan->m_SiteList;
        // The bit tells which alarms are on the shown map. The sample's alarms are not on this
        // one, so all are cleared, and a test sets the bit again for the points it places.
        for (int point = 0; point < mor::devices::AlarmStateTable::Size; ++point) {
            app->AlarmStates().ClearBits(point, State::OnCurrentMap);
        }
        return plan;
    }

    template <class T>
    T* Place(CPlan* plan, int x, int y, uint16_t iconCode, uint8_t type, uint16_t number = 1) {
        // The site goes into the plan's list, which holds it from then on. An alarm contact must
        // also be entered in m_AlarmSites under its number, which is left to the caller.
        auto* site = new T();
        site->m_Location = CPoint(x, y);
        // The code picks the icon within a class: a CPTZCmraSite with 38 shows a dome, and with 13
        // a receiver site.
        site->m_Word1 = iconCode;
        site->m_Word2 = number;
        site->m_Byte = type;
        site->m_String2 = plan->m_String2;
        plan->m_SiteList.AddTail(site);
        return site;
    }

    // An alarm number with no site of the sample.
    int FreeAlarmNumber() {
        // Searches down from the highest number. Numbers already handed out are remembered in
        // m_used, so two calls differ even if the caller has not yet registered a site for the
        // first.
        for (int point = app->AlarmCount() - 1; point >= 0; --point) {
            if (!doc->m_AlarmSites.Get(static_cast<uint16_t>(point)) &&
                std::find(m_used.begin(), m_used.end(), point) == m_used.end()) {
                m_used.push_back(point);
                return point;
            }
        }
        // This records the failure but does not end the test, so a number still has to be
        // returned.
        ADD_FAILURE() << "no free alarm number";
        return 0;
    }

    QImage Render() {
        // The whole client area, background included, is marked for repainting before the picture
        // is taken.
        view->Invalidate(TRUE);
        return mor::afx::RenderClient(view);
    }

    CLocatorDoc* doc = nullptr;
    CLocatorView* view = nullptr;
    std::vector<int> m_used;
    int m_maps = 0;
};

TEST_F(MapViewDraw, EverySiteKindAndAlarmStateIsDrawnInItsColours) {
    // The size sets the probes further down: (495, 355) is just inside the picture, and (560, 300)
    // lies beyond its right edge.
    QImage picture(500, 360, QImage::Format_RGB32);
    picture.fill(kPicture);
    ASSERT_TRUE(picture.save(QString::fromStdString(Graphics("fixture.png").string()), "PNG"));
    CPlan* plan = MakeFixtureMap("fixture.png");

    struct Icon {
        const char* name;
        CPoint at;
        CPoint probe; // inside the icon
        QRgb colour;
    };
    std::vector<Icon> icons;
    CSite* camera = nullptr;
    {
        CLocatorDoc::CollectionChange changed(*doc);
        int x = 20;
        // Moves x on and returns it, so the entry pushed after each Place call reads the same x as
        // the site. Starting at 20 in steps of 36, the thirteenth icon stands at 452, still on the
        // picture.
        auto next = [&x] { return x += 36; };
        camera = Place<CFixedCmraSite>(plan, x, 30, 0, 5);
        icons.push_back({"fixed camera", {x, 30}, {10, 12}, qRgb(70, 110, 170)});
        Place<CPTZCmraSite>(plan, next(), 30, 38, 9);
        icons.push_back({"dome", {x, 30}, {7, 14}, qRgb(110, 150, 200)});
        Place<CPTZCmraSite>(plan, next(), 30, 13, 9);
        icons.push_back({"receiver site", {x, 30}, {7, 14}, qRgb(150, 170, 120)});
        Place<CAuxSite>(plan, next(), 30, 63, 12);
        icons.push_back({"auxiliary site", {x, 30}, {12, 12}, qRgb(120, 120, 120)});
        auto* lit = Place<CAuxSite>(plan, next(), 30, 61, 12);
        lit->m_Words[1] = 0x0401; // image state 4: lit, with its contact active
        icons.push_back({"lit auxiliary site", {x, 30}, {12, 12}, qRgb(60, 190, 90)});
        // A second probe on the same site: the contact's mark is drawn over the lit icon and must
        // not hide the rest of it.
        icons.push_back({"its active contact", {x, 30}, {17, 7}, qRgb(220, 30, 30)});
        Place<CPresetIcon>(plan, next(), 30, 73, 4);
        icons.push_back({"preset icon", {x, 30}, {10, 12}, qRgb(250, 250, 250)});
        Place<CPresetIcon>(plan, next(), 30, 80, 4);
        icons.push_back({"VCR", {x, 30}, {12, 17}, qRgb(100, 80, 60)});
        Place<CVorn>(plan, next(), 30, 79, 2);
        icons.push_back({"recorder", {x, 30}, {12, 17}, qRgb(60, 60, 110)});
        Place<CMapIcon>(plan, next(), 30, 85, 3);
        icons.push_back({"map link", {x, 30}, {8, 12}, qRgb(0, 130, 130)});
        Place<CMapIcon>(plan, next(), 30, 91, 3);
        icons.push_back({"navigation icon", {x, 30}, {16, 12}, qRgb(0, 130, 130)});
        Place<CMonitorSite>(plan, next(), 30, 96, 1);
        icons.push_back({"monitor", {x, 30}, {12, 11}, qRgb(150, 200, 230)});
        Place<CMonitorSite>(plan, next(), 30, 104, 1);
        icons.push_back({"multiplexer", {x, 30}, {12, 8}, qRgb(40, 40, 40)});
        Place<CSite>(plan, next(), 30, 75, 17);
        icons.push_back({"plain icon", {x, 30}, {12, 12}, qRgb(120, 120, 120)});
    }

    // One alarm contact per state, in a row below.
    struct Mark {
        const char* name;
        uint32_t bits;
        CPoint probe;
        QRgb colour;
        // A second point, at or just outside the edge, which tells a framed mark from an unframed
        // one and shows the frame's outer line. For the plain acknowledged alarm it is one pixel
        // left of the icon, where the picture must be untouched.
        CPoint edgeProbe;
        QRgb edge;
        int point = 0;
        CPoint at = {};
    };
    std::vector<Mark> marks = {
        {"quiet: the bell alone", 0, {12, 12}, kBell, {1, 12}, kPicture},
        {"active: red inside a black line", State::Active, {1, 12}, kRed, {0, 12}, kBlack},
        {"acknowledged: blue, without the black line", 0x05, {0, 12}, kBlue, {-1, 12}, kPicture},
        {"active in trouble: amber inside a black line", 0x81, {2, 12}, kAmber, {0, 12}, kBlack},
        {"acknowledged in trouble: amber", 0x85, {2, 12}, kAmber, {0, 12}, kBlack},
        {"standby: the pause mark, no frame",
         State::Standby,
         {8, 12},
         qRgb(0, 150, 210),
         {1, 12},
         kPicture},
        {"shunted: crossed out, no frame",
         State::Shunted,
         {12, 12},
         qRgb(90, 90, 90),
         {1, 12},
         kPicture},
        {"shunted, active, in trouble: crossed out and amber",
         0x89,
         {12, 12},
         qRgb(90, 90, 90),
         {2, 12},
         kAmber},
    };
    {
        CLocatorDoc::CollectionChange changed(*doc);
        // The second row starts at y 120, well below the first at 30, so no frame reaches into
        // another row. Eight marks in steps of 40 end at x 300.
        int x = 20;
        for (Mark& m : marks) {
            m.point = FreeAlarmNumber();
            m.at = CPoint(x, 120);
            auto* alarm = Place<CAlarmSite>(plan, x, 120, 49, 14, static_cast<uint16_t>(m.point));
            // The alarm is now known in two places, the plan's list and this table by number, and
            // both must name the same site.
            doc->m_AlarmSites.SetAt(static_cast<uint16_t>(m.point), alarm);
            x += 40;
        }
    }
    for (Mark& m : marks) {
        // Store replaces the whole word, so the two bits that make the point an alarm on this map
        // are added to every case, even the quiet one.
        app->AlarmStates().Store(m.point, m.bits | State::IsAlarmPoint | State::OnCurrentMap);
        // Picks the states that belong on the active list. 0x81 & 0x0D is 0x01, so it is listed;
        // 0x05 & 0x0D stays 0x05, so an acknowledged alarm is not. 0x89 fails the first test with
        // 0x09 but passes the second, which lets in a shunted alarm that is active and in trouble.
        if ((m.bits & 0x0Du) == 0x01u || (m.bits & 0x8Du) == 0x89u) {
            ASSERT_TRUE(app->AddActiveAlarm(m.point));
        }
        // The counts are kept apart from the state words, so they are raised here to agree with
        // the words just stored.
        NoOfAckedAlarms() += (m.bits & State::Acknowledged) ? 1 : 0;
        NoOfShuntedAlarms() += (m.bits & State::Shunted) ? 1 : 0;
    }
    view->Select(camera);
    doc->UpdateAllViews(nullptr);

    const QImage shot = Render();
    ASSERT_FALSE(shot.isNull());
    shot.save(QString::fromStdString(
                  (std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "mapview-fixture.png").string()),
              "PNG");

    // Below both rows of icons, so nothing but the background can be here.
    EXPECT_EQ(shot.pixel(300, 300), kPicture) << "the map's picture";
    EXPECT_EQ(shot.pixel(495, 355), kPicture);
    EXPECT_EQ(shot.pixel(560, 300), kNoPicture) << "beside the picture";
    for (const Icon& icon : icons) {
        SCOPED_TRACE(icon.name);
        // QColor ignores the alpha of a QRgb, so only red, green and blue are compared.
        EXPECT_EQ(QColor(shot.pixel(icon.at.x + icon.probe.x, icon.at.y + icon.probe.y)),
                  QColor(icon.colour));
    }
    const CPoint c = camera->m_Location;
    EXPECT_EQ(QColor(shot.pixel(c.x + 1, c.y + 12)), QColor(kGreen)) << "the selection";
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(QColor(shot.pixel(m.at.x + m.probe.x, m.at.y + m.probe.y)), QColor(m.colour));
        EXPECT_EQ(QColor(shot.pixel(m.at.x + m.edgeProbe.x, m.at.y + m.edgeProbe.y)),
                  QColor(m.edge));
    }

    // The active alarm blinks: its rectangle, 3 pixels in, shows inverted and then not.
    const Mark& active = marks[1];
    // The icon's centre, well within the inverted rectangle. The frame pixel checked below, one
    // pixel in, lies outside it.
    const QPoint inside(active.at.x + 12, active.at.y + 12);
    const QRgb normal = shot.pixel(inside);
    // With the blink thread stopped, the outcome it would deliver is made by hand, which lets the
    // test choose the phase.
    BlinkOutcome blink;
    blink.blinking = {static_cast<uint16_t>(active.point)};
    blink.inverted = true;
    view->ApplyBlinkOutcome(blink);
    EXPECT_TRUE(view->IsBlinkInverted(active.point));
    QImage inverted = mor::afx::RenderClient(view);
    // Each channel is turned over: the bell's (230, 130, 30), for example, becomes (25, 125, 225).
    EXPECT_EQ(inverted.pixel(inside),
              qRgb(255 - qRed(normal), 255 - qGreen(normal), 255 - qBlue(normal)));
    EXPECT_EQ(QColor(inverted.pixel(active.at.x + 1, active.at.y + 12)), QColor(kRed))
        << "the frame is not inverted";
    // The point stays in the blinking list and only the phase changes. The pixel must return
    // exactly to its first value, so inverting may leave nothing behind.
    blink.inverted = false;
    view->ApplyBlinkOutcome(blink);
    EXPECT_FALSE(view->IsBlinkInverted(active.point));
    EXPECT_EQ(mor::afx::RenderClient(view).pixel(inside), normal);
}

TEST_F(MapViewDraw, APictureThatCannotBeLoadedLeavesTheMapWithoutBackground) {
    {
        // The block closes the file, so its bytes are written out before the view tries to load
        // it. They begin with a genuine PNG signature, so the file looks like a picture until its
        // contents are read.
        std::ofstream bad(Graphics("bad.png"), std::ios::binary);
        bad << "\x89PNG\r\n\x1a\n but nothing a picture is made of";
    }
    struct Case {
        const char* name;
        const char* picture;
    };
    // Four ways to have no picture, all with the same result: white background and the icons still
    // drawn. The third name climbs out of the graphics folder with "..".
    const Case cases[] = {
        {"a file that is not there", "missing.png"},
        {"a file that is no picture", "bad.png"},
        {"a name that leaves the graphics folder", "..\\data\\kor.2nd"},
        {"no picture at all", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlan* plan = MakeFixtureMap(c.picture);
        Place<CFixedCmraSite>(plan, 100, 100, 0, 5);
        doc->UpdateAllViews(nullptr);
        const QImage shot = Render();
        EXPECT_EQ(shot.pixel(300, 300), kNoPicture);
        // The camera at (100, 100) is probed at offset (10, 12), the same spot and colour as in
        // the test of every site kind.
        EXPECT_EQ(QColor(shot.pixel(110, 112)), QColor(70, 110, 170)) << "the icons still show";
    }
}

TEST_F(MapViewDraw, TheMonitorScreenShowsItsMonitorsWithTheirNumbers) {
    CLocatorDoc::CollectionChange changed(*doc);
    auto* screen = new CMonitorPlan(CPoint(0, 0), "Default", 0, 0);
    screen->m_String2 = CLocatorView::kMonitorMapName;
    // The collection holds plain pointers, so the old plan is taken out before it is deleted and
    // no entry is left pointing at freed memory.
    if (CObject* old = doc->m_Plans.Get(CLocatorView::kMonitorMapName)) {
        doc->m_Plans.RemoveKey(CLocatorView::kMonitorMapName);
        delete old;
    }
    doc->m_Plans.SetAt(CLocatorView::kMonitorMapName, screen);
    // RemoveAll empties the list of pointers, so the sites themselves are deleted first.
    for (CObject* object : doc->m_MonitorScreen) {
        delete object;
    }
    doc->m_MonitorScreen.RemoveAll();
    auto* monitor = new CMonitorSite(CPoint(60, 60), "Monitor", 96, 7);
    monitor->m_Byte = 1;
    auto* leave = new CSite(CPoint(120, 60), "Leave", 95, 0);
    doc->m_MonitorScreen.AddTail(monitor);
    doc->m_MonitorScreen.AddTail(leave);
    // The monitor screen's sites are in a list of the document's own, not in the plan's
    // m_SiteList, so the current list is pointed there.
    doc->m_pCurrentList = &doc->m_MonitorScreen;
    app->SetMonitorPlanMode(1);
    doc->UpdateAllViews(nullptr);
    const QImage shot = Render();
    // The mode is put back as soon as the render is taken; the checks below read the image alone.
    app->SetMonitorPlanMode(0);
    EXPECT_EQ(shot.pixel(300, 300), kNoPicture) << "\"Default\" shows its icons on white";
    EXPECT_EQ(QColor(shot.pixel(120 + 8, 60 + 12)), QColor(120, 40, 140)) << "the way back";
    // The number 7 is written over the monitor's screen in black.
    int dark = 0;
    // Searches a patch of 7 by 10 pixels for dark ones instead of testing fixed points, so the
    // digit's exact shape does not matter. The monitor's screen colour (150, 200, 230) has a
    // lightness of 190, far above the limit of 60, so it is not counted.
    for (int y = 60 + 6; y < 60 + 16; ++y) {
        for (int x = 60 + 7; x < 60 + 14; ++x) {
            dark += QColor(shot.pixel(x, y)).lightness() < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 2);
}

} // namespace
} // namespace mor::app::test
