#include "readerctl/database/NewDatabaseFile.h"

#include <random>

namespace mor::readerctl {

namespace {

std::string BesideName(const std::string& dbName) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = dbName + ".new-";
    for (int i = 0; i < 6; ++i) {
        name += kLetters[random() % (sizeof kLetters - 1)];
    }
    return name;
}

} // namespace

mor::Result<void> BuildNewDatabase(const std::string& dbName,
                                   const std::function<mor::Result<void>(dao::Database&)>& fill,
                                   dao::ReadOnlyFinal readOnlyFinal) {
    const std::string built = BesideName(dbName);
    auto result = [&]() -> mor::Result<void> {
        auto db = dao::CreateDatabase(built, dao::dbLangGeneral, dao::NewFile::BuiltBeside);
        DAO_TRY(db);
        DAO_TRY(fill(db.value()));
        return dao::ReplaceDatabaseFile(built, dbName, readOnlyFinal);
    }();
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
    return {"Camera Titles",
            {dao::FieldDef{"Index", dao::Type::Long, 0, dao::dbAutoIncrField},
             dao::FieldDef{"Camera Title Data", dao::Type::LongBinary}},
            {dao::IndexDef{"CTIndex", {"Index"}}}};
}

mor::Result<void> OpenRecordingStream(const std::string& dbName, const std::string& dbTableName,
                                      bool readOnly, dao::Database& db, uint8_t& videoFormat,
                                      std::optional<dao::Recordset>& stream) {
    // A played file is held exclusively; a recording commits through its write-ahead log.
    auto opened = dao::OpenDatabase(
        dbName, {.exclusive = readOnly, .readOnly = readOnly, .recording = !readOnly});
    DAO_TRY(opened);
    db = opened.value();
    auto format = db.Property("Video Format");
    DAO_TRY(format);
    auto byte = format.value().AsByte();
    DAO_TRY(byte);
    videoFormat = byte.value();
    auto set = db.OpenRecordset(dbTableName, dao::RecordsetType::Dynaset);
    DAO_TRY(set);
    stream = std::move(set).value();
    return mor::Ok();
}

mor::Result<void> OpenCameraTitles(dao::Database& db, std::optional<dao::Recordset>& titles) {
    auto set = db.OpenRecordset("Camera Titles", dao::RecordsetType::Table);
    DAO_TRY(set);
    titles = std::move(set).value();
    return titles->SetIndex("CTIndex");
}

} // namespace mor::readerctl
