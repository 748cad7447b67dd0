/*
 * Lets an operator choose times, cameras, words and numeric conditions, and turns them into either
 * an SQL text or a raw recording search. Loading sets control defaults first and then lays the
 * stored settings over them; the unload query writes the settings back. A click on the start
 * button clears the shared search table, fills it from the controls, checks the condition rows,
 * and then raises one of two events. The shared table, Tables().Search, links these steps, so they
 * must run in that order. Exceptions in loading, saving and searching end in a message box.
 */
#include "readerctl/browse/frmRetailSearch.h"

#include "platform/base/Format.h"
#include "platform/vb/VbCheckList.h"
#include "platform/vb/VbComboBox.h"
#include "platform/vb/VbMonthView.h"
#include "platform/vb/VbPrompts.h"
#include "platform/vb/VbSettings.h"
#include "platform/vb/VbUpDown.h"
#include "platform/win/Clock.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/RecordStreamQuery.h"

#include <cstdlib>
#include <stdexcept>

namespace mor::readerctl {

namespace {

constexpr const char* kApp = "Vidmora";
// Stop time stored when no time range is wanted; SetParams pairs it with a start of 0.
constexpr UnitTime kNoStop = 0xFFFFFFFF;

using vb::VbButtonLine;
using vb::VbCheckLine;
using vb::VbControlLine;
using vb::VbFrameLine;
using vb::VbLabelLine;

// Gives a control fixed words in place of a text number; the callers pass 0 as that number.
VbControlLine Literal(VbControlLine line, std::string caption) {
    line.caption = std::move(caption);
    return line;
}

// Controls that share a name are told apart by this index, which is later passed to calls such as
// Checked("Check1", i).
VbControlLine InArray(VbControlLine line, int index) {
    line.index = index;
    return line;
}

// Places are in twips. An up-down line names the text box it belongs to, so the spinner and text
// box names have to stay paired here and in StartTime, StopTime and ShowTime's callers.
std::vector<VbControlLine> Controls() {
    std::vector<VbControlLine> c = {
        VbFrameLine("Frame1", {120, 120, 3780, 3000}, 6268),
        vb::VbMonthViewLine("Calendar1", {240, 360, 3540, 2160}),
        Literal(VbLabelLine("lblH1", {240, 2640, 300, 255}, 0), "H:"),
        vb::VbTextBoxLine("Text4", {540, 2610, 450, 315}),
        vb::VbUpDownLine("UpDownH", {990, 2610, 255, 315}, "Text4"),
        Literal(VbLabelLine("lblM1", {1380, 2640, 300, 255}, 0), "M:"),
        vb::VbTextBoxLine("Text6", {1680, 2610, 450, 315}),
        vb::VbUpDownLine("UpDownM", {2130, 2610, 255, 315}, "Text6"),
        Literal(VbLabelLine("lblS1", {2520, 2640, 300, 255}, 0), "S:"),
        vb::VbTextBoxLine("Text7", {2820, 2610, 450, 315}),
        vb::VbUpDownLine("UpDownS", {3270, 2610, 255, 315}, "Text7"),
        VbFrameLine("Frame2", {4080, 120, 3780, 3000}, 6269),
        vb::VbMonthViewLine("Calendar2", {4200, 360, 3540, 2160}),
        Literal(VbLabelLine("lblH2", {4200, 2640, 300, 255}, 0), "H:"),
        vb::VbTextBoxLine("Text3", {4500, 2610, 450, 315}),
        vb::VbUpDownLine("UpDown1", {4950, 2610, 255, 315}, "Text3"),
        Literal(VbLabelLine("lblM2", {5340, 2640, 300, 255}, 0), "M:"),
        vb::VbTextBoxLine("Text2", {5640, 2610, 450, 315}),
        vb::VbUpDownLine("UpDown2", {6090, 2610, 255, 315}, "Text2"),
        Literal(VbLabelLine("lblS2", {6480, 2640, 300, 255}, 0), "S:"),
        vb::VbTextBoxLine("Text1", {6780, 2610, 450, 315}),
        vb::VbUpDownLine("UpDown3", {7230, 2610, 255, 315}, "Text1"),
        Literal(VbCheckLine("ChkDate", {120, 3180, 3780, 255}, 0), "Use the time range"),
        VbFrameLine("Frame7", {120, 3480, 3780, 1380}, 6026),
        Literal(VbButtonLine("Command2", {2480, 4440, 500, 330}, 0), "1st"),
        Literal(VbButtonLine("Command3", {3040, 4440, 500, 330}, 0), "All"),
        Literal(VbCheckLine("ChkCamera", {120, 4920, 3780, 255}, 0), "Use the camera selection"),
        VbFrameLine("FrSearchList", {4080, 3480, 3780, 2820}, 6266),
        vb::VbCheckListLine("List1", {4200, 3720, 2160, 2040}),
        vb::VbTextBoxLine("txtList", {4200, 5820, 2160, 315}),
        VbButtonLine("cmdAdd", {6480, 3720, 1260, 375}, 6202),
        VbButtonLine("cmdRemove", {6480, 4140, 1260, 375}, 6238),
        VbButtonLine("cmdClear", {6480, 4560, 1260, 375}, 6061),
        VbButtonLine("cmdDefault", {6480, 4980, 1260, 375}, 6262),
        Literal(VbCheckLine("chkList", {4080, 6360, 3780, 255}, 0), "Use the search list"),
        VbFrameLine("Frame3", {120, 5280, 3780, 2220}, 6261),
        VbLabelLine("lblText", {540, 5460, 720, 360}, 6142),
        VbLabelLine("lblCondition", {1320, 5460, 900, 360}, 6260),
        VbLabelLine("lblValue", {2220, 5460, 660, 360}, 6271),
        VbLabelLine("lblAdditional", {2940, 5460, 900, 360}, 6259),
        VbButtonLine("cmdStartSearch", {4320, 7620, 1620, 375}, 6267),
        VbButtonLine("cmdDone", {6120, 7620, 1620, 375}, 6056),
    };
    // Six boxes to a row, numbered from 1 for the operator while the index starts at 0. Index 15
    // lands in the third row at left 240 + 3 * 560 = 1920 and ends at 2480, exactly where Command2
    // begins, so a wider box or another camera would run into the buttons.
    for (int i = 0; i < frmRetailSearch::kCameraBoxes; ++i) {
        c.push_back(Literal(
            InArray(VbCheckLine("Check1", {240 + (i % 6) * 560, 3720 + (i / 6) * 360, 560, 255}, 0),
                    i),
            std::to_string(i + 1)));
    }
    // Rows are 330 twips apart. The fifth starts at 5820 + 4 * 330 = 7140 and ends at 7440, just
    // inside Frame3, whose bottom is at 7500; a sixth row would need a taller frame.
    for (int i = 0; i < frmRetailSearch::kConditionRows; ++i) {
        const int top = 5820 + i * 330;
        c.push_back(InArray(VbCheckLine("ChkCond", {240, top, 255, 255}, 0), i));
        c.push_back(vb::VbTextBoxLine("txtlop", i, {540, top, 720, 300}));
        c.push_back(vb::VbComboLine("cboOperator", i, {1320, top, 840, 300}, 0));
        c.push_back(vb::VbTextBoxLine("txtRop", i, {2220, top, 660, 300}));
        c.push_back(vb::VbTextBoxLine("txtAdText", i, {2940, top, 900, 300}));
    }
    return c;
}

std::string Upper(const std::string& text) {
    return UpperCase1252(text);
}

// A saved state: "True", or any number but 0.
bool IsTrue(const std::string& text) {
    // SaveInfo writes "1" or "0" for the group switches and "True" or "False" for the words, and
    // both forms are read here. Text that is neither, such as "yes", counts as false because
    // strtod consumes nothing.
    if (text.empty()) {
        return false;
    }
    if (Upper(text) == "TRUE") {
        return true;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && value != 0;
}

// The fallback applies when no number can be read at the start; trailing text is ignored, so
// "12abc" gives 12 and "abc" gives the fallback.
int64_t NumberOr(const std::string& text, int64_t fallback) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    return end == text.c_str() ? fallback : value;
}

// As the kit's IsNumeric: a number with an optional sign and decimal point, spaces around.
bool IsNumeric(const std::string& text) {
    // strtod also takes hexadecimal numbers, infinities and NaN, so a full parse alone is not
    // enough. The letter test turns away "0x1F" and "nan", the digit test demands at least one
    // digit, and the end test rejects "12a". An exponent such as "1e5" still passes.
    const std::string trimmed = TrimSpaces(text);
    if (trimmed.empty()) {
        return false;
    }
    char* end = nullptr;
    std::strtod(trimmed.c_str(), &end);
    return end == trimmed.c_str() + trimmed.size() &&
           trimmed.find_first_of("0123456789") != std::string::npos &&
           trimmed.find_first_of("xXpPnN") == std::string::npos;
}

} // namespace

// Controls() runs during static initialization, before any window has set its textLookup, so the
// template carries text numbers and leaves the words to be looked up later.
const vb::VbFormTemplate frmRetailSearch::kTemplate{
    .name = "frmRetailSearch",
    .captionText = 6265,
    .width = 8025,
    .height = 8160,
    .border = vb::VbBorderStyle::FixedSingle,
    .controlBox = true,
    .minButton = true,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::WindowsDefault,
    .controls = Controls(),
};

frmRetailSearch::frmRetailSearch() : SearchForm(kTemplate) {
    // Supplies the words for the text numbers used in the template.
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] {
        // The handler is called through a copy, so it may replace or clear LoadFormInfo while it
        // runs without destroying the function being executed. The other events are raised the
        // same way.
        if (LoadFormInfo) {
            auto load = LoadFormInfo;
            load(*this);
        }
        // Defaults come first and LoadInfo after them, because LoadInfo leaves the texts of a
        // condition row alone when nothing is stored for it.
        try {
            const std::tm today = win::CurrentClock().LocalTime();
            const vb::VbDate date{today.tm_year + 1900, today.tm_mon + 1, today.tm_mday};
            for (const char* name : {"Calendar1", "Calendar2"}) {
                if (vb::VbMonthView* calendar = MonthView(name)) {
                    calendar->SetValue(date);
                }
            }
            for (const char* name : {"UpDownH", "UpDown1"}) {
                if (vb::VbUpDown* spin = UpDown(name)) {
                    // The range is set before the value, so that 12 is judged against 0 to 23 and
                    // not against whatever range the spinner had before.
                    spin->SetRange(0, 23);
                    spin->SetValue(12);
                }
            }
            for (const char* name : {"UpDownM", "UpDownS", "UpDown2", "UpDown3"}) {
                if (vb::VbUpDown* spin = UpDown(name)) {
                    spin->SetRange(0, 59);
                    spin->SetValue(0);
                }
            }
            for (int i = 0; i < kConditionRows; ++i) {
                if (vb::VbComboBox* box = ComboBox("cboOperator", i)) {
                    box->Clear();
                    // The operators offered for a condition; "=" is preselected, so a row that the
                    // operator fills in has an operator without a further choice.
                    for (const char* op : {"=", ">=", "<="}) {
                        box->AddItem(op);
                    }
                    box->SetText("=");
                }
            }
            // Checks the first camera in case LoadInfo fails before it reaches the cameras; when
            // it succeeds it sets all sixteen boxes itself.
            SetChecked("Check1", true, 0);
            LoadInfo();
            // Has to follow LoadInfo, since the caption shows how many words were loaded.
            UpdateListCaption();
        } catch (const std::exception& e) {
            Fail("load error:", e.what());
        }
    };
    // Saving is tied to the unload query and not to the Done button, so the choices are read from
    // the controls before the window goes, and the unload mode makes no difference.
    onQueryUnload = [this](vb::VbUnloadMode) {
        SaveInfo();
        if (SaveFormInfo) {
            auto save = SaveFormInfo;
            save(*this);
        }
        return false;
    };
    OnClick("cmdAdd", [this](int) { Add(); });
    OnClick("cmdRemove", [this](int) { Remove(); });
    OnClick("cmdClear", [this](int) { ClearChecks(); });
    OnClick("cmdDefault", [this](int) { Default(); });
    OnClick("Command2", [this](int) { CheckFirstCamera(); });
    OnClick("Command3", [this](int) { CheckContainerCameras(); });
    OnClick("cmdStartSearch", [this](int) { StartSearchClicked(); });
    OnClick("cmdDone", [this](int) { Unload(); });
}

