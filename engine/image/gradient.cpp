/*
 * Draws linear and circular gradients into 8-, 32- and 64-bit tiled images, a linear 32-bit image
 * and a 1-bit dithered tiled image, each under an optional 8-bit mask read at (x + maskX, y +
 * maskY). CGradRamp turns a pixel into a position 0 .. max along the ramp and applies the clamp,
 * repeat or mirror wrap. A linear position is a 16.16 fixed-point projection, stepped along each
 * row; a circular one comes from the distance to the start. CGradPaint turns that position and the
 * mask value into a colour and an opacity. The serial forms walk the clipped rectangle row by row
 * and report each row to the callback, which can stop them; DrawGradTile instead runs one job per
 * tile, and every job shares one read-only ramp and one paint.
 */
#include "engine/image/gradient.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/thread.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/halftone.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/tile_jobs.h"

namespace neet {

// --- positions ---

bool CGradRamp::Set(const CGradParam* param, int max, bool wholeStart) {
    // Set works out once per drawing call what every pixel's position needs. A start equal to the
    // end gives false, and every drawing function passes that on as failure.
    const double dx = param->endX - param->startX;
    const double dy = param->endY - param->startY;
    len2_ = dx * dx + dy * dy;
    if (len2_ == 0.0) return false;
    len_ = std::sqrt(len2_);
    max_ = max;
    type_ = param->type;
    wrap_ = param->wrap;
    whole_ = wholeStart;
    sx_ = param->startX;
    sy_ = param->startY;
    // Circle uses the truncated start and squared length only when whole_ is set, which only
    // DrawGradTile asks for; the serial forms use the unrounded values.
    isx_ = static_cast<int64_t>(param->startX);
    isy_ = static_cast<int64_t>(param->startY);
    ilen2_ = static_cast<int64_t>(len2_);
    const double theta = std::atan2(dy, dx);
    // A ramp shorter than 1/32768 pixel is a hard edge at any length that
    // short; taking it at that length keeps the steps within 32 bits and the
    // sums of a row within 64.
    const double k = 1.0 / std::max(len_, 1.0 / 32768);
    // colStep and rowStep are the direction's cosine and sine over the length, in 16.16. offset is
    // minus the start's projection, so offset + x·colStep + y·rowStep is 65536 times the fraction
    // of the ramp reached at (x, y). Example: start (0, 0), end (100, 0) gives colStep 655,
    // rowStep 0, offset 0; at x = 50, v = 32750, and v >> 8 gives 127 of 255.
    colStep = static_cast<int64_t>(std::cos(theta) * k * 65536);
    rowStep = static_cast<int64_t>(std::sin(theta) * k * 65536);
    // A start point far beyond any image saturates instead of overflowing.
    const double off = (param->startY * std::sin(-theta) - std::cos(theta) * param->startX) * k * 65536;
    offset = TruncSat64(off, 0x1p61);
    return true;
}

// Maps an unwrapped position into 0 .. max. Repeat and mirror take p & m as the place within a
// period, which needs max + 1 to be a power of two, as 256 is. Through two's complement, a
// negative p repeats the same way.
int CGradRamp::WrapLinear(int64_t p) const {
    const int64_t m = max_;
    switch (wrap_) {
    case GRAD_WRAP_REPEAT: return static_cast<int>(p & m);
    case GRAD_WRAP_MIRROR: {
        const int64_t q = p < 0 ? -p : p;
        const int64_t r = q & m;
        // Mirror counts periods on |p| and runs the odd ones backwards. Example: m = 255, p = 300
        // gives r = 44; period 1 is odd, so the result is 211.
        return static_cast<int>(((q / (m + 1)) & 1) ? m - r : r);
    }
    default:  // clamp, also for a wrap this program does not know
        return static_cast<int>(std::clamp<int64_t>(p, 0, m));
    }
}

int CGradRamp::Linear(int x, int y) const {
    // Sums in 64 bits: a very short gradient has steps large enough to wrap
    // 32 bits across a big image.
    const int64_t v = offset + int64_t{x} * colStep + int64_t{y} * rowStep;
    // With an 8-bit channel the 16.16 value is shifted down to 0 .. 255. Any other max takes v
    // unshifted, which runs 0 .. 65536 across the ramp.
    return WrapLinear(max_ == 255 ? (v >> 8) : v);
}

// Clamp, and any unknown wrap, follows the squared distance, so the radial ramp is not linear.
// Example: with length 10, a pixel 5 away gets 25 × 255 / 100 = 63, not 127. Repeat and mirror
// follow the plain distance and wrap it as WrapLinear does.
int CGradRamp::Circle(int x, int y) const {
    const int64_t m = max_;
    double d2;
    if (whole_) {
        const int64_t ix = x - isx_, iy = y - isy_;
        const int64_t id2 = ix * ix + iy * iy;
        if (wrap_ != GRAD_WRAP_REPEAT && wrap_ != GRAD_WRAP_MIRROR) {
            // The clamp ramp follows the squared distance, in integers; a
            // length below one pixel puts every pixel at the end.
            if (id2 >= ilen2_) return static_cast<int>(m);
            return static_cast<int>(id2 * m / ilen2_);
        }
        d2 = static_cast<double>(id2);
    } else {
        const double fx = x - sx_, fy = y - sy_;
        d2 = fx * fx + fy * fy;
        if (wrap_ != GRAD_WRAP_REPEAT && wrap_ != GRAD_WRAP_MIRROR) {
            if (d2 >= len2_) return static_cast<int>(m);
            return static_cast<int>(d2 * m / len2_);
        }
    }
    const double raw = d2 == 0.0 ? 0.0 : std::sqrt(d2) * m / len_;
    // A huge distance saturates before it is turned into an integer and wrapped.
    const int64_t q = TruncSat64(raw, 4.0e18);
    const int64_t r = q & m;
    if (wrap_ == GRAD_WRAP_REPEAT) return static_cast<int>(r);
    return static_cast<int>(((q / (m + 1)) & 1) ? m - r : r);
}

namespace {

// What one drawing call paints with, shared by every pixel and job.
template <class T>
struct CGradPaint {
    using Op = std::conditional_t<sizeof(T) == 8, uint16_t, uint8_t>;
    // max is the channel maximum and the top of the position range; first is the one colour the
    // fade modes paint.
    int max = 255;
    TGradationColor mode = GRAD_COLOR_MIX;
    bool protect = false;
    T first{};
    // Mode 0: the mixed colour of every position.
    std::vector<T> mix;

