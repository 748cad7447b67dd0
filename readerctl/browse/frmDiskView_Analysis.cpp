// The disk view's analysis of the block table, its bars and its status line.
#include "readerctl/browse/frmDiskView.h"

#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitTimeText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mor::readerctl {

namespace {

// Turns the unit's block table into coloured columns and the times in the status line. Analyze
// reads the table, works out three zoom levels from its length, records where each block number
// stands and draws. A recorder's table holds one camera at a time, so DrawBars decodes it again
// for each bar, while a mobile unit's table serves its three bars in one walk. WalkColumns merges
// neighbouring entries into columns by combining their flags, so an alarm in a single block still
// shows at the coarsest level. Level, window and column counts come from DiskView(), which Analyze
// must have filled before drawing.
constexpr uint8_t kPresenceBit = 0x01; // a column's own flags: present
// These are flags of a column, not bits of a record: an alarm is state bit 0x01 in a recorder's
// record and 0x02 in a mobile unit's, and both become kAlarmBit.
constexpr uint8_t kAlarmBit = 0x02;
constexpr uint8_t kEventBit = 0x04;
constexpr uint8_t kVideoLossBit = 0x08;
constexpr uint8_t kProtectedBit = 0x10;
constexpr uint8_t kEventEndBit = 0x20;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A column has one colour, so the order of the tests is the priority. Flags 0x05, present with an
// event, give yellow, and an added alarm makes it red.
COLORREF RecorderColour(uint8_t flags) {
    if (flags & kAlarmBit) {
        return RGB(255, 0, 0);
    }
    if (flags & kEventBit) {
        return RGB(255, 255, 0);
    }
    if (flags & kVideoLossBit) {
        return RGB(0, 0, 255);
    }
    if (flags & kPresenceBit) {
        return RGB(0, 255, 0);
    }
    return kBlack;
}

// The walk of the entries shown at level z: `column` is called once per column with its index
// from the left and the flags of its entries.
template <class Entry, class Column>
int WalkColumns(int z, int32_t count, Entry entryFlags, Column column) {
    const DiskViewState& view = DiskView();
    const int32_t first = view.WindowFirstBlock[z];
    // The window is cut to the table. With an empty table last is -1, the loop does not run and
    // the result is 0 columns.
    const int32_t last = std::min(view.WindowLastBlock[z], count - 1);
    const int32_t perColumn = std::max(view.BlocksPerColumn[z], 1);
    // One past the last entry of the current column, in 64 bits so that the sum cannot overflow
    // near the end of the 32-bit range.
    int64_t d = int64_t(first) + perColumn;
    uint8_t flags = 0;
    int drawn = 0;
    for (int32_t j = std::max(first, 0); j <= last; ++j) {
        flags |= entryFlags(j);
        // With entries 0 to 20 and 9 a column, columns close at 8, 17 and 20. The second test is
        // for a window of one entry, which would otherwise end before its column closed.
        if (j == d - 1 || first == last) {
            column(drawn++, flags);
            d += perColumn;
            flags = 0;
        }
        // Pulls the end of a last, shorter column back to the window's end; in the example above
        // 27 becomes 21, so entry 20 closes it.
        if (d > last) {
            d = int64_t(last) + 1;
        }
    }
    return drawn;
}

} // namespace

