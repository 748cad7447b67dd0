// The search of an open raw recording over sparse files of blocks written by hand: each kind of
// search on each table family, runs across blocks, retail lines, the nearest field, Cancel, and
// blocks damaged in each way the scan checks.
#include "readerctl/browse/RawRecordingFixtures.h"

#include "platform/win/ReadOnlyFile.h"
#include "platform/win/SysCalls.h"
#include "platform/win/Warning.h"
#include "readerctl/EventRecorder.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/browse/RecordedFileSearch.h"
#include "readerctl/core/MotionSearch.h"
#include "readerctl/core/SearchWindows.h"
#include "readerctl/core/SharedTables.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace mor::readerctl {

// A hit as a failed expectation prints it (found by argument-dependent lookup).
std::ostream& operator<<(std::ostream& out, const RawSearchHit& h) {
    // Field and camera are bytes; without the int casts the stream would print them as characters.
    return out << "{" << h.startTime << ".." << h.endTime << " block " << h.block << " field "
               << int(h.field) << " camera " << int(h.camera) << " '" << h.text << "' "
               << h.typeText << " [" << h.cameraText << "]}";
}

} // namespace mor::readerctl

namespace mor::readerctl::test {
namespace {

// The results and progress windows as rows of what was asked of them.
class RecordingSearchWindows : public FakeSearchWindows {
public:
    // Each override adds a row to the owner's list, which makes the order of calls across both
    // windows one sequence that a test can compare.
    struct Results : FakeFileSearchResultsWindow {
        explicit Results(RecordingSearchWindows& owner) : owner(owner) {}
        bool Visible() const override { return visible; }
        void Show() override { visible = true, owner.calls.push_back("Show"); }
        // Empties the recorded hits as the real list would lose its rows, so a second scan into
        // the same window does not add to the first one's hits.
        void ClearList() override { owner.calls.push_back("ClearList"), owner.hits.clear(); }
        void Init60D() override { owner.calls.push_back("Init60D"); }
        void SetParent(const std::string& parent) override {
            owner.calls.push_back("SetParent " + parent);
        }
        void BlockUpdate() override { owner.calls.push_back("BlockUpdate"); }
        // Kept apart from the calls, so the expected order of calls does not depend on how many
        // hits a scan finds.
        void Add60DItem(const RawSearchHit& hit) override { owner.hits.push_back(hit); }
        void FreeUpdate() override { owner.calls.push_back("FreeUpdate"); }
        void SelectFirstItem() override { owner.calls.push_back("SelectFirstItem"); }
        RecordingSearchWindows& owner;
        bool visible = false;
    };
    struct Progress : FakeSearchProgressWindow {
        explicit Progress(RecordingSearchWindows& owner) : owner(owner) {}
        void ShowQuick(int16_t delayMs) override {
            owner.calls.push_back("ShowQuick " + std::to_string(delayMs));
        }
        void UpdateProgressbar(int16_t value) override { owner.progress.push_back(value); }
        RecordingSearchWindows& owner;
    };

    // There is one results object; resultsMade stands for the window's existence. The first call
    // after Reset reports it as created, later ones as reused, which decides between Init60D and
    // ClearList in the scan.
    FileSearchResultsWindow& OpenFileSearch60D(bool& created) override {
        created = !resultsMade;
        resultsMade = true;
        return results;
    }
    FileSearchResultsWindow* FindFileSearch60D() override {
        return resultsMade ? &results : nullptr;
    }
    SearchProgressWindow& OpenSearchProgress60D() override {
        progressOpen = true;
        calls.push_back("OpenProgress");
        return progressWindow;
    }
    // A row is added only if the window was open, so closing twice leaves a single CloseProgress.
    void CloseSearchProgress60D() override {
        if (progressOpen) {
            calls.push_back("CloseProgress");
        }
        progressOpen = false;
    }
    void UnloadRetailSearch() override { calls.push_back("UnloadRetailSearch"); }
    void ClearEventSearchResults() override { calls.push_back("ClearTheGrid"); }
    // Yields are counted from 1 and the count goes to the hook, which lets a test act at an exact
    // point of the scan.
    void Yield() override {
        ++yields;
        if (onYield) {
            onYield(yields);
        }
    }

