// The Page Layout window offscreen with a registry store of the test's own: where it opens, what
// it shows of the control's flag, what OK, Cancel and the close box keep; and the image log's
// File menu that opens it, sets the printer up, and whose Done and unload take the window away.
#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"

#include "platform/afx/PrintDialog.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbMenu.h"
#include "platform/vb/VbSettings.h"
#include "platform/vb/VbToolbar.h"
#include "readerctl/browse/frmImageLog.h"
#include "readerctl/browse/frmPageLayout.h"
#include "readerctl/core/ControlSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace mor::readerctl;
using mor::vb::PixelsToTwips;
using mor::vb::TwipsToPixels;

namespace {

// The File menu's entries as the menu shows them.
constexpr UINT kMenuPrint = 1;
// The numbers follow the order of the visible captions that TheFileMenuHoldsFourVisibleEntries
// checks, and Choose hands them on as the menu's answer. An entry added or moved there changes
// them here.
constexpr UINT kMenuPageLayout = 2;
constexpr UINT kMenuPrintSetup = 3;
constexpr UINT kMenuPrintPreview = 4;

std::string Registry() {
    return mor::vb::GetSetting(kRegistryApp, kRegistrySection, "PageLayout", "<none>");
}

// In pixels, whereas the forms are given their opener's place in twips; comparisons convert the
// twips first.
CPoint TopLeft(const CWnd& window) {
    CRect r;
    window.GetWindowRect(&r);
    return r.TopLeft();
}

class PageLayoutTest : public DriveRootTest {
protected:
    void SetUp() override {
        DriveRootTest::SetUp();
        mor::afx::test::EnsureQtApp();
    }
    // Opens the window as the image log does, for an opener at left, top (twips).
    void Open(int32_t left = 1500, int32_t top = 2250) {
        // The flag and the place are given before Show, because the window takes its option and
        // its position from them as it opens. The form gets the flag's address, so OK can change
        // the test's own variable.
        window.SetPageLayoutFlag(&flag);
        window.SetParentInfo(left, top);
        window.Show();
        ASSERT_TRUE(window.Loaded());
    }
    bool Small() const { return window.ButtonValue("optSmall"); }
    bool Large() const { return window.ButtonValue("optLarge"); }

