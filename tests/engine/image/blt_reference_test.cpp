// Every row kernel and per-pixel blend against a plain scalar model written
// straight from the arithmetic that stored pixels depend on: true divisions
// where the code uses shift idioms, no fast paths, no 16-bit rewrites, no
// blocks. Rows of random values biased toward the edges (0, 1, 127, 128, 254,
// 255 and their 16-bit kin) run through Blt() for every one of the 56 codes of
// every pixel pair, so the dispatch of each code is checked by what it does,
// and the vectorised loops are checked against the exact formulas for inputs
// well beyond the worked values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <vector>

#include "engine/image/blend_pixel.h"
#include "engine/image/blend_pixel_inline.h"
#include "engine/image/blt.h"
#include "engine/image/color_model.h"
#include "engine/image/fill.h"

namespace neet {
namespace {

using T = TBltType;
using u32 = uint32_t;
using u64 = uint64_t;

// ---- the model ----------------------------------------------------------------

namespace model {

// The two idioms whose own rounding is the rule where they are used: Q in
// overlay, hard light, exclusion and soft light, and the shift form of D on
// the soft-light square term, whose argument exceeds 16 bits.
u32 Q(u32 x) { return (x + (x >> 8) + 1) >> 8; }
// Dshift adds (x + 1) >> 8 where Q adds x >> 8, and two passes of it divide by about 65025, which
// brings the soft-light square term back to a byte. Both give 255 for 65025: Q as (65025 + 254 +
// 1) >> 8, and Dshift as (65025 + (65026 >> 8) + 1) >> 8.
u32 Dshift(u32 x) { return (x + ((x + 1) >> 8) + 1) >> 8; }

// Square root on the byte scale, truncated. Root(64) is sqrt(64 / 255) * 255 = 127.75, stored as
// 127, and Root(255) is 255. Zero is returned without calling sqrt.
int Root(int i) { return i == 0 ? 0 : static_cast<int>(std::sqrt(i / 255.0) * 255.0); }

// Channels of a 32-bit word: 0 blue, 1 green, 2 red, 3 alpha.
struct P32 {
    // Indexed by the channel numbers above. The channels are ints so that sums, differences and
    // products of channels can go negative or past 255 without wrapping.
    int k[4];
};
// Unpacks a word into four channels, lowest byte first, each 0 to 255.
P32 Split(u32 v) {
    return {{static_cast<int>(v & 255), static_cast<int>((v >> 8) & 255), static_cast<int>((v >> 16) & 255),
             static_cast<int>(v >> 24)}};
}
// Repacks the four channels. Each channel must already lie in 0 to 255, or its bits spill into the
// next channel.
u32 Join(const P32& p) {
    return static_cast<u32>(p.k[3]) << 24 | static_cast<u32>(p.k[2]) << 16 | static_cast<u32>(p.k[1]) << 8 |
           static_cast<u32>(p.k[0]);
}

// The 64-bit pixel has four 16-bit channels in the same blue, green, red, alpha order. They are
// held as u64 so that the product of two channels and a 16-bit weight fits.
struct P64 {
    u64 k[4];
};
// Split64 and Join64 are the 16-bit forms of Split and Join. Join64 likewise needs each channel
// below 65536.
P64 Split64(u64 v) { return {{v & 0xFFFF, (v >> 16) & 0xFFFF, (v >> 32) & 0xFFFF, v >> 48}}; }
u64 Join64(const P64& p) { return p.k[3] << 48 | p.k[2] << 32 | p.k[1] << 16 | p.k[0]; }

// Scales a byte by an opacity with truncation: Scale(128, 127) is 16256 / 255 = 63. The 255 branch
// returns what the product would give anyway.
int Scale(int v, int op) { return op == 255 ? v : v * op / 255; }

// Gives the channel result of the separable modes, with s the source byte and d the destination
// byte. A code that has no channel function fails the running test.
int F(T mode, int s, int d) {
    switch (mode) {
    case T::Mul: return s * d / 255;
    // Dividing by s + 1 keeps s = 0 defined. d = 255 over s = 0 gives 65280, clamped to 255, and s
    // = 255 gives d * 256 / 256 = d.
    case T::Div: return std::min(255, d * 256 / (s + 1));
    // A dark destination (d below 128) is multiplied and a light one is screened. d = 200 with s =
    // 100 gives 255 - 111 * 155 / 255 = 255 - 67 = 188.
    case T::Overlay:
        return d >= 128 ? 255 - (511 - 2 * d) * (255 - s) / 255 : static_cast<int>(Q(static_cast<u32>(2 * s * d)));
    case T::Screen: return 255 - (255 - s) * (255 - d) / 255;
    case T::Light: return std::max(s, d);
    case T::Dark: return std::min(s, d);
    case T::Diff: return std::abs(s - d);
    // s = d = 128 gives 256 - Q(32768) = 256 - 128 = 128.
    case T::Exclusion: return d + s - static_cast<int>(Q(static_cast<u32>(2 * d * s)));
    // 256 - s is never zero for a byte s. s = 255 turns every nonzero d into 255.
    case T::Dodge: return std::min(255, d * 256 / (256 - s));
    // t is the scaled darkening, and at 256 or more the result is 0. s = 0 with d = 254 gives t =
    // 256 and so 0, while d = 255 gives t = 0 and so 255.
    case T::Burn: {
        const int t = (255 - d) * 256 / (s + 1);
        return t >= 256 ? 0 : 255 - t;
    }
    // A light source (s from 128) adds a share of the destination's root: s = 255, d = 64 gives
    // Q(0) + 255 * 127 / 255 = 127. A dark source adds the square term, whose argument passes 16
    // bits and so goes through Dshift twice.
    case T::Softlight:
        if (s >= 128) return static_cast<int>(Q(static_cast<u32>(2 * (255 - s) * d))) + (2 * s - 255) * Root(d) / 255;
        return static_cast<int>(Q(static_cast<u32>(2 * s * d))) +
               static_cast<int>(Dshift(Dshift(static_cast<u32>((255 - 2 * s) * d * d))));
    // Works like overlay with the roles swapped: the source, not the destination, chooses the
    // branch.
    case T::Hardlight:
        return s >= 128 ? 255 - static_cast<int>(Q(static_cast<u32>((510 - 2 * d) * (255 - s))))
                        : static_cast<int>(Q(static_cast<u32>(2 * d * s)));
    default: ADD_FAILURE() << "no channel function for code " << static_cast<int>(mode); return 0;
    }
}

// Relies on the four HSL codes being consecutive in TBltType, from HslHue to HslLuminosity.
bool IsHsl(T mode) { return mode >= T::HslHue && mode <= T::HslLuminosity; }

// The HSL mode colour in blue, green, red order, clamped to a byte.
void Hsl(T mode, u32 sv, u32 dv, int out[3]) {
    // Both pixels go to hue, chroma and luminance. The source gives the hue for Hue and Color, the
    // chroma for Saturation and Color, and the luminance for Luminosity. The destination keeps the
    // rest, and HCL2RGB converts back; the clamps bound its result to a byte.
    double sh, sc, sl, h, c, l;
    RGB2HCL(TBpp32(sv), sh, sc, sl);
    RGB2HCL(TBpp32(dv), h, c, l);
    if (mode == T::HslHue || mode == T::HslColor) h = sh;
    if (mode == T::HslSaturation || mode == T::HslColor) c = sc;
    if (mode == T::HslLuminosity) l = sl;
    int r, g, b;
    HCL2RGB(h, c, l, r, g, b);
    out[0] = std::clamp(b, 0, 255);
    out[1] = std::clamp(g, 0, 255);
    out[2] = std::clamp(r, 0, 255);
}

// PixelSet, 32-bit.
u32 Set(u32 dv, u32 sv, int op) {
    // The destination alpha is never written. sA = 0 or op = 0 leaves the pixel, and a full source
    // at full opacity copies the colour channels. Otherwise w weights the source: sA = 128 at op
    // 255 gives w = 128, so s = 255 over d = 0 gives 32640 / 255 = 128.
    P32 d = Split(dv);
    const P32 s = Split(sv);
    const int sA = s.k[3];
    if (op == 0 || sA == 0) return dv;
    if (sA == 255 && op == 255) {
        for (int k = 0; k < 3; ++k) d.k[k] = s.k[k];
        return Join(d);
    }
    // When either factor is 255 the other is used as the weight as it stands, so no truncation
    // enters. Only two partial factors are multiplied and divided.
    const int w = sA == 255 ? op : op == 255 ? sA : sA * op / 255;
    for (int k = 0; k < 3; ++k) d.k[k] = (s.k[k] * w + d.k[k] * (255 - w)) / 255;
    return Join(d);
}

// The modes 5 to 22 that keep the destination alpha.
u32 Mode(T mode, u32 dv, u32 sv, int op) {
    // Models the modes that keep the destination alpha. w is the source alpha at the opacity, and
    // a w of zero leaves the pixel whatever the mode.
    P32 d = Split(dv);
    const P32 s = Split(sv);
    const int w = s.k[3] * op / 255;
    if (w == 0) return dv;
    // A white source under Mul gives d in every channel, so the pixel is returned as it was.
    if (mode == T::Mul && (sv & 0xFFFFFF) == 0xFFFFFF) return dv;
    // Add and Sub scale the source by w and saturate, with no mix toward d. For example, w = 128
    // and s = 200 add 128 * 200 / 255 = 100, so d = 100 becomes 200.
    if (mode == T::Add || mode == T::Sub) {
        for (int k = 0; k < 3; ++k) {
            d.k[k] = mode == T::Add ? std::min(255, w * s.k[k] / 255 + d.k[k]) : std::max(0, d.k[k] - w * s.k[k] / 255);
        }
        return Join(d);
    }
    int f[3];
    if (IsHsl(mode)) {
        double h, c, l;
        RGB2HCL(TBpp32(dv), h, c, l);
        // Under Hue, a destination for which RGB2HCL reports a hue of -1.0 is left unchanged.
        if (mode == T::HslHue && h == -1.0) return dv;
        Hsl(mode, sv, dv, f);
    } else {
        for (int k = 0; k < 3; ++k) f[k] = F(mode, s.k[k], d.k[k]);
    }
    // The mode result f is mixed with the destination by w. The w = 255 branch takes f, which the
    // formula would also give.
    for (int k = 0; k < 3; ++k) d.k[k] = w == 255 ? f[k] : (w * f[k] + d.k[k] * (255 - w)) / 255;
    return Join(d);
}

// PixelSetDA, 32-bit.
u32 Over(u32 dv, u32 sv, int op) {
    P32 d = Split(dv);
    const P32 s = Split(sv);
    const int dA = d.k[3];
    // a is sA * op, on the 255-squared scale. cs is the source alpha on the byte scale, and b is
    // the new alpha times 255. b is 0 only when a and dA are both 0, so the early return keeps the
    // division defined.
    const int a = s.k[3] * op, cs = a / 255, b = a + 255 * dA - cs * dA;
    if (b == 0) return dv;
    const int k = dA * (255 - cs);
    // For example, sA = 128, op = 255 and dA = 255 give a = 32640, cs = 128, b = 65025 (alpha 255)
    // and k = 255 * 127. So s = 255 over d = 0 gives 32640 * 255 / 65025 = 128.
    for (int c = 0; c < 3; ++c) d.k[c] = (d.k[c] * k + a * s.k[c]) / b;
    d.k[3] = b / 255;
    return Join(d);
}

// The DA forms of the modes (mode is the code of the twin, 5 to 22).
u32 ModeDA(T mode, u32 dv, u32 sv, int op) {
    P32 d = Split(dv);
    const P32 s = Split(sv);
    const int dA = d.k[3];
    // The alpha terms are those of Over. The mode result f is then mixed with plain source-over by
    // e, the covered share of the destination. A transparent destination gives e = 0 and so plain
    // source-over; full alphas everywhere give f.
    const int a = s.k[3] * op, cs = a / 255, b = a + 255 * dA - cs * dA;
    if (b == 0) return dv;
    int f[3];
    // Add and Sub use cs as the weight and saturate, with no further blend toward d.
    if (mode == T::Add || mode == T::Sub) {
        for (int k = 0; k < 3; ++k) {
            f[k] = mode == T::Add ? std::min(255, cs * s.k[k] / 255 + d.k[k]) : std::max(0, d.k[k] - cs * s.k[k] / 255);
        }
    } else {
        if (IsHsl(mode)) {
            Hsl(mode, sv, dv, f);
        } else {
            for (int k = 0; k < 3; ++k) f[k] = F(mode, s.k[k], d.k[k]);
        }
        // For the other modes, f is blended toward d by cs, the source's effective alpha.
        if (cs != 255) {
            for (int k = 0; k < 3; ++k) f[k] = (cs * f[k] + d.k[k] * (255 - cs)) / 255;
        }
    }
    // e rounds b / 256 upward, so b = 65025 gives (65025 + 510) >> 8 = 255. It is then scaled by
    // dA, so dA = 0 gives e = 0.
    int e = (b + 510) >> 8;
    if (dA != 255) e = e * dA / 255;
    for (int k = 0; k < 3; ++k) {
        // Below 255, over is the channel under source-over and e mixes it with f. At 255 and
        // above, f is taken directly.
        if (e <= 254) {
            const int over = (a * s.k[k] + d.k[k] * (255 - cs) * dA) / b;
            d.k[k] = (over * (255 - e) + e * f[k]) / 255;
        } else {
            d.k[k] = f[k];
        }
    }
    d.k[3] = b / 255;
    return Join(d);
}

u32 InvDA(u32 dv, u32 sv, int op) {
    // Inverse with destination alpha. Each channel is pushed toward its complement by the
    // complement of the source channel times cs. The result is then mixed with source-over by e =
    // dA * A / 255, and the new alpha A is that of Over.
    P32 d = Split(dv);
    const P32 s = Split(sv);
    const int dA = d.k[3];
    const int a = s.k[3] * op, b = a + 255 * dA - a / 255 * dA;
    if (b == 0) return dv;
    // k is the destination's weight in source-over: dA times the part of 255 that the source
    // leaves, (65025 - a) / 255.
    const int k = dA * ((65025 - a) / 255), cs = a / 255, A = b / 255, e = dA * A / 255;
    for (int c = 0; c < 3; ++c) {
        const int over = (a * s.k[c] + d.k[c] * k) / b;
        // i is the amount of inversion. A black source channel at cs = 255 gives i = 255, and a
        // white one gives 0.
        const int i = (255 - s.k[c]) * cs / 255;
        const int f = d.k[c] + (255 - 2 * d.k[c]) * i / 255;  // truncates toward zero
        d.k[c] = (over * (255 - e) + f * e) / 255;
    }
    d.k[3] = A;
    return Join(d);
}

u32 AnyDA(T code, u32 dv, u32 sv, int op) {
    // NormalDA and InverseDA have their own models. Every other DA code maps to its twin by
    // subtracting 21, so the DA codes must stand 21 above their twins in TBltType.
    if (code == T::NormalDA) return Over(dv, sv, op);
    if (code == T::InverseDA) return InvDA(dv, sv, op);
    return ModeDA(static_cast<T>(static_cast<int>(code) - 21), dv, sv, op);
}

// d moves toward 255 - d by m / 255, truncated toward zero.
int Invert(int d, int m) { return d + m * (255 - 2 * d) / 255; }

// 64-bit PixelSet and PixelSetDA.
u64 Set64(u64 dv, u64 sv, u64 op) {
    // Follows the same rules as Set at 16 bits. Opacity and alpha run to 65535, the alpha is never
    // written, and the weight skips the division when either factor is full.
    P64 d = Split64(dv);
    const P64 s = Split64(sv);
    const u64 sA = s.k[3];
    if (op == 0 || sA == 0) return dv;
    if (sA == 65535 && op == 65535) {
        for (int k = 0; k < 3; ++k) d.k[k] = s.k[k];
        return Join64(d);
    }
    // sA = 32768 at op 65535 takes w = 32768. A source channel of 65535 over a destination of 0
    // then gives 65535 * 32768 / 65535 = 32768.
    const u64 w = sA == 65535 ? op : op == 65535 ? sA : sA * op / 65535;
    for (int k = 0; k < 3; ++k) d.k[k] = (d.k[k] * (65535 - w) + s.k[k] * w) / 65535;
    return Join64(d);
}

u64 Over64(u64 dv, u64 sv, u64 op) {
    P64 d = Split64(dv);
    const P64 s = Split64(sv);
    // Unlike Over, the new alpha A is first divided down to 16 bits and then used as the divisor.
    // A channel that is equal in source and destination is kept as it was.
    const u64 dA = d.k[3], a = s.k[3] * op, cs = a / 65535;
    const u64 A = (a + 65535 * dA - cs * dA) / 65535;
    // A is 0 when the destination is transparent and sA * op is below 65535. Returning early then
    // keeps the division below defined.
    if (A == 0) return dv;
    // k is the destination's 16-bit weight: its alpha times the part that the source leaves.
    const u64 k = (65535 - cs) * dA / 65535;
    for (int c = 0; c < 3; ++c) {
        if (s.k[c] != d.k[c]) d.k[c] = (d.k[c] * k + s.k[c] * cs) / A;
    }
    d.k[3] = A;
    return Join64(d);
}

// A 64-bit colour onto a 32-bit pixel.
u32 Set64To32(u32 dv, u64 sv, int op) {
    // Only the high byte of each source channel is used. The weight is sA * op shifted down 8 and
    // divided by 255: sA = 65535 at op 255 gives 16711425 >> 8 = 65279, then 65279 / 255 = 255.
    // The alpha stays.
    P32 d = Split(dv);
    const P64 s = Split64(sv);
    const int w = static_cast<int>((s.k[3] * static_cast<u64>(op)) >> 8) / 255;
    for (int k = 0; k < 3; ++k) d.k[k] = (static_cast<int>(s.k[k] >> 8) * w + d.k[k] * (255 - w)) / 255;
    return Join(d);
}

// These are single-channel forms. Set8 blends, while Add8 and Sub8 scale the source by op and
// saturate. For example, Set8(0, 255, 128) is 32640 / 255 = 128.
int Set8(int d, int s, int op) { return op == 0 ? d : op == 255 ? s : (s * op + d * (255 - op)) / 255; }
int Add8(int d, int s, int op) { return std::min(255, d + s * op / 255); }
int Sub8(int d, int s, int op) { return std::max(0, d - s * op / 255); }

// Replaces the top channel. Only the low byte of a (the low 16 bits for WithAlpha64) survives the
// shift.
u32 WithAlpha(u32 v, u32 a) { return (v & 0xFFFFFF) | a << 24; }
u64 WithAlpha64(u64 v, u64 a) { return (v & 0xFFFFFFFFFFFFull) | a << 48; }
// d = (d * (256 - e) + c * e) >> 8 per colour channel.
u32 Mix256(u32 dv, u32 cv, int e) {
    // The weights are out of 256, not 255. e = 128 averages with truncation: d = 10 and c = 21
    // give (1280 + 2688) >> 8 = 15.
    P32 d = Split(dv);
    const P32 c = Split(cv);
    for (int k = 0; k < 3; ++k) d.k[k] = (d.k[k] * (256 - e) + c.k[k] * e) >> 8;
    return Join(d);
}

// Both ranges rely on the order of TBltType. Add through HslLuminosity are the modes that keep
// alpha, and AddDA through InverseDA are their DA forms.
bool IsMode(T t) { return t >= T::Add && t <= T::HslLuminosity; }
bool IsModeDA(T t) { return t >= T::AddDA && t <= T::InverseDA; }

// ---- kernels, one pixel at a time ----------------------------------------------------

u64 K32From32(const CBltInfo<TBpp32>& info, u64 dw, u64 sw) {
    // Models one pixel of the 32-bit from 32-bit row kernel. dw and sw carry the pixels in their
    // low 32 bits, and the returned value must equal what Blt stores.
    const u32 dv = static_cast<u32>(dw), sv = static_cast<u32>(sw);
    const int op = info.opacity;
    const P32 s = Split(sv);
    P32 d = Split(dv);
    const int sA = s.k[3], dA = d.k[3];
    const T t = info.type;
    // And and Or act on whole words, alpha included.
    if (t == T::And) return dv & sv;
    if (t == T::Or) return dv | sv;
    if (t == T::Normal) {
        if (sA == 0) return dv;
        // Normal never writes the destination alpha. A full source at full opacity copies only its
        // colour bits.
        if (sA == 255 && op == 255) return (dv & 0xFF000000u) | (sv & 0xFFFFFF);
        const int w = sA * op / 255;
        for (int k = 0; k < 3; ++k) d.k[k] = (s.k[k] * w + d.k[k] * (255 - w)) / 255;
        return Join(d);
    }
    // Add and Sub skip only an all-zero source word, not every zero alpha. A transparent source
    // with colour still reaches Mode, where w = 0 leaves the pixel.
    if (t == T::Add || t == T::Sub) return sv == 0 ? dv : Mode(t, dv, sv, op);
    if (IsMode(t)) return sA == 0 ? dv : Mode(t, dv, sv, op);
    if (t == T::Inverse) {
        if (sA == 0) return dv;
        for (int k = 0; k < 3; ++k) {
            int m = 255 - s.k[k];
            if (!(sA == 255 && op == 255)) {
                // Partial cases work out of 256. sA = 255 at op 128 gives h = (256 * 128 >> 8) + 1
                // = 129, so m is (255 - s) * 129 >> 8. A full source at full opacity uses 255 - s
                // as it stands.
                const int h = (((sA + 1) * op) >> 8) + 1;
                m = ((255 - s.k[k]) * h) >> 8;
            }
            d.k[k] = Invert(d.k[k], m);
        }
        return Join(d);
    }
    // A transparent destination takes the source, with its alpha scaled by op. A full source at
    // full opacity replaces the pixel, and an opaque destination blends as Normal does. Only a
    // partial destination goes through the general sum.
    if (t == T::NormalDA) {
        if (sA == 0) return dv;
        if (dA == 0) return op == 255 ? sv : WithAlpha(sv, sA * op / 255);
        if (sA == 255 && op == 255) return sv;
        if (dA == 255) {
            const int w = sA * op / 255;
            for (int k = 0; k < 3; ++k) d.k[k] = (s.k[k] * w + d.k[k] * (255 - w)) / 255;
            return Join(d);
        }
        // A is the source weight on the 255-squared scale and D is the destination's share. Tt,
        // their sum, is the new alpha times 255. sA = 255, op = 128 and dA = 128 give A = 32640, D
        // = 16256 and Tt = 48896, so alpha 191.
        const int A = sA * op, w = A / 255, D = dA * (255 - w), Tt = A + D;
        for (int k = 0; k < 3; ++k) {
            // A channel equal in both pixels is left as it is, untouched by the truncating
            // division.
            if (d.k[k] != s.k[k]) d.k[k] = (s.k[k] * A + d.k[k] * D) / Tt;
        }
        d.k[3] = Tt / 255;
        return Join(d);
    }
    // The DA modes share the transparent-source and transparent-destination shortcuts of NormalDA
    // before the general DA model runs.
    if (IsModeDA(t)) {
        if (sA == 0) return dv;
        if (dA == 0) return op == 255 ? sv : WithAlpha(sv, sA * op / 255);
        return AnyDA(t, dv, sv, op);
    }
    // SubAlpha erases by the source alpha and SubAlpha_I by its complement. The colour channels
    // stay, and a full weight clears alpha to 0. For example, dA = 200 under SubAlpha with sA =
    // 128 at op 255 leaves 72.
    if (t == T::SubAlpha || t == T::SubAlpha_I) {
        if (t == T::SubAlpha ? sA == 0 : sA == 255) return dv;
        const int w = Scale(t == T::SubAlpha ? sA : 255 - sA, op);
        return WithAlpha(dv, w == 255 ? 0 : std::max(0, dA - w));
    }
    // Key blends every source word except one equal to the key colour. The alpha takes part in
    // that comparison.
    if (t == T::Key) return sv != info.keyColor.value ? Set(dv, sv, op) : dv;
    // A_Color paints info.color over the pixel with the source alpha as the opacity. The source's
    // colour channels are not read.
    if (t == T::A_Color) return sA == 0 ? dv : Over(dv, info.color.value, sA);
    return sv;  // Copy
}

u64 K64From32(const CBltInfo<TBpp64>& info, u64 d, u64 sw) {
    // Each source byte is widened into the high half of its 16-bit channel, so 255 becomes 65280.
    // Every code but NormalDA stores that wide value.
    const u32 sv = static_cast<u32>(sw);
    const P32 s = Split(sv);
    const u64 wide = static_cast<u64>(s.k[3]) << 56 | static_cast<u64>(s.k[2]) << 40 | static_cast<u64>(s.k[1]) << 24 |
                     static_cast<u64>(s.k[0]) << 8;
    if (info.type != T::NormalDA) return wide;
    if (s.k[3] == 0) return d;
    // On a transparent destination the wide colour takes alpha sA * op >> 8, with op on the 16-bit
    // scale. sA = 255 at op 65535 gives 65279.
    if ((d >> 48) == 0) return WithAlpha64(wide, (static_cast<u64>(s.k[3]) * info.opacity) >> 8);
    return Over64(d, wide, info.opacity);
}

u64 K8From32(const CBltInfo<TBpp8>& info, u64 d, u64 sw) {
    // v is 255 minus the source's ARGB2Y, so dark sources give high values. The source alpha at
    // the opacity weights it for Normal, NormalDA and Sub.
    const TBpp32 sp(static_cast<u32>(sw));
    const int sA = sp.a, v = 255 - ARGB2Y(sp), op = info.opacity;
    switch (info.type) {
    case T::Normal:
    case T::NormalDA: return static_cast<u64>(Set8(static_cast<int>(d), v, Scale(sA, op)));
    case T::Sub: return static_cast<u64>(Sub8(static_cast<int>(d), v, Scale(sA, op)));
    // Bucket writes 0 where the source matches refColor and 255 elsewhere. Tolerance 0 or 1 needs
    // equal words. Above that, the alphas may differ by up to the tolerance, and both colours are
    // flattened over white by Set; their channel differences, summed, must not exceed 3 times the
    // tolerance.
    case T::Bucket: {
        const u32 ref = info.refColor.value, sv = sp.value;
        const int t = info.tolerance;
        if (t <= 1) return sv == ref ? 0 : 255;
        if (sv == ref) return 0;
        if (std::abs(sA - static_cast<int>(ref >> 24)) > t) return 255;
        const P32 a = Split(Set(0xFFFFFFFFu, sv, 255)), b = Split(Set(0xFFFFFFFFu, ref, 255));
        int sum = 0;
        for (int k = 0; k < 3; ++k) sum += std::abs(a.k[k] - b.k[k]);
        return sum <= 3 * t ? 0 : 255;
    }
    // Every other code stores the source's inverted luminance, scaled by its alpha.
    default: return static_cast<u64>(sA * (255 - ARGB2Y(sp)) / 255);
    }
}

u64 K1From32(const CBltInfo<TBpp1>& info, u64 d, u64 sw) {
    // A source pixel with alpha under 128 leaves the bit. The rest count as light when blue, green
    // and red sum above 383. Sub clears the bit for dark sources, and other codes store 0 for
    // light and 1 for dark.
    const P32 s = Split(static_cast<u32>(sw));
    if (s.k[3] < 128) return d;
    const bool light = s.k[0] + s.k[1] + s.k[2] > 383;
    if (info.type == T::Sub) return light ? d : 0;
    return light ? 0 : 1;
}

u64 K64From64(const CBltInfo<TBpp64>& info, u64 d, u64 s) {
    // Normal keeps the destination alpha. NormalDA takes the 32-bit shortcuts and then uses Set64
    // on an opaque destination and Over64 otherwise. Or is bitwise, and every other code copies.
    const u64 op = info.opacity, sA = s >> 48, dA = d >> 48;
    switch (info.type) {
    case T::Or: return d | s;
    case T::Normal:
        if (sA == 0) return d;
        if (sA == 65535 && op == 65535) return (d & 0xFFFF000000000000ull) | (s & 0xFFFFFFFFFFFFull);
        return Set64(d, s, op);
    case T::NormalDA:
        if (sA == 0) return d;
        // The alpha is sA * op / 65535, so sA = 65535 at op 32768 gives 32768.
        if (dA == 0) return op == 65535 ? s : WithAlpha64(s, sA * op / 65535);
        if (sA == 65535 && op == 65535) return s;
        return dA == 65535 ? Set64(d, s, op) : Over64(d, s, op);
    default: return s;
    }
}

u32 HighBytes(u64 s) {
    // Narrows each 16-bit channel to its high byte, truncating, so 65535 becomes 255 and 65279
    // becomes 254.
    const P64 p = Split64(s);
    return Join({{static_cast<int>(p.k[0] >> 8), static_cast<int>(p.k[1] >> 8), static_cast<int>(p.k[2] >> 8),
                  static_cast<int>(p.k[3] >> 8)}});
}

u64 K32From64(const CBltInfo<TBpp32>& info, u64 dw, u64 s) {
    // The source is narrowed to its high bytes. Normal and NormalDA blend it through Set64To32 or
    // Over, and their full-source shortcuts need an opacity of 255. Codes other than SubAlpha
    // store the narrowed source.
    const u32 dv = static_cast<u32>(dw);
    const int op = info.opacity, dA = static_cast<int>(dv >> 24);
    const u64 sA = s >> 48;
    const u32 hi = HighBytes(s);
    switch (info.type) {
    case T::Normal:
        if (sA == 0) return dv;
        if (sA == 65535 && op == 255) return (dv & 0xFF000000u) | (hi & 0xFFFFFF);
        return Set64To32(dv, s, op);
    case T::NormalDA:
        if (sA == 0) return dv;
        // On a transparent destination the alpha is sA >> 8 at full opacity and sA * op >> 16
        // otherwise. sA = 65535 at op 128 gives 127.
        if (dA == 0) return WithAlpha(hi, static_cast<u32>(op == 255 ? sA >> 8 : (sA * static_cast<u64>(op)) >> 16));
        if (sA == 65535 && op == 255) return WithAlpha(hi, 255);
        if (dA == 255) return Set64To32(dv, s, op);
        return Over(dv, hi, op);
    // v is sA at op, rounded by the idiom of Weight16. Only v = 65535 clears the alpha; otherwise
    // the high byte of v comes off dA. sA = 65535 at op 128 gives v = 32895, so dA = 200 becomes
    // 72.
    case T::SubAlpha: {
        if (sA == 0) return dv;
        u64 v = sA;
        if (op != 255) {
            const u64 x = sA * static_cast<u64>(op);
            v = (x + 1 + ((x + 1) >> 8)) >> 8;
        }
        return WithAlpha(dv,
                         v == 65535 ? 0 : static_cast<u32>(std::max<int64_t>(0, dA - static_cast<int64_t>(v >> 8))));
    }
    default: return hi;
    }
}

u64 K32From1(const CBltInfo<TBpp32>& info, u64 dw, u64 bit) {
    // The source is one bit a pixel, and info.color supplies the colour. Copy, And, Sub_I, Color,
    // Color_I and every code after SubAlpha_I store opaque black for a set bit and opaque white
    // for a clear one.
    const u32 dv = static_cast<u32>(dw), c = info.color.value;
    const int op = info.opacity, dA = static_cast<int>(dv >> 24), cA = static_cast<int>(c >> 24);
    const T t = info.type;
    if (t == T::Copy || t > T::SubAlpha_I || t == T::And || t == T::Sub_I || t == T::Color || t == T::Color_I) {
        return bit ? 0xFF000000u : 0xFFFFFFFFu;  // Copy, the default
    }
    // SubAlpha_I erases where the bit is clear. At op 255 the alpha becomes 0, and below it the
    // alpha drops by op.
    if (t == T::SubAlpha_I) return bit ? dv : WithAlpha(dv, op == 255 ? 0 : std::max(0, dA - op));
    // From here on, a clear bit leaves the pixel.
    if (!bit) return dv;
    switch (t) {
    case T::Or: return 0xFF000000u;
    // At full opacity Xor inverts the whole word, alpha included. Otherwise it blends the inverted
    // word by op through Set, which keeps the alpha.
    case T::Xor: return op == 255 ? ~dv : Set(dv, ~dv, op);
    case T::Normal: {
        // Normal leaves a transparent destination alone. It weights the colour out of 256 by ((op
        // + 1) * cA) >> 8, so op = 255 with cA = 128 gives 128.
        if (dA == 0) return dv;
        if (cA == 255 && op == 255) return (dv & 0xFF000000u) | (c & 0xFFFFFF);
        return Mix256(dv, c, ((op + 1) * cA) >> 8);
    }
    case T::Inverse: {
        P32 d = Split(dv);
        const P32 cc = Split(c);
        // The amount is (255 - colour channel) * op / 255; the colour's alpha is not read.
        for (int k = 0; k < 3; ++k) d.k[k] = Invert(d.k[k], (255 - cc.k[k]) * op / 255);
        return Join(d);
    }
    case T::NormalDA:
        // Here the alpha is (cA * (op + 1)) >> 8, so cA = 255 at op 127 gives 127.
        if (dA == 0) return op == 255 ? c : WithAlpha(c, (cA * (op + 1)) >> 8);
        if (cA == 255 && op == 255) return c;
        if (dA == 255) return Mix256(dv, c, (cA * (op + 1)) >> 8);
        return Over(dv, c, op);
    case T::SubAlpha: return WithAlpha(dv, op == 255 ? 0 : std::max(0, dA - op));
    default: break;
    }
    if (IsMode(t)) return Mode(t, dv, c, op);
    // The HSL DA modes on a transparent destination take the colour with alpha op, not scaled by
    // the colour's alpha. The other DA modes go to AnyDA whatever dA is.
    if (t >= T::HslHueDA && t <= T::HslLuminosityDA && dA == 0) return WithAlpha(c, op);
    return AnyDA(t, dv, c, op);
}

u64 K8From1(const CBltInfo<TBpp8>& info, u64 d, u64 bit) {
    // Or sets 255 on set bits and keeps the rest. Every other code writes 255 or 0 from the bit.
    if (info.type == T::Or) return bit ? 255 : d;
    return bit ? 255 : 0;
}

u64 K1From1(const CBltInfo<TBpp1>& info, u64 d, u64 s) {
    // Below and Above act as And and Or, and Sub clears the bits that the source sets.
    switch (info.type) {
    case T::And:
    case T::Below: return d & s;
    case T::Or:
    case T::Above: return d | s;
    case T::Xor: return d ^ s;
    case T::Sub: return d & (s ^ 1);
    default: return s;
    }
}

u64 K32From8(const CBltInfo<TBpp32>& info, u64 dw, u64 sv) {
    // The 8-bit source is the coverage c for info.color. e is the coverage at the opacity, out of
    // 256: c = 255 at op 255 gives 255, and c = 128 at op 128 gives 64.
    const u32 dv = static_cast<u32>(dw), col = info.color.value;
    const int op = info.opacity, c = static_cast<int>(sv), dA = static_cast<int>(dv >> 24),
              cA = static_cast<int>(col >> 24);
    const T t = info.type;
    const int e = (c * (op + 1)) >> 8;
    // Lowers the alpha by w and clears it at 255. When the alpha reaches 0 the whole word is
    // cleared, colour included.
    auto erase = [&](int w) {
        const int a = w == 255 ? 0 : std::max(0, dA - w);
        return a == 0 ? 0u : WithAlpha(dv, a);
    };
    switch (t) {
    // Color_I paints where coverage is low. c = 0 at op 255 stores the colour word as it is, c =
    // 255 leaves the pixel, and other values blend through Set by (255 - c) * op / 255.
    case T::Color_I: {
        if (c == 255) return dv;
        const int v = (255 - c) * op;
        return v == 65025 ? col : Set(dv, col, v / 255);
    }
    case T::SubAlpha_I: return c == 255 ? dv : erase(Scale(255 - c, op));
    default: break;
    }
    // Every remaining code leaves the pixel where the coverage is 0.
    if (c == 0) return dv;
    if (IsMode(t)) return Mode(t, dv, col, Scale(c, op));
    // A DA mode on a transparent destination takes the colour with alpha e.
    if (IsModeDA(t)) return dA == 0 ? WithAlpha(col, e) : AnyDA(t, dv, col, e);
    switch (t) {
    case T::Inverse: {
        P32 d = Split(dv);
        const P32 cc = Split(col);
        for (int k = 0; k < 3; ++k) {
            const int m = (255 - cc.k[k]) * op / 255;
            // At full coverage and opacity the amount is m. Otherwise m is scaled out of 256 by c
            // * op / 255 + 1, so c = 128 at op 255 scales by 129/256.
            const int amount = c == 255 && op == 255 ? m : (m * (c * op / 255 + 1)) >> 8;
            d.k[k] = Invert(d.k[k], amount);
        }
        return Join(d);
    }
    case T::NormalDA:
        if (dA == 0) return WithAlpha(col, op == 255 ? c : e);
        if (cA == 255 && op == 255 && c == 255) return col;
        return dA == 255 ? Mix256(dv, col, e) : Over(dv, col, e);
    case T::SubAlpha: return erase(Scale(c, op));
    // ArgbMove shifts every channel, alpha included, toward the middle by m, from 0 to 127. A
    // channel of 128 or above goes down and one below goes up. So c = 255 at op 255 takes 255 to
    // 128 and 0 to 127.
    case T::ArgbMove: {
        const int m = Scale(c, op) * 127 / 255;
        P32 d = Split(dv);
        for (int k = 0; k < 4; ++k) d.k[k] = d.k[k] >= 128 ? d.k[k] - m : d.k[k] + m;
        return Join(d);
    }
    default: {  // Normal
        // Normal weights the colour by coverage only, not by the colour's alpha, and keeps the
        // destination alpha.
        const int w = Scale(c, op);
        return w == 255 ? (dv & 0xFF000000u) | (col & 0xFFFFFF) : Set(dv, col, w);
    }
    }
}

// Turns a byte coverage times a 16-bit opacity into a 16-bit weight by about a division by 255.
// Weight16(128 * 65535) is (8388481 + 32767) >> 8 = 32895. The callers pass full coverage's
// opacity through without it.
u64 Weight16(u64 x) { return (x + 1 + ((x + 1) >> 8)) >> 8; }

// The colour's channels over the pixel at weight u of 65535, the pixel's
// alpha kept and the colour's not read: 32-bit Normal at 16 bits a channel.
u64 KeepAlpha64(u64 d, u64 col, u64 u) {
    constexpr u64 kA = 0xFFFF000000000000ull;
    // u = 0 leaves the pixel and u from 65535 copies the colour channels. Otherwise each channel
    // is a truncated mix out of 65535.
    if (u == 0) return d;
    if (u >= 65535) return (d & kA) | (col & ~kA);
    u64 r = d & kA;
    for (int shift : {32, 16, 0})
        r |= ((((d >> shift) & 0xFFFF) * (65535 - u) + ((col >> shift) & 0xFFFF) * u) / 65535) << shift;
    return r;
}

u64 K64From8(const CBltInfo<TBpp64>& info, u64 d, u64 sv) {
    // SubAlpha, SubAlpha_I and MaxAlpha change only the alpha and take coverage times 256 as the
    // 16-bit amount. For example, dA = 40000 under SubAlpha with c = 100 becomes 14400.
    const u64 op = info.opacity, col = info.color.value, dA = d >> 48;
    const u64 c = sv;
    switch (info.type) {
    case T::SubAlpha:
        if (c == 0) return d;
        return WithAlpha64(d, c == 255 ? 0 : dA > c * 256 ? dA - c * 256 : 0);
    case T::SubAlpha_I:
        if (c == 255) return d;
        return WithAlpha64(d, c == 0 ? 0 : dA > (255 - c) * 256 ? dA - (255 - c) * 256 : 0);
    // MaxAlpha caps the alpha at c * 256. c = 255 leaves it, and c = 0 clears it.
    case T::MaxAlpha:
        if (c == 255) return d;
        return WithAlpha64(d, c == 0 ? 0 : std::min(dA, c * 256));
    case T::Normal: return c == 0 ? d : KeepAlpha64(d, col, c == 255 ? op : Weight16(c * op));
    // Every other code paints the colour by the rules of NormalDA at weight u.
    default: {
        if (c == 0) return d;
        const u64 u = Weight16(c * op);
        if (dA == 0) return WithAlpha64(col, c == 255 ? op : u);
        if (c == 255 && op == 65535) return col;
        return dA == 65535 ? Set64(d, col, u) : Over64(d, col, u);
    }
    }
}

// Widens the byte by 256, so 255 becomes 65280, not 65535. The code and the destination are not
// read.
u64 K16From8(const CBltInfo<TBpp16>&, u64, u64 s) { return s * 256; }

u64 K8From8(const CBltInfo<TBpp8>& info, u64 dw, u64 sw) {
    const int d = static_cast<int>(dw), s = static_cast<int>(sw), op = info.opacity, col = info.color.value;
    switch (info.type) {
    case T::And: return static_cast<u64>(d & s);
    case T::Or: return static_cast<u64>(d | s);
    case T::Normal: return static_cast<u64>(Set8(d, s, op));
    case T::Add: return static_cast<u64>(Add8(d, s, op));
    case T::Sub: return static_cast<u64>(Sub8(d, s, op));
    // Mul does not read the opacity.
    case T::Mul: return static_cast<u64>(s * d / 255);
    // Sub_I subtracts the complement of the source byte.
    case T::Sub_I: return static_cast<u64>(Sub8(d, 255 - s, op));
    // Color paints info.color at coverage s scaled by op, and keeps the pixel where s is 0.
    case T::Color: {
        if (s == 0) return dw;
        if (s == 255 && op == 255) return static_cast<u64>(col);
        const int w = Scale(s, op);
        return static_cast<u64>((w * col + d * (255 - w)) / 255);
    }
    // Above and Below blend first, then keep the larger or the smaller of the blend and d.
    case T::Above: return static_cast<u64>(std::max(d, Set8(d, s, op)));
    case T::Below: return static_cast<u64>(std::min(d, Set8(d, s, op)));
    case T::Key: return s != info.keyColor.value ? static_cast<u64>(Set8(d, s, op)) : dw;
    default: return sw;
    }
}

u64 K1From8(const CBltInfo<TBpp1>& info, u64 d, u64 s) {
    // A byte of 128 or more counts as set. Sub clears there, Sub_I clears where the byte is below
    // 128, and the other codes set the bit.
    switch (info.type) {
    case T::Sub: return s >= 128 ? 0 : d;
    case T::Sub_I: return s < 128 ? 0 : d;
    default: return s >= 128 ? 1 : d;
    }
}

u64 K64From16(const CBltInfo<TBpp64>& info, u64 d, u64 g) {
    // The 16-bit source is a coverage for info.color, and the weight is g * op / 65535.
    const u64 op = info.opacity, col = info.color.value;
    switch (info.type) {
    case T::Normal: return g == 0 ? d : Set64(d, col, g * op / 65535);
    case T::NormalDA: return g == 0 ? d : Over64(d, col, g * op / 65535);
    // SubAlpha takes g itself from the alpha, whatever the opacity.
    case T::SubAlpha: return g == 0 ? d : WithAlpha64(d, (d >> 48) > g ? (d >> 48) - g : 0);
    // Every other code stores the colour with the coverage as its alpha.
    default: return WithAlpha64(col, g);
    }
}

u64 K32From16(const CBltInfo<TBpp32>& info, u64 dw, u64 g64) {
    const u32 dv = static_cast<u32>(dw), col = info.color.value;
    // Only the high byte of g weights the blends. The exceptions are the zero tests and the
    // full-coverage shortcut, which read g itself.
    const int op = info.opacity, g = static_cast<int>(g64), dA = static_cast<int>(dv >> 24);
    switch (info.type) {
    case T::Normal: {
        if (g == 0) return dv;
        const int w = Scale(g >> 8, op);
        return w == 255 ? (dv & 0xFF000000u) | (col & 0xFFFFFF) : Set(dv, col, w);
    }
    case T::NormalDA: {
        if (g == 0) return dv;
        // On a transparent destination the alpha is g >> 8 at full opacity and g * op >> 16
        // otherwise. g = 65535 at op 128 gives 127.
        if (dA == 0) return WithAlpha(col, op == 255 ? g >> 8 : (g * op) >> 16);
        if (g == 65535 && op == 255) return WithAlpha(col, 255);
        const int s = g >> 8;
        P32 d = Split(dv);
        const P32 c = Split(col);
        if (dA == 255) {
            const int w = s * op / 255;
            for (int k = 0; k < 3; ++k) d.k[k] = (d.k[k] * (255 - w) + c.k[k] * w) / 255;
            return Join(d);
        }
        const int A = s * op, w = A / 255, D = dA * (255 - w), Tt = A + D;
        for (int k = 0; k < 3; ++k) {
            if (d.k[k] != c.k[k]) d.k[k] = (d.k[k] * D + c.k[k] * A) / Tt;
        }
        d.k[3] = Tt / 255;
        return Join(d);
    }
    // A zero high byte leaves the pixel. A full weight, or an alpha that reaches 0, clears the
    // whole word.
    case T::SubAlpha: {
        const int w0 = g >> 8;
        if (w0 == 0) return dv;
        const int w = Scale(w0, op);
        if (w == 255) return 0;
        const int a = std::max(0, dA - w);
        return a == 0 ? 0 : WithAlpha(dv, a);
    }
    default: return WithAlpha(col, g >> 8);
    }
}

u64 K16From16(const CBltInfo<TBpp16>&, u64, u64 s) { return s; }

u64 K8From16(const CBltInfo<TBpp8>& info, u64 dw, u64 gw) {
    // NormalDA and Color blend info.color by w. g = 65535 at op 128 gives w = 65535 * 128 >> 16 =
    // 127.
    const int d = static_cast<int>(dw), op = info.opacity, col = info.color.value;
    const int64_t g = static_cast<int64_t>(gw);
    switch (info.type) {
    case T::NormalDA:
    case T::Color: {
        if (g == 0) return dw;
        if (g == 65535 && op == 255) return static_cast<u64>(col);
        const int w = static_cast<int>(g == 65535 ? (65535 * op) >> 16 : op == 255 ? g >> 8 : (g * op) >> 16);
        return static_cast<u64>((d * (255 - w) + w * col) / 255);
    }
    // Sub applies op twice: once in the amount (g * op) >> 16, and again inside Sub8.
    case T::Sub: return static_cast<u64>(Sub8(d, static_cast<int>((g * op) >> 16), op));
    // Every other code stores the high byte of g.
    default: return static_cast<u64>(g >> 8);
    }
}

}  // namespace model

// ---- rows of random values --------------------------------------------------------

const u32 kEdge8[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
// The 16-bit edge values: zero, full, the halves and the neighbours of the byte boundaries.
const u32 kEdge16[] = {0, 1, 255, 256, 257, 32767, 32768, 65279, 65280, 65534, 65535};

// The fixed seed makes each run draw the same rows, so a failure repeats. A third of the draws are
// uniform and the rest come from the edge tables.
struct Rng {
    std::mt19937_64 gen{20240611};
    u64 Next() { return gen(); }
    u32 Byte() { return Next() % 3 == 0 ? static_cast<u32>(Next() % 256) : kEdge8[Next() % std::size(kEdge8)]; }
    u32 Word() { return Next() % 3 == 0 ? static_cast<u32>(Next() % 65536) : kEdge16[Next() % std::size(kEdge16)]; }
};

// Access to pixel x of a row; 1-bit rows pack eight pixels per byte.
template <class P> struct Io {
    // Every pixel type but TBpp1 stores one pixel per element.
    static int Size(int n) { return n; }
    static u64 Get(const std::vector<P>& row, int x) { return row[x].value; }
    static void Put(std::vector<P>& row, int x, u64 v) { row[x].value = static_cast<decltype(P::value)>(v); }
};
template <> struct Io<TBpp1> {
    // Pixel x lives in byte x >> 3, at bit x & 7, lowest bit first. Put rewrites only that bit.
    static int Size(int n) { return (n + 7) / 8; }
    static u64 Get(const std::vector<TBpp1>& row, int x) { return (row[x >> 3].value >> (x & 7)) & 1; }
    static void Put(std::vector<TBpp1>& row, int x, u64 v) {
        row[x >> 3].value = static_cast<uint8_t>((row[x >> 3].value & ~(1u << (x & 7))) | (v & 1) << (x & 7));
    }
};

// A random pixel. calm limits the alpha of colour pixels to empty or full, the
// pixels on which the "over" kernels take their vectorised blocks.
template <class P> u64 RandomPixel(Rng& rng, bool calm);
// The 1-, 8- and 16-bit pixels ignore calm.
template <> u64 RandomPixel<TBpp1>(Rng& rng, bool) { return rng.Next() & 1; }
template <> u64 RandomPixel<TBpp8>(Rng& rng, bool) { return rng.Byte(); }
template <> u64 RandomPixel<TBpp16>(Rng& rng, bool) { return rng.Word(); }
template <> u64 RandomPixel<TBpp32>(Rng& rng, bool calm) {
    // Calm draws alpha 0 or 255 with equal chance. The colour channels are drawn the same way in
    // both cases.
    const u32 a = calm ? (rng.Next() & 1) * 255 : rng.Byte();
    return static_cast<u64>(a) << 24 | rng.Byte() << 16 | rng.Byte() << 8 | rng.Byte();
}
template <> u64 RandomPixel<TBpp64>(Rng& rng, bool calm) {
    // The 64-bit form draws a calm alpha as 0 or 65535.
    const u64 a = calm ? (rng.Next() & 1) * 65535 : rng.Word();
    return a << 48 | static_cast<u64>(rng.Word()) << 32 | static_cast<u64>(rng.Word()) << 16 | rng.Word();
}

template <class P> std::vector<P> RandomRow(Rng& rng, int n, int calmFrom, int calmTo) {
    // The vector is sized for n pixels, eight to a byte for TBpp1. Only pixels in [calmFrom,
    // calmTo) are calm, so 0, 0 gives a row with any alpha.
    std::vector<P> row(Io<P>::Size(n), P(0));
    for (int x = 0; x < n; ++x) Io<P>::Put(row, x, RandomPixel<P>(rng, x >= calmFrom && x < calmTo));
    return row;
}

template <class P> std::vector<u64> Opacities() {
    // The values are chosen by opacity width: full, one below full, the halves, the smallest step
    // and zero.
    if (sizeof(TOpacity<P>) == 2) return {65535, 65534, 32768, 257, 1, 0};
    return {255, 254, 128, 127, 1, 0};
}

template <class P> std::vector<u64> Colours();
template <> std::vector<u64> Colours<TBpp1>() { return {1, 0}; }
template <> std::vector<u64> Colours<TBpp8>() { return {255, 200, 0}; }
template <> std::vector<u64> Colours<TBpp16>() { return {65535, 1000}; }
template <> std::vector<u64> Colours<TBpp32>() { return {0xFF000000, 0xFF3060C0, 0x80FFFFFF, 0x00102030, 0xC0808080}; }
template <> std::vector<u64> Colours<TBpp64>() {
    return {0xFFFF000000000000, 0xFFFF300060C0FF00, 0x8000FFFFFFFFFFFF, 0x0000102030405060};
}

std::string Hex(u64 v) {
    std::ostringstream s;
    s << "0x" << std::hex << v;
    return s.str();
}

// Pixel i of the run [first, first + count) of a row must hold
// want(i, its value before), every other pixel its value before. source(i)
// names the input of pixel i in the message.
template <class P, class Source, class Want>
::testing::AssertionResult RowMatches(const std::vector<P>& before, const std::vector<P>& after, int size, int first,
                                      int count, Source source, Want want) {
    // Every pixel of the row is checked, so a kernel that writes outside the run fails. The first
    // difference ends the check with its pixel and values.
    for (int x = 0; x < size; ++x) {
        const u64 d0 = Io<P>::Get(before, x);
        const int i = x - first;
        const bool inRun = i >= 0 && i < count;
        const u64 w = inRun ? want(i, d0) : d0;
        const u64 got = Io<P>::Get(after, x);
        if (got != w) {
            return ::testing::AssertionFailure() << "pixel " << i << ": dst " << Hex(d0) << " src "
                                                 << (inRun ? Hex(source(i)) : "-") << " gives " << Hex(got)
                                                 << ", want " << Hex(w);
        }
    }
    return ::testing::AssertionSuccess();
}

// Runs every code of one pixel pair over random rows, with offsets on both
// sides and a run that is no multiple of a vector width, and compares every
// pixel of the destination with the model (pixels outside the run must stay).
template <class D, class S, class Model> void ExpectPairFollowsTheModel(const char* pair, Model model) {
    // Each call starts the same fixed sequence of draws.
    Rng rng;
    // The run starts at different offsets in source and destination. Its length, 301, is odd, so
    // no vector width divides it, and both rows extend past it to catch stray writes.
    const int n = 301, srcX = 3, dstX = 5;
    // The tolerance cycles through this list by round, so Bucket meets both the exact-match case
    // and the range case.
    const int tolerances[] = {1, 0, 2, 10, 254, 255};
    int round = 0;
    for (int code = 0; code < kBltTypeCount; ++code) {
        for (u64 op : Opacities<D>()) {
            for (u64 colour : Colours<D>()) {
                ++round;
                std::vector<S> src = RandomRow<S>(rng, srcX + n + 2, 0, 0);
                // Some source pixels equal the key colour, some the bucket reference.
                const u64 key = Io<S>::Get(src, srcX + 7);
                Io<S>::Put(src, srcX + 40, key);
                Io<S>::Put(src, srcX + 200, key);
                // The first two 64-pixel blocks of the run hold only empty and full
                // alphas, the rest any alpha.
                const std::vector<D> before = RandomRow<D>(rng, dstX + n + 3, 0, dstX + 140);

                CBltInfo<D> info;
                info.type = static_cast<T>(code);
                info.opacity = static_cast<TOpacity<D>>(op);
                info.color.value = static_cast<decltype(info.color.value)>(colour);
                info.keyColor.value = static_cast<decltype(info.keyColor.value)>(key);
                // refColor takes the same key, since Bucket compares against refColor.
                info.refColor = TBpp32(static_cast<u32>(key));
                info.tolerance = tolerances[round % std::size(tolerances)];

                std::vector<D> dst = before;
                // The model receives the same info, so every field set above reaches both Blt and
                // the model.
                Blt(&info, src.data(), srcX, dst.data(), dstX, n);
                auto source = [&](int i) { return Io<S>::Get(src, srcX + i); };
                ASSERT_TRUE(RowMatches(before, dst, dstX + n + 3, dstX, n, source,
                                       [&](int i, u64 d0) { return model(info, d0, source(i)); }))
                    << pair << " code " << code << " op " << op << " colour " << Hex(colour) << " tolerance "
                    << info.tolerance;
            }
        }
    }
}

TEST(BltModel, EveryCodeOfEveryPairFollowsTheModel) {
    // Each call covers every code, opacity and colour for one pair, named destination first.
    ExpectPairFollowsTheModel<TBpp32, TBpp32>("32<-32", model::K32From32);
    ExpectPairFollowsTheModel<TBpp64, TBpp32>("64<-32", model::K64From32);
    ExpectPairFollowsTheModel<TBpp8, TBpp32>("8<-32", model::K8From32);
    ExpectPairFollowsTheModel<TBpp1, TBpp32>("1<-32", model::K1From32);
    ExpectPairFollowsTheModel<TBpp64, TBpp64>("64<-64", model::K64From64);
    ExpectPairFollowsTheModel<TBpp32, TBpp64>("32<-64", model::K32From64);
    ExpectPairFollowsTheModel<TBpp32, TBpp1>("32<-1", model::K32From1);
    ExpectPairFollowsTheModel<TBpp8, TBpp1>("8<-1", model::K8From1);
    ExpectPairFollowsTheModel<TBpp1, TBpp1>("1<-1", model::K1From1);
    ExpectPairFollowsTheModel<TBpp64, TBpp8>("64<-8", model::K64From8);
    ExpectPairFollowsTheModel<TBpp32, TBpp8>("32<-8", model::K32From8);
    ExpectPairFollowsTheModel<TBpp16, TBpp8>("16<-8", model::K16From8);
    ExpectPairFollowsTheModel<TBpp8, TBpp8>("8<-8", model::K8From8);
    ExpectPairFollowsTheModel<TBpp1, TBpp8>("1<-8", model::K1From8);
    ExpectPairFollowsTheModel<TBpp64, TBpp16>("64<-16", model::K64From16);
    ExpectPairFollowsTheModel<TBpp32, TBpp16>("32<-16", model::K32From16);
    ExpectPairFollowsTheModel<TBpp16, TBpp16>("16<-16", model::K16From16);
    ExpectPairFollowsTheModel<TBpp8, TBpp16>("8<-16", model::K8From16);
}

// ---- the row sets of each instruction set -------------------------------------------

// A row of 64-pixel blocks counted from pixel `first` (where the kernels'
// blocks start), each of one kind, as painted layers and dab coverage are:
// every alpha (or coverage) 255, every one 0, either with one odd pixel of any
// value, 0 and 255 mixed, or anything. Colour channels are random.
template <class P>
std::vector<P> BlockRow(Rng& rng, int n, int first) {
    // A new kind and a new odd position are drawn at pixel 0 and at each 64th pixel counted from
    // first. For 1-byte pixels the drawn alpha is stored alone, as the coverage.
    std::vector<P> row(n, P(0));
    u64 kind = 0, odd = 0;
    for (int x = 0; x < n; ++x) {
        const int i = x - first;
        if (x == 0 || i % 64 == 0) {
            kind = rng.Next() % 6;
            odd = rng.Next() % 64;
        }
        // i is negative before first, so the remainder is brought into 0 to 63 before the
        // comparison.
        const bool isOdd = static_cast<u64>((i % 64 + 64) % 64) == odd;
        u32 a = 0;
        switch (kind) {
        case 0: a = isOdd ? rng.Byte() : 255; break;
        case 1: a = isOdd ? rng.Byte() : 0; break;
        case 2: a = 255; break;
        case 3: a = 0; break;
        case 4: a = (rng.Next() & 1) * 255; break;
        default: a = rng.Byte(); break;
        }
        if constexpr (sizeof(P) == 4) {
            row[x].value = a << 24 | rng.Byte() << 16 | rng.Byte() << 8 | rng.Byte();
        } else {
            row[x].value = static_cast<uint8_t>(a);
        }
    }
    return row;
}

// Works like ExpectPairFollowsTheModel, but on block rows into a 32-bit destination, for the codes
// from Normal to NormalDA in TBltType order.
template <class S, class Model>
void ExpectBlocksFollowTheModel(const char* pair, TBltVariant variant, Model model) {
    Rng rng;
    // Nine whole blocks and 37 more pixels, so the row ends in a partial block.
    const int n = 64 * 9 + 37, srcX = 3, dstX = 5;
    for (int code = static_cast<int>(T::Normal); code <= static_cast<int>(T::NormalDA); ++code) {
        for (u64 op : Opacities<TBpp32>()) {
            for (u64 colour : Colours<TBpp32>()) {
                const std::vector<S> src = BlockRow<S>(rng, srcX + n, srcX);
                const std::vector<TBpp32> before = BlockRow<TBpp32>(rng, dstX + n + 2, dstX);
                CBltInfo<TBpp32> info;
                info.type = static_cast<T>(code);
                info.opacity = static_cast<uint8_t>(op);
                info.color = TBpp32(static_cast<u32>(colour));
                std::vector<TBpp32> dst = before;
                Blt(&info, src.data(), srcX, dst.data(), dstX, n);
                auto source = [&](int i) { return static_cast<u64>(src[srcX + i].value); };
                ASSERT_TRUE(RowMatches(before, dst, dstX + n + 2, dstX, n, source,
                                       [&](int i, u64 d0) { return model(info, d0, source(i)); }))
                    << pair << " variant " << static_cast<int>(variant) << " code " << code << " op " << op
                    << " colour " << Hex(colour);
            }
        }
    }
}

// Sets the row set back however the test ends.
struct CVariantScope {
    // Records the variant at construction and sets it back in the destructor, so an ASSERT that
    // returns early still restores it.
    TBltVariant was = GetBltVariant();
    ~CVariantScope() { SetBltVariant(was); }
};

// Every row set the processor runs gives the model's bytes on rows of whole
// blocks, where the skipped, stored and cheap blocks are taken.
TEST(BltModel, EveryRowSetFollowsTheModelOnBlocks) {
    // A variant the processor cannot run is skipped when SetBltVariant returns false, and at least
    // one must run. The random-row checks of both 32-bit pairs repeat under each variant.
    const CVariantScope scope;
    int ran = 0;
    for (TBltVariant v : {TBltVariant::Portable, TBltVariant::Avx2, TBltVariant::Avx512}) {
        if (!SetBltVariant(v)) continue;
        ASSERT_EQ(GetBltVariant(), v);
        ++ran;
        ExpectBlocksFollowTheModel<TBpp32>("32<-32", v, model::K32From32);
        ExpectBlocksFollowTheModel<TBpp8>("32<-8", v, model::K32From8);
        ExpectPairFollowsTheModel<TBpp32, TBpp32>("32<-32", model::K32From32);
        ExpectPairFollowsTheModel<TBpp32, TBpp8>("32<-8", model::K32From8);
    }
    EXPECT_GE(ran, 1);
}

// DivExact is floor(n / d) over every division the blends make. It rises
// with n, so for each divisor d up to 65535 and quotient q up to 255 the ends
// q * d and q * d + d - 1 of the numerators with that quotient prove the whole
// range between them (the "over" blends: numerators up to 255 times the
// divisor). The divide, dodge and burn modes (numerators up to 65280,
// divisors up to 256) are checked value by value. About 50 million divisions.
TEST(BlendDivision, ExactOverEveryNumeratorAndDivisorTheBlendsMake) {
    // bad counts the mismatches without stopping at the first. The first pass tests, for each d,
    // the smallest and largest numerator of each quotient: d = 3 with q = 2 tests n = 6 and n = 8.
    int32_t bad = 0;
    for (int32_t d = 1; d <= 65535; ++d) {
        for (int32_t q = 0, n = 0; q < 256; ++q, n += d) {
            bad += (blend::DivExact(n, d) != q) + (blend::DivExact(n + d - 1, d) != q);
        }
    }
    EXPECT_EQ(bad, 0);
    // The second pass compares every numerator with every small divisor against plain integer
    // division.
    for (int32_t d = 1; d <= 256; ++d) {
        for (int32_t n = 0; n <= 65280; ++n) bad += blend::DivExact(n, d) != n / d;
    }
    EXPECT_EQ(bad, 0);
}

// ---- the per-pixel functions ------------------------------------------------------

TEST(BltModel, PerPixelBlendsFollowTheModel) {
    using Fn = void (*)(TBpp32*, const TBpp32*, uint8_t);
    using ModelFn = u32 (*)(u32, u32, int);
// Pairs each mode's function with its DA form and binds both to their models with the mode's code.
#define NEET_MODE(fn, code) \
    {#fn, fn, [](u32 d, u32 s, int op) { return model::Mode(T::code, d, s, op); }}, \
    {#fn "DA", fn##DA, [](u32 d, u32 s, int op) { return model::ModeDA(T::code, d, s, op); }}
    const struct {
        const char* name;
        Fn f;
        ModelFn m;
    } fns[] = {
        {"PixelSet", PixelSet, model::Set},
        {"PixelSetDA", PixelSetDA, model::Over},
        {"PixelSetInvDA", PixelSetInvDA, model::InvDA},
        NEET_MODE(PixelSetAdd, Add), NEET_MODE(PixelSetSub, Sub), NEET_MODE(PixelSetMul, Mul),
        NEET_MODE(PixelSetDiv, Div), NEET_MODE(PixelSetOverlay, Overlay), NEET_MODE(PixelSetScreen, Screen),
        NEET_MODE(PixelSetLight, Light), NEET_MODE(PixelSetDark, Dark), NEET_MODE(PixelSetDiff, Diff),
        NEET_MODE(PixelSetExclusion, Exclusion), NEET_MODE(PixelSetDodge, Dodge), NEET_MODE(PixelSetBurn, Burn),
        NEET_MODE(PixelSetSoftLight, Softlight), NEET_MODE(PixelSetHardLight, Hardlight),
        NEET_MODE(PixelSetHslHue, HslHue), NEET_MODE(PixelSetHslSaturation, HslSaturation),
        NEET_MODE(PixelSetHslColor, HslColor), NEET_MODE(PixelSetHslLuminosity, HslLuminosity),
    };
#undef NEET_MODE
    Rng rng;
    for (const auto& fn : fns) {
        for (int i = 0; i < 20000; ++i) {
            // A quarter of the destinations are calm. The sources and opacities take any value.
            const u32 d = static_cast<u32>(RandomPixel<TBpp32>(rng, i % 4 == 0)),
                      s = static_cast<u32>(RandomPixel<TBpp32>(rng, false));
            const int op = static_cast<int>(rng.Byte());
            TBpp32 got(d);
            const TBpp32 sp(s);
            fn.f(&got, &sp, static_cast<uint8_t>(op));
            const u32 want = fn.m(d, s, op);
            ASSERT_EQ(got.value, want) << fn.name << " d " << Hex(d) << " s " << Hex(s) << " op " << op;
        }
    }

    // Checks the 64-, 16- and 8-bit PixelSet forms, each chosen by its pixel and opacity types.
    for (int i = 0; i < 50000; ++i) {
        const u64 d = RandomPixel<TBpp64>(rng, i % 4 == 0), s = RandomPixel<TBpp64>(rng, false);
        const u32 op16 = rng.Word(), op8 = rng.Byte();
        TBpp64 set(d), over(d);
        const TBpp64 sp(s);
        PixelSet(&set, &sp, static_cast<uint16_t>(op16));
        PixelSetDA(&over, &sp, static_cast<uint16_t>(op16));
        ASSERT_EQ(set.value, model::Set64(d, s, op16)) << Hex(d) << " " << Hex(s) << " op " << op16;
        ASSERT_EQ(over.value, model::Over64(d, s, op16)) << Hex(d) << " " << Hex(s) << " op " << op16;
        const u32 d32 = static_cast<u32>(RandomPixel<TBpp32>(rng, false));
        TBpp32 narrow(d32);
        PixelSet(&narrow, &sp, static_cast<uint8_t>(op8));
        ASSERT_EQ(narrow.value, model::Set64To32(d32, s, static_cast<int>(op8)))
            << Hex(d32) << " " << Hex(s) << " op " << op8;

        const u32 g = rng.Word(), h = rng.Word();
        TBpp16 d16(static_cast<uint16_t>(g));
        const TBpp16 s16(static_cast<uint16_t>(h));
        PixelSet(&d16, &s16, static_cast<uint16_t>(op16));
        // Models the 16-bit blend inline. Weights are out of 65536 by a shift, and op 0 and 65535
        // are exact. g = 0 and h = 65535 at op 32768 give 32767.
        const u32 want16 = op16 == 0 ? g : op16 == 65535 ? h : (h * op16 + g * (65535 - op16)) >> 16;
        ASSERT_EQ(d16.value, want16) << g << " " << h << " op " << op16;

        const int a = static_cast<int>(rng.Byte()), b = static_cast<int>(rng.Byte());
        TBpp8 set8(static_cast<uint8_t>(a)), add8(static_cast<uint8_t>(a)), sub8(static_cast<uint8_t>(a));
        const TBpp8 s8(static_cast<uint8_t>(b));
        PixelSet(&set8, &s8, static_cast<uint8_t>(op8));
        PixelSetAdd(&add8, &s8, static_cast<uint8_t>(op8));
        PixelSetSub(&sub8, &s8, static_cast<uint8_t>(op8));
        ASSERT_EQ(set8.value, model::Set8(a, b, static_cast<int>(op8)));
        ASSERT_EQ(add8.value, model::Add8(a, b, static_cast<int>(op8)));
        ASSERT_EQ(sub8.value, model::Sub8(a, b, static_cast<int>(op8)));
    }
}

// Models the 2x2 averages. A fully opaque block averages its colour channels directly. A partial
// block weights each channel by its alpha and divides by the alpha sum. An all-transparent block
// gives 0, and the Fast forms ignore alpha and return an opaque average.
TEST(BltModel, TwoByTwoAveragesFollowTheModel) {
    Rng rng;
    for (int i = 0; i < 20000; ++i) {
        TBpp32 p32[4];
        TBpp64 p64[4];
        for (int k = 0; k < 4; ++k) {
            p32[k] = TBpp32(static_cast<u32>(RandomPixel<TBpp32>(rng, i % 3 == 0)));
            p64[k] = TBpp64(RandomPixel<TBpp64>(rng, i % 3 == 0));
        }
        u32 S = 0, sum[3] = {0, 0, 0}, weighted[3] = {0, 0, 0};
        for (const TBpp32& p : p32) {
            const model::P32 c = model::Split(p.value);
            S += static_cast<u32>(c.k[3]);
            for (int k = 0; k < 3; ++k) {
                sum[k] += static_cast<u32>(c.k[k]);
                weighted[k] += static_cast<u32>(c.k[k] * c.k[3]);
            }
        }
        u32 want = 0;
        // S = 1020 means all four alphas are 255. The shifts by 2 divide by 4.
        if (S == 1020) {
            want = 0xFF000000u | (sum[2] >> 2) << 16 | (sum[1] >> 2) << 8 | (sum[0] >> 2);
        } else if (S != 0) {
            // The alpha is the truncated mean S >> 2. Alphas 255, 255, 0 and 0 with reds 100 and
            // 200 give alpha 127 and red 76500 / 510 = 150.
            want = (S >> 2) << 24 | (weighted[2] / S) << 16 | (weighted[1] / S) << 8 | (weighted[0] / S);
        }
        ASSERT_EQ(PixelGetAverage2x2(p32, 2).value, want) << i;
        ASSERT_EQ(PixelGetAverage2x2Fast(p32, 2).value,
                  0xFF000000u | (sum[2] >> 2) << 16 | (sum[1] >> 2) << 8 | (sum[0] >> 2));

        u64 S64 = 0, W = 0, sum64[3] = {0, 0, 0}, weighted64[3] = {0, 0, 0};
        for (const TBpp64& p : p64) {
            const model::P64 c = model::Split64(p.value);
            S64 += c.k[3];
            for (int k = 0; k < 3; ++k) {
                sum64[k] += c.k[k];
                // At 16 bits each alpha is shifted right 2 before weighting, and the divisor W is
                // the whole alpha sum shifted right 2.
                weighted64[k] += c.k[k] * (c.k[3] >> 2);
            }
        }
        W = S64 >> 2;
        const u64 fast = static_cast<u64>(65535) << 48 | (sum64[2] >> 2) << 32 | (sum64[1] >> 2) << 16 |
                         (sum64[0] >> 2);
        u64 want64 = 0;
        if (S64 == 4 * 65535) {
            want64 = fast;
        } else if (W != 0) {
            want64 = W << 48 | (weighted64[2] / W) << 32 | (weighted64[1] / W) << 16 | (weighted64[0] / W);
        }
        ASSERT_EQ(PixelGetAverage2x2(p64, 2).value, want64) << i;
        ASSERT_EQ(PixelGetAverage2x2Fast(p64, 2).value, fast);
    }
}

// ---- masked rows, span fills and stretched rows ------------------------------------

namespace model {

u64 Mask64(const CBltInfo<TBpp64>& info, u64 d, u64 c, u64 m) {
    // c is the source coverage and m the mask byte; either at 0 leaves the pixel. e combines both
    // with op on the 16-bit scale, and each partial step goes through Weight16.
    if (c == 0 || m == 0) return d;
    u64 e = c == 255 ? info.opacity : Weight16(c * info.opacity);
    if (m != 255) e = Weight16(m * e);
    switch (info.type) {
    case T::NormalDA: return Over64(d, info.color.value, e);
    // Normal further scales e by the colour's alpha unless e is full, and keeps the destination
    // alpha.
    case T::Normal: return KeepAlpha64(d, info.color.value, e >= 65535 ? e : (info.color.value >> 48) * e / 65535);
    case T::SubAlpha: return WithAlpha64(d, (d >> 48) > e ? (d >> 48) - e : 0);
    default: return d;
    }
}

u64 Mask32(const CBltInfo<TBpp32>& info, u64 dw, u64 c, u64 m) {
    const u32 dv = static_cast<u32>(dw), col = info.color.value;
    const int cA = static_cast<int>(col >> 24), dA = static_cast<int>(dv >> 24);
    if (c == 0 || m == 0) return dv;
    // v is the coverage at the opacity, further scaled by the mask: c = 255, op = 255 and m = 128
    // give 128.
    int v = Scale(static_cast<int>(c), info.opacity);
    if (m != 255) v = static_cast<int>(m) * v / 255;
    switch (info.type) {
    case T::Normal: {
        // v = 255 copies the colour channels whatever the colour's alpha. Below that, the colour
        // is weighted by its alpha times v.
        if (v == 255) return (dv & 0xFF000000u) | (col & 0xFFFFFF);
        const int w = cA * v / 255;
        P32 d = Split(dv);
        const P32 cc = Split(col);
        for (int k = 0; k < 3; ++k) d.k[k] = (cc.k[k] * w + d.k[k] * (255 - w)) / 255;
        return Join(d);
    }
    case T::NormalDA:
        if (cA == 255 && v == 255) return col;
        if (dA == 0) return v == 255 ? col : WithAlpha(col, cA * v / 255);
        return dA == 255 ? Set(dv, col, v) : Over(dv, col, v);
    case T::SubAlpha: return WithAlpha(dv, std::max(0, dA - v));
    default: return dv;
    }
}

u64 Mask8(const CBltInfo<TBpp8>& info, u64 d, u64 c, u64 m) {
    // Only Normal, Color and Sub change the byte. Sub lowers it by f, and the other two blend
    // info.color by f.
    if ((info.type != T::Normal && info.type != T::Color && info.type != T::Sub) || c == 0 || m == 0) return d;
    int f = Scale(static_cast<int>(c), info.opacity);
    if (m != 255) f = static_cast<int>(m) * f / 255;
    if (info.type == T::Sub) return static_cast<u64>(std::max(0, static_cast<int>(d) - f));
    if (c == 255 && f == 255) return info.color.value;
    return static_cast<u64>((info.color.value * f + static_cast<int>(d) * (255 - f)) / 255);
}

u64 Mask1(const CBltInfo<TBpp1>& info, u64 d, u64 c, u64 m) {
    // Only Or and Sub act, and only where source and mask are both at least 128.
    if ((info.type != T::Or && info.type != T::Sub) || c < 128 || m < 128) return d;
    return info.type == T::Or ? 1 : 0;
}

// Models a span of one colour. Copy stores it, Blend uses Set, and BlendDA takes NormalDA's
// shortcuts. The position argument is not read.
u64 Fill32(const CFillInfo<TBpp32>& info, u64 dw, int) {
    const u32 dv = static_cast<u32>(dw), c = info.color.value;
    const int op = info.opacity, cA = static_cast<int>(c >> 24), dA = static_cast<int>(dv >> 24);
    switch (info.type) {
    case kFillCopy: return c;
    case kFillBlend: return Set(dv, c, op);
    case kFillBlendDA:
        if (cA == 255 && op == 255) return c;
        if (dA == 255) return Set(dv, c, op);
        if (dA != 0) return Over(dv, c, op);
        return op == 255 ? c : WithAlpha(c, cA * op / 255);
    default: return dv;
    }
}

u64 Fill64(const CFillInfo<TBpp64>& info, u64 d, int) {
    switch (info.type) {
    case kFillCopy: return info.color.value;
    case kFillBlend: return Set64(d, info.color.value, info.opacity);
    case kFillBlendDA: return Over64(d, info.color.value, info.opacity);
    default: return d;
    }
}

// The 16-bit row changes only under kFillCopy.
u64 Fill16(const CFillInfo<TBpp16>& info, u64 d, int) { return info.type == kFillCopy ? info.color.value : d; }

u64 Fill8(const CFillInfo<TBpp8>& info, u64 d, int) {
    const int c = info.color.value, op = info.opacity;
    switch (info.type) {
    case kFillCopy: return static_cast<u64>(c);
    case kFillBlend:
    // Blend and BlendDA are the same for bytes.
    case kFillBlendDA: return static_cast<u64>(op == 255 ? c : (static_cast<int>(d) * (255 - op) + c * op) / 255);
    // Above keeps the larger of d and the colour scaled by op.
    case kFillAbove: return std::max<u64>(d, static_cast<u64>(Scale(c, op)));
    default: return d;
    }
}

u64 Fill1(const CFillInfo<TBpp1>& info, u64 d, int) {
    // Only the colour's low bit is used, and BlendDA copies as Copy does.
    const u64 c = info.color.value & 1;
    switch (info.type) {
    case kFillCopy:
    case kFillBlendDA: return c;
    case kFillAnd: return d & c;
    case kFillOr: return d | c;
    case kFillXor: return d ^ c;
    default: return d;
    }
}

// Normal reuses the 32-bit kernel's model. NormalDA on a transparent destination scales the alpha
// out of 256, (sA * (op + 1)) >> 8, where K32From32 uses sA * op / 255.
u64 Str32(const CBltInfo<TBpp32>& info, u32 dv, u64 sw) {
    const u32 sv = static_cast<u32>(sw);
    const int op = info.opacity, sA = static_cast<int>(sv >> 24), dA = static_cast<int>(dv >> 24);
    switch (info.type) {
    case T::Copy: return sv;
    case T::Normal: return K32From32(info, dv, sv);
    case T::NormalDA:
        if (sA == 0) return dv;
        if (dA == 0) return op == 255 ? sv : WithAlpha(sv, (sA * (op + 1)) >> 8);
        if (sA == 255 && op == 255) return sv;
        return dA == 255 ? Set(dv, sv, op) : Over(dv, sv, op);
    default: return dv;
    }
}

u64 Str8(const CBltInfo<TBpp32>& info, u32 dv, u64 v) {
    // The 8-bit source is the coverage for info.color. Copy stores the colour with the coverage as
    // its alpha, and under Normal h = 255 stores the colour word, alpha included.
    const u32 col = info.color.value;
    const int op = info.opacity;
    switch (info.type) {
    case T::Copy: return WithAlpha(col, static_cast<u32>(v));
    case T::Normal: {
        if (v == 0) return dv;
        const int h = static_cast<int>(v) * op / 255;
        return h == 255 ? col : Set(dv, col, h);
    }
    case T::NormalDA: return v == 0 ? dv : Over(dv, col, static_cast<int>(v) * op / 255);
    default: return dv;
    }
}

u64 Str1(const CBltInfo<TBpp32>& info, u32 dv, u64 bit) {
    // A set bit paints info.color at op through Set or Over, and a clear bit leaves the pixel.
    // Copy writes opaque black or white.
    switch (info.type) {
    case T::Copy: return bit ? 0xFF000000u : 0xFFFFFFFFu;
    case T::Normal: return bit ? Set(dv, info.color.value, info.opacity) : dv;
    case T::NormalDA: return bit ? Over(dv, info.color.value, info.opacity) : dv;
    default: return dv;
    }
}

}  // namespace model

template <class D, class Model> void ExpectMaskFollowsTheModel(const char* what, Model model) {
    Rng rng;
    // Source coverage and mask are separate random rows, so every mix of zero, partial and full c
    // and m appears.
    const int n = 150, srcX = 4, dstX = 2;
    for (int code = 0; code < kBltTypeCount; ++code) {
        for (u64 op : Opacities<D>()) {
            for (u64 colour : Colours<D>()) {
                const std::vector<TBpp8> src = RandomRow<TBpp8>(rng, srcX + n, 0, 0);
                const std::vector<TBpp8> mask = RandomRow<TBpp8>(rng, srcX + n, 0, 0);
                const std::vector<D> before = RandomRow<D>(rng, dstX + n + 1, 0, dstX + 64);
                CBltInfo<D> info;
                info.type = static_cast<T>(code);
                info.opacity = static_cast<TOpacity<D>>(op);
                info.color.value = static_cast<decltype(info.color.value)>(colour);
                std::vector<D> dst = before;
                BltMask(&info, src.data(), srcX, dst.data(), dstX, n, mask.data());
                ASSERT_TRUE(RowMatches(
                    before, dst, dstX + n + 1, dstX, n, [&](int i) { return static_cast<u64>(src[srcX + i].value); },
                    [&](int i, u64 d0) { return model(info, d0, src[srcX + i].value, mask[srcX + i].value); }))
                    << what << " code " << code << " op " << op << " colour " << Hex(colour) << " mask "
                    << static_cast<int>(mask[srcX].value);
            }
        }
    }
}

TEST(BltModel, MaskedRowsFollowTheModel) {
    ExpectMaskFollowsTheModel<TBpp64>("64", model::Mask64);
    ExpectMaskFollowsTheModel<TBpp32>("32", model::Mask32);
    ExpectMaskFollowsTheModel<TBpp8>("8", model::Mask8);
    ExpectMaskFollowsTheModel<TBpp1>("1", model::Mask1);
}

template <class P, class Model> void ExpectFillFollowsTheModel(const char* what, Model model) {
    Rng rng;
    const int n = 203, x0 = 3;
    // The fill types 0 to 7 are passed as plain integers, and the model does not read the pixel
    // index.
    for (int type = 0; type <= 7; ++type) {
        for (u64 op : Opacities<P>()) {
            for (u64 colour : Colours<P>()) {
                const std::vector<P> before = RandomRow<P>(rng, x0 + n + 5, 0, x0 + 100);
                CFillInfo<P> info;
                info.type = type;
                info.opacity = static_cast<TOpacity<P>>(op);
                info.color.value = static_cast<decltype(info.color.value)>(colour);
                std::vector<P> row = before;
                Fill(&info, row.data(), x0, n);
                ASSERT_TRUE(RowMatches(
                    before, row, x0 + n + 5, x0, n, [](int) { return u64{0}; },
                    [&](int i, u64 d0) { return model(info, d0, i); }))
                    << what << " type " << type << " op " << op << " colour " << Hex(colour);
            }
        }
    }
}

TEST(BltModel, SpanFillsFollowTheModel) {
    ExpectFillFollowsTheModel<TBpp64>("64", model::Fill64);
    ExpectFillFollowsTheModel<TBpp32>("32", model::Fill32);
    ExpectFillFollowsTheModel<TBpp16>("16", model::Fill16);
    ExpectFillFollowsTheModel<TBpp8>("8", model::Fill8);
    ExpectFillFollowsTheModel<TBpp1>("1", model::Fill1);
}

template <class S, class Model> void ExpectStretchFollowsTheModel(const char* what, Model model) {
    Rng rng;
    const int n = 97, dstX = 2;
    // Source pixel i is (pos + step * i) >> 16, with pos and step in 16.16 fixed point. Step 65536
    // takes one source pixel per destination pixel, 32768 repeats each twice and 131072 skips
    // every other.
    const int steps[] = {65536, 32768, 131072, 12345, 70001};
    for (int code = 0; code < kBltTypeCount; ++code) {
        for (u64 op : Opacities<TBpp32>()) {
            for (int step : steps) {
                // pos starts within the first three source pixels.
                const int pos = static_cast<int>(rng.Next() % (3 << 16));
                // srcLen covers the index that pixel n would sample, plus 2, computed in 64 bits.
                const int srcLen = static_cast<int>((int64_t{pos} + int64_t{step} * n) >> 16) + 2;
                const std::vector<S> src = RandomRow<S>(rng, srcLen, 0, 0);
                const std::vector<TBpp32> before = RandomRow<TBpp32>(rng, dstX + n + 1, 0, dstX + 30);
                CBltInfo<TBpp32> info;
                info.type = static_cast<T>(code);
                info.opacity = static_cast<uint8_t>(op);
                // The colour is drawn at random from the 32-bit list for each round.
                info.color = TBpp32(static_cast<u32>(Colours<TBpp32>()[rng.Next() % Colours<TBpp32>().size()]));
                std::vector<TBpp32> dst = before;
                BltStr(&info, src.data(), dst.data(), dstX, n, pos, srcLen, step);
                auto source = [&](int i) {
                    return Io<S>::Get(src, static_cast<int>((int64_t{pos} + int64_t{step} * i) >> 16));
                };
                ASSERT_TRUE(RowMatches(before, dst, dstX + n + 1, dstX, n, source,
                                       [&](int i, u64 d0) { return model(info, static_cast<u32>(d0), source(i)); }))
                    << what << " code " << code << " op " << op << " step " << step << " pos " << pos;
            }
        }
    }
}

TEST(BltModel, StretchedRowsFollowTheModel) {
    ExpectStretchFollowsTheModel<TBpp32>("32", model::Str32);
    ExpectStretchFollowsTheModel<TBpp8>("8", model::Str8);
    ExpectStretchFollowsTheModel<TBpp1>("1", model::Str1);
}

}  // namespace
}  // namespace neet
