// The simulated card libraries as the console drives them: set-up pairing, state kept between
// calls, and the still files they save.

#include "CardTestSupport.h"

#include "platform/capture/CardLibrary.h"
#include "platform/capture/FlashPoint.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace mor::capture::test {
namespace {

// Every entry point of one loaded card library.
struct Card {
    // The pointers below are looked up in this library object, so the Card keeps both together for
    // as long as the calls are made. A pointer whose lookup fails stays null.
    CardLibrary library;
    FPV_LocateFn Locate = nullptr;
    FPV_InitFn Init = nullptr;
    FPV_CleanupFn Cleanup = nullptr;
    FPV_GetMiscParmFn GetMiscParm = nullptr;
    FPV_GetVersionInfoFn GetVersionInfo = nullptr;
    FPV_SetVideoConfigFn SetVideoConfig = nullptr;
    FPV_SetVideoAdjustmentsFn SetVideoAdjustments = nullptr;
    FPV_GetVideoAdjustmentsFn GetVideoAdjustments = nullptr;
    FPV_SetVideoWindowFn SetVideoWindow = nullptr;
    FPV_AutoWindowFn AutoWindow = nullptr;
    FPV_VideoLiveFn VideoLive = nullptr;
    FPV_GetLiveStatusFn GetLiveStatus = nullptr;
    FPV_SaveFileFn SaveFile = nullptr;
    FPV_GetVideoRectFn GetVideoRect = nullptr;
};

// The function type is deduced from the field passed as fn, so the declared type of the Card field
// decides what the address is read as. ASSERT_TRUE returns from Take alone: after a failed lookup
// OpenCard goes on with the next name, and its caller has to notice the failure.
template <class Fn>
void Take(const CardLibrary& library, const char* name, Fn& fn) {
    auto found = library.GetProc<Fn>(name);
    ASSERT_TRUE(found.ok()) << found.error().message;
    fn = found.value();
}

// Fills a Card given by the caller instead of returning one, because ASSERT_TRUE works only in
// functions that return void. A failure here does not stop the calling test by itself; callers
// wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on to call through null pointers.
void OpenCard(const char* name, Card& card) {
    auto library = CardLibrary::Load(name);
    ASSERT_TRUE(library.ok()) << library.error().message;
    card.library = std::move(library.value());
    // Refers to the library now held by the card. The local result has been moved from by this
    // point and must not be used for the lookups.
    const CardLibrary& lib = card.library;
    Take(lib, "FPV_Locate", card.Locate);
    Take(lib, "FPV_Init", card.Init);
    Take(lib, "FPV_Cleanup", card.Cleanup);
    Take(lib, "FPV_GetMiscParm", card.GetMiscParm);
    Take(lib, "FPV_GetVersionInfo", card.GetVersionInfo);
    Take(lib, "FPV_SetVideoConfig", card.SetVideoConfig);
    Take(lib, "FPV_SetVideoAdjustments", card.SetVideoAdjustments);
    Take(lib, "FPV_GetVideoAdjustments", card.GetVideoAdjustments);
    Take(lib, "FPV_SetVideoWindow", card.SetVideoWindow);
    Take(lib, "FPV_AutoWindow", card.AutoWindow);
    Take(lib, "FPV_VideoLive", card.VideoLive);
    Take(lib, "FPV_GetLiveStatus", card.GetLiveStatus);
    Take(lib, "FPV_SaveFile", card.SaveFile);
    Take(lib, "FPV_GetVideoRect", card.GetVideoRect);
}

// Reads the file byte for byte; binary mode keeps line-end bytes as they are. A file that cannot
// be opened gives an empty vector, so a missing still shows up as a wrong size in the caller's
// check.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A range that runs past the end gives an empty vector instead of reading outside the data, and
// the comparison in the test then fails. With the 118 bytes of the small BMP, Slice(bytes, 102, 6)
// is in range, while Slice(bytes, 114, 6) would be empty.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t offset, size_t count) {
    if (offset + count > bytes.size()) {
        return {};
    }
    return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset + count)};
}

class SimulatedCard : public CardTest {
protected:
    // The base set-up runs first, then the setting names both cards, so either library can be
    // initialised. A test that wants a card to be absent calls SetCard again before it opens the
    // library.
    void SetUp() override {
        CardTest::SetUp();
        SetCard("both");
    }

