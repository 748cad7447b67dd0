// The login and logout: the login box at start-up and for "Close Station", the top bar's login
// button, the logout, the re-read of the data files for the user, the alarm states a login
// starts from, and the current map.

#include "console/app/CMor3App.h"

#include "console/devices/AlarmState.h"
#include "console/devices/CPresetPanel.h"
#include "console/devices/SendQueue.h"
#include "console/dialogs/files/CDataFileDialog.h"
#include "console/dialogs/login/CLoginDlg.h"
#include "console/dialogs/login/CNamePasswordDlg.h"
#include "console/dialogs/schedules/CTimeScheduleRunner.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/mapview/CLocatorView.h"
#include "console/services/CLogEntry.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CAuxSite.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/MDIChildWnd.h"
#include "platform/afx/Menu.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <cctype>
#include <chrono>

std::atomic<int>& LoginBusy() {
    // One for the process: the alarm state change reads it on any thread.
    static std::atomic<int> value{0};
    return value;
}

namespace {

constexpr const char* kProgramRight = "Program Button";
// The "Log" pop-up of the login button, from the frame's origin.
constexpr int kLogMenuRight = 250;
constexpr int kLogMenuDown = 50;

std::time_t Now() {
    return std::chrono::system_clock::to_time_t(mor::win::CurrentClock().Now());
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    return text;
}

} // namespace

// ---- login and logout ----

void CMor3App::BeginSession(CLocatorDoc& doc, const std::string& name, CUserSetup* user) {
    doc.m_strUserName = name;
    doc.m_pCurrentUser = user;
    AddActivity("Log In\t" + name.substr(0, name.find('\n')), 0);
    m_tLogin = Now();
    // The automatic logout counts from here, not from the last user's last key.
    m_tLastActivity = m_tLogin;
}

void CMor3App::ForgetSelection(CLocatorDoc& doc) {
    if (CLocatorView* view = MapView()) {
        view->DropSelection();
    }
    doc.m_pLiveCamera = nullptr;
    doc.m_pCurrentAuxSite = nullptr;
    doc.m_pCurrentButtons = nullptr;
    if (m_pMainFrame) {
        m_pMainFrame->ResetAuxButtonTexts();
    }
}

void CMor3App::EndSession(CLocatorDoc& doc) {
    // What the user had open acts with his rights: the dome preset panel and the monitor
    // choice of switcher programming close with his session.
    if (m_pPresetPanel) {
        m_pPresetPanel->CloseForLogout();
    }
    if (m_pMainFrame) {
        m_pMainFrame->EndMonitorSelection();
    }
    doc.m_pCurrentUser = nullptr;
    doc.m_strUserName.clear();
    if (CLocatorView* view = MapView()) {
        view->DropSelection();
    }
    // Programming mode is over: its site-type tool bar goes with it.
    m_bProgramMode = 0;
    ApplyModeToBars(m_nVideoMode, 0);
    UpdateTopBarButtons();
}

bool CMor3App::OpenUserDataFiles(CLocatorDoc& doc) {
    const bool firstLogin = m_bFirstLogin != 0;
    m_bFirstLogin = 0;
    // The re-read replaces the record that checked the password: the hash of a password that
    // matched as clear text goes over to the record read again.
    const std::string hash =
        doc.m_pCurrentUser ? doc.m_pCurrentUser->PendingPasswordHash() : std::string();
    if (!doc.OpenUserDataFiles(firstLogin, [this, &doc] { ChooseDataFiles(doc); })) {
        return false;
    }
    CUserSetup* user = doc.m_pCurrentUser;
    if (!hash.empty() && !user->PasswordAwaitsHash()) {
        user->AdoptPasswordHash(hash);
    }
    // Stored at once, into the file just read (so nothing changed elsewhere is undone), when
    // that file was read whole.
    if (user->PasswordAwaitsHash() && doc.IsFileWhole(DataFileKind::Users) && !doc.SaveUserFile()) {
        CLogEntry("Password hash not saved for", doc.m_strUserName);
    }
    return true;
}

