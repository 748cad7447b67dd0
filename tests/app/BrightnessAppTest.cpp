// "Brightness" (32776) in the DirectShow builds: the dialog starts from the record's
// brightness, each step is stored in the record and the non-iconic file alone, "&Default"
// stores 58, and the live video's brightness follows.

#include "AppTestSupport.h"

#include "console/capture/KorStillCap.h"
#include "console/dialogs/video/CBrightnessDlg.h"
#include "console/dialogs/video/CCaptureControlsDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CInitSetup.h"
#include "platform/afx/Button.h"
#include "platform/afx/ScrollBar.h"
#include "platform/capture/CardLibrary.h"
#include "platform/capture/FlashPoint.h"
#include "platform/win/FileIo.h"
#include "platform/win/WinPath.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mor::app::test {
namespace {

// The set-up record lives in the document's m_Keypads map under a fixed key. Its m_Word3 holds the
// brightness and its m_Words[6] the video standard, and the tests read both back after each
// command.
class BrightnessApp : public AppTest {
protected:
    // The sample site with a set-up record of brightness `word3`; none for -1.
    void WriteSiteWithBrightness(int word3, int word6 = 0) {
        WriteSite([word3, word6](CLocatorDoc& doc) {
            // The old record is taken out of the map before it is deleted, so the map never holds
            // a dangling pointer. Deleting null is harmless when the site had no record.
            CObject* old = doc.m_Keypads.Get(CMor3App::kInitialSetupKey);
            doc.m_Keypads.RemoveKey(CMor3App::kInitialSetupKey);
            delete old;
            // A negative brightness stops here and leaves the site without a record.
            if (word3 >= 0) {
                auto* record =
                    new CInitSetup(CPoint(0, 0), "", 0, 0, "", "", "", static_cast<uint16_t>(word3),
                                   0, CInitSetup::kTypeTag);
                record->m_Words[6] = static_cast<uint16_t>(word6);
                doc.m_Keypads.SetAt(CMor3App::kInitialSetupKey, record);
            }
        });
    }
    // Gives null when the key is missing or holds another type, so tests check it before reading
    // the words.
    CInitSetup* Record() {
        return dynamic_cast<CInitSetup*>(
            app->SiteDocument()->m_Keypads.Get(CMor3App::kInitialSetupKey));
    }
    // The bytes of a data file of the site by its document path.
    std::string FileBytes(const std::string& path) {
        // A path that cannot be converted, a missing file and a failed read all give an empty
        // string. A comparison of contents therefore means something only if the file had
        // contents, which the first test asserts for the non-iconic file.
        auto native = mor::win::ToNativePath(path);
        if (!native) {
            return {};
        }
        auto bytes = mor::win::ReadFileIfExists(native.value());
        return bytes.ok() && bytes.value() ? *bytes.value() : std::string();
    }
};

// Imitates what a scroll bar sends its parent: the code in the low word, the thumb position in the
// high word and the bar's handle as the second parameter. The dialog needs the handle to tell
// which bar moved.
void Scroll(CDialog& dialog, UINT code, UINT thumb = 0) {
    CWnd* bar = dialog.GetDlgItem(CBrightnessDlg::IDC_BRIGHTNESS);
    dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(code, thumb),
                       static_cast<LPARAM>(reinterpret_cast<uintptr_t>(bar->GetSafeHwnd())));
}

TEST_F(BrightnessApp, StepsStoreTheRecordInTheNonIconicFileOnly) {
    WriteSiteWithBrightness(40);
    WriteProfile("Settings", "CaptureSource", std::string("synthetic"));
    ASSERT_TRUE(Start(Build::StandaloneDX));
    ASSERT_NE(app->CaptureObject(), nullptr);
    EXPECT_TRUE(app->CaptureObject()->Running());
    // Both files are read after start-up, so anything written while starting does not count as a
    // change made by the dialog.
    const std::string iconic = FileBytes(app->SiteDocument()->GetPathName());
    const std::string nonIconic = FileBytes(app->SiteDocument()->m_str3rdFile);
    ASSERT_FALSE(nonIconic.empty());
    // No slider position is -1, so this value still standing afterwards would show that the dialog
    // never came up.
    int start = -1;
    prompts->AnswerModal([&](CDialog& dialog) {
        start = dialog.GetDlgItem<CScrollBar>(CBrightnessDlg::IDC_BRIGHTNESS)->GetScrollPos();
        Scroll(dialog, SB_LINERIGHT);
        dialog.GetDlgItem<CButton>(IDOK)->Click();
    });
    // Returns only when the dialog has closed, so the values captured by the callback can be
    // checked at once.
    app->OnBrightness();
    EXPECT_EQ(start, 40) << "from the record, not the device";
    ASSERT_NE(Record(), nullptr);
    // One step to the right adds 6: 40 becomes 46.
    EXPECT_EQ(Record()->m_Word3, 46);
    EXPECT_NE(FileBytes(app->SiteDocument()->m_str3rdFile), nonIconic);
    EXPECT_EQ(FileBytes(app->SiteDocument()->GetPathName()), iconic);

    prompts->AnswerModal(
        [&](CDialog& dialog) { dialog.GetDlgItem<CButton>(CBrightnessDlg::IDC_DEFAULT)->Click(); });
    app->OnBrightness();
    // The default does not depend on the 46 stored by the step before.
    EXPECT_EQ(Record()->m_Word3, 58);
    Stop();
}

