// The disk view's mouse selection, its pop-up menu and commands, the markers and the volume list.
#include "readerctl/browse/frmDiskView.h"

#include "platform/vb/VbComboBox.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbPrompts.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitTypeCodes.h"
#include "readerctl/core/UserTexts.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace mor::readerctl {

namespace {

float Whole(float x) {
    return std::floor(x);
}

} // namespace

// Level 0 counts from entry 0 and deeper levels from the start of their own window. With a window
// starting at 1200 and 4 blocks per column, column 10 gives 1240. The sum is made in 64 bits and
// clamped, so a far column can't wrap round. The result may lie past the table, and callers cap it
// themselves.
int32_t frmDiskView::FirstEntryOfColumn(float column) const {
    const DiskViewState& view = DiskView();
    const int z = view.ZoomLevel;
    const int64_t first = (z == 0 ? 0 : int64_t(view.WindowFirstBlock[z])) +
                          int64_t(column) * view.BlocksPerColumn[z];
    return int32_t(std::clamp<int64_t>(first, INT32_MIN, INT32_MAX));
}

// Anchors a selection: SX is its first column and LX the column just after it, so a click without
// a drag selects exactly one column.
void frmDiskView::BarMouseDown(int16_t button, float x) {
    if (button != vb::VbPictureBox::kLeftButton) {
        return;
    }
    const DiskViewState& view = DiskView();
    const float columns = float(view.ColumnCount[view.ZoomLevel]);
    vb::VbPictureBox* holder = Container();
    SX = Whole(x);
    LX = Whole(x) + 1;
    if (holder && m_linSelect1 && m_linSelect2) {
        m_linSelect1->x1 = m_linSelect1->x2 = holder->ScaleToPixelX(SX);
        m_linSelect1->visible = true;
        // A line at the full column count would fall on the right edge of the bar, so it is drawn
        // a little inside: column 99 of 100 puts it at 99 rather than 100. Only the drawing is
        // moved; LX keeps the true end.
        const float end = SX + 1 >= columns ? 0.99f * columns : SX + 1;
        m_linSelect2->x1 = m_linSelect2->x2 = holder->ScaleToPixelX(end);
        m_linSelect2->visible = true;
        holder->Refresh();
    }
    m_selecting = true;
    ShowStatus(x);
}

// Dragging extends the selection to the right only. With SX at 10, a move to 14.6 sets LX to 14,
// which selects columns 10 to 13. A move to the left of SX + 1 leaves LX as it was, so at least
// one column stays selected.
void frmDiskView::BarMouseMove(int16_t button, float x) {
    const DiskViewState& view = DiskView();
    const float columns = float(view.ColumnCount[view.ZoomLevel]);
    // Up to a tenth of the width past the right edge is still accepted, so a drag can take in the
    // last column. BarMouseUp caps the entry that results.
    if (x < 0 || x > 1.1f * columns) {
        return;
    }
    // Here the button is tested as a bit mask, since several buttons can be held during a move,
    // while the press and release handlers compare one value.
    if ((button & vb::VbPictureBox::kLeftButton) && m_selecting && Whole(x) >= SX + 1) {
        const float end = Whole(x) >= columns ? 0.99f * columns : Whole(x);
        if (vb::VbPictureBox* holder = Container(); holder && m_linSelect2) {
            m_linSelect2->x1 = m_linSelect2->x2 = holder->ScaleToPixelX(end);
            holder->Refresh();
        }
        LX = Whole(x);
    }
    ShowStatus(x);
}

// Turns the columns into table entries, stores them for the menu commands, then opens the menu.
// The range is stored even when the button is released outside the bar; only the menu is left out
// then.
void frmDiskView::BarMouseUp(int16_t button, float x) {
    DiskViewState& view = DiskView();
    const int z = view.ZoomLevel;
    const int32_t n = m_count;
    // b is the first entry selected and c the one just after the last, hence the different caps.
    // With 1000 entries, 10 per column, SX 99 and LX 100, b is 990 and c is 1000.
    const int32_t b = std::min(FirstEntryOfColumn(SX), n - 1);
    const int32_t c = std::min(FirstEntryOfColumn(LX), n);
    if (button != vb::VbPictureBox::kLeftButton || !m_selecting) {
        return;
    }
    vb::VbMenuItem* save = m_menu.Find("mnuSave");
    if (CurrentSource().kind != SourceKind::Unit) {
        save->enabled = false;
    }
    // Each entry counts as 2 MB, so the 10 entries from 990 up to 1000 read as 20MB.
    save->caption =
        GetResText(TextId::SaveFile) + " [" + std::to_string(2 * int64_t(c - b)) + "MB]";
    // ZoomIn opens the next level at this column.
    view.ZoomColumn[z] = int32_t(SX);
    view.SelectionStartBlock = b;
    // This end is capped at the last entry, so it can't express a selection that includes that
    // entry. m_selectionEndWithinN keeps the uncut end, and AskAndSend prefers it.
    view.SelectionEndBlock = std::min(FirstEntryOfColumn(LX), n - 1);
    view.SX = SX;
    view.LX = LX;
    m_selectionEndWithinN = c;
    const float columns = float(view.ColumnCount[z]);
    if (x >= 0 && x < 1.1f * columns) {
        const bool mobile = CurrentSource().unitKind == kMobileUnitKind;
        if (mobile) {
            const bool production = ProductionMenus;
            m_menu.Find("mnuErase")->visible = production;
            m_menu.Find("mnuEraseSelect")->visible = production;
            save->visible = true;
            m_menu.Find("mnuProtect")->caption =
                GetResText(TextId::Protect) + " [" + std::to_string(2 * int64_t(c - b)) + "MB]";
        } else {
            for (const char* item : {"mnuProtect", "mnuUnprotect", "mnuPlayCycle", "mnuEventCycle",
                                     "mnuGetLog", "mnuErase", "mnuEraseSelect"}) {
                m_menu.Find(item)->visible = false;
            }
        }
        OpenMenu(x);
    }
    if (m_linSelect1 && m_linSelect2) {
        m_linSelect1->visible = false;
        m_linSelect2->visible = false;
    }
    // Cleared so that a later move can't go on changing LX without a new press.
    m_selecting = false;
    if (vb::VbPictureBox* holder = Container()) {
        holder->Refresh();
    }
}

