#pragma once
// A browsing window's place kept by the container: asked for when the window loads
// (GenericStringDataCommand 0 with the window's name; the container writes left and top in
// twips into the values) and handed over when it unloads (1, with its left, top and state).

namespace mor::vb {
class VbForm;
}

namespace mor::readerctl {

class ControlContext;

// The window goes where the container kept it; to the screen's corner when it keeps nothing.
void LoadFormPlace(ControlContext& control, vb::VbForm& form);
// Left and top in twips, and the state: 0 normal, 1 minimised, 2 maximised.
void SaveFormPlace(ControlContext& control, vb::VbForm& form);

} // namespace mor::readerctl
