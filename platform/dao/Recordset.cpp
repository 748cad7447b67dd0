/*
 * Walks a fixed list of row keys and reads the row under the cursor from SQLite when a value is
 * asked for. Open runs the query for keys alone; moves, finds and seeks change only the position
 * in that list, and Fetch later loads the row by its key. The state shared by these methods is the
 * key list, the position, the flags for a deleted or missing current row, the pending edit and a
 * one-row cache. A move must drop the edit and clear the flags along with setting the position, or
 * later reads would mix two rows.
 */
#include "Recordset.h"

#include "DaoErrors.h"
#include "RecordsetState.h"
#include "SqlDialect.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace dao {

using detail::Quote;
using detail::Statement;

namespace detail {

mor::Error ClosedError() {
    return Fail(kErrClosed, "The database or recordset is closed.");
}
mor::Error NoCurrentError() {
    return Fail(kErrNoCurrentRecord, "There is no current record.");
}
mor::Error DeletedError() {
    return Fail(kErrRecordDeleted, "The record was deleted.");
}
mor::Error WrongKindError() {
    return Fail(kErrWrongRecordsetKind, "Not possible on this kind of recordset.");
}

} // namespace detail

namespace {

using detail::DeletedError;
using detail::NoCurrentError;
using detail::WrongKindError;

// The keys `sql` selects, in its order.
mor::Result<std::vector<int64_t>> SelectKeys(detail::Connection& c, const std::string& sql,
                                             const std::vector<Value>& binds) {
    auto prepared = c.Prepare(sql);
    if (!prepared.ok()) {
        return prepared.error();
    }
    Statement scope(prepared.value());
    // SQLite numbers its parameters from 1, the vector from 0.
    for (size_t i = 0; i < binds.size(); ++i) {
        detail::Bind(scope.get(), int(i + 1), binds[i]);
    }
    std::vector<int64_t> keys;
    int rc;
    while ((rc = sqlite3_step(scope.get())) == SQLITE_ROW) {
        keys.push_back(sqlite3_column_int64(scope.get(), 0));
    }
    // A complete read ends in SQLITE_DONE. On another code the keys gathered so far are discarded,
    // so callers never work with a partial list.
    if (rc != SQLITE_DONE) {
        return c.Error(rc, "reading keys");
    }
    return keys;
}

} // namespace

// Ascending keys are searched directly: in {2, 5, 9}, key 5 gives position 1, while key 6 lands on
// 9, differs from it and gives nothing. Keys in another order go through a map.
std::optional<size_t> Recordset::State::PositionOf(int64_t key) const {
    if (keysAscending) {
        const auto found = std::lower_bound(keys.begin(), keys.end(), key);
        if (found != keys.end() && *found == key) {
            return size_t(found - keys.begin());
        }
        return std::nullopt;
    }
    // The map is built on the first lookup that needs it and reused after that. Code that changes
    // the order or number of keys must clear positionsValid, or lookups return old positions.
    if (!positionsValid) {
        positionOfKey.clear();
        for (size_t i = 0; i < keys.size(); ++i) {
            positionOfKey.emplace(keys[i], i);
        }
        positionsValid = true;
    }
    const auto found = positionOfKey.find(key);
    return found != positionOfKey.end() ? std::optional<size_t>(found->second) : std::nullopt;
}

mor::Result<void> Recordset::State::Usable() const {
    if (closed || !connection || connection->closed()) {
        return detail::ClosedError();
    }
    return mor::Ok();
}

// The result is an index into table.fields, not into columns. A field that the table has but the
// query did not select is reported as missing.
mor::Result<size_t> Recordset::State::Column(std::string_view name) const {
    for (const size_t column : columns) {
        if (detail::SameName(table.fields[column].name, name)) {
            return column;
        }
    }
    return Fail(kErrNoField, "No field '" + std::string(name) + "'.");
}

