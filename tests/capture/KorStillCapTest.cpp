// The capture object over a video source: stills as 400 x 300 JPEG files taken one frame per
// request, the still bitmap's header written by hand from its layout, failures told to the
// operator and the caller, and an exit while frames flow.

#include "console/capture/KorStillCap.h"
#include "afx/AfxTestSupport.h"
#include "console/dialogs/video/CCaptureControlsDlg.h"
#include "platform/afx/Button.h"

#include "ScriptedV4l2Device.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/capture/V4l2Source.h"
#include "platform/capture/VideoFrame.h"
#include "platform/win/Clock.h"
#include "platform/win/SysCalls.h"
#include "win/ScopedTempDir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace {

using mor::Result;
using mor::capture::SyntheticSource;
using mor::capture::VideoFrame;

// StartCapture refuses a null window, so this supplies a handle that is not null. The static keeps
// its address valid for the whole run.
HWND SomeWindow() {
    static int window;
    return reinterpret_cast<HWND>(&window);
}

// A capture over stepped synthetic bars, with its log, its outcomes and its grab notes.
struct SteppedCapture {
    // The callbacks below write to these members through this, so they stand before the capture:
    // they are built first and destroyed after it.
    std::vector<std::string> log;
    std::vector<std::pair<std::string, bool>> done;
    int notes = 0;
    // Borrowed from the unique_ptr that the capture receives. It is null until StartCapture calls
    // the factory, and must not be used once the capture has let its source go.
    SyntheticSource* source = nullptr;
    KorStillCap capture{[this](const std::string& l) { log.push_back(l); },
                        [this](const StillCapSettings&) {
                            // Without a thread of its own the source gives a frame when the test
                            // calls Step, so frame, note and drop counts are exact and the members
                            // need no lock.
                            auto s = std::make_unique<SyntheticSource>(
                                mor::capture::SyntheticOptions{.threaded = false});
                            source = s.get();
                            return s;
                        }};
    SteppedCapture() {
        capture.SetStillDone([this](const std::string& name, const Result<void>& saved) {
            done.emplace_back(name, saved.ok());
        });
        // A note says that a frame was grabbed for a request. The still is written later, when the
        // test itself calls OnStillGrabbed.
        capture.SetGrabbedNotify([this] { ++notes; });
    }
};

TEST(KorStillCap, RequestGivesOne400x300JpegShowingTheBars) {
    ScopedTempDir folder;
    SteppedCapture c;
    ASSERT_EQ(c.capture.StartCapture(SomeWindow()), 1);
    // The caller passes a .tga name; the file written and the name reported back both end in .jpg.
    ASSERT_TRUE(c.capture.RequestStillCapture((folder / "0514120000.tga").string()));
    c.source->Step();
    // The request was used up by the first frame, so this one feeds the preview alone: still one
    // note and one file.
    c.source->Step();
    EXPECT_EQ(c.notes, 1);
    EXPECT_EQ(c.capture.OnStillGrabbed(), 1);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"0514120000.jpg"});
    ASSERT_EQ(c.done.size(), 1u);
    EXPECT_EQ(c.done[0], std::make_pair((folder / "0514120000.jpg").string(), true));
    QImage still((folder / "0514120000.jpg").c_str());
    ASSERT_FALSE(still.isNull());
    EXPECT_EQ(still.size(), QSize(400, 300));
    // Eight bars across the top: at least six clearly different colours along one row.
    std::set<QRgb> colours;
    // Eight bars over 400 pixels are 50 wide, so x = 25, 75 and on to 375 falls in the middle of
    // each bar, away from the edges that JPEG blurs.
    for (int x = 25; x < 400; x += 50) {
        const QColor p = still.pixelColor(x, 20);
        // Each channel is rounded down to a multiple of 64, 235 to 192 and 16 to 0, so that small
        // JPEG errors do not count as new colours. Two bars may still fall into the same step,
        // hence six and not eight.
        colours.insert(qRgb(p.red() / 64 * 64, p.green() / 64 * 64, p.blue() / 64 * 64));
    }
    EXPECT_GE(colours.size(), 6u);
    // The preview holds the latest frame; the one it did not take was dropped and counted.
    EXPECT_NE(c.capture.TakeLatestFrame(), nullptr);
    EXPECT_EQ(c.capture.DroppedFrames(), 1u);
    // Taking the frame empties the preview, so a second take without another Step gives null.
    EXPECT_EQ(c.capture.TakeLatestFrame(), nullptr);
}

