/*
 * Passes the setup dialogs' access to lists and check boxes on to the free functions of
 * site_dialog, which take the dialog as an argument and so also serve code outside this class.
 */
#include "console/dialogs/sites/CSiteSetupDlg.h"

#include "console/dialogs/sites/SiteDialogSupport.h"

// Only the services are kept here; m_pDoc stays null until a derived dialog's OnInitDialog fetches
// the document.
CSiteSetupDlg::CSiteSetupDlg(const DialogTemplate& dialogTemplate, ConsoleServices& services,
                             CWnd* pParent)
    : CDialog(dialogTemplate, pParent), m_services(services) {}

int CSiteSetupDlg::Selected(UINT id) const {
    return site_dialog::Selected(*this, id);
}

void CSiteSetupDlg::Select(UINT id, int position) {
    site_dialog::Select(*this, id, position);
}

bool CSiteSetupDlg::Checked(UINT id) const {
    return site_dialog::Checked(*this, id);
}

void CSiteSetupDlg::SetChecked(UINT id, bool checked) {
    site_dialog::SetChecked(*this, id, checked);
}

void CSiteSetupDlg::Enable(std::initializer_list<UINT> ids, bool enable) {
    for (UINT id : ids) {
        GetDlgItem(static_cast<int>(id))->EnableWindow(enable);
    }
}

std::optional<int> CSiteSetupDlg::NewChoice(UINT list, int previous, UINT focusOnSame) {
    return site_dialog::NewChoice(*this, list, previous, focusOnSame);
}
