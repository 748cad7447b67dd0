/*
 * Makes a moving test picture from the clock, with no capture device behind it, and hands it to
 * the caller's sink. Start stores the sink and the settings; after that frames come either from a
 * worker thread at a set rate or one at a time from Step, and both ways go through State::Deliver
 * into Draw. The sink and the settings are shared under one mutex, while brightness and the frame
 * counter are atomic. Stop ends the worker before it clears the sink, and the destructor calls it
 * too.
 */
#include "platform/capture/VideoFrame.h"
#include "platform/capture/VideoSource.h"

#include "platform/win/Clock.h"
#include "platform/win/WorkerThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace mor::capture {

struct SyntheticSource::State {
    SyntheticOptions options;
    std::mutex lock; // the sinks and the settings, between Step, the worker and Stop
    FrameSink frames;
    SourceSettings settings;
    std::atomic<int> brightness{32};
    std::atomic<uint64_t> sequence{0};
    bool started = false;
    std::chrono::system_clock::time_point startTime;
    mor::win::WorkerThread worker;

    // The lock is held while the sink runs, so Stop cannot clear the sink under a frame in
    // progress. The sink must therefore not call back into Step, Stop, Standard, SetStandard,
    // Input or SetInput, which would block on the same mutex.
    void Deliver() {
        std::lock_guard guard(lock);
        if (!started || !frames) {
            return;
        }
        // The counter is not reset by Start, so numbering goes on across a restart, whereas
        // sampleTime begins again at zero.
        VideoFrame frame = Draw(options.width, options.height, settings.bitsPerPixel,
                                brightness.load(), sequence.fetch_add(1));
        frame.sampleTime =
            std::chrono::duration<double>(mor::win::CurrentClock().Now() - startTime).count();
        frames(frame);
    }
};

namespace {

// Digits and the colon, 5 x 7, one row a byte (bit 4 the leftmost column).
constexpr uint8_t kGlyphs[11][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00},
};

// Writes the clock's "HH:MM:SS" in white on a black box at the top left, `scale` pixels a dot.
void DrawClock(VideoFrame& frame, const std::tm& now) {
    // A dot grows with the picture: 640 wide gives scale 4 and a box of 196 x 36 pixels.
    const int scale = std::max(1, frame.width / 160);
    // Index 10 is the colon in kGlyphs.
    const int glyphs[8] = {now.tm_hour / 10, now.tm_hour % 10, 10,
                           now.tm_min / 10,  now.tm_min % 10,  10,
                           now.tm_sec / 10,  now.tm_sec % 10};
    const int boxWidth = (8 * 6 + 1) * scale;
    const int boxHeight = 9 * scale;
    // The box keeps one dot of margin on either side. At scale 1 that needs 51 x 11 pixels; a
    // smaller picture gets no clock, which also keeps put inside the buffer.
    if (boxWidth + 2 * scale > frame.width || boxHeight + 2 * scale > frame.height) {
        return;
    }
    const size_t pixelBytes = size_t(frame.bitsPerPixel / 8);
    const auto put = [&](int x, int y, int level) {
        // Rows are stored bottom first.
        const size_t row = size_t(frame.height - 1 - y);
        PutPixel(frame.pixels.data() + (row * size_t(frame.width) + size_t(x)) * pixelBytes,
                 frame.bitsPerPixel, level, level, level);
    };
    for (int y = 0; y < boxHeight; ++y) {
        for (int x = 0; x < boxWidth; ++x) {
            // Each character takes six dots, five of glyph and one of gap, after a one-dot border.
            // Column 7 is thus character 1, glyph column 1, read from bit 3. The border gives -1
            // here and stays black.
            const int col = x / scale - 1;
            const int dotRow = y / scale - 1;
            int level = 0;
            if (col >= 0 && dotRow >= 0 && dotRow < 7 && col % 6 < 5) {
                const uint8_t bits = kGlyphs[glyphs[std::min(col / 6, 7)]][dotRow];
                level = (bits >> (4 - col % 6)) & 1 ? 255 : 0;
            }
            put(x + scale, y + scale, level);
        }
    }
}

} // namespace

SyntheticSource::SyntheticSource(SyntheticOptions options) : m_state(std::make_shared<State>()) {
    m_state->options = options;
}

SyntheticSource::~SyntheticSource() {
    Stop();
}

