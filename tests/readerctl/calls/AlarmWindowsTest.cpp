// The alarm monitor's small windows on the offscreen platform: the settings window's counts
// and its Done and Cancel, and the site information window that survives being closed.
#include "afx/AfxTestSupport.h"

#include "platform/vb/VbUpDown.h"
#include "readerctl/calls/frmAlarmInfo.h"
#include "readerctl/calls/frmAlarmMonitorSettings.h"

#include <gtest/gtest.h>

namespace mor::readerctl {
namespace {

// Qt needs its application object before any widget is made, so it is ensured ahead of each test.
class AlarmWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { afx::test::EnsureQtApp(); }
};

// The window works on the caller's settings through a reference, so a copy taken beforehand is
// what shows that Done wrote back the same values. The last three numbers, 3, 17 and 0, appear in
// boxes 0, 1 and 2.
TEST_F(AlarmWindowsTest, DoneWithoutChangesKeepsEverySetting) {
    AlarmMonitorSettings settings{1, 1, false, 3, 17, 0};
    const AlarmMonitorSettings before = settings;
    int done = 0;
    frmAlarmMonitorSettings window(settings);
    window.onDone = [&done] { ++done; };
    ASSERT_TRUE(window.Load());
    EXPECT_EQ(window.Control("txtCount", 0)->GetWindowText(), "3");
    EXPECT_EQ(window.Control("txtCount", 1)->GetWindowText(), "17");
    EXPECT_EQ(window.Control("txtCount", 2)->GetWindowText(), "0");
    EXPECT_EQ(window.Control("lblCount", 1)->GetWindowText(), "Alarm:");
    EXPECT_EQ(window.GetWindowText(), "Alarm Monitor Settings");
    window.ClickDone();
    EXPECT_EQ(settings, before);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(window.Loaded());
}

TEST_F(AlarmWindowsTest, CountsStayWithinTheirRangeAndCancelKeepsNone) {
    AlarmMonitorSettings settings;
    frmAlarmMonitorSettings window(settings);
    ASSERT_TRUE(window.Load());
    vb::VbUpDown* post = window.UpDown("UpDnImageCount", 2);
    vb::VbUpDown* pre = window.UpDown("UpDnImageCount", 0);
    ASSERT_NE(post, nullptr);
    ASSERT_NE(pre, nullptr);
    // Thirty clicks are more than the whole range of 0 to 20, so both counts must run into their
    // ends and stay there.
    for (int i = 0; i < 30; ++i) {
        post->ClickArrow(+1);
        pre->ClickArrow(-1);
    }
    EXPECT_EQ(post->Value(), 20);
    EXPECT_EQ(pre->Value(), 0);
    EXPECT_EQ(window.Control("txtCount", 2)->GetWindowText(), "20");
    EXPECT_EQ(window.Control("txtCount", 0)->GetWindowText(), "0");
    window.ClickCancel();
    EXPECT_EQ(settings, AlarmMonitorSettings{});

    ASSERT_TRUE(window.Load());
    // The control is looked up again after the second load. The count starts from the untouched
    // setting of 5, not from the cancelled 20, so one click gives 6.
    window.UpDown("UpDnImageCount", 2)->ClickArrow(+1);
    window.ClickDone();
    EXPECT_EQ(settings.postAlarmImages, 6);
    EXPECT_TRUE(settings.autoDisconnect);
}

TEST_F(AlarmWindowsTest, TheSiteInfoWindowKeepsItsTextWhenClosed) {
    frmAlarmInfo& info = AlarmInfoWindow();
    info.SetInfoText("North gate [10.0.0.5]\r\n\r\nRecord Mode: Yes");
    info.ShowInFront();
    EXPECT_EQ(info.GetWindowText(), "Site Info");
    EXPECT_TRUE(info.IsWindowVisible());
    // Closing only hides this window: it stays loaded and its text is still there when it is shown
    // again.
    info.SendMessage(WM_CLOSE, 0, 0);
    EXPECT_TRUE(info.Loaded());
    EXPECT_FALSE(info.IsWindowVisible());
    info.ShowInFront();
    EXPECT_EQ(info.InfoText(), "North gate [10.0.0.5]\r\n\r\nRecord Mode: Yes");
    // The window comes from a shared accessor and outlives the test, so it is unloaded explicitly.
    info.Unload();
}

} // namespace
} // namespace mor::readerctl
