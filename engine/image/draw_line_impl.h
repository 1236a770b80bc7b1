// Bodies of the line templates of draw_line.h, for instantiating them on
// further image types.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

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

// Truncation toward zero that cannot overflow: clipping far-away ends loses
// precision, so a minor coordinate may still be large; 2^40 keeps every
// 16.16 product below 2^57.
inline int64_t TruncSat(double v) {
    constexpr double kLimit = 1099511627776.0;
    if (v > kLimit) v = kLimit;
    if (v < -kLimit) v = -kLimit;
    return static_cast<int64_t>(v);
}

}  // namespace line_detail

template <class T>
bool DrawLine(T* image, double x0, double y0, double x1, double y1, typename T::PixelType colour,
              unsigned char opacity) {
    const int w = ImageWidth(image);
    const int h = ImageHeight(image);
    const NRECT rect(0, 0, w, h);
    bool swapped = false;
    bool xMajor = true;
    if (!ClipLine(x0, y0, x1, y1, &rect, &swapped, &xMajor)) return false;

    // Walk along "u" (the major axis) and carry "v" (the minor one).
    double u0 = x0, v0 = y0, u1 = x1, v1 = y1;
    if (!xMajor) {
        std::swap(u0, v0);
        std::swap(u1, v1);
    }
    if (line_detail::MinorOutside(v0, v1, xMajor ? h : w)) return true;
    const double slope = (u1 == u0) ? 0.0 : (v1 - v0) / (u1 - u0);
    const int n = static_cast<int>(u1) - static_cast<int>(u0) + 1;
    if (n <= 0) return true;
    int64_t u = static_cast<int64_t>(u0 + 0.5);
    double v = v0;
    for (int i = 0; i < n; ++i, ++u, v += slope) {
        const int64_t iv = line_detail::TruncSat(v + 0.5);
        if (xMajor) {
            PointSetDA(image, u, iv, colour, opacity);
        } else {
            PointSetDA(image, iv, u, colour, opacity);
        }
    }
    return true;
}

template <class T>
bool DrawLineAA(T* image, double x0, double y0, unsigned char opacity0, double x1, double y1,
                unsigned char opacity1, typename T::PixelType colour) {
    const int w = ImageWidth(image);
    const int h = ImageHeight(image);
    const NRECT rect(0, 0, w, h);
    bool swapped = false;
    bool xMajor = true;
    if (!ClipLine(x0, y0, x1, y1, &rect, &swapped, &xMajor)) return false;

    // The ramp belongs to the ends the caller named, whichever order clipping
    // put them in.
    const int a0 = swapped ? opacity1 : opacity0;
    const int a1 = swapped ? opacity0 : opacity1;

    double u0 = x0, v0 = y0, u1 = x1, v1 = y1;
    if (!xMajor) {
        std::swap(u0, v0);
        std::swap(u1, v1);
    }
    if (line_detail::MinorOutside(v0, v1, xMajor ? h : w)) return true;
    const int64_t U0 = static_cast<int64_t>(u0);
    const int64_t U1 = static_cast<int64_t>(u1);
    const int64_t V0 = line_detail::TruncSat(v0);
    const int64_t V1 = line_detail::TruncSat(v1);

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
        const int o = static_cast<int>(a >> 16);
        const int f = static_cast<int>((v >> 8) & 255);
        const int64_t minor = v >> 16;
        const auto near = static_cast<unsigned char>(((255 - f) * o) / 255);
        const auto far = static_cast<unsigned char>((f * o) / 255);
        if (xMajor) {
            PointSetDA(image, u, minor, colour, near);
            PointSetDA(image, u, minor + 1, colour, far);
        } else {
            PointSetDA(image, minor, u, colour, near);
            PointSetDA(image, minor + 1, u, colour, far);
        }
    }
    return true;
}

}  // namespace neet
