// Inline bodies of the per-pixel blends, for the row kernels and fills that
// call them once per pixel (and for blend_pixel.cpp, which exports them). Kept
// out of blend_pixel.h so that most callers do not compile them.
//
// Division idioms, reproduced exactly because stored pixels depend on them:
//   Div255(x)  = (x + ((x + 1) >> 8) + 1) >> 8: floor(x / 255) for 0 <= x <= 65789
//   Div255Q(x) = (x + (x >> 8) + 1) >> 8: one less than floor(x / 255) at some
//                values above 65534, which overlay, hard light, exclusion and
//                soft light rely on (white on white in exclusion gives 1)
//   Div65535(x): floor(x / 65535) for 0 <= x <= 65535 * 65535
//
// Many blends here are written without early exits: where the early exit of a
// blend (zero weight, white multiply source) would leave the pixel as it is,
// the formula gives that pixel anyway, and the branch-free form lets the row
// loops vectorise.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/image/blend_pixel.h"

namespace neet::blend {

constexpr uint32_t Div255(uint32_t x) { return (x + ((x + 1) >> 8) + 1) >> 8; }
constexpr uint32_t Div255Q(uint32_t x) { return (x + (x >> 8) + 1) >> 8; }
constexpr uint32_t Div65535(uint64_t x) {
    return static_cast<uint32_t>((x + ((x + 1) >> 16) + 1) >> 16);
}
// scale(v) of an 8-bit value by an 8-bit opacity: v at op 255, else floor(v * op / 255).
constexpr uint32_t Scale(uint32_t v, uint32_t op) { return Div255(v * op); }

// floor(n / d) for 0 <= n < 2^24 and 1 <= d < 2^24 through one correctly
// rounded float division: unlike an integer division it vectorises. Exact
// because n and d are exact floats, and a quotient q = floor(n / d) in the
// binade [2^e, 2^(e+1)) lies at least 1/d below q + 1 while rounding moves
// n / d by at most half an ulp, 2^(e-24) < 1/d (as 2^e * d <= n < 2^24);
// below 1 likewise. The blends' divisions (numerators up to 255 times divisors
// up to 65279, or up to 65280 over divisors up to 256) lie in this range; the
// tests check every one of them.
[[gnu::always_inline]] inline int32_t DivExact(int32_t n, int32_t d) {
    return static_cast<int32_t>(static_cast<float>(n) / static_cast<float>(d));
}

constexpr uint32_t Pack32(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}
constexpr uint64_t Pack64(uint64_t a, uint64_t r, uint64_t g, uint64_t b) {
    return a << 48 | r << 32 | g << 16 | b;
}

// ---- 16-bit forms for the vectorised row loops --------------------------------
//
// The blends of two 8-bit values never leave 16 bits (s * w + d * (255 - w) is
// at most 65025), so they are written on uint16_t: the compiler then packs
// eight channels per SSE register and multiplies with 16-bit lanes, where the
// int forms would need emulated 32-bit multiplies. Each u16() cast only drops
// bits that are zero.

using u16 = uint16_t;

// The row loops only vectorise when the blend is inlined into them; at -O2 the
// compiler's size heuristics would leave some of the larger modes as calls.
#define NEET_BLEND_INLINE [[gnu::always_inline]] inline
constexpr u16 U16(uint32_t x) { return static_cast<u16>(x); }
// Div255 for x <= 65279.
constexpr u16 D16(u16 x) { return U16(U16(x + U16(U16(x + 1) >> 8) + 1) >> 8); }
// Div255Q(2 * y) for y <= 65025 without the 17-bit intermediate:
// with t = (y >> 7) + 1, (2y + (2y >> 8) + 1) >> 8 = (y + (t >> 1)) >> 7.
constexpr u16 Q2(u16 y) { return U16(U16(y + U16(U16(U16(y >> 7) + 1) >> 1)) >> 7); }
constexpr u16 Ch(uint32_t v, int shift) { return U16((v >> shift) & 255); }

// ---- per-channel mode functions F(s, d) -------------------------------------

struct FMul {
    NEET_BLEND_INLINE static u16 F(u16 s, u16 d) { return D16(U16(s * d)); }
};
struct FDiv {
    NEET_BLEND_INLINE static u16 F(u16 s, u16 d) { return U16(std::min(255, DivExact(d * 256, s + 1))); }
};
struct FOverlay {
    // 511 rather than 510 in the bright half is what stored images were made with.
    NEET_BLEND_INLINE static u16 F(u16 s, u16 d) {
        const u16 bright = U16(255 - D16(U16((511 - 2 * d) * (255 - s))));
        const u16 dark = Q2(U16(s * d));
        return d >= 128 ? bright : dark;
    }
};
struct FScreen {
    NEET_BLEND_INLINE static u16 F(u16 s, u16 d) { return U16(255 - D16(U16((255 - s) * (255 - d)))); }
};
struct FLight {
    NEET_BLEND_INLINE static u16 F(u16 s, u16 d) { return s > d ? s : d; }
};
struct FDark {
    NEET_BLEND_INLINE static u16 F(u16 s, u16 d) { return s < d ? s : d; }
};
struct FDiff {
    NEET_BLEND_INLINE static u16 F(u16 s, u16 d) { return s > d ? U16(s - d) : U16(d - s); }
};
struct FExclusion {
    NEET_BLEND_INLINE static u16 F(u16 s, u16 d) { return U16(d + s - Q2(U16(d * s))); }
};
struct FDodge {
    NEET_BLEND_INLINE static u16 F(u16 s, u16 d) { return U16(std::min(255, DivExact(d * 256, 256 - s))); }
};
struct FBurn {
    NEET_BLEND_INLINE static u16 F(u16 s, u16 d) {
        const int32_t t = DivExact((255 - d) * 256, s + 1);
        return t >= 256 ? u16{0} : U16(255 - t);
    }
};
struct FSoftLight {
    NEET_BLEND_INLINE static u16 F(u16 s, u16 d) {
        if (s >= 128) return U16(Q2(U16((255 - s) * d)) + D16(U16((2 * s - 255) * g_blendTbl.table[d])));
        // The square term exceeds 16 bits; Div255 applied to it as it stands is the rule.
        return U16(Q2(U16(s * d)) + Div255(Div255((255u - 2 * s) * d * d)));
    }
};
struct FHardLight {
    NEET_BLEND_INLINE static u16 F(u16 s, u16 d) {
        const u16 bright = U16(255 - Q2(U16((255 - d) * (255 - s))));
        const u16 dark = Q2(U16(d * s));
        return s >= 128 ? bright : dark;
    }
};

// ---- 32-bit, keeping the destination alpha ---------------------------------

// d = D(s * w + d * (255 - w)) with w = D(sA * op). Equal to the early exits of
// the plain blend: w = 0 leaves d, w = 255 stores s. The alpha stays.
NEET_BLEND_INLINE uint32_t Normal(uint32_t d, uint32_t s, uint32_t op) {
    const u16 w = D16(U16(Ch(s, 24) * op));
    const u16 iw = U16(255 - w);
    const u16 r = D16(U16(Ch(s, 16) * w + Ch(d, 16) * iw));
    const u16 g = D16(U16(Ch(s, 8) * w + Ch(d, 8) * iw));
    const u16 b = D16(U16(Ch(s, 0) * w + Ch(d, 0) * iw));
    return (d & 0xFF000000u) | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

// Modes with a per-channel F: d = D(w * F + d * (255 - w)), w = D(sA * op).
template <class M> NEET_BLEND_INLINE uint32_t Mode(uint32_t d, uint32_t s, uint32_t op) {
    const u16 w = D16(U16(Ch(s, 24) * op));
    const u16 iw = U16(255 - w);
    const u16 dr = Ch(d, 16), dg = Ch(d, 8), db = Ch(d, 0);
    const u16 r = D16(U16(w * M::F(Ch(s, 16), dr) + dr * iw));
    const u16 g = D16(U16(w * M::F(Ch(s, 8), dg) + dg * iw));
    const u16 b = D16(U16(w * M::F(Ch(s, 0), db) + db * iw));
    return (d & 0xFF000000u) | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

NEET_BLEND_INLINE u16 AddSat(u16 d, u16 x) { return U16(std::min<int>(255, d + x)); }
NEET_BLEND_INLINE u16 SubSat16(u16 d, u16 x) { return d > x ? U16(d - x) : u16{0}; }
inline uint32_t SubSat(uint32_t d, uint32_t x) { return d > x ? d - x : 0; }

NEET_BLEND_INLINE uint32_t Add(uint32_t d, uint32_t s, uint32_t op) {
    const u16 w = D16(U16(Ch(s, 24) * op));
    const u16 r = AddSat(Ch(d, 16), D16(U16(w * Ch(s, 16))));
    const u16 g = AddSat(Ch(d, 8), D16(U16(w * Ch(s, 8))));
    const u16 b = AddSat(Ch(d, 0), D16(U16(w * Ch(s, 0))));
    return (d & 0xFF000000u) | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

NEET_BLEND_INLINE uint32_t Sub(uint32_t d, uint32_t s, uint32_t op) {
    const u16 w = D16(U16(Ch(s, 24) * op));
    const u16 r = SubSat16(Ch(d, 16), D16(U16(w * Ch(s, 16))));
    const u16 g = SubSat16(Ch(d, 8), D16(U16(w * Ch(s, 8))));
    const u16 b = SubSat16(Ch(d, 0), D16(U16(w * Ch(s, 0))));
    return (d & 0xFF000000u) | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

// The Inverse kernel of 32 <- 32: the amount m = ((255 - s) * h) >> 8 with
// h = (((sA + 1) * op) >> 8) + 1, which is 255 - s at full alpha and opacity and
// 0 at alpha 0; d moves toward 255 - d by m / 255, truncated toward zero.
inline uint32_t InvertBy(uint32_t d, int m) {
    const int di = static_cast<int>(d);
    return static_cast<uint32_t>(di + m * (255 - 2 * di) / 255);
}
inline uint32_t Inverse(uint32_t d, uint32_t s, uint32_t op) {
    const uint32_t h = ((((s >> 24) + 1) * op) >> 8) + 1;
    const int mr = static_cast<int>(((255 - ((s >> 16) & 255)) * h) >> 8);
    const int mg = static_cast<int>(((255 - ((s >> 8) & 255)) * h) >> 8);
    const int mb = static_cast<int>(((255 - (s & 255)) * h) >> 8);
    return (d & 0xFF000000u) | InvertBy((d >> 16) & 255, mr) << 16 |
           InvertBy((d >> 8) & 255, mg) << 8 | InvertBy(d & 255, mb);
}

// ---- 32-bit onto a destination with alpha ----------------------------------

// The weights of a source pixel over a destination with alpha: a = sA * op
// (0..65025), cs = D(a), the effective source alpha, and b, the result alpha on
// the 0..65025 scale. False when b = 0 (nothing on either side): the pixel stays.
struct DAWeights {
    uint32_t a, cs, b;
};
inline bool GetDAWeights(uint32_t dA, uint32_t sA, uint32_t op, DAWeights& w) {
    w.a = sA * op;
    w.cs = Div255(w.a);
    w.b = w.a + 255 * dA - w.cs * dA;
    return w.b != 0;
}

// Straight-alpha "over".
inline void OverDA(TBpp32* d, const TBpp32* s, uint32_t op) {
    const uint32_t dv = d->value, sv = s->value;
    const uint32_t dA = dv >> 24;
    DAWeights w;
    if (!GetDAWeights(dA, sv >> 24, op, w)) return;
    const uint32_t k = dA * (255 - w.cs);
    auto ch = [&](int shift) { return (((dv >> shift) & 255) * k + w.a * ((sv >> shift) & 255)) / w.b; };
    d->value = Pack32(Div255(w.b), ch(16), ch(8), ch(0));
}

// Mixes the mode colour f with the plain "over" colour: e is 255 on an opaque
// destination (the mode colour alone) and 0 on a transparent one (the source).
inline uint32_t MergeChannel(uint32_t s, uint32_t d, uint32_t f, uint32_t a, uint32_t cs,
                             uint32_t b, uint32_t dA, uint32_t e) {
    if (e > 254) return f;
    const uint32_t over = (a * s + d * (255 - cs) * dA) / b;
    return Div255(over * (255 - e) + e * f);
}
inline uint32_t MergeWeight(uint32_t b, uint32_t dA) {
    uint32_t e = (b + 510) >> 8;
    if (dA != 255) e = Div255(e * dA);
    return e;
}

// The last step of the DA modes: fr, fg, fb are the mode colour, already
// mixed with the destination by cs.
inline void MergeDA(TBpp32* d, uint32_t sv, const DAWeights& w, uint32_t fr, uint32_t fg, uint32_t fb) {
    const uint32_t dv = d->value;
    const uint32_t dA = dv >> 24;
    const uint32_t e = MergeWeight(w.b, dA);
    const uint32_t r = MergeChannel((sv >> 16) & 255, (dv >> 16) & 255, fr, w.a, w.cs, w.b, dA, e);
    const uint32_t g = MergeChannel((sv >> 8) & 255, (dv >> 8) & 255, fg, w.a, w.cs, w.b, dA, e);
    const uint32_t bl = MergeChannel(sv & 255, dv & 255, fb, w.a, w.cs, w.b, dA, e);
    d->value = Pack32(Div255(w.b), r, g, bl);
}

// A DA mode whose colour is per channel: modeColour(s, d, cs) gives the mode
// colour of one channel, mixed by cs.
template <class ModeColour> inline void BlendDA(TBpp32* d, const TBpp32* s, uint32_t op, ModeColour modeColour) {
    const uint32_t dv = d->value, sv = s->value;
    DAWeights w;
    if (!GetDAWeights(dv >> 24, sv >> 24, op, w)) return;
    MergeDA(d, sv, w, modeColour(Ch(sv, 16), Ch(dv, 16), w.cs), modeColour(Ch(sv, 8), Ch(dv, 8), w.cs),
            modeColour(Ch(sv, 0), Ch(dv, 0), w.cs));
}

template <class M> inline void ModeDA(TBpp32* d, const TBpp32* s, uint32_t op) {
    BlendDA(d, s, op, [](uint32_t sc, uint32_t dc, uint32_t cs) {
        return Div255(cs * M::F(U16(sc), U16(dc)) + dc * (255 - cs));
    });
}

// Add and subtract weigh the source by cs instead of mixing.
inline void AddDA(TBpp32* d, const TBpp32* s, uint32_t op) {
    BlendDA(d, s, op,
            [](uint32_t sc, uint32_t dc, uint32_t cs) { return std::min<uint32_t>(255, Div255(cs * sc) + dc); });
}

inline void SubDA(TBpp32* d, const TBpp32* s, uint32_t op) {
    BlendDA(d, s, op, [](uint32_t sc, uint32_t dc, uint32_t cs) { return SubSat(dc, Div255(cs * sc)); });
}

inline void InvDA(TBpp32* d, const TBpp32* s, uint32_t op) {
    const uint32_t dv = d->value, sv = s->value;
    const uint32_t dA = dv >> 24;
    const uint32_t a = (sv >> 24) * op;
    const uint32_t b = a + 255 * dA - a / 255 * dA;
    if (b == 0) return;
    const uint32_t k = dA * ((65025 - a) / 255);  // rounds unlike the k of OverDA
    const uint32_t cs = Div255(a);
    const uint32_t A = b / 255;
    const uint32_t e = dA * A / 255;
    auto channel = [&](uint32_t sc, uint32_t dc) {
        const uint32_t over = (a * sc + dc * k) / b;
        const int i = static_cast<int>(Div255((255 - sc) * cs));
        const int di = static_cast<int>(dc);
        const int f = di + (255 - 2 * di) * i / 255;
        return static_cast<uint32_t>((static_cast<int>(over) * static_cast<int>(255 - e) +
                                      f * static_cast<int>(e)) / 255);
    };
    const uint32_t r = channel((sv >> 16) & 255, (dv >> 16) & 255);
    const uint32_t g = channel((sv >> 8) & 255, (dv >> 8) & 255);
    const uint32_t bl = channel(sv & 255, dv & 255);
    d->value = Pack32(A, r, g, bl);
}

// ---- 64-bit -----------------------------------------------------------------

inline void Normal64(TBpp64* d, const TBpp64* s, uint32_t op) {
    const uint64_t sv = s->value, dv = d->value;
    const uint32_t sA = static_cast<uint32_t>(sv >> 48);
    if (op == 0 || sA == 0) return;
    if (sA == 65535 && op == 65535) {
        d->value = (dv & 0xFFFF000000000000ull) | (sv & 0x0000FFFFFFFFFFFFull);
        return;
    }
    const uint64_t w = sA == 65535 ? op : op == 65535 ? sA : uint64_t{sA} * op / 65535;
    const uint64_t iw = 65535 - w;
    auto ch = [&](int shift) {
        return (((dv >> shift) & 0xFFFF) * iw + ((sv >> shift) & 0xFFFF) * w) / 65535;
    };
    d->value = (dv & 0xFFFF000000000000ull) | ch(32) << 32 | ch(16) << 16 | ch(0);
}

inline void OverDA64(TBpp64* d, const TBpp64* s, uint32_t op) {
    const uint64_t sv = s->value, dv = d->value;
    const uint64_t dA = dv >> 48;
    const uint64_t a = (sv >> 48) * op;
    const uint64_t cs = a / 65535;
    const uint64_t A = (a + 65535 * dA - cs * dA) / 65535;
    if (A == 0) return;  // tested on the rounded result alpha
    const uint64_t k = (65535 - cs) * dA / 65535;
    auto ch = [&](int shift) {
        const uint64_t sc = (sv >> shift) & 0xFFFF, dc = (dv >> shift) & 0xFFFF;
        return sc == dc ? dc : (dc * k + sc * cs) / A;
    };
    d->value = A << 48 | ch(32) << 32 | ch(16) << 16 | ch(0);
}

// A 64-bit colour onto a 32-bit pixel through its high bytes.
NEET_BLEND_INLINE uint32_t Normal64To32(uint32_t d, uint64_t s, uint32_t op) {
    const u16 w = D16(U16((static_cast<uint32_t>(s >> 48) * op) >> 8));
    const u16 iw = U16(255 - w);
    const u16 r = D16(U16(U16((s >> 40) & 255) * w + Ch(d, 16) * iw));
    const u16 g = D16(U16(U16((s >> 24) & 255) * w + Ch(d, 8) * iw));
    const u16 b = D16(U16(U16((s >> 8) & 255) * w + Ch(d, 0) * iw));
    return (d & 0xFF000000u) | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

// ---- 16- and 8-bit ----------------------------------------------------------

inline uint32_t Normal16(uint32_t d, uint32_t s, uint32_t op) {
    if (op == 0) return d;
    if (op == 65535) return s;
    return (s * op + d * (65535 - op)) >> 16;
}
// Equal to the early exits: op 0 leaves d, op 255 stores s.
inline uint32_t Normal8(uint32_t d, uint32_t s, uint32_t op) { return Div255(s * op + d * (255 - op)); }
inline uint32_t Add8(uint32_t d, uint32_t s, uint32_t op) { return std::min<uint32_t>(255, d + Div255(s * op)); }
inline uint32_t Sub8(uint32_t d, uint32_t s, uint32_t op) { return SubSat(d, Div255(s * op)); }

}  // namespace neet::blend
