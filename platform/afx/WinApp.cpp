#include "platform/afx/WinApp.h"

#include "platform/afx/BoxTurn.h"
#include "platform/afx/CloseOnSignals.h"
#include "platform/afx/CommandLineInfo.h"
#include "platform/afx/ControlBar.h"
#include "platform/afx/DocTemplate.h"
#include "platform/afx/Document.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/Resources.h"
#include "platform/afx/Wnd.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/base/Check.h"
#include "platform/win/OwnerOnlyFiles.h"
#include "platform/win/RegistryStore.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <filesystem>

namespace {

CWinApp* g_app = nullptr;
// Depth of AfxPumpPendingMessages calls now running.
int g_pumpDepth = 0;

} // namespace

struct CWinApp::RunState {
    QObject context;
    QEventLoop* loop = nullptr;
    // Modal runs, innermost last.
    std::vector<mor::afx::ModalRun*> modals;

    // The innermost run of a dialog, or null.
    CWnd* ModalDialog() const {
        for (auto it = modals.rbegin(); it != modals.rend(); ++it) {
            if ((*it)->Window()) {
                return (*it)->Window();
            }
        }
        return nullptr;
    }

    // The window the innermost run tells of its idle time (see ModalRun), or null.
    CWnd* ModalIdleOwner(CWnd* mainWnd) const {
        const mor::afx::ModalRun& run = *modals.back();
        if (CWnd* given = run.IdleOwner()) {
            return given;
        }
        CWnd* dialog = run.Window();
        CWnd* owner = dialog ? dialog->GetParent() : ModalDialog();
        return owner ? owner : mainWnd;
    }
};

CWinApp::CWinApp(const char* appName) : m_run(std::make_unique<RunState>()) {
    m_pszAppName = appName ? appName : "";
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) {
        g_app = nullptr;
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const {
    for (size_t i = 0; i < m_arguments.size(); ++i) {
        const std::string& argument = m_arguments[i];
        const bool flag = argument.size() > 1 && argument[0] == '-';
        info.ParseParam(flag ? argument.c_str() + 1 : argument.c_str(), flag ? TRUE : FALSE,
                        i + 1 == m_arguments.size() ? TRUE : FALSE);
    }
}

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}

void AfxPostQuitMessage(int nExitCode) {
    if (g_app) {
        g_app->PostQuit(nExitCode);
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return m_quitCode;
}

void CWinApp::PostQuit(int code) {
    m_quitPosted = true;
    m_quitCode = code;
    CancelModalRuns();
    if (m_run->loop) {
        m_run->loop->exit(code);
    }
}

void CWinApp::CloseMainWindow() {
    m_closePending = true;
    CancelModalRuns();
    ScheduleClose();
}

void CWinApp::CancelMenuRuns(const CWnd* owner) {
    const std::vector<mor::afx::ModalRun*> modals = m_run->modals;
    for (mor::afx::ModalRun* modal : modals) {
        if (modal->IdleReason() == MSGF_MENU && modal->IdleOwner() == owner) {
            modal->Cancel();
        }
    }
}

void CWinApp::CancelModalRuns() {
    // Each run only asks its loop to end: none leaves the list while this walks it.
    const std::vector<mor::afx::ModalRun*> modals = m_run->modals;
    for (mor::afx::ModalRun* modal : modals) {
        modal->Cancel();
    }
}

void CWinApp::ScheduleClose() {
    if (!m_closePending || m_closeScheduled) {
        return;
    }
    m_closeScheduled = true;
    QMetaObject::invokeMethod(
        &m_run->context,
        [this] {
            m_closeScheduled = false;
            DeliverClose();
        },
        Qt::QueuedConnection);
}

void CWinApp::DeliverClose() {
    // Only from the event loop itself: the end of a modal run, of a handler's pump or the
    // start of the loop schedules it again.
    if (!m_closePending || !m_run->loop || !m_run->modals.empty() || g_pumpDepth > 0) {
        return;
    }
    m_closePending = false;
    if (m_pMainWnd && m_pMainWnd->m_hWnd) {
        m_pMainWnd->SendMessage(WM_CLOSE);
    } else {
        PostQuit(0);
    }
}

int CWinApp::Run() {
    mor::afx::EnsureHooks();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QEventLoop loop;
    m_run->loop = &loop;
    QMetaObject::Connection idle;
    if (dispatcher) {
        idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                &m_run->context, [this] {
                                    // What the last event changed in the settings is saved
                                    // before the program waits: one save for an action.
                                    mor::win::RegistryStore::FlushInstance();
                                    ScheduleIdle();
                                });
    }
    NoteActivity();
    // A close asked for during start-up comes now.
    ScheduleClose();
    if (!m_quitPosted) {
        loop.exec();
    }
    QObject::disconnect(idle);
    m_run->loop = nullptr;
    return ExitInstance();
}

