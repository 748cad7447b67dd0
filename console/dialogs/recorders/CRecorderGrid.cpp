/*
 * Runs an editable grid with three data columns and a locked key column that names the recorder of
 * each row. m_nRowBound marks the last data row, and keys, paste and validation all keep to it.
 * Edits set m_bModified. Pasted camera rows go through ValidateCameraRows, whose first fault is
 * shown and given the cursor. When the owner wants a camera input chosen, moving to column 0 posts
 * the key of that row to the parent window.
 */
#include "console/dialogs/recorders/CRecorderGrid.h"

#include "console/dialogs/common/TitleFilter.h"
#include "console/dialogs/recorders/CRecorderComboBox.h"
#include "console/dialogs/recorders/CRecorderSetupDlg.h"
#include "platform/afx/Prompts.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::size_t kMaxCameraTitle = 20;
constexpr int kMaxBncNumber = 511;
const char* const kVideoLossChoices[] = {"None", "Sync", "Low", "Medium", "High"};

bool AllDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

CRecorderGrid::CRecorderGrid() = default;
CRecorderGrid::~CRecorderGrid() = default;

void CRecorderGrid::RegisterComboControl() {
    // The control is made once and stays owned by the grid, which registers only a plain pointer
    // to it.
    if (!m_pCombo) {
        m_pCombo = std::make_unique<CRecorderComboBox>(this);
    }
    RegisterControl(CRecorderComboBox::kEditId, m_pCombo.get());
}

void CRecorderGrid::SetDataRowCount(ROWCOL rows) {
    SetRowCount(rows);
    // A paste can raise the grid's own row count, so the number of data rows is kept apart from
    // it.
    m_nRowBound = rows;
}

void CRecorderGrid::SetRowTexts(ROWCOL row, const std::string& first, const std::string& second,
                                const std::string& third, const std::string& fourth) {
    SetValue(row, 1, first);
    SetValue(row, 2, second);
    SetValue(row, 3, third);
    SetValue(row, kKeyColumn, fourth);
    // The style is read, changed and written back, so the other attributes of the cell are kept.
    GridCellStyle locked = GetStyle(row, kKeyColumn);
    locked.readOnly = true;
    SetStyle(row, kKeyColumn, locked);
}

std::string CRecorderGrid::GetCellText(ROWCOL row, ROWCOL col) const {
    ROWCOL currentRow = 0;
    ROWCOL currentCol = 0;
    // While a cell is being edited, its newest text is in the editor and not yet in the stored
    // value. Validation needs that text, or it would judge the old one.
    if (IsCurrentCellEditing() && GetCurrentCell(currentRow, currentCol) && currentRow == row &&
        currentCol == col) {
        return GetEditText();
    }
    return GetValue(row, col);
}

// Returns the message that refuses the cell, or null when it is acceptable. The key column is
// refused whatever it holds, and columns 1 to 3 only when empty.
const char* CRecorderGrid::CellRefusal(ROWCOL row, ROWCOL col) const {
    const bool empty = GetCellText(row, col).empty();
    switch (col) {
    case 1:
        return empty ? "No IP Address Inserted" : nullptr;
    case 2:
        return empty ? "No Vorn Name Inserted" : nullptr;
    case 3:
        return empty ? "No Map Name Inserted" : nullptr;
    case kKeyColumn:
        return "These Values Are Not To Be Changed";
    default:
        return nullptr;
    }
}

BOOL CRecorderGrid::OnValidateCell(ROWCOL nRow, ROWCOL nCol) {
    if (const char* refusal = CellRefusal(nRow, nCol)) {
        AfxMessageBox(refusal);
        return FALSE;
    }
    if (nCol >= 1 && nCol <= 3) {
        m_bModified = 1;
    }
    return CGridWnd::OnValidateCell(nRow, nCol);
}

void CRecorderGrid::DeleteSelectedRows() {
    const std::vector<ROWCOL> rows = GetSelectedRows();
    if (rows.empty()) {
        return;
    }
    // The hidden key stays: the row still names its recorder.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        for (ROWCOL col = 1; col < kKeyColumn; ++col) {
            SetValue(*it, col, "");
        }
    }
    m_bModified = 1;
    ClearSelection();
    Redraw();
}

UINT CRecorderGrid::OnGetDlgCode() {
    // Without this flag the dialog would use Tab and Enter for itself, and ProcessKeys could not
    // move the cell with them.
    return CGridWnd::OnGetDlgCode() | DLGC_WANTALLKEYS;
}

