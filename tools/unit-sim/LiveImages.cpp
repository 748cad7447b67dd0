/*
 * Serves the pictures, sound and till text of a raw recording as the reply packets of a simulated
 * unit. Load collects the fields and joins their sound into one stream; it yields no object
 * without both, which the wrapping reads in NextField and NextAudio depend on. RepliesTo chooses
 * the answer to a request, and UploadImage and MobileImageAt build pictures without one. The read
 * position and the sound position are shared by these paths, so each reply depends on those before
 * it. Trailer, titles, extra cameras and log files are set between loading and serving.
 */
#include "tools/unit-sim/LiveImages.h"

#include "tools/unit-sim/HexText.h"
#include "tools/unit-sim/UnitPacket.h"

#include "platform/codec/kelvadi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <span>
#include <utility>

namespace unitsim {

namespace {

// As a requested camera this matches whichever field comes next; a picture request without a
// payload counts as one for it.
constexpr uint8_t kAnyCamera = 100;
// Used both as the unit kind that selects the mobile image layout and as the first byte of the
// image trailer.
constexpr uint8_t kMobileUnit = '@';
// Sound a packet with a picture carries, and at most what an audio reply carries.
constexpr size_t kImageAudioBytes = 400;
constexpr size_t kAudioReplyBytes = 4000;
constexpr size_t kTitleBytes = 16;
// The image's flag that says the till's text follows its picture.
constexpr uint8_t kTextFollows = 0x10;
// A mobile unit's image trailer: its kind at 0, the vehicle at 98 (15 bytes), the quality at 118.
constexpr size_t kTrailerBytes = 119;
constexpr size_t kTrailerVehicleAt = 98;
constexpr size_t kTrailerVehicleBytes = 15;
constexpr size_t kTrailerQualityAt = 118;

// For these unit kinds an image reply has one more byte between the block number and the time.
bool SeveralDisks(uint8_t kind) {
    return kind == 'p' || kind == 'P' || kind == '!';
}

// The mu-law chunk after a field's picture, in the field's own sectors: it starts on a sector
// with the marker 0xAD10 and its count at 4.
std::optional<std::pair<size_t, size_t>> FindChunk(const Bytes& block, size_t from, size_t end) {
    const size_t sector = kelvadi::kSectorBytes;
    // Rounds up to a sector boundary: a start one byte past a boundary moves to the next, and one
    // already on a boundary stays. The test against end keeps the 12 header bytes inside the
    // field's sectors.
    for (size_t at = (from + sector - 1) / sector * sector; at + 12 <= end; at += sector) {
        if (kelvadi::be16(block.data() + at) != kelvadi::kAudioMarker) {
            continue;
        }
        const size_t n = kelvadi::be32(block.data() + at + 4);
        // A count that is zero or runs past the field's end does not stop the search; the next
        // sector is tried.
        if (n != 0 && at + 12 + n <= end) {
            return std::pair{at + 12, n};
        }
    }
    return std::nullopt;
}

// The till's text after a field's picture, in the field's own sectors: it starts on a sector
// with the text marker and its length at 4, the text at 12; none when the field carries none.
Bytes FindText(const Bytes& block, size_t from, size_t end) {
    const size_t sector = kelvadi::kSectorBytes;
    for (size_t at = (from + sector - 1) / sector * sector; at + 12 <= end; at += sector) {
        if (kelvadi::be32(block.data() + at) != kelvadi::kTextMarker) {
            continue;
        }
        // An overlong length is cut to the limit, not rejected. A text that would still pass the
        // field's end is skipped, and the search goes on.
        const size_t n =
            std::min<size_t>(kelvadi::be32(block.data() + at + 4), kelvadi::kMaxTextBytes);
        if (at + 12 + n <= end) {
            return Bytes(block.begin() + std::ptrdiff_t(at + 12),
                         block.begin() + std::ptrdiff_t(at + 12 + n));
        }
    }
    return {};
}

} // namespace

LiveImages::~LiveImages() {
    // fclose must not be given a null pointer, which is what a failed fopen leaves here.
    if (m_served) {
        std::fclose(m_served);
    }
    if (m_servedImages) {
        std::fclose(m_servedImages);
    }
    if (m_servedFields) {
        std::fclose(m_servedFields);
    }
}

std::unique_ptr<LiveImages> LiveImages::Load(const std::filesystem::path& recording,
                                             std::string& why) {
    std::ifstream in(recording, std::ios::binary);
    if (!in) {
        why = "cannot read " + recording.string();
        return nullptr;
    }
    auto live = std::unique_ptr<LiveImages>(new LiveImages());
    Bytes block(kelvadi::kBlockBytes);
    // A shorter rest at the end of the file makes the read fail, so an incomplete last block is
    // ignored.
    while (in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size()))) {
        const std::span<const uint8_t> info =
            std::span(block).subspan(kelvadi::kBlockInfoOffset, kelvadi::kBlockInfoBytes);
        kelvadi::BlockInfo blockInfo;
        kelvadi::FieldTables tables;
        // One offset more than there are fields is asked for, because a field ends where the next
        // one starts and the last field needs an end too.
        if (kelvadi::read_block_info(info, blockInfo) != kelvadi::Status::Ok ||
            kelvadi::get_field_offsets(info, size_t(blockInfo.fieldCount) + 1, tables) !=
                kelvadi::Status::Ok) {
            continue; // a block that is not ours: nothing of it is served
        }
        for (size_t h = 0; h < blockInfo.fieldCount; ++h) {
            // Start values are sector numbers in which 2 is the block's first byte, so a start of
            // 5 lies three sectors in.
            const size_t first = (size_t(tables.start[h]) - 2) * kelvadi::kSectorBytes;
            const size_t next = (size_t(tables.start[h + 1]) - 2) * kelvadi::kSectorBytes;
            kelvadi::FieldHeader header;
            // The span ends at the next field, so the header is checked against this field's own
            // sectors. A field that fails is left out, and the rest of the block is still read.
            if (kelvadi::read_wavelet_header(std::span(block).first(next), first, header) !=
                kelvadi::Status::Ok) {
                continue;
            }
            Field field;
            // The header counts 32-bit words: 300 words are 1200 bytes. What lies between there
            // and the next field is searched for text and sound.
            const size_t bytes = size_t(header.fieldWords) * 4;
            field.wire.assign(block.begin() + std::ptrdiff_t(first),
                              block.begin() + std::ptrdiff_t(first + bytes));
            field.camera = uint8_t(header.camera);
            field.videoStandard = blockInfo.videoStandard;
            // This is the position in the block, not in m_fields, so it stays right when an
            // earlier field was skipped. MoveReadPointer compares against it.
            field.fieldNumber = uint8_t(h);
            field.block = blockInfo.blockNumber;
            field.time = blockInfo.baseTime + tables.time[h];
            // Takes bits 4 and 5, so flags of 0x30 give 3. The replies put the value into their
            // two top bits, where 3 becomes 0xC0.
            field.eventType = uint8_t((tables.flags[h] >> 4) & 3);
            field.text = FindText(block, first + bytes, next);
            // One more than the highest camera number, not a count of cameras seen: cameras 0 and
            // 3 give 4, and the titles reply then covers 1 and 2 as well.
            live->m_cameraCount = std::max<uint8_t>(live->m_cameraCount, field.camera + 1);
            live->m_fields.push_back(std::move(field));
            if (const auto chunk = FindChunk(block, first + bytes, next)) {
                live->m_mulaw.insert(live->m_mulaw.end(),
                                     block.begin() + std::ptrdiff_t(chunk->first),
                                     block.begin() + std::ptrdiff_t(chunk->first + chunk->second));
            }
        }
    }
    if (live->m_fields.empty()) {
        why = recording.string() + " holds no field";
        return nullptr;
    }
    if (live->m_mulaw.empty()) {
        // No sound recorded: a 1 kHz tone.
        for (int i = 0; i < 8000; ++i) {
            // 8000 samples at 8 kHz hold exactly 1000 cycles of 8 samples, so the tone joins up
            // when NextAudio wraps.
            const double x = 8000.0 * std::sin(2.0 * M_PI * 1000.0 * i / 8000.0);
            live->m_mulaw.push_back(kelvadi::linear_to_ulaw(int16_t(std::lround(x))));
        }
    }
    return live;
}

