// The bodies of the hot row loops (blt_rows.h). No include guard on purpose:
// each blt_rows_*.cpp includes this file once, with NEET_ROWS_NS naming its
// namespace, inside the instruction-set region it builds for. Every function a
// loop calls is defined here or is a small inline helper that the compiler
// inlines into the loop; a function defined elsewhere would run at the
// baseline instruction set.
//
// The rows work in blocks of 64 pixels, tested once each: a block whose source
// adds nothing is left alone without touching the destination, a block of full
// solid coverage is stored, a block without partly transparent destination
// pixels takes the cheap loop, and any other block the full "over", whose
// divisions are exact float ones (DivExact), so every loop vectorises. Results
// are those of the per-pixel rules, byte for byte.

namespace neet::kernel::NEET_ROWS_NS {
namespace {

using blend::Ch;
using blend::D16;
using blend::Div255;
using blend::DivExact;
using blend::Pack32;
using blend::u16;
using blend::U16;
using I32 = CBltInfo<TBpp32>;

#define NEET_ROW_INLINE [[gnu::always_inline]] inline

constexpr int kBlock = 64;
// The rows ask for their input this many pixels ahead: a row loop goes through
// memory faster than the hardware starts reading the lines after it.
constexpr int kAhead = 512;

// Asks for the lines of the block kAhead pixels after pixel i, where the row
// reaches that far.
template <class P>
NEET_ROW_INLINE void ReadAhead(const P* row, int i, int count) {
    if (i + kAhead + kBlock > count) return;
    const char* p = reinterpret_cast<const char*>(row + i + kAhead);
    for (int b = 0; b < static_cast<int>(kBlock * sizeof(P)); b += 64) __builtin_prefetch(p + b);
}

// Walks a 32 <- 32 row block by block, reading ahead, and hands on the
// blocks in which some source pixel has alpha (where every alpha is 0 the
// blends here all leave the destination as it is), saying whether every
// alpha is 255.
template <class Block>
NEET_ROW_INLINE void SourceBlocks(uint32_t* d, const uint32_t* s, int count, Block block) {
    for (int i0 = 0; i0 < count; i0 += kBlock) {
        const int end = std::min(count, i0 + kBlock);
        ReadAhead(s, i0, count);
        ReadAhead(d, i0, count);
        uint32_t any = 0, all = 0xFFFFFFFFu;
        for (int i = i0; i < end; ++i) {
            any |= s[i];
            all &= s[i];
        }
        if ((any >> 24) != 0) block(i0, end, (all >> 24) == 255);
    }
}

// Any alpha strictly between 0 and 255 under a source pixel that adds something.
NEET_ROW_INLINE bool AnyPartlyClear(const uint32_t* d, const uint32_t* s, int i0, int end) {
    uint32_t any = 0;
    for (int i = i0; i < end; ++i) {
        const uint32_t dA = d[i] >> 24;
        any |= (s[i] >> 24 != 0) & (dA - 1 < 254);
    }
    return any != 0;
}

// ---- 32 <- 32 ------------------------------------------------------------------

template <auto F>
void RowWord(const I32* info, TBpp32* dst, const TBpp32* src, int count) {
    const uint32_t op = info->opacity;
    uint32_t* d = Words(dst);
    const uint32_t* s = Words(src);
    SourceBlocks(d, s, count, [&](int i0, int end, bool) {
        for (int i = i0; i < end; ++i) d[i] = F(d[i], s[i], op);
    });
}

// NormalDA onto an opaque pixel (Normal, alpha stays 255) or an empty one (the
// source at the weighed alpha).
NEET_ROW_INLINE uint32_t OverOpaqueOrClear(uint32_t dv, uint32_t sv, uint32_t op) {
    const u16 sA = Ch(sv, 24);
    const uint32_t onClear = sA == 0 ? dv : WithAlpha(sv, D16(U16(sA * op)));
    return Ch(dv, 24) == 0 ? onClear : blend::Normal(dv, sv, op);
}

// NormalDA onto any pixel: between empty and opaque the straight-alpha "over"
// with source weight A = sA * op and destination weight D = dA * (255 - w).
NEET_ROW_INLINE uint32_t OverAny(uint32_t dv, uint32_t sv, uint32_t op) {
    const int32_t sA = static_cast<int32_t>(sv >> 24), dA = static_cast<int32_t>(dv >> 24);
    const int32_t A = sA * static_cast<int32_t>(op);
    const int32_t w = D16(U16(A));
    const int32_t D = dA * (255 - w);
    // A + D is 0 only on an empty pixel, which takes another branch.
    const int32_t T = std::max(A + D, 1);
    auto ch = [&](int shift) {
        const int32_t sc = static_cast<int32_t>((sv >> shift) & 255), dc = static_cast<int32_t>((dv >> shift) & 255);
        return static_cast<uint32_t>(DivExact(sc * A + dc * D, T));
    };
    const uint32_t over = Pack32(Div255(static_cast<uint32_t>(T)), ch(16), ch(8), ch(0));
    const uint32_t onClear = sA == 0 ? dv : WithAlpha(sv, static_cast<uint32_t>(w));
    return dA == 0 ? onClear : dA == 255 ? blend::Normal(dv, sv, op) : over;
}

void NormalDA32(const I32* info, TBpp32* dst, const TBpp32* src, int count) {
    const uint32_t op = info->opacity;
    uint32_t* d = Words(dst);
    const uint32_t* s = Words(src);
    SourceBlocks(d, s, count, [&](int i0, int end, bool opaque) {
        // An opaque source at full opacity replaces every pixel.
        if (opaque && op == 255) {
            for (int i = i0; i < end; ++i) d[i] = s[i];
        } else if (AnyPartlyClear(d, s, i0, end)) {
            for (int i = i0; i < end; ++i) d[i] = OverAny(d[i], s[i], op);
        } else {
            for (int i = i0; i < end; ++i) d[i] = OverOpaqueOrClear(d[i], s[i], op);
        }
    });
}

// ---- 32 <- 8: the colour through coverage ---------------------------------------

// Walks a coverage row block by block, reading ahead, and hands on the
// blocks with some coverage (every blend here gives the pixel back at
// coverage 0), saying whether all of it is 255.
template <class Block>
NEET_ROW_INLINE void CoverBlocks(uint32_t* d, const TBpp8* src, int count, Block block) {
    for (int i0 = 0; i0 < count; i0 += kBlock) {
        const int end = std::min(count, i0 + kBlock);
        ReadAhead(d, i0, count);
        uint32_t any = 0, all = 255;
        for (int i = i0; i < end; ++i) {
            any |= src[i].value;
            all &= src[i].value;
        }
        if (any != 0) block(i0, end, all == 255);
    }
}

template <auto F>
void CoverWord(const I32* info, TBpp32* dst, const TBpp8* src, int count) {
    const uint32_t c = info->color.value, op = info->opacity;
    uint32_t* d = Words(dst);
    CoverBlocks(d, src, count, [&](int i0, int end, bool) {
        for (int i = i0; i < end; ++i) d[i] = F(d[i], c, D16(U16(src[i].value * op)));
    });
}

// Full coverage at full opacity stores the colour's channels whatever its
// alpha; the destination alpha never changes.
void Normal8(const I32* info, TBpp32* dst, const TBpp8* src, int count) {
    const uint32_t c = info->color.value, cA = c >> 24, op = info->opacity;
    const u16 cr = Ch(c, 16), cg = Ch(c, 8), cb = Ch(c, 0);
    uint32_t* dw = Words(dst);
    CoverBlocks(dw, src, count, [&](int i0, int end, bool) {
        for (int i = i0; i < end; ++i) {
            const u16 w = D16(U16(src[i].value * op));
            const uint32_t d = dw[i];
            // Normal() with the colour's alpha folded into the weight.
            const u16 ww = w == 255 ? u16{255} : D16(U16(cA * w));
            const u16 iw = U16(255 - ww);
            const u16 r = D16(U16(cr * ww + Ch(d, 16) * iw));
            const u16 g = D16(U16(cg * ww + Ch(d, 8) * iw));
            const u16 b = D16(U16(cb * ww + Ch(d, 0) * iw));
            dw[i] = (d & 0xFF000000u) | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
        }
    });
}

// The brush path onto colour layers. The weight is e = (v * (op + 1)) >> 8.
// An empty pixel takes the colour at alpha e, an opaque one the cheap mix
// (the colour's alpha is not used there), any other the "over" of the colour
// at weight e; full coverage of a solid colour stores it.
void NormalDA8(const I32* info, TBpp32* dst, const TBpp8* src, int count) {
    const uint32_t c = info->color.value, op = info->opacity;
    const int32_t cA = static_cast<int32_t>(c >> 24);
    const bool solid = cA == 255 && op == 255;
    uint32_t* d = Words(dst);
    auto weight = [op](uint32_t v) { return static_cast<uint32_t>(U16(v * (op + 1)) >> 8); };
    auto onOpaque = [&](uint32_t dv, uint32_t v) { return solid && v == 255 ? c : Mix256(dv, c, weight(v)); };
    CoverBlocks(d, src, count, [&](int i0, int end, bool full) {
        if (solid && full) {
            for (int i = i0; i < end; ++i) d[i] = c;
            return;
        }
        uint32_t partial = 0;
        for (int i = i0; i < end; ++i) partial |= (src[i].value != 0) & ((d[i] >> 24) - 1 < 254);
        if (partial == 0) {
            for (int i = i0; i < end; ++i) {
                const uint32_t v = src[i].value, dv = d[i];
                const uint32_t painted = Ch(dv, 24) == 0 ? WithAlpha(c, weight(v)) : onOpaque(dv, v);
                d[i] = v == 0 ? dv : painted;
            }
            return;
        }
        for (int i = i0; i < end; ++i) {
            const uint32_t v = src[i].value, dv = d[i];
            const int32_t e = static_cast<int32_t>(weight(v));
            const int32_t dA = static_cast<int32_t>(dv >> 24);
            const int32_t a = cA * e;
            const int32_t k = dA * (255 - static_cast<int32_t>(D16(U16(a))));
            // a + k is 0 only on an empty pixel, which takes another branch.
            const int32_t b = std::max(a + k, 1);
            auto ch = [&](int shift) {
                const int32_t sc = static_cast<int32_t>((c >> shift) & 255);
                const int32_t dc = static_cast<int32_t>((dv >> shift) & 255);
                return static_cast<uint32_t>(DivExact(dc * k + a * sc, b));
            };
            const uint32_t over = Pack32(Div255(static_cast<uint32_t>(b)), ch(16), ch(8), ch(0));
            const uint32_t painted = dA == 0     ? WithAlpha(c, static_cast<uint32_t>(e))
                                     : dA == 255 ? onOpaque(dv, v)
                                                 : over;
            d[i] = v == 0 ? dv : painted;
        }
    });
}

// ---- the set ------------------------------------------------------------------

template <TBlendPath kPath, auto F>
constexpr Row32 ModeRow32() {
    if constexpr (kPath == TBlendPath::Vector || kPath == TBlendPath::Invert) {
        return &RowWord<F>;
    } else {
        return nullptr;
    }
}

template <TBlendPath kPath, auto F>
constexpr Cover32 ModeCover32() {
    if constexpr (kPath == TBlendPath::Vector) {
        return &CoverWord<F>;
    } else {
        return nullptr;
    }
}

#define NEET_ENTRY(mode, modeDA, path, word, da) \
    ModeRow32<TBlendPath::path, word>(), ModeCover32<TBlendPath::path, word>(),
constexpr CBltRows kRows = {&RowWord<blend::Normal>, &NormalDA32, &Normal8, &NormalDA8, NEET_BLEND_MODES(NEET_ENTRY)};
#undef NEET_ENTRY
#undef NEET_ROW_INLINE

}  // namespace

const CBltRows& Rows() { return kRows; }

}  // namespace neet::kernel::NEET_ROWS_NS
