/*
 * Copies a recording's stream, without its pictures, into a table that a search can walk, reads
 * the copied rows back and decides which of them are hits. The copy is made in one transaction and
 * either commits whole or counts as failed. Row reading and hit testing keep no state, so a caller
 * can use them row by row in any order.
 */
#include "readerctl/database/SearchCopy.h"

namespace mor::readerctl {

dao::TableDef SearchCopyTable() {
    using dao::FieldDef;
    using dao::Type;
    // "ID" is a plain number and not a counter, because the caller's idOf chooses it for each row.
    return {"RecordStream",
            {FieldDef{"Time", Type::Long, 0, 0, false, false, true}, FieldDef{"Flags", Type::Byte},
             FieldDef{"Camera Number", Type::Long}, FieldDef{"Camera Titles Index", Type::Long},
             FieldDef{"Serial Text", Type::LongBinary}, FieldDef{"ID", Type::Long}},
            {}};
}

int32_t CopyForSearch(dao::Recordset& from, dao::Database& copy,
                      const std::function<mor::Result<int32_t>(const dao::Recordset&)>& idOf,
                      const std::function<bool()>& keepGoing,
                      const std::function<void(const std::string&)>& message) {
    // The work runs in a lambda so that any failing step returns at once, before the commit, and
    // the one place below decides what is said.
    auto copied = [&]() -> mor::Result<void> {
        auto target = copy.OpenRecordset("RecordStream");
        DAO_TRY(target);
        auto transaction = copy.BeginTrans();
        DAO_TRY(transaction);
        dao::Recordset& to = target.value();
        while (!from.IsEOF()) {
            DAO_TRY(to.AddNew());
            for (const char* field : {"Time", "Flags", "Camera Number", "Camera Titles Index"}) {
                auto value = from.GetField(field);
                DAO_TRY(value);
                DAO_TRY(to.SetField(field, value.value()));
            }
            auto id = idOf(from);
            DAO_TRY(id);
            DAO_TRY(to.SetField("ID", dao::Value::Long(id.value())));
            // Null, empty and the single byte 0 are no text.
            auto text = from.ReadWhole("Serial Text");
            DAO_TRY(text);
            if (!text.value().IsNull() && !text.value().BytesRef().empty() &&
                !(text.value().BytesRef().size() == 1 && text.value().BytesRef()[0] == 0)) {
                DAO_TRY(to.AppendChunk("Serial Text", text.value().BytesRef()));
            }
            DAO_TRY(to.Update());
            DAO_TRY(from.MoveNext());
            // Asked after the last row too, so a false there still gives up the whole copy. The
            // stop borrows the number of a closed database, which keeps it silent below.
            if (!keepGoing()) {
                return mor::MakeError(dao::kErrClosed, "The database or recordset is closed.");
            }
        }
        return transaction.value().CommitTrans();
    }();
    if (!copied.ok()) {
        if (copied.error().number != dao::kErrClosed) {
            message("createtempRS" + copied.error().message);
        }
        return 1;
    }
    return 0;
}

std::optional<SearchCopyRow> ReadSearchCopyRow(const dao::Recordset& rows) {
    auto time = rows.GetField("Time");
    auto flags = rows.GetField("Flags");
    auto camera = rows.GetField("Camera Number");
    auto id = rows.GetField("ID");
    auto text = rows.ReadWhole("Serial Text");
    if (!time.ok() || !flags.ok() || !camera.ok() || !id.ok() || !text.ok()) {
        return std::nullopt;
    }
    return SearchCopyRow{time.value().Integer(), flags.value().Integer(),
                         int32_t(camera.value().Integer()), int32_t(id.value().Integer()),
                         std::move(text).value()};
}

// The search text outranks the masks: once it is set, kind is not looked at. The match is a
// case-sensitive substring.
bool SearchHitFilter::Hit(const std::string& rowText, int64_t kind) const {
    if (!text.empty()) {
        return text == "*" ? !rowText.empty() : rowText.find(text) != std::string::npos;
    }
    if (alarms || events) {
        // With only alarms on, kind 1 hits and kind 3 does not; kind 2 hits only when both masks
        // are off.
        return (kind == 1 && alarms) || (kind == 3 && events);
    }
    return true;
}

} // namespace mor::readerctl
