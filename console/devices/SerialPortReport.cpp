/*
 * Turns a port status into log lines in a fixed order: line errors, hold states, then the two
 * queues. A port with nothing to report gives an empty list, which sets it apart from a failed
 * status query with its single line.
 */
#include "console/devices/SerialPortReport.h"

#include "platform/base/Format.h"

namespace mor::devices {

std::vector<std::string> PortStatusLines(const Result<win::SerialPortStatus>& status) {
    if (!status) {
        return {"Error in ClearCommError"};
    }
    const win::SerialPortStatus& s = status.value();
    std::vector<std::string> lines;
    auto add = [&lines](bool present, const char* line) {
        if (present) {
            lines.emplace_back(line);
        }
    };
    // A counter gives one line however high it stands; the count itself is not shown.
    add(s.breaks > 0, "Serial fBREAK error");
    add(s.frameErrors > 0, "Serial fFRAME error");
    add(s.bufferOverruns > 0, "Serial fRXOVER error");
    add(s.overruns > 0, "Serial fOVERRUN error");
    add(s.parityErrors > 0, "Serial fRXPARITY error");
    add(s.ctsHold, "Serial wait for CTS signal");
    add(s.dcdHold, "Serial TX wait for RLSD signal");
    if (s.bytesIn > 0) {
        lines.push_back(Format("Serial %u bytes received, not read", unsigned(s.bytesIn)));
    }
    if (s.bytesOut > 0) {
        lines.push_back(Format("Serial %u bytes to transmit", unsigned(s.bytesOut)));
    }
    return lines;
}

} // namespace mor::devices
