// Placing and editing alarm contacts: the number list, the words each control stores, the
// refusals, contacts with and without an icon, status contacts, and the copy to many alarms.

#include "SiteDialogsTestSupport.h"

#include "console/devices/AlarmState.h"
#include "console/dialogs/sites/CAlarmSelectDlg.h"
#include "console/dialogs/sites/CAlarmSiteSetupDlg.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/ListBox.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

using Dlg = CAlarmSiteSetupDlg;
using mor::devices::AlarmState::StatusContact;

// The tests place and edit alarm contacts in a small site where SetUp has used one number in each
// way: 7 has an icon on the first floor, 12 belongs to an access site and 20 is a status contact.
// Run opens the dialog as from the ground floor, either for a new contact or for an existing
// number, and a script works its controls. Contacts with an icon are expected in m_AlarmSites and
// those without one in m_OffMapAlarms, so most checks ask which map holds the number and what its
// words are.
class AlarmSiteDlgTest : public SiteDialogTest {
protected:
    void SetUp() override {
        SiteDialogTest::SetUp();
        services.cameras = 32;
        ground = AddPlan("Ground Floor");
        first = AddPlan("First Floor");
        // The ground floor is the map on display, so a contact placed by the dialog must turn up
        // in this list.
        doc.m_pCurrentList = &ground->m_SiteList;
        auto* camera = new CFixedCmraSite(CPoint(0, 0), "Fixed Camera", 5, 3);
        camera->m_String3 = "Hall";
        doc.m_Cameras.SetAt(3, camera);
        window = new CAlarmSite(CPoint(9, 9), "Alarm", 1, 7);
        window->m_String2 = "First Floor";
        window->m_Byte = CAlarmSite::kTypeTag;
        doc.m_AlarmSites.SetAt(7, window);
        // The contact stands in the number map and in its own plan's list, which is not the
        // current one. Edits made from the ground floor must leave it there.
        first->m_SiteList.AddTail(window);
        auto* gate = new CAuxSite(CPoint(2, 2), "Auxiliary", 61, 1);
        doc.m_AuxSites.SetAt(1, gate);
        doc.m_AlarmToAuxSite[12] = gate;
        services.alarmStates.SetBits(20, StatusContact);
        doc.m_Macros.Add("");
        // The function list shows the part before the tab, and the macro's index becomes its
        // number: "M1 Lock down".
        doc.m_Macros.Add("Lock down\tx");
    }

    CPlan* AddPlan(const std::string& name) {
        auto* plan = new CPlan(CPoint(0, 0), "map.bmp", 0, 0);
        plan->m_String2 = name;
        doc.m_Plans.SetAt(name, plan);
        return plan;
    }

    // A negative alarm means placing a new contact; any other number edits that contact. The
    // location, icon code and map name are what a placed contact takes over, while editing contact
    // 7 leaves its place and map alone.
    int Run(int alarm, const std::function<void(CDialog&)>& script) {
        Dlg dialog(services);
        dialog.m_bNewSite = alarm < 0 ? 1 : 0;
        dialog.m_pLocation = CPoint(60, 70);
        dialog.m_wIconCode = 2;
        dialog.m_strMapName = "Ground Floor";
        dialog.m_nAlarm = alarm;
        prompts.AnswerModal([&](CDialog& shown) { script(shown); });
        return dialog.DoModal();
    }

    // The answer is queued before the click because the question comes up while the click is
    // handled.
    void PressOk(CDialog& d, int answer = IDYES) {
        prompts.AnswerMessageBox(answer);
        Click(d, IDOK);
    }

    // Gives null both for a number that is not in the map and for an object of another type.
    CAlarmSite* Contact(const CMapWordToOb& map, uint16_t number) {
        return dynamic_cast<CAlarmSite*>(map.Get(number));
    }

    CPlan* ground = nullptr;
    CPlan* first = nullptr;
    CAlarmSite* window = nullptr;
};

