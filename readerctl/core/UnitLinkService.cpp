#include "readerctl/core/UnitLinkService.h"

namespace mor::readerctl {

void UnitLinkService::ResetOptions() {
    LinkOptions& options = Options();
    options.liveMode = false;
    options.connectionRole = 0;
    options.alarmImageCounts = {5, 10, 5};
    options.autoDisconnect = true;
    options.slowLink = true;
    options.engineBaseInterval = 5;
    options.engineExtraInterval = 0;
    options.useExtraInterval = true;
    options.siteCameraMask16 = 0xFFFF;
    options.siteCameraMask32 = 0xFFFF;
    options.discoveryPending = true;
}

void UnitLinkService::SetEngineBaseInterval(int16_t intervalMs) {
    Options().engineBaseInterval = intervalMs;
}

} // namespace mor::readerctl
