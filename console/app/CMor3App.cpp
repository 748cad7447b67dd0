// Construction of the application object, and the host side of the serial link: what the link
// asks of the application from its own threads.

#include "console/app/CMor3App.h"

#include "console/capture/KorStillCap.h"
#include "console/devices/CPresetPanel.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SendQueue.h"
#include "console/dialogs/schedules/CTimeScheduleRunner.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/services/CLogEntry.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "platform/afx/CmdUI.h"
#include "platform/base/Check.h"
#include "platform/win/Clock.h"
#include "platform/win/WaveSoundPlayer.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <map>
#include <thread>

using mor::devices::SerialSiteSnapshot;

namespace {

std::thread::id& GuiThread() {
    static std::thread::id id;
    return id;
}

void AddAlarmSites(const CMapWordToOb& sites, std::map<int, mor::devices::AlarmSiteData>& into) {
    for (const auto& [number, object] : sites) {
        if (const auto* site = dynamic_cast<const CAlarmSite*>(object)) {
            into[number] = mor::devices::AlarmSiteData::From(*site);
        }
    }
}

} // namespace

CMor3App* GetMor3App() {
    return dynamic_cast<CMor3App*>(AfxGetApp());
}

CMor3App::CMor3App(std::unique_ptr<RoleVariant> role, std::unique_ptr<CaptureVariant> capture)
    : CWinApp(kAppName), m_nFlags(AppFlagWord()), m_pRole(std::move(role)),
      m_pCapture(std::move(capture)) {
    MOR_CHECK(m_pRole && m_pCapture, return );
    GuiThread() = std::this_thread::get_id();
    // The send queue and its lock exist before any thread can queue a command.
    static_cast<void>(mor::devices::TheSendQueue());
    m_pAlarmStates = &m_AlarmStates;
    m_nOpenOnLogin = 0;
    m_pSerialLink = std::make_unique<mor::devices::CSerialLink>(
        *this, m_AlarmStates, m_ModuleStates, mor::devices::TheSendQueue());
    UseDownloadWaits({});
    m_pSoundPlayer = std::make_unique<mor::win::WaveSoundPlayer>(
        [](std::string_view name) -> std::optional<std::filesystem::path> {
            const std::optional<std::string> file = SystemSoundFile(ConsoleSettings(), name);
            if (!file) {
                return std::nullopt;
            }
            mor::Result<std::filesystem::path> path = mor::win::ToNativePath(*file);
            return path ? std::optional(path.value()) : std::nullopt;
        },
        [] { return mor::win::OpenAlsaOutput("default"); },
        // Once per sound that cannot be played, into the log.
        [](std::string_view text) { CLogEntry{text}; });
    // Clearing the document empties its active alarms only while somebody is logged in.
    SetLoggedInQuery([this] { return m_bLoggedIn != 0; });
    MapCommand(kLogOutCommand, &CMor3App::OnLogOut);
    MapCommand(kCloseStationCommand, &CMor3App::OnCloseStation);
    MapCommand(kAboutCommand, &CMor3App::OnAppAbout);
    MapCommand(kTestMapSizesCommand, &CMor3App::OnTestMapSizes);
    MapVideoCommands();
    MapReportCommands();
    MapCommand(kNetworkCommand, &CMor3App::OnNetworkCommand);
    MapUpdateUI(kNetworkCommand, &CMor3App::OnUpdateNetworkCommand);
}

CMor3App::~CMor3App() {
    // The serial thread must not outlive the tables and the host it uses.
    m_pSerialLink.reset();
    SetLoggedInQuery({});
}

ConsoleSettings CMor3App::Settings() const {
    return ConsoleSettings();
}

// ---- the serial link's host ----

