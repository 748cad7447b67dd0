// The time schedule dialog driven as an operator would: groups and their members, the days and
// events of an owner, a camera's function, each checked in the third data file read back.

#include "ScheduleDlgTestSupport.h"
#include "support/HexFixture.h"

#include "console/dialogs/common/NumberMark.h"
#include "console/dialogs/schedules/CHolidaysDlg.h"
#include "console/dialogs/schedules/CTimeScheduleDlg.h"
#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CTimeofDaySchedule.h"
#include "platform/afx/Button.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/SpinButtonCtrl.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

using mor::afx::ScriptedPrompts;
namespace sch = mor::schedules;
using Dlg = CTimeScheduleDlg;
using Lines = std::vector<std::string>;

Lines ListLines(CDialog& dialog, UINT id) {
    Lines lines;
    const auto* list = dialog.GetDlgItem<CListBox>(id);
    for (int n = 0; n < list->GetCount(); ++n) {
        lines.push_back(list->GetText(n));
    }
    return lines;
}

// The index is the row of the owner box: row 11 is alarm group 12, while in the list of cameras
// row 12 is camera 12.
std::string OwnerEntry(CDialog& dialog, int index) {
    return dialog.GetDlgItem<CComboBox>(Dlg::IDC_OWNER)->GetLBText(index);
}

// A selection set from code sends nothing by itself, so the end of the choice is reported by hand,
// and the dialog then loads the owner.
void PickOwner(CDialog& dialog, int index) {
    dialog.GetDlgItem<CComboBox>(Dlg::IDC_OWNER)->SetCurSel(index);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_OWNER, CBN_SELENDOK), 0);
}

// The message is what makes the dialog act on the row, such as adding an alarm to the group or
// taking another function.
void PickLine(CDialog& dialog, UINT list, int index) {
    dialog.GetDlgItem<CListBox>(list)->SetCurSel(index);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), 0);
}

void Click(CDialog& dialog, UINT id) {
    dialog.GetDlgItem<CButton>(id)->Click();
}

// One step of an up-down control: forward to the next row, else back.
void StepForward(CDialog& dialog, UINT spin, int times = 1) {
    // The sign is the reverse of the direction: -1 goes to the next row. From the day None, one
    // step forward reaches Mon and one step back Holiday 3.
    for (int n = 0; n < times; ++n) {
        dialog.GetDlgItem<CSpinButtonCtrl>(spin)->Step(-1);
    }
}
void StepBack(CDialog& dialog, UINT spin, int times = 1) {
    for (int n = 0; n < times; ++n) {
        dialog.GetDlgItem<CSpinButtonCtrl>(spin)->Step(1);
    }
}

// Reads the row now selected, so the list must have a selection.
std::string RowText(CDialog& dialog, UINT id) {
    const auto* list = dialog.GetDlgItem<CListBox>(id);
    return list->GetText(list->GetCurSel());
}