void CMor3App::ChooseDataFiles(CLocatorDoc& doc) {
    struct Choice {
        int bit;
        const char* title;
        const char* filterName;
        const char* pattern;
        const char* extension;
        std::string CMor3App::*path;
        bool refuseRem;
        const char* refusal;
    };
    static const Choice kChoices[] = {
        {1, "Select User File *.1st", "User Data Files", "*.1st", ".1st", &CMor3App::m_strUserFile,
         true, "Improper File Name. Opening Default File "},
        {2, "Select Iconic File *.2nd", "Iconic Data Files", "*.2nd", ".2nd",
         &CMor3App::m_strDataFile, false, "Improper File Name. Opening Default File"},
        {4, "Select Non-Iconic File *.3rd", "Non-Iconic Data Files", "*.3rd", ".3rd",
         &CMor3App::m_str3rdFile, false, "Improper File Name. Opening Default File"},
    };
    for (const Choice& choice : kChoices) {
        if ((m_nOpenOnLogin & choice.bit) == 0) {
            continue;
        }
        // Offered once: the next login reads the paths chosen now.
        m_nOpenOnLogin &= ~choice.bit;
        CDataFileDialog dialog;
        dialog.m_strTitle = choice.title;
        dialog.m_strFilterName = choice.filterName;
        dialog.m_strFilterPattern = choice.pattern;
        dialog.m_dwFlags |= CDataFileDialog::OFN_FILEMUSTEXIST |
                            CDataFileDialog::OFN_PATHMUSTEXIST | CDataFileDialog::OFN_NOCHANGEDIR;
        if (dialog.DoModal() != IDOK) {
            continue;
        }
        const std::string path = Lower(dialog.GetPathName());
        if ((choice.refuseRem && path.find("rem") != std::string::npos) ||
            path.find(choice.extension) == std::string::npos) {
            AfxMessageBox(choice.refusal);
            continue;
        }
        this->*choice.path = path;
    }
    doc.m_strUserFile = m_strUserFile;
    doc.m_strDataFile = m_strDataFile;
    doc.m_str3rdFile = m_str3rdFile;
}

void CMor3App::RefuseLogin(CLocatorDoc& doc) {
    AddActivity("Log Out\t", 0);
    m_tLogin = 0;
    doc.m_pCurrentUser = nullptr;
    doc.m_strUserName.clear();
    doc.m_pCurrentMap = nullptr;
    doc.m_pCurrentList = nullptr;
    m_bLoggedIn = 0;
    if (m_pTopBar && m_pTopBar->m_hWnd) {
        m_pTopBar->SetDlgItemText(CTopBar::IDC_LOGIN, "Login");
    }
    if (m_pMapFrame && m_pMapFrame->m_hWnd) {
        m_pMapFrame->ShowWindow(SW_HIDE);
    }
    if (m_pMainFrame && m_pMainFrame->m_wndSplash.m_hWnd) {
        m_pMainFrame->m_wndSplash.Show(SW_SHOW);
    }
    doc.UpdateAllViews(nullptr);
}

void CMor3App::LogIn() {
    CSplashWnd* splash = m_pMainFrame ? &m_pMainFrame->m_wndSplash : nullptr;
    if (splash && splash->m_hWnd && splash->IsWindowVisible()) {
        return;
    }
    if (m_pMapFrame && m_pMapFrame->m_hWnd) {
        m_pMapFrame->ShowWindow(SW_HIDE);
    }
    if (splash && splash->m_hWnd) {
        splash->Show(SW_SHOW);
    }
    CLocatorDoc* doc = GetLocatorDoc();
    if (doc) {
        CNamePasswordDlg login(*this);
        if (login.DoModal() == IDOK && login.m_pUser) {
            BeginSession(*doc, login.m_strName, login.m_pUser);
            // The next check applies every schedule.
            if (m_pScheduleRunner) {
                m_pScheduleRunner->ForgetLastPass();
            }
            m_bStationClosed = 0;
            if (splash && splash->m_hWnd) {
                splash->Show(SW_HIDE);
            }
            m_bProgramMode = 0;
            ApplyModeToBars(DisplayMode::Map, 0);
            ForgetSelection(*doc);
            if (OpenUserDataFiles(*doc)) {
                SetCurrentMap(nullptr);
                doc->UpdateAllViews(nullptr);
                // Logged in, also when "Close Station" was chosen from the menu bar after a
                // logout.
                m_bLoggedIn = 1;
                if (m_pTopBar && m_pTopBar->m_hWnd) {
                    m_pTopBar->SetDlgItemText(CTopBar::IDC_LOGIN, "Logout");
                }
                Role().ReportToMaster('L', 0);
            } else {
                RefuseLogin(*doc);
            }
        }
    }
    // In every case, also after Cancel.
    ClearAlarmStates();
    InitializeAllAlarms();
    if (doc && doc->m_pCurrentMap && doc->m_pCurrentUser && m_pMapFrame && m_pMapFrame->m_hWnd) {
        m_pMapFrame->ShowWindow(SW_SHOWMAXIMIZED);
        m_pMapFrame->Invalidate();
    }
    m_nVideoMode = DisplayMode::Map;
    UpdateTopBarButtons();
}

