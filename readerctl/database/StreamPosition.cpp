/*
 * Moves through a stream's rows in a ring and keeps the place for the next read as a bookmark that
 * the owner holds. A move starts by returning to the saved row, steps from there and then
 * remembers where it stopped, so other use of the recordset in between does not shift playback.
 */
#include "readerctl/database/StreamPosition.h"

namespace mor::readerctl {

namespace {

mor::Error Closed() {
    return mor::MakeError(dao::kErrClosed, "The database or recordset is closed.");
}

} // namespace

mor::Result<void> StreamPosition::PutOnSaved() {
    if (stream == nullptr) {
        return Closed();
    }
    return saved ? stream->SetBookmark(*saved) : stream->MoveFirst();
}

// Expects a stream, which the callers check first. The flag is only ever set to true, so the
// caller clears it beforehand; a backward wrap is not reported.
mor::Result<void> StreamPosition::Step(bool forward, bool* wrapped) {
    if (forward) {
        DAO_TRY(stream->MoveNext());
        if (!stream->IsEOF()) {
            return mor::Ok();
        }
        if (wrapped != nullptr) {
            *wrapped = true;
        }
        return stream->MoveFirst();
    }
    DAO_TRY(stream->MovePrevious());
    return stream->IsBOF() ? stream->MoveLast() : mor::Ok();
}

mor::Result<void> StreamPosition::Remember() {
    auto bookmark = stream->GetBookmark();
    DAO_TRY(bookmark);
    saved = bookmark.value();
    return mor::Ok();
}

mor::Result<int32_t> StreamPosition::MoveToCamera(int32_t cameraNumber, bool forward) {
    if (stream == nullptr || stream->RecordCount() == 0) {
        return 1;
    }
    DAO_TRY(PutOnSaved());
    // In a stream of fewer than 11 rows the steps wrap and look at some rows again.
    for (int look = 0; look < 11; ++look) {
        auto camera = stream->GetField("Camera Number");
        DAO_TRY(camera);
        if (!camera.value().IsNull() && camera.value().Integer() == cameraNumber) {
            DAO_TRY(Remember());
            return 0;
        }
        DAO_TRY(Step(forward));
    }
    DAO_TRY(Remember());
    return 1;
}

mor::Result<void> StreamPosition::DeleteCurrent() {
    if (stream == nullptr) {
        return Closed();
    }
    if (stream->RecordCount() == 0) {
        return mor::Ok();
    }
    DAO_TRY(stream->Delete());
    DAO_TRY(stream->MoveNext());
    if (stream->IsEOF() && stream->RecordCount() > 0) {
        DAO_TRY(stream->MoveFirst());
    }
    // The bookmark may name the row just deleted, so it is dropped.
    saved.reset();
    return mor::Ok();
}

SearchCopyGuard::~SearchCopyGuard() {
    if (m_copy.IsOpen()) {
        // The path is taken before the close, since the file is deleted by it afterwards.
        const dao::Path path = m_copy.Name();
        (void)m_copy.Close();
        (void)dao::DeleteDatabaseFile(path);
    }
}

} // namespace mor::readerctl
