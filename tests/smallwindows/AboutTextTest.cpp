// The About text of each build, from the facts it is given, and the box that shows it.

#include "afx/AfxTestSupport.h"

#include "console/dialogs/about/AboutText.h"
#include "console/dialogs/about/CAboutDlg.h"
#include "platform/afx/Button.h"
#include "platform/afx/ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kImagingNotice = "Imaging: the Morvest picture layer.\n"
                                       "It reads BMP, PNG, JPEG and TGA pictures.\n"
                                       "No imaging technology of others is claimed here.\n"
                                       "\n";

TEST(AboutTextTest, StandaloneThreeDTextInFull) {
    AboutFacts facts;
    facts.role = ConsoleRole::Standalone;
    facts.capture = CaptureBackEnd::FlashPoint3D;
    // The installed version is taken from the three bytes after "@R", so "@R041" reads as 041; the
    // length 5 covers exactly the frame, without the terminator.
    facts.epromReply = std::string_view("@R041", 5);
    facts.captureKind = 1;
    EXPECT_EQ(BuildAboutText(facts),
              std::string("Korvane2000 Standalone Ver. 1.44x3D_A_Vorn, Release 4/18/03.\n"
                          "Copyright Morvest. All rights reserved.\n"
                          "Requires interface unit EPROM version > 036.\n"
                          "Installed interface unit EPROM Version 041.\n\n"
                          "3D video card detected.\n") +
                  kImagingNotice);
}

