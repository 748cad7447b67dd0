// The map view's mouse outside programming mode: which site a click hits, what a click does per
// kind of site, the talk icons, the pop-up menus taken from the main menu, and the road of an
// alarm through the alarm pop-up to its acknowledge or shunt.

#include "console/mapview/CLocatorView.h"

#include "console/app/CMor3App.h"
#include "console/devices/AlarmState.h"
#include "console/devices/SendMacro.h"
#include "console/devices/SendQueue.h"
#include "console/devices/SerialSiteSnapshot.h"
#include "console/dialogs/alarms/CAlarmPopupDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/AlarmArming.h"
#include "console/mapview/AlarmCounters.h"
#include "console/mapview/ViewCommandEdits.h"
#include "console/services/AppFlags.h"
#include "console/services/CLogEntry.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CAuxiliaryBttn.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CUnivMux.h"
#include "console/site/CUserSetup.h"
#include "console/site/CVorn.h"
#include "platform/afx/DC.h"
#include "platform/afx/Menu.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

#include <algorithm>

namespace {

namespace AlarmState = mor::devices::AlarmState;
using mor::devices::SerialCommand;
using mor::mapview::WithAddress;
using mor::mapview::WithLetter;
using mor::mapview::WithParameter;

// Tags held in a site's m_Byte. OnSiteClicked switches on them, and the button handlers use them
// to tell alarms and cameras from the rest.
constexpr uint8_t kMonitorTag = CMonitorSite::kTypeTag;
constexpr uint8_t kRecorderTag = 2;
constexpr uint8_t kMapLinkTag = 3;
constexpr uint8_t kPresetIconTag = 4;
constexpr uint8_t kFixedCameraTag = CFixedCmraSite::kTypeTag;
constexpr uint8_t kDomeTag = CPTZCmraSite::kTypeTag;
constexpr uint8_t kAuxSiteTag = CAuxSite::kTypeTag;
constexpr uint8_t kAlarmTag = CAlarmSite::kTypeTag;

// Icon codes held in a site's m_Word1. They pick out special cases within a tag: a preset icon
// with kVcrIcon opens a menu instead of calling a camera.
constexpr uint16_t kTalkIcons[] = {75, 76};
constexpr uint16_t kVcrIcon = 80;
constexpr uint16_t kLeaveMonitorScreenIcon = CMonitorSite::kLeaveMonitorScreenIconCode;
constexpr uint16_t kHelixDomeIcon = CPTZCmraSite::kHelixDomeIcon;
constexpr uint16_t kOverviewLinkIcon = 91;
constexpr uint16_t kPreviousMapLinkIcon = 92;
constexpr uint16_t kMultiplexerIcons[] = {104, 105};
constexpr uint16_t kUniversalMuxIcon = CMonitorSite::kUniversalMultiplexerIconCode;
// "Site Select" on a monitor and on a multiplexer.
constexpr UINT kSelectOnMonitor = 32828;
constexpr UINT kSelectOnMultiplexer = 32865;

// Words of the alarm and auxiliary sites.
constexpr int kContactWord = 2;
// Only the low byte of this word is the level, so readers mask it with 0xFF. It is stored one
// below the level it stands for.
constexpr int kAcknowledgeLevelWord = 13;

bool IsCamera(const CSite* site) {
    return site && (site->m_Byte == kFixedCameraTag || site->m_Byte == kDomeTag);
}

// The site must not be null here, unlike in IsCamera.
bool IsMultiplexer(const CSite* site) {
    return std::find(std::begin(kMultiplexerIcons), std::end(kMultiplexerIcons), site->m_Word1) !=
           std::end(kMultiplexerIcons);
}

// True when at least one of the bits is set, not when all are: asked for Shunted | Standby, either
// one is enough.
bool Has(uint32_t word, uint32_t bits) {
    return (word & bits) != 0;
}

// Pending: in alarm, not acknowledged, and in trouble or neither shunted nor on standby.
bool IsPending(uint32_t s) {
    // Trouble overrides a shunt: Active with Shunted is not pending, Active with Shunted and
    // Trouble is, and Acknowledged ends it in both cases.
    return Has(s, AlarmState::Active) && !Has(s, AlarmState::Acknowledged) &&
           (Has(s, AlarmState::Trouble) || !Has(s, AlarmState::Shunted | AlarmState::Standby));
}

} // namespace

