// The FlashPoint 128 builds: the same probes, but a 3D card found (whatever else is there)
// ends the program, and the card calls go to the VGA library.

#include "console/builds/BuildVariants.h"
#include "console/builds/FlashPointCard.h"

std::unique_ptr<CaptureVariant> MakeFlashPoint128Capture() {
    return std::make_unique<FlashPointCapture>(FlashPointCapture::Card{
        .backEnd = CaptureBackEnd::FlashPoint128,
        .library = "fpv32.dll",
        .acceptedKind = CaptureKind::FlashPointVga,
        .refusal = "Please use software compatible with 128 video card.\nThe program will exit.",
        .autoWindowFlags = 0x40E,
    });
}
