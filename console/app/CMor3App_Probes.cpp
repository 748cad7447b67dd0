// The start-up probes of the two FlashPoint cards. Both load the card library by name, so the
// console also starts on a PC without one: a library that does not load, or lacks one of the
// entry points, is no card.

#include "console/app/CMor3App.h"

#include "platform/capture/FlashPointProbe.h"

namespace {

constexpr const char* k3DModelTexts[3] = {
    "FlashPoint 3D Plus (3252 or 3262)",
    "FlashPoint 3D Lite (3250 or 3260)",
    "FlashPoint 3D Pro (3254 or 3264)",
};

constexpr const char* kVgaModelTexts[5] = {
    "FlashPoint ISA - 2 MB Memory (Part Number 3020)",
    "FlashPoint 128 - 2MB Memory (Part Number 3070)",
    "FlashPoint Lite PCI or 128 Lite PCI - 2 MB Memory (Part Number 3050 or 3085)",
    "FlashPoint 128 - 4MB Memory (Part Number 3075)",
    "FlashPoint PCI - 2 MB Memory (Part Number 3030)",
};

} // namespace

int CMor3App::ProbeFlashPoint3DCard() {
    const mor::capture::FlashPoint3DProbe probe = mor::capture::ProbeFlashPoint3D();
    if (probe.model) {
        const auto slot = static_cast<size_t>(*probe.model);
        m_FlashPoint3DModels[slot] = k3DModelTexts[slot];
    }
    return probe.result;
}

int CMor3App::ProbeFlashPointVgaCard() {
    const mor::capture::FlashPointVgaProbe probe = mor::capture::ProbeFlashPointVga();
    if (probe.model) {
        const auto slot = static_cast<size_t>(*probe.model);
        m_FlashPointVgaModels[slot] = kVgaModelTexts[slot];
    }
    return probe.result;
}
