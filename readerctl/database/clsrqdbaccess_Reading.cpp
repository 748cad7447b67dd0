// Reading the mobile unit's database: the saved position, steps that wrap at both ends, camera
// moves, rows by ID, and the call's records.
#include "clsrqdbaccess.h"

#include "platform/win/WinPath.h"

namespace mor::readerctl {

namespace {

// A failed column lookup and a failed conversion both come back as the error, so callers need a
// single check.
mor::Result<int32_t> LongField(const dao::Recordset& set, const char* name) {
    auto value = set.GetField(name);
    DAO_TRY(value);
    return value.value().AsLong();
}

mor::Result<std::string> TextField(const dao::Recordset& set, const char* name) {
    auto value = set.GetField(name);
    DAO_TRY(value);
    return value.value().AsText();
}

} // namespace

// Only a lone 0 byte counts as no text: {0} gives an empty string, while {0, 65} gives two
// characters, the first of them 0. The bytes are taken over unconverted, so the result is still
// CP1252 and not UTF-8.
std::string RqSerialTextOf(std::span<const uint8_t> bytes) {
    if (bytes.size() == 1 && bytes[0] == 0) {
        return {};
    }
    return std::string(bytes.begin(), bytes.end());
}

// Also true when no stream recordset is open, so once this returns false a caller may dereference
// m_streamSet.
bool clsrqdbaccess::StreamEmpty() const {
    return !m_streamSet || m_streamSet->RecordCount() == 0;
}

// The set pointer is null while no stream is open. GetRecord and the camera moves do not ask
// StreamEmpty first, so they leave that case to StreamPosition.
StreamPosition clsrqdbaccess::Position() {
    return {m_streamSet ? &*m_streamSet : nullptr, m_savedPosition};
}

// Needs an open stream, since m_streamSet is dereferenced unchecked. A percentage that cannot be
// had raises no event and reports no failure.
void clsrqdbaccess::RaisePercent() {
    auto percent = m_streamSet->PercentPosition();
    if (percent.ok() && PositionAsPercentage) {
        PositionAsPercentage(percent.value());
    }
}

// Fills a local record and moves it out only at the end, so the caller's record stays as it was
// unless true is returned. False means a damaged row that can be passed over; an error means that
// an ordinary column could not be read.
mor::Result<bool> clsrqdbaccess::ReadRow(const dao::Recordset& set, RqStreamRecord& record,
                                         bool withAudio) {
    RqStreamRecord read;
    auto time = set.GetField("Time");
    DAO_TRY(time);
    // Read as unsigned because seconds counted from 1960 pass 2^31 in January 2028 and no longer
    // fit a signed 32-bit number.
    auto unsignedTime = time.value().AsUnsigned();
    DAO_TRY(unsignedTime);
    read.time = unsignedTime.value();
    auto flags = set.GetField("Flags");
    DAO_TRY(flags);
    auto flagByte = flags.value().AsByte();
    DAO_TRY(flagByte);
    read.flags = flagByte.value();
    auto ctIndex = LongField(set, "Camera Titles Index");
    DAO_TRY(ctIndex);
    read.ctIndex = ctIndex.value();
    auto camera = LongField(set, "Camera Number");
    DAO_TRY(camera);
    read.cameraNumber = camera.value();
    // Read before the long values because the log line for a damaged row names this ID.
    auto id = LongField(set, "ID");
    DAO_TRY(id);
    read.id = id.value();
    // A long value past the layer's cap, or an image that is Null, makes the row damaged, not
    // the file: the readers step past it.
    std::vector<const char*> longFields = {"Image Data", "Serial Text"};
    // Without the sound, audioData ends up empty in the caller's record; sound from an earlier
    // read does not linger there.
    if (withAudio) {
        longFields.push_back("AudioData");
    }
    for (const char* field : longFields) {
        auto value = set.ReadWhole(field);
        // Null is damage only for the image. A Null "Serial Text" or "AudioData" becomes an empty
        // vector further down, and the row still counts as read.
        const bool imageMissing =
            value.ok() && value.value().IsNull() && std::string_view(field) == "Image Data";
        if (!value.ok() || imageMissing) {
            LogOncePerFile(
                "mobile unit database '" + win::MessageNameOf(m_db.Name()) + "': row ID " +
                std::to_string(read.id) + ": " + field + " cannot be read (" +
                (value.ok() ? std::string("Null") : value.error().message) + "); passed over");
            return false;
        }
        // The bytes are moved out of the value, which spares a second copy of a whole image.
        std::vector<uint8_t> bytes =
            value.value().IsNull() ? std::vector<uint8_t>() : std::move(value.value().BytesRef());
        if (std::string_view(field) == "Image Data") {
            read.imageData = std::move(bytes);
        } else if (std::string_view(field) == "Serial Text") {
            read.serialText = std::move(bytes);
        } else {
            read.audioData = std::move(bytes);
        }
    }
    // An empty column cannot be read into the record's text or number: the read fails.
    auto vehicle = set.GetField("VehicleID");
    DAO_TRY(vehicle);
    auto vehicleText = vehicle.value().AsText();
    DAO_TRY(vehicleText);
    read.vehicleId = std::move(vehicleText).value();
    auto quality = set.GetField("ImageQuality");
    DAO_TRY(quality);
    auto qualityByte = quality.value().AsByte();
    DAO_TRY(qualityByte);
    read.imageQuality = qualityByte.value();
    record = std::move(read);
    return true;
}

// The direction also decides whether ReadRow fetches the sound. ReadAndStep gets the row reader
// and the percent event as callbacks, so both run against the stream set and need it open.
int32_t clsrqdbaccess::GetRecord(RqStreamRecord& record, bool forward) {
    // The backward read leaves the audio out.
    return Position().ReadAndStep(
        forward, [&] { return ReadRow(*m_streamSet, record, forward); },
        [&]() -> mor::Result<void> {
            RaisePercent();
            return mor::Ok();
        });
}

int32_t clsrqdbaccess::GetNextRecordFromDatabase(RqStreamRecord& record) {
    return GetRecord(record, true);
}

int32_t clsrqdbaccess::GetPreviousRecordFromDatabase(RqStreamRecord& record) {
    return GetRecord(record, false);
}

// Reads the row through a query of its own, then moves the stream to it. After GetImage(7) the
// saved position is row 7, so GetNextRecordFromDatabase hands out row 7 again before it goes on.
// An unknown ID or a damaged row leaves the saved position alone. The record may already be filled
// when 1 comes back, if the move fails after the read.
int32_t clsrqdbaccess::GetImage(int32_t id, RqStreamRecord& record) {
    if (StreamEmpty()) {
        return 1;
    }
    // DAO_TRY returns from the function around it, so the steps sit in a lambda with a Result,
    // which is turned into the plain return code at the end. The other readers with number codes
    // do the same.
    auto result = [&]() -> mor::Result<bool> {
        // The query gets a span over this one value, so it has to be a named object that is alive
        // during the call.
        const dao::Value key = dao::Value::Long(id);
        auto query = m_db.OpenRecordset("select * from Recordstream where id=?",
                                        dao::RecordsetType::Default, {&key, 1});
        DAO_TRY(query);
        if (query.value().RecordCount() == 0) {
            return mor::MakeError(dao::kErrNoCurrentRecord, "No current record.");
        }
        auto read = ReadRow(query.value(), record, true);
        DAO_TRY(read);
        if (!read.value()) {
            return false;
        }
        // The stream has not moved yet, so this reports its old place. The call after Remember
        // reports the new one, and a listener can get two events for one row.
        RaisePercent();
        // The ID is the row's bookmark: the stream lands on it without a walk.
        DAO_TRY(m_streamSet->SetBookmark(dao::Bookmark{id}));
        DAO_TRY(Position().Remember());
        RaisePercent();
        return true;
    }();
    return result.ok() && result.value() ? 0 : 1;
}

// Reads no long values, so a row with a damaged image is still listed. The fields go straight into
// the entry, which may be half filled when 1 is returned.
int32_t clsrqdbaccess::GetNextRQRecordFromDatabase(RqListEntry& entry) {
    if (StreamEmpty()) {
        return 2;
    }
    bool wrapped = false;
    auto result = [&]() -> mor::Result<void> {
        DAO_TRY(Position().PutOnSaved());
        auto time = m_streamSet->GetField("Time");
        DAO_TRY(time);
        auto unsignedTime = time.value().AsUnsigned();
        DAO_TRY(unsignedTime);
        entry.time = unsignedTime.value();
        auto camera = LongField(*m_streamSet, "Camera Number");
        DAO_TRY(camera);
        entry.cameraNumber = camera.value();
        auto ctIndex = LongField(*m_streamSet, "Camera Titles Index");
        DAO_TRY(ctIndex);
        entry.ctIndex = ctIndex.value();
        auto id = LongField(*m_streamSet, "ID");
        DAO_TRY(id);
        entry.id = id.value();
        // Stepping past the last row wraps to the first and sets the flag. Listing three rows from
        // the first returns 0, 0 and -1 and leaves the first row saved, so a loop that does not
        // stop at -1 starts over.
        DAO_TRY(Position().Step(true, &wrapped));
        return Position().Remember();
    }();
    if (!result.ok()) {
        return 1;
    }
    return wrapped ? -1 : 0;
}

// Neither steps nor saves, so repeated peeks see the same row. An empty stream gives the value 1
// with cameraNumber untouched, while an engine failure is the Result's error.
mor::Result<int32_t> clsrqdbaccess::CameraNumberPeek(int32_t& cameraNumber) {
    if (StreamEmpty()) {
        return 1;
    }
    DAO_TRY(Position().PutOnSaved());
    auto camera = LongField(*m_streamSet, "Camera Number");
    DAO_TRY(camera);
    cameraNumber = camera.value();
    return 0;
}

// A miss moves on, so calling again continues the search: with row 1 saved, the first call looks
// at rows 1 to 11 and leaves row 12, and the second looks at 12 to 22.
mor::Result<int32_t> clsrqdbaccess::MoveToNextCamera(int32_t cameraNumber) {
    return Position().MoveToCamera(cameraNumber, true);
}

mor::Result<int32_t> clsrqdbaccess::MoveToPreviousCamera(int32_t cameraNumber) {
    return Position().MoveToCamera(cameraNumber, false);
}

void clsrqdbaccess::SetPlayPosition(float value) {
    if (StreamEmpty()) {
        return;
    }
    // The readers start from the saved position, not from where the set stands, so the jump has no
    // effect on them until it is remembered. If the jump fails, the old position stays.
    if (m_streamSet->SetPercentPosition(value).ok()) {
        (void)Position().Remember();
    }
}

mor::Result<void> clsrqdbaccess::DeleteCurrentRecord() {
    return Position().DeleteCurrent();
}

// Reads the table's first row straight into the caller's record. A failure midway leaves a mix:
// with "IRNumber" empty, the time triggered, both time texts and the badge are new, the rest is
// old.
int16_t clsrqdbaccess::GetAlarmInfo(RqAlarmRecord& alarm) {
    auto read = [&]() -> mor::Result<void> {
        auto info = m_db.OpenRecordset("RQAlarmInfo", dao::RecordsetType::Table);
        DAO_TRY(info);
        const dao::Recordset& row = info.value();
        DAO_TRY(info.value().MoveFirst());
        auto triggered = row.GetField("TimeTriggered");
        DAO_TRY(triggered);
        auto time = triggered.value().AsUnsigned();
        DAO_TRY(time);
        alarm.timeTriggered = time.value();
        const std::pair<const char*, std::string*> texts[] = {{"TimeReceived", &alarm.timeReceived},
                                                              {"TimeAck", &alarm.timeAck},
                                                              {"BadgeID", &alarm.badgeId},
                                                              {"IRNumber", &alarm.irNumber},
                                                              {"Comment", &alarm.comment}};
        for (const auto& [field, out] : texts) {
            auto text = TextField(row, field);
            DAO_TRY(text);
            *out = std::move(text).value();
        }
        auto type = LongField(row, "AlarmType");
        DAO_TRY(type);
        alarm.alarmType = type.value();
        return mor::Ok();
    }();
    return read.ok() ? 0 : 1;
}

// An empty table fails at MoveFirst and gives 1 with nothing changed. Later failures can leave the
// unit partly overwritten, but the badge is assigned last and so changes only on success.
int16_t clsrqdbaccess::GetDisplayInfo(std::string& badge, ConnectionRecordData& unit) {
    auto read = [&]() -> mor::Result<void> {
        auto info = m_db.OpenRecordset("RQAlarmInfo", dao::RecordsetType::Table);
        DAO_TRY(info);
        DAO_TRY(info.value().MoveFirst());
        const dao::Recordset& row = info.value();
        const std::pair<const char*, uint16_t*> versions[] = {
            {"FPGAVersion", &unit.FPGAVersion},
            {"IO_CodeVersion", &unit.IO_CodeVersion},
            {"IO_MenuVersion", &unit.IO_MenuVersion}};
        // The cast keeps the low 16 bits, so a version stored as -1 comes back as 65535.
        for (const auto& [field, out] : versions) {
            auto value = LongField(row, field);
            DAO_TRY(value);
            *out = uint16_t(value.value());
        }
        const std::pair<const char*, std::string*> texts[] = {{"PPCVersion", &unit.PPCVersion},
                                                              {"MACAddr", &unit.MACAddr},
                                                              {"DiskCapacity", &unit.DiskCapacity},
                                                              {"SerialNo", &unit.SerialNo},
                                                              {"VehicleID", &unit.VehicleID}};
        for (const auto& [field, out] : texts) {
            auto text = TextField(row, field);
            DAO_TRY(text);
            *out = std::move(text).value();
        }
        const std::pair<const char*, int16_t*> flags[] = {{"Audio", &unit.Audio},
                                                          {"PAL", &unit.PAL}};
        // Any nonzero value becomes 1, including the -1 that DAO uses for True.
        for (const auto& [field, out] : flags) {
            auto value = LongField(row, field);
            DAO_TRY(value);
            *out = value.value() != 0 ? 1 : 0;
        }
        auto text = TextField(row, "BadgeID");
        DAO_TRY(text);
        badge = std::move(text).value();
        return mor::Ok();
    }();
    return read.ok() ? 0 : 1;
}

// Both lists are built aside and handed over together, so the same index always means the same row
// and a failed read changes neither. The first action lands at element 0, whereas AddActions
// stores from element 1 on: a list read here and passed back unshifted would lose its first
// action.
int16_t clsrqdbaccess::GetActions(std::vector<std::string>& actions,
                                  std::vector<std::string>& actionTimes) {
    auto read = [&]() -> mor::Result<bool> {
        auto table = m_db.OpenRecordset("RQActions", dao::RecordsetType::Table);
        DAO_TRY(table);
        dao::Recordset& rows = table.value();
        if (rows.RecordCount() == 0) {
            return false;
        }
        std::vector<std::string> readActions;
        std::vector<std::string> readTimes;
        DAO_TRY(rows.MoveFirst());
        while (!rows.IsEOF()) {
            auto action = TextField(rows, "Action");
            DAO_TRY(action);
            auto time = TextField(rows, "TimeStamp");
            DAO_TRY(time);
            readActions.push_back(std::move(action).value());
            readTimes.push_back(std::move(time).value());
            DAO_TRY(rows.MoveNext());
        }
        actions = std::move(readActions);
        actionTimes = std::move(readTimes);
        return true;
    }();
    return read.ok() && read.value() ? 0 : 1;
}

} // namespace mor::readerctl
