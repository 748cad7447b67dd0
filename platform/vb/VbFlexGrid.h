#pragma once
// The flex grid of the kit, drawn by itself: Rows by Cols cells of text (TextMatrix), the first
// FixedRows rows a grey header that does not scroll or take the current cell, column widths in
// twips, alignment by column or by cell, the current cell (Row, Col) and the selection's other
// corner (RowSel, ColSel), shown highlighted never, always or while the grid has the focus.
// A click on a cell makes it current and raises Click; Enter raises KeyPress with 13; the
// up and down keys move the current row. Rows and columns that do not fit scroll under the
// fixed rows: scroll bars appear when they are needed, and the current row is kept in sight.
// A grid of many rows may take their cells on demand (onFetchRows): a row is filled when it is
// first drawn, read or written, so only the rows looked at cost anything.

#include "platform/afx/ScrollBar.h"
#include "platform/afx/Wnd.h"
#include "platform/vb/VbPictureBox.h"

#include <functional>
#include <string>
#include <vector>

namespace mor::vb {

enum class VbFlexHighlight { Never = 0, Always = 1, WithFocus = 2 };
// The horizontal part of the kit's alignments (left, centre, right; "general" reads as left).
enum class VbFlexAlignment { Left = 1, Center = 4, Right = 7 };

class VbFlexGrid : public CWnd {
public:
    static constexpr int kDefaultColWidthTwips = 960;
    static constexpr int kRowHeightTwips = 240;

    VbFlexGrid();
    ~VbFlexGrid() override;

    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(CWnd* parent, UINT id, const CRect& rect, bool visible = true);

    // At least FixedRows; cells past the new size go, new ones are empty (or, with onFetchRows
    // set, still to come).
    void SetRows(int rows);
    int Rows() const { return int(m_cells.size()); }
    void SetCols(int cols);
    int Cols() const { return m_cols; }
    void SetFixedRows(int fixedRows);
    int FixedRows() const { return m_fixedRows; }

    // Empty for a cell outside the grid (the kit raises "Subscript out of range"; false here).
    std::string TextMatrix(int row, int col) const;
    bool SetTextMatrix(int row, int col, const std::string& text);
    // Every row, its cells tab-separated, the fixed rows first.
    std::vector<std::string> RowTexts() const;
    // Empties every cell; the size stays.
    void Clear();
    // A row at the end (or before `index`), its cells from the tab-separated text.
    bool AddItem(const std::string& tabbedText, int index = -1);

    void SetColWidth(int col, int twips);
    int ColWidth(int col) const;
    void SetColAlignment(int col, VbFlexAlignment alignment);
    // The current cell's alignment.
    void SetCellAlignment(VbFlexAlignment alignment);
    VbFlexAlignment CellAlignment(int row, int col) const;

    void SetHighLight(VbFlexHighlight highlight);
    VbFlexHighlight HighLight() const { return m_highlight; }
    // The current cell; setting Row or Col also moves the selection's other corner there.
    bool SetRow(int row);
    bool SetCol(int col);
    int Row() const { return m_row; }
    int Col() const { return m_col; }
    bool SetRowSel(int row);
    bool SetColSel(int col);
    int RowSel() const { return m_rowSel; }
    int ColSel() const { return m_colSel; }
    // A cell inside the selection (Row..RowSel by Col..ColSel, either way round).
    bool Selected(int row, int col) const;
    // Whether the selection is drawn highlighted now.
    bool ShowsHighlight() const;
    bool allowUserResizing = false;
    // The cells' font; TextWidth in it tells how wide a column must be for a text.
    VbFont font;

    // The cell under a point of the window; false outside every cell.
    bool CellAt(CPoint point, int& row, int& col) const;
    CRect CellRect(int row, int col) const;

