// The FlashPoint 3D builds: probe both cards, refuse a PC with only the VGA card.

#include "console/builds/BuildVariants.h"
#include "console/builds/FlashPointCard.h"

std::unique_ptr<CaptureVariant> MakeFlashPoint3DCapture() {
    return std::make_unique<FlashPointCapture>(FlashPointCapture::Card{
        .backEnd = CaptureBackEnd::FlashPoint3D,
        .library = "fp3d32.dll",
        .acceptedKind = CaptureKind::FlashPoint3D,
        .refusal = "Please use software compatible with 3D video card.\nThe program will exit.",
        .autoWindowFlags = 0x1040E,
    });
}