// ---- helpers shared by the clicks and the alarm actions ----

CPoint CLocatorView::ConsolePoint(CPoint point) const {
    // Adds the main frame's m_ptOrigin to place pop-up menus. Without a main frame the offset is
    // 0,0 and the point comes back unchanged.
    CMor3App* app = GetMor3App();
    const CPoint origin = app && app->MainFrame() ? app->MainFrame()->m_ptOrigin : CPoint(0, 0);
    return CPoint(point.x + origin.x, point.y + origin.y);
}

// Null when the application, the frame, its menu or the named pop-up is absent, so callers test
// the result. The pop-up is part of the main menu: track it, do not destroy it.
CMenu* CLocatorView::MainMenuPopup(const char* name) const {
    CMor3App* app = GetMor3App();
    CMenu* bar = app && app->MainFrame() ? app->MainFrame()->GetMenu() : nullptr;
    return bar ? bar->FindPopup(name) : nullptr;
}

// The result tells whether the menu was found, not whether the operator chose something from it.
// The owner is the window that gets the chosen command.
bool CLocatorView::TrackMainMenuPopup(const char* name, CPoint at, CWnd* owner) {
    CMenu* popup = MainMenuPopup(name);
    if (!popup) {
        return false;
    }
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, owner);
    return true;
}

// The site's m_Word4 is the position of its submenu inside "Mult". This view owns the menu, so the
// chosen command arrives here and not at the main frame.
void CLocatorView::TrackMultiplexerMenu(const CSite* site) {
    CMenu* models = MainMenuPopup("Mult");
    // A model outside the menu shows nothing.
    CMenu* keys = models ? models->GetSubMenu(site->m_Word4) : nullptr;
    if (!keys) {
        return;
    }
    const CPoint at = ConsolePoint(CPoint(site->m_Location.x, site->m_Location.y + 60));
    keys->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

// An index outside the document's macro list sends nothing, so callers may pass a number taken
// from a site or the call table without checking it first.
void CLocatorView::SendDocumentMacro(int index) {
    CMor3App* app = GetMor3App();
    const CLocatorDoc* doc = GetDocument();
    if (!app || !doc || index < 0 || index >= doc->m_Macros.GetSize()) {
        return;
    }
    mor::devices::SendMacro(app->LinkSendQueue(), doc->m_Macros[index],
                            app->Settings().Get(Profile::MacroDelay));
}

// Sends a camera's command by the route in the call table. An entry holds the receiver, counted
// from 1, in its low 16 bits and the macro in its high 16 bits: 0x00030005 means receiver address
// 4 and macro 3. With no receiver the command goes to the camera's own number, and then neither an
// After macro nor the repeated call is sent.
void CLocatorView::QueueCameraCall(int camera, SerialCommand command, MacroOrder order,
                                   bool repeatCall) {
    CMor3App* app = GetMor3App();
    if (!app) {
        return;
    }
    // A camera outside the table gets entry 0: no receiver and no macro, so its command goes
    // straight to its own number.
    const uint32_t entry = camera >= 0 && static_cast<size_t>(camera) < app->CameraCalls().size()
                               ? app->CameraCalls()[static_cast<size_t>(camera)]
                               : 0;
    const int receiver = static_cast<int>(entry & 0xFFFF);
    const int macro = static_cast<int>(entry >> 16);
    mor::devices::SendQueue& queue = app->LinkSendQueue();
    // A Before macro must be queued ahead of the command, and it goes out whether or not the entry
    // names a receiver.
    if (order == MacroOrder::Before && macro > 0) {
        SendDocumentMacro(macro);
    }
    if (receiver > 0) {
        queue.QueueSerialCommand(WithAddress(receiver - 1, command));
        if (repeatCall) {
            // The second command is built from a template, with this console's
            // CommandTemplatesAddress as its parameter, and goes to the same receiver as the
            // first.
            queue.QueueSerialCommand(
                WithAddress(receiver - 1, WithParameter(app->CommandTemplatesAddress(),
                                                        mor::devices::CameraToMonitorTemplate)));
        }
        if (order == MacroOrder::After) {
            SendDocumentMacro(macro);
        }
        // A routed call ends here. Falling through would queue the command a second time,
        // addressed to the camera itself.
        return;
    }
    queue.QueueSerialCommand(WithAddress(camera, command));
}

// Builds the '#' command in m_DomeCommand and returns a copy. The member keeps the camera's own
// address even when QueueCameraCall sends the copy to a receiver, so a later command made from
// m_DomeCommand starts from this camera.
SerialCommand CLocatorView::CameraCallCommand(int camera) {
    CMor3App* app = GetMor3App();
    m_DomeCommand = WithLetter('#', WithAddress(camera, m_DomeCommand));
    if (app) {
        m_DomeCommand = WithParameter(app->CommandTemplatesAddress(), m_DomeCommand);
    }
    return m_DomeCommand;
}

// Makes a camera the one that later commands and buttons refer to. A site that is not a
// CBaseCameraSite changes nothing. Callers run it before they queue a preset or set buttons of
// their own, because it readdresses the stored commands and replaces m_pCurrentButtons.
void CLocatorView::MakeCurrentCamera(CSite* camera) {
    CLocatorDoc* doc = GetDocument();
    auto* cameraSite = dynamic_cast<CBaseCameraSite*>(camera);
    if (!doc || !cameraSite) {
        return;
    }
    doc->m_pLiveCamera = cameraSite;
    // All three stored commands take the new address together. One left behind would send its next
    // command to the camera used before.
    m_DomeCommand = WithAddress(camera->m_Word2, m_DomeCommand);
    m_StopCommand = WithAddress(camera->m_Word2, m_StopCommand);
    m_SecondStopCommand = WithAddress(camera->m_Word2, m_SecondStopCommand);
    // The buttons of a dome that has them; a fixed camera has none.
    auto* dome = dynamic_cast<CPTZCmraSite*>(camera);
    if (dome && !dome->m_Buttons.IsEmpty()) {
        // This points into the dome itself and owns nothing, so it must not outlive the dome.
        doc->m_pCurrentButtons = &dome->m_Buttons;
        doc->m_pCurrentAuxSite = nullptr;
    } else {
        doc->m_pCurrentButtons = nullptr;
    }
    ShowCurrentButtons();
}

// Call this after each change of m_pCurrentButtons; the frame's texts do not follow the pointer by
// themselves. A null list is passed on as it is.
void CLocatorView::ShowCurrentButtons() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (app && doc && app->MainFrame()) {
        app->MainFrame()->SetAuxButtonTexts(doc->m_pCurrentButtons);
    }
}