void frmRetailSearch::Fail(const std::string& what, const std::string& description) {
    vb::MsgBox(what + description, 0, "");
}

// Null when the list control does not exist; the callers test for that.
vb::VbCheckList* frmRetailSearch::WordList() const {
    return CheckList("List1");
}

std::vector<std::string> frmRetailSearch::Words() const {
    std::vector<std::string> words;
    if (vb::VbCheckList* list = WordList()) {
        for (int i = 0; i < list->ListCount(); ++i) {
            words.push_back(list->List(i));
        }
    }
    return words;
}

std::string frmRetailSearch::ListCaption() const {
    return Text("FrSearchList");
}

// The caption is the group's title with the word count, for example "(3)". After an addition the
// count is followed by a space, "(3 )", so code that compares captions must expect both forms.
void frmRetailSearch::UpdateListCaption(bool afterAdd) {
    const int count = WordList() ? WordList()->ListCount() : 0;
    SetText("FrSearchList", GetResText(TextId::SearchList) + " (" + std::to_string(count) +
                                (afterAdd ? " )" : ")"));
}

void frmRetailSearch::ShowTime(UnitTime time, const char* calendar, const char* hours,
                               const char* minutes, const char* seconds) {
    // Zero means that no time was stored. It is shown as today at 12:00:00, the same values the
    // load handler sets.
    if (time == 0) {
        const std::tm today = win::CurrentClock().LocalTime();
        if (vb::VbMonthView* view = MonthView(calendar)) {
            view->SetValue({today.tm_year + 1900, today.tm_mon + 1, today.tm_mday});
        }
        UpDown(hours)->SetValue(12);
        UpDown(minutes)->SetValue(0);
        UpDown(seconds)->SetValue(0);
        return;
    }
    const UnitDateParts parts = UnitDatePartsOf(time);
    if (vb::VbMonthView* view = MonthView(calendar)) {
        view->SetValue({parts.year, parts.month, parts.day});
    }
    UpDown(hours)->SetValue(parts.hour);
    UpDown(minutes)->SetValue(parts.minute);
    UpDown(seconds)->SetValue(parts.second);
}