// Gives each field of a camera below 16 a twin that is 16 higher, so camera 3 also appears as 19.
// The twin directly follows its original, which keeps the recording's order; fields of higher
// cameras stay single.
void LiveImages::AddUpperCameras() {
    constexpr uint8_t kUpper = 16;
    // The camera is the field header's 16-bit value at bytes 10 and 11 (its check covers the
    // picture's sections only).
    constexpr size_t kCameraByte = 11;
    std::vector<Field> both;
    both.reserve(m_fields.size() * 2);
    for (Field& field : m_fields) {
        const bool renumbered = field.camera < kUpper && field.wire.size() > kCameraByte;
        Field upper = field;
        // The test and the copy above must come first, since the move empties the field's wire
        // bytes.
        both.push_back(std::move(field));
        if (renumbered) {
            upper.camera = uint8_t(upper.camera + kUpper);
            // The number must change in the picture's own header as well as in the field. The low
            // byte is enough, as the result is below 32.
            upper.wire[kCameraByte] = upper.camera;
            m_cameraCount = std::max<uint8_t>(m_cameraCount, upper.camera + 1);
            both.push_back(std::move(upper));
        }
    }
    m_fields = std::move(both);
}

// An existing file is emptied. False means that it could not be opened, and then no sound is
// logged.
bool LiveImages::SetServedAudioFile(const std::filesystem::path& file) {
    m_served = std::fopen(file.c_str(), "wb");
    return m_served != nullptr;
}

