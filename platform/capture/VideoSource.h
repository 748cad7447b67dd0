#pragma once
// Live video for the DirectShow-style capture: a source delivers frames on its own worker
// thread to a sink until it is stopped; Stop joins that thread, so after it returns no sink
// call runs or will run. Frames come as bitmap rows, bottom row first, at the depth the
// capture object asks for (16: RGB555, 24: BGR, 32: BGRX), as the still bitmap stores them.

#include "platform/base/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mor::capture {

// Analog standards by their AnalogVideoStandard values, as "TVStandard" stores them.
constexpr int kStandardNtscM = 1;
constexpr int kStandardPalB = 16;

// The highest brightness the set-up record holds; the device gets four times it.
constexpr int kMaxRecordBrightness = 63;

struct VideoFrame {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    // Rows bottom first, each width * bitsPerPixel / 8 bytes (no padding).
    std::vector<uint8_t> pixels = {};
    // Seconds since the source started.
    double sampleTime = 0;
    uint64_t sequence = 0;
};

// Bytes of one frame at a depth; 0 for a size or depth no frame can have.
size_t FrameBytes(int width, int height, int bitsPerPixel);

// What the capture object sets before starting.
struct SourceSettings {
    int bitsPerPixel = 24;
    int standard = 0; // 0: leave the device's own
    int input = 0;
    int brightness = -1; // record value 0-63; -1: leave the device's own
};

class VideoSource {
public:
    // Runs on the source's worker thread.
    using FrameSink = std::function<void(const VideoFrame&)>;
    // The source ended by itself (a device that went away); on the worker thread, once.
    using LostSink = std::function<void(const std::string& why)>;

    virtual ~VideoSource() = default;

    // What the source is, for the log ("synthetic", "/dev/video0").
    virtual std::string Name() const = 0;
    // Opens the source with its settings and starts delivering frames.
    virtual Result<void> Start(const SourceSettings& settings, FrameSink frames, LostSink lost) = 0;
    // Stops and joins the worker; nothing when not started. Safe to call twice.
    virtual void Stop() = 0;
    // Brightness as a record value 0-63 (the device gets its share of its own range).
    virtual Result<void> SetBrightness(int recordValue) = 0;
    // The standard now in force, as an AnalogVideoStandard value (0: none known).
    virtual int Standard() const = 0;
    // The device's controls while it runs, as its property pages change them.
    virtual Result<void> SetStandard(int analogStandard) = 0;
    virtual Result<void> SetInput(int input) = 0;
    // The last brightness set (record value; -1: the device's own) and the input selected.
    virtual int Brightness() const = 0;
    virtual int Input() const = 0;
};

// Frames per second of a paced source; 0 runs unpaced (as fast as frames can be made).
struct SyntheticOptions {
    int width = 640;
    int height = 480;
    int framesPerSecond = 25;
    // false: no worker; frames come only from Step (tests drive them one at a time).
    bool threaded = true;
};

// Moving colour bars: the bars shift with the clock in force, a white band of seconds runs
// along the bottom, and brightness lifts every pixel, so a still shows when and how it was
// taken.
class SyntheticSource final : public VideoSource {
public:
    explicit SyntheticSource(SyntheticOptions options = {});
    ~SyntheticSource() override;

    std::string Name() const override { return "synthetic"; }
    Result<void> Start(const SourceSettings& settings, FrameSink frames, LostSink lost) override;
    void Stop() override;
    Result<void> SetBrightness(int recordValue) override;
    int Standard() const override;
    Result<void> SetStandard(int analogStandard) override;
    Result<void> SetInput(int input) override;
    int Brightness() const override;
    int Input() const override;

    // Makes and delivers one frame on the calling thread; false when not started.
    bool Step();
    // One frame as the source draws it, at a depth and brightness, for the clock's time.
    static VideoFrame Draw(int width, int height, int bitsPerPixel, int brightness,
                           uint64_t sequence);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace mor::capture