TEST(AboutTextTest, EachBuildHasItsFirstLineCardLineAndNetworkLines) {
    struct Case {
        const char* name;
        ConsoleRole role;
        CaptureBackEnd capture;
        int captureKind;
        bool directXCaptureFound; // what the DirectX probe found
        const char* firstLine;
        const char* network; // between the EPROM line and the card line
        const char* card;
    };
    // A build reports a card only when the kind found fits its own back end: kind 1 satisfies the
    // 3D build, but the 128 build answers it with "Could not detect 128 video card." The
    // DirectShow rows both have kind 0, and directXCaptureFound decides their card line. The
    // master has no back end of its own and still names the card found, kind 2 giving "128 video
    // card detected."
    const Case cases[] = {
        {"standalone 3D, no card", ConsoleRole::Standalone, CaptureBackEnd::FlashPoint3D, 0, false,
         "Korvane2000 Standalone Ver. 1.44x3D_A_Vorn, Release 4/18/03.\n", "",
         "Could not detect 3D video card.\n"},
        {"standalone 128, card found", ConsoleRole::Standalone, CaptureBackEnd::FlashPoint128, 2,
         false, "Korvane2000 Standalone Ver. 1.44x128_A_Vorn, Release 4/18/03.\n", "",
         "128 video card detected.\n"},
        {"standalone 128, only a 3D card", ConsoleRole::Standalone, CaptureBackEnd::FlashPoint128,
         1, false, "Korvane2000 Standalone Ver. 1.44x128_A_Vorn, Release 4/18/03.\n", "",
         "Could not detect 128 video card.\n"},
        {"standalone DirectShow with a capture device", ConsoleRole::Standalone,
         CaptureBackEnd::DirectShow, 0, true,
         "Korvane2000 Standalone Ver. 1.44xDX_A_Vorn, Release 4/18/03.\n", "",
         "Radeon or Other DirectX card detected.\n"},
        {"slave 3D", ConsoleRole::Slave, CaptureBackEnd::FlashPoint3D, 1, false,
         "Korvane2000 Slave Ver. 1.44x3D_S_Vorn, Release 4/18/03.\n",
         "Machine name Gatehouse.\nMachine is set up for 3 Slaves.\n\n",
         "3D video card detected.\n"},
        {"slave 128", ConsoleRole::Slave, CaptureBackEnd::FlashPoint128, 0, false,
         "Korvane2000 Slave Ver. 1.44x128_S_Vorn, Release 4/18/03.\n",
         "Machine name Gatehouse.\nMachine is set up for 3 Slaves.\n\n",
         "Could not detect 128 video card.\n"},
        {"slave DirectShow without a capture device: cardprobe finds no DirectX either",
         ConsoleRole::Slave, CaptureBackEnd::DirectShow, 0, false,
         "Korvane2000 Slave Ver. 1.44xDX_S_Vorn, Release 4/18/03.\n",
         "Machine name Gatehouse.\nMachine is set up for 3 Slaves.\n\n",
         "Could not detect DirectX video card.\n"},
        {"master: no machine name line", ConsoleRole::Master, CaptureBackEnd::None, 2, false,
         "Korvane2000 Master Ver. 1.44xM_Vorn, Release 4/18/03.\n",
         "Machine is set up for 3 Slaves.\n\n", "128 video card detected.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AboutFacts facts;
        facts.role = c.role;
        facts.capture = c.capture;
        facts.epromReply = std::string_view("@R037", 5);
        facts.captureKind = c.captureKind;
        facts.directXCaptureFound = c.directXCaptureFound;
        // The machine name and slave count are set for every role, so an empty network part shows
        // that the standalone text leaves both out, and the master rows that it drops only the
        // name.
        facts.machineName = "Gatehouse";
        facts.slaves = 3;
        EXPECT_EQ(BuildAboutText(facts), std::string(c.firstLine) +
                                             "Copyright Morvest. All rights reserved.\n" +
                                             "Requires interface unit EPROM version > 036.\n" +
                                             "Installed interface unit EPROM Version 037.\n\n" +
                                             c.network + c.card + kImagingNotice);
    }
}

TEST(AboutTextTest, EpromLineFromTheUnitsReply) {
    struct Case {
        const char* name;
        // Held as a string with an explicit length because one reply contains a zero byte; through
        // a const char* that reply would end after three bytes and test the cut-short case
        // instead.
        std::string reply;
        const char* line;
    };
    const Case cases[] = {
        {"valid reply", std::string("@R040", 5), "Installed interface unit EPROM Version 040.\n\n"},
        {"no frame from the unit yet", "", "Installed interface unit EPROM version unknown.\n\n"},
        {"byte 1 is not R", std::string("@Q040", 5),
         "Installed interface unit EPROM version unknown.\n\n"},
        {"cut short", std::string("@R04", 4),
         "Installed interface unit EPROM version unknown.\n\n"},
        {"unprintable version bytes", std::string("@R\x01\x00\x7F", 5),
         "Installed interface unit EPROM Version ???.\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AboutFacts facts;
        facts.role = ConsoleRole::Standalone;
        facts.capture = CaptureBackEnd::FlashPoint3D;
        facts.epromReply = c.reply;
        // The search text begins with the end of the requirement line, so the installed line must
        // follow it directly and not merely occur somewhere in the text.
        EXPECT_NE(BuildAboutText(facts).find(std::string("EPROM version > 036.\n") + c.line),
                  std::string::npos);
    }
}

TEST(AboutTextTest, SlaveWithoutAMachineNameSaysUnknown) {
    AboutFacts facts;
    facts.role = ConsoleRole::Slave;
    facts.capture = CaptureBackEnd::DirectShow;
    facts.slaves = 20;
    // No EPROM reply is set either, so the match can start at that line's "version unknown." and
    // pin the network lines straight after its blank line.
    EXPECT_NE(BuildAboutText(facts).find("version unknown.\n\nMachine name unknown.\n"
                                         "Machine is set up for 20 Slaves.\n\n"),
              std::string::npos);
}

TEST(AboutTextTest, TheBoxShowsTheTextInItsStatic) {
    mor::afx::test::EnsureQtApp();
    mor::afx::ScriptedPrompts prompts;
    CAboutDlg about;
    // The text is put in by hand, so this test does not depend on BuildAboutText.
    about.m_strText = "Korvane2000 Master Ver. 1.44xM_Vorn, Release 4/18/03.\n";
    std::string caption;
    std::string shown;
    // Runs while the box is open, which is when its controls can be read. The click on OK is what
    // lets DoModal return; the copies are compared afterwards.
    prompts.AnswerModal([&](CDialog& d) {
        caption = d.GetWindowText();
        shown = d.GetDlgItemText(CAboutDlg::IDC_ABOUT_TEXT);
        d.GetDlgItem<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(prompts.Dialogs(), std::vector<UINT>{102});
    EXPECT_EQ(caption, "Korvane Info");
    EXPECT_EQ(shown, about.m_strText);
}

} // namespace
