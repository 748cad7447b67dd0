#include "readerctl/calls/frmAlarmLog.h"

#include "platform/afx/FileDialog.h"
#include "platform/vb/VbFlexGrid.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbPrompts.h"
#include "readerctl/calls/frmAlarmInfo.h"
#include "readerctl/core/TextHelpers.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/clsAlmDBAccess.h"

#include <algorithm>

namespace mor::readerctl {

namespace {

constexpr int kGridTopTwips = 450;

// The tool bar's buttons: key, caption and tool tip.
struct ToolButton {
    const char* key;
    int caption;
    int tooltip;
};
constexpr ToolButton kToolButtons[] = {
    {"Connect", 6154, 6027},
    {"SiteInfo", 6017, 6053},
    {"View", 0, 6401},
    {"Play", 6040, 6041},
};

vb::VbControlLine ToolLine(const char* key, int left) {
    return vb::VbButtonLine(std::string("tlb") + key, {left, 0, 1200, 420}, 0);
}

} // namespace

// 9645 x 5670 twips: the tool bar along the top, the grid of groups, the system log below.
const vb::VbFormTemplate frmAlarmLog::kTemplate{
    .name = "frmAlarmLog",
    .captionText = 6021,
    .width = 9645,
    .height = 5670,
    .border = vb::VbBorderStyle::Sizable,
    .controls = {
        ToolLine("Connect", 0),
        ToolLine("SiteInfo", 1200),
        ToolLine("View", 2400),
        ToolLine("Play", 3600),
        vb::VbFlexGridLine("Grid", {150, kGridTopTwips, 5610, 3405}),
        vb::VbListViewLine("LV1", {150, 4170, 7530, 1320}),
    }};

frmAlarmLog::frmAlarmLog(clsAlmDBAccess* database, int32_t& viewMode)
    : vb::VbForm(kTemplate), m_database(database), m_viewMode(viewMode) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] { Form_Load(); };
    onUnload = [this] { Form_Unload(); };
}

frmAlarmLog::~frmAlarmLog() {
    if (m_attached && m_database != nullptr) {
        m_database->SetAlarmLog(nullptr);
    }
}

dao::Database frmAlarmLog::ActiveDatabase() const {
    return m_database != nullptr ? m_database->ReturnActiveDatabase() : dao::Database();
}

void frmAlarmLog::Form_Load() {
    // The texts of the frame, the tool bar and the menus.
    SetWindowText(GetResText(6021));
    for (const ToolButton& button : kToolButtons) {
        if (CWnd* control = Control(std::string("tlb") + button.key); control && button.caption) {
            control->SetWindowText(GetResText(button.caption));
        }
    }
    if (events.loadFormInfo) {
        events.loadFormInfo(*this);
    }
    m_viewCaption = GetResText(m_viewMode == 1 ? 6036 : 6024);
    if (CWnd* view = Control("tlbView")) {
        view->SetWindowText(m_viewCaption);
    }
    SetWindowText(GetResText(6023) + "[" + ExpandPath(databaseName) + "]");
    if (m_database != nullptr) {
        m_database->SetAlarmLog(this);
        m_attached = true;
    }
    if (vb::VbFlexGrid* grid = FlexGrid("Grid")) {
        grid->SetBackColorBkg(RGB(0x80, 0x80, 0xFF));
        grid->onMouseDown = [this](int button, int, float, float) { Grid_MouseDown(button); };
        grid->onKeyUp = [this](int keyCode, int) { Grid_KeyUp(keyCode); };
        grid->onSelChange = [this] { RefreshSelection(); };
    }
    if (vb::VbListView* list = ListView("LV1")) {
        list->ClearItems();
        list->ClearColumns();
        CRect area;
        list->GetClientRect(&area);
        const int third = vb::PixelsToTwips(area.Width()) / 3;
        list->AddColumn(GetResText(6050), third);
        list->AddColumn(GetResText(6049), third);
        list->AddColumn(GetResText(6047), third);
        list->onColumnClick = [this](int column) { LV1_ColumnClick(column); };
        list->onRightButtonDown = [this] { LV1_RightButtonDown(); };
    }
    EnableSelectionCommands(false);
}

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
    vb::VbFlexGrid* grid = FlexGrid("Grid");
    vb::VbListView* list = ListView("LV1");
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
    grid->MoveWindow(0, top, cx, std::max(logTop - top, 0));
    list->MoveWindow(0, logTop, cx, cy - logTop);
}

BOOL frmAlarmLog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        for (const ToolButton& button : kToolButtons) {
            CWnd* control = Control(std::string("tlb") + button.key);
            if (control != nullptr && LOWORD(wParam) == UINT(control->GetDlgCtrlID())) {
                ToolbarClick(button.key);
                return TRUE;
            }
        }
    }
    return vb::VbForm::OnCommand(wParam, lParam);
}

void frmAlarmLog::EnableSelectionCommands(bool enabled) {
    m_selectionCommands = enabled;
    for (const char* name : {"tlbConnect", "tlbSiteInfo", "tlbPlay"}) {
        if (CWnd* control = Control(name)) {
            control->EnableWindow(enabled);
        }
    }
}

void frmAlarmLog::ToolbarClick(const std::string& key) {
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
        m_viewMode = m_viewMode == 0 ? 1 : 0;
        m_viewCaption = GetResText(m_viewMode == 1 ? 6036 : 6024);
        if (CWnd* view = Control("tlbView")) {
            view->SetWindowText(m_viewCaption);
        }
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
        m_viewMode = entry - 1;
        m_viewCaption = GetResText(entry == 2 ? 6036 : 6024);
        if (CWnd* view = Control("tlbView")) {
            view->SetWindowText(m_viewCaption);
        }
        break;
    case 4:
    case 5:
        if (!m_selectionCommands || m_database == nullptr) {
            return;
        }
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
    CFileDialog dialog(TRUE, nullptr, "", CFileDialog::OFN_HIDEREADONLY,
                       GetResText(6020) + " (*.mdb)|*.mdb||", this);
    dialog.m_strTitle = GetResText(6038);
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
