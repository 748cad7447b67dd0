// Fuzz entry point for saved property bags: any bytes as a bag file. What was read must save,
// read back as the same entries, and save to the same text again; the damaged lines are
// counted, never fatal.
#include "platform/com/PropertyBag.h"
#include "fuzz/FuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using mor::com::PropertyBag;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const PropertyBag first = PropertyBag::Parse(bytes, &problems);
    const std::string saved = first.Save();
    std::vector<std::string> again;
    const PropertyBag second = PropertyBag::Parse(saved, &again);
    if (!again.empty() || second.entries().size() != first.entries().size() ||
        second.Save() != saved) {
        fuzzcheck::Fail("a saved bag reads back with problems, other entries or other bytes");
    }
    for (const auto& [name, value] : first.entries()) {
        if (!second.Contains(name)) {
            fuzzcheck::Fail("a saved bag lost a name");
        }
    }
    return 0;
}
