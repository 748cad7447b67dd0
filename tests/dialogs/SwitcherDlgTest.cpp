// The switcher programming dialog: what several monitors may not do, the display positions that
// would overlap, the arming entries stored, the tours' step editing, what is saved and read
// back, and the download request.

#include "SiteDialogsTestSupport.h"

#include "console/dialogs/switcher/CSwitcherDlg.h"
#include "console/dialogs/switcher/SwitcherDownloadRequest.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CSwitcher.h"
#include "platform/afx/Button.h"
#include "platform/afx/Edit.h"
#include "platform/afx/ListBox.h"

#include <functional>
#include <optional>

namespace {

using Dlg = CSwitcherDlg;
using mor::afx::ScriptedPrompts;
using Texts = std::vector<std::string>;

constexpr char kMultipleRefused[] =
    "Option Not Allowed For Multiple Monitors.\nTo Access, Exit And Select One Monitor Only";

class FakeDownload : public SwitcherDownloadRequest {
public:
    Link LinkState() const override { return link; }
    // Takes any request and leaves the transfer pending until the test clears the flag, so a test
    // decides when the download ends, without a serial port or a second thread.
    bool RequestDownload(int monitor) override {
        requested.push_back(monitor);
        pending = true;
        return true;
    }
    bool DownloadPending() const override { return pending; }

    Link link = Link::Up;
    bool pending = false;
    std::vector<int> requested;
};

// Returns the rows in list order with their tabs kept, so a test can compare number, title and
// state columns in one string.
Texts Lines(CDialog& dialog, UINT id) {
    Texts lines;
    const auto* list = dialog.GetDlgItem<CListBox>(id);
    for (int i = 0; i < list->GetCount(); ++i) {
        lines.push_back(list->GetText(i));
    }
    return lines;
}

// Setting the selection from code sends no notification in Windows, so the one a click would cause
// is sent by hand. Row -1 clears the selection and still notifies the dialog.
void Pick(CDialog& dialog, UINT list, int row) {
    dialog.GetDlgItem<CListBox>(list)->SetCurSel(row);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), 0);
}

class SwitcherDlg : public SiteDialogTest {
protected:
    void SetUp() override {
        // The base starts the new document, so it has to run before the camera and the titles are
        // put into it.
        SiteDialogTest::SetUp();
        services.cameras = 8;
        services.monitors = 8;
        // Camera 1 has a site with a title; camera 3 a title without a site.
        doc.m_str3rdFile = (folder / "kor.3rd").string();
        auto* camera = new CFixedCmraSite();
        camera->m_Byte = CFixedCmraSite::kTypeTag;
        camera->SetWord2(1);
        camera->SetString4("LOBBY");
        doc.m_Cameras.SetAt(1, camera);
        doc.m_CameraTitles.SetAt("3", "YARD");
    }

    // One monitor (0-based) or, with -1, the monitors of `several`.
    int Run(int monitor, const std::vector<int>& several,
            const std::function<void(CSwitcherDlg&)>& script) {
        // The dialog gets its monitors and heading through its members before DoModal. Monitor 4
        // sets flag 4 and the heading "# 5", and the list of several monitors is then ignored.
        CSwitcherDlg dialog(services, &download);
        dialog.m_nMonitor = monitor;
        if (monitor >= 0) {
            dialog.m_bMonitors[static_cast<size_t>(monitor)] = 1;
            dialog.m_strHeading = "Monitor Being Programmed: # " + std::to_string(monitor + 1);
        } else {
            for (int m : several) {
                dialog.m_bMonitors[static_cast<size_t>(m)] = 1;
            }
            dialog.m_strHeading = "Monitors Being Programmed: Multiple";
        }
        // DoModal blocks, so the script is queued before it and runs while the dialog is open. It
        // uses the captured dialog instead of the CDialog passed in, because the tests need
        // Screen, Hint and Changed. The scripts end by clicking Cancel or OK.
        prompts->AnswerModal([&](CDialog&) { script(dialog); });
        return dialog.DoModal();
    }