TEST(NumberMark, MarksLineUpUnderOneToThreeDigits) {
    struct Case {
        const char* name;
        unsigned number;
        bool marked;
        const char* line;
    };
    // The mark lands in the fourth column whatever the length of the number, which keeps the marks
    // below each other. A number without a mark gets no blanks.
    const Case cases[] = {
        {"one digit, two blanks", 7, true, "7  *"},
        {"two digits, one blank", 42, true, "42 *"},
        {"three digits, none", 311, true, "311*"},
        {"not set up: the number alone", 9, false, "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NumberWithMark(c.number, c.marked), c.line);
    }
}

class TimeScheduleDlg : public ScheduleDlgTest {
protected:
    void SetUp() override {
        ScheduleDlgTest::SetUp();
        services.alarms = 16;
        services.cameras = 16;
        for (int alarm : {3, 7, 12}) {
            auto* site = new CAlarmSite;
            // The part before the carriage return is the name the lists show, as in "3 Door 3 *";
            // the instruction after it stays out of them. An alarm without a site, such as 4, is
            // refused as a member.
            site->m_String3 = "Door " + std::to_string(alarm) + "\rcall the guard";
            doc.m_AlarmSites.SetAt(static_cast<uint16_t>(alarm), site);
        }
        for (int camera : {5, 12}) {
            // Cameras 5 and 12 have sites and appear with a mark. Camera 9 has none, so its entry
            // is the bare number and choosing it is refused.
            doc.m_Cameras.SetAt(static_cast<uint16_t>(camera), new CFixedCmraSite);
        }
        // The lists show the part before the tab. The tests use entry 1 of both arrays: Pan right
        // as function 1 and Lights as macro 1.
        doc.m_FunctionNames.Add("Call\tup");
        doc.m_FunctionNames.Add("Pan right\tR");
        doc.m_Macros.Add("none");
        doc.m_Macros.Add("Lights\t001A00~");
    }

    // A member is stored under its number as text. The key -1 is no member but holds the group's
    // description. The group number is 0-based, so 4 is shown as group 5.
    void AddGroup(int group, const std::vector<std::string>& members) {
        auto* map = new CMapStringToString;
        for (const std::string& member : members) {
            map->SetAt(member, member);
        }
        doc.m_ScheduleGroups.SetAt(static_cast<uint16_t>(group), map);
    }
    // Times are stored as (hour + 1) * 100 + minute + 1, so 901 is 08:00, and 0 is left free to
    // mean no time. The record is kept under its day and also carries the day itself.
    void AddRecord(uint16_t owner, int day, uint16_t function, uint16_t time) {
        CTimeofDaySchedule* record = sch::NewScheduleRecord();
        record->m_Word1 = static_cast<uint16_t>(day);
        record->SetWord(function, sch::kSiteFunctionWord);
        sch::SetEventTime(*record, 1, time);
        sch::DayMapFor(doc, owner).SetAt(static_cast<uint16_t>(day), record);
    }
    // The script is queued before DoModal, which blocks until the script has closed the dialog. A
    // dialog opened from inside the script needs an answer of its own.
    int Run(const std::function<void(CDialog&)>& script) {
        CTimeScheduleDlg dialog(services);
        prompts.AnswerModal(script);
        return dialog.DoModal();
    }

    ScriptedPrompts prompts;
};

TEST_F(TimeScheduleDlg, MembersGoInOrderAndTheEntryLosesEmpty) {
    prompts.AnswerMessageBox(IDYES); // Save Previous Alarm Settings ?
    prompts.AnswerMessageBox(IDYES); // Save Current Device Settings ?
    Run([](CDialog& dialog) {
        Click(dialog, Dlg::IDC_ALARMS);
        EXPECT_EQ(OwnerEntry(dialog, 11), "12  Empty");
        PickOwner(dialog, 11);
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_INFO)[2], Dlg::kMakeSelection);
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_SELECTION_LABEL), "Alarm Select Box");
        // The mark stands behind an alarm that has a site. Alarm 4 has none and shows no name
        // either.
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_SELECTION)[3], "3 Door 3 *");
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_SELECTION)[4], "4 ");
        // The alarms are picked as 12, 3, 7 but listed by number. Sorting the stored keys as text
        // would put 12 before 3.
        for (int alarm : {12, 3, 7}) {
            PickLine(dialog, Dlg::IDC_SELECTION, alarm);
        }
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_INFO),
                  (Lines{"3 Door 3 *", "7 Door 7 *", "12 Door 12 *"}));
        // The entry loses the word Empty once the group has members, before anything is saved.
        EXPECT_EQ(OwnerEntry(dialog, 11), "12 ");
        EXPECT_TRUE(dialog.GetDlgItem(Dlg::IDC_SAVE)->IsWindowEnabled());
        // Save stores the group without a question: the texts checked below begin with the two
        // refusals that come after it.
        Click(dialog, Dlg::IDC_SAVE);
        // A point without a site, and one already in, are refused.
        PickLine(dialog, Dlg::IDC_SELECTION, 4);
        PickLine(dialog, Dlg::IDC_SELECTION, 7);

        // "3  Empty" keeps two blanks, and saves an empty description.
        PickOwner(dialog, 2);
        PickLine(dialog, Dlg::IDC_SELECTION, 3);
        EXPECT_EQ(OwnerEntry(dialog, 2), "3  ");
        Click(dialog, IDOK);
    });
    EXPECT_EQ(prompts.Texts(),
              (Lines{"No Such Alarm Is Setup", "Selected Alarm Is Already In the Group",
                     "Save Previous Alarm Settings ?", "Save Current Device Settings ?"}));
    const auto saved = Reload();
    // The key is one less than the group number shown. Group 12 is stored without a description
    // entry, while group 3 below gets an empty one.
    const CMapStringToString* twelve = sch::GroupMapOf(*saved, 11);
    ASSERT_NE(twelve, nullptr);
    EXPECT_FALSE(twelve->Contains("-1"));
    for (const char* member : {"3", "7", "12"}) {
        EXPECT_TRUE(twelve->Contains(member)) << member;
    }
    const CMapStringToString* three = sch::GroupMapOf(*saved, 2);
    ASSERT_NE(three, nullptr);
    // Starts with a text that is not the expected one, so an empty result is seen to come from the
    // file.
    std::string description = "unset";
    EXPECT_TRUE(three->Lookup("-1", description));
    EXPECT_EQ(description, "");
}

