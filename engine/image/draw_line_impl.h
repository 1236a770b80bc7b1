// Bodies of the line templates of draw_line.h, for instantiating them on
// further image types.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/base/numeric.h"
#include "engine/image/draw_line.h"
#include "engine/image/point_access.h"

namespace neet {

namespace line_detail {

// After ClipLine the major coordinates lie on the image, and the minor ones
// differ by no more than the major ones do. When both minor ends lie well
// beyond the same edge no pixel can be hit (rounding reaches at most 1.5
// pixels back in); such ends may be huge, so the caller stops before
// converting them to integers.
inline bool MinorOutside(double m0, double m1, int extent) {
    return (m0 < -2.0 && m1 < -2.0) || (m0 > extent + 2.0 && m1 > extent + 2.0);
}

// Clipping far-away ends loses precision, so a minor coordinate may still be
// large when converted; saturating it at 2^40 keeps every 16.16 product below
// 2^57.
inline constexpr double kMinorLimit = 0x1p40;

// A segment clipped to an image and turned so that u runs along its major
// axis and v along the minor one.
struct MajorSegment {
    double u0, v0, u1, v1;
    bool xMajor;
    bool swapped;  // the ends were exchanged to order them along u
    bool visible;  // false when both minor ends lie well beyond one edge
};

// False when nothing of the segment lies in the w × h image.
inline bool ClipToImage(int w, int h, double x0, double y0, double x1, double y1, MajorSegment* s) {
    const NRECT rect(0, 0, w, h);
    if (!ClipLine(x0, y0, x1, y1, &rect, &s->swapped, &s->xMajor)) return false;
    if (s->xMajor) {
        *s = {x0, y0, x1, y1, true, s->swapped, true};
    } else {
        *s = {y0, x0, y1, x1, false, s->swapped, true};
    }
    s->visible = !MinorOutside(s->v0, s->v1, s->xMajor ? h : w);
    return true;
}

template <class T>
inline void PutDA(T* image, bool xMajor, int64_t u, int64_t v, typename T::PixelType colour, unsigned char opacity) {
    if (xMajor) {
        PointSetDA(image, u, v, colour, opacity);
    } else {
        PointSetDA(image, v, u, colour, opacity);
    }
}

}  // namespace line_detail

template <class T>
bool DrawLine(T* image, double x0, double y0, double x1, double y1, typename T::PixelType colour,
              unsigned char opacity) {
    line_detail::MajorSegment s;
    if (image == nullptr) return false;
    if (!line_detail::ClipToImage(ImageWidth(image), ImageHeight(image), x0, y0, x1, y1, &s)) return false;
    if (!s.visible) return true;
    const double slope = (s.u1 == s.u0) ? 0.0 : (s.v1 - s.v0) / (s.u1 - s.u0);
    // The count comes from the truncated ends, the first pixel from the
    // rounded start.
    const int n = static_cast<int>(s.u1) - static_cast<int>(s.u0) + 1;
    int64_t u = static_cast<int64_t>(s.u0 + 0.5);
    double v = s.v0;
    for (int i = 0; i < n; ++i, ++u, v += slope) {
        line_detail::PutDA(image, s.xMajor, u, TruncSat64(v + 0.5, line_detail::kMinorLimit), colour, opacity);
    }
    return true;
}

template <class T>
bool DrawLineAA(T* image, double x0, double y0, unsigned char opacity0, double x1, double y1, unsigned char opacity1,
                typename T::PixelType colour) {
    line_detail::MajorSegment s;
    if (image == nullptr) return false;
    if (!line_detail::ClipToImage(ImageWidth(image), ImageHeight(image), x0, y0, x1, y1, &s)) return false;
    if (!s.visible) return true;

    // The ramp belongs to the ends the caller named, whichever order clipping
    // put them in; clipping does not change it.
    const int a0 = s.swapped ? opacity1 : opacity0;
    const int a1 = s.swapped ? opacity0 : opacity1;
    // The ends are cut to whole pixels; their fractions take no further part.
    const int64_t U0 = static_cast<int64_t>(s.u0);
    const int64_t U1 = static_cast<int64_t>(s.u1);
    const int64_t V0 = TruncSat64(s.v0, line_detail::kMinorLimit);
    const int64_t V1 = TruncSat64(s.v1, line_detail::kMinorLimit);

    // 16.16 fixed point in 64 bits: the minor coordinate shifted by 16 passes
    // 2^31 on large images.
    int64_t dv = 0;
    int64_t da = 0;
    if (U1 != U0) {
        dv = ((V1 - V0) * 65536) / (U1 - U0);
        da = (static_cast<int64_t>(a1 - a0) * 65536) / (U1 - U0);
    }
    int64_t v = V0 * 65536;
    int64_t a = static_cast<int64_t>(a0) * 65536;
    int64_t u = U0;
    const int64_t steps = (U1 > U0 ? U1 - U0 : U0 - U1) + 1;
    for (int64_t i = 0; i < steps; ++i, a += da, v += dv, ++u) {
        // Both pixels are written at every step, also at weight 0.
        const int o = static_cast<int>(a >> 16);
        const int f = static_cast<int>((v >> 8) & 255);
        line_detail::PutDA(image, s.xMajor, u, v >> 16, colour, static_cast<unsigned char>(((255 - f) * o) / 255));
        line_detail::PutDA(image, s.xMajor, u, (v >> 16) + 1, colour, static_cast<unsigned char>((f * o) / 255));
    }
    return true;
}

}  // namespace neet
