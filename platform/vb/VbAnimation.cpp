/*
 * Plays a clip by stepping a frame number on each tick of a form timer and repainting the whole
 * frame into the picture box's image. Open reads and parses a file and hands the clip to OpenClip,
 * which resets the frame, sets the interval, draws frame 0 and starts the timer if autoPlay is
 * set. Close stops the timer before it drops the clip.
 */
#include "platform/vb/VbAnimation.h"

#include "platform/win/Warning.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace mor::vb {

namespace {

// Files larger than this are no animation cue.
constexpr std::streamoff kMaxClipFileBytes = 64 * 1024 * 1024;

} // namespace

VbAnimation::VbAnimation(VbContainer& form) : m_timer(form, 0) {
    m_timer.onTimer = [this] {
        if (m_clip) {
            // Wraps to the start: with 3 frames the number runs 0, 1, 2, 0.
            m_frame = (m_frame + 1) % static_cast<int>(m_clip->frames.size());
            DrawFrame();
        }
    };
    SetBackColor(RGB(0xF0, 0xF0, 0xF0));
}

VbAnimation::~VbAnimation() {
    // The callback captures this, so it is cut before the members are torn down.
    m_timer.onTimer = nullptr;
}

bool VbAnimation::Open(const std::string& path) {
    Close();
    // Opened at its end, so tellg gives the size and the limit is checked before a byte is read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    std::string why;
    if (size < 0) {
        why = "it cannot be read";
    } else if (size > kMaxClipFileBytes) {
        why = "it is larger than an animation";
    } else {
        in.seekg(0);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        Result<AviClip> clip = ParseAviClip(std::as_bytes(std::span(bytes)));
        if (clip) {
            OpenClip(std::move(clip).value());
            return true;
        }
        why = clip.error().message;
    }
    win::ReportWarning("the animation \"" + path + "\" stays empty: " + why);
    return false;
}

void VbAnimation::OpenClip(AviClip clip) {
    Close();
    m_clip = std::move(clip);
    m_frame = 0;
    // Whole milliseconds, rounded down: 66667 gives 66, and 500 gives 1 instead of 0.
    m_timer.SetInterval(std::max<uint32_t>(1, m_clip->microsecondsPerFrame / 1000));
    DrawFrame();
    if (autoPlay) {
        Play();
    }
}

void VbAnimation::Play() {
    if (m_clip) {
        m_timer.SetEnabled(true);
    }
}

void VbAnimation::Stop() {
    m_timer.SetEnabled(false);
}

void VbAnimation::Close() {
    Stop();
    m_clip.reset();
    m_frame = 0;
    Cls();
}

void VbAnimation::DrawFrame() {
    Cls();
    if (!m_clip || m_clip->frames.empty()) {
        return;
    }
    CRect client;
    if (m_hWnd) {
        GetClientRect(&client);
    }
    // A clip 80 wide in a client 200 wide starts at 60; one wider than the client starts at 0 and
    // loses its right side, not its left.
    const int left = std::max(0, (client.Width() - m_clip->width) / 2);
    const int top = std::max(0, (client.Height() - m_clip->height) / 2);
    CDC& dc = ImageDC();
    const std::vector<uint32_t>& pixels = m_clip->frames[static_cast<size_t>(m_frame)];
    for (int y = 0; y < m_clip->height; ++y) {
        for (int x = 0; x < m_clip->width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * size_t(m_clip->width) + size_t(x)];
            // RGB keeps red in the low byte while the clip's pixels keep it in the high one, so
            // the channels are taken apart: 0x00FF8000 becomes RGB(255, 128, 0).
            dc.SetPixel(left + x, top + y,
                        RGB(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                            static_cast<uint8_t>(p)));
        }
    }
    Refresh();
}

} // namespace mor::vb
