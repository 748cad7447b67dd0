/*
 * Lets the operator pick or place a HelixDome, edit its titles and send its settings to the dome
 * as short sequences of parameter codes. Handlers build a list of steps and hand it to m_pacer,
 * which the pace timer drives and which reports start and end through SetRunning, so the controls
 * that start sequences are locked meanwhile. A site number has to be chosen first: it sets the
 * pacer's address and unlocks the setup controls. Titles and recorder input go into the site
 * record at a save, while the setup boxes, speed and zoom only travel to the dome. Leaving is
 * itself a sequence whose last step closes the dialog.
 */
#include "console/dialogs/sites/CDomeSetupDlg.h"

#include "console/dialogs/common/TitleFilter.h"
#include "console/dialogs/sites/CameraNumbers.h"
#include "console/dialogs/sites/SiteDialogSupport.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

using Self = CDomeSetupDlg;
constexpr CameraKindSuffixes kSuffixes{" Fixed", " Helix", ""};
// A HelixDome's number is no fixed camera's nor another dome's.
constexpr CameraNumberRules kNumberRules{
    [](const CSite& found) -> const char* {
        // The type tag is tested first, so a fixed camera gets its own message; among the PTZ
        // sites only the icon code tells a HelixDome from another dome.
        if (found.m_Byte != CPTZCmraSite::kTypeTag) {
            return "Number Assigned To Fixed Camera. Try Again !";
        }
        return found.m_Word1 != kHelixIconCode ? "Number Assigned To PTZ Camera. Try Again !"
                                               : nullptr;
    },
    "No Such HelixDome Exists. Try Again",
};

// Everything that starts a sequence: disabled while one runs.
constexpr UINT kSequenceControls[] = {
    IDOK,
    Self::IDC_SITE,
    Self::IDC_DOWNLOAD,
    Self::IDC_SHOW_STATUS,
    Self::IDC_NEXT_PAGE,
    Self::IDC_PREV_PAGE,
    Self::IDC_HIDE_STATUS,
    Self::IDC_CLEAR_SETUP,
    Self::IDC_PRESETS,
    Self::IDC_CLEAR_PRESETS,
    Self::IDC_AREAS,
    Self::IDC_CLEAR_TITLES,
    Self::IDC_AUXILIARY,
    Self::IDC_RECORDER,
    Self::IDC_RETURN_START,
    Self::IDC_SYNC_START,
    Self::IDC_PRESET_RETURN,
    Self::IDC_TOUR_HOME,
    Self::IDC_LINE_LOCK,
    Self::IDC_RETURN_SPIN,
    Self::IDC_SYNC_SPIN,
};
// Disabled by a Start button, enabled again by its "Done".
constexpr std::initializer_list<UINT> kStepLocked = {
    Self::IDC_PRESETS,      Self::IDC_DOWNLOAD,    Self::IDC_CLEAR_PRESETS, Self::IDC_CLEAR_SETUP,
    Self::IDC_CLEAR_TITLES, Self::IDC_HIDE_STATUS, Self::IDC_SHOW_STATUS,   Self::IDC_NEXT_PAGE,
    Self::IDC_PREV_PAGE,    Self::IDC_AUXILIARY,   Self::IDC_SITE,          Self::IDC_AREAS,
    Self::IDC_RECORDER,
};

// Parallel to kZoomValues: the list position of the selected text is the index of the value sent,
// so both arrays must keep the same order and length. "6x" stands at index 4 and sends "16".
constexpr const char* kZooms[] = {"1x", "2x", "3x", "4x", "6x", "8x"};
constexpr const char* kZoomValues[] = {"11", "12", "13", "14", "16", "18"};
// Paired with kSpeedValues in the same way: "Medium" at index 1 sends "11".
constexpr const char* kSpeeds[] = {"Slow", "Medium", "Fast"};
constexpr const char* kSpeedValues[] = {"10", "11", "12"};

std::vector<std::string> Texts(std::span<const char* const> texts) {
    return {texts.begin(), texts.end()};
}

} // namespace

