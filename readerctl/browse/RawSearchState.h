#pragma once
// The state of the scan of an open raw recording: how it was asked for (retail dialog or
// command), the nearest-field lookup with its one candidate, the block in hand and the alarm or
// event run that is open. It outlives a scan; the run is cleared when a scan starts. One copy
// per thread, like the search parameters.

#include <cstdint>
#include <string>

namespace mor::readerctl {

// The distance a nearest-field lookup starts from, in seconds.
inline constexpr uint32_t kNoNearestField = 2'100'000'000;

// Where the lookup stands: one block, one field of it, its camera and how far its time lies
// from the target, always taken together.
struct NearestFieldCandidate {
    int32_t block = 0;
    uint8_t field = 0;
    uint8_t camera = 0;
    uint32_t distance = kNoNearestField;
};

struct RawSearchRun {
    bool open = false;
    // The cameras of the run, cameras 1-16 and 17-32.
    uint32_t cameras16 = 0;
    uint32_t cameras32 = 0;
    uint32_t startTime = 0;
    uint32_t endTime = 0;
    int32_t block = 0;
    uint8_t field = 0;
    uint8_t camera = 0;
    std::string typeText;
};

struct RawSearchBlock {
    uint8_t format = 0;
    uint8_t fieldCount = 0;
    uint32_t startTime = 0;
    uint32_t endTime = 0;
    uint32_t alarm16 = 0;
    uint32_t alarm32 = 0;
    uint32_t event16 = 0;
    uint32_t motion = 0;
    uint32_t text = 0;
};

struct RawSearchState {
    // Asked for by the retail dialog (true) or by command 127 (false).
    bool retailMode = false;
    bool nearestFieldMode = false;
    uint32_t nearestTarget = 0;
    bool nearestFound = false;
    NearestFieldCandidate nearest;
    RawSearchBlock current;
    RawSearchRun run;
    // Blocks the last scan could not read or found damaged; they were skipped.
    int32_t damagedBlocks = 0;
};

// This thread's scan state.
RawSearchState& RawSearch();
void ResetRawSearch();

} // namespace mor::readerctl
