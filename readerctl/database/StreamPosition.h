#pragma once
// The saved position both recording databases read from: a bookmark of the stream's recordset
// naming the row the next read returns (none: the first row). Steps wrap at both ends, so play
// runs round the recording until stopped.

#include "platform/base/Result.h"
#include "platform/dao/Dao.h"

#include <optional>

namespace mor::readerctl {

struct StreamPosition {
    dao::Recordset* stream = nullptr;
    std::optional<dao::Bookmark>& saved;

    // The recordset at the saved row, or at the first when none is saved.
    mor::Result<void> PutOnSaved();
    // One row forward (backward), from the last to the first (the first to the last); `wrapped`
    // is set when a forward step wrapped.
    mor::Result<void> Step(bool forward, bool* wrapped = nullptr);
    mor::Result<void> Remember();
    // The saved row or one of the ten after (before) it of that camera: 0, saved; else 1, the
    // row 11 further on saved.
    mor::Result<int32_t> MoveToCamera(int32_t cameraNumber, bool forward);
    // Deletes the row the recordset stands on; the next read starts at the first row.
    mor::Result<void> DeleteCurrent();

    // A playback step: the row at the saved position read by `readRow` (a Result<bool>: false
    // for a damaged row, stepped past), `onRead` run for the row read (its percent event), then
    // a step forward (backward) remembered: 0; 1 when the stream is empty, no row of it could be
    // read (the saved position stays where it was) or the engine failed.
    template <class ReadRow, class OnRead>
    int32_t ReadAndStep(bool forward, ReadRow&& readRow, OnRead&& onRead) {
        if (stream == nullptr || stream->RecordCount() == 0) {
            return 1;
        }
        auto result = [&]() -> mor::Result<int32_t> {
            DAO_TRY(PutOnSaved());
            const int32_t rows = stream->RecordCount();
            for (int32_t looked = 0; looked < rows; ++looked) {
                mor::Result<bool> read = readRow();
                DAO_TRY(read);
                if (read.value()) {
                    DAO_TRY(onRead());
                    DAO_TRY(Step(forward));
                    DAO_TRY(Remember());
                    return 0;
                }
                DAO_TRY(Step(forward));
            }
            return 1;
        }();
        if (!result.ok()) {
            return 1;
        }
        if (result.value() != 0) {
            (void)PutOnSaved();
        }
        return result.value();
    }
};

// Closes and deletes a search copy however the search ends.
class SearchCopyGuard {
public:
    explicit SearchCopyGuard(dao::Database& copy) : m_copy(copy) {}
    ~SearchCopyGuard();
    SearchCopyGuard(const SearchCopyGuard&) = delete;
    SearchCopyGuard& operator=(const SearchCopyGuard&) = delete;

private:
    dao::Database& m_copy;
};

} // namespace mor::readerctl
