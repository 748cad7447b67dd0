/*
 * Keeps a grid of text cells, paints and scrolls it, and turns mouse and key input into a current
 * cell, a selection and handler calls. Setters change the state and then run Layout where sizes or
 * scrolling are concerned, or Redraw where looks are; OnPaint later draws from that state. m_cells
 * and m_pending run in parallel by row, and a row's vector is either empty or m_cols long.
 * ReadCell and WriteCell first run onFetchRows for a pending row, so even a const read can call
 * out and change the grid. onFetchRows must be set before SetRows, which marks the new rows as
 * pending.
 */
#include "platform/vb/VbFlexGrid.h"

#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/vb/VbFormTemplate.h"
#include "platform/vb/VbTextMetrics.h"

#include <algorithm>

namespace mor::vb {

namespace {

constexpr COLORREF kFixedBack = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kCellBack = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kGridLine = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kEmptyBack = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kHighlightBack = RGB(0x00, 0x00, 0x80);
constexpr COLORREF kHighlightText = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr int kTextPadPx = 2;
constexpr int kScrollBarPx = 16;
constexpr UINT kVScrollId = 1;
constexpr UINT kHScrollId = 2;

// DT_VCENTER takes effect only together with DT_SINGLELINE, so the two stay paired. Text too long
// for its cell ends in an ellipsis.
UINT DrawFormat(VbFlexAlignment alignment) {
    const UINT common = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    switch (alignment) {
    case VbFlexAlignment::Center:
        return common | DT_CENTER;
    case VbFlexAlignment::Right:
        return common | DT_RIGHT;
    case VbFlexAlignment::Left:
        break;
    }
    return common | DT_LEFT;
}

} // namespace

// Two rows by two columns, to match the defaults in the class: one fixed row and the current cell
// at row 1, column 0, which needs a second row to exist.
VbFlexGrid::VbFlexGrid() {
    m_cells.assign(2, {});
    m_pending.assign(2, false);
    m_colWidths.assign(size_t(m_cols), kDefaultColWidthTwips);
    m_colAlignments.assign(size_t(m_cols), VbFlexAlignment::Left);
}

VbFlexGrid::~VbFlexGrid() {
    onClick = nullptr;
    onKeyPress = nullptr;
    onRowColChange = nullptr;
    // Destroyed here, while the object is still a VbFlexGrid, so messages sent during the teardown
    // reach overrides whose members are alive.
    if (m_hWnd) {
        DestroyWindow();
    }
}

BOOL VbFlexGrid::Create(CWnd* parent, UINT id, const CRect& rect, bool visible) {
    const DWORD style = WS_CHILD | WS_TABSTOP | WS_BORDER | (visible ? WS_VISIBLE : 0);
    if (!CWnd::Create(nullptr, "", style, rect, parent, id)) {
        return FALSE;
    }
    // Both bars start hidden and with a placeholder size; Layout places them and shows those that
    // are needed.
    m_vScroll.Create(WS_CHILD | SBS_VERT, CRect(0, 0, kScrollBarPx, kScrollBarPx), this,
                     kVScrollId);
    m_hScroll.Create(WS_CHILD | SBS_HORZ, CRect(0, 0, kScrollBarPx, kScrollBarPx), this,
                     kHScrollId);
    Layout();
    return TRUE;
}

int VbFlexGrid::ContentWidthPx() const {
    int width = 0;
    for (int c = 0; c < m_cols; ++c) {
        // Each column is converted by itself and the pixels are added, as CellRect and CellAt do,
        // so rounding cannot make the total differ from the drawn edges.
        width += TwipsToPixels(m_colWidths[size_t(c)]);
    }
    return width;
}

// Depends on m_vShown and m_hShown, so Layout must set both flags before it asks for anything
// based on this area. Without a window the area is empty.
CRect VbFlexGrid::CellArea() const {
    CRect client(0, 0, 0, 0);
    if (m_hWnd) {
        GetClientRect(&client);
    }
    if (m_vShown) {
        client.right = std::max(client.left, client.right - kScrollBarPx);
    }
    if (m_hShown) {
        client.bottom = std::max(client.top, client.bottom - kScrollBarPx);
    }
    return client;
}

int VbFlexGrid::VisibleRows() const {
    const int height = TwipsToPixels(kRowHeightTwips);
    // With 16-pixel rows, an area 100 high and one fixed row, 84 pixels remain and 5 whole rows
    // fit. The row cut by the bottom edge is not counted.
    const int below = CellArea().Height() - m_fixedRows * height;
    return std::max(1, below / height);
}

int VbFlexGrid::MaxTopRow() const {
    // With 20 rows of which 5 fit, the last top row is 15, showing 15 to 19. The result is at
    // least m_fixedRows, which keeps it a valid upper bound for the clamps.
    return std::max(m_fixedRows, Rows() - VisibleRows());
}

int VbFlexGrid::MaxLeftCol() const {
    // The last columns that fit the area end the scroll.
    const int area = CellArea().Width();
    int width = 0;
    int col = m_cols;
    // Walks back from the last column while whole columns fit. Four columns of 64 pixels in an
    // area of 150 take two (128) and stop at 192, so the result is 2. If not even the last column
    // fits, that column is still the limit.
    while (col > 0 && width + TwipsToPixels(m_colWidths[size_t(col - 1)]) <= area) {
        --col;
        width += TwipsToPixels(m_colWidths[size_t(col)]);
    }
    return std::min(col, std::max(0, m_cols - 1));
}

void VbFlexGrid::Layout() {
    if (!m_hWnd) {
        // Without a window there is no height to scroll by, so any scrolling row may be the top
        // one. The inner max keeps the bounds in order when all rows are fixed, as std::clamp
        // requires.
        m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, Rows() - 1));
        return;
    }
    CRect client;
    GetClientRect(&client);
    const int rowHeight = TwipsToPixels(kRowHeightTwips);
    const int contentHeight = Rows() * rowHeight;
    const int contentWidth = ContentWidthPx();
    // A bar takes room from the other direction: decide twice.
    bool vertical = contentHeight > client.Height();
    bool horizontal = contentWidth > client.Width() - (vertical ? kScrollBarPx : 0);
    // A client of 200 by 110 with content of 205 by 100 needs no vertical bar at first; the
    // horizontal bar then leaves 94 pixels, and the vertical one is needed too. A third pass would
    // change nothing, since the vertical decision turns to true only when the horizontal bar is
    // already shown.
    vertical = contentHeight > client.Height() - (horizontal ? kScrollBarPx : 0);
    // Set before the clamps below, because MaxTopRow and MaxLeftCol measure through CellArea,
    // which reads these flags.
    m_vShown = vertical;
    m_hShown = horizontal;
    m_topRow = std::clamp(m_topRow, m_fixedRows, MaxTopRow());
    m_leftCol = std::clamp(m_leftCol, 0, m_vShown || m_hShown ? MaxLeftCol() : 0);
    // A direction without a bar goes back to its start, as the user would have no bar to scroll it
    // back with.
    if (!m_hShown) {
        m_leftCol = 0;
    }
    if (!m_vShown) {
        m_topRow = m_fixedRows;
    }
    const CRect area = CellArea();
    // A size message can run Layout before Create has made the bars, so each one is checked for
    // its window.
    if (m_vScroll.m_hWnd) {
        m_vScroll.MoveWindow(area.right, 0, kScrollBarPx, area.Height());
        // The bar counts from 0 at the first scrolling row, so positions are offset by
        // m_fixedRows; OnVScroll adds it back.
        m_vScroll.SetScrollRange(0, MaxTopRow() - m_fixedRows, FALSE);
        m_vScroll.SetScrollPos(m_topRow - m_fixedRows);
        m_vScroll.ShowWindow(m_vShown ? SW_SHOW : SW_HIDE);
    }
    if (m_hScroll.m_hWnd) {
        m_hScroll.MoveWindow(0, area.bottom, area.Width(), kScrollBarPx);
        m_hScroll.SetScrollRange(0, MaxLeftCol(), FALSE);
        m_hScroll.SetScrollPos(m_leftCol);
        m_hScroll.ShowWindow(m_hShown ? SW_SHOW : SW_HIDE);
    }
    Redraw();
}

