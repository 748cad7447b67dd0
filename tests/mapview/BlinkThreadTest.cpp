// The blink thread as it runs: it ends the moment its view goes, and inside a console an
// active alarm on the shown map sounds each cycle while its icon flips on the screen.

#include "app/AppTestSupport.h"
#include "support/AppTestAccess.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/AlarmState.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CPlan.h"
#include "platform/win/Sound.h"
#include "support/FakeBlinkWorkerHost.h"
#include "tools/sample-site/SampleSite.h"

#include <chrono>
#include <thread>

namespace mor::app::test {
namespace {

namespace State = mor::devices::AlarmState;

TEST(BlinkThread, DestroyingTheViewJoinsTheWorkerAtOnce) {
    mor::test::FakeBlinkWorkerHost host;
    int asked = 0;
    {
        CLocatorView view;
        // A cycle of an hour: the view's end must not wait for it.
        ASSERT_EQ(view.StartBlinkThread(&host, BlinkTiming{3600000, 3600000}), 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (host.cyclesAsked.load() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        asked = host.cyclesAsked.load();
        ASSERT_EQ(asked, 1);
    }
    // The thread is gone with the view: it never starts another cycle.
    EXPECT_EQ(host.cyclesAsked.load(), asked);
}

class BlinkInConsole : public AppTest {};

TEST_F(BlinkInConsole, AnActiveAlarmOnTheMapSoundsEachCycleAndItsIconFlips) {
    WriteSite();
    LogInAs(samplesite::kAdministrator.m_user, samplesite::kAdministrator.m_password);
    ASSERT_TRUE(Start(Build::StandaloneDX));
    CLocatorDoc* doc = app->SiteDocument();
    CLocatorView* view = app->MapView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(doc->m_pCurrentMap, nullptr);
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return view->BlinkThreadRunning(); }));
    // Nothing is active yet, so nothing has been played: the recording player takes over.
    auto recording = std::make_unique<mor::win::RecordingSoundPlayer>();
    mor::win::RecordingSoundPlayer& sounds = *recording;
    AppTestAccess::UseSoundPlayer(*app, std::move(recording));

    int point = -1;
    for (const auto& [number, object] : doc->m_AlarmSites) {
        const auto* site = dynamic_cast<const CSite*>(object);
        if (site && site->m_String2 == doc->m_pCurrentMap->m_String2 &&
            number < app->AlarmCount()) {
            point = number;
            break;
        }
    }
    ASSERT_GE(point, 0) << "the sample's first map has an alarm contact";
    ASSERT_NE(app->AlarmStates().Get(point).value() & State::OnCurrentMap, 0u);
    app->AlarmStates().SetBits(point, State::Active);
    ASSERT_TRUE(app->AddActiveAlarm(point));

    bool seenInverted = false;
    bool seenNormalAfter = false;
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] {
        const bool inverted = view->IsBlinkInverted(point);
        seenNormalAfter = seenNormalAfter || (seenInverted && !inverted);
        seenInverted = seenInverted || inverted;
        return seenNormalAfter && sounds.Count("alarms") >= 3;
    }));
    for (const std::string& name : sounds.Played()) {
        EXPECT_EQ(name, "alarms");
    }

    // Programming mode: the icon stops blinking and the sound stops.
    app->SetProgrammingMode(1);
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return !view->IsBlinking(point); }));
    const size_t played = sounds.Played().size();
    const int cycles = BlinkTickCount().load();
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return BlinkTickCount().load() >= cycles + 2; }));
    EXPECT_FALSE(view->IsBlinking(point));
    view->StopBlinkThread();
    EXPECT_EQ(sounds.Played().size(), played);
    app->SetProgrammingMode(0);
}

} // namespace
} // namespace mor::app::test
