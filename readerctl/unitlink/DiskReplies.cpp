/*
 * Decodes the payloads of a unit's disk map, disk list and search replies. The map and list
 * readers build a fresh reply and leave it to the caller to store; ParseSearchResults instead
 * writes straight into the shared tables, where results gather over several replies. Maps and
 * lists take their entry count from the payload's size, search results from its first byte. Codec
 * records become shared block entries through ToDiskBlockEntry.
 */
#include "readerctl/unitlink/DiskReplies.h"

#include "platform/base/BigEndian.h"
#include "platform/base/Check.h"
#include "readerctl/core/BlockTables.h"

#include <algorithm>
#include <cstring>

namespace mor::readerctl {

namespace {

// A field that cannot be read comes out as 0, so a caller that must tell it from a real zero
// checks the payload's size first.
uint32_t BigEndian32(std::span<const uint8_t> bytes, size_t at) {
    return BigEndianAt(bytes, at, 4).value_or(0);
}
uint16_t BigEndian16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(BigEndianAt(bytes, at, 2).value_or(0));
}

// m / 2 - 1, a half rounded to the even neighbour (5 gives 2, 7 gives 2, 9 gives 4).
int32_t MiddleEntry(int32_t m) {
    // Whole numbers only: 13 gives 11, whose half lies between 5 and 6, and the odd 5 moves up to
    // 6. The caller passes 2 or more, so nothing here is negative.
    const int32_t twice = m - 2;
    if (twice % 2 == 0) {
        return twice / 2;
    }
    const int32_t below = (twice - 1) / 2;
    return below % 2 == 0 ? below : below + 1;
}

} // namespace

DiskBlockEntry ToDiskBlockEntry(const kelvadi::DiskBlockRecord& record) {
    DiskBlockEntry entry;
    // The first and last words are copied byte for byte, whatever they mean; only the times and
    // the block number are converted as numbers.
    std::memcpy(&entry.head, record.opaque, sizeof entry.head);
    entry.beginTime = static_cast<UnitTime>(record.begin);
    entry.endTime = static_cast<UnitTime>(record.end);
    entry.blockNumber = static_cast<uint32_t>(record.block);
    std::memcpy(&entry.tail, &record.presence, sizeof entry.tail);
    return entry;
}

std::vector<DiskBlockEntry> ToDiskBlockTable(std::span<const kelvadi::DiskBlockRecord> records) {
    std::vector<DiskBlockEntry> table;
    table.reserve(records.size());
    for (const kelvadi::DiskBlockRecord& record : records) {
        table.push_back(ToDiskBlockEntry(record));
    }
    return table;
}

std::vector<DiskBlockEntry> DecodeMiniHeaders(std::span<const uint8_t> bytes, int32_t count,
                                              uint8_t camera) {
    // A negative count becomes 0 before the cast, which would otherwise make it huge. The bytes
    // set the other limit: 100 of them hold 3 whole headers.
    const size_t whole =
        std::min(count < 0 ? size_t(0) : size_t(count), bytes.size() / kRecorderMapEntryBytes);
    std::vector<kelvadi::DiskBlockRecord> records(whole);
    // Cut to the number the codec returns, so that unfilled records do not reach the table.
    records.resize(kelvadi::read_mini_header(bytes, records, whole, camera));
    return ToDiskBlockTable(records);
}

DiskMapReply ReadRecorderDiskMap(std::span<const uint8_t> payload) {
    DiskMapReply reply;
    // A map needs one whole mini header; a shorter reply means an empty disk.
    const size_t count = payload.size() / kRecorderMapEntryBytes;
    if (count == 0) {
        return reply;
    }
    reply.hasRecordings = true;
    reply.map.DiskMapBytes.assign(payload.begin(),
                                  payload.begin() + count * kRecorderMapEntryBytes);
    reply.map.DiskMapCount = static_cast<int32_t>(count);
    // Camera 0 gives every entry its times and the unit's number of its block, which protect,
    // unprotect and erase name: the table holds them whether or not the disk view is shown.
    reply.map.DiskBlockTable.assign(count, kelvadi::DiskBlockRecord{});
    kelvadi::read_mini_header(reply.map.DiskMapBytes, reply.map.DiskBlockTable, count, 0);
    return reply;
}

DiskMapReply ReadMobileDiskMap(std::span<const uint8_t> payload) {
    DiskMapReply reply;
    const size_t k = payload.size() / kMobileMapEntryBytes;
    if (k == 0) {
        return reply;
    }
    const std::span<const uint8_t> records = payload.first(k * kMobileMapEntryBytes);
    std::vector<kelvadi::DiskBlockRecord> raw(k + 1);
    size_t n = 0;
    // A codec failure is only noted; decoding goes on with the n records it reported.
    if (kelvadi::read_midi_header(records, raw, k, n) == 0) {
        reply.codecMessages.push_back("RQ read header error");
    }
    std::vector<kelvadi::DiskBlockRecord> table(n + 2);
    size_t m = 0;
    if (kelvadi::get_mini_header(raw, table, k, m, n + 1) == 0) {
        reply.codecMessages.push_back("INSUFFICENT MEM ALLOCATED for MINI HEADERS");
    }
    // Not one record the codec accepts: nothing to show or play.
    if (m == 0) {
        return reply;
    }
    reply.hasRecordings = true;
    reply.map.DiskMapBytes.assign(records.begin(), records.end());
    // The codec's own count, which may differ from the number of 17-byte records in DiskMapBytes.
    // The table is sized n + 2 and keeps its spare entries, so readers must go by this count and
    // not by the table's size.
    reply.map.DiskMapCount = static_cast<int32_t>(m);
    reply.map.DiskBlockTable = std::move(table);
    // One entry starts at 0, nine start at 4; m is not 0 here, so the start is never negative.
    reply.startEntry = m <= 1 ? static_cast<int32_t>(m) - 1 : MiddleEntry(static_cast<int32_t>(m));
    return reply;
}

