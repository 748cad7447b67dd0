// What an alarm does when it comes on: the switcher function or macro programmed for it, the
// call of its camera to a monitor (the console's own, or another), the dome preset. Also the
// map switching on alarm, the interface modules' down and restored reports, and the alarm
// diagnostics of the Pending button.

#include "console/mapview/CLocatorView.h"

#include "console/app/CMor3App.h"
#include "console/devices/AlarmState.h"
#include "console/devices/MacroCommandTable.h"
#include "console/devices/SendQueue.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/mapview/MapViewResources.h"
#include "console/services/CLogEntry.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

#include <algorithm>

namespace {

namespace AlarmState = mor::devices::AlarmState;
using mor::devices::SerialCommand;

// Words of m_Words (the auxiliary site has the first nine in the same places).
constexpr int kCallUpWord = 4;
// The monitor and preset words count from one, with 0 for none, so DoActionOnAlarm subtracts 1
// before it sends them.
constexpr int kMonitorWord = 5;
constexpr int kPresetWord = 8;
// Words 9 and 10 lie past the auxiliary site's nine, so WordOf gives 0 for them there; such a site
// gets its function from a button instead.
constexpr int kFunctionWord = 9;
constexpr int kCaptureWord = 10;

// Camera words count from one: 1 to 512 stand for cameras 0 to 511.
constexpr int kLastCamera = 512;
// Macro codes start above this number: 513 is entry 1 of the macro list. Codes from 160 to 512 are
// neither a function nor a macro and run nothing.
constexpr int kFirstMacroCode = 512;
constexpr int kLastFunctionCode = 159;

// The words of an alarm or auxiliary site: (index) -> word, 0 beyond the site's run.
uint16_t WordOf(const CSite* site, int index) {
    if (const auto* alarm = dynamic_cast<const CAlarmSite*>(site)) {
        return alarm->GetWord(index);
    }
    if (const auto* aux = dynamic_cast<const CAuxSite*>(site); aux && index < 9) {
        return aux->GetWord(index);
    }
    return 0;
}

// The function code an alarm runs: word 9 of an alarm site; for an auxiliary site the code of
// its button named by m_Word3. 0 for none.
int FunctionCodeOf(const CSite* site) {
    if (dynamic_cast<const CAlarmSite*>(site)) {
        return WordOf(site, kFunctionWord);
    }
    // Reached with a null site as well, since dynamic_cast of null gives null; the result is then
    // 0.
    const auto* aux = dynamic_cast<const CAuxSite*>(site);
    if (!aux || aux->m_Word3 == 0) {
        return 0;
    }
    // m_Word3 of the auxiliary site counts buttons from one, so 1 looks up key 0. The test for 0
    // above has to come first, or the subtraction would wrap to key 65535.
    const auto* button =
        dynamic_cast<const CSite*>(aux->m_Buttons.Get(static_cast<uint16_t>(aux->m_Word3 - 1)));
    return button ? button->m_Word3 : 0;
}

} // namespace

