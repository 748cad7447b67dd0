#pragma once
// A new database file made whole beside its final name and renamed over it: a failure leaves
// an old file of that name as it was and no half-made one.

#include "platform/base/Result.h"
#include "platform/dao/Dao.h"

#include <functional>
#include <string>

namespace mor::readerctl {

// `fill` gives the new database its properties and tables (and closes it). `readOnlyFinal`
// says whether a read-only old file is replaced or refused.
mor::Result<void> BuildNewDatabase(const std::string& dbName,
                                   const std::function<mor::Result<void>(dao::Database&)>& fill,
                                   dao::ReadOnlyFinal readOnlyFinal = dao::ReadOnlyFinal::None);

// What both recording databases (".rdb" and ".rqb") begin with: the three properties
// ("Version Number" "1.1", "Video Format" 0, "Time of Creation" now) and the camera-title
// table with its index CTIndex.
mor::Result<void> AppendRecordingProperties(dao::Database& db);
dao::TableDef CameraTitlesTable();

} // namespace mor::readerctl
