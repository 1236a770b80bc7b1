// Transform geometry: the textured quads that carry a source rectangle onto
// its moved, turned and zoomed place in a destination. The templates take the
// destination and source image types only so that each pair names its own
// instance; the corners are computed once, by the shared geometry below, and
// drawn by the texture mapper of texmap.h.
#pragma once

#include "engine/image/texmap.h"

namespace neet {

// A rectangle moved, turned and zoomed, optionally mirrored left to right.
// The caller sets the fields directly before Export.
struct CRotZoomGeometry {
    double ofsX = 0;  // where the rectangle's centre lands in the destination
    double ofsY = 0;
    double rot = 0;  // radians; positive turns clockwise on screen (y down)
    double zoomX = 1;
    double zoomY = 1;
    bool flip = false;  // mirror left to right: the left corners take the right source column

    // Adds the four destination corners of the source rectangle (x0, y0, w, h)
    // to out, top-left, top-right, bottom-right, bottom-left of the source:
    // scaled about the source centre, turned, and centred on (ofsX, ofsY).
    // Corners beyond the four that out holds are dropped.
    void Export(double x0, double y0, double w, double h, CTexmapVertex& out) const;
};

// One instance per destination and source pair: CImage32 from tiles of 64, 32,
// 8 and 1 bits (previews), and 32-bit tiles from 32-bit tiles (layers,
// materials).
template <class D, class S>
struct CRotZoomTransform : CRotZoomGeometry {};

}  // namespace neet
