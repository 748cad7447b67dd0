// The frame's setup commands (menu "Pr. Chcs"): each is enabled by a right of the logged-in
// user, and opens its dialog through ConsoleDialogs; a dialog not plugged in says that it is
// not available. Also the automatic logout inside dialogs and menus.

#include "console/frame/CMainFrame.h"

#include "console/app/CMor3App.h"
#include "console/devices/CSerialLink.h"
#include "console/dialogs/schedules/CTimeScheduleRunner.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CTopBar.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/Prompts.h"
#include "platform/win/Clock.h"

#include <chrono>

namespace {

constexpr UINT kFirstSetupCommand = 33000;
constexpr UINT kLastSetupCommand = 33023;
constexpr UINT kActivityLog = 33000;
constexpr UINT kAlarmResponses = 33001;
constexpr UINT kMacro = 33005;
constexpr UINT kFunctionDescription = 33021;
constexpr UINT kEditMap = 33002;
constexpr UINT kInitialSetup = 33003;
constexpr UINT kKeypads = 33004;
constexpr UINT kMonitorPlan = 33010;
constexpr UINT kNewMap = 33011;
constexpr UINT kFirstDownload = 33016;
constexpr UINT kLastDownload = 33018;
constexpr UINT kUnused = 33019;
constexpr UINT kTimeSchedule = 33020;
constexpr UINT kIgnoreHandshaking = 33022;
constexpr UINT kUsers = 33023;
// The plan site a new map is made of.
constexpr int kPlanIconType = 13;

// The right that enables each setup command; null: never enabled by a right.
const char* PrivilegeOf(UINT id) {
    static constexpr const char* kPrivileges[] = {
        "Activity Log",  "Alarm Responses", "Edit Map",        "Initial Setup",   nullptr,
        "Macro",         "Matrix Switcher", "Data Managmnt",   "Data Managmnt",   "Data Managmnt",
        "Monitor Plan",  "New Map",         "Data Managmnt",   "Data Managmnt",   "Data Managmnt",
        "Data Managmnt", "System DownLoad", "System DownLoad", "System DownLoad", nullptr,
        "Time Schedule", "Macro",           nullptr,           "Users",
    };
    return id >= kFirstSetupCommand && id <= kLastSetupCommand
               ? kPrivileges[id - kFirstSetupCommand]
               : nullptr;
}

constexpr UINT kFirstOpenOnLogin = 33007;
constexpr UINT kLastOpenOnLogin = 33009;

// The "Open On Log-In" bit of m_nOpenOnLogin behind each of its three items.
int OpenOnLoginBit(UINT id) {
    switch (id) {
    case kFirstOpenOnLogin:
        return 2;
    case 33008:
        return 1;
    case kLastOpenOnLogin:
        return 4;
    default:
        return 0;
    }
}

} // namespace

void CMainFrame::NotAvailable(const char* name) {
    AfxMessageBox(std::string(name) + " is not available");
}

void CMainFrame::MapFrameCommands() {
    MapUpdateUIRange(kFirstSetupCommand, kLastSetupCommand, &CMainFrame::OnUpdateSetupCommand);
    MapCommand(kActivityLog, &CMainFrame::OnActivityLog);
    MapCommand(kAlarmResponses, &CMainFrame::OnAlarmResponses);
    // The macro dialog runs with the video window hidden, which is enabled again after it.
    MapCommandFn(kMacro, CN_COMMAND, [this] {
        EnterMapMode();
        RunDialog(m_dialogs.macros, "Macro");
        if (m_wndVideo.m_hWnd) {
            m_wndVideo.EnableWindow(TRUE);
        }
    });
    MapCommandFn(kFunctionDescription, CN_COMMAND,
                 [this] { RunDialog(m_dialogs.functionDescription, "Function Description"); });
    MapCommandRange(kFirstDownload, kLastDownload, &CMainFrame::OnDownload);
    MapCommand(kEditMap, &CMainFrame::OnEditMap);
    MapCommand(kInitialSetup, &CMainFrame::OnInitialSetup);
    MapCommand(kMonitorPlan, &CMainFrame::OnMonitorPlan);
    MapCommand(kNewMap, &CMainFrame::OnNewMap);
    MapCommand(kTimeSchedule, &CMainFrame::OnTimeSchedule);
    MapCommand(kIgnoreHandshaking, &CMainFrame::OnIgnoreHandshaking);
    MapCommand(kUsers, &CMainFrame::OnUsers);
    MapCommandRange(kFirstOpenOnLogin, kLastOpenOnLogin, &CMainFrame::OnOpenOnLogin);
    MapMonitorCommands();
    MapSiteBarCommands();
}

