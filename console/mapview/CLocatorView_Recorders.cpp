// The map view's recorder windows: one recorder-link window per recorder, made by a click on
// the recorder or by "Vorn Playback" of a camera wired to it, found again by recorder, given
// the search commands of a right-clicked camera, and destroyed when it asks to be closed. And
// "MonitorScreen", where a right-clicked camera is sent to a monitor.

#include "console/mapview/CLocatorView.h"

#include "console/app/CMor3App.h"
#include "console/dialogs/recorders/CRecorderLinkDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/AppFlags.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CVorn.h"
#include "platform/afx/Menu.h"
#include "platform/afx/Prompts.h"

#include <algorithm>

namespace {

constexpr uint8_t kRecorderTag = 2;
// The control's camera index is the input - 1: the window adds 32400 to what it is given.
constexpr UINT kPlayCameraBase = 33135;

} // namespace

void CLocatorView::MapRecorderCommands() {
    MapMessage(WM_RECORDER_WND_CLOSED, &CLocatorView::OnRecorderWndClosed);
    MapCommand(ID_MONITOR_SCREEN, &CLocatorView::EnterMonitorScreen);
    MapCommand(ID_VORN_PLAYBACK, &CLocatorView::OnVornPlayback);
    MapCommandRange(ID_SEARCH_LAST_1_MINUTE, ID_SEARCH_FROM_START, &CLocatorView::OnRecorderSearch);
}

CMenu* CLocatorView::RecorderSubMenu(int index) {
    if (!m_pRecorderMenu) {
        m_pRecorderMenu = std::make_unique<CMenu>();
        m_pRecorderMenu->LoadMenu(kRecorderMenu);
    }
    return m_pRecorderMenu->GetSubMenu(index);
}

bool CLocatorView::IsConnectedWindow(const CRecorderLinkDlg* window) {
    return window != nullptr && window->IsConnected();
}

CRecorderLinkDlg* CLocatorView::FindRecorderWindow(const CSite* recorder) const {
    if (recorder == nullptr) {
        return nullptr;
    }
    for (const auto& window : m_RecorderWnds) {
        if (window->Recorder() == recorder) {
            return window.get();
        }
    }
    return nullptr;
}

int CLocatorView::OpenOrShowRecorderWindow(CVorn* recorder, CRecorderLinkDlg*& window) {
    window = FindRecorderWindow(recorder);
    if (window) {
        window->ShowWindow(SW_SHOW);
        return 0;
    }
    CMor3App* app = GetMor3App();
    if (!app) {
        return 0;
    }
    auto made = std::make_unique<CRecorderLinkDlg>(*app, this, recorder);
    made->Create();
    made->m_strHost = recorder->GetAddress();
    window = made.get();
    m_RecorderWnds.push_back(std::move(made));
    return 1;
}

void CLocatorView::OpenRecorderWindow(CVorn* recorder, int input) {
    static_cast<void>(input);
    CRecorderLinkDlg* window = nullptr;
    OpenOrShowRecorderWindow(recorder, window);
    if (!window) {
        return;
    }
    window->SetScreenMode(CRecorderLinkDlg::ID_SCREEN_ALL);
    window->ConnectToRecorder();
    // Connecting pumps messages: the window may have asked to be closed meanwhile, and is
    // still ours (a connecting window is never destroyed).
    if (FindRecorderWindow(recorder) == window && window->IsConnected()) {
        window->OnPlay();
    }
}

LRESULT CLocatorView::OnRecorderWndClosed(WPARAM wParam, LPARAM) {
    auto* closing = reinterpret_cast<CRecorderLinkDlg*>(wParam);
    auto it = std::find_if(m_RecorderWnds.begin(), m_RecorderWnds.end(),
                           [closing](const auto& window) { return window.get() == closing; });
    if (it == m_RecorderWnds.end()) {
        return 0;
    }
    // A window whose connection attempt runs lives on: its control is still in the call.
    if ((*it)->IsConnecting()) {
        return 0;
    }
    std::unique_ptr<CRecorderLinkDlg> window = std::move(*it);
    m_RecorderWnds.erase(it);
    window->DestroyWindow();
    return 0;
}

void CLocatorView::DestroyRecorderWindows() {
    while (!m_RecorderWnds.empty()) {
        std::unique_ptr<CRecorderLinkDlg> window = std::move(m_RecorderWnds.front());
        m_RecorderWnds.erase(m_RecorderWnds.begin());
        window->DestroyWindow();
    }
}

