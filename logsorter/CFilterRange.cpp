/*
 * Lays out the page that narrows a filter to part of a log, and keeps its radio buttons in step
 * with its edit fields. DoDataExchange moves values between controls and members, and the first
 * fill runs with a flag up so that it is not taken for typing. After that, typing in a field
 * selects the button it belongs to, and choosing a button moves the focus to its field.
 */
#include "logsorter/CFilterRange.h"

#include "platform/afx/DataExchange.h"
#include "platform/afx/DialogTemplate.h"
#include "platform/afx/Resources.h"

namespace mor::logsorter {
namespace {

// The order of the radio buttons gives m_nRangeChoice its values: No Range 0, Selection 1, From 2,
// User Name 3. WS_GROUP on Current List ends that run and starts a second one for m_nSource, with
// Current List 0 and Whole File 1.
const DialogTemplate kFilterRangePage{
    .id = 131,
    .caption = "Filter Range",
    .cx = 272,
    .cy = 138,
    .controls = {
        Radio(IDC_NO_RANGE, "&No Range Filter", {7, 7, 120, 10}, WS_GROUP),
        Radio(IDC_SELECTION, "From Top of &Selection to Bottom of Selection", {7, 20, 258, 10}),
        Group(0, "From &Line ... To Line ...", {7, 32, 258, 28}),
        Radio(IDC_FROM, "&From", {14, 44, 31, 10}),
        Edit(IDC_FROM_LINE, {46, 43, 50, 12}, ES_NUMBER),
        Static(0, "&To", {104, 45, 14, 10}),
        Edit(IDC_TO_LINE, {120, 43, 50, 12}, ES_NUMBER),
        Group(0, "By User", {7, 62, 258, 28}),
        Radio(IDC_BY_USER, "Enter &User Name", {14, 74, 70, 10}),
        Edit(IDC_USER_NAME, {90, 73, 100, 12}, ES_AUTOHSCROLL),
        Radio(IDC_CURRENT_LIST, "&Current List", {7, 100, 70, 10}, WS_GROUP),
        Radio(IDC_WHOLE_FILE, "&Whole File", {90, 100, 70, 10}),
    }};

constexpr UINT kRangeButtons[] = {IDC_NO_RANGE, IDC_SELECTION, IDC_FROM, IDC_BY_USER};

} // namespace

CFilterRange::CFilterRange() : CPropertyPage(kFilterRangePage) {
    for (UINT id : kRangeButtons) {
        MapNotify(id, BN_CLICKED, &CFilterRange::OnRangeButton);
    }
    MapNotify(IDC_FROM_LINE, EN_CHANGE, &CFilterRange::OnLineChange);
    MapNotify(IDC_TO_LINE, EN_CHANGE, &CFilterRange::OnLineChange);
    MapNotify(IDC_USER_NAME, EN_CHANGE, &CFilterRange::OnUserNameChange);
    MapNotify(IDC_CURRENT_LIST, BN_CLICKED, &CFilterRange::OnSourceButton);
    MapNotify(IDC_WHOLE_FILE, BN_CLICKED, &CFilterRange::OnSourceButton);
}

void CFilterRange::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, IDC_NO_RANGE, m_nRangeChoice);
    DDX_Text(pDX, IDC_FROM_LINE, m_nFromLine);
    DDX_Text(pDX, IDC_TO_LINE, m_nToLine);
    DDX_Text(pDX, IDC_USER_NAME, m_strUserName);
    DDX_Radio(pDX, IDC_CURRENT_LIST, m_nSource);
}

BOOL CFilterRange::OnInitDialog() {
    // The base call fills the edits, and their EN_CHANGE would otherwise reach OnLineChange and
    // OnUserNameChange and overwrite m_nRangeChoice.
    m_bFilling = true;
    CPropertyPage::OnInitDialog();
    m_bFilling = false;
    // The source buttons explain themselves with the strings of their own ids.
    m_tooltip.Create(this);
    for (UINT id : {IDC_CURRENT_LIST, IDC_WHOLE_FILE}) {
        if (CWnd* button = GetDlgItem(id)) {
            m_tooltip.AddTool(button, AfxLoadString(id));
        }
    }
    m_tooltip.Activate(TRUE);
    return TRUE;
}

BOOL CFilterRange::OnSetActive() {
    BOOL shown = CPropertyPage::OnSetActive();
    if (CWnd* selection = GetDlgItem(IDC_SELECTION)) {
        // Decided at each activation, because SetSelectionAvailable may have changed the flag
        // since the page was built.
        selection->EnableWindow(m_bNoSelection == 0);
    }
    return shown;
}

// Checking a radio button from code does not uncheck its neighbours, so each of the four is set
// here.
void CFilterRange::CheckRange(UINT id) {
    for (UINT button : kRangeButtons) {
        CheckDlgButton(button, button == id ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CFilterRange::OnRangeButton() {
    if (IsDlgButtonChecked(IDC_FROM) == BST_CHECKED) {
        if (CWnd* from = GetDlgItem(IDC_FROM_LINE)) {
            from->SetFocus();
        }
    } else if (IsDlgButtonChecked(IDC_BY_USER) == BST_CHECKED) {
        if (CWnd* user = GetDlgItem(IDC_USER_NAME)) {
            user->SetFocus();
        }
    }
    SetModified(TRUE);
}

void CFilterRange::OnLineChange() {
    if (m_bFilling) {
        return;
    }
    // 2 is the place of From among the range buttons; member and buttons change together, so they
    // agree before the next exchange.
    m_nRangeChoice = 2;
    CheckRange(IDC_FROM);
    SetModified(TRUE);
}

void CFilterRange::OnUserNameChange() {
    if (m_bFilling) {
        return;
    }
    // Choosing the user does not mark the page modified.
    m_nRangeChoice = 3;
    CheckRange(IDC_BY_USER);
}

void CFilterRange::OnSourceButton() {
    SetModified(TRUE);
}

} // namespace mor::logsorter