void CWinApp::ScheduleIdle() {
    if (m_idleScheduled) {
        return;
    }
    if (m_run->modals.empty() ? m_idleDone : m_modalIdleSent) {
        return;
    }
    m_idleScheduled = true;
    // Run the step as an ordinary event, so a box opened by OnIdle runs its own loop safely;
    // inside that loop the step only tells the box's owner (ModalIdleStep).
    QMetaObject::invokeMethod(
        &m_run->context,
        [this] {
            m_idleScheduled = false;
            // Not inside a handler's pump: the loop schedules the step again when it waits.
            if (g_pumpDepth == 0) {
                IdleStep();
            }
        },
        Qt::QueuedConnection);
}

void CWinApp::IdleStep() {
    if (!m_run->modals.empty()) {
        ModalIdleStep();
        return;
    }
    if (!m_run->loop || m_idleDone || m_quitPosted) {
        return;
    }
    LONG count = m_idleCount++;
    if (!OnIdle(count)) {
        m_idleDone = true;
    }
}

void CWinApp::ModalIdleStep() {
    // The application's idle pass runs from the main loop only: one that opened this run
    // (a box, a dialog, a menu) would otherwise open it again inside it, and pile them up.
    if (m_modalIdleSent) {
        return;
    }
    m_modalIdleSent = true;
    const mor::afx::ModalRun& run = *m_run->modals.back();
    CWnd* owner = m_run->ModalIdleOwner(m_pMainWnd);
    if (owner && owner->m_hWnd) {
        CWnd* dialog = run.Window();
        owner->SendMessage(WM_ENTERIDLE, run.IdleReason(),
                           reinterpret_cast<LPARAM>(dialog ? dialog->m_hWnd : nullptr));
    }
    // The main window's status bar keeps its panes (the clock) current behind the run.
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd); frame && frame->m_hWnd) {
        if (CControlBar* bar = frame->GetControlBar(AFX_IDW_STATUS_BAR)) {
            bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        }
    }
}

void AfxPumpPendingMessages() {
    QCoreApplication* qtApp = QCoreApplication::instance();
    if (!qtApp) {
        return;
    }
    MOR_CHECK(QThread::currentThread() == qtApp->thread(), return );
    ++g_pumpDepth;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --g_pumpDepth;
    if (CWinApp* app = AfxGetApp(); app && g_pumpDepth == 0) {
        app->ScheduleClose();
    }
}

void CWinApp::NoteActivity() {
    m_idleCount = 0;
    m_idleDone = false;
    m_modalIdleSent = false;
}

BOOL CWinApp::OnIdle(LONG lCount) {
    if (lCount <= 0 && m_pMainWnd && m_pMainWnd->m_hWnd) {
        // The bars show the current command state (enabled, checked, pane texts).
        m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    }
    return lCount < 1 ? TRUE : FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
    QPointer<QWidget> widget = mor::afx::WidgetFromHandle(pMsg->hwnd);
    for (CWnd* wnd = CWnd::FromHandle(pMsg->hwnd); wnd; wnd = wnd->GetParent()) {
        if (wnd->PreTranslateMessage(pMsg)) {
            return TRUE;
        }
        if (wnd == m_pMainWnd) {
            break;
        }
    }
    return FALSE;
}

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CWinApp::AddDocTemplateImpl(std::unique_ptr<CDocTemplate> docTemplate) {
    m_templates.push_back(std::move(docTemplate));
}

