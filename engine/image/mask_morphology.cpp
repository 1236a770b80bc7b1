#include "engine/image/mask_morphology.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/distance_table.h"
#include "engine/image/blt.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"
#include "engine/image/tile_jobs.h"

namespace neet {

namespace {

// --- pixels as bytes 0 .. kFull, whatever the depth ---

template <class T>
struct CMask;

template <>
struct CMask<Tile8> {
    static constexpr uint8_t kFull = 255;
    static uint8_t Value(TBpp8 p) { return p.value; }
    static TBpp8 Pixel(uint8_t v) { return TBpp8(v); }
    // Pixels lx .. lx + n − 1 of row ly of a tile.
    static void Read(const CImage8* t, int lx, int ly, int n, uint8_t* out) {
        std::memcpy(out, t->PixelAddress(lx, ly), static_cast<size_t>(n));
    }
    // Pixels 0 .. n − 1 of row ly of a tile.
    static void Write(CImage8* t, int ly, const uint8_t* v, int n) {
        std::memcpy(t->PixelAddress(0, ly), v, static_cast<size_t>(n));
    }
};

template <>
struct CMask<Tile1> {
    static constexpr uint8_t kFull = 1;
    static uint8_t Value(TBpp1 p) { return p.value; }
    static TBpp1 Pixel(uint8_t v) { return TBpp1(v); }
    static void Read(const CImage1* t, int lx, int ly, int n, uint8_t* out) {
        for (int i = 0; i < n; ++i) out[i] = t->PixelGet(lx + i, ly).value;
    }
    static void Write(CImage1* t, int ly, const uint8_t* v, int n) {
        for (int i = 0; i < n; ++i) t->PixelSetNC(i, ly, TBpp1(v[i]));
    }
};

struct CMax {
    static uint8_t Op(uint8_t a, uint8_t b) { return a > b ? a : b; }
};
struct CMin {
    static uint8_t Op(uint8_t a, uint8_t b) { return a < b ? a : b; }
};

template <class T>
bool IsFlat(const T* img, int col, int row, uint8_t value) {
    return img->Tile(col, row) == nullptr && CMask<T>::Value(img->TileColor(col, row)) == value;
}

// --- the source of a sliding window ---
//
// A window slides along positions of one line: the columns of an image row
// (one lane) or the rows of a column strip (one lane per column). Positions
// outside the image read `pad`. Load copies positions; Reduce folds a span
// into one value per lane, a flat tile or the outside in one step.

// Calls fn(a, b, tile, value) for the spans [a, b) of positions p0 .. p1 − 1
// of a line `extent` pixels long: the outside before and after the image
// (no tile, value pad) and the stretches inside one tile each (the tile, or
// no tile and its flat value). tileAt(p) is the tile holding position p.
template <class T, class At, class Fn>
void ForEachSpan(const T* img, int p0, int p1, int extent, uint8_t pad, At tileAt, Fn fn) {
    const typename T::TileType* outside = nullptr;
    if (p0 < std::min(p1, 0)) fn(p0, std::min(p1, 0), outside, pad);
    for (int p = std::max(p0, 0); p < std::min(p1, extent);) {
        const int e = std::min({p1, extent, (p | kTileMask) + 1});
        const NPOS at = tileAt(p);
        const auto* t = img->Tile(at.x, at.y);
        fn(p, e, t, t != nullptr ? uint8_t{0} : CMask<T>::Value(img->TileColor(at.x, at.y)));
        p = e;
    }
    if (std::max(p0, extent) < p1) fn(std::max(p0, extent), p1, outside, pad);
}

template <class T>
struct CRowSource {
    const T* img;
    int y;
    uint8_t pad;

