// Anti-aliasing of a fill mask's edges. A bucket or wand mask holds 0 and
// 255 with stair-stepped edges; FilterAA finds every horizontal and vertical
// step and gives the empty pixels along it values that rise or fall linearly
// along the step, so the edge reads as a slanted line. Filled pixels never
// lose value: the ramps are merged into the mask by bitwise Or (the callers'
// masks hold 0 and 255 only; a soft value is Or-ed with its ramp as it is).
//
// Runs start only inside the rectangle (the callers pass the mask's
// allocated rectangle, tile-aligned, so an edge on a tile border next to an
// empty tile gets no ramp on the empty side); a run and its ramp may reach
// beyond it up to the mask's edge.
#pragma once

#include "engine/base/rect.h"
#include "engine/image/image_fwd.h"

namespace neet {

template <class Image>
class CFilterAA {
public:
    // The horizontal and vertical passes: ramps along the rows (columns) of
    // the rectangle, written into the work image.
    static void FilterAA_X(const NRECT* rect, Image* mask, Image& work);
    static void FilterAA_Y(const NRECT* rect, Image* mask, Image& work);
    // Writes the ramp of the kind (0 rising, 1 bump, 2 falling, 3 notch) over
    // pixels x .. x + n − 1 of row y (y .. y + n − 1 of column x) as the value
    // 255 at the ramp's opacity, and moves the cursor by n.
    static void FilterAAInterpolateX(Image& work, int kind, int& x, int y, int n);
    static void FilterAAInterpolateY(Image& work, int kind, int x, int& y, int n);
};

// Softens the mask's edges inside the rectangle; always true.
bool FilterAA(Tile8* mask, const NRECT* rect);

}  // namespace neet