// Reads back what ShowTime displays. It throws when a control is missing or the date has no unit
// time, so a caller of StartTime or StopTime must be ready for an exception; SaveInfo and
// SetParams turn it into a message.
UnitTime frmRetailSearch::TimeOf(const char* calendar, const char* hours, const char* minutes,
                                 const char* seconds) const {
    vb::VbMonthView* view = MonthView(calendar);
    vb::VbUpDown* h = UpDown(hours);
    vb::VbUpDown* m = UpDown(minutes);
    vb::VbUpDown* s = UpDown(seconds);
    if (!view || !h || !m || !s) {
        throw std::runtime_error("the time controls are missing");
    }
    const vb::VbDate date = view->Value();
    std::optional<UnitTime> time =
        UnitTimeOfDate(date.year, date.month, date.day, h->Value(), m->Value(), s->Value());
    if (!time) {
        throw std::overflow_error("a time past the last unit time");
    }
    return *time;
}

UnitTime frmRetailSearch::StartTime() const {
    return TimeOf("Calendar1", "UpDownH", "UpDownM", "UpDownS");
}

UnitTime frmRetailSearch::StopTime() const {
    return TimeOf("Calendar2", "UpDown1", "UpDown2", "UpDown3");
}

void frmRetailSearch::LoadInfo() {
    try {
        auto get = [](const std::string& section, const std::string& key,
                      const std::string& fallback) {
            return vb::GetSetting(kApp, section, key, fallback);
        };
        // A count of -1 stands for nothing stored. Both loops below then run zero times, which
        // leaves the word list empty and the condition rows at their defaults.
        const int64_t words = NumberOr(get("Search", "StrInfo", "-1"), -1);
        const int64_t rows = NumberOr(get("Search", "CondInfo", "-1"), -1);
        SetChecked("chkList", IsTrue(get("Search\\str", "Sel", "False")));
        // Clearing first keeps a second call from adding the stored words twice.
        vb::VbCheckList* list = WordList();
        if (list) {
            list->Clear();
            // The list holds 25 words; a store that says more keeps its first 25.
            for (int64_t k = 0; k < std::min<int64_t>(words, kMaxWords); ++k) {
                const std::string section = "Search\\str\\str" + std::to_string(k);
                const std::string word = get(section, "Text", "");
                const bool checked = IsTrue(get(section, "Sel", "False"));
                // An empty entry is skipped, so later words move up. The check state is therefore
                // set at the position AddItem returns and not at k.
                if (word.empty()) {
                    continue;
                }
                const int at = list->AddItem(word);
                list->SetSelected(at, checked);
            }
        }
        // Capped at the five rows the window has, whatever count is stored.
        for (int64_t l = 0; l < std::min<int64_t>(rows, kConditionRows); ++l) {
            const std::string section = "Search\\cond\\cond" + std::to_string(l);
            const std::string label = get(section, "LeftOp", "");
            const int row = int(l);
            // Without a stored left side the row keeps its present texts, but its check box is
            // still set from the store below.
            if (!label.empty()) {
                SetText("txtlop", label, row);
                if (vb::VbComboBox* box = ComboBox("cboOperator", row)) {
                    box->SetText(get(section, "Opr", ""));
                }
                SetText("txtRop", get(section, "RightOp", ""), row);
                SetText("txtAdText", get(section, "AddText", ""), row);
            }
            SetChecked("ChkCond", NumberOr(get(section, "Sel", "0"), 0) != 0, row);
        }
        SetChecked("ChkDate", IsTrue(get("Search\\date", "Sel", "False")));
        // A missing or unreadable date becomes 0, which ShowTime displays as today at noon.
        ShowTime(UnitTime(NumberOr(get("Search\\date", "StartDate", "0"), 0)), "Calendar1",
                 "UpDownH", "UpDownM", "UpDownS");
        ShowTime(UnitTime(NumberOr(get("Search\\date", "StopDate", "0"), 0)), "Calendar2",
                 "UpDown1", "UpDown2", "UpDown3");
        SetChecked("ChkCamera", IsTrue(get("Search\\Camera", "Sel", "False")));
        // Bit i belongs to box i. The default of 1 checks the first camera alone; a stored 5
        // (binary 101) checks cameras 1 and 3. The shift binds tighter than the &, so each pass
        // tests one bit.
        const int64_t mask = NumberOr(get("Search\\camera", "cameras", "1"), 1);
        for (int i = 0; i < kCameraBoxes; ++i) {
            SetChecked("Check1", (mask >> i & 1) != 0, i);
        }
    } catch (const std::exception& e) {
        Fail("loadinfo error:", e.what());
    }
}

