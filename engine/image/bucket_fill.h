// The scanline flood behind the bucket fill and the magic wand. From a start
// point it writes the fill value into an 8-bit mask for every pixel that is
// 4-connected to the start through pixels that do not break from the start
// pixel's value; every pixel is compared with the start value, never with its
// neighbour. One algorithm over several readers: whole rows from a row reader
// (the composited document, an 8-bit tiled image through CBucketFastWrapper),
// or single pixels straight from the tiles of a 32-, 8- or 1-bit image.
//
// Seeds are taken first in, first out (the pixel budget of the row-reader
// form depends on that order); the queue gives back the memory of the seeds
// it has read, so it follows the open frontier, not the whole history.
#pragma once

#include <cstdint>
#include <deque>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/image/blend_pixel_inline.h"
#include "engine/image/image_fwd.h"
#include "engine/image/image_tile.h"

namespace neet {

// ---- the colour test ----------------------------------------------------------

// The colour as it looks over opaque white (transparent black becomes white,
// an opaque colour stays as it is).
inline uint32_t BucketFlatten(uint32_t c) { return blend::Normal(0xFFFFFFFFu, c, 255); }

// Whether sv breaks from ref, whose flattened form refW the caller computed
// once. Equal colours never break; a tolerance below 2 demands equality;
// otherwise alpha may differ by up to the tolerance and the flattened colours
// by up to three times it in the sum of their channel differences.
inline bool BucketBreakFlat(uint32_t sv, uint32_t ref, uint32_t refW, int tolerance) {
    if (sv == ref) return false;
    if (tolerance < 2) return true;
    const int da = static_cast<int>(sv >> 24) - static_cast<int>(ref >> 24);
    if (da > tolerance || -da > tolerance) return true;
    const uint32_t w = BucketFlatten(sv);
    auto diff = [&](int shift) {
        const int a = static_cast<int>((w >> shift) & 255), b = static_cast<int>((refW >> shift) & 255);
        return a > b ? a - b : b - a;
    };
    return diff(16) + diff(8) + diff(0) > 3 * tolerance;
}

// The program's one colour test of the bucket fill and the magic wand: true
// when a breaks from b under the tolerance. The Bucket blend kernel (and so
// the compositor's comparison image) runs the same test.
inline bool BucketPixelBreak(TBpp32 a, TBpp32 b, int tolerance) {
    return BucketBreakFlat(a.value, b.value, BucketFlatten(b.value), tolerance);
}

// ---- seeds ----------------------------------------------------------------------

using CBucketSeeds = std::deque<NPOS>;
inline void BucketPushSeed(CBucketSeeds& seeds, int x, int y) { seeds.emplace_back(x, y); }

// ---- the per-pixel tests of each pixel type ---------------------------------------

// The start value and its test, for each pixel type the floods read.
struct CBucketTest32 {
    uint32_t ref, refW;
    int tolerance;
    CBucketTest32(TBpp32 s, int t) : ref(s.value), refW(BucketFlatten(s.value)), tolerance(t) {}
    bool Pass(TBpp32 v) const { return !BucketBreakFlat(v.value, ref, refW, tolerance); }
};
struct CBucketTest8 {
    int ref, tolerance;
    CBucketTest8(TBpp8 s, int t) : ref(s.value), tolerance(t) {}
    bool Pass(TBpp8 v) const {
        const int d = static_cast<int>(v.value) - ref;
        return d <= tolerance && -d <= tolerance;
    }
};
struct CBucketTest1 {
    uint8_t ref;
    CBucketTest1(TBpp1 s, int) : ref(s.value & 1) {}
    bool Pass(TBpp1 v) const { return (v.value & 1) == ref; }
};
template <class Pixel>
struct TBucketTest;
template <>
struct TBucketTest<TBpp32> {
    using type = CBucketTest32;
};
template <>
struct TBucketTest<TBpp8> {
    using type = CBucketTest8;
};
template <>
struct TBucketTest<TBpp1> {
    using type = CBucketTest1;
};

// ---- the flood over a row reader ----------------------------------------------------

// The row reader of an 8-bit tiled image: CacheLine(y) copies the whole
// 64-row band holding y out of the tiles on first use and keeps it until the
// wrapper is freed; a row whose buffer cannot be had reads as a row of zeros.
template <class Image>
class CBucketFastWrapper {
public:
    using Pixel = TBpp8;
    explicit CBucketFastWrapper(Image* image);
    ~CBucketFastWrapper() { Free(); }
    CBucketFastWrapper(const CBucketFastWrapper&) = delete;
    CBucketFastWrapper& operator=(const CBucketFastWrapper&) = delete;

    int Width() const { return width_; }
    int Height() const { return rows_; }
    // Row y, null outside the image; the flag is not used.
    TBpp8* CacheLine(int y, bool flag);
    // Frees every cached row, the table and the fallback row.
    void Free();

private:
    Image* image_ = nullptr;
    int width_ = 0;
    int rows_ = 0;
    TBpp8** table_ = nullptr;
    TBpp8* fallback_ = nullptr;
};

// The size of what a row reader reads; a reader type declares its own pair.
template <class Image>
int BucketReaderWidth(const CBucketFastWrapper<Image>* r) {
    return r->Width();
}
template <class Image>
int BucketReaderHeight(const CBucketFastWrapper<Image>* r) {
    return r->Height();
}

// The scanline flood over whole rows of a reader: Reader::CacheLine(y, flag)
// gives row y (null when it cannot be read) and BucketReaderWidth /
// BucketReaderHeight its size. The rows' pixel type picks the test (32-bit:
// BucketPixelBreak; 8-bit: a difference above the tolerance).
template <class Reader, class Mask>
class CFillBucketFast {
public:
    // False when (x, y) lies outside the reader, row y cannot be read, or the
    // bounding box of the written runs reached *budget (the mask then holds
    // the runs written so far); true when every seed was processed. The
    // rectangle, when given, confines the runs.
    static bool _FillBucket(Reader* reader, Mask* mask, int x, int y, TBpp8 value, int tolerance, bool flag,
                            const NRECT* rect, const int* budget);
};

// ---- the flood straight from the tiles ------------------------------------------------

// Src is Tile32, Tile8 or Tile1, Mask is Tile8. False when (x, y) lies
// outside the source. 32-bit: BucketPixelBreak, every pixel of alpha 0 read
// as 0 (the start pixel too); 8-bit: |a − s| > tolerance;
// 1-bit: the bits differ (tolerance unused).
template <class Src, class Mask>
bool FillBucket(Src* src, Mask* mask, int x, int y, TBpp8 value, int tolerance, const NRECT* rect);

// The final flood of the gap-closing fill. b is the barrier image, gap the
// gap pixels, closed the closed barrier image, mask the result. From (x, y)
// it fills the pixels that share the start's barrier value and are non-zero
// in the closed image, stopping before gap pixels; then it fills the gap
// pixels it reached (exactly 255 in gap) and nothing beyond them. False only
// when (x, y) lies outside b.
template <class Image, class Mask>
bool FillBucketLeak(Image* b, Image* gap, Image* closed, Mask* mask, int x, int y, TBpp8 value, const NRECT* rect);

}  // namespace neet
