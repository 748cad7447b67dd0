#pragma once
// A mobile unit ('@') playing its disk (recorder-unit --mobile-disk): the disk is a raw recorded
// file. The disk map request (9/1) gets one 17-byte record a block (109/1); the read-pointer
// request (1/102: field, block) puts play at that field of that block, unanswered; each image
// request gets the next field in recorded order (1/0) or the one before the last served (1/1),
// of the camera asked for (100: any), as 101/102 with its block number. Past either end of the
// recording, or after the images a span may hold, the unit says the played span is over
// (102/4) for every image request until the read pointer moves again.

#include "tools/unit-sim/LiveImages.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace recorderunit {

using Bytes = std::vector<uint8_t>;

class MobileDiskPlay {
public:
    // `imagesPerSpan`: images served after each read-pointer request before the span ends;
    // 0 for no limit.
    MobileDiskPlay(unitsim::LiveImages& images, uint64_t imagesPerSpan);

    // The answer to a request play takes; none for any other request.
    std::optional<std::vector<Bytes>> RepliesTo(uint8_t messageClass, uint8_t messageType,
                                                const uint8_t* payload, size_t size);

    // The 109/1 payload: per block in recorded order its number, first and last image time,
    // image count and camera count.
    Bytes DiskMap() const;

private:
    void MoveReadPointer(uint32_t block, uint8_t field);
    std::vector<Bytes> NextImage(uint8_t camera, bool forward);

    unitsim::LiveImages& m_images;
    uint64_t m_imagesPerSpan = 0;
    // The field the next forward request starts from while none was served since the pointer
    // moved; then the last one served.
    size_t m_start = 0;
    std::optional<size_t> m_last;
    uint64_t m_servedInSpan = 0;
};

} // namespace recorderunit