    // Makes the windows as if never opened and drops the yield hook, so that one case's Cancel
    // cannot reach the next. The fixture's warnings and played rows are not touched.
    void Reset() {
        calls.clear();
        hits.clear();
        progress.clear();
        resultsMade = progressOpen = results.visible = false;
        yields = 0;
        onYield = nullptr;
    }

    std::vector<std::string> calls;
    std::vector<RawSearchHit> hits;
    std::vector<int16_t> progress;
    bool resultsMade = false;
    bool progressOpen = false;
    int yields = 0;
    std::function<void(int)> onYield;
    // The two windows only keep the reference, so handing them the owner while it is still being
    // constructed is fine.
    Results results{*this};
    Progress progressWindow{*this};
};

class RecordedFileSearchTest : public ::testing::Test {
protected:
    // The search parameters, motion grids, raw search state and stop flag are shared by the whole
    // process. Loops over cases call this again by hand, because the test framework runs it once
    // per test.
    void SetUp() override {
        Tables().Search = SearchParameters{};
        ResetMotionSearch();
        ResetRawSearch();
        SearchStopRequested() = false;
    }

    // Opens the blocks as the raw recording of the control.
    void Open(const std::vector<HandBlock>& blocks, uint64_t cutAt = 0) {
        WriteRecording(m_dir / "clip.60D", blocks, cutAt);
        auto file = win::ReadOnlyFile::Open(m_dir / "clip.60D");
        ASSERT_TRUE(file.ok()) << file.error().message;
        // The block count comes from the list and not from the file's size, so a file cut short
        // still claims all its blocks and the reads of the last one come short.
        m_reader = ReaderOfFile(std::move(file).value(), int64_t(blocks.size()));
    }

    RecordedFilePlay Play() {
        RecordedFilePlay play;
        // The reader is copied when the search asks for it, so a file opened after Play was called
        // is still the one used.
        play.openFile = [this] { return std::optional<RecordedFileReader>(m_reader); };
        // Rows read "exact block field camera", with the camera counted from 0: camera 4 appears
        // as 3.
        play.playFoundField = [this](int32_t block, uint8_t field, uint8_t camera) {
            played.push_back("exact " + std::to_string(block) + " " + std::to_string(field) + " " +
                             std::to_string(camera));
        };
        play.playNearest = [this](int32_t block, int32_t field) {
            played.push_back("nearest " + std::to_string(block) + " " + std::to_string(field));
            // Runs while the search is still inside its playback call, which lets a test start a
            // second lookup in the middle of the first.
            if (onPlay) {
                onPlay();
            }
        };
        return play;
    }

    // A new search object each time: whatever carries over from one scan to the next lies in the
    // shared state or the windows.
    std::vector<RawSearchHit> Scan() {
        RecordedFileSearch search(events, windows, Play());
        search.SearchRecordedFile();
        return windows.hits;
    }

