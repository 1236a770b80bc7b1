#include "engine/image/draw_line.h"

#include <cmath>
#include <utility>

#include "engine/image/draw_line_impl.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/image_view.h"

namespace neet {

namespace {

// Clips the segment along u, the major axis; v follows the slope.
void ClipMajor(double& u0, double& v0, double& u1, double& v1, double lo, double hi, bool* swapped) {
    if (u0 > u1) {
        std::swap(u0, u1);
        std::swap(v0, v1);
        *swapped = true;
    }
    const double slope = (u1 == u0) ? 0.0 : (v1 - v0) / (u1 - u0);
    if (u0 < lo) {
        v0 += (lo - u0) * slope;
        u0 = lo;
    }
    if (u1 > hi) {
        v1 -= (u1 - hi) * slope;
        u1 = hi;
    }
}

}  // namespace

bool ClipLine(double& x0, double& y0, double& x1, double& y1, const NRECT* rect, bool* swapped,
              bool* xMajor) {
    *swapped = false;
    *xMajor = true;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        return false;
    }
    const double left = rect->x;
    const double top = rect->y;
    const double right = static_cast<double>(rect->x) + rect->w;
    const double bottom = static_cast<double>(rect->y) + rect->h;
    if ((x0 < left && x1 < left) || (y0 < top && y1 < top) || (x0 > right && x1 > right) ||
        (y0 > bottom && y1 > bottom)) {
        return false;
    }
    if (std::fabs(x0 - x1) > std::fabs(y0 - y1)) {
        ClipMajor(x0, y0, x1, y1, left, right, swapped);
    } else {
        *xMajor = false;
        ClipMajor(y0, x0, y1, x1, top, bottom, swapped);
    }
    return true;
}

// The images lines are drawn into: windows and thumbnails (32-bit linear and
// display images) and layers (tiled images of every painted depth).
#define KV_LINE_INSTANCES(T)                                                                      \
    template bool DrawLine<T>(T*, double, double, double, double, T::PixelType, unsigned char);   \
    template bool DrawLineAA<T>(T*, double, double, unsigned char, double, double, unsigned char, \
                                T::PixelType);
KV_LINE_INSTANCES(CImage8)
KV_LINE_INSTANCES(CImage32)
KV_LINE_INSTANCES(CImageViewWin32)
KV_LINE_INSTANCES(Tile1)
KV_LINE_INSTANCES(Tile8)
KV_LINE_INSTANCES(Tile32)
#undef KV_LINE_INSTANCES

}  // namespace neet
