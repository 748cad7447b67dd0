/*
 * Keeps the alarms of units in a database of four tables: alarm rows, their images, unit status
 * rows and log lines. Opening comes first: it creates a missing file, checks it through a
 * read-only connection and only then connects for writing, and the methods that add or look up
 * rows work on that connection. A status row is added before the alarm row that refers to it, and
 * images follow under the alarm row's index. Changes to an alarm row that the alarm log shows are
 * reported only after their transaction has committed.
 */
#include "clsAlmDBAccess.h"

#include "platform/base/Format.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/database/AlarmDatabaseColumns.h"
#include "readerctl/database/AlarmFieldReaders.h"
#include "readerctl/database/AlarmUnitStatus.h"
#include "readerctl/database/NewDatabaseFile.h"

#include <algorithm>

namespace mor::readerctl {

namespace {

using dao::FieldDef;
using dao::Type;
using dao::Value;
namespace info = alarmdb::info;
namespace data = alarmdb::data;
namespace status = alarmdb::status;
namespace alarmlog = alarmdb::log;
using alarmdb::ByteField;
using alarmdb::LongField;
using alarmdb::ReadInto;
using alarmdb::TextField;
using alarmdb::TimeField;

constexpr int32_t kErrNotFound = 1;
const char* const kNoAlarmInfoRow = "Can't find Index in AlarmInfo table";

FieldDef Long(const char* name) {
    return FieldDef{name, Type::Long};
}
FieldDef Time(const char* name) {
    return FieldDef{name, Type::Long, 0, 0, false, false, true};
}
FieldDef Byte(const char* name) {
    return FieldDef{name, Type::Byte};
}
FieldDef Text(const char* name, int32_t size) {
    return FieldDef{name, Type::Text, size};
}
// The engine numbers such a column itself, so the methods that add a row read the number back
// after storing it.
FieldDef Counter(const char* name) {
    return FieldDef{name, Type::Long, 0, dao::dbAutoIncrField};
}

// This list serves twice: a new file is built from it, and CheckAlarmFile demands every field of
// it from an existing file. Adding a field here therefore makes files without that field fail to
// open.
std::vector<dao::TableDef> AlarmTables() {
    return {
        {info::kTable,
         {Counter(info::kIndex), FieldDef{info::kLocalTime, Type::Date}, Time(info::kTimeDate),
          Long(info::kCameraNumber), Text(info::kCameraTitle, 20), Long(info::kBlockNumber),
          Byte(info::kFieldNumber), Byte(info::kVideoFormat), Long(info::kAlarmGroup),
          Byte(info::kAlarmType), Long(info::kImageCount), Long(info::kImageTotal),
          Long(info::kCaptureStatus), Text(info::kUnitSerialNumber, 32), Text(info::kPhoneIP, 30),
          Long(info::kUnitStatusIndex), Byte(info::kUserFlags)},
         {}},
        {data::kTable,
         {Long(data::kAlarmInfoIndex), Long(data::kImageNumber), Long(data::kBlockNumber),
          Byte(data::kFieldNumber), Byte(data::kVideoFormat), Time(data::kTime), Byte(data::kFlags),
          FieldDef{data::kImage, Type::LongBinary}},
         {}},
        {status::kTable,
         {Counter(status::kIndex),
          Byte(status::kResponseVersion),
          Byte(status::kServerSocketPriority),
          Byte(status::kStreamSocketPriority),
          Text(status::kServerSocketIP, 30),
          Text(status::kStreamSocketIP, 30),
          Byte(status::kRecordStatus),
          Long(status::kRecordDuration),
          Long(status::kRecordTimeLeft),
          Byte(status::kArchiveStatus),
          Long(status::kArchiveDuration),
          Long(status::kArchiveTimeLeft),
          Time(status::kCurrentTime),
          Long(status::kPowerOnDuration),
          Text(status::kMainSWVersion, 20),
          Text(status::kPPCSWVersion, 20),
          Text(status::kDiskCapacity, 20),
          Long(status::kCurrentAlarm),
          Long(status::kCurrentVidloss),
          Long(status::kHistoryAlarm),
          Long(status::kHistoryVidloss),
          Long(status::kCurrentRecording),
          Long(status::kCurrentColor),
          Text(status::kSerialNumber, 32)},
         {}},
        {alarmlog::kTable,
         {Text(alarmlog::kUnitID, 40), Time(alarmlog::kDateTime), Text(alarmlog::kLog, 80)},
         {}},
    };
}

// The lookups of groups, status rows and images run by these keys. Made in one transaction: a
// damaged page met while they are built leaves the file as it was.
mor::Result<void> EnsureSearchIndexes(dao::Database& db) {
    // The group key serves the reconnect lookup and the search for the highest group. The image
    // key starts with the alarm's index, so it also serves a lookup by that column alone.
    const dao::InternalIndex indexes[] = {
        {info::kTable, {info::kAlarmGroup}},
        {info::kTable, {info::kUnitStatusIndex}},
        {data::kTable, {data::kAlarmInfoIndex, data::kImageNumber}},
    };
    return db.EnsureInternalIndexes(indexes);
}

// Run by BuildNewDatabase on the file being made. The file type written here is the one
// CheckAlarmFile compares, and the tables must exist before their indexes. The close is the last
// step, and its failure counts as a failure to create.
mor::Result<void> FillNewAlarmDatabase(dao::Database& db) {
    DAO_TRY(db.AppendProperty(alarmdb::kVersionNumber, Type::Text, Value::Text("1.3")));
    DAO_TRY(
        db.AppendProperty(alarmdb::kFileType, Type::Text, Value::Text(alarmdb::kAlarmLogFileType)));
    DAO_TRY(db.AppendProperty(alarmdb::kTimeOfCreation, Type::Date, Value::Date(dao::Now())));
    for (const dao::TableDef& table : AlarmTables()) {
        DAO_TRY(db.AppendTableDef(table));
    }
    DAO_TRY(EnsureSearchIndexes(db));
    return db.Close();
}

// "Select * from <table> Where (<column> = ?)": the rows of one key.
std::string RowsWhere(const char* table, const char* column) {
    // Only the value is bound; the table and column names go into the text as they are, so they
    // must be the fixed names of the schema and not input.
    return std::string("Select * from ") + table + " Where (" + column + " = ?)";
}

// The fields the alarm log's grid shows, in the order of kAlarmGridFields: in a walk that
// selects them each is found at the first look.
template <typename Row>
mor::Result<void> ReadGridCells(const Row& rs, AlarmGridRow& row) {
    DAO_TRY(ReadInto(row.alarmType, ByteField(rs, info::kAlarmType)));
    DAO_TRY(ReadInto(row.imageCount, LongField(rs, info::kImageCount)));
    DAO_TRY(ReadInto(row.timeDate, TimeField(rs, info::kTimeDate)));
    DAO_TRY(ReadInto(row.phoneIP, TextField(rs, info::kPhoneIP)));
    DAO_TRY(ReadInto(row.unitSerialNumber, TextField(rs, info::kUnitSerialNumber)));
    DAO_TRY(ReadInto(row.cameraNumber, LongField(rs, info::kCameraNumber)));
    DAO_TRY(ReadInto(row.cameraTitle, TextField(rs, info::kCameraTitle)));
    DAO_TRY(ReadInto(row.videoFormat, ByteField(rs, info::kVideoFormat)));
    DAO_TRY(ReadInto(row.userFlags, ByteField(rs, info::kUserFlags)));
    DAO_TRY(ReadInto(row.alarmGroup, LongField(rs, info::kAlarmGroup)));
    DAO_TRY(ReadInto(row.index, LongField(rs, info::kIndex)));
    return mor::Ok();
}

// The whole alarm row: the grid's cells first, then the fields the grid does not select. It needs
// a query that returns all columns.
template <typename Row>
mor::Result<AlarmGridRow> ReadGridRow(const Row& rs) {
    AlarmGridRow row;
    DAO_TRY(ReadGridCells(rs, row));
    auto local = rs.GetField(info::kLocalTime);
    DAO_TRY(local);
    // An alarm row without a local time is valid and leaves the text empty.
    if (!local.value().IsNull()) {
        auto date = local.value().AsDate();
        DAO_TRY(date);
        row.localTime = dao::FormatDate(date.value());
    }
    DAO_TRY(ReadInto(row.blockNumber, LongField(rs, info::kBlockNumber)));
    DAO_TRY(ReadInto(row.fieldNumber, ByteField(rs, info::kFieldNumber)));
    DAO_TRY(ReadInto(row.imageTotal, LongField(rs, info::kImageTotal)));
    DAO_TRY(ReadInto(row.captureStatus, LongField(rs, info::kCaptureStatus)));
    DAO_TRY(ReadInto(row.unitStatusIndex, LongField(rs, info::kUnitStatusIndex)));
    return row;
}

} // namespace

// Keep the order in step with ReadGridCells. Cells are found by name, so another order would still
// read correctly but lose the quick find. The index alone carries its table's name.
const std::string kAlarmGridFields =
    std::string(info::kAlarmType) + ", " + info::kImageCount + ", " + info::kTimeDate + ", " +
    info::kPhoneIP + ", " + info::kUnitSerialNumber + ", " + info::kCameraNumber + ", " +
    info::kCameraTitle + ", " + info::kVideoFormat + ", " + info::kUserFlags + ", " +
    info::kAlarmGroup + ", " + info::kTable + "." + info::kIndex;

mor::Result<AlarmGridRow> ReadAlarmGridRow(const dao::Recordset& rs) {
    return ReadGridRow(rs);
}

// For walks that select only kAlarmGridFields: the local time, block, field, image total, capture
// status and status index keep their default values.
mor::Result<AlarmGridRow> ReadAlarmGridCells(const dao::RowValues& rs) {
    AlarmGridRow row;
    DAO_TRY(ReadGridCells(rs, row));
    return row;
}

namespace {

// The group counter of a file: one past its highest stored group, 0 without one.
mor::Result<int32_t> NextGroupCounter(dao::Database& db) {
    // Sorting downwards and taking one row gives the highest group: with groups 0 to 7 stored the
    // result is 8, and an empty table gives 0.
    auto top = db.OpenRecordset(std::string("SELECT TOP 1 * From ") + info::kTable + " ORDER BY " +
                                    info::kAlarmGroup + " DESC",
                                dao::RecordsetType::Dynaset);
    DAO_TRY(top);
    if (top.value().IsEOF()) {
        return 0;
    }
    auto group = LongField(top.value(), info::kAlarmGroup);
    DAO_TRY(group);
    return group.value() + 1;
}

// What an open reads before anything is written: the kind, and the rows the open needs.
mor::Result<void> CheckAlarmFile(dao::Database& db, const std::string& dbName) {
    // A file without the property keeps the engine's error number, while one with another file
    // type gets kErrNotFound. Both carry the same text, so the user sees one message for a file of
    // the wrong kind.
    auto fileType = db.Property(alarmdb::kFileType);
    if (!fileType.ok()) {
        return MakeError(fileType.error().number, "'" + dbName + "' is not an alarm database.");
    }
    auto text = fileType.value().AsText();
    if (!text.ok() || text.value() != alarmdb::kAlarmLogFileType) {
        return MakeError(kErrNotFound, "'" + dbName + "' is not an alarm database.");
    }
    // Reading a row of each table finds a table that is missing or cannot be read before anything
    // is written.
    for (const char* table : {info::kTable, data::kTable, status::kTable, alarmlog::kTable}) {
        DAO_TRY(db.OpenRecordset(std::string("SELECT TOP 1 * FROM ") + table,
                                 dao::RecordsetType::Dynaset));
    }
    // Every field the class writes or indexes is there: a table without one would be refused
    // only after the search indexes of the others were written into the file.
    auto defs = db.TableDefs();
    DAO_TRY(defs);
    for (const dao::TableDef& wanted : AlarmTables()) {
        const auto table =
            std::find_if(defs.value().begin(), defs.value().end(), [&](const dao::TableDef& def) {
                return EqualsNoCase(def.name, wanted.name);
            });
        for (const FieldDef& field : wanted.fields) {
            // A table that was not found counts as lacking each of its fields, and the test for it
            // must come first because the iterator may not be followed then. Names are compared
            // without regard to case; types and sizes are not compared.
            const bool present =
                table != defs.value().end() &&
                std::any_of(table->fields.begin(), table->fields.end(), [&](const FieldDef& def) {
                    return EqualsNoCase(def.name, field.name);
                });
            if (!present) {
                return MakeError(kErrNotFound, "'" + dbName + "' is not an alarm database.");
            }
        }
    }
    // The number is thrown away here. The call only proves, while the file is still open
    // read-only, that the query OpenExisting depends on can run.
    DAO_TRY(NextGroupCounter(db));
    return mor::Ok();
}

// Puts the recordset on the row its last Update stored.
mor::Result<void> MoveToLastModified(dao::Recordset& rs) {
    // After an added row is stored, the recordset does not stand on it. Without this move the
    // caller would read another row, or none, instead of the new counter value.
    const auto last = rs.LastModified();
    if (!last) {
        return MakeError("The new row has no bookmark.");
    }
    return rs.SetBookmark(*last);
}

// The AlarmInfo row of that Index, the recordset standing on it; NoMatch when there is none.
mor::Result<dao::Recordset> OpenAlarmInfoRow(dao::Database& db, int32_t index) {
    // No match is not an error here: callers that need the row must test IsEOF before reading or
    // editing.
    const Value key = Value::Long(index);
    return db.OpenRecordset(RowsWhere(info::kTable, info::kIndex), dao::RecordsetType::Dynaset,
                            {&key, 1});
}

} // namespace

// Sixteen digits, the highest bit first, so bit 0 is the rightmost: 5 gives 0000000000000101. Bits
// above 15 are dropped.
std::string MaskBitsText(int64_t value) {
    std::string text;
    for (int bit = 15; bit >= 0; --bit) {
        text.push_back((value >> bit) & 1 ? '1' : '0');
    }
    return text;
}

clsAlmDBAccess::clsAlmDBAccess() = default;

clsAlmDBAccess::~clsAlmDBAccess() {
    // The recordsets belong to the database, so they are let go before it is closed.
    m_downloadImages.reset();
    m_playImages.reset();
    m_playRows.reset();
    if (m_db.IsOpen()) {
        (void)m_db.Close();
    }
}

void clsAlmDBAccess::Message(const std::string& text) {
    // A plain box with OK only, no title.
    constexpr unsigned kOkOnly = 0;
    // Without a prompt set the message is dropped.
    if (m_prompt) {
        m_prompt(text, kOkOnly, {});
    }
}

mor::Result<void> clsAlmDBAccess::CreateNewDatabase(const std::string& dbName) {
    if (dbName.empty()) {
        // The error has a number but no text; when the call came from OpenDatabase, it is passed
        // on under kNotCreated.
        return MakeError(kErrNotFound, "");
    }
    return BuildNewDatabase(dbName, FillNewAlarmDatabase);
}

mor::Result<void> clsAlmDBAccess::SetDatabaseProperty(const std::string& propertyName,
                                                      const std::string& value) {
    return m_db.SetProperty(propertyName, Value::Text(value));
}

mor::Result<void> clsAlmDBAccess::OpenDatabase(const std::string& dbName) {
    auto kind = dao::IdentifyFile(dbName);
    // Only a file known to be missing is created. When the file cannot be identified, or is of
    // another kind, the open below goes on and reports the reason. A file just created passes
    // through the same checks as an old one.
    if (kind.ok() && kind.value() == dao::FileKind::Missing) {
        if (auto created = CreateNewDatabase(dbName); !created.ok()) {
            return MakeError(kNotCreated, created.error().message);
        }
    }
    auto opened = OpenExisting(dbName);
    if (!opened.ok()) {
        // A failed open leaves no database open, and that includes one that was open before the
        // call.
        if (m_db.IsOpen()) {
            (void)m_db.Close();
        }
        m_db = dao::Database();
        // An error without a number becomes 1, so a caller that looks at the number alone still
        // sees a failure.
        return MakeError(opened.error().number != 0 ? opened.error().number : 1,
                         opened.error().message);
    }
    return mor::Ok();
}

mor::Result<void> clsAlmDBAccess::OpenExisting(const std::string& dbName) {
    // Every check reads, on a read-only connection: a file refused is left as it was.
    {
        auto probe = dao::OpenDatabase(dbName, {.readOnly = true});
        DAO_TRY(probe);
        // The result is held while the probe is closed, and the block ends before the writing
        // connection is made, so the two connections do not overlap.
        auto checked = CheckAlarmFile(probe.value(), dbName);
        (void)probe.value().Close();
        DAO_TRY(checked);
    }
    // Downloads add rows at the unit's pace: the connection commits through its log.
    m_downloadImages.reset();
    auto db = dao::OpenDatabase(dbName, {.recording = true});
    DAO_TRY(db);
    m_db = db.value();
    // Read before the indexes are written, so that a failure here still leaves the file unchanged.
    // The member takes the value only once every step has succeeded.
    auto counter = NextGroupCounter(m_db);
    DAO_TRY(counter);
    // The open's only write, and its last step: indexes the file lacks, all or none.
    DAO_TRY(EnsureSearchIndexes(m_db));
    m_groupCounter = counter.value();
    return mor::Ok();
}

mor::Result<void> clsAlmDBAccess::CloseDatabase() {
    m_downloadImages.reset();
    // The result of the close is kept and returned at the end; the members are cleared whether it
    // succeeded or not.
    auto closed = m_db.Close();
    m_playImages.reset();
    m_playRows.reset();
    m_db = dao::Database();
    return closed;
}

// Adds an alarm row and returns its index, the key under which AddAlarmImage stores images and
// GetSiteInfo finds the report. The unit status index should come from AddUnitStatusToDatabase,
// because GetSiteInfo follows it to the status row.
mor::Result<int32_t> clsAlmDBAccess::AddAlarmInfoToDatabase(const AlarmInfoEntry& entry,
                                                            int32_t group,
                                                            int32_t unitStatusIndex) {
    auto transaction = m_db.BeginTrans();
    DAO_TRY(transaction);
    // AddNew needs an open recordset but no particular row, so key 0 is asked for and the result
    // is not tested for a match.
    auto rs = OpenAlarmInfoRow(m_db, 0);
    DAO_TRY(rs);
    dao::Recordset& row = rs.value();
    DAO_TRY(row.AddNew());
    // This is the clock of the computer; the time in the next field comes from the entry.
    DAO_TRY(row.SetField(info::kLocalTime, Value::Date(dao::Now())));
    DAO_TRY(row.SetField(info::kTimeDate, Value::Long(entry.timeDate)));
    DAO_TRY(row.SetField(info::kCameraNumber, Value::Long(entry.cameraNumber)));
    DAO_TRY(row.SetField(info::kCameraTitle, Value::Text(entry.cameraTitle)));
    DAO_TRY(row.SetField(info::kBlockNumber, Value::Long(entry.blockNumber)));
    DAO_TRY(row.SetField(info::kFieldNumber, Value::Byte(entry.fieldNumber)));
    DAO_TRY(row.SetField(info::kVideoFormat, Value::Byte(entry.videoFormat)));
    DAO_TRY(row.SetField(info::kAlarmGroup, Value::Long(group)));
    DAO_TRY(row.SetField(info::kAlarmType, Value::Byte(entry.alarmType)));
    // Starts at 0 whatever the entry says: AddAlarmImage raises it by one for each image stored.
    DAO_TRY(row.SetField(info::kImageCount, Value::Long(0)));
    DAO_TRY(row.SetField(info::kImageTotal, Value::Long(entry.imageTotal)));
    DAO_TRY(row.SetField(info::kCaptureStatus, Value::Long(0)));
    DAO_TRY(row.SetField(info::kPhoneIP, Value::Text(entry.phoneIP)));
    DAO_TRY(row.SetField(info::kUnitSerialNumber, Value::Text(entry.serialNumber)));
    DAO_TRY(row.SetField(info::kUnitStatusIndex, Value::Long(unitStatusIndex)));
    DAO_TRY(row.SetField(info::kUserFlags, Value::Byte(0)));
    DAO_TRY(row.Update());
    DAO_TRY(MoveToLastModified(row));
    // Read back inside the transaction: if the row cannot be read, it is not kept either, and the
    // caller never holds an error for a row that exists.
    auto read = ReadAlarmGridRow(row);
    DAO_TRY(read);
    DAO_TRY(transaction.value().CommitTrans());
    // Told after the commit, so the alarm log does not show a row that was rolled back.
    ReportRowChange(read.value());
    return read.value().index;
}

void clsAlmDBAccess::ReportRowChange(const AlarmGridRow& changed) {
    if (m_alarmLog != nullptr) {
        m_alarmLog->UpdateGridRow(changed, true);
    }
}

// One row in one table, so no transaction is opened. The alarm log gets the line only after the
// row is stored, and a missing alarm log does not stop the storing.
mor::Result<void> clsAlmDBAccess::AddLogDataToDatabase(const std::string& unitAddress,
                                                       const std::string& logText,
                                                       uint32_t unitTime) {
    auto rs = m_db.OpenRecordset(alarmlog::kTable, dao::RecordsetType::Dynaset);
    DAO_TRY(rs);
    dao::Recordset& line = rs.value();
    DAO_TRY(line.AddNew());
    DAO_TRY(line.SetField(alarmlog::kUnitID, Value::Text(unitAddress)));
    DAO_TRY(line.SetField(alarmlog::kDateTime, Value::Long(unitTime)));
    DAO_TRY(line.SetField(alarmlog::kLog, Value::Text(logText)));
    DAO_TRY(line.Update());
    if (m_alarmLog != nullptr) {
        m_alarmLog->AddLogItem(unitAddress, unitTime, logText);
    }
    return mor::Ok();
}

mor::Result<void> clsAlmDBAccess::AddAlarmDataToDatabase(const AlarmDataEntry& entry) {
    auto added = AddAlarmImage(entry);
    if (!added.ok()) {
        // Rolled back: the kept recordset may hold the key of a row that is not there.
        m_downloadImages.reset();
    }
    return added;
}

// Stores the image and raises the alarm row's image count in one transaction, so that the count
// and the stored images stay in agreement when a step fails.
mor::Result<void> clsAlmDBAccess::AddAlarmImage(const AlarmDataEntry& entry) {
    auto transaction = m_db.BeginTrans();
    DAO_TRY(transaction);
    // The row is sought first: an image is never stored without its alarm.
    auto rs = OpenAlarmInfoRow(m_db, entry.alarmInfoIndex);
    DAO_TRY(rs);
    dao::Recordset& row = rs.value();
    if (row.IsEOF()) {
        return MakeError(kErrNotFound, kNoAlarmInfoRow);
    }
    // Images of one alarm usually follow each other, so their recordset is kept between calls and
    // opened anew only when the alarm changes. The old one is dropped first and the key is set
    // last: if the open fails, no recordset is left under a wrong key.
    if (!m_downloadImages || m_downloadImagesOf != entry.alarmInfoIndex) {
        m_downloadImages.reset();
        const Value key = Value::Long(entry.alarmInfoIndex);
        auto images = m_db.OpenRecordset(RowsWhere(data::kTable, data::kAlarmInfoIndex),
                                         dao::RecordsetType::Dynaset, {&key, 1});
        DAO_TRY(images);
        m_downloadImages = std::move(images.value());
        m_downloadImagesOf = entry.alarmInfoIndex;
    }
    dao::Recordset& image = *m_downloadImages;
    DAO_TRY(image.AddNew());
    DAO_TRY(image.AppendChunk(data::kImage, entry.image));
    DAO_TRY(image.SetField(data::kImageNumber, Value::Long(entry.imageNumber)));
    DAO_TRY(image.SetField(data::kVideoFormat, Value::Byte(entry.videoFormat)));
    DAO_TRY(image.SetField(data::kTime, Value::Long(entry.time)));
    DAO_TRY(image.SetField(data::kFlags, Value::Byte(entry.flags)));
    DAO_TRY(image.SetField(data::kBlockNumber, Value::Long(entry.blockNumber)));
    DAO_TRY(image.SetField(data::kFieldNumber, Value::Byte(entry.fieldNumber)));
    DAO_TRY(image.SetField(data::kAlarmInfoIndex, Value::Long(entry.alarmInfoIndex)));
    DAO_TRY(image.Update());

    auto count = LongField(row, info::kImageCount);
    DAO_TRY(count);
    DAO_TRY(row.Edit());
    // The sum is formed in 64 bits, so a count of 2147483647 becomes 2147483648 here without
    // overflowing in the addition.
    DAO_TRY(row.SetField(info::kImageCount, Value::Long(int64_t{count.value()} + 1)));
    // With a direction, the alarm row's place moves along with each image, and
    // GetAlarmInfoInOrderToConnect later returns that place. With direction 0 the row keeps the
    // place it had.
    if (entry.direction != 0) {
        DAO_TRY(row.SetField(info::kBlockNumber, Value::Long(entry.blockNumber)));
        DAO_TRY(row.SetField(info::kFieldNumber, Value::Byte(entry.fieldNumber)));
    }
    DAO_TRY(row.Update());
    // An edited row stays the current one after its update, so unlike after AddNew no move is
    // needed before reading it.
    auto read = ReadAlarmGridRow(row);
    DAO_TRY(read);
    DAO_TRY(transaction.value().CommitTrans());
    ReportRowChange(read.value());
    return mor::Ok();
}

// Changes only the stored status; unlike the methods that add alarms and images, it does not
// report the row to the alarm log.
mor::Result<void> clsAlmDBAccess::UpdateCaptureStatus(int32_t alarmInfoIndex, int32_t status) {
    auto rs = OpenAlarmInfoRow(m_db, alarmInfoIndex);
    DAO_TRY(rs);
    dao::Recordset& row = rs.value();
    if (row.IsEOF()) {
        return MakeError(kErrNotFound, kNoAlarmInfoRow);
    }
    DAO_TRY(row.Edit());
    DAO_TRY(row.SetField(info::kCaptureStatus, Value::Long(status)));
    return row.Update();
}

mor::Result<int32_t> clsAlmDBAccess::AddUnitStatusToDatabase(std::span<const uint8_t> reply) {
    // The reply is decoded before the transaction begins, so one that cannot be mapped writes
    // nothing.
    auto mapped = MapAlarmUnitStatus(reply);
    DAO_TRY(mapped);
    const AlarmUnitStatus& s = mapped.value();
    auto transaction = m_db.BeginTrans();
    DAO_TRY(transaction);
    const Value none = Value::Long(0);
    auto rs = m_db.OpenRecordset(RowsWhere(status::kTable, status::kIndex),
                                 dao::RecordsetType::Dynaset, {&none, 1});
    DAO_TRY(rs);
    dao::Recordset& row = rs.value();
    DAO_TRY(row.AddNew());
    DAO_TRY(row.SetField(status::kResponseVersion, Value::Byte(s.responseVersion)));
    DAO_TRY(row.SetField(status::kServerSocketPriority, Value::Byte(s.serverSocketPriority)));
    DAO_TRY(row.SetField(status::kStreamSocketPriority, Value::Byte(s.streamSocketPriority)));
    DAO_TRY(row.SetField(status::kServerSocketIP, Value::Text(s.serverSocketIP)));
    DAO_TRY(row.SetField(status::kStreamSocketIP, Value::Text(s.streamSocketIP)));
    DAO_TRY(row.SetField(status::kRecordStatus, Value::Byte(s.recordStatus)));
    // Durations are signed Long fields: the reply's 32 bits are kept as they came and read
    // back unsigned, as the status text reads them.
    const auto seconds = [](uint32_t value) { return Value::Long(static_cast<int32_t>(value)); };
    // A value of 4294967295 is stored as -1, and the cast in SiteLines::Duration turns it back
    // into 4294967295. Both casts must stay together.
    DAO_TRY(row.SetField(status::kRecordDuration, seconds(s.recordDuration)));
    DAO_TRY(row.SetField(status::kRecordTimeLeft, seconds(s.recordTimeLeft)));
    DAO_TRY(row.SetField(status::kArchiveStatus, Value::Byte(s.archiveStatus)));
    DAO_TRY(row.SetField(status::kArchiveDuration, seconds(s.archiveDuration)));
    DAO_TRY(row.SetField(status::kArchiveTimeLeft, seconds(s.archiveTimeLeft)));
    DAO_TRY(row.SetField(status::kCurrentTime, Value::Long(s.currentTime)));
    DAO_TRY(row.SetField(status::kPowerOnDuration, seconds(s.powerOnDuration)));
    DAO_TRY(row.SetField(status::kMainSWVersion, Value::Text(s.mainSWVersion)));
    DAO_TRY(row.SetField(status::kPPCSWVersion, Value::Text(s.ppcSWVersion)));
    DAO_TRY(row.SetField(status::kDiskCapacity, Value::Text(s.diskCapacity)));
    DAO_TRY(row.SetField(status::kCurrentAlarm, Value::Long(s.currentAlarm)));
    DAO_TRY(row.SetField(status::kCurrentVidloss, Value::Long(s.currentVidloss)));
    DAO_TRY(row.SetField(status::kHistoryAlarm, Value::Long(s.historyAlarm)));
    DAO_TRY(row.SetField(status::kHistoryVidloss, Value::Long(s.historyVidloss)));
    // The mapped reply is not used for these two columns, so the report's "Current Recording" line
    // shows sixteen zeros for rows added here.
    DAO_TRY(row.SetField(status::kCurrentRecording, Value::Long(0)));
    DAO_TRY(row.SetField(status::kCurrentColor, Value::Long(0)));
    DAO_TRY(row.SetField(status::kSerialNumber, Value::Text(s.serialNumber)));
    DAO_TRY(row.Update());
    DAO_TRY(MoveToLastModified(row));
    // The engine assigned this number during the update; it is read before the commit so that a
    // failed read also drops the row.
    auto index = LongField(row, status::kIndex);
    DAO_TRY(index);
    DAO_TRY(transaction.value().CommitTrans());
    return index;
}

mor::Result<ReconnectPlace> clsAlmDBAccess::GetAlarmInfoInOrderToConnect(int32_t group) {
    const Value key = Value::Long(group);
    // Sorting by the counter gives the rows in the order they were added, which the step past the
    // first row depends on.
    auto rs =
        m_db.OpenRecordset(RowsWhere(info::kTable, info::kAlarmGroup) + " ORDER BY " + info::kIndex,
                           dao::RecordsetType::Dynaset, {&key, 1});
    DAO_TRY(rs);
    dao::Recordset& row = rs.value();
    if (row.IsEOF()) {
        return MakeError(kErrNotFound, "No row of the group.");
    }
    // Rows of a group come pre-alarm row first: the main row is the place to go back to.
    auto type = ByteField(row, info::kAlarmType);
    DAO_TRY(type);
    // Types 1 and 101 mark the pre-alarm row. For a group stored as index 5 of type 1 and index 6
    // of another type, the place returned is that of index 6.
    if (type.value() == 1 || type.value() == 101) {
        DAO_TRY(row.MoveNext());
    }
    ReconnectPlace place;
    DAO_TRY(ReadInto(place.cameraNumber, LongField(row, info::kCameraNumber)));
    DAO_TRY(ReadInto(place.blockNumber, LongField(row, info::kBlockNumber)));
    DAO_TRY(ReadInto(place.fieldNumber, ByteField(row, info::kFieldNumber)));
    DAO_TRY(ReadInto(place.phoneIP, TextField(row, info::kPhoneIP)));
    return place;
}

namespace {

// The lines of the site report, each "label" + value + CR LF, the last without its line end.
class SiteLines {
public:
    // Holds only a reference, so the recordset must outlive this object and stay on the status row
    // while lines are added.
    explicit SiteLines(const dao::Recordset& status) : m_status(status) {}