    ScopedTempDir m_dir;
    RecordedFileReader m_reader;
    EventRecorder events;
    RecordingSearchWindows windows;
    std::vector<std::string> played;
    std::function<void()> onPlay;
    std::vector<std::string> warnings;
    // Declared after the list it fills, so the handler is removed before the list is destroyed.
    win::ScopedWarningHandler m_warnings{
        [this](std::string_view text) { warnings.emplace_back(text); }};
};

// The camera number counts from 0 while the camera list in the last argument counts from 1: camera
// 2 goes with "3".
RawSearchHit Hit(uint32_t start, uint32_t end, int32_t block, uint8_t field, uint8_t camera,
                 std::string text, std::string type, std::string cameras) {
    return {start, end, block, field, camera, std::move(text), std::move(type), std::move(cameras)};
}

// The blocks and the request are functions, so they are built after the shared state was reset for
// their case.
struct SearchCase {
    const char* name;
    std::function<std::vector<HandBlock>()> blocks;
    std::function<void(SearchParameters&, MotionSearch&, RawSearchState&)> ask;
    std::vector<RawSearchHit> expected;
};

// The same 27 characters, 0x1B, that Format48Block writes for field 0; carriage returns part the
// lines and one line is empty.
const char kVoidText[] = "VOID\r  TOTAL 12.50\r\rNO SALE";

void WholeRange(SearchParameters& s) {
    s.SearchStartTime = 0;
    s.SearchStopTime = -1; // no range: 0 to 2^32 - 1
}

TEST_F(RecordedFileSearchTest, EachKindOfSearchOnEachFamily) {
    const std::vector<SearchCase> cases = {
        {"a search with neither text, masks nor motion lists nothing",
         [] {
             return std::vector{Format48Block(), Format16Block(), Format32Block()};
         },
         [](SearchParameters& s, MotionSearch&, RawSearchState&) { WholeRange(s); },
         {}},
        {"a text search without cameras covers every camera",
         [] { return std::vector{Format48Block()}; },
         [](SearchParameters& s, MotionSearch&, RawSearchState&) {
             WholeRange(s);
             // Lower case finds "VOID", so the match ignores case, and the hit carries the field's
             // whole text.
             s.SearchText = "void";
         },
         {Hit(1'000'001, 1'000'001, 0, 0, 2, kVoidText, "Text", "3")}},
        {"a text search of a camera outside the block's text mask lists nothing",
         [] { return std::vector{Format48Block()}; },
         [](SearchParameters& s, MotionSearch&, RawSearchState&) {
             WholeRange(s);
             s.SearchText = "*";
             // The block's text mask is 0x0004, camera 3; with 0x0001 no bit is shared, so even
             // "*" finds nothing.
             s.SearchMask16 = 0x0001;
         },
         {}},
        {"a text that does not occur lists nothing",
         [] { return std::vector{Format48Block()}; },
         [](SearchParameters& s, MotionSearch&, RawSearchState&) {
             WholeRange(s);
             s.SearchText = "REFUND";
             // The mask does fit the block's camera 3, so only the text can be the reason for the
             // empty list.
             s.SearchMask16 = 0x0004;
         },
         {}},
        {"format 0x10 takes its text from the record before P, its time from the table",
         [] { return std::vector{Format16Block()}; },
         [](SearchParameters& s, MotionSearch&, RawSearchState&) {
             WholeRange(s);
             s.SearchText = "*";
             // Bit 7 is camera 8. The time is the block's 2,000,000 plus the table's 3; the record
             // itself holds time 0, so a time read from there would show at once.
             s.SearchMask16 = 0x0080;
         },
         {Hit(2'000'003, 2'000'003, 0, 0, 7, "TOTAL 12.50", "Text", "8")}},
        {"format 0x05 holds no text",
         [] {
             HandBlock b = Format16Block();
             // Only the format byte changes. The table and the text are those of the case above,
             // which does give a hit.
             b.Info(13, "05");
             return std::vector{b};
         },
         [](SearchParameters& s, MotionSearch&, RawSearchState&) {
             WholeRange(s);
             s.SearchText = "*";
         },
         {}},
        {"format 0x20 gives no text hits",
         [] { return std::vector{Format32Block()}; },
         [](SearchParameters& s, MotionSearch&, RawSearchState&) {
             WholeRange(s);
             // The block's one field does have a text sector, so the empty list follows from the
             // format.
             s.SearchText = "*";
         },
         {}},
        {"format 0x20 gives no event hits",
         [] { return std::vector{Format32Block()}; },
         [](SearchParameters& s, MotionSearch&, RawSearchState&) {
             WholeRange(s);
             // Asks for all 16 cameras, while the block has 0x0001 where other formats keep their
             // event mask. Reading it there would give a false hit for camera 1.
             s.EventMask16 = 0xFFFF;
         },
         {}},
        {"an alarm of camera 21 in a 32-camera block",
         [] { return std::vector{Format32Block()}; },
         [](SearchParameters& s, MotionSearch&, RawSearchState&) {
             WholeRange(s);
             // Bit 4 of the upper mask is camera 17 + 4 = 21. The alarm starts at 3,000,000 + 10
             // and ends with its block at 3,000,030.
             s.SearchMask32 = 0x0010;
         },
         {Hit(3'000'010, 3'000'030, 0, 0, 20, "  ", "Alarm", "21")}},
        {"an event of format 0x10 from its field",
         [] { return std::vector{Format16Block()}; },
         [](SearchParameters& s, MotionSearch&, RawSearchState&) {
             WholeRange(s);
             // Bit 1 is camera 2. The event starts at 2,000,000 + 5, its field's time, and ends
             // with the block at 2,000,060.
             s.EventMask16 = 0x0002;
         },
         {Hit(2'000'005, 2'000'060, 0, 1, 1, "  ", "Event", "2")}},
        {"motion inside camera 1's active cell",
         [] { return std::vector{Format48Block()}; },
         [](SearchParameters& s, MotionSearch& m, RawSearchState&) {
             WholeRange(s);
             m.MotionSearchFlag = true;
             m.MotionSearchCameraMask = 0x0001;
             // The grid byte 0x80 reversed is 0x01; the field's first motion byte is 0x01 as well,
             // so the two share a bit and the field is listed.
             m.MotionSearchGrids[0][0] = 0x80; // reversed: bit 0, the field's motion bit
         },
         {Hit(1'000'003, 1'000'003, 0, 1, 0, "", "Motion", "1")}},
        {"motion outside camera 1's active cells lists nothing",
         [] { return std::vector{Format48Block()}; },
         [](SearchParameters& s, MotionSearch& m, RawSearchState&) {
             WholeRange(s);
             m.MotionSearchFlag = true;
             m.MotionSearchCameraMask = 0x0001;
             // 0x01 reversed is 0x80, which shares no bit with the field's 0x01.
             m.MotionSearchGrids[0][0] = 0x01; // reversed: bit 7, not set in the field
         },
         {}},
        {"a field outside the time range is not listed",
         [] { return std::vector{Format48Block()}; },
         [](SearchParameters& s, MotionSearch&, RawSearchState&) {
             // The block, 1,000,000 to 1,000,100, overlaps this range, but field 0 is at
             // 1,000,001, one second too early: the field's own time decides.
             s.SearchStartTime = 1'000'002;
             s.SearchStopTime = 1'000'100;
             s.SearchText = "*";
         },
         {}},
        {"retail lines: each line of a field's text that a checked word accepts",
         [] { return std::vector{Format48Block()}; },
         [](SearchParameters& s, MotionSearch&, RawSearchState& r) {
             WholeRange(s);
             s.SearchText = "*";
             // The rows come in the order of the text, not of the words: TOTAL is listed first
             // although "NO SALE" is the first word. The line's leading spaces are gone, and VOID
             // and the empty line match no word.
             s.SearchStrings[0] = {"NO SALE", true};
             s.SearchStrings[1] = {"total", true};
             r.retailMode = true;
         },
         {Hit(1'000'001, 1'000'001, 0, 0, 2, "TOTAL 12.50", "Text", "3"),
          Hit(1'000'001, 1'000'001, 0, 0, 2, "NO SALE", "Text", "3")}},
        {"without retail mode the whole text is one row",
         [] { return std::vector{Format48Block()}; },
         [](SearchParameters& s, MotionSearch&, RawSearchState&) {
             WholeRange(s);
             s.SearchText = "*";
             // The word is checked, but without retail mode it neither splits nor filters the
             // text.
             s.SearchStrings[0] = {"NO SALE", true};
         },
         {Hit(1'000'001, 1'000'001, 0, 0, 2, kVoidText, "Text", "3")}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        windows.Reset();
        Open(c.blocks());
        c.ask(Tables().Search, MotionSearchTables(), RawSearch());
        EXPECT_EQ(Scan(), c.expected);
        // No block was skipped, so an empty list above means that nothing matched and not that the
        // block was rejected.
        EXPECT_EQ(RawSearch().damagedBlocks, 0);
    }
}

TEST_F(RecordedFileSearchTest, ATextLongerThan500BytesGivesItsFirst500) {
    HandBlock b = Format48Block();
    const std::string text(600, 'X');
    // Pieces are written in the order they were added, so this record overwrites the fixture's.
    // The 600 characters from offset 1036 end at 1636, well before field 1's record at 3528.
    TextRecord(b, 1024, "00 0F 42 41", "00 00 02 58", text); // length 600
    Open({b});
    WholeRange(Tables().Search);
    Tables().Search.SearchText = "*";
    const auto hits = Scan();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].text, std::string(500, 'X'));
}

TEST_F(RecordedFileSearchTest, TimesPast2028AreFoundAsUnsignedUnitTime) {
    HandBlock b = Format48Block();
    b.Times("90 00 00 00  90 00 00 64"); // 2,415,919,104 (in 2036) and 100 s on
    // Added after the fixture's own time for field 0 and therefore written over it.
    b.At(1024 - 56 + 4, "90 00 00 01");  // field 0's time
    Open({b});
    // The parameters are signed, so this start is stored as a negative number. Read as unsigned,
    // the field's 2,415,919,105 lies between 2,147,483,648 and the stop.
    Tables().Search.SearchStartTime = int32_t(0x80000000u); // 2,147,483,648: in 2028
    Tables().Search.SearchStopTime = -1;                    // 4,294,967,295: in 2096
    Tables().Search.SearchText = "*";
    const auto hits = Scan();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].startTime, 0x90000001u);
}