TEST_F(BrightnessApp, WithoutARecordTheDirectShowBuildShowsNothing) {
    WriteSiteWithBrightness(-1);
    WriteProfile("Settings", "CaptureSource", std::string("synthetic"));
    ASSERT_TRUE(Start(Build::StandaloneDX));
    int shown = 0;
    // The callback still closes the dialog if one appears, so a failure shows as a count of 1 and
    // the test can go on.
    prompts->AnswerModal([&](CDialog& dialog) {
        ++shown;
        dialog.GetDlgItem<CButton>(IDOK)->Click();
    });
    app->OnBrightness();
    EXPECT_EQ(shown, 0);
    Stop();
}

// With "ShowVideoSetup" the command shows the device's properties instead: what is chosen is
// applied to the running video, and the record keeps the standard (1 NTSC, 0 PAL) and the
// brightness in the non-iconic file.
TEST_F(BrightnessApp, DevicePropertiesApplyAndStoreTheStandard) {
    WriteSiteWithBrightness(40);
    WriteProfile("Settings", "CaptureSource", std::string("synthetic"));
    WriteProfile("Settings", "ShowVideoSetup", 1);
    // 16 selects PAL, which agrees with the record's standard of 0 written above; the dialog is
    // therefore expected to open with PAL checked.
    WriteProfile("Settings", "TVStandard", 16);
    ASSERT_TRUE(Start(Build::StandaloneDX));
    const std::string iconic = FileBytes(app->SiteDocument()->GetPathName());
    std::string brightnessShown;
    bool palShown = false;
    prompts->AnswerModal([&](CDialog& dialog) {
        // The values shown are read before anything is changed, because the same controls are then
        // overwritten with the new choice.
        brightnessShown = dialog.GetDlgItemText(CCaptureControlsDlg::IDC_BRIGHTNESS);
        palShown = dialog.IsDlgButtonChecked(CCaptureControlsDlg::IDC_PAL) != 0;
        dialog.SetDlgItemText(CCaptureControlsDlg::IDC_BRIGHTNESS, "50");
        // Checks NTSC and clears the rest of the group, so PAL does not stay checked beside it.
        dialog.CheckRadioButton(CCaptureControlsDlg::IDC_NTSC, CCaptureControlsDlg::IDC_PAL,
                                CCaptureControlsDlg::IDC_NTSC);
        dialog.SetDlgItemText(CCaptureControlsDlg::IDC_INPUT, "2");
        dialog.GetDlgItem<CButton>(IDOK)->Click();
    });
    app->OnBrightness();
    EXPECT_EQ(brightnessShown, "40");
    EXPECT_TRUE(palShown);
    ASSERT_NE(Record(), nullptr);
    EXPECT_EQ(Record()->m_Words[6], 1);
    EXPECT_EQ(Record()->m_Word3, 50);
    // The input goes to the profile, not to the record. The default of -1 tells a missing entry
    // from a stored one.
    EXPECT_EQ(app->GetProfileInt("settings", "pinout", -1), 2);
    EXPECT_EQ(app->CaptureObject()->RecordStandard(), 1);
    EXPECT_EQ(FileBytes(app->SiteDocument()->GetPathName()), iconic);

    // Cancelled at a PAL device: nothing applied, and PAL stays 0.
    ASSERT_TRUE(app->CaptureObject()->ApplyDeviceControls({50, 0, 2}));
    // The device now runs at brightness 50 in PAL while the record still says 1 for NTSC. The 5
    // typed here is to be dropped by the cancel.
    prompts->AnswerModal([&](CDialog& dialog) {
        dialog.SetDlgItemText(CCaptureControlsDlg::IDC_BRIGHTNESS, "5");
        dialog.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    app->OnBrightness();
    // Even after a cancel the record takes over the running device's standard, so the word goes
    // from 1 to 0, while the brightness stays at 50.
    EXPECT_EQ(Record()->m_Words[6], 0);
    EXPECT_EQ(Record()->m_Word3, 50);
    Stop();
}

} // namespace
} // namespace mor::app::test