    void Line(const std::string& label, const std::string& value) {
        m_report += label + value + "\r\n";
    }
    void YesNo(const std::string& label, bool set) { Line(label, set ? "Yes" : "No"); }
    mor::Result<void> Duration(const std::string& label, const char* column) {
        auto seconds = LongField(m_status, column);
        DAO_TRY(seconds);
        // The column is signed; the cast gives back the unsigned seconds that the unit sent.
        Line(label, DurationText(static_cast<uint32_t>(seconds.value())));
        return mor::Ok();
    }
    mor::Result<void> Mask(const std::string& label, const char* column) {
        auto value = LongField(m_status, column);
        DAO_TRY(value);
        Line(label, MaskBitsText(value.value()));
        return mor::Ok();
    }
    mor::Result<void> Text(const std::string& label, const char* column,
                           const std::string& unit = {}) {
        auto value = TextField(m_status, column);
        DAO_TRY(value);
        Line(label, value.value() + unit);
        return mor::Ok();
    }
    std::string Finish(const std::string& label, const std::string& value) {
        return m_report + label + value;
    }

private:
    const dao::Recordset& m_status;
    std::string m_report;
};

} // namespace

// Goes from the alarm row to its unit status index and from there to the status row. If either row
// is missing, the error has a number but an empty text. A column that cannot be read ends the
// report with that error, and no partial text is returned.
mor::Result<std::string> clsAlmDBAccess::GetSiteInfo(int32_t row) {
    auto alarm = OpenAlarmInfoRow(m_db, row);
    DAO_TRY(alarm);
    if (alarm.value().IsEOF()) {
        return MakeError(kErrNotFound, "");
    }
    auto statusIndex = LongField(alarm.value(), info::kUnitStatusIndex);
    DAO_TRY(statusIndex);
    const Value key = Value::Long(statusIndex.value());
    auto rs = m_db.OpenRecordset(RowsWhere(status::kTable, status::kIndex),
                                 dao::RecordsetType::Dynaset, {&key, 1});
    DAO_TRY(rs);
    const dao::Recordset& unit = rs.value();
    if (unit.IsEOF()) {
        return MakeError(kErrNotFound, "");
    }
    uint8_t record = 0, archive = 0;
    DAO_TRY(ReadInto(record, ByteField(unit, status::kRecordStatus)));
    DAO_TRY(ReadInto(archive, ByteField(unit, status::kArchiveStatus)));
    SiteLines lines(unit);
    // Each status byte is a set of bits: a record status of 3 gives Yes for both record lines, and
    // an archive status of 5 gives mode Yes, full No and busy Yes.
    lines.YesNo("Record Mode: ", record & 1);
    lines.YesNo("Disk Full: ", record & 2);
    DAO_TRY(lines.Duration("Record Duration : ", status::kRecordDuration));
    DAO_TRY(lines.Duration("Record Time Left: ", status::kRecordTimeLeft));
    lines.YesNo("Archive Mode: ", archive & 1);
    lines.YesNo("Archive Full: ", archive & 2);
    lines.YesNo("Archive Busy: ", archive & 4);
    DAO_TRY(lines.Duration("Archive Duration : ", status::kArchiveDuration));
    DAO_TRY(lines.Duration("Archive Time Left: ", status::kArchiveTimeLeft));
    uint32_t now = 0;
    DAO_TRY(ReadInto(now, TimeField(unit, status::kCurrentTime)));
    lines.Line("Current Date and Time: ", UnitTimeText(now));
    DAO_TRY(lines.Duration("Power On Duration: ", status::kPowerOnDuration));
    DAO_TRY(lines.Text("Main Software Version : ", status::kMainSWVersion));
    DAO_TRY(lines.Text("PPC Software Version : ", status::kPPCSWVersion));
    // The unit is added to the text as stored, so an empty capacity shows only " GB".
    DAO_TRY(lines.Text("Disk Capacity : ", status::kDiskCapacity, " GB"));
    DAO_TRY(lines.Mask("Current Alarm : ", status::kCurrentAlarm));
    DAO_TRY(lines.Mask("Current Vidloss: ", status::kCurrentVidloss));
    DAO_TRY(lines.Mask("Alarm History: ", status::kHistoryAlarm));
    DAO_TRY(lines.Mask("Vidloss History: ", status::kHistoryVidloss));
    DAO_TRY(lines.Mask("Current Recording: ", status::kCurrentRecording));
    std::string serial;
    // Read apart from the line helpers because the last line goes through Finish, which adds no
    // line end.
    DAO_TRY(ReadInto(serial, TextField(unit, status::kSerialNumber)));
    return lines.Finish("Serial Number: ", serial);
}

} // namespace mor::readerctl