void LiveImages::SetVehicle(const std::string& vehicleId, uint8_t quality) {
    // Starting from zeros pads a short vehicle name; one longer than 15 bytes is cut so that it
    // cannot run into the bytes after it.
    m_trailer.assign(kTrailerBytes, 0);
    m_trailer[0] = kMobileUnit;
    std::copy_n(vehicleId.begin(), std::min(vehicleId.size(), kTrailerVehicleBytes),
                m_trailer.begin() + kTrailerVehicleAt);
    m_trailer[kTrailerQualityAt] = quality;
}

// A title for a camera at or above m_cameraCount is kept but not sent, because the titles reply
// stops there.
void LiveImages::SetCameraTitle(uint8_t camera, std::string title) {
    m_titles[camera] = std::move(title);
}

bool LiveImages::SetServedImagesFile(const std::filesystem::path& file) {
    m_servedImages = std::fopen(file.c_str(), "wb");
    return m_servedImages != nullptr;
}

bool LiveImages::SetServedFieldsFile(const std::filesystem::path& file) {
    m_servedFields = std::fopen(file.c_str(), "w");
    return m_servedFields != nullptr;
}

// Logs the field's bytes as held in m_fields, without trailer, sound or text, and without the
// altered word count that MobileImage may send. Flushing after each field lets a test read the
// logs while the unit is still running.
void LiveImages::NoteServed(const Field& field) {
    if (m_servedImages) {
        std::fwrite(field.wire.data(), 1, field.wire.size(), m_servedImages);
        std::fflush(m_servedImages);
    }
    if (m_servedFields) {
        // One line for each field: the camera in decimal, a blank, then the bytes as unbroken hex.
        std::fprintf(m_servedFields, "%u ", unsigned(field.camera));
        for (const uint8_t byte : field.wire) {
            std::fprintf(m_servedFields, "%02X", unsigned(byte));
        }
        std::fputc('\n', m_servedFields);
        std::fflush(m_servedFields);
    }
}

Bytes LiveImages::NextAudio(size_t count) {
    Bytes out;
    // Treats the sound as a loop and returns exactly count bytes. With 500 bytes stored and the
    // position at 400, a call for 250 takes 100, wraps, takes 150 and leaves the position at 150.
    // An empty stream would never end this loop.
    while (out.size() < count) {
        const size_t take = std::min(count - out.size(), m_mulaw.size() - m_audioAt);
        out.insert(out.end(), m_mulaw.begin() + std::ptrdiff_t(m_audioAt),
                   m_mulaw.begin() + std::ptrdiff_t(m_audioAt + take));
        m_audioAt = (m_audioAt + take) % m_mulaw.size();
    }
    if (m_served && !out.empty()) {
        std::fwrite(out.data(), 1, out.size(), m_served);
        std::fflush(m_served);
    }
    return out;
}

