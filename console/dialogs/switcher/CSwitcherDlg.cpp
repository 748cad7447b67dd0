/*
 * Edits switcher settings on four screens that share one window: ShowScreen shows the controls of
 * one, hides the others and loads it. Edits raise m_bChanged, and Save puts the current screen
 * into the document and then into its files; ChangeScreen, OnSave and OnOK lead there. m_nMonitor
 * names a single monitor, while -1 stands for the set in m_bMonitors, for which tours and
 * downloads are refused. A download is only requested here: OnDownload hands the monitor to
 * SwitcherDownloadRequest, and OnTimer polls until it ends or the wait runs out.
 */
#include "console/dialogs/switcher/CSwitcherDlg.h"

#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/dialogs/switcher/SwitcherDownloadRequest.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CSwitcher.h"
#include "platform/afx/Button.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/DC.h"
#include "platform/afx/Edit.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/Resources.h"

#include <algorithm>
#include <mutex>

namespace {

// Labels of our own layout, numbered apart from the system's controls so that each screen can
// show and hide its own.
enum : UINT {
    kTitleRowLabel = 3101,
    kTimeRowLabel,
    kNumberSideLabel,
    kNumberLabel,
    kStateLabel,
    kModeLabel,
    kTourLabel,
    kTitleLabel,
};

// Button i stands for screen i + 1 in ShowScreen, so the order must follow the screen numbers:
// IDC_SCREEN3 at index 2 is pressed for screen 3.
constexpr UINT kScreenButtons[] = {CSwitcherDlg::IDC_SCREEN1, CSwitcherDlg::IDC_SCREEN2,
                                   CSwitcherDlg::IDC_SCREEN3, CSwitcherDlg::IDC_SCREEN4};

struct ScreenControl {
    int screen;
    UINT id;
};

// ShowScreen walks this table to show or hide windows. Controls not listed, such as the heading,
// Save, OK and Download, stay visible on every screen. A new control that belongs to one screen
// needs a row here, and a label needs an id of its own to be found by.
constexpr ScreenControl kScreenControls[] = {
    {CSwitcherDlg::MonitorScreen, kTitleRowLabel},
    {CSwitcherDlg::MonitorScreen, CSwitcherDlg::IDC_TITLE_ROW},
    {CSwitcherDlg::MonitorScreen, kTimeRowLabel},
    {CSwitcherDlg::MonitorScreen, CSwitcherDlg::IDC_TIME_ROW},
    {CSwitcherDlg::MonitorScreen, kNumberSideLabel},
    {CSwitcherDlg::MonitorScreen, CSwitcherDlg::IDC_NUMBER_SIDE},
    {CSwitcherDlg::MonitorScreen, CSwitcherDlg::IDC_OPTION},
    {CSwitcherDlg::MonitorScreen, CSwitcherDlg::IDC_PREVIEW_TITLE},
    {CSwitcherDlg::MonitorScreen, CSwitcherDlg::IDC_PREVIEW_NUMBER},
    {CSwitcherDlg::MonitorScreen, CSwitcherDlg::IDC_PREVIEW_TIME},
    {CSwitcherDlg::ArmingScreen, CSwitcherDlg::IDC_ARMING},
    {CSwitcherDlg::ArmingScreen, CSwitcherDlg::IDC_SELECT_ALL},
    {CSwitcherDlg::ArmingScreen, kNumberLabel},
    {CSwitcherDlg::ArmingScreen, CSwitcherDlg::IDC_NUMBER},
    {CSwitcherDlg::ArmingScreen, kStateLabel},
    {CSwitcherDlg::ArmingScreen, CSwitcherDlg::IDC_STATE},
    {CSwitcherDlg::ArmingScreen, kModeLabel},
    {CSwitcherDlg::ArmingScreen, CSwitcherDlg::IDC_MODE},
    {CSwitcherDlg::ArmingScreen, CSwitcherDlg::IDC_CLEAR},
    {CSwitcherDlg::TourScreen, kTourLabel},
    {CSwitcherDlg::TourScreen, CSwitcherDlg::IDC_TOUR},
    {CSwitcherDlg::TourScreen, CSwitcherDlg::IDC_SITES},
    {CSwitcherDlg::TourScreen, CSwitcherDlg::IDC_STEPS},
    {CSwitcherDlg::TourScreen, CSwitcherDlg::IDC_ADD},
    {CSwitcherDlg::TourScreen, CSwitcherDlg::IDC_INSERT},
    {CSwitcherDlg::TourScreen, CSwitcherDlg::IDC_DELETE},
    {CSwitcherDlg::TourScreen, CSwitcherDlg::IDC_DELETE_ALL},
    {CSwitcherDlg::TourScreen, CSwitcherDlg::IDC_SERIES_LABEL},
    {CSwitcherDlg::TourScreen, CSwitcherDlg::IDC_SERIES},
    {CSwitcherDlg::TitleScreen, CSwitcherDlg::IDC_TITLES},
    {CSwitcherDlg::TitleScreen, kTitleLabel},
    {CSwitcherDlg::TitleScreen, CSwitcherDlg::IDC_TITLE},
};

// Where the hints are drawn, in the dialog's pixels.
constexpr int kHintX = 10;
constexpr int kHintY = 312;
constexpr unsigned kBriefHintMs = 500;
constexpr unsigned kDownloadPollMs = 100;
// The dialog waits no longer than this; a longer download goes on in the serial thread.
constexpr unsigned kDownloadWaitMs = 5000;
constexpr COLORREF kHintColor = RGB(0, 0, 128);

// The image has to be registered before a button naming kDownloadBitmap is created. Template calls
// this from the constructor's initialiser list, ahead of the window, and call_once keeps a second
// dialog from registering it again.
void RegisterDownloadBitmap() {
    static std::once_flag once;
    std::call_once(once, [] {
        mor::afx::RegisterDrawnImage(mor::afx::ResourceKind::Bitmap, CSwitcherDlg::kDownloadBitmap,
                                     CSize(72, 20), [](CDC& dc) {
                                         dc.SetBkMode(TRANSPARENT);
                                         dc.SetTextColor(RGB(0, 0, 0));
                                         dc.TextOut(6, 3, "Download");
                                     });
    });
}

} // namespace

