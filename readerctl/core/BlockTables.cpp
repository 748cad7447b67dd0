/*
 * Reads a recorder block's information into per-field tables and answers questions from them: a
 * field's time, where its text lies, whether there is sound. MakeBlockCurrent must succeed first,
 * since FieldTimeOf, TextOffsetOf and SetBlockCameraTitles work from the tables it fills, the last
 * two together with the same block. An offset from TextOffsetOf is meant for ReadAtmText, which
 * copes with a record that starts at the next sector. Camera titles come from trailers, block
 * information or a title block, depending on the caller and the block kind. The clip header
 * functions at the end stand apart and use none of the tables.
 */
#include "readerctl/core/BlockTables.h"

#include <algorithm>
#include <cmath>

namespace mor::readerctl {
namespace {

constexpr size_t kKindAt = 13;
constexpr size_t kCount32At = 33;
constexpr size_t kCount16At = 284;
constexpr size_t kEntries48At = 38;
constexpr size_t kEntries32At = 68;
constexpr size_t kTitlesAt = 28;
constexpr size_t kTitleBytes = 16;
constexpr int64_t kTrailerBack = 1080;
constexpr uint8_t kTrailerMark = '8';

// Stops at the first zero byte, so a title that fills its bytes needs no terminator and a leading
// zero gives an empty title.
std::string TitleFrom(std::span<const uint8_t> bytes) {
    std::string title;
    for (uint8_t b : bytes) {
        if (b == 0) {
            break;
        }
        title.push_back(char(b));
    }
    return title;
}

std::string DefaultTitle(int camera) {
    return "Camera " + std::to_string(camera + 1);
}

// The audio and text sectors of a field entry's first byte.
void SplitEntryByte(uint8_t b, uint8_t& audio, uint8_t& text) {
    // The upper five bits count audio sectors and the lowest two text sectors; bit 2 is dropped.
    // 0x1A gives 3 audio and 2 text sectors.
    audio = uint8_t(b >> 3);
    text = uint8_t(b & 3);
}

// Kinds 48 and 32 read the first byte of each entry for the sectors that end the field; kind
// 48 also finds each trailer and the titles of cameras seen for the first time.
bool BuildFieldTables(std::span<const uint8_t> block, BlockTables& t, CameraTitleSet& titles,
                      std::string& error) {
    const bool kind48 = t.Kind() == 48;
    const size_t entriesAt = kBlockInfoAt + (kind48 ? kEntries48At : kEntries32At);
    const size_t entryBytes = kind48 ? 4 : 6;
    std::array<bool, 33> seen{};
    for (size_t h = 0; h < size_t(t.FieldCount); ++h) {
        const size_t at = entriesAt + entryBytes * h;
        if (at >= block.size()) {
            error = "field entry " + std::to_string(h) + " lies past the block information";
            return false;
        }
        SplitEntryByte(block[at], t.FieldAudioSectors[h], t.FieldTextSectors[h]);
        if (!kind48) {
            t.FieldTrailerOffset[h] = 0;
            continue;
        }
        // The trailer ends the picture data, ahead of the field's text and audio sectors. The 1080
        // bytes are the two sectors FieldStart counts too many (1024) plus 56. With a next start
        // of 20, 3 audio and 1 text sector, u = 16 * 512 - 1080 = 7112, which is 56 bytes before
        // sector 14 of the block.
        const int64_t u =
            (int64_t(t.FieldStart[h + 1]) - t.FieldAudioSectors[h] - t.FieldTextSectors[h]) *
                int64_t(kelvadi::kSectorBytes) -
            kTrailerBack;
        const int64_t fieldBegin = (int64_t(t.FieldStart[h]) - 2) * int64_t(kelvadi::kSectorBytes);
        if (u < fieldBegin || u + int64_t(kelvadi::kTrailerBytes) > int64_t(kBlockInfoAt)) {
            error = "the trailer of field " + std::to_string(h) + " lies outside the field";
            return false;
        }
        const uint8_t camera = t.FieldCamera[h];
        // Cameras count from 0 here, so 31 is the last one accepted, and the message names the
        // camera one higher.
        if (camera > 32 || camera >= kTitleCount) {
            error = "field " + std::to_string(h) + " names camera " + std::to_string(camera + 1);
            return false;
        }
        const size_t pos = size_t(u);
        // For kind 48 this replaces the time the codec gave with the trailer's full time, which is
        // why FieldTimeOf adds no base time. A trailer without its mark leaves the time 0.
        t.FieldTime[h] = block[pos] == kTrailerMark ? kelvadi::be32(&block[pos + 4]) : 0;
        t.FieldTrailerOffset[h] = uint32_t(pos);
        // The first field of a camera in the block decides its title; later fields of the same
        // camera don't touch it.
        if (!seen[camera]) {
            seen[camera] = true;
            ReadTrailerTitle(block, pos + 8, camera, titles);
        }
    }
    return true;
}

} // namespace

// The match is exact: 0x31 is reported as 16, although BlockFieldCount reads its count from the
// place used for 0x20 to 0x3F.
int ReportedKind(uint8_t blockKind) {
    return blockKind == 0x30 ? 48 : blockKind == 0x20 ? 32 : 16;
}

bool BlockFieldCount(std::span<const uint8_t> block, size_t infoOffset, uint8_t& kind,
                     int16_t& count) {
    // Testing the farthest of the three offsets covers the kind byte and both places of the count.
    // Comparing infoOffset first keeps the subtraction from wrapping.
    if (infoOffset > block.size() || block.size() - infoOffset <= kCount16At) {
        return false;
    }
    kind = block[infoOffset + kKindAt];
    const bool small = kind >= 0x20 && kind <= 0x3F;
    // The count is a single byte, so it lies in 0 to 255 and is never negative; the casts to
    // size_t elsewhere rely on that.
    count = int16_t(block[infoOffset + (small ? kCount32At : kCount16At)]);
    return true;
}

bool MakeBlockCurrent(std::span<const uint8_t> block, BlockTables& tables, CameraTitleSet& titles,
                      std::string& error) {
    if (block.size() < kRecorderBlockBytes) {
        error = "the block is short";
        return false;
    }
    const auto info = block.subspan(kBlockInfoAt, kelvadi::kBlockInfoBytes);
    BlockTables t;
    if (const auto s = kelvadi::read_block_info(info, t.Info); s != kelvadi::Status::Ok) {
        error = std::string("block information: ") + kelvadi::status_name(s);
        return false;
    }
    if (!BlockFieldCount(block, kBlockInfoAt, t.BlockKind, t.FieldCount)) {
        error = "the block information is short";
        return false;
    }
    // One entry more than there are fields: the last start marks where the last field ends. Five
    // fields need six entries, and code that reads FieldStart[h + 1] depends on the sixth.
    const size_t entries = size_t(t.FieldCount) + 1;
    kelvadi::FieldTables codec;
    if (const auto s = kelvadi::get_field_offsets(info, entries, codec); s != kelvadi::Status::Ok) {
        error = std::string("field tables: ") + kelvadi::status_name(s);
        return false;
    }
    if (codec.start.size() < entries || codec.camera.size() < entries ||
        codec.time.size() < entries || codec.flags.size() < entries) {
        error = "field tables: short";
        return false;
    }
    t.FieldStart.assign(codec.start.begin(), codec.start.begin() + ptrdiff_t(entries));
    t.FieldCamera.assign(codec.camera.begin(), codec.camera.begin() + ptrdiff_t(entries));
    t.FieldTime.assign(codec.time.begin(), codec.time.begin() + ptrdiff_t(entries));
    t.FieldFlags.assign(codec.flags.begin(), codec.flags.begin() + ptrdiff_t(entries));
    // Kind 16 keeps these zeros, so AudioFromBlock and BlockHasAudio find no sound in such a
    // block.
    t.FieldAudioSectors.assign(entries, 0);
    t.FieldTextSectors.assign(entries, 0);
    t.FieldTrailerOffset.assign(entries, 0);
    // BuildFieldTables may fail after it has already set some titles, so it works on a copy that
    // is taken over only once the whole block has passed.
    CameraTitleSet newTitles = titles;
    if (t.Kind() != 16 && !BuildFieldTables(block, t, newTitles, error)) {
        return false;
    }
    tables = std::move(t);
    titles = std::move(newTitles);
    return true;
}

// An index past the table gives 0. Otherwise kinds 32 and 16 add the base: a stored 90 with base
// time 1000 gives 1090.
uint32_t FieldTimeOf(const BlockTables& tables, size_t h) {
    if (h >= tables.FieldTime.size()) {
        return 0;
    }
    return tables.Kind() == 48 ? tables.FieldTime[h] : tables.FieldTime[h] + tables.Info.baseTime;
}

std::optional<size_t> TextOffsetOf(const BlockTables& tables, std::span<const uint8_t> block,
                                   size_t h) {
    if (h >= size_t(tables.FieldCount) || h >= tables.FieldStart.size()) {
        return std::nullopt;
    }
    switch (tables.Kind()) {
    case 48:
        // Text sectors follow the trailer directly, so the record starts where the trailer ends.
        if (tables.FieldTextSectors[h] == 0) {
            return std::nullopt;
        }
        return size_t(tables.FieldTrailerOffset[h]) + kelvadi::kTrailerBytes;
    case 16: {
        // Bit 7 of the flags marks a field with text. A start below 2 would wrap in the unsigned
        // subtraction that follows.
        if ((tables.FieldFlags[h] & 0x80) == 0 || tables.FieldStart[h] < 2) {
            return std::nullopt;
        }
        const size_t first = (size_t(tables.FieldStart[h]) - 2) * kelvadi::kSectorBytes;
        kelvadi::FieldHeader header;
        if (kelvadi::read_wavelet_header(block, first, header) != kelvadi::Status::Ok) {
            return std::nullopt;
        }
        // The field's length is in 4-byte words and the text comes after it. A start of 4 and 300
        // words give 1024 + 1200 = 2224, which need not be a sector boundary; ReadAtmText handles
        // that.
        return first + 4 * size_t(header.fieldWords);
    }
    default:
        return std::nullopt;
    }
}

// Judges by the sector counts alone, so AudioFromBlock can still answer no sound for a field
// counted here.
bool BlockHasAudio(const BlockTables& tables) {
    for (size_t h = 0; h < size_t(tables.FieldCount) && h < tables.FieldAudioSectors.size(); ++h) {
        if (tables.FieldAudioSectors[h] != 0) {
            return true;
        }
    }
    return false;
}

bool TextFromBytes(std::span<const uint8_t> bytes, size_t start, size_t count, std::string& text) {
    // The limit is applied before the range check, so a stated length of 900 succeeds when only
    // 600 bytes remain, and 500 are taken.
    count = std::min(count, kelvadi::kMaxTextBytes);
    if (start > bytes.size() || bytes.size() - start < count) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(bytes.data() + start), count);
    return true;
}

