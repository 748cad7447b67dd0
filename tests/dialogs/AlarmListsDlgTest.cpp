// The two alarm lists: copying one set of alarm settings to many numbers, and the pending
// alarms (or the event list's alarm lines) with the way to an alarm's map.

#include "SiteDialogsTestSupport.h"

#include "console/devices/AlarmState.h"
#include "console/dialogs/sites/CActiveAlarmsDlg.h"
#include "console/dialogs/sites/CAlarmSelectDlg.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/ListBox.h"

#include <functional>

namespace {

// Each test queues a script with prompts.AnswerModal and then calls DoModal, which plays it
// against the live dialog. The script reads the list, selects lines and presses buttons, and the
// checks that follow look at the result, the dialog's fields and the document. SetUp prepares the
// cases the marks depend on: alarm 7 has an icon on a plan that exists, and alarm 12 belongs to an
// access site whose map "Yard" is no plan. What must have been written is checked on a document
// read back with Reload.
class AlarmListsTest : public SiteDialogTest {
protected:
    void SetUp() override {
        SiteDialogTest::SetUp();
        // The selection list then has 300 lines, 0 to 299, so a line's index is also its alarm
        // number.
        services.alarms = 300;
        auto* plan = new CPlan(CPoint(0, 0), "ground.bmp", 0, 0);
        plan->m_String2 = "Ground Floor";
        doc.m_Plans.SetAt("Ground Floor", plan);
        onMap = new CAlarmSite(CPoint(1, 1), "Window", 1, 7);
        onMap->m_String2 = "Ground Floor";
        // SetWord takes the value first and the index second: word 15 becomes 9. The copy test
        // relies on this word surviving.
        onMap->SetWord(9, 15);
        doc.m_AlarmSites.SetAt(7, onMap);
        // The pending list shows just the part before the carriage return, "Gate".
        access = new CAuxSite(CPoint(2, 2), "Gate\rnorth", 61, 3);
        access->m_String2 = "Yard";
        access->SetWord(13, 2);
        doc.m_AuxSites.SetAt(3, access);
        // This entry gives number 12 its "Acc." mark.
        doc.m_AlarmToAuxSite[12] = access;
    }

    static std::vector<std::string> Lines(CDialog& d, UINT id) {
        std::vector<std::string> lines;
        auto* list = d.GetDlgItem<CListBox>(id);
        for (int i = 0; i < list->GetCount(); ++i) {
            lines.push_back(list->GetText(i));
        }
        return lines;
    }

    // Returns IDOK when the selection was accepted and IDCANCEL when OK was refused. The numbers
    // are used directly as line indexes.
    int Select(const std::vector<int>& numbers) {
        CAlarmSelectDlg dialog(services);
        dialog.m_strName = "Door";
        dialog.m_strMapName = "Cellar";
        dialog.m_strDescription = "Rear doors";
        dialog.m_wWord4 = 4;
        // Word i gets i + 1, so a copied word tells where it came from: word 0 is 1, word 14 is 15
        // and word 15 is 16.
        for (size_t i = 0; i < dialog.m_TemplateWords.size(); ++i) {
            dialog.m_TemplateWords[i] = static_cast<uint16_t>(i + 1);
        }
        prompts.AnswerModal([&](CDialog& d) {
            auto* list = d.GetDlgItem<CListBox>(CAlarmSelectDlg::IDC_ALARMS);
            for (int n : numbers) {
                list->SetSel(n, TRUE);
            }
            Click(d, IDOK);
            // A refused OK leaves the dialog open, and DoModal would not return after the script.
            // Ending it here turns the refusal into IDCANCEL.
            if (!d.IsModalEnded()) {
                d.EndDialog(IDCANCEL);
            }
        });
        return dialog.DoModal();
    }

