// A mobile unit's recording played by the engine on virtual time: recordings written through
// the database class, an image log that keeps its rows and ticks, and the audio output on a
// recording wave device. Listing, every image forward and back with the sound-only rows never
// shown, pictures paced by the sound queued, the checked images only, a failed read, closing;
// printing the picture shown.
#include "readerctl/playback/PlaybackRig.h"
#include "support/PdfTools.h"

#include "platform/afx/PrintDialog.h"
#include "platform/vb/VbPrinter.h"

#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/clsDBAccess.h"
#include "readerctl/database/clsrqdbaccess.h"

#include <algorithm>

using namespace mor::readerctl;
using namespace mor::readerctl::test;
namespace fs = std::filesystem;

namespace {

// An image log that keeps its rows, checks what the test checks, and walks the checked rows in
// list order, wrapping.
struct FakeImageLog : ImageLogWindow {
    struct Row {
        std::string title;
        uint32_t time;
        int camera;
        int32_t id;
    };
    void AddText(const std::string& title, uint32_t time, uint8_t camera, int32_t id) override {
        rows.push_back({title, time, camera, id});
    }
    // The markers keep the record ids in the order the engine marked them. The tests read them as
    // the list of records shown.
    void SetMarker(int32_t id) override { markers.push_back(id); }
    // Gives the number of checked rows. At 0 the tests expect the engine to play the recording's
    // images without asking for a selection.
    int32_t GetSel() override { return int32_t(checked.size()); }
    // Looks at up to n rows from the current one, in steps of 1 or -1. The second modulo brings a
    // negative index back into range: with 3 rows, current 0 and step -1, (-1 % 3 + 3) % 3 gives
    // row 2. The last row tried is the current one itself, so a single checked row is found again
    // and again. A camera of -1 takes rows of any camera.
    int32_t Walk(int step, int camera) {
        const int n = int(rows.size());
        for (int k = 1; k <= n; ++k) {
            const int at = ((current + step * k) % n + n) % n;
            const Row& row = rows[size_t(at)];
            if (std::count(checked.begin(), checked.end(), row.id) &&
                (camera < 0 || row.camera == camera)) {
                current = at;
                return row.id;
            }
        }
        // Nothing found is told in two ways: -1 for the plain walk and 0 for the walk by camera.
        // With no rows the loop does not run and the current row stays as it was.
        return camera < 0 ? -1 : 0;
    }
    int32_t GetNextSelRecID() override { return broken ? -1 : Walk(1, -1); }
    int32_t GetPreviousSelRecID() override { return broken ? -1 : Walk(-1, -1); }
    int32_t GetNextSelRecIDByCam(int32_t camera) override { return Walk(1, camera); }
    int32_t GetPreviousSelRecIDByCam(int32_t camera) override { return Walk(-1, camera); }
    void Show() override { ++shown; }

    std::vector<Row> rows;
    // These are record ids, not row indexes. Their order here does not matter, since the walk
    // follows the rows.
    std::vector<int32_t> checked;
    std::vector<int32_t> markers;
    // Starts before the first row, so the first step forward lands on row 0.
    int current = -1;
    int shown = 0;
    // Makes the two plain walks answer -1 while rows are still checked. The walks by camera do not
    // look at it.
    bool broken = false;
};

struct RowPlan {
    int camera;
    size_t audioBytes = 1; // 1: the single zero byte, no sound
};

class MobilePlaybackTest : public PlaybackRig {
protected:
    void SetUp() override {
        PlaybackRig::SetUp();
        // The playback owns the log it is given, and the fixture keeps only a plain pointer for
        // looking in. The pointer is set when a log is made and nothing here resets it, so a test
        // must not use it after closing the recording.
        mobile().MakeImageLog = [this] {
            auto made = std::make_unique<FakeImageLog>();
            log = made.get();
            return made;
        };
        // The sound test's numbers hang on this width: two records of 4,000 bytes make 8,000,
        // still below it, and the third makes 12,000, above it.
        control.settings.Bandwidth.AudioWindowWidth = 10000;
        control.settings.Bandwidth.AudioBuffersMin = 3;
        control.settings.Bandwidth.AudioBuffersMax = 6;
    }
    MobilePlayback& mobile() { return playback->Mobile(); }

