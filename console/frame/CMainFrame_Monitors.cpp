// Choosing the monitors for switcher programming on the monitor tool bar: a button per
// monitor toggles it, "Mon All" takes all, "Mon Exit" gives up, "Done" programs the choice.

#include "console/frame/CMainFrame.h"

#include "console/app/CMor3App.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

#include <algorithm>

namespace {

constexpr UINT kSelectMonitors = 33006;
constexpr UINT kMonitorAll = 32896;
constexpr UINT kMonitorExit = 32897;
constexpr UINT kMonitorsDone = 32898;
// Monitor n has the command 32899 + n, so the 64 commands up to 32963 map onto indexes 0 to 63 of
// the selection array.
constexpr UINT kFirstMonitor = 32900;
constexpr UINT kLastMonitor = 32963;
// The first monitors' buttons follow the monitor count; the others are always enabled.
constexpr UINT kLastCountedMonitor = 32902;
// OnMonitorButton reads these images back to learn whether a monitor is chosen, so they are state
// as well as looks: giving a button another image changes what its next press does.
constexpr int kSelectedImage = 4;
constexpr int kUnselectedImage = 5;

} // namespace

// Only flags within the monitor count are counted, yet all 64 are copied into the target, so flags
// past the count may be set in it. With 4 monitors and the flags of 1 and 3 set, the count is 2
// and the heading says Multiple. The result is empty when no flag in range is set.
std::optional<ConsoleDialogs::SwitcherTarget>
CMainFrame::SwitcherTargetOf(const std::array<int, 64>& selected, int monitors) {
    // Keeps first + monitors inside the array; a zero or negative count leaves an empty range and
    // so no target.
    monitors = std::clamp(monitors, 0, static_cast<int>(selected.size()));
    const auto first = selected.begin();
    const int count =
        static_cast<int>(std::count_if(first, first + monitors, [](int on) { return on != 0; }));
    if (count == 0) {
        return std::nullopt;
    }
    ConsoleDialogs::SwitcherTarget target;
    target.selected.assign(selected.begin(), selected.end());
    // One is tested before all, so a system with a single monitor gets the numbered heading and
    // not All. The flag at index 2 gives monitor 3; with several chosen, the monitor field is not
    // set here.
    if (count == 1) {
        target.monitor =
            static_cast<int>(std::find_if(first, first + monitors, [](int on) { return on != 0; }) -
                             first) +
            1;
        target.heading =
            mor::Format("Monitor Being Programmed: # %u", static_cast<unsigned>(target.monitor));
    } else {
        target.heading = count == monitors ? "Monitors Being Programmed: All"
                                           : "Monitors Being Programmed: Multiple";
    }
    return target;
}

void CMainFrame::MapMonitorCommands() {
    MapCommand(kSelectMonitors, &CMainFrame::OnSelectMonitors);
    MapCommand(kMonitorAll, &CMainFrame::OnMonitorAll);
    MapCommand(kMonitorExit, &CMainFrame::OnMonitorExit);
    MapCommand(kMonitorsDone, &CMainFrame::OnMonitorsDone);
    MapCommandRange(kFirstMonitor, kLastMonitor, &CMainFrame::OnMonitorButton);
    MapUpdateUIRange(kFirstMonitor, kLastCountedMonitor, &CMainFrame::OnUpdateCountedMonitor);
}

// Gives -1 when the bar has no button for the command; OnMonitorButton finds neither of its images
// in that and ignores the press.
int CMainFrame::MonitorImage(UINT id) const {
    const int slot = m_wndMonitorBar.CommandToIndex(id);
    UINT found = 0;
    UINT style = 0;
    int image = -1;
    if (slot >= 0) {
        m_wndMonitorBar.GetButtonInfo(slot, found, style, image);
    }
    return image;
}

void CMainFrame::SetMonitorImage(UINT id, int image) {
    const int slot = m_wndMonitorBar.CommandToIndex(id);
    if (slot < 0) {
        return;
    }
    UINT found = 0;
    UINT style = 0;
    int old = 0;
    // SetButtonInfo writes command, style and image together, so the first two are read here and
    // passed back unchanged.
    m_wndMonitorBar.GetButtonInfo(slot, found, style, old);
    m_wndMonitorBar.SetButtonInfo(slot, found, style, image);
}

void CMainFrame::OnSelectMonitors() {
    // The choice of the last time is kept; the buttons start unselected.
    for (UINT id = kFirstMonitor; id <= kLastMonitor; ++id) {
        SetMonitorImage(id, kUnselectedImage);
    }
    ShowControlBar(&m_wndMonitorBar, TRUE, FALSE);
    EnterMapMode();
}

void CMainFrame::OnMonitorButton(UINT id) {
    const int image = MonitorImage(id);
    const bool select = image == kUnselectedImage;
    if (!select && image != kSelectedImage) {
        return;
    }
    m_bMonitorSelected[id - kFirstMonitor] = select ? 1 : 0;
    SetMonitorImage(id, select ? kSelectedImage : kUnselectedImage);
}

void CMainFrame::OnMonitorAll() {
    // All 64 flags are set, but only the buttons of existing monitors change image.
    // SwitcherTargetOf looks no further than the monitor count, so 4 monitors give 4 of 4 and the
    // heading All.
    m_bMonitorSelected.fill(1);
    CMor3App* app = GetMor3App();
    const int monitors = app ? std::clamp(app->MonitorCount(), 0, 64) : 0;
    for (int monitor = 1; monitor <= monitors; ++monitor) {
        SetMonitorImage(kFirstMonitor + static_cast<UINT>(monitor - 1), kSelectedImage);
    }
}

void CMainFrame::OnMonitorExit() {
    EndMonitorSelection();
}

void CMainFrame::EndMonitorSelection() {
    if (m_wndMonitorBar.m_hWnd && m_wndMonitorBar.IsVisible()) {
        ShowControlBar(&m_wndMonitorBar, FALSE, FALSE);
    }
    // Done outside the visibility test, so the choice is dropped even when the bar is already
    // hidden.
    m_bMonitorSelected.fill(0);
}

void CMainFrame::OnMonitorsDone() {
    CMor3App* app = GetMor3App();
    // The bar may have stood since before a change of user: switcher programming is for a
    // user who holds its right now.
    if (!SetupCommandEnabled(kSelectMonitors)) {
        EndMonitorSelection();
        return;
    }
    BeginWaitCursor();
    const std::optional<ConsoleDialogs::SwitcherTarget> target =
        SwitcherTargetOf(m_bMonitorSelected, app ? app->MonitorCount() : 0);
    // The bar and the flags stay as they are here, so the operator can go on choosing.
    if (!target) {
        EndWaitCursor();
        AfxMessageBox("No Monitors Selected");
        return;
    }
    RunDialog(m_dialogs.switcher, "Varnex III Switcher", *target);
    EndWaitCursor();
    OnMonitorExit();
}

void CMainFrame::OnUpdateCountedMonitor(CCmdUI* pCmdUI) {
    CMor3App* app = GetMor3App();
    const int monitor = static_cast<int>(pCmdUI->m_nID - kFirstMonitor) + 1;
    pCmdUI->Enable(app && app->MonitorCount() >= monitor - 1);
}