// Moves the video window to the first corner of the view where it no longer covers the site's
// icon. A window that is hidden or already clear of the icon stays where it is, and so does one
// that would cover the icon from all four corners.
void CLocatorView::KeepVideoClearOf(const CSite& site) {
    CMor3App* app = GetMor3App();
    if (!app || !app->MainFrame()) {
        return;
    }
    CWnd& video = app->MainFrame()->m_wndVideo;
    CWnd* parent = video.m_hWnd ? video.GetParent() : nullptr;
    if (!parent || !video.IsWindowVisible()) {
        return;
    }
    CRect window;
    video.GetWindowRect(&window);
    // GetWindowRect gives screen coordinates, so the icon and, below, the map area have to be in
    // them too before they can be compared.
    const CRect icon(ScreenPoint(site.GetLocation()), CSize(MapIcon::kSize, MapIcon::kSize));
    CRect overlap;
    if (!overlap.IntersectRect(window, icon)) {
        return;
    }
    // The corners of the map area, the map's own corner (where the window stands) first.
    CRect area;
    GetClientRect(&area);
    ClientToScreen(&area);
    const CSize size = window.Size();
    // For an area of 1000 by 800 at 0,0 and a window of 320 by 240 the places tried are 680,0,
    // then 0,0, then 680,560, then 0,560.
    const CPoint corners[] = {
        {area.right - size.cx, area.top},
        {area.left, area.top},
        {area.right - size.cx, area.bottom - size.cy},
        {area.left, area.bottom - size.cy},
    };
    for (const CPoint& corner : corners) {
        CRect place(corner, size);
        if (!overlap.IntersectRect(place, icon)) {
            // MoveWindow takes a child's place in its parent's client coordinates, so the
            // rectangle is converted after the overlap test, which needs it on the screen.
            parent->ScreenToClient(&place);
            video.MoveWindow(place);
            return;
        }
    }
}

// Works in three steps: function or macro, call-up, preset. A site without a usable camera gets at
// most its macro. The preset depends on the call-up: where the call-up is off, has no monitor or
// finds no camera site, the method returns before the preset is sent.
void CLocatorView::DoActionOnAlarm(const CSite* site) {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!app || !doc || !site) {
        return;
    }
    mor::devices::SendQueue& queue = app->LinkSendQueue();
    const int macroCount = doc->m_Macros.GetSize();
    const bool alarmSite = dynamic_cast<const CAlarmSite*>(site) != nullptr;
    const int code = FunctionCodeOf(site);
    // With ten macros in the document, code 513 runs entry 1 and 521 runs entry 9; 522 is past the
    // end and runs nothing. Code 512 fails the strict comparison, so entry 0 cannot be reached
    // from an alarm.
    const bool runsMacro = code > kFirstMacroCode && code - kFirstMacroCode < macroCount;
    const int cameraWord = site->m_Word4;
    // 2: without a camera only a macro can run.
    if (cameraWord == 0 || cameraWord > kLastCamera) {
        if (runsMacro) {
            SendDocumentMacro(code - kFirstMacroCode);
        }
        return;
    }
    // From here on the camera counts from zero: word 1 is camera 0 and word 512 is camera 511.
    const int camera = cameraWord - 1;
    // 1.1: the function.
    if (code > 0 && code <= kLastFunctionCode) {
        // An alarm site names switcher function code - 1; a button's code is the letter.
        const char letter =
            alarmSite ? mor::devices::MacroCommandLetter(code - 1) : static_cast<char>(code);
        // The message does not hold the command back: the letter is still queued below once the
        // box is closed.
        if (!alarmSite && (letter == 'e' || letter == 'q')) {
            AfxMessageBox("Download Requested in Function, locatvw 4733");
        }
        // A blank means there is no letter to send for this code, so nothing is queued; the
        // call-up below still follows.
        if (letter != ' ') {
            queue.QueueSerialCommand(mor::devices::MakeSerialCommand(camera, letter, 0));
        }
    } else if (runsMacro) {
        SendDocumentMacro(code - kFirstMacroCode);
    }
    // 1.2: the call-up.
    const int monitor = WordOf(site, kMonitorWord);
    // Both words must be set. Leaving here skips the preset as well, though the function or macro
    // above has already been sent.
    if (WordOf(site, kCallUpWord) == 0 || monitor == 0) {
        return;
    }
    // The site is looked up before the monitors are told apart, so a camera missing from the
    // document is not called to another monitor either.
    auto* cameraSite = dynamic_cast<CSite*>(doc->m_Cameras.Get(static_cast<uint16_t>(camera)));
    if (!cameraSite) {
        CLogEntry("No camera in DoActionOnAlarm");
        return;
    }
    // The monitor word counts from one and the console's address from zero: word 3 is this console
    // when its address is 2.
    if (monitor - 1 == app->CommandTemplatesAddress()) {
        Deselect();
        MakeCurrentCamera(cameraSite);
        QueueCameraCall(camera, CameraCallCommand(camera), MacroOrder::After);
        // The master has no video of its own.
        if (app->Role().Role() != ConsoleRole::Master) {
            // The window has to be shown first, because KeepVideoClearOf leaves a hidden window
            // alone.
            ShowCurrentCameraVideo();
            KeepVideoClearOf(*site);
        } else {
            app->SetVideoMode(DisplayMode::Map);
        }
        // Reached only when the camera goes to this console's own monitor; a call to another
        // monitor starts no capture here.
        if (alarmSite && WordOf(site, kCaptureWord) > 0) {
            app->CaptureCountdown().store(1);
        }
    } else {
        // For another monitor only the call is queued: the selection, the current camera and the
        // video window stay as they are. If the monitor number does not fit into the command, the
        // call is left out but the preset below is still sent.
        const auto command =
            mor::devices::SetCommandParameter(monitor - 1, mor::devices::CameraToMonitorTemplate);
        if (command) {
            QueueCameraCall(camera, command.value(), MacroOrder::After);
        }
    }
    // 1.3: the preset.
    const int preset = WordOf(site, kPresetWord);
    // The preset word counts from one: 5 sends preset 4, and 0 sends none. It goes out after the
    // call, whichever monitor the camera was called to.
    if (preset > 0) {
        queue.QueueSerialCommand(mor::devices::MakeSerialCommand(camera, 'E', preset - 1));
    }
}