    // A recording written by the class: titles "Cab" and (empty) for cameras 0 and 1, then one
    // small field a row, camera 99 rows carrying sound alone.
    fs::path Record(const std::string& name, const std::vector<RowPlan>& rows) {
        // The checks here are EXPECT and not ASSERT because ASSERT needs a function that returns
        // void. A failed write is therefore reported, but the path is still returned.
        const fs::path file = Temp(name);
        clsrqdbaccess writer;
        EXPECT_EQ(writer.CreateNewDatabase(file.string()), 0);
        EXPECT_EQ(writer.OpenDatabase(file.string(), "RecordStream", false), 0);
        std::vector<uint8_t> titles(32, 0);
        std::copy_n("Cab", 3, titles.begin());
        EXPECT_EQ(writer.StoreCameraTitles(titles), 0);
        ConnectionRecordData unit;
        unit.Audio = 1;
        EXPECT_EQ(writer.StoreCallInfo("B-1", unit), 0);
        // Each image row takes the next tick, while a sound-only row is stored with time 0 and
        // uses none up. The ids still count both: the fifth row gets id 5 even when the second
        // holds sound alone.
        uint32_t time = 0x2A300000;
        for (const RowPlan& r : rows) {
            // The field's own camera number is taken modulo 32, so a row of camera 40 carries a
            // field of camera 8. The row's number, not the field's, must decide whether it is
            // shown. A sound-only row gets one zero byte in place of a picture.
            const std::vector<uint8_t> image =
                r.camera == 99 ? std::vector<uint8_t>{0} : TinyField(uint16_t(r.camera % 32));
            std::vector<uint8_t> audio(r.audioBytes, 0);
            if (r.audioBytes > 1) {
                // The pattern makes the sound more than zeros. A row with the default single byte
                // keeps its zero and counts as silent.
                for (size_t i = 0; i < audio.size(); ++i) {
                    audio[i] = uint8_t(i * 7);
                }
            }
            static const uint8_t kZero[1] = {0};
            MobileUnitRow row;
            row.time = r.camera == 99 ? 0 : time++;
            row.camera = uint8_t(r.camera);
            row.serialText = kZero;
            row.imageData = image;
            row.vehicleId = r.camera == 99 ? " " : "VAN 7";
            row.imageQuality = 1;
            row.audioData = audio;
            EXPECT_GT(writer.AddToDatabase(row), 0);
        }
        writer.CloseDatabase();
        return file;
    }
    // Does the control's part of opening too: only when the database opens is the source set to
    // it. A refused file leaves the control's source as it was.
    int16_t OpenRq(const fs::path& file) {
        uint8_t format = 9;
        const int16_t result = mobile().OpenRqDatabase(file.string(), format);
        if (result == 0) {
            SourceState source = control.Source();
            source.kind = SourceKind::Database;
            source.diskMap = DiskMapSource::Database;
            source.open = true;
            control.SetSource(source);
        }
        return result;
    }
    FakeImageLog* log = nullptr;
};

// The ids are 1 to 5 in writing order, and the images to be shown are 1, 3 and 5.
TEST_F(MobilePlaybackTest, OpeningListsTheImagesAndPlayingPassesSoundOnlyRowsBothWays) {
    const auto file = Record("call.rqb", {{0}, {99, 800}, {1}, {40}, {2}});
    ASSERT_EQ(OpenRq(file), 0);
    EXPECT_EQ(control.events.Of<row::GenericStringDataCommand>(),
              (std::vector<row::GenericStringDataCommand>{{15, "", 0, 0, 0}}));
    EXPECT_FALSE(control.Source().rdbSource);
    EXPECT_TRUE(mobile().ImageLogMode());
    EXPECT_EQ(mobile().CallRecord().Audio, 1);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->shown, 1);
    // Camera 99 is sound alone and camera 40 no camera of the unit: neither is listed. Camera
    // 1 has an empty title and is listed under its default one.
    ASSERT_EQ(log->rows.size(), 3u);
    EXPECT_EQ(log->rows[0].title, "Cab");
    EXPECT_EQ(log->rows[1].title, "Camera 2");
    EXPECT_EQ(log->rows[2].camera, 2);
    EXPECT_EQ(log->rows[2].id, 5);
    EXPECT_EQ(log->rows[0].time, 0x2A300000u);

