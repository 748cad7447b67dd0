/*
 * Creates, opens and closes a recording file, appends images and camera titles to it and reads
 * titles back. OpenDatabase fills the connection and the two recordsets that the add and read
 * calls work through; without their recordset these calls return 1. AddCameraTitles remembers the
 * number of the row it stored and AddToDatabase writes that number into each image row, so titles
 * have to be stored before the images they belong to. A running total of image bytes, cleared when
 * a new file is made, makes AddToDatabase refuse images beyond the budget.
 */
#include "clsDBAccess.h"

#include "platform/vb/VbPrompts.h"
#include "platform/win/WinPath.h"
#include "readerctl/database/NewDatabaseFile.h"

namespace mor::readerctl {

namespace {

using dao::FieldDef;
using dao::Type;

// AddToDatabase writes by these field names, so both have to change together; the two LongBinary
// fields are the ones it fills with AppendChunk.
dao::TableDef RecordStreamTable() {
    return {"RecordStream",
            {FieldDef{"Time", Type::Long, 0, 0, false, false, true}, FieldDef{"Flags", Type::Byte},
             FieldDef{"Camera Number", Type::Long}, FieldDef{"Camera Titles Index", Type::Long},
             FieldDef{"Serial Text", Type::LongBinary}, FieldDef{"Image Data", Type::LongBinary}},
            {}};
}

// The new file's whole content, as a recording starts.
mor::Result<void> FillNewRecording(dao::Database& db) {
    DAO_TRY(AppendRecordingProperties(db));
    DAO_TRY(db.AppendTableDef(RecordStreamTable()));
    DAO_TRY(db.AppendTableDef(CameraTitlesTable()));
    // The close comes last and its result is returned, so a file that fails to close counts as not
    // built.
    return db.Close();
}

} // namespace

clsDBAccess::clsDBAccess() = default;
clsDBAccess::~clsDBAccess() = default;

int32_t clsDBAccess::CreateNewDatabase(const std::string& dbName) {
    if (dbName.empty()) {
        return 1;
    }
    // Built beside the final name and renamed over it only when whole: a failure leaves the
    // old file as it was and no half-made one. The container names the file in its Windows
    // form, and the refusal names it so.
    const mor::Result<std::filesystem::path> native = win::ToNativePath(dbName);
    const mor::Result<void> result =
        native.ok() ? BuildNewDatabase(native.value().string(), FillNewRecording)
                    : mor::Result<void>(native.error());
    if (!result.ok()) {
        Message(win::NamedAsGiven(result.error().message, dbName));
        return 1;
    }
    // Cleared only once the new file stands; a failed creation leaves the total as it was.
    m_imageBytesTotal = 0;
    return 0;
}

int32_t clsDBAccess::SetDatabaseProperty(const std::string& propertyName,
                                         const std::string& value) {
    return m_db.SetProperty(propertyName, dao::Value::Text(value)).ok() ? 0 : 1;
}

int32_t clsDBAccess::OpenDatabase(const std::string& dbName, const std::string& dbTableName,
                                  uint8_t& videoFormat, bool readOnly) {
    // The steps run in one lambda so that a failure at any of them reaches the same cleanup below.
    auto opened = [&]() -> mor::Result<void> {
        // The container names the file in its Windows form ("c:\data\rec.rdb"): the file lies
        // on that drive. A native path stays as it is.
        auto native = win::ToNativePath(dbName);
        DAO_TRY(native);
        DAO_TRY(OpenRecordingStream(native.value().string(), dbTableName, readOnly, m_db,
                                    videoFormat, m_streamSet));
        return OpenCameraTitles(m_db, m_titleSet);
    }();
    if (!opened.ok()) {
        if (m_db.IsOpen()) {
            (void)m_db.Close();
        }
        // The stream may have opened before the titles failed, so both sets are dropped and later
        // add calls find no recordset and refuse.
        m_streamSet.reset();
        m_titleSet.reset();
        Message("Error: " + win::NamedAsGiven(opened.error().message, dbName));
        // Zero would read as success, so an error without a number becomes 1.
        return opened.error().number != 0 ? opened.error().number : 1;
    }
    m_currentBookmark.reset();
    VideoFormatUpdated = false;
    ForgetLoggedLines();
    return 0;
}

mor::Result<void> clsDBAccess::CloseDatabase() {
    // The result is kept for the caller while the recordsets and the handle are dropped
    // regardless, even after a failed close.
    auto closed = m_db.Close();
    m_titleSet.reset();
    m_streamSet.reset();
    m_db = dao::Database();
    return closed;
}

int32_t clsDBAccess::AddCameraTitles(std::span<const uint8_t> titleData) {
    if (!m_titleSet) {
        return 1;
    }
    dao::Recordset& titles = *m_titleSet;
    auto added = [&]() -> mor::Result<void> {
        DAO_TRY(titles.AddNew());
        DAO_TRY(titles.AppendChunk("Camera Title Data", titleData));
        DAO_TRY(titles.Update());
        // The new row's Index is read back from the last row; on a failure the former index stays
        // in force for later images.
        DAO_TRY(titles.MoveLast());
        auto index = titles.GetField("Index");
        DAO_TRY(index);
        auto number = index.value().AsLong();
        DAO_TRY(number);
        m_currentTitlesIndex = number.value();
        return mor::Ok();
    }();
    return added.ok() ? 0 : 1;
}

int32_t clsDBAccess::GetCameraTitles(int32_t index, std::vector<uint8_t>& titleData) {
    if (!m_titleSet) {
        return 1;
    }
    const dao::Value key = dao::Value::Long(index);
    if (!m_titleSet->Seek("=", {&key, 1}).ok() || m_titleSet->NoMatch()) {
        return 1;
    }
    auto value = m_titleSet->ReadWhole("Camera Title Data");
    if (!value.ok() || value.value().IsNull()) {
        return 1;
    }
    // Written only on success, so the caller's bytes survive a missing or null title.
    titleData = value.value().BytesRef();
    return 0;
}

int32_t clsDBAccess::AddToDatabase(uint32_t time, uint8_t flags, int32_t cameraNumber,
                                   std::span<const uint8_t> serialText,
                                   std::span<const uint8_t> imageData) {
    // The budget counts each image's upper bound (its size less one), the refused one too.
    m_imageBytesTotal += int64_t(imageData.size()) - 1;
    if (m_imageBytesTotal > INT32_MAX) {
        Message("Recording will stop. Error: Overflow", vb::vbExclamation, "Message");
        return 1;
    }
    // A total equal to the budget is still accepted; going past it returns 1 without a prompt,
    // unlike the other refusals here.
    if (m_imageBytesTotal > m_imageBudget) {
        return 1;
    }
    if (!m_streamSet) {
        Message("Recording will stop. Error: The database or recordset is closed.",
                vb::vbExclamation, "Message");
        return 1;
    }
    dao::Recordset& stream = *m_streamSet;
    auto added = [&]() -> mor::Result<void> {
        DAO_TRY(stream.AddNew());
        DAO_TRY(stream.SetField("Time", dao::Value::Long(time)));
        DAO_TRY(stream.SetField("Flags", dao::Value::Byte(flags)));
        DAO_TRY(stream.SetField("Camera Number", dao::Value::Long(cameraNumber)));
        DAO_TRY(stream.SetField("Camera Titles Index", dao::Value::Long(m_currentTitlesIndex)));
        DAO_TRY(stream.AppendChunk("Image Data", imageData));
        DAO_TRY(stream.AppendChunk("Serial Text", serialText));
        DAO_TRY(stream.Update());
        DAO_TRY(stream.MoveFirst());
        m_currentBookmark.reset();
        return mor::Ok();
    }();
    if (!added.ok()) {
        // Drops the half-filled new row, so it is not left pending after the failure.
        stream.CancelUpdate();
        Message("Recording will stop. Error: " + added.error().message, vb::vbExclamation,
                "Message");
        return 1;
    }
    return 0;
}

} // namespace mor::readerctl