TEST_F(RecordedFileSearchTest, TheScanShowsItsWindowsAndClosesProgress) {
    Open({Format48Block(), Format16Block()});
    WholeRange(Tables().Search);
    Tables().Search.SearchText = "*";
    RawSearch().retailMode = true;
    Scan();
    // Progress opens before the results window is set up, the rows are added while updates are
    // blocked, and the first item is selected once they are released.
    EXPECT_EQ(windows.calls,
              (std::vector<std::string>{"UnloadRetailSearch", "OpenProgress", "ShowQuick 300",
                                        "Init60D", "SetParent RetailSearch", "Show", "BlockUpdate",
                                        "CloseProgress", "FreeUpdate", "SelectFirstItem"}));
    // One value per block, as a percentage of the blocks: 1 of 2 gives 50, 2 of 2 gives 100.
    EXPECT_EQ(windows.progress, (std::vector<int16_t>{50, 100}));
    EXPECT_EQ(events.rows, (std::vector<EventRow>{row::GenericCommand{31}}));

    // The next scan reuses the visible window.
    windows.calls.clear();
    // Only the call list was cleared; a full Reset would have made the results window count as new
    // again.
    RawSearch().retailMode = false;
    Scan();
    // ClearList stands where the first scan had Init60D.
    EXPECT_EQ(windows.calls[3], "ClearList");
    EXPECT_EQ(windows.calls[4], "SetParent AdSearch");
}

