// A card library that lacks FPV_Init: a probe must take it for no card.

#include "platform/capture/FlashPoint.h"

FPV_EXPORT int16_t FPV_Locate(void) {
    return 0;
}

FPV_EXPORT int16_t FPV_Cleanup(void) {
    return 0;
}

FPV_EXPORT int16_t FPV_GetMiscParm(int16_t parameter, int32_t* value) {
    *value = 0;
    return 0;
}

FPV_EXPORT int16_t FPV_GetVersionInfo(FPV_VersionInfo* info) {
    return 0;
}
