// The monitor and multiplexer number dialog: numbers marked by kind, a taken number refused,
// OK only with a number and after the question; and its macro form: existing macros marked,
// the camera's macro and switcher camera shown, an empty macro refused.

#include "dialogs/SiteDialogsTestSupport.h"

#include "console/dialogs/sites/CMuxSetupDlg.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CSite.h"

#include <string>
#include <vector>

namespace {

using Dlg = CMuxSetupDlg;
using Texts = std::vector<std::string>;

// Checks the number dialog in its two forms against a screen of placed monitors and a short macro
// list. SetUp fills the document that the dialog reads its marks from; each test then sets the
// dialog's public fields, queues a script and calls DoModal, after which the result is read from
// the same fields. The fields hold list rows, which equal the text shown in some lists and are one
// off in others, so expected values must be worked out for each list.
class MuxSetupDlgTest : public SiteDialogTest {
protected:
    void SetUp() override {
        SiteDialogTest::SetUp();
        // Six switcher cameras, numbered 0 to 5, give the macro form a second list of seven rows:
        // "None" and then the six numbers, so camera n stands in row n + 1.
        services.cameras = 6;
        // The monitor screen: the console's display 1, wall monitor 3, multiplexer 5, the
        // universal multiplexer 7, a monitor numbered past the list and the way back.
        AddToScreen(102, 1);
        AddToScreen(96, 3);
        AddToScreen(CMonitorSite::kMultiplexerIconCode, 5);
        AddToScreen(CMonitorSite::kUniversalMultiplexerIconCode, 7);
        // The list ends at 64, so 65 has no row to mark and must not disturb the others.
        AddToScreen(97, 65);
        // This site carries number 2 but is no CMonitorSite, and row "2" is expected without a
        // mark.
        doc.m_MonitorScreen.AddTail(
            new CSite(CPoint(0, 0), "", 95, 2, "monitormap", "", "", 0, 0, 17));
        // The position in the array is the macro's number. Entry 0 lies under the row "None"; 1
        // and 3 have commands and 2 is empty.
        doc.m_Macros.Add("");
        doc.m_Macros.Add("Lobby\t001R01~");
        doc.m_Macros.Add("");
        doc.m_Macros.Add("Night\tA01U00~");
    }

    void AddToScreen(uint16_t code, uint16_t number) {
        doc.m_MonitorScreen.AddTail(new CMonitorSite(CPoint(0, 0), "\tMonitor", code, number,
                                                     "monitormap", "", "", 0, 0,
                                                     CMonitorSite::kTypeTag));
    }

