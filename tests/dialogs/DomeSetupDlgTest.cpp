// The HelixDome dialog: its number list, the record it saves, the clearing of presets and
// titles (saved at once), and its programming sequences, paced by a timer with the console
// running: one step per tick, the buttons disabled until the sequence is done.

#include "SiteDialogsTestSupport.h"

#include "console/dialogs/sites/CDomeSetupDlg.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"

#include <filesystem>
#include <functional>

namespace {

using Dlg = CDomeSetupDlg;

class DomeDlgTest : public SiteDialogTest {
protected:
    void SetUp() override {
        // The base fixture has to run first, as the lines below fill the document with one plan,
        // two domes and a fixed camera.
        SiteDialogTest::SetUp();
        plan = new CPlan(CPoint(0, 0), "ground.bmp", 0, 0);
        plan->m_String2 = "Ground Floor";
        doc.m_Plans.SetAt("Ground Floor", plan);
        // Points into the plan's own list, so the plan has to live as long as the document uses
        // this as its current list.
        doc.m_pCurrentList = &plan->m_SiteList;
        // The two domes differ in their code: 38 is listed as "Helix", while 15 gets no name in
        // the number list and a different refusal when its number is chosen.
        other = AddDome(7, 15);
        helix = AddDome(42, 38);
        // Differs on purpose from the "Ground Floor" that Run hands to the dialog, so a test can
        // tell whether saving an existing dome overwrote its map name.
        helix->m_String2 = "First Floor";
        helix->m_String3 = "Yard";
        helix->m_String4 = "YARD";
        auto* fixed = new CFixedCmraSite(CPoint(1, 1), "Fixed Camera", 5, 105);
        fixed->m_Byte = CFixedCmraSite::kTypeTag;
        doc.m_Cameras.SetAt(105, fixed);
    }

    CPTZCmraSite* AddDome(uint16_t number, uint16_t code) {
        // The constructor takes the code before the number, the reverse of this helper's own
        // order. Both are uint16_t, so swapping them would compile.
        auto* dome = new CPTZCmraSite(CPoint(2, 2), "PTZ Camera", code, number);
        dome->m_Byte = CPTZCmraSite::kTypeTag;
        doc.m_Cameras.SetAt(number, dome);
        return dome;
    }

    int Run(int number, const std::function<void(CDialog&)>& script) {
        Dlg dialog(services);
        // A negative number opens the dialog for a new site; any other number edits the dome
        // already stored under it.
        dialog.m_bNewSite = number < 0 ? 1 : 0;
        dialog.m_pLocation = CPoint(80, 90);
        dialog.m_strMapName = "Ground Floor";
        dialog.m_nSiteNumber = number;
        dialog.m_showLiveVideo = [this](const std::string& caption) {
            liveCaptions.push_back(caption);
        };
        // The script has to be queued before DoModal, which returns only when the dialog has
        // ended. Each script must therefore end the dialog itself, by a button or EndDialog.
        prompts.AnswerModal([&](CDialog& shown) { script(shown); });
        const int result = dialog.DoModal();
        // Copied out while the dialog still exists; it is a local of this function and is gone
        // when the test reads the value.
        pending = dialog.m_strPending;
        return result;
    }

    // The timer's ticks until the sequence is done; the commands queued before each tick.
    int Tick(CDialog& d) {
        int ticks = 0;
        // The Download button serves as the sign that a sequence is running. The limit of 100 ends
        // the loop if it never comes back on. In a dialog for a new site without a number the
        // button is off anyway, so Tick suits a dialog opened on a stored dome.
        while (!d.GetDlgItem(Dlg::IDC_DOWNLOAD)->IsWindowEnabled() && ticks < 100) {
            // Taken before the tick, so entry 0 is what the click itself sent. The list grows over
            // all calls within one test.
            queuedPerTick.push_back(services.sendQueue.Entries().size());
            d.SendMessage(WM_TIMER, Dlg::kPaceTimer, 0);
            ++ticks;
        }
        return ticks;
    }

    std::vector<std::string> Sent(const std::string& address,
                                  std::initializer_list<const char*> parameters) {
        std::vector<std::string> commands;
        for (const char* p : parameters) {
            // Sent("042", {"2C"}) gives "042)2C~": the three-digit address, the parameter and the
            // closing mark.
            commands.push_back(address + ")" + p + "~");
        }
        return commands;
    }

