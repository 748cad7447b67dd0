// Fuzz entry point for the search of an open raw recording. The input is a search and a
// recording of up to 8 blocks held in memory:
//   byte 0       what to search: 0 text, 1 alarm, 2 event, 3 motion, 4 nearest field,
//                5 retail lines, else nothing
//   bytes 1-2    camera (or event, or motion) mask of cameras 1-16, big-endian
//   bytes 3-4    mask of cameras 17-32
//   bytes 5-8    start time, bytes 9-12 stop time (the target of a nearest-field lookup)
//   byte 13      the byte every motion grid cell is made of
//   bytes 14-15  unused
//   then per block: 1,024 bytes of block information and up to 8,192 bytes of the block's
//   start (where the trailing records of its first fields lie); the rest of a block reads 0.
// The scan lists only fields of blocks of the file, texts of at most 500 bytes, counts at
// most every block as damaged, and closes its progress window whatever it met.
#include "readerctl/browse/RecordedFileSearch.h"
#include "fuzz/AnsweredPrompts.h"
#include "fuzz/FuzzChecks.h"
#include "platform/codec/kelvadi.h"
#include "readerctl/EventRecorder.h"
#include "readerctl/core/MotionSearch.h"
#include "readerctl/core/SearchWindows.h"
#include "readerctl/core/SharedTables.h"
#include "tests/readerctl/SeamFakes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace mor;
using namespace mor::readerctl;

namespace {

constexpr size_t kParameterBytes = 16;
constexpr size_t kInfoBytes = 1024;
constexpr size_t kHeadBytes = 8192;
constexpr size_t kMaxBlocks = 8;
constexpr uint64_t kBlockBytes = 2'097'152;
constexpr uint64_t kInfoAt = 0x1FFC00;

struct MemoryBlock {
    std::vector<uint8_t> info = std::vector<uint8_t>(kInfoBytes, 0);
    std::vector<uint8_t> head = std::vector<uint8_t>(kHeadBytes, 0);
};

class CheckingWindows : public FakeSearchWindows {
public:
    struct Results : FakeFileSearchResultsWindow {
        void Add60DItem(const RawSearchHit& hit) override { hits.push_back(hit); }
        std::vector<RawSearchHit> hits;
    };
    FileSearchResultsWindow& OpenFileSearch60D(bool& created) override {
        created = true;
        return results;
    }
    FileSearchResultsWindow* FindFileSearch60D() override { return &results; }
    SearchProgressWindow& OpenSearchProgress60D() override {
        progressOpen = true;
        return progress;
    }
    void CloseSearchProgress60D() override { progressOpen = false; }

    Results results;
    FakeSearchProgressWindow progress;
    bool progressOpen = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzcheck::AnsweredPrompts prompts;
    static const bool installed = (mor::afx::SetPromptHandler(&prompts), true);
    static_cast<void>(installed);
    if (size < kParameterBytes) {
        return 0;
    }
    std::vector<MemoryBlock> blocks;
    for (size_t at = kParameterBytes; at < size && blocks.size() < kMaxBlocks;) {
        MemoryBlock& block = blocks.emplace_back();
        const size_t info = std::min(kInfoBytes, size - at);
        std::memcpy(block.info.data(), data + at, info);
        at += info;
        const size_t head = std::min(kHeadBytes, size - at);
        std::memcpy(block.head.data(), data + at, head);
        at += head;
    }

    SearchParameters& search = Tables().Search;
    search = SearchParameters{};
    ResetMotionSearch();
    ResetRawSearch();
    const uint8_t kind = data[0];
    const int32_t low = int32_t(kelvadi::be16(data + 1));
    const int32_t high = int32_t(kelvadi::be16(data + 3));
    search.SearchStartTime = int32_t(kelvadi::be32(data + 5));
    search.SearchStopTime = int32_t(kelvadi::be32(data + 9));
    MotionSearch& motion = MotionSearchTables();
    switch (kind) {
    case 0:
    case 5:
        search.SearchText = "*";
        search.SearchMask16 = low;
        search.SearchMask32 = high;
        search.SearchStrings[0] = {"VOID", true};
        search.Conditions[0] = {"TOTAL", ">=", "10", "", true};
        RawSearch().retailMode = kind == 5;
        break;
    case 1:
        search.SearchMask16 = low;
        search.SearchMask32 = high;
        break;
    case 2:
        search.EventMask16 = low;
        search.EventMask32 = high;
        break;
    case 3:
        motion.MotionSearchFlag = true;
        motion.MotionSearchCameraMask = low;
        for (MotionGrid& grid : motion.MotionSearchGrids) {
            grid.fill(data[13]);
        }
        break;
    default:
        break;
    }

    RecordedFileReader reader;
    reader.blockCount = int64_t(blocks.size());
    reader.read = [&blocks](uint64_t offset, std::span<uint8_t> into) -> Result<void> {
        const uint64_t block = offset / kBlockBytes;
        const uint64_t within = offset % kBlockBytes;
        if (block >= blocks.size() || within + into.size() > kBlockBytes) {
            return MakeError("past the end of the file");
        }
        std::fill(into.begin(), into.end(), uint8_t{0});
        const MemoryBlock& b = blocks[block];
        for (size_t k = 0; k < into.size(); ++k) {
            const uint64_t at = within + k;
            if (at < kHeadBytes) {
                into[k] = b.head[at];
            } else if (at >= kInfoAt) {
                into[k] = b.info[at - kInfoAt];
            }
        }
        return Ok();
    };
    RecordedFilePlay play;
    play.openFile = [&reader] { return std::optional<RecordedFileReader>(reader); };
    int32_t playedBlock = -1;
    play.playFoundField = [&playedBlock](int32_t block, uint8_t, uint8_t) { playedBlock = block; };
    play.playNearest = [&playedBlock](int32_t block, int32_t) { playedBlock = block; };

    test::EventRecorder events;
    CheckingWindows windows;
    RecordedFileSearch scan(events, windows, play);
    if (kind == 4) {
        if (!scan.GoToFilePosition(uint32_t(search.SearchStartTime)).ok() ||
            (!blocks.empty() && (playedBlock < 0 || size_t(playedBlock) >= blocks.size()))) {
            fuzzcheck::Fail("a file position search failed or played a block outside the file");
        }
    } else {
        scan.SearchRecordedFile();
    }
    if (windows.progressOpen || RawSearch().damagedBlocks > int32_t(blocks.size())) {
        fuzzcheck::Fail("the progress window stayed open or more blocks were damaged than read");
    }
    for (const RawSearchHit& hit : windows.results.hits) {
        if (hit.block < 0 || size_t(hit.block) >= blocks.size() ||
            hit.text.size() > kelvadi::kMaxTextBytes) {
            fuzzcheck::Fail("a hit outside the file's blocks or with an over-long text");
        }
    }
    return 0;
}
