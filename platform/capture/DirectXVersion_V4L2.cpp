#include "platform/capture/DirectXVersion.h"

#include "platform/capture/V4l2Source.h"

#include <ostream>
#include <string>

namespace mor::capture {

int ProbeDirectXVersion(std::ostream& diagnostics, const std::filesystem::path& deviceFolder) {
    // The device test is the capture's own, so the probe counts exactly the devices the
    // DirectShow builds can take their video from.
    const std::vector<std::filesystem::path> devices = VideoDeviceNodes(deviceFolder);
    for (const std::filesystem::path& device : devices) {
        std::string why;
        if (IsStreamingCaptureDevice(device, SystemV4l2Device(), &why)) {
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