    CPlan* plan = nullptr;
    CPTZCmraSite* other = nullptr;
    CPTZCmraSite* helix = nullptr;
    std::vector<std::string> liveCaptions;
    std::vector<size_t> queuedPerTick;
    std::string pending;
};

TEST_F(DomeDlgTest, TheNumberListMarksEveryKindOfCamera) {
    Run(-1, [&](CDialog& d) {
        const auto entries = Entries(d, Dlg::IDC_SITE);
        // The list holds the numbers 0 to 511 at the index of the same value, which lets the test
        // use a number as an index both here and in Choose.
        ASSERT_EQ(entries.size(), 512u);
        EXPECT_EQ(entries[7], "7  *");
        EXPECT_EQ(entries[42], "42 * Helix");
        EXPECT_EQ(entries[105], "105* Fixed");
        EXPECT_EQ(entries[106], "106");
        // A taken number is refused and the selection cleared, which also keeps Download disabled.
        // The order 105, 7, 42 is the order of the three messages checked after the dialog: fixed
        // camera, other dome, Helix.
        for (int taken : {105, 7, 42}) {
            Choose(d, Dlg::IDC_SITE, taken);
            EXPECT_EQ(d.GetDlgItem<CComboBox>(Dlg::IDC_SITE)->GetCurSel(), -1);
        }
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_DOWNLOAD)->IsWindowEnabled());
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Number Assigned To Fixed Camera. Try Again !",
                                        "Number Assigned To PTZ Camera. Try Again !",
                                        "Site Number Already Assigned. Select Another"}));
}

TEST_F(DomeDlgTest, DownloadIsPacedStepByStepWithTheButtonsDisabled) {
    Run(42, [&](CDialog& d) {
        // Setting these three controls sends nothing by itself: after the click the queue holds
        // only the first step. Their values reach the dome as parameters within the sequence.
        Choose(d, Dlg::IDC_SPEED, 0);
        Choose(d, Dlg::IDC_ZOOM, 5);
        SetCheck(d, Dlg::IDC_INVERT, false);
        Click(d, Dlg::IDC_DOWNLOAD);
        // Only the first step went out; the rest waits for the timer, the console runs on.
        EXPECT_EQ(services.sendQueue.Entries(), (std::vector<std::string>{"042)2C~"}));
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_DOWNLOAD)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_SITE)->IsWindowEnabled());
        // 18 commands go out in all. The click sends the first, and the 16 ticks send the other
        // 17, because one tick carries two of them. The last tick also enables the buttons again.
        EXPECT_EQ(Tick(d), 16);
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_SITE)->IsWindowEnabled());
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(services.sendQueue.Entries(),
              Sent("042", {"2C", "3F", "11", "34", "11", "35", "10", "3D", "10", "36", "11", "3E",
                           "11", "38", "10", "37", "18", "2F"}));
    // The invert value and "34" go out together; every other step waits a tick.
    EXPECT_EQ(queuedPerTick[0], 1u);
    EXPECT_EQ(queuedPerTick[1], 2u);
    EXPECT_EQ(queuedPerTick[2], 4u);
    EXPECT_EQ(queuedPerTick.back(), 17u);
}

