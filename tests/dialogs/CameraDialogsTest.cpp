// The camera dialogs: the HelixDome title writer (its commands, one per tick of its 250 ms
// timer, its character filter) and the picker of cameras, numbers and monitor letters.

#include "SiteDialogsTestSupport.h"

#include "console/dialogs/cameras/CCameraTitleDlg.h"
#include "console/dialogs/cameras/CSelectCameraDlg.h"
#include "console/site/CFixedCmraSite.h"
#include "platform/afx/ListBox.h"

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using Dlg = CCameraTitleDlg;

// Drives the title dialog and captures the commands it puts in services.sendQueue, then tries the
// camera picker on the same document. The title dialog sends its commands one by one from a timer
// and keeps its buttons disabled meanwhile, so a script acts, calls Tick until the buttons return
// and calls Take to collect that phase's commands. Type enters a title the way an edit box would
// report it. The picker needs none of this: one selection closes it.
class CameraTitleDlgTest : public SiteDialogTest {
protected:
    // Ticks the pacing timer until the buttons come back (or the dialog ended); each tick's
    // count of new commands goes to perTick.
    void Tick(CDialog& d) {
        // The limit of 100 ticks ends the loop even when the buttons never come back. If Cancel is
        // enabled on entry, no tick is sent.
        for (int i = 0; i < 100 && !d.GetDlgItem(IDCANCEL)->IsWindowEnabled(); ++i) {
            const size_t before = services.sendQueue.Entries().size();
            d.SendMessage(WM_TIMER, Dlg::kPaceTimer, 0);
            perTick.push_back(services.sendQueue.Entries().size() - before);
        }
    }
    // Copies the queue before clearing it, so each phase of a script sees its own commands and
    // none from the phase before.
    Strings Take() {
        Strings queued = services.sendQueue.Entries();
        services.sendQueue.Clear();
        return queued;
    }
    // The update notification is sent by hand after the text is set, so that the dialog's handler
    // filters the new text and sets the state of OK.
    static void Type(CDialog& d, const std::string& text) {
        d.SetDlgItemText(Dlg::IDC_TITLE, text);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_TITLE, EN_UPDATE), 0);
    }

    std::vector<size_t> perTick;
};

Strings Repeated(const std::string& command, int times) {
    return Strings(static_cast<size_t>(times), command);
}

