/*
 * Keeps a combo control's grid and ids, with an OnCellChanged that does nothing unless overridden.
 */
#include "platform/grid/GridComboBox.h"

CGridComboBox::CGridComboBox(CGridWnd* grid, UINT editId, UINT listId)
    : m_pGrid(grid), m_nEditId(editId), m_nListId(listId) {}

void CGridComboBox::OnCellChanged(unsigned, unsigned, const std::string&) {}
