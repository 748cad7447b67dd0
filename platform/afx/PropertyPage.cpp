/*
 * Gives a sheet's page its default behaviour: leaving it runs the data exchange, wizard steps are
 * allowed and applying clears the modified mark. The sheet calls CreatePage first, which builds
 * the window and sends WM_INITDIALOG, and drives the other hooks afterwards.
 */
#include "platform/afx/PropertyPage.h"

#include "platform/afx/PropertySheet.h"
#include "platform/afx/Resources.h"

CPropertyPage::CPropertyPage(const DialogTemplate& dialogTemplate, UINT nIDCaption)
    : CDialog(dialogTemplate), m_nIDCaption(nIDCaption) {}

BOOL CPropertyPage::OnSetActive() {
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

LRESULT CPropertyPage::OnWizardNext() {
    return 0;
}

LRESULT CPropertyPage::OnWizardBack() {
    return 0;
}

BOOL CPropertyPage::OnWizardFinish() {
    return TRUE;
}

void CPropertyPage::SetModified(BOOL bChanged) {
    m_bModified = bChanged != FALSE;
    if (m_pSheet) {
        m_pSheet->UpdateApplyButton();
    }
}

BOOL CPropertyPage::OnApply() {
    m_bModified = false;
    return TRUE;
}

// Empty, because the sheet calls this on its pages and ends the modal run itself.
void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

std::string CPropertyPage::GetCaption() const {
    std::string caption = m_nIDCaption ? AfxLoadString(m_nIDCaption) : std::string();
    // A caption number of 0 or an unregistered string falls back to the template's caption.
    return caption.empty() ? GetTemplate().caption : caption;
}

BOOL CPropertyPage::CreatePage(CPropertySheet* sheet) {
    m_pSheet = sheet;
    if (!CreateFromTemplate(sheet, true)) {
        return FALSE;
    }
    SendMessage(WM_INITDIALOG);
    return m_hWnd ? TRUE : FALSE;
}
