#pragma once
// A V4L2 device in memory for the capture source: it answers the calls a capture makes,
// records what was set, serves YUYV frames (top half white, bottom half black) and can go
// away mid-stream as an unplugged camera does.

#include "platform/capture/V4l2Source.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace mor::capture::test {

class ScriptedV4l2Device final : public V4l2Device {
public:
    // Paths that open; everything else answers ENOENT.
    std::set<std::string> present;
    bool hasStandards = true;
    int width = 640;
    int height = 480;

    // Makes `count` more frames ready.
    void Supply(int count);
    // After `frames` more frames the device is gone: polls fail, dequeues answer ENODEV.
    void VanishAfter(int frames);

    // What the capture set.
    uint64_t standardSet = 0;
    int inputSet = -1;
    int brightnessSet = -1;
    int framesTaken = 0;
    bool streaming = false;
    int openCount = 0;
    int closeCount = 0;
    int unmapCount = 0;

    int Open(const std::string& path) override;
    int Close(int fd) override;
    int Ioctl(int fd, unsigned long request, void* arg) override;
    void* Map(int fd, size_t length, long long offset) override;
    int Unmap(void* address, size_t length) override;
    int Poll(int fd, int timeoutMs) override;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_ready = 0;
    int m_vanishAfter = -1;
    bool m_gone = false;
    std::vector<std::vector<uint8_t>> m_buffers;
    std::vector<unsigned> m_queued;
};

} // namespace mor::capture::test
