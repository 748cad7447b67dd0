/*
 * Captures video from a V4L2 device and picks which video source to use. Start opens the device,
 * settles input, standard and format, maps and queues the driver's buffers, and then a worker
 * waits for filled buffers, converts them from YUYV and passes the frames to the sink. The worker
 * reads the descriptor and the buffers without the lock, which holds only because Stop joins it
 * before releasing them. The calls to the device go through V4l2Device, so another implementation
 * can take the system's place. ChooseVideoSource probes the device nodes and can fall back to the
 * synthetic source.
 */
#include "platform/capture/V4l2Source.h"

#include "platform/base/Format.h"
#include "platform/capture/VideoFrame.h"
#include "platform/win/SysCalls.h"
#include "platform/win/WinPath.h"
#include "platform/win/WorkerThread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <span>
#include <vector>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace mor::capture {

namespace {

class SystemDevice final : public V4l2Device {
public:
    // Non-blocking, so that taking a buffer when none is filled gives EAGAIN, which Run expects,
    // instead of hanging the worker. Close-on-exec keeps the device from leaking into child
    // processes.
    int Open(const std::string& path) override {
        return ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    int Close(int fd) override { return ::close(fd); }
    // A signal can interrupt the call, so EINTR is retried here and callers see only real failures
    // in errno.
    int Ioctl(int fd, unsigned long request, void* arg) override {
        int answer;
        do {
            answer = ::ioctl(fd, request, arg);
        } while (answer < 0 && errno == EINTR);
        return answer;
    }
    void* Map(int fd, size_t length, long long offset) override {
        void* at = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
        return at == MAP_FAILED ? nullptr : at;
    }
    int Unmap(void* address, size_t length) override { return ::munmap(address, length); }
    // Gives 1 for a frame ready, 0 for a timeout or a signal, and -1 for a failure. An error flag
    // wins even when data is ready too, so an unplugged device counts as failed.
    int Poll(int fd, int timeoutMs) override {
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0) {
            return errno == EINTR ? 0 : -1;
        }
        if (n == 0) {
            return 0;
        }
        return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 ? -1 : 1;
    }
};

// AnalogVideoStandard values and the V4L2 standards they name.
struct StandardName {
    int analog;
    v4l2_std_id v4l2;
};
// The order matters to V4l2Source::Standard, which reports the first entry sharing a bit with the
// driver's answer: PAL_B and PAL_D together read as 16.
constexpr StandardName kStandards[] = {
    {1, V4L2_STD_NTSC_M},        {2, V4L2_STD_NTSC_M_JP},  {4, V4L2_STD_NTSC_443},
    {16, V4L2_STD_PAL_B},        {32, V4L2_STD_PAL_D},     {128, V4L2_STD_PAL_H},
    {256, V4L2_STD_PAL_I},       {512, V4L2_STD_PAL_M},    {1024, V4L2_STD_PAL_N},
    {2048, V4L2_STD_PAL_60},     {4096, V4L2_STD_SECAM_B}, {0x8000, V4L2_STD_SECAM_K},
    {0x20000, V4L2_STD_SECAM_L},
};

constexpr unsigned kBufferCount = 4;
// Bounds how long the worker can sit in Poll before it looks at the stop event.
constexpr int kPollMs = 100;

} // namespace

// One stateless object for the whole process, made on first use; sources may keep a reference to
// it.
V4l2Device& SystemV4l2Device() {
    static SystemDevice device;
    return device;
}

// Maps the record's scale onto the control's range, with 4 * recordValue counted out of 255 and
// 127 added to round to nearest. For 32 on a range of 0 to 100: (128 * 100 + 127) / 255 = 50.
int DeviceBrightness(int recordValue, int minimum, int maximum) {
    const long scaled = long(std::clamp(recordValue, 0, kMaxRecordBrightness)) * 4;
    const long span = long(maximum) - long(minimum);
    return static_cast<int>(minimum + (scaled * span + 127) / 255);
}

