// Row kernels whose source is a 32-bit image.
#include <cstring>

#include "engine/image/blt.h"
#include "engine/image/blt_kernel_util.h"
#include "engine/image/blt_rows.h"
#include "engine/image/bucket_fill.h"

namespace neet {

using namespace blend;
using namespace kernel;

namespace {

using I32 = CBltInfo<TBpp32>;

// Blends with a table or floating point, where skipping the transparent
// source pixels saves work.
template <WordBlend F>
void RowWordSkip(const I32* info, TBpp32* dst, const TBpp32* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        if (src[i].a != 0) dst[i].value = F(dst[i].value, src[i].value, op);
    }
}

template <PixelBlend F>
void RowPixelSkip(const I32* info, TBpp32* dst, const TBpp32* src, int count) {
    const uint8_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        if (src[i].a != 0) F(&dst[i], &src[i], op);
    }
}

// The DA modes: onto a transparent pixel the source itself, its alpha weighed
// by the opacity; elsewhere the mode's DA function.
template <auto F>
void RowDA(const I32* info, TBpp32* dst, const TBpp32* src, int count) {
    const uint8_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const TBpp32 s = src[i];
        if (s.a == 0) continue;
        if (dst[i].a != 0) {
            F(&dst[i], &s, op);
        } else {
            dst[i] = s;
            if (op != 255) dst[i].a = static_cast<uint8_t>(Div255(s.a * uint32_t{op}));
        }
    }
}

// A blend mode, by its path in the table of blt.h; the vectorised paths run
// in the row set of the processor (blt_rows.h).
template <TBlendPath kPath, auto F, Row32 CBltRows::*kRow>
void ModeRow(const I32* info, TBpp32* dst, const TBpp32* src, int count) {
    if constexpr (kPath == TBlendPath::Hsl) {
        RowPixelSkip<F>(info, dst, src, count);
    } else if constexpr (kPath == TBlendPath::Skip) {
        RowWordSkip<F>(info, dst, src, count);
    } else {
        (BltRows().*kRow)(info, dst, src, count);
    }
}

}  // namespace

// ---- onto 32-bit ------------------------------------------------------------

void CBlt32::Copy(const I32*, TBpp32* dst, const TBpp32* src, int count) {
    if (count > 0) std::memmove(dst, src, sizeof(TBpp32) * static_cast<size_t>(count));
}

void CBlt32::And(const I32*, TBpp32* dst, const TBpp32* src, int count) {
    uint32_t* d = Words(dst);
    const uint32_t* s = Words(src);
    for (int i = 0; i < count; ++i) d[i] &= s[i];
}

void CBlt32::Or(const I32*, TBpp32* dst, const TBpp32* src, int count) {
    uint32_t* d = Words(dst);
    const uint32_t* s = Words(src);
    for (int i = 0; i < count; ++i) d[i] |= s[i];
}

// The destination alpha never changes, not even when it is 0.
void CBlt32::Normal(const I32* info, TBpp32* dst, const TBpp32* src, int count) {
    BltRows().normal32(info, dst, src, count);
}

// The blend modes, from the table in blt.h.
#define NEET_DEFINE(mode, modeDA, path, word, da)                         \
    void CBlt32::mode(const I32* i, TBpp32* d, const TBpp32* s, int n) {  \
        ModeRow<TBlendPath::path, word, &CBltRows::mode##32>(i, d, s, n); \
    }                                                                     \
    void CBlt32::modeDA(const I32* i, TBpp32* d, const TBpp32* s, int n) { RowDA<da>(i, d, s, n); }
NEET_BLEND_MODES(NEET_DEFINE)
#undef NEET_DEFINE

// Partly transparent pixels included, every block vectorises (blt_rows_impl.h).
void CBlt32::NormalDA(const I32* info, TBpp32* dst, const TBpp32* src, int count) {
    BltRows().normalDA32(info, dst, src, count);
}

// Erase by the source alpha; the colour channels stay, also at alpha 0.
void CBlt32::Subalpha(const I32* info, TBpp32* dst, const TBpp32* src, int count) {
    const uint32_t op = info->opacity;
    uint32_t* d = Words(dst);
    const uint32_t* s = Words(src);
    for (int i = 0; i < count; ++i) {
        const u16 w = D16(U16(Ch(s[i], 24) * op));
        d[i] = WithAlpha(d[i], SubSat16(Ch(d[i], 24), w));
    }
}

void CBlt32::Subalpha_I(const I32* info, TBpp32* dst, const TBpp32* src, int count) {
    const uint32_t op = info->opacity;
    uint32_t* d = Words(dst);
    const uint32_t* s = Words(src);
    for (int i = 0; i < count; ++i) {
        const u16 w = D16(U16((255 - Ch(s[i], 24)) * op));
        d[i] = WithAlpha(d[i], SubSat16(Ch(d[i], 24), w));
    }
}

// Leaves out every source pixel equal to keyColor, transparent ones included.
void CBlt32::Key(const I32* info, TBpp32* dst, const TBpp32* src, int count) {
    const uint32_t op = info->opacity;
    const uint32_t key = info->keyColor.value;
    uint32_t* d = Words(dst);
    const uint32_t* s = Words(src);
    for (int i = 0; i < count; ++i) {
        const uint32_t sv = s[i], dv = d[i];
        d[i] = sv != key ? blend::Normal(dv, sv, op) : dv;
    }
}

