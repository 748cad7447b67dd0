/*
 * Runs the page that chooses the words and event categories to filter for. Touching a category or
 * the words unticks No Word Filter, and ticking that box clears them in turn. The handlers work on
 * the controls; the members follow when DoDataExchange runs, except m_nOperation, which
 * OnInitDialog also sets directly.
 */
#include "logsorter/CFilterText.h"

#include "platform/afx/DataExchange.h"
#include "platform/afx/DialogTemplate.h"

namespace mor::logsorter {
namespace {

const DialogTemplate kFilterTextPage{
    .id = 130,
    .caption = "Filter Type",
    .cx = 272,
    .cy = 138,
    .controls = {
        Check(IDC_NO_WORD_FILTER, "&No Word Filter", {7, 7, 80, 10}),
        Group(0, "Assign &Filter For", {7, 20, 258, 26}),
        Check(IDC_ALARM, "Alarm", {14, 31, 40, 10}),
        Check(IDC_CAPTURE, "Capture", {74, 31, 45, 10}),
        Check(IDC_ACCESS, "Access", {139, 31, 40, 10}),
        Check(IDC_MEMO, "Memo", {199, 31, 40, 10}),
        Group(0, "Assign Up to 5 &Words to Filter For", {7, 50, 258, 64}),
        Edit(IDC_WORDS, {14, 61, 244, 12}, ES_AUTOHSCROLL),
        Static(0, "Note: Include words with parentheses. Exclude with braces.\nExample:\n",
               {14, 76, 244, 24}),
        Static(0, "(Programming Mode)(Camera)(Note)(Police){Station Active}", {14, 100, 244, 10}),
        Check(IDC_CASE_SENSITIVE, "&Case Sensitive", {7, 120, 70, 10}),
        Static(0, "Filter Operation:", {85, 120, 60, 10}),
        Radio(IDC_AND, "&And", {150, 120, 28, 10}, WS_GROUP),
        Radio(IDC_OR, "&Or", {185, 120, 28, 10}),
    }};

} // namespace

CFilterText::CFilterText() : CPropertyPage(kFilterTextPage) {
    for (UINT id : {IDC_ALARM, IDC_CAPTURE, IDC_ACCESS, IDC_MEMO}) {
        MapNotify(id, BN_CLICKED, &CFilterText::OnCategory);
    }
    // A change of the words made by code can arrive here as well, so OnInitDialog and
    // OnNoWordFilter tick No Word Filter only after the text is set.
    MapNotify(IDC_WORDS, EN_CHANGE, &CFilterText::OnCategory);
    MapNotify(IDC_NO_WORD_FILTER, BN_CLICKED, &CFilterText::OnNoWordFilter);
    MapNotify(IDC_CASE_SENSITIVE, BN_CLICKED, &CFilterText::OnCaseOrOperation);
    MapNotify(IDC_AND, BN_CLICKED, &CFilterText::OnCaseOrOperation);
    MapNotify(IDC_OR, BN_CLICKED, &CFilterText::OnCaseOrOperation);
}

void CFilterText::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_NO_WORD_FILTER, m_bNoWordFilter);
    DDX_Check(pDX, IDC_ALARM, m_bAlarm);
    DDX_Check(pDX, IDC_CAPTURE, m_bCapture);
    DDX_Check(pDX, IDC_ACCESS, m_bAccess);
    DDX_Check(pDX, IDC_MEMO, m_bMemo);
    DDX_Text(pDX, IDC_WORDS, m_strWords);
    DDX_Check(pDX, IDC_CASE_SENSITIVE, m_bCaseSensitive);
    DDX_Radio(pDX, IDC_AND, m_nOperation);
}

BOOL CFilterText::OnInitDialog() {
    // Must come first: it fills the controls from the members, and would otherwise overwrite the
    // ticks set below. Words and categories kept from an earlier use are shown again.
    CPropertyPage::OnInitDialog();
    // Every showing starts with the word filter off and the operation at And.
    CheckDlgButton(IDC_NO_WORD_FILTER, BST_CHECKED);
    CheckDlgButton(IDC_AND, BST_CHECKED);
    CheckDlgButton(IDC_OR, BST_UNCHECKED);
    m_nOperation = 0;
    SetModified(TRUE);
    return TRUE;
}

// Runs for unticking too: a click on Alarm clears No Word Filter whichever way it goes.
void CFilterText::OnCategory() {
    CheckDlgButton(IDC_NO_WORD_FILTER, BST_UNCHECKED);
    SetModified(TRUE);
    if (CWnd* words = GetDlgItem(IDC_WORDS)) {
        words->EnableWindow(TRUE);
    }
}

void CFilterText::OnNoWordFilter() {
    SetModified(TRUE);
    // Unticking the box only marks the page modified; words and categories are cleared on ticking
    // alone.
    if (IsDlgButtonChecked(IDC_NO_WORD_FILTER) == BST_CHECKED) {
        SetDlgItemText(IDC_WORDS, "");
        for (UINT id : {IDC_ALARM, IDC_CAPTURE, IDC_ACCESS, IDC_MEMO}) {
            CheckDlgButton(id, BST_UNCHECKED);
        }
        // Emptying the words unchecked it through the change handler.
        CheckDlgButton(IDC_NO_WORD_FILTER, BST_CHECKED);
    }
}

// Looks at the members as last exchanged, not at the controls; words typed since then have already
// marked the page through OnCategory.
bool CFilterText::HoldsAWordFilter() const {
    return !m_strWords.empty() || m_bAlarm || m_bAccess || m_bMemo || m_bCapture;
}

// With no word or category to match, case and And/Or have nothing to act on, so the page's
// modified mark is left as it is.
void CFilterText::OnCaseOrOperation() {
    if (HoldsAWordFilter()) {
        SetModified(TRUE);
    }
}

} // namespace mor::logsorter