struct V4l2Source::State {
    std::filesystem::path path;
    // Held by reference, so the V4l2Device must outlive the source.
    V4l2Device& calls;
    CaptureLog log;
    std::mutex lock; // fd and the buffers between the GUI thread's calls and Stop
    int fd = -1;
    struct Buffer {
        void* at = nullptr;
        size_t length = 0;
    };
    std::vector<Buffer> buffers;
    int width = 0;
    int height = 0;
    size_t stride = 0;
    int bitsPerPixel = 24;
    int standard = 0;
    int input = 0;
    // -1 until the device has accepted a value since the last Start.
    int brightness = -1;
    bool streaming = false;
    mor::win::WorkerThread worker;

    State(std::filesystem::path p, V4l2Device& c, CaptureLog l)
        : path(std::move(p)), calls(c), log(std::move(l)) {}

    void Note(const std::string& line) const {
        if (log) {
            log(line);
        }
    }

    // Reads errno first, before the formatting calls can change it. Where a check fails without a
    // system call, the caller sets errno beforehand.
    Result<void> Fail(const char* what) {
        const int error = errno;
        return MakeError(Format("%s: %s (%s)", mor::win::MessageNameOf(path).c_str(), what,
                                mor::win::ErrnoText(error).c_str()));
    }

    // Undoes whatever Open got done, in reverse: streaming off, buffers unmapped, descriptor
    // closed. It copes with a half-finished Open and with being called twice, but the worker must
    // not be running.
    void Release() {
        if (fd >= 0 && streaming) {
            int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            calls.Ioctl(fd, VIDIOC_STREAMOFF, &type);
        }
        streaming = false;
        for (const Buffer& b : buffers) {
            if (b.at) {
                calls.Unmap(b.at, b.length);
            }
        }
        buffers.clear();
        if (fd >= 0) {
            calls.Close(fd);
        }
        fd = -1;
    }

    // The range is asked of the driver each time. The value is remembered only once the driver has
    // taken it, so Brightness does not report a refused one.
    Result<void> ApplyBrightness(int recordValue) {
        v4l2_queryctrl query{};
        query.id = V4L2_CID_BRIGHTNESS;
        if (calls.Ioctl(fd, VIDIOC_QUERYCTRL, &query) < 0 ||
            (query.flags & V4L2_CTRL_FLAG_DISABLED) != 0) {
            return Fail("no brightness control");
        }
        v4l2_control control{};
        control.id = V4L2_CID_BRIGHTNESS;
        control.value = DeviceBrightness(recordValue, query.minimum, query.maximum);
        if (calls.Ioctl(fd, VIDIOC_S_CTRL, &control) < 0) {
            return Fail("brightness refused");
        }
        brightness = std::clamp(recordValue, 0, kMaxRecordBrightness);
        return Ok();
    }

    Result<void> ApplyInput(int value) {
        int index = value;
        if (value < 0 || calls.Ioctl(fd, VIDIOC_S_INPUT, &index) < 0) {
            return Fail("input refused");
        }
        input = value;
        return Ok();
    }

    Result<void> ApplyStandard(int analog) {
        const auto* named = std::find_if(std::begin(kStandards), std::end(kStandards),
                                         [&](const StandardName& s) { return s.analog == analog; });
        // An analog value missing from the table becomes 0 and is turned down without asking the
        // driver.
        v4l2_std_id id = named != std::end(kStandards) ? named->v4l2 : 0;
        if (id == 0) {
            errno = EINVAL;
            return Fail("no such video standard");
        }
        if (calls.Ioctl(fd, VIDIOC_S_STD, &id) < 0) {
            return Fail("video standard refused");
        }
        standard = analog;
        return Ok();
    }