VideoFrame SyntheticSource::Draw(int width, int height, int bitsPerPixel, int brightness,
                                 uint64_t sequence) {
    // White, yellow, cyan, green, magenta, red, blue, black.
    static constexpr int kBars[8][3] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235},
                                        {16, 235, 16},   {235, 16, 235}, {235, 16, 16},
                                        {16, 16, 235},   {16, 16, 16}};
    // The depth goes through SupportedDepth here too, since Draw uses the depth it is given and
    // does not rely on Start. A size for which FrameBytes gives 0 returns a frame with no pixels.
    VideoFrame frame;
    frame.width = width;
    frame.height = height;
    frame.bitsPerPixel = SupportedDepth(bitsPerPixel);
    frame.sequence = sequence;
    const size_t bytes = FrameBytes(width, height, frame.bitsPerPixel);
    if (bytes == 0) {
        return frame;
    }
    frame.pixels.resize(bytes);
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
                                mor::win::CurrentClock().Now().time_since_epoch())
                                .count();
    // The bars cross the picture once in eight seconds; the band marks the second of the minute.
    const int shift = static_cast<int>((sinceEpoch % 8000) * width / 8000);
    const int second = static_cast<int>((sinceEpoch / 1000) % 60);
    // A brightness of 32 leaves the colours alone and each step moves them by 3: 42 adds 30, so 16
    // becomes 46 and 235 is clamped to 255.
    const int lift = (std::clamp(brightness, 0, kMaxRecordBrightness) - 32) * 3;
    const int bandTop = height / 8; // rows are bottom first
    const int bandLeft = second * width / 60;
    // The right edge is the next second's left edge, so the marker moves without gaps: at width
    // 640, second 59 covers 629 to 639.
    const int bandRight = (second + 1) * width / 60;
    const size_t pixelBytes = size_t(frame.bitsPerPixel / 8);
    uint8_t* out = frame.pixels.data();
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x, out += pixelBytes) {
            int r, g, b;
            if (row < bandTop) {
                const int level = x >= bandLeft && x < bandRight ? 235 : 16;
                r = g = b = level;
            } else {
                const int* bar = kBars[((x + shift) % width) * 8 / width];
                r = bar[0];
                g = bar[1];
                b = bar[2];
            }
            PutPixel(out, frame.bitsPerPixel, std::clamp(r + lift, 0, 255),
                     std::clamp(g + lift, 0, 255), std::clamp(b + lift, 0, 255));
        }
    }
    // Drawn last, over the bars, and without the lift, so the clock stays black and white at any
    // brightness.
    DrawClock(frame, mor::win::CurrentClock().LocalTime());
    return frame;
}

Result<void> SyntheticSource::Start(const SourceSettings& settings, FrameSink frames, LostSink) {
    State& state = *m_state;
    {
        std::lock_guard guard(state.lock);
        if (state.started) {
            return MakeError("the synthetic source runs already");
        }
        state.settings = settings;
        state.settings.bitsPerPixel = SupportedDepth(settings.bitsPerPixel);
        // A negative brightness keeps the value from before; one above the maximum is capped, not
        // refused as in SetBrightness.
        if (settings.brightness >= 0) {
            state.brightness = std::min(settings.brightness, kMaxRecordBrightness);
        }
        state.frames = std::move(frames);
        state.startTime = mor::win::CurrentClock().Now();
        // Set before the worker starts, because Deliver drops frames while this is false.
        state.started = true;
    }
    if (!state.options.threaded) {
        return Ok();
    }
    const int fps = state.options.framesPerSecond;
    // The worker borrows the state by reference; Stop joins it before the state can go away.
    Result<void> started = state.worker.Start([&state, fps](mor::win::CEvent& stop) {
        // Paced against a schedule, so the time taken to draw does not slow the rate.
        using Clock = std::chrono::steady_clock;
        const auto period =
            fps > 0 ? std::chrono::microseconds(1000000 / fps) : std::chrono::microseconds(0);
        auto next = Clock::now() + period;
        for (;;) {
            // Rounded up so the wait does not end before the frame is due. A late frame gives a
            // negative wait, which must become 0 before the unsigned cast would turn it into a
            // huge one.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
            if (stop.Wait(static_cast<unsigned>(std::max<long long>(wait.count(), 0))) ==
                mor::win::WaitResult::Signalled) {
                return;
            }
            state.Deliver();
            // After a stall the schedule is at most one period behind, so missed frames are not
            // all made up in a burst. At 25 a second the period is 40 ms, and a 500 ms stall
            // leaves a lag of 40 ms.
            next = std::max(next + period, Clock::now() - period);
        }
    });
    if (!started) {
        std::lock_guard guard(state.lock);
        state.started = false;
        state.frames = nullptr;
    }
    return started;
}

void SyntheticSource::Stop() {
    State& state = *m_state;
    // Joined without the lock, since the worker may be waiting for it in Deliver. The sink must
    // not call Stop on the worker thread, which would then wait for itself.
    state.worker.RequestStop();
    // A frame being delivered finishes first; none follows.
    state.worker.Join(mor::win::kInfiniteMs);
    std::lock_guard guard(state.lock);
    state.started = false;
    state.frames = nullptr;
}

// Needs no lock and no running source; the next frame drawn picks the value up.
Result<void> SyntheticSource::SetBrightness(int recordValue) {
    if (recordValue < 0 || recordValue > kMaxRecordBrightness) {
        return MakeError("brightness out of range");
    }
    m_state->brightness = recordValue;
    return Ok();
}

int SyntheticSource::Standard() const {
    std::lock_guard guard(m_state->lock);
    return m_state->settings.standard;
}

Result<void> SyntheticSource::SetStandard(int analogStandard) {
    if (analogStandard <= 0) {
        return MakeError("no such video standard");
    }
    // Kept only to be read back by Standard; the picture does not depend on it.
    std::lock_guard guard(m_state->lock);
    m_state->settings.standard = analogStandard;
    return Ok();
}

Result<void> SyntheticSource::SetInput(int input) {
    if (input < 0) {
        return MakeError("no such video input");
    }
    std::lock_guard guard(m_state->lock);
    m_state->settings.input = input;
    return Ok();
}

int SyntheticSource::Brightness() const {
    return m_state->brightness;
}

int SyntheticSource::Input() const {
    std::lock_guard guard(m_state->lock);
    return m_state->settings.input;
}

bool SyntheticSource::Step() {
    {
        std::lock_guard guard(m_state->lock);
        if (!m_state->started) {
            return false;
        }
    }
    // The lock was released above because Deliver takes it again, and std::mutex is not recursive.
    // Deliver repeats the started test in case Stop came in between.
    m_state->Deliver();
    return true;
}

} // namespace mor::capture
