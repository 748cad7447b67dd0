#include "console/mapview/CLocatorView.h"

#include "console/app/CLogEntry.h"
#include "console/app/CMor3App.h"
#include "console/app/ConsoleSettings.h"
#include "console/devices/CSerialLink.h"
#include "console/dialogs/schedules/CTimeScheduleRunner.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CPlan.h"
#include "platform/afx/DC.h"
#include "platform/afx/FrameWnd.h"
#include "platform/win/WinPath.h"

std::atomic<int> ViewTickCount{0};
std::atomic<int> NoOfShuntedAlarms{0};

namespace {

// The schedules are looked at on this tick of every 70 (every 21 seconds).
constexpr int kScheduleTicks = 70;
constexpr int kScheduleTick = 2;

// A plain file name: no folder part, no drive, not "." or "..".
bool IsPictureFileName(const std::string& name) {
    return name.find_first_of("\\/:") == std::string::npos && name != "." && name != "..";
}

// A name from the data file as one line of the log.
std::string Printable(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return out;
}

} // namespace

CLocatorView::CLocatorView() {
    // No alarm holds the map while no view shows one.
    if (CMor3App* app = GetMor3App()) {
        app->AlarmStates().ReleaseMapAlarm();
    }
}

CLocatorView::~CLocatorView() {
    // The blink thread ends at its next wait; it is joined, never left running on a view
    // that is gone.
    m_bStopBlink = 1;
    m_pBlinkThread.RequestStop();
    m_pBlinkThread.Join(mor::win::kInfiniteMs);
}

CLocatorDoc* CLocatorView::GetDocument() const {
    return dynamic_cast<CLocatorDoc*>(CScrollView::GetDocument());
}

BOOL CLocatorView::PreCreateWindow(CREATESTRUCT& cs) {
    m_strWndClass =
        AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, nullptr, RGB(255, 255, 255));
    cs.lpszClass = m_strWndClass;
    cs.style |= WS_CHILD | WS_MAXIMIZE;
    return CScrollView::PreCreateWindow(cs);
}

int CLocatorView::OnCreate(CREATESTRUCT* lpCreateStruct) {
    if (CScrollView::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    if (CMor3App* app = GetMor3App()) {
        app->NoteViewActive(true);
    }
    return 0;
}

void CLocatorView::OnDestroy() {
    if (CMor3App* app = GetMor3App()) {
        app->NoteViewActive(false);
    }
    m_bStopBlink = 1;
    m_pBlinkThread.RequestStop();
    CScrollView::OnDestroy();
}

void CLocatorView::OnInitialUpdate() {
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->ShowWindow(SW_SHOWMAXIMIZED);
    }
    GetClientRect(&m_rcClient);
    // Laid out for one screen: it never scrolls.
    SetScrollSizes(MM_TEXT, CSize(m_rcClient.Width() - 1, m_rcClient.Height() - 1));
    ClientToScreen(&m_rcClient);
    if (CMor3App* app = GetMor3App()) {
        m_bAlarmDiag = app->Settings().Get(Profile::AlarmDiag);
    }
    CScrollView::OnInitialUpdate();
}

void CLocatorView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    if (!pHint) {
        LoadMapPicture();
    }
    Invalidate(TRUE);
}

void CLocatorView::LoadMapPicture() {
    CLocatorDoc* doc = GetDocument();
    CMor3App* app = GetMor3App();
    const std::string name =
        doc && doc->m_pCurrentMap ? doc->m_pCurrentMap->m_String1 : std::string();
    if (name.empty()) {
        m_MapPicture.Free();
        m_strMapPicture.clear();
        return;
    }
    if (m_MapPicture.IsLoaded() && name == m_strMapPicture) {
        return;
    }
    const bool newName = name != m_strMapPicture;
    m_MapPicture.Free();
    m_strMapPicture = name;
    if (!app) {
        return;
    }
    // The name comes from the data file: it names a file in the graphics folder and nothing
    // elsewhere. Logged once per name, as the view draws often.
    if (!IsPictureFileName(name)) {
        if (newName) {
            CLogEntry("Map picture refused, not a file of the graphics folder:", Printable(name));
        }
        return;
    }
    mor::Result<std::filesystem::path> file =
        mor::win::ToNativePath(app->m_strGraphicsFolder + name);
    // A picture that cannot be loaded leaves the map without a background.
    if (!file || !m_MapPicture.Load(file.value())) {
        return;
    }
    const CSize size = m_MapPicture.GetSize();
    CRect client;
    GetClientRect(&client);
    m_rcPicture = CRect(client.left, 0, client.left + size.cx, size.cy);
    m_MapPicture.SetDisplayRect(m_rcPicture);
}

void CLocatorView::OnDraw(CDC* pDC) {
    CLocatorDoc* doc = GetDocument();
    if (!doc || !doc->m_pCurrentMap) {
        return;
    }
    LoadMapPicture();
    if (m_MapPicture.IsLoaded()) {
        m_MapPicture.Draw(*pDC);
    }
}

void CLocatorView::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kTimerId) {
        CMor3App* app = GetMor3App();
        if (app && app->m_pSerialLink) {
            app->m_pSerialLink->CountViewTimerTick();
        }
        const int tick = ViewTickCount.fetch_add(1) + 1;
        if (tick % kScheduleTicks == kScheduleTick && app && app->m_pScheduleRunner) {
            app->m_pScheduleRunner->CheckTimeSchedules();
        }
    }
    CScrollView::OnTimer(nIDEvent);
}

int CLocatorView::OnMouseActivate(CWnd*, UINT, UINT) {
    return MA_ACTIVATE;
}

int CLocatorView::StartBlinkThread() {
    return StartBlinkThread(GetMor3App());
}

int CLocatorView::StartBlinkThread(BlinkWorkerHost* host) {
    if (m_pBlinkThread.IsRunning()) {
        return 1;
    }
    m_bStopBlink = 0;
    mor::Result<void> started =
        m_pBlinkThread.Start([this, host](mor::win::CEvent& stop) { DoBlink(host, stop); });
    return started ? 1 : 0;
}

void CLocatorView::DoBlink(BlinkWorkerHost* host, mor::win::CEvent& stop) {
    // The sound and the blinking of unacknowledged alarms come with the alarm display; the
    // thread keeps its cycle and ends when the view goes.
    while (m_bStopBlink.load() == 0) {
        const unsigned cycle =
            host && host->InProgrammingMode() ? kBlinkPausedCycleMs : kBlinkCycleMs;
        if (stop.Wait(cycle) == mor::win::WaitResult::Signalled) {
            break;
        }
    }
}
