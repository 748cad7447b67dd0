// Adding, editing and deleting rows through a recordset.
#include "Recordset.h"

#include "DaoErrors.h"
#include "RecordsetState.h"

#include <sqlite3.h>

namespace dao {

using detail::Quote;
using detail::Statement;

namespace {

// Gate for starting an edit or deleting: it returns an error for a connection opened read-only or
// for a ForwardOnly recordset. The read-only test comes first, so its message wins when both
// apply.
mor::Result<void> Writable(const Recordset::State& m) {
    if (m.connection->readOnly) {
        return Fail(kErrReadOnly, "'" + m.connection->PathText() + "' is read-only.");
    }
    if (m.type == RecordsetType::ForwardOnly) {
        return detail::WrongKindError();
    }
    return mor::Ok();
}

} // namespace

// Starts a new row with an empty set of changes. No SQL runs and the cursor does not move; the row
// exists only once Update has inserted it.
Result<void> Recordset::AddNew() {
    DAO_TRY(State::Usable(m));
    DAO_TRY(Writable(*m));
    m->changes.clear();
    m->editMode = EditMode::Add;
    return mor::Ok();
}

// InProgress is set last, after Fetch has succeeded, so a row that cannot be read never becomes
// the target of an Update.
Result<void> Recordset::Edit() {
    DAO_TRY(State::Usable(m));
    DAO_TRY(Writable(*m));
    m->DropEdit();
    m->cached = false;
    DAO_TRY(m->Fetch());
    m->editMode = EditMode::InProgress;
    return mor::Ok();
}

// Puts the converted value into the pending changes; the database sees nothing until Update. All
// checks run before the store, so a refused value leaves an earlier one for the same field in
// place. A second successful call for a field replaces the first.
Result<void> Recordset::SetField(std::string_view name, Value value) {
    auto column = m ? m->EditedColumn(name) : detail::ClosedError();
    if (!column.ok()) {
        return column.error();
    }
    const FieldDef& field = m->table.fields[column.value()];
    if ((field.attributes & dbAutoIncrField) != 0) {
        return Fail(kErrAutoField, "Field '" + field.name + "' is numbered automatically.");
    }
    // Only a Date given to a Date field is range-checked here; other combinations are left to
    // ConvertTo.
    if (field.type == Type::Date && value.type() == Type::Date) {
        auto date = value.AsDate();
        if (!date.ok() || !ValidDate(date.value())) {
            return Fail(kErrCannotConvert, "Cannot convert the value to a date.");
        }
    }
    auto converted = ConvertTo(value, field.type, field.unsigned32);
    if (!converted.ok()) {
        return converted.error();
    }
    m->changes[column.value()] = std::move(converted).value();
    return mor::Ok();
}

Result<void> Recordset::AppendChunk(std::string_view name, std::span<const uint8_t> bytes) {
    auto column = m ? m->EditedColumn(name) : detail::ClosedError();
    if (!column.ok()) {
        return column.error();
    }
    if (m->table.fields[column.value()].type != Type::LongBinary) {
        return Fail(kErrTypeMismatch, "Value of the wrong type.");
    }
    // The first append of an edit replaces the value; later ones add to it.
    auto found = m->changes.find(column.value());
    // An entry that holds something other than binary is overwritten too, because BytesRef is only
    // used on a binary value. Chunks of 4 and then 3 bytes leave one value of 7 bytes.
    if (found == m->changes.end() || found->second.type() != Type::LongBinary) {
        m->changes[column.value()] = Value::Binary(Bytes(bytes.begin(), bytes.end()));
    } else {
        Bytes& stored = found->second.BytesRef();
        stored.insert(stored.end(), bytes.begin(), bytes.end());
    }
    return mor::Ok();
}

// Checks the pending changes, builds one INSERT or UPDATE, runs it and then brings the key list
// and cursor into line. A failed check returns without dropping the edit, so the caller can
// correct the field and call Update again.
Result<void> Recordset::Update() {
    DAO_TRY(State::Usable(m));
    if (m->editMode == EditMode::None) {
        return Fail(kErrNotEditing, "Not adding or editing a record.");
    }
    detail::Connection& c = *m->connection;
    for (const auto& [column, value] : m->changes) {
        const FieldDef& field = m->table.fields[column];
        // A size of 0 means no limit. With a size of 50, a text of size 50 passes and one of 51 is
        // refused.
        if (field.type == Type::Text && field.size > 0 && value.type() == Type::Text &&
            value.TextRef().size() > size_t(field.size)) {
            return Fail(kErrTextTooLong, "Text too long for field '" + field.name + "' (at most " +
                                             std::to_string(field.size) + " characters).");
        }
    }
    // A required field must hold a value: given when a row is added, never set to Null.
    for (size_t column = 0; column < m->table.fields.size(); ++column) {
        const FieldDef& field = m->table.fields[column];
        // SetField refuses automatically numbered fields, so a value for them can never be pending
        // and they must be exempt here.
        if (!field.required || (field.attributes & dbAutoIncrField) != 0) {
            continue;
        }
        const auto change = m->changes.find(column);
        const bool missing =
            change == m->changes.end() ? m->editMode == EditMode::Add : change->second.IsNull();
        if (missing) {
            return Fail(kErrRequired,
                        "Field '" + field.name + "' cannot be Null: a value is required.");
        }
    }
    std::string sql;
    // These point into m->changes, which must not be altered until the statement has been stepped.
    std::vector<const Value*> binds;
    if (m->editMode == EditMode::Add) {
        // SQL has no INSERT with an empty column list, so a row without any values needs its own
        // form.
        if (m->changes.empty()) {
            sql = "INSERT INTO " + Quote(m->table.name) + " DEFAULT VALUES";
        } else {
            std::string names, marks;
            // Names, marks and binds grow in the same pass, which keeps the nth mark matched to
            // the nth value. Fields A and B give "A, B" and "?, ?" before quoting.
            for (const auto& [column, value] : m->changes) {
                names += (names.empty() ? "" : ", ") + Quote(m->table.fields[column].name);
                marks += marks.empty() ? "?" : ", ?";
                binds.push_back(&value);
            }
            sql = "INSERT INTO " + Quote(m->table.name) + "(" + names + ") VALUES(" + marks + ")";
        }
    } else {
        // An edit that changed nothing succeeds without a write, and lastModified keeps its old
        // value.
        if (m->changes.empty()) {
            m->DropEdit();
            return mor::Ok();
        }
        std::string sets;
        for (const auto& [column, value] : m->changes) {
            sets += (sets.empty() ? "" : ", ") + Quote(m->table.fields[column].name) + " = ?";
            binds.push_back(&value);
        }
        // The key's placeholder comes after those of the fields: with two changed fields it is
        // parameter 3, which is why it is bound at binds.size() + 1.
        sql = "UPDATE " + Quote(m->table.name) + " SET " + sets + " WHERE " + Quote(m->table.key) +
              " = ?";
    }
    DAO_TRY(c.BeforeWrite());
    auto prepared = c.Prepare(sql);
    if (!prepared.ok()) {
        return prepared.error();
    }
    int rc;
    {
        Statement scope(prepared.value());
        for (size_t i = 0; i < binds.size(); ++i) {
            detail::Bind(scope.get(), int(i + 1), *binds[i]);
        }
        if (m->editMode == EditMode::InProgress) {
            sqlite3_bind_int64(scope.get(), int(binds.size() + 1), m->CurrentKey());
        }
        rc = sqlite3_step(scope.get());
    }
    if (rc != SQLITE_DONE) {
        return c.Error(rc, m->editMode == EditMode::Add ? "adding a row" : "changing a row");
    }
    if (m->editMode == EditMode::Add) {
        const int64_t key = sqlite3_last_insert_rowid(c.db);
        // Keeps the largest key inserted into this table during the transaction: after 7, a key of
        // 5 leaves 7.
        if (c.inTransaction) {
            int64_t& highest = c.handedOut[m->table.name];
            highest = std::max(highest, key);
        }
        // A key below the last one breaks the rising order: 4 added after 9 clears the flag.
        if (!m->keys.empty() && key < m->keys.back()) {
            m->keysAscending = false;
        }
        // A cursor at EOF stays after the new last row; any other stays where it was.
        const bool atEnd = m->position >= int64_t(m->keys.size());
        m->keys.push_back(key);
        m->positionsValid = false;
        m->lastModified = Bookmark{key};
        if (!m->indexFields.empty()) {
            // A table recordset in index order takes the new row at its place in the order;
            // the cursor stays on its row.
            const std::optional<int64_t> current =
                m->HasCurrent() ? std::optional(m->CurrentKey()) : std::nullopt;
            // This can move rows, so the current key was saved above and its position is looked up
            // again afterwards.
            DAO_TRY(m->OrderByIndex());
            if (current) {
                m->position = int64_t(*m->PositionOf(*current));
            }
        }
        // atEnd was worked out before the key was added. With 3 keys and the cursor at 3, the new
        // row takes position 3, so the cursor must move to 4 to stay past the end.
        if (atEnd) {
            m->position = int64_t(m->keys.size());
        }
    } else {
        // SQLite counts a matched row even when its new values equal the old ones, so 0 means that
        // no row has this key any more.
        if (sqlite3_changes(c.db) == 0) {
            m->DropEdit();
            return detail::DeletedError();
        }
        m->lastModified = Bookmark{m->CurrentKey()};
    }
    m->DropEdit();
    m->cached = false;
    return mor::Ok();
}

void Recordset::CancelUpdate() {
    if (m) {
        m->DropEdit();
    }
}

// Deletes the current row at once, with no Update to follow. A pending edit is dropped, but only
// after the recordset is known to have a current row.
Result<void> Recordset::Delete() {
    DAO_TRY(State::Usable(m));
    DAO_TRY(Writable(*m));
    if (!m->HasCurrent()) {
        return m->onDeleted ? detail::DeletedError() : detail::NoCurrentError();
    }
    m->DropEdit();
    detail::Connection& c = *m->connection;
    DAO_TRY(c.BeforeWrite());
    auto prepared = c.Prepare("DELETE FROM " + Quote(m->table.name) + " WHERE " +
                              Quote(m->table.key) + " = ?1");
    if (!prepared.ok()) {
        return prepared.error();
    }
    int rc;
    {
        Statement scope(prepared.value());
        sqlite3_bind_int64(scope.get(), 1, m->CurrentKey());
        rc = sqlite3_step(scope.get());
    }
    if (rc != SQLITE_DONE) {
        return c.Error(rc, "deleting a row");
    }
    if (sqlite3_changes(c.db) == 0) {
        return detail::DeletedError();
    }
    // The position itself is left alone. With keys 3, 5, 8 and position 1, removing 5 puts 8 at
    // position 1, so onDeleted has to record that the cursor stands on a deleted row.
    m->keys.erase(m->keys.begin() + m->position);
    m->positionsValid = false;
    m->onDeleted = true;
    m->cached = false;
    return mor::Ok();
}

} // namespace dao