    // The numbers shown with a mark.
    static Texts MarkedNumbers(CDialog& dialog) {
        Texts marked;
        // Entries come in list order, so the result can be compared with an ordered list of
        // expected rows.
        for (const std::string& entry : Entries(dialog, Dlg::IDC_NUMBER)) {
            if (entry.find('*') != std::string::npos) {
                marked.push_back(entry);
            }
        }
        return marked;
    }
};

TEST_F(MuxSetupDlgTest, NumbersAreMarkedByKind) {
    struct Case {
        const char* name;
        int multiplexer;
        const char* caption;
        const char* label;
        Texts marked;
        bool typeShown;
    };
    // Both forms read the same screen. The monitor form must leave 5 and 7 plain, and the
    // multiplexer form 1 and 3, so a number used by one kind stays free for the other.
    const Case cases[] = {
        {"a monitor sees the monitors' numbers only",
         0,
         "Setup Monitor",
         "Select Monitor #",
         {"1 *", "3 *"},
         false},
        {"a multiplexer sees both multiplexers' numbers only",
         1,
         "Setup Multiplexer",
         "Select Mux #",
         {"5 *", "7 *"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dlg dialog(services);
        dialog.m_bMultiplexer = c.multiplexer;
        prompts.AnswerModal([&](CDialog& shown) {
            EXPECT_EQ(shown.GetWindowText(), c.caption);
            EXPECT_EQ(shown.GetDlgItemText(Dlg::IDC_NUMBER_LABEL), c.label);
            const Texts numbers = Entries(shown, Dlg::IDC_NUMBER);
            ASSERT_EQ(numbers.size(), 64u);
            // Row n holds number n + 1. The row is compared in full, so this also shows that the
            // way back's number 2 gets no mark.
            EXPECT_EQ(numbers[1], "2");
            EXPECT_EQ(numbers[63], "64");
            EXPECT_EQ(MarkedNumbers(shown), c.marked);
            EXPECT_EQ(Shown(shown, Dlg::IDC_NUMBER), "");
            EXPECT_EQ(shown.GetDlgItem(Dlg::IDC_TYPE)->IsWindowVisible() != FALSE, c.typeShown);
            EXPECT_EQ(shown.GetDlgItem(Dlg::IDC_TYPE_LABEL)->IsWindowVisible() != FALSE,
                      c.typeShown);
            Click(shown, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // Cancel leaves the number at -1, which a caller can tell from row 0, a real choice.
        EXPECT_EQ(dialog.m_nNumber, -1);
    }
}

TEST_F(MuxSetupDlgTest, AMultiplexerGetsAFreeNumberAndItsType) {
    Dlg dialog(services);
    dialog.m_bMultiplexer = 1;
    prompts.AnswerMessageBox(IDNO);  // "Current Setup Will Be Saved": stay
    prompts.AnswerMessageBox(IDYES); // and again: save
    prompts.AnswerModal([&](CDialog& shown) {
        EXPECT_EQ(shown.GetDlgItemText(Dlg::IDC_TYPE_LABEL), "Select Mux Type");
        EXPECT_EQ(Entries(shown, Dlg::IDC_TYPE),
                  (Texts{"Trelmin", "AD/Robot", "Burle", "Ded. Micros II", "Digispec", "Gyyr",
                         "Superscope Quad", "Vrc", "Ded. Micros Pro", "Vicon", "Sanyo", "Drax",
                         "Atv", "Generic"}));
        EXPECT_EQ(Shown(shown, Dlg::IDC_TYPE), "Generic");
        // OK without a number keeps the dialog open.
        Click(shown, IDOK);
        // A taken number is refused and the choice cleared.
        Choose(shown, Dlg::IDC_NUMBER, 4);
        EXPECT_EQ(Shown(shown, Dlg::IDC_NUMBER), "");
        Choose(shown, Dlg::IDC_NUMBER, 8);
        Choose(shown, Dlg::IDC_TYPE, 2);
        Click(shown, IDOK);
        // The second click needs no new choice: after No the number and the type are still
        // selected.
        Click(shown, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(prompts.Texts(),
              (Texts{"Please, Select Monitor #", "Monitor With This Number Already Set",
                     "Current Setup Will Be Saved", "Current Setup Will Be Saved"}));
    // The row and not the number: row 8 reads "9". The type is likewise its row in the list,
    // counted from 0.
    EXPECT_EQ(dialog.m_nNumber, 8);
    EXPECT_EQ(dialog.m_nSecond, 2);
}

TEST_F(MuxSetupDlgTest, TheMacroFormShowsTheCamerasMacroAndSwitcherCamera) {
    struct Case {
        const char* name;
        int initialMacro;
        int second;
        const char* macro;
        const char* camera;
    };
    // The second value is a row: 3 shows camera "2", 1 shows camera "0". Values outside a list,
    // below 0 or past its last row (999 for macros, 6 for cameras), fall back to "None". 513 is 2
    // * 256 + 1, so cutting it to one byte would wrongly show row 1, camera "0". Macro 5 lies past
    // the four stored entries but within the list, and is shown unmarked.
    const Case cases[] = {
        {"macro 3 through switcher camera 2", 3, 3, "3 *", "2"},
        {"an empty macro is shown as it is", 2, 1, "2", "0"},
        {"no macro, no camera", 0, 0, "None", "None"},
        {"words never set", -1, -2, "None", "None"},
        {"past the lists", 1000, 7, "None", "None"},
        {"past what a site can file", 5, 513, "5", "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dlg dialog(services);
        dialog.m_bMacroMode = 1;
        dialog.m_nInitialMacro = c.initialMacro;
        dialog.m_nSecond = c.second;
        prompts.AnswerModal([&](CDialog& shown) {
            EXPECT_EQ(shown.GetWindowText(), "Select Macro");
            EXPECT_EQ(shown.GetDlgItemText(Dlg::IDC_NUMBER_LABEL), "Select Macro #");
            EXPECT_TRUE(shown.GetDlgItem(Dlg::IDC_TYPE)->IsWindowVisible());
            const Texts macros = Entries(shown, Dlg::IDC_NUMBER);
            // "None" and 1 to 999 make 1000 rows, so here, unlike in the monitor form, the row
            // equals the number shown.
            ASSERT_EQ(macros.size(), 1000u);
            EXPECT_EQ(Texts(macros.begin(), macros.begin() + 5),
                      (Texts{"None", "1 *", "2", "3 *", "4"}));
            EXPECT_EQ(macros.back(), "999");
            EXPECT_EQ(Entries(shown, Dlg::IDC_TYPE), (Texts{"None", "0", "1", "2", "3", "4", "5"}));
            EXPECT_EQ(Shown(shown, Dlg::IDC_NUMBER), c.macro);
            EXPECT_EQ(Shown(shown, Dlg::IDC_TYPE), c.camera);
            Click(shown, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

TEST_F(MuxSetupDlgTest, OnlyAMacroWithCommandsCanBeChosen) {
    Dlg dialog(services);
    dialog.m_bMacroMode = 1;
    dialog.m_nInitialMacro = 1;
    dialog.m_nSecond = 0;
    prompts.AnswerMessageBox(IDYES);
    prompts.AnswerModal([&](CDialog& shown) {
        Choose(shown, Dlg::IDC_NUMBER, 2);
        // The refused choice goes to "None", not back to macro 1 that the dialog started with.
        EXPECT_EQ(Shown(shown, Dlg::IDC_NUMBER), "None");
        Choose(shown, Dlg::IDC_NUMBER, 3);
        // Row 6 is the last one, camera "5"; the dialog hands back the row, as the check of
        // m_nSecond shows.
        Choose(shown, Dlg::IDC_TYPE, 6);
        Click(shown, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // One refusal and one question: choosing macro 3 and the camera raised no message.
    EXPECT_EQ(prompts.Texts(),
              (Texts{"Only Existing Macros May Be Assigned", "Current Setup Will Be Saved"}));
    EXPECT_EQ(dialog.m_nNumber, 3);
    EXPECT_EQ(dialog.m_nSecond, 6);
}

} // namespace