TEST_F(DomeDlgTest, ClearingPresetsAndTitlesIsSavedWhenSent) {
    struct Case {
        const char* name;
        UINT button;
        const char* menu;
        std::vector<uint16_t> before;
        std::vector<uint16_t> after;
    };
    // Clearing presets turns 7 into 0 and 1007 or 1012 into 1000: the part below a thousand goes
    // and the thousand stays. Of the 64 words only six remain, because the zeros after the last
    // 1000 are cut off.
    std::vector<uint16_t> example(64, 7);
    example[2] = 1007;
    example[5] = 1012;
    std::vector<uint16_t> longTitles(18, 1001);
    // Clearing titles does the reverse: 1005 becomes 5 and 2000 becomes 0. It reaches the first 16
    // words only, so of 18 words of 1001 the last two keep their thousand.
    std::vector<uint16_t> clearedTitles(16, 1);
    clearedTitles.insert(clearedTitles.end(), {1001, 1001});
    const Case cases[] = {
        {"presets", Dlg::IDC_CLEAR_PRESETS, "3B", example, {0, 0, 1000, 0, 0, 1000}},
        {"presets, a trailing zero goes", Dlg::IDC_CLEAR_PRESETS, "3B", {5, 1003, 0, 9}, {0, 1000}},
        {"titles", Dlg::IDC_CLEAR_TITLES, "3C", {1005, 0, 2000, 7, 0}, {5, 0, 0, 7}},
        {"titles past row 15 stay", Dlg::IDC_CLEAR_TITLES, "3C", longTitles, clearedTitles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.sendQueue.Clear();
        // The same dome serves every case, so its words are emptied and filled afresh, as the case
        // before has cleared and shortened them.
        helix->m_WordArray.RemoveAll();
        for (size_t i = 0; i < c.before.size(); ++i) {
            helix->m_WordArray.SetAtGrow(static_cast<int>(i), c.before[i]);
        }
        Run(42, [&](CDialog& d) {
            Click(d, c.button);
            // The clearing sequence has to finish before Cancel can be clicked, since the buttons
            // are disabled while it runs.
            Tick(d);
            // Cancel: nothing more is saved, the cleared words are in the file already.
            Click(d, IDCANCEL);
            // Leaving by the button may take ticks of its own, so the timer is driven until the
            // dialog has ended, ten times at most.
            for (int i = 0; i < 10 && !d.IsModalEnded(); ++i) {
                d.SendMessage(WM_TIMER, Dlg::kPaceTimer, 0);
            }
            EXPECT_TRUE(d.IsModalEnded());
        });
        // The first "2F" ends the clearing sequence, and the second comes from leaving by Cancel.
        // Tests that call EndDialog directly do not get this last command.
        EXPECT_EQ(services.sendQueue.Entries(), Sent("042", {"2C", c.menu, "13", "2F", "2F"}));
        // The words are read back from the saved file, not from the dome in memory, as a change
        // that was never saved would look the same there. The reloaded document must stay alive
        // while the pointer into it is used.
        const auto reloaded = Reload();
        const auto* saved = dynamic_cast<const CPTZCmraSite*>(reloaded->m_Cameras.Get(42));
        ASSERT_NE(saved, nullptr);
        std::vector<uint16_t> words;
        for (int i = 0; i < saved->m_WordArray.GetSize(); ++i) {
            words.push_back(saved->m_WordArray[i]);
        }
        EXPECT_EQ(words, c.after);
    }
}

TEST_F(DomeDlgTest, PlacingSavesTheDomeAndLeavesForItsPresets) {
    // The title is stored under the number written as text. Choosing number 9 brings it into the
    // monitor title before anything is typed.
    doc.m_CameraTitles.SetAt("9", "GATE");
    Run(-1, [&](CDialog& d) {
        Choose(d, Dlg::IDC_SITE, 9);
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_MONITOR_TITLE), "GATE");
        // A dome not yet saved has no presets to clear, so the button stays off although a number
        // is chosen.
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_CLEAR_PRESETS)->IsWindowEnabled());
        SetCheck(d, Dlg::IDC_SYNC_TITLES, true);
        d.SetDlgItemText(Dlg::IDC_SITE_TITLE, "Gate #1 (north)");
        // With the titles in step, the monitor title takes the first 13 characters of the site
        // title and writes Z for "#" and "(". The site title itself is saved unchanged, as the
        // check of m_String3 below shows.
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_MONITOR_TITLE), "Gate Z1 Znort");
        Click(d, Dlg::IDC_PRESETS); // no question: the dome is saved on the way out
        for (int i = 0; i < 10 && !d.IsModalEnded(); ++i) {
            d.SendMessage(WM_TIMER, Dlg::kPaceTimer, 0);
        }
        EXPECT_TRUE(d.IsModalEnded());
    });
    EXPECT_TRUE(prompts.Texts().empty());
    EXPECT_EQ(pending, "Preset, Helix # 9  Gate Z1 Znort");
    EXPECT_EQ(services.videoMode, 0);
    const auto reloaded = Reload();
    const auto* dome = dynamic_cast<const CPTZCmraSite*>(reloaded->m_Cameras.Get(9));
    ASSERT_NE(dome, nullptr);
    // The location and the map name are those Run gave the dialog; for a new dome they are saved
    // with it.
    EXPECT_EQ(dome->m_Location, CPoint(80, 90));
    EXPECT_EQ(dome->m_String1, "PTZ Camera");
    EXPECT_EQ(dome->m_String2, "Ground Floor");
    EXPECT_EQ(dome->m_String3, "Gate #1 (north)");
    EXPECT_EQ(dome->m_Word1, 38);
    // A new dome starts with the words 1 and 2 in its first two places, although the test sets
    // none.
    EXPECT_EQ(dome->GetWord(0), 1);
    EXPECT_EQ(dome->GetWord(1), 2);
}