    // Every call that needs a set-up card, each with its arguments.
    std::vector<std::pair<const char*, std::function<int16_t()>>> CallsNeedingInit(Card& card) {
        // These are static because the returned lambdas use them after this function has ended;
        // plain locals would be gone by then. The path is copied into its lambda for the same
        // reason, while the card is held by reference and must outlive the list.
        static int32_t value = 0;
        static FPV_VersionInfo info{};
        static int windowHandle = 0;
        const std::string still = (folder() / "still.bmp").string();
        return {
            {"Cleanup", [&card] { return card.Cleanup(); }},
            {"GetMiscParm", [&card] { return card.GetMiscParm(46, &value); }},
            {"GetVersionInfo", [&card] { return card.GetVersionInfo(&info); }},
            {"SetVideoConfig", [&card] { return card.SetVideoConfig(0, 1, 1, 0); }},
            {"SetVideoAdjustments", [&card] { return card.SetVideoAdjustments(2, 58); }},
            {"GetVideoAdjustments", [&card] { return card.GetVideoAdjustments(2); }},
            {"SetVideoWindow", [&card] { return card.SetVideoWindow(200, 40, 746, 441, 1); }},
            {"AutoWindow", [&card] { return card.AutoWindow(&windowHandle, 0, 0, 0, 0, 0x1040E); }},
            {"VideoLive", [&card] { return card.VideoLive(1, 2); }},
            {"GetLiveStatus", [&card] { return card.GetLiveStatus(); }},
            {"SaveFile",
             [&card, still] { return card.SaveFile(still.c_str(), 0, 0, 64, 48, 24, 0, 0, -1); }},
            {"GetVideoRect",
             [&card] { return card.GetVideoRect(2, &value, &value, &value, &value); }},
        };
    }
};

// One list of calls is run twice on each library, before the first Init and after the matching
// Cleanup, and must give -1 both times. Cleanup is the first entry, so the calls after it also run
// once an unpaired Cleanup has been refused.
TEST_F(SimulatedCard, CallsOutsideInitAndCleanupFail) {
    for (const char* name : {"fp3d32.dll", "fpv32.dll"}) {
        SCOPED_TRACE(name);
        Card card;
        ASSERT_NO_FATAL_FAILURE(OpenCard(name, card));
        const auto calls = CallsNeedingInit(card);
        for (const auto& [call, run] : calls) {
            SCOPED_TRACE(std::string("before FPV_Init: ") + call);
            EXPECT_EQ(run(), -1);
        }
        // A full pair between the two runs. It shows that the refused calls did not spoil a later
        // Init, and that Cleanup really takes the card back to its unready state.
        ASSERT_EQ(card.Init(), 0);
        ASSERT_EQ(card.Cleanup(), 0);
        for (const auto& [call, run] : calls) {
            SCOPED_TRACE(std::string("after FPV_Cleanup: ") + call);
            EXPECT_EQ(run(), -1);
        }
        // The refused SaveFile calls must not touch the disk either: an answer of -1 with a file
        // left behind would still be wrong.
        EXPECT_FALSE(std::filesystem::exists(folder() / "still.bmp"));
    }
}

TEST_F(SimulatedCard, InitFailsWhenTheSettingHasNoSuchCard) {
    // Replaces the "both" of the fixture before the library is opened. The VGA library still loads
    // and its entry points are still found; it is Locate and Init that report the absent card.
    SetCard("3D card");
    Card vga;
    ASSERT_NO_FATAL_FAILURE(OpenCard("fpv32.dll", vga));
    EXPECT_EQ(vga.Locate(), -1);
    EXPECT_EQ(vga.Init(), -1);
    EXPECT_EQ(vga.GetLiveStatus(), -1);
    // A failed Init does not count as a set-up, so there is nothing for Cleanup to undo and it
    // answers -1.
    EXPECT_EQ(vga.Cleanup(), -1);
}

// Set-ups are counted. Two Inits make the count 2; the first Cleanup brings it to 1 and the
// brightness of 40 survives; the second brings it to 0 and reads fail; a third has no Init to
// match and is refused.
TEST_F(SimulatedCard, InitNestsUntilTheLastCleanup) {
    Card card;
    ASSERT_NO_FATAL_FAILURE(OpenCard("fp3d32.dll", card));
    ASSERT_EQ(card.Init(), 0);
    ASSERT_EQ(card.Init(), 0);
    ASSERT_EQ(card.SetVideoAdjustments(2, 40), 0);
    EXPECT_EQ(card.Cleanup(), 0);
    // The inner set-up is still there, with its state.
    EXPECT_EQ(card.GetVideoAdjustments(2), 40);
    EXPECT_EQ(card.Cleanup(), 0);
    // The -1 cannot be mistaken for a stored value, because negative brightness is refused when it
    // is set.
    EXPECT_EQ(card.GetVideoAdjustments(2), -1);
    EXPECT_EQ(card.Cleanup(), -1);
}