    // On failure the descriptor and any mapped buffers are left as they are, and Start calls
    // Release.
    Result<void> Open(const SourceSettings& settings) {
        fd = calls.Open(path.string());
        if (fd < 0) {
            return Fail("cannot open");
        }
        v4l2_capability caps{};
        if (calls.Ioctl(fd, VIDIOC_QUERYCAP, &caps) < 0) {
            return Fail("no capability answer");
        }
        const uint32_t own =
            (caps.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? caps.device_caps : caps.capabilities;
        // The same test as IsStreamingCaptureDevice, needed again because a device named in the
        // settings gets here without being probed.
        if ((own & V4L2_CAP_VIDEO_CAPTURE) == 0 || (own & V4L2_CAP_STREAMING) == 0) {
            errno = ENODEV;
            return Fail("not a streaming capture device");
        }
        // A refused input, standard or brightness is only logged, and capture goes on with what
        // the device has. Input and standard come before the format, since changing them can make
        // a driver change its format.
        if (settings.input >= 0 && !ApplyInput(settings.input)) {
            Note(Format("Input %d refused", settings.input));
        }
        if (settings.standard != 0 && !ApplyStandard(settings.standard)) {
            Note("Video standard failed");
        }
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = 640;
        format.fmt.pix.height = 480;
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
        format.fmt.pix.field = V4L2_FIELD_ANY;
        if (calls.Ioctl(fd, VIDIOC_S_FMT, &format) < 0) {
            return Fail("format refused");
        }
        // The driver may answer with another size or pixel format than the one asked for. Its size
        // is used, within the limits below, but another pixel format is an error because Run
        // converts only YUYV.
        if (format.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV) {
            errno = EINVAL;
            return Fail("no YUYV frames");
        }
        width = static_cast<int>(format.fmt.pix.width);
        height = static_cast<int>(format.fmt.pix.height);
        // YUYV takes two bytes a pixel, so a 640-pixel row needs at least 1280 bytes. A driver
        // that reports less, or 0, gets the packed length.
        stride = std::max<size_t>(format.fmt.pix.bytesperline, size_t(width) * 2);
        if (FrameBytes(width, height, 32) == 0 || width > 8192 || height > 8192) {
            errno = EINVAL;
            return Fail("frame size out of range");
        }
        if (settings.brightness >= 0 && !ApplyBrightness(settings.brightness)) {
            Note("Could not assign initial brighness");
        }
        v4l2_requestbuffers request{};
        request.count = kBufferCount;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (calls.Ioctl(fd, VIDIOC_REQBUFS, &request) < 0 || request.count == 0) {
            return Fail("no streaming buffers");
        }
        // The driver may grant more or fewer buffers than asked, so its count is used, up to 32.
        // Buffers are added in index order, because Run looks them up by the driver's index.
        for (unsigned i = 0; i < std::min(request.count, 32u); ++i) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (calls.Ioctl(fd, VIDIOC_QUERYBUF, &buffer) < 0) {
                return Fail("buffer query refused");
            }
            Buffer mapped{calls.Map(fd, buffer.length, buffer.m.offset), buffer.length};
            if (!mapped.at) {
                return Fail("buffer cannot be mapped");
            }
            // Recorded before it is queued, so that Release unmaps it if queueing fails.
            buffers.push_back(mapped);
            if (calls.Ioctl(fd, VIDIOC_QBUF, &buffer) < 0) {
                return Fail("buffer queueing refused");
            }
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (calls.Ioctl(fd, VIDIOC_STREAMON, &type) < 0) {
            return Fail("streaming refused");
        }
        streaming = true;
        return Ok();
    }

    // The worker: waits for a frame, converts it, gives the buffer back.
    void Run(mor::win::CEvent& stop, const FrameSink& frames, const LostSink& lost) {
        uint64_t sequence = 0;
        while (!stop.IsSet()) {
            const int ready = calls.Poll(fd, kPollMs);
            if (ready == 0) {
                continue;
            }
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (ready < 0 || calls.Ioctl(fd, VIDIOC_DQBUF, &buffer) < 0) {
                // Poll can report a frame that is then not there to take; that is no loss, so the
                // loop waits again.
                if (ready > 0 && errno == EAGAIN) {
                    continue;
                }
                const int error = ready < 0 ? ENODEV : errno;
                if (lost) {
                    lost(Format("%s stopped delivering video (%s)",
                                mor::win::MessageNameOf(path).c_str(),
                                mor::win::ErrnoText(error).c_str()));
                }
                // The worker ends after one report but the device stays open, so Stop has to be
                // called before Start works again.
                return;
            }
            if (buffer.index < buffers.size()) {
                const Buffer& b = buffers[buffer.index];
                // Never reads past the mapping, whatever length the driver reports.
                const size_t used = std::min<size_t>(buffer.bytesused, b.length);
                Result<VideoFrame> frame =
                    ConvertYuyv(std::span(static_cast<const uint8_t*>(b.at), used), width, height,
                                stride, bitsPerPixel);
                if (frame) {
                    // Only converted frames are numbered, from 0 in each run, so one that fails to
                    // convert leaves no gap.
                    frame.value().sequence = sequence++;
                    frame.value().sampleTime =
                        double(buffer.timestamp.tv_sec) + double(buffer.timestamp.tv_usec) / 1e6;
                    frames(frame.value());
                }
                // Given back even when the conversion failed; otherwise the driver would run out
                // of buffers to fill.
                calls.Ioctl(fd, VIDIOC_QBUF, &buffer);
            }
        }
    }
};

V4l2Source::V4l2Source(std::filesystem::path device, V4l2Device& calls, CaptureLog log)
    : m_state(std::make_shared<State>(std::move(device), calls, std::move(log))) {}

V4l2Source::~V4l2Source() {
    Stop();
}

std::string V4l2Source::Name() const {
    return mor::win::MessageNameOf(m_state->path);
}

Result<void> V4l2Source::Start(const SourceSettings& settings, FrameSink frames, LostSink lost) {
    State& state = *m_state;
    std::lock_guard guard(state.lock);
    if (state.fd >= 0) {
        return MakeError(mor::win::MessageNameOf(state.path) + " runs already");
    }
    state.bitsPerPixel = SupportedDepth(settings.bitsPerPixel);
    // Cleared before Open, which fills in what the device accepts. After Stop the last values stay
    // readable until the next Start.
    state.standard = 0;
    state.input = 0;
    state.brightness = -1;
    if (Result<void> opened = state.Open(settings); !opened) {
        state.Release();
        return opened;
    }
    // The sinks move into the worker's function, while the state is only borrowed: Stop, also
    // called by the destructor, joins the worker before the state goes away.
    Result<void> started =
        state.worker.Start([&state, frames = std::move(frames), lost = std::move(lost)](
                               mor::win::CEvent& stop) { state.Run(stop, frames, lost); });
    if (!started) {
        state.Release();
    }
    return started;
}

void V4l2Source::Stop() {
    State& state = *m_state;
    state.worker.RequestStop();
    // The join comes before Release because the worker still polls the descriptor and reads the
    // mapped buffers. It is done without the lock, so a sink that is in SetBrightness or another
    // locking call can finish.
    state.worker.Join(mor::win::kInfiniteMs);
    std::lock_guard guard(state.lock);
    state.Release();
}

Result<void> V4l2Source::SetBrightness(int recordValue) {
    State& state = *m_state;
    std::lock_guard guard(state.lock);
    if (state.fd < 0) {
        return MakeError("no video device is open");
    }
    // A value outside the record's range is clamped here, not refused as the synthetic source
    // does.
    return state.ApplyBrightness(recordValue);
}

// Asks the open device, whose standard may differ from the one set. With no device, no answer or
// no match in the table, it falls back to the last standard accepted.
int V4l2Source::Standard() const {
    State& state = *m_state;
    std::lock_guard guard(state.lock);
    if (state.fd < 0) {
        return state.standard;
    }
    v4l2_std_id id = 0;
    if (state.calls.Ioctl(state.fd, VIDIOC_G_STD, &id) < 0 || id == 0) {
        return state.standard;
    }
    for (const StandardName& s : kStandards) {
        if ((id & s.v4l2) != 0) {
            return s.analog;
        }
    }
    return state.standard;
}

Result<void> V4l2Source::SetStandard(int analogStandard) {
    State& state = *m_state;
    std::lock_guard guard(state.lock);
    if (state.fd < 0) {
        return MakeError("no video device is open");
    }
    return state.ApplyStandard(analogStandard);
}

Result<void> V4l2Source::SetInput(int input) {
    State& state = *m_state;
    std::lock_guard guard(state.lock);
    if (state.fd < 0) {
        return MakeError("no video device is open");
    }
    return state.ApplyInput(input);
}

int V4l2Source::Brightness() const {
    std::lock_guard guard(m_state->lock);
    return m_state->brightness;
}

int V4l2Source::Input() const {
    std::lock_guard guard(m_state->lock);
    return m_state->input;
}

// Opens the device only long enough to ask what it can do. The reason is written only on refusal,
// and why may be null.
bool IsStreamingCaptureDevice(const std::filesystem::path& device, V4l2Device& calls,
                              std::string* why) {
    auto refuse = [why](std::string reason) {
        if (why) {
            *why = std::move(reason);
        }
        return false;
    };
    const int fd = calls.Open(device.string());
    if (fd < 0) {
        return refuse(std::strerror(errno));
    }
    v4l2_capability caps{};
    const bool answered = calls.Ioctl(fd, VIDIOC_QUERYCAP, &caps) >= 0;
    // Saved before Close, which may overwrite errno.
    const int queryError = errno;
    calls.Close(fd);
    if (!answered) {
        return refuse(std::string("no capability answer: ") + std::strerror(queryError));
    }
    // A device node of a multi-node driver has capabilities of its own.
    const uint32_t own =
        (caps.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? caps.device_caps : caps.capabilities;
    if ((own & V4L2_CAP_VIDEO_CAPTURE) == 0) {
        return refuse("no video capture");
    }
    if ((own & V4L2_CAP_STREAMING) == 0) {
        return refuse("no streaming");
    }
    return true;
}

std::vector<std::filesystem::path> VideoDeviceNodes(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> devices;
    std::error_code error;
    // Errors go to the error code, not to an exception: a missing folder gives an empty list, and
    // a failure midway keeps the nodes found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename().string().starts_with("video")) {
            devices.push_back(it->path());
        }
    }
    // Directory order is unspecified, so sorting makes the choice repeatable. It compares text, so
    // video10 comes before video2.
    std::sort(devices.begin(), devices.end());
    return devices;
}

