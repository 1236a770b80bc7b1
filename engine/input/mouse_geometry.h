// The geometry the mouse handler's drag, release and previews share.
#pragma once

#include "engine/base/vector2.h"
#include "engine/input/command_hooks.h"

namespace neet {

class CMangaView;

// The canvas movement of a window movement: divided by the zoom, mirrored,
// then turned by the view's rotation.
CVector2<double> WindowToImageMove(const CMangaView* view, double dx, double dy);

// The closed outline of a brush rectangle from (x0, y0) to (x1, y1). The dot
// pen orders the corners and puts them on pixel centres (rounded, halves away
// from zero, plus 0.5), the far corner pulled in by the dot size unless the
// rectangle is flat. A turned view turns the outline about its centre.
TPointList BrushRectOutline(double x0, double y0, double x1, double y1, bool dotPen, int dotSize, double rotation);

}  // namespace neet