TEST_F(TimeScheduleDlg, RemovingTheLastMemberRemovesTheGroupAndItsSchedule) {
    // Group 5 has one member, alarm 7. The description entry does not count as a member, so
    // deleting that one row empties the group.
    AddGroup(4, {"-1", "7"});
    AddRecord(4, 1, 0, 901);
    // Key 7 has the same number as the alarm to be deleted but belongs to group 8, so mixing up
    // owner and member would show here.
    AddRecord(7, 1, 0, 901);
    Run([](CDialog& dialog) {
        Click(dialog, Dlg::IDC_ALARMS);
        PickOwner(dialog, 4);
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_INFO), Lines{"7 Door 7 *"});
        PickLine(dialog, Dlg::IDC_INFO, 0);
        ASSERT_TRUE(dialog.GetDlgItem(Dlg::IDC_DELETE)->IsWindowEnabled());
        // The removal goes into the file at once, so the Cancel below does not bring the group
        // back.
        Click(dialog, Dlg::IDC_DELETE);
        EXPECT_EQ(OwnerEntry(dialog, 4), "5  Empty");
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(prompts.Texts(), Lines{"Alarm Group 5 Has Been Removed"});
    const auto saved = Reload();
    EXPECT_EQ(sch::GroupMapOf(*saved, 4), nullptr);
    // The schedule has to go together with the group, or it would belong to the next group made
    // under that number.
    EXPECT_EQ(sch::DayMapOf(*saved, 4), nullptr);
    // Another group's schedule stays.
    EXPECT_NE(sch::DayMapOf(*saved, 7), nullptr);
}