bool CMainFrame::SetupCommandEnabled(UINT id) const {
    CMor3App* app = GetMor3App();
    const CUserSetup* user = app ? app->CurrentUser() : nullptr;
    const char* privilege = PrivilegeOf(id);
    if (!user || !privilege || !user->m_Rights.Contains(privilege)) {
        return false;
    }
    if (id >= kFirstDownload && id <= kLastDownload) {
        return app->Settings().Get(Profile::Download) != 0;
    }
    return true;
}

bool CMainFrame::OpenWhileLoggedOut(UINT id) {
    // The login itself ("Close Station" asks for the next user), and the About box, which
    // tells nothing of the site.
    return id == CMor3App::kLogOutCommand || id == CMor3App::kCloseStationCommand ||
           id == CMor3App::kAboutCommand;
}

namespace {

bool NobodyLoggedIn() {
    const CMor3App* app = GetMor3App();
    return !app || !app->UserLoggedIn() || app->CurrentUser() == nullptr;
}

// What an update handler makes of a command, asked without a menu.
class ProbedCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        enabled = bOn != FALSE;
        CCmdUI::Enable(bOn);
    }
    bool enabled = true;
};

} // namespace

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const int code = static_cast<int16_t>(HIWORD(wParam));
    // A control's own notice (lParam its window) is the control's business.
    if (lParam != 0 || code != 0 || id == 0) {
        return CMDIFrameWnd::OnCommand(wParam, lParam);
    }
    if (NobodyLoggedIn() && !OpenWhileLoggedOut(id)) {
        return TRUE;
    }
    if (id >= kFirstSetupCommand && id <= kLastSetupCommand && id != kIgnoreHandshaking &&
        !SetupCommandEnabled(id)) {
        return TRUE;
    }
    ProbedCmdUI state;
    state.m_nID = id;
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    if (!state.enabled) {
        return TRUE;
    }
    return CMDIFrameWnd::OnCommand(wParam, lParam);
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (nCode == CN_UPDATE_COMMAND_UI && pExtra && !pHandlerInfo) {
        auto* item = static_cast<CCmdUI*>(pExtra);
        // Menu items only: the status bar's panes and the bars' buttons keep their own rules.
        if (item->m_pMenu && NobodyLoggedIn() && !OpenWhileLoggedOut(nID)) {
            item->Enable(FALSE);
            return TRUE;
        }
    }
    return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::OnUpdateSetupCommand(CCmdUI* pCmdUI) {
    const UINT id = pCmdUI->m_nID;
    CMor3App* app = GetMor3App();
    if (id == kIgnoreHandshaking) {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(app && app->SerialLink() && app->SerialLink()->IgnoreHandshaking());
        return;
    }
    const bool enabled = id != kKeypads && id != kUnused && SetupCommandEnabled(id);
    pCmdUI->Enable(enabled);
    if (const int bit = OpenOnLoginBit(id)) {
        pCmdUI->SetCheck(enabled && app && (app->OpenOnLogin() & bit) != 0);
    }
}

void CMainFrame::EnterMapMode() {
    m_wndVideo.ShowWindow(SW_HIDE);
    if (CMor3App* app = GetMor3App()) {
        app->SetVideoMode(DisplayMode::Map);
    }
}

void CMainFrame::OnAlarmResponses() {
    RunDialog(m_dialogs.alarmResponses, "Alarm Responses");
}

void CMainFrame::OnEditMap() {
    EnterMapMode();
    RunDialog(m_dialogs.mapSetup, "Edit Map");
}

void CMainFrame::OnMonitorPlan() {
    EnterMapMode();
    RunDialog(m_dialogs.monitorPlan, "Monitor Plan");
}

void CMainFrame::OnTimeSchedule() {
    EnterMapMode();
    BeginWaitCursor();
    RunDialog(m_dialogs.timeSchedule, "Time Schedule");
    EndWaitCursor();
}

