#pragma once
// The combo-box cell control of the grid: registered with a grid under its edit id, it edits
// the cells whose style names that id, offering the cell's choices. OnCellChanged runs on every
// change made through it.

#include "platform/afx/AfxTypes.h"

#include <string>

class CGridWnd;

class CGridComboBox {
public:
    CGridComboBox(CGridWnd* grid, UINT editId, UINT listId);
    virtual ~CGridComboBox() = default;

    CGridWnd* Grid() const { return m_pGrid; }
    UINT EditId() const { return m_nEditId; }
    UINT ListId() const { return m_nListId; }

    // A cell of the grid took `text` through this control.
    virtual void OnCellChanged(unsigned row, unsigned col, const std::string& text);

private:
    CGridWnd* m_pGrid;
    UINT m_nEditId;
    UINT m_nListId;
};
