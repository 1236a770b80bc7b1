// Row kernels whose source is a packed 1-bit row: a set bit paints the
// record's colour (or black) onto the destination.
#include "engine/base/bits.h"
#include "engine/image/blt.h"
#include "engine/image/blt_kernel_util.h"

namespace neet {

using namespace blend;
using namespace kernel;

namespace {

using I32 = CBltInfo<TBpp32>;

// Runs f(destination pixel) on every pixel whose source bit is set.
template <class F>
inline void ForSetBits(TBpp32* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count, F f) {
    // Bits are tested one at a time from bit srcBit, while pixels are counted from dstIndex, so
    // the source and destination offsets stay independent. A count of zero or less touches
    // nothing, and pixels under clear bits keep their value.
    for (int i = 0; i < count; ++i) {
        if (GetBit(srcRow, srcBit + i)) f(dstRow[dstIndex + i]);
    }
}

template <WordBlend F>
void BitsWord(const I32* info, TBpp32* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count) {
    // The colour word and opacity are read once per row. F gets the whole packed destination word,
    // the colour word and the opacity, and its result replaces the pixel.
    const uint32_t c = info->color.value, op = info->opacity;
    ForSetBits(dstRow, srcRow, srcBit, dstIndex, count, [&](TBpp32& d) { d.value = F(d.value, c, op); });
}

template <auto F>
void BitsPixel(const I32* info, TBpp32* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count) {
    // The colour is copied into a local so each call of F gets a pointer to the same value for the
    // whole row.
    const TBpp32 c = info->color;
    const uint8_t op = info->opacity;
    ForSetBits(dstRow, srcRow, srcBit, dstIndex, count, [&](TBpp32& d) { F(&d, &c, op); });
}

// The HSL DA modes paint the colour with alpha = opacity onto transparent
// pixels, ignoring the colour's own alpha.
template <auto F>
void BitsHslDA(const I32* info, TBpp32* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count) {
    const TBpp32 c = info->color;
    const uint8_t op = info->opacity;
    ForSetBits(dstRow, srcRow, srcBit, dstIndex, count, [&](TBpp32& d) {
        // A transparent destination takes the colour's RGB with the opacity as its alpha. For
        // example, opacity 128 gives alpha 128 whether the colour's alpha is 255 or 10, and F is
        // not called for that pixel.
        if (d.a == 0) {
            d.value = WithAlpha(c.value, op);
        } else {
            F(&d, &c, op);
        }
    });
}

// Each channel moves toward its inverse by the colour's darkness times the
// opacity; the alpha stays.
void InvertBits(const I32* info, TBpp32* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count) {
    const TBpp32 c = info->color;
    const uint32_t op = info->opacity;
    // The amount per channel is Div255((255 - channel) * opacity), worked out once for the row.
    // For example, r = 0 at opacity 255 gives 255, and r = 255 gives 0, which leaves that channel
    // as it is.
    const int mr = static_cast<int>(Div255((255u - c.r) * op));
    const int mg = static_cast<int>(Div255((255u - c.g) * op));
    const int mb = static_cast<int>(Div255((255u - c.b) * op));
    ForSetBits(dstRow, srcRow, srcBit, dstIndex, count, [&](TBpp32& d) {
        d.r = static_cast<uint8_t>(InvertBy(d.r, mr));
        d.g = static_cast<uint8_t>(InvertBy(d.g, mg));
        d.b = static_cast<uint8_t>(InvertBy(d.b, mb));
    });
}

// A blend mode and its DA twin, by the mode's path in the table of blt.h.
// Only set bits are visited, so Skip needs no test of its own.
template <TBlendPath kPath, auto F>
void ModeBits(const I32* info, TBpp32* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count) {
    // The path is a template argument, so if constexpr keeps one branch per mode. The Invert path
    // never calls F, and every path other than Hsl and Invert calls F as a word blend.
    if constexpr (kPath == TBlendPath::Hsl) {
        BitsPixel<F>(info, dstRow, srcRow, srcBit, dstIndex, count);
    } else if constexpr (kPath == TBlendPath::Invert) {
        InvertBits(info, dstRow, srcRow, srcBit, dstIndex, count);
    } else {
        BitsWord<F>(info, dstRow, srcRow, srcBit, dstIndex, count);
    }
}
template <TBlendPath kPath, auto F>
void ModeBitsDA(const I32* info, TBpp32* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count) {
    // Only Hsl goes through BitsHslDA's special case for transparent pixels; every other path
    // calls the DA function straight on each painted pixel.
    if constexpr (kPath == TBlendPath::Hsl) {
        BitsHslDA<F>(info, dstRow, srcRow, srcBit, dstIndex, count);
    } else {
        BitsPixel<F>(info, dstRow, srcRow, srcBit, dstIndex, count);
    }
}

}  // namespace

// ---- onto 32-bit ------------------------------------------------------------

void CBlt1::Copy(const I32*, TBpp32* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count) {
    // Every pixel in the range is written whether or not its bit is set: set gives opaque black
    // and clear gives opaque white. The record is not read.
    for (int i = 0; i < count; ++i) {
        dstRow[dstIndex + i].value = GetBit(srcRow, srcBit + i) ? 0xFF000000u : 0xFFFFFFFFu;
    }
}

void CBlt1::Or(const I32*, TBpp32* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count) {
    // Opaque black goes only under set bits; pixels under clear bits keep their value.
    ForSetBits(dstRow, srcRow, srcBit, dstIndex, count, [](TBpp32& d) { d.value = 0xFF000000u; });
}

// Inverts the whole destination word, alpha included.
void CBlt1::Xor(const I32* info, TBpp32* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count) {
    // At opacity 255 the complement is stored as it is. Below that, blend::Normal mixes the
    // complement into the old word with the opacity as weight.
    const uint32_t op = info->opacity;
    ForSetBits(dstRow, srcRow, srcBit, dstIndex, count, [&](TBpp32& d) {
        const uint32_t v = ~d.value;
        d.value = op == 255 ? v : blend::Normal(d.value, v, op);
    });
}

// Transparent destination pixels are left alone; the alpha never changes.
void CBlt1::Normal(const I32* info, TBpp32* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count) {
    // e scales the colour's alpha by the opacity without a division. With op 255 and cA 255, e is
    // 256*255>>8 = 255; with op 128 it is 129*255>>8 = 128.
    const uint32_t c = info->color.value, cA = c >> 24, op = info->opacity;
    // Only a fully opaque colour at full opacity takes the store path, which replaces the colour
    // channels outright instead of mixing by e.
    const bool store = cA == 255 && op == 255;
    const uint32_t e = ((op + 1) * cA) >> 8;
    ForSetBits(dstRow, srcRow, srcBit, dstIndex, count, [&](TBpp32& d) {
        if (d.a == 0) return;
        d.value = store ? KeepAlpha(d.value, c) : Mix256(d.value, c, e);
    });
}

// The tests run in order: transparent destination, then full colour at full opacity, then opaque
// destination, then everything else through OverDA with the raw opacity.
void CBlt1::NormalDA(const I32* info, TBpp32* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count) {
    const TBpp32 color = info->color;
    const uint32_t c = color.value, cA = c >> 24, op = info->opacity;
    const uint32_t e = (cA * (op + 1)) >> 8;
    ForSetBits(dstRow, srcRow, srcBit, dstIndex, count, [&](TBpp32& d) {
        const uint32_t dA = d.a;
        if (dA == 0) {
            d.value = op == 255 ? c : WithAlpha(c, e);
        } else if (cA == 255 && op == 255) {
            d.value = c;
        } else if (dA == 255) {
            d.value = Mix256(d.value, c, e);
        } else {
            OverDA(&d, &color, op);
        }
    });
}

// The blend modes, from the table in blt.h.
#define NEET_DEFINE(mode, modeDA, path, word, da)                                        \
    void CBlt1::mode(const I32* i, TBpp32* d, const TBpp1* s, int sb, int di, int n) {   \
        ModeBits<TBlendPath::path, word>(i, d, s, sb, di, n);                            \
    }                                                                                    \
    void CBlt1::modeDA(const I32* i, TBpp32* d, const TBpp1* s, int sb, int di, int n) { \
        ModeBitsDA<TBlendPath::path, da>(i, d, s, sb, di, n);                            \
    }
// NEET_BLEND_MODES expands NEET_DEFINE once per table row. Each row defines mode from its word
// column through ModeBits and modeDA from its da column through ModeBitsDA, and its path picks the
// kernel.
NEET_BLEND_MODES(NEET_DEFINE)
#undef NEET_DEFINE

void CBlt1::Subalpha(const I32* info, TBpp32* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count) {
    // Only the alpha drops, by the opacity, and SubSat stops at 0. For example, alpha 100 at
    // opacity 255 gives 0, while the colour channels stay.
    const uint32_t op = info->opacity;
    ForSetBits(dstRow, srcRow, srcBit, dstIndex, count,
               [&](TBpp32& d) { d.a = static_cast<uint8_t>(SubSat(d.a, op)); });
}

// This is the reverse of Subalpha: pixels under clear bits lose alpha, and pixels under set bits
// are skipped.
void CBlt1::Subalpha_I(const I32* info, TBpp32* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        if (GetBit(srcRow, srcBit + i)) continue;
        TBpp32& d = dstRow[dstIndex + i];
        d.a = static_cast<uint8_t>(SubSat(d.a, op));
    }
}

