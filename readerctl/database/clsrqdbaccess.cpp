// The mobile unit's database: making, opening and closing the file, and writing into it.
#include "clsrqdbaccess.h"

#include "platform/vb/VbPrompts.h"
#include "platform/vb/VbWait.h"
#include "platform/win/WinPath.h"
#include "readerctl/database/BusyFlag.h"
#include "readerctl/database/NewDatabaseFile.h"

namespace mor::readerctl {

namespace {

using dao::FieldDef;
using dao::Type;

// Creates, opens, fills and closes the database a mobile unit's images, camera titles, alarm data
// and actions are stored in. Making a file leaves it closed, so it has to be opened before
// anything can be written. Opening sets the stream and title recordsets that the image and title
// methods share, while the alarm and action methods open their table anew on each call. Storing a
// title block sets the index that the images added after it carry, so titles must go in before the
// images that belong to them.
FieldDef TextField(const char* name) {
    return FieldDef{name, Type::Text, 0, 0, true};
}

// The engine numbers ID, and AddToDatabase reads the number back as its result. The field names
// must stay the same as those AddToDatabase writes, since fields are found by name at run time.
dao::TableDef RecordStreamTable() {
    return {"RecordStream",
            {FieldDef{"ID", Type::Long, 0, dao::dbAutoIncrField},
             FieldDef{"Time", Type::Long, 0, 0, false, false, true}, FieldDef{"Flags", Type::Byte},
             FieldDef{"Camera Number", Type::Long}, FieldDef{"Camera Titles Index", Type::Long},
             FieldDef{"Serial Text", Type::LongBinary}, FieldDef{"Image Data", Type::LongBinary},
             FieldDef{"VehicleID", Type::Text}, FieldDef{"ImageQuality", Type::Byte},
             FieldDef{"AudioData", Type::LongBinary}},
            {}};
}

// Rows come from two places: StoreCallInfo fills only the badge and the unit's identity,
// AddAlarmSettings the alarm's own fields as well.
dao::TableDef AlarmInfoTable() {
    return {"RQAlarmInfo",
            {FieldDef{"TimeTriggered", Type::Long, 0, 0, false, false, true},
             TextField("TimeReceived"), TextField("TimeAck"), TextField("BadgeID"),
             TextField("IRNumber"), TextField("Comment"), FieldDef{"AlarmType", Type::Long},
             FieldDef{"FPGAVersion", Type::Long}, FieldDef{"IO_CodeVersion", Type::Long},
             FieldDef{"IO_MenuVersion", Type::Long}, TextField("PPCVersion"),
             TextField("DiskCapacity"), TextField("SerialNo"), TextField("MACAddr"),
             TextField("VehicleID"), FieldDef{"Audio", Type::Byte}, FieldDef{"PAL", Type::Byte}},
            {}};
}

dao::TableDef ActionsTable() {
    return {"RQActions", {FieldDef{"Action", Type::Text}, FieldDef{"TimeStamp", Type::Text}}, {}};
}

// The unit link and the container name the file in its Windows form ("c:\data\rq9.rqb"): the
// file lies on that drive, not in the current folder under that name. A native path stays.
mor::Result<std::string> NativeName(const std::string& dbName) {
    auto native = win::ToNativePath(dbName);
    DAO_TRY(native);
    return native.value().string();
}

// Closing belongs to the filling: if it fails, the build as a whole fails. The file is therefore
// not left open for recording.
mor::Result<void> FillNewMobileRecording(dao::Database& db) {
    DAO_TRY(AppendRecordingProperties(db));
    for (const dao::TableDef& table :
         {RecordStreamTable(), CameraTitlesTable(), AlarmInfoTable(), ActionsTable()}) {
        DAO_TRY(db.AppendTableDef(table));
    }
    return db.Close();
}

} // namespace

clsrqdbaccess::clsrqdbaccess() = default;
clsrqdbaccess::~clsrqdbaccess() = default;

// An empty name is refused without a message. A name that cannot be converted is still passed on
// as a failed result, so that CreateNew reports it like any other failure.
int32_t clsrqdbaccess::CreateNewDatabase(const std::string& dbName) {
    if (dbName.empty()) {
        return 1;
    }
    return CreateNew(NativeName(dbName), dbName);
}

// The path is native already, so the same text serves as file name and as the name in messages.
int32_t clsrqdbaccess::CreateNewDatabaseFile(const std::filesystem::path& file) {
    if (file.empty()) {
        return 1;
    }
    return CreateNew(file.string(), file.string());
}

// Both public forms end here: name is the file to make, asGiven the caller's own spelling, used
// only in the error message. Gives 0, or 1 when refused or failed.
int32_t clsrqdbaccess::CreateNew(const mor::Result<std::string>& name, const std::string& asGiven) {
    // The message pump below can run a handler that asks for a new file again, so a nested call is
    // turned away before it touches anything.
    if (m_creating) {
        LogLine("mobile unit database: a new file was asked for while one is made; refused");
        return 1;
    }
    BusyFlag busy(m_creating);
    // The window messages waiting run once before the file is made.
    if (YieldToMessages) {
        YieldToMessages();
    } else {
        // The condition is true from the start and the wait is zero, so this does not hold up the
        // work.
        vb::WaitPumping([] { return true; }, std::chrono::milliseconds(0));
    }
    // Built whole beside the name, then renamed over it: a read-only old file is replaced, one
    // in use is refused, and a failure leaves the old file as it was.
    const mor::Result<void> result =
        name.ok()
            ? BuildNewDatabase(name.value(), FillNewMobileRecording, dao::ReadOnlyFinal::Replace)
            : mor::Result<void>(name.error());
    if (!result.ok()) {
        Message(win::NamedAsGiven(result.error().message, asGiven));
        return 1;
    }
    // The image budget starts again only once the new file exists; after a failure the old total
    // goes on counting. Opening a file does not reset it.
    m_imageBytesTotal = 0;
    return 0;
}

int32_t clsrqdbaccess::OpenDatabase(const std::string& dbName, const std::string& dbTableName,
                                    bool readOnly) {
    uint8_t videoFormat = 0;
    return OpenDatabase(dbName, dbTableName, videoFormat, readOnly);
}

int32_t clsrqdbaccess::OpenDatabaseFile(const std::filesystem::path& file,
                                        const std::string& dbTableName, bool readOnly) {
    uint8_t videoFormat = 0;
    return Open(file.string(), file.string(), dbTableName, videoFormat, readOnly);
}

int32_t clsrqdbaccess::OpenDatabase(const std::string& dbName, const std::string& dbTableName,
                                    uint8_t& videoFormat, bool readOnly) {
    return Open(NativeName(dbName), dbName, dbTableName, videoFormat, readOnly);
}

// Opens the stream first and the titles second, and treats failure of either, or of the name,
// alike: everything is closed again, so the object never stays half open.
int32_t clsrqdbaccess::Open(const mor::Result<std::string>& name, const std::string& asGiven,
                            const std::string& dbTableName, uint8_t& videoFormat, bool readOnly) {
    auto opened = [&]() -> mor::Result<void> {
        DAO_TRY(name);
        // A recorder's recording has the same tables but no ID, vehicle, quality or sound.
        DAO_TRY(OpenRecordingStream(name.value(), dbTableName, readOnly, m_db, videoFormat,
                                    m_streamSet, RecordingKind::MobileUnit));
        return OpenCameraTitles(m_db, m_titleSet);
    }();
    if (!opened.ok()) {
        // The closing comes before the message, so whatever runs while the message is shown finds
        // no half-opened file.
        CloseDatabase();
        Message("Error: " + win::NamedAsGiven(opened.error().message, asGiven));
        // 0 means success to the caller, so an error that carries no number is returned as 1.
        return opened.error().number != 0 ? opened.error().number : 1;
    }
    // A saved position of an earlier file would name a row of this one.
    m_savedPosition.reset();
    ForgetLoggedLines();
    VideoFormatUpdated = false;
    return 0;
}

// Lets go of the recordsets before the database they belong to. A failure to close is only logged,
// and m_db is replaced by a fresh object either way, so another file can be opened afterwards.
// Calling it with nothing open does no harm.
void clsrqdbaccess::CloseDatabase() {
    m_searchSet.reset();
    m_titleSet.reset();
    m_streamSet.reset();
    if (m_db.IsOpen()) {
        if (auto closed = m_db.Close(); !closed.ok()) {
            LogLine("mobile unit database: closing: " + closed.error().message);
        }
    }
    m_db = dao::Database();
}

// Gives -1, Visual Basic's True, when the file is held exclusively, and 0 when it is not. A
// missing file also gives 0 but with a message, and a failed probe gives its error number, or 1 if
// it has none.
int16_t clsrqdbaccess::IsCurDBExclusive(const std::string& dbName) {
    auto name = NativeName(dbName);
    if (!name.ok()) {
        Message("Couldn't find " + dbName + ".");
        return 0;
    }
    auto hold = dao::ProbeHold(name.value());
    if (!hold.ok()) {
        return int16_t(hold.error().number != 0 ? hold.error().number : 1);
    }
    switch (hold.value()) {
    case dao::Hold::NotFound:
        Message("Couldn't find " + dbName + ".");
        return 0;
    case dao::Hold::Exclusive:
        return -1;
    default:
        return 0;
    }
}

// The value is handed over as text whatever the property's type. Failure gives 1 without a
// message.
int32_t clsrqdbaccess::WriteDatabaseProperty(const std::string& propertyName,
                                             const std::string& value) {
    return m_db.SetProperty(propertyName, dao::Value::Text(value)).ok() ? 0 : 1;
}

// Returns the new row's ID, or -1 when the row is not stored. For the budget, images of 1001 and
// 501 bytes add up to 1500. The size is widened to a signed type before 1 is taken off, so an
// empty image counts as -1 and does not wrap round.
int32_t clsrqdbaccess::AddToDatabase(const MobileUnitRow& row) {
    // The budget counts each image's size less one, the refused image's too.
    m_imageBytesTotal += int64_t(row.imageData.size()) - 1;
    if (!m_streamSet) {
        Message("Recording will stop. Error: The database or recordset is closed.",
                vb::vbExclamation, "Message");
        return -1;
    }
    dao::Recordset& stream = *m_streamSet;
    // Reaching a limit gives -1 without a message, unlike an engine error. Both limits are
    // inclusive: a total equal to the budget is still stored. Since a refused image is counted as
    // well, non-empty images after it are refused too, until a new file is made.
    if (stream.RecordCount() > kMaxRowsBeforeAdd || m_imageBytesTotal > m_imageBudget) {
        return -1;
    }
    auto added = [&]() -> mor::Result<int32_t> {
        DAO_TRY(stream.AddNew());
        DAO_TRY(stream.SetField("Time", dao::Value::Long(row.time)));
        DAO_TRY(stream.SetField("Flags", dao::Value::Byte(row.flags)));
        DAO_TRY(stream.SetField("Camera Number", dao::Value::Long(row.camera)));
        // The index of the title block stored last, which ties the image to the titles in force
        // when it arrived.
        DAO_TRY(stream.SetField("Camera Titles Index", dao::Value::Long(m_currentTitlesIndex)));
        DAO_TRY(stream.AppendChunk("Image Data", row.imageData));
        DAO_TRY(stream.AppendChunk("Serial Text", row.serialText));
        DAO_TRY(stream.AppendChunk("AudioData", row.audioData));
        DAO_TRY(stream.SetField("VehicleID", dao::Value::Text(row.vehicleId)));
        DAO_TRY(stream.SetField("ImageQuality", dao::Value::Byte(row.imageQuality)));
        DAO_TRY(stream.Update());
        // After Update, DAO leaves the record that was current before AddNew as the current one,
        // so the new row must be moved to before its ID can be read.
        DAO_TRY(stream.MoveLast());
        auto id = stream.GetField("ID");
        DAO_TRY(id);
        return id.value().AsLong();
    }();
    if (!added.ok()) {
        // Drops the half-filled row, so that it is not left pending in a recordset that stays open
        // for the next image.
        stream.CancelUpdate();
        Message("Recording will stop. Error: " + added.error().message, vb::vbExclamation,
                "Message");
        return -1;
    }
    // MoveLast has taken the recordset away from the saved record, so the saved position is given
    // up. A failed add keeps it.
    m_savedPosition.reset();
    return added.value();
}

// The engine gives the block its index, which is read back from the row just added. It becomes the
// current index only when everything has worked; after a failure, later images keep the previous
// block. No message is shown.
int32_t clsrqdbaccess::StoreCameraTitles(std::span<const uint8_t> titleData) {
    if (!m_titleSet) {
        return 1;
    }
    dao::Recordset& titles = *m_titleSet;
    auto added = [&]() -> mor::Result<int32_t> {
        DAO_TRY(titles.AddNew());
        DAO_TRY(titles.AppendChunk("Camera Title Data", titleData));
        DAO_TRY(titles.Update());
        DAO_TRY(titles.MoveLast());
        auto index = titles.GetField("Index");
        DAO_TRY(index);
        return index.value().AsLong();
    }();
    if (!added.ok()) {
        titles.CancelUpdate();
        return 1;
    }
    m_currentTitlesIndex = added.value();
    return 0;
}

// Gives 1 for a closed file, an unknown index or an unreadable or Null block, and titleData is
// then left as it was.
int32_t clsrqdbaccess::GetCameraTitles(int32_t index, std::vector<uint8_t>& titleData) {
    if (!m_titleSet) {
        return 1;
    }
    const dao::Value key = dao::Value::Long(index);
    // Seek reports a missing key through NoMatch and not as an error, so both have to be asked. It
    // needs a table recordset with a current index, which must be in place once OpenCameraTitles
    // has run.
    if (!m_titleSet->Seek("=", {&key, 1}).ok() || m_titleSet->NoMatch()) {
        return 1;
    }
    auto value = m_titleSet->ReadWhole("Camera Title Data");
    if (!value.ok() || value.value().IsNull()) {
        return 1;
    }
    titleData = std::move(value.value().BytesRef());
    return 0;
}

// Only sets fields: the caller must have called AddNew on info before and has to call Update
// afterwards, or nothing is stored.
mor::Result<void> clsrqdbaccess::AddUnitIdentity(dao::Recordset& info,
                                                 const ConnectionRecordData& unit) {
    DAO_TRY(info.SetField("FPGAVersion", dao::Value::Long(unit.FPGAVersion)));
    DAO_TRY(info.SetField("IO_CodeVersion", dao::Value::Long(unit.IO_CodeVersion)));
    DAO_TRY(info.SetField("IO_MenuVersion", dao::Value::Long(unit.IO_MenuVersion)));
    DAO_TRY(info.SetField("PPCVersion", dao::Value::Text(unit.PPCVersion)));
    DAO_TRY(info.SetField("MACAddr", dao::Value::Text(unit.MACAddr)));
    DAO_TRY(info.SetField("DiskCapacity", dao::Value::Text(unit.DiskCapacity)));
    DAO_TRY(info.SetField("SerialNo", dao::Value::Text(unit.SerialNo)));
    DAO_TRY(info.SetField("VehicleID", dao::Value::Text(unit.VehicleID)));
    // Any value other than 0 is stored as 1, here and for PAL.
    DAO_TRY(info.SetField("Audio", dao::Value::Byte(unit.Audio != 0 ? 1 : 0)));
    return info.SetField("PAL", dao::Value::Byte(unit.PAL != 0 ? 1 : 0));
}

// The recordset lives inside the lambda, so an error on the way drops it together with the
// unfinished row; this is why no CancelUpdate is needed. The alarm's own fields are not set.
int16_t clsrqdbaccess::StoreCallInfo(const std::string& badge, const ConnectionRecordData& unit) {
    auto stored = [&]() -> mor::Result<void> {
        auto info = m_db.OpenRecordset("RQAlarmInfo", dao::RecordsetType::Table);
        DAO_TRY(info);
        DAO_TRY(info.value().AddNew());
        DAO_TRY(AddUnitIdentity(info.value(), unit));
        DAO_TRY(info.value().SetField("BadgeID", dao::Value::Text(badge)));
        return info.value().Update();
    }();
    if (!stored.ok()) {
        Message(stored.error().message);
        return 1;
    }
    return 0;
}

// The alarm row is stored first and the actions follow as separate writes. If AddActions returns
// 1, the alarm row is already in the file; if the alarm row fails, no actions are written.
int16_t clsrqdbaccess::AddAlarmSettings(const RqAlarmRecord& alarm,
                                        const std::vector<std::string>& actions,
                                        const std::vector<std::string>& actionTimes,
                                        const ConnectionRecordData& versions) {
    auto stored = [&]() -> mor::Result<void> {
        auto info = m_db.OpenRecordset("RQAlarmInfo", dao::RecordsetType::Table);
        DAO_TRY(info);
        dao::Recordset& row = info.value();
        DAO_TRY(row.AddNew());
        DAO_TRY(row.SetField("TimeTriggered", dao::Value::Long(alarm.timeTriggered)));
        DAO_TRY(row.SetField("TimeReceived", dao::Value::Text(alarm.timeReceived)));
        DAO_TRY(row.SetField("TimeAck", dao::Value::Text(alarm.timeAck)));
        DAO_TRY(row.SetField("BadgeID", dao::Value::Text(alarm.badgeId)));
        DAO_TRY(row.SetField("IRNumber", dao::Value::Text(alarm.irNumber)));
        DAO_TRY(row.SetField("Comment", dao::Value::Text(alarm.comment)));
        DAO_TRY(row.SetField("AlarmType", dao::Value::Long(alarm.alarmType)));
        DAO_TRY(AddUnitIdentity(row, versions));
        return row.Update();
    }();
    if (!stored.ok()) {
        Message(stored.error().message);
        return 1;
    }
    return AddActions(actions, actionTimes);
}

// Failure gives 1 without a message, and the rows written before it stay in the table.
int16_t clsrqdbaccess::AddActions(const std::vector<std::string>& actions,
                                  const std::vector<std::string>& actionTimes) {
    auto stored = [&]() -> mor::Result<void> {
        auto table = m_db.OpenRecordset("RQActions", dao::RecordsetType::Table);
        DAO_TRY(table);
        dao::Recordset& rows = table.value();
        // Both lists are used from element 1 and element 0 is ignored, so a list of three gives
        // two rows, and a list of none or one stores nothing and succeeds.
        for (size_t i = 1; i < actions.size(); ++i) {
            // Each action needs a time at the same index. With three actions and two times, action
            // 1 is stored and action 2 ends the loop with error 9, Visual Basic's number for a bad
            // subscript. Surplus times are ignored.
            if (i >= actionTimes.size()) {
                return mor::MakeError(9, "Subscript out of range");
            }
            DAO_TRY(rows.AddNew());
            DAO_TRY(rows.SetField("Action", dao::Value::Text(actions[i])));
            DAO_TRY(rows.SetField("TimeStamp", dao::Value::Text(actionTimes[i])));
            DAO_TRY(rows.Update());
        }
        return mor::Ok();
    }();
    return stored.ok() ? 0 : 1;
}

} // namespace mor::readerctl