const LiveImages::Field& LiveImages::NextField(uint8_t camera, bool forward) {
    const size_t n = m_fields.size();
    // After MoveReadPointer the field it points at is itself the next one forward, so it is
    // returned without a step. The exchange clears the mark on any request, so a backward one or
    // one for another camera uses it up too.
    if (std::exchange(m_atReadPointer, false) && forward &&
        (camera == kAnyCamera || m_fields[m_next].camera == camera)) {
        return m_fields[m_next];
    }
    // Steps before it compares, so the current field is tried last. If no field matches, the
    // position has gone full circle and the current field is returned, whatever its camera.
    for (size_t tried = 0; tried < n; ++tried) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero: from 0 of
        // 5 fields, backward gives 4.
        m_next = forward ? (m_next + 1) % n : (m_next + n - 1) % n;
        if (camera == kAnyCamera || m_fields[m_next].camera == camera) {
            break;
        }
    }
    return m_fields[m_next];
}

void LiveImages::MoveReadPointer(uint32_t block, uint8_t field) {
    // The block must match exactly, but the field may be a later one: asking for 4 where the block
    // holds 3 and 5 finds 5. If nothing fits, the read position stays where it was.
    const auto at = std::find_if(m_fields.begin(), m_fields.end(), [&](const Field& f) {
        return f.block == block && f.fieldNumber >= field;
    });
    if (at != m_fields.end()) {
        m_next = size_t(at - m_fields.begin());
        m_atReadPointer = true;
    }
}

Bytes LiveImages::MobileImage(const Field& field, uint8_t messageType, bool wordsPastBody) {
    Bytes payload{field.videoStandard, field.fieldNumber};
    const uint8_t flags = uint8_t(field.eventType << 6);
    // Taken for each picture, so sending pictures moves the same sound position that audio replies
    // read from.
    const Bytes sound = NextAudio(kImageAudioBytes);
    PutBigEndian(payload, field.block, 4);
    PutBigEndian(payload, field.time, 4);
    payload.push_back(flags);
    // Type 102 states the sizes of the parts that follow, so its picture starts at byte 22 of the
    // payload; in type 100 it starts at byte 11.
    if (messageType == 102) {
        payload.push_back(0);
        PutBigEndian(payload, uint32_t(field.wire.size()), 4); // L
        PutBigEndian(payload, uint32_t(m_trailer.size()), 2);  // T
        PutBigEndian(payload, 0, 2);                           // X: no text
        PutBigEndian(payload, uint32_t(sound.size()), 2);      // A
    }
    const size_t picture = payload.size();
    payload.insert(payload.end(), field.wire.begin(), field.wire.end());
    if (wordsPastBody && field.wire.size() >= 16) {
        // The picture's word count (its bytes 12 to 15) runs past the end of the message.
        const uint32_t words = uint32_t(field.wire.size() / 4 + m_trailer.size() + 4096);
        for (size_t i = 0; i < 4; ++i) {
            payload[picture + 12 + i] = uint8_t(words >> (24 - 8 * i));
        }
    }
    // The order must match the sizes given above: picture, trailer, then sound, with no text
    // between.
    payload.insert(payload.end(), m_trailer.begin(), m_trailer.end());
    payload.insert(payload.end(), sound.begin(), sound.end());
    NoteServed(field);
    return Packet(101, messageType, payload);
}

Bytes LiveImages::UploadImage(int layout, bool wordsPastBody) {
    // Layout 1 selects message type 100, any other value 102. Each upload moves the read position
    // on by one field.
    return MobileImage(NextField(kAnyCamera, true), layout == 1 ? 100 : 102, wordsPastBody);
}

LiveImages::FieldPlace LiveImages::PlaceOf(size_t index) const {
    // at() throws for an index past the last field. Indexes count the twins that AddUpperCameras
    // inserts.
    const Field& field = m_fields.at(index);
    return {field.block, field.fieldNumber, field.camera, field.time};
}

// Leaves the read position alone, so sending by index does not disturb what a viewer is stepping
// through; the sound position does move.
Bytes LiveImages::MobileImageAt(size_t index) {
    return MobileImage(m_fields.at(index), 102, false);
}