bool VbFlexGrid::SetTopRow(int row) {
    if (row < m_fixedRows || row >= Rows()) {
        return false;
    }
    // Layout may pull the row back: with 20 rows of which 5 fit, a request for 18 ends at 15, and
    // without a vertical bar the grid stays at the first scrolling row. True therefore means that
    // the row exists, not that it is now on top.
    m_topRow = row;
    Layout();
    return true;
}

bool VbFlexGrid::SetLeftCol(int col) {
    if (col < 0 || col >= m_cols) {
        return false;
    }
    m_leftCol = col;
    Layout();
    return true;
}

void VbFlexGrid::KeepRowInSight(int row) {
    if (row < m_fixedRows) {
        return;
    }
    if (row < m_topRow) {
        m_topRow = row;
        Layout();
    } else if (row >= m_topRow + VisibleRows()) {
        // Scrolls just far enough to make the row the last whole one: with 10 rows fitting, row 15
        // gives top row 6, showing 6 to 15.
        m_topRow = row - VisibleRows() + 1;
        Layout();
    }
}

void VbFlexGrid::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    Layout();
}

void VbFlexGrid::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    int top = m_topRow;
    switch (nSBCode) {
    case SB_LINEUP:
        --top;
        break;
    case SB_LINEDOWN:
        ++top;
        break;
    case SB_PAGEUP:
        top -= VisibleRows();
        break;
    case SB_PAGEDOWN:
        top += VisibleRows();
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        top = m_fixedRows + int(nPos);
        break;
    default:
        CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    // The steps above may run past either end; they are brought back into range here, in one
    // place.
    m_topRow = std::clamp(top, m_fixedRows, MaxTopRow());
    Layout();
}

