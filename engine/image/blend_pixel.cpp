/*
 * Out-of-line forms of the pixel blends: most functions are one-line wrappers that call an inline
 * kernel from the blend namespace and write the destination word or channels in place. The four
 * HSL modes are done here in doubles: both pixels go through RGB2HCL, parts of the source replace
 * parts of the destination, and HCL2RGB brings the result back before an integer mix. MergeOpDA
 * gives callers the shared last step of the DA modes through int references. The 2 x 2 averages
 * build mipmap pixels, and the only shared state is the soft-light table g_blendTbl, filled once
 * at static initialisation.
 */
#include "engine/image/blend_pixel.h"

#include <algorithm>
#include <cmath>

#include "engine/image/blend_pixel_inline.h"
#include "engine/image/color_model.h"

namespace neet {

using namespace blend;

// Each entry is truncated, not rounded: i = 64 gives sqrt(0.25098) * 255 = 127.75, stored as 127;
// i = 255 gives 255. Entry 0 is written directly and the loop starts at 1.
CBlendTable::CBlendTable() : table(new uint8_t[256]) {
    table[0] = 0;
    for (int i = 1; i < 256; ++i) {
        table[i] = static_cast<uint8_t>(static_cast<int>(std::sqrt(i / 255.0) * 255.0));
    }
}

// Copying is deleted, so this destructor is the array's only delete.
CBlendTable::~CBlendTable() {
    delete[] table;
    table = nullptr;
}

CBlendTable g_blendTbl;

const CBlendTable& BlendTable() { return g_blendTbl; }

// ---- 32-bit, keeping the destination alpha ---------------------------------

void PixelSet(TBpp32* d, const TBpp32* s, uint8_t op) { d->value = Normal(d->value, s->value, op); }
// Each wrapper stores the whole word its kernel returns; Mode<F> takes the per-channel formula as
// the type F, so these modes differ only in that functor.
void PixelSetAdd(TBpp32* d, const TBpp32* s, uint8_t op) { d->value = Add(d->value, s->value, op); }
void PixelSetSub(TBpp32* d, const TBpp32* s, uint8_t op) { d->value = Sub(d->value, s->value, op); }
void PixelSetMul(TBpp32* d, const TBpp32* s, uint8_t op) { d->value = Mode<FMul>(d->value, s->value, op); }
void PixelSetDiv(TBpp32* d, const TBpp32* s, uint8_t op) { d->value = Mode<FDiv>(d->value, s->value, op); }
void PixelSetOverlay(TBpp32* d, const TBpp32* s, uint8_t op) { d->value = Mode<FOverlay>(d->value, s->value, op); }
void PixelSetScreen(TBpp32* d, const TBpp32* s, uint8_t op) { d->value = Mode<FScreen>(d->value, s->value, op); }
void PixelSetLight(TBpp32* d, const TBpp32* s, uint8_t op) { d->value = Mode<FLight>(d->value, s->value, op); }
void PixelSetDark(TBpp32* d, const TBpp32* s, uint8_t op) { d->value = Mode<FDark>(d->value, s->value, op); }
void PixelSetDiff(TBpp32* d, const TBpp32* s, uint8_t op) { d->value = Mode<FDiff>(d->value, s->value, op); }
void PixelSetExclusion(TBpp32* d, const TBpp32* s, uint8_t op) { d->value = Mode<FExclusion>(d->value, s->value, op); }
void PixelSetDodge(TBpp32* d, const TBpp32* s, uint8_t op) { d->value = Mode<FDodge>(d->value, s->value, op); }
void PixelSetBurn(TBpp32* d, const TBpp32* s, uint8_t op) { d->value = Mode<FBurn>(d->value, s->value, op); }
void PixelSetSoftLight(TBpp32* d, const TBpp32* s, uint8_t op) { d->value = Mode<FSoftLight>(d->value, s->value, op); }
void PixelSetHardLight(TBpp32* d, const TBpp32* s, uint8_t op) { d->value = Mode<FHardLight>(d->value, s->value, op); }

// ---- the HSL modes ------------------------------------------------------------

namespace {

// Which part of the colour the source gives; the rest comes from the destination.
enum class Hsl { Hue, Saturation, Color, Luminosity };

struct Hcl {
    double h, c, l;
};

Hcl ToHcl(const TBpp32& p) {
    Hcl v;
    RGB2HCL(p, v.h, v.c, v.l);
    return v;
}

// HCL2RGB can give values outside a byte, so each channel is clamped: -3 becomes 0 and 300 becomes
// 255.
uint32_t ClampByte(int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }

// The mode colour of an HSL mode: one part of the source, the rest of the
// destination, back through the luma-keeping inverse.
void HslColor(Hsl mode, const Hcl& s, const Hcl& d, uint32_t& r, uint32_t& g, uint32_t& b) {
    // The mode colour starts as the destination's hue, chroma and luma; Color replaces two of the
    // three, and the other modes replace one.
    Hcl m = d;
    switch (mode) {
    case Hsl::Hue: m.h = s.h; break;
    case Hsl::Saturation: m.c = s.c; break;
    case Hsl::Color:
        m.h = s.h;
        m.c = s.c;
        break;
    case Hsl::Luminosity: m.l = s.l; break;
    }
    int ri, gi, bi;
    HCL2RGB(m.h, m.c, m.l, ri, gi, bi);
    r = ClampByte(ri);
    g = ClampByte(gi);
    b = ClampByte(bi);
}

void HslBlend(Hsl mode, TBpp32* d, const TBpp32* s, uint32_t op) {
    // w is the source alpha scaled by the opacity on 0..255; at zero the call returns before any
    // colour conversion.
    const uint32_t w = Div255(s->a * op);
    if (w == 0) return;
    const Hcl dh = ToHcl(*d);
    // RGB2HCL marks a hueless colour with h == -1.0. Only this form checks it, and it does so
    // before the source is converted; HslBlendDA converts every destination.
    if (mode == Hsl::Hue && dh.h == -1.0) return;  // a grey has no hue to replace
    uint32_t r, g, b;
    HslColor(mode, ToHcl(*s), dh, r, g, b);
    // A plain linear mix with the destination alpha untouched: with w = 128, a mode red of 200 and
    // a destination red of 100 give Div255(25600 + 12700), about 150.
    const uint32_t iw = 255 - w;
    d->r = static_cast<uint8_t>(Div255(w * r + d->r * iw));
    d->g = static_cast<uint8_t>(Div255(w * g + d->g * iw));
    d->b = static_cast<uint8_t>(Div255(w * b + d->b * iw));
}

// When GetDAWeights reports nothing to draw, the destination stays as it is; otherwise w.cs weighs
// the mode colour against the destination colour, and MergeDA blends that with the source by the
// destination's opacity.
void HslBlendDA(Hsl mode, TBpp32* d, const TBpp32* s, uint32_t op) {
    DAWeights w;
    if (!GetDAWeights(d->a, s->a, op, w)) return;
    uint32_t r, g, b;
    HslColor(mode, ToHcl(*s), ToHcl(*d), r, g, b);
    const uint32_t ics = 255 - w.cs;
    MergeDA(d, s->value, w, Div255(w.cs * r + d->r * ics), Div255(w.cs * g + d->g * ics),
            Div255(w.cs * b + d->b * ics));
}

}  // namespace

void PixelSetHslHue(TBpp32* d, const TBpp32* s, uint8_t op) { HslBlend(Hsl::Hue, d, s, op); }
void PixelSetHslSaturation(TBpp32* d, const TBpp32* s, uint8_t op) { HslBlend(Hsl::Saturation, d, s, op); }
void PixelSetHslColor(TBpp32* d, const TBpp32* s, uint8_t op) { HslBlend(Hsl::Color, d, s, op); }
void PixelSetHslLuminosity(TBpp32* d, const TBpp32* s, uint8_t op) { HslBlend(Hsl::Luminosity, d, s, op); }
void PixelSetHslHueDA(TBpp32* d, const TBpp32* s, uint8_t op) { HslBlendDA(Hsl::Hue, d, s, op); }
void PixelSetHslSaturationDA(TBpp32* d, const TBpp32* s, uint8_t op) { HslBlendDA(Hsl::Saturation, d, s, op); }
void PixelSetHslColorDA(TBpp32* d, const TBpp32* s, uint8_t op) { HslBlendDA(Hsl::Color, d, s, op); }
void PixelSetHslLuminosityDA(TBpp32* d, const TBpp32* s, uint8_t op) { HslBlendDA(Hsl::Luminosity, d, s, op); }

// ---- 32-bit onto a destination with alpha ----------------------------------

void PixelSetDA(TBpp32* d, const TBpp32* s, uint8_t op) { OverDA(d, s, op); }
void PixelSetAddDA(TBpp32* d, const TBpp32* s, uint8_t op) { AddDA(d, s, op); }
void PixelSetSubDA(TBpp32* d, const TBpp32* s, uint8_t op) { SubDA(d, s, op); }
void PixelSetMulDA(TBpp32* d, const TBpp32* s, uint8_t op) { ModeDA<FMul>(d, s, op); }
void PixelSetDivDA(TBpp32* d, const TBpp32* s, uint8_t op) { ModeDA<FDiv>(d, s, op); }
void PixelSetOverlayDA(TBpp32* d, const TBpp32* s, uint8_t op) { ModeDA<FOverlay>(d, s, op); }
void PixelSetScreenDA(TBpp32* d, const TBpp32* s, uint8_t op) { ModeDA<FScreen>(d, s, op); }
void PixelSetLightDA(TBpp32* d, const TBpp32* s, uint8_t op) { ModeDA<FLight>(d, s, op); }
void PixelSetDarkDA(TBpp32* d, const TBpp32* s, uint8_t op) { ModeDA<FDark>(d, s, op); }
void PixelSetDiffDA(TBpp32* d, const TBpp32* s, uint8_t op) { ModeDA<FDiff>(d, s, op); }
void PixelSetExclusionDA(TBpp32* d, const TBpp32* s, uint8_t op) { ModeDA<FExclusion>(d, s, op); }
void PixelSetDodgeDA(TBpp32* d, const TBpp32* s, uint8_t op) { ModeDA<FDodge>(d, s, op); }
void PixelSetBurnDA(TBpp32* d, const TBpp32* s, uint8_t op) { ModeDA<FBurn>(d, s, op); }
void PixelSetSoftLightDA(TBpp32* d, const TBpp32* s, uint8_t op) { ModeDA<FSoftLight>(d, s, op); }
void PixelSetHardLightDA(TBpp32* d, const TBpp32* s, uint8_t op) { ModeDA<FHardLight>(d, s, op); }
void PixelSetInvDA(TBpp32* d, const TBpp32* s, uint8_t op) { InvDA(d, s, op); }

// The order matters: ub keeps b on the 0..65025 scale, and MergeWeight and the three MergeChannel
// calls use that value with one shared weight e. Only afterwards is b narrowed to 8 bits and
// packed as the alpha, followed by r, g and b.
void MergeOpDA(int& dA, int& cs, int& a, int& b, int& r, int& g, int& bl, TBpp32* d, const TBpp32* s) {
    const uint32_t ua = static_cast<uint32_t>(a), ucs = static_cast<uint32_t>(cs);
    const uint32_t ub = static_cast<uint32_t>(b), udA = static_cast<uint32_t>(dA);
    const uint32_t e = MergeWeight(ub, udA);
    r = static_cast<int>(MergeChannel(s->r, d->r, static_cast<uint32_t>(r), ua, ucs, ub, udA, e));
    g = static_cast<int>(MergeChannel(s->g, d->g, static_cast<uint32_t>(g), ua, ucs, ub, udA, e));
    bl = static_cast<int>(MergeChannel(s->b, d->b, static_cast<uint32_t>(bl), ua, ucs, ub, udA, e));
    b = static_cast<int>(Div255(ub));
    d->value = Pack32(static_cast<uint32_t>(b), static_cast<uint32_t>(r), static_cast<uint32_t>(g),
                      static_cast<uint32_t>(bl));
}

// ---- 64-, 16- and 8-bit -----------------------------------------------------

void PixelSet(TBpp64* d, const TBpp64* s, uint16_t op) { Normal64(d, s, op); }
void PixelSetDA(TBpp64* d, const TBpp64* s, uint16_t op) { OverDA64(d, s, op); }
// Mixed depth: a 64-bit source is merged into a 32-bit destination word.
void PixelSet(TBpp32* d, const TBpp64* s, uint8_t op) { d->value = Normal64To32(d->value, s->value, op); }
void PixelSet(TBpp16* d, const TBpp16* s, uint16_t op) {
    d->value = static_cast<uint16_t>(Normal16(d->value, s->value, op));
}
void PixelSet(TBpp8* d, const TBpp8* s, uint8_t op) {
    d->value = static_cast<uint8_t>(Normal8(d->value, s->value, op));
}
void PixelSetAdd(TBpp8* d, const TBpp8* s, uint8_t op) {
    d->value = static_cast<uint8_t>(Add8(d->value, s->value, op));
}
void PixelSetSub(TBpp8* d, const TBpp8* s, uint8_t op) {
    d->value = static_cast<uint8_t>(Sub8(d->value, s->value, op));
}

// ---- 2 x 2 averages ---------------------------------------------------------

namespace {
// The plain mean of the four colours with the alpha set to full.
template <class P>
P OpaqueMean(const P* p, int stride, uint32_t full) {
    // The four pixels in row order: p, its right neighbour, and the two pixels one stride below.
    const P* q[4] = {p, p + 1, p + stride, p + stride + 1};
    uint32_t r = 0, g = 0, b = 0;
    for (const P* x : q) {
        r += x->r;
        g += x->g;
        b += x->b;
    }
    P out(0);
    out.a = static_cast<decltype(out.a)>(full);
    // Each channel truncates: 255, 255, 255 and 254 sum to 1019, and 1019 >> 2 gives 254.
    out.r = static_cast<decltype(out.r)>(r >> 2);
    out.g = static_cast<decltype(out.g)>(g >> 2);
    out.b = static_cast<decltype(out.b)>(b >> 2);
    return out;
}
}  // namespace

TBpp8 PixelGetAverage2x2(const TBpp8* p, int stride) {
    // Integer promotion keeps the four-byte sum, at most 1020, exact before the shift.
    return TBpp8(static_cast<uint8_t>((p[0].value + p[1].value + p[stride].value + p[stride + 1].value) >> 2));
}

TBpp16 PixelGetAverage2x2(const TBpp16* p, int stride) {
    // Widening the first term to 32 bits keeps a sum of up to 4 * 65535 = 262140 from wrapping
    // before the shift.
    return TBpp16(
        static_cast<uint16_t>((uint32_t{p[0].value} + p[1].value + p[stride].value + p[stride + 1].value) >> 2));
}

TBpp32 PixelGetAverage2x2(const TBpp32* p, int stride) {
    const TBpp32* q[4] = {p, p + 1, p + stride, p + stride + 1};
    CAlphaSum<TBpp32, uint32_t> sum;
    for (const TBpp32* x : q) sum.Add(*x);
    // All four opaque: the plain mean, the same bytes without the divisions.
    if (sum.a == 1020) return OpaqueMean(p, stride, 255);
    return sum.Mean(4);
}

TBpp64 PixelGetAverage2x2(const TBpp64* p, int stride) {
    const TBpp64* q[4] = {p, p + 1, p + stride, p + stride + 1};
    // S is the sum of the four 16-bit alphas, at most 262140.
    uint64_t S = 0;
    for (const TBpp64* x : q) S += x->a;
    // Four transparent pixels give the all-zero pixel, whatever colours they hold.
    if (S == 0) return TBpp64(0ull);
    if (S == 4 * 65535) return OpaqueMean(p, stride, 65535);
    uint64_t r = 0, g = 0, b = 0;
    // Weights are quartered here, unlike the 32-bit form.
    const uint64_t W = S >> 2;
    // Alphas such as 1, 1, 1 and 0 give S = 3 and W = 0, so the result is transparent and r / W is
    // never reached.
    if (W == 0) return TBpp64(0ull);
    for (const TBpp64* x : q) {
        // A channel term is at most 65535 * 16383, so four of them fit easily in 64 bits. With two
        // opaque white pixels and two transparent ones, W = 32767 and each weight is 16383, so red
        // is 2147319810 / 32767 = 65532.
        const uint64_t w = x->a >> 2;
        r += x->r * w;
        g += x->g * w;
        b += x->b * w;
    }
    // The result alpha is W, the mean of the four alphas.
    return TBpp64(Pack64(W, r / W, g / W, b / W));
}

// The Fast forms skip the alpha sums and always return full alpha, so they match the weighted
// forms only when all four pixels are opaque.
TBpp32 PixelGetAverage2x2Fast(const TBpp32* p, int stride) { return OpaqueMean(p, stride, 255); }
TBpp64 PixelGetAverage2x2Fast(const TBpp64* p, int stride) { return OpaqueMean(p, stride, 65535); }

}  // namespace neet
