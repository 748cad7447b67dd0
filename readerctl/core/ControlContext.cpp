/*
 * Reads stored flags with a fallback and handles the size code of the single view. Putting a mode
 * writes the code to the display state, and the readers take it back from there.
 */
#include "readerctl/core/ControlContext.h"

#include "platform/vb/VbPictureBox.h"
#include "readerctl/core/DisplayService.h"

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

uint8_t FullScreenMode() {
    return CurrentDisplay().fullScreenSizeCode;
}

namespace {

// A value of 3 stays 3 for a PAL source and becomes 13 for another.
uint8_t SizeCode(const ControlContext& control, uint8_t value) {
    return control.Source().isPal ? value : uint8_t(value + 10);
}

} // namespace

bool ShowsSingleViewAt(ControlContext& control, uint8_t value) {
    return control.Display().Layout().SingleView == 1 &&
           FullScreenMode() == SizeCode(control, value);
}

void PutFullScreenMode(ControlContext& control, uint8_t value) {
    control.Display().SetFullScreenSizeCode(SizeCode(control, value));
    control.Picture1().Cls();
    control.Display().ShowLayout(0);
    // Keeps the value as put, without the added 10, so the saved one does not depend on the open
    // source.
    control.SetStoredProperty("Full_Screen_Mode", com::Variant::Byte(value));
}

} // namespace mor::readerctl
