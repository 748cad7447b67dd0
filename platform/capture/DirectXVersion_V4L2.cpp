#include "platform/capture/DirectXVersion.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace mor::capture {

namespace {

// True when the device answers VIDIOC_QUERYCAP with a capture capability; says why not.
bool IsCaptureDevice(const std::filesystem::path& device, std::string& why) {
    int fd = -1;
    do {
        fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    v4l2_capability caps{};
    int answer = -1;
    do {
        answer = ::ioctl(fd, VIDIOC_QUERYCAP, &caps);
    } while (answer < 0 && errno == EINTR);
    const int queryError = errno;
    ::close(fd);
    if (answer < 0) {
        why = std::string("no capability answer: ") + std::strerror(queryError);
        return false;
    }
    // A device node of a multi-node driver has capabilities of its own.
    const uint32_t own =
        (caps.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? caps.device_caps : caps.capabilities;
    if ((own & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) == 0) {
        why = "no video capture";
        return false;
    }
    return true;
}

} // namespace

int ProbeDirectXVersion(std::ostream& diagnostics, const std::filesystem::path& deviceFolder) {
    std::vector<std::filesystem::path> devices;
    std::error_code error;
    for (std::filesystem::directory_iterator it(deviceFolder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename().string().starts_with("video")) {
            devices.push_back(it->path());
        }
    }
    std::sort(devices.begin(), devices.end());
    for (const std::filesystem::path& device : devices) {
        std::string why;
        if (IsCaptureDevice(device, why)) {
            diagnostics << "V4L2 capture device " << device.string() << "\r\n";
            return kDirectX8;
        }
        diagnostics << "Not a V4L2 capture device: " << device.string() << " (" << why << ")\r\n";
    }
    if (devices.empty()) {
        diagnostics << "No V4L2 device in " << deviceFolder.string() << "\r\n";
    }
    return kDirectXNone;
}

} // namespace mor::capture
