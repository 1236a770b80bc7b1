/*
 * Writes runs of pixels into single rows of each pixel depth. It handles solid spans chosen by a
 * fill type, spans with fractional ends whose edge pixels get partial coverage, and whole tile
 * lines filled by repeating one word. It also copies or blends rows stretched from a source row,
 * stepping through the source in 16.16 fixed point. For the span functions, a null row or an empty
 * count does nothing, and a type that a depth has no case for leaves the row unchanged.
 */
#include "engine/image/fill.h"

#include <cmath>
#include <cstring>

#include "engine/base/bits.h"
#include "engine/image/blt_kernel_util.h"

namespace neet {

using namespace blend;
using namespace kernel;

namespace {

// Paints a 32-bit colour onto a pixel's alpha (fill type 2 and the spans of
// FillAA): opaque pixels keep their alpha, transparent ones take the colour.
inline void PaintDA(TBpp32& d, const TBpp32& c, uint32_t op) {
    // An opaque colour at full opacity replaces the pixel, whatever it held.
    if (c.a == 255 && op == 255) {
        d = c;
    } else if (d.a == 255) {
        d.value = blend::Normal(d.value, c.value, op);
    } else if (d.a != 0) {
        OverDA(&d, &c, op);
    } else {
        // A transparent pixel takes the colour with its alpha scaled: alpha 255 at opacity 128
        // gives Div255(32640) = 128.
        d.value = op == 255 ? c.value : WithAlpha(c.value, Div255(c.a * op));
    }
}

template <class T>
void StoreRun(T* row, T value, int count) {
    for (int i = 0; i < count; ++i) row[i] = value;
}

}  // namespace

// ---- Fill ---------------------------------------------------------------------

void Fill(const CFillInfo<TBpp64>* info, TBpp64* row, int x, int count) {
    if (row == nullptr || count <= 0) return;
    // Callers pass the row's start; x is the span's first column.
    row += x;
    const TBpp64 c = info->color;
    const uint32_t op = info->opacity;
    switch (info->type) {
    case kFillCopy: StoreRun(row, c, count); break;
    case kFillBlend:
        for (int i = 0; i < count; ++i) Normal64(&row[i], &c, op);
        break;
    case kFillBlendDA:
        for (int i = 0; i < count; ++i) OverDA64(&row[i], &c, op);
        break;
    default: break;
    }
}

void Fill(const CFillInfo<TBpp32>* info, TBpp32* row, int x, int count) {
    if (row == nullptr || count <= 0) return;
    row += x;
    const TBpp32 c = info->color;
    const uint32_t op = info->opacity;
    switch (info->type) {
    case kFillCopy: StoreRun(row, c, count); break;
    case kFillBlend: {
        uint32_t* d = Words(row);
        for (int i = 0; i < count; ++i) d[i] = blend::Normal(d[i], c.value, op);
        break;
    }
    case kFillBlendDA: {
        if (c.a == 255 && op == 255) {
            StoreRun(row, c, count);
            break;
        }
        // Spans mostly cross opaque or empty pixels; those blocks vectorise.
        uint32_t* d = Words(row);
        // Computed once: the value PaintDA's last branch gives every transparent pixel.
        const uint32_t onClear = op == 255 ? c.value : WithAlpha(c.value, Div255(c.a * op));
        // The first predicate marks pixels whose alpha lies strictly between 0 and 255, which take
        // the full PaintDA path. The second path gives PaintDA's own results for alpha 0 and 255
        // once the opaque full-opacity case above is gone.
        RunBlocks(
            count, [&](int i) { return Ch(d[i], 24) != 0 && Ch(d[i], 24) != 255; },
            [&](int i) { d[i] = Ch(d[i], 24) == 0 ? onClear : blend::Normal(d[i], c.value, op); },
            [&](int i) { PaintDA(row[i], c, op); });
        break;
    }
    default: break;
    }
}

void Fill(const CFillInfo<TBpp16>* info, TBpp16* row, int x, int count) {
    if (row == nullptr || count <= 0) return;
    // 16-bit rows only copy; every other type does nothing.
    if (info->type == kFillCopy) StoreRun(row + x, info->color, count);
}

void Fill(const CFillInfo<TBpp8>* info, TBpp8* row, int x, int count) {
    if (row == nullptr || count <= 0) return;
    row += x;
    const uint32_t c = info->color.value, op = info->opacity;
    switch (info->type) {
    // memset stores the low byte of the colour value in each of count bytes.
    case kFillCopy: std::memset(row, static_cast<int>(c), static_cast<size_t>(count)); break;
    // 8-bit pixels have no separate alpha, so both blend types share Normal8.
    case kFillBlend:
    case kFillBlendDA:
        for (int i = 0; i < count; ++i) row[i].value = static_cast<uint8_t>(Normal8(row[i].value, c, op));
        break;
    case kFillAbove: {
        // Raises each pixel to at least v and never lowers one.
        const uint32_t v = Scale(c, op);
        for (int i = 0; i < count; ++i) row[i].value = static_cast<uint8_t>(std::max<uint32_t>(row[i].value, v));
        break;
    }
    default: break;
    }
}

void Fill(const CFillInfo<TBpp1>* info, TBpp1* row, int x, int count) {
    if (row == nullptr || count <= 0) return;
    TRop rop;
    switch (info->type) {
    case kFillCopy:
    // On 1-bit rows the destination-alpha type is a plain copy of the colour bit.
    case kFillBlendDA: rop = ROP_COPY; break;
    case kFillAnd: rop = ROP_AND; break;
    case kFillOr: rop = ROP_OR; break;
    case kFillXor: rop = ROP_XOR; break;
    default: return;
    }
    // x is a bit offset into the row; only bit 0 of the colour counts.
    BitFill(reinterpret_cast<uint8_t*>(row), x, count, (info->color.value & 1) != 0, rop);
}

// ---- FillAA -------------------------------------------------------------------

namespace {

// The covered pixels of a span and their coverage before the opacity:
// calls paint(x, coverage, single) for each, single telling the one-pixel case.
template <class Paint>
void CoverSpan(int width, double x0, double x1, uint32_t op, Paint paint) {
    double lo = std::min(x0, x1), hi = std::max(x0, x1);
    // An empty row has no pixel 0 to hold a span clipped to its left edge.
    if (width <= 0 || !(hi >= 0.0) || !(lo < width)) return;  // also rejects NaN
    if (lo < 0.0) lo = 0.0;
    // Any right end at or beyond the row draws the same; the clamp keeps the
    // conversion to int defined for huge spans.
    if (hi > width) hi = width;
    // f and g are the pixels holding the ends, and fl and fh are their fractions. For lo = 2.25,
    // hi = 5.5 and opacity 255, pixel 2 gets Div255((255 − 63) × 255) = 192, pixels 3 and 4 get
    // 255, and pixel 5 gets 127.
    const int f = static_cast<int>(lo), g = static_cast<int>(hi);
    const double fl = lo - f, fh = hi - g;
    // Both ends in one pixel: the coverage is their distance, so 2.25 to 2.75 gives (int)127.5 =
    // 127 before the opacity.
    if (f == g) {
        paint(f, Div255(static_cast<uint32_t>(static_cast<int>((fh - fl) * 255.0)) * op), true);
        return;
    }
    // A right end clamped to width gives g = width, a pixel that does not exist, so the loop stops
    // at width − 1. A right end on a whole number inside the row still calls paint for pixel g,
    // with coverage 0.
    const int last = std::min(g, width - 1);
    for (int i = f; i <= last; ++i) {
        uint32_t l = op;
        if (i == f) {
            l = Div255((255u - static_cast<uint32_t>(static_cast<int>(fl * 255.0))) * op);
        } else if (i == g) {
            l = Div255(static_cast<uint32_t>(static_cast<int>(fh * 255.0)) * op);
        }
        paint(i, l, false);
    }
}

}  // namespace

void FillAA(const CFillInfo<TBpp32>* info, TBpp32* row, int width, double x0, double x1) {
    if (row == nullptr) return;
    const TBpp32 c = info->color;
    CoverSpan(width, x0, x1, info->opacity, [&](int x, uint32_t l, bool single) {
        TBpp32& d = row[x];
        // Multi-pixel spans over opaque pixels use the plain blend; the one-pixel case always goes
        // through OverDA, opaque pixels included.
        if (!single && d.a == 255) {
            d.value = blend::Normal(d.value, c.value, l);
        } else {
            OverDA(&d, &c, l);
        }
    });
}

void FillAA(const CFillInfo<TBpp8>* info, TBpp8* row, int width, double x0, double x1) {
    if (row == nullptr) return;
    const uint32_t c = info->color.value;
    // Normal8 stores c at coverage 255 and is the 8-bit PixelSet otherwise.
    CoverSpan(width, x0, x1, info->opacity,
              [&](int x, uint32_t l, bool) { row[x].value = static_cast<uint8_t>(Normal8(row[x].value, c, l)); });
}

// No antialiasing on 1-bit rows: the run of (int)(hi - lo + 1) bits from bit
// (int)lo takes the colour bit.
void FillAA(const CFillInfo<TBpp1>* info, TBpp1* row, int width, double x0, double x1) {
    if (row == nullptr) return;
    const double lo = std::min(x0, x1), hi = std::max(x0, x1);
    // lo = 2.7 and hi = 5.2 give start 2 and end 2 + trunc(3.5) = 5, so bits 2, 3 and 4.
    const double start = std::trunc(lo);
    const double end = start + std::trunc(hi - lo + 1.0);
    if (!(start < width) || !(end > 0.0)) return;  // also rejects NaN
    const int s = start < 0.0 ? 0 : static_cast<int>(start);
    const int e = end > width ? width : static_cast<int>(end);
    if (e <= s) return;
    BitFill(reinterpret_cast<uint8_t*>(row), s, e - s, (info->color.value & 1) != 0, ROP_COPY);
}

// ---- FillTileLine ---------------------------------------------------------------

namespace {
template <class W>
void FillWords(unsigned char* data, int bytes, W value) {
    if (data == nullptr || bytes <= 0) return;
    // A zero value clears every byte, a tail shorter than one word included.
    if (value == 0) {
        std::memset(data, 0, static_cast<size_t>(bytes));
        return;
    }
    // Otherwise only whole words are written: with 10 bytes and 4-byte words, 2 words are stored
    // and the last 2 bytes keep their contents.
    const int n = bytes / static_cast<int>(sizeof(W));
    for (int i = 0; i < n; ++i) std::memcpy(data + i * sizeof(W), &value, sizeof(W));
}
}  // namespace

void FillTileLine(unsigned char* data, int bytes, TBpp64 value) { FillWords(data, bytes, value.value); }
void FillTileLine(unsigned char* data, int bytes, TBpp32 value) { FillWords(data, bytes, value.value); }
void FillTileLine(unsigned char* data, int bytes, TBpp16 value) { FillWords(data, bytes, value.value); }

void FillTileLine(unsigned char* data, int bytes, TBpp8 value) {
    if (data != nullptr && bytes > 0) std::memset(data, value.value, static_cast<size_t>(bytes));
}

void FillTileLine(unsigned char* data, int bytes, TBpp1 value) {
    // A set bit fills each byte with 255, a clear one with 0.
    if (data != nullptr && bytes > 0) std::memset(data, (value.value & 1) ? 255 : 0, static_cast<size_t>(bytes));
}

// ---- stretched rows ---------------------------------------------------------------

namespace {
// 16.16 positions accumulate in 64 bits so long rows cannot overflow.
inline int64_t PosAt(int pos, int step, int i) { return int64_t{pos} + int64_t{step} * i; }
// The integer part of a 16.16 position: pos 0x8000 with step 0x18000 reads source pixels 0, 2 and
// 3 for i = 0, 1 and 2.
inline int SrcIndex(int64_t p) { return static_cast<int>(p >> 16); }
}  // namespace

void CBltStr32::Copy(const CBltInfo<TBpp32>*, TBpp32* dst, const TBpp32* src, int count, int pos, int step) {
    for (int i = 0; i < count; ++i) dst[i] = src[SrcIndex(PosAt(pos, step, i))];
}

void CBltStr32::Normal(const CBltInfo<TBpp32>* info, TBpp32* dst, const TBpp32* src, int count, int pos, int step) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        dst[i].value = blend::Normal(dst[i].value, src[SrcIndex(PosAt(pos, step, i))].value, op);
    }
}