TEST_F(TimeScheduleDlg, DaysAndTimesStepRoundAndSaveAsStored) {
    AddGroup(2, {"3", "7"});
    prompts.AnswerMessageBox(IDYES); // Save Current Device Settings ?
    Run([](CDialog& dialog) {
        Click(dialog, Dlg::IDC_ALARMS);
        PickOwner(dialog, 2);
        Click(dialog, Dlg::IDC_SET_TIME);
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_INFO)[0], "   To Set Time Select Day");
        EXPECT_FALSE(dialog.GetDlgItem(Dlg::IDC_SELECTION)->IsWindowVisible());
        // Steps do nothing while the day is "None".
        StepForward(dialog, Dlg::IDC_HOUR_SPIN);
        EXPECT_EQ(RowText(dialog, Dlg::IDC_HOUR), "----");
        // The days form a ring that includes None: back from None is Holiday 3, and two steps
        // forward pass None again and reach Mon.
        StepBack(dialog, Dlg::IDC_DAY_SPIN);
        EXPECT_EQ(RowText(dialog, Dlg::IDC_DAY), "Holiday 3");
        StepForward(dialog, Dlg::IDC_DAY_SPIN, 2);
        EXPECT_EQ(RowText(dialog, Dlg::IDC_DAY), "Mon");
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_INFO)[0], "Day: Mon");
        // An event that was never set shows Arm and dashes for its time.
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_INFO)[1], "Event 1   Arm    at  ----:----");
        // The hour wraps: 23, "----", 00.
        StepBack(dialog, Dlg::IDC_HOUR_SPIN);
        EXPECT_EQ(RowText(dialog, Dlg::IDC_HOUR), "23");
        StepForward(dialog, Dlg::IDC_HOUR_SPIN);
        EXPECT_EQ(RowText(dialog, Dlg::IDC_HOUR), "----");
        StepForward(dialog, Dlg::IDC_HOUR_SPIN);
        EXPECT_EQ(RowText(dialog, Dlg::IDC_HOUR), "00");
        // Event 1: Shunt at 23:57; event 2: an hour alone.
        StepBack(dialog, Dlg::IDC_HOUR_SPIN, 2);
        // The hour has just gone back from 00 over the dashes to 23. The minute starts at the
        // dashes, so three steps back give 59, 58 and 57.
        StepBack(dialog, Dlg::IDC_MINUTE_SPIN, 3);
        StepForward(dialog, Dlg::IDC_ACTION_SPIN);
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_INFO)[1], "Event 1   Shunt  at  23:57");
        StepForward(dialog, Dlg::IDC_EVENT_SPIN);
        // Nine steps from the dashes lead to 08, since the first one reaches 00.
        StepForward(dialog, Dlg::IDC_HOUR_SPIN, 9);
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_INFO)[2], "Event 2   Arm    at  08:----");
        // Saving changes what was entered: 23:57 comes back as 23:54, and event 2 loses its hour
        // because it has no minute. The list shows this once the day has been left and opened
        // again.
        Click(dialog, Dlg::IDC_SAVE);
        // The next day asks about unsaved edits.
        StepForward(dialog, Dlg::IDC_EVENT_SPIN);
        StepForward(dialog, Dlg::IDC_DAY_SPIN);
        // The two changes of day bring one question in all, because nothing was edited on the day
        // in between.
        StepBack(dialog, Dlg::IDC_DAY_SPIN);
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_INFO),
                  (Lines{"Day: Mon", "Event 1   Shunt  at  23:54", "Event 2   Arm    at  ----:----",
                         "Event 3   Arm    at  ----:----", "Event 4   Arm    at  ----:----",
                         "Event 5   Arm    at  ----:----", "Event 6   Arm    at  ----:----"}));
        Click(dialog, IDOK);
    });
    EXPECT_EQ(prompts.Texts(),
              (Lines{"Do You Want To Save Current Day Setup?", "Save Current Device Settings ?"}));
    const auto saved = Reload();
    const CMapWordToOb* days = sch::DayMapOf(*saved, 2);
    ASSERT_NE(days, nullptr);
    const CTimeofDaySchedule* monday = sch::DayRecord(*days, 1);
    ASSERT_NE(monday, nullptr);
    // The day stands both in the map's key and in the record.
    EXPECT_EQ(monday->m_Word1, 1);
    // Function 1 is Shunt, one step on from Arm, which is 0.
    EXPECT_EQ(sch::EventFunction(*monday, 1), 1);
    // 23:54 gives (23 + 1) * 100 + 54 + 1 = 2455. Event 2 holds 0, which means no time.
    EXPECT_EQ(sch::EventTime(*monday, 1), 2455);
    EXPECT_EQ(sch::EventTime(*monday, 2), 0);
}

