#pragma once
// The capture window's drags steer the document's live camera when it is a dome; the
// commands go to the application's send queue. In programming mode its double clicks go on to
// the map under it.

#include "console/frame/DragSteering.h"

#include "platform/afx/AfxTypes.h"
#include "platform/afx/Geometry.h"

#include <functional>

class CMor3App;

// The VideoScreenHost's steering: one steering object for the window's life.
std::function<DragSteering*()> LiveCameraSteering(CMor3App& app);

// The VideoScreenHost's double click: in programming mode it goes on to the map under the
// window (the camera it hides is programmed there); true when the map took it.
std::function<bool(UINT message, UINT flags, CPoint screen)> ProgrammingDoubleClick(CMor3App& app);