    // Only mix mode fills the table, with max + 1 entries: entry p is b set onto a copy of a at
    // opacity p. The fade modes leave mix empty, and Paint reads it only in mix mode.
    void Init(int m, TGradationColor md, bool pa, T a, T b) {
        max = m;
        mode = md;
        protect = pa;
        first = a;
        if (mode == GRAD_COLOR_MIX) {
            mix.resize(static_cast<size_t>(max) + 1);
            for (int p = 0; p <= max; ++p) {
                T c = a;
                PixelSet(&c, &b, static_cast<Op>(p));
                mix[p] = c;
            }
        }
    }

    // Paints pixel (x, y) of img for position p under mask value m (1..255).
    template <class TImg>
    void Paint(TImg& img, int x, int y, int p, int m) const {
        T c;
        int o;
        if (mode == GRAD_COLOR_MIX) {
            c = mix[p];
            // The mask value 0 .. 255 is scaled to the opacity range. Example: max 255 and m 128
            // give 128.
            o = max * m / 255;
        } else {
            // Fade out is opaque at position 0 and gone at max; fade in is the reverse. A t below
            // 255 would make opacity 0, so such pixels are left untouched. Example: max 255, p 51,
            // m 255 in fade out gives t = 204 × 255, opacity 204.
            const int u = mode == GRAD_COLOR_FADE_OUT ? p : max - p;
            const int t = (max - u) * m;
            if (t < 255) return;
            c = first;
            o = t / 255;
        }
        using O = typename TImg::Opacity;
        // protectAlpha acts on a single pixel only through this choice of call; the tiled callers
        // also use it to limit the area.
        if (protect)
            img.PixelSet(x, y, c, static_cast<O>(o));
        else
            img.PixelSetDA(x, y, c, static_cast<O>(o));
    }
};

// Callers check this only after the ramp is valid, and treat a false result as success with
// nothing drawn.
bool KnownShapeAndMode(const CGradParam* param, TGradationColor mode) {
    return (param->type == GRAD_LINEAR || param->type == GRAD_CIRCLE) &&
           (mode == GRAD_COLOR_MIX || mode == GRAD_COLOR_FADE_OUT || mode == GRAD_COLOR_FADE_IN);
}

}  // namespace

namespace {

// A tiled image seen pixel by pixel, as the serial routine paints it. A
// pixel of a flat tile is worked out on a one-pixel image holding the flat
// value, and the tile is made only when the result differs from it, so a
// gradient that changes nothing there leaves the tile flat.
template <class TImage>
class CTiledPixels {
public:
    using T = typename TImage::PixelType;
    using Opacity = typename TImage::Opacity;
    using Tile = typename TImage::TileType;