void CLocatorView::ShowCurrentCameraVideo() {
    if (CMor3App* app = GetMor3App()) {
        // The mode is put to Map first, so that the toggle starts from the same mode whatever was
        // on screen before.
        app->SetVideoMode(DisplayMode::Map);
        app->ToggleVideo();
    }
}

// Does nothing in Map mode or before the video window has been created.
void CLocatorView::EnableVideoWindow() {
    CMor3App* app = GetMor3App();
    if (app && app->VideoMode() != DisplayMode::Map && app->MainFrame() &&
        app->MainFrame()->m_wndVideo.m_hWnd) {
        app->MainFrame()->m_wndVideo.EnableWindow(TRUE);
    }
}

void CLocatorView::RemoveActiveAlarm(int number) {
    if (CMor3App* app = GetMor3App()) {
        app->RemoveActiveAlarm(number);
    }
}

// ---- the buttons ----

CSite* CLocatorView::PressedSite(CPoint point) {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    // Stored before the login check, in logical coordinates. In programming mode EditingMouseMove
    // measures the drag distance from this point.
    m_ptLastButtonDown = LogicalPoint(point);
    CSite* site = app && doc && app->UserLoggedIn()
                      ? doc->FindSiteAt(m_ptLastButtonDown, app->InMonitorPlanMode() != 0)
                      : nullptr;
    // With nobody logged in, a press counts as a miss. The selection is dropped here, so callers
    // need only return on null.
    if (!site) {
        Deselect();
        EnableVideoWindow();
    }
    return site;
}

