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

// Which class opens a recording: a recorder's ".rdb" has no "ID" in its stream, a mobile unit's
// ".rqb" has "ID", "VehicleID", "ImageQuality" and "AudioData".
enum class RecordingKind : uint8_t { Recorder, MobileUnit };

// Opens a recording database (".rdb" or ".rqb") as both classes do: for play (read-only, held
// exclusively) or for recording (committed through its write-ahead log); reads its "Video Format"
// byte and opens the stream's recordset `dbTableName`. The file's kind, its property, its stream
// and its titles' index CTIndex are checked on a read-only connection before one that may write
// is opened: a file refused is left as it was. On failure `db` may be left open.
mor::Result<void> OpenRecordingStream(const std::string& dbName, const std::string& dbTableName,
                                      bool readOnly, dao::Database& db, uint8_t& videoFormat,
                                      std::optional<dao::Recordset>& stream,
                                      RecordingKind kind = RecordingKind::Recorder);
// The camera-title table, ordered by its index for Seek.
mor::Result<void> OpenCameraTitles(dao::Database& db, std::optional<dao::Recordset>& titles);

} // namespace mor::readerctl