// The second request must not replace the first. After each Step one OnStillGrabbed call must
// succeed, and at the end there are two files and two notes.
TEST(KorStillCap, TwoRequestsBeforeAFrameGiveTwoStillsOfTheirOwnFrames) {
    ScopedTempDir folder;
    SteppedCapture c;
    ASSERT_EQ(c.capture.StartCapture(SomeWindow()), 1);
    ASSERT_TRUE(c.capture.RequestStillCapture((folder / "a.tga").string()));
    ASSERT_TRUE(c.capture.RequestStillCapture((folder / "b.tga").string()));
    c.source->Step();
    EXPECT_EQ(c.capture.OnStillGrabbed(), 1);
    c.source->Step();
    EXPECT_EQ(c.capture.OnStillGrabbed(), 1);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(c.notes, 2);
}

TEST(KorStillCap, StillNotWrittenIsToldToOperatorAndCaller) {
    ScopedTempDir folder;
    // Collects the messages meant for the operator, so the test can read them. It stands before
    // the capture and so outlives it.
    mor::afx::ScriptedPrompts prompts;
    SteppedCapture c;
    ASSERT_EQ(c.capture.StartCapture(SomeWindow()), 1);
    ASSERT_TRUE(c.capture.RequestStillCapture((folder / "x.tga").string()));
    c.source->Step();
    {
        // The faults start after the frame is grabbed and end with this block, so they hit the
        // saving of the still and not the request or the checks below.
        mor::win::ScopedSysCallFaults faults(
            {{.call = mor::win::SysCall::Write, .nth = 1, .error = 28 /* ENOSPC */, .times = 0}});
        EXPECT_EQ(c.capture.OnStillGrabbed(), 0);
    }
    // A failed save still calls the caller's callback once, with false, as well as showing the
    // operator one message.
    ASSERT_EQ(c.done.size(), 1u);
    EXPECT_FALSE(c.done[0].second);
    EXPECT_TRUE(folder.Entries().empty()) << "no still and no temporary file stays";
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_NE(prompts.Messages()[0].text.find("not saved"), std::string::npos);
}

// The factory returns no source, which is how a missing device looks to the capture. The calls
// after the failed start must then cope without one.
TEST(KorStillCap, WithoutADeviceNothingStartsAndRequestsAreRefused) {
    std::vector<std::string> log;
    KorStillCap capture([&](const std::string& l) { log.push_back(l); },
                        [](const StillCapSettings&) { return nullptr; });
    EXPECT_EQ(capture.StartCapture(SomeWindow(), {.captureSource = "v4l2"}), 0);
    capture.SetPreviewVisible(1);
    capture.SetPreviewVisible(0);
    EXPECT_EQ(capture.FitPreviewToWindow(), 0);
    EXPECT_FALSE(capture.RequestStillCapture("c:\\x.tga"));
    EXPECT_FALSE(capture.ApplyBrightness(40));
    // The whole log is compared, so an extra line or another order fails the test. Six calls leave
    // four lines, so some refusals show in the return value alone.
    EXPECT_EQ(log,
              (std::vector<std::string>{"No video capture device was detected on your system.",
                                        "*** No m_pWindow\n", "*** No m_pWindow\n",
                                        "No video capture device was detected on your system."}));
    // This factory does give a source, so the null window alone must make the start fail.
    KorStillCap noWindow(
        {}, [](const StillCapSettings&) { return std::make_unique<SyntheticSource>(); });
    EXPECT_EQ(noWindow.StartCapture(nullptr), 0);
}