TEST_F(RecordedFileSearchTest, ConsecutiveAlarmBlocksAreOneRunThatABlockOutOfRangeDoesNotEnd) {
    Open({
        // Block 0: 100-200, camera 4's alarm at 150.
        AlarmBlock("00 00 00 64  00 00 00 C8", "00 08", "03", "00 00 00 96"),
        // Block 1: 200-300, cameras 1 and 4 in alarm.
        AlarmBlock("00 00 00 C8  00 00 01 2C", "00 09", "00", "00 00 00 C8"),
        // Block 2: 5000-5100, outside the range 100-1000: neither extends nor ends the run.
        AlarmBlock("00 00 13 88  00 00 13 EC", "00 00", "00", "00 00 13 88"),
        // Block 3: 300-400, camera 4 again: the run goes on to 400.
        AlarmBlock("00 00 01 2C  00 00 01 90", "00 08", "03", "00 00 01 2C"),
        // Block 4: 400-500, no alarm: the run is reported.
        AlarmBlock("00 00 01 90  00 00 01 F4", "00 00", "00", "00 00 01 90"),
        // Block 5: 500-600, camera 2's alarm mask, but no alarm field: a run of its own that
        // starts at the block.
        AlarmBlock("00 00 01 F4  00 00 02 58", "00 02", "01", "00 00 01 F4", false),
    });
    Tables().Search.SearchStartTime = 100;
    Tables().Search.SearchStopTime = 1000;
    // 0x000B has bits 0, 1 and 3 set.
    Tables().Search.SearchMask16 = 0x000B; // cameras 1, 2 and 4
    // The first run starts at camera 4's field at 150 and not at the block's 100, is extended to
    // 300 by block 1 and to 400 by block 3, and collects cameras 1 and 4. The second has no alarm
    // field, so it takes its block's 500 to 600, and it is listed although no later block ends it.
    EXPECT_EQ(Scan(), (std::vector{Hit(150, 400, 0, 0, 3, "  ", "Alarm", "1,4"),
                                   Hit(500, 600, 5, 0, 1, "  ", "Alarm", "2")}));
}