    mor::afx::ScriptedPrompts prompts;
    // Declared before the window that is given its address, so it is destroyed after it.
    int16_t flag = 0;
    frmPageLayout window;
};

TEST_F(PageLayoutTest, OpensBesideItsOpenerWithTheFlagsChoice) {
    struct Case {
        int16_t flag;
        int32_t left, top;
        bool large;
    };
    const Case cases[] = {
        {1, 1500, 2250, true},
        {0, 1500, 2250, false},
        {-1, 0, 0, true}, // not 0 is Large
        {0, 4005, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flag " + std::to_string(c.flag) + " at " + std::to_string(c.left) + "," +
                     std::to_string(c.top));
        flag = c.flag;
        Open(c.left, c.top);
        EXPECT_EQ(Large(), c.large);
        EXPECT_EQ(Small(), !c.large);
        // The offset is added in twips and the sum converted once. Converting the two parts on
        // their own would round twice and could differ by a pixel.
        EXPECT_EQ(TopLeft(window), CPoint(TwipsToPixels(c.left + frmPageLayout::kOffsetTwips),
                                          TwipsToPixels(c.top + frmPageLayout::kOffsetTwips)));
        EXPECT_TRUE(window.IsWindowVisible());
        // Unloading lets the next case load the window again with its own flag and place.
        window.Unload();
    }
    flag = 1;
    Open();
    EXPECT_EQ(window.GetWindowText(), "Page Layout");
    EXPECT_EQ(window.Control("fImageSize")->GetWindowText(), "Image Size");
    EXPECT_EQ(window.Control("optSmall")->GetWindowText(), "Small");
    EXPECT_EQ(window.Control("optLarge")->GetWindowText(), "Large");
    EXPECT_EQ(window.Control("cmdOK")->GetWindowText(), "OK");
    EXPECT_EQ(window.Control("cmdCancel")->GetWindowText(), "Cancel");
    // None of the three bits may be set: the window has a fixed size and can be neither minimized
    // nor maximized.
    EXPECT_EQ(window.GetStyle() & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
    window.Unload();
}

TEST_F(PageLayoutTest, OkKeepsTheChoiceAndCancelOrTheCloseBoxKeepNothing) {
    struct Case {
        int16_t flag;
        const char* stored; // the registry value before, "" none
        const char* option; // clicked before the button
        const char* button; // "" the close box
        int16_t flagAfter;
        std::string storedAfter;
    };
    // The first row traced: flag 1 and stored "1", Small clicked, then OK gives flag 0 and stored
    // "0". The same click followed by Cancel or the close box leaves both at 1.
    const Case cases[] = {
        {1, "1", "optSmall", "cmdOK", 0, "0"},     {0, "", "optLarge", "cmdOK", 1, "1"},
        {1, "", "optLarge", "cmdOK", 1, "1"}, // unchanged choice: still written
        {1, "1", "optSmall", "cmdCancel", 1, "1"}, {0, "", "optLarge", "cmdCancel", 0, "<none>"},
        {1, "1", "optSmall", "", 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " then " + (*c.button ? c.button : "close box") +
                     " from flag " + std::to_string(c.flag));
        // Without this the value left by one case would be found by the next. The delete has to
        // succeed with nothing stored too: the fifth case ends without a value and the sixth
        // deletes again.
        ASSERT_TRUE(mor::vb::DeleteSetting(kRegistryApp, kRegistrySection, "PageLayout"));
        if (*c.stored) {
            ASSERT_TRUE(
                mor::vb::SaveSetting(kRegistryApp, kRegistrySection, "PageLayout", c.stored));
        }
        flag = c.flag;
        Open();
        window.ClickButton(c.option);
        // The two options exclude each other.
        EXPECT_EQ(Large(), std::string(c.option) == "optLarge");
        EXPECT_EQ(Small(), !Large());
        if (*c.button) {
            window.ClickButton(c.button);
        } else {
            // SendMessage returns after the message is handled, so the checks below see the
            // finished close.
            window.SendMessage(WM_CLOSE, 0, 0);
        }
        EXPECT_FALSE(window.Loaded());
        EXPECT_EQ(flag, c.flagAfter);
        EXPECT_EQ(Registry(), c.storedAfter);
    }
}

TEST_F(PageLayoutTest, EachShowingReadsTheFlagAfresh) {
    flag = 1;
    Open();
    window.ClickButton("cmdCancel");
    flag = 0;
    Open();
    EXPECT_TRUE(Small());
    window.ClickButton("optLarge");
    window.ClickButton("cmdOK");
    // No test code sets the flag between OK and this showing: Large can only come from the 1 that
    // OK wrote through the pointer.
    Open();
    EXPECT_TRUE(Large());
    window.Unload();
}

// Open is not used because it would set the flag. With no pointer the window starts on Small, and
// OK has only the registry to write to.
TEST_F(PageLayoutTest, WithoutAFlagOkStillWritesTheRegistry) {
    window.SetParentInfo(0, 0);
    window.Show();
    EXPECT_TRUE(Small());
    window.ClickButton("optLarge");
    window.ClickButton("cmdOK");
    EXPECT_EQ(Registry(), "1");
}

TEST_F(PageLayoutTest, ScreenshotOfTheWindow) {
    flag = 1;
    Open(600, 600);
    // Checks that the picture could be written, not what it looks like.
    EXPECT_TRUE(window.SaveScreenshot(
        (std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "page-layout.png").string()));
    window.Unload();
}

// The image log's File menu and the Page Layout window it owns.
class ImageLogMenuTest : public PageLayoutTest {
protected:
    void SetUp() override {
        PageLayoutTest::SetUp();
        ASSERT_TRUE(log.Load());
        // The callbacks only count. Done does not unload the log by itself, so whether the log
        // stays loaded afterwards is the log's own doing.
        log.Done = [this] { ++done; };
        log.SaveFormInfo = [this](mor::vb::VbForm&) { ++saved; };
        log.PrintPicture = [this](const std::vector<int32_t>&, const std::string&, bool) {
            ++printed;
        };
        log.Show();
        // A fixed place, so the Page Layout window's position can be worked out from it.
        log.MoveWindow(120, 90, 400, 450);
    }
    void TearDown() override {
        // Unloading runs the log's callbacks, so it happens while the counters and the base
        // fixture are still there. A test may have unloaded the log already; a second call has to
        // be harmless.
        log.Unload();
        PageLayoutTest::TearDown();
    }
    void Choose(UINT entry) {
        // The answer is queued before the click, because the menu asks for it while the click is
        // being handled.
        prompts.AnswerMenu(entry);
        ASSERT_TRUE(log.Toolbar("mnuBar")->ClickButton("mnuFile"));
    }
    // Where the log's Page Layout window stands when it opens from the log as it stands now.
    CPoint ExpectedPlace() const {
        // Goes from pixels to twips, adds the offset and goes back, so that it rounds as a place
        // handed over in twips does. It reads the log's position at each call and so follows a log
        // that was moved.
        const CPoint log_ = TopLeft(log);
        return {TwipsToPixels(PixelsToTwips(log_.x) + frmPageLayout::kOffsetTwips),
                TwipsToPixels(PixelsToTwips(log_.y) + frmPageLayout::kOffsetTwips)};
    }

    frmImageLog log;
    int done = 0;
    int saved = 0;
    int printed = 0;
};

TEST_F(ImageLogMenuTest, TheFileMenuHoldsFourVisibleEntries) {
    mor::vb::VbToolbar* bar = log.Toolbar("mnuBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Caption("mnuFile"), "File");
    mor::vb::VbMenuItem& file = *bar->ButtonMenu("mnuFile");
    std::vector<std::string> shown;
    for (const auto& item : file.items) {
        // Hidden entries stay in the menu and can be found by name: mnuGetVersion below has a
        // caption but is missing from the visible list.
        if (item->visible) {
            shown.push_back(item->caption);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Print", "Page Layout...", "Print Setup...",
                                               "Print Preview"}));
    ASSERT_NE(file.Find("mnuGetVersion"), nullptr);
    EXPECT_EQ(file.Find("mnuGetVersion")->caption, "Get Version");
    // The print commands are the menu's alone.
    EXPECT_EQ(log.Control("cmdPrint"), nullptr);
    EXPECT_EQ(log.Control("cmdPrintPreview"), nullptr);
}

TEST_F(ImageLogMenuTest, PageLayoutOpensAtTheLogsPlaceWithTheControlsFlag) {
    ControlSettings settings;
    DataFolder();
    settings.DataFolder = "c:\\data";
    // The log gets the address and not the value, so the later Load and the window's OK both act
    // on this one variable.
    log.SetPageLayoutFlag(&settings.Registry.PageLayout);
    struct Case {
        const char* when;
        bool loadSettings;
        bool large;
    };
    // Before the settings load the flag is 0; without a registry value they load it as 1.
    const Case cases[] = {{"before the settings load", false, false},
                          {"after the settings load", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        if (c.loadSettings) {
            settings.Load();
        }
        Choose(kMenuPageLayout);
        frmPageLayout& page = log.PageLayoutWindow();
        ASSERT_TRUE(page.Loaded());
        EXPECT_TRUE(page.IsWindowVisible());
        EXPECT_EQ(page.ButtonValue("optLarge"), c.large);
        EXPECT_EQ(TopLeft(page), ExpectedPlace());
        // Cancel in both cases keeps the registry empty, although the second case showed the
        // loaded default of 1.
        page.ClickButton("cmdCancel");
    }
    EXPECT_EQ(Registry(), "<none>");
    // The window's choice is the control's.
    Choose(kMenuPageLayout);
    log.PageLayoutWindow().ClickButton("optSmall");
    log.PageLayoutWindow().ClickButton("cmdOK");
    EXPECT_EQ(settings.Registry.PageLayout, 0);
    EXPECT_EQ(Registry(), "0");
    // A log moved elsewhere opens it beside its new place.
    log.MoveWindow(300, 200, 400, 450);
    Choose(kMenuPageLayout);
    EXPECT_EQ(TopLeft(log.PageLayoutWindow()), ExpectedPlace());
    EXPECT_TRUE(log.PageLayoutWindow().ButtonValue("optSmall"));
    EXPECT_EQ(printed, 0);
}

TEST_F(ImageLogMenuTest, DoneTheCloseBoxAndUnloadTakeThePageLayoutWindowAway) {
    struct Case {
        const char* how;
        int done;
        int saved;
        bool logStays;
    };
    // The close box counts as Done: one Done call, no saved form and a log that stays loaded.
    // Unload is last because it is the one that ends the log.
    const Case cases[] = {
        {"Done", 1, 0, true},
        {"close box", 1, 0, true},
        {"unload", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        done = saved = 0;
        // The case before ended with Done or the close box, so the log is shown again before its
        // menu is used.
        log.Show();
        Choose(kMenuPageLayout);
        ASSERT_TRUE(log.PageLayoutWindow().Loaded());
        const std::string how = c.how;
        if (how == "Done") {
            log.ClickButton("cmdDone");
        } else if (how == "close box") {
            log.SendMessage(WM_CLOSE, 0, 0);
        } else {
            log.Unload();
        }
        // The log owns this form object, so it can be asked even after the log itself was
        // unloaded.
        EXPECT_FALSE(log.PageLayoutWindow().Loaded());
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(log.Loaded(), c.logStays);
    }
}

TEST_F(ImageLogMenuTest, PrintSetupShowsThePrinterDialogAndIgnoresItsAnswer) {
    const std::filesystem::path pdf = root / "printer.pdf";
    // Gives the printer dialog a file under the test's own root as its printer; the variable is
    // process-wide and is removed again below.
    setenv(mor::afx::kPrinterPdfVariable, pdf.c_str(), 1);
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        prompts.AnswerPrintDialog(answer);
        Choose(kMenuPrintSetup);
    }
    // A failed assertion inside Choose leaves only Choose, so this line is still reached and later
    // tests do not inherit the variable.
    unsetenv(mor::afx::kPrinterPdfVariable);
    EXPECT_EQ(prompts.PrintDialogs(), 2);
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(printed, 0);
    EXPECT_FALSE(log.PageLayoutWindow().Loaded());
    // Print and Print Preview of the menu with nothing ticked: their messages, nothing printed.
    Choose(kMenuPrint);
    Choose(kMenuPrintPreview);
    // Texts holds everything said during the test, so exactly two entries also show that Print
    // Setup added none.
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Unable to print",
                                        "Please select images before doing the preview"}));
    EXPECT_EQ(printed, 0);
}

} // namespace
