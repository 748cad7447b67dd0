#pragma once
// The capture window's drags steer the document's live camera when it is a dome; the
// commands go to the application's send queue.

#include "console/frame/DragSteering.h"

#include <functional>

class CMor3App;

// The VideoScreenHost's steering: one steering object for the window's life.
std::function<DragSteering*()> LiveCameraSteering(CMor3App& app);
