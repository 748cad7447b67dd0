#pragma once
// The capture object of the DirectShow builds: live video from a video source (a V4L2 camera
// or the synthetic bars) into the video window's preview, and stills taken from it as 400 x 300
// JPEG files. The source delivers frames on its own thread; the latest one is kept for the
// preview (older ones are dropped and counted), and a still request takes the next frame,
// which is saved on the GUI thread after message 0x8001 reaches the video window.

#include "platform/afx/AfxTypes.h"
#include "platform/base/Result.h"
#include "platform/capture/VideoSource.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CWnd;

// The message that tells the video window a still was grabbed (WM_APP + 1).
constexpr UINT WM_STILL_GRABBED = 0x8001;

// What the capture reads from the profile and the initial-setup record.
struct StillCapSettings {
    std::string captureSource = "auto";  // [Settings] "CaptureSource"
    std::filesystem::path captureDevice; // the device path it names, native (empty: its text)
    int bitsPerPixel = 24;               // [Settings] "bitsppixel"
    int tvStandard = 16;                 // [Settings] "TVStandard": 1 NTSC_M, 16 PAL_B
    int input = 0;                       // [settings] "pinout"
    int brightness = 32;                 // the record's brightness word (0-63)
};

// The record's video-standard word for a standard: 1 for NTSC, 0 for PAL and the rest, as the
// set-up dialog shows it and the capture starts from it.
int RecordVideoStandard(int analogStandard);
// The "TVStandard" default for a record's video-standard word.
int DefaultTvStandard(int recordWord);
// The standard the capture starts with. The record's video-standard word (1 NTSC, 0 PAL), when
// there is a record, is what the operator chose last (the set-up dialog and the device's
// properties store it there): the profile's "TVStandard" only picks the variant of that family,
// and one of the other family gives way to the record's.
int StartupTvStandard(int profileValue, std::optional<int> recordWord);

// The bitmap of a frame as the still's intermediate file: 14-byte file header, 40-byte info
// header, the rows as delivered. A frame whose bytes do not fit its size and depth is refused.
mor::Result<std::string> BuildStillBitmap(const mor::capture::VideoFrame& frame);
// The still's file name: the last three characters become "jpg" when the name is longer.
std::string StillJpegName(const std::string& name);

class KorStillCap {
public:
    // Called from the source's thread too (a camera gone), so it must take lines from any.
    using Log = std::function<void(const std::string& line)>;
    // The outcome of one still request: the JPEG's name, and the error when it was not saved.
    using StillDone =
        std::function<void(const std::string& jpegName, const mor::Result<void>& saved)>;
    // Chooses the source from the settings at StartCapture.
    using SourceFactory =
        std::function<std::unique_ptr<mor::capture::VideoSource>(const StillCapSettings&)>;

    explicit KorStillCap(Log log = {}, SourceFactory factory = {});
    ~KorStillCap();
    KorStillCap(const KorStillCap&) = delete;
    KorStillCap& operator=(const KorStillCap&) = delete;

    // Starts the source into `videoWindow`; non-zero when video runs. A failure starts nothing:
    // still requests are then refused at once.
    int StartCapture(HWND videoWindow, const StillCapSettings& settings = {});
    // Shows (non-zero) or hides (0) the live preview; without running video logs
    // "*** No m_pWindow\n".
    void SetPreviewVisible(int visible);
    // Fits the preview to the video window's client area; 0 without running video.
    int FitPreviewToWindow();
    // Stops the source (joined) and drops every grabbed frame.
    void FreeStillBuffer();
    // Stops and releases the source; nothing when there is none.
    void TearDownCaptureGraph();
    // Exit: the source stops first, then the buffers go.
    void Shutdown();

    // Asks for one still under `fileName` (its ".jpg" form is written). Each request takes a
    // frame of its own. Refused when no video runs.
    // `done`, when given, hears of this still alone (after it was saved or not).
    mor::Result<void> RequestStillCapture(const std::string& fileName, StillDone done = {});
    // GUI thread, on WM_STILL_GRABBED: saves the grabbed stills; tells `done` of each.
    int OnStillGrabbed();
    // Saves one frame as the still `fileName` names, through a temporary name.
    static mor::Result<void> SaveStillCapture(const mor::capture::VideoFrame& frame,
                                              const std::string& fileName);
    // The device's brightness as a record value 0-63.
    mor::Result<void> ApplyBrightness(int recordValue);
    // The standard in force, as the record's video-standard word (1 NTSC, 0 PAL).
    int RecordStandard() const;

    // The running device's controls as its property pages show and change them.
    struct DeviceControls {
        int brightness = 32; // record value 0-63
        int standard = 0;    // the record's video-standard word: 1 NTSC, 0 PAL
        int input = 0;
    };
    // Null without running video.
    std::optional<DeviceControls> ReadDeviceControls() const;
    // Applies every control through the source; the first refusal is the answer, the rest are
    // still tried so one bad control does not hold back the others.
    mor::Result<void> ApplyDeviceControls(const DeviceControls& controls);

    void SetStillDone(StillDone done) { m_done = std::move(done); }
    // Where the "still grabbed" note goes; by default a WM_STILL_GRABBED post to the window.
    void SetGrabbedNotify(std::function<void()> notify) { m_notify = std::move(notify); }

    bool Running() const { return m_bRunning; }
    bool PreviewVisible() const { return m_bPreviewVisible; }
    // The newest frame for the preview, taken once (null when none came since), and how many
    // frames were replaced before the preview took them.
    std::shared_ptr<const mor::capture::VideoFrame> TakeLatestFrame();
    uint64_t DroppedFrames() const;
    // Why the source stopped by itself, empty while it runs.
    std::string LostReason() const;

private:
    void OnFrame(const mor::capture::VideoFrame& frame);
    void Note(const std::string& line) const;

    Log m_log;
    SourceFactory m_factory;
    std::unique_ptr<mor::capture::VideoSource> m_source;
    HWND m_videoWindow = nullptr;
    bool m_bRunning = false;
    bool m_bPreviewVisible = false;
    StillDone m_done;
    std::function<void()> m_notify;

    // Between the source's thread and the GUI thread.
    struct Request {
        std::string name;
        StillDone done;
    };
    struct Grab {
        Request request;
        std::shared_ptr<const mor::capture::VideoFrame> frame;
    };
    mutable std::mutex m_lock;
    std::deque<Request> m_requests;
    std::deque<Grab> m_grabbed;
    std::shared_ptr<const mor::capture::VideoFrame> m_latest;
    uint64_t m_dropped = 0;
    std::string m_lost;
};

// Shows (5) or hides (0) the video window and, with a capture object, its live preview; any
// other command goes to the window's plain show call.
int ShowVideoWindow(CWnd& videoWindow, KorStillCap* capture, int nCmdShow);
