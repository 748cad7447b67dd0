// The disk view's zoom levels, its scroll bar, the refresh and its prompt, and cameras 17-32.
#include "readerctl/browse/frmDiskView.h"

#include "platform/vb/VbComboBox.h"
#include "platform/vb/VbHScrollBar.h"
#include "platform/vb/VbPictureBox.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitTypeCodes.h"
#include "readerctl/core/UserTexts.h"

#include <algorithm>

namespace mor::readerctl {

namespace {

// Takes a 64-bit value so that products and sums can be cut before they are narrowed. Only the
// upper side is limited.
int32_t LimitTo(int64_t value, int32_t limit) {
    return int32_t(std::min<int64_t>(value, limit));
}

} // namespace

// Copies the buttons' visibility to the menu, so it has to run after the buttons have been shown
// or hidden.
void frmDiskView::FollowZoomButtons() {
    m_menu.Find("mnuZoomin")->visible = ControlVisible("cmdZoomIn");
    m_menu.Find("mnuZoomOut")->visible = ControlVisible("cmdZoomOut");
}

// Both zoom directions call this last, because placing the play marker needs the window of the new
// level.
void frmDiskView::AfterZoom() {
    // The menu follows the buttons; the play marker is placed again, the record marker waits
    // for the unit's next report.
    FollowZoomButtons();
    SetPlayMarker(m_playMarkerBlock);
    if (m_lineRecord) {
        m_lineRecord->visible = false;
    }
    if (vb::VbPictureBox* holder = Container()) {
        holder->Refresh();
    }
}

// Goes one level deeper, from 0 to 2 at most, by making one column of this level the whole window
// of the next. With 64 blocks per column and column 5 chosen in a window starting at 0, the new
// window is entries 320 to 383. At level 2 the window stays as it is.
void frmDiskView::ZoomIn() {
    DiskViewState& view = DiskView();
    const int z = view.ZoomLevel;
    if (z < 2) {
        ShowControl("scrBar", true);
        const int64_t first = int64_t(view.WindowFirstBlock[z]) +
                              int64_t(view.BlocksPerColumn[z]) * view.ZoomColumn[z];
        view.WindowFirstBlock[z + 1] = int32_t(first);
        // The window's last entry is inclusive, hence the - 1, and it is cut at the table's end
        // when the chosen column is only partly filled.
        view.WindowLastBlock[z + 1] = LimitTo(first + view.BlocksPerColumn[z] - 1, m_count - 1);
        // The level is raised before SetUpScrollBar runs, since that picks its scale by the level.
        view.ZoomLevel = uint8_t(z + 1);
        SetUpScrollBar();
        DrawBars();
    }
    ShowControl("cmdZoomIn", view.ZoomLevel < 2);
    ShowControl("cmdZoomOut", true);
    AfterZoom();
}

// The coarser level's window was kept while zoomed in, so going back needs only the level.
// OnScrollChange moves the level 1 window along with level 2, so the way out leads to the place
// scrolled to.
void frmDiskView::ZoomOut() {
    DiskViewState& view = DiskView();
    if (view.ZoomLevel > 0) {
        view.ZoomLevel = uint8_t(view.ZoomLevel - 1);
        SetUpScrollBar();
        DrawBars();
    }
    if (view.ZoomLevel == 0) {
        ShowControl("scrBar", false);
        ShowControl("cmdZoomOut", false);
    }
    ShowControl("cmdZoomIn", true);
    AfterZoom();
}

// Gives the bar a scale for the current level, which OnScrollChange must reverse with the same
// factors. PreventScrollbarUpdate is held during the changes, so that a change event they raise
// doesn't move the window being described.
void frmDiskView::SetUpScrollBar() {
    const DiskViewState& view = DiskView();
    vb::VbHScrollBar* scroll = HScrollBar("scrBar");
    if (!scroll) {
        return;
    }
    // 32 bits wide: a table of any length scrolls to its last entry.
    if (view.ZoomLevel == 1) {
        PreventScrollbarUpdate = true;
        scroll->SetMin(0);
        // One step is one column of level 1. With 100 columns at level 0 and 60 at level 1 the bar
        // runs from 0 to 5999, and a large change moves by 60 columns.
        scroll->SetMax(LimitTo(int64_t(view.ColumnCount[0]) * view.ColumnCount[1] - 1, INT32_MAX));
        scroll->SetLargeChange(view.ColumnCount[1]);
        scroll->SetSmallChange(1);
        const int32_t perColumn = std::max(view.BlocksPerColumn[1], 1);
        // Half a column is added to round to the nearest step: a window from 322 with 6 blocks per
        // column gives 54, where plain division would give 53.
        scroll->SetValue(int32_t((view.WindowFirstBlock[1] + perColumn / 2) / perColumn));
        PreventScrollbarUpdate = false;
    } else if (view.ZoomLevel == 2) {
        PreventScrollbarUpdate = true;
        scroll->SetMin(0);
        int32_t max = 0;
        int32_t value = 0;
        // With at most two columns a step is one entry, otherwise three. For 1000 entries the
        // larger step gives a maximum of 333, and 3 * 333 is 999, the last entry.
        if (view.ColumnCount[2] <= 2) {
            max = m_count - 1;
            value = view.WindowFirstBlock[2];
        } else {
            max = (m_count + 2) / 3 - 1;
            value = view.WindowFirstBlock[2] / 3;
        }
        // An empty table would make the maximum -1, so it is raised to 0.
        scroll->SetMax(std::max(max, 0));
        scroll->SetValue(std::min(value, max));
        scroll->SetLargeChange(1);
        PreventScrollbarUpdate = false;
    }
}

// PreventScrollbarUpdate is left alone here, so a change event from this call moves the view as
// the operator's own scrolling does.
void frmDiskView::ScrollTo(int32_t value) {
    if (vb::VbHScrollBar* scroll = HScrollBar("scrBar")) {
        scroll->SetValue(value);
    }
}

// Turns the bar's value back into a window start, using the step sizes of SetUpScrollBar. A window
// is as long as one column of the level above. Level 0 shows the whole range and has nothing to
// scroll.
void frmDiskView::OnScrollChange() {
    if (PreventScrollbarUpdate) {
        return;
    }
    DiskViewState& view = DiskView();
    vb::VbHScrollBar* scroll = HScrollBar("scrBar");
    if (!scroll) {
        return;
    }
    const int64_t v = scroll->Value();
    const int32_t limit = m_count - 1;
    const int32_t perColumn0 = std::max(view.BlocksPerColumn[0], 1);
    int32_t first = 0;
    if (view.ZoomLevel == 1) {
        first = LimitTo(v * view.BlocksPerColumn[1], INT32_MAX);
        view.WindowFirstBlock[1] = first;
        view.WindowLastBlock[1] = LimitTo(int64_t(first) + view.BlocksPerColumn[0] - 1, limit);
    } else if (view.ZoomLevel == 2) {
        first = LimitTo(view.ColumnCount[2] <= 2 ? v : 3 * v, INT32_MAX);
        view.WindowFirstBlock[2] = first;
        view.WindowLastBlock[2] = LimitTo(int64_t(first) + view.BlocksPerColumn[1] - 1, limit);
        // Level 1 is set to the level 0 column that holds the new start. With 64 blocks per column
        // and a start of 200, 200 / 64 is 3, so its window becomes 192 to 255.
        view.WindowFirstBlock[1] = first / perColumn0 * perColumn0;
        view.WindowLastBlock[1] =
            LimitTo(int64_t(view.WindowFirstBlock[1]) + perColumn0 - 1, limit);
    } else {
        return;
    }
    // The zoom columns follow the scrolling: column 0 of level 1 makes the next ZoomIn open at the
    // start of the window now shown.
    view.ZoomColumn[0] = first / perColumn0;
    view.ZoomColumn[1] = 0;
    DrawBars();
    SetPlayMarker(m_playMarkerBlock);
    ShowStatus(0);
}

// Starts the view again at level 0 with newly loaded data. If Load fails it returns before
// touching anything, so the old picture stays usable.
void frmDiskView::RefreshTheGraphs() {
    if (!Load()) {
        return;
    }
    DiskViewState& view = DiskView();
    m_selecting = false;
    // New_Data_Flags ignores a repeated flag. A value unlike 1, 2 or 3 makes it show the prompt
    // again for the next report, even one equal to the last.
    m_lastDataFlag = 99;
    view.ZoomLevel = 0;
    ShowControl("scrBar", false);
    ShowControl("cmdZoomOut", false);
    ShowControl("cmdZoomIn", true);
    for (vb::VbLine* line : {m_linSelect1, m_linSelect2, m_linePlay}) {
        if (line) {
            line->x1 = line->x2 = 0;
            line->visible = false;
        }
    }
    ShowControl("cmdRefresh", false);
    ShowControl("picNewData", false);
    FollowZoomButtons();
    view.SelectionStartBlock = 0;
    const uint8_t kind = CurrentSource().unitKind;
    if (IsSeveralDiskUnit(kind)) {
        // The list is rebuilt first because the row lookup below reads the map it fills.
        UpdateMarnoxDiskComboBox();
        vb::VbComboBox* volumes = ComboBox("cboDisk");
        const uint8_t current = CurrentLink().selectedDisk;
        const int row = current < view.VolumeListIndex.size() ? view.VolumeListIndex[current] : 99;
        if (volumes && volumes->ListIndex() != row) {
            // Set before the row is selected, since the click may arrive during that call and
            // ChooseVolumeRow would send it to the unit as the operator's choice.
            m_ignoreNextVolumeClick = true;
            if (!volumes->SetListIndex(row)) {
                // A volume without a row is passed over; the next choice is the operator's.
                m_ignoreNextVolumeClick = false;
            }
        }
    }
    m_status.clear();
    if (vb::VbPictureBox* stat = PictureBox("picStat")) {
        stat->Cls();
    }
    Analyze();
}

// Only asks for the disk map; the graphs are not redrawn here.
void frmDiskView::ClickRefresh() {
    if (m_lineRecord) {
        m_lineRecord->visible = false;
    }
    int32_t v1 = NumberOf(DiskViewCommand::AskDiskMap), v2 = 0;
    m_events.GenericEvent(v1, v2);
}

// Flag 1 gives a green prompt for new data, 2 and 3 a red one for changed data. Other values are
// remembered but show nothing and leave a prompt already on screen alone. A repeated flag returns
// at once, so the prompt isn't drawn again on each report.
void frmDiskView::New_Data_Flags(uint8_t flag) {
    if (flag == m_lastDataFlag) {
        return;
    }
    m_lastDataFlag = flag;
    COLORREF colour = 0;
    TextId text = TextId::NewDataAvailableRefresh;
    if (flag == 1) {
        colour = RGB(0, 255, 0);
    } else if (flag == 2 || flag == 3) {
        colour = RGB(255, 0, 0);
        text = TextId::DataChangedRefresh;
    } else {
        return;
    }
    ShowControl("picNewData", true);
    ShowControl("cmdRefresh", true);
    if (vb::VbPictureBox* prompt = PictureBox("picNewData")) {
        prompt->SetBackColor(colour);
        CDC& dc = prompt->ImageDC();
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0));
        CRect area(0, 0, prompt->ImageSize().cx, prompt->ImageSize().cy);
        // Vertical centring works only together with the single-line flag. The text goes into the
        // picture's image, so the Refresh after it is needed to bring it to the screen.
        dc.DrawText(GetResText(text), &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        prompt->Refresh();
    }
}

// The same 16 labels serve both halves: label 0 reads 1, or 17 when ticked. The choice is stored
// before DrawBars, so labels and bars change together.
void frmDiskView::ClickUpperCameras(bool ticked) {
    m_upperCameras = ticked;
    for (int n = 0; n < 16; ++n) {
        SetCaption("Label1",
                   GetResText(TextId::Camera) + " " + std::to_string(n + 1 + (ticked ? 16 : 0)), n);
    }
    DrawBars();
}

} // namespace mor::readerctl
