// The handles of a floating free transform: the hit test of a client point
// (a handle, inside the transformed area, outside it) and the drag step that
// moves, turns or reshapes the transform by one pointer movement. They run
// on the thread that drives the dispatcher, under the document lock; the
// view is redrawn after every change.
#pragma once

#include <cstdint>

#include "platform/win/handles.h"

namespace neet {

class CMangaEvent;
class CMangaEventMouse;
struct CTransformInfo;

// Hit test of the client point (x, y) against the floating transform of the
// dispatcher's view: 0 on a handle (the anchor index names it; of several
// within the hit radius the highest index wins), 1 inside, 2 outside, −1 for
// nothing (no transform floating). Clears the info's three operation flags
// and stores the result in it. With storeHandles the transform's handle
// list becomes the eight rotate-zoom handles (what a drag measures from).
// Ctrl held makes a rotate-zoom transform's corners and edges answer as the
// free kind's.
int32_t OnTransform(CMangaEvent* e, int x, int y, CTransformInfo* info, bool storeHandles);

// One drag step of the dispatcher's transform operation, (x, y) the pointer
// now and (prevX, prevY) before, client coordinates, dx and dy their
// difference: moves, rotates, or drags the anchor handle.
void TransformOp(CMangaEventMouse* mouse, win::HWND wnd, double x, double y, double prevX, double prevY, double dx,
                 double dy);

}  // namespace neet