void CLocatorView::RebindRecorderWindows() {
    const CLocatorDoc* doc = GetDocument();
    for (size_t i = 0; i < m_RecorderWnds.size();) {
        CRecorderLinkDlg& window = *m_RecorderWnds[i];
        if (!window.Recorder() && doc) {
            for (CVorn* recorder : doc->m_Recorders) {
                if (window.TakeRecorderAgain(recorder)) {
                    break;
                }
            }
        }
        // A window in its connection attempt is in the control's call: it stays.
        if (window.Recorder() || window.IsConnecting()) {
            ++i;
            continue;
        }
        std::unique_ptr<CRecorderLinkDlg> gone = std::move(m_RecorderWnds[i]);
        m_RecorderWnds.erase(m_RecorderWnds.begin() + static_cast<std::ptrdiff_t>(i));
        gone->DestroyWindow();
    }
}

void CLocatorView::OnVornPlayback() {
    auto* camera = dynamic_cast<CBaseCameraSite*>(m_pRightClickedCamera);
    if (!camera || !camera->m_pRecorder) {
        return;
    }
    CRecorderLinkDlg* window = FindRecorderWindow(camera->m_pRecorder);
    if (!IsConnectedWindow(window)) {
        OpenRecorderWindow(camera->m_pRecorder, camera->m_nRecorderInput);
    }
}

void CLocatorView::OnRecorderSearch(UINT nID) {
    if (!m_pSelectedSite && !m_pRightClickedCamera) {
        return;
    }
    const auto search = [nID](CRecorderLinkDlg& window) {
        switch (nID) {
        case ID_SEARCH_LAST_1_MINUTE:
            window.OnBack1Minute();
            break;
        case ID_SEARCH_LAST_5_MINUTES:
            window.OnBack5Minutes();
            break;
        case ID_SEARCH_LAST_15_MINUTES:
            window.OnBack15Minutes();
            break;
        case ID_SEARCH_FROM_START:
            window.OnGoToTime();
            break;
        default:
            break;
        }
    };
    if (auto* camera = dynamic_cast<CBaseCameraSite*>(m_pRightClickedCamera)) {
        CRecorderLinkDlg* window = FindRecorderWindow(camera->m_pRecorder);
        if (IsConnectedWindow(window)) {
            window->SetScreenMode(CRecorderLinkDlg::ID_SCREEN_SMALL);
            window->PlayCamera(static_cast<UINT>(camera->m_nRecorderInput) + kPlayCameraBase);
            search(*window);
            return;
        }
    }
    if (m_pSelectedSite && m_pSelectedSite->m_Byte == kRecorderTag) {
        CRecorderLinkDlg* window = FindRecorderWindow(m_pSelectedSite);
        if (IsConnectedWindow(window)) {
            search(*window);
        }
    }
}

bool CLocatorView::OnRecorderClicked(CSite* site, int x, int y) {
    auto* recorder = dynamic_cast<CVorn*>(site);
    if (!recorder) {
        return false;
    }
    CRecorderLinkDlg* own = FindRecorderWindow(recorder);
    if (IsConnectedWindow(own)) {
        if (CMenu* search = RecorderSubMenu(kRecorderSearchSubMenu)) {
            const CPoint at = ConsolePoint(CPoint(x, y));
            search->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
        }
        return true;
    }
    // Another recorder's window holds the one connection; the recorder's own window, left
    // without its connection, connects again.
    const bool other = std::any_of(m_RecorderWnds.begin(), m_RecorderWnds.end(),
                                   [own](const auto& window) { return window.get() != own; });
    if (other) {
        AfxMessageBox("Only one Vorn connection is allowed.");
        return false;
    }
    OpenRecorderWindow(recorder, -1);
    return true;
}

void CLocatorView::EnterMonitorScreen() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!app || !doc || ConsoleModal().load() == 1) {
        return;
    }
    app->SetMonitorPlanMode(1);
    if (app->VideoMode() == DisplayMode::ThirdVideo) {
        SetAppFlags(AppFlag::VideoShownOnMonitorScreen);
    } else {
        ClearAppFlags(AppFlag::VideoShownOnMonitorScreen);
    }
    doc->m_pCurrentList = &doc->m_MonitorScreen;
    doc->UpdateAllViews(nullptr);
    app->ShowMapWindow();
}
