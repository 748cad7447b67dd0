// Recorder blocks: the block information at 0x1FFC00, its three field-table families, and the
// writer that lays fields, trailers, text and audio out as the readers expect them.
#include "platform/codec/kelvadi.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace kelvadi {

namespace {

constexpr size_t kTagOffset = 1016;
constexpr size_t kVersionOffset = 1018;
constexpr size_t kCrcOffset = 1020;
// The largest start that fits the 12 bits Family32 and Family48 entries give it; Family16 stores
// 16 bits but keeps the same limit.
constexpr uint32_t kMaxStartSector = 4095;

struct TableLayout {
    size_t countOffset, tableOffset, entryBytes;
};

TableLayout layout_of(TableFamily f) {
    switch (f) {
    case TableFamily::Family32:
        return {33, 64, 6};
    case TableFamily::Family48:
        return {33, 36, 4};
    case TableFamily::Family16:
        break;
    }
    return {284, 287, 5};
}

// Covers the bytes before the checksum itself, so the tag and version count and must be in place
// before this is called.
uint32_t info_crc(const uint8_t* info) {
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), info, kCrcOffset));
}

} // namespace

// Bytes outside 0x20-0x3F, 0x10 among them, fall to Family16.
TableFamily family_of(uint8_t formatByte) {
    if (formatByte >= 0x20 && formatByte <= 0x2F) {
        return TableFamily::Family32;
    }
    if (formatByte >= 0x30 && formatByte <= 0x3F) {
        return TableFamily::Family48;
    }
    return TableFamily::Family16;
}

// One slot is held back for the closing entry that finish() writes. Family32 gives (1016 - 64) / 6
// - 1 = 157, Family48 244 and Family16 144, so the count always fits its single byte.
size_t family_capacity(TableFamily family) {
    const TableLayout l = layout_of(family);
    return (kTagOffset - l.tableOffset) / l.entryBytes - 1;
}

// Parses into a local and assigns `out` only at the end, so a failed read leaves the caller's
// value as it was.
Status read_block_info(std::span<const uint8_t> info, BlockInfo& out) {
    if (info.size() < kBlockInfoBytes) {
        return Status::TooShort;
    }
    const uint8_t* p = info.data();
    if (p[kTagOffset] != 'B' || p[kTagOffset + 1] != 'I') {
        return Status::BadTag;
    }
    if (p[kVersionOffset] != 1) {
        return Status::BadVersion;
    }
    // A stored checksum of 0 means none was recorded, and the comparison is skipped.
    const uint32_t crc = be32(p + kCrcOffset);
    if (crc != 0 && crc != info_crc(p)) {
        return Status::ChecksumMismatch;
    }
    BlockInfo b;
    b.blockNumber = be32(p);
    b.baseTime = be32(p + 4);
    b.endTime = be32(p + 8);
    b.videoStandard = p[12];
    b.blockKind = p[13];
    b.family = family_of(b.blockKind);
    b.fieldCount = p[layout_of(b.family).countOffset];
    // The capacity check keeps the table, closing entry included, in front of the tag, so
    // get_field_offsets can index it without further bounds checks.
    if (b.baseTime > b.endTime || b.videoStandard > 1 || b.fieldCount > family_capacity(b.family)) {
        return Status::BadHeader;
    }
    b.presence = be16(p + 14) | (uint32_t{be16(p + 16)} << 16);
    b.videoLoss = be16(p + 18);
    // Family32 has 32-bit masks. Its alarm mask is stored high half first, at 24 then 26, unlike
    // presence and video loss, which put the low half first.
    if (b.family == TableFamily::Family32) {
        b.videoLoss |= uint32_t{be16(p + 20)} << 16;
        b.alarm = be16(p + 26) | (uint32_t{be16(p + 24)} << 16);
    } else {
        b.alarm = be16(p + 20);
        b.event = be16(p + 22);
    }
    if (b.family == TableFamily::Family48) {
        b.motion16 = be16(p + 28);
        b.text16 = be16(p + 30);
    }
    out = b;
    return Status::Ok;
}

