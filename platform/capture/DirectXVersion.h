#pragma once
// The DirectX version probe. There is no DirectX here: the DirectShow-style capture takes its
// video from V4L2 devices, so a capture device offered by V4L2 answers what DirectX 8 answered
// (the DirectShow build's source is there), and none answers "no DirectX". The devices tried
// are named on the diagnostic stream, where DirectX's failures went to the debugger.

#include <filesystem>
#include <iosfwd>

namespace mor::capture {

// The version codes of the probe (0x800: DirectX 8 or better).
constexpr int kDirectXNone = 0;
constexpr int kDirectX8 = 0x800;

// Tries the "video*" devices of the folder in name order; kDirectX8 at the first that streams
// video capture (the test the capture itself makes of a device), else kDirectXNone. The
// console's About box and cardprobe both ask this, so they agree on the hardware.
int ProbeDirectXVersion(std::ostream& diagnostics,
                        const std::filesystem::path& deviceFolder = "/dev");

} // namespace mor::capture
