/*
 * Runs the alarm log window: a grid of alarm groups above a system log list, with a menu bar and a
 * tool bar on top. Form_Load builds the texts, registers the window with the database object and
 * wires the grid and the list; Form_Unload undoes the registration. Clicks either change the view
 * mode and refill the grid, mark the selection through the database object, or go out through
 * `events`, whose handlers may be unset. Commands that need a selected group test
 * m_selectionCommands, which EnableSelectionCommands keeps in step with the greyed buttons.
 */
#include "readerctl/calls/frmAlarmLog.h"

#include "platform/afx/FileDialog.h"
#include "platform/vb/VbFlexGrid.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbPrompts.h"
#include "platform/vb/VbToolbar.h"
#include "readerctl/calls/frmAlarmInfo.h"
#include "readerctl/core/TextHelpers.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/clsAlmDBAccess.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace mor::readerctl {

namespace {

// The menu bar above the tool bar; the grid starts below both.
constexpr int kMenuBarHeightTwips = 300;
constexpr int kToolbarHeightTwips = 420;
// 300 + 450 = 750 twips, while the tool bar ends at 300 + 420 = 720: a gap of 30 twips stays above
// the grid.
constexpr int kGridTopTwips = kMenuBarHeightTwips + 450;

// The tool bar's buttons: key, caption and tool tip; the View button drops its menu down.
struct ToolButton {
    const char* key;
    TextId caption;
    TextId tooltip;
};
// The keys tie the parts together: ToolbarClick and EnableSelectionCommands look the buttons up by
// these same texts, so a key must be changed in all of them at once.
constexpr ToolButton kToolButtons[] = {
    {"Connect", TextId::Connect, TextId::ConnectToSite},
    {"SiteInfo", TextId::SiteInfo, TextId::ViewSiteInfo},
    {"View", TextId::All, TextId::ViewAllOrNewAlarms},
    {"Play", TextId::Play, TextId::PlayAlarmImages},
};
// The View button's menu, entries 1 to 5 (none: the separator).
constexpr std::optional<TextId> kViewMenuTexts[] = {TextId::All, TextId::New, std::nullopt,
                                                    TextId::MarkAsNew, TextId::UnmarkAsNew};

// The buttons' pictures, one a button, in their order.
const std::vector<vb::VbImageList::Ink> kInks = {
    {'k', RGB(0, 0, 0)}, {'g', RGB(0, 0x80, 0)}, {'b', RGB(0, 0, 0xC0)}, {'r', RGB(0xC0, 0, 0)}};
// In the order of kToolButtons, since ApplyWindowTexts picks a picture by position: a new button
// needs its picture at the same place here, or the index runs past the end. Each picture is 16
// rows of 16 characters, a letter naming a colour of kInks and a dot standing for no ink.
const std::vector<std::string> kPictures[] = {
    // Connect: two plugs meeting.
    {"................", "................", "................", "..kk........kk..",
     "..kk........kk..", "kkkkkk....kkkkkk", "kggggk....kggggk", "kggggkkkkkkggggk",
     "kggggkkkkkkggggk", "kggggk....kggggk", "kkkkkk....kkkkkk", "..kk........kk..",
     "..kk........kk..", "................", "................", "................"},
    // Site Info: the letter i in a circle.
    {"................", ".....bbbbbb.....", "...bb......bb...", "..b....kk....b..",
     ".b.....kk.....b.", ".b............b.", "b.....kkk......b", "b......kk......b",
     "b......kk......b", "b......kk......b", ".b.....kk.....b.", ".b....kkkk....b.",
     "..b..........b..", "...bb......bb...", ".....bbbbbb.....", "................"},
    // View: an eye.
    {"................", "................", "................", "................",
     ".....kkkkkk.....", "...kk......kk...", "..k....bb....k..", ".k....bbbb....k.",
     ".k....bbbb....k.", "..k....bb....k..", "...kk......kk...", ".....kkkkkk.....",
     "................", "................", "................", "................"},
    // Play: a triangle.
    {"................", "................", "...kk...........", "...kgk..........",
     "...kggk.........", "...kgggk........", "...kggggk.......", "...kgggggk......",
     "...kgggggk......", "...kggggk.......", "...kgggk........", "...kggk.........",
     "...kgk..........", "...kk...........", "................", "................"},
};

} // namespace