    int Lanes() const { return 1; }
    template <class Fn>
    void Spans(int p0, int p1, Fn fn) const {
        ForEachSpan(img, p0, p1, img->Width(), pad, [this](int p) { return NPOS{p >> kTileShift, y >> kTileShift}; }, fn);
    }
    void Load(int p0, int n, uint8_t* out) const {
        Spans(p0, p0 + n, [&](int a, int b, const auto* t, uint8_t v) {
            if (t != nullptr)
                CMask<T>::Read(t, a & kTileMask, y & kTileMask, b - a, out + (a - p0));
            else
                std::memset(out + (a - p0), v, static_cast<size_t>(b - a));
        });
    }
    template <class Op>
    void Reduce(int p0, int p1, uint8_t* acc) const {
        uint8_t buf[kTileEdge];
        Spans(p0, p1, [&](int a, int b, const auto* t, uint8_t v) {
            if (t == nullptr) {
                *acc = Op::Op(*acc, v);
                return;
            }
            CMask<T>::Read(t, a & kTileMask, y & kTileMask, b - a, buf);
            for (int i = 0; i < b - a; ++i) *acc = Op::Op(*acc, buf[i]);
        });
    }
};

// Columns x .. x + lanes − 1, all inside the image and one tile column.
template <class T>
struct CColumnSource {
    const T* img;
    int x;
    int lanes;
    uint8_t pad;

