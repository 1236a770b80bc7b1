// The snap guides edited with the mouse on the canvas: the points a press
// places while a guide is being set, the curve guide's panel buttons, its
// vertex, whole-curve, rotation and stretch drags, the release and the double
// click that finish them, and the script brush's base mark. The guides are
// shared by every window; only the user-interface thread edits them.
#pragma once

#include <cstdint>

#include "engine/base/system.h"

namespace neet {

class CMangaEvent;

// Whether the press handling of the guides would take a press at the
// current point, or place the base mark there: a test without side effects,
// so the stroke driver can refuse to begin such a press.
bool SnapGuideTakesPress(const CMangaEvent* e);
// One move of the guides at the current point (without a button, also the
// hover point the curve editor reads): the guide being set follows the
// pointer, a running curve drag goes on. (dx, dy) is the window movement from (px, py). True
// when the move ends here.
bool SnapGuideDrag(CMangaEvent* e, win::HWND wnd, double px, double py, double dx, double dy);
// Ends the curve drags and an ellipse dragged out while setting a curve;
// *vertexDrag tells whether a vertex drag was running. The update word.
uint32_t SnapGuideRelease(CMangaEvent* e, win::HWND wnd, bool* vertexDrag);
// A double click finishing the curve being set. The update word.
uint32_t SnapGuideDouble(CMangaEvent* e, win::HWND wnd);

}  // namespace neet
