// The capture's video sources: the synthetic bars stepped under a fixed clock and on their
// worker, a scripted V4L2 device (formats, controls, standards, a camera unplugged mid-stream)
// and the choice of source by the "CaptureSource" setting.

#include "ScriptedV4l2Device.h"

#include "platform/capture/V4l2Source.h"
#include "platform/capture/VideoFrame.h"
#include "platform/win/Clock.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

namespace mor::capture::test {
namespace {

using namespace std::chrono_literals;

// Frames handed over by a source's worker, waited for without a timing assertion.
struct FrameLog {
    // Guards every field below, because the sinks may run on a source's worker while the test
    // thread waits. Tests read the fields without it only after Stop, after WaitFor, or when
    // frames are stepped on the test thread itself.
    std::mutex lock;
    std::condition_variable changed;
    // Holds the first four frames at most, while count goes on for each frame, so a long run does
    // not pile up pictures and frames.size() can be less than count.
    std::vector<VideoFrame> frames;
    // Stays empty until the source reports its loss, so a non-empty text doubles as the "lost"
    // flag.
    std::string lost;
    int count = 0;

    // The returned function holds a pointer to this log, so it may be called only while the log
    // exists.
    VideoSource::FrameSink Sink() {
        return [this](const VideoFrame& frame) {
            std::lock_guard guard(lock);
            if (frames.size() < 4) {
                frames.push_back(frame);
            }
            ++count;
            changed.notify_all();
        };
    }
    VideoSource::LostSink Lost() {
        return [this](const std::string& why) {
            std::lock_guard guard(lock);
            lost = why;
            changed.notify_all();
        };
    }
    // True once the condition holds; the bound only keeps a broken source from hanging the run.
    template <class Pred>
    bool WaitFor(Pred pred) {
        // The predicate runs with the lock held. It can read the fields directly, but must not
        // lock the mutex again, since std::mutex is not recursive. On timeout the result is the
        // predicate's last value, so a condition that never came true gives false.
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 20s, pred);
    }
};

// The pixel (r, g, b) at column x of row `row` (bottom first).
std::array<int, 3> PixelAt(const VideoFrame& f, int x, int row) {
    // Rows are taken as packed, with no padding between them, and row 0 is the bottom one: in a
    // picture 120 high the top row is 119. Neither x nor row is checked against the picture size.
    const int bytes = f.bitsPerPixel / 8;
    const uint8_t* p =
        f.pixels.data() + (size_t(row) * size_t(f.width) + size_t(x)) * size_t(bytes);
    if (f.bitsPerPixel == 16) {
        // The low byte comes first, and red, green and blue take five bits each from the top down.
        // Shifting by 3 brings them to the 8-bit scale, but full intensity becomes 31 * 8 = 248
        // rather than 255, so tests shared by all depths compare with thresholds.
        const unsigned v = p[0] | (p[1] << 8);
        return {int((v >> 10) & 31) << 3, int((v >> 5) & 31) << 3, int(v & 31) << 3};
    }
    // The bytes lie in the order blue, green, red. At 32 bits the fourth byte is skipped.
    return {p[2], p[1], p[0]};
}

TEST(SyntheticSource, StepsFramesAtEachDepthWithBarsBandAndBrightness) {
    // Starting at second 7 and advancing 2.5 s puts the clock at second 9 of the minute, so the
    // band checks below look at x = 9 * 160 / 60 + 1 = 25 for white and, for second 39, at x = 105
    // for dark.
    mor::win::FakeClock clock(mor::win::MakeLocalTime(2026, 12, 14, 12, 0, 7));
    clock.Advance(2500ms);
    mor::win::ScopedClock scoped(clock);
    struct Case {
        const char* name;
        int asked;
        int depth;
    };
    const Case cases[] = {
        {"RGB555", 16, 16}, {"BGR", 24, 24}, {"BGRX", 32, 32}, {"any other depth takes 24", 8, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a worker each Step delivers its frame on this thread, so the log can be read
        // right after the call.
        SyntheticSource source({.width = 160, .height = 120, .threaded = false});
        FrameLog log;
        ASSERT_TRUE(source.Start({.bitsPerPixel = c.asked, .brightness = 32}, log.Sink(), {}));
        ASSERT_TRUE(source.Step());
        ASSERT_TRUE(source.Step());
        ASSERT_EQ(log.frames.size(), 2u);
        const VideoFrame& f = log.frames[0];
        EXPECT_EQ(f.bitsPerPixel, c.depth);
        EXPECT_EQ(f.pixels.size(), 160u * 120u * size_t(c.depth / 8));
        EXPECT_EQ(log.frames[1].sequence, f.sequence + 1);
        // The bars travel one picture width in 8 s, which is one pixel per 50 ms: a remainder of
        // 2500 ms gives a shift of 50.
        const int shift = static_cast<int>(
            (std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now().time_since_epoch())
                 .count() %
             8000) *
            160 / 8000);
        // Top row: the bar under column x is bar ((x + shift) mod width) * 8 / width.
        const auto barAt = [&](int bar) {
            // Inverts the formula above for the centre of a 20-pixel bar. With shift 50, bar 1 has
            // its centre at (30 - 50 + 160) % 160 = 140, and (140 + 50) % 160 = 30 falls in bar 1
            // again. Adding 160 keeps the left side of % from going negative, as shift is at most
            // 159.
            const int x = ((bar * 20 + 10) - shift + 160) % 160;
            return PixelAt(f, x, 119);
        };
        EXPECT_GT(barAt(0)[0], 200); // white
        EXPECT_GT(barAt(0)[2], 200);
        EXPECT_LT(barAt(1)[2], 40); // yellow: no blue
        EXPECT_LT(barAt(7)[0], 40); // black
        // The band's white block sits at the second of the minute.
        const int second = static_cast<int>(
            (std::chrono::duration_cast<std::chrono::seconds>(clock.Now().time_since_epoch())
                 .count()) %
            60);
        EXPECT_GT(PixelAt(f, second * 160 / 60 + 1, 0)[1], 200);
        EXPECT_LT(PixelAt(f, ((second + 30) % 60) * 160 / 60 + 1, 0)[1], 40);
        source.Stop();
        // A stopped source refuses to step, although the object still exists.
        EXPECT_FALSE(source.Step());
    }
    // Brightness lifts the picture; the clock moves the bars.
    const VideoFrame dark = SyntheticSource::Draw(160, 120, 24, 0, 0);
    const VideoFrame bright = SyntheticSource::Draw(160, 120, 24, 63, 0);
    EXPECT_GT(PixelAt(bright, 150, 100)[1], PixelAt(dark, 150, 100)[1] + 100);
    const VideoFrame before = SyntheticSource::Draw(160, 120, 24, 32, 0);
    // One second moves the bars by 1000 * 160 / 8000 = 20 pixels, a whole bar.
    clock.Advance(1000ms);
    EXPECT_NE(SyntheticSource::Draw(160, 120, 24, 32, 0).pixels, before.pixels);
}

TEST(SyntheticSource, WorkerDeliversUntilStopJoins) {
    // A rate of 0 must still deliver frames rather than stall the worker or divide by zero.
    for (int fps : {25, 0}) {
        SCOPED_TRACE(fps);
        SyntheticSource source({.width = 64, .height = 48, .framesPerSecond = fps});
        FrameLog log;
        ASSERT_TRUE(source.Start({}, log.Sink(), {}));
        EXPECT_FALSE(source.Start({}, log.Sink(), {})) << "a second start is refused";
        EXPECT_TRUE(log.WaitFor([&] { return log.count >= 3; }));
        source.Stop();
        // Read without the lock, which relies on Stop having ended the worker before it returns.
        // The second Stop must be harmless.
        const int afterStop = log.count;
        source.Stop();
        EXPECT_EQ(log.count, afterStop) << "no frame after Stop returned";
    }
}

TEST(V4l2Source, ConvertsYuyvAndSetsStandardInputAndBrightness) {
    struct Case {
        const char* name;
        int standard;
        uint64_t v4l2;
    };
    const Case cases[] = {{"PAL_B", kStandardPalB, V4L2_STD_PAL_B},
                          {"NTSC_M", kStandardNtscM, V4L2_STD_NTSC_M}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own device, so the open, close and unmap counts start afresh.
        ScriptedV4l2Device device;
        device.present = {"/dev/video0"};
        std::vector<std::string> notes;
        V4l2Source source("/dev/video0", device, [&](const std::string& l) { notes.push_back(l); });
        FrameLog log;
        ASSERT_TRUE(
            source.Start({.bitsPerPixel = 24, .standard = c.standard, .input = 2, .brightness = 58},
                         log.Sink(), log.Lost()));
        EXPECT_EQ(device.standardSet, c.v4l2);
        EXPECT_EQ(source.Standard(), c.standard);
        EXPECT_EQ(device.inputSet, 2);
        // The record's 58 lands on the device's scale as 58 * 256 / 64 = 232.
        EXPECT_EQ(device.brightnessSet, 232);
        EXPECT_TRUE(device.streaming);
        device.Supply(2);
        ASSERT_TRUE(log.WaitFor([&] { return log.count >= 2; }));
        // Stopping first means no worker is adding to the log while the frame is examined.
        source.Stop();
        const VideoFrame& f = log.frames[0];
        EXPECT_EQ(f.width, 640);
        EXPECT_EQ(f.height, 480);
        EXPECT_EQ(f.pixels.size(), 640u * 480u * 3u);
        // The device's top half is white: rows stored bottom first put it last.
        EXPECT_EQ(PixelAt(f, 10, 479), (std::array<int, 3>{255, 255, 255}));
        EXPECT_EQ(PixelAt(f, 10, 0), (std::array<int, 3>{0, 0, 0}));
        EXPECT_TRUE(notes.empty());
        EXPECT_FALSE(device.streaming);
        // Compared with each other rather than with a number: what matters is that every open has
        // its close.
        EXPECT_EQ(device.closeCount, device.openCount);
        EXPECT_EQ(device.unmapCount, 4);
        ASSERT_TRUE(source.Start({.bitsPerPixel = 16}, log.Sink(), log.Lost()))
            << "a stopped source starts again";
    }
}

TEST(V4l2Source, DeviceWithoutStandardsNotesItAndStillStreams) {
    ScriptedV4l2Device device;
    device.present = {"/dev/video0"};
    device.hasStandards = false;
    std::vector<std::string> notes;
    V4l2Source source("/dev/video0", device, [&](const std::string& l) { notes.push_back(l); });
    FrameLog log;
    ASSERT_TRUE(source.Start({.standard = kStandardPalB}, log.Sink(), log.Lost()));
    // Checked straight after Start, so the note has to be made before Start returns. The failed
    // standard is reported once and does not fail the start.
    EXPECT_EQ(notes, std::vector<std::string>{"Video standard failed"});
    EXPECT_EQ(source.Standard(), 0);
}

TEST(V4l2Source, CameraUnpluggedMidStreamEndsWithAnEventNotAHang) {
    ScriptedV4l2Device device;
    device.present = {"/dev/video0"};
    V4l2Source source("/dev/video0", device);
    FrameLog log;
    ASSERT_TRUE(source.Start({}, log.Sink(), log.Lost()));
    // Set before any frame is supplied, so the device cannot run past the third frame. Of the ten
    // supplied, three arrive.
    device.VanishAfter(3);
    device.Supply(10);
    ASSERT_TRUE(log.WaitFor([&] { return !log.lost.empty(); }));
    EXPECT_EQ(log.count, 3);
    EXPECT_NE(log.lost.find("/dev/video0"), std::string::npos) << log.lost;
    // Stop has to return after the loss as well, and between them the two paths close the device
    // exactly once.
    source.Stop();
    EXPECT_EQ(device.closeCount, 1);
}

TEST(V4l2Source, MissingDeviceIsAClearError) {
    ScriptedV4l2Device device;
    // The scripted device lists no present path here, so opening fails and Start returns an error
    // naming the path.
    V4l2Source source("/dev/video3", device);
    FrameLog log;
    const Result<void> started = source.Start({}, log.Sink(), log.Lost());
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().message.find("/dev/video3"), std::string::npos);
    EXPECT_FALSE(source.SetBrightness(10));
}