TEST_F(RecordedFileSearchTest, CancelStopsBeforeTheNextBlockAndListsTheOpenRun) {
    Open({
        AlarmBlock("00 00 00 64  00 00 00 C8", "00 08", "03", "00 00 00 96"),
        AlarmBlock("00 00 00 C8  00 00 01 2C", "00 08", "03", "00 00 00 C8"),
        AlarmBlock("00 00 01 2C  00 00 01 90", "00 08", "03", "00 00 01 2C"),
    });
    WholeRange(Tables().Search);
    Tables().Search.SearchMask16 = 0x0008;
    // Yield 1 is the start's, yield n + 2 the one before block n: Cancel while block 1 is
    // about to be read, so the scan stops before block 2.
    windows.onYield = [](int n) {
        if (n == 3) {
            SearchStopRequested() = true;
        }
    };
    // The run ends at 300, the end of block 1; block 2 would have taken it to 400. Cancel still
    // lists what was open.
    EXPECT_EQ(Scan(), (std::vector{Hit(150, 300, 0, 0, 3, "  ", "Alarm", "4")}));
    // One of three blocks is 33 percent and two are 66.7, rounded up to 67. There is no 100,
    // because block 2 was not read.
    EXPECT_EQ(windows.progress, (std::vector<int16_t>{33, 67}));
    EXPECT_FALSE(windows.progressOpen);
    // The scan takes the request back, so the next search does not stop at once.
    EXPECT_FALSE(SearchStopRequested());
}

