// The login at start-up and the records of events and activities, in the form start-up needs:
// the name and password check, the choice of the start map, the alarm initialisation, and
// the event list with the log. The user's own activity log file comes with the login
// operations of the top bar.

#include "console/app/CMor3App.h"

#include "console/app/CLogEntry.h"
#include "console/app/ConsoleSettings.h"
#include "console/devices/AlarmInitialization.h"
#include "console/devices/SendQueue.h"
#include "console/dialogs/login/CNamePasswordDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/site/CAuxSite.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/MDIChildWnd.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"
#include "platform/win/Clock.h"
#include "platform/win/FileIo.h"
#include "platform/win/WinPath.h"

#include <chrono>

namespace {

// The event list keeps the newest lines.
constexpr size_t kEventListLines = 1000;
constexpr const char* kMonitorMapName = "monitormap";
constexpr const char* kProgramRight = "Program Button";

std::string EventStamp(const std::tm& local) {
    return mor::FormatTime("%m/%d/%y  %H:%M:%S   \t", local);
}

std::tm LocalTimeOf(std::time_t when) {
    if (when == 0) {
        return mor::win::CurrentClock().LocalTime();
    }
    std::tm local{};
    if (const std::tm* converted = std::localtime(&when)) {
        local = *converted;
    }
    return local;
}

std::time_t Now() {
    return std::chrono::system_clock::to_time_t(mor::win::CurrentClock().Now());
}

void AddToEventList(CLocatorDoc& doc, const std::string& line) {
    while (doc.m_EventList.size() > kEventListLines) {
        doc.m_EventList.pop_front();
    }
    doc.m_EventList.push_back(line);
}

void AppendToActivityLog(const CLocatorDoc& doc, const std::string& line) {
    if (doc.m_strActivityLogPath.empty()) {
        return;
    }
    mor::Result<std::filesystem::path> path = mor::win::ToNativePath(doc.m_strActivityLogPath);
    if (path) {
        // Errors of the activity log are not reported.
        static_cast<void>(mor::win::AppendToFile(path.value(), line + "\n"));
    }
}

// The start map of a login: the first map marked as one, else the first map that is neither
// the monitor screen nor a remote map.
void ChooseStartMap(CLocatorDoc& doc, CMor3App& app) {
    doc.m_pCurrentMap = nullptr;
    doc.m_pCurrentList = nullptr;
    CPlan* chosen = nullptr;
    for (const auto& [name, object] : doc.m_Plans) {
        auto* plan = dynamic_cast<CPlan*>(object);
        if (plan && plan->m_Word1 != 0) {
            chosen = plan;
            break;
        }
    }
    if (!chosen) {
        for (const auto& [name, object] : doc.m_Plans) {
            auto* plan = dynamic_cast<CPlan*>(object);
            if (!plan || plan->m_String2 == kMonitorMapName) {
                continue;
            }
            if ((plan->m_Word4 & 0xFF) == 2) {
                CLogEntry("Map marked as a remote map");
                continue;
            }
            chosen = plan;
            break;
        }
    }
    if (!chosen) {
        if (!doc.m_Plans.IsEmpty()) {
            CLogEntry("Current Map is NULL");
        }
        return;
    }
    doc.m_pCurrentMap = chosen;
    chosen->m_Word2 = 1;
    app.m_strSelectedMap = chosen->m_String2;
    doc.m_pCurrentList = &chosen->m_SiteList;
}

} // namespace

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
            doc->m_strUserName = login.m_strName;
            doc->m_pCurrentUser = login.m_pUser;
            AddActivity("Log In\t" + login.m_strName.substr(0, login.m_strName.find('\n')), 0);
            m_tLogin = Now();
            m_bStationClosed = 0;
            if (splash && splash->m_hWnd) {
                splash->Show(SW_HIDE);
            }
            m_bProgramMode = 0;
            doc->m_pLiveCamera = nullptr;
            doc->m_pCurrentAuxSite = nullptr;
            ChooseStartMap(*doc, *this);
            doc->UpdateAllViews(nullptr);
        }
    }
    // In every case, also after Cancel.
    for (int point = 0; point < m_nAlarms; ++point) {
        m_AlarmStates.Store(point, 0);
    }
    InitializeAllAlarms();
    if (doc && doc->m_pCurrentMap && m_pMapFrame && m_pMapFrame->m_hWnd) {
        m_pMapFrame->ShowWindow(SW_SHOWMAXIMIZED);
        m_pMapFrame->Invalidate();
    }
    m_nVideoMode = 0;
}

void CMor3App::InitializeAllAlarms() {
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
    mor::devices::AlarmInitContext context;
    context.alarms = m_nAlarms;
    context.cameras = m_nCameras;
    context.reportStatusClashes = Settings().Get(Profile::StatusAlarm) != 0;
    if (doc && doc->m_pCurrentUser) {
        for (const auto& [map, value] : doc->m_pCurrentUser->m_Maps) {
            context.userMaps.emplace(map);
        }
        context.programRights = doc->m_pCurrentUser->m_Rights.Contains(kProgramRight);
    }
    if (doc && doc->m_pCurrentMap) {
        context.currentMap = doc->m_pCurrentMap->m_String2;
    }
    const mor::devices::AlarmInitResult result = mor::devices::InitializeAllAlarms(
        m_AlarmStates, m_ModuleStates, mor::devices::TheSendQueue(), *SiteSnapshot(), context);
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

void CMor3App::AddEvent(const std::string& text) {
    if (!OnGuiThread()) {
        QueueEventForGui(text);
        return;
    }
    RecordEvent(text, LocalTimeOf(0));
}

void CMor3App::RecordEvent(const std::string& text, const std::tm& when) {
    const std::string line = EventStamp(when) + text;
    if (CLocatorDoc* doc = GetLocatorDoc()) {
        if (!m_bLoggedIn && text.find("Shunted") == std::string::npos &&
            text.find("Not Valid") == std::string::npos) {
            AddToEventList(*doc, line);
        }
        AppendToActivityLog(*doc, line);
    }
    if (TestAppFlags(AppFlag::LongLog)) {
        CLogEntry{text};
    }
}

void CMor3App::AddActivity(const std::string& text, std::time_t when) {
    const std::string line = EventStamp(LocalTimeOf(when)) + text;
    if (CLocatorDoc* doc = GetLocatorDoc()) {
        AddToEventList(*doc, line);
        std::string fileLine = line;
        if (fileLine.find('\n') != std::string::npos &&
            fileLine.find("Note") == std::string::npos &&
            fileLine.find("Memo") == std::string::npos) {
            fileLine.resize(fileLine.find('\n'));
        }
        AppendToActivityLog(*doc, fileLine);
    }
    if (TestAppFlags(AppFlag::LongLog)) {
        CLogEntry{text};
    }
}