// A mobile unit's records are copied complete. For a recorder only blank records are set up, one
// for each header, and ReadCamera fills them later.
void frmDiskView::ReadTable() {
    const SharedTables& tables = Tables();
    // No bar uses camera 0xFF, so the next ReadCamera decodes instead of taking the blank table
    // for a camera already read.
    m_tableCamera = 0xFF;
    if (IsMobile()) {
        // A negative count is taken as 0 before the conversion to an unsigned size, where it would
        // become huge.
        const size_t n =
            std::min(tables.DiskBlockTable.size(), size_t(std::max(tables.DiskMapCount, 0)));
        m_table.assign(n, kelvadi::DiskBlockRecord{});
        static_assert(sizeof(DiskBlockEntry) == sizeof(kelvadi::DiskBlockRecord));
        for (size_t i = 0; i < n; ++i) {
            std::memcpy(&m_table[i], &tables.DiskBlockTable[i], sizeof(kelvadi::DiskBlockRecord));
        }
        m_count = int32_t(n);
        return;
    }
    const std::vector<uint8_t>& bytes = m_miniHeaders ? *m_miniHeaders : tables.DiskMapBytes;
    // The division drops an incomplete header at the end. The unit's block count limits the number
    // further, but not for a recorded file's headers, which that count does not describe.
    size_t n = bytes.size() / kelvadi::kMiniHeaderBytes;
    if (!m_miniHeaders && tables.DiskMapCount >= 0) {
        n = std::min(n, size_t(tables.DiskMapCount));
    }
    m_table.assign(n, kelvadi::DiskBlockRecord{});
    m_count = int32_t(n);
}

void frmDiskView::ReadCamera(uint8_t camera) {
    // Decoding is skipped when the table already holds this camera. That holds only while the
    // source bytes are unchanged; after new ones, ReadTable has to run first.
    if (IsMobile() || m_tableCamera == camera) {
        return;
    }
    const std::vector<uint8_t>& bytes = m_miniHeaders ? *m_miniHeaders : Tables().DiskMapBytes;
    kelvadi::read_mini_header(bytes, m_table, size_t(m_count), camera);
    m_tableCamera = camera;
}

void frmDiskView::Analyze() {
    DiskViewState& view = DiskView();
    ReadTable();
    const int32_t n = m_count;
    // The cube root as the double nearest to a third gives it: 1000 gives 9, not 10.
    const int32_t c = n > 0 ? std::max(int32_t(std::pow(double(n), 1.0 / 3.0)), 1) : 1;
    // With 1000 entries c is 9: level 0 has 81 entries a column and (1000 + 80) / 81 = 13 columns,
    // the last one shorter, and the finer levels have 9 columns of 9 entries or 1. An empty table
    // still gets one column, so no scale is 0.
    view.BlocksPerColumn = {c * c, c, 1};
    view.ColumnCount = {n > 0 ? (n + c * c - 1) / (c * c) : 1, c, c};
    view.WindowFirstBlock = {0, 0, 0};
    view.WindowLastBlock = {n - 1, c - 1, c - 1};
    view.ZoomColumn = {0, 0, 0};
    view.ZoomLevel = 0;
    ShowControl("scrBar", false);
    PreventScrollbarUpdate = false;

    if (!IsMobile()) {
        // Camera 0 gives every record its times and block number; the control's table takes
        // them, so that positions and block commands name the unit's own blocks.
        ReadCamera(0);
        std::vector<DiskBlockEntry>& shared = Tables().DiskBlockTable;
        // With a recorded file open, the shared table is left alone, so the file's blocks do not
        // replace the unit's.
        if (!m_miniHeaders) {
            // The shared entry is the record's 20 bytes, copied as they stand.
            static_assert(sizeof(DiskBlockEntry) == sizeof(kelvadi::DiskBlockRecord));
            shared.resize(size_t(n));
            for (int32_t i = 0; i < n; ++i) {
                std::memcpy(static_cast<void*>(&shared[size_t(i)]), &m_table[size_t(i)],
                            sizeof(DiskBlockEntry));
            }
        }
    }
    // Where each block number stands; a number that occurs twice keeps the later entry.
    std::unordered_map<uint32_t, int32_t>& positions = Tables().BlockPositionTable;
    positions.clear();
    positions.reserve(size_t(n));
    for (int32_t j = 0; j < n; ++j) {
        positions[uint32_t(m_table[size_t(j)].block)] = j;
    }

    DrawBars();

    // When the unit itself changed the volume, the marker goes to the block it last reported,
    // looked up in the positions just built. A block not in the table gives -1; otherwise the
    // marker starts at entry 0.
    if (view.VolumeChangedByUnit) {
        const auto found = positions.find(uint32_t(view.LastReportedBlock));
        view.SelectionStartBlock = found == positions.end() ? -1 : found->second;
        SetPlayMarker(view.SelectionStartBlock);
    } else {
        SetPlayMarker(0);
    }
}