Bytes LiveImages::ImageReply(const Field& field, uint8_t unitKind) {
    if (unitKind == kMobileUnit) {
        return MobileImage(field, 102, false);
    }
    Bytes payload{field.videoStandard, field.fieldNumber};
    const uint8_t flags = uint8_t(field.eventType << 6);
    if (unitKind == 0) {
        // Just the low 16 bits are sent, so block 65537 goes out as 1. The picture then starts at
        // byte 9 of the payload, against 11 for other kinds, or 12 with the extra byte.
        PutBigEndian(payload, field.block, 2); // a unit of kind 0 has 16-bit block numbers
    } else {
        PutBigEndian(payload, field.block, 4);
        if (SeveralDisks(unitKind)) {
            payload.push_back(0); // byte 6, not read
        }
    }
    PutBigEndian(payload, field.time, 4);
    // The till's text, as the field recorded it, follows the picture.
    payload.push_back(uint8_t(flags | (field.text.empty() ? 0 : kTextFollows)));
    payload.insert(payload.end(), field.wire.begin(), field.wire.end());
    payload.insert(payload.end(), field.text.begin(), field.text.end());
    NoteServed(field);
    return Packet(101, 0, payload);
}

// No value means that the request is not one handled here, while an empty list means that it was
// handled and gets no answer. Callers must keep the two apart.
std::optional<std::vector<Bytes>> LiveImages::RepliesTo(uint8_t messageClass, uint8_t messageType,
                                                        const uint8_t* payload, size_t size,
                                                        uint8_t unitKind) {
    if (messageClass == 1 && (messageType == 0 || messageType == 1)) {
        const uint8_t camera = size >= 1 ? payload[0] : kAnyCamera;
        return std::vector<Bytes>{ImageReply(NextField(camera, messageType == 0), unitKind)};
    }
    // The read pointer (field, then block), unanswered: 1/2 of a unit of kind 0 with a 16-bit
    // block, 1/102 of the others with a 32-bit one.
    if (messageClass == 1 && messageType == 2 && unitKind == 0 && size >= 3) {
        MoveReadPointer(BigEndian(payload + 1, 2), payload[0]);
        return std::vector<Bytes>{};
    }
    if (messageClass == 1 && messageType == 102 && unitKind != 0 && size >= 5) {
        // The field number comes first, so the payload 05 00 00 01 00 asks for field 5 of block
        // 256.
        MoveReadPointer(BigEndian(payload + 1, 4), payload[0]);
        return std::vector<Bytes>{};
    }
    if (messageClass == 11 && messageType == 0) {
        // Up to the largest size the control takes; the unit then says it has no more for now,
        // so the control asks for a picture before more sound.
        const size_t most = size >= 5 ? (size_t(payload[3]) << 8 | payload[4]) : 0;
        // Bytes 3 and 4 hold the wanted size, so 03 20 asks for 800 bytes. Zero or a payload too
        // short to hold a size gets 4000, which is also the ceiling.
        const Bytes sound =
            NextAudio(most == 0 ? kAudioReplyBytes : std::min(most, kAudioReplyBytes));
        Bytes reply{1};
        PutBigEndian(reply, uint32_t(sound.size()), 2);
        reply.insert(reply.end(), sound.begin(), sound.end());
        return std::vector<Bytes>{Packet(111, 0, reply)};
    }
    if (messageClass == 0 && messageType == 1) {
        Bytes titles;
        // Each camera gets a slot of 16 bytes with nothing between, so a title's place in the
        // reply gives its camera.
        for (uint8_t camera = 0; camera < m_cameraCount; ++camera) {
            char title[kTitleBytes + 1] = {};
            std::snprintf(title, sizeof title, "CAM %02d", camera + 1);
            if (const auto given = m_titles.find(camera); given != m_titles.end()) {
                // Cleared first so that a short title leaves nothing of the default behind: "A"
                // over "CAM 01" would otherwise read "AAM 01". A title of 16 characters or more
                // fills its slot with no closing zero.
                std::fill(std::begin(title), std::end(title), '\0');
                given->second.copy(title, kTitleBytes);
            }
            titles.insert(titles.end(), title, title + kTitleBytes);
        }
        return std::vector<Bytes>{Packet(100, 1, titles)};
    }
    return std::nullopt;
}

} // namespace unitsim
