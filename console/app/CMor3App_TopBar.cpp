// The top bar's buttons by the login state and the rights: the state they depend on, published
// for the blink thread, which works the buttons out each cycle and hands them over when the bar
// shows others; the GUI thread applies them (and sets them at once itself on a login, a logout
// or a mode change), keeps what the bar shows for the thread to compare, and asks again at each
// press.

#include "console/app/CMor3App.h"

#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/site/CUserSetup.h"

namespace {

constexpr unsigned kButtons[] = {
    CTopBar::IDC_CAPTURE, CTopBar::IDC_VIEW,   CTopBar::IDC_PROGRAM,
    CTopBar::IDC_PENDING, CTopBar::IDC_EVENTS, CTopBar::IDC_MONITOR,
    CTopBar::IDC_MAPS,    CTopBar::IDC_LOGIN,  CTopBar::IDC_HELP,
};

} // namespace

TopBarState CMor3App::CurrentTopBarState() const {
    TopBarState state;
    CLocatorDoc* doc = GetLocatorDoc();
    const CUserSetup* user = doc ? doc->m_pCurrentUser : nullptr;
    state.loggedIn = UserLoggedIn() && user;
    state.rights = user ? TopBarRights(user->m_Rights) : 0;
    if (m_pMainFrame) {
        state.monitorToolBarShown =
            m_pMainFrame->m_wndMonitorBar.m_hWnd && m_pMainFrame->m_wndMonitorBar.IsWindowVisible();
        state.captureFileShown = m_pMainFrame->m_bShowCaptureFile;
    }
    state.presetPanelShown = m_bPresetPanelShown != 0;
    state.programMode = m_bProgramMode.load() != 0;
    state.monitorPlanMode = m_bMonitorPlanMode.load() != 0;
    state.videoMode = m_nVideoMode;
    if (doc) {
        state.reportShown = doc->m_nReportState != 0;
        state.monitorMapExists = doc->m_Plans.Get("monitormap") != nullptr;
        state.hasCurrentMap = doc->m_pCurrentMap != nullptr;
        state.hasCurrentCamera = doc->m_pLiveCamera != nullptr;
        state.pendingRequest = doc->m_bPending == 1;
    }
    state.modalOpen = ConsoleModal().load() != 0;
    state.captureCountdownRunning = m_nCaptureCountdown.load() > 0;
    state.activeAlarms = ActiveAlarmCount();
    return state;
}

void CMor3App::PublishTopBarState() {
    const TopBarState state = CurrentTopBarState();
    std::lock_guard guard(m_topBarLock);
    m_publishedTopBar = state;
}

std::optional<TopBarState> CMor3App::TopBarStateNow() const {
    std::optional<TopBarState> state;
    {
        std::lock_guard guard(m_topBarLock);
        state = m_publishedTopBar;
    }
    if (state) {
        state->modalOpen = ConsoleModal().load() != 0;
        state->captureCountdownRunning = m_nCaptureCountdown.load() > 0;
        state->activeAlarms = ActiveAlarmCount();
    }
    return state;
}

std::optional<TopBarButtons> CMor3App::TopBarButtonsShown() const {
    std::lock_guard guard(m_topBarLock);
    return m_shownTopBar;
}

void CMor3App::ApplyTopBarButtons(const TopBarButtons& buttons) {
    if (!m_pTopBar || !m_pTopBar->m_hWnd) {
        return;
    }
    for (const unsigned id : kButtons) {
        if (CWnd* button = m_pTopBar->GetDlgItem(static_cast<int>(id))) {
            button->EnableWindow(buttons.Enabled(id) ? TRUE : FALSE);
        }
    }
    std::lock_guard guard(m_topBarLock);
    m_shownTopBar = buttons;
}

void CMor3App::UpdateTopBarButtons() {
    PublishTopBarState();
    ApplyTopBarButtons(ComputeTopBarButtons(CurrentTopBarState()));
}

bool CMor3App::TopBarButtonTakesPress(unsigned id) const {
    return ComputeTopBarButtons(CurrentTopBarState()).TakesPress(id);
}