// `entries` may be one more than the field count: the extra entry is the closing one, whose start
// is the sector after the last field, so neighbouring starts give each field's extent. `out`
// changes only on success.
Status get_field_offsets(std::span<const uint8_t> info, size_t entries, FieldTables& out) {
    BlockInfo b;
    if (Status s = read_block_info(info, b); s != Status::Ok) {
        return s;
    }
    if (entries > size_t{b.fieldCount} + 1) {
        return Status::BadArgument;
    }
    const TableLayout l = layout_of(b.family);
    FieldTables t;
    t.start.resize(entries);
    t.camera.resize(entries);
    t.time.resize(entries);
    t.flags.resize(entries);
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* e = info.data() + l.tableOffset + i * l.entryBytes;
        switch (b.family) {
        case TableFamily::Family16:
            t.start[i] = be16(e + 2);
            t.camera[i] = e[4] & 0x0F;
            t.time[i] = be16(e);
            // Keeps the text bit (0x80) and the two type bits (0x30); the low four bits are the
            // camera.
            t.flags[i] = e[4] & 0xB0;
            break;
        case TableFamily::Family32:
            // The low half of e[2] holds bits 8-11 of the start: 0x11 then 0x20 gives start 0x120
            // and flags 0x10.
            t.start[i] = (uint32_t{e[2] & 0x0Fu} << 8) | e[3];
            t.camera[i] = e[5];
            t.time[i] = be16(e);
            t.flags[i] = e[2] & 0x30;
            break;
        case TableFamily::Family48:
            t.start[i] = be16(e) & 0x0FFF;
            t.camera[i] = e[3] & 0x0F;
            // These entries carry no time; the writer puts the full time in the field's trailer
            // instead.
            t.time[i] = 0;
            t.flags[i] = e[0] & 0x30;
            break;
        }
        // Sector numbers begin at 2 and must rise strictly, so no field has an empty or negative
        // extent.
        if (t.start[i] < 2 || t.start[i] > kMaxStartSector ||
            (i > 0 && t.start[i] <= t.start[i - 1])) {
            return Status::CorruptData;
        }
        if (t.camera[i] > 31) {
            return Status::BadCamera;
        }
    }
    out = std::move(t);
    return Status::Ok;
}

BlockWriter::BlockWriter(uint8_t formatByte, uint8_t videoStandard, uint32_t blockNumber)
    : m_format(formatByte), m_standard(videoStandard), m_family(family_of(formatByte)),
      m_number(blockNumber), m_block(kBlockBytes, 0) {}

// Keeps at most 16 titles; finish() writes them only for Family16.
void BlockWriter::set_titles(std::span<const std::array<char, 16>> titles) {
    m_titles.assign(titles.begin(), titles.begin() + std::min<size_t>(titles.size(), 16));
}

void BlockWriter::set_video_loss(uint32_t mask) {
    m_videoLoss = mask;
}

