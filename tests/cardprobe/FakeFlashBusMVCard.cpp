// "fbus32.dll": a FlashBus MV card (board 0) when MOR_FAKE_FBUS32 holds its version flags.

#include "FakeCard.h"

namespace {
constexpr const char* kVariable = "MOR_FAKE_FBUS32";
}

FAKE_CARD_EXPORT int16_t FB_MultiBoard(int16_t request, int16_t board) {
    return request == 3 && board == 0 && fakecard::Present(kVariable) ? 0 : -1;
}

FAKE_CARD_EXPORT int16_t FB_Init() {
    return 0;
}

FAKE_CARD_EXPORT int16_t FB_GetVersionInfo(unsigned char* record) {
    fakecard::WriteVersionFlags(record, fakecard::Value(kVariable));
    return 0;
}

FAKE_CARD_EXPORT int16_t FB_Cleanup() {
    return 0;
}
