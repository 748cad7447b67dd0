// What the dialogs ask of the application (ConsoleServices) that CMor3App.h does not answer
// inline.

#include "console/app/CMor3App.h"

#include "console/devices/SendQueue.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "platform/afx/Prompts.h"
#include "platform/win/Clock.h"

CLocatorDoc* CMor3App::Document() const {
    return GetLocatorDoc();
}

// Null covers two cases alike: no open document, and a document without a current user.
CUserSetup* CMor3App::CurrentUser() const {
    const CLocatorDoc* doc = GetLocatorDoc();
    return doc ? doc->m_pCurrentUser : nullptr;
}

mor::devices::SendQueue& CMor3App::LinkSendQueue() const {
    return mor::devices::TheSendQueue();
}

mor::win::Clock& CMor3App::ConsoleClock() const {
    return mor::win::CurrentClock();
}

// Without a main frame the text is dropped, not kept for later, and the caller waits until the
// message box is closed.
void CMor3App::SetStatusText(const std::string& text) {
    if (!m_pMainFrame) {
        AfxMessageBox("Null Pointer To Status Bar");
        return;
    }
    m_pMainFrame->SetStatusText(text);
}