TEST_F(RecordedFileSearchTest, EachDamagedBlockIsSkippedLoggedAndCounted) {
    struct Damage {
        const char* name;
        std::function<HandBlock()> block;
    };
    const std::vector<Damage> damages = {
        {"a hole of the sparse file (no block information)", [] { return HandBlock{}; }},
        {"a checksum that does not match",
         [] {
             HandBlock b = Format48Block();
             // A checksum of 0 means none, which is what the other fixtures have; any other value
             // is compared.
             b.Info(1020, "DE AD BE EF");
             return b;
         }},
        {"a field count whose table runs past the 1 KiB",
         [] {
             HandBlock b = Format48Block();
             // 36 + 255 x 4 = 1056, which is past the 1024 bytes of the information.
             b.Info(33, "FF"); // 255 entries of 4 bytes from 36
             return b;
         }},
        {"start sectors that do not rise",
         [] {
             HandBlock b = Format48Block();
             b.Info(44, "10 05 00 03"); // field 2 at S 5, before field 1's S 6
             return b;
         }},
        {"a text record position before the block's first 56 bytes",
         [] {
             HandBlock b = Format48Block();
             // The formula gives -512, a position before the block itself.
             b.Info(40, "20 03 00 00"); // field 1 at S 3: field 0's P = (3 - 1 - 3) x 512
             return b;
         }},
        {"a text length past 32,767",
         [] {
             HandBlock b = Format48Block();
             // 0x00010000 is 65,536.
             b.At(1024 - 56 + 60, "00 01 00 00");
             return b;
         }},
        {"an end time before the start time",
         [] {
             HandBlock b = Format48Block();
             // The end 0x000F4200 is 999,936, which is 64 seconds before the start.
             b.Times("00 0F 42 40  00 0F 42 00");
             return b;
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        SetUp();
        windows.Reset();
        // The warnings belong to the fixture, so resetting the windows leaves them and the count
        // below would include the case before.
        warnings.clear();
        // The damaged block between two good ones.
        HandBlock after = Format48Block();
        // Only the block's times move, to 1,000,256 and 1,000,356. Its field 0 keeps 1,000,001,
        // before the block's start, and that must not count as damage.
        after.Times("00 0F 43 40  00 0F 43 A4");
        Open({Format48Block(), d.block(), after});
        WholeRange(Tables().Search);
        Tables().Search.SearchText = "*";
        const auto hits = Scan();
        ASSERT_EQ(hits.size(), 2u);
        EXPECT_EQ(hits[0].block, 0);
        EXPECT_EQ(hits[1].block, 2);
        EXPECT_EQ(RawSearch().damagedBlocks, 1);
        ASSERT_EQ(warnings.size(), 2u);
        // Searching backwards from position 0 finds only a match at the very start, so this tests
        // the prefix and leaves the reason after it open.
        EXPECT_EQ(warnings[0].rfind("SearchRecordedFile: block 1 skipped: ", 0), 0u) << warnings[0];
        EXPECT_EQ(warnings[1], "SearchRecordedFile: 1 damaged block(s) skipped");
        EXPECT_FALSE(windows.progressOpen);
    }
}

TEST_F(RecordedFileSearchTest, ReadsThatFailOrComeShortSkipTheirBlock) {
    // The file ends 100 bytes into block 1's information.
    Open({Format48Block(), Format48Block()}, kBlock + kInfoAt + 100);
    WholeRange(Tables().Search);
    Tables().Search.SearchText = "*";
    // Block 0 is complete and gives the one hit; block 1 is skipped, and the scan does not fail as
    // a whole.
    EXPECT_EQ(Scan().size(), 1u);
    EXPECT_EQ(RawSearch().damagedBlocks, 1);

    // The second read of the system (block 0's trailing record) fails with EIO.
    windows.Reset();
    Open({Format48Block(), Format48Block()});
    {
        // Installed after Open and gone at the closing brace, so only the reads of this scan are
        // counted and block 1 is read normally.
        win::ScopedSysCallFaults faults(
            {win::SysCallFault{.call = win::SysCall::Pread, .nth = 2, .error = EIO}});
        EXPECT_EQ(Scan().size(), 1u);
    }
    // Still 1 and not 2, although nothing reset the shared state between the scans: each scan
    // counts its own damaged blocks.
    EXPECT_EQ(RawSearch().damagedBlocks, 1);
    EXPECT_FALSE(windows.progressOpen);
}

TEST_F(RecordedFileSearchTest, NearestFieldPlaysTheFieldAtTheTimeExactly) {
    HandBlock second = Format48Block();
    second.Times("00 0F 43 40  00 0F 43 A4");
    second.At(5064 + 4, "00 0F 43 45"); // field 2 at 1,000,261
    Open({Format48Block(), second});
    RecordedFileSearch search(events, windows, Play());
    // The second block starts at 1,000,256 and its field 2 is 5 seconds later, exactly the target.
    ASSERT_TRUE(search.GoToFilePosition(1'000'261).ok());
    EXPECT_EQ(played, (std::vector<std::string>{"exact 1 2 3"}));
    EXPECT_TRUE(RawSearch().nearestFound);
    EXPECT_FALSE(RawSearch().nearestFieldMode);
    EXPECT_FALSE(windows.progressOpen);
    // A lookup lists nothing and plays no earlier list again.
    EXPECT_FALSE(windows.resultsMade);
}

TEST_F(RecordedFileSearchTest, NearestFieldIsOneCandidateOfOneBlock) {
    Open({
        // Block 0 starts 10 s before the target, 4000, but does not cover it.
        AlarmBlock("00 00 0F 96  00 00 0F 9B", "00 00", "00", "00 00 0F 96"),
        // Block 1 covers it: its field at 3000 is the nearest.
        AlarmBlock("00 00 07 D0  00 00 13 88", "00 00", "02", "00 00 0B B8"),
    });
    RecordedFileSearch search(events, windows, Play());
    // Block 0's field at 3990 is only 10 seconds away and block 1's at 3000 is 1000 away, yet
    // block 1 wins because its range, 2000 to 5000, holds the target. The block is chosen first
    // and the field within it after that.
    ASSERT_TRUE(search.GoToFilePosition(4000).ok());
    EXPECT_EQ(played, (std::vector<std::string>{"nearest 1 0"}));

    // No block covers the target: the block starting nearest, at its first field.
    played.clear();
    // Block 0 starts 5010 seconds from 9000 and block 1 starts 7000 from it, so block 0 is taken.
    ASSERT_TRUE(search.GoToFilePosition(9000).ok());
    EXPECT_EQ(played, (std::vector<std::string>{"nearest 0 0"}));
    // A target before both blocks: block 1's start at 2000 is 1000 away, block 0's at 3990 is 2990
    // away.
    ASSERT_TRUE(search.GoToFilePosition(1000).ok());
    EXPECT_EQ(played.back(), "nearest 1 0");
}

TEST_F(RecordedFileSearchTest, AGoToFilePositionWhileOneRunsDoesNothing) {
    Open({Format48Block()});
    RecordedFileSearch search(events, windows, Play());
    // The inner call reports success but plays nothing. Had it run, its target is field 1's exact
    // time and would have added an "exact 0 1 0" row.
    onPlay = [&] { ASSERT_TRUE(search.GoToFilePosition(1'000'003).ok()); };
    // The target lies outside the block, so this goes through playNearest, the one callback that
    // runs the hook.
    ASSERT_TRUE(search.GoToFilePosition(2'000'000).ok());
    EXPECT_EQ(played, (std::vector<std::string>{"nearest 0 0"}));
    // Once it ended, the next one runs.
    onPlay = nullptr;
    // Shows that the running mark is taken back when a lookup ends; otherwise this call would do
    // nothing as well.
    ASSERT_TRUE(search.GoToFilePosition(1'000'003).ok());
    EXPECT_EQ(played.back(), "exact 0 1 0");
}

TEST_F(RecordedFileSearchTest, ClearSearchResultsEmptiesTheEventResultsGrid) {
    RecordedFileSearch search(events, windows, Play());
    // Works with no recording opened.
    search.ClearSearchResults();
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"ClearTheGrid"}));
}