void frmDiskView::DrawBars() {
    const DiskViewState& view = DiskView();
    const int z = view.ZoomLevel;
    if (IsMobile()) {
        DrawMobileBars(z);
    } else {
        for (int row = 0; row < 16; ++row) {
            if (vb::VbPictureBox* bar = Bar(row)) {
                // Row 2 reads camera 2, or 18 with the upper half chosen. The bars share m_table,
                // so it must be read right before its bar is drawn and is left holding the last
                // camera drawn.
                ReadCamera(uint8_t(row + (m_upperCameras ? 16 : 0)));
                DrawRecorderBar(*bar, z);
            }
        }
    }
    if (vb::VbPictureBox* holder = Container()) {
        // The container gets the same columns as the bars, so an x from the mouse means the same
        // column over a bar and in the gaps; its vertical scale is kept.
        holder->SetScale(view.ColumnCount[z], holder->ScaleHeight());
    }
}

void frmDiskView::DrawRecorderBar(vb::VbPictureBox& bar, int z) {
    const int32_t columns = std::max(DiskView().ColumnCount[z], 1);
    bar.SetScale(columns, 6);
    bar.SetDrawWidth(1);
    const int drawn = WalkColumns(
        z, m_count,
        [this](int32_t j) {
            const kelvadi::DiskBlockRecord& r = m_table[size_t(j)];
            uint8_t flags = 0;
            if (r.presence != 0) {
                flags |= kPresenceBit;
            }
            if (r.state & 0x01) {
                flags |= kAlarmBit;
            }
            if (r.state & 0x04) {
                flags |= kEventBit;
            }
            if (r.state & 0x08) {
                flags |= kVideoLossBit;
            }
            return flags;
        },
        [&bar](int column, uint8_t flags) {
            const COLORREF colour = RecorderColour(flags);
            // The filled box and a line on its right edge in the same colour, so that no seam
            // shows between columns.
            bar.LineBF(column, 0, column + 1, 6, colour);
            bar.Line(column + 1, 6, column + 1, 0, colour);
        });
    // White marks the part without entries, unlike black, which stands for entries in which this
    // camera has nothing.
    if (drawn < columns) {
        bar.LineBF(drawn, 0, columns, 6, kWhite);
    }
    bar.Refresh();
}

