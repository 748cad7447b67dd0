// What the main frame does with the serial link's messages, posted from another thread as the
// link's threads post them; and the document and events as other threads reach them.

#include "app/AppTestSupport.h"
#include "support/AppTestAccess.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SerialLinkMessages.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CAuxSite.h"
#include "platform/afx/MultiDocTemplate.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <thread>

namespace mor::app::test {
namespace {

namespace Msg = mor::devices::SerialLinkMessage;
using mor::devices::PointSite;

class LinkMessages : public AppTest {
protected:
    void StartConsole() {
        WriteSite();
        ASSERT_TRUE(Start(Build::Standalone3D));
        // Events reach the event list while nobody is logged in.
        AppTestAccess::LoginFlag(*app) = 0;
        // The messages come from the test alone: the link's own watch of its dead port would
        // add its warning and its breach notice once enough view-timer ticks have passed,
        // which a loaded machine reaches within a test.
        app->SerialLink()->SetIgnoreHandshaking(true);
        // The link has been silent long enough for a breach: otherwise the view timer takes
        // the first ticks after the start for a link that is back and closes the notice.
        for (int i = 0; i < mor::devices::CSerialLink::SilenceLimitTicks; ++i) {
            app->SerialLink()->CountViewTimerTick();
        }
        m_shownAtStart = prompts->Texts().size();
    }

    // Posts the message from a thread of its own, as the link does, and waits until the frame
    // has handled it: an event recorded behind it on the same thread arrives after it.
    void PostFromLink(unsigned message, uintptr_t wParam, intptr_t lParam) {
        const std::string marker = "marker " + std::to_string(++m_markers);
        std::thread link([&] {
            app->PostToGui(message, wParam, lParam);
            app->AddEvent(marker);
        });
        link.join();
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return EventCount(marker) == 1; }));
    }

    size_t EventCount(const std::string& text) const {
        const auto& list = app->SiteDocument()->m_EventList;
        return static_cast<size_t>(std::count_if(list.begin(), list.end(), [&](const auto& line) {
            return line.size() >= text.size() &&
                   line.compare(line.size() - text.size(), text.size(), text) == 0;
        }));
    }

    // Message boxes shown since the console started.
    std::vector<std::string> NewTexts() const {
        const std::vector<std::string> all = prompts->Texts();
        return {all.begin() + static_cast<long>(m_shownAtStart), all.end()};
    }

    size_t m_shownAtStart = 0;
    int m_markers = 0;
};

TEST_F(LinkMessages, TheBreachNoticeIsShownAndItsResultGoesBackToTheLink) {
    StartConsole();
    ASSERT_EQ(app->SerialLink()->BreachBoxResult(), -1);
    PostFromLink(Msg::LinkBreach, 1, 0);
    // It stands beside the console's windows, holding nothing, until the operator answers.
    CBreachNotice& notice = app->MainFrame()->m_wndBreachNotice;
    ASSERT_TRUE(notice.IsShown());
    EXPECT_TRUE(notice.IsWindowVisible());
    EXPECT_EQ(notice.GetDlgItemText(CBreachNotice::IDC_TEXT), "Serial Link Breach!");
    EXPECT_TRUE(NewTexts().empty());
    EXPECT_EQ(app->SerialLink()->BreachBoxResult(), -1);
    // A breach reported again meanwhile shows no second notice.
    PostFromLink(Msg::LinkBreach, 0, 0);
    EXPECT_TRUE(notice.IsShown());
    notice.SendMessage(WM_COMMAND, IDOK);
    EXPECT_FALSE(notice.IsShown());
    EXPECT_FALSE(notice.IsWindowVisible());
    EXPECT_EQ(app->SerialLink()->BreachBoxResult(), IDOK);
}

TEST_F(LinkMessages, APortThatKeepsFailingIsToldOnceAndItsRecoveryQuietly) {
    StartConsole();
    PostFromLink(Msg::PortState, 0, 0);
    PostFromLink(Msg::PortState, 1, 0);
    EXPECT_EQ(NewTexts(), std::vector<std::string>{"COM port initialization error"});
}

TEST_F(LinkMessages, LinkOkAddsNoSecondEventLine) {
    StartConsole();
    // The link records the event and then posts the message.
    std::thread link([&] {
        app->AddEvent("Serial Link OK");
        app->PostToGui(Msg::LinkOk, 0, 0);
    });
    link.join();
    PostFromLink(Msg::LinkOk, 0, 0);
    EXPECT_EQ(EventCount("\tSerial Link OK"), 1u);
    EXPECT_TRUE(NewTexts().empty());
}