CDocument* CWinApp::OpenDocumentFile(const std::string& path) {
    if (m_templates.empty()) {
        return nullptr;
    }
    return m_templates.front()->OpenDocumentFile(path.empty() ? nullptr : path.c_str(), TRUE);
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
    for (auto& t : m_templates) {
        t->CloseAllDocuments(bEndSession);
    }
}

BOOL CWinApp::SaveAllModified() {
    for (auto& t : m_templates) {
        if (!t->SaveAllModified()) {
            return FALSE;
        }
    }
    return TRUE;
}

void CWinApp::DoWaitCursor(int nCode) {
    const bool gui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (nCode > 0) {
        if (m_waitCount++ == 0 && gui) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    } else if (nCode < 0) {
        if (m_waitCount > 0 && --m_waitCount == 0 && gui) {
            QApplication::restoreOverrideCursor();
        }
    } else if (m_waitCount > 0 && gui) {
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    }
}

// Profile settings.

void CWinApp::SetRegistryKey(const std::string& key) {
    m_pszRegistryKey = key;
    if (m_pszProfileName.empty()) {
        m_pszProfileName = m_pszAppName;
    }
}

void CWinApp::LoadStdProfileSettings(UINT) {
    // No most-recently-used list is kept; nothing else is loaded.
}

// The profile lives below the registry key under the application's profile name, as the
// framework keeps it; the console's settings module reads the same place.
std::string CWinApp::ProfileKey() const {
    if (m_pszRegistryKey.empty()) {
        return m_pszAppName;
    }
    return m_pszRegistryKey + "\\" + m_pszProfileName;
}

int CWinApp::GetProfileInt(const std::string& section, const std::string& entry, int nDefault) {
    return mor::win::RegistryStore::Instance().GetInt(ProfileKey(), section, entry, nDefault);
}

std::string CWinApp::GetProfileString(const std::string& section, const std::string& entry,
                                      const std::string& defaultValue) {
    return mor::win::RegistryStore::Instance().GetString(ProfileKey(), section, entry,
                                                         defaultValue);
}

BOOL CWinApp::WriteProfileInt(const std::string& section, const std::string& entry, int nValue) {
    return mor::win::RegistryStore::Instance().WriteInt(ProfileKey(), section, entry, nValue).ok()
               ? TRUE
               : FALSE;
}

BOOL CWinApp::WriteProfileString(const std::string& section, const std::string& entry,
                                 const std::string& value) {
    return mor::win::RegistryStore::Instance().WriteString(ProfileKey(), section, entry, value).ok()
               ? TRUE
               : FALSE;
}

HICON CWinApp::LoadIcon(UINT nID) const {
    return mor::afx::FindImage(mor::afx::ResourceKind::Icon, nID);
}

HCURSOR CWinApp::LoadCursor(UINT nID) const {
    return mor::afx::FindImage(mor::afx::ResourceKind::Cursor, nID);
}

HCURSOR CWinApp::LoadStandardCursor(UINT nIDC) const {
    return mor::afx::StandardCursor(nIDC);
}