DiskListReply ParseDiskList(std::span<const uint8_t> payload, uint8_t selectedDisk) {
    DiskListReply reply;
    reply.SelectedDisk = selectedDisk;
    if (payload.empty()) {
        return reply;
    }
    // The last byte is the unit variant, so 25 bytes are two entries and that byte. The variant is
    // kept even when the count is refused below.
    const size_t count = (payload.size() - 1) / kDiskListEntryBytes;
    reply.UnitVariant = payload.back();
    if (count < 1 || count > kDiskTableEntries) {
        return reply;
    }
    reply.DiskCount = static_cast<uint8_t>(count);
    bool selectedIsEmpty = false;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = i * kDiskListEntryBytes;
        const DiskTableEntry disk{BigEndian32(payload, at), BigEndian32(payload, at + 4),
                                  BigEndian32(payload, at + 8)};
        // Only a listed disk can be found empty; a selectedDisk at or past the count stays as
        // given. It also stays when no disk holds recordings.
        if (i == selectedDisk && disk.used == 0) {
            selectedIsEmpty = true;
        }
        reply.disks.push_back(disk);
    }
    if (selectedIsEmpty) {
        const auto used = std::find_if(reply.disks.begin(), reply.disks.end(),
                                       [](const DiskTableEntry& d) { return d.used != 0; });
        if (used != reply.disks.end()) {
            reply.SelectedDisk = static_cast<uint8_t>(used - reply.disks.begin());
        }
    }
    return reply;
}

size_t SearchResultEntryBytes(uint8_t unitKind) {
    const bool thirtyTwoCameras = unitKind == 'P' || (unitKind >= 0x20 && unitKind <= 0x2F);
    return thirtyTwoCameras ? 520 : 518;
}

SearchResultsReply ParseSearchResults(std::span<const uint8_t> payload, uint8_t unitKind,
                                      uint8_t unitVariant, SharedTables& tables) {
    SearchResultsReply reply;
    if (payload.empty()) {
        return reply;
    }
    reply.readable = true;
    const uint8_t count = payload[0];
    reply.resultsInReply = count;
    // Fewer than 10 results mark the search as finished. The flag is only set here, never cleared.
    if (count < 10) {
        tables.NoMoreResults = -1;
    }
    if (count == 0) {
        return reply;
    }
    // ResultCount comes from the shared tables and serves as an index below, so its range is
    // checked before use.
    MOR_CHECK(tables.ResultCount >= 0 && tables.ResultCount <= kSearchResultsHeld, return reply);
    const size_t entryBytes = SearchResultEntryBytes(unitKind);
    // The 32-camera layout has a second camera mask in front of the usual one, which moves every
    // later field by 2 bytes.
    const size_t upper = entryBytes == 520 ? 2 : 0;
    // For these kinds the text stays empty and its length is not read.
    const bool withText = !(entryBytes == 520 && (unitKind == 0x20 || unitKind == 0x21 ||
                                                  (unitKind == 'P' && unitVariant == 0x20)));
    // Results past the table's 100 are dropped: with 95 held and 10 in the reply, added ends at 5
    // while resultsInReply stays 10.
    for (size_t i = 0; i < count && tables.ResultCount < kSearchResultsHeld; ++i) {
        // An entry's fields begin at d + 2, behind the count byte and one byte not read here. For
        // the second 518-byte entry d is 518, its block is at 520, its text length at 536 and its
        // text at 538.
        const size_t d = i * entryBytes;
        const size_t textAt = d + 20 + upper;
        if (payload.size() < textAt) {
            reply.cutShort = true;
            break;
        }
        std::string text;
        if (withText &&
            !TextFromBytes(payload, textAt, BigEndian16(payload, d + 18 + upper), text)) {
            reply.cutShort = true;
            break;
        }
        // The table is touched only after the fixed part and the text are both known to be there,
        // so a cut entry leaves no half-written result.
        SearchResult& entry = tables.SearchResultTable[static_cast<size_t>(tables.ResultCount)];
        entry.ResultBlock = static_cast<decltype(entry.ResultBlock)>(BigEndian32(payload, d + 2));
        entry.ResultField = payload[d + 6];
        entry.EventType = payload[d + 7];
        entry.CameraMask32 = upper ? static_cast<int16_t>(BigEndian16(payload, d + 8)) : int16_t{0};
        entry.CameraMask16 = static_cast<int16_t>(BigEndian16(payload, d + 8 + upper));
        entry.BeginTime =
            static_cast<decltype(entry.BeginTime)>(BigEndian32(payload, d + 10 + upper));
        entry.EndTime = static_cast<decltype(entry.EndTime)>(BigEndian32(payload, d + 14 + upper));
        entry.Text = std::move(text);
        entry.InUse = -1;
        ++tables.ResultCount;
        ++reply.added;
    }
    // Even a reply cut short shows what it brought.
    tables.ResultsAvailable = tables.ResultCount;
    return reply;
}

} // namespace mor::readerctl
