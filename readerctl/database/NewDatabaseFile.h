#pragma once
// A new database file made whole beside its final name and renamed over it: a failure leaves
// an old file of that name as it was and no half-made one. Until the rename nobody reads it, so
// it is synced once, not at each of its commits.

#include "platform/base/Result.h"
#include "platform/dao/Dao.h"

#include <functional>
#include <optional>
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

// Opens a recording database (".rdb" or ".rqb") as both classes do: for play (read-only, held
// exclusively) or for recording (committed through its write-ahead log); reads its "Video Format"
// byte and opens the stream's recordset `dbTableName`. On failure `db` may be left open.
mor::Result<void> OpenRecordingStream(const std::string& dbName, const std::string& dbTableName,
                                      bool readOnly, dao::Database& db, uint8_t& videoFormat,
                                      std::optional<dao::Recordset>& stream);
// The camera-title table, ordered by its index for Seek.
mor::Result<void> OpenCameraTitles(dao::Database& db, std::optional<dao::Recordset>& titles);

} // namespace mor::readerctl
