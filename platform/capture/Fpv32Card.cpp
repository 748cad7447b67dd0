// "fpv32.dll": the FlashPoint VGA / 128 card, the only one with a mask delay.

#include "platform/capture/CardExports.h"
#include "platform/capture/FlashPoint.h"
#include "platform/capture/SimulatedCard.h"

namespace mor::capture {

SimulatedCard& TheCard() {
    static SimulatedCard card(CardKind::FlashPointVga);
    return card;
}

} // namespace mor::capture

FPV_EXPORT int16_t FPV_SetMaskDelay(int16_t delay) {
    return mor::capture::GuardedCall([&] { return mor::capture::TheCard().SetMaskDelay(delay); });
}
