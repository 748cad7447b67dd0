// The start-up checks: the capture-card probes and the build's refusal of the other card, and
// the display checks (system font, colour depth, screen height) where each build makes them.

#include "app/AppTestSupport.h"

#include "console/frame/CMainFrame.h"

namespace mor::app::test {
namespace {

// Starts the console once for each table row under a simulated card or display, then compares the
// result of Start, the capture kind, the main window and the message boxes with that row. The card
// or display must be in place before Start, because the checks run inside it. The fixture's app,
// prompts and display are shared by the rows, so each row gets a fresh prompt recorder and ends
// with Stop. The last test starts nothing and calls the card probes directly. Message texts are
// compared whole, line breaks included, so new wording in the console has to be repeated here.
constexpr const char* kNeeds3D =
    "Please use software compatible with 3D video card.\nThe program will exit.";
constexpr const char* kNeeds128 =
    "Please use software compatible with 128 video card.\nThe program will exit.";
constexpr const char* kLargeFonts =
    "Application Does Not Run With Large Fonts.\nPlease Set Up Small Fonts Option At Control Panel";
constexpr const char* kColourDepth = "Please use the Control Panel display settings to\nincrease "
                                     "the color depth to 16, 24 or 32-bit colors.";
constexpr const char* kResolution =
    " Video card does not support this resolution.\nSwitch to 800x600 and open Korvane again.";

class StartupChecks : public AppTest {};

TEST_F(StartupChecks, CardProbesGiveTheCaptureKindOrEndTheProgram) {
    struct Case {
        const char* name;
        Build build;
        const char* card;
        bool runs;
        // 1 for a 3D card, 2 for a VGA card, 0 when none was found or none was looked for. A
        // refused build still reports the card it found: the 3D build with only a VGA card gives 2
        // and does not run.
        int captureKind;
        const char* message; // null: none shown
    };
    // The two card builds do not mirror each other: with both cards the kind is 1 in each, which
    // the 3D build accepts and the 128 build refuses. The builds that do not probe are given cards
    // on purpose, so that their 0 cannot come from an empty machine.
    const Case cases[] = {
        {"3D build, 3D card", Build::Standalone3D, "3D card", true, 1, nullptr},
        {"3D build, only the VGA card ends", Build::Standalone3D, "VGA card", false, 2, kNeeds3D},
        {"3D build, both cards: the 3D card wins", Build::Standalone3D, "both", true, 1, nullptr},
        {"3D build, no card runs without video", Build::Standalone3D, "none", true, 0, nullptr},
        {"128 build, a 3D card ends", Build::Standalone128, "3D card", false, 1, kNeeds128},
        {"128 build, VGA card", Build::Standalone128, "VGA card", true, 2, nullptr},
        {"128 build, both cards end: a 3D card is there", Build::Standalone128, "both", false, 1,
         kNeeds128},
        {"128 build, no card runs without video", Build::Standalone128, "none", true, 0, nullptr},
        {"DirectShow build probes no card", Build::StandaloneDX, "both", true, 0, nullptr},
        {"master probes no card", Build::Master, "3D card", true, 0, nullptr},
    };
    // The unit's port is there: a port that cannot open would have its own message; so is the
    // site, without which no build runs.
    UsePortPty();
    WriteSite();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.emplace();
        SetCard(c.card);
        EXPECT_EQ(Start(c.build), c.runs ? TRUE : FALSE);
        // Read before Stop and for refused rows too, so the kind has to outlast a failed Start.
        EXPECT_EQ(app->CaptureKindFound(), c.captureKind);
        if (!c.runs) {
            // Nothing else was made before the program ended.
            EXPECT_EQ(app->MainFrame(), nullptr);
            EXPECT_EQ(app->m_pMainWnd, nullptr);
        }
        Stop();
        // Taken after Stop, so a message shown during shutdown counts against the row as well.
        std::vector<std::string> texts = prompts->Texts();
        // The title bitmap message has nothing to do with the cards; left in, it would break the
        // whole-list comparisons below. Erasing a text that is not there changes nothing.
        std::erase(texts, "Could Not Load First Title Bitmap");
        if (c.message) {
            // Comparing the whole list demands exactly one message: a second one, or the same one
            // twice, fails.
            EXPECT_EQ(texts, std::vector<std::string>{c.message});
        } else {
            // The streamed part is evaluated only when the expectation fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(texts.empty()) << texts.front();
        }
    }
}

TEST_F(StartupChecks, DisplayChecksStopWithTheirMessageWhereTheBuildMakesThem) {
    struct Case {
        const char* name;
        Build build;
        int fontHeight;
        int bitsPerPixel;
        int screenHeight;
        const char* message; // null: the console runs
    };
    // Each row moves at most one value past its limit, so the order in which the checks are made
    // is not pinned down here. The limits are held from both sides: font height 16 runs and 17
    // stops, 8 bits stop and 15 run. Height depends on the build: 768 rows stop the 3D and 128
    // builds and the 3D slave, but not the master or the DirectShow builds.
    const Case cases[] = {
        {"small fonts, 32 bits, 600 rows run", Build::Standalone3D, 16, 32, 600, nullptr},
        {"a font taller than 16 pixels stops", Build::Standalone3D, 17, 32, 600, kLargeFonts},
        {"large fonts stop the master too", Build::Master, 17, 32, 600, kLargeFonts},
        {"large fonts stop the DirectShow build", Build::StandaloneDX, 17, 32, 600, kLargeFonts},
        {"8 bits per pixel stops", Build::Standalone3D, 13, 8, 600, kColourDepth},
        {"8 bits per pixel stops the master", Build::Master, 13, 8, 600, kColourDepth},
        {"15 bits pass", Build::Standalone3D, 13, 15, 600, nullptr},
        {"16 bits pass", Build::Standalone128, 13, 16, 600, nullptr},
        {"24 bits pass", Build::Standalone3D, 13, 24, 600, nullptr},
        {"768 rows stop the 3D build", Build::Standalone3D, 13, 32, 768, kResolution},
        {"768 rows stop the 128 build", Build::Standalone128, 13, 32, 768, kResolution},
        {"768 rows stop the 3D slave", Build::Slave3D, 13, 32, 768, kResolution},
        {"the DirectShow build runs on 768 rows", Build::StandaloneDX, 13, 32, 768, nullptr},
        {"the DirectShow slave runs on 768 rows", Build::SlaveDX, 13, 32, 768, nullptr},
        {"the master runs on 768 rows", Build::Master, 13, 32, 768, nullptr},
    };
    WriteSite();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.emplace();
        // Starting from the normal display keeps the fields the table does not name at their usual
        // values.
        mor::afx::DisplayInfo info = NormalDisplay();
        info.systemFontHeight = c.fontHeight;
        info.bitsPerPixel = c.bitsPerPixel;
        info.screenHeight = c.screenHeight;
        display.reset();
        display.emplace(info);
        const BOOL started = Start(c.build);
        EXPECT_EQ(started, c.message ? FALSE : TRUE);
        if (c.message) {
            EXPECT_EQ(app->m_pMainWnd, nullptr);
        }
        Stop();
        const std::vector<std::string> texts = prompts->Texts();
        // The conditional keeps a null pointer out of the std::string constructor. For rows
        // without a message the result is not used.
        const bool shown = std::find(texts.begin(), texts.end(),
                                     std::string(c.message ? c.message : "")) != texts.end();
        // This test sets up no port, so other messages may be present; the list is therefore
        // searched, not compared whole.
        if (c.message) {
            EXPECT_TRUE(shown);
        }
        // A refusal must come alone: the row with font height 17 also checks that the colour and
        // resolution texts are absent. A row that runs checks all three.
        for (const char* refusal : {kLargeFonts, kColourDepth, kResolution}) {
            if (!c.message || std::string(refusal) != c.message) {
                EXPECT_EQ(std::find(texts.begin(), texts.end(), refusal), texts.end()) << refusal;
            }
        }
    }
}

TEST_F(StartupChecks, CardProbesKeepTheConsolesModelTexts) {
    SetCard("both");
    // This application belongs to the test and is never started, so the probes run without the
    // rest of start-up.
    std::unique_ptr<CMor3App> probing = MakeApp(Build::Standalone3D);
    EXPECT_EQ(probing->ProbeFlashPoint3DCard(), 0);
    EXPECT_EQ(probing->ProbeFlashPointVgaCard(), 0);
    // The simulated cards' default models: a 3D Plus and a 128 with 2 MB.
    EXPECT_STREQ(probing->FlashPoint3DModel(0), "FlashPoint 3D Plus (3252 or 3262)");
    // A model number without a text gives a null pointer, not an empty string. The two cards
    // differ in which number has one: 0 for the 3D card, 1 for the VGA card.
    EXPECT_EQ(probing->FlashPoint3DModel(1), nullptr);
    EXPECT_STREQ(probing->FlashPointVgaModel(1), "FlashPoint 128 - 2MB Memory (Part Number 3070)");
    EXPECT_EQ(probing->FlashPointVgaModel(0), nullptr);
}

} // namespace
} // namespace mor::app::test
