#pragma once
// The inside of a Recordset, shared by its files by topic.

#include "Catalogue.h"
#include "Connection.h"
#include "Recordset.h"

#include <map>
#include <optional>
#include <unordered_map>

namespace dao {

namespace detail {
mor::Error ClosedError();
mor::Error NoCurrentError();
mor::Error DeletedError();
mor::Error WrongKindError();
} // namespace detail

struct Recordset::State {
    std::shared_ptr<detail::Connection> connection;
    detail::TableInfo table;
    std::vector<size_t> columns; // into table.fields, in SELECT order
    RecordsetType type = RecordsetType::Dynaset;
    bool closed = false;

    std::vector<int64_t> keys;
    bool keysAscending = true; // keys sorted: bookmarks found by binary search
    mutable std::unordered_map<int64_t, size_t> positionOfKey;
    mutable bool positionsValid = false;

    // The cursor: -1 before the first row (BOF), keys.size() after the last (EOF).
    int64_t position = -1;
    // The current row was deleted here: `position` names the row after it.
    bool onDeleted = false;
    // A failed Find or Seek left no current record.
    bool noCurrent = false;
    bool noMatch = false;
    bool movedForwardOnly = false;

    // The current row's values, fetched where the cursor lands; long binaries by size only.
    mutable int64_t cachedKey = 0;
    mutable bool cached = false;
    mutable std::vector<Value> row;          // by table field
    mutable std::vector<int64_t> binarySize; // -1 for Null
    mutable std::vector<std::optional<mor::Error>> fieldErrors;

    EditMode editMode = EditMode::None;
    std::map<size_t, Value> changes;
    std::optional<Bookmark> lastModified;
    std::vector<size_t> indexFields; // after SetIndex
    std::string indexName;

    bool HasCurrent() const {
        return !onDeleted && !noCurrent && position >= 0 && position < int64_t(keys.size());
    }
    int64_t CurrentKey() const { return keys[size_t(position)]; }
    std::optional<size_t> PositionOf(int64_t key) const;
    void Invalidate() {
        cached = false;
        positionsValid = false;
    }
    mor::Result<void> Usable() const;
    static mor::Result<void> Usable(const std::unique_ptr<State>& state) {
        return state ? state->Usable() : detail::ClosedError();
    }
    mor::Result<size_t> Column(std::string_view name) const;
    // A field of the recordset while a row is being added or edited.
    mor::Result<size_t> EditedColumn(std::string_view name) const;
    mor::Result<void> Fetch() const;
    // The members in the order of the index set (`indexFields`), then by key.
    mor::Result<void> OrderByIndex();
    // Every move leaves an edit silently and reads the row it lands on afresh.
    void DropEdit() {
        editMode = EditMode::None;
        changes.clear();
        cached = false;
    }
};

} // namespace dao