// The source alpha is the opacity; the record's opacity is not used.
void CBlt32::A_Color(const I32* info, TBpp32* dst, const TBpp32* src, int count) {
    const TBpp32 color = info->color;
    for (int i = 0; i < count; ++i) {
        if (src[i].a != 0) OverDA(&dst[i], &color, src[i].a);
    }
}

// ---- onto 64-bit ------------------------------------------------------------

namespace {
// Widening by 256 (255 becomes 65280), unlike Bpp64(): 64-bit layers made from
// 32-bit sources have always been stored that way.
constexpr uint64_t Widen256(uint32_t v) {
    return uint64_t{v >> 24} << 56 | uint64_t{(v >> 16) & 255} << 40 | uint64_t{(v >> 8) & 255} << 24 |
           uint64_t{v & 255} << 8;
}
}  // namespace

void CBlt32::Copy(const I64*, TBpp64* dst, const TBpp32* src, int count) {
    for (int i = 0; i < count; ++i) dst[i].value = Widen256(src[i].value);
}

void CBlt32::NormalDA(const I64* info, TBpp64* dst, const TBpp32* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t sv = src[i].value;
        const uint32_t sA = sv >> 24;
        if (sA == 0) continue;
        if (dst[i].a == 0) {
            dst[i].value = uint64_t{(sA * op) >> 8} << 48 | (Widen256(sv) & 0x0000FFFFFFFFFFFFull);
        } else {
            const TBpp64 s(Widen256(sv));
            OverDA64(&dst[i], &s, op);
        }
    }
}

// ---- onto 8-bit -------------------------------------------------------------

// The darkness of the pixel weighted by its alpha; opacity is not used.
void CBlt32::Copy(const I8*, TBpp8* dst, const TBpp32* src, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i].value = static_cast<uint8_t>(Div255(src[i].a * (255u - ARGB2Y(src[i]))));
    }
}

void CBlt32::Normal(const I8* info, TBpp8* dst, const TBpp32* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t v = 255u - ARGB2Y(src[i]);
        dst[i].value = static_cast<uint8_t>(Normal8(dst[i].value, v, Div255(src[i].a * op)));
    }
}

void CBlt32::Sub(const I8* info, TBpp8* dst, const TBpp32* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t v = 255u - ARGB2Y(src[i]);
        dst[i].value = static_cast<uint8_t>(Sub8(dst[i].value, v, Div255(src[i].a * op)));
    }
}

// 0 where the pixel counts as the reference colour, 255 elsewhere. With a
// tolerance both colours are compared as they look over opaque white.
void CBlt32::Bucket(const I8* info, TBpp8* dst, const TBpp32* src, int count) {
    const uint32_t ref = info->refColor.value;
    const int t = info->tolerance;
    if (t <= 1) {
        for (int i = 0; i < count; ++i) dst[i].value = src[i].value == ref ? 0 : 255;
        return;
    }
    const uint32_t refW = BucketFlatten(ref);
    for (int i = 0; i < count; ++i) dst[i].value = BucketBreakFlat(src[i].value, ref, refW, t) ? 255 : 0;
}

// ---- onto 1-bit -------------------------------------------------------------

// Pixels with alpha below 128 leave their bit; opacity is not used.
void CBlt32::Normal(const I1*, TBpp1* dstRow, const TBpp32* src, int dstBit, int count) {
    for (int i = 0; i < count; ++i) {
        if (src[i].a < 128) continue;
        if (uint32_t{src[i].r} + src[i].g + src[i].b > 383) {
            ClearBit(dstRow, dstBit + i);
        } else {
            SetBit(dstRow, dstBit + i);
        }
    }
}

void CBlt32::Sub(const I1*, TBpp1* dstRow, const TBpp32* src, int dstBit, int count) {
    for (int i = 0; i < count; ++i) {
        if (src[i].a >= 128 && uint32_t{src[i].r} + src[i].g + src[i].b <= 383) ClearBit(dstRow, dstBit + i);
    }
}

// ---- dispatch -----------------------------------------------------------------

TBltFunc<TBpp32, TBpp32> CBlt32::GetFunc32(const I32* info) {
    using T = TBltType;
    if (const auto f = BlendModeKernel<CBlt32, TBltFunc<TBpp32, TBpp32>>(info->type)) return f;
    switch (info->type) {
    case T::And: return And;
    case T::Or: return Or;
    case T::Normal: return Normal;
    case T::NormalDA: return NormalDA;
    case T::SubAlpha: return Subalpha;
    case T::SubAlpha_I: return Subalpha_I;
    case T::Key: return Key;
    case T::A_Color: return A_Color;
    default: return Copy;
    }
}

TBltFunc<TBpp64, TBpp32> CBlt32::GetFunc64(const I64* info) {
    if (info->type == TBltType::NormalDA) return NormalDA;
    return Copy;
}

TBltFunc<TBpp8, TBpp32> CBlt32::GetFunc8(const I8* info) {
    switch (info->type) {
    case TBltType::Normal:
    case TBltType::NormalDA: return Normal;
    case TBltType::Sub: return Sub;
    case TBltType::Bucket: return Bucket;
    default: return Copy;
    }
}

TBltFunc<TBpp1, TBpp32> CBlt32::GetFunc1(const I1* info) {
    if (info->type == TBltType::Sub) return Sub;
    return Normal;
}

void BucketPushSeedLeak(std::vector<NPOS>& seeds, int x, int y, std::vector<bool>& flags, bool flag) {
    seeds.emplace_back(x, y);
    flags.push_back(flag);
}

}  // namespace neet
