/*
 * Moves values between a dialog's controls and the variables behind them, in the direction
 * m_bSaveAndValidate picks: true reads controls into variables, false fills controls from
 * variables. The DDX_ functions do the transfer and the DDV_ functions check or limit a value.
 * They share the CDataExchange object, which carries the direction, the id of the last control
 * looked up and a failure flag. The first failure sets that flag and later calls then do nothing,
 * so one pass shows at most one message box. A DDV_ call belongs right after the DDX_ call for the
 * same value.
 */
#include "platform/afx/DataExchange.h"

#include "platform/afx/ComboBox.h"
#include "platform/afx/Edit.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/Wnd.h"
#include "platform/afx/qt/Controls.h"
#include "platform/base/Check.h"
#include "platform/base/Format.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>

#include <cerrno>
#include <cstdlib>
#include <limits>

using namespace mor::afx;

// Records the id before looking the control up, so m_idLastControl names the requested control
// even when the lookup yields null. DDV_MaxChars reads that id later to find the control it should
// limit.
CWnd* CDataExchange::PrepareCtrl(int nIDC) {
    m_idLastControl = nIDC;
    CWnd* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    MOR_CHECK(control, return nullptr);
    return control;
}

// Only sets a flag and returns normally; nothing unwinds the caller's sequence of exchanges. It
// therefore falls to each function here to test Failed() before touching a control or variable.
void CDataExchange::Fail() {
    m_bFailed = true;
}

namespace {

// The opening of every exchange: nothing once a step failed; the control of that id as the
// wrapper kind the exchange needs, or a failed exchange when there is none.
template <class Control = CWnd>
Control* OpenControl(CDataExchange* pDX, int nIDC) {
    if (pDX->Failed()) {
        return nullptr;
    }
    // dynamic_cast passes null through as null, so a missing control and one of the wrong wrapper
    // kind both end in the same failure.
    auto* control = dynamic_cast<Control*>(pDX->PrepareCtrl(nIDC));
    if (!control) {
        pDX->Fail();
    }
    return control;
}

// Parses a whole number, allowing blanks around it.
bool ParseNumber(const std::string& text, long long& out) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    if (!*p) {
        return false;
    }
    char* end = nullptr;
    // strtoll leaves errno alone when it succeeds, so an old ERANGE would otherwise make a good
    // number look out of range. On overflow it returns a clamped value, and errno is what tells
    // that apart from a real limit.
    errno = 0;
    long long value = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE) {
        return false;
    }
    while (*end == ' ' || *end == '\t') {
        ++end;
    }
    // Anything left after the trailing blanks rejects the whole text: "12 " gives 12, while "12a"
    // and "1.5" are refused.
    if (*end) {
        return false;
    }
    out = value;
    return true;
}

