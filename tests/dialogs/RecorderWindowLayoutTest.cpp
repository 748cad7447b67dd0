// The recorder-link window around the video reader control itself, loaded from its library as
// the console loads it, on the 800 x 600 screen below the console's top bar: in each screen mode
// the control takes its layout's size and the window is laid out around it, its buttons and
// camera list clear of the picture, and its frame stays in the work area wherever it stood.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "support/FakeConsoleServices.h"

#include "console/dialogs/recorders/CRecorderLinkDlg.h"
#include "console/site/CSiteList.h"
#include "console/site/CVorn.h"
#include "platform/afx/ControlContainer.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/qt/Controls.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Dlg = CRecorderLinkDlg;

class RecorderWindowLayoutTest : public DriveRootTest {
protected:
    void SetUp() override {
        DriveRootTest::SetUp();
        mor::afx::test::EnsureQtApp();
        AfxEnableControlContainer();
        const auto clsid = mor::com::ParseGuid(C_Vidmora::kClassId);
        ASSERT_TRUE(clsid);
        ASSERT_TRUE(mor::com::ClassRegistry::RegisterServer(clsid.value(), "Trevicon.Vidmora",
                                                            "Trevicon.dll"));
        // The offscreen screen is at least 800 x 600: the work area makes it that.
        CRect screen;
        ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &screen, 0));
        ASSERT_GE(screen.Width(), 800);
        ASSERT_GE(screen.Height(), 600);
        recorder.m_String3 = "127.0.0.1";
        recorder.m_String4 = "Main Vorn";
    }
    void TearDown() override {
        CRect whole;
        SystemParametersInfo(SPI_SETWORKAREA, 0, &whole, 0);
        mor::afx::SetActiveXHost(nullptr);
        DriveRootTest::TearDown();
    }
    // The window's rectangle of one of its controls.
    static CRect Placed(Dlg& window, CWnd& control) {
        CRect rect;
        control.GetWindowRect(&rect);
        window.ScreenToClient(&rect);
        return rect;
    }
    static bool Inside(const CRect& inner, const CRect& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    }
    static bool Overlap(const CRect& a, const CRect& b) {
        CRect both;
        return both.IntersectRect(a, b) != FALSE;
    }
    static std::string Text(const CRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
               std::to_string(r.Width()) + "x" + std::to_string(r.Height());
    }

    FakeConsoleServices services;
    CVorn recorder{CPoint(5, 5), "Vorn", CSiteList::kRecorderIconCode, 0};
};

// Each mode the console uses, from wherever the window stood: the picture at its layout's size,
// wholly shown, every button and the camera list beside it in the window, and the frame within
// the work area left under a top bar of the console's heights.
TEST_F(RecorderWindowLayoutTest, EachScreenModeLaysTheWindowOutAroundTheControlOnTheScreen) {
    struct Mode {
        UINT mode;
        const char* name;
        CSize picture; // PAL, as the control starts
        bool cameraList;
    };
    const Mode modes[] = {
        {Dlg::ID_SCREEN_ALL, "all", {362, 327}, true},
        {Dlg::ID_SCREEN_LARGE, "large", {355, 288}, true},
        {Dlg::ID_SCREEN_SMALL, "small", {182, 160}, false},
        {Dlg::ID_SCREEN_ALL, "all-again", {362, 327}, true},
    };
    struct Screen {
        int topBar;
        CPoint movedTo; // where the operator left the window; (-1, -1) where it opened
    };
    const Screen screens[] = {{79, {-1, -1}}, {110, {-1, -1}}, {79, {560, 420}}, {180, {0, 300}}};
    for (const Screen& screen : screens) {
        CRect work(0, screen.topBar, 800, 600);
        ASSERT_TRUE(SystemParametersInfo(SPI_SETWORKAREA, 0, &work, 0));
        Dlg window(services, nullptr, &recorder);
        ASSERT_TRUE(window.Create());
        ASSERT_TRUE(window.m_Vidmora.m_hWnd) << C_Vidmora::CreationFailure();
        if (screen.movedTo.x >= 0) {
            window.SetWindowPos(nullptr, screen.movedTo.x, screen.movedTo.y, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER);
        }
        for (const Mode& m : modes) {
            SCOPED_TRACE(std::string(m.name) + ", top bar " + std::to_string(screen.topBar) +
                         (screen.movedTo.x >= 0 ? ", moved" : ""));
            window.SetScreenMode(m.mode);
            CRect client;
            window.GetClientRect(&client);
            const CRect picture = Placed(window, window.m_Vidmora);
            EXPECT_EQ(picture.Size(), m.picture) << Text(picture);
            EXPECT_TRUE(Inside(picture, client)) << Text(picture) << " in " << Text(client);
            std::vector<CRect> beside;
            for (int i = 0; i < Dlg::kButtons; ++i) {
                beside.push_back(Placed(window, window.m_Buttons[i]));
            }
            EXPECT_EQ(window.m_Grid.IsWindowVisible() != FALSE, m.cameraList);
            if (m.cameraList) {
                beside.push_back(Placed(window, window.m_Grid));
            }
            for (size_t i = 0; i < beside.size(); ++i) {
                SCOPED_TRACE(i < Dlg::kButtons ? "button " + std::to_string(1040 + i) : "list");
                EXPECT_TRUE(Inside(beside[i], client)) << Text(beside[i]) << " in " << Text(client);
                EXPECT_FALSE(Overlap(beside[i], picture)) << Text(beside[i]);
                for (size_t j = i + 1; j < beside.size(); ++j) {
                    EXPECT_FALSE(Overlap(beside[i], beside[j])) << Text(beside[i]);
                }
            }
            CRect frame;
            window.GetWindowRect(&frame);
            if (frame.Height() <= work.Height()) {
                EXPECT_TRUE(Inside(frame, work)) << Text(frame);
            } else {
                // Taller than the work area: its title bar at the top of it.
                EXPECT_EQ(frame.top, work.top) << Text(frame);
                EXPECT_TRUE(frame.left >= 0 && frame.right <= 800) << Text(frame);
            }
            if (screen.topBar == 79 && screen.movedTo.x < 0) {
                EXPECT_TRUE(
                    window.SaveScreenshot((std::filesystem::path(MOR_TEST_OUTPUT_DIR) /
                                           ("recorder-window-" + std::string(m.name) + ".png"))
                                              .string()));
            }
        }
        window.DestroyWindow();
    }
}

} // namespace