    // Null both when the monitor has no entry and when the entry is not a CSwitcher. The key is
    // the 0-based monitor number.
    CSwitcher* Record(CLocatorDoc& d, int monitor) {
        CObject* object = nullptr;
        return d.m_Switchers.Lookup(static_cast<uint16_t>(monitor), object)
                   ? dynamic_cast<CSwitcher*>(object)
                   : nullptr;
    }

    // Steps are keyed by their 1-based number as text and hold the site number s % 8, so step 3
    // holds 3, step 8 holds 0, and even 64 steps stay within 0 to 7.
    void FillTour(CSwitcher& record, int steps) {
        for (int s = 1; s <= steps; ++s) {
            record.m_Map1.SetAt(std::to_string(s), std::to_string(s % 8));
        }
    }

    // The site-map file and the third file read into a fresh document.
    std::unique_ptr<CLocatorDoc> ReloadAll() {
        auto copy = Reload();
        // Reload hands over the path of the site-map file alone, so the third file's path has to
        // be set before that file is read.
        copy->m_str3rdFile = doc.m_str3rdFile;
        EXPECT_TRUE(copy->ReadNonIconicFile());
        return copy;
    }

    // Monitor `monitor`'s record, replacing the one there.
    void Put(int monitor, CSwitcher* record) {
        CObject* old = nullptr;
        if (doc.m_Switchers.Lookup(static_cast<uint16_t>(monitor), old)) {
            // The map holds plain pointers, so the old record is deleted before its key goes;
            // storing the new one over it would leak the old. With a null record the monitor ends
            // up with none.
            delete old;
            doc.m_Switchers.RemoveKey(static_cast<uint16_t>(monitor));
        }
        if (record != nullptr) {
            doc.m_Switchers.SetAt(static_cast<uint16_t>(monitor), record);
        }
    }

    // Hides the base class's prompts. Being optional, it can be rebuilt with emplace for a new
    // table row, which drops the unused answers, texts and beeps of the row before.
    std::optional<ScriptedPrompts> prompts{std::in_place};
    // Run passes its address to the dialog, so it is kept in the fixture, which outlives the
    // dialogs opened in a test.
    FakeDownload download;
};

// Several monitors chosen together keep the download button disabled even with the setting at 1,
// and a click on the tour screen is refused. With one monitor the tour screen opens and the button
// follows the setting.
TEST_F(SwitcherDlg, SeveralMonitorsMayNotProgramToursNorDownload) {
    struct Case {
        const char* name;
        int monitor;
        int downloadSetting;
        bool toursAllowed;
        bool downloadEnabled;
    };
    const Case cases[] = {
        {"two monitors", -1, 1, false, false},
        {"one monitor, downloads allowed", 4, 1, true, true},
        {"one monitor, downloads not allowed", 4, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.emplace();
        ASSERT_TRUE(services.Settings().Write(Profile::Download, c.downloadSetting));
        // The pair 2 and 5 counts in the first row alone; the rows with monitor 4 ignore it.
        Run(c.monitor, {2, 5}, [&](CSwitcherDlg& dialog) {
            if (c.monitor < 0) {
                EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_HEADING),
                          "Monitors Being Programmed: Multiple");
            }
            EXPECT_EQ(dialog.GetDlgItem(Dlg::IDC_DOWNLOAD)->IsWindowEnabled() != FALSE,
                      c.downloadEnabled);
            Click(dialog, Dlg::IDC_SCREEN3);
            EXPECT_EQ(dialog.Screen(), c.toursAllowed ? Dlg::TourScreen : Dlg::MonitorScreen);
            // After a refusal the first radio button must be checked again, or the buttons would
            // point to a screen that is not open.
            EXPECT_EQ(dialog.IsDlgButtonChecked(Dlg::IDC_SCREEN1) == BST_CHECKED, !c.toursAllowed);
            Click(dialog, IDCANCEL);
        });
        // Comparing the whole list also proves that the refusal came once and that the allowed
        // cases asked nothing.
        EXPECT_EQ(prompts->Texts(), c.toursAllowed ? Texts{} : Texts{kMultipleRefused});
    }
}

