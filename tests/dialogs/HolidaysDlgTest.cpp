// The holiday dates of an owner: the keys they are stored under, the list they show, the ten
// dates a holiday holds, and the file after OK, No and Cancel.

#include "ScheduleDlgTestSupport.h"

#include "console/dialogs/schedules/CHolidaysDlg.h"
#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/site/CTimeofDaySchedule.h"
#include "platform/afx/Button.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/archive/MapWordToOb.h"

#include <functional>
#include <vector>

namespace {

using mor::afx::ScriptedPrompts;
namespace sch = mor::schedules;

// Group keys count from 0, so group 5 has key 4.
constexpr uint16_t kGroup5 = 4;

// Reads the list as it stands at the time of the call, so a script has to call this while the
// dialog is still open.
std::vector<std::string> Lines(CDialog& dialog) {
    std::vector<std::string> lines;
    const auto* list = dialog.GetDlgItem<CListBox>(CHolidaysDlg::IDC_DATES);
    for (int n = 0; n < list->GetCount(); ++n) {
        lines.push_back(list->GetText(n));
    }
    return lines;
}

// Takes the month and day as people count them, from 1, while the combo boxes count from 0: 12/25
// selects entries 11 and 24. The date is entered with a click on Add, so the dialog's own limit on
// dates applies.
void AddDate(CDialog& dialog, int month, int day) {
    dialog.GetDlgItem<CComboBox>(CHolidaysDlg::IDC_MONTH)->SetCurSel(month - 1);
    dialog.GetDlgItem<CComboBox>(CHolidaysDlg::IDC_DAY)->SetCurSel(day - 1);
    dialog.GetDlgItem<CButton>(CHolidaysDlg::IDC_ADD)->Click();
}

// Gives the keys in the map's order. An owner without a map and an owner with an empty one both
// give an empty vector.
std::vector<uint16_t> Keys(const CLocatorDoc& doc, uint16_t owner) {
    std::vector<uint16_t> keys;
    if (const CMapWordToOb* map = sch::DayMapOf(doc, owner)) {
        for (const auto& [key, object] : *map) {
            keys.push_back(key);
        }
    }
    return keys;
}

class HolidaysDlg : public ScheduleDlgTest {
protected:
    // Runs the dates of `dayCode` for group 5; `script` acts in it.
    int Run(int dayCode, const std::function<void(CDialog&)>& script) {
        CHolidaysDlg dialog(services);
        dialog.m_wGroupKey = kGroup5;
        // Codes 11, 12 and 13 open holidays 1, 2 and 3: code 12 shows the title "Holiday 2", and
        // its dates get keys that begin with 2.
        dialog.m_nDayCode = dayCode;
        // Queued first, because DoModal returns only after the script has ended the dialog.
        prompts.AnswerModal(script);
        return dialog.DoModal();
    }
    ScriptedPrompts prompts;
};

// Adds 12/25 before 1/1 to tell the two orders apart: the open dialog lists dates as they were
// added, while a dialog opened later lists them by key.
TEST_F(HolidaysDlg, DatesAreStoredByKeyAndListedInKeyOrder) {
    prompts.AnswerMessageBox(IDYES);
    Run(12, [](CDialog& dialog) {
        EXPECT_EQ(dialog.GetWindowText(), "Holiday 2");
        EXPECT_FALSE(dialog.GetDlgItem(CHolidaysDlg::IDC_DELETE)->IsWindowEnabled());
        AddDate(dialog, 12, 25);
        AddDate(dialog, 1, 1);
        EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"12/25", "1/1"}));
        dialog.GetDlgItem<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Save Holidays ?"});
    // A group without a schedule gets one with its first dates.
    const auto saved = Reload();
    // A key is the holiday times 10000, plus the month times 100, plus the day. For holiday 2,
    // 12/25 gives 20000 + 1200 + 25 = 21225 and 1/1 gives 20101, so 1/1 comes first.
    EXPECT_EQ(Keys(*saved, kGroup5), (std::vector<uint16_t>{20101, 21225}));
    const auto* marker = sch::DayRecord(*sch::DayMapOf(*saved, kGroup5), 21225);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->m_Byte, CTimeofDaySchedule::kTypeTag);
    EXPECT_EQ(sch::EventTime(*marker, 1), 0);

    std::vector<std::string> shown;
    Run(12, [&](CDialog& dialog) {
        shown = Lines(dialog);
        dialog.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"1/1", "12/25"}));
}