// Checks the input, works out where picture, trailer, text and audio go, and only then writes.
// Each refusal comes before the first change to the block or the members, so after TooLarge the
// writer can still be finished and the field given to a new one.
Status BlockWriter::add(const BlockFieldIn& in) {
    const bool audioFormat = m_format == 0x20 || m_format == 0x30;
    const bool narrowCameras = m_family != TableFamily::Family32;
    // The limits follow the stored layout: narrow families have four camera bits, the type has
    // two, and a 12-byte title at trailer + 8 ends before the motion bytes at + 21. Equal times
    // are accepted, earlier ones refused.
    if ((m_format != 0x10 && m_format != 0x20 && m_format != 0x30) || in.camera > 31 ||
        (narrowCameras && in.camera > 15) || in.eventType > 3 || in.text.size() > kMaxTextBytes ||
        in.title.size() > 12 || (!in.ulaw.empty() && (!audioFormat || in.ulaw.size() % 4 != 0)) ||
        (!m_entries.empty() && in.time < m_lastTime)) {
        return Status::BadArgument;
    }
    FieldHeader h;
    if (read_wavelet_header(in.field, 0, h) != Status::Ok || h.camera != in.camera) {
        return Status::BadArgument;
    }
    const uint32_t firstTime = m_entries.empty() ? in.time : m_firstTime;
    if (m_family != TableFamily::Family48 && in.time - firstTime > 0xFFFF) {
        return Status::TooLarge; // the time offset would not fit: a new block
    }
    if (m_entries.size() >= family_capacity(m_family)) {
        return Status::TooLarge;
    }
    const size_t audioBytes = in.ulaw.empty() ? 0 : 12 + in.ulaw.size();
    const size_t a = (audioBytes + kSectorBytes - 1) / kSectorBytes;
    // The entry packs the audio sector count into five bits, above three bits for text.
    if (a > 31) {
        return Status::BadArgument;
    }
    const bool hasText = !in.text.empty();
    // Family16 entries have no sector counts, only a text flag, so t stays 0 there even though a
    // text sector is laid out below.
    const size_t t = hasText && m_family != TableFamily::Family16 ? 1 : 0;
    // Sector 2 is the start of the block.
    const size_t base = (m_nextSector - 2) * kSectorBytes;
    size_t pictureBytes = size_t{h.fieldWords} * 4;
    size_t p = base + pictureBytes;
    auto roundUp = [](size_t v) { return (v + kSectorBytes - 1) / kSectorBytes * kSectorBytes; };
    size_t trailer = 0, textAt = 0, end = 0;
    switch (m_family) {
    case TableFamily::Family48: {
        // Adding the trailer size before rounding guarantees that the trailer, which ends exactly
        // on the boundary, starts at or after the end of the picture.
        const size_t t0 = roundUp(p + kTrailerBytes);
        trailer = t0 - kTrailerBytes;
        textAt = t0;
        end = t0 + (t + a) * kSectorBytes;
        break;
    }
    case TableFamily::Family32:
        textAt = roundUp(p);
        end = textAt + (t + a) * kSectorBytes;
        break;
    case TableFamily::Family16:
        if (hasText) {
            if (p % kSectorBytes > kSectorBytes - kTrailerBytes) {
                p = roundUp(p); // the trailing record must not overlap the picture
                pictureBytes = p - base;
            }
            // If p already lies on a boundary this moves a whole sector on, which leaves that
            // sector for the trailer.
            textAt = p / kSectorBytes * kSectorBytes + kSectorBytes;
            trailer = textAt - kTrailerBytes;
            end = textAt + kSectorBytes;
        } else {
            end = roundUp(p);
        }
        break;
    }
    // The end becomes the next start number, which the closing entry must also be able to store.
    if (end / kSectorBytes + 2 > kMaxStartSector) {
        return Status::TooLarge;
    }
    // Room checked: write the field.
    uint8_t* blk = m_block.data();
    std::memcpy(blk + base, in.field.data(), size_t{h.fieldWords} * 4);
    // When the picture was extended to a sector boundary, the length word in its header is
    // rewritten to count the padding too.
    if (pictureBytes != size_t{h.fieldWords} * 4) {
        put_be32(blk + base + 12, static_cast<uint32_t>(pictureBytes / 4));
    }
    if (m_family == TableFamily::Family48) {
        blk[trailer] = '8';
        put_be32(blk + trailer + 4, in.time);
        std::copy(in.title.begin(), in.title.end(), blk + trailer + 8);
    }
    // Family16 without text has no trailer; `trailer` is still 0 then, and writing would overwrite
    // the start of the block.
    if (m_family != TableFamily::Family32 && (m_family == TableFamily::Family48 || hasText)) {
        std::memcpy(blk + trailer + 21, in.motion.data(), in.motion.size());
    }
    if (hasText) {
        put_be32(blk + textAt, kTextMarker);
        put_be32(blk + textAt + 4, static_cast<uint32_t>(in.text.size()));
        std::copy(in.text.begin(), in.text.end(), blk + textAt + 12);
    }
    if (a > 0) {
        // Counted back from the end, so the audio follows the text sector when there is one and
        // the picture otherwise.
        uint8_t* c = blk + end - a * kSectorBytes;
        put_be16(c, kAudioMarker);
        put_be32(c + 4, static_cast<uint32_t>(in.ulaw.size()));
        std::copy(in.ulaw.begin(), in.ulaw.end(), c + 12);
    }
    const uint32_t bit = 1u << in.camera;
    m_presence |= bit;
    // Types 0 and 2 set no mask and show only in the field's entry.
    if (in.eventType == 1) {
        m_alarm |= bit;
    } else if (in.eventType == 3) {
        m_event |= bit;
    }
    if (m_family == TableFamily::Family48) {
        if (std::any_of(in.motion.begin(), in.motion.end(), [](uint8_t v) { return v != 0; })) {
            m_motion |= static_cast<uint16_t>(bit);
        }
        if (hasText) {
            m_text |= static_cast<uint16_t>(bit);
        }
    }
    m_firstTime = firstTime;
    m_lastTime = in.time;
    m_entries.push_back({m_nextSector, in.time - firstTime, in.camera, in.eventType,
                         static_cast<uint8_t>(t), static_cast<uint8_t>(a), hasText});
    // Turns the byte end back into a sector number: a first field filling three sectors makes the
    // next start 5.
    m_nextSector = static_cast<uint32_t>(end / kSectorBytes + 2);
    return Status::Ok;
}

