// The master build: no capture at all, no card probes, no screen-height guard.

#include "console/builds/BuildVariants.h"

namespace {

class NoCapture : public CaptureVariant {
public:
    CaptureBackEnd BackEnd() const override { return CaptureBackEnd::None; }
    bool ProbesCards() const override { return false; }
    const char* CardRefusal(int) const override { return nullptr; }
    bool RequiresScreenHeight600() const override { return false; }
};

} // namespace

std::unique_ptr<CaptureVariant> MakeNoCapture() {
    return std::make_unique<NoCapture>();
}