TEST_F(DomeDlgTest, StatusPagesShowTheLiveVideoAndEditingKeepsTheMap) {
    // The dome goes to the console's monitor, 3.
    services.consoleMonitor = 3;
    Run(42, [&](CDialog& d) {
        Click(d, Dlg::IDC_SHOW_STATUS);
        Tick(d);
        EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_NEXT_PAGE)->IsWindowEnabled());
        Click(d, Dlg::IDC_NEXT_PAGE);
        Tick(d);
        d.SetDlgItemText(Dlg::IDC_SITE_TITLE, "Yard east");
        d.GetDlgItem(IDOK)->SetFocus();
        // The answer must be waiting before OK is clicked, because the changed title makes OK ask
        // first. Placing a new dome through the Presets button asks nothing.
        prompts.AnswerMessageBox(IDYES);
        Click(d, IDOK);
        for (int i = 0; i < 10 && !d.IsModalEnded(); ++i) {
            d.SendMessage(WM_TIMER, Dlg::kPaceTimer, 0);
        }
    });
    // One caption for two status commands: the live video is opened by Show Status and not again
    // by Next Page.
    EXPECT_EQ(liveCaptions, (std::vector<std::string>{"Status"}));
    // The dome is switched to monitor 3 before the first menu step. "2B" and "3B" are the status
    // page, "2B" and "22" the next page, and the closing "2F" comes from leaving by OK.
    EXPECT_EQ(services.sendQueue.Entries(),
              (std::vector<std::string>{"042#03~", "042)2B~", "042)3B~", "042)2B~", "042)22~",
                                        "042)2F~"}));
    EXPECT_EQ(helix->m_String3, "Yard east");
    EXPECT_EQ(helix->m_String2, "First Floor");
}

TEST_F(DomeDlgTest, EachProgrammingButtonSendsItsMenuSteps) {
    struct Case {
        const char* name;
        std::function<void(CDialog&)> act;
        std::vector<std::string> sent;
    };
    // The inner lambda takes the id by value, because it is called after the outer call that
    // received the id has returned.
    const auto click = [](UINT id) { return [id](CDialog& d) { Click(d, id); }; };
    const Case cases[] = {
        {"Clr. Setup", click(Dlg::IDC_CLEAR_SETUP), Sent("042", {"2C", "3A", "13", "2F"})},
        {"Next Page", click(Dlg::IDC_NEXT_PAGE), Sent("042", {"2B", "22"})},
        {"Prev.Page", click(Dlg::IDC_PREV_PAGE), Sent("042", {"2B", "21"})},
        {"Hide Status", click(Dlg::IDC_HIDE_STATUS), Sent("042", {"2F"})},
        {"auto return Start, then Done",
         [&](CDialog& d) {
             Click(d, Dlg::IDC_RETURN_START);
             // The first sequence has to run out before the same button can be clicked as "Done".
             // The five commands expected are those of both clicks, and the loop's own Tick
             // finishes the second.
             Tick(d);
             EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_RETURN_START), "Done");
             EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_SYNC_START)->IsWindowEnabled());
             EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_PRESET_RETURN)->IsWindowEnabled());
             Click(d, Dlg::IDC_RETURN_START);
         },
         Sent("042", {"2F", "2C", "2F", "2C", "2F"})},
        {"auto return on", [&](CDialog& d) { SetCheck(d, Dlg::IDC_PRESET_RETURN, true); },
         Sent("042", {"2C", "32", "10", "2F"})},
        {"home instead of tour", [&](CDialog& d) { SetCheck(d, Dlg::IDC_TOUR_HOME, false); },
         Sent("042", {"32", "12", "2C", "33"})},
        {"internal sync", [&](CDialog& d) { SetCheck(d, Dlg::IDC_LINE_LOCK, false); },
         Sent("042", {"30", "11", "2F"})},
        {"line lock", [&](CDialog& d) { SetCheck(d, Dlg::IDC_LINE_LOCK, true); },
         Sent("042", {"30", "10", "2C", "31"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.sendQueue.Clear();
        Run(42, [&](CDialog& d) {
            // For the boxes the change alone starts the sequence, with no further button. Tick
            // then runs it to its end, so the queue compared below is complete.
            c.act(d);
            Tick(d);
            EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
            d.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(services.sendQueue.Entries(), c.sent);
    }
}

// Kept beside the test program for people to look at.
TEST_F(DomeDlgTest, Screenshot) {
    const std::filesystem::path file = folder / "helix-dome.png";
    Run(42, [&](CDialog& d) {
        // Lets pending window messages run, so the dialog is drawn before its picture is taken.
        mor::afx::test::Pump();
        EXPECT_TRUE(d.SaveScreenshot(file.string()));
        d.EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    // Overwriting is needed because the picture of an earlier run may still be there, and
    // copy_file would otherwise fail.
    std::filesystem::copy_file(file, std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "helix-dome.png",
                               std::filesystem::copy_options::overwrite_existing);
}

} // namespace
