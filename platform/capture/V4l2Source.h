#pragma once
// Live video from a V4L2 device: YUYV frames by memory-mapped streaming, converted to the
// capture depth. Every device call goes through V4l2Device, so a test can script a device
// (formats, controls, a camera that goes away mid-stream) without hardware.

#include "platform/capture/VideoSource.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mor::capture {

// The device calls, each as its POSIX namesake (-1 and errno on failure).
class V4l2Device {
public:
    virtual ~V4l2Device() = default;
    virtual int Open(const std::string& path) = 0; // read-write, non-blocking
    virtual int Close(int fd) = 0;
    virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
    // A mapping of a device buffer; nullptr on failure.
    virtual void* Map(int fd, size_t length, long long offset) = 0;
    virtual int Unmap(void* address, size_t length) = 0;
    // Waits for a frame: 1 ready, 0 timeout, -1 error or the device hung up.
    virtual int Poll(int fd, int timeoutMs) = 0;
};

// The real calls.
V4l2Device& SystemV4l2Device();

// Notes for the capture log ("Video standard failed", the device's own refusals).
using CaptureLog = std::function<void(const std::string& line)>;

// The device value for a record brightness (0-63, four times it on a 0-255 scale) on a control
// of the range `minimum`..`maximum`.
int DeviceBrightness(int recordValue, int minimum, int maximum);

class V4l2Source final : public VideoSource {
public:
    V4l2Source(std::filesystem::path device, V4l2Device& calls, CaptureLog log = {});
    ~V4l2Source() override;

    std::string Name() const override;
    Result<void> Start(const SourceSettings& settings, FrameSink frames, LostSink lost) override;
    void Stop() override;
    Result<void> SetBrightness(int recordValue) override;
    int Standard() const override;
    Result<void> SetStandard(int analogStandard) override;
    Result<void> SetInput(int input) override;
    int Brightness() const override;
    int Input() const override;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Whether the device answers as a video capture device that streams; `why` (when given) says
// why not. The capture takes its video from such a device, and the DirectX probe counts one.
bool IsStreamingCaptureDevice(const std::filesystem::path& device, V4l2Device& calls,
                              std::string* why = nullptr);
// The "video*" nodes of a device folder, in name order (none when it cannot be read).
std::vector<std::filesystem::path> VideoDeviceNodes(const std::filesystem::path& folder);

// Where the capture takes its video from ([Settings] "CaptureSource").
struct SourceChoice {
    std::string setting = "auto"; // "auto", "v4l2", "synthetic" or a device path
    std::filesystem::path device; // the device path the setting names, native (empty: its text)
    std::filesystem::path deviceFolder = "/dev";
    V4l2Device* calls = nullptr; // nullptr: the system's
    SyntheticOptions synthetic = {};
    CaptureLog log = {};
};

// The source the setting names: "auto" the first "video*" device that streams, else the
// synthetic source; "v4l2" that device or none; "synthetic" the bars; anything else a device
// path. nullptr when a device was asked for and none streams.
std::unique_ptr<VideoSource> ChooseVideoSource(const SourceChoice& choice);

} // namespace mor::capture
