// "fpi32.dll": a FlashPoint Intrigue when MOR_FAKE_INTRIGUE holds its model (parameter 31).

#include "FakeCard.h"

#include "platform/capture/FlashPoint.h"

namespace {
constexpr const char* kVariable = "MOR_FAKE_INTRIGUE";
}

FPV_EXPORT int16_t FPV_Locate(void) {
    return fakecard::Present(kVariable) ? 0 : -1;
}

FPV_EXPORT int16_t FPV_Init(void) {
    return 0;
}

// A parameter other than 31 fails and leaves the value unwritten, so a caller has to look at the
// result first. An absent card reads as model 0.
FPV_EXPORT int16_t FPV_GetMiscParm(int16_t parameter, int32_t* value) {
    if (parameter != 31) {
        return -1;
    }
    *value = static_cast<int32_t>(fakecard::Value(kVariable));
    return 0;
}

FPV_EXPORT int16_t FPV_Cleanup(void) {
    return 0;
}
