// The text log's window: its template, menus, layout, freezing and clicks.
#include "readerctl/browse/frmATMText.h"

#include "platform/afx/Button.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/vb/VbMenu.h"
#include "platform/vb/VbTextMetrics.h"
#include "platform/vb/VbToolbar.h"
#include "readerctl/core/UserTexts.h"

#include <algorithm>
#include <cstring>

namespace mor::readerctl {

namespace {

constexpr UINT kListId = 100;
constexpr int kMenuBarHeightTwips = 300;
// The two borderless frames along the bottom that hold the buttons and boxes.
constexpr int kLeftFrameWidthTwips = 5250;
constexpr int kLeftFrameHeightTwips = 930;
constexpr int kRightFrameWidthTwips = 1500;
constexpr int kRightFrameHeightTwips = 870;

// The controls of each frame, at their places inside it.
struct FrameControl {
    // Must match a control's name in kTemplate: Layout finds the place by it and skips a name it
    // does not find.
    const char* name;
    bool rightFrame;
};
constexpr FrameControl kFrameControls[] = {
    {"cmdClear", false},  {"chkTime", false}, {"chkCamNum", false},
    {"chkFreeze", false}, {"cmdDone", true},
};

} // namespace

// The list fills the window above the frames; the frames' controls stand at their places in
// their frames and are moved with them.
const vb::VbFormTemplate frmATMText::kTemplate{
    .name = "frmATMText",
    .captionText = 6060,
    .width = 7200,
    .height = 3600,
    .border = vb::VbBorderStyle::Sizable,
    .controls = {
        vb::VbToolbarLine("mnuBar", {0, 0, 7200, kMenuBarHeightTwips}),
        // fraControlsLeft
        vb::VbButtonLine("cmdClear", {75, 465, 1455, 375}, 6061),
        vb::VbCheckLine("chkTime", {1755, 165, 1980, 255}, 6070),
        vb::VbCheckLine("chkCamNum", {1755, 450, 2400, 255}, 6069),
        vb::VbCheckLine("chkFreeze", {3735, 195, 1500, 255}, 6063),
        // fraControlsRight
        vb::VbButtonLine("cmdDone", {120, 375, 1215, 375}, 6056),
    }};

frmATMText::frmATMText(AtmTextEvents& events) : vb::VbForm(kTemplate), m_events(events) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] { Form_Load(); };
    onUnload = [this] { Form_Unload(); };
    // Clicks are told apart by control name alone, so a control renamed in the template must be
    // renamed here too. A name that is not listed does nothing.
    onControlClick = [this](const std::string& name, int) {
        if (name == "cmdClear") {
            ClickClear();
        } else if (name == "cmdDone") {
            ClickDone();
        } else if (name == "chkFreeze") {
            FreezeChanged();
        } else if (name == "chkTime" || name == "chkCamNum") {
            ReadBoxes();
        }
    };
}

frmATMText::~frmATMText() {
    // Gone with its owner: no more events, and the list before the window that holds it.
    onUnload = nullptr;
    onControlClick = nullptr;
    if (m_list.GetSafeHwnd()) {
        m_list.DestroyWindow();
    }
    // With onUnload cleared, this Unload does not reach Form_Unload: nothing is saved and Done is
    // not raised during destruction.
    if (Loaded()) {
        Unload();
    }
}

