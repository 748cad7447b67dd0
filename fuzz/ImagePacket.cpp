// Fuzz entry point for a unit's image packets and audio replies. The first byte picks the reply
// (bits 0-1: plain packet, packet with audio, audio reply) and the unit's kind (bits 2-4). What
// the reader accepts lies wholly inside the payload: the field, the text, the trailer and the
// sound; the camera is 0-31.
#include "fuzz/FuzzChecks.h"
#include "readerctl/unitlink/ImagePackets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace mor::readerctl;

namespace {

void Inside(size_t offset, size_t bytes, size_t size) {
    if (offset > size || bytes > size - offset) {
        fuzzcheck::Fail("a part of the packet lies outside its payload");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t pick = data[0];
    const std::span<const uint8_t> payload(data + 1, size - 1);
    static constexpr uint8_t kKinds[8] = {0x00, 'p', 'P', '!', '@', 0x41, 0x20, 0x30};
    const uint8_t unitKind = kKinds[(pick >> 2) & 7];
    switch (pick & 3) {
    case 0:
    case 1: {
        const ImageForm form = (pick & 3) == 0 ? ImageForm::Plain : ImageForm::WithAudio;
        const mor::Result<ImagePacketParts> read = ReadImagePacket(payload, form, unitKind);
        if (!read) {
            break;
        }
        const ImagePacketParts& parts = read.value();
        if (parts.hasField) {
            Inside(parts.fieldOffset, parts.fieldBytes, payload.size());
            if (parts.camera > 31 || parts.fieldBytes == 0 || parts.fieldBytes % 4 != 0) {
                fuzzcheck::Fail("a field of a camera above 31 or not whole words");
            }
        }
        Inside(parts.textOffset, parts.textBytes, payload.size());
        Inside(parts.trailerOffset, parts.trailerBytes, payload.size());
        Inside(parts.audioOffset, parts.audioBytes, payload.size());
        if (parts.textBytes > 500) {
            fuzzcheck::Fail("a text longer than 500 bytes");
        }
        if (form == ImageForm::WithAudio) {
            const ImageTrailer trailer =
                ReadTrailerBytes(payload.subspan(parts.trailerOffset, parts.trailerBytes));
            if (trailer.hasVehicle && trailer.vehicleId.size() != 15) {
                fuzzcheck::Fail("a vehicle id not 15 characters");
            }
        }
        break;
    }
    default: {
        const mor::Result<AudioReplyParts> read = ReadAudioReply(payload);
        if (read) {
            Inside(read.value().audioOffset, read.value().audioBytes, payload.size());
        }
        break;
    }
    }
    return 0;
}