TEST_F(TimeScheduleDlg, AHolidayDayOpensTheOwnersDatesOfThatHoliday) {
    AddGroup(2, {"3"});
    // These are filled in while the dates dialog is open, because it is gone by the time of the
    // checks.
    uint16_t key = 0;
    int dayCode = 0;
    std::string caption;
    Run([&](CDialog& dialog) {
        Click(dialog, Dlg::IDC_ALARMS);
        PickOwner(dialog, 2);
        Click(dialog, Dlg::IDC_SET_TIME);
        // Two steps back from None pass Holiday 3 and reach Holiday 2.
        StepBack(dialog, Dlg::IDC_DAY_SPIN, 2);
        EXPECT_EQ(RowText(dialog, Dlg::IDC_DAY), "Holiday 2");
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_DESCR_BUTTON), "Set Day");
        ASSERT_TRUE(dialog.GetDlgItem(Dlg::IDC_DESCR_BUTTON)->IsWindowEnabled());
        // The inner dialog opens within the click below and blocks it, so its answer has to be
        // queued before that click.
        prompts.AnswerModal([&](CDialog& dates) {
            // The cast to a reference throws if a dialog of another type opens, so a wrong one
            // cannot pass unnoticed.
            auto& holidays = dynamic_cast<CHolidaysDlg&>(dates);
            key = holidays.m_wGroupKey;
            dayCode = holidays.m_nDayCode;
            caption = dates.GetWindowText();
            Click(dates, IDCANCEL);
        });
        Click(dialog, Dlg::IDC_DESCR_BUTTON);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(prompts.Dialogs(), (std::vector<UINT>{Dlg::IDD, CHolidaysDlg::IDD}));
    EXPECT_EQ(key, 2);
    // Holiday 2 has day code 12, apart from the weekdays, where Monday is 1 and Wednesday 3.
    EXPECT_EQ(dayCode, 12);
    EXPECT_EQ(caption, "Holiday 2");
}

TEST_F(TimeScheduleDlg, AnotherFunctionReplacesTheScheduleOnlyWhenItsDayIsSaved) {
    // Camera keys are kept apart from those of the alarm groups: camera 5 has key 1005, which the
    // checks below use. Two days with function 1 make up the old schedule.
    AddRecord(sch::CameraOwnerKey(5), 1, 1, 901);
    AddRecord(sch::CameraOwnerKey(5), 2, 1, 1001);
    sch::SaveThirdFile(doc);
    // Picked, then Cancel: the schedule stays, also through a later save.
    Run([](CDialog& dialog) {
        Click(dialog, Dlg::IDC_FUNCTIONS);
        EXPECT_EQ(OwnerEntry(dialog, 5), "5  *");
        EXPECT_EQ(OwnerEntry(dialog, 12), "12 *");
        EXPECT_EQ(OwnerEntry(dialog, 9), "9");
        // Camera 9 has no site, so the choice is refused and the box is left without a selection.
        PickOwner(dialog, 9);
        EXPECT_EQ(dialog.GetDlgItem<CComboBox>(Dlg::IDC_OWNER)->GetCurSel(), -1);
        PickOwner(dialog, 5);
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_INFO)[2], Dlg::kScheduleAssigned);
        const Lines functions = ListLines(dialog, Dlg::IDC_SELECTION);
        // The size is asserted before the rows are read by index. Function 1 is row 1 and macro 1
        // is row 161. The mark shows function 1 as the one the camera's schedule uses.
        ASSERT_EQ(functions.size(), 162u);
        EXPECT_EQ(functions[1], "F  # 1   Pan right *");
        EXPECT_EQ(functions[161], "M  # 1   Lights");
        PickLine(dialog, Dlg::IDC_SELECTION, 161);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(prompts.Texts(), Lines{"No Such Site Setup. Try Again"});
    // Saved again so that the file shows what the document now holds in memory. Without this, a
    // schedule dropped from memory by the mere choice would go unseen.
    sch::SaveThirdFile(doc);
    {
        const auto saved = Reload();
        const CMapWordToOb* days = sch::DayMapOf(*saved, 1005);
        ASSERT_NE(days, nullptr);
        EXPECT_EQ(days->GetCount(), 2);
    }
    // Picked and a day saved: the new function's schedule replaces the old one.
    prompts.AnswerMessageBox(IDYES);
    Run([](CDialog& dialog) {
        Click(dialog, Dlg::IDC_FUNCTIONS);
        PickOwner(dialog, 5);
        PickLine(dialog, Dlg::IDC_SELECTION, 161);
        Click(dialog, Dlg::IDC_SET_TIME);
        // A camera's function has no arm or shunt to choose, so the action list is disabled and
        // the event line below names no action.
        EXPECT_FALSE(dialog.GetDlgItem(Dlg::IDC_ACTION)->IsWindowEnabled());
        // Three steps from None give Wed, eight from the dashes give hour 07, and one gives minute
        // 00.
        StepForward(dialog, Dlg::IDC_DAY_SPIN, 3);
        StepForward(dialog, Dlg::IDC_HOUR_SPIN, 8);
        StepForward(dialog, Dlg::IDC_MINUTE_SPIN, 1);
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_INFO)[1], "Event 1  at  07:00");
        Click(dialog, IDOK);
    });
    const auto saved = Reload();
    const CMapWordToOb* days = sch::DayMapOf(*saved, 1005);
    ASSERT_NE(days, nullptr);
    // One day is left: saving Wednesday for macro 1 removed Monday and Tuesday, which belonged to
    // function 1.
    ASSERT_EQ(days->GetCount(), 1);
    const CTimeofDaySchedule* wednesday = sch::DayRecord(*days, 3);
    ASSERT_NE(wednesday, nullptr);
    // Macro 1 is stored as 513 and function 1 as plain 1, so the same word can hold either kind.
    // The time 801 is 07:00.
    EXPECT_EQ(wednesday->GetWord(sch::kSiteFunctionWord), 513);
    EXPECT_EQ(sch::EventTime(*wednesday, 1), 801);
}

