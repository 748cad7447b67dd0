// Fuzz entry point for a clip's header file (".60H"): any bytes as the 13,089-byte area at
// 0xF800. Either the file is refused, leaving the mini headers as they were, or the clip's own
// records come out whole and inside the area.
#include "fuzz/FuzzChecks.h"
#include "readerctl/core/BlockTables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(kelvadi::kClipHeaderAreaOffset, 0);
    file.insert(file.end(), data, data + size);
    std::vector<uint8_t> minis{1, 2, 3};
    if (!mor::readerctl::ReadClipMiniHeaders(file, minis)) {
        if (minis != std::vector<uint8_t>{1, 2, 3}) {
            fuzzcheck::Fail("a refused clip changed the mini headers handed in");
        }
        return 0;
    }
    if (minis.size() % kelvadi::kMiniHeaderBytes != 0 ||
        minis.size() > kelvadi::kClipMaxEntries * kelvadi::kMiniHeaderBytes) {
        fuzzcheck::Fail("the mini headers read are not whole entries or exceed the clip's table");
    }
    return 0;
}
