// The top bar's buttons: the map list, the events, the monitor screen, the still capture,
// programming mode, the pending alarms and the Help button's closing of a still.

#include "console/frame/CTopBar.h"

#include "console/app/CMor3App.h"
#include "console/devices/CSerialLink.h"
#include "console/devices/SendMacro.h"
#include "console/devices/SendQueue.h"
#include "console/devices/SerialCommand.h"
#include "console/devices/SerialPortReport.h"
#include "console/dialogs/schedules/CTimeScheduleRunner.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/CLocatorView.h"
#include "console/services/AppFlags.h"
#include "console/services/CLogEntry.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/MDIChildWnd.h"
#include "platform/afx/MultiDocTemplate.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"
#include "platform/win/Clock.h"

#include <chrono>

namespace {

constexpr int kMenuRight = 400;
// The events dialog shows a capture.
constexpr int kShowCapture = ConsoleDialogResult::ShowCapture;

std::string NameOf(const CPlan* map) {
    return map ? map->GetString2() : std::string();
}

CPlan* FindMap(CLocatorDoc& doc, const std::string& name) {
    CObject* found = nullptr;
    return !name.empty() && doc.m_Plans.Lookup(name, found) ? dynamic_cast<CPlan*>(found) : nullptr;
}

// Back to the map: the map window shows the map, the video window is hidden (map mode);
// every view draws anew. A map window closed meanwhile is opened again through the map
// template.
void ShowMapWindow(CMor3App& app, CLocatorDoc& doc) {
    if ((!app.MapFrame() || !app.MapFrame()->m_hWnd) && app.MapTemplate()) {
        if (CFrameWnd* opened = app.MapTemplate()->CreateNewFrame(&doc, nullptr)) {
            app.MapTemplate()->InitialUpdateFrame(opened, &doc, TRUE);
            app.NoteMapFrame(dynamic_cast<CMDIChildWnd*>(opened));
        }
    }
    app.ShowMapWindow();
    doc.UpdateAllViews(nullptr);
}

// `map` becomes the current map, outside monitor-plan mode.
void MakeCurrent(CMor3App& app, CLocatorDoc& doc, CPlan* map) {
    doc.m_pCurrentMap = map;
    map->SetWord2(1);
    app.SetMonitorPlanMode(0);
    app.SetCurrentMap(map);
}

// A modal window of the bar, under the console's modal flag.
template <class Run>
int UnderModalFlag(Run run) {
    ConsoleModal() = 1;
    const int result = run();
    ConsoleModal() = 0;
    return result;
}

} // namespace

void CTopBar::StopFlash() {
    m_bFlash = 0;
    RepaintFlash();
}