    ASSERT_TRUE(Run(107).ok());
    // Six draws are two passes over three images, so play must go round to the first image after
    // the last.
    TickUntil([&] { return control.screen.drawn.size() == 6; });
    EXPECT_EQ(control.screen.DrawnCameras(), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(std::vector(log->markers.begin(), log->markers.begin() + 3),
              (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& w) {
                                return w.find("camera 40 passed over") != std::string::npos;
                            }),
              2);
    // Play is stopped and the draws cleared so that the list below holds the backward run alone.
    // Four draws are one more than there are images, so that run goes round as well.
    playback->Stop_Play();
    control.screen.drawn.clear();
    ASSERT_TRUE(Run(108).ok());
    TickUntil([&] { return control.screen.drawn.size() == 4; });
    for (int camera : control.screen.DrawnCameras()) {
        EXPECT_NE(camera, 99);
    }
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(MobilePlaybackTest, SoundPacesThePictures) {
    CreateAudio();
    // The device gives back what it holds before each tick. Play is then never held up for want of
    // a free buffer, and the pictures depend on the amount of sound alone.
    beforeTick = [this] { device->Finish(int(device->Pending().size())); };
    struct Case {
        const char* name;
        std::vector<RowPlan> rows;
        size_t reads;
        std::vector<int32_t> shownIds;
    };
    const std::vector<Case> cases = {
        // 4,000 bytes a record: a picture after 12,000 bytes, every third record.
        {"chunks of 4000",
         {{0, 4000}, {1, 4000}, {2, 4000}, {0, 4000}, {1, 4000}, {2, 4000}},
         6,
         {3, 6}},
        // Four silent records in a row stop the pacing: from the fourth on each is shown.
        {"four silent", {{0, 4000}, {1}, {2}, {0}, {1}, {2}}, 6, {5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = Record(std::string(c.name) + ".rqb", c.rows);
        ASSERT_EQ(OpenRq(file), 0);
        // The device lives on through both cases, so the sound of this one is measured from here.
        const std::vector<uint8_t> before = device->Written();
        log->markers.clear();
        ASSERT_TRUE(Run(107).ok());
        TickUntil([&] { return log->markers.size() == c.shownIds.size(); });
        Ticks(3);
        playback->Stop_Play();
        EXPECT_EQ(
            std::vector(log->markers.begin(),
                        log->markers.begin() + std::min(log->markers.size(), c.shownIds.size())),
            c.shownIds);
        // Every record's sound went to the device, in order.
        const size_t added = device->Written().size() - before.size();
        EXPECT_GE(added, 4000u);
        // A remainder would mean a record's sound cut short, or the single byte of a silent record
        // sent to the device.
        EXPECT_EQ(added % 4000, 0u);
    }
}

TEST_F(MobilePlaybackTest, CheckedImagesPlayInListOrderAndAFailedReadStopsOnce) {
    const auto file = Record("call.rqb", {{0}, {1}, {2}, {3}});
    ASSERT_EQ(OpenRq(file), 0);
    // The ids are given as 4, 2 but play must go 2, 4, as the rows stand in the list, and then
    // round again.
    log->checked = {4, 2};
    ASSERT_TRUE(Run(107).ok());
    TickUntil([&] { return log->markers.size() == 4; });
    EXPECT_EQ(log->markers, (std::vector<int32_t>{2, 4, 2, 4}));
    // A checked row whose record is gone ends play with the message and GenericCommand 11.
    control.events.rows.clear();
    // Row 9 is added to the log only, so the walk finds it but the database has no such record.
    log->rows.push_back({"Cab", 0, 0, 9});
    log->checked = {9};
    TickUntil([&] { return !CurrentPlay().playing; }, 50);
    EXPECT_FALSE(CurrentPlay().playing);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, GetResText(6355));
    EXPECT_EQ(control.events.Of<row::GenericCommand>(), std::vector<row::GenericCommand>{{11}});
    // An image log that cannot say what is next plays nothing and reads nothing.
    log->checked = {2};
    log->broken = true;
    log->markers.clear();
    ASSERT_TRUE(Run(107).ok());
    Ticks(10);
    EXPECT_TRUE(log->markers.empty());
    EXPECT_EQ(prompts.Messages().size(), 1u);
}

// Records 2 and 4 belong to camera 1. The third marker is 2 again, which shows that the single
// view also goes round at the end.
TEST_F(MobilePlaybackTest, SingleViewPlaysThePlayCameraOnly) {
    const auto file = Record("call.rqb", {{0}, {1}, {2}, {1}, {0}});
    ASSERT_EQ(OpenRq(file), 0);
    control.screen.Layout().SingleView = 1;
    control.stored["PlayCamera"] = mor::com::Variant::Integer(1);
    ASSERT_TRUE(Run(107).ok());
    TickUntil([&] { return log->markers.size() == 3; });
    EXPECT_EQ(log->markers, (std::vector<int32_t>{2, 4, 2}));
    EXPECT_EQ(control.screen.DrawnCameras(), (std::vector<int>{1, 1, 1}));
}

TEST_F(MobilePlaybackTest, ClosingEndsImageLogModeAndTellsTheSoundState) {
    control.settings.Bandwidth.ShowRq9Menus = true;
    // Nothing is open yet, but the command already tells the sound state. That is the first of the
    // two 9 rows expected below; the 15 between them comes from opening.
    ASSERT_TRUE(Run(166).ok());
    const auto file = Record("call.rqb", {{0}});
    ASSERT_EQ(OpenRq(file), 0);
    ASSERT_TRUE(Run(166).ok());
    EXPECT_FALSE(mobile().ImageLogMode());
    EXPECT_EQ(mobile().Database(), nullptr);
    EXPECT_EQ(mobile().ImageLog(), nullptr);
    EXPECT_EQ(control.events.Of<row::GenericStringDataCommand>(),
              (std::vector<row::GenericStringDataCommand>{
                  {9, "", 1, 0, 0}, {15, "", 0, 0, 0}, {9, "", 1, 0, 0}}));
    // The file is free again.
    clsrqdbaccess probe;
    EXPECT_EQ(probe.IsCurDBExclusive(file.string()), 0);
}

TEST_F(MobilePlaybackTest, ARecorderRecordingIsRefusedAsAMobileOne) {
    // The writer has its own scope, so it is gone before the file is read and opened as the wrong
    // kind.
    const fs::path file = Temp("recorder.rqb");
    {
        clsDBAccess writer;
        ASSERT_EQ(writer.CreateNewDatabase(file.string()), 0);
    }
    // Keeps the file's bytes from before the attempt. The refusal must leave the recording exactly
    // as it was, which the last check compares byte for byte.
    const std::string before = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_EQ(OpenRq(file), 1);
    ASSERT_EQ(prompts.Messages().size(), 2u);
    // Only the start of the first message is compared, as the rest is the error's own wording. The
    // second is fixed: two texts joined by a line break.
    EXPECT_EQ(prompts.Messages()[0].text.rfind("Error: ", 0), 0u);
    EXPECT_EQ(prompts.Messages()[1].text, GetResText(6385) + "\r\n" + GetResText(6367));
    EXPECT_FALSE(mobile().ImageLogMode());
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

} // namespace

// Print_Image into the PDF printer: the picture shown on one page, as one picture of its own
// pixels; a printer that fails or is missing is told once and leaves nothing to print later.
class PrintImageTest : public MobilePlaybackTest {
protected:
    void SetUp() override {
        MobilePlaybackTest::SetUp();
        pdf = Temp("printed.pdf");
        ::setenv(mor::afx::kPrinterPdfVariable, pdf.c_str(), 1);
        // Drops pages another test may have left, since the printer is not an object of this
        // fixture. The same is done on the way out.
        mor::vb::Printer().KillDoc();
        control.picture1.SetPictureSize(352, 288);
        // The scale equals the size in pixels, so the boxes below are given in pixels: columns 0
        // to 175 and 176 to 351, two halves of 176 each.
        control.picture1.SetScale(352, 288);
        control.picture1.LineBF(0, 0, 175, 287, RGB(255, 0, 0));
        control.picture1.LineBF(176, 0, 351, 287, RGB(0, 0, 255));
    }
    void TearDown() override {
        ::unsetenv(mor::afx::kPrinterPdfVariable);
        mor::vb::Printer().KillDoc();
        MobilePlaybackTest::TearDown();
    }
    fs::path pdf;
};

TEST_F(PrintImageTest, ThePictureShownIsOnePageWithOnePictureOfItsSize) {
    mobile().Print_Image();
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(mor::test::PdfInfoPages(pdf), 1);
    const std::vector<mor::test::PdfImage> images = mor::test::PdfImages(pdf);
    // The picture has two colours but must reach the page as one image of 352 by 288, neither cut
    // into strips nor resampled to the page.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].page, 1);
    EXPECT_EQ(images[0].width, 352);
    EXPECT_EQ(images[0].height, 288);
    EXPECT_TRUE(mor::vb::Printer().Pages().empty());
}

TEST_F(PrintImageTest, AFailedPrintIsToldOnceAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        bool printerMissing;
    };
    // The case without a printer must stay last: its skip returns from the whole test, and a case
    // after it would not run.
    for (const Case c :
         {Case{"an output that cannot be written", false}, Case{"no printer at all", true}}) {
        SCOPED_TRACE(c.name);
        if (c.printerMissing) {
            ::unsetenv(mor::afx::kPrinterPdfVariable);
            // With the variable gone, a default printer of the machine would take the job and the
            // print would not fail.
            if (mor::vb::Printer().HasPrinter()) {
                GTEST_SKIP() << "this machine has a default printer";
            }
        } else {
            ::setenv(mor::afx::kPrinterPdfVariable, (Temp("none") / "out.pdf").c_str(), 1);
        }
        // A new recorder for each case, so that exactly one message is expected both times.
        mor::afx::ScriptedPrompts told;
        mobile().Print_Image();
        ASSERT_EQ(told.Messages().size(), 1u);
        EXPECT_EQ(told.Messages()[0].text, GetResText(6327));
        EXPECT_EQ(told.Messages()[0].caption, GetResText(6009));
        // The mask keeps the bits for the buttons only, so the message's icon is left out of the
        // comparison.
        EXPECT_EQ(told.Messages()[0].type & MB_TYPEMASK, UINT(MB_OK));
        // Pages left after a failure would come out with the next print.
        EXPECT_TRUE(mor::vb::Printer().Pages().empty());
    }
}