BOOL CRecorderGrid::ProcessKeys(UINT nMessage, UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Codes from '0' (0x30) up count as a change. Arrows, Home, End, Tab and Enter lie below and
    // do not, while Backspace and Delete also lie below and so are named.
    if (nChar > 0x2F || nChar == VK_BACK || nChar == VK_DELETE) {
        m_bModified = 1;
    }
    ROWCOL row = 0;
    ROWCOL col = 0;
    if (nMessage != WM_KEYDOWN || !GetCurrentCell(row, col)) {
        return CGridWnd::ProcessKeys(nMessage, nChar, nRepCnt, nFlags);
    }
    const bool shift = (nFlags & MK_SHIFT) != 0;
    switch (nChar) {
    case VK_RETURN:
        // Enter goes down in the same column and stays put on the last data row.
        if (row < m_nRowBound) {
            SetCurrentCell(row + 1, col);
        }
        return TRUE;
    case VK_TAB:
        // Tab runs through columns 1 to 3 and on to column 1 of the next row; Shift+Tab goes the
        // same way back. From row 2, column 1, Shift+Tab leads to row 1, column 3. At either end
        // of the data the cell stays, and the key still counts as handled.
        if (!shift) {
            if (col == 1 || col == 2) {
                SetCurrentCell(row, col + 1);
            } else if (col == 3 && row < m_nRowBound) {
                SetCurrentCell(row + 1, 1);
            }
        } else if (col == 2 || col == 3) {
            SetCurrentCell(row, col - 1);
        } else if (col == 1 && row > 1) {
            SetCurrentCell(row - 1, 3);
        }
        return TRUE;
    case VK_DELETE:
        DeleteSelectedRows();
        return TRUE;
    default:
        return CGridWnd::ProcessKeys(nMessage, nChar, nRepCnt, nFlags);
    }
}

BOOL CRecorderGrid::Paste() {
    if (!CGridWnd::Paste()) {
        return FALSE;
    }
    // A paste longer than the grid grows it; the rows beyond the data rows go again.
    if (GetRowCount() > m_nRowBound) {
        RemoveRows(m_nRowBound + 1, GetRowCount());
    }
    if (m_nRowKind == RowKind::CameraRows) {
        // The pasted text stays in the grid after a fault, with the cursor on the cell to correct.
        // The result is still TRUE, because the paste itself took place.
        if (const std::optional<CameraRowFault> fault = ValidateCameraRows()) {
            AfxMessageBox(fault->text);
            SetCurrentCell(fault->row, fault->col);
            return TRUE;
        }
    }
    Redraw();
    return TRUE;
}

// Stops at the first fault, so it has to run again after each correction. It also alters the grid:
// surplus rows are removed and titles may be shortened.
std::optional<CRecorderGrid::CameraRowFault> CRecorderGrid::ValidateCameraRows() {
    if (GetRowCount() > m_nRowBound) {
        RemoveRows(m_nRowBound + 1, GetRowCount());
    }
    for (ROWCOL row = 1; row <= m_nRowBound && row <= GetRowCount(); ++row) {
        // Cameras count from 0 and rows from 1, so row 1 is reported as camera 0.
        const std::string camera = std::to_string(row - 1);
        const std::string bnc = GetValue(row, 1);
        if (!bnc.empty()) {
            if (!AllDigits(bnc)) {
                return CameraRowFault{"Camera " + camera +
                                          ": Only numeric entries are valid for BNC numbers.",
                                      row, 1};
            }
            // Digits only: a long run of zeros is still a small number.
            const std::string significant =
                bnc.substr(std::min(bnc.find_first_not_of('0'), bnc.size()));
            // The length is tested first, so atoi gets at most three digits and cannot overflow.
            // "0042" becomes "42" and passes, "000" becomes empty and counts as 0, "512" fails by
            // value and "1000" by length.
            if (significant.size() > 3 || std::atoi(significant.c_str()) > kMaxBncNumber) {
                return CameraRowFault{"Camera  " + camera +
                                          ": Please enter a number from 0 to 511 in the BNC "
                                          "number field.",
                                      row, 1};
            }
        }
        std::string title = GetValue(row, 2);
        // A title that is too long is cut to 20 characters without a fault.
        if (title.size() > kMaxCameraTitle) {
            title.resize(kMaxCameraTitle);
            SetValue(row, 2, title);
        }
        for (std::size_t i = 0; i < title.size(); ++i) {
            if (!IsTitleCharacter(static_cast<unsigned char>(title[i]))) {
                const char bad = title[i];
                // The title keeps only what stands before the refused character, so the part left
                // in the cell passes this test next time.
                SetValue(row, 2, title.substr(0, i));
                return CameraRowFault{"Camera " + camera + ": /'" + std::string(1, bad) +
                                          "/' is an invalid character in title.",
                                      row, 2};
            }
        }
        const std::string loss = GetValue(row, 3);
        // The text must match a choice exactly, including case, so an empty cell is a fault here,
        // unlike an empty BNC number.
        if (std::find(std::begin(kVideoLossChoices), std::end(kVideoLossChoices), loss) ==
            std::end(kVideoLossChoices)) {
            return CameraRowFault{
                "Camera " + camera + ": Please select Video Loss from given options.", row, 3};
        }
        SetValue(row, 3, loss);
    }
    return std::nullopt;
}

void CRecorderGrid::OnMovedCurrentCell(ROWCOL nRow, ROWCOL nCol) {
    CGridWnd::OnMovedCurrentCell(nRow, nCol);
    if (m_pOwner == nullptr || m_nOwnerMode != CRecorderSetupDlg::ChooseCameraInput || nCol != 0) {
        return;
    }
    if (CWnd* parent = GetParent()) {
        // The key is sent as a number, so no text has to outlive this call, and a key without
        // leading digits arrives as 0. Posting lets the grid finish its move before the parent
        // reacts.
        const int key = std::atoi(GetValue(nRow, kKeyColumn).c_str());
        parent->PostMessage(WM_RECORDER_ROW_CHOSEN, static_cast<WPARAM>(key), 0);
    }
}