void frmRetailSearch::SaveInfo() {
    try {
        // The old sections are removed before anything is written; otherwise a shorter list would
        // leave entries of a longer one behind. The nested sections go before "Search" itself.
        for (const char* key :
             {"Search\\cond", "Search\\str", "Search\\camera", "Search\\date", "Search"}) {
            vb::DeleteSetting(kApp, key);
        }
        auto put = [](const std::string& section, const std::string& key,
                      const std::string& value) { vb::SaveSetting(kApp, section, key, value); };
        // Words and rows are collected before writing, because the stored counts must match
        // entries numbered from 0 without gaps, which is how LoadInfo reads them.
        std::vector<std::pair<std::string, bool>> words;
        if (vb::VbCheckList* list = WordList()) {
            for (int i = 0; i < list->ListCount(); ++i) {
                if (!list->List(i).empty()) {
                    words.emplace_back(list->List(i), list->Selected(i));
                }
            }
        }
        std::vector<int> rows;
        for (int i = 0; i < kConditionRows; ++i) {
            // A row counts as filled when its left text is not empty. With rows 0 and 3 filled
            // they are stored as cond0 and cond1, so the next load shows them in rows 0 and 1; a
            // row without left text loses its other fields and its check.
            if (!Text("txtlop", i).empty()) {
                rows.push_back(i);
            }
        }
        put("Search", "StrInfo", std::to_string(words.size()));
        put("Search", "CondInfo", std::to_string(rows.size()));
        put("Search\\str", "Sel", Checked("chkList") ? "1" : "0");
        for (size_t k = 0; k < words.size(); ++k) {
            const std::string section = "Search\\str\\str" + std::to_string(k);
            put(section, "text", words[k].first);
            put(section, "sel", words[k].second ? "True" : "False");
        }
        for (size_t l = 0; l < rows.size(); ++l) {
            const std::string section = "Search\\cond\\cond" + std::to_string(l);
            const int row = rows[l];
            vb::VbComboBox* box = ComboBox("cboOperator", row);
            put(section, "LeftOp", Upper(Text("txtlop", row)));
            put(section, "Opr", Upper(box ? box->Text() : std::string()));
            put(section, "RightOp", Upper(Text("txtRop", row)));
            put(section, "AddText", Upper(Text("txtAdText", row)));
            put(section, "Sel", Checked("ChkCond", row) ? "1" : "0");
        }
        put("Search\\date", "Sel", Checked("ChkDate") ? "1" : "0");
        // Both times are stored even when the time range is switched off, so the operator finds
        // them again on switching it on.
        put("Search\\date", "StartDate", std::to_string(StartTime()));
        put("Search\\date", "StopDate", std::to_string(StopTime()));
        uint32_t mask = 0;
        for (int i = 0; i < kCameraBoxes; ++i) {
            // Checked boxes count here whether enabled or not, unlike in SetParams, which leaves
            // disabled ones out of the search.
            mask |= Checked("Check1", i) ? 1U << i : 0U;
        }
        put("Search\\camera", "Sel", Checked("ChkCamera") ? "1" : "0");
        put("Search\\camera", "Cameras", std::to_string(mask));
    } catch (const std::exception& e) {
        Fail("Save Info error", e.what());
    }
}

