// What the dialogs ask of the application (ConsoleServices) that CMor3App.h does not answer
// inline.

#include "console/app/CMor3App.h"

#include "console/devices/SendQueue.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CTopBar.h"
#include "platform/win/Clock.h"

CLocatorDoc* CMor3App::Document() const {
    return GetLocatorDoc();
}

CUserSetup* CMor3App::CurrentUser() const {
    const CLocatorDoc* doc = GetLocatorDoc();
    return doc ? doc->m_pCurrentUser : nullptr;
}

void CMor3App::LogOut() {
    if (!m_bLoggedIn) {
        return;
    }
    AddActivity("Log Out\t", 0);
    m_tLogin = 0;
    m_bProgramMode = 0;
    if (m_pTopBar && m_pTopBar->m_hWnd) {
        m_pTopBar->SetDlgItemText(CTopBar::IDC_LOGIN, "Login");
    }
    m_bLoggedIn = 0;
    m_nVideoMode = 0;
    if (CLocatorDoc* doc = GetLocatorDoc()) {
        doc->UpdateAllViews(nullptr);
    }
}

mor::devices::SendQueue& CMor3App::LinkSendQueue() const {
    return mor::devices::TheSendQueue();
}

mor::win::Clock& CMor3App::ConsoleClock() const {
    return mor::win::CurrentClock();
}