Strings Joined(std::initializer_list<Strings> parts) {
    Strings all;
    for (const Strings& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST_F(CameraTitleDlgTest, APresetTitleOpensTheMenuPicksTheRowAndSendsSixteenCharacters) {
    Strings opened;
    Strings row;
    Strings written;
    bool okWhileEmpty = true;
    prompts.AnswerModal([&](CDialog& d) {
        // The menu commands go out first and keep the buttons disabled, so they have to be ticked
        // through before the script can choose a row.
        Tick(d);
        opened = Take();
        okWhileEmpty = d.GetDlgItem(IDOK)->IsWindowEnabled();
        Choose(d, Dlg::IDC_ROW, 11); // row "12"
        Tick(d);
        row = Take();
        Type(d, "AB");
        ASSERT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        // Drops the ticks of the opening and of the row choice, so the check at the end covers the
        // writing of the title.
        perTick.clear();
        Click(d, IDOK);
        Tick(d);
        written = Take();
    });
    Dlg dialog(services);
    dialog.m_nPreset = 17;
    dialog.m_nAddress = 42;
    dialog.m_nTitleKind = Dlg::kPresetTitle;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(opened, (Strings{"042)2B~", "042)34~", "042)11~", "042)17~", "042)35~"}));
    EXPECT_FALSE(okWhileEmpty);
    // The command carries the list position in hexadecimal: 11 is 0B.
    EXPECT_EQ(row, Strings{"042(0B~"});
    // Each character travels as its hexadecimal ASCII code, A as 41 and B as 42, and 14 spaces
    // (20) fill the title up to 16. One more 20 goes ahead of the sixteen.
    EXPECT_EQ(written, Joined({{"042(20~", "042(41~", "042(42~"},
                               Repeated("042(20~", 14),
                               {"042)34~", "042)2F~"}}));
    // One command per 250 ms tick, never two at once.
    for (size_t n : perTick) {
        EXPECT_LE(n, 1u);
    }
}

TEST_F(CameraTitleDlgTest, AnAreaTitleGoesToTheDomesAddressAndCancelClosesTheMenu) {
    struct Case {
        const char* name;
        uint8_t kind;
        bool ok;
        Strings sent;
    };
    // "Z" is 5A, followed by 15 spaces to make sixteen characters. Address 1023 comes out as A23,
    // still three characters wide, as 42 comes out as 042.
    const Case cases[] = {
        {"area title: the dome's address, no preset menu", Dlg::kAreaTitle, true,
         Joined({{"A23(20~", "A23(5A~"}, Repeated("A23(20~", 15), {"A23)2F~"}})},
        {"cancel of an area title", Dlg::kAreaTitle, false, {"A23)33~", "A23)2F~"}},
        {"another kind sends nothing", 2, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Take();
        Strings sent;
        prompts.AnswerModal([&](CDialog& d) {
            Type(d, "Z");
            Click(d, c.ok ? IDOK : IDCANCEL);
            // No Tick is needed before typing here: the area dialog queues nothing on opening, or
            // those commands would show up in sent.
            Tick(d);
            sent = Take();
        });
        Dlg dialog(services);
        dialog.m_nAddress = 1023;
        dialog.m_nTitleKind = c.kind;
        EXPECT_EQ(dialog.DoModal(), c.ok ? IDOK : IDCANCEL);
        EXPECT_EQ(sent, c.sent);
    }
}

TEST_F(CameraTitleDlgTest, CharactersTheDomeCannotShowAreRemovedWithABeep) {
    std::string shown;
    prompts.AnswerModal([&](CDialog& d) {
        Type(d, "A=B~c 1");
        d.GetDlgItemText(Dlg::IDC_TITLE, shown);
        d.EndDialog(IDCANCEL);
    });
    Dlg dialog(services);
    dialog.m_nTitleKind = 2;
    dialog.DoModal();
    EXPECT_EQ(shown, "ABc 1");
    // One beep for the whole update, although two characters, = and ~, were removed.
    EXPECT_EQ(prompts.Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
    // Probes the edges of what is kept: = lies between < and >, @ and [ enclose the capitals, and
    // ` and { enclose the small letters. The space stays but the tab goes.
    EXPECT_EQ(Dlg::TitleCharacters(",<>?az AZ\t=@[`{"), ",<>?az AZ");
}

TEST_F(CameraTitleDlgTest, ThePickerListsCamerasNumbersOrMonitorsAndOneClickChooses) {
    // Number 9 is added before 3, so the expected order shows that the list goes by number and not
    // by insertion.
    for (uint16_t number : {9, 3}) {
        auto* camera = new CFixedCmraSite(CPoint(1, 1), "Fixed Camera", 5, number);
        camera->m_String3 = number == 3 ? "GATE" : "YARD";
        doc.m_Cameras.SetAt(number, camera);
    }
    struct Case {
        const char* name;
        int kind;
        int cameras;
        Strings rows;
        int click;
    };
    // The count is an exclusive limit on camera numbers: with 5, camera 3 is listed and camera 9
    // is not. The lists of numbers and letters are full even with a count of 0.
    const Case cases[] = {
        {"cameras in number order, with titles",
         CSelectCameraDlg::kCameras,
         512,
         {"3\tGATE", "9\tYARD"},
         1},
        {"only cameras below the console's count", CSelectCameraDlg::kCameras, 5, {"3\tGATE"}, 0},
        {"numbers 1 to 16",
         CSelectCameraDlg::kNumbers,
         0,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"},
         4},
        {"monitor letters",
         CSelectCameraDlg::kMonitors,
         0,
         {"A", "B", "C", "D", "E", "F", "G", "H"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Strings rows;
        prompts.AnswerModal([&](CDialog& d) {
            auto* list = d.GetDlgItem<CListBox>(CSelectCameraDlg::IDC_LIST);
            for (int i = 0; i < list->GetCount(); ++i) {
                rows.push_back(list->GetText(i));
            }
            list->SetCurSel(c.click);
            // SetCurSel does not notify the parent, so the selection message is sent by hand. That
            // message alone closes the dialog with IDOK.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CSelectCameraDlg::IDC_LIST, LBN_SELCHANGE), 0);
        });
        CSelectCameraDlg dialog(&doc, c.cameras);
        dialog.m_nListKind = c.kind;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(rows, c.rows);
        // The selection is the row and not the camera number: row 1 is camera 9. The number has to
        // be read from the text, which is the whole row including the tab and the title.
        EXPECT_EQ(dialog.m_nSelection, c.click);
        EXPECT_EQ(dialog.m_strSelected, c.rows[static_cast<size_t>(c.click)]);
    }
}

} // namespace