    CAlarmSite* onMap = nullptr;
    CAuxSite* access = nullptr;
};

// The marks stand two blanks after the number, whatever its width.
TEST_F(AlarmListsTest, TheSelectionListsTheSitesAlarmsWithTheirMarks) {
    auto* far = new CAlarmSite(CPoint(3, 3), "Fence", 1, 150);
    far->m_String2 = "Ground Floor";
    doc.m_AlarmSites.SetAt(150, far);
    // With 12 from SetUp, the access mark is now tried on numbers of one, two and three digits.
    doc.m_AlarmToAuxSite[5] = access;
    doc.m_AlarmToAuxSite[200] = access;
    const std::pair<size_t, const char*> expected[] = {
        {5, "5  Acc."},  {6, "6"},     {7, "7  *"},        {12, "12  Acc."},
        {150, "150  *"}, {151, "151"}, {200, "200  Acc."}, {299, "299"},
    };
    prompts.AnswerModal([&](CDialog& d) {
        const auto lines = Lines(d, CAlarmSelectDlg::IDC_ALARMS);
        // The size is asserted first because the loop below indexes lines up to 299.
        ASSERT_EQ(lines.size(), 300u);
        for (const auto& [number, line] : expected) {
            EXPECT_EQ(lines[number], line);
        }
        d.EndDialog(IDCANCEL);
    });
    CAlarmSelectDlg dialog(services);
    dialog.DoModal();
}

TEST_F(AlarmListsTest, AHundredAreWrittenAHundredAndOneNone) {
    std::vector<int> numbers;
    // 0 to 100 makes 101 numbers, one over the limit. The refusal must come before any site is
    // touched, so alarm 7 keeps its name.
    for (int n = 0; n < 101; ++n) {
        numbers.push_back(n);
    }
    EXPECT_EQ(Select(numbers), IDCANCEL);
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"No More Than 100 Alarms May Be Selected Simultaneously"}));
    EXPECT_EQ(doc.m_OffMapAlarms.GetCount(), 0);
    EXPECT_EQ(onMap->m_String1, "Window");

    // Dropping number 100 leaves 0 to 99, exactly the limit, with alarm 7 among them.
    numbers.pop_back();
    EXPECT_EQ(Select(numbers), IDOK);
    // 99 new sites without an icon, and the one with an icon.
    EXPECT_EQ(doc.m_OffMapAlarms.GetCount(), 99);
    EXPECT_EQ(onMap->m_String1, "Door");
    // A site with an icon stays on its own map, although the settings name "Cellar". Its word 15
    // also stays 9 and does not become the template's 16.
    EXPECT_EQ(onMap->m_String2, "Ground Floor");
    EXPECT_EQ(onMap->GetWord(14), 15);
    EXPECT_EQ(onMap->GetWord(15), 9);
    const auto reloaded = Reload();
    // Number 12 belongs to an access site, yet it gets an alarm record like the others.
    const auto* created = dynamic_cast<const CAlarmSite*>(reloaded->m_OffMapAlarms.Get(12));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->m_String1, "Door");
    EXPECT_EQ(created->m_String2, "Cellar");
    EXPECT_EQ(created->m_String3, "Rear doors");
    EXPECT_EQ(created->m_Word2, 12);
    EXPECT_EQ(created->m_Word4, 4);
    EXPECT_EQ(created->GetWord(0), 1);
    EXPECT_EQ(created->GetWord(14), 15);
    // A new site starts with 0 in word 15, since the template's 16 is not copied.
    EXPECT_EQ(created->GetWord(15), 0);
}