namespace mor::app::test {
namespace {

// The standard stored in the record (the set-up dialog's or the device properties' choice)
// starts the video, whatever family the profile's "TVStandard" names.
TEST_F(BrightnessApp, TheRecordsStandardStartsTheVideo) {
    struct Case {
        const char* name;
        int word6; // -1: no record
        int profile;
        int standard; // the record's word for the running device
    };
    // The first two rows set record and profile against each other, and the record wins. The last
    // two have no record, so the profile decides: 16 gives 0 for PAL and 1 gives 1 for NTSC.
    const Case cases[] = {
        {"an NTSC record over a PAL profile", 1, 16, 1},
        {"a PAL record over an NTSC profile", 0, 1, 0},
        {"no record: the profile's PAL", -1, 16, 0},
        {"no record: the profile's NTSC", -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For -1 the brightness is passed as -1 too, which leaves the record out; max then only
        // keeps the unused standard from being negative.
        WriteSiteWithBrightness(c.word6 < 0 ? -1 : 40, std::max(c.word6, 0));
        WriteProfile("Settings", "CaptureSource", std::string("synthetic"));
        WriteProfile("Settings", "TVStandard", c.profile);
        ASSERT_TRUE(Start(Build::StandaloneDX));
        // Checked first because the standard is asked of the running device; without a capture
        // object the next line would follow a null pointer.
        ASSERT_TRUE(app->CaptureObject() && app->CaptureObject()->Running());
        EXPECT_EQ(app->CaptureObject()->RecordStandard(), c.standard);
        // The console is stopped in every pass, so the next row's site and profile are read by a
        // fresh start.
        Stop();
    }
}

TEST_F(BrightnessApp, TheCardTakesEachStepAndDefault) {
    SetCard("3D card");
    WriteSiteWithBrightness(56);
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_EQ(app->CaptureKindFound(), CaptureKind::FlashPoint3D);
    // The test loads the card's library itself and so reads the adjustment from the card, not from
    // the console's own idea of it. Index 2 selects the brightness.
    auto card = mor::capture::CardLibrary::Load("fp3d32.dll");
    ASSERT_TRUE(card);
    auto brightness = card.value().GetProc<FPV_GetVideoAdjustmentsFn>("FPV_GetVideoAdjustments");
    ASSERT_TRUE(brightness);
    EXPECT_EQ(brightness.value()(2), 56) << "the record's brightness applied at start";
    int afterStep = -1;
    prompts->AnswerModal([&](CDialog& dialog) {
        Scroll(dialog, SB_LINERIGHT);
        // Read while the dialog is still open, which shows that a step reaches the card at once
        // and not on closing: 56 plus 6 gives 62.
        afterStep = brightness.value()(2);
        dialog.GetDlgItem<CButton>(CBrightnessDlg::IDC_DEFAULT)->Click();
    });
    app->OnBrightness();
    EXPECT_EQ(afterStep, 62);
    EXPECT_EQ(brightness.value()(2), 58);
    EXPECT_EQ(Record()->m_Word3, 58);
    Stop();
}

// The slider starts where the card stands, also when the card was set behind the record's back.
TEST_F(BrightnessApp, TheSliderStartsFromTheCardsBrightness) {
    SetCard("3D card");
    WriteSiteWithBrightness(56);
    ASSERT_TRUE(Start(Build::Standalone3D));
    auto card = mor::capture::CardLibrary::Load("fp3d32.dll");
    ASSERT_TRUE(card);
    auto set = card.value().GetProc<FPV_SetVideoAdjustmentsFn>("FPV_SetVideoAdjustments");
    ASSERT_TRUE(set);
    // Sets the card to 30 without telling the console, so card and record (56) differ before the
    // dialog opens. A result of -1 means the card refused the value.
    ASSERT_NE(set.value()(2, 30), -1);
    int shown = -1;
    prompts->AnswerModal([&](CDialog& dialog) {
        shown = dialog.GetDlgItem<CScrollBar>(CBrightnessDlg::IDC_BRIGHTNESS)->GetScrollPos();
        // Closed without any scroll message, so merely showing 30 must not overwrite the 56 in the
        // record.
        dialog.EndDialog(IDOK);
    });
    app->OnBrightness();
    EXPECT_EQ(shown, 30);
    EXPECT_EQ(Record()->m_Word3, 56) << "nothing stored without a step";
    Stop();
}

} // namespace
} // namespace mor::app::test
