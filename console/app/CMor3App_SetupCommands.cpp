// What the main frame's commands open: the users and their rights, the initial setup, the maps
// and the time schedules (each dialog checks the privilege that guards it; the frame enables the
// commands by the same rights), the events list and the activity log browser with their printing,
// and the card builds' still for the Capture button.

#include "console/app/CMor3App.h"

#include "console/devices/AlarmState.h"
#include "console/dialogs/events/CActivityLogDlg.h"
#include "console/dialogs/events/CEventsDlg.h"
#include "console/dialogs/events/PrinterEventsPrinting.h"
#include "console/dialogs/maps/CEditMapDlg.h"
#include "console/dialogs/maps/CMapListDlg.h"
#include "console/dialogs/maps/CMonitorPlanDlg.h"
#include "console/dialogs/maps/CNewMapDlg.h"
#include "console/dialogs/schedules/CTimeScheduleDlg.h"
#include "console/dialogs/setup/CInitialSetupDlg.h"
#include "console/dialogs/sites/CActiveAlarmsDlg.h"
#include "console/dialogs/switcher/CAlarmResponsesDlg.h"
#include "console/dialogs/switcher/CFunctionDescriptionDlg.h"
#include "console/dialogs/switcher/CMacroDlg.h"
#include "console/dialogs/switcher/CSwitcherDlg.h"
#include "console/dialogs/switcher/SwitcherDownloadRequest.h"
#include "console/dialogs/users/CUsersDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/site/CAuxSite.h"

#include <memory>

namespace {

const CSite* ActiveAlarmSite(const CLocatorDoc& doc, mor::devices::AlarmStateTable& states,
                             int alarm) {
    const std::optional<uint32_t> word = states.Get(alarm);
    const bool access = word && (*word & mor::devices::AlarmState::IsAccessPoint) != 0;
    if (!access) {
        if (CObject* site = doc.m_AlarmSites.Get(static_cast<uint16_t>(alarm))) {
            return dynamic_cast<const CSite*>(site);
        }
    }
    const auto found = doc.m_AlarmToAuxSite.find(static_cast<uint16_t>(alarm));
    return found != doc.m_AlarmToAuxSite.end() ? found->second : nullptr;
}

} // namespace

