/*
 * Turns the plain ambient fields into variants by dispatch id, which is how AmbientSite answers a
 * control.
 */
#include "platform/com/ControlSite.h"

namespace mor::com {

Variant AmbientProperties::Get(DISPID id) const {
    switch (id) {
    case DISPID_AMBIENT_USERMODE:
        return Variant::Boolean(userMode);
    case DISPID_AMBIENT_FONT:
        // A null font becomes Empty, the same answer as for an ambient not offered.
        return font ? Variant::Object(font) : Variant();
    case DISPID_AMBIENT_BACKCOLOR:
        return Variant::Long(backColor);
    case DISPID_AMBIENT_FORECOLOR:
        return Variant::Long(foreColor);
    case DISPID_AMBIENT_DISPLAYNAME:
        return Variant::String(displayName);
    default:
        return {};
    }
}

} // namespace mor::com
