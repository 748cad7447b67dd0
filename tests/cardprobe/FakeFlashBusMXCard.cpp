// "fbusmx.dll": a FlashBus MX card when MOR_FAKE_FBUSMX holds its version flags.

#include "FakeCard.h"

namespace {
constexpr const char* kVariable = "MOR_FAKE_FBUSMX";
}

FAKE_CARD_EXPORT int16_t FB_Locate() {
    return fakecard::Present(kVariable) ? 0 : -1;
}

FAKE_CARD_EXPORT int16_t FB_Init() {
    return 0;
}

// Succeeds for every parameter with the value 0, whether or not the card is set.
FAKE_CARD_EXPORT int16_t FB_GetMiscParm(int16_t parameter, int32_t* value) {
    *value = 0;
    return 0;
}

// The record needs room for 64 bytes, since the helper clears that many.
FAKE_CARD_EXPORT int16_t FB_GetVersionInfo(unsigned char* record) {
    fakecard::WriteVersionFlags(record, fakecard::Value(kVariable));
    return 0;
}

FAKE_CARD_EXPORT int16_t FB_Cleanup() {
    return 0;
}