const DialogTemplate& CSwitcherDlg::Template() {
    RegisterDownloadBitmap();
    // The screens use the same area of the dialog, so their rectangles overlap: IDC_ARMING and
    // IDC_TITLES both start at 7, 24. Only the hiding in ShowScreen keeps them apart.
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Varnex III Switcher",
        .cx = 340,
        .cy = 234,
        .controls = {
            Check(IDC_SCREEN1, "Monitor", {7, 4, 58, 14}, BS_PUSHLIKE | WS_TABSTOP),
            Check(IDC_SCREEN2, "Arming", {68, 4, 58, 14}, BS_PUSHLIKE | WS_TABSTOP),
            Check(IDC_SCREEN3, "Tours", {129, 4, 58, 14}, BS_PUSHLIKE | WS_TABSTOP),
            Check(IDC_SCREEN4, "Titles", {190, 4, 58, 14}, BS_PUSHLIKE | WS_TABSTOP),
            // Screen 1: the monitor's display, with its preview on the right.
            Static(kTitleRowLabel, "Camera Title", {7, 28, 60, 9}),
            Combo(IDC_TITLE_ROW, {70, 26, 80, 14}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Static(kTimeRowLabel, "Time/Date", {7, 46, 60, 9}),
            Combo(IDC_TIME_ROW, {70, 44, 80, 14}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Static(kNumberSideLabel, "Camera Number", {7, 64, 60, 9}),
            Combo(IDC_NUMBER_SIDE, {70, 62, 80, 14}, CBS_DROPDOWNLIST | WS_TABSTOP),
            Check(IDC_OPTION, "Monitor Option", {7, 82, 100, 10}, WS_TABSTOP),
            Static(IDC_PREVIEW_TITLE, "XXXXXXXXXXXXX", {202, 20, 80, 9}),
            Static(IDC_PREVIEW_NUMBER, "000", {172, 20, 20, 9}),
            Static(IDC_PREVIEW_TIME, "HH:MM:SS MM/DD/YY", {169, 10, 100, 9}),
            // Screen 2: the cameras' numbers and arming.
            List(IDC_ARMING, {7, 24, 200, 150},
                 LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER |
                     WS_TABSTOP),
            Check(IDC_SELECT_ALL, "Select All", {215, 24, 80, 10}, WS_TABSTOP),
            Static(kNumberLabel, "Number", {215, 42, 40, 9}),
            Combo(IDC_NUMBER, {260, 40, 60, 14}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            Static(kStateLabel, "State", {215, 60, 40, 9}),
            Combo(IDC_STATE, {260, 58, 60, 14}, CBS_DROPDOWNLIST | WS_TABSTOP),
            Static(kModeLabel, "Setting", {215, 78, 40, 9}),
            Combo(IDC_MODE, {260, 76, 60, 14}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            PushButton(IDC_CLEAR, "Clear Selection", {215, 96, 105, 14}, WS_TABSTOP),
            // Screen 3: the tours.
            Static(kTourLabel, "Tour", {7, 26, 20, 9}),
            Combo(IDC_TOUR, {30, 24, 60, 14}, CBS_DROPDOWNLIST | WS_TABSTOP),
            Static(IDC_SERIES_LABEL, "Series", {96, 26, 25, 9}),
            Combo(IDC_SERIES, {122, 24, 60, 14}, CBS_DROPDOWNLIST | WS_TABSTOP),
            List(IDC_SITES, {7, 42, 120, 134},
                 LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
            PushButton(IDC_ADD, "Add", {132, 60, 50, 14}, WS_TABSTOP),
            PushButton(IDC_INSERT, "Insert", {132, 78, 50, 14}, WS_TABSTOP),
            PushButton(IDC_DELETE, "Delete", {132, 96, 50, 14}, WS_TABSTOP),
            PushButton(IDC_DELETE_ALL, "Delete All", {132, 114, 50, 14}, WS_TABSTOP),
            List(IDC_STEPS, {188, 42, 145, 134},
                 LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
            // Screen 4: the titles.
            List(IDC_TITLES, {7, 24, 150, 150},
                 LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
            Static(kTitleLabel, "Title", {165, 26, 30, 9}),
            Edit(IDC_TITLE, {165, 36, 90, 12}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
            // Every screen.
            Static(IDC_HEADING, "", {7, 180, 200, 9}),
            PushButton(IDC_SAVE, "Save", {7, 212, 55, 16}, WS_TABSTOP),
            PushButton(IDOK, "OK", {68, 212, 55, 16}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {129, 212, 55, 16}, WS_TABSTOP),
            BitmapButton(IDC_DOWNLOAD, kDownloadBitmap, {250, 210, 80, 20}, WS_TABSTOP),
        }};
    return kTemplate;
}

// `download` may be null: the button then stays disabled and OnDownload returns at once.
CSwitcherDlg::CSwitcherDlg(ConsoleServices& services, SwitcherDownloadRequest* download,
                           CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services), m_pDownload(download) {
    MapCommand(IDC_SCREEN1, &CSwitcherDlg::OnScreen1);
    MapCommand(IDC_SCREEN2, &CSwitcherDlg::OnScreen2);
    MapCommand(IDC_SCREEN3, &CSwitcherDlg::OnScreen3);
    MapCommand(IDC_SCREEN4, &CSwitcherDlg::OnScreen4);
    MapCommand(IDC_SAVE, &CSwitcherDlg::OnSave);
    MapCommand(IDC_DOWNLOAD, &CSwitcherDlg::OnDownload);
    MapNotify(IDC_TITLE_ROW, CBN_SELCHANGE, &CSwitcherDlg::OnTitleRow);
    MapNotify(IDC_TIME_ROW, CBN_SELCHANGE, &CSwitcherDlg::OnTimeRow);
    MapNotify(IDC_NUMBER_SIDE, CBN_SELCHANGE, &CSwitcherDlg::OnMonitorSetting);
    MapCommand(IDC_OPTION, &CSwitcherDlg::OnMonitorSetting);
    MapNotify(IDC_NUMBER, CBN_SELCHANGE, &CSwitcherDlg::OnArmingValue);
    MapNotify(IDC_STATE, CBN_SELCHANGE, &CSwitcherDlg::OnArmingValue);
    MapNotify(IDC_MODE, CBN_SELCHANGE, &CSwitcherDlg::MarkChanged);
    MapCommand(IDC_SELECT_ALL, &CSwitcherDlg::OnSelectAll);
    MapCommand(IDC_CLEAR, &CSwitcherDlg::OnClearSelection);
    MapNotify(IDC_TOUR, CBN_SELCHANGE, &CSwitcherDlg::OnTourChosen);
    MapNotify(IDC_SERIES, CBN_SELCHANGE, &CSwitcherDlg::MarkChanged);
    MapNotify(IDC_SITES, LBN_SELCHANGE, &CSwitcherDlg::OnSiteSelected);
    MapNotify(IDC_STEPS, LBN_SELCHANGE, &CSwitcherDlg::EnableStepButtons);
    MapCommand(IDC_ADD, &CSwitcherDlg::OnAddStep);
    MapCommand(IDC_INSERT, &CSwitcherDlg::OnInsertStep);
    MapCommand(IDC_DELETE, &CSwitcherDlg::OnDeleteStep);
    MapCommand(IDC_DELETE_ALL, &CSwitcherDlg::OnDeleteAllSteps);
    MapNotify(IDC_TITLES, LBN_SELCHANGE, &CSwitcherDlg::OnTitleSelected);
    MapNotify(IDC_TITLE, EN_UPDATE, &CSwitcherDlg::OnTitleTyped);
    // A key refused at the length set by LimitText brings EN_MAXTEXT rather than EN_UPDATE, so
    // both lead to the same handler.
    MapNotify(IDC_TITLE, EN_MAXTEXT, &CSwitcherDlg::OnTitleTyped);
}

BOOL CSwitcherDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    BeginWaitCursor();
    // Filling the controls must not count as editing; MarkChanged does nothing while this is set.
    m_bLoading = true;
    // Stays disabled unless the single-monitor branch further down finds a download allowed.
    if (CWnd* download = GetDlgItem(IDC_DOWNLOAD)) {
        download->EnableWindow(FALSE);
    }
    SetDlgItemText(IDC_HEADING, m_strHeading.substr(0, 48));
    if (auto* title = GetDlgItem<CEdit>(IDC_TITLE)) {
        title->LimitText(kTitleLength);
    }
    constexpr BYTE kOemCharset = 255;
    m_previewFont.CreateFont(-10, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, ANSI_CHARSET, 0, 0, 0, 0,
                             "MS Serif");
    m_listFont.CreateFont(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, kOemCharset, 0, 0, 0, 0,
                          "MS-DOS CP 437");
    for (UINT id : {IDC_PREVIEW_TITLE, IDC_PREVIEW_NUMBER, IDC_PREVIEW_TIME}) {
        if (CWnd* preview = GetDlgItem(id)) {
            preview->SetFont(&m_previewFont);
        }
    }
    if (auto* arming = GetDlgItem<CListBox>(IDC_ARMING)) {
        arming->SetFont(&m_listFont);
        const int stops[] = {22, 84, 96};
        arming->SetTabStops(3, stops);
    }
    for (UINT id : {IDC_SITES, IDC_STEPS, IDC_TITLES}) {
        if (auto* list = GetDlgItem<CListBox>(id)) {
            const int stops[] = {22, 44};
            list->SetTabStops(2, stops);
        }
    }
    auto* titleRows = GetDlgItem<CComboBox>(IDC_TITLE_ROW);
    auto* timeRows = GetDlgItem<CComboBox>(IDC_TIME_ROW);
    // Title row r is drawn on the monitor's line r + 1, the line of time row r + 1.
    timeRows->AddString("Off");
    for (int line = 1; line <= 10; ++line) {
        titleRows->AddString("Line " + std::to_string(line));
        timeRows->AddString("Line " + std::to_string(line));
    }
    auto* side = GetDlgItem<CComboBox>(IDC_NUMBER_SIDE);
    for (const char* text : {"Left", "Right", "Off"}) {
        side->AddString(text);
    }
    auto* numbers = GetDlgItem<CComboBox>(IDC_NUMBER);
    // The number shares the camera's flag byte with the armed bit: 1 to 31.
    for (int n = 1; n <= 31; ++n) {
        // Number n sits at index n - 1, so index 0 is number 1. The top value, 31, is the largest
        // that five bits hold.
        numbers->AddString(std::to_string(n));
    }
    auto* states = GetDlgItem<CComboBox>(IDC_STATE);
    // Armed is index 0 and Disarmed index 1, the reverse of a bit that is 1 when armed.
    states->AddString("Armed");
    states->AddString("Disarmed");
    auto* modes = GetDlgItem<CComboBox>(IDC_MODE);
    for (int n = 0; n < 8; ++n) {
        modes->AddString(std::to_string(n));
    }
    auto* tours = GetDlgItem<CComboBox>(IDC_TOUR);
    for (int n = 1; n <= 4; ++n) {
        tours->AddString("Tour " + std::to_string(n));
    }
    auto* series = GetDlgItem<CComboBox>(IDC_SERIES);
    for (int n = 0; n <= 2; ++n) {
        series->AddString("Type " + std::to_string(n));
    }
    // A monitor in range narrows m_bMonitors to its one flag. Any other value becomes -1 and
    // leaves the flags as they were set before the dialog opened, so later checks need only test
    // for a negative number.
    if (m_nMonitor >= 0 && m_nMonitor < kMonitors) {
        m_bMonitors.fill(0);
        m_bMonitors[static_cast<size_t>(m_nMonitor)] = 1;
        const bool allowed =
            m_pDownload != nullptr && m_services.Settings().Get(Profile::Download) != 0;
        GetDlgItem(IDC_DOWNLOAD)->EnableWindow(allowed ? TRUE : FALSE);
    } else {
        m_nMonitor = -1;
    }
    FillCameraLists();
    m_bLoading = false;
    // ShowScreen loads only when the screen differs from m_nScreen, so m_nScreen must not already
    // be MonitorScreen here.
    ShowScreen(MonitorScreen);
    // Moves the dialog to the origin; the two flags make the zero size and the null window
    // ignored.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EndWaitCursor();
    return TRUE;
}

// Lists, in ascending order, the flagged monitors that exist by the console's count. The single
// monitor the dialog was opened for is kept even when it lies beyond that count. With flags 0 and
// 1 set, a count of 1 and m_nMonitor at -1, the result is just 0.
std::vector<int> CSwitcherDlg::MonitorsProgrammed() const {
    std::vector<int> monitors;
    const int count = std::clamp(m_services.MonitorCount(), 0, kMonitors);
    for (int m = 0; m < kMonitors; ++m) {
        if (m_bMonitors[static_cast<size_t>(m)] != 0 && (m < count || m == m_nMonitor)) {
            monitors.push_back(m);
        }
    }
    return monitors;
}

CSwitcher* CSwitcherDlg::FindRecord(int monitor) const {
    const CLocatorDoc* doc = m_services.Document();
    CObject* object = nullptr;
    // The negative test has to come before the cast: -1 would turn into key 65535. An object of
    // another class under the key also yields null, through the dynamic_cast.
    if (doc == nullptr || monitor < 0 ||
        !doc->m_Switchers.Lookup(static_cast<uint16_t>(monitor), object)) {
        return nullptr;
    }
    return dynamic_cast<CSwitcher*>(object);
}

// Returns the monitor's record, making one if there is none. An existing record comes back
// untouched, whatever `fromMonitorScreen` says; the flag only decides whether a new one starts
// from the selections on the monitor screen. Pass true only while those controls hold the values
// wanted. The new record is handed to the document's map, and the reference points into it.
CSwitcher& CSwitcherDlg::RecordOf(CLocatorDoc& doc, int monitor, bool fromMonitorScreen) {
    if (CSwitcher* found = FindRecord(monitor)) {
        return *found;
    }
    auto* record = new CSwitcher();
    record->m_Byte = CSwitcher::kTypeTag;
    if (fromMonitorScreen) {
        auto selection = [this](UINT id) {
            // GetCurSel gives -1 when nothing is chosen, which would become 65535 as a uint16_t;
            // max turns it into index 0.
            return static_cast<uint16_t>(std::max(0, GetDlgItem<CComboBox>(id)->GetCurSel()));
        };
        record->SetWord1(selection(IDC_NUMBER_SIDE));
        record->SetWord2(selection(IDC_TITLE_ROW));
        record->SetWord3(selection(IDC_TIME_ROW));
        record->SetWord4(IsDlgButtonChecked(IDC_OPTION) == BST_CHECKED ? 1 : 0);
        record->SetWord(2, 2);
    }
    // A record found under the key but of another class is replaced, not leaked.
    CObject* old = nullptr;
    if (doc.m_Switchers.Lookup(static_cast<uint16_t>(monitor), old)) {
        delete old;
    }
    doc.m_Switchers.SetAt(static_cast<uint16_t>(monitor), record);
    return *record;
}

void CSwitcherDlg::MarkChanged() {
    if (!m_bLoading) {
        m_bChanged = true;
    }
}

void CSwitcherDlg::ChangeScreen(int screen) {
    if (screen == TourScreen && m_nMonitor < 0) {
        // Asking for the screen already shown only resets the four buttons, so the clicked one
        // does not stay pressed while the message is up.
        ShowScreen(m_nScreen);
        AfxMessageBox("Option Not Allowed For Multiple Monitors.\nTo Access, Exit And Select One "
                      "Monitor Only");
        return;
    }
    if (screen != m_nScreen && m_bChanged) {
        // The result does not hold the user back: after No the new screen is still shown, and
        // entering it clears m_bChanged, so the edits are dropped.
        Save(true);
    }
    ShowScreen(screen);
}

void CSwitcherDlg::ShowScreen(int screen) {
    const bool entering = screen != m_nScreen;
    m_nScreen = screen;
    for (size_t i = 0; i < std::size(kScreenButtons); ++i) {
        CheckDlgButton(static_cast<int>(kScreenButtons[i]),
                       static_cast<int>(i) + 1 == screen ? BST_CHECKED : BST_UNCHECKED);
    }
    // Pressing the button of the current screen ends here, once the buttons are right. Loading
    // again would overwrite unsaved edits.
    if (!entering) {
        return;
    }
    for (const ScreenControl& control : kScreenControls) {
        if (CWnd* window = GetDlgItem(control.id)) {
            window->ShowWindow(control.screen == screen ? SW_SHOW : SW_HIDE);
        }
    }
    // Each screen shows what the document holds now.
    m_bLoading = true;
    SetHint("", 0, false);
    switch (screen) {
    case MonitorScreen:
        LoadMonitorScreen();
        break;
    case ArmingScreen:
        LoadArmingScreen();
        break;
    case TourScreen:
        // The loop above has just shown the series controls, so they are hidden here, after it, as
        // no tour is chosen yet. m_nTour at -1 is what Save and OnOK test to turn down a tour that
        // was never picked, and the step list starts as kSteps empty strings.
        GetDlgItem<CComboBox>(IDC_TOUR)->SetCurSel(-1);
        GetDlgItem(IDC_SERIES)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_SERIES_LABEL)->ShowWindow(SW_HIDE);
        m_nTour = -1;
        m_nSiteRow = -1;
        GetDlgItem<CListBox>(IDC_SITES)->SetCurSel(-1);
        m_steps.assign(kSteps, std::string());
        ShowSteps();
        EnableStepButtons();
        break;
    case TitleScreen:
        // No row is selected on entry, so the edit is emptied too. This has to happen under
        // m_bLoading, because setting the text sends EN_UPDATE.
        m_nTitleRow = -1;
        GetDlgItem<CListBox>(IDC_TITLES)->SetCurSel(-1);
        SetDlgItemText(IDC_TITLE, "");
        break;
    default:
        break;
    }
    // Both flags fall only after the controls are filled. From here a raised m_bChanged means an
    // edit on this screen, which is what ChangeScreen and OnOK go by.
    m_bLoading = false;
    m_bChanged = false;
}

void CSwitcherDlg::OnSave() {
    Save(true);
}

// Stores the current screen and returns whether the document took it. A failed file write still
// returns true, since the modified flag then keeps the change pending. `ask` puts the question
// first, except while m_bClosing is set; No returns false with nothing stored.
bool CSwitcherDlg::Save(bool ask) {
    CLocatorDoc* doc = m_services.Document();
    if (doc == nullptr) {
        return false;
    }
    if (m_nScreen == TourScreen && m_nTour < 0) {
        AfxMessageBox("No Tour Selected");
        return false;
    }
    if (ask && !m_bClosing &&
        AfxMessageBox("Current Screen Data Will Be Saved", MB_YESNO) != IDYES) {
        return false;
    }
    bool stored = false;
    {
        // `change` lives just for this block: it spans the writing into the document and has ended
        // before the files are saved, whether or not the screen was stored.
        CLocatorDoc::CollectionChange change(*doc);
        switch (m_nScreen) {
        case MonitorScreen:
            stored = SaveMonitorScreen(*doc);
            break;
        case ArmingScreen:
            stored = SaveArmingScreen(*doc);
            break;
        case TourScreen:
            stored = SaveTourScreen(*doc);
            break;
        case TitleScreen:
            stored = SaveTitleScreen(*doc);
            break;
        default:
            break;
        }
    }
    if (!stored) {
        return false;
    }
    bool saved = doc->SaveIconicFile();
    // The titles of cameras without a site are kept in the third file.
    if (m_nScreen == TitleScreen) {
        // SaveThirdFile stands left of && so that it runs even when the iconic file failed; the
        // other way round it would be skipped.
        saved = mor::schedules::SaveThirdFile(*doc) && saved;
    }
    // A change a file could not take is offered again when the console closes.
    if (!saved) {
        doc->SetModifiedFlag(TRUE);
    }
    m_bChanged = false;
    return true;
}

void CSwitcherDlg::OnOK() {
    // Enter presses the default button, which is OK, without moving the focus. While the title
    // edit has it, Enter therefore applies the title and the dialog stays open. A click on OK
    // moves the focus to the button first and goes on to the closing steps below.
    if (m_nScreen == TitleScreen && CWnd::GetFocus() == GetDlgItem(IDC_TITLE)) {
        ApplyTitle();
        return;
    }
    if (!m_bChanged) {
        Close(IDOK);
        return;
    }
    if (m_nScreen == TourScreen && m_nTour < 0) {
        return;
    }
    // The question is asked here, so Save is called with false and does not repeat it. No keeps
    // the dialog open with the edits in place.
    if (AfxMessageBox("Current Screen Data Will Be Saved", MB_YESNO) != IDYES) {
        return;
    }
    m_bClosing = true;
    if (!Save(false)) {
        // Must be cleared after a failed save, or the next OnSave would store without asking.
        m_bClosing = false;
        return;
    }
    Close(IDOK);
}

void CSwitcherDlg::OnCancel() {
    // Leaves without a question: edits on the current screen are dropped, while what Save stored
    // earlier stays.
    Close(IDCANCEL);
}

void CSwitcherDlg::Close(int result) {
    KillTimer(kHintTimer);
    // A download asked for goes on in the serial thread.
    StopWatchingDownload();
    EndDialog(result);
}

void CSwitcherDlg::StopWatchingDownload() {
    // Close calls this whether or not a download is being watched. The flag lets EndWaitCursor run
    // once for the BeginWaitCursor in OnDownload, and not at all when there was none.
    if (!m_bWatchingDownload) {
        return;
    }
    m_bWatchingDownload = false;
    KillTimer(kDownloadTimer);
    EndWaitCursor();
    GetDlgItem(IDC_DOWNLOAD)->EnableWindow(TRUE);
}

void CSwitcherDlg::OnDownload() {
    if (m_pDownload == nullptr || m_nMonitor < 0) {
        return;
    }
    // A lost link is told: nothing would reach the switcher.
    if (m_pDownload->LinkState() != SwitcherDownloadRequest::Link::Up) {
        AfxMessageBox("COM port NOT Initialized");
        return;
    }
    // Without a stored record there is nothing to send for this monitor, so the user is told to
    // save first.
    if (FindRecord(m_nMonitor) == nullptr) {
        AfxMessageBox("Before Download Save Switcher's\n    (Other Than Titles) Data");
        return;
    }
    if (AfxMessageBox("Download Switcher Data ?", MB_YESNO) != IDYES) {
        return;
    }
    if (CLocatorDoc* doc = m_services.Document()) {
        // Set before the request, so the number is in place by the time the serial thread can act
        // on it. It stays set when RequestDownload refuses.
        doc->m_nDownloadSwitcher = m_nMonitor;
    }
    if (!m_pDownload->RequestDownload(m_nMonitor)) {
        return;
    }
    // The serial thread does the work; the dialog stays usable and only watches for its end.
    BeginWaitCursor();
    // The poll count starts afresh for each download. Disabling the button keeps a second request
    // from starting while one is watched, which would leave two wait cursors against one
    // EndWaitCursor.
    m_bWatchingDownload = true;
    m_nDownloadPolls = 0;
    GetDlgItem(IDC_DOWNLOAD)->EnableWindow(FALSE);
    SetTimer(kDownloadTimer, kDownloadPollMs);
}

void CSwitcherDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kHintTimer) {
        // A window timer repeats until it is killed, so the hint timer is stopped at its first
        // tick.
        KillTimer(kHintTimer);
        SetHint("", 0, false);
        return;
    }
    if (nIDEvent == kDownloadTimer) {
        ++m_nDownloadPolls;
        // Watching ends when the request is no longer pending or at the 50th poll, since 50 times
        // 100 ms reaches the 5000 ms limit. Reaching the limit only restores the cursor and the
        // button; it does not cancel the download.
        if (m_pDownload == nullptr || !m_pDownload->DownloadPending() ||
            static_cast<unsigned>(m_nDownloadPolls) * kDownloadPollMs >= kDownloadWaitMs) {
            StopWatchingDownload();
        }
        return;
    }
    CDialog::OnTimer(nIDEvent);
}

// Replaces the hint and has the window repainted, as OnPaint does the drawing. An empty text
// removes the hint, and a brief one is cleared by OnTimer after 500 ms. Setting another brief hint
// restarts that wait, because SetTimer with the same id replaces the running timer.
void CSwitcherDlg::SetHint(const std::string& text, COLORREF color, bool brief) {
    m_strHint = text;
    m_hintColor = color;
    // A lasting hint must not go with the end of a brief one drawn before.
    if (brief) {
        SetTimer(kHintTimer, kBriefHintMs);
    } else {
        KillTimer(kHintTimer);
    }
    Invalidate();
}

void CSwitcherDlg::OnPaint() {
    // The paint DC has to be made even when there is no hint: it marks the window as painted, and
    // without it Windows would go on sending WM_PAINT.
    CPaintDC dc(this);
    if (m_strHint.empty()) {
        return;
    }
    dc.SetBkMode(TRANSPARENT);
    // Colour 0 stands for the default kHintColor. Since RGB(0, 0, 0) is also 0, a hint cannot be
    // drawn in pure black.
    dc.SetTextColor(m_hintColor == 0 ? kHintColor : m_hintColor);
    dc.TextOut(kHintX, kHintY, m_strHint);
}