// Outside programming mode a press mostly just selects, and OnSiteClicked does the work when the
// button goes up. Two things happen on the press itself: a talk icon sends its command, and a
// pending alarm opens its pop-up if the user's level allows.
void CLocatorView::OnLButtonDown(UINT nFlags, CPoint point) {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!app || !doc) {
        CScrollView::OnLButtonDown(nFlags, point);
        return;
    }
    // This comes before the hit test because EditingButtonDown makes its own, and skips it while
    // an icon is carried.
    if (app->InProgrammingMode() != 0) {
        EditingButtonDown(point);
        return;
    }
    CSite* site = PressedSite(point);
    if (!site) {
        return;
    }
    if (site->m_Byte != kAlarmTag) {
        Deselect();
        Select(site);
        if (std::find(std::begin(kTalkIcons), std::end(kTalkIcons), site->m_Word1) !=
            std::end(kTalkIcons)) {
            // 'V' goes out on the press. The matching 'v' is prepared here in m_StopCommand, and
            // OnLButtonUp sends it once it sees m_bTalkKeyDown.
            m_DomeCommand = WithLetter('V', m_DomeCommand);
            app->LinkSendQueue().QueueSerialCommand(m_DomeCommand);
            m_StopCommand = WithLetter('v', m_StopCommand);
            m_bTalkKeyDown = true;
        }
        EnableVideoWindow();
        return;
    }
    const int number = site->m_Word2;
    const std::optional<uint32_t> state = app->AlarmStates().Get(number);
    // An alarm without a state, or one that is not pending, is selected like any other site. The
    // button up then opens its "H1" menu.
    if (!state || !IsPending(*state)) {
        Deselect();
        Select(site);
        EnableVideoWindow();
        return;
    }
    const auto* alarm = dynamic_cast<const CAlarmSite*>(site);
    const CUserSetup* user = app->CurrentUser();
    if (!alarm || !user) {
        return;
    }
    const int level = alarm->GetWord(kAcknowledgeLevelWord) & 0xFF;
    // A lower m_Word1 means more rights. With a stored level of 2, users with m_Word1 up to 3 get
    // the pop-up and a user with 4 is refused.
    if (level + 1 >= user->m_Word1) {
        OnAlarmClicked(site, number);
        return;
    }
    // Refused for the level: the operator is told why nothing opens.
    SetStatusText(mor::Format("ALARM %u: acknowledge level %u needed, %s has level %u",
                              unsigned(number), unsigned(level + 1), user->m_String1.c_str(),
                              unsigned(user->m_Word1)));
}

void CLocatorView::OnLButtonUp(UINT nFlags, CPoint point) {
    CMor3App* app = GetMor3App();
    if (app && app->InProgrammingMode() != 0) {
        EditingButtonUp(point);
        return;
    }
    if (!app || !m_pSelectedSite) {
        CScrollView::OnLButtonUp(nFlags, point);
        return;
    }
    // Handled before the ordinary click, so that letting go of a talk icon ends the talk and does
    // not also run OnSiteClicked.
    if (m_bTalkKeyDown) {
        app->LinkSendQueue().QueueSerialCommand(m_StopCommand);
        m_bTalkKeyDown = false;
        Deselect();
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    OnSiteClicked(m_pSelectedSite, screen.x, screen.y);
}

void CLocatorView::OnRButtonDown(UINT nFlags, CPoint point) {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!app || !doc || app->InProgrammingMode() != 0 || !app->UserLoggedIn()) {
        CScrollView::OnRButtonDown(nFlags, point);
        return;
    }
    CSite* site = doc->FindSiteAt(LogicalPoint(point), app->InMonitorPlanMode() != 0);
    auto* camera = dynamic_cast<CBaseCameraSite*>(site);
    if (!IsCamera(site) || !camera) {
        return;
    }
    // Set before any menu opens or command is sent, so that their handlers find the camera. It
    // stays set afterwards: a later click on a monitor in the plan takes it from here.
    m_pRightClickedCamera = site;
    // A linked camera whose recorder's window is open offers "Search"; with no recorder window
    // open at all it offers the monitor screen and the playback; otherwise (another recorder's
    // window open, or not linked) the monitor screen comes at once.
    if (camera->m_nRecorder > -1) {
        const bool ownWindow = FindRecorderWindow(camera->m_pRecorder) != nullptr;
        const int index = ownWindow                ? kRecorderSearchSubMenu
                          : m_RecorderWnds.empty() ? kRecorderCameraSubMenu
                                                   : -1;
        if (index >= 0) {
            if (CMenu* popup = RecorderSubMenu(index)) {
                const CPoint shown = ConsolePoint(CPoint(point.x, point.y + 32));
                popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, shown.x, shown.y, this);
            }
            return;
        }
    }
    SendMessage(WM_COMMAND, ID_MONITOR_SCREEN, 0);
}

// ---- what a click does ----