void frmDiskView::DrawMobileBars(int z) {
    const int32_t columns = std::max(DiskView().ColumnCount[z], 1);
    vb::VbPictureBox* bars[3] = {Bar(0), Bar(1), Bar(2)};
    for (vb::VbPictureBox* bar : bars) {
        if (bar) {
            bar->SetScale(columns, 6);
            bar->SetDrawWidth(1);
        }
    }
    const int drawn = WalkColumns(
        z, m_count,
        [this](int32_t j) {
            const kelvadi::DiskBlockRecord& r = m_table[size_t(j)];
            uint8_t flags = 0;
            // No presence is tested here: in a mobile unit's table an entry counts as recorded,
            // and the first bar shows it green unless it has an alarm.
            if (r.state & 0x02) {
                flags |= kAlarmBit;
            }
            if (r.state & 0x04) {
                flags |= kEventBit;
            }
            if (r.state & 0x08) {
                flags |= kProtectedBit;
            }
            if (r.eventEnd == 1) {
                flags |= kEventEndBit;
            }
            return flags;
        },
        [&bars, z](int column, uint8_t flags) {
            const COLORREF colours[3] = {
                (flags & kAlarmBit) ? RGB(255, 0, 0) : RGB(0, 192, 0),
                (flags & kEventBit) ? RGB(255, 255, 0) : kBlack,
                (flags & kProtectedBit) ? RGB(255, 128, 0) : kBlack,
            };
            // At one entry a column, the last block of an event closes with a white line.
            const bool boundary = z == 2 && (flags & kEventEndBit);
            for (int b = 0; b < 3; ++b) {
                vb::VbPictureBox* bar = bars[b];
                if (!bar) {
                    continue;
                }
                bar->LineBF(column, 0, column + 1, 6, colours[b]);
                if (boundary) {
                    bar->SetDrawWidth(b == 0 ? 10 : 2);
                    bar->Line(column + 1, 6, column + 1, 0, kWhite);
                    // The width belongs to the bar and not to the line, so it is set back before
                    // the next column is drawn.
                    bar->SetDrawWidth(1);
                } else {
                    bar->Line(column + 1, 6, column + 1, 0, colours[b]);
                }
            }
        });
    for (vb::VbPictureBox* bar : bars) {
        if (bar) {
            if (drawn < columns) {
                bar->LineBF(drawn, 0, columns, 6, kWhite);
            }
            bar->Refresh();
        }
    }
}

// An index outside the table gives 0, so callers may pass -1 for a block that was not found;
// LastTime does the same.
UnitTime frmDiskView::FirstTime(int32_t index) const {
    if (index < 0 || index >= m_count) {
        return 0;
    }
    return UnitTime(m_table[size_t(index)].begin);
}

UnitTime frmDiskView::LastTime(int32_t index) const {
    if (index < 0 || index >= m_count) {
        return 0;
    }
    return UnitTime(m_table[size_t(index)].end);
}

std::string frmDiskView::StatusText() const {
    return m_status;
}

void frmDiskView::ShowStatus(float x) {
    const DiskViewState& view = DiskView();
    const int z = view.ZoomLevel;
    // Without entries the status line and the remembered blocks stay as they were.
    if (m_count <= 0) {
        return;
    }
    const int32_t limit = m_count - 1;
    const int32_t perColumn = view.BlocksPerColumn[z];
    // With 81 entries a column at level 0, x = 3.7 gives entries 243 to 323. Rounding down instead
    // of cutting off keeps an x left of the bar in a negative column, which is then clamped to
    // entry 0.
    int64_t b = (z == 0 ? 0 : view.WindowFirstBlock[z]) + int64_t(std::floor(x)) * perColumn;
    int64_t c = b + perColumn - 1;
    if (m_selecting) {
        b = FirstEntryOfColumn(SX);
        // LX is the selection's right edge, one past its last column, hence the step back before
        // that column's last entry is taken.
        c = int64_t(FirstEntryOfColumn(LX - 1)) + perColumn - 1;
    }
    b = std::clamp<int64_t>(b, 0, limit);
    // The last column is often shorter: with 1000 entries, column 12 would run from 972 to 1052
    // and is cut to 999.
    c = std::clamp<int64_t>(c, 0, limit);
    m_statusFirstBlock = int32_t(b);
    m_statusLastBlock = int32_t(c);
    if (m_selecting) {
        m_status =
            GeneralDateText(FirstTime(int32_t(b))) + " - " + GeneralDateText(LastTime(int32_t(c)));
    } else {
        m_status = GeneralDateText(FirstTime(int32_t(b)));
    }
    if (vb::VbPictureBox* stat = PictureBox("picStat")) {
        // The text is drawn with a transparent background, so the old one has to be wiped first or
        // the two would overlap.
        stat->Cls();
        CDC& dc = stat->ImageDC();
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0));
        CRect area(0, 0, stat->ImageSize().cx, stat->ImageSize().cy);
        dc.DrawText(m_status, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        stat->Refresh();
    }
}

} // namespace mor::readerctl