mor::Result<size_t> Recordset::State::EditedColumn(std::string_view name) const {
    DAO_TRY(Usable());
    auto column = Column(name);
    // An unknown name is reported as such even when no edit is open, because the column error
    // passes through below.
    if (column.ok() && editMode == EditMode::None) {
        return Fail(kErrNotEditing, "Not adding or editing a record.");
    }
    return column;
}

// Loads the current row into the cache, or returns at once if that key is already there. It is
// const because the cache members are mutable, so the getters can call it.
mor::Result<void> Recordset::State::Fetch() const {
    DAO_TRY(Usable());
    if (!HasCurrent()) {
        return onDeleted ? DeletedError() : NoCurrentError();
    }
    const int64_t key = CurrentKey();
    if (cached && cachedKey == key) {
        return mor::Ok();
    }
    // A long binary yields one result column, its length; another field yields two, the value and
    // its storage type. For fields Id, Photo (long binary) and Name, the result columns are 0 and
    // 1, then 2, then 3 and 4. The reading loop below must advance in the same steps.
    std::string sql = "SELECT ";
    for (size_t i = 0; i < table.fields.size(); ++i) {
        const FieldDef& field = table.fields[i];
        sql += i == 0 ? "" : ", ";
        sql += field.type == Type::LongBinary ? "length(" + Quote(field.name) + ")"
                                              : Quote(field.name);
        if (field.type != Type::LongBinary) {
            sql += ", typeof(" + Quote(field.name) + ")";
        }
    }
    sql += " FROM " + Quote(table.name) + " WHERE " + Quote(table.key) + " = ?1";
    auto prepared = connection->Prepare(sql);
    if (!prepared.ok()) {
        return prepared.error();
    }
    Statement scope(prepared.value());
    sqlite3_bind_int64(scope.get(), 1, key);
    const int rc = sqlite3_step(scope.get());
    // The key is still in the list but the table has no such row, so it was deleted after the keys
    // were read.
    if (rc == SQLITE_DONE) {
        return DeletedError();
    }
    if (rc != SQLITE_ROW) {
        return connection->Error(rc, "reading a row");
    }
    row.assign(table.fields.size(), Value());
    // A size of -1 stands for Null, which keeps it apart from an empty value of size 0.
    binarySize.assign(table.fields.size(), -1);
    fieldErrors.assign(table.fields.size(), std::nullopt);
    int column = 0;
    for (size_t i = 0; i < table.fields.size(); ++i) {
        const FieldDef& field = table.fields[i];
        sqlite3_stmt* s = scope.get();
        if (field.type == Type::LongBinary) {
            if (sqlite3_column_type(s, column) != SQLITE_NULL) {
                binarySize[i] = sqlite3_column_int64(s, column);
            }
            ++column;
            continue;
        }
        // An unreadable value is kept as that field's own error, so the row's other fields can
        // still be read.
        detail::ReadFieldColumn(s, column, field, row[i], fieldErrors[i]);
        column += 2;
    }
    // Set only after the whole row is filled, so a failed read does not pass for a cached one.
    cached = true;
    cachedKey = key;
    return mor::Ok();
}

// Defaulted here rather than in the header, where State is incomplete and unique_ptr could not
// destroy it.
Recordset::Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