// 9645 x 5970 twips: the menu bar and the tool bar along the top, the grid of groups, the
// system log below.
const vb::VbFormTemplate frmAlarmLog::kTemplate{
    .name = "frmAlarmLog",
    .captionText = 6021,
    .width = 9645,
    .height = 5670 + kMenuBarHeightTwips,
    .border = vb::VbBorderStyle::Sizable,
    .controls = {
        vb::VbToolbarLine("mnuBar", {0, 0, 9645, kMenuBarHeightTwips}),
        vb::VbToolbarLine("tlbTool", {0, kMenuBarHeightTwips, 9645, kToolbarHeightTwips}),
        vb::VbFlexGridLine("Grid", {150, kGridTopTwips, 5610, 3405}),
        vb::VbListViewLine("LV1", {150, 4170 + kMenuBarHeightTwips, 7530, 1320}),
    }};

frmAlarmLog::frmAlarmLog(clsAlmDBAccess* database, int32_t& viewMode)
    : vb::VbForm(kTemplate), m_database(database), m_viewMode(viewMode) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] { Form_Load(); };
    onUnload = [this] { Form_Unload(); };
}

// Form_Unload clears m_attached, so this detaches only a window that goes while still registered;
// otherwise the database object would be left with a log that no longer exists.
frmAlarmLog::~frmAlarmLog() {
    if (m_attached && m_database != nullptr) {
        m_database->SetAlarmLog(nullptr);
    }
}

// Without a database object the caller gets an empty dao::Database, not an error.
dao::Database frmAlarmLog::ActiveDatabase() const {
    return m_database != nullptr ? m_database->ReturnActiveDatabase() : dao::Database();
}

void frmAlarmLog::Form_Load() {
    // The texts of the frame, the tool bar and the menus.
    SetWindowText(GetResText(TextId::AlarmLog));
    ApplyWindowTexts();
    if (events.loadFormInfo) {
        events.loadFormInfo(*this);
    }
    // Must come after ApplyWindowTexts, which gives the View button its fixed caption "All" from
    // kToolButtons; here it takes the caption of the current mode, 1 for New and any other value
    // for All.
    SetViewCaption(GetResText(m_viewMode == 1 ? TextId::New : TextId::All));
    if (vb::VbToolbar* menus = Toolbar("mnuBar")) {
        menus->SetButtonVisible("Setup", true);
    }
    // databaseName is read at this moment, so the owner has to set it before the window loads for
    // the title to show the right file.
    SetWindowText(GetResText(TextId::AlarmMonitor) + "[" + ExpandPath(databaseName) + "]");
    if (m_database != nullptr) {
        m_database->SetAlarmLog(this);
        m_attached = true;
    }
    if (vb::VbFlexGrid* grid = FlexGrid("Grid")) {
        grid->SetBackColorBkg(RGB(0x80, 0x80, 0xFF));
        grid->onMouseDown = [this](int button, int, float, float) { Grid_MouseDown(button); };
        grid->onKeyUp = [this](int keyCode, int) { Grid_KeyUp(keyCode); };
        grid->onSelChange = [this] { RefreshSelection(); };
        grid->onFetchRows = [this](int first, int last) { FetchGroupRows(first, last); };
    }
    if (vb::VbListView* list = ListView("LV1")) {
        // Emptied first so that loading the window a second time does not add the three columns
        // again.
        list->ClearItems();
        list->ClearColumns();
        CRect area;
        list->GetClientRect(&area);
        // Column widths are given in twips, the client area in pixels. An inner width of 500
        // pixels at 15 twips each is 7500 twips, so 2500 a column. OnSize moves the list but
        // leaves these widths as they are.
        const int third = vb::PixelsToTwips(area.Width()) / 3;
        list->AddColumn(GetResText(TextId::UnitIpAddress), third);
        list->AddColumn(GetResText(TextId::UnitDateTime), third);
        list->AddColumn(GetResText(TextId::SystemLog), third);
        list->onColumnClick = [this](int column) { LV1_ColumnClick(column); };
        list->onRightButtonDown = [this] { LV1_RightButtonDown(); };
    }
    EnableSelectionCommands(false);
}

// The order matters: the form's information is saved while the window is still registered, then
// the database object lets go of it, and the owner hears of the closing last. Clearing m_attached
// keeps the destructor from detaching a second time.
void frmAlarmLog::Form_Unload() {
    if (events.saveFormInfo) {
        events.saveFormInfo(*this);
    }
    if (m_attached && m_database != nullptr) {
        m_database->SetAlarmLog(nullptr);
    }
    m_attached = false;
    if (events.closeTheAlarmMachine) {
        events.closeTheAlarmMachine();
    }
}

bool frmAlarmLog::UnloadLog() {
    return Unload();
}

