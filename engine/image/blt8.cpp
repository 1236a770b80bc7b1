// Row kernels whose source is 8-bit coverage (brush dabs, masks, 8-bit
// layers), and the masked row entry BltMask.
#include <cstring>

#include "engine/image/blt.h"
#include "engine/image/blt_kernel_util.h"
#include "engine/image/blt_rows.h"

namespace neet {

using namespace blend;
using namespace kernel;

namespace {

using I32 = CBltInfo<TBpp32>;

// The colour at weight scale(c) through a word blend, skipping c = 0, for
// blends with a table.
template <WordBlend F>
void CoverWordSkip(const I32* info, TBpp32* dst, const TBpp8* src, int count) {
    const uint32_t c = info->color.value, op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t v = src[i].value;
        if (v != 0) dst[i].value = F(dst[i].value, c, Scale(v, op));
    }
}

template <PixelBlend F>
void CoverPixel(const I32* info, TBpp32* dst, const TBpp8* src, int count) {
    const TBpp32 c = info->color;
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t v = src[i].value;
        if (v != 0) F(&dst[i], &c, static_cast<uint8_t>(Scale(v, op)));
    }
}

// The DA modes: a transparent pixel takes the colour with the coverage as its
// alpha; elsewhere the DA function at weight (c * (op + 1)) >> 8.
template <auto F>
void CoverDA(const I32* info, TBpp32* dst, const TBpp8* src, int count) {
    const TBpp32 c = info->color;
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t v = src[i].value;
        if (v == 0) continue;
        const uint32_t e = (v * (op + 1)) >> 8;
        if (dst[i].a == 0) {
            dst[i].value = WithAlpha(c.value, e);
        } else {
            F(&dst[i], &c, static_cast<uint8_t>(e));
        }
    }
}

// The opacity counts twice below full coverage: once in the amount m_k and
// once in the weight h.
void InvertCover(const I32* info, TBpp32* dst, const TBpp8* src, int count) {
    const TBpp32 c = info->color;
    const uint32_t op = info->opacity;
    const uint32_t mr = Div255((255u - c.r) * op), mg = Div255((255u - c.g) * op), mb = Div255((255u - c.b) * op);
    for (int i = 0; i < count; ++i) {
        const uint32_t v = src[i].value;
        if (v == 0) continue;
        // At full coverage and opacity h = 256 and the amount is m_k itself.
        const uint32_t h = Scale(v, op) + 1;
        TBpp32& d = dst[i];
        d.r = static_cast<uint8_t>(InvertBy(d.r, static_cast<int>((mr * h) >> 8)));
        d.g = static_cast<uint8_t>(InvertBy(d.g, static_cast<int>((mg * h) >> 8)));
        d.b = static_cast<uint8_t>(InvertBy(d.b, static_cast<int>((mb * h) >> 8)));
    }
}

// A blend mode, by its path in the table of blt.h; the vectorised path runs
// in the row set of the processor (blt_rows.h).
template <TBlendPath kPath, auto F, Cover32 CBltRows::*kRow>
void ModeCover(const I32* info, TBpp32* dst, const TBpp8* src, int count) {
    if constexpr (kPath == TBlendPath::Hsl) {
        CoverPixel<F>(info, dst, src, count);
    } else if constexpr (kPath == TBlendPath::Skip) {
        CoverWordSkip<F>(info, dst, src, count);
    } else if constexpr (kPath == TBlendPath::Invert) {
        InvertCover(info, dst, src, count);
    } else {
        (BltRows().*kRow)(info, dst, src, count);
    }
}

// (x + 1 + ((x + 1) >> 8)) >> 8 on products of an 8-bit and a 16-bit value,
// where it is not an exact division by 255 but what 64-bit layers hold.
constexpr uint32_t Weight16(uint32_t x) { return (x + 1 + ((x + 1) >> 8)) >> 8; }