// ---- maps ----

std::string CLocatorView::OverviewMapName() const {
    const CLocatorDoc* doc = GetDocument();
    if (!doc) {
        return {};
    }
    // The first plan with a nonzero m_Word1 wins, in the order of the map. Entries that are not
    // plans are passed over, and the result is empty when no plan is marked.
    for (const auto& [name, object] : doc->m_Plans) {
        const auto* plan = dynamic_cast<const CPlan*>(object);
        if (plan && plan->m_Word1 != 0) {
            return plan->m_String2;
        }
    }
    return {};
}

// Makes the plan the current one for both the document and the application. Both have to be set
// before the views are updated, or they would paint from the map being left.
void CLocatorView::SwitchToMap(CPlan* plan) {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!app || !doc || !plan) {
        return;
    }
    // The selection belongs to the map going away, unless it lies on the map coming too.
    if (m_pSelectedSite == nullptr ||
        plan->m_SiteList.Find(m_pSelectedSite) == plan->m_SiteList.end()) {
        Deselect();
    }
    // The name is taken before m_pCurrentMap changes, so that it is the name of the map being
    // left.
    app->NoteLastMap(CurrentMapName());
    doc->m_pCurrentMap = plan;
    plan->m_Word2 = 1;
    app->SetMonitorPlanMode(0);
    app->SetCurrentMap(plan);
    // With no sender named, the update reaches every view of the document, this one included.
    doc->UpdateAllViews(nullptr);
}

// Shows the map a site lies on, which the site names in m_String2. If no plan has that name, the
// present map stays.
void CLocatorView::GoToMap(const CSite* site) {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!app || !doc || !site) {
        return;
    }
    // In monitor plan mode the switch is made even to the map of the same name, since SwitchToMap
    // is also what ends that mode.
    if (site->m_String2 == CurrentMapName() && app->InMonitorPlanMode() == 0) {
        return;
    }
    if (auto* plan = dynamic_cast<CPlan*>(doc->m_Plans.Get(site->m_String2))) {
        SwitchToMap(plan);
        // The map comes up in sight: full-screen or third-screen video gives way to it. A
        // console nobody is logged into shows no video and keeps its title window.
        if (app->UserLoggedIn()) {
            app->ShowMapWindow();
        }
        Invalidate(TRUE);
    }
}

// ---- module reports ----