// The standard goes to the record as a family word and back to the family's default: 16 is stored
// as 0, and 0 is read back as 16.
TEST(KorStillCap, StandardIsLoggedAndStoredAsOneForNtscZeroForPal) {
    struct Case {
        int standard, word;
        const char* line;
    };
    const Case cases[] = {{1, 1, "NTSC standard set"}, {16, 0, "PAL standard set"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SteppedCapture s;
        ASSERT_EQ(s.capture.StartCapture(SomeWindow(), {.tvStandard = c.standard}), 1);
        EXPECT_EQ(s.log, std::vector<std::string>{c.line});
        EXPECT_EQ(s.capture.RecordStandard(), c.word);
        EXPECT_EQ(DefaultTvStandard(c.word), c.standard);
    }
    // Other members of a family give the same word, so the record loses the exact standard: 32 is
    // stored as 0, which alone would come back as 16.
    EXPECT_EQ(RecordVideoStandard(32), 0) << "PAL_D";
    EXPECT_EQ(RecordVideoStandard(2), 1) << "NTSC_M_J";
}

// The record decides the family and the profile may choose within it. Profile 32 with record 0 are
// both PAL, so 32 stays; profile 16 with record 7 disagree, as any non-zero word is NTSC, so the
// NTSC default 1 is used. Without a record the profile's value is taken as it is.
TEST(KorStillCap, TheRecordsStandardWinsOverTheProfilesOtherFamily) {
    struct Case {
        const char* name;
        int profile;
        std::optional<int> record;
        int standard;
    };
    const Case cases[] = {
        {"no record: the profile's value", 16, std::nullopt, 16},
        {"no record: an NTSC profile value", 2, std::nullopt, 2},
        {"an NTSC record over a PAL profile", 16, 1, 1},
        {"a PAL record over an NTSC profile", 1, 0, 16},
        {"the profile picks PAL_D within a PAL record", 32, 0, 32},
        {"the profile picks NTSC_M_J within an NTSC record", 2, 1, 2},
        {"any non-zero record word is NTSC", 16, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StartupTvStandard(c.profile, c.record), c.standard);
    }
}

TEST(StillBitmap, HeaderAtEachDepth) {
    struct Case {
        const char* name;
        int depth;
        std::string header; // bytes 0-53
    };
    // A 2 x 1 frame: 4, 6 or 8 bytes of pixels.
    const auto header = [](uint8_t size, uint8_t bits) {
        // The file size is the 54 header bytes plus the pixels: two 16-bit pixels take 4 bytes,
        // giving 58. The sizes used here all fit in the lowest byte, so the other three stay 0.
        std::string h = {'B',        'M', char(size), 0, 0, 0, // "BM", file size
                         0,          0,   0,          0,       // reserved
                         54,         0,   0,          0,       // pixels at 54
                         40,         0,   0,          0,       // info header size
                         2,          0,   0,          0,       // width 2
                         1,          0,   0,          0,       // height 1
                         1,          0,                        // one plane
                         char(bits), 0};                       // bits per pixel
        // The fields above make 30 bytes; these 24 zeros bring the header to 54.
        h.append(24, '\0');                                    // no compression, sizes, colours
        return h;
    };
    const Case cases[] = {
        {"RGB555", 16, header(58, 16)}, {"BGR", 24, header(60, 24)}, {"BGRX", 32, header(62, 32)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoFrame frame{.width = 2, .height = 1, .bitsPerPixel = c.depth};
        // The pixel bytes are all 0xAB, a value the header does not hold, so a header one byte too
        // long or too short shows up in the comparisons.
        frame.pixels.assign(size_t(c.depth / 8) * 2, 0xAB);
        Result<std::string> bitmap = BuildStillBitmap(frame);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap.value().substr(0, 54), c.header);
        EXPECT_EQ(bitmap.value().substr(54), std::string(size_t(c.depth / 8) * 2, '\xAB'));
    }
    // "bitsppixel" 8 asks for 24-bit frames: the source delivers them and the header says 24.
    SteppedCapture s;
    ASSERT_EQ(s.capture.StartCapture(SomeWindow(), {.bitsPerPixel = 8}), 1);
    ScopedTempDir folder;
    ASSERT_TRUE(s.capture.RequestStillCapture((folder / "d.tga").string()));
    s.source->Step();
    // The frame exists because Step ran just before; without it TakeLatestFrame would give null
    // here.
    EXPECT_EQ(s.capture.TakeLatestFrame()->bitsPerPixel, 24);
}

// Each row breaks one rule. A 2 x 1 frame at 24 bits needs 6 bytes and gets 7; a 2 x 2 frame needs
// 12 and gets 6. The depth 8 row has the right 2 bytes, so its depth must refuse it. With width 0
// the empty pixels match the size, so the width must.
TEST(StillBitmap, FrameNotFittingItsSizeIsRefused) {
    struct Case {
        const char* name;
        VideoFrame frame;
    };
    const Case cases[] = {
        {"more bytes than the size",
         {.width = 2, .height = 1, .bitsPerPixel = 24, .pixels = std::vector<uint8_t>(7)}},
        {"fewer bytes than the size",
         {.width = 2, .height = 2, .bitsPerPixel = 24, .pixels = std::vector<uint8_t>(6)}},
        {"depth 8",
         {.width = 2, .height = 1, .bitsPerPixel = 8, .pixels = std::vector<uint8_t>(2)}},
        {"no size", {.width = 0, .height = 1, .bitsPerPixel = 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(BuildStillBitmap(c.frame));
    }
}

// No dot is looked for: the last three characters go, whatever they are, so "abcd" becomes "a"
// plus "jpg". A name of just three characters comes back unchanged.
TEST(StillBitmap, JpegNameReplacesTheLastThreeCharacters) {
    EXPECT_EQ(StillJpegName("c:\\cap\\0514.tga"), "c:\\cap\\0514.jpg");
    EXPECT_EQ(StillJpegName("abc"), "abc");
    EXPECT_EQ(StillJpegName("abcd"), "ajpg");
}

TEST(KorStillCap, ExitMidRequestWhileFramesFlowIsClean) {
    ScopedTempDir folder;
    for (int round = 0; round < 3; ++round) {
        // Atomic, so that a notification from another thread does not race with the test. It
        // stands before the capture because the callback refers to it.
        std::atomic<int> notes = 0;
        KorStillCap capture({}, [](const StillCapSettings&) {
            return std::make_unique<SyntheticSource>(
                mor::capture::SyntheticOptions{.width = 320, .height = 240, .framesPerSecond = 0});
        });
        capture.SetGrabbedNotify([&] { ++notes; });
        ASSERT_EQ(capture.StartCapture(SomeWindow()), 1);
        // Nothing waits for frames here, so Shutdown may find none, some or all of the five
        // requests grabbed. The rounds repeat this because the timing can differ.
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(capture.RequestStillCapture((folder / ("s" + std::to_string(i))).string()));
        }
        // OnStillGrabbed has not been called yet, so no still is on disk. Shutdown must drop what
        // was grabbed, and the empty folder at the end shows that none was written late.
        capture.Shutdown();
        EXPECT_FALSE(capture.Running());
        EXPECT_FALSE(capture.RequestStillCapture("late.tga"));
        EXPECT_EQ(capture.OnStillGrabbed(), 0) << "the grabbed frames went with the source";
    }
    EXPECT_TRUE(folder.Entries().empty());
}

} // namespace

namespace {

TEST(KorStillCap, ACameraUnpluggedIsLoggedAndRefusesStills) {
    // The source works on this very object and not on a copy, so the device is declared before the
    // capture and must outlive it.
    mor::capture::test::ScriptedV4l2Device device;
    device.present = {"/dev/video0"};
    std::mutex lock;
    std::vector<std::string> log;
    KorStillCap capture(
        [&](const std::string& l) {
            // Log lines can come from the source's thread as well as the test's, so each access to
            // the log takes the lock.
            std::lock_guard guard(lock);
            log.push_back(l);
        },
        [&](const StillCapSettings&) {
            return std::make_unique<mor::capture::V4l2Source>("/dev/video0", device);
        });
    capture.SetGrabbedNotify([] {});
    ASSERT_EQ(capture.StartCapture(SomeWindow(), {.tvStandard = 16, .brightness = 58}), 1);
    // Brightness runs from 0 to 63 and the scripted control from 0 to 255, four device units for
    // each step: 58 x 4 = 232.
    EXPECT_EQ(device.brightnessSet, 232);
    // The limit is set before any frame is supplied; the other way round, the source could take
    // several frames first. One of the five is delivered, then the device is gone.
    device.VanishAfter(1);
    device.Supply(5);
    // The loss is noticed on another thread, so the test polls for it: at most 2000 waits of 10
    // ms, about 20 seconds, and it ends as soon as a reason is there.
    for (int i = 0; i < 2000 && capture.LostReason().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(capture.LostReason().empty());
    EXPECT_FALSE(capture.RequestStillCapture("/tmp/x.tga"));
    capture.Shutdown();
    std::lock_guard guard(lock);
    EXPECT_EQ(log.front(), "PAL standard set");
    // The reason is still readable after Shutdown and is the last line logged. The lines between
    // the first and the last are not fixed by this test.
    EXPECT_EQ(log.back(), capture.LostReason());
}

// The property dialog over the running source: it opens on the device's controls, a bad entry
// keeps it open, and OK applies them through the source; PAL is stored as 0, NTSC as 1.
TEST(CaptureControls, DialogShowsAndAppliesTheRunningSourcesControls) {
    // Qt needs its application object before a dialog can be built.
    mor::afx::test::EnsureQtApp();
    mor::afx::ScriptedPrompts prompts;
    SteppedCapture s;
    ASSERT_EQ(
        s.capture.StartCapture(SomeWindow(), {.tvStandard = 16, .input = 2, .brightness = 40}), 1);
    // Read once the capture runs: the dialog opens on what the source reports, not on the settings
    // passed to the start.
    const auto shown = s.capture.ReadDeviceControls();
    ASSERT_TRUE(shown);
    CCaptureControlsDlg box(
        {shown->brightness, shown->standard, shown->input},
        [&](const CCaptureControlsDlg::Controls& c) {
            // The result goes back to the dialog, so the dialog learns whether the source took the
            // values.
            return s.capture.ApplyDeviceControls({c.brightness, c.standard, c.input});
        });
    std::string brightnessShown, reason;
    bool palShown = false;
    // This only registers the answers; they run inside DoModal below, which is why the outer
    // variables are checked after it.
    prompts.AnswerModal([&](CDialog& dialog) {
        brightnessShown = dialog.GetDlgItemText(CCaptureControlsDlg::IDC_BRIGHTNESS);
        palShown = dialog.IsDlgButtonChecked(CCaptureControlsDlg::IDC_PAL) != 0;
        // 64 is one past the highest brightness. The click must leave the dialog open with a
        // reason, so the same dialog can be corrected and confirmed.
        dialog.SetDlgItemText(CCaptureControlsDlg::IDC_BRIGHTNESS, "64");
        dialog.GetDlgItem<CButton>(IDOK)->Click();
        reason = dialog.GetDlgItemText(CCaptureControlsDlg::IDC_REASON);
        dialog.SetDlgItemText(CCaptureControlsDlg::IDC_BRIGHTNESS, "58");
        // Clears the radio buttons from the first to the second id and checks the third, so PAL
        // goes off as NTSC goes on.
        dialog.CheckRadioButton(CCaptureControlsDlg::IDC_NTSC, CCaptureControlsDlg::IDC_PAL,
                                CCaptureControlsDlg::IDC_NTSC);
        dialog.SetDlgItemText(CCaptureControlsDlg::IDC_INPUT, "1");
        dialog.GetDlgItem<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(box.DoModal(), IDOK);
    EXPECT_EQ(brightnessShown, "40");
    EXPECT_TRUE(palShown);
    EXPECT_EQ(reason, "Brightness must be 0 to 63.");
    // These checks use the borrowed source pointer, so they must stay above the Shutdown at the
    // end.
    EXPECT_EQ(s.source->Brightness(), 58);
    EXPECT_EQ(s.source->Standard(), mor::capture::kStandardNtscM);
    EXPECT_EQ(s.source->Input(), 1);
    EXPECT_EQ(s.capture.RecordStandard(), 1);

    // The order is brightness, standard word, input; the middle 0 asks for PAL.
    ASSERT_TRUE(s.capture.ApplyDeviceControls({10, 0, 0}));
    EXPECT_EQ(s.capture.RecordStandard(), 0) << "PAL is stored as 0";
    s.capture.Shutdown();
    EXPECT_FALSE(s.capture.ReadDeviceControls());
    EXPECT_FALSE(s.capture.ApplyDeviceControls({10, 0, 0}));
}

// At a V4L2 device the controls go through its calls: 58 on a 0-255 control, the standard, the
// input; a standard the device refuses is the answer, the other controls still set.
TEST(CaptureControls, V4l2DeviceGetsTheControlsThroughItsCalls) {
    mor::capture::test::ScriptedV4l2Device device;
    device.present = {"/dev/video0"};
    KorStillCap capture({}, [&](const StillCapSettings&) {
        return std::make_unique<mor::capture::V4l2Source>("/dev/video0", device);
    });
    capture.SetGrabbedNotify([] {});
    // Starts with PAL and brightness 20, so the values checked below must come from
    // ApplyDeviceControls and not from the start.
    ASSERT_EQ(capture.StartCapture(SomeWindow(), {.tvStandard = 16, .brightness = 20}), 1);
    ASSERT_TRUE(capture.ApplyDeviceControls({58, 1, 3}));
    EXPECT_EQ(device.brightnessSet, 232);
    EXPECT_EQ(device.standardSet, V4L2_STD_NTSC_M);
    EXPECT_EQ(device.inputSet, 3);
    EXPECT_EQ(capture.RecordStandard(), 1);
    const auto read = capture.ReadDeviceControls();
    ASSERT_TRUE(read);
    // The scripted device answers no call that reads brightness or input, so these values cannot
    // have been read back from it.
    EXPECT_EQ(read->brightness, 58);
    EXPECT_EQ(read->input, 3);

    // Turned off after the first apply, which needs it on. Setting the standard now fails with
    // ENOTTY; the input going from 3 to 0 shows that its call was still made.
    device.hasStandards = false;
    EXPECT_FALSE(capture.ApplyDeviceControls({30, 0, 0}));
    EXPECT_EQ(device.brightnessSet, mor::capture::DeviceBrightness(30, 0, 255));
    EXPECT_EQ(device.inputSet, 0);
    capture.Shutdown();
}

} // namespace