void VbFlexGrid::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    int left = m_leftCol;
    switch (nSBCode) {
    case SB_LINELEFT:
        --left;
        break;
    case SB_LINERIGHT:
        ++left;
        break;
    case SB_PAGELEFT:
        left -= 2;
        break;
    case SB_PAGERIGHT:
        left += 2;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        left = int(nPos);
        break;
    default:
        CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    m_leftCol = std::clamp(left, 0, MaxLeftCol());
    Layout();
}

void VbFlexGrid::SetRows(int rows) {
    // The fixed rows cannot be cut away; a smaller or negative count ends at m_fixedRows.
    rows = std::max(rows, m_fixedRows);
    const int before = Rows();
    // New rows hold no cells until one is written (or fetched).
    m_cells.resize(size_t(rows));
    m_pending.resize(size_t(rows), false);
    // Rows are marked only if the handler is set at this moment. Rows added earlier stay plain
    // empty rows.
    if (onFetchRows) {
        for (int r = std::max(before, m_fixedRows); r < rows; ++r) {
            m_pending[size_t(r)] = true;
        }
    }
    // A shrunken grid pulls both corners of the selection back to the last row. No change event is
    // raised for it.
    const int last = std::max(rows - 1, 0);
    m_row = std::min(m_row, last);
    m_rowSel = std::min(m_rowSel, last);
    Layout();
}

void VbFlexGrid::SetCols(int cols) {
    m_cols = std::max(cols, 1);
    for (auto& row : m_cells) {
        // An empty vector means that nothing was written in the row, and it stays empty. A filled
        // one must follow m_cols, since ReadCell and WriteCell index it by any valid column.
        if (!row.empty()) {
            row.resize(size_t(m_cols));
        }
    }
    m_colWidths.resize(size_t(m_cols), kDefaultColWidthTwips);
    m_colAlignments.resize(size_t(m_cols), VbFlexAlignment::Left);
    m_col = std::min(m_col, m_cols - 1);
    m_colSel = std::min(m_colSel, m_cols - 1);
    Layout();
}

void VbFlexGrid::SetFixedRows(int fixedRows) {
    // Layout then lifts the top row to at least the new count. The current row is not moved, so it
    // may end up among the fixed ones.
    m_fixedRows = std::clamp(fixedRows, 0, Rows());
    Layout();
}

bool VbFlexGrid::RowPending(int row) const {
    return row >= 0 && row < Rows() && m_pending[size_t(row)];
}