// The key list is complete when this returns. Rows that other code adds to the table later do not
// join it.
Result<Recordset> Recordset::Open(std::shared_ptr<detail::Connection> connection,
                                  const detail::SelectQuery& query, RecordsetType type) {
    auto state = std::make_unique<State>();
    state->connection = connection;
    state->table = *query.table;
    state->columns = query.columns;
    state->type = type;
    std::string sql = "SELECT " + Quote(query.table->key) + " FROM " + Quote(query.table->name);
    if (!query.where.sql.empty()) {
        sql += " WHERE " + query.where.sql;
    }
    sql += " " + query.orderBy;
    // A negative top means no limit, while 0 gives LIMIT 0 and an empty recordset.
    if (query.top >= 0) {
        sql += " LIMIT " + std::to_string(query.top);
    }
    auto keys = SelectKeys(*connection, sql, query.where.binds);
    if (!keys.ok()) {
        return keys.error();
    }
    state->keys = std::move(keys).value();
    // Tested on the result rather than derived from the ORDER BY, so an order that happens to be
    // ascending also gets the binary search.
    state->keysAscending = std::is_sorted(state->keys.begin(), state->keys.end());
    state->position = state->keys.empty() ? -1 : 0;
    Recordset recordset;
    recordset.m = std::move(state);
    return recordset;
}

RecordsetType Recordset::GetType() const {
    return m ? m->type : RecordsetType::Default;
}

EditMode Recordset::GetEditMode() const {
    return m ? m->editMode : EditMode::None;
}

// An empty recordset is at BOF and EOF at once, as is one without state.
bool Recordset::IsBOF() const {
    return !m || m->keys.empty() || m->position < 0;
}

bool Recordset::IsEOF() const {
    return !m || m->keys.empty() || m->position >= int64_t(m->keys.size());
}

bool Recordset::NoMatch() const {
    return m && m->noMatch;
}

bool Recordset::Bookmarkable() const {
    return m && m->type != RecordsetType::ForwardOnly;
}

// Counts keys without looking at the table, so a row deleted elsewhere since the open is still
// counted.
int32_t Recordset::RecordCount() const {
    return m ? int32_t(m->keys.size()) : 0;
}

int32_t Recordset::AbsolutePosition() const {
    return m && m->HasCurrent() ? int32_t(m->position) : -1;
}

Result<void> Recordset::SetAbsolutePosition(int32_t position) {
    DAO_TRY(State::Usable(m));
    if (m->type == RecordsetType::ForwardOnly) {
        return WrongKindError();
    }
    // Positions count from 0. A bad one is refused before the pending edit is dropped.
    if (position < 0 || position >= int32_t(m->keys.size())) {
        return Fail(kErrBadArgument, "Bad argument: position " + std::to_string(position) + ".");
    }
    m->DropEdit();
    m->position = position;
    m->onDeleted = m->noCurrent = false;
    m->cached = false;
    return mor::Ok();
}

Result<float> Recordset::PercentPosition() const {
    DAO_TRY(State::Usable(m));
    if (!m->HasCurrent() || m->keys.empty()) {
        return 0.0f;
    }
    // The first row is 0 and the last stays below 100: with 4 rows, position 3 gives 75.
    return float(100.0 * double(m->position) / double(m->keys.size()));
}

Result<void> Recordset::SetPercentPosition(float percent) {
    DAO_TRY(State::Usable(m));
    // NaN makes both comparisons false, so it needs its own test.
    if (percent < 0 || percent > 100 || std::isnan(percent)) {
        return Fail(kErrBadArgument, "Bad argument: percent position.");
    }
    if (m->keys.empty()) {
        return NoCurrentError();
    }
    const int64_t count = int64_t(m->keys.size());
    // Nearest row, halves to even (the default rounding mode), never past the last.
    const auto nearest = int64_t(std::nearbyint(double(percent) * double(count) / 100.0));
    // With 5 rows, 50 percent is 2.5 and goes to position 2. With 4 rows, 100 percent computes 4
    // and is held to 3.
    return SetAbsolutePosition(int32_t(std::min(nearest, count - 1)));
}

Result<Bookmark> Recordset::GetBookmark() const {
    DAO_TRY(State::Usable(m));
    if (m->type == RecordsetType::ForwardOnly) {
        return WrongKindError();
    }
    if (!m->HasCurrent()) {
        return NoCurrentError();
    }
    return Bookmark{m->CurrentKey()};
}