void CLocatorView::OnSiteClicked(CSite* site, int x, int y) {
    CMor3App* app = GetMor3App();
    if (!app || !site) {
        return;
    }
    // Of the cases below, only the recorder's uses x and y; the menus are placed from the site's
    // own location.
    y += 16;
    // Tested ahead of the switch, so this icon leaves the monitor screen whatever its tag, in
    // programming mode too.
    if (site->m_Word1 == kLeaveMonitorScreenIcon) {
        LeaveMonitorScreen();
        return;
    }
    const bool programming = app->InProgrammingMode() != 0;
    const bool monitorPlan = app->InMonitorPlanMode() != 0;
    // Set by the clicks that end the choice of a monitor for a right-clicked camera. Where it
    // stays false, as for a map link or another camera, the remembered camera is kept.
    bool forgetCamera = false;
    switch (site->m_Byte) {
    case kMonitorTag:
        if (!monitorPlan) {
            forgetCamera = true;
            break;
        }
        // A right-clicked camera goes to the monitor chosen ("Site Select").
        if (m_pRightClickedCamera) {
            // A monitor's m_Word2 counts from 1 and the template address from 0: with address 4,
            // monitor 5 is the one in use. A click on that one sends nothing and keeps the camera
            // remembered.
            if (site->m_Word2 - 1 != app->CommandTemplatesAddress()) {
                // SendMessage returns after the command's handler has run, so the camera may be
                // cleared on the next line but not before this one.
                SendMessage(WM_COMMAND,
                            IsMultiplexer(site) ? kSelectOnMultiplexer : kSelectOnMonitor, 0);
                m_pRightClickedCamera = nullptr;
            }
            break;
        }
        // This test must stay ahead of the next one, which takes an icon missing from
        // kMultiplexerIcons to the "Mon" menu.
        if (const auto* universal = dynamic_cast<const CUnivMux*>(site);
            universal && !programming && site->m_Word1 == kUniversalMuxIcon) {
            ShowUnivMuxMenu(*universal);
            break;
        }
        // A listed multiplexer gets its key menu only when its code is kMultiplexerIconCode; with
        // another code the click opens nothing.
        if (!programming && !IsMultiplexer(site)) {
            const CPoint at = ConsolePoint(CPoint(site->m_Location.x, site->m_Location.y + 32));
            TrackMainMenuPopup("Mon", at, this);
        } else if (!programming && site->m_Word1 == CMonitorSite::kMultiplexerIconCode) {
            TrackMultiplexerMenu(site);
        }
        break;
    case kRecorderTag:
        if (programming) {
            break;
        }
        // The recorder's handler decides whether the remembered camera is dropped.
        forgetCamera = OnRecorderClicked(site, x, y);
        break;
    case kMapLinkTag:
        FindMapByName(site);
        break;
    case kPresetIconTag:
        OnPresetIconClicked(site);
        break;
    case kFixedCameraTag:
    case kDomeTag:
        CallCameraToMonitor(site);
        break;
    case kAuxSiteTag:
        OnAuxSiteClicked(site);
        break;
    case kAlarmTag:
        if (programming) {
            forgetCamera = true;
            break;
        }
        TrackMainMenuPopup("H1", ConsolePoint(CPoint(site->m_Location.x, site->m_Location.y + 32)),
                           app->MainFrame() ? static_cast<CWnd*>(app->MainFrame())
                                            : static_cast<CWnd*>(this));
        break;
    default:
        forgetCamera = true;
        break;
    }
    if (forgetCamera) {
        m_pRightClickedCamera = nullptr;
    }
}

void CLocatorView::LeaveMonitorScreen() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!app || !doc) {
        return;
    }
    // Without a current map there is nothing to go back to: the case is logged, and the mode and
    // the remembered camera stay as they are.
    if (!doc->m_pCurrentMap) {
        CLogEntry("Current Map NULL in Exit Mon Screen Icon");
        return;
    }
    m_pRightClickedCamera = nullptr;
    // Out of monitor-plan mode, the map drawn again and shown.
    app->OnVideoOff();
    // Entered from live video: the live video comes back.
    if (ClearAppFlags(AppFlag::VideoShownOnMonitorScreen) & AppFlag::VideoShownOnMonitorScreen) {
        // The test above also cleared the flag, so the next leave does not bring the video back
        // unless the flag has been set again.
        ShowCurrentCameraVideo();
    }
}