// Kept beside the test program for people to look at.
TEST_F(TimeScheduleDlg, ScreenshotOfAGroupsMonday) {
    AddGroup(2, {"3", "7"});
    // AddGroup was given no description entry, so the group's name is put in directly under the
    // key -1.
    sch::GroupMapOf(doc, 2)->SetAt("-1", "Offices");
    CTimeofDaySchedule* monday = sch::NewScheduleRecord();
    monday->m_Word1 = 1;
    // Event 1 gets function 1, Shunt. Event 2 keeps the function of a new record and is shown as
    // Arm.
    sch::SetEventFunction(*monday, 1, 1);
    // The value is narrowed to the 16-bit word of the record, which has ample room: the latest
    // time, 23:59, is 2460.
    sch::SetEventTime(*monday, 1, static_cast<uint16_t>(sch::MinuteValue(7, 0)));
    sch::SetEventTime(*monday, 2, static_cast<uint16_t>(sch::MinuteValue(19, 30)));
    sch::DayMapFor(doc, 2).SetAt(1, monday);
    const std::filesystem::path file = folder / "time-schedule.png";
    Run([&](CDialog& dialog) {
        Click(dialog, Dlg::IDC_ALARMS);
        PickOwner(dialog, 2);
        Click(dialog, Dlg::IDC_SET_TIME);
        StepForward(dialog, Dlg::IDC_DAY_SPIN);
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_INFO)[1], "Event 1   Shunt  at  07:00");
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_INFO)[2], "Event 2   Arm    at  19:30");
        mor::afx::test::Pump();
        EXPECT_TRUE(dialog.SaveScreenshot(file.string()));
        Click(dialog, IDCANCEL);
    });
    // Asserted because the calls below throw when the file is missing.
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    // The copy remains when the temp folder is gone. Overwriting is asked for because copy_file
    // otherwise fails when an earlier run has left its picture there.
    std::filesystem::copy_file(file,
                               std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "time-schedule.png",
                               std::filesystem::copy_options::overwrite_existing);
}