std::string CLocatorView::ModuleText(int position) {
    if (position > 15) {
        // Sixteen positions make one group: 35 gives "Slave2 Mod 3" (35 / 16 = 2, remainder 3),
        // while 7 gives "Master Mod 7". ReportModuleOk finds its lines by comparing this text, so
        // both reports have to build it here.
        return mor::Format("Slave%u Mod %u", unsigned(position / 16), unsigned(position % 16));
    }
    return mor::Format("Master Mod %u", unsigned(position));
}

// Gives the list only when its window exists. A result that is not null also proves that there is
// a top bar, which is why the two reports below use the bar without testing it.
CComboBox* CLocatorView::ModuleList() const {
    CMor3App* app = GetMor3App();
    CTopBar* bar = app ? app->TopBar() : nullptr;
    CComboBox* list = bar ? bar->m_wndModules : nullptr;
    return list && list->m_hWnd ? list : nullptr;
}

// Adds a line for each report, even when the module is listed already; ReportModuleOk takes all of
// its lines out again. The event is logged whether or not there is a list to show it in.
void CLocatorView::ReportModuleDown(int position) {
    CMor3App* app = GetMor3App();
    if (!app || !mor::devices::ModuleStateTable::Holds(position)) {
        return;
    }
    // The serial link has counted the report in the module's down counter already.
    const std::string text = ModuleText(position);
    CTopBar* bar = app->TopBar();
    if (CComboBox* list = ModuleList()) {
        // The list drops down only as it comes into sight. While it stays visible, further reports
        // do not open it again if the operator has closed it.
        if (!list->IsWindowVisible()) {
            list->ShowWindow(SW_SHOW);
            if (!list->GetDroppedState()) {
                list->ShowDropDown(TRUE);
            }
            bar->Invalidate();
        }
        list->AddString(text);
        list->SetCurSel(list->GetCount() - 1);
        // Stays set until ReportModuleOk has removed the last line.
        bar->m_bModuleDown.store(1);
    }
    app->AddEvent(text + " Down");
}

void CLocatorView::ReportModuleOk(int position) {
    CMor3App* app = GetMor3App();
    if (!app || !mor::devices::ModuleStateTable::Holds(position)) {
        return;
    }
    const std::string text = ModuleText(position);
    CTopBar* bar = app->TopBar();
    if (CComboBox* list = ModuleList()) {
        // Runs from the end because deleting a line moves the later ones up. It does not stop at
        // the first match, since a module that was reported down several times has several lines.
        for (int line = list->GetCount() - 1; line >= 0; --line) {
            if (list->GetLBText(line) == text) {
                list->DeleteString(static_cast<UINT>(line));
            }
        }
        if (list->GetCount() > 0) {
            list->SetCurSel(list->GetCount() - 1);
        } else {
            // The last module is back. The focus moves to the bar before the list is hidden, so
            // that the keyboard is not left with a window out of sight.
            list->ShowDropDown(FALSE);
            bar->SetFocus();
            list->ShowWindow(SW_HIDE);
            bar->m_bModuleDown.store(0);
        }
        bar->Invalidate();
    }
    app->AddEvent(text + " OK");
}

// ---- diagnostics ----