void CLocatorView::CallCameraToMonitor(CSite* site) {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!app || !doc) {
        return;
    }
    CWnd* video = app->MainFrame() && app->MainFrame()->m_wndVideo.m_hWnd
                      ? &app->MainFrame()->m_wndVideo
                      : nullptr;
    // A visible video window only gets a new caption. A hidden one is shown when the current map's
    // m_Word2 is not 0, and that word is then cleared so that the next call does not show it
    // again. The camera is called in either case.
    if (video && video->IsWindowVisible()) {
        video->SetWindowText(doc->GetCurrentSiteCaption());
    } else if (doc->m_pCurrentMap && doc->m_pCurrentMap->m_Word2 != 0) {
        doc->m_pCurrentMap->m_Word2 = 0;
        ShowCurrentCameraVideo();
        if (video) {
            video->Invalidate();
        }
    }
    // The macro goes ahead of the call here, while the preset and auxiliary clicks send theirs
    // after it.
    QueueCameraCall(site->m_Word2, CameraCallCommand(site->m_Word2), MacroOrder::Before);
}

void CLocatorView::OnPresetIconClicked(CSite* site) {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!app || !doc) {
        return;
    }
    // This icon shares the preset tag but names no camera, so it must be handled before the lookup
    // below.
    if (site->m_Word1 == kVcrIcon) {
        TrackMainMenuPopup("vcr", ConsolePoint(CPoint(site->m_Location.x, site->m_Location.y + 32)),
                           this);
        return;
    }
    auto* camera = dynamic_cast<CSite*>(doc->m_Cameras.Get(site->m_Word2));
    if (!camera) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    // Must run before the preset is queued: it puts the camera's address into m_SecondStopCommand,
    // from which the preset command is built.
    MakeCurrentCamera(camera);
    SetStatusText("");
    QueueCameraCall(camera->m_Word2, CameraCallCommand(camera->m_Word2), MacroOrder::After);
    if (camera->m_Byte != kDomeTag) {
        return;
    }
    int preset = site->m_Word3;
    const bool helix = camera->m_Word1 == kHelixDomeIcon;
    // A helix dome takes presets up to 61, other domes up to 11. The camera call is already queued
    // by now, so a refused number stops only the preset.
    if ((!helix && preset > 11) || (helix && preset > 61)) {
        AfxMessageBox("Wrong Preset Function No");
        return;
    }
    // On a dome that is not a helix, 10 becomes 63 and 11 becomes 64; a helix gets its number
    // unchanged. This must follow the range check, which would refuse the shifted numbers.
    if (!helix && (preset == 10 || preset == 11)) {
        preset += 53;
    }
    app->LinkSendQueue().QueueSerialCommand(
        WithParameter(preset, WithLetter('E', m_SecondStopCommand)));
}