// One stored date and eleven added ones make twelve tries for ten places. The list keeps 7/4 and
// then 3/1 to 3/9, while 3/10 and 3/11 are dropped without a message. Cancel asks nothing either,
// so no answer is queued.
TEST_F(HolidaysDlg, AnEleventhDateDoesNothingAndCancelLeavesTheFile) {
    sch::DayMapFor(doc, kGroup5).SetAt(sch::HolidayDateKey(1, 7, 4), sch::NewScheduleRecord());
    sch::SaveThirdFile(doc);
    const std::string before = FileBytes();
    // Without this, a file that was never written would pass the comparison after Cancel, as empty
    // equals empty.
    ASSERT_FALSE(before.empty());
    std::vector<std::string> shown;
    EXPECT_EQ(Run(11,
                  [&](CDialog& dialog) {
                      for (int day = 1; day <= 11; ++day) {
                          AddDate(dialog, 3, day);
                      }
                      shown = Lines(dialog);
                      dialog.GetDlgItem<CButton>(IDCANCEL)->Click();
                  }),
              IDCANCEL);
    // Fatal, because front and back below may not be called on an empty vector.
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown.front(), "7/4");
    EXPECT_EQ(shown.back(), "3/9");
    EXPECT_EQ(FileBytes(), before);
    EXPECT_TRUE(prompts.Texts().empty());
}

// Fourteen stored dates are more than the dialog lets a user add, yet all of them must be shown
// and, after a Yes, replaced by the list as it then stands.
TEST_F(HolidaysDlg, SavingReplacesEveryStoredDateOfTheHolidayOnly) {
    // A file from elsewhere holds fourteen dates of holiday 3, and one of holiday 1.
    CMapWordToOb& dayMap = sch::DayMapFor(doc, kGroup5);
    for (int day = 1; day <= 14; ++day) {
        dayMap.SetAt(sch::HolidayDateKey(3, 8, day), sch::NewScheduleRecord());
    }
    // This date has key 10801, below the 30801 to 30814 of holiday 3. It must still be the first
    // key after either answer.
    dayMap.SetAt(sch::HolidayDateKey(1, 8, 1), sch::NewScheduleRecord());
    sch::SaveThirdFile(doc);
    struct Case {
        const char* name;
        int answer;
        size_t holiday3Dates;
    };
    // The order matters, as both cases use the same document and file. No runs first and leaves
    // fourteen dates for the second case to find; after a Yes there would be only thirteen.
    const Case cases[] = {
        {"No keeps the stored dates", IDNO, 14},
        {"Yes stores the list: every deleted date stays deleted", IDYES, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.AnswerMessageBox(c.answer);
        Run(13, [](CDialog& dialog) {
            auto* list = dialog.GetDlgItem<CListBox>(CHolidaysDlg::IDC_DATES);
            EXPECT_EQ(list->GetCount(), 14);
            list->SetCurSel(0);
            // SetCurSel does not notify the dialog, so the message a real click would cause is
            // sent by hand. Delete is enabled only once the dialog knows of a selection.
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CHolidaysDlg::IDC_DATES, LBN_SELCHANGE), 0);
            ASSERT_TRUE(dialog.GetDlgItem(CHolidaysDlg::IDC_DELETE)->IsWindowEnabled());
            dialog.GetDlgItem<CButton>(CHolidaysDlg::IDC_DELETE)->Click();
            EXPECT_EQ(list->GetCount(), 13);
            dialog.GetDlgItem<CButton>(IDOK)->Click();
        });
        const std::vector<uint16_t> keys = Keys(*Reload(), kGroup5);
        // Keys from 30000 up belong to holiday 3 here; the one date of holiday 1 stays below that
        // and is not counted.
        EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](uint16_t k) { return k >= 30000; }),
                  static_cast<long>(c.holiday3Dates));
        EXPECT_EQ(keys.front(), sch::HolidayDateKey(1, 8, 1));
        if (c.answer == IDYES) {
            EXPECT_EQ(std::count(keys.begin(), keys.end(), sch::HolidayDateKey(3, 8, 1)), 0);
        }
    }
}

} // namespace