void CBltStr32::NormalDA(const CBltInfo<TBpp32>* info, TBpp32* dst, const TBpp32* src, int count, int pos, int step) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const TBpp32 s = src[SrcIndex(PosAt(pos, step, i))];
        if (s.a == 0) continue;
        TBpp32& d = dst[i];
        if (d.a == 0) {
            // An empty destination takes the source with alpha s.a × (op + 1) >> 8: alpha 255 at
            // opacity 128 gives 32895 >> 8 = 128.
            d.value = op == 255 ? s.value : WithAlpha(s.value, (s.a * (op + 1)) >> 8);
        } else if (s.a == 255 && op == 255) {
            d = s;
        } else if (d.a == 255) {
            d.value = blend::Normal(d.value, s.value, op);
        } else {
            OverDA(&d, &s, op);
        }
    }
}

// Only dst is offset, by dstX; where reading starts in src is set by pos alone. Types other than
// the three listed leave dst unchanged.
void BltStr(const CBltInfo<TBpp32>* info, const TBpp32* src, TBpp32* dst, int dstX, int count, int pos, int, int step) {
    if (src == nullptr || dst == nullptr) return;
    switch (info->type) {
    case TBltType::Copy: CBltStr32::Copy(info, dst + dstX, src, count, pos, step); break;
    case TBltType::Normal: CBltStr32::Normal(info, dst + dstX, src, count, pos, step); break;
    case TBltType::NormalDA: CBltStr32::NormalDA(info, dst + dstX, src, count, pos, step); break;
    default: break;
    }
}

