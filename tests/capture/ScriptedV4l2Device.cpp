/*
 * Answers V4L2 calls from memory, so the capture code can run without a camera. A test supplies
 * frames or makes the device vanish, while the source waits in Poll and takes frames through
 * Ioctl. Buffers follow the usual order: format, request, query, map, queue, dequeue. One lock
 * guards the counters and buffers that both sides use, and failed Ioctl calls return -1 with errno
 * set, as the real call does.
 */
#include "ScriptedV4l2Device.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <linux/videodev2.h>

namespace mor::capture::test {

namespace {
// The calls below ignore the descriptor they are given, so it need not be one the system knows.
constexpr int kFd = 7;
}

void ScriptedV4l2Device::Supply(int count) {
    std::lock_guard guard(m_lock);
    // Frames are just a count here; their bytes are painted when one is dequeued.
    m_ready += count;
    m_changed.notify_all();
}

void ScriptedV4l2Device::VanishAfter(int frames) {
    std::lock_guard guard(m_lock);
    m_vanishAfter = frames;
    // Zero frames means gone at once. A higher number is counted down as frames are dequeued, and
    // setting it brings a vanished device back.
    m_gone = frames == 0;
    m_changed.notify_all();
}

int ScriptedV4l2Device::Open(const std::string& path) {
    if (!present.contains(path)) {
        errno = ENOENT;
        return -1;
    }
    ++openCount;
    return kFd;
}

int ScriptedV4l2Device::Close(int) {
    ++closeCount;
    return 0;
}

int ScriptedV4l2Device::Ioctl(int, unsigned long request, void* arg) {
    std::lock_guard guard(m_lock);
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto* caps = static_cast<v4l2_capability*>(arg);
        *caps = {};
        // Nine bytes: the eight letters and the closing null.
        std::memcpy(caps->driver, "scripted", 9);
        caps->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
        return 0;
    }
    case VIDIOC_S_INPUT:
        inputSet = *static_cast<int*>(arg);
        return 0;
    case VIDIOC_S_STD:
        if (!hasStandards) {
            errno = ENOTTY;
            return -1;
        }
        standardSet = *static_cast<v4l2_std_id*>(arg);
        return 0;
    case VIDIOC_G_STD:
        if (!hasStandards) {
            errno = ENOTTY;
            return -1;
        }
        *static_cast<v4l2_std_id*>(arg) = standardSet;
        return 0;
    case VIDIOC_S_FMT: {
        auto* format = static_cast<v4l2_format*>(arg);
        // The size asked for is overwritten with the device's own, as a driver may do, so the
        // caller must read it back. YUYV takes two bytes per pixel.
        format->fmt.pix.width = static_cast<uint32_t>(width);
        format->fmt.pix.height = static_cast<uint32_t>(height);
        format->fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
        format->fmt.pix.bytesperline = static_cast<uint32_t>(width * 2);
        format->fmt.pix.sizeimage = static_cast<uint32_t>(width * height * 2);
        return 0;
    }
    case VIDIOC_QUERYCTRL: {
        auto* query = static_cast<v4l2_queryctrl*>(arg);
        if (query->id != V4L2_CID_BRIGHTNESS) {
            errno = EINVAL;
            return -1;
        }
        query->minimum = 0;
        query->maximum = 255;
        query->step = 1;
        return 0;
    }
    case VIDIOC_S_CTRL:
        brightnessSet = static_cast<v4l2_control*>(arg)->value;
        return 0;
    case VIDIOC_REQBUFS: {
        auto* rq = static_cast<v4l2_requestbuffers*>(arg);
        // At most four buffers are granted, whatever was asked. The assign replaces the old
        // buffers, so pointers mapped earlier are no longer valid.
        rq->count = std::min(rq->count, 4u);
        m_buffers.assign(rq->count, std::vector<uint8_t>(size_t(width) * size_t(height) * 2));
        return 0;
    }
    case VIDIOC_QUERYBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        if (b->index >= m_buffers.size()) {
            errno = EINVAL;
            return -1;
        }
        b->length = static_cast<uint32_t>(m_buffers[b->index].size());
        // Buffers lie end to end by offset, which lets Map find the index again by division.
        b->m.offset = b->index * b->length;
        return 0;
    }
    case VIDIOC_QBUF:
        m_queued.push_back(static_cast<v4l2_buffer*>(arg)->index);
        return 0;
    case VIDIOC_DQBUF: {
        // Tested before the frame count, so frames still supplied are not given out once the
        // device is gone.
        if (m_gone) {
            errno = ENODEV;
            return -1;
        }
        // A frame needs both a supplied count and a queued buffer; lacking either, the caller is
        // told to try again.
        if (m_ready == 0 || m_queued.empty()) {
            errno = EAGAIN;
            return -1;
        }
        auto* b = static_cast<v4l2_buffer*>(arg);
        b->index = m_queued.front();
        m_queued.erase(m_queued.begin());
        std::vector<uint8_t>& bytes = m_buffers[b->index];
        for (int y = 0; y < height; ++y) {
            // The upper half is white and the lower half black in video range; the 128s are
            // neutral colour.
            const uint8_t luma = y < height / 2 ? 235 : 16;
            for (int x = 0; x < width; x += 2) {
                // Four bytes hold two pixels, which is why x goes up by two.
                uint8_t* p = bytes.data() + (size_t(y) * size_t(width) + size_t(x)) * 2;
                p[0] = luma;
                p[1] = 128;
                p[2] = luma;
                p[3] = 128;
            }
        }
        b->bytesused = static_cast<uint32_t>(bytes.size());
        --m_ready;
        ++framesTaken;
        // The frame that brings the count to zero is still delivered; the next dequeue fails with
        // ENODEV.
        if (m_vanishAfter > 0 && --m_vanishAfter == 0) {
            m_gone = true;
        }
        return 0;
    }
    case VIDIOC_STREAMON:
        streaming = true;
        return 0;
    case VIDIOC_STREAMOFF:
        streaming = false;
        return 0;
    default:
        errno = ENOTTY;
        return -1;
    }
}

void* ScriptedV4l2Device::Map(int, size_t length, long long offset) {
    std::lock_guard guard(m_lock);
    // A zero length is refused before the division below.
    if (length == 0 || offset < 0) {
        return nullptr;
    }
    // With buffers of 1000 bytes, offset 2000 gives index 2. The memory stays with m_buffers, so
    // Unmap has nothing to release and just counts.
    const size_t index = size_t(offset) / length;
    return index < m_buffers.size() ? m_buffers[index].data() : nullptr;
}

int ScriptedV4l2Device::Unmap(void*, size_t) {
    ++unmapCount;
    return 0;
}

int ScriptedV4l2Device::Poll(int, int timeoutMs) {
    std::unique_lock guard(m_lock);
    // The lock is released while waiting, so Supply and VanishAfter can get in. The condition is
    // checked again on each wake-up, and a timeout without a frame returns 0.
    m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                       [this] { return m_gone || m_ready > 0; });
    if (m_gone) {
        return -1;
    }
    return m_ready > 0 ? 1 : 0;
}

} // namespace mor::capture::test