bool ReadAtmText(std::span<const uint8_t> block, size_t p, std::string& text, std::string& error) {
    const auto markerAt = [&](size_t at) {
        return at <= block.size() && block.size() - at >= 4 &&
               kelvadi::be32(&block[at]) == kelvadi::kTextMarker;
    };
    size_t start = p;
    if (!markerAt(p)) {
        // Moves to the start of the next sector: 2224 becomes 2560. A position already on a
        // boundary moves a full sector on, as its own marker was tested above.
        start = p / kelvadi::kSectorBytes * kelvadi::kSectorBytes + kelvadi::kSectorBytes;
        if (start > block.size() || block.size() - start < 4) {
            error = "the text lies past the block";
            return false;
        }
        if (!markerAt(start)) {
            text = " ";
            return true;
        }
    }
    // The record has a 12-byte head, with the marker at 0 and the length at 4; the text starts at
    // 12.
    if (block.size() - start < 12) {
        error = "the text lies past the block";
        return false;
    }
    const uint32_t length = kelvadi::be32(&block[start + 4]);
    std::string taken;
    if (!TextFromBytes(block, start + 12, length, taken)) {
        error = "the text lies past the block";
        return false;
    }
    text = std::move(taken);
    return true;
}

void SetDefaultCameraTitles(CameraTitleSet& titles) {
    for (int i = 0; i < kTitleCount; ++i) {
        titles[size_t(i)] = DefaultTitle(i);
    }
}