    // one_ is a 1 × 1 tile, reused for every trial on a flat tile.
    explicit CTiledPixels(TImage& image) : image_(image) { one_.Resize(1, 1); }

    void PixelSet(int x, int y, T c, Opacity o) { Set<false>(x, y, c, o); }
    void PixelSetDA(int x, int y, T c, Opacity o) { Set<true>(x, y, c, o); }

private:
    template <bool DA>
    void Set(int x, int y, T c, Opacity o) {
        // A pixel in an allocated tile is painted directly. For a flat tile, the same operation is
        // first tried on one_, and the tile is allocated only when the flat value would change. If
        // allocation fails, the pixel is dropped without notice.
        const int col = x >> kTileShift, row = y >> kTileShift;
        Tile* t = image_.Tile(col, row);
        if (t == nullptr) {
            const T flat = image_.TileColor(col, row);
            one_.PixelSet(0, 0, flat);
            if constexpr (DA)
                one_.PixelSetDA(0, 0, c, o);
            else
                one_.PixelSet(0, 0, c, o);
            if (one_.PixelGet(0, 0) == flat) return;
            t = image_.TileAlloc(col, row);
            if (t == nullptr) return;
        }
        if constexpr (DA)
            t->PixelSetDA(x & kTileMask, y & kTileMask, c, o);
        else
            t->PixelSet(x & kTileMask, y & kTileMask, c, o);
    }

