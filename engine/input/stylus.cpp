// The brush road of the pointer: pen samples and mouse brush samples into the
// stroke driver, and the stroke's close.
#include "engine/input/event.h"

namespace neet {

uint32_t CMangaEvent::OnMouseBrushDraw(win::HWND, TButtonType, double, double, double) { return 0; }

uint32_t CMangaEvent::OnBrushClose(win::HWND, const CStrokePoint&) { return 0; }

}  // namespace neet