// SetParams writes the word and condition slots that are checked and leaves the rest alone, so
// without this reset a word unchecked since the last search would still take part in the next one.
void frmRetailSearch::ClearParams() {
    SearchParameters& search = Tables().Search;
    search.SearchMask16 = 0;
    search.SearchMask32 = 0;
    search.SearchStartTime = 0;
    search.SearchStopTime = 0;
    for (SearchString& word : search.SearchStrings) {
        word = {};
    }
    for (SearchCondition& condition : search.Conditions) {
        condition = {};
    }
}

// Copies the controls into the shared table. Returning 1 means that the operator has been told why
// and the search must not start; the table may be partly filled by then, which the next
// ClearParams undoes.
int frmRetailSearch::SetParams() {
    try {
        SearchParameters& search = Tables().Search;
        // With the camera switch off the masks stay at the 0 that ClearParams gave them.
        if (Checked("ChkCamera")) {
            int32_t mask = 0;
            for (int i = 0; i < kCameraBoxes; ++i) {
                CWnd* box = Control("Check1", i);
                // A box must be enabled as well as checked. Cameras 1 and 3 give 1 + 4 = 5.
                if (box && box->IsWindowEnabled() && Checked("Check1", i)) {
                    mask |= 1 << i;
                }
            }
            search.SearchMask16 = mask;
            search.SearchMask32 = 0;
        }
        UnitTime start = StartTime();
        UnitTime stop = StopTime();
        if (!Checked("ChkDate")) {
            start = 0;
            // The order of start and stop is checked only when the time range is in use. Equal
            // times are accepted.
            stop = kNoStop;
        } else if (stop < start) {
            vb::MsgBox(GetResText(TextId::StartAfterStop), vb::vbExclamation,
                       GetResText(TextId::Message));
            return 1;
        }
        search.SearchStartTime = start;
        search.SearchStopTime = stop;
        // Assigned in both cases, which is why ClearParams does not need to reset it.
        search.UseStringList = Checked("chkList");
        if (search.UseStringList) {
            vb::VbCheckList* list = WordList();
            for (int i = 0; list && i < std::min(list->ListCount(), kMaxWords); ++i) {
                if (list->Selected(i)) {
                    // A word keeps its list position as its slot. With words 0 and 2 checked,
                    // slots 0 and 2 are filled and slot 1 stays cleared.
                    search.SearchStrings[size_t(i)] = {list->List(i), true};
                }
            }
        }
        for (int i = 0; i < kConditionRows; ++i) {
            if (!Checked("ChkCond", i)) {
                continue;
            }
            vb::VbComboBox* box = ComboBox("cboOperator", i);
            // Conditions also keep their row number as slot, so a checked row 3 fills
            // Conditions[3] even when the rows above are off. The texts are upper-cased here as
            // they are when saved.
            search.Conditions[size_t(i)] = {
                Upper(Text("txtlop", i)), Upper(box ? box->Text() : std::string("=")),
                Upper(Text("txtRop", i)), Upper(Text("txtAdText", i)), true};
        }
        return 0;
    } catch (const std::exception& e) {
        Fail("Setparams error:", e.what());
        return 1; // a half-set search does not start
    }
}