    TImage& image_;
    Tile one_;
};

}  // namespace

// The serial form on a tiled image: rows of the area top to bottom, each
// reported to the callback; the protect-alpha limit as in the tile form.
template <class TImage, class TMask>
bool DrawGradTiled(TImage& image, TMask* mask, const NRECT* rect, int maskX, int maskY, const CGradParam* param,
                   typename TImage::PixelType first, typename TImage::PixelType second, TGradationColor mode,
                   bool (*callback)(CCallbackInfo)) {
    using T = typename TImage::PixelType;
    // Null param or rect, or a zero-length ramp, gives false; an unknown shape or mode gives true
    // without drawing.
    if (!param || !rect) return false;
    const int max = ChannelMax(T{});
    CGradRamp ramp;
    if (!ramp.Set(param, max, false)) return false;
    if (!KnownShapeAndMode(param, mode)) return true;
    NRECT r;
    const NRECT all(0, 0, image.Width(), image.Height());
    r.GetAnd(rect, &all);
    // With protect alpha, the area is also cut to the allocated part of the image, so flat tiles
    // outside it are never visited.
    if (param->protectAlpha && !r.IsNull()) {
        const NRECT a = image.AllocatedRect();
        NRECT cut;
        cut.GetAnd(&r, &a);
        r = cut;
    }
    if (r.IsNull() || r.w <= 0 || r.h <= 0) return true;

    CGradPaint<T> paint;
    paint.Init(max, mode, param->protectAlpha, first, second);
    CTiledPixels<TImage> target(image);
    for (int y = r.y; y < r.y + r.h; ++y) {
        // The linear ramp steps by the column step along the row.
        int64_t v = ramp.offset + int64_t{r.x} * ramp.colStep + int64_t{y} * ramp.rowStep;
        for (int x = r.x; x < r.x + r.w; ++x, v += ramp.colStep) {
            int m = 255;
            if (mask) {
                // A pixel is skipped when its mask position falls outside the mask or its mask
                // value is 0.
                if (x + maskX < 0 || y + maskY < 0 || x + maskX >= mask->Width() || y + maskY >= mask->Height())
                    continue;
                m = mask->PixelGet(x + maskX, y + maskY).value;
                if (m == 0) continue;
            }
            // Here Circle runs with whole_ false, so it uses the unrounded start and length.
            const int pos = param->type == GRAD_LINEAR ? ramp.WrapLinear(max == 255 ? (v >> 8) : v) : ramp.Circle(x, y);
            paint.Paint(target, x, y, pos, m);
        }
        // The callback is told how many rows are done out of r.h. A false answer stops the loop at
        // once with false, and the rows already painted stay changed.
        if (!CallbackPercent(callback, y - r.y, r.h)) return false;
    }
    return true;
}

// --- the linear image form ---

template <class TImage, class TMask>
bool DrawGradLinear(TImage& image, TMask* mask, const NRECT* rect, int maskX, int maskY, const CGradParam* param,
                    typename TImage::PixelType first, typename TImage::PixelType second, TGradationColor mode,
                    bool (*callback)(CCallbackInfo)) {
    using T = typename TImage::PixelType;
    if (!param || !rect) return false;
    const int max = ChannelMax(T{});
    CGradRamp ramp;
    if (!ramp.Set(param, max, false)) return false;
    if (!KnownShapeAndMode(param, mode)) return true;
    // Pixels outside the image take no paint, so the rows are clipped to it.
    NRECT r;
    const NRECT all(0, 0, image.Width(), image.Height());
    r.GetAnd(rect, &all);
    if (r.IsNull() || r.w <= 0 || r.h <= 0) return true;

    CGradPaint<T> paint;
    paint.Init(max, mode, param->protectAlpha, first, second);
    // Each pixel's position comes from ramp.Position rather than a stepped row sum. Here
    // protectAlpha only picks the paint call and does not cut the area.
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            int m = 255;
            if (mask) {
                m = mask->PixelGet(x + maskX, y + maskY).value;
                if (m == 0) continue;
            }
            paint.Paint(image, x, y, ramp.Position(x, y), m);
        }
        if (!CallbackPercent(callback, y - r.y, r.h)) return false;
    }
    return true;
}

template <class TImage, class TMask>
bool DrawGrad(TImage& image, TMask* mask, const NRECT* rect, int maskX, int maskY, const CGradParam* param,
              typename TImage::PixelType first, typename TImage::PixelType second, TGradationColor mode,
              bool (*callback)(CCallbackInfo)) {
    // The form is chosen at compile time: an image type with TileCount() takes the tiled serial
    // form, and any other type takes the linear form.
    if constexpr (requires { image.TileCount(); })
        return DrawGradTiled(image, mask, rect, maskX, maskY, param, first, second, mode, callback);
    else
        return DrawGradLinear(image, mask, rect, maskX, maskY, param, first, second, mode, callback);
}

// Instantiated for a linear 32-bit image with a CImage8 mask, and for tiled 8-, 32- and 64-bit
// images with a Tile8 mask.
template bool DrawGrad<CImage32, CImage8>(CImage32&, CImage8*, const NRECT*, int, int, const CGradParam*, TBpp32,
                                          TBpp32, TGradationColor, bool (*)(CCallbackInfo));

