// The "System Info" commands: the system programming report of a kind in the report window,
// and "Exit System Info", which hides it. The document keeps the report window; the
// application gives it the windows it needs (the report template, the map and video windows).

#include "console/app/CMor3App.h"

#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/CMemoView.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/MDIChildWnd.h"
#include "platform/afx/MultiDocTemplate.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr UINT kExitSystemInfo = 32783;
constexpr UINT kSiteTimeSchedule = 33032;
// The report commands and the report kind each shows.
constexpr std::array<std::pair<UINT, int>, 6> kReportKinds{{
    {32778, 0}, // "Alarms"
    {32779, 2}, // "PTZ Recvrs"
    {32780, 1}, // "Sites"
    {32781, 4}, // "Users"
    {32782, 3}, // "Alarm Time Schedule"
    {kSiteTimeSchedule, 5},
}};

} // namespace

void CMor3App::MapReportCommands() {
    for (const auto& [id, kind] : kReportKinds) {
        MapCommandRange(id, id, &CMor3App::OnSystemInfo);
        MapUpdateUI(id, &CMor3App::OnUpdateSystemInfo);
    }
    MapCommand(kExitSystemInfo, &CMor3App::OnExitSystemInfo);
    MapUpdateUI(kExitSystemInfo, &CMor3App::OnUpdateExitSystemInfo);
}

void CMor3App::OnSystemInfo(UINT id) {
    CLocatorDoc* doc = GetLocatorDoc();
    const auto* entry = std::find_if(kReportKinds.begin(), kReportKinds.end(),
                                     [id](const auto& pair) { return pair.first == id; });
    if (!doc || entry == kReportKinds.end()) {
        return;
    }
    // Writing a report reads every site: the operator sees the wait.
    BeginWaitCursor();
    doc->m_nReportKind = entry->second;
    doc->m_nReportState = 0;
    doc->ShowReportWindow();
    EndWaitCursor();
}

void CMor3App::OnExitSystemInfo() {
    CLocatorDoc* doc = GetLocatorDoc();
    if (!doc) {
        return;
    }
    BeginWaitCursor();
    doc->m_nReportState = 1;
    doc->ShowReportWindow();
    EndWaitCursor();
}

void CMor3App::OnUpdateSystemInfo(CCmdUI* pCmdUI) {
    const bool monitorBar = m_pMainFrame && m_pMainFrame->m_wndMonitorBar.IsVisible();
    pCmdUI->Enable(
        m_bMonitorPlanMode.load() == 0 && !monitorBar && m_bPresetPanelShown == 0 ? TRUE : FALSE);
}

void CMor3App::OnUpdateExitSystemInfo(CCmdUI* pCmdUI) {
    CLocatorDoc* doc = GetLocatorDoc();
    pCmdUI->Enable(doc && doc->ReportShown() ? TRUE : FALSE);
}

void CMor3App::InstallWindowHost(CLocatorDoc& doc) {
    CLocatorDoc::WindowHost host;
    host.makeReportFrame = [](CLocatorDoc& reported) -> CFrameWnd* {
        CMor3App* app = GetMor3App();
        return app && app->m_pReportTemplate
                   ? app->m_pReportTemplate->CreateNewFrame(&reported, nullptr)
                   : nullptr;
    };
    host.writeReport = [](CFrameWnd& frame) {
        if (auto* view = dynamic_cast<CMemoView*>(frame.GetActiveView())) {
            view->WriteSystemProgrammingReport();
        }
    };
    host.maximiseMapWindow = [] {
        CMor3App* app = GetMor3App();
        if (app && app->m_pMapFrame && app->m_pMapFrame->m_hWnd) {
            app->m_pMapFrame->MDIMaximize();
            // Commands go to the map view again, not to the hidden report.
            app->m_pMapFrame->MDIActivate();
        }
    };
    host.hideVideo = [] {
        CMor3App* app = GetMor3App();
        if (!app) {
            return;
        }
        if (app->m_pMainFrame && app->m_pMainFrame->m_wndVideo.m_hWnd) {
            app->m_pMainFrame->m_wndVideo.ShowWindow(SW_HIDE);
        }
        app->m_nVideoMode = DisplayMode::Map;
    };
    host.videoCorner = []() -> std::optional<CPoint> {
        CMor3App* app = GetMor3App();
        if (!app || app->m_bMonitorPlanMode.load() == 1 || !app->m_pMainFrame) {
            return std::nullopt;
        }
        CMainFrame& frame = *app->m_pMainFrame;
        if (!frame.m_wndVideo.m_hWnd || !frame.m_wndVideo.IsWindowVisible()) {
            return std::nullopt;
        }
        // Where the frame placed it: its client coordinates less the frame's origin.
        CRect rect;
        frame.m_wndVideo.GetWindowRect(&rect);
        frame.ScreenToClient(&rect);
        return CPoint(rect.left - frame.m_ptOrigin.x, rect.top - frame.m_ptOrigin.y);
    };
    doc.SetWindowHost(std::move(host));
}