void CTopBar::OnMaps() {
    CMor3App* app = GetMor3App();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    CLocatorDoc* doc = app ? app->SiteDocument() : nullptr;
    if (!frame || !doc || ConsoleModal().load() != 0) {
        return;
    }
    ConsoleDialogs::MapChoice choice;
    const int result = UnderModalFlag([&] {
        return CMainFrame::RunDialog(frame->m_dialogs.mapList, "Maps", app->LastMap(), choice);
    });
    if (result != IDOK) {
        return;
    }
    app->SelectOverviewMap(choice.overview);
    const std::string current = NameOf(doc->m_pCurrentMap);
    std::string target;
    switch (choice.kind) {
    case ConsoleDialogs::MapChoice::Kind::Picked:
        // The map already up: nothing, unless video or the monitor screen hides it.
        if (doc->m_pCurrentMap && current == choice.picked &&
            app->VideoMode() != DisplayMode::FullVideo && app->InMonitorPlanMode() == 0) {
            return;
        }
        if (doc->m_pCurrentMap) {
            app->NoteLastMap(current);
        }
        target = choice.picked;
        break;
    case ConsoleDialogs::MapChoice::Kind::Previous:
        target = app->LastMap();
        app->NoteLastMap(current);
        break;
    case ConsoleDialogs::MapChoice::Kind::Overview:
        if (choice.overview.empty()) {
            return;
        }
        app->NoteLastMap(current);
        target = choice.overview;
        break;
    }
    CPlan* map = FindMap(*doc, target);
    if (!map) {
        return;
    }
    MakeCurrent(*app, *doc, map);
    if ((map->GetWord4() & 0xFF) == 1) {
        // A video map: the map's camera to the console's monitor, then to its preset.
        const int camera = map->GetWord1();
        const int preset = map->GetWord4() >> 8;
        uint32_t call = 0;
        if (camera >= 0 && static_cast<size_t>(camera) < app->CameraCalls().size()) {
            call = app->CameraCalls()[static_cast<size_t>(camera)];
        }
        // The camera's receiver (its address + 1 in the table's low half) shows it on the
        // console's monitor, and its macro (the high half) follows.
        const uint32_t receiver = call & 0xFFFF;
        const uint32_t macro = call >> 16;
        const int address = receiver != 0 ? static_cast<int>(receiver) - 1 : camera;
        mor::devices::SendQueue& queue = app->LinkSendQueue();
        queue.QueueSerialCommand(
            mor::devices::MakeSerialCommand(address, '#', app->CommandTemplatesAddress()));
        if (receiver != 0 && macro < static_cast<uint32_t>(doc->m_Macros.GetSize())) {
            mor::devices::SendMacro(queue, doc->m_Macros[static_cast<int>(macro)],
                                    app->LinkSettings().macroDelay);
        }
        queue.QueueSerialCommand(mor::devices::MakeSerialCommand(camera, 'E', preset));
        if (frame->m_dialogs.showFullVideo) {
            app->SetVideoMode(DisplayMode::FullVideo);
            frame->m_dialogs.showFullVideo(
                mor::Format("Video Map, Camera %u, Preset %u", unsigned(camera), unsigned(preset)),
                false);
        } else {
            frame->EnterMapMode();
            ShowMapWindow(*app, *doc);
        }
    } else {
        frame->EnterMapMode();
        ShowMapWindow(*app, *doc);
    }
    SetAppFlags(AppFlag::RepaintView);
}

void CTopBar::OnEvents() {
    CMor3App* app = GetMor3App();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    if (!frame || ConsoleModal().load() != 0) {
        return;
    }
    if (frame->m_wndVideo.IsWindowVisible()) {
        frame->EnterMapMode();
    }
    if (app->ScheduleRunner()) {
        app->ScheduleRunner()->CheckDiskSpace();
    }
    std::string capture;
    const int result = UnderModalFlag([&] {
        return CMainFrame::RunDialog(frame->m_dialogs.events, "Events", std::string(),
                                     std::filesystem::path(), capture);
    });
    if (result == kShowCapture) {
        frame->ShowCaptureFile(capture);
    }
}

void CTopBar::OnMonitor() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = app ? app->SiteDocument() : nullptr;
    if (!doc || app->PresetPanelShown()) {
        return;
    }
    app->SetMonitorPlanMode(1);
    if (app->VideoMode() == DisplayMode::ThirdVideo) {
        SetAppFlags(AppFlag::VideoShownOnMonitorScreen);
    } else {
        ClearAppFlags(AppFlag::VideoShownOnMonitorScreen);
    }
    doc->m_pCurrentList = &doc->m_MonitorScreen;
    ShowMapWindow(*app, *doc);
}

void CTopBar::OnCapture() {
    CMor3App* app = GetMor3App();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    CLocatorDoc* doc = app ? app->SiteDocument() : nullptr;
    // While a modal window is up only the capture the alarm's countdown asked for goes on.
    if (!frame || !doc || (ConsoleModal().load() != 0 && app->CaptureCountdown().load() == 0)) {
        return;
    }
    const CBaseCameraSite* camera = doc->m_pLiveCamera;
    if (!camera) {
        return;
    }
    // The DirectShow builds write the still from the streaming source and record it once the
    // file exists.
    if (app->Capture().BackEnd() == CaptureBackEnd::DirectShow) {
        if (app->VideoMode() != DisplayMode::Map) {
            app->CaptureLiveStill();
        }
        return;
    }
    if (!frame->m_dialogs.saveStill) {
        CMainFrame::NotAvailable("Capture");
        return;
    }
    const auto now = app->ConsoleClock().Now();
    // The activity is the record of a still that exists: none for a failed save.
    if (!frame->m_dialogs.saveStill(app->ConsoleClock().LocalTime())) {
        AfxMessageBox("Cannot Create Capture File");
        return;
    }
    app->AddActivity(mor::Format("Video Capture\tCamera %u", unsigned(camera->GetWord2())),
                     std::chrono::system_clock::to_time_t(now));
}

