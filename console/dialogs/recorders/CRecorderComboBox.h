#pragma once
// The recorder grid's combo-box cells: a change made through it marks the grid modified.

#include "platform/grid/GridComboBox.h"

class CRecorderGrid;

class CRecorderComboBox : public CGridComboBox {
public:
    static constexpr UINT kEditId = 52527;
    static constexpr UINT kListId = 52528;

    explicit CRecorderComboBox(CRecorderGrid* grid);
    void OnCellChanged(unsigned row, unsigned col, const std::string& text) override;

private:
    CRecorderGrid* m_pRecorderGrid;
};
