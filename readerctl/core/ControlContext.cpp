#include "readerctl/core/ControlContext.h"

namespace mor::readerctl {

clsAudio* ControlContext::AudioOutput() const {
    return CurrentAudio().audio.get();
}

bool StoredFlag(const ControlContext& control, std::string_view name, bool otherwise) {
    const com::Variant value = control.StoredProperty(name);
    if (value.IsEmpty()) {
        return otherwise;
    }
    const auto flag = value.ToBoolean();
    return flag.ok() ? flag.value() : otherwise;
}

} // namespace mor::readerctl
