// The administrator's setup commands: the users and their rights, the initial setup, and the
// maps. Each dialog checks the privilege that guards it.

#include "console/app/CMor3App.h"

#include "console/dialogs/maps/CEditMapDlg.h"
#include "console/dialogs/maps/CNewMapDlg.h"
#include "console/dialogs/setup/CInitialSetupDlg.h"
#include "console/dialogs/users/CUsersDlg.h"
#include "console/frame/CMainFrame.h"

void CMor3App::OnUsers() {
    static_cast<void>(RunUsersDialog(*this, m_pMainFrame));
}

void CMor3App::OnInitialSetup() {
    static_cast<void>(RunInitialSetupDialog(*this, m_pMainFrame));
}

void CMor3App::OnEditMap() {
    static_cast<void>(RunEditMapDialog(*this, m_pMainFrame));
}

void CMor3App::OnNewMap() {
    static_cast<void>(RunNewMapDialog(*this, m_pMainFrame));
}
