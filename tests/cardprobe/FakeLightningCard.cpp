// "lightning.dll": an XPress Lightning when MOR_FAKE_LIGHTNING is set.

#include "FakeCard.h"

FAKE_CARD_EXPORT int16_t XP_Locate() {
    return fakecard::Present("MOR_FAKE_LIGHTNING") ? 0 : -1;
}