Result<void> Recordset::SetBookmark(Bookmark bookmark) {
    DAO_TRY(State::Usable(m));
    if (m->type == RecordsetType::ForwardOnly) {
        return WrongKindError();
    }
    const auto position = m->PositionOf(bookmark.key);
    // An unknown key leaves the cursor and the pending edit as they were.
    if (!position) {
        return Fail(kErrForeignBookmark, "Bookmark of another recordset.");
    }
    m->DropEdit();
    m->position = int64_t(*position);
    m->onDeleted = m->noCurrent = false;
    return mor::Ok();
}

std::optional<Bookmark> Recordset::LastModified() const {
    return m ? m->lastModified : std::nullopt;
}

Result<void> Recordset::MoveFirst() {
    DAO_TRY(State::Usable(m));
    // A forward-only recordset may return to its first row only until the first MoveNext or
    // MoveLast.
    if (m->type == RecordsetType::ForwardOnly && m->movedForwardOnly) {
        return WrongKindError();
    }
    m->DropEdit();
    if (m->keys.empty()) {
        return NoCurrentError();
    }
    m->position = 0;
    m->onDeleted = m->noCurrent = false;
    return mor::Ok();
}

Result<void> Recordset::MoveLast() {
    DAO_TRY(State::Usable(m));
    m->DropEdit();
    if (m->keys.empty()) {
        return NoCurrentError();
    }
    m->movedForwardOnly = true;
    m->position = int64_t(m->keys.size()) - 1;
    m->onDeleted = m->noCurrent = false;
    return mor::Ok();
}

Result<void> Recordset::MoveNext() {
    DAO_TRY(State::Usable(m));
    m->DropEdit();
    m->movedForwardOnly = true;
    if (m->onDeleted) {
        // Already on the row after the deleted one, or at EOF after the last.
        m->onDeleted = false;
        m->noCurrent = false;
        return mor::Ok();
    }
    // Stepping off the last row is allowed and reaches EOF; a further step fails. With 3 rows,
    // position 2 moves to 3, and the next call returns the error.
    if (m->position >= int64_t(m->keys.size())) {
        return NoCurrentError();
    }
    ++m->position;
    m->noCurrent = false;
    return mor::Ok();
}

Result<void> Recordset::MovePrevious() {
    DAO_TRY(State::Usable(m));
    if (m->type == RecordsetType::ForwardOnly) {
        return WrongKindError();
    }
    m->DropEdit();
    if (m->position < 0) {
        return NoCurrentError();
    }
    m->onDeleted = false;
    m->noCurrent = false;
    // After a deletion, position already names the following row, so one step back lands on the
    // row before the deleted one.
    --m->position;
    return mor::Ok();
}

// SQLite evaluates the criteria over the whole table, and the walk below picks the nearest hit
// among this recordset's keys. Matching rows outside the list are thus ignored, and the list's own
// order decides which hit comes first. Bad criteria or a failed query return before the edit is
// dropped.
Result<void> Recordset::Find(std::string_view criteria, Params params, bool forward, bool fromEnd) {
    DAO_TRY(State::Usable(m));
    if (m->type == RecordsetType::ForwardOnly || m->type == RecordsetType::Table) {
        return WrongKindError();
    }
    auto condition = detail::ParseCriteria(criteria, m->table, params);
    if (!condition.ok()) {
        return condition.error();
    }
    auto matching = SelectKeys(*m->connection,
                               "SELECT " + Quote(m->table.key) + " FROM " + Quote(m->table.name) +
                                   " WHERE " + condition.value().sql,
                               condition.value().binds);
    if (!matching.ok()) {
        return matching.error();
    }
    const std::unordered_set<int64_t> hits(matching.value().begin(), matching.value().end());
    m->DropEdit();
    const auto count = int64_t(m->keys.size());
    int64_t start;
    // From position 4, a forward search starts at 5 and a backward one at 3. If the current row
    // was deleted, position 4 is already the next row, so a forward search starts there instead of
    // skipping it.
    if (fromEnd) {
        start = forward ? 0 : count - 1;
    } else if (m->onDeleted) {
        start = forward ? m->position : m->position - 1;
    } else {
        start = forward ? m->position + 1 : m->position - 1;
    }
    for (int64_t i = start; i >= 0 && i < count; i += forward ? 1 : -1) {
        if (hits.count(m->keys[size_t(i)]) != 0) {
            m->position = i;
            m->onDeleted = m->noCurrent = m->noMatch = false;
            return mor::Ok();
        }
    }
    // The position is kept on a miss, so a later move or find goes on from where this search
    // began, though no row is current until then.
    m->noMatch = true;
    m->noCurrent = true;
    return mor::Ok();
}

