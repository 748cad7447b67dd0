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