// Const because reads need it; the flags are mutable and the handler does the filling. With rows
// 3, 4, 5 and 8 pending, a call for 3 to 10 runs the handler for 3 to 5 and then for 8 to 8.
void VbFlexGrid::FetchRows(int first, int last) const {
    // The handler may change the rows: the bounds are read afresh after each run.
    for (int r = std::max(first, 0); r <= last && r < Rows();) {
        if (!m_pending[size_t(r)]) {
            ++r;
            continue;
        }
        int end = r;
        while (end < last && end + 1 < Rows() && m_pending[size_t(end + 1)]) {
            ++end;
        }
        // Cleared before the handler runs: it writes through SetTextMatrix, which comes back here
        // by way of WriteCell and would otherwise call the handler again without end.
        for (int i = r; i <= end; ++i) {
            m_pending[size_t(i)] = false;
        }
        if (onFetchRows) {
            onFetchRows(r, end);
        }
        r = end + 1;
    }
}

const VbFlexGrid::Cell* VbFlexGrid::ReadCell(int row, int col) const {
    if (!Inside(row, col)) {
        return nullptr;
    }
    FetchRows(row, row);
    // Checked a second time because the handler may have made the grid smaller. The pointer
    // returned holds only until rows or columns change.
    if (!Inside(row, col) || m_cells[size_t(row)].empty()) {
        return nullptr;
    }
    return &m_cells[size_t(row)][size_t(col)];
}

VbFlexGrid::Cell* VbFlexGrid::WriteCell(int row, int col) {
    if (!Inside(row, col)) {
        return nullptr;
    }
    // A row still to come is filled first, so the cell written is not overwritten later.
    FetchRows(row, row);
    if (!Inside(row, col)) {
        return nullptr;
    }
    std::vector<Cell>& cells = m_cells[size_t(row)];
    // The first write gives the row its full width, so an untouched row costs just an empty
    // vector.
    if (cells.empty()) {
        cells.resize(size_t(m_cols));
    }
    return &cells[size_t(col)];
}

std::string VbFlexGrid::TextMatrix(int row, int col) const {
    const Cell* cell = ReadCell(row, col);
    return cell != nullptr ? cell->text : std::string();
}

bool VbFlexGrid::SetTextMatrix(int row, int col, const std::string& text) {
    Cell* cell = WriteCell(row, col);
    if (cell == nullptr) {
        return false;
    }
    cell->text = text;
    Redraw();
    return true;
}

std::vector<std::string> VbFlexGrid::RowTexts() const {
    // Fetched up front so the handler gets whole runs; the loop below would ask for one row at a
    // time.
    FetchRows(0, Rows() - 1);
    std::vector<std::string> rows;
    for (int r = 0; r < Rows(); ++r) {
        std::string line;
        for (int c = 0; c < m_cols; ++c) {
            // Appended piece by piece: g++ 12 warns (-Wrestrict, wrongly) on "\t" + std::string.
            if (c != 0) {
                line += '\t';
            }
            line += TextMatrix(r, c);
        }
        rows.push_back(std::move(line));
    }
    return rows;
}

// Colours and alignments of the cells stay. Pending rows lose their mark, so the handler is not
// asked for them afterwards and they remain empty.
void VbFlexGrid::Clear() {
    for (auto& row : m_cells) {
        for (Cell& cell : row) {
            cell.text.clear();
        }
    }
    m_pending.assign(m_cells.size(), false);
    Redraw();
}

bool VbFlexGrid::AddItem(const std::string& tabbedText, int index) {
    if (index < -1 || index > Rows()) {
        return false;
    }
    std::vector<Cell> row(static_cast<size_t>(m_cols));
    size_t from = 0;
    for (size_t c = 0; c < row.size(); ++c) {
        const size_t tab = tabbedText.find('\t', from);
        // In a grid of two columns, "a\tb\tc" fills "a" and "b" and drops "c"; with fewer texts
        // than columns the remaining cells stay empty.
        row[c].text = tabbedText.substr(from, tab == std::string::npos ? tab : tab - from);
        if (tab == std::string::npos) {
            break;
        }
        from = tab + 1;
    }
    // The flag goes in at the same place as the row, or every later flag would belong to the wrong
    // row. The new row has its cells already and is not pending.
    m_pending.insert(index < 0 ? m_pending.end() : m_pending.begin() + index, false);
    m_cells.insert(index < 0 ? m_cells.end() : m_cells.begin() + index, std::move(row));
    Layout();
    return true;
}