void frmAlarmLog::OnSize(UINT nType, int cx, int cy) {
    vb::VbForm::OnSize(nType, cx, cy);
    // The bars keep the window's width.
    for (const auto& [name, top, height] :
         {std::tuple{"mnuBar", 0, kMenuBarHeightTwips},
          std::tuple{"tlbTool", kMenuBarHeightTwips, kToolbarHeightTwips}}) {
        if (vb::VbToolbar* bar = Toolbar(name)) {
            bar->MoveWindow(0, vb::TwipsToPixels(top), cx, vb::TwipsToPixels(height));
        }
    }
    vb::VbFlexGrid* grid = FlexGrid("Grid");
    vb::VbListView* list = ListView("LV1");
    // A size message can arrive when the controls are not there, hence the null checks here and
    // for the bars.
    if (grid == nullptr || list == nullptr) {
        return;
    }
    const int top = vb::TwipsToPixels(kGridTopTwips);
    if (cy - top <= 0) {
        return;
    }
    // Three quarters for the groups, a quarter for the system log; a window too low for both
    // keeps the grid at no height rather than a negative one.
    const int logTop = cy * 3 / 4;
    // At 15 twips a pixel the grid starts at 50. A height of 400 puts the log at 300, giving the
    // grid 250 pixels and the log 100; a height of 60 puts it at 45, and the grid's 45 - 50 = -5
    // becomes 0.
    grid->MoveWindow(0, top, cx, std::max(logTop - top, 0));
    list->MoveWindow(0, logTop, cx, cy - logTop);
}

// Works in two stages for each bar: buttons and menus are built only while the bar has none, then
// the captions are set on every call. A repeated call therefore renews the texts without doubling
// a button or a handler.
void frmAlarmLog::ApplyWindowTexts() {
    if (vb::VbToolbar* tools = Toolbar("tlbTool")) {
        if (tools->ButtonCount() == 0) {
            for (const ToolButton& button : kToolButtons) {
                // Count() grows with each Add and so serves as the picture's index; this relies on
                // the image list being empty at the start.
                tools->imageList.Add(std::string("frmAlarmLog.") + button.key,
                                     kPictures[tools->imageList.Count()], kInks);
            }
            int image = 0;
            for (const ToolButton& button : kToolButtons) {
                const bool view = std::string_view(button.key) == "View";
                tools->AddButton(button.key, {}, {},
                                 view ? vb::VbButtonStyle::DropDown : vb::VbButtonStyle::Default,
                                 image++);
            }
            vb::VbMenuItem& viewMenu = *tools->ButtonMenu("View");
            for (int entry = 1; entry <= 5; ++entry) {
                vb::VbMenuItem& item = !kViewMenuTexts[entry - 1]
                                           ? viewMenu.AddSeparator("View" + std::to_string(entry))
                                           : viewMenu.Add("View" + std::to_string(entry), {});
                item.onClick = [this, entry] { ViewMenuClick(entry); };
                // Entries 1 to 3 are usable at once; 4 and 5, the marking entries, start in the
                // state EnableSelectionCommands last recorded.
                item.enabled = entry < 4 || m_selectionCommands;
            }
            tools->onButtonClick = [this](const std::string& key) { ToolbarClick(key); };
        }
        for (const ToolButton& button : kToolButtons) {
            tools->SetCaption(button.key, GetResText(button.caption));
            tools->SetToolTipText(button.key, GetResText(button.tooltip));
        }
        vb::VbMenuItem& viewMenu = *tools->ButtonMenu("View");
        for (int entry = 1; entry <= 5; ++entry) {
            // Entry 3 has no text and is skipped, but it still takes its place in `items`, so
            // entry 4 is found at index 3.
            if (const std::optional<TextId> text = kViewMenuTexts[entry - 1]) {
                viewMenu.items[size_t(entry - 1)]->caption = GetResText(*text);
            }
        }
    }
    if (vb::VbToolbar* menus = Toolbar("mnuBar")) {
        if (menus->ButtonCount() == 0) {
            menus->AddButton("File", {}, {}, vb::VbButtonStyle::Menu);
            vb::VbMenuItem& file = *menus->ButtonMenu("File");
            file.Add("mnuFileOpen", {}).onClick = [this] { FileOpen(); };
            file.Add("mnuCopySystemLog", {}).onClick = [this] { CopySystemLog(); };
            menus->AddButton("Setup", {}, {}, vb::VbButtonStyle::Menu);
            menus->ButtonMenu("Setup")->Add("mnuAlarmMonitorSettings", {}).onClick = [this] {
                SetupAlarmMonitorSettings();
            };
            // Shown once the window has its place.
            menus->SetButtonVisible("Setup", false);
        }
        menus->SetCaption("File", GetResText(TextId::File));
        menus->SetCaption("Setup", GetResText(TextId::Setup));
        vb::VbMenuItem& file = *menus->ButtonMenu("File");
        file.Find("mnuFileOpen")->caption = GetResText(TextId::Open);
        file.Find("mnuCopySystemLog")->caption = GetResText(TextId::CopySystemLog);
        menus->ButtonMenu("Setup")->Find("mnuAlarmMonitorSettings")->caption =
            GetResText(TextId::AlarmMonitorSettings);
    }
}

