#pragma once
// The console's grid: the recorders of the recorder setup dialog (IP address, name, map and a
// hidden key naming the row's recorder) and the cameras of a recorder-link window. It adds
// Enter and Tab moves within the data rows, the cell checks with their messages, clearing the
// selected rows with Delete, the check of pasted camera rows, a combo-box cell control and a
// "modified" flag. In owner mode 2 a move into the grey first column tells the parent which
// recorder the row holds (WM_USER+3, WPARAM the number of column 4).

#include "platform/grid/GridWnd.h"

#include <memory>
#include <optional>
#include <string>

class CRecorderComboBox;

class CRecorderGrid : public CGridWnd {
public:
    static constexpr UINT WM_RECORDER_ROW_CHOSEN = WM_USER + 3;
    static constexpr ROWCOL kColumns = 4;
    static constexpr ROWCOL kKeyColumn = 4;

    CRecorderGrid();
    ~CRecorderGrid() override;

    // Creates and registers the combo-box cell control (52527).
    void RegisterComboControl();
    // The row count, and the last row Enter, Tab and a paste reach.
    void SetDataRowCount(ROWCOL rows);
    // Columns 1-4 of a row; column 4 cannot be edited.
    void SetRowTexts(ROWCOL row, const std::string& first, const std::string& second,
                     const std::string& third, const std::string& fourth);
    // The text being edited for the current cell in edit mode, else the stored value.
    std::string GetCellText(ROWCOL row, ROWCOL col) const;
    // Why a cell of columns 1-4 may not hold its text ("No IP Address Inserted", ...); null
    // when it may.
    const char* CellRefusal(ROWCOL row, ROWCOL col) const;
    // Empties the editable cells of the selected rows.
    void DeleteSelectedRows();

    // The check of camera rows (BNC number, title, video loss): the first fault, with its cell.
    struct CameraRowFault {
        std::string text;
        ROWCOL row = 0;
        ROWCOL col = 0;
    };
    std::optional<CameraRowFault> ValidateCameraRows();

    UINT OnGetDlgCode() override;
    BOOL ProcessKeys(UINT nMessage, UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnValidateCell(ROWCOL nRow, ROWCOL nCol) override;
    BOOL Paste() override;
    void OnMovedCurrentCell(ROWCOL nRow, ROWCOL nCol) override;

    ROWCOL m_nRowBound = 0;
    int m_bModified = 0;
    // The owning dialog's CRecorderSetupDlg::Mode.
    int m_nOwnerMode = 0;
    CWnd* m_pOwner = nullptr;
    // What the rows hold: a paste is checked as camera rows only in a grid of camera rows.
    enum class RowKind { None = 0, Recorders, LinkedCameras, CameraRows };
    RowKind m_nRowKind = RowKind::Recorders;

private:
    std::unique_ptr<CRecorderComboBox> m_pCombo;
};