// Shared body of the integer DDX_Text overloads. T sets the accepted range and `message` is shown
// for malformed and out-of-range text alike; in both cases `value` keeps its old content.
template <class T>
void TextNumber(CDataExchange* pDX, int nIDC, T& value, const char* message) {
    CWnd* control = OpenControl(pDX, nIDC);
    if (!control) {
        return;
    }
    if (!pDX->m_bSaveAndValidate) {
        if constexpr (std::is_signed_v<T>) {
            control->SetWindowText(std::to_string(static_cast<long long>(value)));
        } else {
            control->SetWindowText(std::to_string(static_cast<unsigned long long>(value)));
        }
        return;
    }
    long long parsed = 0;
    // The parse is done in long long and then held against T's limits: for short, 40000 exceeds
    // 32767 and fails; for unsigned short, -1 is below 0 and fails. The `parsed > 0` test keeps
    // negatives out of the unsigned comparison, where -5 would turn into a huge number and be
    // refused even for short.
    if (!ParseNumber(control->GetWindowText(), parsed) ||
        parsed < static_cast<long long>(std::numeric_limits<T>::min()) ||
        (parsed > 0 && static_cast<unsigned long long>(parsed) > std::numeric_limits<T>::max())) {
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
        return;
    }
    value = static_cast<T>(parsed);
}

} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value) {
    CWnd* control = OpenControl(pDX, nIDC);
    if (!control) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        value = control->GetWindowText();
    } else {
        control->SetWindowText(value);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    TextNumber(pDX, nIDC, value, "Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    TextNumber(pDX, nIDC, value, "Please enter a positive integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
    TextNumber(pDX, nIDC, value, "Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, short& value) {
    TextNumber(pDX, nIDC, value, "Please enter an integer between -32768 and 32767.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, unsigned short& value) {
    TextNumber(pDX, nIDC, value, "Please enter a positive integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
    CWnd* control = OpenControl(pDX, nIDC);
    if (!control) {
        return;
    }
    if (!pDX->m_bSaveAndValidate) {
        // Fifteen significant digits keep binary rounding noise out of the control: 0.1 shows as
        // 0.1, where seventeen digits would give 0.10000000000000001.
        control->SetWindowText(mor::Format("%.*g", 15, value));
        return;
    }
    std::string text = control->GetWindowText();
    char* end = nullptr;
    double parsed = std::strtod(text.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t')) {
        ++end;
    }
    if (end == text.c_str() || (end && *end)) {
        AfxMessageBox("Please enter a number.", MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
        return;
    }
    value = parsed;
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    CWnd* control = OpenControl(pDX, nIDC);
    if (!control) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        // m_pDlgWnd can't be null here, since PrepareCtrl returns a control only when there is a
        // dialog to ask.
        value = static_cast<int>(pDX->m_pDlgWnd->IsDlgButtonChecked(nIDC));
    } else {
        pDX->m_pDlgWnd->CheckDlgButton(nIDC, static_cast<UINT>(value));
    }
}

// Maps a radio group to a zero-based index counted from the button nIDC, which must belong to a
// QButtonGroup or the exchange fails. Buttons that precede it in the group's list are ignored.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    if (pDX->Failed()) {
        return;
    }
    CWnd* control = pDX->PrepareCtrl(nIDC);
    auto* first = As<QAbstractButton>(control);
    QButtonGroup* group = first ? first->group() : nullptr;
    if (!group) {
        pDX->Fail();
        return;
    }
    QList<QAbstractButton*> buttons = group->buttons();
    qsizetype start = buttons.indexOf(first);
    if (pDX->m_bSaveAndValidate) {
        // Stays -1 when no button from `start` on is checked. With `start` at 2 and the button at
        // 4 checked, the value becomes 2.
        value = -1;
        for (qsizetype i = start; i < buttons.size(); ++i) {
            if (buttons[i]->isChecked()) {
                value = static_cast<int>(i - start);
                break;
            }
        }
    } else {
        for (qsizetype i = start; i < buttons.size(); ++i) {
            // A value of -1 matches no position, so every button from `start` on is set unchecked.
            SetButtonChecked(buttons[i], i - start == value);
        }
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    auto* combo = OpenControl<CComboBox>(pDX, nIDC);
    if (!combo) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        index = combo->GetCurSel();
    } else {
        combo->SetCurSel(index);
    }
}

namespace {

// Editable boxes exchange their text, which need not be in the list; other boxes exchange the
// selected entry, and no selection reads as an empty string. `exact` affects only the search when
// filling the control.
void ComboString(CDataExchange* pDX, int nIDC, std::string& value, bool exact) {
    auto* combo = OpenControl<CComboBox>(pDX, nIDC);
    if (!combo) {
        return;
    }
    auto* box = As<QComboBox>(combo);
    if (pDX->m_bSaveAndValidate) {
        if (box && box->isEditable()) {
            value = combo->GetWindowText();
        } else {
            int sel = combo->GetCurSel();
            value = sel >= 0 ? combo->GetLBText(sel) : std::string();
        }
        return;
    }
    int found = exact ? combo->FindStringExact(-1, value) : combo->FindString(-1, value);
    if (found >= 0) {
        combo->SetCurSel(found);
    }
    if (box && box->isEditable()) {
        // Must follow SetCurSel: the entry found may differ from `value` when the search is not
        // exact, and setting the text last leaves the box showing `value` itself.
        combo->SetWindowText(value);
    } else if (found < 0) {
        combo->SetCurSel(-1);
    }
}

void ListString(CDataExchange* pDX, int nIDC, std::string& value, bool exact) {
    auto* list = OpenControl<CListBox>(pDX, nIDC);
    if (!list) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        int sel = list->GetCurSel();
        value = sel >= 0 ? list->GetText(sel) : std::string();
        return;
    }
    int found = exact ? list->FindStringExact(-1, value) : list->FindString(-1, value);
    // The search result goes in unchecked, so a failed search hands its negative index to
    // SetCurSel instead of leaving the previous selection alone.
    list->SetCurSel(found);
}

} // namespace

void DDX_CBString(CDataExchange* pDX, int nIDC, std::string& value) {
    ComboString(pDX, nIDC, value, false);
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, std::string& value) {
    ComboString(pDX, nIDC, value, true);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, std::string& value) {
    ListString(pDX, nIDC, value, false);
}

void DDX_LBStringExact(CDataExchange* pDX, int nIDC, std::string& value) {
    ListString(pDX, nIDC, value, true);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    auto* list = OpenControl<CListBox>(pDX, nIDC);
    if (!list) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        index = list->GetCurSel();
    } else {
        list->SetCurSel(index);
    }
}

// Attaches the caller's wrapper object to the dialog's control, whatever the direction. Once
// `control` has a window the call does nothing, so repeated passes don't attach it again;
// m_idLastControl then keeps its earlier id.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control) {
    if (pDX->Failed() || control.m_hWnd) {
        return;
    }
    CWnd* item = pDX->PrepareCtrl(nIDC);
    if (!item || !control.SubclassWindow(item->m_hWnd)) {
        pDX->Fail();
    }
}

// When saving, refuses a value longer than nChars; exactly nChars passes. When filling, it instead
// sets the limit on the control last prepared, so an exchange for another control in between would
// put the limit on the wrong one. Controls other than edits and combo boxes are left alone.
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int nChars) {
    if (pDX->Failed()) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        if (static_cast<int>(value.size()) > nChars) {
            AfxMessageBox(mor::Format("Enter no more than %d characters.", nChars),
                          MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        return;
    }
    CWnd* control = pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl) : nullptr;
    if (auto* edit = dynamic_cast<CEdit*>(control)) {
        edit->LimitText(nChars);
    } else if (auto* combo = dynamic_cast<CComboBox*>(control)) {
        combo->LimitText(nChars);
    }
}

// Both bounds are allowed: with 1 and 10, the values 1 and 10 pass and 11 fails. `value` is a
// copy, so a failure does not undo what an earlier DDX_ call has already stored in the variable.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (pDX->Failed() || !pDX->m_bSaveAndValidate) {
        return;
    }
    if (value < minVal || value > maxVal) {
        AfxMessageBox(mor::Format("Please enter an integer between %d and %d.", minVal, maxVal),
                      MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    if (pDX->Failed() || !pDX->m_bSaveAndValidate) {
        return;
    }
    if (value < minVal || value > maxVal) {
        AfxMessageBox(mor::Format("Please enter an integer between %u and %u.", minVal, maxVal),
                      MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}
