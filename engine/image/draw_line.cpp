/*
 * Clips segments to a rectangle and builds two kinds of line on the hard line. Thick lines are
 * one-pixel lines drawn side by side. Dotted lines are squares stamped along the segment. ClipLine
 * comes first in both; it orders the ends along the major axis, so DrawLineDot's walk only moves
 * forward. The line templates, whose bodies come from draw_line_impl.h, are instantiated here for
 * the image types listed at the end.
 */
#include "engine/image/draw_line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "engine/image/draw_line_impl.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/image_view.h"

namespace neet {

namespace {

// Clips the segment along u, the major axis; v follows the slope.
void ClipMajor(double& u0, double& v0, double& u1, double& v1, double lo, double hi, bool* swapped) {
    // Orders the ends so u0 <= u1 and reports the exchange through *swapped, so a caller can keep
    // per-end values such as an opacity ramp with the right end.
    if (u0 > u1) {
        std::swap(u0, u1);
        std::swap(v0, v1);
        *swapped = true;
    }
    // u is the axis of the larger extent, so equal u means a single point; slope 0 avoids dividing
    // by zero.
    const double slope = (u1 == u0) ? 0.0 : (v1 - v0) / (u1 - u0);
    // Moving an end onto the edge moves v by the slope: (-10, 0) to (10, 20) cut at lo = 0 has
    // slope 1 and starts at (0, 10).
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

bool ClipLine(double& x0, double& y0, double& x1, double& y1, const NRECT* rect, bool* swapped, bool* xMajor) {
    *swapped = false;
    *xMajor = true;
    // Checked first because every comparison with NaN is false, so the rejection test below would
    // let it through.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        return false;
    }
    const double left = rect->x;
    const double top = rect->y;
    // Summed in double so x + w cannot overflow int; the right and bottom limits are x + w and y +
    // h themselves.
    const double right = static_cast<double>(rect->x) + rect->w;
    const double bottom = static_cast<double>(rect->y) + rect->h;
    if ((x0 < left && x1 < left) || (y0 < top && y1 < top) || (x0 > right && x1 > right) ||
        (y0 > bottom && y1 > bottom)) {
        return false;
    }
    // Strictly greater: equal extents, a single point included, take the y branch.
    if (std::fabs(x0 - x1) > std::fabs(y0 - y1)) {
        ClipMajor(x0, y0, x1, y1, left, right, swapped);
    } else {
        *xMajor = false;
        ClipMajor(y0, x0, y1, x1, top, bottom, swapped);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Thick hard lines

namespace {

// The line once per shift, shifted (sx, sy) times k for each k listed.
void ShiftedLines(CImage32* image, int x0, int y0, int x1, int y1, TBpp32 colour, unsigned char opacity, int sx,
                  int sy, std::initializer_list<int> shifts) {
    // Each copy is a whole DrawLine call, so a pixel hit by two copies is blended twice.
    for (int k : shifts) {
        const double ox = static_cast<double>(sx) * k, oy = static_cast<double>(sy) * k;
        DrawLine(image, x0 + ox, y0 + oy, x1 + ox, y1 + oy, colour, opacity);
    }
}

}  // namespace

void DrawLineX2(CImage32* image, int x0, int y0, int x1, int y1, TBpp32 colour, unsigned char opacity) {
    // From (0, 10) to (100, 10) this paints rows 10 and 9.
    ShiftedLines(image, x0, y0, x1, y1, colour, opacity, 0, 1, {0, -1});
}
void DrawLineX3(CImage32* image, int x0, int y0, int x1, int y1, TBpp32 colour, unsigned char opacity) {
    ShiftedLines(image, x0, y0, x1, y1, colour, opacity, 0, 1, {1, 0, -1});
}
void DrawLineY2(CImage32* image, int x0, int y0, int x1, int y1, TBpp32 colour, unsigned char opacity) {
    ShiftedLines(image, x0, y0, x1, y1, colour, opacity, 1, 0, {0, -1});
}
void DrawLineY3(CImage32* image, int x0, int y0, int x1, int y1, TBpp32 colour, unsigned char opacity) {
    ShiftedLines(image, x0, y0, x1, y1, colour, opacity, 1, 0, {1, 0, -1});
}

// ---------------------------------------------------------------------------
// Dotted lines

namespace {

// One dot: the size × size square at (left, top), clipped to the image.
template <class T>
void DotSquare(T* image, int64_t left, int64_t top, int size, typename T::PixelType value, unsigned char opacity,
               const Tile8* mask, int maskX, int maskY) {
    // 64-bit bounds keep left + size from overflowing; a square wholly outside gives an empty
    // range.
    const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(left + size, image->Width());
    const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(top + size, image->Height());
    for (int64_t y = y0; y < y1; ++y) {
        for (int64_t x = x0; x < x1; ++x) {
            int o = opacity;
            // Integer scaling: opacity 200 under mask value 128 gives 200 * 128 / 255 = 100.
            if (mask != nullptr) o = o * PointGet(mask, x + maskX, y + maskY).value / 255;
            if (o == 0) continue;
            PointSetDA(image, x, y, value, static_cast<unsigned char>(o));
        }
    }
}

}  // namespace

template <class T>
bool DrawLineDot(T* image, double x0, double y0, double x1, double y1, int size, typename T::PixelType value,
                 unsigned char opacity, const Tile8* mask, int maskX, int maskY) {
    if (image == nullptr) return false;
    const NRECT rect(0, 0, image->Width(), image->Height());
    bool swapped, xMajor;
    if (!ClipLine(x0, y0, x1, y1, &rect, &swapped, &xMajor)) return false;
    // Length 0.1 only avoids dividing by zero; dx and dy come out 0, one dot is stamped and the
    // range test ends the walk.
    double len = std::hypot(x1 - x0, y1 - y0);
    if (len == 0.0) len = 0.1;
    // A horizontal segment of length 10 gives dx = 0.2 and dy = 0, about 50 steps.
    const double dx = (x1 - x0) / len / 5.0, dy = (y1 - y0) / len / 5.0;
    // Only the major coordinate was clipped: a minor one far beyond an edge
    // puts every dot outside, and the walk can stop before it starts.
    const double m0 = xMajor ? y0 : x0, m1 = xMajor ? y1 : x1;
    const double extent = xMajor ? rect.h : rect.w;
    // True, not false: the segment does cross the image along its major axis, it just paints
    // nothing.
    if ((m0 < -size - 1.0 && m1 < -size - 1.0) || (m0 > extent + 1.0 && m1 > extent + 1.0)) return true;
    // The walk ends once the major coordinate leaves the open range between the ends.
    const double lo = xMajor ? std::min(x0, x1) : std::min(y0, y1);
    const double hi = xMajor ? std::max(x0, x1) : std::max(y0, y1);
    double x = x0, y = y0;
    // The first dot is stamped before any test, so the clipped start always gets one.
    for (;;) {
        DotSquare(image, TruncSat64(x, line_detail::kMinorLimit), TruncSat64(y, line_detail::kMinorLimit), size, value,
                  opacity, mask, maskX, maskY);
        x += dx;
        y += dy;
        const double m = xMajor ? x : y;
        // The range is open, so a step landing exactly on hi ends the walk without a dot there.
        if (!(lo < m && m < hi)) break;
    }
    return true;
}

template bool DrawLineDot<Tile8>(Tile8*, double, double, double, double, int, TBpp8, unsigned char, const Tile8*, int,
                                 int);
template bool DrawLineDot<Tile1>(Tile1*, double, double, double, double, int, TBpp1, unsigned char, const Tile8*, int,
                                 int);

// The images lines are drawn into: windows and thumbnails (32-bit linear and
// display images) and layers (tiled images of every painted depth).
#define KV_LINE_INSTANCES(T)                                                                    \
    template bool DrawLine<T>(T*, double, double, double, double, T::PixelType, unsigned char); \
    template bool DrawLineAA<T>(T*, double, double, unsigned char, double, double, unsigned char, T::PixelType);
// Each expansion instantiates DrawLine and DrawLineAA for one image type.
KV_LINE_INSTANCES(CImage8)
KV_LINE_INSTANCES(CImage32)
KV_LINE_INSTANCES(CImageViewWin32)
KV_LINE_INSTANCES(Tile1)
KV_LINE_INSTANCES(Tile8)
KV_LINE_INSTANCES(Tile32)
#undef KV_LINE_INSTANCES

}  // namespace neet