TEST(CameraListTest, ListsCamerasOfBothMasks) {
    // The second mask starts at camera 17, so bit 2 is camera 19; bit 15 in the next line is
    // camera 32.
    EXPECT_EQ(CameraListOf(0, 0x0004), "19");
    EXPECT_EQ(CameraListOf(0x0001, 0x8000), "1,32");
    EXPECT_EQ(CameraListOf(0x0003, 0x0001), "1,2,17");
    EXPECT_EQ(CameraListOf(0, 0), "");
    EXPECT_EQ(ReverseBits(0x01), 0x80);
    // 1100 0010 read backwards is 0100 0011.
    EXPECT_EQ(ReverseBits(0xC2), 0x43);
}

} // namespace
} // namespace mor::readerctl::test

namespace mor::readerctl::test {
namespace {

// Writes the fixtures as the seeds of the fuzz entry point when MOR_FUZZ_SEED_DIR names a
// folder (fuzz/corpus/recorded_file_search).
TEST(RecordedFileSearchSeeds, WritesTheFixturesAsFuzzSeeds) {
    // Without the variable the test is skipped, so an ordinary run writes no seeds.
    const char* dir = std::getenv("MOR_FUZZ_SEED_DIR");
    if (!dir) {
        GTEST_SKIP() << "MOR_FUZZ_SEED_DIR is not set";
    }
    HandBlock hole;
    // The search part is 1 + 2 + 2 + 4 + 4 + 1 = 14 bytes, which FuzzInput fills up to 16. Each
    // block adds 1024 + 8192 bytes, so a seed of one block is 9,232 bytes long.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds = {
        // kind, mask 1-16, mask 17-32, start, stop, grid byte
        {"text-48", FuzzInput("00 0000 0000 00000000 FFFFFFFF 00", {Format48Block()})},
        {"retail-48", FuzzInput("05 0004 0000 00000000 FFFFFFFF 00", {Format48Block()})},
        {"text-16", FuzzInput("00 0080 0000 00000000 FFFFFFFF 00", {Format16Block()})},
        {"event-16", FuzzInput("02 0002 0000 00000000 FFFFFFFF 00", {Format16Block()})},
        {"alarm-32", FuzzInput("01 0000 0010 00000000 FFFFFFFF 00", {Format32Block()})},
        {"motion-48", FuzzInput("03 0001 0000 00000000 FFFFFFFF 80", {Format48Block()})},
        {"alarm-runs",
         FuzzInput("01 000B 0000 00000064 000003E8 00",
                   {AlarmBlock("00 00 00 64  00 00 00 C8", "00 08", "03", "00 00 00 96"),
                    AlarmBlock("00 00 13 88  00 00 13 EC", "00 00", "00", "00 00 13 88"),
                    AlarmBlock("00 00 00 C8  00 00 01 2C", "00 09", "00", "00 00 00 C8"),
                    AlarmBlock("00 00 01 2C  00 00 01 90", "00 02", "01", "00 00 01 2C", false)})},
        {"nearest",
         FuzzInput("04 0000 0000 000F4243 000F4243 00", {Format16Block(), Format48Block()})},
        {"damaged", FuzzInput("00 0000 0000 00000000 FFFFFFFF 00", {hole, Format48Block()})},
    };
    for (const auto& [name, bytes] : seeds) {
        // The folder has to exist already, since opening a stream does not create one; a seed of
        // the same name is replaced.
        std::ofstream out(std::filesystem::path(dir) / (name + ".bin"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}

} // namespace
} // namespace mor::readerctl::test