Result<void> Recordset::FindFirst(std::string_view criteria, Params params) {
    return Find(criteria, params, true, true);
}
Result<void> Recordset::FindLast(std::string_view criteria, Params params) {
    return Find(criteria, params, false, true);
}
Result<void> Recordset::FindNext(std::string_view criteria, Params params) {
    return Find(criteria, params, true, false);
}
Result<void> Recordset::FindPrevious(std::string_view criteria, Params params) {
    return Find(criteria, params, false, false);
}

// The key ends the ORDER BY, so rows with equal index values get a definite order.
mor::Result<void> Recordset::State::OrderByIndex() {
    std::string order;
    for (const size_t field : indexFields) {
        order += Quote(table.fields[field].name) + ", ";
    }
    auto ordered = SelectKeys(*connection,
                              "SELECT " + Quote(table.key) + " FROM " + Quote(table.name) +
                                  " ORDER BY " + order + Quote(table.key),
                              {});
    if (!ordered.ok()) {
        return ordered.error();
    }
    // The membership stays as it is; only the order changes.
    const std::unordered_set<int64_t> members(keys.begin(), keys.end());
    std::vector<int64_t> sorted;
    sorted.reserve(keys.size());
    for (const int64_t key : ordered.value()) {
        if (members.count(key) != 0) {
            sorted.push_back(key);
        }
    }
    keys = std::move(sorted);
    keysAscending = std::is_sorted(keys.begin(), keys.end());
    // The map still holds positions from the former order.
    positionsValid = false;
    return mor::Ok();
}

Result<void> Recordset::SetIndex(std::string_view index) {
    DAO_TRY(State::Usable(m));
    if (m->type != RecordsetType::Table) {
        return WrongKindError();
    }
    const IndexDef* definition = m->table.Index(index);
    if (definition == nullptr) {
        return Fail(kErrNoIndex, "No index '" + std::string(index) + "' on this table.");
    }
    // All names are resolved before the state changes, so an unknown field leaves the current
    // index in force.
    std::vector<size_t> fields;
    for (const std::string& name : definition->fields) {
        const auto field = m->table.FieldIndex(name);
        if (!field) {
            return Fail(kErrNoField, "No field '" + name + "'.");
        }
        fields.push_back(*field);
    }
    m->DropEdit();
    // OrderByIndex reads indexFields from the state, so the new fields go in first. The swap keeps
    // the old ones in the local vector, from which a failed query restores them.
    std::swap(m->indexFields, fields);
    if (auto ordered = m->OrderByIndex(); !ordered.ok()) {
        m->indexFields = std::move(fields);
        return ordered;
    }
    m->indexName = definition->name;
    m->position = m->keys.empty() ? -1 : 0;
    m->onDeleted = m->noCurrent = false;
    return mor::Ok();
}