TEST_F(AlarmListsTest, ActiveAlarmsGoToTheMapOfTheirSite) {
    // The Trouble bit alone changes the line's type: alarm 7 reads "Trble", while alarm 20 without
    // it reads "Alarm".
    services.alarmStates.SetBits(7, mor::devices::AlarmState::Trouble);
    auto* lost = new CAlarmSite(CPoint(3, 3), "Lost", 1, 20);
    lost->m_String2 = "Deleted map";
    doc.m_AlarmSites.SetAt(20, lost);
    CActiveAlarmsDlg dialog(services);
    dialog.m_Sites = {onMap, access, lost};
    std::vector<bool> okStates;
    prompts.AnswerModal([&](CDialog& d) {
        EXPECT_EQ(
            Lines(d, CActiveAlarmsDlg::IDC_ENTRIES),
            (std::vector<std::string>{"Trble 7\tWindow", "Access 12\tGate", "Alarm 20\tLost"}));
        okStates.push_back(d.GetDlgItem(IDOK)->IsWindowEnabled());
        for (int line : {2, 1, 0}) {
            d.GetDlgItem<CListBox>(CActiveAlarmsDlg::IDC_ENTRIES)->SetCurSel(line);
            // Setting the selection from code sends no notification, so the dialog is told by
            // hand.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CActiveAlarmsDlg::IDC_ENTRIES, LBN_SELCHANGE), 0);
            okStates.push_back(d.GetDlgItem(IDOK)->IsWindowEnabled());
        }
        Click(d, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // A deleted map and a map that is no plan leave OK disabled.
    EXPECT_EQ(okStates, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(dialog.m_strMapName, "Ground Floor");
}

TEST_F(AlarmListsTest, EventModeOnlyListsTheAlarmLines) {
    struct Case {
        const char* line;
        const char* entry;
    };
    // An entry is cut right after the state: "On  Window" keeps "On" and one blank. An empty entry
    // means the line is not listed, as when other words stand between the number and "On", or no
    // On or Off follows it.
    const Case cases[] = {
        {"Dec 14 10:00:01 ALARM 107 On  Window", "Dec 14 10:00:01 ALARM 107 On "},
        {"Dec 14 10:00:09 ALARM 107 Off", "Dec 14 10:00:09 ALARM 107 Off"},
        {"Dec 14 10:01:00 Access 12 On Gate", "Dec 14 10:01:00 Access 12 On "},
        {"Dec 14 10:01:30 Access 12 granted", ""},
        {"Dec 14 10:02:00 ALARM 7 Shunt On", ""},
        {"Dec 14 10:03:00 ALARM 7 Not Valid On", ""},
        {"Dec 14 10:04:00 Log In Ole", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CActiveAlarmsDlg::EventEntry(c.line), c.entry);
        doc.m_EventList.push_back(c.line);
    }
    // m_Sites stays empty here, so the dialog turns to the event list. Three of the seven lines
    // qualify, and the flag is 0 afterwards.
    doc.m_bPending = 1;
    CActiveAlarmsDlg dialog(services);
    prompts.AnswerModal([&](CDialog& d) {
        EXPECT_EQ(Lines(d, CActiveAlarmsDlg::IDC_ENTRIES).size(), 3u);
        EXPECT_EQ(d.GetDlgItemText(CActiveAlarmsDlg::IDC_HEADING),
                  "Date         Time                   Alarm #");
        EXPECT_EQ(d.GetDlgItemText(IDCANCEL), "Exit");
        // The line's date is no alarm number: choosing or double-clicking a line goes nowhere.
        for (int line = 0; line < 3; ++line) {
            d.GetDlgItem<CListBox>(CActiveAlarmsDlg::IDC_ENTRIES)->SetCurSel(line);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CActiveAlarmsDlg::IDC_ENTRIES, LBN_SELCHANGE), 0);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CActiveAlarmsDlg::IDC_ENTRIES, LBN_DBLCLK), 0);
            EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
            EXPECT_FALSE(d.IsModalEnded());
        }
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(doc.m_bPending, 0);

    // Nothing active and no events: the list is empty and the dialog as built.
    doc.m_EventList.clear();
    // The first dialog cleared the flag, so it is set again to show that an empty event list
    // leaves it alone.
    doc.m_bPending = 1;
    CActiveAlarmsDlg empty(services);
    prompts.AnswerModal([&](CDialog& d) {
        EXPECT_TRUE(Lines(d, CActiveAlarmsDlg::IDC_ENTRIES).empty());
        EXPECT_EQ(d.GetDlgItemText(CActiveAlarmsDlg::IDC_HEADING), "Type       Site Description");
        EXPECT_EQ(d.GetDlgItemText(IDCANCEL), "Cancel");
        d.EndDialog(IDCANCEL);
    });
    empty.DoModal();
    EXPECT_EQ(doc.m_bPending, 1);
}

} // namespace