void frmATMText::Form_Load() {
    BuildMenus();
    // With LVS_OWNERDATA the list stores no text. It knows only a row count and asks for each
    // visible line by LVN_GETDISPINFO, which OnNotify answers from m_rows.
    if (!m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                           LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS,
                       CRect(0, 0, 10, 10), this, kListId)) {
        return;
    }
    const vb::VbFont font{"Courier New", 9, false};
    vb::MakeFont(font, m_listFont);
    // The list uses the font without owning it, so the font is a member and must outlive the
    // list's window.
    m_list.SetFont(&m_listFont);
    // The font's characters are all as wide: the widest line is the longest one.
    m_charWidthPx = std::max(vb::TwipsToPixels(vb::TextWidth(font, "0000000000")) / 10, 1);
    // One column, as wide as the list or the longest line; the place of the line's image stays
    // in the rows.
    m_list.InsertColumn(0, "", LVCFMT_LEFT, 100);
    // Rows gathered before the window was loaded show at once, since the list is told their number
    // here.
    m_list.SetItemCountEx(int(m_rows.size()));
    SetButtonValue("chkTime", -1, true);
    SetButtonValue("chkCamNum", -1, true);
    ReadBoxes();

    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    CRect window;
    GetWindowRect(&window);
    // The default size, half the screen wide and a quarter high (960 by 270 on 1920 by 1080), is
    // set before LoadFormInfo so that it does not overwrite what that call does to the form.
    // Layout follows both and works from the final size.
    MoveWindow(window.left, window.top, screenWidth / 2, screenHeight / 4);
    m_events.LoadFormInfo(*this);
    Layout();
    m_adding = false;
    // Checked and cleared again: the list takes the running colour.
    SetFreeze(true);
    SetFreeze(false);
}

// The settings are saved while the list still stands, and Done is raised last, after the list is
// gone.
void frmATMText::Form_Unload() {
    m_events.SaveFormInfo(*this);
    if (m_list.GetSafeHwnd()) {
        m_list.DestroyWindow();
    }
    m_events.Done();
}

void frmATMText::BuildMenus() {
    vb::VbToolbar* menus = Toolbar("mnuBar");
    if (!menus) {
        return;
    }
    // The items and their handlers are made just once, while the bar is empty; a further call only
    // sets the captions again.
    if (menus->ButtonCount() == 0) {
        menus->AddButton("mnuFile", {}, {}, vb::VbButtonStyle::Menu);
        vb::VbMenuItem& file = *menus->ButtonMenu("mnuFile");
        vb::VbMenuItem& save = file.Add("mnuSave", {});
        save.Add("mnuSaveAll", {}).onClick = [this] { SaveAllLines(); };
        save.Add("mnuSaveSelected", {}).onClick = [this] { SaveSelectedLines(); };
        file.Add("mnuPrintSelected", {}).onClick = [this] { PrintSelectedLines(); };
        file.Add("mnuExit", {}).onClick = [this] { Exit(); };
    }
    menus->SetCaption("mnuFile", GetResText(TextId::File));
    vb::VbMenuItem& file = *menus->ButtonMenu("mnuFile");
    const std::pair<const char*, int> captions[] = {
        {"mnuSave", 6065},          {"mnuSaveAll", 6067}, {"mnuSaveSelected", 6068},
        {"mnuPrintSelected", 6064}, {"mnuExit", 6062},
    };
    for (const auto& [name, text] : captions) {
        if (vb::VbMenuItem* item = file.Find(name)) {
            item->caption = GetResText(text);
        }
    }
}

void frmATMText::OnSize(UINT nType, int cx, int cy) {
    vb::VbForm::OnSize(nType, cx, cy);
    // Sizes that arrive before the form is loaded are ignored, and so is the nested one raised by
    // the correction in KeepSizeWithinScreen.
    if (!Loaded() || m_sizing) {
        return;
    }
    // Sizes are kept within the screen only in the normal state.
    if (!IsIconic() && !IsZoomed()) {
        KeepSizeWithinScreen();
    }
    Layout();
}

void frmATMText::KeepSizeWithinScreen() {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    CRect window;
    GetWindowRect(&window);
    CRect inner;
    GetClientRect(&inner);
    int width = window.Width();
    int height = window.Height();
    const int framesWidth =
        vb::TwipsToPixels(kLeftFrameWidthTwips) + vb::TwipsToPixels(kRightFrameWidthTwips);
    if (width > screenWidth) {
        width = screenWidth;
    } else if (framesWidth > inner.Width()) {
        // The frames are measured against the client area, so the border's width is added back. At
        // 96 dpi they need 350 + 100 = 450 pixels, and with 16 pixels of border the window becomes
        // 466 wide.
        width = framesWidth + (window.Width() - inner.Width());
    }
    if (height > screenHeight) {
        height = screenHeight;
    } else if (height < screenHeight / 5) {
        // The lowest height is a fifth of the screen, 216 on a screen of 1080, which the default
        // quarter already exceeds.
        height = screenHeight / 5;
    }
    if (width != window.Width() || height != window.Height()) {
        // MoveWindow sends WM_SIZE before it returns. The flag keeps that nested OnSize from
        // correcting again; the outer OnSize lays out afterwards with the new size.
        m_sizing = true;
        MoveWindow(window.left, window.top, width, height);
        m_sizing = false;
    }
}

