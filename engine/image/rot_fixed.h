// 16.16 fixed-point helpers shared by the rotated blits and the texture
// mappers. Positions live in 64 bits: a zoomed-out view or a huge texture
// coordinate multiplies steps by thousands of pixels, which would wrap a
// 32-bit position around into the source and sample garbage there.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/base/numeric.h"

namespace neet::rot_detail {

// Far beyond any image (2^30 pixels), yet small enough that an origin plus
// 32768 steps along each of the two axes stays inside 64 bits
// (2^46 + 2 * 2^15 * 2^46 < 2^63).
inline constexpr double kFixedLimit = 70368744177664.0;  // 2^46

// v in 16.16, truncated towards zero; saturated to +-2^46 (NaN gives 0).
inline int64_t ToFixed(double v) { return TruncSat64(v * 65536.0, kFixedLimit); }

// A 64-bit position narrowed for the 32-bit samplers. Saturation keeps a
// position outside every image (none is 32768 pixels wide) outside.
inline int Sat32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int>(v);
}

inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
inline int64_t CeilDiv(int64_t a, int64_t b) {  // b > 0
    return -FloorDiv(-a, b);
}

// The steps k in [0, n) for which 0 <= s0 + k * step < hi, which is one run
// [*k0, *k1) since the position moves linearly; an empty run has k0 == k1.
inline void SpanInside(int64_t s0, int64_t step, int64_t hi, int n, int* k0, int* k1) {
    int64_t a = 0, b = n;
    if (hi <= 0) {
        b = 0;
    } else if (step == 0) {
        if (s0 < 0 || s0 >= hi) b = 0;
    } else if (step > 0) {
        a = CeilDiv(-s0, step);
        b = CeilDiv(hi - s0, step);
    } else {
        const int64_t t = -step;
        a = FloorDiv(s0 - hi, t) + 1;
        b = FloorDiv(s0, t) + 1;
    }
    if (a < 0) a = 0;
    if (a > n) a = n;
    if (b > n) b = n;
    if (b < a) b = a;
    *k0 = static_cast<int>(a);
    *k1 = static_cast<int>(b);
}

}  // namespace neet::rot_detail
