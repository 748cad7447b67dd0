#include "clsAlmDBAccess.h"

#include "platform/base/Format.h"
#include "platform/vb/VbPrompts.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/database/AlarmUnitStatus.h"
#include "readerctl/database/NewDatabaseFile.h"

#include <algorithm>

namespace mor::readerctl {

namespace {

using dao::FieldDef;
using dao::Type;
using dao::Value;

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
FieldDef Counter(const char* name) {
    return FieldDef{name, Type::Long, 0, dao::dbAutoIncrField};
}

std::vector<dao::TableDef> AlarmTables() {
    return {
        {"AlarmInfo",
         {Counter("Index"), FieldDef{"LocalTime", Type::Date}, Time("TimeDate"),
          Long("CameraNumber"), Text("CameraTitle", 20), Long("BlockNumber"), Byte("FieldNumber"),
          Byte("VideoFormat"), Long("AlarmGroup"), Byte("AlarmType"), Long("ImageCount"),
          Long("ImageTotal"), Long("CaptureStatus"), Text("UnitSerialNumber", 32),
          Text("PhoneIP", 30), Long("UnitStatusIndex"), Byte("UserFlags")},
         {}},
        {"AlarmData",
         {Long("AlarmInfoIndex"), Long("ImageNumber"), Long("BlockNumber"), Byte("FieldNumber"),
          Byte("VideoFormat"), Time("Time"), Byte("Flags"), FieldDef{"Image", Type::LongBinary}},
         {}},
        {"UnitStatus",
         {Counter("Index"),
          Byte("ResponseVersion"),
          Byte("ServerSocketPriority"),
          Byte("StreamSocketPriority"),
          Text("ServerSocketIP", 30),
          Text("StreamSocketIP", 30),
          Byte("RecordStatus"),
          Long("RecordDuration"),
          Long("RecordTimeLeft"),
          Byte("ArchiveStatus"),
          Long("ArchiveDuration"),
          Long("ArchiveTimeLeft"),
          Time("CurrentTime"),
          Long("PowerOnDuration"),
          Text("MainSWVersion", 20),
          Text("PPCSWVersion", 20),
          Text("DiskCapacity", 20),
          Long("CurrentAlarm"),
          Long("CurrentVidloss"),
          Long("HistoryAlarm"),
          Long("HistoryVidloss"),
          Long("CurrentRecording"),
          Long("CurrentColor"),
          Text("SerialNumber", 32)},
         {}},
        {"AlarmLog", {Text("UnitID", 40), Time("DateTime"), Text("Log", 80)}, {}},
    };
}

// The lookups of groups, status rows and images run by these keys. Made in one transaction: a
// damaged page met while they are built leaves the file as it was.
mor::Result<void> EnsureSearchIndexes(dao::Database& db) {
    const dao::InternalIndex indexes[] = {
        {"AlarmInfo", {"AlarmGroup"}},
        {"AlarmInfo", {"UnitStatusIndex"}},
        {"AlarmData", {"AlarmInfoIndex", "ImageNumber"}},
    };
    return db.EnsureInternalIndexes(indexes);
}

mor::Result<void> FillNewAlarmDatabase(dao::Database& db) {
    DAO_TRY(db.AppendProperty("Version Number", Type::Text, Value::Text("1.3")));
    DAO_TRY(db.AppendProperty("File Type", Type::Text, Value::Text("Alarm Log")));
    DAO_TRY(db.AppendProperty("Time of Creation", Type::Date, Value::Date(dao::Now())));
    for (const dao::TableDef& table : AlarmTables()) {
        DAO_TRY(db.AppendTableDef(table));
    }
    DAO_TRY(EnsureSearchIndexes(db));
    return db.Close();
}

// A recordset or a walk's row.
template <typename Row>
mor::Result<int32_t> LongField(const Row& rs, std::string_view name) {
    auto value = rs.GetField(name);
    DAO_TRY(value);
    if (value.value().IsNull()) {
        return 0;
    }
    return value.value().AsLong();
}

template <typename Row>
mor::Result<uint32_t> TimeField(const Row& rs, std::string_view name) {
    auto value = rs.GetField(name);
    DAO_TRY(value);
    if (value.value().IsNull()) {
        return 0u;
    }
    return value.value().AsUnsigned();
}

template <typename Row>
mor::Result<uint8_t> ByteField(const Row& rs, std::string_view name) {
    auto value = rs.GetField(name);
    DAO_TRY(value);
    if (value.value().IsNull()) {
        return uint8_t{0};
    }
    return value.value().AsByte();
}

template <typename Row>
mor::Result<std::string> TextField(const Row& rs, std::string_view name) {
    auto value = rs.GetField(name);
    DAO_TRY(value);
    if (value.value().IsNull()) {
        return std::string();
    }
    return value.value().AsText();
}

#define ALM_READ(target, expression)                                                               \
    do {                                                                                           \
        auto alm_read = (expression);                                                              \
        DAO_TRY(alm_read);                                                                         \
        target = alm_read.value();                                                                 \
    } while (0)

// The fields the alarm log's grid shows, in the order of kAlarmGridFields: in a walk that
// selects them each is found at the first look.
template <typename Row>
mor::Result<void> ReadGridCells(const Row& rs, AlarmGridRow& row) {
    ALM_READ(row.alarmType, ByteField(rs, "AlarmType"));
    ALM_READ(row.imageCount, LongField(rs, "ImageCount"));
    ALM_READ(row.timeDate, TimeField(rs, "TimeDate"));
    ALM_READ(row.phoneIP, TextField(rs, "PhoneIP"));
    ALM_READ(row.unitSerialNumber, TextField(rs, "UnitSerialNumber"));
    ALM_READ(row.cameraNumber, LongField(rs, "CameraNumber"));
    ALM_READ(row.cameraTitle, TextField(rs, "CameraTitle"));
    ALM_READ(row.videoFormat, ByteField(rs, "VideoFormat"));
    ALM_READ(row.userFlags, ByteField(rs, "UserFlags"));
    ALM_READ(row.alarmGroup, LongField(rs, "AlarmGroup"));
    ALM_READ(row.index, LongField(rs, "Index"));
    return mor::Ok();
}

template <typename Row>
mor::Result<AlarmGridRow> ReadGridRow(const Row& rs) {
    AlarmGridRow row;
    DAO_TRY(ReadGridCells(rs, row));
    auto local = rs.GetField("LocalTime");
    DAO_TRY(local);
    if (!local.value().IsNull()) {
        auto date = local.value().AsDate();
        DAO_TRY(date);
        row.localTime = dao::FormatDate(date.value());
    }
    ALM_READ(row.blockNumber, LongField(rs, "BlockNumber"));
    ALM_READ(row.fieldNumber, ByteField(rs, "FieldNumber"));
    ALM_READ(row.imageTotal, LongField(rs, "ImageTotal"));
    ALM_READ(row.captureStatus, LongField(rs, "CaptureStatus"));
    ALM_READ(row.unitStatusIndex, LongField(rs, "UnitStatusIndex"));
    return row;
}

} // namespace

mor::Result<AlarmGridRow> ReadAlarmGridRow(const dao::Recordset& rs) {
    return ReadGridRow(rs);
}

mor::Result<AlarmGridRow> ReadAlarmGridCells(const dao::RowValues& rs) {
    AlarmGridRow row;
    DAO_TRY(ReadGridCells(rs, row));
    return row;
}

namespace {

// The group counter of a file: one past its highest stored group, 0 without one.
mor::Result<int32_t> NextGroupCounter(dao::Database& db) {
    auto top = db.OpenRecordset("SELECT TOP 1 * From AlarmInfo ORDER BY AlarmGroup DESC",
                                dao::RecordsetType::Dynaset);
    DAO_TRY(top);
    if (top.value().IsEOF()) {
        return 0;
    }
    auto group = LongField(top.value(), "AlarmGroup");
    DAO_TRY(group);
    return group.value() + 1;
}

// What an open reads before anything is written: the kind, and the rows the open needs.
mor::Result<void> CheckAlarmFile(dao::Database& db, const std::string& dbName) {
    auto fileType = db.Property("File Type");
    if (!fileType.ok()) {
        return MakeError(fileType.error().number, "'" + dbName + "' is not an alarm database.");
    }
    auto text = fileType.value().AsText();
    if (!text.ok() || text.value() != "Alarm Log") {
        return MakeError(kErrNotFound, "'" + dbName + "' is not an alarm database.");
    }
    for (const char* table : {"AlarmInfo", "AlarmData", "UnitStatus", "AlarmLog"}) {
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
    DAO_TRY(NextGroupCounter(db));
    return mor::Ok();
}

// Puts the recordset on the row its last Update stored.
mor::Result<void> MoveToLastModified(dao::Recordset& rs) {
    const auto last = rs.LastModified();
    if (!last) {
        return MakeError("The new row has no bookmark.");
    }
    return rs.SetBookmark(*last);
}

// The AlarmInfo row of that Index, the recordset standing on it; NoMatch when there is none.
mor::Result<dao::Recordset> OpenAlarmInfoRow(dao::Database& db, int32_t index) {
    const Value key = Value::Long(index);
    return db.OpenRecordset("Select * from AlarmInfo Where (Index = ?)",
                            dao::RecordsetType::Dynaset, {&key, 1});
}

} // namespace

std::string MaskBitsText(int64_t value) {
    std::string text;
    for (int bit = 15; bit >= 0; --bit) {
        text.push_back((value >> bit) & 1 ? '1' : '0');
    }
    return text;
}

clsAlmDBAccess::clsAlmDBAccess() = default;

clsAlmDBAccess::~clsAlmDBAccess() {
    m_downloadImages.reset();
    m_playImages.reset();
    m_playRows.reset();
    if (m_db.IsOpen()) {
        (void)m_db.Close();
    }
}

void clsAlmDBAccess::Message(const std::string& text) {
    if (m_prompt) {
        m_prompt(text, vb::vbOKOnly, {});
    } else {
        vb::MsgBox(text, vb::vbOKOnly, {});
    }
}

int32_t clsAlmDBAccess::CreateNewDatabase(const std::string& dbName) {
    if (dbName.empty()) {
        return 1;
    }
    auto result = BuildNewDatabase(dbName, FillNewAlarmDatabase);
    if (!result.ok()) {
        Message("Create DataBase Error: " + result.error().message);
        return 1;
    }
    return 0;
}

int32_t clsAlmDBAccess::SetDatabaseProperty(const std::string& propertyName,
                                            const std::string& value) {
    return m_db.SetProperty(propertyName, Value::Text(value)).ok() ? 0 : 1;
}

int32_t clsAlmDBAccess::OpenDatabase(const std::string& dbName) {
    m_openFailure.clear();
    auto kind = dao::IdentifyFile(dbName);
    if (kind.ok() && kind.value() == dao::FileKind::Missing) {
        if (CreateNewDatabase(dbName) != 0) {
            m_openFailure = "'" + dbName + "' could not be created.";
            return 1;
        }
    }
    auto opened = [&]() -> mor::Result<void> {
        // Every check reads, on a read-only connection: a file refused is left as it was.
        {
            auto probe = dao::OpenDatabase(dbName, {.readOnly = true});
            DAO_TRY(probe);
            auto checked = CheckAlarmFile(probe.value(), dbName);
            (void)probe.value().Close();
            DAO_TRY(checked);
        }
        // Downloads add rows at the unit's pace: the connection commits through its log.
        m_downloadImages.reset();
        auto db = dao::OpenDatabase(dbName, {.recording = true});
        DAO_TRY(db);
        m_db = db.value();
        auto counter = NextGroupCounter(m_db);
        DAO_TRY(counter);
        // The open's only write, and its last step: indexes the file lacks, all or none.
        DAO_TRY(EnsureSearchIndexes(m_db));
        m_groupCounter = counter.value();
        return mor::Ok();
    }();
    if (!opened.ok()) {
        if (m_db.IsOpen()) {
            (void)m_db.Close();
        }
        m_db = dao::Database();
        m_openFailure = opened.error().message;
        return opened.error().number != 0 ? opened.error().number : 1;
    }
    return 0;
}

mor::Result<void> clsAlmDBAccess::CloseDatabase() {
    m_downloadImages.reset();
    auto closed = m_db.Close();
    m_playImages.reset();
    m_playRows.reset();
    m_db = dao::Database();
    return closed;
}

int32_t clsAlmDBAccess::AddAlarmInfoToDatabase(const AlarmInfoEntry& entry, bool newGroup,
                                               int32_t& group, int32_t& alarmInfoIndex,
                                               int32_t unitStatusIndex) {
    if (newGroup) {
        ++m_groupCounter;
        group = m_groupCounter;
    }
    auto added = [&]() -> mor::Result<AlarmGridRow> {
        auto transaction = m_db.BeginTrans();
        DAO_TRY(transaction);
        auto rs = OpenAlarmInfoRow(m_db, 0);
        DAO_TRY(rs);
        dao::Recordset& info = rs.value();
        DAO_TRY(info.AddNew());
        DAO_TRY(info.SetField("LocalTime", Value::Date(dao::Now())));
        DAO_TRY(info.SetField("TimeDate", Value::Long(entry.timeDate)));
        DAO_TRY(info.SetField("CameraNumber", Value::Long(entry.cameraNumber)));
        DAO_TRY(info.SetField("CameraTitle", Value::Text(entry.cameraTitle)));
        DAO_TRY(info.SetField("BlockNumber", Value::Long(entry.blockNumber)));
        DAO_TRY(info.SetField("FieldNumber", Value::Byte(entry.fieldNumber)));
        DAO_TRY(info.SetField("VideoFormat", Value::Byte(entry.videoFormat)));
        DAO_TRY(info.SetField("AlarmGroup", Value::Long(group)));
        DAO_TRY(info.SetField("AlarmType", Value::Byte(entry.alarmType)));
        DAO_TRY(info.SetField("ImageCount", Value::Long(0)));
        DAO_TRY(info.SetField("ImageTotal", Value::Long(entry.imageTotal)));
        DAO_TRY(info.SetField("CaptureStatus", Value::Long(0)));
        DAO_TRY(info.SetField("PhoneIP", Value::Text(entry.phoneIP)));
        DAO_TRY(info.SetField("UnitSerialNumber", Value::Text(entry.serialNumber)));
        DAO_TRY(info.SetField("UnitStatusIndex", Value::Long(unitStatusIndex)));
        DAO_TRY(info.SetField("UserFlags", Value::Byte(0)));
        DAO_TRY(info.Update());
        DAO_TRY(MoveToLastModified(info));
        auto read = ReadAlarmGridRow(info);
        DAO_TRY(read);
        DAO_TRY(transaction.value().CommitTrans());
        return read;
    }();
    if (added.ok()) {
        alarmInfoIndex = added.value().index;
    }
    return ReportRowChange("AddAlarmInfoToDatabase: ", added);
}

int32_t clsAlmDBAccess::ReportRowChange(const std::string& prefix,
                                        const mor::Result<AlarmGridRow>& changed) {
    if (!changed.ok()) {
        Message(prefix + changed.error().message);
        return 1;
    }
    if (m_alarmLog != nullptr) {
        m_alarmLog->UpdateGridRow(changed.value(), true);
    }
    return 0;
}

int32_t clsAlmDBAccess::AddLogDataToDatabase(const std::string& unitAddress,
                                             const std::string& logText, uint32_t unitTime) {
    auto added = [&]() -> mor::Result<void> {
        auto rs = m_db.OpenRecordset("AlarmLog", dao::RecordsetType::Dynaset);
        DAO_TRY(rs);
        dao::Recordset& log = rs.value();
        DAO_TRY(log.AddNew());
        DAO_TRY(log.SetField("UnitID", Value::Text(unitAddress)));
        DAO_TRY(log.SetField("DateTime", Value::Long(unitTime)));
        DAO_TRY(log.SetField("Log", Value::Text(logText)));
        return log.Update();
    }();
    if (!added.ok()) {
        Message("AddlogDataToDatabase: " + added.error().message);
        return 1;
    }
    if (m_alarmLog != nullptr) {
        m_alarmLog->AddLogItem(unitAddress, unitTime, logText);
    }
    return 0;
}

int32_t clsAlmDBAccess::AddAlarmDataToDatabase(const AlarmDataEntry& entry) {
    auto added = [&]() -> mor::Result<AlarmGridRow> {
        auto transaction = m_db.BeginTrans();
        DAO_TRY(transaction);
        // The row is sought first: an image is never stored without its alarm.
        auto rs = OpenAlarmInfoRow(m_db, entry.alarmInfoIndex);
        DAO_TRY(rs);
        dao::Recordset& info = rs.value();
        if (info.IsEOF()) {
            return MakeError(kErrNotFound, kNoAlarmInfoRow);
        }
        if (!m_downloadImages || m_downloadImagesOf != entry.alarmInfoIndex) {
            m_downloadImages.reset();
            const Value key = Value::Long(entry.alarmInfoIndex);
            auto images = m_db.OpenRecordset("Select * from AlarmData Where (AlarmInfoIndex = ?)",
                                             dao::RecordsetType::Dynaset, {&key, 1});
            DAO_TRY(images);
            m_downloadImages = std::move(images.value());
            m_downloadImagesOf = entry.alarmInfoIndex;
        }
        dao::Recordset& data = *m_downloadImages;
        DAO_TRY(data.AddNew());
        DAO_TRY(data.AppendChunk("Image", entry.image));
        DAO_TRY(data.SetField("ImageNumber", Value::Long(entry.imageNumber)));
        DAO_TRY(data.SetField("VideoFormat", Value::Byte(entry.videoFormat)));
        DAO_TRY(data.SetField("Time", Value::Long(entry.time)));
        DAO_TRY(data.SetField("Flags", Value::Byte(entry.flags)));
        DAO_TRY(data.SetField("BlockNumber", Value::Long(entry.blockNumber)));
        DAO_TRY(data.SetField("FieldNumber", Value::Byte(entry.fieldNumber)));
        DAO_TRY(data.SetField("AlarmInfoIndex", Value::Long(entry.alarmInfoIndex)));
        DAO_TRY(data.Update());

        auto count = LongField(info, "ImageCount");
        DAO_TRY(count);
        DAO_TRY(info.Edit());
        DAO_TRY(info.SetField("ImageCount", Value::Long(int64_t{count.value()} + 1)));
        if (entry.direction != 0) {
            DAO_TRY(info.SetField("BlockNumber", Value::Long(entry.blockNumber)));
            DAO_TRY(info.SetField("FieldNumber", Value::Byte(entry.fieldNumber)));
        }
        DAO_TRY(info.Update());
        auto read = ReadAlarmGridRow(info);
        DAO_TRY(read);
        DAO_TRY(transaction.value().CommitTrans());
        return read;
    }();
    if (!added.ok()) {
        // Rolled back: the kept recordset may hold the key of a row that is not there.
        m_downloadImages.reset();
    }
    return ReportRowChange("AddAlarmDataToDatabase: ", added);
}

int32_t clsAlmDBAccess::UpdateCaptureStatus(int32_t alarmInfoIndex, int32_t status) {
    auto updated = [&]() -> mor::Result<void> {
        auto rs = OpenAlarmInfoRow(m_db, alarmInfoIndex);
        DAO_TRY(rs);
        dao::Recordset& info = rs.value();
        if (info.IsEOF()) {
            return MakeError(kErrNotFound, kNoAlarmInfoRow);
        }
        DAO_TRY(info.Edit());
        DAO_TRY(info.SetField("CaptureStatus", Value::Long(status)));
        return info.Update();
    }();
    if (!updated.ok()) {
        Message("UpdateCaptureStatus: " + updated.error().message);
        return 1;
    }
    return 0;
}

int32_t clsAlmDBAccess::AddUnitStatusToDatabase(std::span<const uint8_t> data,
                                                int32_t& unitStatusIndex) {
    int32_t index = 0;
    auto added = [&]() -> mor::Result<void> {
        auto mapped = MapAlarmUnitStatus(data);
        DAO_TRY(mapped);
        const AlarmUnitStatus& s = mapped.value();
        auto transaction = m_db.BeginTrans();
        DAO_TRY(transaction);
        const Value none = Value::Long(0);
        auto rs = m_db.OpenRecordset("Select * from UnitStatus Where (Index = ?)",
                                     dao::RecordsetType::Dynaset, {&none, 1});
        DAO_TRY(rs);
        dao::Recordset& status = rs.value();
        DAO_TRY(status.AddNew());
        DAO_TRY(status.SetField("ResponseVersion", Value::Byte(s.responseVersion)));
        DAO_TRY(status.SetField("ServerSocketPriority", Value::Byte(s.serverSocketPriority)));
        DAO_TRY(status.SetField("StreamSocketPriority", Value::Byte(s.streamSocketPriority)));
        DAO_TRY(status.SetField("ServerSocketIP", Value::Text(s.serverSocketIP)));
        DAO_TRY(status.SetField("StreamSocketIP", Value::Text(s.streamSocketIP)));
        DAO_TRY(status.SetField("RecordStatus", Value::Byte(s.recordStatus)));
        // Durations are signed Long fields: the reply's 32 bits are kept as they came and read
        // back unsigned, as the status text reads them.
        const auto seconds = [](uint32_t value) {
            return Value::Long(static_cast<int32_t>(value));
        };
        DAO_TRY(status.SetField("RecordDuration", seconds(s.recordDuration)));
        DAO_TRY(status.SetField("RecordTimeLeft", seconds(s.recordTimeLeft)));
        DAO_TRY(status.SetField("ArchiveStatus", Value::Byte(s.archiveStatus)));
        DAO_TRY(status.SetField("ArchiveDuration", seconds(s.archiveDuration)));
        DAO_TRY(status.SetField("ArchiveTimeLeft", seconds(s.archiveTimeLeft)));
        DAO_TRY(status.SetField("CurrentTime", Value::Long(s.currentTime)));
        DAO_TRY(status.SetField("PowerOnDuration", seconds(s.powerOnDuration)));
        DAO_TRY(status.SetField("MainSWVersion", Value::Text(s.mainSWVersion)));
        DAO_TRY(status.SetField("PPCSWVersion", Value::Text(s.ppcSWVersion)));
        DAO_TRY(status.SetField("DiskCapacity", Value::Text(s.diskCapacity)));
        DAO_TRY(status.SetField("CurrentAlarm", Value::Long(s.currentAlarm)));
        DAO_TRY(status.SetField("CurrentVidloss", Value::Long(s.currentVidloss)));
        DAO_TRY(status.SetField("HistoryAlarm", Value::Long(s.historyAlarm)));
        DAO_TRY(status.SetField("HistoryVidloss", Value::Long(s.historyVidloss)));
        DAO_TRY(status.SetField("CurrentRecording", Value::Long(0)));
        DAO_TRY(status.SetField("CurrentColor", Value::Long(0)));
        DAO_TRY(status.SetField("SerialNumber", Value::Text(s.serialNumber)));
        DAO_TRY(status.Update());
        DAO_TRY(MoveToLastModified(status));
        auto read = LongField(status, "Index");
        DAO_TRY(read);
        index = read.value();
        return transaction.value().CommitTrans();
    }();
    if (!added.ok()) {
        Message("AddUnitStatusToDatabase: " + added.error().message);
        return 1;
    }
    unitStatusIndex = index;
    return 0;
}

int16_t clsAlmDBAccess::GetAlarmInfoInOrderToConnect(int32_t group, std::string& phoneIP,
                                                     int32_t& cameraNumber, int32_t& blockNumber,
                                                     uint8_t& fieldNumber) {
    auto found = [&]() -> mor::Result<void> {
        const Value key = Value::Long(group);
        auto rs =
            m_db.OpenRecordset("Select * from AlarmInfo Where (AlarmGroup = ?) ORDER BY Index",
                               dao::RecordsetType::Dynaset, {&key, 1});
        DAO_TRY(rs);
        dao::Recordset& info = rs.value();
        if (info.IsEOF()) {
            return MakeError(kErrNotFound, "No row of the group.");
        }
        // Rows of a group come pre-alarm row first: the main row is the place to go back to.
        auto type = ByteField(info, "AlarmType");
        DAO_TRY(type);
        if (type.value() == 1 || type.value() == 101) {
            DAO_TRY(info.MoveNext());
        }
        int32_t camera = 0, block = 0;
        uint8_t field = 0;
        std::string address;
        ALM_READ(camera, LongField(info, "CameraNumber"));
        ALM_READ(block, LongField(info, "BlockNumber"));
        ALM_READ(field, ByteField(info, "FieldNumber"));
        ALM_READ(address, TextField(info, "PhoneIP"));
        cameraNumber = camera;
        blockNumber = block;
        fieldNumber = field;
        phoneIP = address;
        return mor::Ok();
    }();
    return found.ok() ? 0 : 1;
}

int32_t clsAlmDBAccess::GetSiteInfo(int32_t row, std::string& siteString) {
    std::string report;
    auto built = [&]() -> mor::Result<void> {
        auto info = OpenAlarmInfoRow(m_db, row);
        DAO_TRY(info);
        if (info.value().IsEOF()) {
            return MakeError(kErrNotFound, "");
        }
        auto statusIndex = LongField(info.value(), "UnitStatusIndex");
        DAO_TRY(statusIndex);
        const Value key = Value::Long(statusIndex.value());
        auto rs = m_db.OpenRecordset("Select * from UnitStatus Where (Index = ?)",
                                     dao::RecordsetType::Dynaset, {&key, 1});
        DAO_TRY(rs);
        const dao::Recordset& status = rs.value();
        if (status.IsEOF()) {
            return MakeError(kErrNotFound, "");
        }
        uint8_t record = 0, archive = 0;
        ALM_READ(record, ByteField(status, "RecordStatus"));
        ALM_READ(archive, ByteField(status, "ArchiveStatus"));
        const auto yesNo = [](bool set) { return set ? "Yes" : "No"; };
        const auto line = [&](const std::string& label, const std::string& value) {
            report += label + value + "\r\n";
        };
        const auto duration = [&](const char* name) -> mor::Result<std::string> {
            auto seconds = LongField(status, name);
            DAO_TRY(seconds);
            return DurationText(static_cast<uint32_t>(seconds.value()));
        };
        const auto mask = [&](const char* name) -> mor::Result<std::string> {
            auto value = LongField(status, name);
            DAO_TRY(value);
            return MaskBitsText(value.value());
        };
        const auto text = [&](const char* name) { return TextField(status, name); };
        std::string value;
        line("Record Mode: ", yesNo(record & 1));
        line("Disk Full: ", yesNo(record & 2));
        ALM_READ(value, duration("RecordDuration"));
        line("Record Duration : ", value);
        ALM_READ(value, duration("RecordTimeLeft"));
        line("Record Time Left: ", value);
        line("Archive Mode: ", yesNo(archive & 1));
        line("Archive Full: ", yesNo(archive & 2));
        line("Archive Busy: ", yesNo(archive & 4));
        ALM_READ(value, duration("ArchiveDuration"));
        line("Archive Duration : ", value);
        ALM_READ(value, duration("ArchiveTimeLeft"));
        line("Archive Time Left: ", value);
        uint32_t now = 0;
        ALM_READ(now, TimeField(status, "CurrentTime"));
        line("Current Date and Time: ", UnitTimeText(now));
        ALM_READ(value, duration("PowerOnDuration"));
        line("Power On Duration: ", value);
        ALM_READ(value, text("MainSWVersion"));
        line("Main Software Version : ", value);
        ALM_READ(value, text("PPCSWVersion"));
        line("PPC Software Version : ", value);
        ALM_READ(value, text("DiskCapacity"));
        line("Disk Capacity : ", value + " GB");
        ALM_READ(value, mask("CurrentAlarm"));
        line("Current Alarm : ", value);
        ALM_READ(value, mask("CurrentVidloss"));
        line("Current Vidloss: ", value);
        ALM_READ(value, mask("HistoryAlarm"));
        line("Alarm History: ", value);
        ALM_READ(value, mask("HistoryVidloss"));
        line("Vidloss History: ", value);
        ALM_READ(value, mask("CurrentRecording"));
        line("Current Recording: ", value);
        ALM_READ(value, text("SerialNumber"));
        report += "Serial Number: " + value;
        return mor::Ok();
    }();
    if (!built.ok()) {
        Message("GetSiteInfo: " + built.error().message);
        return 1;
    }
    siteString += report;
    return 0;
}

} // namespace mor::readerctl
