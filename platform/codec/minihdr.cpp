// Disk-map records: recorder mini headers, mobile-unit records and the clip header file.
#include "platform/codec/kelvadi.h"

#include <algorithm>
#include <cstring>

namespace kelvadi {

namespace {

// Bit 0 is the lowest bit of the 16-bit word at off, not of the byte there.
bool bit_of(const uint8_t* p, size_t off, unsigned bit) {
    return (be16(p + off) >> bit) & 1;
}

// XOR of every byte but the last, where the result itself is kept. make_mobile_record stores it
// and read_midi_header compares it.
uint8_t check_byte(const uint8_t* p) {
    uint8_t x = 0;
    for (size_t i = 0; i < kMobileRecordBytes - 1; ++i) {
        x ^= p[i];
    }
    return x;
}

} // namespace

// Decodes the entries as seen by one camera and returns how many table rows were set; rows after
// that are left alone. A camera above 31 or a zero count gives 0.
size_t read_mini_header(std::span<const uint8_t> entries, std::span<DiskBlockRecord> table,
                        size_t count, uint8_t camera) {
    if (camera > 31 || count == 0) {
        return 0;
    }
    // The integer division drops a partial entry at the end of the input.
    const size_t n = std::min({count, entries.size() / kMiniHeaderBytes, table.size()});
    // The camera flags are spread over two 16-bit words: camera 18 is bit 2 of the high word,
    // camera 2 is bit 2 of the low one.
    const unsigned low = camera & 15u;
    const bool high = camera >= 16;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = entries.data() + i * kMiniHeaderBytes;
        const TableFamily family = family_of(e[13]);
        DiskBlockRecord r{};
        r.opaque[0] = e[13];
        r.opaque[1] = e[12];
        r.begin = static_cast<int32_t>(be32(e + 4));
        r.end = static_cast<int32_t>(be32(e + 8));
        r.block = static_cast<int32_t>(be32(e));
        r.presence = bit_of(e, high ? 16 : 14, low) ? 1 : 0;
        bool alarm = false, event = false, loss = false;
        // The family must be known before the flags are read: the word at offset 20 holds loss
        // bits for cameras 16 to 31 in Family32, but alarm bits in the other layout. Family32 sets
        // no event flag, and the other layout sets none of the three for cameras from 16 up.
        if (family == TableFamily::Family32) {
            alarm = bit_of(e, high ? 24 : 26, low);
            loss = bit_of(e, high ? 20 : 18, low);
        } else if (!high) {
            alarm = bit_of(e, 20, low);
            event = bit_of(e, 22, low);
            loss = bit_of(e, 18, low);
        }
        // Bit 0 is alarm, bit 2 event and bit 3 loss, so alarm with loss gives 9.
        r.state = static_cast<uint8_t>((alarm ? 1 : 0) | (event ? 4 : 0) | (loss ? 8 : 0));
        table[i] = r;
    }
    return n;
}

// Keeps the good records, closed up at the front of raw, and counts them in n. A bad or cut-off
// record does not stop the scan but turns the result to 0, so n can be above zero on a 0 return; 1
// means that all k were good.
int read_midi_header(std::span<const uint8_t> bytes, std::span<DiskBlockRecord> raw, size_t k,
                     size_t& n) {
    n = 0;
    // With room for k records checked here, the raw[n++] below needs no test of its own, as n
    // never passes i.
    if (k == 0 || raw.size() < k) {
        return 0;
    }
    bool allGood = true;
    for (size_t i = 0; i < k; ++i) {
        const size_t at = i * kMobileRecordBytes;
        // The first test keeps the unsigned subtraction in the second from wrapping when the
        // record starts past the end.
        if (at > bytes.size() || bytes.size() - at < kMobileRecordBytes) {
            allGood = false;
            continue;
        }
        const uint8_t* e = bytes.data() + at;
        if (check_byte(e) != e[16] || (e[0] & 1) == 0) {
            allGood = false;
            continue;
        }
        DiskBlockRecord r{};
        // The mark by which get_mini_header recognises a filled record.
        r.opaque[0] = 1;
        r.block = static_cast<int32_t>(be32(e + 1));
        r.begin = static_cast<int32_t>(be32(e + 5));
        r.end = static_cast<int32_t>(be32(e + 9));
        r.presence = 1;
        // Byte 0 carries several fields: bit 0 must be set for the record to count, bits 1 to 3
        // are the state, bit 4 the event end. 0x1B gives state 0x0A and eventEnd 1.
        r.state = e[0] & 0x0E;
        r.spare = e[15];
        r.eventEnd = (e[0] >> 4) & 1;
        raw[n++] = r;
    }
    return allGood ? 1 : 0;
}

