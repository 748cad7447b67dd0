// Reading, moving and positioning in a recording.
#include "clsDBAccess.h"

#include "platform/win/WinPath.h"

#include <cmath>

namespace mor::readerctl {

// Reads records for playback and moves the current place by step, by camera, by percentage or by
// time. A method that needs the place wraps the stream recordset and the saved bookmark in a fresh
// StreamPosition, so nothing but the two members carries over between calls. The bookmark is the
// place that counts: the recordset itself may stand elsewhere, as it does past its last record
// after a time search. PositionFilePlay is raised only after a jump has succeeded.
StreamPosition clsDBAccess::Position() {
    return {m_streamSet ? &*m_streamSet : nullptr, m_currentBookmark};
}

// Works in a local record and moves it into the caller's only at the end, so an error or a false
// leaves the caller's record as it was. A failing number field is an error, while a bad image is
// only a false. The stream is used unchecked: call this only while it is open.
mor::Result<bool> clsDBAccess::ReadCurrent(StreamRecord& record) {
    dao::Recordset& stream = *m_streamSet;
    StreamRecord read;
    // Joins reading a field and converting it, so that a failure of either leaves ReadCurrent
    // through the same DAO_TRY.
    auto number = [&](const char* field, auto convert) -> mor::Result<void> {
        auto value = stream.GetField(field);
        DAO_TRY(value);
        return convert(value.value());
    };
    DAO_TRY(number("Time", [&](const dao::Value& v) -> mor::Result<void> {
        auto time = v.AsUnsigned();
        DAO_TRY(time);
        read.time = time.value();
        return mor::Ok();
    }));
    DAO_TRY(number("Flags", [&](const dao::Value& v) -> mor::Result<void> {
        auto flags = v.AsByte();
        DAO_TRY(flags);
        read.flags = flags.value();
        return mor::Ok();
    }));
    DAO_TRY(number("Camera Titles Index", [&](const dao::Value& v) -> mor::Result<void> {
        auto index = v.AsLong();
        DAO_TRY(index);
        read.ctIndex = index.value();
        return mor::Ok();
    }));
    DAO_TRY(number("Camera Number", [&](const dao::Value& v) -> mor::Result<void> {
        auto camera = v.AsLong();
        DAO_TRY(camera);
        read.cameraNumber = camera.value();
        return mor::Ok();
    }));
    // An image that is Null or past the layer's cap makes the row unreadable, not the file.
    auto image = stream.ReadWhole("Image Data");
    if (!image.ok() || image.value().IsNull()) {
        LogOncePerFile("recording '" + win::MessageNameOf(m_db.Name()) + "': row " +
                       std::to_string(stream.AbsolutePosition()) + " has no readable image (" +
                       (image.ok() ? std::string("Null") : image.error().message) +
                       "); passed over");
        return false;
    }
    read.imageData = std::move(image.value().BytesRef());
    auto text = stream.ReadWhole("Serial Text");
    // Text never makes a record unreadable: after a failed read, a Null or the single byte 0,
    // serialText stays empty and the image is still handed out.
    if (text.ok() && !text.value().IsNull() &&
        !(text.value().BytesRef().size() == 1 && text.value().BytesRef()[0] == 0)) {
        read.serialText = std::move(text.value().BytesRef());
    }
    record = std::move(read);
    return true;
}

// Serves both directions. The first callback answers false for a record to pass over; the second
// reports the place in percent, and its error goes back to ReadAndStep.
int32_t clsDBAccess::GetRecord(StreamRecord& record, bool forward) {
    // Rows without a readable image are stepped past; only a table without a readable row
    // ends play.
    return Position().ReadAndStep(
        forward, [&] { return ReadCurrent(record); },
        [&]() -> mor::Result<void> {
            auto percent = m_streamSet->PercentPosition();
            DAO_TRY(percent);
            if (PositionAsPercentage) {
                PositionAsPercentage(percent.value());
            }
            return mor::Ok();
        });
}

int32_t clsDBAccess::GetNextRecordFromDatabase(StreamRecord& record) {
    return GetRecord(record, true);
}

int32_t clsDBAccess::GetPreviousRecordFromDatabase(StreamRecord& record) {
    return GetRecord(record, false);
}

mor::Result<int32_t> clsDBAccess::CameraNumberPeek(int32_t& cameraNumber) {
    if (!m_streamSet || m_streamSet->RecordCount() == 0) {
        return 1;
    }
    // The recordset may stand away from the saved record, so it is put back there before the field
    // is read.
    DAO_TRY(Position().PutOnSaved());
    auto camera = m_streamSet->GetField("Camera Number");
    DAO_TRY(camera);
    auto number = camera.value().AsLong();
    DAO_TRY(number);
    cameraNumber = number.value();
    return 0;
}

mor::Result<int32_t> clsDBAccess::MoveToNextCamera(int32_t cameraNumber) {
    return Position().MoveToCamera(cameraNumber, true);
}

mor::Result<int32_t> clsDBAccess::MoveToPreviousCamera(int32_t cameraNumber) {
    return Position().MoveToCamera(cameraNumber, false);
}

void clsDBAccess::SetPlayPosition(float value) {
    if (!m_streamSet) {
        return;
    }
    // The new place is saved only if the move worked; otherwise the earlier bookmark stays in
    // force.
    if (m_streamSet->SetPercentPosition(value).ok()) {
        (void)Position().Remember();
    }
}

void clsDBAccess::SetPlayPercentage(int32_t value) {
    auto moved = [&]() -> mor::Result<void> {
        if (!m_streamSet) {
            return mor::MakeError(dao::kErrClosed, "The database or recordset is closed.");
        }
        // In DAO the count is sure to be complete only once the last record has been reached, so
        // this move comes before RecordCount.
        DAO_TRY(m_streamSet->MoveLast());
        // With 1000 records, 32767 gives 1000 / 65536 * 32768 = 500, and 65535 gives 1000, which
        // the test below brings back to 999, the last zero-based position.
        const double n = m_streamSet->RecordCount();
        // Nearest whole position, halves to the even neighbour; never past the last row.
        double p = std::nearbyint(n / 65536.0 * (double(value) + 1.0));
        if (p >= n) {
            p = n - 1;
        }
        DAO_TRY(m_streamSet->SetAbsolutePosition(int32_t(p)));
        return Position().Remember();
    }();
    if (!moved.ok()) {
        Message("GOto search percent err :" + moved.error().message);
        return;
    }
    if (PositionFilePlay) {
        PositionFilePlay();
    }
}

// Only a missing or empty recordset gives 1. Both a finished search and one that failed with a
// message give nullopt, but just the finished one raises the event.
std::optional<int32_t> clsDBAccess::GotoTimeSearch(uint32_t time) {
    if (!m_streamSet || m_streamSet->RecordCount() == 0) {
        return 1;
    }
    auto walked = [&]() -> mor::Result<void> {
        dao::Recordset& stream = *m_streamSet;
        // Unless a form is forced, the query is used only for a file held exclusively and
        // read-only, where no other user can add rows the recordset lacks.
        const bool byQuery =
            m_timeSearchForm == TimeSearchForm::Query ||
            (m_timeSearchForm == TimeSearchForm::ByOpen && m_db.Exclusive() && m_db.ReadOnly());
        if (byQuery) {
            auto nearest = m_db.NearestRow("RecordStream", "Time", int64_t(time));
            DAO_TRY(nearest);
            if (nearest.value()) {
                // The recordset must accept the bookmark before it is saved, so a failure here
                // keeps the old place.
                DAO_TRY(stream.SetBookmark(*nearest.value()));
                m_currentBookmark = *nearest.value();
            }
            // Past the last record, as the walk leaves it.
            DAO_TRY(stream.MoveLast());
            return stream.MoveNext();
        }
        DAO_TRY(stream.MoveFirst());
        // Differences of unsigned 32-bit times in 64 bits; the last of equally near wins.
        std::optional<int64_t> best;
        while (!stream.IsEOF()) {
            auto value = stream.GetField("Time");
            DAO_TRY(value);
            auto recorded = value.value().AsUnsigned();
            DAO_TRY(recorded);
            const int64_t distance = std::llabs(int64_t(recorded.value()) - int64_t(time));
            // For time 100 and records at 90, 110 and 130 the distances are 10, 10 and 30: 90 is
            // saved first, 110 replaces it because equal counts, and 130 is passed by.
            if (!best || distance <= *best) {
                best = distance;
                DAO_TRY(Position().Remember());
            }
            DAO_TRY(stream.MoveNext());
        }
        // The recordset stands past its last record, as the walk left it.
        return mor::Ok();
    }();
    if (!walked.ok()) {
        Message("GOto search err :" + walked.error().message);
        return std::nullopt;
    }
    if (PositionFilePlay) {
        PositionFilePlay();
    }
    return std::nullopt;
}

mor::Result<void> clsDBAccess::DeleteCurrentRecord() {
    return Position().DeleteCurrent();
}

} // namespace mor::readerctl