TEST_F(SwitcherDlg, TheTitleAndTheTimeMayNotShareAMonitorLine) {
    // Title row r is drawn on line r + 1, time row t on line t.
    struct Case {
        const char* name;
        UINT first;
        int firstRow;
        UINT second;
        int secondRow;
        const char* refusal; // null: both kept
    };
    const Case cases[] = {
        {"title row 3 under time row 4", Dlg::IDC_TIME_ROW, 4, Dlg::IDC_TITLE_ROW, 3,
         "Time/Date Is Displayed at This Position. Change Camera or Time/Date Position"},
        {"time row 4 over title row 3", Dlg::IDC_TITLE_ROW, 3, Dlg::IDC_TIME_ROW, 4,
         "Camera Title Is Displayed at This Position. Change Camera or Time/Date Position"},
        {"next lines", Dlg::IDC_TIME_ROW, 5, Dlg::IDC_TITLE_ROW, 3, nullptr},
        {"time off", Dlg::IDC_TIME_ROW, 0, Dlg::IDC_TITLE_ROW, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.emplace();
        Run(0, {}, [&](CSwitcherDlg& dialog) {
            // The order decides which one loses: the first choice stays, and the second is taken
            // back to no selection with a text naming what is already on the line.
            Choose(dialog, c.first, c.firstRow);
            Choose(dialog, c.second, c.secondRow);
            EXPECT_EQ(dialog.GetDlgItem<CComboBox>(c.second)->GetCurSel(),
                      c.refusal ? -1 : c.secondRow);
            EXPECT_EQ(dialog.GetDlgItem<CComboBox>(c.first)->GetCurSel(), c.firstRow);
            // Read after a possible refusal: a refused time is -1 and a switched-off one is 0, and
            // neither may show in the preview.
            const int time = dialog.GetDlgItem<CComboBox>(Dlg::IDC_TIME_ROW)->GetCurSel();
            EXPECT_EQ(dialog.GetDlgItem(Dlg::IDC_PREVIEW_TIME)->IsWindowVisible() != FALSE,
                      time > 0);
            Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(prompts->Texts(), c.refusal ? Texts{c.refusal} : Texts{});
        // Cancel leaves no record behind, even where both rows were accepted.
        EXPECT_EQ(Record(doc, 0), nullptr);
    }
}

TEST_F(SwitcherDlg, ThePreviewStandsOnTheMonitorsLines) {
    struct Case {
        const char* name;
        int side;    // 0 left, 1 right, 2 off
        int numberX; // -1: hidden
    };
    // The number stands to the left or right of the title at x 303 and shares its height.
    const Case cases[] = {{"number left", 0, 259}, {"number right", 1, 426}, {"number off", 2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(0, {}, [&](CSwitcherDlg& dialog) {
            Choose(dialog, Dlg::IDC_TITLE_ROW, 3);
            Choose(dialog, Dlg::IDC_TIME_ROW, 7);
            Choose(dialog, Dlg::IDC_NUMBER_SIDE, c.side);
            // GetWindowRect gives screen coordinates. They are turned into dialog coordinates so
            // that the expected points do not depend on where the dialog opened.
            auto placeOf = [&](UINT id) {
                CRect rect;
                dialog.GetDlgItem(id)->GetWindowRect(&rect);
                dialog.ScreenToClient(&rect);
                return CPoint(rect.left, rect.top);
            };
            // Lines are 15 apart. Title row 3 gives 39 + 45 = 84, and the time's formula gives 24
            // + 60 = 84 for row 4, which is why title row r and time row r + 1 would overlap. Time
            // row 7 gives 24 + 105 = 129.
            EXPECT_EQ(placeOf(Dlg::IDC_PREVIEW_TITLE), CPoint(303, 39 + 15 * 3));
            EXPECT_EQ(placeOf(Dlg::IDC_PREVIEW_TIME), CPoint(254, 24 + 15 * 7));
            // The first camera with a title.
            EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_PREVIEW_TITLE), "LOBBY");
            // The number is that of camera 1, whose title is shown, filled with zeros to three
            // digits.
            EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_PREVIEW_NUMBER), "001");
            CWnd* number = dialog.GetDlgItem(Dlg::IDC_PREVIEW_NUMBER);
            EXPECT_EQ(number->IsWindowVisible() != FALSE, c.numberX >= 0);
            if (c.numberX >= 0) {
                EXPECT_EQ(placeOf(Dlg::IDC_PREVIEW_NUMBER), CPoint(c.numberX, 39 + 15 * 3));
            }
            Click(dialog, IDCANCEL);
        });
    }
}