// Rebuilds the block information from the members on each call and returns a copy of the block.
// The checksum must come last, since it covers everything written before it.
std::vector<uint8_t> BlockWriter::finish() {
    uint8_t* info = m_block.data() + kBlockInfoOffset;
    std::memset(info, 0, kBlockInfoBytes);
    put_be32(info, m_number);
    put_be32(info + 4, m_firstTime);
    put_be32(info + 8, m_lastTime);
    info[12] = m_standard;
    info[13] = m_format;
    put_be16(info + 14, static_cast<uint16_t>(m_presence));
    put_be16(info + 16, static_cast<uint16_t>(m_presence >> 16));
    put_be16(info + 18, static_cast<uint16_t>(m_videoLoss));
    const TableLayout l = layout_of(m_family);
    bool anyText = false;
    switch (m_family) {
    case TableFamily::Family32:
        put_be16(info + 20, static_cast<uint16_t>(m_videoLoss >> 16));
        put_be16(info + 24, static_cast<uint16_t>(m_alarm >> 16));
        put_be16(info + 26, static_cast<uint16_t>(m_alarm));
        break;
    case TableFamily::Family48:
        put_be16(info + 20, static_cast<uint16_t>(m_alarm));
        put_be16(info + 22, static_cast<uint16_t>(m_event));
        put_be16(info + 28, m_motion);
        put_be16(info + 30, m_text);
        break;
    case TableFamily::Family16:
        put_be16(info + 20, static_cast<uint16_t>(m_alarm));
        put_be16(info + 22, static_cast<uint16_t>(m_event));
        // Sixteen titles of 16 bytes fill 28 to 283 and stop just short of the count byte at 284.
        for (size_t i = 0; i < m_titles.size(); ++i) {
            std::memcpy(info + 28 + 16 * i, m_titles[i].data(), 16);
        }
        break;
    }
    info[l.countOffset] = static_cast<uint8_t>(m_entries.size());
    // Runs one past the last field to write the closing entry, which holds the next free sector
    // and zeros; the stored count leaves it out.
    for (size_t i = 0; i <= m_entries.size(); ++i) {
        uint8_t* e = info + l.tableOffset + i * l.entryBytes;
        const bool last = i == m_entries.size();
        const Entry en = last ? Entry{m_nextSector, 0, 0, 0, 0, 0, false} : m_entries[i];
        anyText |= en.text;
        switch (m_family) {
        case TableFamily::Family16:
            put_be16(e, static_cast<uint16_t>(en.time));
            put_be16(e + 2, static_cast<uint16_t>(en.start));
            // Camera 5, type 1 with text gives 0x95, which get_field_offsets splits into camera 5
            // and flags 0x90.
            e[4] = static_cast<uint8_t>(en.camera | (en.type << 4) | (en.text ? 0x80 : 0));
            break;
        case TableFamily::Family32:
            put_be16(e, static_cast<uint16_t>(en.time));
            e[2] = static_cast<uint8_t>((en.type << 4) | (en.start >> 8));
            e[3] = static_cast<uint8_t>(en.start);
            // Two audio sectors and one text sector give 0x11.
            e[4] = static_cast<uint8_t>((en.audioSectors << 3) | en.textSectors);
            e[5] = en.camera;
            break;
        case TableFamily::Family48:
            // add() keeps starts at 4095 or below, so the high part never reaches the type bits:
            // type 1 at 0x234 gives 0x12, 0x34.
            e[0] = static_cast<uint8_t>((en.type << 4) | (en.start >> 8));
            e[1] = static_cast<uint8_t>(en.start);
            e[2] = static_cast<uint8_t>((en.audioSectors << 3) | en.textSectors);
            e[3] = en.camera;
            break;
        }
    }
    if (m_family == TableFamily::Family16 && anyText && m_format >= 0x10) {
        info[285] = 0xC0;
    }
    info[kTagOffset] = 'B';
    info[kTagOffset + 1] = 'I';
    info[kVersionOffset] = 1;
    put_be32(info + kCrcOffset, info_crc(info));
    return m_block;
}

std::array<uint8_t, 32> make_mini_header(std::span<const uint8_t> block) {
    std::array<uint8_t, 32> m{};
    // A whole block, or its information alone.
    const size_t from = block.size() >= kBlockBytes ? kBlockInfoOffset : 0;
    // Input too short for the header yields 32 zero bytes rather than an error.
    if (block.size() >= from + kMiniHeaderBytes) {
        std::memcpy(m.data(), block.data() + from, kMiniHeaderBytes);
    }
    return m;
}

} // namespace kelvadi