void frmDiskView::OpenMenu(float x) {
    vb::VbPictureBox* holder = Container();
    const int px = holder ? holder->ScaleToPixelX(x) : 0;
    vb::PopupMenu(holder, m_menu, px, 0);
}

// Passes a local copy, so whatever the handler does with its argument, the stored selection stays
// as it was.
void frmDiskView::mnuPlay_Click() {
    int32_t start = DiskView().SelectionStartBlock;
    m_events.PositionPlayPointer(start);
}

// Nothing is sent unless the answer is Yes; No and Cancel both give up. The values of which are 0
// to protect, 1 to unprotect and 3 to erase the whole disk, which needs no range; others erase the
// selection.
void frmDiskView::AskAndSend(int which) {
    const vb::VbMsgBoxResult answer =
        vb::MsgBox(GetResText(TextId::OperationTakesMinutes), vb::vbYesNoCancel | vb::vbExclamation,
                   GetResText(TextId::Warning));
    if (answer != vb::vbYes) {
        return;
    }
    if (which == 3) {
        m_events.EraseDisk();
        return;
    }
    const DiskViewState& view = DiskView();
    int32_t first = view.SelectionStartBlock;
    // The end is the entry just after the selection, within the table; the last entry sent is
    // the one before it, so the unit acts on exactly the blocks shown selected.
    const int32_t end = m_selectionEndWithinN >= 0 ? m_selectionEndWithinN : view.SelectionEndBlock;
    // Keeps the range from running backwards: a first and an end of 5 send entry 5 alone, not 5 to
    // 4.
    int32_t last = std::max(end - 1, first);
    switch (which) {
    case 0:
        m_events.Protect(first, last);
        break;
    case 1:
        m_events.UnProtect(first, last);
        break;
    default:
        m_events.EraseSelect(first, last);
        break;
    }
}

// Plays the selection as a loop. An end at the last entry is stored as -1, as PlayEventCycle does
// too: with 1000 entries, 999 becomes -1 while 500 stays 500. Equal start and end start nothing.
void frmDiskView::PlayCycle() {
    DiskViewState& view = DiskView();
    view.CycleStartBlock = view.SelectionStartBlock;
    view.CycleEndBlock = view.SelectionEndBlock >= m_count - 1 ? -1 : view.SelectionEndBlock;
    if (view.CycleStartBlock != view.CycleEndBlock) {
        view.CyclePlay = true;
        int32_t start = view.CycleStartBlock;
        m_events.PositionPlayPointer(start);
    }
}

// An index outside the table is simply no boundary, so PlayEventCycle can probe the entries beside
// its position without range checks of its own.
bool frmDiskView::EventBoundary(int32_t index) const {
    return index >= 0 && index < m_count && m_table[size_t(index)].eventEnd == 1;
}

// Loops over the event around the selection's end. With events ending at entries 99 and 249 and
// the selection ending at 150, the forward search stops at 249 and gives an end of 250, and the
// backward search stops at 99 and gives a start of 100. Without a later boundary the end is the
// table's end, stored as -1.
void frmDiskView::PlayEventCycle() {
    DiskViewState& view = DiskView();
    const int32_t n = m_count;
    // At least 1, so that s - 1 is a valid index in a table that has entries.
    const int32_t s = std::max(view.SelectionEndBlock, 1);
    int32_t end = n;
    if (EventBoundary(s - 1)) {
        end = s;
    } else {
        for (int32_t k = s; k < n; ++k) {
            if (EventBoundary(k)) {
                end = k + 1;
                break;
            }
        }
    }
    int32_t start = 0;
    // When s - 1 closes the event, a search starting there would stop at once on that same mark.
    // With s at 250 it starts from 248 instead and finds the event's beginning at 100.
    int32_t k = EventBoundary(s - 1) && !EventBoundary(s) ? s - 2 : s - 1;
    while (k > 0 && !EventBoundary(k)) {
        --k;
    }
    start = k > 0 ? k + 1 : 0;
    view.CycleStartBlock = start;
    view.CycleEndBlock = end >= n ? -1 : end;
    if (view.CycleStartBlock != view.CycleEndBlock) {
        int32_t first = view.CycleStartBlock;
        m_events.PositionPlayPointer(first);
        view.CyclePlay = true;
    }
}