TEST_F(SwitcherDlg, ATitleKeepsOnlyWhatTheMonitorsCanShow) {
    struct Case {
        const char* name;
        const char* typed;
        const char* kept;
        const char* hint;
        size_t beeps;
    };
    // An unacceptable character is taken out with a hint and one beep, and the rest stays:
    // "GATE\t2" becomes "GATE2". Reaching thirteen characters gives a hint without a beep, since
    // nothing was lost.
    const Case cases[] = {
        {"accented letter", "CAF\xC9", "CAF", "Unacceptable Character, Try Again", 1},
        {"a TAB", "GATE\t2", "GATE2", "Unacceptable Character, Try Again", 1},
        {"thirteen characters", "ABCDEFGHIJKLM", "ABCDEFGHIJKLM", "Title Maximum: 13 Characters",
         0},
        {"signs the monitors know", "N-1, <2>?", "N-1, <2>?", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.emplace();
        Run(0, {}, [&](CSwitcherDlg& dialog) {
            Click(dialog, Dlg::IDC_SCREEN4);
            // Row 2 is camera 2, which has no title, so what the field holds afterwards comes from
            // the typed text.
            Pick(dialog, Dlg::IDC_TITLES, 2);
            // This puts the whole text in at once, as pasting would, so the check has to look at
            // more than the last character. The field is read right after it, so the correction
            // must happen within the call.
            dialog.GetDlgItem<CEdit>(Dlg::IDC_TITLE)->SetWindowText(c.typed);
            EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_TITLE), c.kept);
            EXPECT_EQ(dialog.Hint(), c.hint);
            // The hint goes after its moment.
            dialog.OnTimer(Dlg::kHintTimer);
            EXPECT_EQ(dialog.Hint(), "");
            Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(prompts->Beeps().size(), c.beeps);
    }
}

TEST_F(SwitcherDlg, TheDefaultArmingIsNeverStoredAndOthersAre) {
    auto* record = new CSwitcher();
    // Arming entries are keyed by the row as text and hold number, tab and state.
    record->m_Map5.SetAt("2", "7\tDisarmed");
    doc.m_Switchers.SetAt(3, record);
    prompts->AnswerMessageBox(IDYES);
    Run(3, {}, [&](CSwitcherDlg& dialog) {
        Click(dialog, Dlg::IDC_SCREEN2);
        // Row 1 has no stored entry and shows the default, number 2 and Armed. Row 2 shows what
        // the record holds.
        EXPECT_EQ(Lines(dialog, Dlg::IDC_ARMING)[1], "1\t*LOBBY\t2\tArmed");
        EXPECT_EQ(Lines(dialog, Dlg::IDC_ARMING)[2], "2\t \t7\tDisarmed");
        auto* arming = dialog.GetDlgItem<CListBox>(Dlg::IDC_ARMING);
        // Number and state go to the selected row. Row 2 gets 2 and Armed, which is the default,
        // so saving must remove its stored entry instead of rewriting it.
        arming->SetSel(2, TRUE);
        Choose(dialog, Dlg::IDC_NUMBER, 1); // number 2
        Choose(dialog, Dlg::IDC_STATE, 0);  // Armed
        // Without clearing, row 2 would still be selected and would take number 5 and Disarmed as
        // well.
        Click(dialog, Dlg::IDC_CLEAR);
        EXPECT_EQ(arming->GetSelCount(), 0);
        arming->SetSel(5, TRUE);
        Choose(dialog, Dlg::IDC_NUMBER, 4); // number 5
        Choose(dialog, Dlg::IDC_STATE, 1);  // Disarmed
        Choose(dialog, Dlg::IDC_MODE, 6);
        EXPECT_EQ(Lines(dialog, Dlg::IDC_ARMING)[2], "2\t \t2\tArmed");
        EXPECT_EQ(Lines(dialog, Dlg::IDC_ARMING)[5], "5\t \t5\tDisarmed");
        // Save writes the screen once the question is answered, so the Cancel that follows undoes
        // nothing.
        Click(dialog, Dlg::IDC_SAVE);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(prompts->Texts(), Texts{"Current Screen Data Will Be Saved"});
    const auto saved = Reload();
    CSwitcher* stored = Record(*saved, 3);
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->m_Map5.Contains("2"));
    std::string five;
    EXPECT_TRUE(stored->m_Map5.Lookup("5", five));
    EXPECT_EQ(five, "5\tDisarmed");
    // A count of one shows that the untouched rows, which stand at the default, were not stored
    // either.
    EXPECT_EQ(stored->m_Map5.GetCount(), 1);
    EXPECT_EQ(stored->GetWord(2), 6);
}

TEST_F(SwitcherDlg, StepsAreInsertedOnlyWhereTheTourHasRoom) {
    struct Case {
        const char* name;
        int filled;
        int step; // -1: none selected
        const char* refusal;
    };
    // The step is a list row. With five steps filled, row 9 is step 10 and would leave steps 6 to
    // 9 empty. A full tour is refused although a valid row is chosen.
    const Case cases[] = {
        {"all 64 steps filled", 64, 10, "All 64 Steps Are Selected"},
        {"no place chosen", 5, -1, "Please, Select Where To Insert"},
        {"a place past the filled steps", 5, 9, "Please, Fill Earlier Steps"},
        {"before step 3", 5, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.emplace();
        auto* record = new CSwitcher();
        FillTour(*record, c.filled);
        Put(0, record);
        Run(0, {}, [&](CSwitcherDlg& dialog) {
            Click(dialog, Dlg::IDC_SCREEN3);
            Choose(dialog, Dlg::IDC_TOUR, 0);
            const Texts before = Lines(dialog, Dlg::IDC_STEPS);
            // A site is chosen in every case, so a refusal can come only from the full tour or
            // from the chosen place.
            Pick(dialog, Dlg::IDC_SITES, 1);
            Pick(dialog, Dlg::IDC_STEPS, c.step);
            Click(dialog, Dlg::IDC_INSERT);
            const Texts after = Lines(dialog, Dlg::IDC_STEPS);
            if (c.refusal) {
                EXPECT_EQ(after, before);
                EXPECT_FALSE(dialog.Changed());
            } else {
                // Steps 1 to 5 held sites 1 to 5. Site 1 goes in as step 3, the old steps 3 to 5
                // move down to 4 to 6, and step 7 stays empty and shows just its number.
                EXPECT_EQ(after[1], "2\t2");
                EXPECT_EQ(after[2], "3\t1\tLOBBY");
                // Site 3 appears without a title: the document has the title YARD for camera 3,
                // but no site.
                EXPECT_EQ(after[3], "4\t3");
                EXPECT_EQ(after[5], "6\t5");
                EXPECT_EQ(after[6], "7");
                EXPECT_TRUE(dialog.Changed());
            }
            Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(prompts->Texts(), c.refusal ? Texts{c.refusal} : Texts{});
    }
}

TEST_F(SwitcherDlg, ChoosingAnotherTourOffersToSaveTheChangedOne) {
    struct Case {
        const char* name;
        int answer;
        int stepsSaved;
    };
    const Case cases[] = {{"Yes", IDYES, 3}, {"No", IDNO, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.emplace();
        // The checks after the run read this same object, so saving has to change the record in
        // place.
        auto* record = new CSwitcher();
        FillTour(*record, 2);
        Put(0, record);
        // The row before may have written the file. It is removed first, so that finding it later
        // means this row saved it.
        std::filesystem::remove(doc.m_strDataFile);
        prompts->AnswerMessageBox(c.answer);
        Run(0, {}, [&](CSwitcherDlg& dialog) {
            Click(dialog, Dlg::IDC_SCREEN3);
            Choose(dialog, Dlg::IDC_TOUR, 0);
            EXPECT_EQ(dialog.Hint(), "");
            // Site 7 becomes step 3: Yes keeps three steps, No leaves the two that were there.
            Pick(dialog, Dlg::IDC_SITES, 7);
            Click(dialog, Dlg::IDC_ADD);
            Choose(dialog, Dlg::IDC_TOUR, 1);
            // Either answer settles the change, so the second tour starts unchanged, and its first
            // step is empty.
            EXPECT_FALSE(dialog.Changed());
            EXPECT_EQ(Lines(dialog, Dlg::IDC_STEPS)[0], "1");
            Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(prompts->Texts(), Texts{"Save Previous Sequence Tour Setup ?"});
        EXPECT_EQ(record->m_Map1.GetCount(), c.stepsSaved);
        // Yes writes the file when the tours are switched, and the later Cancel does not take it
        // back.
        EXPECT_EQ(std::filesystem::exists(doc.m_strDataFile), c.answer == IDYES);
    }
}

TEST_F(SwitcherDlg, EachScreenIsSavedIntoTheDataFilesAndReadBack) {
    doc.SetModifiedFlag();            // a change made elsewhere, still to be offered at closing
    // The answers are used up in the order of the questions, so these lines must follow the order
    // of the steps in the script.
    prompts->AnswerMessageBox(IDYES); // Delete Site From Tour ?
    prompts->AnswerMessageBox(IDYES); // screen 3 saved on leaving it
    prompts->AnswerMessageBox(IDYES); // screen 1 saved on leaving it
    prompts->AnswerMessageBox(IDYES); // OK on screen 4
    const int result = Run(2, {}, [&](CSwitcherDlg& dialog) {
        Click(dialog, Dlg::IDC_SCREEN3);
        // Position 3 is tour 4, which is kept in m_Map4. It has no steps yet, and the hint asks
        // for a series type.
        Choose(dialog, Dlg::IDC_TOUR, 3);
        EXPECT_EQ(dialog.Hint(), "Choose Series Type And Camera For Tour");
        Choose(dialog, Dlg::IDC_SERIES, 2);
        // The sites become steps 1 to 3. Deleting the first moves the others up, which leaves step
        // 1 with site 1 and step 2 with site 6 in the saved map.
        for (int camera : {5, 1, 6}) {
            Pick(dialog, Dlg::IDC_SITES, camera);
            Click(dialog, Dlg::IDC_ADD);
        }
        Pick(dialog, Dlg::IDC_STEPS, 0);
        Click(dialog, Dlg::IDC_DELETE);
        EXPECT_EQ(Lines(dialog, Dlg::IDC_STEPS)[0], "1\t1\tLOBBY");
        // Leaving a changed screen asks to save it, so the tour is stored before the display
        // settings are edited.
        Click(dialog, Dlg::IDC_SCREEN1);
        Choose(dialog, Dlg::IDC_TITLE_ROW, 3);
        Choose(dialog, Dlg::IDC_TIME_ROW, 1);
        Choose(dialog, Dlg::IDC_NUMBER_SIDE, 1);
        SetCheck(dialog, Dlg::IDC_OPTION, true);
        Click(dialog, Dlg::IDC_SCREEN4);
        // A typed accented letter is taken out and the operator told.
        dialog.GetDlgItem(Dlg::IDC_TITLE)->SetFocus();
        Pick(dialog, Dlg::IDC_TITLES, 3);
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_TITLE), "YARD");
        dialog.GetDlgItem<CEdit>(Dlg::IDC_TITLE)->SetWindowText("CAF\xC9");
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_TITLE), "CAF");
        EXPECT_EQ(dialog.Hint(), "Unacceptable Character, Try Again");
        // With the focus in the title field, OK takes the title and goes on to the next camera
        // while the dialog stays open. So CAF goes to camera 3 and FRONT to camera 4.
        Click(dialog, IDOK);
        EXPECT_FALSE(dialog.IsModalEnded());
        dialog.GetDlgItem<CEdit>(Dlg::IDC_TITLE)->SetWindowText("FRONT");
        Click(dialog, IDOK); // camera 4, without a site or a title before
        // The list is now on camera 5. An empty title is refused with a text, and the selection
        // does not move on.
        dialog.GetDlgItem<CEdit>(Dlg::IDC_TITLE)->SetWindowText("");
        Click(dialog, IDOK);
        EXPECT_EQ(dialog.GetDlgItem<CListBox>(Dlg::IDC_TITLES)->GetCurSel(), 5);
        // With the focus out of the title field, the same OK saves the screen and closes the
        // dialog.
        dialog.GetDlgItem(IDOK)->SetFocus();
        Click(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(prompts->Texts(),
              (Texts{"Delete Site From Tour ?", "Current Screen Data Will Be Saved",
                     "Current Screen Data Will Be Saved", "Please Enter Title",
                     "Current Screen Data Will Be Saved"}));
    // The beep is for the accented letter; the empty title gives a text without one.
    EXPECT_EQ(prompts->Beeps().size(), 1u);
    // Writing the data files from the dialog must not clear the flag, or the change made elsewhere
    // would no longer be offered for saving.
    EXPECT_TRUE(doc.IsModified());

    // The switcher record comes back from the site-map file and the titles from the third file, so
    // both have to be read.
    const auto saved = ReloadAll();
    CSwitcher* record = Record(*saved, 2);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetWord1(), 1);
    EXPECT_EQ(record->GetWord2(), 3);
    EXPECT_EQ(record->GetWord3(), 1);
    EXPECT_EQ(record->GetWord4(), 1);
    EXPECT_EQ(record->GetWord(2), 2); // what a record made beside screen 1 starts with
    EXPECT_EQ(record->GetWord(0), 2); // the series type of tour 4
    std::string first;
    std::string second;
    EXPECT_EQ(record->m_Map4.GetCount(), 2);
    EXPECT_TRUE(record->m_Map4.Lookup("1", first));
    EXPECT_TRUE(record->m_Map4.Lookup("2", second));
    EXPECT_EQ(first + " " + second, "1 6");
    std::string title;
    EXPECT_TRUE(saved->m_CameraTitles.Lookup("3", title));
    EXPECT_EQ(title, "CAF");
    EXPECT_TRUE(saved->m_CameraTitles.Lookup("4", title));
    EXPECT_EQ(title, "FRONT");
}

TEST_F(SwitcherDlg, LookingChangesNothing) {
    auto* record = new CSwitcher();
    // Three filled steps give the first tour something to show, so opening it and moving on to
    // another proves that loading a tour does not count as a change.
    FillTour(*record, 3);
    doc.m_Switchers.SetAt(0, record);
    const int result = Run(0, {}, [&](CSwitcherDlg& dialog) {
        for (UINT screen : {Dlg::IDC_SCREEN2, Dlg::IDC_SCREEN3, Dlg::IDC_SCREEN4}) {
            Click(dialog, screen);
        }
        Choose(dialog, Dlg::IDC_TOUR, 0);
        Choose(dialog, Dlg::IDC_TOUR, 1);
        Click(dialog, Dlg::IDC_SCREEN1);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // OK on an untouched dialog closes it with no question, no file written and the document still
    // unmodified.
    EXPECT_TRUE(prompts->Texts().empty());
    EXPECT_FALSE(std::filesystem::exists(doc.m_strDataFile));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(SwitcherDlg, ADownloadIsHandedOverOnlyForASavedMonitorOnALiveLink) {
    ASSERT_TRUE(services.Settings().Write(Profile::Download, 1));
    struct Case {
        const char* name;
        SwitcherDownloadRequest::Link link;
        bool record;
        int answer;
        Texts texts;
    };
    // The first two rows have a saved record and still fail on the link; the third has a live link
    // and fails on the record. The question comes up when both are there.
    const Case cases[] = {
        {"port closed",
         SwitcherDownloadRequest::Link::PortClosed,
         true,
         IDYES,
         {"COM port NOT Initialized"}},
        {"unit silent",
         SwitcherDownloadRequest::Link::Silent,
         true,
         IDYES,
         {"COM port NOT Initialized"}},
        {"nothing saved",
         SwitcherDownloadRequest::Link::Up,
         false,
         IDYES,
         {"Before Download Save Switcher's\n    (Other Than Titles) Data"}},
        {"No", SwitcherDownloadRequest::Link::Up, true, IDNO, {"Download Switcher Data ?"}},
        {"Yes", SwitcherDownloadRequest::Link::Up, true, IDYES, {"Download Switcher Data ?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.emplace();
        Put(6, c.record ? new CSwitcher() : nullptr);
        // Clears the requests and the pending flag of the row before. The object stays the same
        // one that Run hands to the dialog.
        download = {};
        download.link = c.link;
        prompts->AnswerMessageBox(c.answer);
        Run(6, {}, [&](CSwitcherDlg& dialog) {
            Click(dialog, Dlg::IDC_DOWNLOAD);
            // True for the last row alone, where the question is put and answered with Yes.
            const bool asked = c.texts.size() == 1 && c.answer == IDYES &&
                               c.texts[0] == "Download Switcher Data ?";
            EXPECT_EQ(download.requested, asked ? std::vector<int>{6} : std::vector<int>{});
            if (asked) {
                // The dialog goes on while the serial thread works, and knows when it ends.
                EXPECT_FALSE(dialog.GetDlgItem(Dlg::IDC_DOWNLOAD)->IsWindowEnabled());
                // The document carries the 0-based number of the monitor being sent.
                EXPECT_EQ(doc.m_nDownloadSwitcher, 6);
                // The dialog notices the end at its next timer tick, not when the flag changes.
                download.pending = false;
                dialog.OnTimer(Dlg::kDownloadTimer);
                EXPECT_TRUE(dialog.GetDlgItem(Dlg::IDC_DOWNLOAD)->IsWindowEnabled());
            }
            Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(prompts->Texts(), c.texts);
    }
}

TEST_F(SwitcherDlg, TheDialogWaitsFiveSecondsAtMostForTheDownload) {
    ASSERT_TRUE(services.Settings().Write(Profile::Download, 1));
    Put(2, new CSwitcher());
    prompts->AnswerMessageBox(IDYES);
    Run(2, {}, [&](CSwitcherDlg& dialog) {
        Click(dialog, Dlg::IDC_DOWNLOAD);
        ASSERT_EQ(download.requested, std::vector<int>{2});
        // The serial thread is still sending: polled every 100 ms, the wait ends at 5000 ms.
        for (int poll = 1; poll < 50; ++poll) {
            // The timer handler is called directly, so the test does not wait in real time. These
            // 49 calls stand for 4900 ms, one tick short of the limit.
            dialog.OnTimer(Dlg::kDownloadTimer);
        }
        EXPECT_FALSE(dialog.GetDlgItem(Dlg::IDC_DOWNLOAD)->IsWindowEnabled());
        dialog.OnTimer(Dlg::kDownloadTimer);
        EXPECT_TRUE(dialog.GetDlgItem(Dlg::IDC_DOWNLOAD)->IsWindowEnabled());
        // The transfer is still pending, so the button came back because the wait ran out and not
        // because the download ended.
        EXPECT_TRUE(download.pending);
        Click(dialog, IDCANCEL);
    });
}

} // namespace
