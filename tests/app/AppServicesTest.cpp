// What the running console does with what start-up set up: the About request of the serial
// thread, events recorded from other threads, the view timer, the places of the windows a
// window manager must leave alone, the top bar's menus, and the document let go by the other
// threads before it closes.

#include "app/AppTestSupport.h"
#include "support/AppTestAccess.h"

#include "afx/AfxTestSupport.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SerialLinkMessages.h"
#include "console/dialogs/login/CNamePasswordDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/mapview/BlinkWorkerHost.h"
#include "console/mapview/CLocatorView.h"
#include "console/services/AppFlags.h"
#include "console/services/SiteHold.h"
#include "console/site/CSite.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/Menu.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/capture/DirectXVersion.h"
#include "support/FakeBlinkWorkerHost.h"
#include "tools/sample-site/SampleSite.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

namespace mor::app::test {
namespace {

class AppServices : public AppTest {};

TEST_F(AppServices, AboutRequestShowsThisBuildsBoxUnderTheModalFlag) {
    WriteSite();
    SetCard("3D card");
    ASSERT_TRUE(Start(Build::Standalone3D));
    std::string text;
    int modalWhileShown = 0;
    prompts->AnswerModal([&](CDialog& dialog) {
        EXPECT_EQ(dialog.GetTemplateId(), 102u);
        text = dialog.GetDlgItemText(1608);
        modalWhileShown = ConsoleModal().load();
        dialog.EndDialog(IDOK);
    });
    app->MainFrame()->SendMessage(mor::devices::SerialLinkMessage::ShowAbout);
    EXPECT_EQ(modalWhileShown, 1);
    EXPECT_EQ(ConsoleModal().load(), 0);
    EXPECT_EQ(text.rfind("Korvane2000 Standalone Ver. 1.44x3D_A_Vorn, Release 4/18/03.\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("Installed interface unit EPROM version unknown.\n\n"), std::string::npos);
    EXPECT_NE(text.find("3D video card detected.\n"), std::string::npos);
}

// The DirectShow build's card line and cardprobe's DirectX line come from one probe, so on any
// PC the two tell the same hardware.
TEST_F(AppServices, TheDirectShowAboutBoxTellsWhatCardprobeFinds) {
    WriteSite();
    ASSERT_TRUE(Start(Build::StandaloneDX));
    std::string text;
    prompts->AnswerModal([&](CDialog& dialog) {
        text = dialog.GetDlgItemText(1608);
        dialog.EndDialog(IDOK);
    });
    app->MainFrame()->SendMessage(mor::devices::SerialLinkMessage::ShowAbout);
    std::ostringstream tried;
    const bool found = mor::capture::ProbeDirectXVersion(tried) >= mor::capture::kDirectX8;
    EXPECT_NE(text.find(found ? "Radeon or Other DirectX card detected.\n"
                              : "Could not detect DirectX video card.\n"),
              std::string::npos)
        << text << "\nthe probe: " << tried.str();
}

TEST_F(AppServices, AboutCommandShowsTheBoxWhileTheSerialLinkIsDown) {
    WriteSite();
    ASSERT_TRUE(Start(Build::Standalone3D));
    // No serial thread to serve a request: the box still comes up, on this thread.
    ASSERT_TRUE(app->SerialLink()->Close());
    ASSERT_FALSE(app->SerialLink()->IsRunning());
    ClearAppFlags(AppFlag::ShowAbout);
    int shown = 0;
    prompts->AnswerModal([&](CDialog& dialog) {
        EXPECT_EQ(dialog.GetTemplateId(), 102u);
        EXPECT_EQ(ConsoleModal().load(), 1);
        ++shown;
        dialog.EndDialog(IDOK);
    });
    app->MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(CMor3App::kAboutCommand, 0), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ConsoleModal().load(), 0);
    // Nothing is left waiting for the serial thread to show the box a second time.
    EXPECT_FALSE(TestAppFlags(AppFlag::ShowAbout));
}

TEST_F(AppServices, EventsFromOtherThreadsAreRecordedOnTheGuiThread) {
    WriteSite();
    ASSERT_TRUE(Start(Build::Standalone3D));
    // Events go to the event list while nobody is logged in.
    AppTestAccess::LoginFlag(*app) = 0;
    const char* text = "Event Of Another Thread";
    const auto recorded = [&] {
        const auto& list = app->SiteDocument()->m_EventList;
        return std::count_if(list.begin(), list.end(), [&](const std::string& line) {
            return line.find(std::string("\t") + text) != std::string::npos;
        });
    };
    const size_t before = app->SiteDocument()->m_EventList.size();
    std::thread other([&] { app->AddEvent(text); });
    other.join();
    // Nothing of the document was touched on the other thread.
    EXPECT_EQ(app->SiteDocument()->m_EventList.size(), before);
    // Other events (the schedules' ticks, the serial link's) may be recorded in the same pass,
    // so the line is looked for rather than counted on the list's size.
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return recorded() > 0; }));
    EXPECT_EQ(recorded(), 1);
    Stop();
    EXPECT_TRUE(Contains(LogLines(), text));
}

