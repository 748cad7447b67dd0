// "fp3d32.dll": the FlashPoint 3D card.

#include "platform/capture/SimulatedCard.h"

namespace mor::capture {

SimulatedCard& TheCard() {
    static SimulatedCard card(CardKind::FlashPoint3D);
    return card;
}

} // namespace mor::capture