// The 32-bit Normal rule at 16 bits per channel: the colour's channels laid
// over the pixel at weight u, the pixel's alpha kept (and the colour's alpha
// not read), so protect-alpha holds on 64-bit layers as on 32-bit ones.
inline void NormalKeepAlpha64(TBpp64* d, uint64_t cv, uint32_t u) {
    constexpr uint64_t kAlpha = 0xFFFF000000000000ull;
    const uint64_t dv = d->value;
    if (u == 0) return;
    if (u >= 65535) {
        d->value = (dv & kAlpha) | (cv & ~kAlpha);
        return;
    }
    const uint64_t iu = 65535 - u;
    auto ch = [&](int shift) { return (((dv >> shift) & 0xFFFF) * iu + ((cv >> shift) & 0xFFFF) * u) / 65535; };
    d->value = (dv & kAlpha) | ch(32) << 32 | ch(16) << 16 | ch(0);
}

void Normal64Cover(const CBltInfo<TBpp64>* info, TBpp64* dst, const TBpp8* src, int count) {
    const uint64_t cv = info->color.value;
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t v = src[i].value;
        if (v != 0) NormalKeepAlpha64(&dst[i], cv, v == 255 ? op : Weight16(v * op));
    }
}

}  // namespace

// ---- onto 32-bit ------------------------------------------------------------

// Full coverage at full opacity stores the colour's channels whatever its
// alpha; the destination alpha never changes (blt_rows_impl.h).
void CBlt8::Normal(const I32* info, TBpp32* dst, const TBpp8* src, int count) {
    BltRows().normal8(info, dst, src, count);
}

// The brush path onto colour layers (blt_rows_impl.h).
void CBlt8::NormalDA(const I32* info, TBpp32* dst, const TBpp8* src, int count) {
    BltRows().normalDA8(info, dst, src, count);
}

// The blend modes, from the table in blt.h.
#define NEET_DEFINE(mode, modeDA, path, word, da)                          \
    void CBlt8::mode(const I32* i, TBpp32* d, const TBpp8* s, int n) {     \
        ModeCover<TBlendPath::path, word, &CBltRows::mode##8>(i, d, s, n); \
    }                                                                      \
    void CBlt8::modeDA(const I32* i, TBpp32* d, const TBpp8* s, int n) { CoverDA<da>(i, d, s, n); }
NEET_BLEND_MODES(NEET_DEFINE)
#undef NEET_DEFINE

// Paints the colour where the coverage is absent (s = 0 included).
void CBlt8::Color_I(const I32* info, TBpp32* dst, const TBpp8* src, int count) {
    const uint32_t c = info->color.value, op = info->opacity;
    uint32_t* d = Words(dst);
    for (int i = 0; i < count; ++i) {
        // Full coverage gives v = 0 and so weight 0: the pixel stays.
        const u16 v = U16((255 - src[i].value) * op);
        d[i] = v == 65025 ? c : blend::Normal(d[i], c, D16(v));
    }
}

// A pixel erased to alpha 0 is cleared whole, so erased areas compare equal.
void CBlt8::Subalpha(const I32* info, TBpp32* dst, const TBpp8* src, int count) {
    const uint32_t op = info->opacity;
    uint32_t* d = Words(dst);
    for (int i = 0; i < count; ++i) {
        const u16 v = src[i].value;
        const u16 a = SubSat16(Ch(d[i], 24), D16(U16(v * op)));
        const uint32_t erased = a == 0 ? 0u : WithAlpha(d[i], a);
        d[i] = v == 0 ? d[i] : erased;  // no coverage must not clear transparent pixels
    }
}

void CBlt8::Subalpha_I(const I32* info, TBpp32* dst, const TBpp8* src, int count) {
    const uint32_t op = info->opacity;
    uint32_t* d = Words(dst);
    for (int i = 0; i < count; ++i) {
        const u16 v = src[i].value;
        const u16 a = SubSat16(Ch(d[i], 24), D16(U16((255 - v) * op)));
        const uint32_t erased = a == 0 ? 0u : WithAlpha(d[i], a);
        d[i] = v == 255 ? d[i] : erased;
    }
}

