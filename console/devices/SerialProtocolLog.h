#pragma once
// Where the serial protocol code reports what it refuses or drops (a malformed frame, a command
// built from an out-of-range number). The link points it at the log file; by default the lines
// go nowhere. The hook may be called from any thread.

#include <functional>
#include <string>
#include <string_view>

namespace mor::devices {

using SerialLogHook = std::function<void(std::string_view line)>;

// Installs a hook and returns the previous one.
SerialLogHook SetSerialLogHook(SerialLogHook hook);
void LogSerialProblem(std::string_view line);

// Bytes as readable text for a log line: printable ASCII as is, anything else as \xNN.
std::string PrintableBytes(std::string_view bytes);

} // namespace mor::devices