namespace mor::afx {

ModalRun::ModalRun(CWnd* modal, std::function<void()> cancel, UINT idleReason, CWnd* idleOwner)
    : m_app(AfxGetApp()), m_modal(modal), m_idleReason(idleReason),
      m_idleOwner(idleOwner ? idleOwner->m_hWnd : nullptr), m_cancel(std::move(cancel)) {
    // A box or a menu may wait for a person as long as they like (the login at start-up):
    // the settings changed so far are saved first.
    mor::win::RegistryStore::FlushInstance();
    if (m_app) {
        m_app->Loop().modals.push_back(this);
        m_app->NoteActivity();
    }
}

ModalRun::~ModalRun() {
    if (m_app && m_app == AfxGetApp()) {
        std::erase(m_app->Loop().modals, this);
        m_app->NoteActivity();
        m_app->ScheduleClose();
    }
    NoteTurnMayHaveCome();
}

CWnd* ModalRun::IdleOwner() const {
    // By its handle: the owner may go while the run is up.
    return m_idleOwner ? CWnd::FromHandle(m_idleOwner) : nullptr;
}

bool ModalRun::MayStart() {
    CWinApp* app = AfxGetApp();
    return !app || (!app->QuitPosted() && !app->ClosePending());
}

bool ModalRun::MenuOpen() {
    CWinApp* app = AfxGetApp();
    return app && std::ranges::any_of(app->Loop().modals, [](const ModalRun* run) {
               return run->IdleReason() == MSGF_MENU;
           });
}

void ModalRun::Cancel() {
    if (m_cancelled || !m_cancel) {
        return;
    }
    m_cancelled = true;
    // Ending the run may end its owner, and this run with it.
    const std::function<void()> cancel = std::move(m_cancel);
    cancel();
}

int RunModalEventLoop(CWnd* modal) {
    if (!ModalRun::MayStart()) {
        return IDCANCEL;
    }
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    std::shared_ptr<bool> alive = modal->Impl().m_alive;
    modal->Impl().m_modalLoop = &loop;
    int result = IDCANCEL;
    {
        ModalRun run(modal, [guard] {
            if (guard) {
                guard->exit(IDCANCEL);
            }
        });
        result = loop.exec(QEventLoop::DialogExec);
    }
    if (*alive) {
        modal->Impl().m_modalLoop = nullptr;
    }
    return result;
}

void EndModalEventLoop(CWnd* modal, int result) {
    if (QEventLoop* loop = static_cast<QEventLoop*>(modal->Impl().m_modalLoop)) {
        modal->Impl().m_modalLoop = nullptr;
        loop->exit(result);
    }
}

} // namespace mor::afx

namespace {

QtMessageHandler s_toolkitMessages = nullptr;

// The toolkit's notes that its platform cannot stack or size windows (the offscreen one) tell
// the user nothing; everything else it says goes where it went.
void PassToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support "))) {
        return;
    }
    if (s_toolkitMessages) {
        s_toolkitMessages(type, context, text);
    }
}

} // namespace

int AfxWinMain(int argc, char** argv) {
    static int s_argc = 0;
    s_argc = argc;
    s_toolkitMessages = qInstallMessageHandler(PassToolkitMessage);
    // The toolkit wants a runtime folder and warns at every start without one. One that
    // cannot be set is left to the toolkit, whose warning then tells the truth.
    static_cast<void>(mor::win::SetRuntimeFolderWhereUnset());
    QApplication qtApp(s_argc, argv);
    const mor::afx::CloseOnSignals closeOnSignals;
    CWinApp* app = AfxGetApp();
    if (!app) {
        return 1;
    }
    // The toolkit has taken its own options out of argv by now.
    app->m_arguments.clear();
    for (int i = 1; i < s_argc && argv[i]; ++i) {
        app->m_arguments.emplace_back(argv[i]);
    }
    if (argc > 0 && argv[0]) {
        app->m_pszExeName = std::filesystem::path(argv[0]).stem().string();
        if (app->m_pszAppName.empty()) {
            app->m_pszAppName = app->m_pszExeName;
        }
    }
    // The settings that start-up, each action and the end change are saved once for each.
    const mor::win::RegistryStore::SaveBatch settingsSaves;
    int code = 0;
    const BOOL started = app->InitInstance();
    mor::win::RegistryStore::FlushInstance();
    if (!started) {
        if (app->m_pMainWnd) {
            app->m_pMainWnd->DestroyWindow();
        }
        code = app->ExitInstance();
        // The program did not start: whoever ran it learns so.
        if (code == 0) {
            code = 1;
        }
    } else {
        code = app->Run();
    }
    // Windows go before the Qt application does.
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) {
        app->m_pMainWnd->DestroyWindow();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