// Moves every channel, alpha included, by up to 127: channels below 128 up,
// the others down.
void CBlt8::ArgbMove(const I32* info, TBpp32* dst, const TBpp8* src, int count) {
    const uint32_t op = info->opacity;
    uint32_t* dw = Words(dst);
    for (int i = 0; i < count; ++i) {
        const u16 e = D16(U16(D16(U16(src[i].value * op)) * 127));
        const uint32_t d = dw[i];
        auto move = [e](u16 v) { return uint32_t{v >= 128 ? U16(v - e) : U16(v + e)}; };
        dw[i] = move(Ch(d, 24)) << 24 | move(Ch(d, 16)) << 16 | move(Ch(d, 8)) << 8 | move(Ch(d, 0));
    }
}

// ---- onto 64-bit (16-bit opacity) -----------------------------------------------

void CBlt8::NormalDA(const I64* info, TBpp64* dst, const TBpp8* src, int count) {
    const TBpp64 color = info->color;
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t v = src[i].value;
        if (v == 0) continue;
        const uint32_t u = Weight16(v * op);
        const uint32_t dA = dst[i].a;
        if (dA == 0) {
            dst[i].value = (color.value & 0x0000FFFFFFFFFFFFull) | uint64_t{v == 255 ? op : u} << 48;
        } else if (v == 255 && op == 65535) {
            dst[i] = color;
        } else if (dA == 65535) {
            Normal64(&dst[i], &color, u);
        } else {
            OverDA64(&dst[i], &color, u);
        }
    }
}

// The opacity is not used by the three alpha kernels below.
void CBlt8::Subalpha(const I64*, TBpp64* dst, const TBpp8* src, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t v = src[i].value;
        if (v == 0) continue;
        dst[i].a = v == 255 ? 0 : static_cast<uint16_t>(SubSat(dst[i].a, v * 256));
    }
}

void CBlt8::Subalpha_I(const I64*, TBpp64* dst, const TBpp8* src, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t v = src[i].value;
        if (v == 255) continue;
        dst[i].a = v == 0 ? 0 : static_cast<uint16_t>(SubSat(dst[i].a, (255 - v) * 256));
    }
}

void CBlt8::MaxAlpha(const I64*, TBpp64* dst, const TBpp8* src, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t v = src[i].value;
        if (v == 255) continue;
        dst[i].a = v == 0 ? 0 : static_cast<uint16_t>(std::min<uint32_t>(dst[i].a, v * 256));
    }
}

// ---- onto 16-bit ------------------------------------------------------------

// v * 256, not v * 257: stored density buffers depend on it.
void CBlt8::Copy(const I16*, TBpp16* dst, const TBpp8* src, int count) {
    for (int i = 0; i < count; ++i) dst[i].value = static_cast<uint16_t>(src[i].value << 8);
}

// ---- onto 8-bit -------------------------------------------------------------

void CBlt8::Copy(const I8*, TBpp8* dst, const TBpp8* src, int count) {
    if (count > 0) std::memmove(dst, src, static_cast<size_t>(count));
}
void CBlt8::And(const I8*, TBpp8* dst, const TBpp8* src, int count) {
    for (int i = 0; i < count; ++i) dst[i].value &= src[i].value;
}
void CBlt8::Or(const I8*, TBpp8* dst, const TBpp8* src, int count) {
    for (int i = 0; i < count; ++i) dst[i].value |= src[i].value;
}
void CBlt8::Normal(const I8* info, TBpp8* dst, const TBpp8* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) dst[i].value = static_cast<uint8_t>(Normal8(dst[i].value, src[i].value, op));
}
void CBlt8::Add(const I8* info, TBpp8* dst, const TBpp8* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) dst[i].value = static_cast<uint8_t>(Add8(dst[i].value, src[i].value, op));
}
void CBlt8::Sub(const I8* info, TBpp8* dst, const TBpp8* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) dst[i].value = static_cast<uint8_t>(Sub8(dst[i].value, src[i].value, op));
}
// Opacity is not used.
void CBlt8::Mul(const I8*, TBpp8* dst, const TBpp8* src, int count) {
    for (int i = 0; i < count; ++i) dst[i].value = static_cast<uint8_t>(Div255(uint32_t{src[i].value} * dst[i].value));
}
void CBlt8::Sub_I(const I8* info, TBpp8* dst, const TBpp8* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) dst[i].value = static_cast<uint8_t>(Sub8(dst[i].value, 255u - src[i].value, op));
}
// The record's colour through the coverage; at zero coverage the blend gives
// the pixel back and at full coverage and opacity the colour itself.
void CBlt8::Color(const I8* info, TBpp8* dst, const TBpp8* src, int count) {
    const uint32_t col = info->color.value, op = info->opacity;
    for (int i = 0; i < count; ++i) {
        dst[i].value = static_cast<uint8_t>(Normal8(dst[i].value, col, Scale(src[i].value, op)));
    }
}
void CBlt8::Above(const I8* info, TBpp8* dst, const TBpp8* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t d = dst[i].value;
        dst[i].value = static_cast<uint8_t>(std::max(d, Normal8(d, src[i].value, op)));
    }
}
void CBlt8::Below(const I8* info, TBpp8* dst, const TBpp8* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t d = dst[i].value;
        dst[i].value = static_cast<uint8_t>(std::min(d, Normal8(d, src[i].value, op)));
    }
}
void CBlt8::Key(const I8* info, TBpp8* dst, const TBpp8* src, int count) {
    const uint32_t op = info->opacity, key = info->keyColor.value;
    for (int i = 0; i < count; ++i) {
        const uint32_t s = src[i].value, d = dst[i].value;
        dst[i].value = static_cast<uint8_t>(s != key ? Normal8(d, s, op) : d);
    }
}