void VbFlexGrid::SetColWidth(int col, int twips) {
    if (col >= 0 && col < m_cols) {
        // A width of 0 hides the column: PaintRow skips it and CellAt passes over it.
        m_colWidths[size_t(col)] = std::max(twips, 0);
        Layout();
    }
}

int VbFlexGrid::ColWidth(int col) const {
    return col >= 0 && col < m_cols ? m_colWidths[size_t(col)] : 0;
}

void VbFlexGrid::SetColAlignment(int col, VbFlexAlignment alignment) {
    if (col >= 0 && col < m_cols) {
        m_colAlignments[size_t(col)] = alignment;
        Redraw();
    }
}

void VbFlexGrid::SetCellAlignment(VbFlexAlignment alignment) {
    if (Cell* cell = WriteCell(m_row, m_col)) {
        cell->alignment = int(alignment);
        Redraw();
    }
}

VbFlexAlignment VbFlexGrid::CellAlignment(int row, int col) const {
    if (!Inside(row, col)) {
        return VbFlexAlignment::Left;
    }
    const Cell* cell = ReadCell(row, col);
    const int own = cell != nullptr ? cell->alignment : 0;
    // 0 marks a cell without an alignment of its own, which no value of the enum uses; the
    // column's then applies.
    return own != 0 ? VbFlexAlignment(own) : m_colAlignments[size_t(col)];
}

void VbFlexGrid::SetHighLight(VbFlexHighlight highlight) {
    m_highlight = highlight;
    Redraw();
}

bool VbFlexGrid::SetRow(int row) {
    if (row < 0 || row >= Rows()) {
        return false;
    }
    // Collapses the selection to the current cell, so SetRowSel and SetColSel must come after
    // SetRow and SetCol. Unlike MoveCurrent, this neither scrolls nor raises onRowColChange.
    m_row = m_rowSel = row;
    m_colSel = m_col;
    Redraw();
    return true;
}

bool VbFlexGrid::SetCol(int col) {
    if (col < 0 || col >= m_cols) {
        return false;
    }
    m_col = m_colSel = col;
    m_rowSel = m_row;
    Redraw();
    return true;
}

bool VbFlexGrid::SetRowSel(int row) {
    if (row < 0 || row >= Rows()) {
        return false;
    }
    m_rowSel = row;
    Redraw();
    return true;
}

bool VbFlexGrid::SetColSel(int col) {
    if (col < 0 || col >= m_cols) {
        return false;
    }
    m_colSel = col;
    Redraw();
    return true;
}

bool VbFlexGrid::Selected(int row, int col) const {
    return row >= std::min(m_row, m_rowSel) && row <= std::max(m_row, m_rowSel) &&
           col >= std::min(m_col, m_colSel) && col <= std::max(m_col, m_colSel);
}

bool VbFlexGrid::ShowsHighlight() const {
    return m_highlight == VbFlexHighlight::Always ||
           (m_highlight == VbFlexHighlight::WithFocus && m_focused);
}

CRect VbFlexGrid::CellRect(int row, int col) const {
    // Columns left of the first shown lie at negative x, rows scrolled away above the fixed
    // rows at negative y.
    int left = 0;
    for (int c = m_leftCol; c < col && c < m_cols; ++c) {
        left += TwipsToPixels(m_colWidths[size_t(c)]);
    }
    for (int c = col; c < m_leftCol && c >= 0; ++c) {
        left -= TwipsToPixels(m_colWidths[size_t(c)]);
    }
    const int height = TwipsToPixels(kRowHeightTwips);
    const int width = col >= 0 && col < m_cols ? TwipsToPixels(m_colWidths[size_t(col)]) : 0;
    const int line = row < m_fixedRows ? row : row - m_topRow + m_fixedRows;
    const int top =
        row >= m_fixedRows && row < m_topRow ? -(m_topRow - row) * height : line * height;
    return CRect(left, top, left + width, top + height);
}

