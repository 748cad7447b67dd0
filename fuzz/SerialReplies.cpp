// Fuzz entry point for the unit's answers to the EPROM and date-and-time queries, as the link
// finds them among the bytes it reads. Checks that a found answer lies inside the bytes, and
// that a date accepted is one the clock can be set to.
#include "console/devices/SerialReplies.h"
#include "fuzz/FuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace mor::devices;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (const auto at = FindEpromReply(bytes)) {
        if (*at + EpromReplySize > bytes.size() || bytes[*at + 1] != 'R') {
            fuzzcheck::Fail("an EPROM reply found past the end or without its 'R'");
        }
    }
    const auto at = FindClockReply(bytes);
    if (!at) {
        return 0;
    }
    if (*at + ClockReplySize > bytes.size()) {
        fuzzcheck::Fail("a clock reply found past the end");
    }
    const auto time = ParseClockReply(bytes.substr(*at, ClockReplySize));
    if (time.ok()) {
        const UnitDateTime& t = time.value();
        if (t.year < 1950 || t.year > 2049 || t.month < 1 || t.month > 12 || t.day < 1 ||
            t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 59) {
            fuzzcheck::Fail("a clock reply read with a date or time out of range");
        }
    }
    return 0;
}