void CMor3App::PostToGui(unsigned message, uintptr_t wParam, intptr_t lParam) {
    HWND target = m_hMainFrameWnd.load();
    if (target) {
        ::PostMessage(target, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
    }
}

void CMor3App::PostBatchToGui(std::span<const mor::devices::GuiNotice> notices) {
    HWND target = m_hMainFrameWnd.load();
    if (!target || notices.empty()) {
        // As with a single post: without a main frame nobody is told.
        return;
    }
    bool post = false;
    {
        std::lock_guard guard(m_noticeLock);
        m_linkNotices.insert(m_linkNotices.end(), notices.begin(), notices.end());
        post = !m_bNoticesPosted;
        m_bNoticesPosted = true;
    }
    // A wake-up of the GUI thread only when none is on its way.
    if (post && !::PostMessage(target, AppMessage::LinkNoticesWaiting, 0, 0)) {
        std::lock_guard guard(m_noticeLock);
        m_bNoticesPosted = false;
    }
}

void CMor3App::OnReportRaised(char letter, int number) {
    Role().OnReportRaised(letter, number);
}

std::string CMor3App::TestReplyCommand() const {
    return Role().SerialTestReply();
}

void CMor3App::OnNetworkCommand() {
    Role().OnNetworkCommand(*this);
}

void CMor3App::OnUpdateNetworkCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(Role().HasNetworkCommand() ? TRUE : FALSE);
}

void CMor3App::PostGuiTask(std::function<void()> task) {
    bool post = false;
    {
        std::lock_guard guard(m_taskLock);
        m_guiTasks.push_back(std::move(task));
        post = !m_bTasksPosted;
        m_bTasksPosted = true;
    }
    HWND target = m_hMainFrameWnd.load();
    if (post && !(target && ::PostMessage(target, AppMessage::GuiTasksWaiting, 0, 0))) {
        // Without a main frame the tasks wait for the next post that gets through.
        std::lock_guard guard(m_taskLock);
        m_bTasksPosted = false;
    }
}

void CMor3App::RunGuiTasks() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard guard(m_taskLock);
            if (m_guiTasks.empty()) {
                m_bTasksPosted = false;
                return;
            }
            task = std::move(m_guiTasks.front());
            m_guiTasks.pop_front();
        }
        task();
    }
}

std::optional<mor::devices::GuiNotice> CMor3App::TakeLinkNotice() {
    std::lock_guard guard(m_noticeLock);
    if (m_linkNotices.empty()) {
        // Notices kept from here on need a post of their own.
        m_bNoticesPosted = false;
        return std::nullopt;
    }
    const mor::devices::GuiNotice notice = m_linkNotices.front();
    m_linkNotices.pop_front();
    return notice;
}

int CMor3App::PortChoice() const {
    return m_nComPort;
}

std::optional<int> CMor3App::BaudChoice() const {
    if (!m_bInitialSetupFound) {
        return std::nullopt;
    }
    return m_nBaudChoice;
}

mor::win::SerialPortLookup CMor3App::PortLookup() const {
    // Section "SerialPorts": a COM name to the device that stands for it on this machine.
    // The device is a native path, held as one from the store to the port's opening.
    return [](std::string_view portName) -> std::optional<std::filesystem::path> {
        const std::string entry(portName);
        std::filesystem::path path =
            ConsoleSettings().GetNativePath(TextSetting{"SerialPorts", entry.c_str(), ""});
        if (path.empty()) {
            return std::nullopt;
        }
        return path;
    };
}

mor::devices::SerialLinkSettings CMor3App::LinkSettings() const {
    const ConsoleSettings settings;
    mor::devices::SerialLinkSettings link;
    link.macroDelay = settings.Get(Profile::MacroDelay);
    link.idleSleepMs = settings.Get(Profile::SerialIdleSleepMs);
    link.dateDelayMs = settings.Get(Profile::DateDelayMs);
    link.masterBuild = m_pRole && m_pRole->Role() == ConsoleRole::Master;
    return link;
}

bool CMor3App::AddActiveAlarm(int point) {
    // Under the alarm lock: the document is let go under it at exit, so the serial thread
    // never reaches a document being deleted.
    mor::win::CSingleLock lock(AlarmLock());
    CLocatorDoc* doc = GetLocatorDoc();
    if (!doc || point < 0 || point >= mor::devices::AlarmStateTable::Size) {
        return false;
    }
    return doc->AddActiveAlarm(static_cast<uint16_t>(point)) == 1;
}

void CMor3App::RemoveActiveAlarm(int point) {
    mor::win::CSingleLock lock(AlarmLock());
    CLocatorDoc* doc = GetLocatorDoc();
    if (!doc || point < 0 || point >= mor::devices::AlarmStateTable::Size) {
        return;
    }
    doc->RemoveActiveAlarm(static_cast<uint16_t>(point));
}

