// "xpressm.dll": an XPress card when MOR_FAKE_XPRESS holds its version flags.

#include "FakeCard.h"

namespace {
constexpr const char* kVariable = "MOR_FAKE_XPRESS";
}

// Only board 0 can be found; other numbers answer -1 even with the variable set, so a scan over
// the boards finds one card at most.
FAKE_CARD_EXPORT int16_t XPM_Locate(int16_t board) {
    return board == 0 && fakecard::Present(kVariable) ? 0 : -1;
}

FAKE_CARD_EXPORT int16_t XPM_Init(int16_t board) {
    return 0;
}

FAKE_CARD_EXPORT int16_t XPM_GetVersionInfo(int16_t board, unsigned char* record) {
    fakecard::WriteVersionFlags(record, fakecard::Value(kVariable));
    return 0;
}

FAKE_CARD_EXPORT int16_t XPM_Cleanup(int16_t board) {
    return 0;
}