// "synthetic" gives the test picture; an empty setting or "auto" gives the first usable device,
// else the test picture; "v4l2" gives the first usable device or null, which the caller must check
// for. Any other setting is taken as a device path, unless choice.device is filled in and replaces
// it.
std::unique_ptr<VideoSource> ChooseVideoSource(const SourceChoice& choice) {
    V4l2Device& calls = choice.calls ? *choice.calls : SystemV4l2Device();
    const std::string& setting = choice.setting;
    if (EqualsNoCase(setting, "synthetic")) {
        return std::make_unique<SyntheticSource>(choice.synthetic);
    }
    const bool any = setting.empty() || EqualsNoCase(setting, "auto");
    if (any || EqualsNoCase(setting, "v4l2")) {
        for (const std::filesystem::path& device : VideoDeviceNodes(choice.deviceFolder)) {
            if (IsStreamingCaptureDevice(device, calls)) {
                return std::make_unique<V4l2Source>(device, calls, choice.log);
            }
        }
        if (any) {
            return std::make_unique<SyntheticSource>(choice.synthetic);
        }
        return nullptr;
    }
    // Not probed here, so a wrong path shows up only as an error from Start.
    return std::make_unique<V4l2Source>(
        choice.device.empty() ? std::filesystem::path(setting) : choice.device, calls, choice.log);
}

} // namespace mor::capture