TEST_F(LinkMessages, AStatusContactChangesTheAuxiliarySiteInTheDocument) {
    StartConsole();
    auto* site = dynamic_cast<CAuxSite*>(app->SiteDocument()->m_AuxSites.Get(0));
    ASSERT_NE(site, nullptr);
    struct Case {
        const char* name;
        uint16_t icon;
        int before;
        char letter;
        int after;
    };
    const Case cases[] = {
        {"V turns 1 into 4", 61, 1, 'V', 4},
        {"V turns 3 into 2", 62, 3, 'V', 2},
        {"W turns 4 into 1", 64, 4, 'W', 1},
        {"W turns 2 into 3", 68, 2, 'W', 3},
        {"V leaves 4 alone", 65, 4, 'V', 4},
        {"W leaves 1 alone", 67, 1, 'W', 1},
        {"an icon that follows no contact keeps its state", 63, 1, 'V', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site->m_Word1 = c.icon;
        site->m_Words[1] = static_cast<uint16_t>((c.before << 8) | 0x05);
        PostFromLink(Msg::AuxImageState, 0, c.letter);
        EXPECT_EQ(site->m_Words[1], (c.after << 8) | 0x05) << std::hex << site->m_Words[1];
    }
    // A number that names no auxiliary site changes nothing and harms nothing.
    PostFromLink(Msg::AuxImageState, 511, 'V');
    PostFromLink(Msg::AuxImageState, 4000, 'V');
}

// The new image state reaches the serial thread's copy of the sites too, and the alarm
// initialisation of the next login works from it.
TEST_F(LinkMessages, AStatusContactsChangeReachesTheSerialThreadsSites) {
    StartConsole();
    auto* site = dynamic_cast<CAuxSite*>(app->SiteDocument()->m_AuxSites.Get(0));
    ASSERT_NE(site, nullptr);
    {
        CLocatorDoc::CollectionChange change(*app->SiteDocument());
        site->m_Word1 = 61;
        site->m_Words[1] = static_cast<uint16_t>((1 << 8) | 0x05);
    }
    PostFromLink(Msg::AuxImageState, 0, 'V');
    ASSERT_EQ(site->m_Words[1], (4 << 8) | 0x05);
    const mor::devices::AuxSiteData* copy = app->SiteSnapshot()->FindAuxSite(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->words[1], (4 << 8) | 0x05);

    // The initialisation sets image state 2 back to 3, on the site and in the copy.
    {
        CLocatorDoc::CollectionChange change(*app->SiteDocument());
        site->m_Words[1] = static_cast<uint16_t>((2 << 8) | 0x05);
    }
    app->InitializeAllAlarms();
    EXPECT_EQ(site->m_Words[1], (3 << 8) | 0x05);
    EXPECT_EQ(app->SiteSnapshot()->FindAuxSite(0)->words[1], (3 << 8) | 0x05);
}

TEST_F(LinkMessages, ARedrawInvalidatesTheMapView) {
    StartConsole();
    CLocatorView* view = app->MapView();
    ASSERT_NE(view, nullptr);
    // Nobody logged in: the map window is hidden, so nothing paints the region away.
    view->ValidateRect(nullptr);
    ASSERT_FALSE(view->GetUpdateRect(nullptr));
    PostFromLink(Msg::RedrawPoint, 12, static_cast<intptr_t>(PointSite::AlarmSite));
    EXPECT_TRUE(view->GetUpdateRect(nullptr));
}

TEST_F(LinkMessages, RequestsForTheAlarmDisplayAreLogged) {
    StartConsole();
    PostFromLink(Msg::GoToMap, 12, static_cast<intptr_t>(PointSite::AlarmSite));
    PostFromLink(Msg::AlarmActivated, 12, 0);
    PostFromLink(Msg::ModuleReport, 3, 1);
    PostFromLink(Msg::ModuleReport, 3, 0);
    // A number outside the table is no request.
    PostFromLink(Msg::GoToMap, 512, static_cast<intptr_t>(PointSite::AlarmSite));
    Stop();
    const std::vector<std::string> lines = LogLines();
    EXPECT_TRUE(
        InOrder(lines, {"Alarm takes the map, point 12", "Alarm activated, point 12",
                        "Module down report, position 3", "Module restored report, position 3"}));
    EXPECT_FALSE(Contains(lines, "Alarm takes the map, point 512"));
}

TEST_F(LinkMessages, EventsFromOtherThreadsKeepTheTimeTheyHappened) {
    StartConsole();
    mor::win::FakeClock clock(mor::win::MakeLocalTime(2024, 3, 5, 14, 7, 9));
    mor::win::ScopedClock scoped(clock);
    std::thread link([&] { app->AddEvent("Serial Link Breach"); });
    link.join();
    // The GUI thread gets to it a minute later.
    clock.Advance(std::chrono::seconds(65));
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return EventCount("\tSerial Link Breach") == 1; }));
    EXPECT_EQ(app->SiteDocument()->m_EventList.back(), "03/05/24  14:07:09   \tSerial Link Breach");
}

TEST_F(LinkMessages, ASecondMapDocumentNeitherTakesNorDropsTheFirstsPlace) {
    StartConsole();
    CLocatorDoc* first = GetLocatorDoc();
    ASSERT_EQ(first, app->SiteDocument());
    CDocument* second = app->MapTemplate()->OpenDocumentFile(nullptr, FALSE);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLocatorDoc(), first);
    second->OnCloseDocument();
    mor::afx::test::Pump();
    EXPECT_EQ(GetLocatorDoc(), first);
    // The serial thread's alarms still reach the first document.
    EXPECT_TRUE(app->AddActiveAlarm(5));
    EXPECT_EQ(first->IsActiveAlarm(5), 1);
}

} // namespace
} // namespace mor::app::test
