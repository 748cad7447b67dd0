#pragma once
// The application object: start-up (InitInstance), the event loop with its idle hook and
// pre-translation hook, shutdown (ExitInstance), document templates, the wait cursor, profile
// settings in the registry store, and resources. One exists at a time; AfxGetApp returns it.

#include "platform/afx/AfxTypes.h"
#include "platform/afx/CmdTarget.h"

#include <memory>
#include <string>
#include <vector>

class CCommandLineInfo;
class CDocTemplate;
class CDocument;
class CWnd;
struct MSG;

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    std::string m_pszAppName;
    std::string m_pszExeName;
    std::string m_pszRegistryKey;
    std::string m_pszProfileName;
    CWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    // The program's arguments after its name, as AfxWinMain received them (the toolkit's own
    // taken out).
    std::vector<std::string> m_arguments;

    // Hands each argument to `info`, in order.
    void ParseCommandLine(CCommandLineInfo& info) const;

    // Returns FALSE to end the program at once.
    virtual BOOL InitInstance();
    // The program's exit code.
    virtual int ExitInstance();
    // The event loop; returns ExitInstance's result once a quit is posted.
    virtual int Run();
    // Called while no message waits in the main loop, with 0, 1, 2 ... until it returns FALSE;
    // new input (mouse, keys, timers, posted messages) starts a new idle period at 0. Never
    // inside a modal run (dialog, message box, pop-up menu): there the run's owner gets
    // WM_ENTERIDLE once an idle period instead. The base updates the bars' command UI on 0 and
    // returns TRUE only for 0.
    virtual BOOL OnIdle(LONG lCount);
    // Sees mouse and key input before the window it is for; TRUE swallows it. The base lets the
    // window under it and its parents look at it first.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra,
                  AFX_CMDHANDLERINFO* pHandlerInfo = nullptr) override;

    // Document templates; the application owns them.
    template <class T>
    T* AddDocTemplate(std::unique_ptr<T> docTemplate) {
        T* raw = docTemplate.get();
        AddDocTemplateImpl(std::move(docTemplate));
        return raw;
    }
    const std::vector<std::unique_ptr<CDocTemplate>>& GetDocTemplates() const {
        return m_templates;
    }
    // Opens the file with the first template; null when it cannot be read.
    virtual CDocument* OpenDocumentFile(const std::string& path);
    void CloseAllDocuments(BOOL bEndSession);
    BOOL SaveAllModified();

    // Wait cursor: 1 begin, -1 end, 0 show again after something replaced it.
    virtual void DoWaitCursor(int nCode);
    int WaitCursorDepth() const { return m_waitCount; }

    // Profile settings: values under the registry key, by section and entry.
    void SetRegistryKey(const std::string& key);
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    int GetProfileInt(const std::string& section, const std::string& entry, int nDefault);
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue = "");
    BOOL WriteProfileInt(const std::string& section, const std::string& entry, int nValue);
    BOOL WriteProfileString(const std::string& section, const std::string& entry,
                            const std::string& value);

    // Resources of the program.
    HICON LoadIcon(UINT nID) const;
    HCURSOR LoadCursor(UINT nID) const;
    HCURSOR LoadStandardCursor(UINT nIDC) const;

    // Shell and look-and-feel switches of the original start-up; nothing to do here.
    void Enable3dControls() {}
    void EnableShellOpen() {}
    void RegisterShellFileTypes(BOOL = FALSE) {}

    // Closes the main window as a close from the window manager does (WM_CLOSE), so the
    // normal shutdown runs; without a main window the event loop ends. GUI thread only. The
    // close waits until the event loop runs and no modal run (dialog, message box, pop-up menu)
    // is open: those end with Cancel first, and new ones answer Cancel without showing, so no
    // handler has the window closed under it. A window that refuses the close stays.
    void CloseMainWindow();
    bool ClosePending() const { return m_closePending; }

    // Framework side: new input arrived (starts a new idle period); quitting; a waiting close
    // may go now; the loop state.
    void NoteActivity();
    void PostQuit(int code);
    bool QuitPosted() const { return m_quitPosted; }
    void ScheduleClose();
    // Closes the menus `owner` is tracking (WM_CANCELMODE): their runs end as with Escape.
    void CancelMenuRuns(const CWnd* owner);
    struct RunState;
    RunState& Loop() { return *m_run; }

private:
    void AddDocTemplateImpl(std::unique_ptr<CDocTemplate> docTemplate);
    void ScheduleIdle();
    void IdleStep();
    void ModalIdleStep();
    void CancelModalRuns();
    void DeliverClose();
    std::string ProfileKey() const;

    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    std::unique_ptr<RunState> m_run;
    int m_waitCount = 0;
    LONG m_idleCount = 0;
    bool m_idleDone = false;
    bool m_idleScheduled = false;
    bool m_modalIdleSent = false;
    bool m_quitPosted = false;
    int m_quitCode = 0;
    bool m_closePending = false;
    bool m_closeScheduled = false;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// Ends the event loop (and any modal loop inside it) with `nExitCode`.
void AfxPostQuitMessage(int nExitCode);
// Dispatches what waits for the GUI thread now (posted messages, due timers, repaints, input)
// without waiting for more, and returns: a long job inside a handler calls it so that the
// windows stay alive meanwhile. The idle hook does not run from here. GUI thread only.
void AfxPumpPendingMessages();
inline void PostQuitMessage(int nExitCode) {
    AfxPostQuitMessage(nExitCode);
}
// The program's entry: creates the Qt application, runs InitInstance and then Run (or
// ExitInstance when InitInstance refuses), returns the exit code: ExitInstance's, but never 0
// after a refused start. Meanwhile SIGTERM and SIGINT close the main window (CloseOnSignals).
int AfxWinMain(int argc, char** argv);
