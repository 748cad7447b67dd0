// The grid of alarm groups: one row a group in the order the groups first appear, its image
// counts by kind, new alarms red; the selection handed to the control; deleting groups.
#include "readerctl/calls/frmAlarmLog.h"

#include "platform/vb/VbFlexGrid.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbPrompts.h"
#include "readerctl/calls/frmAlarmInfo.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/clsAlmDBAccess.h"

#include <algorithm>

namespace mor::readerctl {

namespace {

constexpr int kDeleteKey = 46;
constexpr int kColDate = 0, kColSite = 1, kColSerial = 2, kColCamera = 3, kColType = 4;
constexpr int kColPre = 5, kColMain = 6, kColPost = 7, kColFormat = 8;

struct GridColumn {
    int header;
    int widthTwips;
    vb::VbFlexAlignment alignment;
};
constexpr GridColumn kColumns[frmAlarmLog::kGridCols] = {
    {6029, 1900, vb::VbFlexAlignment::Left}, {6045, 1500, vb::VbFlexAlignment::Left},
    {6046, 1600, vb::VbFlexAlignment::Left}, {6026, 1500, vb::VbFlexAlignment::Left},
    {6048, 700, vb::VbFlexAlignment::Left},  {6043, 500, vb::VbFlexAlignment::Right},
    {6033, 500, vb::VbFlexAlignment::Right}, {6042, 500, vb::VbFlexAlignment::Right},
    {6032, 600, vb::VbFlexAlignment::Left},
};

bool IsMain(int type) {
    return type == 0 || type == 100;
}
bool IsPre(int type) {
    return type == 1 || type == 101;
}
bool IsPost(int type) {
    return type == 2 || type == 102;
}

// The rows of a group in the order they were stored.
mor::Result<dao::Recordset> GroupRows(dao::Database& db, const char* columns, int32_t group) {
    const dao::Value key = dao::Value::Long(group);
    return db.OpenRecordset(std::string("SELECT ") + columns +
                                " From AlarmInfo WHERE (AlarmGroup = ?) ORDER BY AlarmGroup, "
                                "AlarmInfo.Index",
                            dao::RecordsetType::Dynaset, {&key, 1});
}

mor::Result<int32_t> FieldLong(const dao::Recordset& rs, std::string_view name) {
    auto value = rs.GetField(name);
    DAO_TRY(value);
    return value.value().IsNull() ? mor::Result<int32_t>(0) : value.value().AsLong();
}

// Each record of a group as its Index and one more field, in the order they were stored.
mor::Result<std::vector<std::pair<int32_t, int32_t>>>
GroupRecords(dao::Database& db, const char* field, int32_t group) {
    auto rs = GroupRows(db, (std::string("AlarmInfo.Index, ") + field).c_str(), group);
    DAO_TRY(rs);
    std::vector<std::pair<int32_t, int32_t>> records;
    for (dao::Recordset& rows = rs.value(); !rows.IsEOF();) {
        auto index = FieldLong(rows, "Index");
        DAO_TRY(index);
        auto value = FieldLong(rows, field);
        DAO_TRY(value);
        records.emplace_back(index.value(), value.value());
        DAO_TRY(rows.MoveNext());
    }
    return records;
}

} // namespace

int32_t frmAlarmLog::GroupOfRow(int row) const {
    return row > 0 && size_t(row) < m_groupRows.size() ? m_groupRows[size_t(row)].group : 0;
}

COLORREF frmAlarmLog::RowColour(int row) const {
    return row > 0 && size_t(row) < m_groupRows.size() ? m_groupRows[size_t(row)].rowColour : 0;
}

void frmAlarmLog::ClearGridSelection() {
    if (events.alarmPlayMode) {
        events.alarmPlayMode(false);
    }
    if (vb::VbFlexGrid* grid = FlexGrid("Grid")) {
        grid->SetHighLight(vb::VbFlexHighlight::Never);
    }
    EnableSelectionCommands(false);
}

void frmAlarmLog::SetGridColumns() {
    vb::VbFlexGrid* grid = FlexGrid("Grid");
    grid->SetCols(kGridCols);
    for (int c = 0; c < kGridCols; ++c) {
        grid->SetColWidth(c, kColumns[c].widthTwips);
        grid->SetColAlignment(c, kColumns[c].alignment);
        grid->SetTextMatrix(0, c, GetResText(kColumns[c].header));
    }
}

void frmAlarmLog::ShowHourglass() {
    ++m_hourglassShown;
    if (!m_waitPointer) {
        m_waitPointer = true;
        BeginWaitCursor();
    }
}

frmAlarmLog::OperationScope::OperationScope(frmAlarmLog& window) : m_window(window) {
    ++m_window.m_operations;
}

frmAlarmLog::OperationScope::~OperationScope() {
    if (--m_window.m_operations == 0 && m_window.m_waitPointer) {
        m_window.m_waitPointer = false;
        m_window.EndWaitCursor();
    }
}

void frmAlarmLog::UpdateTheGrid() {
    const OperationScope operation(*this);
    vb::VbFlexGrid* grid = FlexGrid("Grid");
    if (grid == nullptr) {
        return;
    }
    ClearGridSelection();
    const int topRow = grid->TopRow();
    const int rowsBefore = grid->Rows();
    dao::Database db = ActiveDatabase();
    auto reloaded = [&]() -> mor::Result<void> {
        if (!RefillSystemLog()) {
            return MakeError("The system log cannot be read.");
        }
        SetGridColumns();
        m_groupRows.assign(1, GroupRow{});
        grid->SetRows(1);
        auto rs = db.OpenRecordset("SELECT * FROM AlarmInfo", dao::RecordsetType::Dynaset);
        DAO_TRY(rs);
        dao::Recordset& info = rs.value();
        if (info.IsEOF()) {
            return mor::Ok();
        }
        ShowHourglass();
        grid->SetRedraw(false);
        std::string open = "OPEN";
        if (events.getUnitDescription) {
            events.getUnitDescription(open);
        }
        while (!info.IsEOF()) {
            auto row = ReadAlarmGridRow(info);
            if (!row.ok()) {
                grid->SetRedraw(true);
                return row.error();
            }
            UpdateGridRow(row.value(), false);
            DAO_TRY(info.MoveNext());
        }
        std::string close = "CLOSE";
        if (events.getUnitDescription) {
            events.getUnitDescription(close);
        }
        grid->SetRedraw(true);
        if (grid->Rows() == rowsBefore) {
            grid->SetTopRow(topRow);
        }
        return mor::Ok();
    }();
    if (!reloaded.ok()) {
        grid->SetRedraw(true);
        vb::MsgBox(reloaded.error().message, vb::vbOKOnly, {});
    }
}

void frmAlarmLog::UpdateGridRow(const AlarmGridRow& row, bool autoScroll) {
    vb::VbFlexGrid* grid = FlexGrid("Grid");
    if (grid == nullptr) {
        return;
    }
    if (m_viewMode == 1 && (row.userFlags & 1) != 0) {
        return; // a seen alarm, and only new ones are shown
    }
    // Groups arrive in rising order: search back from the last row to the first lower group.
    int found = 0;
    for (int r = int(m_groupRows.size()) - 1; r >= 1; --r) {
        if (m_groupRows[size_t(r)].group < row.alarmGroup) {
            break;
        }
        if (m_groupRows[size_t(r)].group == row.alarmGroup) {
            found = r;
            break;
        }
    }
    if (found == 0) {
        found = grid->Rows();
        grid->SetRows(found + 1);
        m_groupRows.resize(size_t(found) + 1);
        m_groupRows[size_t(found)] = GroupRow{row.alarmGroup, 0};
    }
    const std::string count = std::to_string(row.imageCount);
    if (IsMain(row.alarmType)) {
        grid->SetTextMatrix(found, kColMain, count);
    } else if (IsPre(row.alarmType)) {
        grid->SetTextMatrix(found, kColPre, count);
    } else if (IsPost(row.alarmType)) {
        grid->SetTextMatrix(found, kColPost, count);
    }
    if (!IsPost(row.alarmType)) {
        grid->SetTextMatrix(found, kColDate, UnitTimeText(row.timeDate));
    }
    std::string description = row.phoneIP;
    if (events.getUnitDescription) {
        events.getUnitDescription(description);
    }
    grid->SetTextMatrix(found, kColSite, description + " [" + row.phoneIP + "]");
    grid->SetTextMatrix(found, kColSerial, row.unitSerialNumber);
    grid->SetTextMatrix(found, kColCamera,
                        std::to_string(int64_t{row.cameraNumber} + 1) + "-" + row.cameraTitle);
    grid->SetTextMatrix(found, kColType, GetResText(row.alarmType < 100 ? 6019 : 6052));
    grid->SetTextMatrix(found, kColFormat, GetResText(row.videoFormat == 1 ? 6035 : 6039));
    const COLORREF colour = (row.userFlags & 1) == 0 ? kNewAlarmColour : 0;
    if (colour != m_groupRows[size_t(found)].rowColour) {
        SetGridRowColour(found, colour);
    }
    if (grid->HighLight() == vb::VbFlexHighlight::Never && autoScroll &&
        !grid->RowIsVisible(found)) {
        grid->SetTopRow(found);
    }
}

void frmAlarmLog::SetGridRowColour(int row, COLORREF colour) {
    vb::VbFlexGrid* grid = FlexGrid("Grid");
    // The cells take their colour without touching the user's selection.
    for (int c = 0; c < kGridCols; ++c) {
        grid->SetCellBackColor(row, c, colour);
    }
    m_groupRows[size_t(row)].rowColour = colour;
}

void frmAlarmLog::Grid_MouseDown(int) {
    vb::VbFlexGrid* grid = FlexGrid("Grid");
    const int row = grid->MouseRow();
    const int col = grid->MouseCol();
    if (row < 1 || row >= grid->Rows()) {
        return;
    }
    EnableSelectionCommands(true);
    // A click on an image count picks that kind of images; anywhere else whole rows.
    if (col < kColPre || col > kColPost || grid->TextMatrix(row, col).empty()) {
        const int anchor = grid->Row();
        const int end = grid->RowSel();
        grid->SetCol(0);
        grid->SetRow(anchor);
        grid->SetRowSel(end);
        grid->SetColSel(kColFormat);
    }
    grid->SetHighLight(vb::VbFlexHighlight::Always);
}

void frmAlarmLog::RefreshSelection() {
    const OperationScope operation(*this);
    vb::VbFlexGrid* grid = FlexGrid("Grid");
    if (grid == nullptr || grid->Row() == 0 || grid->RowSel() == 0) {
        return;
    }
    const int first = std::min(grid->Row(), grid->RowSel());
    const int last = std::max(grid->Row(), grid->RowSel());
    if (grid->ColSel() != kColFormat && grid->Col() < kColPre) {
        grid->SetRow(first);
        grid->SetCol(0);
        grid->SetRowSel(last);
        grid->SetColSel(kColFormat);
    }
    const int c1 = std::min(grid->Col(), grid->ColSel());
    const int c2 = std::max(grid->Col(), grid->ColSel());
    if (last - first > 10) {
        ShowHourglass();
    }
    const bool byKind = c1 >= kColPre && c1 <= kColPost;
    const auto taken = [&](int type) {
        if (!byKind) {
            return true;
        }
        return (IsMain(type) && c1 <= kColMain && kColMain <= c2) ||
               (IsPre(type) && c1 == kColPre) || (IsPost(type) && c2 == kColPost);
    };
    std::vector<int32_t> indexes;
    dao::Database db = ActiveDatabase();
    std::string text = "--";
    auto read = [&]() -> mor::Result<void> {
        for (int r = first; r <= last; ++r) {
            auto records = GroupRecords(db, "AlarmType", GroupOfRow(r));
            DAO_TRY(records);
            for (const auto& [index, type] : records.value()) {
                if (taken(type)) {
                    indexes.push_back(index);
                }
            }
        }
        return mor::Ok();
    }();
    if (!read.ok()) {
        vb::MsgBox(read.error().message, vb::vbOKOnly, {});
        return;
    }
    if (!indexes.empty()) {
        if (events.setAlarmLogSelection) {
            events.setAlarmLogSelection(indexes);
        }
        text = grid->TextMatrix(first, kColSite) + "\r\n\r\n";
        if (m_database != nullptr) {
            m_database->GetSiteInfo(indexes.front(), text);
        }
    }
    AlarmInfoWindow().SetInfoText(text);
}

void frmAlarmLog::Grid_KeyUp(int keyCode) {
    if (keyCode == kDeleteKey) {
        DeleteSelectedGroups();
    }
}

void frmAlarmLog::DeleteSelectedGroups() {
    const OperationScope operation(*this);
    vb::VbFlexGrid* grid = FlexGrid("Grid");
    if (grid->Row() == 0 || grid->RowSel() == 0) {
        return;
    }
    const int first = std::min(grid->Row(), grid->RowSel());
    const int last = std::max(grid->Row(), grid->RowSel());
    const int n = last - first + 1;
    const std::string question =
        n == 1 ? GetResText(6025) : std::to_string(n) + " " + GetResText(6054);
    if (vb::MsgBox(question, vb::vbOKCancel, GetResText(6009)) != vb::vbOK) {
        return;
    }
    if (last - first > 10) {
        ShowHourglass();
    }
    dao::Database db = ActiveDatabase();
    // The groups go whole or not at all: a failure leaves every row as it was.
    auto deleted = [&]() -> mor::Result<void> {
        auto transaction = db.BeginTrans();
        DAO_TRY(transaction);
        for (int r = first; r <= last; ++r) {
            auto records = GroupRecords(db, "UnitStatusIndex", GroupOfRow(r));
            DAO_TRY(records);
            for (const auto& [index, status] : records.value()) {
                const dao::Value keys[] = {dao::Value::Long(status), dao::Value::Long(index)};
                // One other row is enough to keep the status row.
                auto others = db.OpenRecordset(
                    "SELECT TOP 1 AlarmInfo.Index From AlarmInfo WHERE (UnitStatusIndex = ?) AND "
                    "(AlarmInfo.Index <> ?)",
                    dao::RecordsetType::Dynaset, keys);
                DAO_TRY(others);
                if (others.value().IsEOF()) {
                    DAO_TRY(db.Execute("DELETE FROM UnitStatus WHERE (Index = ?)", {&keys[0], 1}));
                }
                DAO_TRY(
                    db.Execute("DELETE FROM AlarmData WHERE (AlarmInfoIndex = ?)", {&keys[1], 1}));
                DAO_TRY(db.Execute("DELETE FROM AlarmInfo WHERE (Index = ?)", {&keys[1], 1}));
            }
        }
        return transaction.value().CommitTrans();
    }();
    if (!deleted.ok()) {
        vb::MsgBox("The alarms could not be deleted, none was: " + deleted.error().message,
                   vb::vbExclamation, GetResText(6009));
    }
    UpdateTheGrid();
}

} // namespace mor::readerctl