void CMor3App::OnLoginButton() {
    if (ConsoleModal().load() != 0) {
        return;
    }
    LoginBusy().store(1);
    if (m_bLoggedIn) {
        CMenu* menu = m_pMainFrame && m_pMainFrame->GetMenu()
                          ? m_pMainFrame->GetMenu()->FindPopup("Log")
                          : nullptr;
        if (menu) {
            menu->TrackPopupMenu(TPM_CENTERALIGN | TPM_RIGHTBUTTON,
                                 m_pMainFrame->m_ptOrigin.x + kLogMenuRight,
                                 m_pMainFrame->m_ptOrigin.y + kLogMenuDown, m_pMainFrame);
        }
        LoginBusy().store(0);
        return;
    }
    CWnd* video =
        m_pMainFrame && m_pMainFrame->m_wndVideo.m_hWnd ? &m_pMainFrame->m_wndVideo : nullptr;
    if (video) {
        video->EnableWindow(FALSE);
    }
    CLocatorDoc* doc = GetLocatorDoc();
    CLoginDlg login(*this, m_pMainFrame);
    if (doc && login.DoModal() == IDOK && login.m_pUser) {
        BeginSession(*doc, login.m_strName, login.m_pUser);
        if (m_nClockSyncOff == 0) {
            SetAppFlags(AppFlag::SyncClock);
        }
        // Whoever logs in starts outside programming mode.
        m_bProgramMode = 0;
        ApplyModeToBars(m_nVideoMode, 0);
        ForgetSelection(*doc);
        doc->m_pCurrentMap = nullptr;
        doc->m_ptPlace = CPoint();
        if (OpenUserDataFiles(*doc)) {
            SetCurrentMap(nullptr);
            doc->UpdateAllViews(nullptr);
            if (m_pTopBar && m_pTopBar->m_hWnd) {
                m_pTopBar->SetDlgItemText(CTopBar::IDC_LOGIN, "Logout");
            }
            RefreshMonitoredBits();
            m_bLoggedIn = 1;
            // After a refused login the title window still covers the map.
            if (m_pMainFrame && m_pMainFrame->m_wndSplash.m_hWnd) {
                m_pMainFrame->m_wndSplash.Show(SW_HIDE);
            }
            if (doc->m_pCurrentMap && m_pMapFrame && m_pMapFrame->m_hWnd) {
                m_pMapFrame->ShowWindow(SW_SHOWMAXIMIZED);
            }
            Role().ReportToMaster('L', 0);
        } else {
            RefuseLogin(*doc);
        }
    }
    if (video) {
        video->EnableWindow(TRUE);
    }
    UpdateTopBarButtons();
    LoginBusy().store(0);
}

void CMor3App::LogOut() {
    if (!m_bLoggedIn) {
        return;
    }
    // Only a user is logged out on the record: a "Log Out" of nobody would throw away the
    // events collected for the next user.
    if (UserLoggedIn()) {
        AddActivity("Log Out\t", 0);
    }
    m_tLogin = 0;
    Role().ReportToMaster('l', 0);
    CLocatorDoc* doc = GetLocatorDoc();
    // The report is the user's: it goes with him.
    if (doc && doc->m_nReportState > 0) {
        doc->ShowReportWindow();
    }
    if (m_bMonitorPlanMode) {
        m_bMonitorPlanMode = 0;
        if (doc && doc->m_pCurrentMap) {
            doc->m_pCurrentList = &doc->m_pCurrentMap->m_SiteList;
        }
    }
    m_bProgramMode = 0;
    if (m_pTopBar && m_pTopBar->m_hWnd) {
        m_pTopBar->SetDlgItemText(CTopBar::IDC_LOGIN, "Login");
    }
    ApplyModeToBars(m_nVideoMode, 0);
    m_bLoggedIn = 0;
    // Nothing acts with the last user's rights after his logout: every check of a right
    // finds no user until the next login.
    if (doc) {
        EndSession(*doc);
    }
    if (m_pMainFrame && m_pMainFrame->m_wndVideo.m_hWnd) {
        m_pMainFrame->m_wndVideo.ShowWindow(SW_HIDE);
    }
    m_nVideoMode = DisplayMode::Map;
    if (doc) {
        doc->UpdateAllViews(nullptr);
    }
}

void CMor3App::OnLogOut() {
    LogOut();
}

void CMor3App::OnCloseStation() {
    // The next user logs in while the state stays logged in.
    if (UserLoggedIn()) {
        AddActivity("Log Out\t", 0);
    }
    m_tLogin = 0;
    m_bStationClosed = 1;
    Role().ReportToMaster('C', 0);
    // The closed station keeps no rights while the next user types his name.
    if (CLocatorDoc* doc = GetLocatorDoc()) {
        EndSession(*doc);
    }
    LogIn();
}