// Looks at the checked rows and stops at the first bad one, so the operator sees one message at a
// time. Each needs a left text and a numeric right value; the additional text may be empty.
int frmRetailSearch::Validate() {
    try {
        for (int i = 0; i < kConditionRows; ++i) {
            if (!Checked("ChkCond", i)) {
                continue;
            }
            if (Text("txtlop", i).empty() || Text("txtRop", i).empty()) {
                vb::MsgBox(GetResText(TextId::SpecifyTextAndAmount), 0, "");
                return 1;
            }
            if (!IsNumeric(Text("txtRop", i))) {
                vb::MsgBox(GetResText(TextId::ValuesNumericOnly), 0, "");
                return 1;
            }
        }
        return 0;
    } catch (const std::exception& e) {
        Fail("validtae error:", e.what());
        return 1;
    }
}

std::string frmRetailSearch::ConstructQueryString() {
    try {
        // The dialog's cameras are the alarm masks; the event masks take no part.
        SearchParameters search = Tables().Search;
        // Set on a local copy, so the "*" does not reach the shared table.
        search.SearchText = "*";
        return RecordStreamQueryText(search);
    } catch (const std::exception& e) {
        Fail("contruct sql err", e.what());
        // An empty text tells StartSearchClicked not to raise the search event.
        return {};
    }
}

