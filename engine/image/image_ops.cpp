// Fills, stretched blits, filters, premultiplied alpha, checkerboards and spans
// of the linear images.
#include "engine/image/image_ops.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/base/bits.h"
#include "engine/base/numeric.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/blt.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"

namespace neet {

namespace {

// Every pixel := v, written straight into the block (the image is one block).
// The loop runs on the raw words, which the compiler turns into wide stores.
template <class Img, class T>
void FillAll(Img& img, T v) {
    T* p = img.PixelAddress(0, 0);
    if (!p) return;
    auto* words = &p->value;
    const auto value = v.value;
    const int64_t n = int64_t{img.Width()} * img.Height();
    for (int64_t i = 0; i < n; ++i) words[i] = value;
}

template <class Img, class T>
bool FillRows(Img& img, CFillInfo<T>* info, int x, int y, int w, int h) {
    if (!info) return false;
    return ForEachRow(img, x, y, w, h, [info](T* row, int x0, int count, int) { neet::Fill(info, row, x0, count); });
}

template <class T>
CFillInfo<T> MakeFillInfo(TFillType type, T v, TOpacity<T> o) {
    CFillInfo<T> info;
    info.type = type;
    info.color = v;
    info.opacity = o;
    return info;
}

template <class Img, class T>
bool FillRows(Img& img, TFillType type, int x, int y, int w, int h, T v,
              TOpacity<T> o = static_cast<TOpacity<T>>(ChannelMax(T{}))) {
    CFillInfo<T> info = MakeFillInfo(type, v, o);
    return FillRows(img, &info, x, y, w, h);
}

// Inclusive span x0..x1 (either order) of row y, clipped; false when it misses.
bool ClipSpan(int& x0, int& x1, int y, int width, int height) {
    if (static_cast<uint32_t>(y) >= static_cast<uint32_t>(height)) return false;
    int lo = std::min(x0, x1), hi = std::max(x0, x1);
    if (hi < 0 || lo >= width) return false;
    x0 = std::max(lo, 0);
    x1 = std::min(hi, width - 1);
    return true;
}

// The pixels x0..x1 of row y (either order, both ends included) with the
// row fill of the given type.
template <class Img, class T>
bool DrawSpan(Img& img, TFillType type, int x0, int x1, int y, T v, TOpacity<T> o) {
    if (!ClipSpan(x0, x1, y, img.Width(), img.Height())) return false;
    const CFillInfo<T> info = MakeFillInfo(type, v, o);
    neet::Fill(&info, img.PixelAddress(0, y), x0, x1 - x0 + 1);
    return true;
}

// The span between x0 and x1 of row y with antialiased ends.
template <class Img, class T>
bool DrawSpanAA(Img& img, double x0, double x1, int y, T v, TOpacity<T> o) {
    T* row = img.PixelAddress(0, y);
    if (!row) return false;
    const CFillInfo<T> info = MakeFillInfo(kFillCopy, v, o);
    neet::FillAA(&info, row, img.Width(), x0, x1);
    return true;
}

// Which colour of a checkerboard of period size lies at (x, y): true for c1.
struct Checker {
    int size, half, ox, oy;
    Checker(int size_, int offsetX, int offsetY)
        : size(size_), half(size_ / 2), ox(IMod(offsetX, size_)), oy(IMod(offsetY, size_)) {}
    bool Row(int y) const { return ((y - oy) & (size - 1)) < half; }
    bool Column(int x) const { return ((x - ox) & (size - 1)) < half; }
};

// The pixel p (0xAARRGGBB) over background k: opaque, each channel
// D(c * a + k * (255 - a)); a fully transparent pixel takes k as it is, alpha
// included. At a = 255 the formula gives p itself. Branch-free on the raw
// words so that the loops over rows vectorise.
inline uint32_t MergeOver(uint32_t p, uint32_t k) {
    // Every intermediate fits 16 bits (c * a + k * (255 - a) <= 65025), which
    // lets the loops use 16-bit vector multiplies.
    const uint16_t a = static_cast<uint16_t>(p >> 24), na = static_cast<uint16_t>(255 - a);
    const auto channel = [&](int shift) {
        const uint16_t s = static_cast<uint16_t>(static_cast<uint16_t>((p >> shift) & 255) * a +
                                                 static_cast<uint16_t>((k >> shift) & 255) * na);
        const uint16_t t = static_cast<uint16_t>(s + 1);
        return static_cast<uint32_t>(static_cast<uint16_t>(t + (t >> 8)) >> 8) << shift;
    };
    const uint32_t merged = 0xFF000000u | channel(16) | channel(8) | channel(0);
    return a == 0 ? k : merged;
}

}  // namespace

// --- whole-image and rectangle fills ---

void CImage1::Fill(TBpp1 v) {
    if (pixel_) std::memset(pixel_, (v.value & 1) ? 0xFF : 0x00, static_cast<size_t>(int64_t{stride_} * height_));
}

bool CImage1::Fill(int x, int y, int w, int h, TBpp1 v) {
    return ForEachRow(*this, x, y, w, h, [v](TBpp1* row, int x0, int count, int) {
        if (row) BitFill(&row->value, x0, count, v.value == 1, ROP_COPY);
    });
}

void CImage8::Fill(TBpp8 v) { FillAll(*this, v); }
bool CImage8::Fill(int x, int y, int w, int h, TBpp8 v) { return FillRows(*this, kFillCopy, x, y, w, h, v); }
bool CImage8::Fill(int x, int y, int w, int h, TBpp8 v, Opacity o) {
    return FillRows(*this, kFillBlend, x, y, w, h, v, o);
}
bool CImage8::Fill(CFillInfo<TBpp8>* info, int x, int y, int w, int h) { return FillRows(*this, info, x, y, w, h); }

void CImage16::Fill(TBpp16 v) { FillAll(*this, v); }
bool CImage16::Fill(int x, int y, int w, int h, TBpp16 v) { return FillRows(*this, kFillCopy, x, y, w, h, v); }
bool CImage16::Fill(int x, int y, int w, int h, TBpp16 v, Opacity o) {
    // The 16-bit row fill only copies; a blended fill uses the same rule as a
    // single PixelSet with an opacity, so both agree.
    return ForEachPixel(*this, x, y, w, h, [&](TBpp16& p, int, int) { neet::PixelSet(&p, &v, o); });
}
bool CImage16::Fill(CFillInfo<TBpp16>* info, int x, int y, int w, int h) { return FillRows(*this, info, x, y, w, h); }

void CImage32::Fill(TBpp32 v) { FillAll(*this, v); }
bool CImage32::Fill(int x, int y, int w, int h, TBpp32 v) { return FillRows(*this, kFillCopy, x, y, w, h, v); }
bool CImage32::Fill(int x, int y, int w, int h, TBpp32 v, Opacity o) {
    return FillRows(*this, kFillBlendDA, x, y, w, h, v, o);
}
bool CImage32::Fill(CFillInfo<TBpp32>* info, int x, int y, int w, int h) { return FillRows(*this, info, x, y, w, h); }

void CImage32::Fill(TBpp32 c1, TBpp32 c2) {
    for (int i = 0; i < height_; ++i) {
        TBpp32 c = c1;
        neet::PixelSet(&c, &c2, static_cast<uint8_t>(int64_t{i} * 255 / height_));
        if (TBpp32* row = PixelAddress(0, i)) std::fill_n(row, width_, c);
    }
}

void CImage64::Fill(TBpp64 v) { FillAll(*this, v); }
bool CImage64::Fill(int x, int y, int w, int h, TBpp64 v) { return FillRows(*this, kFillCopy, x, y, w, h, v); }
bool CImage64::Fill(int x, int y, int w, int h, TBpp64 v, Opacity o) {
    return FillRows(*this, kFillBlend, x, y, w, h, v, o);
}
bool CImage64::Fill(CFillInfo<TBpp64>* info, int x, int y, int w, int h) { return FillRows(*this, info, x, y, w, h); }

// --- stretched blits ---

bool CImage32::BltStr(const CBltInfo<TBpp32>* info, int x, int y, int w, int h, const CImage32* src, int sx, int sy,
                      int sw, int sh) {
    if (!info || !src) return false;
    TClipBltStrInfo c{static_cast<double>(sx),
                      static_cast<double>(sy),
                      static_cast<double>(sw),
                      static_cast<double>(sh),
                      static_cast<double>(x),
                      static_cast<double>(y),
                      static_cast<double>(w),
                      static_cast<double>(h),
                      0,
                      0};
    if (!ClipBltStrInfo(src->ClipSize(), ClipSize(), &c)) return false;

    const int dx = static_cast<int>(c.dx);
    const int rowBegin = static_cast<int>(c.dy);
    const int rowEnd = static_cast<int>(c.dy + c.dh);
    // 16.16 positions in 64 bits: a source wider than 32767 pixels or a step of
    // more than 32767 pixels does not fit the row kernel's 32-bit position.
    const int64_t stepX = static_cast<int64_t>(c.xStep * 65536.0);
    const int64_t stepY = static_cast<int64_t>(c.yStep * 65536.0);
    const int64_t startX = static_cast<int64_t>(c.sx * 65536.0);
    int64_t posY = static_cast<int64_t>(c.sy * 65536.0);
    const int usable = StretchCount(c, static_cast<double>(x) + w, startX, stepX, int64_t{src->Width()} << 16);

    for (int row = rowBegin; row < rowEnd; ++row, posY += stepY) {
        const TBpp32* srow = src->PixelAddress(0, static_cast<int>(std::min<int64_t>(posY >> 16, INT_MAX)));
        TBpp32* drow = PixelAddress(0, row);
        if (!srow || !drow) continue;
        BltStrRow(info, srow, drow, dx, usable, startX, stepX, static_cast<int>(c.sw));
    }
    return true;
}

int StretchCount(const TClipBltStrInfo& clip, double dstEnd, int64_t start, int64_t step, int64_t srcEnd) {
    int64_t n = static_cast<int64_t>(clip.dw);
    // Pixels whose left edge lies before dstEnd, counted from trunc(dx).
    const double before = std::ceil(dstEnd) - std::trunc(clip.dx);
    if (!(before > 0)) return 0;
    if (before < static_cast<double>(n)) n = static_cast<int64_t>(before);
    if (n <= 0 || start >= srcEnd) return 0;
    // Dividing rather than multiplying keeps the test inside 64 bits.
    if (step > 0) n = std::min<int64_t>(n, (srcEnd - 1 - start) / step + 1);
    return static_cast<int>(n);
}

namespace {

template <class P>
void StretchRowPieces(const CBltInfo<TBpp32>* info, const P* srow, TBpp32* drow, int dstX, int count, int64_t start,
                      int64_t step, int width) {
    // A 1-bit row advances by whole bytes; the pixels before the piece's
    // first one within its byte stay in its fraction.
    constexpr int kShift = std::is_same_v<P, TBpp1> ? 3 : 0;
    int done = 0;
    while (done < count) {
        const int64_t pos = start + done * step;
        const int64_t base = (pos >> 16) >> kShift;
        const int64_t frac = pos - ((base << kShift) << 16);
        int64_t n = count - done;
        // The kernel may step its position once past the last pixel, so
        // frac + n * step must still fit.
        if (step > INT_MAX)
            n = 1;
        else if (step > 0)
            n = std::min<int64_t>(n, std::max<int64_t>(1, (INT_MAX - frac) / step));
        neet::BltStr(info, srow + base, drow, dstX + done, static_cast<int>(n), static_cast<int>(frac), width,
                     n == 1 ? 0 : static_cast<int>(step));
        done += static_cast<int>(n);
    }
}

}  // namespace

void BltStrRow(const CBltInfo<TBpp32>* info, const TBpp32* srow, TBpp32* drow, int dstX, int count, int64_t start,
               int64_t step, int width) {
    StretchRowPieces(info, srow, drow, dstX, count, start, step, width);
}
void BltStrRow(const CBltInfo<TBpp32>* info, const TBpp8* srow, TBpp32* drow, int dstX, int count, int64_t start,
               int64_t step, int width) {
    StretchRowPieces(info, srow, drow, dstX, count, start, step, width);
}
void BltStrRow(const CBltInfo<TBpp32>* info, const TBpp1* srow, TBpp32* drow, int dstX, int count, int64_t start,
               int64_t step, int width) {
    StretchRowPieces(info, srow, drow, dstX, count, start, step, width);
}

bool CImage32::BltStr(const CBltInfo<TBpp32>* info, int x, int y, int w, int h, const CImage32* src) {
    if (!src) return false;
    return BltStr(info, x, y, w, h, src, 0, 0, src->Width(), src->Height());
}

bool CImage32::BltStr(int x, int y, int w, int h, const CImage32* src) {
    const CBltInfo<TBpp32> info;
    return BltStr(&info, x, y, w, h, src);
}

bool CImage32::BltStr(const CImage32* src) { return BltStr(0, 0, width_, height_, src); }

// --- filters ---

bool CImage32::Filter(int x, int y, int w, int h, TFilterType type, TBpp32 c) {
    return ForEachRow(*this, x, y, w, h, [type, c](TBpp32* row, int x0, int count, int) {
        if (!row) return;
        TBpp32* p = row + x0;
        switch (type) {
        case FILTER_AND:
            for (int i = 0; i < count; ++i) p[i].value &= c.value;
            break;
        case FILTER_OR:
            for (int i = 0; i < count; ++i) p[i].value |= c.value;
            break;
        case FILTER_XOR:
            for (int i = 0; i < count; ++i) p[i].value ^= c.value;
            break;
        case FILTER_NOT:
            for (int i = 0; i < count; ++i) p[i].value = ~p[i].value;
            break;
        case FILTER_OVER_COLOR:
            for (int i = 0; i < count; ++i) {
                TBpp32 under = c;
                neet::PixelSet(&under, &p[i], 255);
                p[i] = under;
            }
            break;
        case FILTER_Y_TO_ALPHA:
            for (int i = 0; i < count; ++i) {
                const uint32_t a = (uint32_t{p[i].a} + 1) * (255 - ARGB2Y(p[i])) >> 8;
                p[i].value = (c.value & 0x00FFFFFFu) | (a << 24);
            }
            break;
        case FILTER_GREY:
            for (int i = 0; i < count; ++i) {
                const uint8_t g = static_cast<uint8_t>(ARGB2Y(p[i]));
                p[i].r = p[i].g = p[i].b = g;
            }
            break;
        default: break;
        }
    });
}

bool CImage8::Filter(int x, int y, int w, int h, TFilterType type, TBpp8 v) {
    return ForEachPixel(*this, x, y, w, h, [type, v](TBpp8& p, int, int) {
        switch (type) {
        case FILTER_AND: p.value &= v.value; break;
        case FILTER_OR: p.value |= v.value; break;
        case FILTER_XOR: p.value ^= v.value; break;
        case FILTER_NOT: p.value = static_cast<uint8_t>(~p.value); break;
        default: break;
        }
    });
}

// --- premultiplied alpha ---

void CImage32::RevertPremultipliedAlpha() {
    ForEachPixel(*this, 0, 0, width_, height_, [](TBpp32& p, int, int) {
        if (p.a == 0 || p.a == 255) return;
        const float f = p.a / 255.0f;
        const auto straight = [f](uint8_t ch) { return static_cast<uint8_t>(std::min(255, static_cast<int>(ch / f))); };
        p.r = straight(p.r);
        p.g = straight(p.g);
        p.b = straight(p.b);
    });
}

void CImage32::DoPremultipliedAlpha() {
    ForEachPixel(*this, 0, 0, width_, height_, [](TBpp32& p, int, int) {
        const uint32_t a = p.a;
        if (a == 0 || a == 255) return;
        p.r = static_cast<uint8_t>(p.r * a / 255);
        p.g = static_cast<uint8_t>(p.g * a / 255);
        p.b = static_cast<uint8_t>(p.b * a / 255);
    });
}

// --- checkerboards and backgrounds ---
// A size below 1 has no pattern (and would divide by zero): nothing is drawn.

// Each pixel of the rectangle becomes put(pixel, checkerboard colour there).
template <class Put>
bool CheckerRows(CImage32& img, int x, int y, int w, int h, TBpp32 c1, TBpp32 c2, int size, int offsetX, int offsetY,
                 Put put) {
    if (size < 1) return false;
    const Checker k(size, offsetX, offsetY);
    return ForEachRow(img, x, y, w, h, [&](TBpp32* row, int x0, int count, int j) {
        if (!row) return;
        const bool rowFirst = k.Row(j);
        const uint32_t same = (rowFirst ? c1 : c2).value, other = (rowFirst ? c2 : c1).value;
        uint32_t* words = &row->value;
        for (int i = x0; i < x0 + count; ++i) words[i] = put(words[i], k.Column(i) ? same : other);
    });
}

bool CImage32::FillChecker(int x, int y, int w, int h, TBpp32 c1, TBpp32 c2, int size, int offsetX, int offsetY) {
    return CheckerRows(*this, x, y, w, h, c1, c2, size, offsetX, offsetY, [](uint32_t, uint32_t k) { return k; });
}

bool CImage32::MergeChecker(int x, int y, int w, int h, TBpp32 c1, TBpp32 c2, int size, int offsetX, int offsetY) {
    return CheckerRows(*this, x, y, w, h, c1, c2, size, offsetX, offsetY,
                       [](uint32_t p, uint32_t k) { return MergeOver(p, k); });
}

bool CImage32::MergeColor(int x, int y, int w, int h, TBpp32 c) {
    return ForEachRow(*this, x, y, w, h, [c](TBpp32* row, int x0, int count, int) {
        if (!row) return;
        uint32_t* words = &row->value;
        for (int i = x0; i < x0 + count; ++i) words[i] = MergeOver(words[i], c.value);
    });
}

// --- spans ---

bool CImage8::DrawXLine(int x0, int x1, int y, TBpp8 v, Opacity o) {
    return DrawSpan(*this, kFillBlend, x0, x1, y, v, o);
}

bool CImage8::DrawXLineAA(double x0, double x1, int y, TBpp8 v, Opacity o) {
    return DrawSpanAA(*this, x0, x1, y, v, o);
}

bool CImage32::DrawXLine(int x0, int x1, int y, TBpp32 c, Opacity o) {
    return DrawSpan(*this, kFillBlendDA, x0, x1, y, c, o);
}

bool CImage32::DrawYLine(int x, int y0, int y1, TBpp32 c, Opacity o) {
    if (!ClipSpan(y0, y1, x, height_, width_)) return false;
    for (int j = y0; j <= y1; ++j) {
        TBpp32* p = PixelAddress(x, j);
        if (!p) continue;
        if (p->a == 255)
            neet::PixelSet(p, &c, o);  // an opaque pixel stays opaque
        else
            neet::PixelSetDA(p, &c, o);
    }
    return true;
}

bool CImage32::DrawXLineAA(double x0, double x1, int y, TBpp32 c, Opacity o) {
    return DrawSpanAA(*this, x0, x1, y, c, o);
}

bool CImage32::DrawYLineAA(int x, double y0, double y1, TBpp32 c, Opacity o) {
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(width_)) return false;
    const double lo = std::min(y0, y1), hi = std::max(y0, y1);
    if (!(hi >= 0) || !(lo < height_)) return false;  // also refuses NaN
    // Rows and fractions by floor, not truncation: they differ only for an end
    // above the image, where truncation would put -0.5 into row 0 with a
    // fraction below 0 and an opacity beyond 255.
    const double flo = std::floor(lo), fhi = std::floor(hi);
    const int top = static_cast<int>(std::max(flo, -1.0));
    const int bottom = static_cast<int>(std::min(fhi, static_cast<double>(height_)));
    const int fracLo = static_cast<int>((lo - flo) * 255);
    const int fracHi = static_cast<int>((hi - fhi) * 255);
    const int first = std::max(top, 0), last = std::min(bottom, height_ - 1);
    // A span within one row covers that row by its length. The test is on the
    // span's own rows: a span clipped at the image edge to one row still
    // covers that row from its end to the edge.
    if (flo == fhi) {
        const int cover = static_cast<int>(((hi - fhi) - (lo - flo)) * 255);
        PixelSetDA(x, first, c, static_cast<Opacity>(cover * o / 255));
        return true;
    }
    for (int i = first; i <= last; ++i) {
        int op = o;
        if (i == top) op = (255 - fracLo) * o / 255;
        if (i == bottom) op = o * fracHi / 255;
        PixelSetDA(x, i, c, static_cast<Opacity>(op));
    }
    return true;
}

}  // namespace neet