void CTopBar::OnProgram() {
    CMor3App* app = GetMor3App();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    if (!frame) {
        return;
    }
    if (app->InProgrammingMode() == 0) {
        app->SetProgrammingMode(1);
        app->ApplyModeToBars(app->VideoMode(), 1);
        StopFlash();
        app->InitializeAllAlarms();
        app->AddEvent("Programming mode");
        app->Role().ReportToMaster('P', 0);
    }
    PopUpMainMenu("Pr. Chcs", kMenuRight);
}

void CTopBar::OnPending() {
    CMor3App* app = GetMor3App();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    CLocatorDoc* doc = app ? app->SiteDocument() : nullptr;
    if (!frame || !doc || app->InMonitorPlanMode() != 0) {
        return;
    }
    // The standalone DirectShow build keeps a still of the live camera as the operator turns to
    // what is pending; it is recorded once saved, and a refusal or a failed save is told. The
    // DirectShow slave keeps none.
    const bool directShow = app->Capture().BackEnd() == CaptureBackEnd::DirectShow;
    if (directShow && app->Role().Role() == ConsoleRole::Standalone) {
        app->CaptureLiveStill();
    } else if (!directShow && app->Role().SavesStillAtPending() && frame->m_dialogs.saveStill) {
        // The card builds save the live picture itself (nothing without a card).
        static_cast<void>(frame->m_dialogs.saveStill(app->ConsoleClock().LocalTime()));
    }
    const ConsoleSettings settings = app->Settings();
    if (settings.Get(Profile::AlarmDiag) != 0) {
        if (CLocatorView* view = app->MapView()) {
            view->DumpAlarmDiagnostics();
        }
        if (settings.Get(Profile::FullLogFile) == "Yes") {
            SetAppFlags(AppFlag::LongLog);
        } else {
            ClearAppFlags(AppFlag::LongLog);
        }
        CLogEntry("Testing Serial port");
        const auto status = app->SerialLink() ? app->SerialLink()->PortStatus()
                                              : mor::Result<mor::win::SerialPortStatus>(
                                                    mor::MakeError("the serial link is not open"));
        for (const std::string& line : mor::devices::PortStatusLines(status)) {
            CLogEntry{line};
        }
    }
    ConsoleDialogs::ActiveAlarms list;
    if (app->ActiveAlarmCount() < 1) {
        CMainFrame::RunDialog(frame->m_dialogs.activeAlarms, "Active Alarms", list);
        StopFlash();
        return;
    }
    for (const uint16_t alarm : app->ActiveAlarms()) {
        list.alarms.push_back(alarm);
    }
    const int result = UnderModalFlag([&] {
        return CMainFrame::RunDialog(frame->m_dialogs.activeAlarms, "Active Alarms", list);
    });
    const std::string current = NameOf(doc->m_pCurrentMap);
    CPlan* map = result == IDOK && list.map != current ? FindMap(*doc, list.map) : nullptr;
    if (!map) {
        return;
    }
    app->NoteLastMap(current);
    MakeCurrent(*app, *doc, map);
    ShowMapWindow(*app, *doc);
}

void CTopBar::OnHelp() {
    CMor3App* app = GetMor3App();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    if (!frame || !frame->m_bShowCaptureFile) {
        PopUpMainMenu("Help", kMenuRight);
        return;
    }
    // "Close Cap.": the still goes, live video comes back.
    frame->m_bShowCaptureFile = false;
    frame->m_wndVideo.m_bShowCaptureFile = 0;
    if (app->SiteDocument()) {
        app->SiteDocument()->m_nDisplayKind = 0;
        app->SiteDocument()->m_strCaptureFile.clear();
    }
    frame->m_wndVideo.ShowWindow(SW_HIDE);
    app->SetVideoMode(DisplayMode::Map);
    app->ApplyModeToBars(DisplayMode::Map, app->InProgrammingMode());
    if (app->CaptureKindFound() != CaptureKind::None) {
        app->Capture().VideoLive(1, 2);
    }
    SetDlgItemText(IDC_HELP, "Help");
    if (app->SiteDocument() && app->SiteDocument()->m_pLiveCamera) {
        frame->m_wndVideo.SetWindowText(app->SiteDocument()->GetCurrentSiteCaption());
    }
}