void SetBlockCameraTitles(const BlockTables& tables, std::span<const uint8_t> block,
                          CameraTitleSet& titles) {
    // Tests the raw kind byte rather than Kind(), so 0x21 gets the default titles here although it
    // is reported as 16.
    const uint8_t kind = tables.BlockKind;
    if (kind == 0x30) {
        return; // the trailers bring them
    }
    if (kind >= 0x20 && kind <= 0x2F) {
        SetDefaultCameraTitles(titles);
        return;
    }
    if (block.size() < kBlockInfoAt + kTitlesAt + 16 * kTitleBytes) {
        return;
    }
    // The block information holds 16 titles; those of cameras 17 to 32 stay as they were.
    for (size_t i = 0; i < 16; ++i) {
        titles[i] =
            TitleFrom(block.subspan(kBlockInfoAt + kTitlesAt + kTitleBytes * i, kTitleBytes));
    }
}

void SetCameraTitles(std::span<const uint8_t> titleBlock, CameraTitleSet& titles) {
    // Rounds to the nearest title count, so a small remainder is ignored and a large one counts as
    // a cut title. 36 bytes give 1.25, rounded to 1, and two titles; 44 bytes give 1.75, rounded
    // to 2, and the third, cut title brings the defaults. An empty block gives a count of 0 and
    // changes nothing.
    const double last = std::nearbyint(double(titleBlock.size()) / double(kTitleBytes) - 1.0);
    const int count = int(last) + 1;
    if (count > kTitleCount) {
        SetDefaultCameraTitles(titles);
        return;
    }
    CameraTitleSet next = titles;
    for (int i = 0; i < count; ++i) {
        const size_t at = kTitleBytes * size_t(i);
        if (titleBlock.size() - std::min(at, titleBlock.size()) < kTitleBytes) {
            SetDefaultCameraTitles(titles);
            return;
        }
        next[size_t(i)] = TitleFrom(titleBlock.subspan(at, kTitleBytes));
    }
    titles = std::move(next);
}

