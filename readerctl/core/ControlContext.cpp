#include "readerctl/core/ControlContext.h"

namespace mor::readerctl {

clsAudio* ControlContext::AudioOutput() const {
    return CurrentAudio().audio.get();
}

} // namespace mor::readerctl