bool VbFlexGrid::CellAt(CPoint point, int& row, int& col) const {
    const CRect area = CellArea();
    if (point.x < 0 || point.y < 0 || (m_hWnd && !area.PtInRect(point))) {
        return false;
    }
    const int line = point.y / TwipsToPixels(kRowHeightTwips);
    row = line < m_fixedRows ? line : line - m_fixedRows + m_topRow;
    int left = 0;
    for (col = m_leftCol; col < m_cols; ++col) {
        const int width = TwipsToPixels(m_colWidths[size_t(col)]);
        if (point.x < left + width) {
            return row < Rows();
        }
        left += width;
    }
    return false;
}

void VbFlexGrid::MoveCurrent(int row, int col) {
    // Compared before the members change. The handler runs last, when the position and scroll are
    // up to date, and a click on the cell that is already current does not raise it.
    const bool moved = row != m_row || col != m_col;
    m_row = m_rowSel = row;
    m_col = m_colSel = col;
    KeepRowInSight(row);
    Redraw();
    if (moved && onRowColChange) {
        onRowColChange();
    }
}

void VbFlexGrid::Redraw() {
    if (m_hWnd && m_redraw) {
        Invalidate(FALSE);
    }
}

BOOL VbFlexGrid::OnEraseBkgnd(CDC*) {
    return TRUE; // the paint covers everything
}

void VbFlexGrid::OnPaint() {
    CPaintDC dc(this);
    const CRect client = CellArea();
    dc.FillSolidRect(&client, m_backColorBkg != 0 ? m_backColorBkg : kEmptyBack);
    dc.SetBkMode(TRANSPARENT);
    CFont cellFont;
    MakeFont(font, cellFont);
    CFont* oldFont = dc.SelectObject(&cellFont);
    CPen line(PS_SOLID, 1, kGridLine);
    CPen* oldPen = dc.SelectObject(&line);
    const bool highlight = ShowsHighlight();
    // The fixed rows and the rows from the top row down to the one the bottom edge cuts: only
    // those are fetched and drawn.
    const int lastShown = std::min(Rows() - 1, m_topRow + VisibleRows());
    // The cells fetched now are drawn now: no second paint for them.
    const bool redraw = m_redraw;
    // Each cell the handler writes calls Redraw, which would invalidate the window again during
    // this paint. The caller's setting is put back right after the fetch.
    m_redraw = false;
    FetchRows(m_topRow, lastShown);
    m_redraw = redraw;
    for (int r = 0; r < std::min(m_fixedRows, Rows()); ++r) {
        PaintRow(dc, r, client, highlight);
    }
    // Rows() is read again in the condition because the fetch may have removed rows after
    // lastShown was computed.
    for (int r = m_topRow; r <= lastShown && r < Rows(); ++r) {
        PaintRow(dc, r, client, highlight);
    }
    // The old pen and font go back before the local ones are destroyed, since a GDI object must
    // not be deleted while selected.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldFont);
}

void VbFlexGrid::PaintRow(CDC& dc, int r, const CRect& client, bool highlight) {
    for (int c = m_leftCol; c < m_cols; ++c) {
        CRect cell = CellRect(r, c);
        if (cell.Width() == 0 || cell.top > client.bottom || cell.left > client.right) {
            continue;
        }
        const bool fixed = r < m_fixedRows;
        const bool lit = !fixed && highlight && Selected(r, c);
        const Cell* own = ReadCell(r, c);
        // 0 stands for no colour of its own, so a cell set to black gets the normal background.
        // Fixed rows and the highlight take precedence over a cell's colour.
        const COLORREF back = own != nullptr ? own->backColor : 0;
        dc.FillSolidRect(&cell, fixed       ? kFixedBack
                                : lit       ? kHighlightBack
                                : back != 0 ? back
                                            : kCellBack);
        // Each cell draws its right and bottom edge; its neighbours supply the others. LineTo
        // leaves out its end point, so the last line runs to one pixel left of the cell to cover
        // it fully.
        dc.MoveTo(cell.right - 1, cell.top);
        dc.LineTo(cell.right - 1, cell.bottom - 1);
        dc.LineTo(cell.left - 1, cell.bottom - 1);
        dc.SetTextColor(lit ? kHighlightText : kText);
        CRect text = cell;
        text.DeflateRect(kTextPadPx, 0);
        dc.DrawText(own != nullptr ? own->text : std::string(), &text,
                    DrawFormat(CellAlignment(r, c)));
    }
}

