#pragma once
// What the searches of both recording databases share: the search copy (the stream without its
// images, each row under an ID that choosing the hit plays), reading its rows back, and the
// event, alarm and text filter of a hit.

#include "platform/base/Result.h"
#include "platform/dao/Dao.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mor::readerctl {

// The copy's one table: the stream's columns but the picture, and "ID".
dao::TableDef SearchCopyTable();

// Copies the rows of `from`, from where it stands to its end, into the copy's table in one
// transaction; each row under the ID `idOf` gives, its "Serial Text" only where it holds text.
// `keepGoing` runs after each row (the message pump); false ends the copy, without a word. 0, or
// 1 after `message` was given "createtempRS" + the description.
int32_t CopyForSearch(dao::Recordset& from, dao::Database& copy,
                      const std::function<mor::Result<int32_t>(const dao::Recordset&)>& idOf,
                      const std::function<bool()>& keepGoing,
                      const std::function<void(const std::string&)>& message);

// One row of a search copy as read back.
struct SearchCopyRow {
    int64_t time = 0;
    int64_t flags = 0;
    int32_t camera = 0;
    int32_t id = 0;
    dao::Value text;
};
// None when a column of the row cannot be read: the walk passes it over.
std::optional<SearchCopyRow> ReadSearchCopyRow(const dao::Recordset& rows);

// A hit by the search text ("*": any text), else by the alarm and event masks, else every row.
struct SearchHitFilter {
    std::string text;
    bool alarms = false;
    bool events = false;
    // `kind`: 1 alarm, 2 motion, 3 event.
    bool Hit(const std::string& rowText, int64_t kind) const;
};

} // namespace mor::readerctl