void CLocatorView::DumpAlarmDiagnostics() {
    CMor3App* app = GetMor3App();
    const CLocatorDoc* doc = GetDocument();
    if (!app || !doc) {
        return;
    }
    const mor::devices::AlarmStateTable& states = app->AlarmStates();
    // The clamp keeps both loops below inside the state table, whatever count the application
    // gives.
    const int alarms = std::clamp(app->AlarmCount(), 0, mor::devices::AlarmStateTable::Size);
    const auto pending = static_cast<unsigned>(doc->ActiveAlarms().size());
    // A negative count is raised to 0 before the cast; as unsigned, -1 would be logged as
    // 4294967295.
    const auto listed = static_cast<unsigned>(std::max(CLocatorDoc::NoOfActiveAlarms(), 0));
    constexpr uint32_t kBits =
        AlarmState::Active | AlarmState::Acknowledged | AlarmState::Shunted | AlarmState::Trouble;
    // With m_bAlarmDiag at 0 only totals are logged; otherwise the points are gone through one by
    // one below.
    if (m_bAlarmDiag == 0) {
        // Only the FlashPoint 3D consoles count the reported and the listed alarms.
        const bool counts = app->Capture().BackEnd() == CaptureBackEnd::FlashPoint3D;
        unsigned active = 0;
        unsigned blinking = 0;
        for (int i = 0; i < alarms; ++i) {
            const uint32_t s = states.Get(i).value_or(0);
            // The masked bits must be Active alone: a point that is also acknowledged, shunted or
            // in trouble is not counted, and status contacts are left out altogether.
            if ((s & AlarmState::StatusContact) || (s & kBits) != AlarmState::Active) {
                continue;
            }
            ++active;
            if (s & AlarmState::OnCurrentMap) {
                ++blinking;
            }
        }
        if (counts) {
            app->AddEvent(mor::Format("Number of Reported Active Alarms %u", active));
        }
        app->AddEvent(mor::Format("Number of Reported Blinking Alarms %u", blinking));
        app->AddEvent(mor::Format("Number of Alarms in Pending Queue %u", pending));
        if (counts) {
            app->AddEvent(mor::Format("Number of Listed Active Alarms %u", listed));
        }
        return;
    }
    app->AddEvent(mor::Format("Alarm Diag, Active Alarms = %u", listed));
    unsigned redAndBlue = 0;
    unsigned blinking = 0;
    for (int i = 0; i < alarms; ++i) {
        const uint32_t s = states.Get(i).value_or(0);
        if (s & AlarmState::StatusContact) {
            continue;
        }
        // The mask takes away the flags outside kBits, such as the one for the current map, so
        // that the exact comparisons below are not upset by them.
        const uint32_t bits = s & kBits;
        const bool onMap = (s & AlarmState::OnCurrentMap) != 0;
        // 0x05 is 0x01 with bit 0x04 added, and 0x81 is 0x01 with bit 0x80. This pass accepts
        // three values where the short report accepts one, so the two blinking totals can differ.
        const bool counted = bits == 0x01 || bits == 0x05 || bits == 0x81;
        if (counted) {
            ++redAndBlue;
            if (onMap) {
                ++blinking;
                app->AddEvent(mor::Format(
                    bits == 0x05 ? "Alarm %uShould Blink" : "Alarm %u Should Blink", unsigned(i)));
            }
        } else if ((bits == 0x09 || bits == 0x0D) && onMap) {
            app->AddEvent("This Alarm Should Not Blink");
        }
        // A point is valid if it passes either test: as an alarm point with a site in the
        // document, or as an access point that is tied to an auxiliary site.
        const bool validAlarm = (s & AlarmState::IsAlarmPoint) &&
                                doc->m_AlarmSites.Get(static_cast<uint16_t>(i)) != nullptr;
        const bool validAccess = (s & AlarmState::IsAccessPoint) &&
                                 doc->m_AlarmToAuxSite.count(static_cast<uint16_t>(i)) != 0;
        // Only points in one of the five states compared above are checked, so an idle point
        // without a site is not reported.
        if ((counted || bits == 0x09 || bits == 0x0D) && !validAlarm && !validAccess) {
            app->AddEvent(mor::Format("Alarm %u Is Not a valid Alarm Site", unsigned(i)));
        }
    }
    app->AddEvent(mor::Format("Number of Red and Blue Alarms %u", redAndBlue));
    app->AddEvent(mor::Format("Number of Reported Blinking Alarms %u", blinking));
    app->AddEvent(mor::Format("Number of Alarms in Pending Queue %u", pending));
    app->AddEvent("End of Alarm Diag");
}