void CMainFrame::OnUsers() {
    EnterMapMode();
    RunDialog(m_dialogs.users, "Users");
}

void CMainFrame::OnInitialSetup() {
    // The dialog has applied the record on OK; the application's limits follow it again.
    if (RunDialog(m_dialogs.initialSetup, "Initial Setup") == IDOK) {
        if (CMor3App* app = GetMor3App()) {
            app->ApplyInitialSetup();
        }
    }
}

void CMainFrame::OnNewMap() {
    ConsoleDialogs::NewMap map;
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = app ? app->SiteDocument() : nullptr;
    if (RunDialog(m_dialogs.newMap, "New Map", map) != IDOK || map.name.empty() || !doc) {
        return;
    }
    // A name taken already is told by the document, and nothing is saved.
    CObject* plan = nullptr;
    const bool taken = doc->m_Plans.Lookup(map.name, plan);
    doc->CreateSiteObject(CPoint(0, 0), map.picture, kPlanIconType, map.settings, 0, map.name, "",
                          0);
    if (taken || !doc->m_Plans.Lookup(map.name, plan)) {
        return;
    }
    doc->m_nSaveMode = 2;
    doc->OnSaveDocument(app->DataFile());
    doc->m_nSaveMode = 0;
}

void CMainFrame::OnOpenOnLogin(UINT id) {
    // The next login offers the file choice of each bit set, and clears it.
    if (CMor3App* app = GetMor3App()) {
        app->ToggleOpenOnLogin(OpenOnLoginBit(id));
    }
}

void CMainFrame::OnIgnoreHandshaking() {
    CMor3App* app = GetMor3App();
    if (!app || !app->SerialLink()) {
        return;
    }
    const bool ignore = !app->SerialLink()->IgnoreHandshaking();
    app->SerialLink()->SetIgnoreHandshaking(ignore);
    app->AddEvent(ignore ? "Ignore serial link breaches" : "Watch serial link breaches");
}

void CMainFrame::OnActivityLog() {
    CMor3App* app = GetMor3App();
    if (!app) {
        return;
    }
    EnterMapMode();
    if (app->ScheduleRunner()) {
        app->ScheduleRunner()->CheckDiskSpace();
    }
    std::string path;
    std::filesystem::path onDisk;
    while (RunDialog(m_dialogs.activityLog, "Activity Log", path, onDisk) == IDOK) {
        // The browser names only a login file of a known user's folder.
        if (path.empty()) {
            continue;
        }
        std::string capture;
        const int shown = RunDialog(m_dialogs.events, "Events", path, onDisk, capture);
        path.clear();
        onDisk.clear();
        // A viewed still fills the screen: the browsing ends there.
        if (shown == ConsoleDialogResult::ShowCapture) {
            ShowCaptureFile(capture);
            return;
        }
    }
}

void CMainFrame::ShowCaptureFile(const std::string& capture) {
    CMor3App* app = GetMor3App();
    if (!app) {
        return;
    }
    if (m_dialogs.showFullVideo) {
        m_dialogs.showFullVideo(capture, true);
    }
    m_bShowCaptureFile = true;
    if (app->TopBar()) {
        app->TopBar()->SetDlgItemText(CTopBar::IDC_HELP, "Close Cap.");
    }
    ConsoleModal() = 0;
}

void CMainFrame::OnEnterIdle(UINT nWhy, CWnd* pWho) {
    CMDIFrameWnd::OnEnterIdle(nWhy, pWho);
    CMor3App* app = GetMor3App();
    if (!app || !app->UserLoggedIn() || app->AutoLogoutMinutes() <= 0) {
        return;
    }
    const std::time_t now = std::chrono::system_clock::to_time_t(mor::win::CurrentClock().Now());
    if ((now - app->LastActivity()) / 60 < app->AutoLogoutMinutes()) {
        return;
    }
    if (nWhy == MSGF_DIALOGBOX) {
        if (auto* dialog = dynamic_cast<CDialog*>(pWho)) {
            dialog->EndDialog(0);
        }
        ConsoleModal() = 0;
    } else if (nWhy == MSGF_MENU) {
        // Closes the menu.
        EnableWindow(FALSE);
        EnableWindow(TRUE);
    }
    app->LogOut();
}