void CMor3App::PlugSetupDialogs(CMainFrame& frame) {
    ConsoleDialogs& dialogs = frame.m_dialogs;
    dialogs.users = [this, &frame] { return RunUsersDialog(*this, &frame); };
    dialogs.initialSetup = [this, &frame] { return RunInitialSetupDialog(*this, &frame); };
    dialogs.mapSetup = [this, &frame] { return RunEditMapDialog(*this, &frame); };
    dialogs.timeSchedule = [this, &frame] { return RunTimeScheduleDialog(*this, &frame); };
    dialogs.alarmResponses = [this, &frame] {
        CAlarmResponsesDlg dialog(*this, &frame);
        dialog.m_focusLiveVideo = [this] { FocusVideoWindow(); };
        return static_cast<int>(dialog.DoModal());
    };
    dialogs.macros = [this, &frame] {
        CMacroDlg dialog(*this, &frame);
        return static_cast<int>(dialog.DoModal());
    };
    dialogs.functionDescription = [this, &frame] {
        CFunctionDescriptionDlg dialog(*this, &frame);
        return static_cast<int>(dialog.DoModal());
    };
    // The monitors chosen on the monitor tool bar; the target numbers monitors from 1.
    std::shared_ptr<SwitcherDownloadRequest> switcherDownload = MakeSwitcherDownloadRequest();
    dialogs.switcher = [this, &frame,
                        switcherDownload](const ConsoleDialogs::SwitcherTarget& target) {
        CSwitcherDlg dialog(*this, switcherDownload.get(), &frame);
        dialog.m_nMonitor = target.monitor > 0 ? target.monitor - 1 : -1;
        for (size_t m = 0; m < dialog.m_bMonitors.size() && m < target.selected.size(); ++m) {
            dialog.m_bMonitors[m] = target.selected[m];
        }
        dialog.m_strHeading = target.heading;
        return static_cast<int>(dialog.DoModal());
    };
    // The default monitor map is drawn for the screen the frame found at its start.
    dialogs.monitorPlan = [this, &frame] {
        CMonitorPlanDlg dialog(*this, &frame);
        dialog.m_nScreenHeight = frame.m_nScreenHeight;
        return static_cast<int>(dialog.DoModal());
    };
    // The dialog files the new map itself; an empty name leaves the frame nothing to do.
    dialogs.newMap = [this, &frame](ConsoleDialogs::NewMap& map) {
        map = {};
        return RunNewMapDialog(*this, &frame);
    };
    dialogs.mapList = [this](const std::string& previous, ConsoleDialogs::MapChoice& choice) {
        // No owner: the list stands over the map at the top left, below the top bar.
        CMapListDlg list(*this);
        list.m_strPreviousMap = previous;
        // In programming mode the site-type tool bar stays in sight above it.
        if (m_bSiteToolBarShown && m_pMainFrame && m_pMainFrame->m_wndSiteBar.m_hWnd) {
            CRect bar;
            m_pMainFrame->m_wndSiteBar.GetWindowRect(&bar);
            list.m_nTopBelow = bar.bottom;
        }
        const int result = static_cast<int>(list.DoModal());
        choice = {};
        choice.overview = list.m_strOverviewMap;
        choice.picked = list.m_strSelectedMap;
        switch (list.m_nChoice) {
        case CMapListDlg::Overview:
            choice.kind = ConsoleDialogs::MapChoice::Kind::Overview;
            break;
        case CMapListDlg::Previous:
            choice.kind = ConsoleDialogs::MapChoice::Kind::Previous;
            break;
        default:
            choice.kind = ConsoleDialogs::MapChoice::Kind::Picked;
            break;
        }
        return result;
    };
    // Both run on the default printer; the printing keeps nothing between runs.
    auto printing = std::make_shared<PrinterEventsPrinting>();
    dialogs.activityLog = [this, &frame](std::string& file, std::filesystem::path& onDisk) {
        CActivityLogDlg browser(*this, &frame);
        const int result = browser.DoModal();
        const CLocatorDoc* doc = Document();
        file = result == IDOK && doc ? CActivityLogDlg::LogFileOf(*doc, browser.m_strSelection)
                                     : std::string();
        onDisk = file.empty() ? std::filesystem::path() : browser.LogFileOnDisk();
        return result;
    };
    // An empty file is this login's events; a file is a stored activity log.
    dialogs.events = [this, &frame, printing](const std::string& file,
                                              const std::filesystem::path& onDisk,
                                              std::string& capture) {
        CEventsDlg events(*this, printing.get(), &frame);
        events.m_bUserLog = file.empty() ? 0 : 1;
        events.m_strLogFile = file;
        events.m_LogFileOnDisk = onDisk;
        // The DirectShow builds save their stills as JPEG and may show them outside.
        if (Capture().BackEnd() == CaptureBackEnd::DirectShow) {
            events.m_strStillExtension = ".jpg";
            events.m_bOutsideDisplayBuild = true;
        }
        const int result = events.DoModal();
        capture = result == CEventsDlg::kViewResult ? events.m_strCaptureFile : std::string();
        return result;
    };
    // The card builds' still of the live camera (the DirectShow builds take theirs from the
    // streaming source).
    dialogs.saveStill = [&frame](const std::tm& when) {
        return frame.m_wndVideo.SaveCaptureFile(when) != 0;
    };
    // The capture window full size: live video, or the still its caption names.
    dialogs.showFullVideo = [this](const std::string& caption, bool still) {
        ShowFullVideo(caption, still ? 1 : 0);
    };
    // The Pending button's list: the site of each active alarm, an access point's or an alarm
    // contact's as its state says; no alarm: the alarms of the event list, to be read.
    dialogs.activeAlarms = [this, &frame](ConsoleDialogs::ActiveAlarms& list) {
        CActiveAlarmsDlg dialog(*this, &frame);
        if (const CLocatorDoc* doc = Document()) {
            for (const int alarm : list.alarms) {
                dialog.m_Sites.push_back(ActiveAlarmSite(*doc, AlarmStates(), alarm));
            }
        }
        const int result = static_cast<int>(dialog.DoModal());
        list.map = result == IDOK ? dialog.m_strMapName : std::string();
        return result;
    };
    dialogs.reportShown = [] {
        CLocatorDoc* doc = GetLocatorDoc();
        return doc && doc->ReportShown();
    };
}
