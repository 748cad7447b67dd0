// The selection of the alarm log and the endless walk over its images: rows by group, then
// Index; each row's images by number; after the last image of the last row comes the first of
// the first, and back again.
#include "clsAlmDBAccess.h"

#include "readerctl/database/AlarmDatabaseColumns.h"
#include "readerctl/database/AlarmFieldReaders.h"

namespace mor::readerctl {

namespace {

using dao::Value;
namespace info = alarmdb::info;
namespace data = alarmdb::data;
using alarmdb::LongField;
using alarmdb::TimeField;

} // namespace

// The new list is stored first, so it stays in place even when preparing the playback fails.
mor::Result<bool> clsAlmDBAccess::SetAlarmLogSelection(std::vector<int32_t> selectedIndexes) {
    m_storedSelection = std::move(selectedIndexes);
    return InitDBPlayback();
}

// Opens the images of the row m_playRows stands on, so it has to run after each move to another
// row; otherwise the old alarm's pictures would be read beside the new alarm's fields. Sorting by
// number lets the seek choose its direction by comparing numbers.
mor::Result<void> clsAlmDBAccess::OpenPlayImages() {
    auto index = LongField(*m_playRows, info::kIndex);
    DAO_TRY(index);
    const Value key = Value::Long(index.value());
    auto images =
        m_db.OpenRecordset(std::string("Select * from ") + data::kTable + " Where(" +
                               data::kAlarmInfoIndex + " = ?) ORDER BY " + data::kImageNumber,
                           dao::RecordsetType::Dynaset, {&key, 1});
    DAO_TRY(images);
    m_playImages = std::move(images).value();
    return mor::Ok();
}

mor::Result<bool> clsAlmDBAccess::InitDBPlayback() {
    // Both recordsets go first, so a failure below leaves no playback of the former selection to
    // step through.
    m_playImages.reset();
    m_playRows.reset();
    if (m_storedSelection.empty()) {
        return MakeError(3075, "Syntax error in the selection: it names no alarm.");
    }
    // The indexes are our own numbers; they still go to the engine as parameters.
    std::vector<Value> keys;
    keys.reserve(m_storedSelection.size());
    for (const int32_t index : m_storedSelection) {
        keys.push_back(Value::Long(index));
    }
    // An index given twice still yields its row once, since IN tests membership; the order of the
    // selection is lost to the sort.
    auto rows = m_db.OpenRecordset(std::string("SELECT * From ") + info::kTable + " WHERE " +
                                       info::kIndex + " IN ( " + dao::Placeholders(keys.size()) +
                                       ") ORDER BY " + info::kAlarmGroup + ", " + info::kIndex,
                                   dao::RecordsetType::Dynaset, keys);
    DAO_TRY(rows);
    m_playRows = std::move(rows).value();
    // When no row is found, the empty set stays and no images are opened; a later step then ends
    // in error 3021.
    if (m_playRows->IsEOF()) {
        return false;
    }
    DAO_TRY(OpenPlayImages());
    m_playPosition = 0;
    m_playForward = 1;
    return !m_playImages->IsEOF();
}

mor::Result<void> clsAlmDBAccess::MarkSelection(bool mark) {
    if (!m_playRows) {
        return MakeError(91, "No alarm is selected.");
    }
    // A walk of its own over the selected rows: the playback's rows stay where play stands.
    auto rows = m_playRows->Clone();
    DAO_TRY(rows);
    dao::Recordset& walk = rows.value();
    auto transaction = m_db.BeginTrans();
    DAO_TRY(transaction);
    if (walk.RecordCount() > 0) {
        DAO_TRY(walk.MoveFirst());
    }
    while (!walk.IsEOF() && walk.RecordCount() > 0) {
        auto flags = LongField(walk, info::kUserFlags);
        DAO_TRY(flags);
        // Bit 0 set means not new, and the other bits are kept: flags 5 become 4 when marked as
        // new, and 4 become 5 when not.
        const int64_t marked = mark ? (flags.value() & 254) : (flags.value() | 1);
        DAO_TRY(walk.Edit());
        DAO_TRY(walk.SetField(info::kUserFlags, Value::Byte(static_cast<uint8_t>(marked))));
        DAO_TRY(walk.Update());
        DAO_TRY(walk.MoveNext());
    }
    return transaction.value().CommitTrans();
}

mor::Result<void> clsAlmDBAccess::SeekPlaybackImage() {
    if (!m_playRows || m_playRows->IsEOF() || m_playRows->IsBOF()) {
        return MakeError(3021, "No current record.");
    }
    dao::Recordset& rows = *m_playRows;
    auto count = LongField(rows, info::kImageCount);
    DAO_TRY(count);
    // The position counts images within the row from 0. With 3 images, showing image 2 leaves it
    // at 3, past the end, so play goes to the next row; after the last row it wraps to the first,
    // and a single row wraps to itself.
    if (m_playPosition >= count.value()) {
        DAO_TRY(rows.MoveNext());
        if (rows.IsEOF()) {
            DAO_TRY(rows.MoveFirst());
        }
        DAO_TRY(OpenPlayImages());
        m_playPosition = 0;
        return mor::Ok();
    }
    if (m_playPosition < 0) {
        DAO_TRY(rows.MovePrevious());
        if (rows.IsBOF()) {
            DAO_TRY(rows.MoveLast());
        }
        DAO_TRY(OpenPlayImages());
        // A row without images leaves the position negative, so another step back goes on to the
        // row before it.
        if (m_playImages->IsEOF()) {
            return mor::Ok();
        }
        DAO_TRY(m_playImages->MoveLast());
        auto newCount = LongField(rows, info::kImageCount);
        DAO_TRY(newCount);
        // The count is read again because the row has changed: with 4 images the position becomes
        // 3, matching the move to the last image.
        m_playPosition = newCount.value() - 1;
        return mor::Ok();
    }
    // Here the position lies within the row. The find starts from the current image, so its number
    // picks the direction; when both are equal, as for image 0 just after opening, nothing moves.
    auto number = LongField(*m_playImages, data::kImageNumber);
    DAO_TRY(number);
    const Value wanted = Value::Long(m_playPosition);
    const std::string criteria = std::string(data::kImageNumber) + " = ?";
    if (m_playPosition > number.value()) {
        DAO_TRY(m_playImages->FindNext(criteria, {&wanted, 1}));
    } else if (m_playPosition < number.value()) {
        DAO_TRY(m_playImages->FindPrevious(criteria, {&wanted, 1}));
    }
    return mor::Ok();
}

mor::Result<void> clsAlmDBAccess::ReadStep(AlarmImage& image) {
    const dao::Recordset& row = *m_playRows;
    auto count = LongField(row, info::kImageCount);
    DAO_TRY(count);
    // Filled as a copy and handed over only at the end, so a failed read leaves the caller's image
    // unchanged. Starting from the caller's values also keeps its old picture bytes for a row
    // without images.
    AlarmImage step = image;
    if (count.value() == 0) {
        auto time = TimeField(row, info::kTimeDate);
        DAO_TRY(time);
        step.time = time.value();
        step.imageNumber = -1;
    } else {
        const dao::Recordset& images = *m_playImages;
        // The whole image, however long: a picture cut short cannot be decoded.
        auto bytes = images.ReadWhole(data::kImage);
        DAO_TRY(bytes);
        step.imageData = bytes.value().IsNull() ? std::vector<uint8_t>() : bytes.value().BytesRef();
        auto number = LongField(images, data::kImageNumber);
        DAO_TRY(number);
        step.imageNumber = number.value();
        auto time = TimeField(images, data::kTime);
        DAO_TRY(time);
        step.time = time.value();
    }
    auto type = LongField(row, info::kAlarmType);
    DAO_TRY(type);
    step.alarmType = type.value();
    auto camera = LongField(row, info::kCameraNumber);
    DAO_TRY(camera);
    step.cameraNumber = camera.value();
    auto title = row.GetField(info::kCameraTitle);
    DAO_TRY(title);
    step.cameraTitle = title.value().IsNull() ? std::string() : title.value().TextRef();
    auto format = LongField(row, info::kVideoFormat);
    DAO_TRY(format);
    step.palVideoStandard = format.value() == 0;
    image = std::move(step);
    return mor::Ok();
}

mor::Result<void> clsAlmDBAccess::StepTo(AlarmImage& image) {
    DAO_TRY(SeekPlaybackImage());
    return ReadStep(image);
}

int32_t clsAlmDBAccess::GetNextImageFromDatabase(AlarmImage& image) {
    // After a step forward the position is one past the image shown; after a step back it is on
    // it. Turning forward therefore adds one first: with image 2 shown going back, 2 becomes 3 and
    // image 3 follows.
    if (m_playForward != 1) {
        ++m_playPosition;
        m_playForward = 1;
    }
    if (auto stepped = StepTo(image); !stepped.ok()) {
        Message("GetNextImageFromDatabase: " + stepped.error().message);
        return 1;
    }
    ++m_playPosition;
    return 0;
}

int32_t clsAlmDBAccess::GetPreviousImageFromDatabase(AlarmImage& image) {
    // Turning round takes two off: with image 2 just shown going forward the position is 3, and 1
    // is the image before it. Going on backward takes off one.
    --m_playPosition;
    if (m_playForward == 1) {
        --m_playPosition;
        m_playForward = 0;
    }
    if (auto stepped = StepTo(image); !stepped.ok()) {
        Message("GetPreviousImageFromDatabase: " + stepped.error().message);
        return 1;
    }
    return 0;
}

} // namespace mor::readerctl