// Fewer values than index fields are accepted and compare the leading fields: on an index over two
// fields, one value matches on the first alone. The scan then takes the first hit in the key list,
// which SetIndex put in index order.
Result<void> Recordset::Seek(std::string_view comparison, Params key) {
    DAO_TRY(State::Usable(m));
    if (m->type != RecordsetType::Table) {
        return WrongKindError();
    }
    if (m->indexFields.empty()) {
        return Fail(kErrNoCurrentIndex, "Seek needs a current index.");
    }
    if (comparison != "=") {
        return Fail(kErrBadArgument, "Bad argument: only \"=\" seeks.");
    }
    if (key.empty() || key.size() > m->indexFields.size()) {
        return Fail(kErrBadArgument, "Bad argument: seek values.");
    }
    std::string where;
    std::vector<Value> binds;
    for (size_t i = 0; i < key.size(); ++i) {
        const FieldDef& field = m->table.fields[m->indexFields[i]];
        // Each value is converted to its field's type before comparison. A failed conversion ends
        // the seek with cursor and edit untouched.
        auto converted = ConvertTo(key[i], field.type, field.unsigned32);
        if (!converted.ok()) {
            return converted.error();
        }
        where += (i == 0 ? "" : " AND ") + Quote(field.name) + " = ?";
        binds.push_back(std::move(converted).value());
    }
    auto hits = SelectKeys(*m->connection,
                           "SELECT " + Quote(m->table.key) + " FROM " + Quote(m->table.name) +
                               " WHERE " + where,
                           binds);
    if (!hits.ok()) {
        return hits.error();
    }
    const std::unordered_set<int64_t> found(hits.value().begin(), hits.value().end());
    m->DropEdit();
    for (size_t i = 0; i < m->keys.size(); ++i) {
        if (found.count(m->keys[i]) != 0) {
            m->position = int64_t(i);
            m->onDeleted = m->noCurrent = m->noMatch = false;
            return mor::Ok();
        }
    }
    m->noMatch = true;
    m->noCurrent = true;
    return mor::Ok();
}

// A value set in the pending edit comes first. When adding, an unset field reads as an empty Value
// without a fetch, since the new record has no stored row yet; when editing, it falls back to the
// stored row.
Result<Value> Recordset::GetField(std::string_view name) const {
    DAO_TRY(State::Usable(m));
    auto column = m->Column(name);
    if (!column.ok()) {
        return column.error();
    }
    const size_t field = column.value();
    // A field being edited reads as set.
    if (m->editMode != EditMode::None) {
        const auto changed = m->changes.find(field);
        if (changed != m->changes.end()) {
            return changed->second;
        }
        if (m->editMode == EditMode::Add) {
            return Value();
        }
    }
    DAO_TRY(m->Fetch());
    // The cache holds only the size of a long binary, so its bytes are read separately.
    if (m->table.fields[field].type == Type::LongBinary) {
        return ReadWhole(name);
    }
    if (m->fieldErrors[field]) {
        return *m->fieldErrors[field];
    }
    return m->row[field];
}

Result<Value> Recordset::GetChunk(std::string_view name, int64_t offset, int32_t length) const {
    DAO_TRY(State::Usable(m));
    auto column = m->Column(name);
    if (!column.ok()) {
        return column.error();
    }
    const FieldDef& field = m->table.fields[column.value()];
    if (field.type != Type::LongBinary) {
        return Fail(kErrTypeMismatch, "Value of the wrong type.");
    }
    if (offset < 0 || length < 0) {
        return Fail(kErrBadArgument, "Bad argument: chunk.");
    }
    DAO_TRY(m->Fetch());
    const int64_t size = m->binarySize[column.value()];
    if (size < 0) {
        return Value();
    }
    // Reading at or past the end gives an empty binary, which callers can tell from Null.
    if (offset >= size || length == 0) {
        return Value::Binary({});
    }
    // With size 10, offset 8 and length 5, this gives 2 bytes. Subtracting the offset from the
    // size avoids a sum that could overflow.
    const int64_t amount = std::min<int64_t>(length, size - offset);
    sqlite3_blob* blob = nullptr;
    detail::Connection& c = *m->connection;
    // The call takes a rowid, so the table's key must be its rowid. The 0 opens the value for
    // reading only.
    int rc = sqlite3_blob_open(c.db, "main", m->table.name.c_str(), field.name.c_str(),
                               m->CurrentKey(), 0, &blob);
    if (rc != SQLITE_OK) {
        // Closing a null handle is a harmless no-op in SQLite.
        sqlite3_blob_close(blob);
        // The cached row may no longer match the table, so the next read fetches it again and can
        // report a deleted row.
        m->cached = false;
        return c.Error(rc, "reading " + field.name);
    }
    Bytes bytes(static_cast<size_t>(amount));
    rc = sqlite3_blob_read(blob, bytes.data(), int(amount), int(offset));
    sqlite3_blob_close(blob);
    if (rc != SQLITE_OK) {
        return c.Error(rc, "reading " + field.name);
    }
    return Value::Binary(std::move(bytes));
}