TEST_F(SimulatedCard, TheTwoLibrariesKeepSeparateCards) {
    Card threeD;
    Card vga;
    ASSERT_NO_FATAL_FAILURE(OpenCard("fp3d32.dll", threeD));
    ASSERT_NO_FATAL_FAILURE(OpenCard("fpv32.dll", vga));
    ASSERT_EQ(threeD.Init(), 0);
    // The 3D card is ready at this point, yet the VGA library still refuses: an Init in one
    // library does not set up the other.
    EXPECT_EQ(vga.GetLiveStatus(), -1);
    ASSERT_EQ(vga.Init(), 0);
    // Different values go to the same adjustment number, so storage shared by the two libraries
    // would show as 50 in both.
    ASSERT_EQ(threeD.SetVideoAdjustments(2, 10), 0);
    ASSERT_EQ(vga.SetVideoAdjustments(2, 50), 0);
    EXPECT_EQ(threeD.GetVideoAdjustments(2), 10);
    EXPECT_EQ(vga.GetVideoAdjustments(2), 50);
    EXPECT_EQ(threeD.Cleanup(), 0);
    // Cleaning up the 3D card must leave the VGA card's set-up and its stored value alone.
    EXPECT_EQ(vga.GetVideoAdjustments(2), 50);
    EXPECT_EQ(vga.Cleanup(), 0);
}