TEST(V4l2Source, BrightnessTakesItsShareOfTheControlRange) {
    struct Case {
        int record, minimum, maximum, device;
    };
    // The expected values fit minimum + record * (maximum - minimum + 1) / 64 in whole numbers.
    // For 32 in -64..64 that is -64 + 32 * 129 / 64 = -64 + 64 = 0. A record of 99 gives the same
    // as 63, the top of the scale.
    const Case cases[] = {{58, 0, 255, 232}, {63, 0, 255, 252}, {0, 0, 255, 0},
                          {99, 0, 255, 252}, {0, -64, 64, -64}, {32, -64, 64, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(DeviceBrightness(c.record, c.minimum, c.maximum), c.device);
    }
}

TEST(ChooseVideoSource, SettingPicksTheSource) {
    ScopedTempDir folder;
    ScriptedV4l2Device device;
    struct Case {
        const char* setting;
        bool withDevice;
        const char* name; // nullptr: no source
    };
    // Owns the characters that the table's c_str() pointers refer to, so it must outlive the
    // cases.
    const std::string video0 = (folder.path() / "video0").string();
    // Without a device "auto" falls back to the synthetic source while "v4l2" gives none. A path
    // is accepted unopened, even when nothing is there.
    const Case cases[] = {
        {"auto", false, "synthetic"},     {"AUTO", true, video0.c_str()},
        {"v4l2", false, nullptr},         {"v4l2", true, video0.c_str()},
        {"synthetic", true, "synthetic"}, {"/dev/video9", false, "/dev/video9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + (c.withDevice ? " with a device" : ""));
        // Clears what the previous case left; removing a file that does not exist is no error.
        std::filesystem::remove(folder.path() / "video0");
        device.present.clear();
        if (c.withDevice) {
            // The temporary stream closes at the end of this statement, so the file exists before
            // the source is chosen. The folder entry and the scripted path are set together so
            // that both agree.
            std::ofstream(folder.path() / "video0").put('x');
            device.present = {video0};
        }
        std::unique_ptr<VideoSource> source = ChooseVideoSource(
            {.setting = c.setting, .deviceFolder = folder.path(), .calls = &device});
        if (!c.name) {
            EXPECT_EQ(source, nullptr);
            continue;
        }
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->Name(), c.name);
    }
}

TEST(ConvertYuyv, RefusesABufferShortOfItsSize) {
    // One byte less than the 614400 that 640 x 480 needs at two bytes per pixel.
    std::vector<uint8_t> bytes(640 * 480 * 2 - 1);
    EXPECT_FALSE(ConvertYuyv(bytes, 640, 480, 1280, 24));
    EXPECT_FALSE(ConvertYuyv(bytes, 641, 480, 1282, 24));
    // A width of zero needs no bytes at all, so the refusal cannot come from the length check.
    EXPECT_FALSE(ConvertYuyv(bytes, 0, 480, 0, 24));
    // One row fewer needs 1280 * 479 = 613120 bytes; the surplus in the buffer is accepted.
    EXPECT_TRUE(ConvertYuyv(bytes, 640, 479, 1280, 32));
}

} // namespace
} // namespace mor::capture::test
