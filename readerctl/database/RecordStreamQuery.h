#pragma once
// The query of a recording database search: the records of the chosen cameras within a time
// range, as a SELECT over RecordStream. Only numbers of our own go into the text.

#include "readerctl/core/SharedTables.h"

#include <string>

namespace mor::readerctl {

// A text search (non-empty search text) takes the cameras of the two alarm masks; any other
// search takes the cameras of every non-zero mask, alarm masks first, then event masks.
std::string BuildRecordStreamQuery(const SearchParameters& search);

} // namespace mor::readerctl