TEST_F(AppServices, ViewTimerTicksAndTheBlinkThreadRunsUntilExit) {
    WriteSite();
    ASSERT_TRUE(Start(Build::Standalone3D));
    CLocatorView* view = app->MapView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->BlinkThreadRunning());
    const int ticks = ViewTickCount().load();
    EXPECT_TRUE(mor::afx::test::PumpUntil([&] { return ViewTickCount().load() >= ticks + 2; }));
}

TEST_F(AppServices, DocumentIsLetGoBeforeItCloses) {
    WriteSite();
    ASSERT_TRUE(Start(Build::Standalone3D));
    EXPECT_TRUE(app->AddActiveAlarm(5));
    EXPECT_FALSE(app->AddActiveAlarm(5));
    EXPECT_EQ(app->ActiveAlarmCount(), 1);
    app->RemoveActiveAlarm(5);
    EXPECT_EQ(app->ActiveAlarmCount(), 0);
    EXPECT_FALSE(app->AddActiveAlarm(512));
    app->ReleaseDocumentFromThreads();
    EXPECT_EQ(GetLocatorDoc(), nullptr);
    // A report of the serial thread now finds no document.
    EXPECT_FALSE(app->AddActiveAlarm(6));
}

// The serial thread's copy of the sites follows every change of the document's collections,
// though nobody publishes it by hand; a copy taken before stays as it was.
TEST_F(AppServices, TheSerialThreadsSitesFollowTheDocumentWithoutAPublish) {
    WriteSite();
    ASSERT_TRUE(Start(Build::Standalone3D));
    const auto loaded = app->SiteSnapshot();
    ASSERT_FALSE(loaded->alarmSites.empty());
    ASSERT_FALSE(loaded->auxSites.empty());
    ASSERT_FALSE(loaded->macros.empty());
    const size_t alarmSites = loaded->alarmSites.size();

    app->SiteDocument()->DeleteContents();
    const auto cleared = app->SiteSnapshot();
    EXPECT_TRUE(cleared->alarmSites.empty());
    EXPECT_TRUE(cleared->auxSites.empty());
    EXPECT_TRUE(cleared->accessPoints.empty());
    EXPECT_TRUE(cleared->macros.empty());
    EXPECT_EQ(loaded->alarmSites.size(), alarmSites);

    ASSERT_TRUE(app->SiteDocument()->OnOpenDocument(app->DataFile()));
    const auto reread = app->SiteSnapshot();
    EXPECT_EQ(reread->alarmSites.size(), alarmSites);
    EXPECT_EQ(reread->auxSites.size(), loaded->auxSites.size());
    EXPECT_EQ(reread->macros, loaded->macros);

    // A site changed in a change scope, as a dialog changes one.
    auto* alarm = dynamic_cast<CSite*>(app->SiteDocument()->m_AlarmSites.Get(
        static_cast<uint16_t>(reread->alarmSites.begin()->first)));
    ASSERT_NE(alarm, nullptr);
    {
        CLocatorDoc::CollectionChange change(*app->SiteDocument());
        alarm->m_String2 = "Yard";
    }
    EXPECT_EQ(app->SiteSnapshot()->alarmSites.begin()->second.mapName, "Yard");
    EXPECT_NE(reread->alarmSites.begin()->second.mapName, "Yard");
}

