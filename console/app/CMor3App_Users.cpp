// The setup commands of the console's administrator: the users and their rights.

#include "console/app/CMor3App.h"

#include "console/dialogs/users/CUsersDlg.h"
#include "console/frame/CMainFrame.h"

void CMor3App::OnUsers() {
    static_cast<void>(RunUsersDialog(*this, m_pMainFrame));
}