// Copies the marked records in order and sets m to the number stored. When they do not all fit,
// the table holds the first ones and the result is 0.
int get_mini_header(std::span<const DiskBlockRecord> raw, std::span<DiskBlockRecord> table,
                    size_t k, size_t& m, size_t capacity) {
    m = 0;
    const size_t room = std::min(capacity, table.size());
    const size_t scan = std::min(k, raw.size());
    int result = 1;
    for (size_t i = 0; i < scan; ++i) {
        if (raw[i].opaque[0] != 1) {
            continue;
        }
        if (m >= room) { // more valid records than the table may hold
            result = 0;
            continue;
        }
        table[m++] = raw[i];
    }
    return result;
}

// Lays out the record that read_midi_header reads back. That reader accepts it only if bit 0 of
// in.state is set, and it skips the image count in bytes 13 and 14.
std::array<uint8_t, 17> make_mobile_record(const MobileRecordIn& in) {
    std::array<uint8_t, 17> r{};
    r[0] = in.state;
    put_be32(r.data() + 1, in.block);
    put_be32(r.data() + 5, in.begin);
    put_be32(r.data() + 9, in.end);
    put_be16(r.data() + 13, in.images);
    r[15] = in.cameras;
    // Comes last, because the check covers all the bytes set above.
    r[16] = check_byte(r.data());
    return r;
}

// Checks all sections before building anything, and out is replaced only on success, so a refused
// call leaves the caller's data as it was.
Status make_clip_header(std::span<const ClipSection> sections, std::vector<uint8_t>& out) {
    size_t total = 0;
    for (const ClipSection& s : sections) {
        // The count is stored as two bytes, sixteens and remainder, with 255 x 16 + 15 = 4095 as
        // the limit set here.
        if (s.title.empty() || s.title.size() > 16 || s.title[0] == '\0' ||
            s.entries.size() > 255 * 16 + 15) {
            return Status::BadArgument;
        }
        total += s.entries.size();
    }
    if (sections.size() > kClipMaxSections || total > kClipMaxEntries) {
        return Status::BadArgument;
    }
    // Zero-filled, so unused entries, short titles and unused section slots read as zeros.
    std::vector<uint8_t> file(kClipHeaderAreaOffset + kClipHeaderAreaBytes, 0);
    uint8_t* area = file.data() + kClipHeaderAreaOffset;
    size_t at = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        const ClipSection& s = sections[i];
        // Entries of all sections follow one another without gaps: a section starts where the
        // counts before it add up to.
        for (const auto& e : s.entries) {
            std::memcpy(area + at, e.data(), kMiniHeaderBytes);
            at += kMiniHeaderBytes;
        }
        uint8_t* se = area + kClipSectionsOffset + 20 * i;
        std::memcpy(se, s.title.data(), s.title.size());
        // The reader computes byte 18 x 16 + byte 19.
        se[18] = static_cast<uint8_t>(s.entries.size() / 16);
        se[19] = static_cast<uint8_t>(s.entries.size() % 16);
    }
    out = std::move(file);
    return Status::Ok;
}

} // namespace kelvadi