// ---- onto 8-bit -------------------------------------------------------------

void CBlt1::Copy(const I8*, TBpp8* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count) {
    // Every pixel in the range is written: 255 for a set bit and 0 for a clear one. The record is
    // not read.
    for (int i = 0; i < count; ++i) dstRow[dstIndex + i].value = GetBit(srcRow, srcBit + i) ? 255 : 0;
}

// Only pixels under set bits become 255; the others keep their value.
void CBlt1::Or(const I8*, TBpp8* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count) {
    for (int i = 0; i < count; ++i) {
        if (GetBit(srcRow, srcBit + i)) dstRow[dstIndex + i].value = 255;
    }
}

// ---- onto 1-bit: runs of bits combined by a raster operation -------------------

namespace {
// Both rows are passed as bytes with their own bit offsets, and BitCopy combines count bits under
// the raster operation.
inline void Bits(TRop rop, TBpp1* dstRow, const TBpp1* srcRow, int srcBit, int dstBit, int count) {
    BitCopy(reinterpret_cast<const uint8_t*>(srcRow), srcBit, count, reinterpret_cast<uint8_t*>(dstRow), dstBit, rop);
}
}  // namespace

// Each 1-bit mode maps to one raster operation. Above uses the same ROP_OR as Or, Below the same
// ROP_AND as And, and Sub uses ROP_ANDNOT.
void CBlt1::Copy(const I1*, TBpp1* d, const TBpp1* s, int sb, int db, int n) { Bits(ROP_COPY, d, s, sb, db, n); }
void CBlt1::And(const I1*, TBpp1* d, const TBpp1* s, int sb, int db, int n) { Bits(ROP_AND, d, s, sb, db, n); }
void CBlt1::Or(const I1*, TBpp1* d, const TBpp1* s, int sb, int db, int n) { Bits(ROP_OR, d, s, sb, db, n); }
void CBlt1::Xor(const I1*, TBpp1* d, const TBpp1* s, int sb, int db, int n) { Bits(ROP_XOR, d, s, sb, db, n); }
void CBlt1::Sub(const I1*, TBpp1* d, const TBpp1* s, int sb, int db, int n) { Bits(ROP_ANDNOT, d, s, sb, db, n); }
void CBlt1::Above(const I1*, TBpp1* d, const TBpp1* s, int sb, int db, int n) { Bits(ROP_OR, d, s, sb, db, n); }
void CBlt1::Below(const I1*, TBpp1* d, const TBpp1* s, int sb, int db, int n) { Bits(ROP_AND, d, s, sb, db, n); }