    int Lanes() const { return lanes; }
    template <class Fn>
    void Spans(int p0, int p1, Fn fn) const {
        ForEachSpan(img, p0, p1, img->Height(), pad, [this](int p) { return NPOS{x >> kTileShift, p >> kTileShift}; }, fn);
    }
    void Load(int p0, int n, uint8_t* out) const {
        Spans(p0, p0 + n, [&](int a, int b, const auto* t, uint8_t v) {
            for (int y = a; y < b; ++y) {
                uint8_t* o = out + static_cast<size_t>(y - p0) * lanes;
                if (t != nullptr)
                    CMask<T>::Read(t, x & kTileMask, y & kTileMask, lanes, o);
                else
                    std::memset(o, v, static_cast<size_t>(lanes));
            }
        });
    }
    template <class Op>
    void Reduce(int p0, int p1, uint8_t* acc) const {
        uint8_t buf[kTileEdge];
        Spans(p0, p1, [&](int a, int b, const auto* t, uint8_t v) {
            for (int y = a; y < (t != nullptr ? b : a + 1); ++y) {
                if (t != nullptr) CMask<T>::Read(t, x & kTileMask, y & kTileMask, lanes, buf);
                for (int i = 0; i < lanes; ++i) acc[i] = Op::Op(acc[i], t != nullptr ? buf[i] : v);
            }
        });
    }
};

// out[j × lanes + lane] = the extreme of positions start + j − r .. start + j + r,
// for j in 0 .. n − 1. Short windows use the van Herk / Gil-Werman blocks
// (three steps per position whatever r is); windows of n or more positions
// share their middle, which is folded once, flat tiles in one step each.
template <class Op, class Src>
void SlideExtreme(const Src& src, int start, int n, int r, uint8_t identity, uint8_t* out,
                  std::vector<uint8_t>& scratch) {
    const int lanes = src.Lanes();
    const int first = start - r;
    const auto at = [lanes](uint8_t* base, int p) { return base + static_cast<size_t>(p) * lanes; };
    if (2 * r + 1 < n) {
        const int len = n + 2 * r, block = 2 * r + 1;
        scratch.resize(static_cast<size_t>(3) * len * lanes);
        uint8_t* a = scratch.data();
        uint8_t* g = a + static_cast<size_t>(len) * lanes;
        uint8_t* h = g + static_cast<size_t>(len) * lanes;
        src.Load(first, len, a);
        for (int b = 0; b < len; b += block) {
            const int e = std::min(len, b + block);
            std::memcpy(at(g, b), at(a, b), static_cast<size_t>(lanes));
            for (int p = b + 1; p < e; ++p) {
                const uint8_t *prev = at(g, p - 1), *v = at(a, p);
                uint8_t* o = at(g, p);
                for (int i = 0; i < lanes; ++i) o[i] = Op::Op(prev[i], v[i]);
            }
            std::memcpy(at(h, e - 1), at(a, e - 1), static_cast<size_t>(lanes));
            for (int p = e - 2; p >= b; --p) {
                const uint8_t *next = at(h, p + 1), *v = at(a, p);
                uint8_t* o = at(h, p);
                for (int i = 0; i < lanes; ++i) o[i] = Op::Op(next[i], v[i]);
            }
        }
        for (int j = 0; j < n; ++j) {
            const uint8_t *left = at(h, j), *right = at(g, j + 2 * r);
            uint8_t* o = at(out, j);
            for (int i = 0; i < lanes; ++i) o[i] = Op::Op(left[i], right[i]);
        }
        return;
    }
    // Every window holds positions n − 1 .. 2r: the window of j is the
    // suffix j .. n − 1, the middle n .. 2r and the prefix 2r + 1 .. 2r + j.
    scratch.resize(static_cast<size_t>(2) * n * lanes + lanes);
    uint8_t* suffix = scratch.data();
    uint8_t* prefix = suffix + static_cast<size_t>(n) * lanes;
    uint8_t* middle = prefix + static_cast<size_t>(n) * lanes;
    src.Load(first, n, suffix);
    for (int p = n - 2; p >= 0; --p) {
        uint8_t* o = at(suffix, p);
        const uint8_t* next = at(suffix, p + 1);
        for (int i = 0; i < lanes; ++i) o[i] = Op::Op(o[i], next[i]);
    }
    std::memset(middle, identity, static_cast<size_t>(lanes));
    src.template Reduce<Op>(first + n, first + 2 * r + 1, middle);
    if (n > 1) src.Load(first + 2 * r + 1, n - 1, prefix);
    for (int p = 1; p < n - 1; ++p) {
        uint8_t* o = at(prefix, p);
        const uint8_t* prev = at(prefix, p - 1);
        for (int i = 0; i < lanes; ++i) o[i] = Op::Op(o[i], prev[i]);
    }
    for (int j = 0; j < n; ++j) {
        uint8_t* o = at(out, j);
        const uint8_t* s = at(suffix, j);
        for (int i = 0; i < lanes; ++i) {
            const uint8_t v = Op::Op(s[i], middle[i]);
            o[i] = j > 0 ? Op::Op(v, at(prefix, j - 1)[i]) : v;
        }
    }
}

// Scratch kept per thread: the pool threads run many jobs one after another.
std::vector<uint8_t>& Scratch() {
    thread_local std::vector<uint8_t> scratch;
    return scratch;
}

// Destination tile (col, row) along rows: every pixel inside the image
// becomes the extreme of its row's window; the tile's pixels beyond the image
// keep what the tile held. When every source tile the windows touch is flat,
// all rows are alike and one is computed.
template <class T, class Op>
void SlideTileX(int col, int row, const T* src, T* dst, int r, uint8_t pad, uint8_t identity) {
    auto* tile = dst->Tile(col, row);  // created by the pass before the run
    if (tile == nullptr || r < 0) return;
    const int width = src->Width();
    const int x0 = col << kTileShift, y0 = row << kTileShift;
    const int w = std::min(kTileEdge, width - x0), h = std::min(kTileEdge, src->Height() - y0);
    r = std::min(r, width);  // a wider window holds the same pixels
    bool flat = true;
    const int c0 = std::max(x0 - r, 0) >> kTileShift, c1 = (std::min(width, x0 + w + r) - 1) >> kTileShift;
    for (int c = c0; c <= c1 && flat; ++c) flat = src->Tile(c, row) == nullptr;
    uint8_t out[kTileEdge];
    for (int j = 0; j < h; ++j) {
        if (j == 0 || !flat) SlideExtreme<Op>(CRowSource<T>{src, y0 + j, pad}, x0, w, r, identity, out, Scratch());
        CMask<T>::Write(tile, j, out, w);
    }
}

// Destination tile (col, row) down the columns, all columns at once. When
// every source tile the windows touch is flat, all columns are alike.
template <class T, class Op>
void SlideTileY(int col, int row, const T* src, T* dst, int r, uint8_t pad, uint8_t identity) {
    auto* tile = dst->Tile(col, row);
    if (tile == nullptr || r < 0) return;
    const int height = src->Height();
    const int x0 = col << kTileShift, y0 = row << kTileShift;
    const int w = std::min(kTileEdge, src->Width() - x0), h = std::min(kTileEdge, height - y0);
    r = std::min(r, height);
    bool flat = true;
    const int r0 = std::max(y0 - r, 0) >> kTileShift, r1 = (std::min(height, y0 + h + r) - 1) >> kTileShift;
    for (int rr = r0; rr <= r1 && flat; ++rr) flat = src->Tile(col, rr) == nullptr;
    const int lanes = flat ? 1 : w;
    uint8_t out[kTileEdge * kTileEdge];
    SlideExtreme<Op>(CColumnSource<T>{src, x0, lanes, pad}, y0, h, r, identity, out, Scratch());
    uint8_t line[kTileEdge];
    for (int j = 0; j < h; ++j) {
        if (flat) std::memset(line, out[j], static_cast<size_t>(w));
        CMask<T>::Write(tile, j, flat ? line : out + static_cast<size_t>(j) * w, w);
    }
}

// --- choosing the tiles of a pass ---

// How many tiles of a rectangle of the grid pass a test, from a summed-area
// table: the block test of a wide reach stays one look-up per tile.
class CTileCount {
public:
    template <class T, class Pred>
    CTileCount(const T& img, Pred pred) : cols_(img.Cols()), rows_(img.Rows()) {
        sum_.assign(static_cast<size_t>(cols_ + 1) * (rows_ + 1), 0);
        for (int r = 0; r < rows_; ++r) {
            for (int c = 0; c < cols_; ++c)
                At(c + 1, r + 1) = At(c, r + 1) + At(c + 1, r) - At(c, r) + (pred(c, r) ? 1 : 0);
        }
    }
    // Tiles of columns c0 .. c1 and rows r0 .. r1 that lie in the grid and pass.
    int64_t Count(int c0, int r0, int c1, int r1) const {
        c0 = std::max(c0, 0);
        r0 = std::max(r0, 0);
        c1 = std::min(c1, cols_ - 1);
        r1 = std::min(r1, rows_ - 1);
        if (c0 > c1 || r0 > r1) return 0;
        return At(c1 + 1, r1 + 1) - At(c0, r1 + 1) - At(c1 + 1, r0) + At(c0, r0);
    }

private:
    int64_t& At(int c, int r) { return sum_[static_cast<size_t>(r) * (cols_ + 1) + c]; }
    int64_t At(int c, int r) const { return sum_[static_cast<size_t>(r) * (cols_ + 1) + c]; }

