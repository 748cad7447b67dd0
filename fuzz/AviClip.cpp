// Fuzz entry point for the animation control's clips: any bytes as an AVI file. A clip that
// comes out must hold whole frames of its size, within the control's limits.
#include "platform/vb/AviClip.h"
#include "fuzz/FuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto clip = mor::vb::ParseAviClip(std::as_bytes(std::span(data, size)));
    if (clip.ok()) {
        const auto& c = clip.value();
        if (c.width < 1 || c.width > mor::vb::kMaxAviSide || c.height < 1 ||
            c.height > mor::vb::kMaxAviSide || c.frames.empty() || c.microsecondsPerFrame == 0 ||
            c.frames.size() * static_cast<size_t>(c.width * c.height) > mor::vb::kMaxAviPixels) {
            fuzzcheck::Fail("a clip read with a size, frame count or rate outside its bounds");
        }
        for (const auto& frame : c.frames) {
            if (frame.size() != static_cast<size_t>(c.width * c.height)) {
                fuzzcheck::Fail("a frame's bytes differ from width times height");
            }
        }
    }
    return 0;
}