// A third data file written by hand from the record layout: group 3 "Offices" with points 3
// and 7, its Monday (shunt at 07:00, arm at 19:30) and 25 December as a date of holiday 2.
const char* const kGroupThreeFile =
    "0000"                                                 // m_Keypads: none
    "0100"                                                 // m_Schedules: one owner
    "0200"                                                 // key 2: group 3
    "FFFF 0000 0C00 434D6170576F7264546F4F62"              // new class, schema 0, "CMapWordToOb"
    "0200"                                                 // two entries
    "0100"                                                 // key 1: Monday
    "FFFF 0100 1200 4354696D656F66446179 5363686564756C65" // class "CTimeofDaySchedule"
    "00000000 00000000 00 00 00 00"                        // site at (0, 0), empty strings
    "0100 0100 0000 0000"                                  // day 1; events 1-3: shunt, arm, arm
    "07"                                                   // type tag 7
    "0000 0000 0000 2103 EF07 0000 0000 0000 0000 0000"    // events 4-6; times 801, 2031
    "E952"                                                 // key 21225: 25 December, holiday 2
    "0380"                                                 // a CTimeofDaySchedule again
    "00000000 00000000 00 00 00 00"                        // site at (0, 0), empty strings
    "0000 0000 0000 0000"                                  // words
    "07"                                                   // type tag 7
    "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000"    // all words 0
    "0100"                                                 // m_ScheduleGroups: one
    "0200"                                                 // key 2: group 3
    "FFFF 0000 1200 434D6170537472696E67546F537472696E67"  // schema 0, "CMapStringToString"
    "0300 02 2D31 07 4F666669636573"                       // "-1" -> "Offices"
    "01 33 01 33 01 37 01 37"                              // "3" -> "3", "7" -> "7"
    "0000"                                                 // m_CameraTitles: none
    "0000"                                                 // m_Responses: none
    "0000"                                                 // m_FunctionNames: none
    "0000";                                                // m_Macros: none

TEST_F(TimeScheduleDlg, AHandWrittenFileShowsItsGroupDayAndDates) {
    {
        const std::vector<std::byte> bytes = fixture::Hex(kGroupThreeFile);
        // The inner block closes the stream, and so writes out its bytes, before the document
        // reads the file. Binary mode keeps the bytes as they are where text mode could translate
        // line ends.
        std::ofstream out(doc.m_str3rdFile, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_TRUE(doc.ReadNonIconicFile());
    Lines dates;
    Run([&](CDialog& dialog) {
        Click(dialog, Dlg::IDC_ALARMS);
        // Key 2 is shown as group 3, and the name is the text stored under -1.
        EXPECT_EQ(OwnerEntry(dialog, 2), "3  Offices");
        PickOwner(dialog, 2);
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_INFO), (Lines{"3 Door 3 *", "7 Door 7 *"}));
        Click(dialog, Dlg::IDC_SET_TIME);
        StepForward(dialog, Dlg::IDC_DAY_SPIN);
        // The bytes 21 03 are 0x0321 = 801, which is 07:00, and EF 07 are 0x07EF = 2031, which is
        // 19:30. The other events hold 0 and show dashes.
        EXPECT_EQ(ListLines(dialog, Dlg::IDC_INFO),
                  (Lines{"Day: Mon", "Event 1   Shunt  at  07:00", "Event 2   Arm    at  19:30",
                         "Event 3   Arm    at  ----:----", "Event 4   Arm    at  ----:----",
                         "Event 5   Arm    at  ----:----", "Event 6   Arm    at  ----:----"}));
        // From Mon the three steps pass None and Holiday 3.
        StepBack(dialog, Dlg::IDC_DAY_SPIN, 3);
        EXPECT_EQ(RowText(dialog, Dlg::IDC_DAY), "Holiday 2");
        prompts.AnswerModal([&](CDialog& holiday) {
            dates = ListLines(holiday, CHolidaysDlg::IDC_DATES);
            Click(holiday, IDCANCEL);
        });
        Click(dialog, Dlg::IDC_DESCR_BUTTON);
        Click(dialog, IDCANCEL);
    });
    // Key 21225 splits into 2, 12 and 25 for holiday, month and day. Monday's record lies in the
    // same map under key 1 and must not appear among the dates.
    EXPECT_EQ(dates, Lines{"12/25"});
}

} // namespace