TEST_F(SimulatedCard, AdjustmentsKeepValuesInRange) {
    Card card;
    ASSERT_NO_FATAL_FAILURE(OpenCard("fp3d32.dll", card));
    ASSERT_EQ(card.Init(), 0);
    struct Case {
        const char* name;
        int16_t adjustment;
        int16_t value;
        int16_t result;
        int16_t readBack; // GetVideoAdjustments(adjustment) afterwards
    };
    // The rows run in order on one card, and a refused row reads back what an earlier row stored.
    // Brightness 64 and -1 both read back 0 because the row before them set 0, so moving those
    // rows changes the expected values. An adjustment number that does not exist fails for reading
    // as well as for setting.
    const Case cases[] = {
        {"brightness 58", 2, 58, 0, 58},
        {"brightness top of range", 2, 63, 0, 63},
        {"brightness bottom of range", 2, 0, 0, 0},
        {"brightness above range is refused", 2, 64, -1, 0},
        {"negative brightness is refused", 2, -1, -1, 0},
        {"contrast", 4, 20, 0, 20},
        {"hue", 0, 5, 0, 5},
        {"saturation", 1, 6, 0, 6},
        {"sharpness", 6, 7, 0, 7},
        {"no adjustment 7", 7, 10, -1, -1},
        {"no negative adjustment", -1, 10, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(card.SetVideoAdjustments(c.adjustment, c.value), c.result);
        // Reading back after a refusal proves that the old value was kept, and that the new one
        // was not clipped into range: 64 must not turn into 63.
        EXPECT_EQ(card.GetVideoAdjustments(c.adjustment), c.readBack);
    }
    EXPECT_EQ(card.Cleanup(), 0);
}

TEST_F(SimulatedCard, LiveStatusFollowsVideoLive) {
    Card card;
    ASSERT_NO_FATAL_FAILURE(OpenCard("fpv32.dll", card));
    ASSERT_EQ(card.Init(), 0);
    // Init alone does not start live video; the status stays 0 until VideoLive turns it on.
    EXPECT_EQ(card.GetLiveStatus(), 0);
    EXPECT_EQ(card.VideoLive(1, 2), 0);
    EXPECT_EQ(card.GetLiveStatus(), 1);
    EXPECT_EQ(card.VideoLive(0, 2), 0);
    EXPECT_EQ(card.GetLiveStatus(), 0);
    // The first argument is a switch, not a truth value: 7 is refused and is not taken as "on", so
    // the status below is still 0.
    EXPECT_EQ(card.VideoLive(7, 2), -1);
    EXPECT_EQ(card.GetLiveStatus(), 0);
    EXPECT_EQ(card.Cleanup(), 0);
}

TEST_F(SimulatedCard, VideoWindowIsKeptAndReturned) {
    Card card;
    ASSERT_NO_FATAL_FAILURE(OpenCard("fp3d32.dll", card));
    ASSERT_EQ(card.Init(), 0);
    // Before any window the card leaves the caller's values alone.
    int32_t x = 0, y = 0, width = 640, height = 480;
    // The four variables hold recognisable values beforehand, so a card that wrote zeros or half a
    // rectangle while failing would be caught by the next check.
    EXPECT_EQ(card.GetVideoRect(2, &x, &y, &width, &height), -1);
    EXPECT_EQ((std::array{x, y, width, height}), (std::array{0, 0, 640, 480}));

    EXPECT_EQ(card.SetVideoWindow(200, 40, 746, 441, 1), 0);
    EXPECT_EQ(card.GetVideoRect(2, &x, &y, &width, &height), 0);
    EXPECT_EQ((std::array{x, y, width, height}), (std::array{200, 40, 746, 441}));

    // A width of 0 is refused, and the refusal must not overwrite the window set above.
    EXPECT_EQ(card.SetVideoWindow(0, 0, 0, 441, 1), -1);
    EXPECT_EQ(card.GetVideoRect(1, &x, &y, &width, &height), -1);
    // One null pointer is enough to refuse the whole call, even though the other three could be
    // filled.
    EXPECT_EQ(card.GetVideoRect(2, &x, nullptr, &width, &height), -1);
    // The rectangle is read again after the three refusals. Had the zero width been stored, it
    // would come back here in place of 746.
    EXPECT_EQ(card.GetVideoRect(2, &x, &y, &width, &height), 0);
    EXPECT_EQ((std::array{x, y, width, height}), (std::array{200, 40, 746, 441}));
    EXPECT_EQ(card.Cleanup(), 0);
}

TEST_F(SimulatedCard, RefusesBadArguments) {
    Card threeD;
    Card vga;
    ASSERT_NO_FATAL_FAILURE(OpenCard("fp3d32.dll", threeD));
    ASSERT_NO_FATAL_FAILURE(OpenCard("fpv32.dll", vga));
    ASSERT_EQ(threeD.Init(), 0);
    ASSERT_EQ(vga.Init(), 0);
    int window = 0;
    // Stays 1234 through the two refused GetMiscParm calls that are given its address, which shows
    // that a refusal writes nothing.
    int32_t value = 1234;
    EXPECT_EQ(threeD.SetVideoConfig(0, 0, 1, 0), 0);
    EXPECT_EQ(threeD.SetVideoConfig(0, 2, 1, 0), -1); // neither PAL nor NTSC
    EXPECT_EQ(threeD.AutoWindow(&window, 0, 0, 0, 0, 0x1040E), 0);
    EXPECT_EQ(threeD.AutoWindow(nullptr, 0, 0, 0, 0, 0x1040E), -1);
    EXPECT_EQ(threeD.GetMiscParm(46, nullptr), -1);
    EXPECT_EQ(threeD.GetMiscParm(47, &value), -1);
    EXPECT_EQ(vga.GetMiscParm(46, &value), -1); // a 3D parameter
    EXPECT_EQ(value, 1234);
    EXPECT_EQ(vga.GetVersionInfo(nullptr), -1);
    EXPECT_EQ(threeD.Cleanup(), 0);
    EXPECT_EQ(vga.Cleanup(), 0);
}

TEST_F(SimulatedCard, MaskDelayIsOnlyInTheVgaLibrary) {
    Card threeD;
    Card vga;
    ASSERT_NO_FATAL_FAILURE(OpenCard("fp3d32.dll", threeD));
    ASSERT_NO_FATAL_FAILURE(OpenCard("fpv32.dll", vga));
    // This entry point is left out of Card because OpenCard demands that both libraries export
    // whatever it looks up, and the 3D library has no such name.
    EXPECT_FALSE(threeD.library.GetProcAddress("FPV_SetMaskDelay").ok());
    auto setMaskDelay = vga.library.GetProc<FPV_SetMaskDelayFn>("FPV_SetMaskDelay");
    ASSERT_TRUE(setMaskDelay.ok()) << setMaskDelay.error().message;
    // Follows the same rule as the other calls: -1 before Init, although the value 3 itself is
    // accepted once the card is ready.
    EXPECT_EQ(setMaskDelay.value()(3), -1);
    ASSERT_EQ(vga.Init(), 0);
    EXPECT_EQ(setMaskDelay.value()(3), 0);
    EXPECT_EQ(setMaskDelay.value()(-1), -1);
    EXPECT_EQ(vga.Cleanup(), 0);
}

TEST_F(SimulatedCard, SaveFileWritesA24BitBmp) {
    Card card;
    ASSERT_NO_FATAL_FAILURE(OpenCard("fp3d32.dll", card));
    ASSERT_EQ(card.Init(), 0);
    const auto path = folder() / "FPTEMP.BMP";
    // A width of 5 makes the row padding visible, since 15 bytes is not a multiple of 4. A width
    // of 4 would give 12 bytes and hide a missing pad.
    ASSERT_EQ(card.SaveFile(path.c_str(), 10, 20, 5, 4, 24, 0, 0, -1), 0);
    const std::vector<uint8_t> bytes = ReadFile(path);
    // 5 pixels of 3 bytes make 15, padded to 16 per row; 4 rows.
    const std::vector<uint8_t> header = {
        'B',  'M',              // signature
        0x76, 0x00, 0x00, 0x00, // file size 118 = 54 + 64
        0x00, 0x00, 0x00, 0x00, // reserved
        0x36, 0x00, 0x00, 0x00, // pixels at 54
        0x28, 0x00, 0x00, 0x00, // info header size 40
        0x05, 0x00, 0x00, 0x00, // width 5
        0x04, 0x00, 0x00, 0x00, // height 4, positive: bottom row first
        0x01, 0x00,             // planes 1
        0x18, 0x00,             // 24 bits per pixel
        0x00, 0x00, 0x00, 0x00, // no compression
        0x40, 0x00, 0x00, 0x00, // image size 64
        0x13, 0x0b, 0x00, 0x00, // 2835 pixels per metre across
        0x13, 0x0b, 0x00, 0x00, // and down
        0x00, 0x00, 0x00, 0x00, // no palette
        0x00, 0x00, 0x00, 0x00, // all colours important
    };
    // Checked with ASSERT because the offsets below mean something only in a file of this size.
    ASSERT_EQ(bytes.size(), 118u);
    EXPECT_EQ(Slice(bytes, 0, 54), header);
    // Stored first is the bottom row, the ramp: black at the left, white at the right, then
    // one byte of padding.
    EXPECT_EQ(Slice(bytes, 54, 3), (std::vector<uint8_t>{0x00, 0x00, 0x00}));
    // The fifth pixel starts 4 * 3 = 12 bytes into the row, and the fourth byte read is the pad
    // that brings the row from 15 to 16.
    EXPECT_EQ(Slice(bytes, 54 + 12, 4), (std::vector<uint8_t>{0xff, 0xff, 0xff, 0x00}));
    // Stored last is the top row, the bars, blue-green-red: white, then yellow.
    EXPECT_EQ(Slice(bytes, 54 + 48, 6), (std::vector<uint8_t>{0xbf, 0xbf, 0xbf, 0x00, 0xbf, 0xbf}));
    EXPECT_EQ(card.Cleanup(), 0);
}

TEST_F(SimulatedCard, SaveFileWritesATargaForTgaNames) {
    Card card;
    ASSERT_NO_FATAL_FAILURE(OpenCard("fp3d32.dll", card));
    ASSERT_EQ(card.Init(), 0);
    const auto path = folder() / "05140709.TGA";
    // The arguments have the same form as for the BMP, so the name's ending alone selects the
    // format. Upper case works here, and the next test uses lower case.
    ASSERT_EQ(card.SaveFile(path.c_str(), 0, 0, 5, 4, 24, 0, 0, -1), 0);
    const std::vector<uint8_t> bytes = ReadFile(path);
    const std::vector<uint8_t> header = {
        0x00,                         // no image id
        0x00,                         // no colour map
        0x02,                         // uncompressed true colour
        0x00, 0x00, 0x00, 0x00, 0x00, // colour map specification
        0x00, 0x00,                   // x origin
        0x00, 0x00,                   // y origin
        0x05, 0x00,                   // width 5
        0x04, 0x00,                   // height 4
        0x18,                         // 24 bits per pixel
        0x00,                         // bottom row first, no alpha
    };
    // An 18-byte header and 5 * 4 * 3 = 60 bytes of pixels make 78, with no padding and nothing
    // after the picture.
    ASSERT_EQ(bytes.size(), 18u + 5 * 4 * 3);
    EXPECT_EQ(Slice(bytes, 0, 18), header);
    // Rows are not padded: the top row starts at 18 + 3 * 15.
    EXPECT_EQ(Slice(bytes, 18 + 12, 3), (std::vector<uint8_t>{0xff, 0xff, 0xff}));
    EXPECT_EQ(Slice(bytes, 18 + 45, 3), (std::vector<uint8_t>{0xbf, 0xbf, 0xbf}));
    EXPECT_EQ(card.Cleanup(), 0);
}

TEST_F(SimulatedCard, SaveFileTakesTheConsolesWindowsPaths) {
    const auto drives = folder() / "drives";
    // The folders are made beforehand because SaveFile does not create them; a missing folder
    // makes it fail, as the failed-save test shows.
    std::filesystem::create_directories(drives / "c" / "korvan32" / "capture" / "ann" / "03");
    // While this is in scope, "c:\korvan32" is found as "c/korvan32" below the drives folder. It
    // has to stay alive until the save has been made.
    const ScopedEnv driveRoot("MOR_DRIVE_ROOT", drives.string());
    Card card;
    ASSERT_NO_FATAL_FAILURE(OpenCard("fp3d32.dll", card));
    ASSERT_EQ(card.Init(), 0);
    ASSERT_EQ(card.SaveFile("c:\\korvan32\\capture\\ann\\03\\05140709.tga", 205, 64, 736, 411, 24,
                            0, 0, -1),
              0);
    const std::vector<uint8_t> bytes =
        ReadFile(drives / "c" / "korvan32" / "capture" / "ann" / "03" / "05140709.tga");
    // 736 * 411 * 3 is 907,488 bytes of pixels, plus the 18-byte header. A picture this size also
    // shows that the format holds up beyond the tiny stills above.
    ASSERT_EQ(bytes.size(), 18u + 736 * 411 * 3);
    EXPECT_EQ(Slice(bytes, 0, 3), (std::vector<uint8_t>{0x00, 0x00, 0x02}));
    EXPECT_EQ(card.Cleanup(), 0);
}

TEST_F(SimulatedCard, FailedSaveLeavesTheOldFileAndNoLeftovers) {
    Card card;
    ASSERT_NO_FATAL_FAILURE(OpenCard("fp3d32.dll", card));
    ASSERT_EQ(card.Init(), 0);
    const auto stills = folder() / "stills";
    std::filesystem::create_directory(stills);
    const auto path = stills / "capture.bmp";
    { std::ofstream(path, std::ios::binary) << "old still"; }
    const auto aFolder = stills / "folder.bmp";
    std::filesystem::create_directory(aFolder);
    const auto missing = stills / "no-such-folder" / "capture.bmp";
    struct Case {
        const char* name;
        const char* path;
        int16_t width;
        int16_t height;
        int16_t bitsPerPixel;
    };
    // Rows that hold c_str() point into path, missing and aFolder, so those objects must stay
    // alive and unchanged while the cases run. The first four rows aim at the existing still,
    // which would show any damage.
    const Case cases[] = {
        {"8 bits per pixel", path.c_str(), 64, 48, 8},
        {"zero width", path.c_str(), 0, 48, 24},
        {"negative height", path.c_str(), 64, -48, 24},
        {"wider than the card saves", path.c_str(), 4097, 48, 24},
        {"no path", nullptr, 64, 48, 24},
        {"empty path", "", 64, 48, 24},
        {"folder missing", missing.c_str(), 64, 48, 24},
        {"a folder in the way", aFolder.c_str(), 64, 48, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(card.SaveFile(c.path, 0, 0, c.width, c.height, c.bitsPerPixel, 0, 0, -1), -1);
    }
    const std::vector<uint8_t> old = ReadFile(path);
    EXPECT_EQ(std::string(old.begin(), old.end()), "old still");
    EXPECT_TRUE(std::filesystem::is_directory(aFolder));
    // Only the old still and the folder are there: no temporary file is left behind.
    std::vector<std::string> names;
    // Directory order is unspecified, hence the sort before comparing. The list would also reveal
    // "no-such-folder" if the failed save had created it.
    for (const auto& entry : std::filesystem::directory_iterator(stills)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"capture.bmp", "folder.bmp"}));

    // A good save replaces the old still whole.
    ASSERT_EQ(card.SaveFile(path.c_str(), 0, 0, 8, 8, 24, 0, 0, -1), 0);
    // 8 pixels make 24 bytes, already a multiple of 4, so there is no padding: 54 + 8 * 24 = 246
    // bytes.
    EXPECT_EQ(ReadFile(path).size(), 54u + 8 * 24);
    EXPECT_EQ(card.Cleanup(), 0);
}

} // namespace
} // namespace mor::capture::test