// ---- alarm states and the current map ----

void CMor3App::ClearAlarmStates() {
    using mor::devices::AlarmState::Shunted;
    const std::shared_ptr<const mor::devices::SerialSiteSnapshot> sites = SiteSnapshot();
    for (int point = 0; point < m_nAlarms && point < mor::devices::AlarmStateTable::Size; ++point) {
        const uint32_t before = m_AlarmStates.Get(point).value_or(0);
        m_AlarmStates.Store(point, 0);
        if ((before & Shunted) == 0) {
            continue;
        }
        // A shunt ends with the login that cleared it: on the record, as an arm would be.
        std::string text = mor::Format("ALARM %u Armed\t", unsigned(point));
        if (const mor::devices::AlarmSiteData* alarm = sites->FindAlarmSite(point)) {
            text += alarm->description;
        } else if (const mor::devices::AuxSiteData* access = sites->FindAccessPoint(point)) {
            text = mor::Format("Access %u Armed\t", unsigned(point)) + access->description;
        }
        AddActivity(text, 0);
    }
    // The count follows the words.
    int shunted = 0;
    for (int point = 0; point < mor::devices::AlarmStateTable::Size; ++point) {
        if (m_AlarmStates.Get(point).value_or(0) & Shunted) {
            ++shunted;
        }
    }
    NoOfShuntedAlarms().store(shunted);
}

mor::devices::AlarmInitContext CMor3App::AlarmContext() const {
    mor::devices::AlarmInitContext context;
    context.alarms = m_nAlarms;
    context.cameras = m_nCameras;
    context.reportStatusClashes = Settings().Get(Profile::StatusAlarm) != 0;
    const CLocatorDoc* doc = GetLocatorDoc();
    if (doc && doc->m_pCurrentUser) {
        for (const auto& [map, value] : doc->m_pCurrentUser->m_Maps) {
            context.userMaps.emplace(map);
        }
        context.programRights = doc->m_pCurrentUser->m_Rights.Contains(kProgramRight);
    }
    if (doc && doc->m_pCurrentMap) {
        context.currentMap = doc->m_pCurrentMap->m_String2;
    }
    return context;
}

void CMor3App::InitializeAllAlarms() {
    if (IsMasterBuild()) {
        CLogEntry("CMor3App::InitializeAllAlarms()");
    }
    CLocatorDoc* doc = nullptr;
    {
        // The count and the list go empty together, under the lock the serial thread takes
        // to add to both: an alarm it adds meanwhile is in both or in neither.
        mor::win::CSingleLock lock(AlarmLock());
        doc = GetLocatorDoc();
        CLocatorDoc::ResetNoOfActiveAlarms();
        if (doc) {
            doc->ClearActiveAlarms();
        }
    }
    const mor::devices::AlarmInitResult result = mor::devices::InitializeAllAlarms(
        m_AlarmStates, m_ModuleStates, mor::devices::TheSendQueue(), *SiteSnapshot(),
        AlarmContext());
    // The module table starts afresh: so does the top bar's list of modules down.
    if (m_pTopBar && m_pTopBar->m_hWnd) {
        m_pTopBar->ClearModuleReports();
    }
    if (doc) {
        CLocatorDoc::CollectionChange changed(*doc);
        for (const mor::devices::AuxModeChange& change : result.auxModeChanges) {
            if (auto* site = dynamic_cast<CAuxSite*>(
                    doc->m_AuxSites.Get(static_cast<uint16_t>(change.site)))) {
                site->m_Words[1] = change.modeWord;
            }
        }
    }
    for (const std::string& message : result.messages) {
        AfxMessageBox(message);
    }
}

void CMor3App::RefreshMonitoredBits() {
    mor::devices::RefreshMonitoredBits(m_AlarmStates, *SiteSnapshot(), AlarmContext());
}

void CMor3App::SetCurrentMap(CPlan* map) {
    CLocatorDoc* doc = GetLocatorDoc();
    if (!doc) {
        return;
    }
    // The blink pauses a few cycles on a map brought up, so it first shows still.
    if (map) {
        BlinkPauseCount().store(Settings().Get(Profile::PauseBlink));
    }
    for (int point = 0; point < mor::devices::AlarmStateTable::Size; ++point) {
        m_AlarmStates.ClearBits(point, mor::devices::AlarmState::OnCurrentMap);
    }
    doc->SetCurrentMap(map);
    if (!map && doc->m_pCurrentMap) {
        m_strSelectedMap = doc->m_pCurrentMap->m_String2;
    }
    for (uint16_t alarm : doc->CurrentMapAlarms()) {
        m_AlarmStates.SetBits(alarm, mor::devices::AlarmState::OnCurrentMap);
    }
}