    // The first scrolling row shown (at least FixedRows) and the first column shown.
    int TopRow() const { return m_topRow; }
    bool SetTopRow(int row);
    int LeftCol() const { return m_leftCol; }
    bool SetLeftCol(int col);
    // The scrolling rows that fit below the fixed rows (at least 1).
    int VisibleRows() const;
    bool VScrollShown() const { return m_vShown; }
    bool HScrollShown() const { return m_hShown; }
    // Cell background colours; 0 gives a cell the grid's own colours.
    void SetCellBackColor(int row, int col, COLORREF color);
    COLORREF CellBackColor(int row, int col) const;
    // The colour outside the cells.
    void SetBackColorBkg(COLORREF color);
    COLORREF BackColorBkg() const { return m_backColorBkg; }
    // Whether the row lies within the window as it is scrolled now (fixed rows always do).
    bool RowIsVisible(int row) const;
    // While false, changes are kept and painted when it is set again.
    void SetRedraw(bool redraw);
    bool RedrawOn() const { return m_redraw; }
    // The cell under the pointer at the last mouse event; -1 outside the cells.
    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }
    // Button 1 left, 2 right; shift 1 Shift, 2 Ctrl. Raised after the grid took the click.
    std::function<void(int button, int shift, float x, float y)> onMouseDown;
    std::function<void(int keyCode, int shift)> onKeyUp;
    // The selection changed by the user (a click, a key).
    std::function<void()> onSelChange;

    // The cells of rows that SetRows added, asked for the first time a row is drawn, read or
    // written, in runs of neighbouring rows (at a paint, the rows on screen); the handler fills
    // them through SetTextMatrix and SetCellBackColor.
    std::function<void(int firstRow, int lastRow)> onFetchRows;
    // Whether the row's cells are still to come from onFetchRows.
    bool RowPending(int row) const;
    // The rows from first to last that are still to come, fetched now.
    void FetchRows(int first, int last) const;

    std::function<void()> onClick;
    std::function<void(int keyAscii)> onKeyPress;
    std::function<void()> onRowColChange;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnKillFocus(CWnd* pNewWnd) override;

private:
    struct Cell {
        std::string text;
        // None: the column's.
        int alignment = 0;
        COLORREF backColor = 0;
    };
    bool Inside(int row, int col) const {
        return row >= 0 && row < Rows() && col >= 0 && col < m_cols;
    }
    // A cell to read (none where nothing was written) and one to write, the row fetched first.
    const Cell* ReadCell(int row, int col) const;
    Cell* WriteCell(int row, int col);
    void PaintRow(CDC& dc, int row, const CRect& client, bool highlight);
    void MoveCurrent(int row, int col);
    void Redraw();
    // Which scroll bars the content needs, their ranges and places; the first row and column
    // shown stay within what can scroll.
    void Layout();
    // The area the cells are drawn in: the window without its scroll bars.
    CRect CellArea() const;
    int ContentWidthPx() const;
    int MaxTopRow() const;
    int MaxLeftCol() const;
    void KeepRowInSight(int row);

    // A row's cells, or none while nothing was written in it.
    std::vector<std::vector<Cell>> m_cells;
    // Rows whose cells are still to come from onFetchRows.
    mutable std::vector<bool> m_pending;
    int m_cols = 2;
    int m_fixedRows = 1;
    std::vector<int> m_colWidths;
    std::vector<VbFlexAlignment> m_colAlignments;
    VbFlexHighlight m_highlight = VbFlexHighlight::Always;
    int m_row = 1, m_col = 0, m_rowSel = 1, m_colSel = 0;
    bool m_focused = false;
    int m_topRow = 1;
    int m_leftCol = 0;
    CScrollBar m_vScroll;
    CScrollBar m_hScroll;
    bool m_vShown = false;
    bool m_hShown = false;
    COLORREF m_backColorBkg = 0;
    bool m_redraw = true;
    int m_mouseRow = -1, m_mouseCol = -1;
    void MouseDown(int button, UINT flags, CPoint point);
};

} // namespace mor::vb