// ---- onto 1-bit: coverage thresholded at 128; opacity not used ------------------

void CBlt8::Or(const I1*, TBpp1* dstRow, const TBpp8* src, int dstBit, int count) {
    for (int i = 0; i < count; ++i) {
        if (src[i].value >= 128) SetBit(dstRow, dstBit + i);
    }
}
void CBlt8::Sub(const I1*, TBpp1* dstRow, const TBpp8* src, int dstBit, int count) {
    for (int i = 0; i < count; ++i) {
        if (src[i].value >= 128) ClearBit(dstRow, dstBit + i);
    }
}
void CBlt8::Sub_I(const I1*, TBpp1* dstRow, const TBpp8* src, int dstBit, int count) {
    for (int i = 0; i < count; ++i) {
        if (src[i].value < 128) ClearBit(dstRow, dstBit + i);
    }
}

// ---- dispatch -----------------------------------------------------------------

TBltFunc<TBpp64, TBpp8> CBlt8::GetFunc64(const I64* info) {
    switch (info->type) {
    case TBltType::SubAlpha: return Subalpha;
    case TBltType::SubAlpha_I: return Subalpha_I;
    case TBltType::MaxAlpha: return MaxAlpha;
    case TBltType::Normal: return Normal64Cover;
    default: return NormalDA;
    }
}

TBltFunc<TBpp32, TBpp8> CBlt8::GetFunc32(const I32* info) {
    using T = TBltType;
    if (const auto f = BlendModeKernel<CBlt8, TBltFunc<TBpp32, TBpp8>>(info->type)) return f;
    switch (info->type) {
    case T::NormalDA: return NormalDA;
    case T::Color_I: return Color_I;
    case T::SubAlpha: return Subalpha;
    case T::SubAlpha_I: return Subalpha_I;
    case T::ArgbMove: return ArgbMove;
    default: return Normal;
    }
}

TBltFunc<TBpp16, TBpp8> CBlt8::GetFunc16(const I16*) { return Copy; }

TBltFunc<TBpp8, TBpp8> CBlt8::GetFunc8(const I8* info) {
    switch (info->type) {
    case TBltType::And: return And;
    case TBltType::Or: return Or;
    case TBltType::Normal: return Normal;
    case TBltType::Add: return Add;
    case TBltType::Sub: return Sub;
    case TBltType::Mul: return Mul;
    case TBltType::Sub_I: return Sub_I;
    case TBltType::Color: return Color;
    case TBltType::Above: return Above;
    case TBltType::Below: return Below;
    case TBltType::Key: return Key;
    default: return Copy;
    }
}

TBltFunc<TBpp1, TBpp8> CBlt8::GetFunc1(const I1* info) {
    switch (info->type) {
    case TBltType::Sub: return Sub;
    case TBltType::Sub_I: return Sub_I;
    default: return Or;
    }
}

