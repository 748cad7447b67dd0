/*
 * Ties a combo box to the recorder grid and sets the grid's modified flag whichever cell is
 * changed.
 */
#include "console/dialogs/recorders/CRecorderComboBox.h"

#include "console/dialogs/recorders/CRecorderGrid.h"

CRecorderComboBox::CRecorderComboBox(CRecorderGrid* grid)
    : CGridComboBox(grid, kEditId, kListId), m_pRecorderGrid(grid) {}

void CRecorderComboBox::OnCellChanged(unsigned, unsigned, const std::string&) {
    m_pRecorderGrid->m_bModified = 1;
}