#define KV_DRAW_GRAD_TILED(IMG)                                                                          \
    template bool DrawGrad<CImageTile<IMG>, Tile8>(                                                      \
        CImageTile<IMG>&, Tile8*, const NRECT*, int, int, const CGradParam*, CImageTile<IMG>::PixelType, \
        CImageTile<IMG>::PixelType, TGradationColor, bool (*)(CCallbackInfo));
KV_DRAW_GRAD_TILED(CImage8)
KV_DRAW_GRAD_TILED(CImage32)
KV_DRAW_GRAD_TILED(CImage64)
#undef KV_DRAW_GRAD_TILED

// --- 1 bit ---

bool DrawGrad1(Tile1& image, Tile8* mask, const NRECT* rect, int maskX, int maskY, const CGradParam* param,
               uint8_t density1, uint8_t density2, TGradationColor mode, const CDither* dither,
               bool (*callback)(CCallbackInfo)) {
    // A dither is required. The ramp always spans 0 .. 255, whatever the densities are.
    if (!param || !rect || !dither) return false;
    CGradRamp ramp;
    if (!ramp.Set(param, 255, false)) return false;
    if (!KnownShapeAndMode(param, mode)) return true;
    NRECT r;
    const NRECT all(0, 0, image.Width(), image.Height());
    r.GetAnd(rect, &all);
    if (r.IsNull() || r.w <= 0 || r.h <= 0) return true;
    const int d1 = density1, d2 = density2;
    for (int y = r.y; y < r.y + r.h; ++y) {
        int64_t v = ramp.offset + int64_t{r.x} * ramp.colStep + int64_t{y} * ramp.rowStep;
        for (int x = r.x; x < r.x + r.w; ++x, v += ramp.colStep) {
            if (mask) {
                if (x + maskX < 0 || y + maskY < 0 || x + maskX >= mask->Width() || y + maskY >= mask->Height())
                    continue;
                // The 1-bit target takes the mask as on or off: a value below 128 leaves the pixel
                // alone.
                if (mask->PixelGet(x + maskX, y + maskY).value < 128) continue;
            }
            const int p = param->type == GRAD_LINEAR ? ramp.WrapLinear(v >> 8) : ramp.Circle(x, y);
            const int col = x >> kTileShift, row = y >> kTileShift;
            CImage1* t = image.Tile(col, row);
            // For a flat tile, the old bit is its flat colour.
            const int old = t != nullptr ? t->PixelGet(x & kTileMask, y & kTileMask).value
                                         : image.TileColor(col, row).value;
            int bit;
            if (mode == GRAD_COLOR_MIX) {
                // Mix interpolates the density from d1 at position 0 to d2 at 255, and the dither
                // decides the bit. Example: d1 0, d2 200, p 128 gives 128 × 200 / 255 = 100.
                const int level = d1 + p * (d2 - d1) / 255;
                bit = dither->Exists(x, y, static_cast<uint8_t>(level)) ? 1 : 0;
            } else {
                // The fade modes scale d1 toward 0 at the faded end and OR the result with the old
                // bit, so they only ever set bits.
                const int n = mode == GRAD_COLOR_FADE_OUT ? p : 255 - p;
                const int level = (255 - n) * d1 / 255;
                bit = (dither->Exists(x, y, static_cast<uint8_t>(level)) ? 1 : 0) | old;
            }
            // Unchanged bits are skipped before any allocation, so flat tiles stay flat where
            // nothing changes; a failed allocation drops the bit.
            if (bit == old) continue;
            if (t == nullptr) t = image.TileAlloc(col, row);
            if (t != nullptr) t->PixelSet(x & kTileMask, y & kTileMask, TBpp1(static_cast<uint8_t>(bit)));
        }
        if (!CallbackPercent(callback, y - r.y, r.h)) return false;
    }
    return true;
}

// --- the tiled form ---

