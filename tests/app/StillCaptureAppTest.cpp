// The Capture button's still in the DirectShow builds: the JPEG in the user's month folder
// and "Video Capture" recorded once it is there; refused at once without video.

#include "AppTestSupport.h"
#include "win/ScopedTempDir.h"

#include "afx/AfxTestSupport.h"
#include "console/capture/KorStillCap.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/site/CBaseCameraSite.h"
#include "platform/afx/ShellOpen.h"
#include "platform/capture/CardLibrary.h"
#include "platform/capture/FlashPoint.h"
#include "platform/win/Clock.h"
#include "support/ScopedUmask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace mor::app::test {
namespace {

class StillCaptureApp : public AppTest {
protected:
    void StartDirectShow(const char* source, Build build = Build::StandaloneDX) {
        WriteSite();
        WriteProfile("Settings", "CaptureSource", std::string(source));
        LogInAs("oper", "watch");
        ASSERT_TRUE(Start(build));
        ASSERT_TRUE(app->UserLoggedIn());
        prompts.emplace(); // the port's complaint is not this test's
        ASSERT_TRUE(MakeFirstCameraLive());
    }
    // "Video Capture\tCamera <camera>" in the event list; any camera's with none given.
    bool Recorded(const std::string& camera = "") const {
        const std::string record = "Video Capture\tCamera " + camera;
        const auto& events = app->SiteDocument()->m_EventList;
        return std::any_of(events.begin(), events.end(), [&](const std::string& line) {
            const size_t at = line.find(record);
            const size_t after = at + record.size();
            return at != std::string::npos &&
                   (camera.empty() || after == line.size() ||
                    !std::isdigit(static_cast<unsigned char>(line[after])));
        });
    }
    // A press of Pending; returns how often the active-alarm list ran (cancelled).
    int PressPending() {
        int lists = 0;
        app->MainFrame()->m_dialogs.activeAlarms = [&](ConsoleDialogs::ActiveAlarms&) {
            ++lists;
            return IDCANCEL;
        };
        app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_PENDING, BN_CLICKED));
        app->MainFrame()->m_dialogs.activeAlarms = nullptr;
        return lists;
    }
    std::vector<std::filesystem::path> Stills() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder())) {
            if (entry.path().extension() == ".jpg") {
                found.push_back(entry.path());
            }
        }
        return found;
    }
};

TEST_F(StillCaptureApp, AStillIsSavedAndThenRecorded) {
    StartDirectShow("synthetic");
    ASSERT_TRUE(app->CaptureObject()->Running());
    app->SetVideoMode(2);
    app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_CAPTURE, BN_CLICKED));
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return Recorded(); }));
    const std::vector<std::filesystem::path> stills = Stills();
    ASSERT_EQ(stills.size(), 1u);
    EXPECT_NE(stills[0].string().find("capture"), std::string::npos) << stills[0];
    EXPECT_TRUE(prompts->Texts().empty());
    Stop();
}

// A still is an operator's evidence: under the umask of a default system the still and every
// folder the console makes for it are the owner's alone; a folder already there keeps its mode.
TEST_F(StillCaptureApp, AStillAndTheFoldersMadeForItAreTheOperatorsAlone) {
    ScopedUmask mask(022);
    StartDirectShow("synthetic");
    ASSERT_TRUE(app->CaptureObject()->Running());
    std::map<std::filesystem::path, int> before;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder())) {
        if (entry.is_directory()) {
            before[entry.path()] = ModeOf(entry.path().c_str());
        }
    }
    app->SetVideoMode(2);
    app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_CAPTURE, BN_CLICKED));
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return Recorded(); }));
    const std::vector<std::filesystem::path> stills = Stills();
    ASSERT_EQ(stills.size(), 1u);
    EXPECT_EQ(ModeOf(stills[0].c_str()), 0600);
    int made = 0;
    for (std::filesystem::path up = stills[0].parent_path(); up != folder();
         up = up.parent_path()) {
        SCOPED_TRACE(up.string());
        const auto there = before.find(up);
        made += there == before.end() ? 1 : 0;
        EXPECT_EQ(ModeOf(up.c_str()), there == before.end() ? 0700 : there->second);
    }
    EXPECT_GE(made, 1) << "at least the month folder is made for the still";
    Stop();
}

TEST_F(StillCaptureApp, WithoutVideoTheStillIsRefusedAtOnce) {
    StartDirectShow("/nonexistent/video0");
    EXPECT_FALSE(app->CaptureObject()->Running());
    app->CaptureLiveStill();
    EXPECT_EQ(prompts->Texts(), std::vector<std::string>{"Cannot Create Capture File"});
    EXPECT_FALSE(Recorded());
    Stop();
}