void BltStr(const CBltInfo<TBpp32>* info, const TBpp8* src, TBpp32* dst, int dstX, int count, int pos, int, int step) {
    if (src == nullptr || dst == nullptr) return;
    const TBltType type = info->type;
    if (type != TBltType::Copy && type != TBltType::Normal && type != TBltType::NormalDA) return;
    const TBpp32 color = info->color;
    const uint32_t op = info->opacity;
    dst += dstX;
    for (int i = 0; i < count; ++i) {
        const uint32_t v = src[SrcIndex(PosAt(pos, step, i))].value;
        TBpp32& d = dst[i];
        if (type == TBltType::Copy) {
            // Copy writes the colour with the source value as its alpha, also where that value is
            // 0.
            d.value = WithAlpha(color.value, v);
            continue;
        }
        // In both blend types a zero source value leaves the pixel alone.
        if (v == 0) continue;
        const uint32_t h = Scale(v, op);
        if (type == TBltType::Normal) {
            // Unlike the unstretched kernel, full weight stores the whole
            // colour, alpha included.
            d.value = h == 255 ? color.value : blend::Normal(d.value, color.value, h);
        } else {
            OverDA(&d, &color, h);
        }
    }
}

void BltStr(const CBltInfo<TBpp32>* info, const TBpp1* src, TBpp32* dst, int dstX, int count, int pos, int, int step) {
    if (src == nullptr || dst == nullptr) return;
    const TBltType type = info->type;
    if (type != TBltType::Copy && type != TBltType::Normal && type != TBltType::NormalDA) return;
    const TBpp32 color = info->color;
    const uint32_t op = info->opacity;
    dst += dstX;
    for (int i = 0; i < count; ++i) {
        const int64_t p = PosAt(pos, step, i);
        // p >> 16 is the source bit index, p >> 19 its byte, and (p >> 16) & 7 its bit counted
        // from the low end: p = 0xB0000 reads bit 3 of byte 1.
        const bool bit = (src[p >> 19].value >> ((p >> 16) & 7)) & 1;
        TBpp32& d = dst[i];
        if (type == TBltType::Copy) {
            // Copy ignores info->color: a set bit writes 0xFF000000 and a clear one 0xFFFFFFFF.
            d.value = bit ? 0xFF000000u : 0xFFFFFFFFu;
        } else if (bit) {
            if (type == TBltType::Normal) {
                d.value = blend::Normal(d.value, color.value, op);
            } else {
                OverDA(&d, &color, op);
            }
        }
    }
}

}  // namespace neet
