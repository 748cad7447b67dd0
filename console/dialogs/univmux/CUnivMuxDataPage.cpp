/*
 * Lets the operator pick the multiplexer's number and writes it into the object the sheet is
 * editing. The number is read into a list index when the page opens, exchanged with the combo box,
 * and written back when the page is left. Leaving with a valid choice also marks the page as
 * touched, which the sheet needs before it offers Finish.
 */
#include "console/dialogs/univmux/CUnivMuxDataPage.h"

#include "console/dialogs/univmux/CUnivMuxSheet.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CUnivMux.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/PropertySheet.h"

#include <string>

const DialogTemplate& CUnivMuxDataPage::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Assign Universal Mux Data ",
        .cx = 160,
        .cy = 150,
        .controls = {
            Static(IDC_NUMBER_LABEL, "MPX &Number", {10, 14, 64, 9}),
            Combo(IDC_NUMBER, {78, 12, 40, 12}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Static(IDC_STATIC,
                   "Note: Use View | System Info | Users submenu to see which cameras are "
                   "assigned macros to switch on multiplexer. ",
                   {10, 44, 140, 40}),
        }};
    return kTemplate;
}

CUnivMuxDataPage::CUnivMuxDataPage(CUnivMuxSheet& sheet)
    : CPropertyPage(Template()), m_sheet(sheet) {
    MapNotify(IDC_NUMBER, CBN_SELCHANGE, &CUnivMuxDataPage::OnSelchangeNumber);
}

BOOL CUnivMuxDataPage::OnInitDialog() {
    // The list is filled before the base class runs, because its data exchange selects an entry by
    // index and needs the entries to be there.
    if (auto* numbers = GetDlgItem<CComboBox>(IDC_NUMBER)) {
        for (int n = 1; n <= kNumbers; ++n) {
            numbers->AddString(std::to_string(n));
        }
    }
    // A number outside the list (a damaged record) leaves nothing chosen.
    const CUnivMux* mux = m_sheet.Mux();
    // With no multiplexer yet, index 0 preselects number 1. A stored 64 gives index 63, the last;
    // a stored 0 gives -1, and 65 gives 64, which the next check turns into -1.
    m_nNumber = mux != nullptr ? static_cast<int>(mux->m_Word2) - 1 : 0;
    if (m_nNumber >= kNumbers) {
        m_nNumber = -1;
    }
    return CPropertyPage::OnInitDialog();
}

void CUnivMuxDataPage::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, IDC_NUMBER, m_nNumber);
}

BOOL CUnivMuxDataPage::OnSetActive() {
    m_sheet.SetWizardButtons(PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

BOOL CUnivMuxDataPage::OnKillActive() {
    // The base class moves the combo's selection into m_nNumber, so the index is current only
    // after this call.
    if (!CPropertyPage::OnKillActive()) {
        return FALSE;
    }
    CUnivMux* mux = m_sheet.Mux();
    if (m_nNumber >= 0 && m_nNumber < kNumbers && mux != nullptr) {
        mux->m_Word2 = static_cast<uint16_t>(m_nNumber + 1);
        mux->m_Word3 = 0;
        // Set even when the number is unchanged: passing through the page counts as confirming it.
        m_bTouched = true;
    }
    return TRUE;
}

void CUnivMuxDataPage::OnSelchangeNumber() {
    // The mark is provisional: RunUnivMuxSheet puts the old one back unless the wizard is
    // finished.
    m_sheet.Document().SetModifiedFlag(TRUE);
}
