/*
 * Runs one video source and turns single frames of it into JPEG files. StartCapture gets the
 * source from the factory and hands it OnFrame, which keeps the newest frame and pairs it with the
 * oldest waiting request; OnStillGrabbed later takes those pairs and writes them out. m_lock
 * guards the queues, the newest frame, the drop count and the loss text. The source has to stop
 * before anything its callbacks use is cleared or destroyed.
 */
#include "console/capture/KorStillCap.h"

#include "platform/afx/Prompts.h"
#include "platform/afx/Wnd.h"
#include "platform/base/Format.h"
#include "platform/capture/V4l2Source.h"
#include "platform/capture/VideoFrame.h"
#include "platform/imaging/StillJpeg.h"
#include "platform/win/FileIo.h"

#include <cstring>

using mor::Format;
using mor::MakeError;
using mor::Ok;
using mor::capture::VideoFrame;

namespace {

constexpr int kStillWidth = 400;
constexpr int kStillHeight = 300;

// Overwrites bytes in place, lowest first, so `out` must already reach `at + bytes`. The value 54
// over four bytes becomes 36 00 00 00 in hex.
void PutLe(std::string& out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[at + size_t(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::unique_ptr<mor::capture::VideoSource> ChooseBySetting(const StillCapSettings& settings,
                                                           const KorStillCap::Log& log) {
    mor::capture::SourceChoice choice;
    choice.setting = settings.captureSource;
    choice.device = settings.captureDevice;
    choice.log = log;
    return mor::capture::ChooseVideoSource(choice);
}

} // namespace

int RecordVideoStandard(int analogStandard) {
    // NTSC_M, NTSC_M_J and NTSC_433.
    return analogStandard == 1 || analogStandard == 2 || analogStandard == 4 ? 1 : 0;
}

int DefaultTvStandard(int recordWord) {
    return recordWord != 0 ? mor::capture::kStandardNtscM : mor::capture::kStandardPalB;
}

// A profile value of 2 with record word 1 stays 2, since both are NTSC. A profile value of 16 with
// record word 1 changes family and becomes kStandardNtscM.
int StartupTvStandard(int profileValue, std::optional<int> recordWord) {
    if (!recordWord) {
        return profileValue;
    }
    const int ntsc = *recordWord != 0 ? 1 : 0;
    return RecordVideoStandard(profileValue) == ntsc ? profileValue : DefaultTvStandard(ntsc);
}

mor::Result<std::string> BuildStillBitmap(const VideoFrame& frame) {
    const size_t bytes = mor::capture::FrameBytes(frame.width, frame.height, frame.bitsPerPixel);
    // The upper bound keeps the file size, pixels plus 54 header bytes, within a signed 32-bit
    // value.
    if (bytes == 0 || frame.pixels.size() != bytes || bytes > 0x7FFFFFFF - 54) {
        return MakeError(Format("a frame of %d x %d at %d bits with %zu bytes is not a picture",
                                frame.width, frame.height, frame.bitsPerPixel,
                                frame.pixels.size()));
    }
    // Fields not written below stay zero, which for a bitmap header means uncompressed pixels and
    // no palette count. For 230400 pixel bytes the size field at offset 2 holds 230454.
    std::string file(54, '\0');
    file[0] = 'B';
    file[1] = 'M';
    PutLe(file, 2, static_cast<uint32_t>(bytes + 54), 4);
    PutLe(file, 10, 54, 4);
    PutLe(file, 14, 40, 4);
    PutLe(file, 18, static_cast<uint32_t>(frame.width), 4);
    // A positive height declares the rows as bottom-up, so the frame's first row is the lowest
    // line of the picture.
    PutLe(file, 22, static_cast<uint32_t>(frame.height), 4);
    PutLe(file, 26, 1, 2);
    PutLe(file, 28, static_cast<uint32_t>(frame.bitsPerPixel), 2);
    file.append(reinterpret_cast<const char*>(frame.pixels.data()), bytes);
    return file;
}

// Works by length alone and does not look for a dot: "a.bmp" becomes "a.jpg", while a name of
// three characters or fewer comes back unchanged.
std::string StillJpegName(const std::string& name) {
    return name.size() > 3 ? name.substr(0, name.size() - 3) + "jpg" : name;
}

KorStillCap::KorStillCap(Log log, SourceFactory factory)
    : m_log(std::move(log)), m_factory(std::move(factory)) {
    if (!m_factory) {
        // The default factory captures `this` to reach m_log, so it is valid only while this
        // object stays at its address.
        m_factory = [this](const StillCapSettings& s) { return ChooseBySetting(s, m_log); };
    }
}

// Members are destroyed in reverse order, so m_lock would go before m_source. Stopping the source
// here keeps its thread from calling OnFrame on members already gone.
KorStillCap::~KorStillCap() {
    // No destructor line: the exit's last log line stays the framework's.
    Shutdown();
}

void KorStillCap::Note(const std::string& line) const {
    if (m_log) {
        m_log(line);
    }
}

int KorStillCap::StartCapture(HWND videoWindow, const StillCapSettings& settings) {
    // A second start while video runs reports success and ignores the new window and settings.
    if (m_bRunning) {
        return 1;
    }
    m_videoWindow = videoWindow;
    if (!videoWindow) {
        return 0;
    }
    m_source = m_factory(settings);
    if (!m_source) {
        Note("No video capture device was detected on your system.");
        return 0;
    }
    mor::capture::SourceSettings source;
    source.bitsPerPixel = mor::capture::SupportedDepth(settings.bitsPerPixel);
    source.standard = settings.tvStandard;
    source.input = settings.input;
    source.brightness = std::clamp(settings.brightness, 0, mor::capture::kMaxRecordBrightness);
    {
        // Cleared before Start, because the loss callback may set a new reason as soon as the
        // source runs.
        std::lock_guard guard(m_lock);
        m_lost.clear();
    }
    mor::Result<void> started = m_source->Start(
        source, [this](const VideoFrame& frame) { OnFrame(frame); },
        [this](const std::string& why) {
            {
                // The lock ends with this block, so the log callback runs without holding m_lock.
                std::lock_guard guard(m_lock);
                m_lost = why;
            }
            // The log takes lines from any thread.
            Note(why);
        });
    if (!started) {
        Note(started.error().message);
        Note("No video capture device was detected on your system.");
        m_source.reset();
        return 0;
    }
    // The line is logged only when the source reports the very standard that was asked for.
    if (settings.tvStandard != 0 && m_source->Standard() == settings.tvStandard) {
        Note(RecordVideoStandard(settings.tvStandard) ? "NTSC standard set" : "PAL standard set");
    }
    m_bRunning = true;
    m_bPreviewVisible = true;
    return 1;
}

// Runs on the source's thread. The frame is copied once, and the preview and a still then share
// that read-only copy.
void KorStillCap::OnFrame(const VideoFrame& frame) {
    auto shared = std::make_shared<const VideoFrame>(frame);
    bool grabbed = false;
    {
        std::lock_guard guard(m_lock);
        // A frame still here was never taken by the preview. If A, B and C arrive before a take,
        // the count rises by 2 and C is handed out.
        if (m_latest) {
            ++m_dropped;
        }
        m_latest = shared;
        // One frame serves one request, so two waiting requests get two successive frames.
        if (!m_requests.empty()) {
            m_grabbed.push_back({std::move(m_requests.front()), shared});
            m_requests.pop_front();
            grabbed = true;
        }
    }
    // Notified after the lock is released: the mutex is not recursive, and a handler that calls
    // OnStillGrabbed directly would lock it again.
    if (grabbed) {
        if (m_notify) {
            m_notify();
        } else if (m_videoWindow) {
            ::PostMessage(m_videoWindow, WM_STILL_GRABBED, 0, 0);
        }
    }
}

std::shared_ptr<const VideoFrame> KorStillCap::TakeLatestFrame() {
    std::lock_guard guard(m_lock);
    return std::exchange(m_latest, nullptr);
}

uint64_t KorStillCap::DroppedFrames() const {
    std::lock_guard guard(m_lock);
    return m_dropped;
}

std::string KorStillCap::LostReason() const {
    std::lock_guard guard(m_lock);
    return m_lost;
}

void KorStillCap::SetPreviewVisible(int visible) {
    if (!m_bRunning) {
        Note("*** No m_pWindow\n");
        return;
    }
    m_bPreviewVisible = visible != 0;
}

int KorStillCap::FitPreviewToWindow() {
    return m_bRunning ? 1 : 0;
}

mor::Result<void> KorStillCap::RequestStillCapture(const std::string& fileName, StillDone done) {
    if (!m_bRunning) {
        return MakeError("no live video to take a still from");
    }
    std::lock_guard guard(m_lock);
    // A lost source leaves m_bRunning true, so this check is what refuses the request; otherwise
    // it would wait for a frame that may never come.
    if (!m_lost.empty()) {
        return MakeError(m_lost);
    }
    m_requests.push_back({fileName, std::move(done)});
    return Ok();
}

int KorStillCap::OnStillGrabbed() {
    std::deque<Grab> grabbed;
    {
        std::lock_guard guard(m_lock);
        // Swapping empties the queue in one short lock, so encoding and file writing do not hold
        // up OnFrame. One call may save several stills, and a later message then finds nothing and
        // returns 0.
        grabbed.swap(m_grabbed);
    }
    int saved = 0;
    for (const Grab& grab : grabbed) {
        const std::string jpegName = StillJpegName(grab.request.name);
        mor::Result<void> result = SaveStillCapture(*grab.frame, grab.request.name);
        if (result) {
            ++saved;
        } else {
            Note(
                Format("Still %s not saved: %s", jpegName.c_str(), result.error().message.c_str()));
            AfxMessageBox(Format("The still was not saved.\n%s", result.error().message.c_str()),
                          MB_OK | MB_ICONEXCLAMATION);
        }
        // The request's own callback comes before the general one, and both also run after a
        // failure, once the message box is closed.
        if (grab.request.done) {
            grab.request.done(jpegName, result);
        }
        if (m_done) {
            m_done(jpegName, result);
        }
    }
    return saved;
}

mor::Result<void> KorStillCap::SaveStillCapture(const VideoFrame& frame,
                                                const std::string& fileName) {
    mor::Result<std::string> bitmap = BuildStillBitmap(frame);
    if (!bitmap) {
        return bitmap.error();
    }
    mor::Result<std::string> jpeg =
        mor::imaging::BitmapToJpeg(bitmap.value(), kStillWidth, kStillHeight);
    if (!jpeg) {
        return jpeg.error();
    }
    // Through a temporary name, so a half-written still never stands under its real name. An
    // operator's evidence: a new still is the owner's alone.
    return mor::win::WriteFileAtomically(StillJpegName(fileName), jpeg.value(),
                                         mor::win::FileAccess::NewOwnerOnly);
}

mor::Result<void> KorStillCap::ApplyBrightness(int recordValue) {
    if (!m_bRunning || !m_source) {
        Note("No video capture device was detected on your system.");
        return MakeError("no video capture device");
    }
    return m_source->SetBrightness(std::clamp(recordValue, 0, mor::capture::kMaxRecordBrightness));
}

int KorStillCap::RecordStandard() const {
    return m_source ? RecordVideoStandard(m_source->Standard()) : 0;
}

std::optional<KorStillCap::DeviceControls> KorStillCap::ReadDeviceControls() const {
    if (!m_bRunning || !m_source) {
        return std::nullopt;
    }
    DeviceControls controls;
    // A negative reading means no value is available, so the default of 32 stays.
    if (const int brightness = m_source->Brightness(); brightness >= 0) {
        controls.brightness = brightness;
    }
    controls.standard = RecordStandard();
    controls.input = m_source->Input();
    return controls;
}

mor::Result<void> KorStillCap::ApplyDeviceControls(const DeviceControls& controls) {
    if (!m_bRunning || !m_source) {
        Note("No video capture device was detected on your system.");
        return MakeError("no video capture device");
    }
    mor::Result<void> brightness = ApplyBrightness(controls.brightness);
    // The record word keeps only the family, so writing back 1 selects kStandardNtscM even if the
    // device ran another NTSC variant.
    mor::Result<void> standard = m_source->SetStandard(DefaultTvStandard(controls.standard));
    mor::Result<void> input = m_source->SetInput(controls.input);
    // Errors are reported in the order brightness, standard, input, after all three were tried.
    if (!brightness) {
        return brightness;
    }
    return !standard ? standard : input;
}

void KorStillCap::FreeStillBuffer() {
    // The source's thread may be handing a frame over: it stops first.
    if (m_source) {
        // Stop must come before the lock is taken: it joins the source's thread, which may itself
        // be waiting for m_lock in OnFrame.
        m_source->Stop();
    }
    std::lock_guard guard(m_lock);
    // Requests dropped here get no callback.
    m_requests.clear();
    m_grabbed.clear();
    m_latest.reset();
}

void KorStillCap::TearDownCaptureGraph() {
    if (m_source) {
        m_source->Stop();
    }
    m_source.reset();
    m_bRunning = false;
    m_bPreviewVisible = false;
}

void KorStillCap::Shutdown() {
    FreeStillBuffer();
    TearDownCaptureGraph();
}

// SW_SHOW without a capture object leaves the window untouched and returns 0. The other commands
// return ShowWindow's answer, which is whether the window was visible before.
int ShowVideoWindow(CWnd& videoWindow, KorStillCap* capture, int nCmdShow) {
    if (nCmdShow == SW_SHOW) {
        if (!capture) {
            return 0;
        }
        videoWindow.ShowWindow(SW_SHOW);
        capture->SetPreviewVisible(1);
        return 1;
    }
    if (nCmdShow == SW_HIDE) {
        const BOOL wasVisible = videoWindow.ShowWindow(SW_HIDE);
        if (capture) {
            capture->SetPreviewVisible(0);
            capture->SetPreviewVisible(1);
        }
        return wasVisible;
    }
    return videoWindow.ShowWindow(nCmdShow);
}