    int cols_, rows_;
    std::vector<int64_t> sum_;
};

template <class T>
using CJob = typename CExtendThread<T>::Param;

// The worker of a pass: the job's tile through the horizontal or the
// vertical form.
template <class T, void (*X)(int, int, const T*, T*, int), void (*Y)(int, int, const T*, T*, int)>
void RunPassJob(void* arg) {
    int slot = 0, threads = 0, id = 0;
    const auto* p = static_cast<const CJob<T>*>(GetParallelFuncParam(arg, slot, threads, id));
    (p->horizontal ? X : Y)(p->col, p->row, p->src, p->dst, p->r);
}

// A dilation pass. A tile with nothing but default-colour flat tiles within
// reach stays flat 0; a tile inside a stretch of flat full tiles along the
// pass becomes flat full; every other tile is created here and gets a job.
// The reach covers every tile a window of r pixels touches, however wide.
template <class T>
bool ExtendPass(const T* src, T* dst, int r, TCallbackFunc callback, bool horizontal) {
    using M = CMask<T>;
    r = std::max(r, 0);
    if (!dst->Resize(src->Width(), src->Height())) return false;
    const int k = r / kTileEdge + 1;
    const CTileCount content(*src, [src](int c, int rw) { return !IsFlat(src, c, rw, M::Value(src->DefaultColor())); });
    const CTileCount full(*src, [src](int c, int rw) { return IsFlat(src, c, rw, M::kFull); });
    std::vector<CJob<T>> jobs;
    for (int row = 0; row < src->Rows(); ++row) {
        for (int col = 0; col < src->Cols(); ++col) {
            if (content.Count(col - k, row - k, col + k, row + k) == 0) continue;
            // A stretch reaching past the grid meets the outside, which reads 0.
            const int64_t stretch =
                horizontal ? full.Count(col - k, row, col + k, row) : full.Count(col, row - k, col, row + k);
            if (stretch == 2 * k + 1) {
                dst->SetTileColor(col, row, M::Pixel(M::kFull));
                continue;
            }
            if (dst->TileAlloc(col, row) != nullptr) jobs.push_back({horizontal, src, dst, col, row, r});
        }
    }
    return RunTileJobs(jobs, &CExtendThread<T>::Func, callback);
}

// An erosion pass; dst starts as a copy of src. For r below 128 a tile flat
// in one value with both neighbours along the pass keeps that value, unless
// the outside counts as 0 and its windows reach it; every other tile gets a
// job. A job computes its own tile only, so no lowering can be lost.
template <class T>
bool ShrinkPass(const T* src, T* dst, int r, TCallbackFunc callback, bool horizontal, bool outsideZero) {
    using M = CMask<T>;
    r = std::max(r, 0);
    if (!CopyTiles(*dst, *src)) return false;
    const int extent = horizontal ? src->Width() : src->Height();
    std::vector<CJob<T>> jobs;
    for (int row = 0; row < src->Rows(); ++row) {
        for (int col = 0; col < src->Cols(); ++col) {
            if (r < kTileEdge) {
                const int dc = horizontal ? 1 : 0, dr = horizontal ? 0 : 1;
                const uint8_t v = M::Value(src->TileColor(col, row));
                if (IsFlat(src, col, row, v) && IsFlat(src, col - dc, row - dr, v) && IsFlat(src, col + dc, row + dr, v)) {
                    const int p0 = (horizontal ? col : row) << kTileShift;
                    const int p1 = std::min(extent, p0 + kTileEdge);
                    if (!outsideZero || v == 0 || (p0 - r >= 0 && p1 - 1 + r < extent)) continue;
                }
            }
            if (dst->TileAlloc(col, row) != nullptr) jobs.push_back({horizontal, src, dst, col, row, r});
        }
    }
    return RunTileJobs(jobs, outsideZero ? &CShrinkThread<T>::Func : &CShrinkThread2<T>::Func, callback);
}

// Blends src into dst over the whole image with one of the mask blends.
template <class T>
void BltWhole(T* dst, T* src, TBltType type) {
    CBltInfo<typename T::PixelType> info;
    info.type = type;
    BltRect(&info, dst, 0, 0, src, 0, 0, dst->Width(), dst->Height());
}

template <class T>
void OptimizeAll(T* img) {
    for (int row = 0; row < img->Rows(); ++row) {
        for (int col = 0; col < img->Cols(); ++col) img->OptimizeTile(col, row, true);
    }
}

// Calls fn(x, value) for the non-zero pixels of row y, left to right; flat 0
// tiles are passed over whole.
template <class T, class Fn>
void ForEachNonZero(const T* img, int y, Fn fn) {
    uint8_t buf[kTileEdge];
    const int row = y >> kTileShift;
    for (int col = 0; col < img->Cols(); ++col) {
        const int x0 = col << kTileShift, n = std::min(kTileEdge, img->Width() - x0);
        if (const auto* t = img->Tile(col, row)) {
            CMask<T>::Read(t, 0, y & kTileMask, n, buf);
        } else {
            const uint8_t v = CMask<T>::Value(img->TileColor(col, row));
            if (v == 0) continue;
            std::memset(buf, v, static_cast<size_t>(n));
        }
        for (int i = 0; i < n; ++i) {
            if (buf[i] != 0) fn(x0 + i, buf[i]);
        }
    }
}

// One 128-row band of a disc stage.
template <class T>
struct CDiscBand {
    const T* image;      // the sampled image
    const T* candidate;  // non-zero where the disc must be sampled
    const T* square;     // erosion: the square minimum (full: nothing to do)
    T* out;
    const std::vector<NPOS>* edge;
    int band;
};

// The disc stage of one band. Dilation (kMax): the disc maximum at the
// candidate pixels, where the square exceeds the cross, stored into out (a
// flat tile stays flat where the value is its colour). Erosion: the disc
// minimum at the non-zero pixels whose square minimum is not full (else their
// disc is full too), lowered into out (a flat tile below the value stays flat).
template <class T, bool kMax>
void DiscBand(const CDiscBand<T>& job) {
    using M = CMask<T>;
    constexpr uint8_t kStop = kMax ? M::kFull : 0;  // no row can beat it
    CCircleSampler<T> sampler(kMax);
    sampler.edge = *job.edge;
    const int y0 = job.band << kTileShift, y1 = std::min(job.image->Height(), y0 + kTileEdge);
    for (int y = y0; y < y1; ++y) {
        int last = -999;
        ForEachNonZero(kMax ? job.candidate : job.image, y, [&](int x, uint8_t) {
            if (!kMax && M::Value(job.square->PixelGet(x, y)) == M::kFull) return;
            if (x == last + 1)
                sampler.Next(job.image, x, y);
            else
                sampler.InitCue(job.image, x, y);
            uint8_t m = kMax ? 0 : M::kFull;
            for (const auto& line : sampler.lines) {
                const auto v = static_cast<uint8_t>(line.Extreme());
                m = kMax ? std::max(m, v) : std::min(m, v);
                if (m == kStop) break;
            }
            last = x;
            const int col = x >> kTileShift, row = y >> kTileShift;
            auto* t = job.out->Tile(col, row);
            if (t == nullptr) {
                const uint8_t flat = M::Value(job.out->TileColor(col, row));
                if ((kMax ? flat == m : flat < m) || (t = job.out->TileAllocNC(col, row)) == nullptr) return;
            }
            if constexpr (kMax)
                t->PixelSet(x & kTileMask, y & kTileMask, M::Pixel(m));
            else
                t->PixelSetBelow(x & kTileMask, y & kTileMask, M::Pixel(m));
        });
    }
}

// Runs one disc job per 128-row band; false when cancelled.
template <class T, void (*F)(const CDiscBand<T>&)>
bool RunDiscBands(const T* image, const T* candidate, const T* square, T* out, int r, TCallbackFunc callback) {
    std::vector<NPOS> edge;
    CCircleMisc::GetCircleEdge(edge, r);
    std::vector<CDiscBand<T>> jobs;
    for (int band = 0; band < image->Rows(); ++band) jobs.push_back({image, candidate, square, out, &edge, band});
    return RunTileJobs<CDiscBand<T>, F>(jobs, callback);
}

}  // namespace

// --- workers ---

template <class T>
void CExtendThread<T>::Func(void* arg) {
    RunPassJob<T, &ExtendX_Tile<T>, &ExtendY_Tile<T>>(arg);
}
template <class T>
void CShrinkThread<T>::Func(void* arg) {
    RunPassJob<T, &ShrinkX_Tile<T>, &ShrinkY_Tile<T>>(arg);
}
template <class T>
void CShrinkThread2<T>::Func(void* arg) {
    RunPassJob<T, &ShrinkX_Tile2<T>, &ShrinkY_Tile2<T>>(arg);
}

template <class T>
void ExtendX_Tile(int col, int row, const T* src, T* dst, int r) {
    SlideTileX<T, CMax>(col, row, src, dst, r, 0, 0);
}
template <class T>
void ExtendY_Tile(int col, int row, const T* src, T* dst, int r) {
    SlideTileY<T, CMax>(col, row, src, dst, r, 0, 0);
}
template <class T>
void ShrinkX_Tile(int col, int row, const T* src, T* dst, int r) {
    SlideTileX<T, CMin>(col, row, src, dst, r, 0, CMask<T>::kFull);
}
template <class T>
void ShrinkY_Tile(int col, int row, const T* src, T* dst, int r) {
    SlideTileY<T, CMin>(col, row, src, dst, r, 0, CMask<T>::kFull);
}
template <class T>
void ShrinkX_Tile2(int col, int row, const T* src, T* dst, int r) {
    SlideTileX<T, CMin>(col, row, src, dst, r, CMask<T>::kFull, CMask<T>::kFull);
}
template <class T>
void ShrinkY_Tile2(int col, int row, const T* src, T* dst, int r) {
    SlideTileY<T, CMin>(col, row, src, dst, r, CMask<T>::kFull, CMask<T>::kFull);
}

// --- passes ---

template <class T>
bool ExtendX(const T* src, T* dst, int r, TCallbackFunc callback) {
    return ExtendPass(src, dst, r, callback, true);
}
template <class T>
bool ExtendY(const T* src, T* dst, int r, TCallbackFunc callback) {
    return ExtendPass(src, dst, r, callback, false);
}
template <class T>
bool ShrinkX(const T* src, T* dst, int r, TCallbackFunc callback) {
    return ShrinkPass(src, dst, r, callback, true, true);
}
template <class T>
bool ShrinkY(const T* src, T* dst, int r, TCallbackFunc callback) {
    return ShrinkPass(src, dst, r, callback, false, true);
}
template <class T>
bool ShrinkX2(const T* src, T* dst, int r, TCallbackFunc callback) {
    return ShrinkPass(src, dst, r, callback, true, false);
}
template <class T>
bool ShrinkY2(const T* src, T* dst, int r, TCallbackFunc callback) {
    return ShrinkPass(src, dst, r, callback, false, false);
}

template <class T>
bool ExtendXY(T* image, int r, TCallbackFunc callback) {
    T across, down;
    if (!ExtendX(image, &across, r, callback) || !ExtendY(image, &down, r, callback)) return false;
    image->Clear();
    BltWhole(image, &across, TBltType::Above);
    BltWhole(image, &down, TBltType::Above);
    return true;
}

template <class T>
bool ExtendRound(T* image, int r, TCallbackFunc callback) {
    // The square and the cross agree (with the disc between them) except
    // where the square maximum exceeds the cross; only there is the disc sampled.
    T square, across, cross, disc;
    if (!CopyTiles(square, *image) || !ExtendX(&square, &across, r, callback) ||
        !ExtendY(&across, &square, r, callback))
        return false;
    across.Free();
    if (!CopyTiles(cross, *image) || !ExtendXY(&cross, r, callback)) return false;
    BltWhole(&square, &cross, TBltType::Sub);
    OptimizeAll(&square);
    if (!disc.Resize(image->Width(), image->Height()) ||
        !RunDiscBands<T, &DiscBand<T, true>>(image, &square, nullptr, &disc, r, callback))
        return false;
    image->Clear();
    BltWhole(image, &cross, TBltType::Above);
    BltWhole(image, &disc, TBltType::Above);
    OptimizeAll(image);
    return true;
}

template <class T>
bool _ShrinkRound(T* image, int r, int mode, TCallbackFunc callback) {
    // Pixels of value 0 and pixels whose whole square is full have their disc
    // minimum already; the disc is sampled at the others.
    T square, down, disc;
    const bool pre = mode == 2 ? CopyTiles(square, *image) && ShrinkX2(&square, &down, r, callback) &&
                                     ShrinkY2(&down, &square, r, callback)
                               : CopyTiles(square, *image) && ShrinkX(&square, &down, r, callback) &&
                                     ShrinkY(&down, &square, r, callback);
    if (!pre) return false;
    down.Free();
    if (!CopyTiles(disc, *image) ||
        !RunDiscBands<T, &DiscBand<T, false>>(image, nullptr, &square, &disc, r, callback))
        return false;
    return CopyTiles(*image, disc);
}

void Extend(CImage8* image, int r) {
    Tile8 tiled, across;
    tiled.Copy(*image);
    if (tiled.Width() != image->Width() || tiled.Height() != image->Height()) return;
    if (ExtendX(&tiled, &across, r, nullptr) && ExtendY(&across, &tiled, r, nullptr)) tiled.Export(*image);
}

void ExtendRound(CImage8* image, int r) {
    Tile8 tiled;
    tiled.Copy(*image);
    if (tiled.Width() != image->Width() || tiled.Height() != image->Height()) return;
    if (ExtendRound(&tiled, r, nullptr)) tiled.Export(*image);
}

// --- the disc sampler ---

template <class T>
void CPeakRingBuffer<T>::Init(const T* image, int x0, int y, int n) {
    count = std::max(n, 0);
    values.resize(static_cast<size_t>(count));
    queue_.resize(static_cast<size_t>(count));
    head_ = size_ = position = peak = 0;
    for (int i = 0; i < count; ++i) {
        values[i] = CMask<T>::Value(image->PixelGet(x0 + i, y));
        Enqueue(i);
    }
    if (size_ > 0) peak = queue_[head_];
}

template <class T>
void CPeakRingBuffer<T>::Push(int v) {
    if (count <= 0) return;
    const int old = position;
    if (size_ > 0 && queue_[head_] == old) {  // the oldest value leaves
        head_ = head_ + 1 == count ? 0 : head_ + 1;
        --size_;
    }
    values[old] = v;
    position = old + 1 == count ? 0 : old + 1;
    Enqueue(old);
    peak = queue_[head_];
}

template <class T>
void CPeakRingBuffer<T>::Enqueue(int i) {
    const int v = values[i];
    // The queue's slots run from head_ and wrap once at count.
    int tail = head_ + size_;
    if (tail >= count) tail -= count;
    while (size_ > 0) {
        const int back = tail == 0 ? count - 1 : tail - 1;
        const int bv = values[queue_[back]];
        if (maxMode ? bv > v : bv < v) break;
        tail = back;
        --size_;
    }
    queue_[tail] = i;
    ++size_;
}

template <class T>
void CCircleSampler<T>::InitCue(const T* image, int x, int y) {
    lines.resize(edge.size() / 2);
    for (size_t k = 0; k < lines.size(); ++k) {
        const NPOS& left = edge[2 * k];
        const NPOS& right = edge[2 * k + 1];
        CPeakRingBuffer<T>& line = lines[k];
        line.maxMode = maxMode;
        line.Init(image, x + left.x, y + left.y, right.x - left.x + 1);
    }
}

template <class T>
void CCircleSampler<T>::Next(const T* image, int x, int y) {
    for (size_t k = 0; k < lines.size(); ++k) {
        const NPOS& right = edge[2 * k + 1];
        lines[k].Push(CMask<T>::Value(image->PixelGet(x + right.x, y + right.y)));
    }
}

#define KV_MASK_MORPHOLOGY(T)                                                       \
    template bool ExtendX<T>(const T*, T*, int, TCallbackFunc);                    \
    template bool ExtendY<T>(const T*, T*, int, TCallbackFunc);                    \
    template bool ExtendXY<T>(T*, int, TCallbackFunc);                             \
    template bool ExtendRound<T>(T*, int, TCallbackFunc);                          \
    template bool ShrinkX<T>(const T*, T*, int, TCallbackFunc);                    \
    template bool ShrinkY<T>(const T*, T*, int, TCallbackFunc);                    \
    template bool ShrinkX2<T>(const T*, T*, int, TCallbackFunc);                   \
    template bool ShrinkY2<T>(const T*, T*, int, TCallbackFunc);                   \
    template bool _ShrinkRound<T>(T*, int, int, TCallbackFunc);                    \
    template struct CExtendThread<T>;                                              \
    template struct CShrinkThread<T>;                                              \
    template struct CShrinkThread2<T>;                                             \
    template void ExtendX_Tile<T>(int, int, const T*, T*, int);                    \
    template void ExtendY_Tile<T>(int, int, const T*, T*, int);                    \
    template void ShrinkX_Tile<T>(int, int, const T*, T*, int);                    \
    template void ShrinkY_Tile<T>(int, int, const T*, T*, int);                    \
    template void ShrinkX_Tile2<T>(int, int, const T*, T*, int);                   \
    template void ShrinkY_Tile2<T>(int, int, const T*, T*, int);                   \
    template class CPeakRingBuffer<T>;                                             \
    template class CCircleSampler<T>;
KV_MASK_MORPHOLOGY(Tile8)
KV_MASK_MORPHOLOGY(Tile1)

}  // namespace neet