void frmATMText::Layout() {
    CRect inner;
    GetClientRect(&inner);
    const int menuHeight = vb::TwipsToPixels(kMenuBarHeightTwips);
    if (vb::VbToolbar* menus = Toolbar("mnuBar")) {
        menus->MoveWindow(0, 0, inner.Width(), menuHeight);
    }
    const int leftFrameHeight = vb::TwipsToPixels(kLeftFrameHeightTwips);
    // At 96 dpi the menu takes 20 pixels and the left frame 62, so a client height of 300 puts the
    // frames at 238 and leaves the list 218. At a height of 70 the frames stop at 20, below the
    // menu, and the list shrinks to 0.
    const int framesTop = std::max(inner.Height() - leftFrameHeight, menuHeight);
    if (m_list.GetSafeHwnd()) {
        m_list.MoveWindow(0, menuHeight, inner.Width(), std::max(framesTop - menuHeight, 0));
        FitColumn();
    }
    // The right frame's top is the left frame's: its bottom lies above the window's.
    const int rightFrameLeft = inner.Width() - vb::TwipsToPixels(kRightFrameWidthTwips);
    for (const FrameControl& c : kFrameControls) {
        CWnd* control = Control(c.name);
        const auto line =
            std::find_if(Template()->controls.begin(), Template()->controls.end(),
                         [&](const vb::VbControlLine& l) { return l.name == c.name; });
        if (!control || line == Template()->controls.end()) {
            continue;
        }
        const int left = c.rightFrame ? rightFrameLeft : 0;
        // Places are computed from the template and not from where the control stands now, so
        // repeated resizing does not make them drift. At 96 dpi and 600 pixels of width, cmdDone
        // lands at 600 - 100 + 8 = 508.
        control->MoveWindow(left + vb::TwipsToPixels(line->rect.left),
                            framesTop + vb::TwipsToPixels(line->rect.top),
                            vb::TwipsToPixels(line->rect.width),
                            vb::TwipsToPixels(line->rect.height));
    }
    (void)kRightFrameHeightTwips;
}

void frmATMText::FitColumn() {
    if (!m_list.GetSafeHwnd()) {
        return;
    }
    CRect area;
    m_list.GetClientRect(&area);
    // Two characters of margin are added to the longest line: 80 characters of 7 pixels give 574.
    // A list 500 wide then scrolls sideways, while one 700 wide gets a column of 696.
    const int lines = int(m_longestLine) * m_charWidthPx + 2 * m_charWidthPx;
    const int width = std::max(area.Width() - 4, lines);
    // The last width is remembered so that the column is touched only when it really changes.
    if (width != m_columnWidthPx) {
        m_columnWidthPx = width;
        m_list.SetColumnWidth(0, width);
    }
}

// The check box itself holds the frozen state; there is no separate flag to keep in step. An
// unloaded window counts as running.
bool frmATMText::Frozen() const {
    return Loaded() && ButtonValue("chkFreeze");
}

COLORREF frmATMText::ListBackColour() const {
    return m_list.GetSafeHwnd() ? m_list.GetBkColor() : kRunningColour;
}

void frmATMText::SetFreeze(bool frozen) {
    if (!Loaded()) {
        return;
    }
    SetButtonValue("chkFreeze", -1, frozen);
    // Called directly, so the colour follows the box without depending on a click event.
    FreezeChanged();
}

void frmATMText::FreezeChanged() {
    if (m_list.GetSafeHwnd()) {
        m_list.SetBkColor(Frozen() ? kFrozenColour : kRunningColour);
    }
}

