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
        auto db = dao::CreateDatabase(built);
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

} // namespace mor::readerctl
