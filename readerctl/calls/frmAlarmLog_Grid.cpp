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
#include <bit>
#include <functional>
#include <unordered_map>

namespace mor::readerctl {

namespace {

constexpr int kDeleteKey = 46;
constexpr int kColDate = 0, kColSite = 1, kColSerial = 2, kColCamera = 3, kColType = 4;
constexpr int kColPre = 5, kColMain = 6, kColPost = 7, kColFormat = 8;

struct GridColumn {
    TextId header;
    int widthTwips;
    vb::VbFlexAlignment alignment;
};
constexpr GridColumn kColumns[frmAlarmLog::kGridCols] = {
    {TextId::DateTime, 1900, vb::VbFlexAlignment::Left},
    {TextId::SiteDescription, 1500, vb::VbFlexAlignment::Left},
    {TextId::SiteSerialNumber, 1600, vb::VbFlexAlignment::Left},
    {TextId::Camera, 1500, vb::VbFlexAlignment::Left},
    {TextId::Type, 700, vb::VbFlexAlignment::Left},
    {TextId::Pre, 500, vb::VbFlexAlignment::Right},
    {TextId::Main, 500, vb::VbFlexAlignment::Right},
    {TextId::Post, 500, vb::VbFlexAlignment::Right},
    {TextId::Format, 600, vb::VbFlexAlignment::Left},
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

template <typename Row>
mor::Result<int32_t> FieldLong(const Row& row, std::string_view name) {
    auto value = row.GetField(name);
    DAO_TRY(value);
    return value.value().IsNull() ? mor::Result<int32_t>(0) : value.value().AsLong();
}

// The records of a group, in the order they were stored, read in one pass and each handed to
// `take`, which stops the walk with a failure.
mor::Result<void> WalkGroup(const dao::Database& db, const std::string& columns, int32_t group,
                            const std::function<mor::Result<void>(const dao::RowValues&)>& take) {
    const dao::Value key = dao::Value::Long(group);
    mor::Result<void> taken = mor::Ok();
    DAO_TRY(db.ForEachRow("SELECT " + columns +
                              " From AlarmInfo WHERE (AlarmGroup = ?) ORDER BY AlarmGroup, "
                              "AlarmInfo.Index",
                          {&key, 1}, [&](const dao::RowValues& row) {
                              taken = take(row);
                              return taken.ok();
                          }));
    return taken;
}

// The groups, each once, a block at a time handed to `run` with the block's placeholders:
// blocks are a power of two in size, the last filled up with its own last group, so a few
// statement texts serve every list of groups.
mor::Result<void>
ForGroupBlocks(std::vector<int32_t> groups,
               const std::function<mor::Result<void>(const std::string&, dao::Params)>& run) {
    constexpr size_t kMostGroupsAStatement = 256;
    // A group in two blocks would be read twice.
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    if (groups.empty()) {
        return mor::Ok();
    }
    const size_t block = std::bit_ceil(std::min(groups.size(), kMostGroupsAStatement));
    const std::string placeholders = dao::Placeholders(block);
    std::vector<dao::Value> keys(block);
    for (size_t from = 0; from < groups.size(); from += block) {
        for (size_t i = 0; i < block; ++i) {
            keys[i] = dao::Value::Long(groups[std::min(from + i, groups.size() - 1)]);
        }
        DAO_TRY(run(placeholders, keys));
    }
    return mor::Ok();
}

// Each record of these groups as its Index and one more field, by group, in the order they
// were stored: one statement a block of groups, not one a group.
using GroupRecordLists = std::unordered_map<int32_t, std::vector<std::pair<int32_t, int32_t>>>;
mor::Result<GroupRecordLists> GroupsRecords(const dao::Database& db, const char* field,
                                            std::vector<int32_t> groups) {
    GroupRecordLists records;
    DAO_TRY(ForGroupBlocks(
        std::move(groups),
        [&](const std::string& placeholders, dao::Params keys) -> mor::Result<void> {
            mor::Result<void> taken = mor::Ok();
            DAO_TRY(db.ForEachRow("SELECT AlarmInfo.Index, AlarmGroup, " + std::string(field) +
                                      " From AlarmInfo WHERE (AlarmGroup IN (" + placeholders +
                                      ")) ORDER BY AlarmGroup, AlarmInfo.Index",
                                  keys, [&](const dao::RowValues& row) {
                                      auto index = FieldLong(row, "Index");
                                      auto group = FieldLong(row, "AlarmGroup");
                                      auto value = FieldLong(row, field);
                                      taken = !index.ok()   ? mor::Result<void>(index.error())
                                              : !value.ok() ? mor::Result<void>(value.error())
                                              : !group.ok() ? mor::Result<void>(group.error())
                                                            : mor::Ok();
                                      if (taken.ok()) {
                                          records[group.value()].emplace_back(index.value(),
                                                                              value.value());
                                      }
                                      return taken.ok();
                                  }));
            return taken;
        }));
    return records;
}

// Every record of a group as the grid shows it.
mor::Result<std::vector<AlarmGridRow>> GroupGridRows(const dao::Database& db, int32_t group) {
    std::vector<AlarmGridRow> records;
    DAO_TRY(
        WalkGroup(db, kAlarmGridFields, group, [&](const dao::RowValues& row) -> mor::Result<void> {
            auto record = ReadAlarmGridCells(row);
            DAO_TRY(record);
            records.push_back(std::move(record).value());
            return mor::Ok();
        }));
    return records;
}

// The images of these alarm records deleted, a bounded number of keys a statement.
mor::Result<void> DeleteImages(dao::Database& db, const std::vector<int32_t>& indexes) {
    constexpr size_t kKeysAStatement = 200;
    for (size_t from = 0; from < indexes.size(); from += kKeysAStatement) {
        const size_t to = std::min(indexes.size(), from + kKeysAStatement);
        std::vector<dao::Value> keys;
        std::string list;
        for (size_t i = from; i < to; ++i) {
            keys.push_back(dao::Value::Long(indexes[i]));
            list += list.empty() ? "?" : ", ?";
        }
        DAO_TRY(db.Execute("DELETE FROM AlarmData WHERE (AlarmInfoIndex IN (" + list + "))", keys));
    }
    return mor::Ok();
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

void frmAlarmLog::BeginDescriptions() {
    if (m_describing++ == 0 && events.getUnitDescription) {
        std::string open = "OPEN";
        events.getUnitDescription(open);
    }
}

void frmAlarmLog::EndDescriptions() {
    if (--m_describing == 0 && events.getUnitDescription) {
        std::string close = "CLOSE";
        events.getUnitDescription(close);
    }
}

mor::Result<std::vector<int32_t>> frmAlarmLog::ListGroups(dao::Database& db) const {
    std::vector<int32_t> groups;
    if (m_viewMode != 1) {
        // One seek a group on the group index: the rows of the groups are not read.
        auto firsts = db.FirstRowOfEachValue("AlarmInfo", "AlarmGroup");
        DAO_TRY(firsts);
        std::vector<dao::FirstRow>& rows = firsts.value();
        std::sort(rows.begin(), rows.end(), [](const dao::FirstRow& a, const dao::FirstRow& b) {
            return a.row.key < b.row.key;
        });
        for (const dao::FirstRow& row : rows) {
            groups.push_back(static_cast<int32_t>(row.value));
        }
        return groups;
    }
    // Only new alarms: which groups have one needs each record's flags.
    std::unordered_map<int32_t, bool> listed;
    mor::Result<void> read = mor::Ok();
    DAO_TRY(db.ForEachRow(
        "SELECT AlarmGroup, UserFlags FROM AlarmInfo", {}, [&](const dao::RowValues& row) {
            auto group = FieldLong(row, "AlarmGroup");
            auto flags = FieldLong(row, "UserFlags");
            if (!group.ok() || !flags.ok()) {
                read = group.ok() ? flags.error() : group.error();
                return false;
            }
            if ((flags.value() & 1) == 0 && listed.emplace(group.value(), true).second) {
                groups.push_back(group.value());
            }
            return true;
        }));
    DAO_TRY(read);
    return groups;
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
    bool describing = false;
    auto reloaded = [&]() -> mor::Result<void> {
        if (!RefillSystemLog()) {
            return MakeError("The system log cannot be read.");
        }
        SetGridColumns();
        m_groupRows.assign(1, GroupRow{});
        m_rowOfGroup.clear();
        grid->SetRows(1);
        auto groups = ListGroups(db);
        DAO_TRY(groups);
        if (groups.value().empty()) {
            return mor::Ok();
        }
        ShowHourglass();
        grid->SetRedraw(false);
        BeginDescriptions();
        describing = true;
        // Every group has its row at once; a row's records are read as it comes into sight.
        m_groupRows.reserve(groups.value().size() + 1);
        m_rowOfGroup.reserve(groups.value().size());
        for (const int32_t group : groups.value()) {
            m_rowOfGroup.emplace(group, int(m_groupRows.size()));
            m_groupRows.push_back(GroupRow{group, 0});
        }
        grid->SetRows(int(m_groupRows.size()));
        if (grid->Rows() == rowsBefore) {
            grid->SetTopRow(topRow);
        }
        grid->FetchRows(grid->TopRow(), grid->TopRow() + grid->VisibleRows());
        return mor::Ok();
    }();
    if (describing) {
        EndDescriptions();
    }
    grid->SetRedraw(true);
    if (!reloaded.ok()) {
        vb::MsgBox(reloaded.error().message, vb::vbOKOnly, {});
    }
}

void frmAlarmLog::FetchGroupRows(int first, int last) {
    vb::VbFlexGrid* grid = FlexGrid("Grid");
    const dao::Database db = ActiveDatabase();
    BeginDescriptions();
    for (int r = first; r <= last; ++r) {
        auto records = GroupGridRows(db, GroupOfRow(r));
        if (!records.ok()) {
            // Said in the row itself: a message box could open in the middle of a paint.
            grid->SetTextMatrix(r, kColSite, records.error().message);
            continue;
        }
        // The records' values folded first: each cell is written once.
        GroupRowValues values;
        for (const AlarmGridRow& record : records.value()) {
            if (m_viewMode != 1 || (record.userFlags & 1) == 0) {
                TakeRecord(values, record);
            }
        }
        WriteRow(r, values);
    }
    EndDescriptions();
}

void frmAlarmLog::UpdateGridRow(const AlarmGridRow& row, bool autoScroll) {
    vb::VbFlexGrid* grid = FlexGrid("Grid");
    if (grid == nullptr) {
        return;
    }
    if (m_viewMode == 1 && (row.userFlags & 1) != 0) {
        return; // a seen alarm, and only new ones are shown
    }
    int found = 0;
    if (const auto known = m_rowOfGroup.find(row.alarmGroup); known != m_rowOfGroup.end()) {
        found = known->second;
    } else {
        // A new group: its row starts with this record.
        found = grid->Rows();
        grid->AddItem("");
        m_rowOfGroup.emplace(row.alarmGroup, found);
        m_groupRows.resize(size_t(found) + 1);
        m_groupRows[size_t(found)] = GroupRow{row.alarmGroup, 0};
    }
    // A row not yet in sight reads this record with the rest of its group when it comes.
    if (!grid->RowPending(found)) {
        GroupRowValues values;
        TakeRecord(values, row);
        WriteRow(found, values);
    }
    if (grid->HighLight() == vb::VbFlexHighlight::Never && autoScroll &&
        !grid->RowIsVisible(found)) {
        grid->SetTopRow(found);
    }
}

void frmAlarmLog::TakeRecord(GroupRowValues& values, const AlarmGridRow& record) {
    values.last = &record;
    if (!IsPost(record.alarmType)) {
        values.timed = &record;
    }
    if (IsPre(record.alarmType)) {
        values.counted[0] = &record;
    } else if (IsMain(record.alarmType)) {
        values.counted[1] = &record;
    } else if (IsPost(record.alarmType)) {
        values.counted[2] = &record;
    }
    values.description = record.phoneIP;
    if (events.getUnitDescription) {
        events.getUnitDescription(values.description);
    }
}

void frmAlarmLog::WriteRow(int found, const GroupRowValues& values) {
    if (values.last == nullptr) {
        return;
    }
    vb::VbFlexGrid* grid = FlexGrid("Grid");
    const int countColumns[] = {kColPre, kColMain, kColPost};
    for (int kind = 0; kind < 3; ++kind) {
        if (const AlarmGridRow* counted = values.counted[kind]) {
            grid->SetTextMatrix(found, countColumns[kind], std::to_string(counted->imageCount));
        }
    }
    if (values.timed != nullptr) {
        grid->SetTextMatrix(found, kColDate, UnitTimeText(values.timed->timeDate));
    }
    const AlarmGridRow& row = *values.last;
    grid->SetTextMatrix(found, kColSite, values.description + " [" + row.phoneIP + "]");
    grid->SetTextMatrix(found, kColSerial, row.unitSerialNumber);
    grid->SetTextMatrix(found, kColCamera,
                        std::to_string(int64_t{row.cameraNumber} + 1) + "-" + row.cameraTitle);
    grid->SetTextMatrix(found, kColType,
                        GetResText(row.alarmType < 100 ? TextId::Alarm : TextId::Vidloss));
    grid->SetTextMatrix(found, kColFormat,
                        GetResText(row.videoFormat == 1 ? TextId::Ntsc : TextId::Pal));
    const COLORREF colour = (row.userFlags & 1) == 0 ? kNewAlarmColour : 0;
    if (colour != m_groupRows[size_t(found)].rowColour) {
        SetGridRowColour(found, colour);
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
        std::vector<int32_t> groups;
        for (int r = first; r <= last; ++r) {
            groups.push_back(GroupOfRow(r));
        }
        auto records = GroupsRecords(db, "AlarmType", groups);
        DAO_TRY(records);
        // In the grid's order of rows, whatever the order of the groups' numbers.
        for (const int32_t group : groups) {
            const auto found = records.value().find(group);
            if (found == records.value().end()) {
                continue;
            }
            for (const auto& [index, type] : found->second) {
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
            auto site = m_database->GetSiteInfo(indexes.front());
            if (site.ok()) {
                text += site.value();
            } else {
                vb::MsgBox("GetSiteInfo: " + site.error().message, vb::vbOKOnly, {});
            }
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
        n == 1 ? GetResText(TextId::ConfirmDeleteAlarm)
               : std::to_string(n) + " " + GetResText(TextId::ConfirmDeleteAlarms);
    if (vb::MsgBox(question, vb::vbOKCancel, GetResText(TextId::Message)) != vb::vbOK) {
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
        std::vector<int32_t> groups;
        for (int r = first; r <= last; ++r) {
            groups.push_back(GroupOfRow(r));
        }
        auto records = GroupsRecords(db, "UnitStatusIndex", groups);
        DAO_TRY(records);
        std::vector<int32_t> indexes;
        std::vector<int32_t> statuses;
        for (const auto& [group, list] : records.value()) {
            for (const auto& [index, status] : list) {
                indexes.push_back(index);
                statuses.push_back(status);
            }
        }
        std::sort(statuses.begin(), statuses.end());
        statuses.erase(std::unique(statuses.begin(), statuses.end()), statuses.end());
        DAO_TRY(DeleteImages(db, indexes));
        DAO_TRY(ForGroupBlocks(
            groups, [&](const std::string& placeholders, dao::Params keys) -> mor::Result<void> {
                DAO_TRY(db.Execute(
                    "DELETE FROM AlarmInfo WHERE (AlarmGroup IN (" + placeholders + "))", keys));
                return mor::Ok();
            }));
        // A status row goes with the last alarm record that names it.
        for (const int32_t status : statuses) {
            const dao::Value statusKey = dao::Value::Long(status);
            bool named = false;
            DAO_TRY(db.ForEachRow(
                "SELECT TOP 1 AlarmInfo.Index From AlarmInfo WHERE (UnitStatusIndex = ?)",
                {&statusKey, 1}, [&](const dao::RowValues&) {
                    named = true;
                    return false;
                }));
            if (!named) {
                DAO_TRY(db.Execute("DELETE FROM UnitStatus WHERE (Index = ?)", {&statusKey, 1}));
            }
        }
        return transaction.value().CommitTrans();
    }();
    if (!deleted.ok()) {
        vb::MsgBox("The alarms could not be deleted, none was: " + deleted.error().message,
                   vb::vbExclamation, GetResText(TextId::Message));
    }
    UpdateTheGrid();
}

} // namespace mor::readerctl