Result<Value> Recordset::ReadWhole(std::string_view name) const {
    // Also validates the name and type and fetches the row, so the column lookup and the size read
    // below can rely on it.
    auto size = FieldSize(name);
    if (!size.ok()) {
        return size.error();
    }
    auto column = m->Column(name);
    // FieldSize reports Null as 0, so the stored size is consulted to tell Null from an empty
    // value.
    if (m->binarySize[column.value()] < 0) {
        return Value();
    }
    // Checked before memory for the value is allocated. The flag belongs to the connection, so
    // only its first oversized value is logged, while each one returns the error.
    if (size.value() > kReadWholeCap) {
        detail::Connection& c = *m->connection;
        if (!c.oversizeLogged) {
            c.oversizeLogged = true;
            Log("'" + c.PathText() + "': a value of " + std::to_string(size.value()) +
                " bytes in '" + std::string(name) + "' is over the cap; its row is damaged");
        }
        return Fail(kErrDamaged, "'" + c.PathText() + "' is damaged.");
    }
    // The narrowing relies on the cap fitting in 32 bits.
    return GetChunk(name, 0, int32_t(size.value()));
}

Result<int64_t> Recordset::FieldSize(std::string_view name) const {
    DAO_TRY(State::Usable(m));
    auto column = m->Column(name);
    if (!column.ok()) {
        return column.error();
    }
    if (m->table.fields[column.value()].type != Type::LongBinary) {
        return Fail(kErrTypeMismatch, "Value of the wrong type.");
    }
    DAO_TRY(m->Fetch());
    return std::max<int64_t>(m->binarySize[column.value()], 0);
}

std::vector<FieldDef> Recordset::Fields() const {
    std::vector<FieldDef> fields;
    if (m) {
        for (const size_t column : m->columns) {
            fields.push_back(m->table.fields[column]);
        }
    }
    return fields;
}

// The clone shares the connection but has its own copy of the keys, so the two cursors move
// independently. A pending edit, the cached row and the last-modified bookmark are not carried
// over.
Result<Recordset> Recordset::Clone() const {
    DAO_TRY(State::Usable(m));
    if (m->type == RecordsetType::ForwardOnly) {
        return WrongKindError();
    }
    auto state = std::make_unique<State>();
    state->connection = m->connection;
    state->table = m->table;
    state->columns = m->columns;
    state->type = m->type;
    state->keys = m->keys;
    state->keysAscending = m->keysAscending;
    state->indexFields = m->indexFields;
    state->indexName = m->indexName;
    // The clone starts before the first row, so MoveNext takes it to position 0.
    state->position = -1;
    state->noCurrent = true;
    Recordset clone;
    clone.m = std::move(state);
    return clone;
}

// Gives up this recordset's share of the connection, which other owners may keep alive. The keys
// stay, so RecordCount still answers, while calls that check Usable report a closed recordset.
void Recordset::Close() {
    if (m) {
        m->closed = true;
        m->connection.reset();
    }
}

} // namespace dao
