#pragma once
// The console's editable grid, made on a dialog control (GridControl in a template) and taken
// over by a CGridWnd with SubclassDlgItem. Rows count from 1 below the header row (row 0);
// column 0 is the grey column of row headers, the data columns count from 1. A cell holds a
// text and a style: read-only, colours, and a registered cell control (a combo box) with its
// choices.
//
// The grid's steps are virtual, so that an owner's class can take part in them: the keys
// before the grid's own handling (ProcessKeys), whether an edited cell may be stored
// (OnValidateCell), the paste (Paste) and the move of the current cell (OnMovedCurrentCell).
// OnGetDlgCode says which keys the grid keeps inside a dialog: with DLGC_WANTALLKEYS, Enter and
// Tab reach the grid instead of the dialog.

#include "platform/afx/Wnd.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

using ROWCOL = unsigned;

class CGridComboBox;
struct DialogControl;
struct ControlRect;

inline constexpr UINT DLGC_WANTARROWS = 0x0001;
inline constexpr UINT DLGC_WANTTAB = 0x0002;
inline constexpr UINT DLGC_WANTALLKEYS = 0x0004;
inline constexpr UINT DLGC_WANTCHARS = 0x0080;

// The grid in a dialog template.
DialogControl GridControl(UINT id, ControlRect rect, DWORD style = 0);

struct GridCellStyle {
    bool readOnly = false;
    std::optional<COLORREF> interior;
    std::optional<COLORREF> textColor;
    // A registered cell control (RegisterControl) and the entries it offers; 0 a plain edit.
    UINT control = 0;
    std::vector<std::string> choices;
};

class CGridWnd : public CWnd {
public:
    CGridWnd();
    ~CGridWnd() override;

    // Takes over the grid control `nID` of `pParent`; FALSE when it is not a grid.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);

    // Shape: data rows and columns (the header row and the grey column come besides).
    void SetRowCount(ROWCOL rows);
    void SetColCount(ROWCOL cols);
    ROWCOL GetRowCount() const;
    ROWCOL GetColCount() const;
    void SetColWidth(ROWCOL col, int width);
    int GetColWidth(ROWCOL col) const;
    void RemoveRows(ROWCOL from, ROWCOL to);

    // Values: row 0 holds the column headings.
    void SetValue(ROWCOL row, ROWCOL col, const std::string& text);
    std::string GetValue(ROWCOL row, ROWCOL col) const;
    void SetStyle(ROWCOL row, ROWCOL col, const GridCellStyle& style);
    GridCellStyle GetStyle(ROWCOL row, ROWCOL col) const;

    // The current cell; FALSE without one.
    BOOL GetCurrentCell(ROWCOL& row, ROWCOL& col) const;
    // Moves the current cell (and the focus rectangle); the move runs OnMovedCurrentCell.
    BOOL SetCurrentCell(ROWCOL row, ROWCOL col);
    // Whether the current cell is being edited, and the text typed so far.
    BOOL IsCurrentCellEditing() const;
    std::string GetEditText() const;
    // Stores the current cell's edit when OnValidateCell accepts it: TRUE when stored (or when
    // nothing was edited); a refused edit stays open.
    BOOL StoreCurrentCell();

    // Whole rows selected, in ascending order; SelectRows selects rows from..to.
    std::vector<ROWCOL> GetSelectedRows() const;
    void SelectRows(ROWCOL from, ROWCOL to);
    void ClearSelection();

    // The first data row shown; SetTopRow scrolls it to the top.
    ROWCOL GetTopRow() const;
    void SetTopRow(ROWCOL row);
    void Redraw();

    // A cell control for the cells whose style names `id`; the grid does not own it.
    void RegisterControl(UINT id, CGridComboBox* control);
    CGridComboBox* RegisteredControl(UINT id) const;

    // The grid's steps.
    virtual UINT OnGetDlgCode();
    // A key on its way into the grid (WM_KEYDOWN, WM_CHAR); MK_SHIFT and MK_CONTROL in nFlags
    // tell the modifiers held. TRUE when the key was taken.
    virtual BOOL ProcessKeys(UINT nMessage, UINT nChar, UINT nRepCnt, UINT nFlags);
    // Whether the edit of (row, col) may be stored; GetEditText has the text.
    virtual BOOL OnValidateCell(ROWCOL nRow, ROWCOL nCol);
    // Pastes the clipboard's text (tab between cells, a line per row) from the current cell
    // on, growing the grid by the rows it needs; FALSE when nothing was pasted.
    virtual BOOL Paste();
    // After the current cell moved.
    virtual void OnMovedCurrentCell(ROWCOL nRow, ROWCOL nCol);

    // The clipboard's text as the grid pastes it (a character beyond code page 1252 as "?").
    static void SetClipboardText(const std::string& text);
    static std::string GetClipboardText();

private:
    struct Impl;
    Impl* m_pGrid = nullptr;
    friend struct GridAccess;
};
