#pragma once
// The pictures the map view draws, registered in the framework's resource table under the
// numbers the view draws them by: the site icons 399 + icon code, the lit images of the
// auxiliary sites 629 + icon code, the auxiliary site's active mark 544, and the standby (545)
// and shunted (546) marks of an alarm. Each is 24 by 24 pixels, the size of a site's
// rectangle on the map, drawn once on first use. Later pictures of the console join this
// table.

#include "platform/afx/AfxTypes.h"

#include <cstdint>

namespace MapIcon {
inline constexpr UINT kSiteIconBase = 399;   // + icon code
inline constexpr UINT kLitAuxIconBase = 629; // + icon code of an auxiliary site
inline constexpr UINT kAuxActiveMark = 544;
inline constexpr UINT kStandbyMark = 545;
inline constexpr UINT kShuntedMark = 546;
inline constexpr int kSize = 24;
// The cursor of an icon dragged in programming mode: + icon code, a cursor picture.
inline constexpr UINT kDragCursorBase = 699;
inline constexpr int kDragCursorSize = 2 * kSize;
// Icon codes 0 to this have a picture; the site-type tool bar offers no higher one.
inline constexpr uint16_t kLastIconCode = 127;
} // namespace MapIcon

// Once per process; later calls do nothing.
void RegisterMapViewResources();

// The cursors 699 + icon code: the icon itself, carried from the site-type tool bar or dragged on
// the map. The tool bar's placement cursors have the same numbers: registered after them, these
// take their place.
void RegisterDragCursors();
