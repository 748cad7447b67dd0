// The entry points every FlashPoint card library exports, passed to the library's card.

#include "platform/capture/CardExports.h"
#include "platform/capture/FlashPoint.h"
#include "platform/capture/SimulatedCard.h"

using mor::capture::GuardedCall;
using mor::capture::SimulatedCard;
using mor::capture::TheCard;

// Not an entry point of the card maker's libraries: the loader passes the registry store its
// process uses, since each simulated library carries its own copy of the registry code.
FPV_EXPORT void MorCard_UseRegistryFile(const char* storeFile) {
    // The lambda returns 0 only to give GuardedCall the int16_t result its other callers give;
    // this entry point returns nothing. A null name becomes the empty string before it reaches
    // UseRegistryFile.
    GuardedCall([&]() -> int16_t {
        SimulatedCard::UseRegistryFile(storeFile != nullptr ? storeFile : "");
        return 0;
    });
}

FPV_EXPORT int16_t FPV_Locate(void) {
    return GuardedCall([] { return TheCard().Locate(); });
}

FPV_EXPORT int16_t FPV_Init(void) {
    return GuardedCall([] { return TheCard().Init(); });
}

FPV_EXPORT int16_t FPV_Cleanup(void) {
    return GuardedCall([] { return TheCard().Cleanup(); });
}

FPV_EXPORT int16_t FPV_GetMiscParm(int16_t parameter, int32_t* value) {
    // The lambda holds the parameters by reference, so it must not outlive this call. The pointer
    // is passed on as it came, null included.
    return GuardedCall([&] { return TheCard().GetMiscParm(parameter, value); });
}

FPV_EXPORT int16_t FPV_GetVersionInfo(FPV_VersionInfo* info) {
    return GuardedCall([&] { return TheCard().GetVersionInfo(info); });
}

FPV_EXPORT int16_t FPV_SetVideoConfig(int16_t input, int16_t standard, int16_t param3,
                                      int16_t param4) {
    // All four values go on unchanged and in the same order; no range is checked at this level.
    return GuardedCall([&] { return TheCard().SetVideoConfig(input, standard, param3, param4); });
}

FPV_EXPORT int16_t FPV_SetVideoAdjustments(int16_t adjustment, int16_t value) {
    return GuardedCall([&] { return TheCard().SetVideoAdjustments(adjustment, value); });
}

FPV_EXPORT int16_t FPV_GetVideoAdjustments(int16_t adjustment) {
    // The setting comes back as the return value itself, not through a pointer as in
    // FPV_GetMiscParm.
    return GuardedCall([&] { return TheCard().GetVideoAdjustments(adjustment); });
}

FPV_EXPORT int16_t FPV_SetVideoWindow(int16_t left, int16_t top, int16_t width, int16_t height,
                                      int16_t show) {
    return GuardedCall([&] { return TheCard().SetVideoWindow(left, top, width, height, show); });
}

FPV_EXPORT int16_t FPV_AutoWindow(void* window, int16_t x, int16_t y, int16_t width, int16_t height,
                                  int32_t flags) {
    // The window handle stays an untyped pointer here, and flags is the one 32-bit number among
    // 16-bit ones.
    return GuardedCall([&] { return TheCard().AutoWindow(window, x, y, width, height, flags); });
}

FPV_EXPORT int16_t FPV_VideoLive(int16_t on, int16_t source) {
    return GuardedCall([&] { return TheCard().VideoLive(on, source); });
}

FPV_EXPORT int16_t FPV_GetLiveStatus(void) {
    return GuardedCall([] { return TheCard().GetLiveStatus(); });
}

FPV_EXPORT int16_t FPV_SaveFile(const char* path, int16_t x, int16_t y, int16_t width,
                                int16_t height, int16_t bitsPerPixel, int16_t reserved1,
                                int16_t reserved2, int16_t reserved3) {
    // The three reserved parameters are accepted to keep the exported signature, but they are not
    // passed on: whatever a caller puts there has no effect.
    return GuardedCall([&] { return TheCard().SaveFile(path, x, y, width, height, bitsPerPixel); });
}

FPV_EXPORT int16_t FPV_GetVideoRect(int16_t selector, int32_t* x, int32_t* y, int32_t* width,
                                    int32_t* height) {
    // The four results are 32 bits wide while FPV_SetVideoWindow takes 16-bit values, so a caller
    // that hands a rectangle back has to narrow it.
    return GuardedCall([&] { return TheCard().GetVideoRect(selector, x, y, width, height); });
}