void frmRetailSearch::StartSearchClicked() {
    try {
        ClearParams();
        // The || matters: when SetParams has already reported a problem, Validate does not run and
        // no second message appears.
        if (SetParams() == 1 || Validate() == 1) {
            return;
        }
        // A raw recording is searched without SQL. Its event carries no arguments; the choices
        // have been left in Tables().Search. This branch returns even when nobody handles the
        // event, so the database search is not tried instead.
        if (rawRecordingWithoutLink && rawRecordingWithoutLink()) {
            if (Start60DSearch) {
                auto start = Start60DSearch;
                start();
            }
            return;
        }
        const std::string sql = ConstructQueryString();
        if (!sql.empty() && StartRetailSearch) {
            auto start = StartRetailSearch;
            start(sql);
        }
    } catch (const std::exception& e) {
        Fail("Search error:", e.what());
    }
}

void frmRetailSearch::Add() {
    try {
        vb::VbCheckList* list = WordList();
        const std::string word = Text("txtList");
        if (!list || word.empty()) {
            return;
        }
        // Tested before the search for duplicates, so with 25 words in the list even a word
        // already there brings up the limit message.
        if (list->ListCount() >= kMaxWords) {
            vb::MsgBox(GetResText(TextId::SearchStringLimit25), 0, "");
            return;
        }
        // Words are entered in upper case, so "void" is recognized as the "VOID" that Default puts
        // in. A duplicate is dropped without a message and stays in the text box.
        const std::string upper = Upper(word);
        for (int i = 0; i < list->ListCount(); ++i) {
            if (list->List(i) == upper) {
                return;
            }
        }
        list->AddItem(upper);
        SetText("txtList", "");
        UpdateListCaption(true);
    } catch (const std::exception& e) {
        Fail("Add error:", e.what());
    }
}

