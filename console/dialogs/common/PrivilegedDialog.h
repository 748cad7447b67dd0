#pragma once
// A setup command's dialog, run only for a user who holds the privilege that guards it
// (Dialog::kRight, a name of PrivilegeNames).

#include "console/services/ConsoleServices.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/AfxTypes.h"

#include <string_view>

class CWnd;

inline bool CurrentUserHolds(const ConsoleServices& services, std::string_view right) {
    const CUserSetup* user = services.CurrentUser();
    return user && user->m_Rights.Contains(right);
}

// The dialog's result; IDCANCEL without running it when the user lacks the privilege.
template <class Dialog>
int RunPrivilegedDialog(ConsoleServices& services, CWnd* parent) {
    if (!CurrentUserHolds(services, Dialog::kRight)) {
        return IDCANCEL;
    }
    Dialog dialog(services, parent);
    return dialog.DoModal();
}
