#pragma once
// The probes of the two FlashPoint cards that the console and cardprobe share. Each loads its
// card library by name, so a PC without one still gets an answer: a library that does not
// load, lacks one of the four entry points or does not locate its card is no card. The probe
// answers the model; each program keeps its own texts for it.

#include "platform/capture/FlashPoint.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace mor::capture {

// result: 0 after a completed probe, -1 for no card. A completed probe can still name no
// model, when the card answers a value the probe does not know.
struct FlashPoint3DProbe {
    int result = -1;
    std::optional<Model3D> model;
};

struct FlashPointVgaProbe {
    int result = -1;
    std::optional<ModelVga> model;
};

// Locate, Init, GetMiscParm(parameter), Cleanup on a library with the FlashPoint calls (the
// Intrigue's too): the value after a completed probe (-1 when the card left it alone), nothing
// for no card.
std::optional<int32_t> ProbeFlashPointMiscParm(std::string_view library, int16_t parameter);

// Locate, Init, GetMiscParm(46), Cleanup.
FlashPoint3DProbe ProbeFlashPoint3D(std::string_view library = "fp3d32.dll");
// Locate, Init, GetVersionInfo, Cleanup; the model from the 64-byte version record.
FlashPointVgaProbe ProbeFlashPointVga(std::string_view library = "fpv32.dll");

// The VGA model a version record describes, in the probe's order of tests.
std::optional<ModelVga> ModelFromVersionInfo(const FPV_VersionInfo& info);

} // namespace mor::capture
