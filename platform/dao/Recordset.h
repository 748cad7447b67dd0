#pragma once
// A recordset: the keys of its rows fixed when it opens (its own additions appended), a cursor
// over them, and the values of the row under the cursor fetched where it lands, long binaries
// only as asked. Bookmarks are keys, so they stay valid for the life of the file.

#include "Value.h"

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace dao {

namespace detail {
class Connection;
struct SelectQuery;
} // namespace detail

class Recordset {
public:
    Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    ~Recordset();

    RecordsetType GetType() const;
    EditMode GetEditMode() const;
    bool IsBOF() const;
    bool IsEOF() const;
    bool NoMatch() const;
    bool Bookmarkable() const;
    int32_t RecordCount() const;
    // -1: no current record.
    int32_t AbsolutePosition() const;
    Result<void> SetAbsolutePosition(int32_t position);
    Result<float> PercentPosition() const;
    Result<void> SetPercentPosition(float percent);
    Result<Bookmark> GetBookmark() const;
    Result<void> SetBookmark(Bookmark bookmark);
    std::optional<Bookmark> LastModified() const;

    Result<void> MoveFirst();
    Result<void> MoveLast();
    Result<void> MoveNext();
    Result<void> MovePrevious();
    Result<void> FindFirst(std::string_view criteria, Params params = {});
    Result<void> FindLast(std::string_view criteria, Params params = {});
    Result<void> FindNext(std::string_view criteria, Params params = {});
    Result<void> FindPrevious(std::string_view criteria, Params params = {});
    // Table recordsets only: orders the keyset by the index and lets Seek use it.
    Result<void> SetIndex(std::string_view index);
    // "=" only: the first row, in index order, whose index fields equal `key`.
    Result<void> Seek(std::string_view comparison, Params key);

    Result<Value> GetField(std::string_view name) const;
    Result<void> SetField(std::string_view name, Value value);
    // Up to `length` bytes from `offset`: Null or Binary.
    Result<Value> GetChunk(std::string_view name, int64_t offset, int32_t length) const;
    // The whole value up to the layer's cap; a longer one is a damaged row (3049).
    Result<Value> ReadWhole(std::string_view name) const;
    Result<void> AppendChunk(std::string_view name, std::span<const uint8_t> bytes);
    Result<int64_t> FieldSize(std::string_view name) const;
    std::vector<FieldDef> Fields() const;

    Result<void> AddNew();
    Result<void> Edit();
    Result<void> Update();
    void CancelUpdate();
    Result<void> Delete();
    // The same keyset and bookmarks, without a current record.
    Result<Recordset> Clone() const;
    void Close();

    // The inside, shared by the layer's files.
    struct State;

private:
    friend class Database;
    static Result<Recordset> Open(std::shared_ptr<detail::Connection> connection,
                                  const detail::SelectQuery& query, RecordsetType type);
    Result<void> Find(std::string_view criteria, Params params, bool forward, bool fromEnd);
    std::unique_ptr<State> m;
};

} // namespace dao