template <class TImage, class TMask>
struct CDrawGradThread {
    using T = typename TImage::PixelType;
    using Tile = typename TImage::TileType;

    // One job holds a tile and its image origin in at, plus the mask and pointers to the ramp and
    // paint that all jobs share read-only.
    struct Param {
        CTileJob<Tile> at;
        const CGradRamp* ramp;
        const CGradPaint<T>* paint;
        TMask* mask;
        int maskX;
        int maskY;
    };

    // These fixed entry points let RunTileJobs take the function as a template argument, so the
    // shape is decided once per call instead of once per pixel.
    static void FuncLinear(const Param& p) { Run(&p, true); }
    static void FuncCircle(const Param& p) { Run(&p, false); }

private:
    static void Run(const Param* p, bool linear) {
        const CGradRamp& ramp = *p->ramp;
        const int max = p->paint->max;
        // The loop visits every pixel of the kTileEdge square. Paint writes to tile coordinates
        // (lx, ly), while the ramp and mask use image coordinates.
        for (int ly = 0; ly < kTileEdge; ++ly) {
            const int y = p->at.y + ly;
            // The linear ramp steps in integers along the row.
            int64_t v = ramp.offset + int64_t{p->at.x} * ramp.colStep + int64_t{y} * ramp.rowStep;
            for (int lx = 0; lx < kTileEdge; ++lx, v += ramp.colStep) {
                const int x = p->at.x + lx;
                int m = 255;
                if (p->mask) {
                    m = p->mask->PixelGet(x + p->maskX, y + p->maskY).value;
                    if (m == 0) continue;
                }
                const int pos = linear ? ramp.WrapLinear(max == 255 ? (v >> 8) : v) : ramp.Circle(x, y);
                p->paint->Paint(*p->at.tile, lx, ly, pos, m);
            }
        }
    }
};

template <class TImage, class TMask>
bool DrawGradTile(TImage& image, TMask* mask, const NRECT* rect, int maskX, int maskY, const CGradParam* param,
                  typename TImage::PixelType first, typename TImage::PixelType second, TGradationColor mode,
                  bool (*callback)(CCallbackInfo)) {
    using T = typename TImage::PixelType;
    using Thread = CDrawGradThread<TImage, TMask>;
    if (!param || !rect) return false;
    const int max = ChannelMax(T{});
    CGradRamp ramp;
    // whole = true makes Circle work in integers from the truncated start and squared length, so
    // circular positions can differ slightly from the serial forms.
    if (!ramp.Set(param, max, true)) return false;
    if (!KnownShapeAndMode(param, mode)) return true;

    CGradPaint<T> paint;
    paint.Init(max, mode, param->protectAlpha, first, second);
    std::vector<typename Thread::Param> params;
    // Each job points at ramp and paint on this frame, so both must stay alive until RunTileJobs
    // returns. AllocTileJobs decides which tiles get jobs, given the rect and protectAlpha.
    for (const auto& t : AllocTileJobs(image, rect, param->protectAlpha))
        params.push_back({t, &ramp, &paint, mask, maskX, maskY});
    // The result is whatever RunTileJobs returns; the callback is handed to it.
    return param->type == GRAD_LINEAR ? RunTileJobs<typename Thread::Param, &Thread::FuncLinear>(params, callback)
                                      : RunTileJobs<typename Thread::Param, &Thread::FuncCircle>(params, callback);
}

#define KV_DRAW_GRAD_TILE(IMG)                                                                           \
    template bool DrawGradTile<CImageTile<IMG>, Tile8>(                                                  \
        CImageTile<IMG>&, Tile8*, const NRECT*, int, int, const CGradParam*, CImageTile<IMG>::PixelType, \
        CImageTile<IMG>::PixelType, TGradationColor, bool (*)(CCallbackInfo));
KV_DRAW_GRAD_TILE(CImage8)
KV_DRAW_GRAD_TILE(CImage32)
KV_DRAW_GRAD_TILE(CImage64)
#undef KV_DRAW_GRAD_TILE

}  // namespace neet