void CLocatorView::OnAuxSiteClicked(CSite* site) {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    auto* aux = dynamic_cast<CAuxSite*>(site);
    if (!app || !doc || !aux) {
        return;
    }
    // 1: access acknowledge.
    const int contact = aux->GetWord(kContactWord);
    // The contact word counts from 1: 5 stands for alarm 4. 0 means no contact, which the test
    // below rules out.
    const std::optional<uint32_t> s = app->AlarmStates().Get(contact - 1);
    if (contact > 0 && s && Has(*s, AlarmState::Active) && !Has(*s, AlarmState::Acknowledged)) {
        // A contact in trouble stays in its state, marked and counted as acknowledged. Otherwise
        // the low four state bits are cleared and the counter is left alone. Both leave the active
        // list and release the map.
        if (Has(*s, AlarmState::Trouble)) {
            app->AlarmStates().SetBits(contact - 1, AlarmState::Acknowledged);
            ++NoOfAckedAlarms();
        } else {
            app->AlarmStates().ClearBits(contact - 1, 0x0F);
        }
        RemoveActiveAlarm(contact - 1);
        app->AlarmStates().ReleaseMapAlarmOf(contact - 1);
        app->AddEvent(mor::Format("Access %u Acknowl.", unsigned(contact - 1)) + "\t" +
                      std::string(mor::devices::FirstLine(aux->m_String3)));
        app->Role().ReportToMaster('A', contact - 1);
        app->Role().QueueForSlaves('A', contact - 1);
    }
    // 2-4: the site's camera.
    CSite* camera = nullptr;
    // m_Word4 names a camera counted from 1 and comes before m_Word2: 3 means camera 2. If that
    // camera does not exist, the console beeps and falls back to m_Word2; a camera missing there
    // as well gives no sound.
    if (aux->m_Word4 > 0) {
        camera = dynamic_cast<CSite*>(doc->m_Cameras.Get(static_cast<uint16_t>(aux->m_Word4 - 1)));
        if (!camera) {
            MessageBeep(MB_ICONEXCLAMATION);
        }
    }
    if (!camera) {
        camera = dynamic_cast<CSite*>(doc->m_Cameras.Get(aux->m_Word2));
    }
    doc->m_pCurrentAuxSite = aux;
    if (camera) {
        MakeCurrentCamera(camera);
        QueueCameraCall(camera->m_Word2, CameraCallCommand(camera->m_Word2), MacroOrder::After,
                        true);
    } else if (doc->m_nVideoHold == 0) {
        // Held video stays on screen while the operator works the site.
        app->SetVideoMode(DisplayMode::Map);
        if (app->MainFrame() && app->MainFrame()->m_wndVideo.m_hWnd) {
            app->MainFrame()->m_wndVideo.ShowWindow(SW_HIDE);
        }
    }
    // Must follow MakeCurrentCamera, which may have put a dome's buttons here. The site's own
    // replace them, and a site without buttons leaves none.
    doc->m_pCurrentButtons = aux->m_Buttons.IsEmpty() ? nullptr : &aux->m_Buttons;
    ShowCurrentButtons();
    if (CWnd* video = app->MainFrame() ? &app->MainFrame()->m_wndVideo : nullptr;
        video && video->m_hWnd && video->IsWindowVisible()) {
        video->SetWindowText(doc->GetCurrentSiteCaption());
    }
    SetStatusText("");
    // 6: the site's own function.
    if (aux->m_Word3 > 0 && doc->m_pCurrentButtons) {
        // m_Word3 counts from 1, with 0 for no function: 3 is button 2 of the site's own list, set
        // just above.
        const auto* button = dynamic_cast<const CSite*>(
            doc->m_pCurrentButtons->Get(static_cast<uint16_t>(aux->m_Word3 - 1)));
        if (button) {
            const int function = button->m_Word3;
            const int address = camera ? camera->m_Word2 : aux->m_Word4 - 1;
            // Functions 1 to 159 are sent as the command's letter. Those above 512 name a macro,
            // so 515 sends macro 3. The numbers between, 512 included, do nothing.
            if (function >= 1 && function <= 159) {
                app->LinkSendQueue().QueueSerialCommand(
                    mor::devices::MakeSerialCommand(address, static_cast<char>(function), 0));
            } else if (function > 512 && function - 512 < doc->m_Macros.GetSize()) {
                SendDocumentMacro(function - 512);
            }
        }
    }
    Deselect();
}

// ---- the alarm pop-up ----

