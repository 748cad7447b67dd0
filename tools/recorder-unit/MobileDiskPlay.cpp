/*
 * Plays the fields of a LiveImages recording in answer to requests. RepliesTo picks the action: it
 * builds the disk map, moves the read pointer or steps to an image. MoveReadPointer and NextImage
 * share the play state: where play starts, the last field served and how many the span has had.
 */
#include "MobileDiskPlay.h"

#include "platform/codec/kelvadi.h"
#include "tools/unit-sim/HexText.h"
#include "tools/unit-sim/UnitPacket.h"

#include <algorithm>
#include <array>
#include <set>

namespace recorderunit {

namespace {

constexpr uint8_t kAnyCamera = 100;
constexpr size_t kReadPointerBytes = 5; // field, 32-bit block

} // namespace

MobileDiskPlay::MobileDiskPlay(unitsim::LiveImages& images, uint64_t imagesPerSpan)
    : m_images(images), m_imagesPerSpan(imagesPerSpan) {}

Bytes MobileDiskPlay::DiskMap() const {
    Bytes map;
    const size_t count = m_images.FieldCount();
    for (size_t first = 0; first < count;) {
        // A record covers a run of neighbouring fields of one block; a block number that came back
        // later in the recording would get a second record.
        const uint32_t block = m_images.PlaceOf(first).block;
        kelvadi::MobileRecordIn record;
        record.block = block;
        record.begin = m_images.PlaceOf(first).time;
        record.end = record.begin;
        std::set<uint8_t> cameras;
        size_t next = first;
        // The first pass matches by itself, so next ends up past first and the outer loop moves
        // on.
        for (; next < count && m_images.PlaceOf(next).block == block; ++next) {
            const unitsim::LiveImages::FieldPlace place = m_images.PlaceOf(next);
            record.begin = std::min(record.begin, place.time);
            record.end = std::max(record.end, place.time);
            cameras.insert(place.camera);
        }
        record.images = uint16_t(std::min<size_t>(next - first, 0xFFFF));
        record.cameras = uint8_t(cameras.size());
        const std::array<uint8_t, 17> bytes = kelvadi::make_mobile_record(record);
        map.insert(map.end(), bytes.begin(), bytes.end());
        first = next;
    }
    return map;
}

void MobileDiskPlay::MoveReadPointer(uint32_t block, uint8_t field) {
    // A block the disk does not hold leaves play at the end: the next image request ends it.
    const size_t count = m_images.FieldCount();
    size_t at = 0;
    // Also ends at count when the block is there but holds no field number as high as the one
    // asked for.
    while (at < count &&
           !(m_images.PlaceOf(at).block == block && m_images.PlaceOf(at).fieldNumber >= field)) {
        ++at;
    }
    m_start = at;
    m_last.reset();
    m_servedInSpan = 0;
}

std::vector<Bytes> MobileDiskPlay::NextImage(uint8_t camera, bool forward) {
    const std::vector<Bytes> spanOver{unitsim::Packet(102, 4, {})};
    if (m_imagesPerSpan != 0 && m_servedInSpan >= m_imagesPerSpan) {
        return spanOver;
    }
    // With nothing served since the pointer moved, forward begins at m_start itself and backward
    // at the field before it.
    const size_t count = m_images.FieldCount();
    // Indexes as signed steps so that the start of the recording is an end like its last field.
    int64_t at = forward ? (m_last ? int64_t(*m_last) + 1 : int64_t(m_start))
                         : (m_last ? int64_t(*m_last) - 1 : int64_t(m_start) - 1);
    // Fields of other cameras are stepped over and do not count towards the span.
    while (at >= 0 && at < int64_t(count) && camera != kAnyCamera &&
           m_images.PlaceOf(size_t(at)).camera != camera) {
        at += forward ? 1 : -1;
    }
    // m_last is left as it was, so a step the other way goes on from the last field served.
    if (at < 0 || at >= int64_t(count)) {
        return spanOver;
    }
    m_last = size_t(at);
    ++m_servedInSpan;
    return {m_images.MobileImageAt(size_t(at))};
}

std::optional<std::vector<Bytes>> MobileDiskPlay::RepliesTo(uint8_t messageClass,
                                                            uint8_t messageType,
                                                            const uint8_t* payload, size_t size) {
    if (messageClass == 9 && messageType == 1) {
        return std::vector<Bytes>{unitsim::Packet(109, 1, DiskMap())};
    }
    if (messageClass != 1) {
        return std::nullopt;
    }
    switch (messageType) {
    case 102:
        // A short request is taken but leaves the pointer where it was.
        if (size >= kReadPointerBytes) {
            MoveReadPointer(unitsim::BigEndian(payload + 1, 4), payload[0]);
        }
        // An empty list means taken and unanswered, while nullopt lets the caller ask elsewhere.
        return std::vector<Bytes>{};
    case 0:
    case 1:
        return NextImage(size >= 1 ? payload[0] : kAnyCamera, messageType == 0);
    default:
        return std::nullopt;
    }
}

} // namespace recorderunit
