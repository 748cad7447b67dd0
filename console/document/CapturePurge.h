#pragma once
// Frees disk space by deleting captured stills, oldest month first. Stills lie in month
// folders ("01" to "12") of user folders below the capture root (UserFolders::CaptureRoot);
// only files named as the console names its stills are ever deleted, and empty month and
// user folders go along the way.
//
// One purge call deletes at most one still. A still that cannot be deleted is logged once,
// left where it is and passed over by every later call of the same purge's list, so a caller
// that loops until enough is freed always comes to an end.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Appends the full Windows path of every subfolder of `folder` (a Windows path; "." and ".."
// and files are not listed), in name order; true when it appended any.
bool ListSubfolders(const std::string& folder, std::vector<std::string>& subfolders);

class CapturePurge {
public:
    // `captureRoot` a Windows path; `currentMonth` 1 to 12 (its empty folder is kept for the
    // stills still to come). `undeletable` keeps the stills that would not go, across purges.
    CapturePurge(std::string captureRoot, int currentMonth, std::set<std::string>& undeletable);
    ~CapturePurge();
    CapturePurge(const CapturePurge&) = delete;
    CapturePurge& operator=(const CapturePurge&) = delete;

    // Tries the months after the current one, wrapping, and the current month last; returns
    // the bytes freed by the first month that gave up a still, 0 when none did.
    uint64_t PurgeOldestCaptureMonth(int* counter);
    // Deletes at most one still of `month` (1 to 12); adds 1 to *counter for each user folder
    // holding one. Returns the bytes freed: 0 when no still was found or it could not be
    // deleted.
    uint64_t PurgeOldCaptureFiles(int* counter, int month);

    // Purges until `target` bytes are freed or the calls reach the counter (starting at 100,
    // raised by the purge calls) less 10: with nothing left to delete, 90 calls.
    struct Outcome {
        uint64_t freed = 0;
        int calls = 0;
    };
    Outcome FreeSpace(uint64_t target);

private:
    struct MonthListing;
    struct UserListing;
    struct Listing;

    std::string m_strRoot;
    int m_nCurrentMonth;
    std::set<std::string>& m_Undeletable;
    std::unique_ptr<Listing> m_listing; // while FreeSpace runs
};
