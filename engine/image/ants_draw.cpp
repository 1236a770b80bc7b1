// The marching ants: a selection outline drawn edge by edge from its stored
// edge list, never reading the mask, zoomed, turned and mirrored with the
// view. The dashes follow each run's screen axis, so they alternate along
// the line on screen however the view is turned.
#include <cmath>
#include <numbers>

#include "engine/image/image.h"
#include "engine/image/selection_outline.h"

namespace neet {

void CAnts::PutRegionFast(CImage32* image, unsigned long phase, TBpp32 c1, TBpp32 c2, int ox, int oy) {
    if (image == nullptr) return;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    if (angle < 0.0) angle += kTwoPi;
    if (angle >= kTwoPi) angle -= kTwoPi;
    const double a = angle, z = zoom;
    const int n = static_cast<int>(std::ceil(z));
    const int64_t zf = static_cast<int64_t>(65536.0 * z);
    const int deg = static_cast<int>(a / std::numbers::pi * 180.0) % 360;
    const bool swap = (deg >= 45 && deg <= 135) || (deg >= 225 && deg <= 315);
    const double ca = std::cos(a), sa = std::sin(a);
    const int64_t ph = static_cast<int64_t>(phase);
    const auto plot = [&](int x, int y, bool vertical) {
        const bool alongY = vertical != swap;
        const int64_t k = alongY ? y : x;
        image->PixelSet(x, y, ((k + ph) & 4) != 0 ? c2 : c1, 255);
    };
    for (const TAntsData& e : edges_) {
        int sx = 0, sy = 0;
        if (a != 0.0) {
            sx = static_cast<int>(e.x * z * ca - e.y * z * sa);
            sy = static_cast<int>(e.x * z * sa + e.y * z * ca);
        } else if (z <= 1.0) {
            sx = static_cast<int>((e.x * zf) >> 16);
            sy = static_cast<int>((e.y * zf) >> 16);
        } else {
            sx = static_cast<int>(e.x * z);
            sy = static_cast<int>(e.y * z);
        }
        const int px = ox + offsetX + (mirrored ? -sx : sx), py = oy + sy + offsetY;
        // Only the start is clipped; a run may reach a little past the edge.
        if (px < clipX || px >= clipX + clipW || py < clipY || py >= clipY + clipH) continue;
        const bool vertical = e.vertical != 0;
        // Edges on the mask's right and bottom borders are drawn one pixel in.
        const int d = (vertical ? e.x == width_ : e.y == height_) ? -1 : 0;
        if (z < 1.0) {
            if (vertical)
                plot(px + d, py, true);
            else
                plot(px, py + d, false);
            continue;
        }
        for (int j = 0; j < n; ++j) {
            int dx = 0, dy = 0;
            if (vertical) {
                if (a == 0.0) {
                    dx = d;
                    dy = j;
                } else {
                    dx = static_cast<int>(d * ca - j * sa);
                    if (mirrored) dx = -dx;
                    dy = static_cast<int>(d * sa + j * ca);
                }
            } else {
                if (a == 0.0) {
                    dx = mirrored ? -j : j;
                    dy = d;
                } else {
                    dx = static_cast<int>(j * ca - d * sa);
                    if (mirrored) dx = -dx;
                    dy = static_cast<int>(j * sa + d * ca);
                }
            }
            plot(px + dx, py + dy, vertical);
        }
    }
}

}  // namespace neet