int CMor3App::ActiveAlarmCount() const {
    return CLocatorDoc::NoOfActiveAlarms();
}

std::vector<uint16_t> CMor3App::ActiveAlarms() const {
    mor::win::CSingleLock lock(AlarmLock());
    const CLocatorDoc* doc = GetLocatorDoc();
    return doc ? doc->ActiveAlarms() : std::vector<uint16_t>();
}

std::shared_ptr<const SerialSiteSnapshot> CMor3App::SiteSnapshot() const {
    return m_SiteSnapshot.Current();
}

bool CMor3App::InProgrammingMode() const {
    return m_bProgramMode.load() != 0;
}

bool CMor3App::IsMasterBuild() const {
    return m_pRole && m_pRole->Role() == ConsoleRole::Master;
}

bool CMor3App::ModuleDown() const {
    // The top bar lives as long as the main frame, and the view's thread ends with the view,
    // before the main frame goes.
    const CTopBar* bar = m_pTopBar.get();
    return bar && bar->m_bModuleDown.load() != 0;
}

bool CMor3App::TakeRepaintRequest() {
    return (ClearAppFlags(AppFlag::RepaintView) & AppFlag::RepaintView) != 0;
}

bool CMor3App::HasActiveView() const {
    return m_bViewActive.load();
}

void CMor3App::PublishSiteSnapshot() {
    CLocatorDoc* doc = GetLocatorDoc();
    auto snapshot = std::make_shared<SerialSiteSnapshot>();
    if (doc) {
        AddAlarmSites(doc->m_AlarmSites, snapshot->alarmSites);
        AddAlarmSites(doc->m_OffMapAlarms, snapshot->offMapAlarms);
        for (const auto& [point, site] : doc->m_AlarmToAuxSite) {
            if (site) {
                snapshot->accessPoints[point] = mor::devices::AuxSiteData::From(*site);
            }
        }
        for (const auto& [number, object] : doc->m_AuxSites) {
            if (const auto* site = dynamic_cast<const CAuxSite*>(object)) {
                snapshot->auxSites[number] = mor::devices::AuxSiteData::From(*site);
            }
        }
        for (int i = 0; i < doc->m_Macros.GetSize(); ++i) {
            snapshot->macros.push_back(doc->m_Macros.GetAt(i));
        }
    }
    m_SiteSnapshot.Publish(std::move(snapshot));
}

void CMor3App::NoteMainFrame(HWND frame) {
    m_hMainFrameWnd.store(frame);
}

void CMor3App::ForgetMainFrame(const CMainFrame* frame) {
    if (m_pMainFrame == frame) {
        m_pMainFrame = nullptr;
    }
}

KorStillCap& CMor3App::InstallCaptureObject(std::unique_ptr<KorStillCap> capture) {
    m_pCaptureObject = std::move(capture);
    return *m_pCaptureObject;
}

void CMor3App::DropCaptureObject() {
    m_pCaptureObject.reset();
}

void CMor3App::NoteViewActive(bool active) {
    m_bViewActive.store(active);
}

void CMor3App::ReleaseDocumentFromThreads() {
    // Other threads find the document only under the alarm lock, through GetLocatorDoc.
    mor::win::CSingleLock lock(AlarmLock());
    SetLocatorDoc(nullptr);
}

// ---- events recorded from other threads ----

void CMor3App::QueueEventForGui(const std::string& text) {
    // Stamped now: the GUI thread may get to it much later.
    WaitingEvent event{mor::win::CurrentClock().LocalTime(), text};
    {
        std::lock_guard guard(m_eventLock);
        m_waitingEvents.push_back(std::move(event));
    }
    PostToGui(AppMessage::EventsWaiting, 0, 0);
}

bool CMor3App::OnGuiThread() {
    return std::this_thread::get_id() == GuiThread();
}

void CMor3App::RecordWaitingEvents() {
    // One at a time: recording one may show a box whose loop records the next ones, and the
    // lines still go in the order they came.
    for (;;) {
        WaitingEvent event;
        {
            std::lock_guard guard(m_eventLock);
            if (m_waitingEvents.empty()) {
                return;
            }
            event = std::move(m_waitingEvents.front());
            m_waitingEvents.pop_front();
        }
        RecordEvent(event.text, event.when);
    }
}