// Pending in the DirectShow build: a still of the live camera (or the refusal told), then
// the list of what is pending.
struct PendingCase {
    const char* source;
    size_t stills;
    std::vector<std::string> told;
};

class PendingStill : public StillCaptureApp, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingStill, KeepsAStillOfTheLiveCameraThenListsWhatIsPending) {
    const PendingCase& c = GetParam();
    StartDirectShow(c.source);
    EXPECT_EQ(PressPending(), 1);
    if (c.stills > 0) {
        ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return Recorded(); }));
    } else {
        EXPECT_FALSE(Recorded());
    }
    EXPECT_EQ(Stills().size(), c.stills);
    EXPECT_EQ(prompts->Texts(), c.told);
    Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PendingStill,
    ::testing::Values(PendingCase{"synthetic", 1, {}},
                      PendingCase{"/nonexistent/video0", 0, {"Cannot Create Capture File"}}));

// The DirectShow slave keeps no still at Pending. Stills are kept in the order asked for: once
// a later press of Capture has recorded its still of another camera, one asked for at Pending
// would have been recorded before it.
TEST_F(StillCaptureApp, TheDirectShowSlaveKeepsNoStillAtPending) {
    StartDirectShow("synthetic", Build::SlaveDX);
    ASSERT_TRUE(app->CaptureObject()->Running());
    app->SetVideoMode(2);
    CLocatorDoc& doc = *app->SiteDocument();
    CBaseCameraSite* other = nullptr;
    for (const auto& [key, site] : doc.m_Cameras) {
        auto* camera = dynamic_cast<CBaseCameraSite*>(site);
        if (camera && camera != doc.m_pLiveCamera) {
            other = camera;
        }
    }
    ASSERT_NE(other, nullptr);
    const std::string atPending = std::to_string(doc.m_pLiveCamera->GetWord2());
    const std::string atCapture = std::to_string(other->GetWord2());
    EXPECT_EQ(PressPending(), 1);
    doc.m_pLiveCamera = other;
    app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_CAPTURE, BN_CLICKED));
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return Recorded(atCapture); }));
    EXPECT_FALSE(Recorded(atPending));
    EXPECT_TRUE(prompts->Texts().empty());
    Stop();
}

} // namespace
} // namespace mor::app::test

namespace mor::app::test {
namespace {

TEST_F(StillCaptureApp, TheCardSavesAStillAtTheCapturePathAndFreezesOnlyForAMoment) {
    SetCard("3D card");
    WriteSite();
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_EQ(app->CaptureKindFound(), CaptureKind::FlashPoint3D);
    CVideoScreen& video = app->MainFrame()->m_wndVideo;
    const std::tm when = mor::win::MakeLocalTime(2026, 12, 14, 12, 0, 5);
    EXPECT_EQ(video.SaveCaptureFile(when), 1);
    bool tga = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder())) {
        tga = tga || entry.path().filename() == "14120005.tga";
    }
    EXPECT_TRUE(tga) << "the still under the user's month folder";
    video.TemporaryCapture();
    const std::vector<std::string> log = LogLines();
    EXPECT_TRUE(Contains(log, "Temporary Capture Image Flashpoint 3D complete"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "FPTEMP.BMP"));
    Stop();
}

// The card's still is moved into the capture folder as the operator's alone; a still saved
// over an earlier one of its name keeps that file's mode, in a month folder already there.
TEST_F(StillCaptureApp, TheCardsStillIsTheOperatorsAloneAndAnEarlierOneKeepsItsMode) {
    ScopedUmask mask(022);
    SetCard("3D card");
    WriteSite();
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    CVideoScreen& video = app->MainFrame()->m_wndVideo;
    CLocatorDoc& doc = *app->SiteDocument();
    struct Case {
        const char* name;
        std::tm when;
        int earlierMode; // of a still and its month folder there before; -1: none
        int folderMode;
        int mode;
    };
    const Case cases[] = {
        {"a new still in a month folder made for it",
         mor::win::MakeLocalTime(2026, 12, 14, 12, 0, 5), -1, 0700, 0600},
        {"over an earlier still readable by all", mor::win::MakeLocalTime(2026, 11, 2, 8, 30, 0),
         0644, 0755, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.earlierMode >= 0) {
            const std::filesystem::path earlier = doc.MakeCaptureFile(c.when);
            std::filesystem::permissions(earlier.parent_path(),
                                         std::filesystem::perms(c.folderMode));
            std::ofstream(earlier) << "earlier";
            std::filesystem::permissions(earlier, std::filesystem::perms(c.earlierMode));
        }
        EXPECT_EQ(video.SaveCaptureFile(c.when), 1);
        const std::filesystem::path still = doc.MakeCaptureFile(c.when);
        EXPECT_EQ(ModeOf(still.c_str()), c.mode) << still;
        EXPECT_EQ(ModeOf(still.parent_path().c_str()), c.folderMode);
        std::ifstream in(still, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_GT(bytes.size(), 18u) << "the card's picture, not the earlier file";
    }
    Stop();
}

} // namespace
} // namespace mor::app::test

