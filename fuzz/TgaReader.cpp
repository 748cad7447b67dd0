// Fuzz entry point for our Targa reader: any bytes as a still file. A picture that comes out
// must have the size its pixels say.
#include "platform/imaging/TgaReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto decoded = mor::imaging::DecodeTga(std::as_bytes(std::span(data, size)));
    if (decoded.ok()) {
        const auto& d = decoded.value();
        if (d.width <= 0 || d.height <= 0 || d.width > mor::imaging::kMaxPictureSide ||
            d.height > mor::imaging::kMaxPictureSide ||
            d.pixels.size() != static_cast<size_t>(d.width) * static_cast<size_t>(d.height)) {
            std::abort();
        }
    }
    return 0;
}