// A contact's star stands in one column; the other marks follow the number after a blank.
TEST_F(AlarmSiteDlgTest, TheListsMarkNumbersInUse) {
    // With 7 from SetUp this covers one, two and three digits. The star stays in the fourth
    // column: "7  *", "42 *", "150*".
    for (uint16_t number : {42, 150}) {
        auto* contact = new CAlarmSite(CPoint(9, 9), "Alarm", 1, number);
        contact->m_String2 = "First Floor";
        doc.m_AlarmSites.SetAt(number, contact);
    }
    doc.m_AlarmToAuxSite[5] = doc.m_AlarmToAuxSite[12];
    // Number 300 is both an access number and a status contact, so it has to show both marks.
    doc.m_AlarmToAuxSite[300] = doc.m_AlarmToAuxSite[12];
    services.alarmStates.SetBits(300, StatusContact);
    services.alarmStates.SetBits(400, StatusContact);
    const std::pair<size_t, const char*> expected[] = {
        {5, "5 Acc."},       {6, "6"},     {7, "7  *"},   {12, "12 Acc."},
        {20, "20 Status"},   {42, "42 *"}, {150, "150*"}, {300, "300 Acc. Status"},
        {400, "400 Status"}, {511, "511"},
    };
    Run(-1, [&](CDialog& d) {
        const auto numbers = Entries(d, Dlg::IDC_ALARM);
        // The list has a line for each number from 0 to 511, so a number is its own index.
        ASSERT_EQ(numbers.size(), 512u);
        for (const auto& [number, line] : expected) {
            EXPECT_EQ(numbers[number], line);
        }
        const auto cameras = Entries(d, Dlg::IDC_CAMERA);
        EXPECT_EQ(cameras[0], "None");
        EXPECT_EQ(cameras[3], "2");
        EXPECT_EQ(cameras[4], "3   Hall");
        const auto functions = Entries(d, Dlg::IDC_FUNCTION1);
        EXPECT_EQ(functions.size(), 1u + 161u + 999u);
        EXPECT_EQ(functions[162], "M1 Lock down");
        // The camera controls stay hidden until a number has been chosen.
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_CAMERA)->IsWindowVisible());
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(AlarmSiteDlgTest, NumbersOfAccessSitesStatusContactsAndIconsAreRefused) {
    Run(-1, [&](CDialog& d) {
        // One number for each kind of use. A refusal clears the selection, and the three messages
        // below follow this order.
        for (int taken : {12, 20, 7}) {
            Choose(d, Dlg::IDC_ALARM, taken);
            EXPECT_EQ(d.GetDlgItem<CComboBox>(Dlg::IDC_ALARM)->GetCurSel(), -1);
        }
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{
                  "This Number Assigned To Access Site.\n Please, Select Another Number",
                  "This Number Assigned To Status Contact.\n Please, Select Another Number",
                  "Alarm Number Already Assigned. Select Another"}));
}

TEST_F(AlarmSiteDlgTest, PlacingStoresEveryWordAndACameraFunctionWantsACamera) {
    Run(-1, [&](CDialog& d) {
        Choose(d, Dlg::IDC_ALARM, 30);
        EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_CAMERA)->IsWindowVisible());
        prompts.AnswerMessageBox(IDOK);   // the caution
        Choose(d, Dlg::IDC_FUNCTION1, 6); // F5
        Click(d, IDOK);                   // refused before any question
        EXPECT_FALSE(d.IsModalEnded());
        // Each change of function brings the caution again, so each needs its own answer.
        prompts.AnswerMessageBox(IDOK);
        Choose(d, Dlg::IDC_FUNCTION1, 162); // M1: no camera needed
        prompts.AnswerMessageBox(IDCANCEL); // the caution refused: back to None
        Choose(d, Dlg::IDC_FUNCTION2, 20);
        EXPECT_EQ(Shown(d, Dlg::IDC_FUNCTION2), "None");
        Choose(d, Dlg::IDC_PRIORITY, 3);
        Choose(d, Dlg::IDC_SHUNT_LEVEL, 2);
        Choose(d, Dlg::IDC_ACK_LEVEL, 4);
        Choose(d, Dlg::IDC_HOLD, 5);
        SetCheck(d, Dlg::IDC_SHOW_MAP, true);
        d.SetDlgItemText(Dlg::IDC_INSTRUCTIONS, "Call the guard");
        PressOk(d);
        EXPECT_TRUE(d.IsModalEnded());
    });
    const auto texts = prompts.Texts();
    // Once only: the macro was accepted with no camera chosen.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "To Execute Function Camera Must Be Selected"),
              1);
    const auto reloaded = Reload();
    const CAlarmSite* contact = Contact(reloaded->m_AlarmSites, 30);
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->m_Location, CPoint(60, 70));
    EXPECT_EQ(contact->m_String1, "Alarm");
    EXPECT_EQ(contact->m_String2, "Ground Floor");
    EXPECT_EQ(contact->m_String3, "Call the guard");
    // Word1 is the icon code set in Run. Word4 holds the camera's list line, so 0 stands for
    // "None".
    EXPECT_EQ(contact->m_Word1, 2);
    EXPECT_EQ(contact->m_Word2, 30);
    EXPECT_EQ(contact->m_Word4, 0);
    // Digital, normally open, hold 5, map up, priority 3, shunt 2, acknowledge 4, M1.
    const std::array<uint16_t, 16> words{1, 1, 5, 0, 0, 0, 1, 0, 0, 513, 0, 2, 3, 4, 0, 0};
    EXPECT_EQ(contact->m_Words, words);
    EXPECT_NE(ground->m_SiteList.Find(Contact(doc.m_AlarmSites, 30)), ground->m_SiteList.end());
}

