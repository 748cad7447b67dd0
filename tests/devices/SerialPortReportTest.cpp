// The Pending button's port diagnostics: one line per line error counted, per hold state and
// per non-empty queue; "Error in ClearCommError" only when the port cannot be asked.
#include "console/devices/SerialPortReport.h"

#include <gtest/gtest.h>

namespace {

using mor::devices::PortStatusLines;
using mor::win::SerialPortStatus;
using Lines = std::vector<std::string>;

TEST(SerialPortReport, EachConditionPresentGivesItsLine) {
    struct Case {
        const char* name;
        SerialPortStatus status;
        Lines lines;
    };
    const Case cases[] = {
        {"a quiet port", {}, {}},
        {"queues",
         {.bytesIn = 12, .bytesOut = 7},
         {"Serial 12 bytes received, not read", "Serial 7 bytes to transmit"}},
        {"hold states",
         {.ctsHold = true, .dcdHold = true},
         {"Serial wait for CTS signal", "Serial TX wait for RLSD signal"}},
        {"line errors",
         {.lineErrorsKnown = true,
          .frameErrors = 1,
          .overruns = 2,
          .bufferOverruns = 3,
          .parityErrors = 4,
          .breaks = 5},
         {"Serial fBREAK error", "Serial fFRAME error", "Serial fRXOVER error",
          "Serial fOVERRUN error", "Serial fRXPARITY error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PortStatusLines(c.status), c.lines);
    }
    EXPECT_EQ(PortStatusLines(mor::MakeError("the port is not open")),
              Lines{"Error in ClearCommError"});
}

} // namespace
