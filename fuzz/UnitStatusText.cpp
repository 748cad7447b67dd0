// Fuzz entry point for the status text: the input is a unit's status reply. A text always
// starts with the address and never ends in a line break; a reply that gives a text still gives
// one with any bytes after it, and a reply one byte shorter than a text-giving one either gives
// a text or an error, never a read past its end.
#include "fuzz/FuzzChecks.h"
#include "readerctl/unitlink/clsStatusString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string address = "10.0.0.1";
    const mor::readerctl::clsStatusString status;
    const std::span<const uint8_t> reply(data, size);
    auto text = status.CreatStatusString(reply, address);
    if (!text.ok()) {
        if (text.error().message.empty()) {
            fuzzcheck::Fail("a refused status gives no reason");
        }
        return 0;
    }
    const std::string& t = text.value();
    if (t.compare(0, address.size() + 2, address + "\r\n") != 0 ||
        t.compare(t.size() - 2, 2, "\r\n") == 0) {
        fuzzcheck::Fail("a status text not starting with the address or ending in a line break");
    }
    // Bytes behind the layout change nothing (the triplex unit's length comes from its count).
    std::vector<uint8_t> longer(reply.begin(), reply.end());
    longer.insert(longer.end(), 8, 0xA5);
    auto again = status.CreatStatusString(longer, address);
    if (!again.ok() || again.value() != t) {
        fuzzcheck::Fail("bytes past the status changed its text");
    }
    if (size > 0) {
        (void)status.CreatStatusString(reply.first(size - 1), address);
    }
    return 0;
}