// The blink thread reaches the console only through its host: a view with no application
// behind it runs its thread on a host of the test's own.
// The refusal of a site held by another console names the drive root as every message names a
// file: read in UTF-8, the bytes of the folder given, a character beyond 1252 by its code point.
TEST(SiteHeld, TheRefusalNamesTheDriveRootAsItLiesOnDisk) {
    struct Case {
        std::string root;  // on disk
        std::string named; // in the system's text
    };
    const Case cases[] = {
        {"/srv/Soci\xC3\xA9t\xC3\xA9 Zo\xC3\xAB/drives", "/srv/Soci\xE9t\xE9 Zo\xEB/drives"},
        {"/srv/\xD0\x94\xD0\xBE\xD0\xBC/drives", "/srv/<U+0414><U+043E><U+043C>/drives"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        EXPECT_EQ(SiteHeldText({4242, "Mor3a_DX"}, c.root),
                  "The site c:\\korvan32 of the drive root " + c.named +
                      " is open in another console (process 4242, Mor3a_DX).");
    }
}

TEST(BlinkWorker, RunsOnItsHostAlone) {
    mor::test::FakeBlinkWorkerHost host;
    host.programming = true;
    {
        CLocatorView view;
        ASSERT_EQ(view.StartBlinkThread(&host), 1);
        EXPECT_TRUE(view.BlinkThreadRunning());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (host.cyclesAsked.load() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        EXPECT_GT(host.cyclesAsked.load(), 0);
    }
}

TEST_F(AppServices, TheWindowsStandWhereStartUpPutsThemWithTheirFrames) {
    WriteSite();
    struct Shown {
        QRect geometry;
        Qt::WindowFlags flags;
    };
    std::optional<Shown> login;
    prompts->AnswerModal([&](CDialog& dialog) {
        const QWidget* w = mor::afx::WindowWidget(&dialog);
        login = Shown{w->geometry(), w->windowFlags()};
        dialog.SetDlgItemText(CNamePasswordDlg::IDC_ENTRY, samplesite::kAdministrator.m_user);
        dialog.SendMessage(WM_COMMAND, IDOK);
        dialog.SetDlgItemText(CNamePasswordDlg::IDC_ENTRY, samplesite::kAdministrator.m_password);
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(Start(Build::StandaloneDX));
    // The login box: without a frame at its template's place (288, 238 dialog units) moved by
    // (220, 119) on a 600-line screen, over the title picture.
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->geometry, QRect(652, 505, 67, 40));
    EXPECT_TRUE(login->flags & Qt::FramelessWindowHint);
    ASSERT_NE(app->SiteDocument()->m_pCurrentUser, nullptr);

    struct Case {
        const char* name;
        CWnd* wnd;
        QRect geometry;
        bool tool;
    };
    const Case cases[] = {
        {"the top bar at the corner, a tool window", app->TopBar(), QRect(0, 0, 800, 79), true},
        {"the main frame 40 below it, its top under the bar", app->MainFrame(),
         QRect(0, 40, 800, 560), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QWidget* w = mor::afx::WindowWidget(c.wnd);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->geometry(), c.geometry);
        EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ((w->windowFlags() & Qt::WindowType_Mask) == Qt::Tool, c.tool);
    }
}

TEST_F(AppServices, ViewAndHelpPopUpTheirMenusBelowTheTopBar) {
    WriteSite();
    // View works for a logged-in user who holds "View Button".
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::StandaloneDX));
    struct Case {
        UINT button;
        const char* menu;
        CPoint at;
    };
    const Case cases[] = {
        {CTopBar::IDC_VIEW, "Video", CPoint(350, 50)},
        {CTopBar::IDC_HELP, "Help", CPoint(400, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        prompts.emplace();
        app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED));
        ASSERT_EQ(prompts->Menus().size(), 1u);
        EXPECT_EQ(prompts->Menus()[0].menu, app->MainFrame()->GetMenu()->FindPopup(c.menu));
        EXPECT_EQ(prompts->Menus()[0].at, c.at);
    }
}

} // namespace
} // namespace mor::app::test
