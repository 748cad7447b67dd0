#pragma once
// The serial port's state as the Pending button's diagnostics log it: "Error in
// ClearCommError" only when the port cannot be asked; else a line for each line error
// counted, each hold state and each non-empty queue.

#include "platform/base/Result.h"
#include "platform/win/SerialPort.h"

#include <string>
#include <vector>

namespace mor::devices {

std::vector<std::string> PortStatusLines(const Result<win::SerialPortStatus>& status);

} // namespace mor::devices