// ---- masked rows ----------------------------------------------------------------

void BltMask(const CBltInfo<TBpp64>* info, const TBpp8* src, int srcX, TBpp64* dst, int dstX, int count,
             const TBpp8* mask) {
    if (src == nullptr || dst == nullptr || mask == nullptr) return;
    const TBltType type = info->type;
    if (type != TBltType::NormalDA && type != TBltType::Normal && type != TBltType::SubAlpha) return;
    const TBpp64 color = info->color;
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t c = src[srcX + i].value, m = mask[srcX + i].value;
        if (c == 0 || m == 0) continue;
        uint32_t e = c == 255 ? op : Weight16(c * op);
        if (m != 255) e = Weight16(m * e);
        TBpp64& d = dst[dstX + i];
        if (type == TBltType::NormalDA) {
            OverDA64(&d, &color, e);
        } else if (type == TBltType::Normal) {
            // As on 32-bit rows: below full weight the colour's alpha counts.
            NormalKeepAlpha64(&d, color.value,
                              e >= 65535 ? e : static_cast<uint32_t>(uint64_t{A64(color)} * e / 65535));
        } else {
            d.a = static_cast<uint16_t>(SubSat(d.a, e));
        }
    }
}

void BltMask(const CBltInfo<TBpp32>* info, const TBpp8* src, int srcX, TBpp32* dst, int dstX, int count,
             const TBpp8* mask) {
    if (src == nullptr || dst == nullptr || mask == nullptr) return;
    const TBltType type = info->type;
    if (type != TBltType::Normal && type != TBltType::NormalDA && type != TBltType::SubAlpha) return;
    const TBpp32 color = info->color;
    const uint32_t cv = color.value, cA = cv >> 24, op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t c = src[srcX + i].value, m = mask[srcX + i].value;
        if (c == 0 || m == 0) continue;
        uint32_t v = Scale(c, op);
        if (m != 255) v = Div255(m * v);
        TBpp32& d = dst[dstX + i];
        if (type == TBltType::Normal) {
            d.value = v == 255 ? KeepAlpha(d.value, cv) : blend::Normal(d.value, cv, v);
        } else if (type == TBltType::NormalDA) {
            if (cA == 255 && v == 255) {
                d.value = cv;
            } else if (d.a == 0) {
                d.value = v == 255 ? cv : WithAlpha(cv, Div255(cA * v));
            } else if (d.a == 255) {
                d.value = blend::Normal(d.value, cv, v);
            } else {
                OverDA(&d, &color, v);
            }
        } else {
            d.a = static_cast<uint8_t>(SubSat(d.a, v));
        }
    }
}

void BltMask(const CBltInfo<TBpp8>* info, const TBpp8* src, int srcX, TBpp8* dst, int dstX, int count,
             const TBpp8* mask) {
    if (src == nullptr || dst == nullptr || mask == nullptr) return;
    const bool sub = info->type == TBltType::Sub;
    if (!sub && info->type != TBltType::Normal && info->type != TBltType::Color) return;
    const uint32_t col = info->color.value, op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t c = src[srcX + i].value, m = mask[srcX + i].value;
        if (c == 0 || m == 0) continue;
        uint32_t f = Scale(c, op);
        if (m != 255) f = Div255(m * f);
        const uint32_t d = dst[dstX + i].value;
        dst[dstX + i].value = static_cast<uint8_t>(sub ? SubSat(d, f) : Normal8(d, col, f));
    }
}

void BltMask(const CBltInfo<TBpp1>* info, const TBpp8* src, int srcX, TBpp1* dst, int dstX, int count,
             const TBpp8* mask) {
    if (src == nullptr || dst == nullptr || mask == nullptr) return;
    const bool set = info->type == TBltType::Or;
    if (!set && info->type != TBltType::Sub) return;
    for (int i = 0; i < count; ++i) {
        if (src[srcX + i].value < 128 || mask[srcX + i].value < 128) continue;
        if (set) {
            SetBit(dst, dstX + i);
        } else {
            ClearBit(dst, dstX + i);
        }
    }
}

}  // namespace neet