void frmAlarmLog::SetViewCaption(const std::string& caption) {
    m_viewCaption = caption;
    if (vb::VbToolbar* tools = Toolbar("tlbTool")) {
        tools->SetCaption("View", caption);
    }
}

// The state is recorded even without a tool bar, because the click handlers and the building of
// the View menu read it. The View button itself stays usable, as changing the view needs no
// selection.
void frmAlarmLog::EnableSelectionCommands(bool enabled) {
    m_selectionCommands = enabled;
    if (vb::VbToolbar* tools = Toolbar("tlbTool")) {
        for (const char* key : {"Connect", "SiteInfo", "Play"}) {
            tools->SetButtonEnabled(key, enabled);
        }
        // The View menu's marking entries act on the selection: greyed without one.
        if (vb::VbMenuItem* viewMenu = tools->ButtonMenu("View")) {
            for (const char* entry : {"View4", "View5"}) {
                if (vb::VbMenuItem* item = viewMenu->Find(entry)) {
                    item->enabled = enabled;
                }
            }
        }
    }
}

void frmAlarmLog::ToolbarClick(const std::string& key) {
    // Brought up to date before the branches below read m_selectionCommands and the grid's row.
    RefreshSelection();
    if (key == "Connect") {
        if (m_selectionCommands && events.alarmMonitorConnect) {
            vb::VbFlexGrid* grid = FlexGrid("Grid");
            events.alarmMonitorConnect(GroupOfRow(grid != nullptr ? grid->Row() : 0));
        }
    } else if (key == "SiteInfo") {
        if (m_selectionCommands) {
            AlarmInfoWindow().ShowInFront();
        }
    } else if (key == "View") {
        // Mode 0 becomes 1, and any other value falls back to 0.
        m_viewMode = m_viewMode == 0 ? 1 : 0;
        SetViewCaption(GetResText(m_viewMode == 1 ? TextId::New : TextId::All));
        UpdateTheGrid();
    } else if (key == "Play") {
        if (m_selectionCommands && events.alarmPlayMode) {
            events.alarmPlayMode(true);
        }
    }
}

void frmAlarmLog::ViewMenuClick(int entry) {
    switch (entry) {
    case 1:
    case 2:
        // Entry 1 (All) gives mode 0 and entry 2 (New) gives mode 1.
        m_viewMode = entry - 1;
        SetViewCaption(GetResText(entry == 2 ? TextId::New : TextId::All));
        break;
    case 4:
    case 5:
        if (!m_selectionCommands || m_database == nullptr) {
            return;
        }
        // Entry 4 passes true to mark as new, entry 5 false to unmark. A failure is shown to the
        // user, and the grid is refilled all the same.
        if (auto marked = m_database->MarkSelection(entry == 4); !marked.ok()) {
            vb::MsgBox(marked.error().message, vb::vbOKOnly, {});
        }
        break;
    default:
        break;
    }
    UpdateTheGrid();
}

void frmAlarmLog::FileOpen() {
    // The flags do not ask for an existing file, in keeping with a title that offers to open or
    // create one. The chosen path only goes to the owner's handler; this window opens no database
    // itself.
    CFileDialog dialog(TRUE, nullptr, "", CFileDialog::OFN_HIDEREADONLY,
                       GetResText(TextId::AlarmDatabaseFiles) + " (*.mdb)|*.mdb||", this);
    dialog.m_strTitle = GetResText(TextId::OpenCreateAlarmDatabaseFile);
    if (!fileSaveFolder.empty()) {
        dialog.m_initialFolder = fileSaveFolder;
    }
    // Cancelling, or any failure of the dialog, ends the command without a word.
    if (dialog.DoModal() != IDOK || dialog.GetPathName().empty()) {
        return;
    }
    if (events.openNewDatabase) {
        events.openNewDatabase(dialog.GetPathName());
    }
}

void frmAlarmLog::SetupAlarmMonitorSettings() {
    if (events.showSettings) {
        events.showSettings();
    }
}

} // namespace mor::readerctl