void ReadTrailerTitle(std::span<const uint8_t> block, size_t offset, uint8_t camera,
                      CameraTitleSet& titles) {
    if (camera >= kTitleCount) {
        return;
    }
    if (offset >= block.size()) {
        titles[camera] = DefaultTitle(camera);
        return;
    }
    titles[camera] = TitleFrom(block.subspan(offset, std::min(kTitleBytes, block.size() - offset)));
}

bool ReadClipHeaderEntries(std::span<const uint8_t> area, std::vector<ClipHeaderEntry>& entries) {
    constexpr size_t kEntryBytes = 20;
    if (area.size() < kelvadi::kClipHeaderAreaBytes) {
        return false;
    }
    // Collected apart, so a refused area leaves the caller's entries as they were.
    std::vector<ClipHeaderEntry> found;
    size_t i = 0;
    for (; i < kelvadi::kClipMaxSections; ++i) {
        const auto entry =
            area.subspan(kelvadi::kClipSectionsOffset + kEntryBytes * i, kEntryBytes);
        if (entry[0] == 0) {
            break;
        }
        ClipHeaderEntry e;
        e.Title.assign(reinterpret_cast<const char*>(entry.data()), kTitleBytes);
        e.RecordCount = entry[18] * 16 + entry[19];
        found.push_back(std::move(e));
    }
    // A full table is ended by the terminator byte; anything else there is a 41st entry.
    if (i == kelvadi::kClipMaxSections &&
        area[kelvadi::kClipSectionsOffset + kEntryBytes * kelvadi::kClipMaxSections] != 0) {
        return false;
    }
    entries = std::move(found);
    return true;
}

bool ReadClipMiniHeaders(std::span<const uint8_t> headerFile, std::vector<uint8_t>& miniHeaders) {
    if (headerFile.size() < kelvadi::kClipHeaderAreaOffset + kelvadi::kClipHeaderAreaBytes) {
        return false;
    }
    const auto area =
        headerFile.subspan(kelvadi::kClipHeaderAreaOffset, kelvadi::kClipHeaderAreaBytes);
    std::vector<ClipHeaderEntry> entries;
    if (!ReadClipHeaderEntries(area, entries)) {
        return false;
    }
    // A clip without entries is not an error: the result is an empty list and true.
    if (entries.empty()) {
        miniHeaders.clear();
        return true;
    }
    // Records of all entries lie one after another from the start of the area, so the counts of
    // the earlier entries give the place of the last one's. Counts of 10, 20 and 5 make before 30
    // and own 5: records 30 to 34, bytes 960 to 1119.
    size_t before = 0;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        before += size_t(entries[i].RecordCount);
    }
    const size_t own = size_t(entries.back().RecordCount);
    // Checked before the cut below, because subspan doesn't check its range itself.
    if (before + own > kelvadi::kClipMaxEntries) {
        return false;
    }
    const auto records =
        area.subspan(before * kelvadi::kMiniHeaderBytes, own * kelvadi::kMiniHeaderBytes);
    miniHeaders.assign(records.begin(), records.end());
    return true;
}

} // namespace mor::readerctl