TEST_F(AlarmSiteDlgTest, LongInstructionsAreCutOnTheFirstOk) {
    Run(7, [&](CDialog& d) {
        d.SetDlgItemText(Dlg::IDC_INSTRUCTIONS, std::string(91, 'x'));
        // One character over the limit: this OK cuts the text and keeps the dialog open without
        // asking to save. Just the second OK stores, so only that one has an answer queued.
        Click(d, IDOK);
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_INSTRUCTIONS), std::string(90, 'x'));
        EXPECT_FALSE(d.IsModalEnded());
        PressOk(d);
    });
    EXPECT_EQ(prompts.Texts().front(),
              "Instructions Length Will be Cut Down\n To 90 Allowed Characters");
    EXPECT_EQ(window->m_String3, std::string(90, 'x'));
    // Edited from the ground floor, it stays on its own map and survives the clean-up.
    EXPECT_EQ(window->m_String2, "First Floor");
    EXPECT_EQ(window->m_Location, CPoint(9, 9));
    doc.RemoveOrphanSites();
    EXPECT_EQ(Contact(doc.m_AlarmSites, 7), window);
}

TEST_F(AlarmSiteDlgTest, AnOffMapContactPlacedKeepsItsRecord) {
    auto* offMap = new CAlarmSite(CPoint(0, 0), "Alarm", 0, 40);
    offMap->m_String2 = "Old map";
    offMap->m_String3 = "Side door";
    // This and the option below are not touched by the script; they must still be there after the
    // contact has been placed.
    offMap->m_Word3 = 77;
    offMap->m_nOption = 1;
    // The value comes first and the index second, so word 12 becomes 6.
    offMap->SetWord(6, 12); // priority 6
    offMap->SetWord(14, 14);
    offMap->SetWord(15, 15);
    doc.m_OffMapAlarms.SetAt(40, offMap);
    Run(-1, [&](CDialog& d) {
        // Choosing a number that has a record without an icon loads it into the controls, even
        // though the dialog was opened for a new contact.
        Choose(d, Dlg::IDC_ALARM, 40);
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_INSTRUCTIONS), "Side door");
        EXPECT_EQ(Shown(d, Dlg::IDC_PRIORITY), "6");
        PressOk(d);
    });
    EXPECT_EQ(doc.m_OffMapAlarms.Get(40), nullptr);
    // The same object must have moved from one map to the other, not a copy of it.
    ASSERT_EQ(Contact(doc.m_AlarmSites, 40), offMap);
    EXPECT_EQ(offMap->m_String2, "Ground Floor");
    EXPECT_EQ(offMap->m_Location, CPoint(60, 70));
    EXPECT_EQ(offMap->m_Word3, 77);
    EXPECT_EQ(offMap->m_nOption, 1);
    EXPECT_EQ(offMap->GetWord(14), 14);
    EXPECT_EQ(offMap->GetWord(15), 15);
    EXPECT_EQ(offMap->GetWord(12), 6);
}

