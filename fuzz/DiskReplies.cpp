// Fuzz entry point for the disk map, disk list and search replies. The first byte picks the
// reply (bits 0-1: recorder map, mobile map, disk list, search results) and for a search the
// unit (bits 2-4 its kind, bit 5 variant 0x20, bit 6 a table that already holds 95 results);
// for a disk list bits 2-7 are the selected disk. Counts never exceed what the payload holds.
#include "readerctl/unitlink/DiskReplies.h"
#include "fuzz/FuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

using namespace mor::readerctl;

namespace {

void CheckMap(const DiskMapReply& reply, size_t payloadBytes, size_t entryBytes) {
    const size_t count = size_t(reply.map.DiskMapCount);
    if (reply.map.DiskMapCount < 0 || count * entryBytes > payloadBytes ||
        reply.map.DiskBlockTable.size() < count || reply.map.DiskMapBytes.size() > payloadBytes ||
        reply.hasRecordings != (count > 0)) {
        fuzzcheck::Fail("a disk map whose count exceeds its entries or payload");
    }
    if (reply.hasRecordings && (reply.startEntry < 0 || size_t(reply.startEntry) >= count)) {
        fuzzcheck::Fail("a disk map's start entry outside its entries");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t pick = data[0];
    const std::span<const uint8_t> payload(data + 1, size - 1);
    switch (pick & 3) {
    case 0:
        CheckMap(ReadRecorderDiskMap(payload), payload.size(), kRecorderMapEntryBytes);
        break;
    case 1:
        CheckMap(ReadMobileDiskMap(payload), payload.size(), kMobileMapEntryBytes);
        break;
    case 2: {
        const DiskListReply list = ParseDiskList(payload, pick >> 2);
        if (list.DiskCount < 1 || list.DiskCount > kDiskTableEntries ||
            (!list.disks.empty() &&
             (list.disks.size() != list.DiskCount ||
              list.disks.size() * kDiskListEntryBytes + 1 > payload.size()))) {
            fuzzcheck::Fail(
                "a disk list with a disk count out of range or entries beyond the payload");
        }
        break;
    }
    default: {
        static constexpr uint8_t kKinds[8] = {0x00, 'P', 0x20, 0x21, '@', 0x30, 0x2F, 0x10};
        const uint8_t unitKind = kKinds[(pick >> 2) & 7];
        auto tables = std::make_unique<SharedTables>();
        const int16_t before = (pick & 0x40) ? 95 : 0;
        tables->ResultCount = before;
        const SearchResultsReply reply =
            ParseSearchResults(payload, unitKind, (pick & 0x20) ? 0x20 : 0, *tables);
        // The last entry taken lies whole in the payload, its text length at least.
        const size_t entryBytes = SearchResultEntryBytes(unitKind);
        const size_t lastEntryEnd = size_t(reply.added - 1) * entryBytes + 20 + (entryBytes - 518);
        if (tables->ResultCount > kSearchResultsHeld || reply.added > reply.resultsInReply ||
            tables->ResultCount != before + reply.added ||
            (reply.added > 0 && lastEntryEnd > payload.size())) {
            fuzzcheck::Fail("search results beyond what is held or beyond the payload");
        }
        break;
    }
    }
    return 0;
}
