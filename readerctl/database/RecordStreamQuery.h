#pragma once
// The query of a recording search: the records of the chosen cameras between two times. The
// cameras and times travel as bound values, never as text of the query.

#include "platform/dao/Dao.h"
#include "readerctl/core/SharedTables.h"

#include <string>
#include <vector>

namespace mor::readerctl {

struct RecordStreamQuery {
    std::string text;
    std::vector<dao::Value> params;
};

// With a search text, the cameras of the first pair of masks (1-16, then 17-32); without one,
// every camera of each mask that is not 0 (a camera in two masks is named twice). For cameras
// 1 and 4 from 100 to 200: Select * from RecordStream where ( [Camera Number] = ? or
// [Camera Number] = ? ) and ( Time >= ? and time<=?) with 0, 3, 100, 200.
RecordStreamQuery BuildRecordStreamQuery(const SearchParameters& search);
// The same query as one text, its values written in where the marks stand, for the searches
// that take a query text (the database layer binds the numbers again when it reads it).
std::string RecordStreamQueryText(const SearchParameters& search);

} // namespace mor::readerctl