void CLocatorView::OnAlarmClicked(CSite* site, int number) {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    auto* alarm = dynamic_cast<CAlarmSite*>(site);
    const CUserSetup* user = app ? app->CurrentUser() : nullptr;
    if (!app || !doc || !alarm || !user) {
        return;
    }
    // The word read here decides the deferred actions and what the pop-up offers. It may be stale
    // once the pop-up closes, so the answer is checked and applied against the state read again.
    mor::devices::AlarmStateTable& states = app->AlarmStates();
    const uint32_t s = states.Get(number).value_or(0);
    // 1: actions that wait for the operator.
    if (Has(s, AlarmState::DeferredActions)) {
        // While another modal window is open the click is dropped whole, before any deferred
        // action starts.
        if (ConsoleModal().load() != 0) {
            Deselect();
            return;
        }
        // With no live camera the video window is moved to 200,40 and keeps its size.
        if (!doc->m_pLiveCamera && app->MainFrame() && app->MainFrame()->m_wndVideo.m_hWnd) {
            CRect rect;
            app->MainFrame()->m_wndVideo.GetWindowRect(&rect);
            app->MainFrame()->m_wndVideo.MoveWindow(200, 40, rect.Width(), rect.Height());
        }
        DoActionOnAlarm(site);
    }
    // The alarm pop-up offers the shunt only to a user whose rights allow it, never in trouble.
    CAlarmPopupDlg popup(*app, this);
    popup.m_bShunt = mor::mapview::MayShunt(*alarm, user->m_Word2) && !Has(s, AlarmState::Trouble);
    popup.m_strTitle = alarm->m_String1 + " " + mor::Format("%u", unsigned(number));
    popup.m_strInstructions = alarm->m_String3;
    // The flag covers just the time the pop-up is open. It must be reset on every result, or later
    // clicks on alarms with deferred actions would be dropped.
    ConsoleModal().store(1);
    const int result = popup.DoModal();
    ConsoleModal().store(0);
    // The answer counts for the user logged in now, with his levels now: an automatic logout
    // or a change of user may have come while the pop-up waited.
    const CUserSetup* answering = app->CurrentUser();
    const bool shunt = popup.m_bShunt == 1;
    // Anything but OK, nobody logged in, too low a right, or a shunt no longer allowed leaves the
    // alarm active and unanswered, with nothing logged or reported.
    if (result != IDOK || !answering ||
        (alarm->GetWord(kAcknowledgeLevelWord) & 0xFF) + 1 < answering->m_Word1 ||
        (shunt && !(mor::mapview::MayShunt(*alarm, answering->m_Word2) &&
                    !Has(states.Get(number).value_or(0), AlarmState::Trouble)))) {
        Deselect();
        return;
    }
    // The answer takes the alarm off the active list and releases the map it held.
    RemoveActiveAlarm(number);
    states.ReleaseMapAlarmOf(number);
    // The answer is written to the user's activity log.
    std::string text =
        mor::Format(shunt ? "ALARM %u Shunted" : "ALARM %u Acknowl.", unsigned(number)) + "\t" +
        std::string(mor::devices::FirstLine(alarm->m_String3));
    if (!popup.m_strResponse.empty()) {
        text += "\t\t\t\tNote: " + popup.m_strResponse;
    }
    app->AddActivity(text, 0);
    if (shunt) {
        ++NoOfShuntedAlarms();
        // The new word is worked out from the one in the table at that moment, not from s. An
        // alarm already restored also loses Active and Restored, so Active | Restored becomes
        // Shunted alone.
        states.Update(number, [](uint32_t word) {
            if (Has(word, AlarmState::Restored)) {
                word &= ~(AlarmState::Active | AlarmState::Restored);
            }
            return word | AlarmState::Shunted;
        });
        app->Role().ReportToMaster('S', number);
    } else {
        // Tells whether the alarm was already restored when answered. Then its Active, Restored
        // and Trouble bits go and it is not counted; otherwise it stays active, gains Acknowledged
        // and is counted.
        bool ended = false;
        states.Update(number, [&ended](uint32_t word) {
            ended = Has(word, AlarmState::Restored);
            if (ended) {
                return word & ~(AlarmState::Active | AlarmState::Restored | AlarmState::Trouble);
            }
            return word | AlarmState::Acknowledged;
        });
        if (!ended) {
            ++NoOfAckedAlarms();
        }
        app->Role().ReportToMaster('A', number);
        // An acknowledge goes to the slaves as well as the master; a shunt is reported to the
        // master only.
        app->Role().QueueForSlaves('A', number);
    }
    InvalidateSite(site, 0);
    Deselect();
}

// ---- maps ----

void CLocatorView::FindMapByName(const CSite* site) {
    // Links are followed outside programming mode only, so a click on a link being edited does not
    // change the map.
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!app || !doc || !site || app->InProgrammingMode() != 0) {
        return;
    }
    std::string name = site->m_String3;
    // Two icons ignore the name stored in the site: one goes to the overview map, the other to the
    // map shown last.
    if (site->m_Word1 == kOverviewLinkIcon) {
        name = OverviewMapName();
    } else if (site->m_Word1 == kPreviousMapLinkIcon) {
        name = app->LastMap();
    }
    // A link without a name does nothing and says nothing; a name that no plan has gets the
    // message below.
    if (name.empty()) {
        return;
    }
    auto* plan = dynamic_cast<CPlan*>(doc->m_Plans.Get(name));
    if (!plan) {
        AfxMessageBox("There Is No Map With This Name");
        return;
    }
    const CPlan* current = doc->m_pCurrentMap;
    // Maps are compared by name, and a link to the map already shown does nothing. A current map
    // without a name never counts as the same.
    if (current && !current->m_String1.empty() && current->m_String1 == plan->m_String1) {
        return;
    }
    SwitchToMap(plan);
}