void VbFlexGrid::OnLButtonDown(UINT nFlags, CPoint point) {
    // Focus comes first, so a highlight that depends on it is in effect for the new selection. The
    // handlers follow in a fixed order: onRowColChange if the cell changed, onMouseDown,
    // onSelChange, onClick.
    SetFocus();
    int row = 0, col = 0;
    const bool inCell = CellAt(point, row, col);
    if (inCell && row >= m_fixedRows) {
        // Shift extends the selection from the current cell.
        if (nFlags & MK_SHIFT) {
            m_rowSel = row;
            m_colSel = col;
            Redraw();
        } else {
            MoveCurrent(row, col);
        }
    }
    MouseDown(1, nFlags, point);
    if (inCell && row >= m_fixedRows && onSelChange) {
        onSelChange();
    }
    // Raised for clicks on fixed rows and outside the cells too; a handler can tell them apart by
    // MouseRow, which MouseDown has just set.
    if (onClick) {
        onClick();
    }
}

void VbFlexGrid::OnRButtonDown(UINT nFlags, CPoint point) {
    MouseDown(2, nFlags, point);
}

void VbFlexGrid::MouseDown(int button, UINT flags, CPoint point) {
    int row = 0, col = 0;
    // Stored before the handler runs, so it can read MouseRow and MouseCol. Fixed rows count as
    // cells here, so a click on the first header row gives 0.
    if (CellAt(point, row, col)) {
        m_mouseRow = row;
        m_mouseCol = col;
    } else {
        m_mouseRow = m_mouseCol = -1;
    }
    if (onMouseDown) {
        // The bits add up: Shift and Ctrl together give 3.
        const int shift = ((flags & MK_SHIFT) ? 1 : 0) | ((flags & MK_CONTROL) ? 2 : 0);
        onMouseDown(button, shift, float(point.x), float(point.y));
    }
}

void VbFlexGrid::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (onKeyUp) {
        onKeyUp(int(nChar), 0);
        return;
    }
    CWnd::OnKeyUp(nChar, nRepCnt, nFlags);
}

void VbFlexGrid::SetCellBackColor(int row, int col, COLORREF color) {
    if (Cell* cell = WriteCell(row, col)) {
        cell->backColor = color;
        Redraw();
    }
}

COLORREF VbFlexGrid::CellBackColor(int row, int col) const {
    const Cell* cell = ReadCell(row, col);
    return cell != nullptr ? cell->backColor : 0;
}

void VbFlexGrid::SetBackColorBkg(COLORREF color) {
    m_backColorBkg = color;
    Redraw();
}

bool VbFlexGrid::RowIsVisible(int row) const {
    if (row < 0 || row >= Rows()) {
        return false;
    }
    if (row < m_fixedRows) {
        return true;
    }
    if (row < std::max(m_topRow, m_fixedRows)) {
        return false;
    }
    if (!m_hWnd) {
        return true;
    }
    // Above the horizontal scroll bar when there is one.
    return CellRect(row, m_leftCol).bottom <= CellArea().bottom;
}

void VbFlexGrid::SetRedraw(bool redraw) {
    m_redraw = redraw;
    // Does nothing when turned off; when turned on, it requests one paint for all the changes made
    // meanwhile.
    Redraw();
}

void VbFlexGrid::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    switch (nChar) {
    case VK_RETURN:
        if (onKeyPress) {
            onKeyPress(13);
        }
        return;
    case VK_UP:
        // The current row stops at the first scrolling row and does not enter the header.
        if (m_row > m_fixedRows) {
            MoveCurrent(m_row - 1, m_col);
        }
        return;
    case VK_DOWN:
        if (m_row + 1 < Rows()) {
            MoveCurrent(m_row + 1, m_col);
        }
        return;
    default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

void VbFlexGrid::OnSetFocus(CWnd* pOldWnd) {
    m_focused = true;
    Redraw();
    CWnd::OnSetFocus(pOldWnd);
}

void VbFlexGrid::OnKillFocus(CWnd* pNewWnd) {
    m_focused = false;
    Redraw();
    CWnd::OnKillFocus(pNewWnd);
}

} // namespace mor::vb
