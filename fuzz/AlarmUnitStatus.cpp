// Fuzz entry point for the unit status reply as the alarm database stores it: any bytes are
// mapped or refused (shorter than the mapping reads: under 100 bytes), and every text fits the
// column it goes to.
#include "readerctl/database/AlarmUnitStatus.h"
#include "fuzz/FuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto mapped = mor::readerctl::MapAlarmUnitStatus(std::span<const uint8_t>(data, size));
    if (!mapped.ok()) {
        // From 100 bytes on, the serial number ends by byte 99 at the latest.
        FUZZ_CHECK(size < 100);
        return 0;
    }
    const auto& s = mapped.value();
    FUZZ_CHECK(s.responseVersion == data[0]);
    FUZZ_CHECK(s.serverSocketIP.size() <= 15 && s.streamSocketIP.size() <= 15);
    FUZZ_CHECK(s.mainSWVersion.size() <= 7 && s.ppcSWVersion.size() <= 7);
    FUZZ_CHECK(s.diskCapacity.size() <= 5);
    FUZZ_CHECK(s.serialNumber.size() <= 20);
    for (const char c : s.serialNumber) {
        FUZZ_CHECK(c != '\0');
    }
    return 0;
}
