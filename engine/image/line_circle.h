// A one-pixel circle outline without doubled pixels, for cursor rings.
#pragma once

#include <cmath>
#include <numbers>

namespace neet {

// The outline of radius r about pixel (cx, cy), plotted with PixelSetDA.
// Samples run once around, about three per pixel of the radius; a sample is
// plotted when it enters a new row while the outline runs steeply, a new
// column while it runs flat, or when the slope changes between the two; a
// sample on the pixel plotted last, or closing the circle on the start
// pixel, is skipped.
template <class IMAGE, class COLOR, class OPACITY>
bool DrawLineCircle(IMAGE* image, int cx, int cy, double r, COLOR color, OPACITY opacity) {
    if (image == nullptr || !(r >= 0.0)) return true;
    const int n = static_cast<int>(3.0 * std::numbers::pi * r);
    if (n < 0) return true;
    // A radius below a third of a pixel has one sample: its centre pixel.
    const double step = n > 0 ? (1.0 / n) * 2.0 * std::numbers::pi : 0.0;
    const int samples = n > 0 ? n + 1 : 1;
    double prevX = 0.0, prevY = 0.0;
    bool prevSteep = true;
    int startX = 0, startY = 0, lastX = 0, lastY = 0;
    for (int i = 0; i < samples; ++i) {
        const double a = i * step;
        const double X = cx + 0.5 + r * std::cos(a), Y = cy + 0.5 + r * std::sin(a);
        const int ix = static_cast<int>(X), iy = static_cast<int>(Y);
        const bool steep = std::fabs(Y - prevY) > std::fabs(X - prevX);
        if (i == 0) {
            image->PixelSetDA(ix, iy, color, opacity);
            startX = lastX = ix;
            startY = lastY = iy;
            prevX = X;
            prevY = Y;
            continue;
        }
        if (ix == startX && iy == startY) continue;
        const bool newRow = iy != static_cast<int>(prevY), newColumn = ix != static_cast<int>(prevX);
        // Where the slope turns, the sample may still be on the pixel just
        // plotted; plotting it again would double a translucent ring there.
        const bool again = ix == lastX && iy == lastY;
        if (!again && (steep != prevSteep || (steep && newRow) || (!steep && newColumn))) {
            image->PixelSetDA(ix, iy, color, opacity);
            lastX = ix;
            lastY = iy;
        }
        prevX = X;
        prevY = Y;
        prevSteep = steep;
    }
    return true;
}

}  // namespace neet