TEST_F(AlarmSiteDlgTest, AStatusContactSetsItsBitAtOnce) {
    Run(7, [&](CDialog& d) {
        SetCheck(d, Dlg::IDC_STATUS_CONTACT, true);
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_CAMERA)->IsWindowEnabled());
        PressOk(d);
    });
    // The status mark is in the high byte of word 13; the low byte holds the acknowledge level.
    EXPECT_EQ(window->GetWord(13) >> 8, 1);
    // The live alarm state has to follow the stored word, both when the box is checked and when it
    // is cleared in the second run.
    EXPECT_TRUE(*services.alarmStates.Get(7) & StatusContact);
    Run(7, [&](CDialog& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(Dlg::IDC_STATUS_CONTACT), 1u);
        SetCheck(d, Dlg::IDC_STATUS_CONTACT, false);
        EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_CAMERA)->IsWindowEnabled());
        PressOk(d);
    });
    EXPECT_EQ(window->GetWord(13) >> 8, 0);
    EXPECT_FALSE(*services.alarmStates.Get(7) & StatusContact);
}

TEST_F(AlarmSiteDlgTest, EditingAnotherNumberMakesAContactWithoutAnIcon) {
    Run(7, [&](CDialog& d) {
        Choose(d, Dlg::IDC_CAMERA, 4);
        Choose(d, Dlg::IDC_MONITOR, 2);
        Choose(d, Dlg::IDC_PRESET, 5);
        // Leaving number 7 with changes asks whether to save it, and the question comes during the
        // choice below.
        prompts.AnswerMessageBox(IDYES); // save contact 7
        Choose(d, Dlg::IDC_ALARM, 50);
        // Number 50 has no record, so the controls start afresh and do not carry over contact 7's
        // camera.
        EXPECT_EQ(Shown(d, Dlg::IDC_CAMERA), "None");
        Choose(d, Dlg::IDC_CAMERA, 4);
        PressOk(d);
    });
    EXPECT_EQ(window->m_Word4, 4);
    EXPECT_EQ(window->GetWord(5), 2);
    EXPECT_EQ(window->GetWord(8), 5);
    EXPECT_EQ(window->GetWord(4), 1);
    const CAlarmSite* created = Contact(doc.m_OffMapAlarms, 50);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->m_String2, "Ground Floor");
    EXPECT_EQ(created->m_Word4, 4);
    // Editing gives a new number no icon, so it must not appear among the contacts on a map.
    EXPECT_EQ(doc.m_AlarmSites.Get(50), nullptr);
}

TEST_F(AlarmSiteDlgTest, TheSettingsGoToManyAlarmsThroughTheSelectionList) {
    Run(7, [&](CDialog& d) {
        Choose(d, Dlg::IDC_PRIORITY, 2);
        d.SetDlgItemText(Dlg::IDC_INSTRUCTIONS, "Check");
        // Queued before the button is pressed, because the selection list opens and closes within
        // that click.
        prompts.AnswerModal([](CDialog& list) {
            auto* alarms = list.GetDlgItem<CListBox>(CAlarmSelectDlg::IDC_ALARMS);
            alarms->SetSel(60, TRUE);
            alarms->SetSel(61, TRUE);
            Click(list, IDOK);
        });
        Click(d, Dlg::IDC_ASSIGN);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(prompts.Dialogs(), (std::vector<UINT>{Dlg::IDD, CAlarmSelectDlg::IDD}));
    // The copies carry what is on the screen, priority 2 and "Check", although the dialog itself
    // is cancelled.
    for (uint16_t n : {60, 61}) {
        const CAlarmSite* copy = Contact(doc.m_OffMapAlarms, n);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->m_String1, "Alarm");
        EXPECT_EQ(copy->m_String3, "Check");
        EXPECT_EQ(copy->GetWord(12), 2);
    }
    // The dialog's own contact was not stored.
    EXPECT_EQ(window->GetWord(12), 0);
}

// Kept beside the test program for people to look at.
TEST_F(AlarmSiteDlgTest, Screenshot) {
    const std::filesystem::path file = folder / "alarm-contact.png";
    Run(7, [&](CDialog& d) {
        Choose(d, Dlg::IDC_CAMERA, 4);
        d.SetDlgItemText(Dlg::IDC_INSTRUCTIONS, "Call the guard, then the police");
        // Lets Qt handle its waiting events, so the controls are drawn before the picture is
        // taken.
        mor::afx::test::Pump();
        EXPECT_TRUE(d.SaveScreenshot(file.string()));
        d.EndDialog(IDCANCEL);
    });
    // Asserted first because file_size throws when the file does not exist.
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    // copy_file fails on an existing target unless told to overwrite, and an earlier run may have
    // left one.
    std::filesystem::copy_file(file,
                               std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "alarm-contact.png",
                               std::filesystem::copy_options::overwrite_existing);
}

} // namespace
