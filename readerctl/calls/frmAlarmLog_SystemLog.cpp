// The system log under the grid: one line a record of the database's AlarmLog table, sorted by
// a clicked column (the times by time), cleared on request, copied to the clipboard as text.
#include "readerctl/calls/frmAlarmLog.h"

#include "platform/afx/Clipboard.h"
#include "platform/base/Format.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbPrompts.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/clsAlmDBAccess.h"

namespace mor::readerctl {

namespace {

constexpr int kTimeColumn = 1;

} // namespace

// The time's sort key is the raw number padded to ten digits, which is as many as the largest
// uint32_t (4294967295) needs. Times 5 and 10 become 0000000005 and 0000000010, so comparing them
// as text keeps their number order. A missing list or a refused item ends the call without a
// message.
void frmAlarmLog::AddLogItem(const std::string& unitAddress, uint32_t unitTime,
                             const std::string& logText) {
    vb::VbListView* list = ListView("LV1");
    if (list == nullptr) {
        return;
    }
    auto added = list->AddItem(unitAddress);
    if (!added.ok()) {
        return;
    }
    const int index = added.value;
    list->SetItemText(index, 1, UnitTimeText(unitTime));
    list->SetItemText(index, 2, logText);
    // The date texts sort by the time they show, not by their letters.
    list->SetItemSortText(index, kTimeColumn, Format("%010u", unitTime));
}

// Without the list there is nothing to fill, and that counts as success; false means that the
// table could not be read. Rows added before a failing record stay, so false can come with a
// partly filled list.
bool frmAlarmLog::RefillSystemLog() {
    vb::VbListView* list = ListView("LV1");
    if (list == nullptr) {
        return true;
    }
    list->ClearItems();
    dao::Database db = ActiveDatabase();
    auto rs = db.OpenRecordset("SELECT * FROM AlarmLog", dao::RecordsetType::Dynaset);
    if (!rs.ok()) {
        return false;
    }
    for (dao::Recordset& log = rs.value(); !log.IsEOF();) {
        auto unit = log.GetField("UnitID");
        auto time = log.GetField("DateTime");
        auto text = log.GetField("Log");
        if (!unit.ok() || !time.ok() || !text.ok()) {
            return false;
        }
        // A null time, or one that does not convert to an unsigned number, is shown as time 0, so
        // that the record still gets its line.
        const auto unsignedTime =
            time.value().IsNull() ? mor::Result<uint32_t>(0u) : time.value().AsUnsigned();
        AddLogItem(unit.value().TextRef(), unsignedTime.ok() ? unsignedTime.value() : 0,
                   text.value().TextRef());
        if (!log.MoveNext().ok()) {
            return false;
        }
    }
    return true;
}

void frmAlarmLog::LV1_ColumnClick(int column) {
    vb::VbListView* list = ListView("LV1");
    // The direction flips from whatever the list used last and does not start afresh for a new
    // column: after an ascending sort by one column, a click on another sorts that one descending.
    list->SetSortKey(column);
    list->SetSortOrder(list->SortOrder() == vb::VbSortOrder::Ascending
                           ? vb::VbSortOrder::Descending
                           : vb::VbSortOrder::Ascending);
    list->SetSorted(true);
}

void frmAlarmLog::LV1_RightButtonDown() {
    vb::VbListView* list = ListView("LV1");
    if (list == nullptr || list->ItemCount() == 0) {
        return;
    }
    if (vb::MsgBox(GetResText(TextId::ConfirmClearSystemLog), vb::vbYesNo,
                   GetResText(TextId::Message)) != vb::vbYes) {
        return;
    }
    list->ClearItems();
    dao::Database db = ActiveDatabase();
    // The lambda gives DAO_TRY a function to return from, so a failure at the start, the delete or
    // the commit ends up in the one check below.
    auto cleared = [&]() -> mor::Result<void> {
        auto transaction = db.BeginTrans();
        DAO_TRY(transaction);
        DAO_TRY(db.Execute("DELETE FROM AlarmLog"));
        return transaction.value().CommitTrans();
    }();
    if (!cleared.ok()) {
        vb::MsgBox("The system log could not be cleared: " + cleared.error().message,
                   vb::vbExclamation, GetResText(TextId::Message));
        // The list was emptied before the delete was tried, so it is filled again with what the
        // table still holds.
        RefillSystemLog();
    }
}

std::string frmAlarmLog::SystemLogText() const {
    std::string text = "System Log - Printed at " + NowGeneralDateText() + "\r\n\r\n";
    if (vb::VbListView* list = ListView("LV1")) {
        for (int i = 0; i < list->ItemCount(); ++i) {
            text += list->ItemText(i, 0) + "\t" + list->ItemText(i, 1) + "\t" +
                    list->ItemText(i, 2) + "\r\n";
        }
    }
    return text;
}

void frmAlarmLog::CopySystemLog() {
    // The text is built before the clipboard is opened, and the clipboard is closed before any
    // message is shown, so other programs are not locked out while the operator reads it.
    const std::string text = SystemLogText();
    if (!OpenClipboard(this)) {
        vb::MsgBox("The system log could not be copied: the clipboard is in use.",
                   vb::vbExclamation, GetResText(TextId::Message));
        return;
    }
    const bool copied = EmptyClipboard() && SetClipboardText(text);
    CloseClipboard();
    if (!copied) {
        vb::MsgBox("The system log could not be copied to the clipboard.", vb::vbExclamation,
                   GetResText(TextId::Message));
    }
}

} // namespace mor::readerctl