// Only the number list, its label and Cancel start enabled. The rest waits for
// EnableSetupControls(0), so no setting can be edited or sent before a site number is known.
const DialogTemplate& CDomeSetupDlg::Template() {
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_DISABLED;
    constexpr DWORD kBox = WS_TABSTOP | WS_DISABLED;
    constexpr DWORD kButton = WS_TABSTOP | WS_DISABLED;
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "HelixDome Setup",
        .cx = 217,
        .cy = 250,
        .controls = {
            Static(IDC_SITE_LABEL, "Enter Site #", {7, 5, 60, 9}),
            Combo(IDC_SITE, {7, 15, 60, 12}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Check(IDC_SYNC_TITLES, "S&ynchr. Titles", {75, 15, 70, 10}, kBox),
            Static(IDC_SITE_TITLE_LABEL, "Enter Site Title", {7, 32, 100, 9}, WS_DISABLED),
            Edit(IDC_SITE_TITLE, {7, 42, 100, 13}, ES_AUTOHSCROLL | WS_BORDER | kBox),
            Static(IDC_MONITOR_TITLE_LABEL, "Edit Monitor Title", {112, 32, 98, 9}, WS_DISABLED),
            Edit(IDC_MONITOR_TITLE, {112, 42, 98, 13}, ES_AUTOHSCROLL | WS_BORDER | kBox),
            Group(IDC_SETUP_GROUP, "Setup HelixDome", {5, 60, 207, 62}, WS_DISABLED),
            Check(IDC_AUTO_IRIS, "Auto I&ris Ctrl On/Off", {10, 70, 95, 10}, kBox),
            Check(IDC_INVERT, "P/T &Invert Off/On", {10, 81, 95, 10}, kBox),
            Check(IDC_PROP_SPEED, "&Prop. Speed On/Off", {10, 92, 95, 10}, kBox),
            Check(IDC_QUICK_SPIN, "&Quik Spin Off/On", {110, 70, 95, 10}, kBox),
            Check(IDC_SITE_DISPLAY, "Site # &Disp. Off/On", {110, 81, 95, 10}, kBox),
            Check(IDC_WHITE_BALANCE, "&White Balance On/Off", {110, 92, 95, 10}, kBox),
            Static(IDC_SPEED_LABEL, "&Auto Speed", {10, 105, 40, 9}, WS_DISABLED),
            Combo(IDC_SPEED, {50, 103, 50, 12}, kList).Items(Texts(kSpeeds)),
            Static(IDC_ZOOM_LABEL, "Elect. &Zoom", {110, 105, 45, 9}, WS_DISABLED),
            Combo(IDC_ZOOM, {155, 103, 50, 12}, kList).Items(Texts(kZooms)),
            Group(IDC_RETURN_GROUP, "Preset Auto Return", {5, 125, 102, 44}, WS_DISABLED),
            Check(IDC_PRESET_RETURN, "Off/On", {10, 135, 40, 10}, kBox),
            Spin(IDC_RETURN_SPIN, {55, 135, 10, 14}, WS_DISABLED),
            Static(IDC_RETURN_SPIN_LABEL, "Up/Down", {67, 137, 35, 9}, WS_DISABLED),
            Check(IDC_TOUR_HOME, "Tour/&Home", {10, 150, 50, 10}, kBox),
            PushButton(IDC_RETURN_START, "Start", {62, 150, 40, 13}, kButton),
            Group(IDC_SYNC_GROUP, "Sync Setup", {110, 125, 102, 44}, WS_DISABLED),
            Check(IDC_LINE_LOCK, "&LineLock/Int. Sync", {115, 135, 90, 10}, kBox),
            Spin(IDC_SYNC_SPIN, {115, 149, 10, 14}, WS_DISABLED),
            Static(IDC_SYNC_SPIN_LABEL, "Up/Down", {127, 152, 35, 9}, WS_DISABLED),
            PushButton(IDC_SYNC_START, "Start", {167, 150, 40, 13}, kButton),
            Group(IDC_DOWNLOAD_GROUP, "Download/Display Setup", {5, 172, 207, 54}, WS_DISABLED),
            PushButton(IDC_SHOW_STATUS, "Show Stat.", {10, 182, 45, 13}, kButton),
            PushButton(IDC_NEXT_PAGE, "Next Page", {60, 182, 45, 13}, kButton),
            PushButton(IDC_PREV_PAGE, "Prev.Page", {110, 182, 45, 13}, kButton),
            PushButton(IDC_DOWNLOAD, "Download", {160, 182, 45, 13}, kButton),
            PushButton(IDC_HIDE_STATUS, "Hide Status", {10, 197, 45, 13}, kButton),
            PushButton(IDC_CLEAR_SETUP, "Clr. Setup", {60, 197, 45, 13}, kButton),
            PushButton(IDC_PRESETS, "Presets", {110, 197, 45, 13}, kButton),
            PushButton(IDC_CLEAR_PRESETS, "Clr. Presets", {160, 197, 45, 13}, kButton),
            PushButton(IDC_AREAS, "Areas", {10, 211, 45, 13}, kButton),
            PushButton(IDC_CLEAR_TITLES, "Clr. Titles", {60, 211, 45, 13}, kButton),
            PushButton(IDC_AUXILIARY, "Auxil.", {110, 211, 45, 13}, kButton),
            PushButton(IDC_RECORDER, "Vorn", {160, 211, 45, 13}, kButton),
            PushButton(IDOK, "OK", {50, 231, 50, 14}, BS_DEFPUSHBUTTON | kButton),
            PushButton(IDCANCEL, "Cancel", {117, 231, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

// Both spin controls share one handler, since only the direction of the click matters. The status
// button passes mode 0 to ShowDomeStatus; modes 1 and 2 are used from inside the class by the line
// lock and preset return handlers.
CDomeSetupDlg::CDomeSetupDlg(ConsoleServices& services, CWnd* pParent)
    : CSiteSetupDlg(Template(), services, pParent),
      m_titles(*this, IDC_SITE_TITLE, IDC_MONITOR_TITLE, IDC_SYNC_TITLES),
      m_pacer(*this, kPaceTimer, services.LinkSendQueue(),
              [this](bool running) { SetRunning(running); }) {
    using D = CDomeSetupDlg;
    MapNotify(IDC_SITE, CBN_SELENDOK, &D::OnSelectSite);
    MapCommandFn(IDC_SITE_TITLE, EN_UPDATE, [this] { m_titles.OnUpdateDescription(); });
    MapCommandFn(IDC_MONITOR_TITLE, EN_UPDATE, [this] { m_titles.OnUpdateTitle(); });
    MapCommand(IDC_DOWNLOAD, &D::OnDownload);
    MapCommandFn(IDC_SHOW_STATUS, BN_CLICKED, [this] { ShowDomeStatus(0); });
    MapCommand(IDC_NEXT_PAGE, &D::OnNextPage);
    MapCommand(IDC_PREV_PAGE, &D::OnPrevPage);
    MapCommand(IDC_HIDE_STATUS, &D::OnHideStatus);
    MapNotify(IDC_SYNC_SPIN, UDN_DELTAPOS, &D::OnDeltaposSpin);
    MapNotify(IDC_RETURN_SPIN, UDN_DELTAPOS, &D::OnDeltaposSpin);
    MapCommand(IDC_PRESET_RETURN, &D::OnPresetReturn);
    MapCommand(IDC_TOUR_HOME, &D::OnTourHome);
    MapCommand(IDC_LINE_LOCK, &D::OnLineLock);
    MapCommand(IDC_SYNC_START, &D::OnSyncStart);
    MapCommand(IDC_RETURN_START, &D::OnReturnStart);
    MapCommand(IDC_CLEAR_PRESETS, &D::OnClearPresets);
    MapCommand(IDC_CLEAR_SETUP, &D::OnClearSetup);
    MapCommand(IDC_CLEAR_TITLES, &D::OnClearTitles);
    MapCommand(IDC_PRESETS, &D::OnPresets);
    MapCommand(IDC_AREAS, &D::OnAreas);
    MapCommand(IDC_AUXILIARY, &D::OnAuxiliary);
    MapCommand(IDC_RECORDER, &D::OnRecorderInput);
}

// A step carries no dome number of its own; the address is given to the pacer through SetAddress.
DomeCommandPacer::Step CDomeSetupDlg::Send(const char* parameter, bool wait) {
    return {.parameter = parameter, .wait = wait};
}

// The result can be null, as for a number whose dome has not been saved yet, so callers must test
// it or pass it on to code that takes null.
CPTZCmraSite* CDomeSetupDlg::FindDome(int number) const {
    return CameraAs<CPTZCmraSite>(m_pDoc, number);
}

BOOL CDomeSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pDoc = m_services.Document();
    m_titles.Init();
    auto* numbers = GetDlgItem<CComboBox>(IDC_SITE);
    const int cameras = FillCameraNumbers(*numbers, m_pDoc, m_services.CameraCount(), kSuffixes);
    GetDlgItem<CComboBox>(IDC_ZOOM)->SetCurSel(0);
    GetDlgItem<CComboBox>(IDC_SPEED)->SetCurSel(0);
    numbers->SetFocus();
    m_strPending.clear();
    for (UINT id : {IDC_TOUR_HOME, IDC_WHITE_BALANCE, IDC_QUICK_SPIN, IDC_SITE_DISPLAY,
                    IDC_AUTO_IRIS, IDC_PROP_SPEED, IDC_INVERT}) {
        // These are fixed starting values, not read from the dome or its record. The boxes show
        // what Download would send, not what the dome holds now.
        CheckDlgButton(static_cast<int>(id), BST_CHECKED);
    }
    // Valid numbers run from 0 to cameras - 1: with 16 cameras, 16 is already rejected. An invalid
    // number becomes -1 and the dialog waits in its locked state for OnSelectSite to supply one.
    if (m_nSiteNumber < 0 || m_nSiteNumber >= cameras) {
        m_nSiteNumber = -1;
        m_Recorder = {};
        return FALSE;
    }
    EnableSetupControls(0);
    // Selecting by code raises no CBN_SELENDOK, so the loading and addressing that OnSelectSite
    // would do is done here by hand. The site number doubles as the list position.
    numbers->SetCurSel(m_nSiteNumber);
    LoadDomeSite(m_nSiteNumber);
    CheckDlgButton(IDC_SYNC_TITLES, BST_CHECKED);
    CheckDlgButton(IDC_TOUR_HOME, BST_CHECKED);
    m_pacer.SetAddress(m_nSiteNumber);
    // FALSE tells the framework that the focus has been set here; TRUE would move it to the first
    // control.
    return FALSE;
}

// Mode 0 opens the dialog for a chosen number, mode 2 unlocks the controls of kStepLocked and
// other values lock them. Mode 0 leaves the spins, Preset Return, Tour/Home, Line Lock and the
// page buttons as they are, because those are opened by their own handlers.
void CDomeSetupDlg::EnableSetupControls(int mode) {
    if (mode == 0) {
        Enable({IDOK,
                IDC_WHITE_BALANCE,
                IDC_SYNC_TITLES,
                IDC_SITE_TITLE_LABEL,
                IDC_MONITOR_TITLE_LABEL,
                IDC_SITE_LABEL,
                IDC_SITE_TITLE,
                IDC_SHOW_STATUS,
                IDC_SITE,
                IDC_QUICK_SPIN,
                IDC_PRESETS,
                IDC_MONITOR_TITLE,
                IDC_SITE_DISPLAY,
                IDC_AUTO_IRIS,
                IDC_DOWNLOAD,
                IDC_SYNC_GROUP,
                IDC_ZOOM_LABEL,
                IDC_SPEED_LABEL,
                IDC_HIDE_STATUS,
                IDC_ZOOM,
                IDC_SPEED,
                IDC_RETURN_GROUP,
                IDC_RETURN_START,
                IDC_SYNC_START,
                IDC_AUXILIARY,
                IDC_PROP_SPEED,
                IDC_INVERT,
                IDC_AREAS,
                IDC_SETUP_GROUP,
                IDC_DOWNLOAD_GROUP,
                IDC_RECORDER},
               true);
        // Clearing needs a dome that exists.
        Enable({IDC_CLEAR_PRESETS, IDC_CLEAR_SETUP, IDC_CLEAR_TITLES}, !m_bNewSite);
        return;
    }
    Enable(kStepLocked, mode == 2);
}

// Calls must alternate. A second call with true would empty the remembered list while the controls
// are already disabled, and nothing would be enabled again at the end.
void CDomeSetupDlg::SetRunning(bool running) {
    // While a sequence runs nothing may start another; what was enabled comes back after it.
    if (running) {
        m_enabledBeforeRun.clear();
        for (UINT id : kSequenceControls) {
            CWnd* control = GetDlgItem(static_cast<int>(id));
            // A control that is already disabled is not recorded, so the end of the sequence does
            // not enable something a handler had locked before it.
            if (control->IsWindowEnabled()) {
                m_enabledBeforeRun.push_back(id);
                control->EnableWindow(FALSE);
            }
        }
        BeginWaitCursor();
        return;
    }
    for (UINT id : m_enabledBeforeRun) {
        GetDlgItem(static_cast<int>(id))->EnableWindow(TRUE);
    }
    m_enabledBeforeRun.clear();
    EndWaitCursor();
}

void CDomeSetupDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kPaceTimer) {
        m_pacer.OnTimer();
    }
}

void CDomeSetupDlg::LoadDomeSite(int number) {
    ShowCameraTexts(m_titles, m_Recorder, FindDome(number), m_bNewSite != 0, m_pDoc, number);
    GetDlgItem(IDC_SITE_TITLE)->SetFocus();
}

// ChooseCameraNumber still sees the old number in m_nSiteNumber and gets a callback that saves the
// setup of the previous site. Without a result the dialog keeps its site. Otherwise the pacer's
// address has to change along with the number, or later codes would go to the dome chosen before.
void CDomeSetupDlg::OnSelectSite() {
    const auto number =
        ChooseCameraNumber(*this, IDC_SITE, m_nSiteNumber, m_bNewSite != 0, m_pDoc, kNumberRules,
                           [this](int previous) { SaveReceiverSetup(previous); });
    if (!number) {
        return;
    }
    m_nSiteNumber = *number;
    m_pacer.SetAddress(*number);
    EnableSetupControls(0);
    LoadDomeSite(*number);
}

// Each setting is a menu code followed by its value. Boxes labelled "Off/On" send "10" when
// checked and those labelled "On/Off" send "11", which is why the arguments swap from line to
// line. With speed and zoom both selected the sequence has 18 steps, from "2C" to the closing
// "2F".
void CDomeSetupDlg::OnDownload() {
    const auto onOff = [this](UINT id, const char* checked, const char* unchecked) {
        return Send(Checked(id) ? checked : unchecked);
    };
    Steps steps{Send("2C"),
                Send("3F"),
                onOff(IDC_INVERT, "10", "11"),
                Send("34"),
                onOff(IDC_AUTO_IRIS, "11", "10"),
                Send("35"),
                onOff(IDC_SITE_DISPLAY, "10", "11"),
                Send("3D"),
                onOff(IDC_QUICK_SPIN, "10", "11"),
                Send("36"),
                onOff(IDC_WHITE_BALANCE, "11", "10"),
                Send("3E"),
                onOff(IDC_PROP_SPEED, "11", "10"),
                Send("38")};
    // The index counts from the front of the list above (0 is "2C", 1 is "3F"), so it must move
    // with the invert value if a step is inserted before it.
    steps[2].wait = false; // the invert value goes straight after its menu code
    const int speed = GetDlgItem<CComboBox>(IDC_SPEED)->GetCurSel();
    // GetCurSel gives -1 when nothing is selected; the range test keeps that from indexing the
    // array. "Fast" is index 2 and adds "12" after "38".
    if (speed >= 0 && speed < static_cast<int>(std::size(kSpeedValues))) {
        steps.push_back(Send(kSpeedValues[speed]));
    }
    steps.push_back(Send("37"));
    const int zoom = GetDlgItem<CComboBox>(IDC_ZOOM)->GetCurSel();
    if (zoom >= 0 && zoom < static_cast<int>(std::size(kZoomValues))) {
        steps.push_back(Send(kZoomValues[zoom]));
    }
    steps.push_back(Send("2F"));
    m_pacer.Run(std::move(steps));
}

// Mode 0 sends "2B" and "3B" after switching the monitor, mode 1 sends "2C" and "31", mode 2 "2C"
// and "33". The live video is shown as a step, so it comes after the monitor command and before
// the codes.
void CDomeSetupDlg::ShowDomeStatus(int mode) {
    Steps steps;
    if (mode == 0) {
        // The dome to the monitor of the console's call-ups.
        auto command =
            mor::devices::MakeSerialCommand(m_pacer.Address(), '#', m_services.ConsoleMonitor());
        // If no command can be built for this address and monitor, the switch is left out and the
        // other steps still run.
        if (command) {
            steps.push_back({.command = command.value().ToString()});
        }
    }
    steps.push_back({.wait = false, .action = [this, mode] {
                         if (m_showLiveVideo) {
                             m_showLiveVideo(mode == 0 ? "Status" : "");
                         }
                     }});
    steps.push_back(Send(mode == 0 ? "2B" : "2C"));
    steps.push_back(Send(mode == 0 ? "3B" : mode == 1 ? "31" : "33"));
    if (mode == 0) {
        // Paging needs the status page on screen, so the page buttons are enabled by the last
        // step, behind the codes that call it up.
        steps.push_back({.wait = false, .action = [this] {
                             Enable({IDC_NEXT_PAGE, IDC_PREV_PAGE}, true);
                         }});
    }
    m_pacer.Run(std::move(steps));
    // Covers a pacer that is not running when Run returns; otherwise the last step above enables
    // the buttons.
    if (mode == 0 && !m_pacer.Running()) {
        Enable({IDC_NEXT_PAGE, IDC_PREV_PAGE}, true);
    }
}

void CDomeSetupDlg::OnNextPage() {
    m_pacer.Run({Send("2B"), Send("22")});
}

void CDomeSetupDlg::OnPrevPage() {
    m_pacer.Run({Send("2B"), Send("21")});
}

void CDomeSetupDlg::OnHideStatus() {
    m_pacer.Run({Send("2F")});
}

// A positive delta sends "22", anything else "21", the same codes the page buttons send after
// "2B". The zero result lets the spin control carry out its change.
void CDomeSetupDlg::OnDeltaposSpin(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* change = reinterpret_cast<const NMUPDOWN*>(pNMHDR);
    m_pacer.Run({Send(change && change->iDelta > 0 ? "22" : "21")});
    *pResult = 0;
}

// The button's caption is the state: "Start" opens the preset return setup, "Done" closes it, so
// the text must match the template. Opening sends "2F", "2C"; closing sends "2F", "2C", "2F". The
// other Start button is disabled in between, so only one of the two setups is open at a time.
void CDomeSetupDlg::OnReturnStart() {
    auto* button = GetDlgItem(IDC_RETURN_START);
    const bool start = button->GetWindowText() == "Start";
    Steps steps{Send("2F"), Send("2C")};
    if (start) {
        EnableSetupControls(1);
        Enable({IDC_SYNC_START}, false);
        button->SetWindowText("Done");
        Enable({IDC_PRESET_RETURN}, true);
        // The delay spin and Tour/Home are usable only while the Preset Return box is unchecked,
        // the same rule OnPresetReturn applies at each click.
        Enable({IDC_RETURN_SPIN, IDC_RETURN_SPIN_LABEL, IDC_TOUR_HOME},
               !Checked(IDC_PRESET_RETURN));
        Enable({IDC_SYNC_SPIN, IDC_SYNC_SPIN_LABEL}, false);
    } else {
        EnableSetupControls(2);
        button->SetWindowText("Start");
        Enable({IDC_SYNC_START}, true);
        Enable({IDC_TOUR_HOME, IDC_RETURN_SPIN, IDC_RETURN_SPIN_LABEL, IDC_PRESET_RETURN}, false);
        steps.push_back(Send("2F"));
    }
    m_pacer.Run(std::move(steps));
}

// Checked sends "2C", "32", "10", "2F" and is finished. Unchecked sends "11" or "12" by the
// Tour/Home box instead, leaves out "2F" and goes on to ShowDomeStatus(2), so the spin can then be
// used on the displayed page.
void CDomeSetupDlg::OnPresetReturn() {
    Steps steps{Send("2C"), Send("32")};
    const bool on = Checked(IDC_PRESET_RETURN);
    Enable({IDC_RETURN_SPIN, IDC_RETURN_SPIN_LABEL, IDC_TOUR_HOME}, !on);
    if (on) {
        steps.push_back(Send("10"));
        steps.push_back(Send("2F"));
        m_pacer.Run(std::move(steps));
        return;
    }
    steps.push_back(Send(Checked(IDC_TOUR_HOME) ? "11" : "12", false));
    m_pacer.Run(std::move(steps));
    ShowDomeStatus(2);
}

void CDomeSetupDlg::OnTourHome() {
    m_pacer.Run({Send("32"), Send(Checked(IDC_TOUR_HOME) ? "11" : "12", false)});
    ShowDomeStatus(2);
}

// Counterpart of OnReturnStart for the sync setup, with the caption again as the state and the
// other Start button locked while this one reads "Done".
void CDomeSetupDlg::OnSyncStart() {
    auto* button = GetDlgItem(IDC_SYNC_START);
    const bool start = button->GetWindowText() == "Start";
    m_pacer.Run({Send("2F"), Send("2C")});
    if (start) {
        EnableSetupControls(1);
        Enable({IDC_RETURN_START}, false);
        button->SetWindowText("Done");
        Enable({IDC_LINE_LOCK}, true);
        // A box left checked from before raises no click, so its handler is called directly to
        // send the codes and enable the spin.
        if (Checked(IDC_LINE_LOCK)) {
            OnLineLock();
        }
    } else {
        EnableSetupControls(2);
        Enable({IDC_RETURN_START}, true);
        button->SetWindowText("Start");
        Enable({IDC_SYNC_SPIN, IDC_SYNC_SPIN_LABEL, IDC_LINE_LOCK}, false);
        m_pacer.Run({Send("2F")});
    }
}

// Checked sends "30", "10" and shows the page of mode 1 for the spin to adjust; unchecked sends
// "30", "11" and closes with "2F", as there is nothing to adjust.
void CDomeSetupDlg::OnLineLock() {
    const bool on = Checked(IDC_LINE_LOCK);
    Enable({IDC_SYNC_SPIN, IDC_SYNC_SPIN_LABEL}, on);
    if (on) {
        m_pacer.Run({Send("30"), Send("10", false)});
        ShowDomeStatus(1);
    } else {
        m_pacer.Run({Send("30"), Send("11"), Send("2F")});
    }
}

// A word packs two values, one in the thousands and one in the remainder. This keeps the
// thousands: 12045 becomes 12000. Words from index 16 on are dropped, and zeros at the end are
// removed, but inner zeros stay because the position counts: {5, 2007, 12} becomes {0, 2000}.
// Walking backwards keeps erasing from shifting words not yet visited.
void CDomeSetupDlg::ClearPresetWords(std::vector<uint16_t>& words) {
    for (size_t i = words.size(); i-- > 0;) {
        if (i >= 16) {
            words.erase(words.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        words[i] = static_cast<uint16_t>(words[i] / 1000 * 1000);
        if (words[i] == 0 && i + 1 == words.size()) {
            words.pop_back();
        }
    }
}

// Keeps the remainder and drops the thousands, so 12045 becomes 45. Only the first 16 words are
// touched. A word is removed only if it was already 0 and last; one that turns 0 here stays:
// {2007, 4000, 0} becomes {7, 0}.
void CDomeSetupDlg::ClearTitleWords(std::vector<uint16_t>& words) {
    // For an empty vector size() - 1 would wrap around to a huge value, and the loop would start
    // at index 15 of nothing.
    if (words.empty()) {
        return;
    }
    for (size_t i = std::min<size_t>(words.size() - 1, 15) + 1; i-- > 0;) {
        if (words[i] != 0) {
            words[i] = static_cast<uint16_t>(words[i] % 1000);
        } else if (i + 1 == words.size()) {
            words.pop_back();
        }
    }
}

namespace {

// The dome's preset words through a plain vector and back.
template <class Rule>
void EditWords(CPTZCmraSite& dome, Rule rule) {
    std::vector<uint16_t> words;
    for (int i = 0; i < dome.m_WordArray.GetSize(); ++i) {
        words.push_back(dome.m_WordArray[i]);
    }
    rule(words);
    // The rule may have shortened the list, so the array is emptied first; writing over it would
    // leave old words at the end.
    dome.m_WordArray.RemoveAll();
    for (size_t i = 0; i < words.size(); ++i) {
        dome.m_WordArray.SetAtGrow(static_cast<int>(i), words[i]);
    }
}

} // namespace

// Without a stored dome nothing is changed or sent. With a null rule only the codes go out. The
// inner block ends the collection change before the file is written.
void CDomeSetupDlg::ClearDome(const char* menu, void (*rule)(std::vector<uint16_t>&)) {
    CPTZCmraSite* dome = FindDome(m_nSiteNumber);
    if (!dome) {
        return;
    }
    if (rule) {
        {
            CLocatorDoc::CollectionChange change(*m_pDoc);
            EditWords(*dome, rule);
        }
        // The dome forgets them now: so does the file, whatever the dialog's end.
        SaveDataFile();
    }
    m_pacer.Run({Send("2C"), Send(menu), Send("13"), Send("2F")});
}

void CDomeSetupDlg::OnClearPresets() {
    ClearDome("3B", &ClearPresetWords);
}

void CDomeSetupDlg::OnClearTitles() {
    ClearDome("3C", &ClearTitleWords);
}

void CDomeSetupDlg::OnClearSetup() {
    ClearDome("3A", nullptr); // the record keeps what it holds
}

// The text must be set before OnOK, which takes a non-empty m_strPending as the sign to skip the
// Enter handling and the question. For site 5 titled Lobby, "Preset" gives "Preset, Helix # 5
// Lobby".
void CDomeSetupDlg::Leave(const char* request) {
    m_strPending =
        mor::Format("%s, Helix # %d  %s", request, m_nSiteNumber, m_titles.Title().c_str());
    OnOK();
}

void CDomeSetupDlg::OnPresets() {
    Leave("Preset");
}

void CDomeSetupDlg::OnAreas() {
    Leave("Area");
}

void CDomeSetupDlg::LeaveVideo() {
    if (m_hideLiveVideo) {
        m_hideLiveVideo();
    }
    m_services.SetVideoMode(DisplayMode::Map);
}

// The command is addressed to the live camera's number, not to the pacer's dome. Without a
// document, a live camera or a valid command only "2F" remains.
CDomeSetupDlg::Steps CDomeSetupDlg::Leaving() {
    Steps steps{Send("2F")};
    if (m_pDoc && m_pDoc->m_pLiveCamera) {
        // The console's monitor goes back to the camera last selected.
        auto command = mor::devices::MakeSerialCommand(m_pDoc->m_pLiveCamera->m_Word2, '#',
                                                       m_services.ConsoleMonitor());
        if (command) {
            steps.push_back({.command = command.value().ToString()});
        }
    }
    return steps;
}

void CDomeSetupDlg::OnOK() {
    // Enter in a title steps on; leaving for presets or areas is no Enter.
    if (m_strPending.empty() && m_titles.StepOnEnter()) {
        return;
    }
    if (m_pacer.Running()) {
        return;
    }
    if (m_strPending.empty() &&
        AfxMessageBox("Current Receiver Settings Will Be Saved", MB_YESNO) != IDYES) {
        return;
    }
    LeaveVideo();
    Steps steps = Leaving();
    // Saving and closing form the last step because the pacer depends on this window's timer:
    // ending the dialog earlier would cut off the codes still to be sent.
    steps.push_back({.action = [this] {
        SaveReceiverSetup(m_nSiteNumber);
        EndDialog(IDOK);
    }});
    m_pacer.Run(std::move(steps));
}

void CDomeSetupDlg::OnCancel() {
    // Cancel is not among the controls locked during a sequence, so a click can arrive in the
    // middle of one and is ignored here. Presets or titles already cleared stay cleared, as
    // ClearDome has saved them.
    if (m_pacer.Running()) {
        return;
    }
    LeaveVideo();
    Steps steps = Leaving();
    steps.push_back({.action = [this] { EndDialog(IDCANCEL); }});
    m_pacer.Run(std::move(steps));
}

// Only a new dome gets its place, name, icon code and number; for an existing one just the titles
// and the recorder input are replaced.
void CDomeSetupDlg::FillDomeSite(CPTZCmraSite& dome, int number, bool isNew) {
    if (isNew) {
        FillPlacedCamera(dome, m_pLocation, "PTZ Camera", kHelixIconCode, number, m_strMapName);
    }
    StoreCameraTexts(m_titles, m_Recorder, dome);
}

// The number is a parameter because OnSelectSite saves the previous site here, which need not be
// the one selected in the list.
void CDomeSetupDlg::SaveReceiverSetup(int number) {
    SaveCameraSite<CPTZCmraSite>(
        m_pDoc, number, m_bNewSite, *GetDlgItem<CComboBox>(IDC_SITE), kSuffixes,
        [&](CPTZCmraSite& dome, bool isNew) { FillDomeSite(dome, number, isNew); });
}

void CDomeSetupDlg::SaveDataFile() {
    site_dialog::SaveIconicFile(*m_pDoc);
}

void CDomeSetupDlg::OnAuxiliary() {
    if (AfxMessageBox("Current Site Settings Will Be Saved", MB_OKCANCEL) != IDOK) {
        return;
    }
    LeaveVideo();
    // The save comes before the buttons dialog, which is given just the number and would otherwise
    // be opened for a new dome with no record yet. This dialog stays open afterwards.
    m_pacer.Run({Send("2F", false), {.action = [this] {
                     SaveReceiverSetup(m_nSiteNumber);
                     site_dialog::OpenCameraButtons(m_services, this, m_nSiteNumber);
                 }}});
}

// Works with m_Recorder, which reaches the site record only through FillDomeSite at the next save.
void CDomeSetupDlg::OnRecorderInput() {
    site_dialog::ChooseRecorderInput(m_pDoc, m_chooseRecorderInput, m_strMapName, m_nSiteNumber,
                                     m_Recorder);
}