void frmRetailSearch::Remove() {
    vb::VbCheckList* list = WordList();
    if (!list || list->ListCount() == 0) {
        return;
    }
    // Removal goes by the highlighted word and not by the check marks. A negative index means none
    // is highlighted, which is reported; an empty list is passed over silently above.
    const int at = list->ListIndex();
    if (at < 0) {
        Fail("Remove error:", "no word is highlighted");
        return;
    }
    list->RemoveItem(at);
    UpdateListCaption();
}

// Takes the words out of the next search but keeps them in the list, so the count in the caption
// stays right.
void frmRetailSearch::ClearChecks() {
    if (vb::VbCheckList* list = WordList()) {
        for (int i = 0; i < list->ListCount(); ++i) {
            list->SetSelected(i, false);
        }
    }
}

// Replaces the operator's own words, and closing the window then saves the new list. The 14 words
// fit within the limit of 25 and are in upper case, as Add's duplicate test expects.
void frmRetailSearch::Default() {
    vb::VbCheckList* list = WordList();
    if (!list) {
        return;
    }
    list->Clear();
    for (const char* word : {"NO SALE", "VOID", "CANCEL", "RETURN", "REFUND", "PRICE LOOKUP",
                             "OVERRIDE", "SAFE DROP", "STORE COUPON", "MANUFACTURER COUPON",
                             "DEPOSIT RETURN", "DISCOUNT", "DEBIT CARD", "CREDIT CARD"}) {
        list->AddItem(word);
    }
    UpdateListCaption();
}

void frmRetailSearch::CheckFirstCamera() {
    // Without a callback all sixteen cameras are taken as present.
    const uint32_t mask = containerCameraMask ? containerCameraMask() : 0xFFFF;
    bool first = true;
    for (int i = 0; i < kCameraBoxes; ++i) {
        // True for the lowest set bit alone, since first turns false once it is found. A mask of
        // 0x0C checks camera 3 and unchecks the rest, camera 4 included; a mask of 0 unchecks
        // every box.
        const bool lowest = first && (mask >> i & 1U) != 0;
        first = first && !lowest;
        SetChecked("Check1", lowest, i);
    }
}

void frmRetailSearch::CheckContainerCameras() {
    const uint32_t mask = containerCameraMask ? containerCameraMask() : 0xFFFF;
    for (int i = 0; i < kCameraBoxes; ++i) {
        // Boxes of cameras missing from the container are unchecked too, so an earlier selection
        // does not survive. Bits above the sixteenth have no box and are ignored.
        SetChecked("Check1", (mask >> i & 1U) != 0, i);
    }
}

} // namespace mor::readerctl