namespace mor::app::test {
namespace {

// What the simulated card in this process was set to, read through its own library.
int CardAdjustment(const char* library, int16_t adjustment) {
    auto card = mor::capture::CardLibrary::Load(library);
    if (!card) {
        return -2;
    }
    auto get = card.value().GetProc<FPV_GetVideoAdjustmentsFn>("FPV_GetVideoAdjustments");
    return get ? get.value()(adjustment) : -2;
}

TEST_F(StillCaptureApp, TheCardsAreSetUpWithTheBrightnessAndThe128sAdjustments) {
    struct Case {
        const char* name;
        const char* card;
        Build build;
        const char* library;
        int contrast; // 4
    };
    const Case cases[] = {
        {"3D card: brightness 58, the profile's contrast not applied", "3D card",
         Build::Standalone3D, "fp3d32.dll", -1},
        {"128 card: the profile's contrast applied", "VGA card", Build::Standalone128, "fpv32.dll",
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCard(c.card);
        // No set-up record: the window's own brightness stands.
        WriteSite([](CLocatorDoc& doc) {
            CObject* old = doc.m_Keypads.Get(CMor3App::kInitialSetupKey);
            doc.m_Keypads.RemoveKey(CMor3App::kInitialSetupKey);
            delete old;
        });
        WriteProfile("Settings", "Contrast", 20);
        ASSERT_TRUE(Start(c.build));
        ASSERT_NE(app->CaptureKindFound(), CaptureKind::None);
        EXPECT_EQ(CardAdjustment(c.library, 2), 58);
        if (c.contrast >= 0) {
            EXPECT_EQ(CardAdjustment(c.library, 4), c.contrast);
        } else {
            EXPECT_NE(CardAdjustment(c.library, 4), 20);
        }
        Stop();
    }
}

} // namespace
} // namespace mor::app::test

namespace mor::app::test {
namespace {

// A users' folder named with an accented letter ("c:\korvan32\sécu\users"): the login's log and
// the Capture button's still lie in the folders of its UTF-8 name beside each other, as the
// file system lists them, and the desktop opener would get the URL of the still that is there.
TEST_F(StillCaptureApp, AUsersFolderWithAnAccentedNameIsMadeInUtf8) {
    WriteProfile("datafile", "userlog",
                 std::string("c:\\korvan32\\s\xE9"
                             "cu\\users"));
    StartDirectShow("synthetic");
    ASSERT_TRUE(app->CaptureObject()->Running());
    app->SetVideoMode(2);
    app->TopBar()->SendMessage(WM_COMMAND, MAKEWPARAM(CTopBar::IDC_CAPTURE, BN_CLICKED));
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return Recorded(); }));

    const std::filesystem::path korvan = folder() / "drives" / "c" / "korvan32";
    const std::string secu = "s\xC3\xA9"
                             "cu";
    const std::vector<std::string> site = NamesOnDisk(korvan);
    EXPECT_NE(std::find(site.begin(), site.end(), secu), site.end());
    EXPECT_EQ(std::find(site.begin(), site.end(),
                        "s\xE9"
                        "cu"),
              site.end());
    EXPECT_EQ(NamesOnDisk(korvan / secu), (std::vector<std::string>{"capture", "users"}));
    const std::vector<std::filesystem::path> stills = Stills();
    ASSERT_EQ(stills.size(), 1u);
    EXPECT_EQ(stills[0].parent_path().parent_path().parent_path(), korvan / secu / "capture");
    const std::string url = FileUrl(stills[0]);
    EXPECT_NE(url.find("/korvan32/s%C3%A9cu/capture/oper/"), std::string::npos) << url;
    EXPECT_TRUE(prompts->Texts().empty());
    Stop();
}

} // namespace
} // namespace mor::app::test