void frmATMText::SetShowTimestamp(bool shown) {
    SetButtonValue("chkTime", -1, shown);
    ReadBoxes();
}

void frmATMText::SetShowCameraNumber(bool shown) {
    SetButtonValue("chkCamNum", -1, shown);
    ReadBoxes();
}

// Copies the boxes into the two flags, so it has to run after each change of a box. Both flags are
// false while the window is not loaded.
void frmATMText::ReadBoxes() {
    m_showTime = Loaded() && ButtonValue("chkTime");
    m_showCamera = Loaded() && ButtonValue("chkCamNum");
}

std::vector<int> frmATMText::SelectedLines() {
    std::vector<int> lines;
    if (!m_list.GetSafeHwnd()) {
        return lines;
    }
    // A selection of the last line may still be waiting; it is applied first so that the answer
    // includes it.
    ApplyPendingSelection();
    for (int i = m_list.GetNextItem(-1, LVNI_SELECTED); i >= 0;
         i = m_list.GetNextItem(i, LVNI_SELECTED)) {
        lines.push_back(i);
    }
    return lines;
}

void frmATMText::SelectLines(const std::vector<int>& lines) {
    if (!m_list.GetSafeHwnd()) {
        return;
    }
    // Settled before the old selection is cleared, or it could land later on top of the lines
    // chosen here.
    ApplyPendingSelection();
    // Index -1 addresses every line at once.
    m_list.SetItemState(-1, 0, LVIS_SELECTED);
    for (int i : lines) {
        m_list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    }
}

// Does in code what a mouse click does, including the move of the play position when the log is
// frozen. An index outside the log is ignored.
void frmATMText::ClickLine(int index) {
    if (index < 0 || index >= LineCount()) {
        return;
    }
    SelectLines({index});
    m_list.SetItemState(index, LVIS_FOCUSED, LVIS_FOCUSED);
    LineClicked();
}

void frmATMText::LineClicked() {
    // Only a frozen log positions play: lines that move under the mouse would mislead.
    if (!Frozen() || m_adding || m_rows.empty()) {
        return;
    }
    const std::vector<int> selected = SelectedLines();
    // With several lines selected there is no single position to play from, so nothing moves.
    if (selected.size() != 1) {
        return;
    }
    // A copy, so the values stay good even if the rows change during the call.
    Row row = m_rows[size_t(selected.front())];
    m_events.PositionPlayPointer(row.disk, row.block, row.field, row.camera);
}

void frmATMText::ClickClear() {
    Clear_Log();
}

void frmATMText::ClickDone() {
    // Closing runs Form_Unload through onUnload, so the settings are saved and Done is raised;
    // Exit takes the same way.
    Unload();
}

void frmATMText::Exit() {
    Unload();
}

BOOL frmATMText::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (LOWORD(wParam) != kListId || header == nullptr) {
        return vb::VbForm::OnNotify(wParam, lParam, pResult);
    }
    if (header->code == LVN_GETDISPINFO) {
        auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
        if ((info->mask & LVIF_TEXT) && info->pszBuffer && info->cchTextMax > 0) {
            // A row outside the log or a column other than 0 gets an empty text instead of an
            // index past the end of m_rows.
            const std::string& text =
                info->iItem >= 0 && info->iItem < LineCount() && info->iSubItem == 0
                    ? m_rows[size_t(info->iItem)].shown
                    : std::string();
            // One place is kept for the closing zero: with a buffer of 260, a line of 300
            // characters is cut to 259.
            const size_t n = std::min(text.size(), size_t(info->cchTextMax - 1));
            std::memcpy(info->pszBuffer, text.data(), n);
            info->pszBuffer[n] = '\0';
        }
        return TRUE;
    }
    if (header->code == NM_CLICK) {
        // The operator's click stands: an older pending selection of the last line does not.
        m_selectLastPending = false;
        // Comes after the flag is cleared, because it reads the selection through SelectedLines,
        // which would otherwise apply the pending one and report the wrong line.
        LineClicked();
        return TRUE;
    }
    return vb::VbForm::OnNotify(wParam, lParam, pResult);
}

} // namespace mor::readerctl