// Hides the line first and shows it again only if the position is inside the current level's
// window, so a marker scrolled out of view leaves no trace.
void frmDiskView::PlaceMarker(vb::VbLine* line, int32_t pos) {
    vb::VbPictureBox* holder = Container();
    if (!line || !holder) {
        return;
    }
    const DiskViewState& view = DiskView();
    const int z = view.ZoomLevel;
    line->visible = false;
    if (pos >= view.WindowFirstBlock[z] && pos <= view.WindowLastBlock[z]) {
        // The column may be fractional: entry 1020 in a window from 1000 with 8 blocks per column
        // stands at 2.5. The lower limit of 1 avoids a division by zero.
        const double x =
            double(pos - view.WindowFirstBlock[z]) / std::max(view.BlocksPerColumn[z], 1);
        line->x1 = line->x2 = holder->ScaleToPixelX(x);
        line->visible = true;
    }
    holder->Refresh();
}

// The position is remembered so that zooming and scrolling can place the marker again; the record
// marker's position is not kept.
void frmDiskView::SetPlayMarker(int32_t pos) {
    m_playMarkerBlock = pos;
    PlaceMarker(m_linePlay, pos);
}

void frmDiskView::SetRecordMarker(int32_t pos) {
    PlaceMarker(m_lineRecord, pos);
}

void frmDiskView::GenericCommand(DiskViewCommand command, int32_t value) {
    int32_t number = NumberOf(command);
    m_events.GenericEvent(number, value);
}

// Lists the used disks and fills VolumeListIndex, which leads from a disk's index to its row, with
// 99 for no row. If disks 1 and 3 of three are used, the indexes 0, 1 and 2 map to 0, 99 and 1.
// RefreshTheGraphs reads this map to select the current disk.
void frmDiskView::UpdateMarnoxDiskComboBox() {
    const uint8_t kind = CurrentSource().unitKind;
    if (!IsSeveralDiskUnit(kind)) {
        return;
    }
    vb::VbComboBox* volumes = ComboBox("cboDisk");
    if (!volumes) {
        return;
    }
    volumes->Clear();
    ShowControl("cboDisk", true);
    ShowControl("lblDisk", true);
    DiskViewState& view = DiskView();
    const SharedTables& tables = Tables();
    const int count = std::min<int>(tables.DiskCount, kUnitDiskEntries);
    for (int i = 0; i < count; ++i) {
        view.VolumeListIndex[size_t(i)] = 99;
        const UnitDiskEntry& disk = tables.DiskTable[size_t(i)];
        if (disk.used != 0) {
            volumes->AddItem("No " + std::to_string(i + 1) + ": <" +
                             GeneralDateText(disk.beginTime) + " - " +
                             GeneralDateText(disk.endTime) + ">");
            // The new row is the last one, so its number can be taken only after AddItem.
            view.VolumeListIndex[size_t(i)] = uint8_t(volumes->ListCount() - 1);
        }
    }
}

// Rows skip unused disks, so a row number doesn't tell the disk; it is read back from the row's
// text. The format here and in UpdateMarnoxDiskComboBox must therefore change together.
void frmDiskView::ChooseVolumeRow(int row) {
    if (m_lineRecord) {
        m_lineRecord->visible = false;
    }
    // RefreshTheGraphs sets this flag when it selects a row itself. That one click is swallowed,
    // so no volume command goes out for it.
    if (m_ignoreNextVolumeClick) {
        m_ignoreNextVolumeClick = false;
        return;
    }
    vb::VbComboBox* volumes = ComboBox("cboDisk");
    if (!volumes || row < 0) {
        return;
    }
    DiskView().VolumeChosenByUser = true;
    // "No 2: <...>": the second word before the colon is the volume's number.
    const std::string text = volumes->List(row);
    std::istringstream words(text.substr(0, text.find(':')));
    std::string no;
    int32_t number = 0;
    if (!(words >> no >> number) || number < 1) {
        return;
    }
    int32_t v1 = NumberOf(DiskViewCommand::ChooseVolume);
    // Rows count disks from 1 and the command from 0: "No 2" sends 1.
    int32_t v2 = number - 1;
    m_events.GenericEvent(v1, v2);
}

} // namespace mor::readerctl