// ---- dispatch -----------------------------------------------------------------

TBltFunc<TBpp32, TBpp1> CBlt1::GetFunc32(const I32* info) {
    using T = TBltType;
    // The blend-mode table is asked first, and a non-null kernel from it wins. Only types it does
    // not cover reach the switch, where any unlisted type falls back to Copy.
    if (const auto f = BlendModeKernel<CBlt1, TBltFunc<TBpp32, TBpp1>>(info->type)) return f;
    switch (info->type) {
    case T::Or: return Or;
    case T::Xor: return Xor;
    case T::Normal: return Normal;
    case T::NormalDA: return NormalDA;
    case T::SubAlpha: return Subalpha;
    case T::SubAlpha_I: return Subalpha_I;
    default: return Copy;
    }
}

// Or is the only 8-bit choice besides Copy, and every other type copies.
TBltFunc<TBpp8, TBpp1> CBlt1::GetFunc8(const I8* info) {
    if (info->type == TBltType::Or) return Or;
    return Copy;
}

// Any type not listed, Copy included, returns the copy kernel.
TBltFunc<TBpp1, TBpp1> CBlt1::GetFunc1(const I1* info) {
    switch (info->type) {
    case TBltType::And: return And;
    case TBltType::Or: return Or;
    case TBltType::Xor: return Xor;
    case TBltType::Sub: return Sub;
    case TBltType::Above: return Above;
    case TBltType::Below: return Below;
    default: return Copy;
    }
}

}  // namespace neet
