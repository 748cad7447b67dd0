/*
 * Creates recording databases and opens them for play or recording. BuildNewDatabase fills a file
 * under a temporary name and then puts it in the place of the final one, with
 * AppendRecordingProperties and CameraTitlesTable supplying the common contents.
 * OpenRecordingStream accepts a file only when CheckRecording finds those contents and the right
 * kind of stream, so the names written and the names checked must stay the same.
 */
#include "readerctl/database/NewDatabaseFile.h"

#include <random>

namespace mor::readerctl {

namespace {

// The suffix is added to the full name, so the new file lies in the same directory as the final
// one: "a.rdb" becomes something like "a.rdb.new-k3x0qz".
std::string BesideName(const std::string& dbName) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = dbName + ".new-";
    for (int i = 0; i < 6; ++i) {
        // sizeof counts the closing zero byte, hence the minus one: 37 less 1 leaves the 36 usable
        // characters.
        name += kLetters[random() % (sizeof kLetters - 1)];
    }
    return name;
}

} // namespace

mor::Result<void> BuildNewDatabase(const std::string& dbName,
                                   const std::function<mor::Result<void>(dao::Database&)>& fill,
                                   dao::ReadOnlyFinal readOnlyFinal) {
    const std::string built = BesideName(dbName);
    // DAO_TRY leaves only this lambda, so every failure inside it still reaches the clean-up
    // below.
    auto result = [&]() -> mor::Result<void> {
        auto db = dao::CreateDatabase(built, dao::dbLangGeneral, dao::NewFile::BuiltBeside);
        DAO_TRY(db);
        // The fill function has to close the database itself, because the replacement runs while
        // this handle is still in scope.
        DAO_TRY(fill(db.value()));
        return dao::ReplaceDatabaseFile(built, dbName, readOnlyFinal);
    }();
    // This also runs when the create or the rename failed. The result of the delete is ignored so
    // that the first error is the one returned.
    if (!result.ok()) {
        (void)dao::DeleteDatabaseFile(built);
    }
    return result;
}

mor::Result<void> AppendRecordingProperties(dao::Database& db) {
    DAO_TRY(db.AppendProperty("Version Number", dao::Type::Text, dao::Value::Text("1.1")));
    DAO_TRY(db.AppendProperty("Video Format", dao::Type::Byte, dao::Value::Byte(0)));
    return db.AppendProperty("Time of Creation", dao::Type::Date, dao::Value::Date(dao::Now()));
}

dao::TableDef CameraTitlesTable() {
    // CheckRecording and OpenCameraTitles look for this table and index by the same literal names;
    // a change here must be made there too.
    return {"Camera Titles",
            {dao::FieldDef{"Index", dao::Type::Long, 0, dao::dbAutoIncrField},
             dao::FieldDef{"Camera Title Data", dao::Type::LongBinary}},
            {dao::IndexDef{"CTIndex", {"Index"}}}};
}

namespace {

bool HasField(const dao::TableDef& table, std::string_view name) {
    for (const dao::FieldDef& field : table.fields) {
        if (field.name == name) {
            return true;
        }
    }
    return false;
}

// The file's kind by its tables (its first bytes were read by the open): the stream of the
// right class and the camera titles with their index. The video format when it is one.
mor::Result<uint8_t> CheckRecording(const dao::Database& db, const std::string& dbName,
                                    const std::string& dbTableName, RecordingKind kind) {
    // A file without this property, or with one that is not a byte, fails here before its tables
    // are looked at.
    auto format = db.Property("Video Format");
    DAO_TRY(format);
    auto byte = format.value().AsByte();
    DAO_TRY(byte);
    auto tables = db.TableDefs();
    DAO_TRY(tables);
    // Points into the list held by tables, which must live until the last HasField call.
    const dao::TableDef* streamTable = nullptr;
    bool titlesIndexed = false;
    for (const dao::TableDef& table : tables.value()) {
        if (table.name == dbTableName) {
            streamTable = &table;
        }
        if (table.name == "Camera Titles") {
            for (const dao::IndexDef& index : table.indexes) {
                titlesIndexed = titlesIndexed || index.name == "CTIndex";
            }
        }
    }
    const std::string name = "'" + dbName + "'";
    if (streamTable == nullptr || !titlesIndexed) {
        return mor::MakeError(dao::kErrNotOurs, name + " is not a recording.");
    }
    // The "ID" field alone tells the kinds apart here. The mobile check below is stricter: one of
    // the four fields missing is enough to refuse.
    if (kind == RecordingKind::Recorder && HasField(*streamTable, "ID")) {
        return mor::MakeError(dao::kErrNotOurs,
                              name + " is a mobile unit's recording, not a recorder's.");
    }
    if (kind == RecordingKind::MobileUnit) {
        for (const char* field : {"ID", "VehicleID", "ImageQuality", "AudioData"}) {
            if (!HasField(*streamTable, field)) {
                return mor::MakeError(dao::kErrNotOurs,
                                      name + " is not a mobile unit's recording.");
            }
        }
    }
    return byte.value();
}

} // namespace

mor::Result<void> OpenRecordingStream(const std::string& dbName, const std::string& dbTableName,
                                      bool readOnly, dao::Database& db, uint8_t& videoFormat,
                                      std::optional<dao::Recordset>& stream, RecordingKind kind) {
    if (!readOnly) {
        // Every check reads first, on a connection that cannot write.
        auto probe = dao::OpenDatabase(dbName, {.readOnly = true});
        DAO_TRY(probe);
        // The result is kept until the probe is closed, so that no second connection is left when
        // the file is refused or opened again for writing.
        auto checked = CheckRecording(probe.value(), dbName, dbTableName, kind);
        (void)probe.value().Close();
        DAO_TRY(checked);
    }
    // A played file is held exclusively; a recording commits through its write-ahead log.
    auto opened = dao::OpenDatabase(
        dbName, {.exclusive = readOnly, .readOnly = readOnly, .recording = !readOnly});
    DAO_TRY(opened);
    db = opened.value();
    // For play this is the only check. For recording it repeats the probe's on the connection that
    // is kept, and videoFormat is set only once it passes.
    auto format = CheckRecording(db, dbName, dbTableName, kind);
    DAO_TRY(format);
    videoFormat = format.value();
    auto set = db.OpenRecordset(dbTableName, dao::RecordsetType::Dynaset);
    DAO_TRY(set);
    stream = std::move(set).value();
    return mor::Ok();
}

mor::Result<void> OpenCameraTitles(dao::Database& db, std::optional<dao::Recordset>& titles) {
    auto set = db.OpenRecordset("Camera Titles", dao::RecordsetType::Table);
    DAO_TRY(set);
    titles = std::move(set).value();
    // titles already holds the recordset if SetIndex fails, so callers must go by the result and
    // not by whether titles is filled.
    return titles->SetIndex("CTIndex");
}

} // namespace mor::readerctl
