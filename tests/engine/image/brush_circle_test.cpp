// The circle kernels of the brush (the solid 8-bit circle, the clone stamp and
// the finger) against per-pixel models written from their formulas: corner
// tests in 1/32 (stamp) or 1/8 (finger) pixel, sub-samples on a res × res
// grid, true divisions where the rules say "rounded down" and the stated
// shift idioms where they do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/base/distance_table.h"
#include "engine/image/circle.h"
#include "engine/image/dither_table.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

using kvtest::CircleInfo;

// A plain grid of values standing for an image in the models.
template <class V>
struct Grid {
    int w = 0, h = 0;
    std::vector<V> v;
    // Sizes v to width × height entries, all value-initialised to zero; the product is formed in
    // size_t, so a large grid does not overflow int.
    Grid(int width, int height) : w(width), h(height), v(static_cast<size_t>(width) * height) {}
    // Row-major: (x, y) sits at index y × w + x, with no bounds check, so callers test inside()
    // first wherever a coordinate may fall off the grid.
    V& at(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
    V at(int x, int y) const { return v[static_cast<size_t>(y) * w + x]; }
    // Takes 64-bit coordinates so that a pixel position plus a mask offset or a source offset can
    // be tested without int overflow.
    bool inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// Tiled images filled from grids and read back into grids.
template <class T, class V>
void Load(T& img, const Grid<V>& g) {
    ASSERT_TRUE(img.Resize(g.w, g.h));
    // Every pixel is written through PointSet, zeros included, so afterwards the image holds
    // exactly the grid's values.
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) PointSet(&img, x, y, typename T::PixelType(g.at(x, y)));
}

template <class T, class V>
::testing::AssertionResult Matches(const T& img, const Grid<V>& g) {
    // Walks the grid in row order and stops at the first mismatch, reporting both values in hex;
    // pixels of the image beyond the grid's size are not checked.
    for (int y = 0; y < g.h; ++y) {
        for (int x = 0; x < g.w; ++x) {
            const uint64_t got = img.PixelGet(x, y).value, want = g.at(x, y);
            if (got != want)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", want " << want;
        }
    }
    return ::testing::AssertionSuccess();
}

// A fixed seed, so every run draws the same grids and any failure repeats.
std::mt19937 gRandom(2024);

template <class V>
int Changed(const Grid<V>& a, const Grid<V>& b) {
    int n = 0;
    // Loops over a's size, so both grids must have the same size; used only on a grid and its own
    // earlier copy.
    for (size_t i = 0; i < a.v.size(); ++i) n += a.v[i] != b.v[i];
    return n;
}

template <class V>
Grid<V> RandomGrid(int w, int h, uint64_t mask, int zeroOneIn = 0) {
    Grid<V> g(w, h);
    // Each value joins two 32-bit draws into 64 bits and masks them (0xFF for 8 bits, 1 for 1
    // bit); with zeroOneIn = n, about one value in n is forced to zero, and 0 turns that off.
    for (V& x : g.v)
        x = (zeroOneIn && gRandom() % zeroOneIn == 0)
                ? 0
                : V(((static_cast<uint64_t>(gRandom()) << 32) | gRandom()) & mask);
    return g;
}

// Sub-samples strictly inside the circle on a res × res grid per pixel (every
// stepX-th column and stepY-th row from the top-left corner), as 0..255.
int ModelCoverage(int res, int stepX, int stepY, double cx, double cy, double r, int px, int py) {
    // Centre and radius are scaled to sub-sample units and truncated, as integer kernel code
    // would: res 5 and cx 40.3 give ccx 201.
    const int64_t ccx = static_cast<int64_t>(res * cx), ccy = static_cast<int64_t>(res * cy),
                  rr = static_cast<int64_t>(res * r);
    int in = 0, n = 0;
    for (int j = 0; j < res; j += stepY) {
        for (int i = 0; i < res; i += stepX) {
            // Sample (i, j) of pixel (px, py) sits at res × px + i, measured from the pixel's
            // top-left corner rather than its centre.
            const int64_t dx = static_cast<int64_t>(res) * px + i - ccx, dy = static_cast<int64_t>(res) * py + j - ccy;
            in += dx * dx + dy * dy < rr * rr;
            ++n;
        }
    }
    // n counts only the sampled positions (res 5 with stepX 2 uses columns 0, 2 and 4, so 15
    // samples). Integer division rounds down: 13 of 25 inside gives 13 × 255 / 25 = 132.
    return in * 255 / n;
}

// Corners of the pixel strictly inside, in 1/unit pixel.
int ModelCorners(int unit, double cx, double cy, double r, int px, int py) {
    const int64_t rr = static_cast<int64_t>(unit * r), ccx = static_cast<int64_t>(unit * cx),
                  ccy = static_cast<int64_t>(unit * cy);
    int n = 0;
    // Bit 0 of k picks the right edge and bit 1 the bottom edge, so the four corners are (px, py),
    // (px + 1, py), (px, py + 1) and (px + 1, py + 1).
    for (int k = 0; k < 4; ++k) {
        const int64_t dx = static_cast<int64_t>(unit) * (px + (k & 1)) - ccx,
                      dy = static_cast<int64_t>(unit) * (py + (k >> 1)) - ccy;
        n += dx * dx + dy * dy < rr * rr;
    }
    // Returns 0..4; callers skip a pixel at 0 and treat it as full at 4.
    return n;
}

// The square trunc(c - r), side trunc(2r + 2), clipped; false when empty.
bool ModelBounds(double cx, double cy, double r, int w, int h, int* x0, int* y0, int* x1, int* y1) {
    // Written negated so that NaN, for which every comparison is false, is rejected along with
    // zero, negative and over-2000 radii.
    if (!(r > 0 && r <= 2000)) return false;
    // The left edge truncates toward zero before clipping: cx 1.5 and r 10 give trunc(-8.5) = -8
    // and side 22, so x0 = 0 and x1 = 14.
    const int side = static_cast<int>(2 * r + 2);
    *x0 = std::max(static_cast<int>(cx - r), 0);
    *y0 = std::max(static_cast<int>(cy - r), 0);
    *x1 = std::min(static_cast<int>(cx - r) + side, w);
    *y1 = std::min(static_cast<int>(cy - r) + side, h);
    // False when clipping leaves nothing, for example a centre far outside the image.
    return *x0 < *x1 && *y0 < *y1;
}

// ---- the solid 8-bit circle ---------------------------------------------------

TEST(FillCircleFast, EightBitSpansFollowTheChordAtEachRowTop) {
    struct Case {
        double x, y, r;
        int opacity;
        bool above;
    } cases[] = {
        {40.3, 30.7, 12.6, 255, false}, {3.2, 60.1, 20.0, 128, false},  {140.0, 5.5, 17.25, 90, true},
        {70.0, 40.0, 0.7, 255, false},  {150.5, 64.0, 40.0, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        // About a quarter of the pixels are zero, so both the max of the above mode and the blend
        // show on low and high values.
        Grid<uint8_t> g = RandomGrid<uint8_t>(160, 80, 0xFF, 4);
        Tile8 img;
        Load(img, g);
        CCircleInfo<TBpp8> info = CircleInfo(TBpp8(220), static_cast<uint8_t>(c.opacity));
        info.above = c.above;
        ASSERT_TRUE(FillCircleFast(&info, &img, CCirclePos{c.x, c.y, c.r}));
        int x0, y0, x1, y1;
        ASSERT_TRUE(ModelBounds(c.x, c.y, c.r, g.w, g.h, &x0, &y0, &x1, &y1));
        for (int y = y0; y < y1; ++y) {
            // The chord is taken at the row's top edge, y itself rather than y + 0.5; rows where d
            // is zero or negative get no span.
            const double d = c.r * c.r - (y - c.y) * (y - c.y);
            if (d <= 0) continue;
            // Both span ends truncate toward zero and are inclusive; the column loop clips them to
            // the grid.
            const int l = static_cast<int>(c.x - std::sqrt(d)), rgt = static_cast<int>(c.x + std::sqrt(d));
            for (int x = std::max(l, 0); x <= std::min(rgt, g.w - 1); ++x) {
                uint8_t& p = g.at(x, y);
                // The above mode keeps the larger of the pixel and 220 × opacity / 255. A blend
                // rounds down, so opacity 128 over 100 gives (28160 + 12700) / 255 = 160. Opacity
                // 255 writes exactly 220.
                if (c.above)
                    p = std::max<int>(p, 220 * c.opacity / 255);
                else
                    p = c.opacity == 255 ? 220 : (220 * c.opacity + p * (255 - c.opacity)) / 255;
            }
        }
        EXPECT_TRUE(Matches(img, g));
    }
}

TEST(FillCircleFast, RadiusOutsideTheRangeDrawsNothing) {
    for (double r : {0.0, -3.0, 2000.5, std::nan("")}) {
        Tile8 img;
        ASSERT_TRUE(img.Resize(64, 64));
        const CCircleInfo<TBpp8> info = CircleInfo(TBpp8(255), 255);
        // A refused radius returns false before any tile is allocated, so AllocatedRect stays
        // null.
        EXPECT_FALSE(FillCircleFast(&info, &img, CCirclePos{32, 32, r})) << r;
        EXPECT_TRUE(img.AllocatedRect().IsNull()) << r;
    }
    Tile8 img;
    ASSERT_TRUE(img.Resize(64, 64));
    const CCircleInfo<TBpp8> info = CircleInfo(TBpp8(255), 255);
    // 2000 itself is accepted, and a circle that large covers the whole 64 × 64 image, corner (0,
    // 0) included.
    EXPECT_TRUE(FillCircleFast(&info, &img, CCirclePos{32, 32, 2000.0}));
    EXPECT_EQ(img.PixelGet(0, 0).value, 255);
}

// ---- the stamp ----------------------------------------------------------------

struct StampCase {
    const char* what;
    double x, y, r;
    int opacity;
    bool antialias, fade, dither, masked, destAlpha;
    // res, stepX and stepY become the kernel's scale and sub-sample steps; a step of 2 samples
    // every other column or row.
    int res, stepX, stepY;
    // Offset from each drawn pixel to the pixel it copies; the model wraps it around the image, so
    // values such as 400 or -300 are allowed.
    int sx, sy;
};

// The clone stamp on a grid: pixels in order, each reading the grid as it
// stands (so the stamp may copy what it has just written).
template <class V>
void ModelStamp(const StampCase& c, const int* fade, int fadeCount, const Grid<uint8_t>* mask, int mx, int my,
                bool oneBit, Grid<V>& g) {
    int x0, y0, x1, y1;
    if (!ModelBounds(c.x, c.y, c.r, g.w, g.h, &x0, &y0, &x1, &y1)) return;
    // For r ≤ 3 the corner test is skipped and every pixel in the square goes through sub-sample
    // coverage.
    const bool small = c.r <= 3;
    // r32 and R are the radius and its square in 1/32 pixel.
    const int64_t r32 = static_cast<int64_t>(32 * c.r), R = r32 * r32;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            bool full = false;
            if (!small) {
                const int n = ModelCorners(32, c.x, c.y, c.r, x, y);
                if (n == 0) continue;
                full = n == 4;
            }
            int u = c.opacity;
            if (c.fade) {
                // Fade distances are measured from a point 4/32 pixel inside the pixel's top-left
                // corner.
                const int64_t dx = 32 * static_cast<int64_t>(x) + 4 - static_cast<int64_t>(32 * c.x),
                              dy = 32 * static_cast<int64_t>(y) + 4 - static_cast<int64_t>(32 * c.y);
                const int64_t d2 = dx * dx + dy * dy;
                // R / 256 is zero when r32 < 16 (r below 0.5); that case draws nothing instead of
                // dividing by zero.
                if (d2 >= R || R / 256 == 0) continue;
                // Maps the squared distance linearly onto 0..4r. For r 21: R = 451584 and R / 256
                // = 1764, so d2 = R / 4 gives 441 × 84 / 1764 = 21.
                const int64_t index = (d2 / 256) * static_cast<int64_t>(4 * c.r) / (R / 256);
                if (index >= fadeCount) continue;
                u = fade[index];
                if (u == 0) continue;
                // On a large circle a faded pixel counts as full, so the fade value stands in for
                // sub-sample coverage.
                full = !small;
            }
            if (c.dither) {
                // Dithering turns strength into on or off: below this pixel's threshold nothing is
                // written, otherwise the strength becomes 255.
                if (u < DitherTableGet(x, y)) continue;
                u = 255;
            }
            int p;
            if (full) {
                p = u;
            } else {
                int q = ModelCoverage(c.res, c.stepX, c.stepY, c.x, c.y, c.r, x, y);
                if (!c.antialias) {
                    // Without anti-aliasing, coverage is cut at 128 into nothing or full.
                    if (q < 128) continue;
                    q = 255;
                }
                p = q * u / 255;
            }
            if (mask) {
                const int64_t qx = static_cast<int64_t>(x) + mx, qy = static_cast<int64_t>(y) + my;
                // Mask positions outside the mask grid count as 0, so nothing is written there.
                p = p * (mask->inside(qx, qy) ? mask->at(static_cast<int>(qx), static_cast<int>(qy)) : 0) / 255;
            }
            // The strength is applied a second time: p = u = 200 gives 200 × 200 / 255 = 156.
            const int o = p * u / 255;
            if (o == 0) continue;
            // A non-negative modulo: v = -7 and n = 128 give ((-7 % 128) + 128) % 128 = 121.
            const auto wrap = [](int64_t v, int n) { return static_cast<int>(((v % n) + n) % n); };
            // Reads the grid as it stands in row order, so a source pixel already written earlier
            // in this dab is copied in its new state.
            const V v = g.at(wrap(static_cast<int64_t>(x) + c.sx, g.w), wrap(static_cast<int64_t>(y) + c.sy, g.h));
            V& d = g.at(x, y);
            if (oneBit) {
                // A 1-bit pixel is copied whole, unconditionally when destAlpha is off and only at
                // o ≥ 128 when it is on.
                if (!c.destAlpha || o >= 128) d = v;
            } else {
                // Blends and rounds down; o = 255 copies the source exactly.
                d = V(o == 255 ? v : (v * o + d * (255 - o)) / 255);
            }
        }
    }
}

const StampCase kStampCases[] = {
    // what                          x      y     r     op   aa     fade   dith   mask   DA    res st st  sx   sy
    {"hard, large", 50.3, 40.6, 17.4, 200, true, false, false, false, true, 5, 1, 1, -7, 3},
    {"radius 3 sub-samples all", 20.5, 20.5, 3.0, 255, true, false, false, false, true, 5, 1, 1, 4, 4},
    {"just above 3", 60.0, 20.5, 3.02, 230, true, false, false, false, true, 32, 1, 1, 1, -2},
    {"radius 2.05, fine grid", 90.0, 20.5, 2.05, 255, true, false, false, false, false, 32, 1, 1, 9, 9},
    {"tiny", 110.4, 15.2, 0.6, 255, true, false, false, false, true, 4, 1, 1, 0, 5},
    {"no anti-aliasing", 70.2, 55.9, 9.3, 180, false, false, false, false, true, 5, 2, 1, 33, 12},
    {"soft", 80.0, 44.0, 21.0, 255, true, true, false, false, true, 5, 1, 1, -15, -9},
    {"soft and small", 30.7, 60.2, 2.6, 255, true, true, false, false, true, 4, 1, 1, 2, 2},
    {"dithered", 40.0, 35.0, 14.0, 150, true, false, true, false, true, 5, 1, 1, 5, 0},
    {"soft dither", 40.0, 35.0, 14.0, 255, true, true, true, false, false, 5, 1, 1, 5, 0},
    {"masked", 64.0, 40.0, 25.0, 240, true, false, false, true, true, 5, 1, 2, -3, 70},
    {"masked soft, plain writes", 64.0, 40.0, 25.0, 255, false, true, false, true, false, 5, 1, 1, 400, -300},
    {"clipped at the corner", 1.5, 78.5, 10.0, 255, true, false, false, true, true, 5, 1, 1, 6, 6},
};

template <class TI, class V>
void ExpectStampFollowsTheModel(bool oneBit, uint64_t valueMask) {
    // Set once before the cases, so the kernel and the model's DitherTableGet read the same
    // thresholds.
    DitherTableUpdate(99u);
    for (const StampCase& c : kStampCases) {
        SCOPED_TRACE(c.what);
        Grid<V> g = RandomGrid<V>(128, 80, valueMask, 3);
        // The mask is smaller than the image and offset by (7, -5), so some dabs reach past its
        // edge, where the model treats it as 0.
        Grid<uint8_t> m = RandomGrid<uint8_t>(100, 90, 0xFF, 4);
        const int mx = 7, my = -5;
        CImageTile<TI> img;
        Load(img, g);
        Tile8 mask;
        Load(mask, m);
        CCircleInfo<typename TI::PixelType> info = CircleInfo(typename TI::PixelType(0),
                                                              static_cast<uint8_t>(c.opacity));
        info.antialias = c.antialias;
        info.fade = c.fade;
        info.dither = c.dither;
        info.destAlpha = c.destAlpha;
        info.scale = c.res;
        info.stepX = c.stepX;
        info.stepY = c.stepY;
        ASSERT_TRUE(
            FillCircleStamp(&info, &img, CCirclePos{c.x, c.y, c.r}, c.masked ? &mask : nullptr, mx, my, c.sx, c.sy));
        // CreateFadeTable's result is released with std::free; the pointer is null when the case
        // does not fade.
        std::unique_ptr<int, decltype(&std::free)> fade(
            c.fade ? CDistanceTable::CreateFadeTable(c.r, c.opacity, 1.0) : nullptr, &std::free);
        const Grid<V> before = g;
        // The model takes (r + 5) × 4 as the table's length; indexes at or past it draw nothing.
        ModelStamp(c, fade.get(), static_cast<int>((c.r + 5) * 4), c.masked ? &m : nullptr, mx, my, oneBit, g);
        EXPECT_TRUE(Matches(img, g));
        // (A 1-bit stamp at opacity 127 or less writes nothing onto destination alpha.)
        if (!oneBit) {
            EXPECT_GT(Changed(before, g), 0) << "the case draws something";
        }
    }
}

TEST(FillCircleStamp, EightBitFollowsTheModel) { ExpectStampFollowsTheModel<CImage8, uint8_t>(false, 0xFF); }

TEST(FillCircleStamp, OneBitFollowsTheModel) { ExpectStampFollowsTheModel<CImage1, uint8_t>(true, 1); }

TEST(FillCircleStamp, StrengthCountsTwice) {
    // A uniform source one pixel to the right: opacity 200 over a full pixel
    // writes at 200 × 200 / 255 = 156 (156.9 rounded down).
    Tile8 img;
    ASSERT_TRUE(img.Resize(64, 64));
    for (int y = 0; y < 64; ++y) PointSet(&img, 40, y, TBpp8(255));
    const CCircleInfo<TBpp8> info = CircleInfo(TBpp8(0), 200);
    // The source offset is (1, 0), so each pixel copies its right-hand neighbour in the row order
    // of the model.
    ASSERT_TRUE(FillCircleStamp(&info, &img, CCirclePos{39.5, 20.5, 8.0}, nullptr, 0, 0, 1, 0));
    EXPECT_EQ(img.PixelGet(39, 20).value, 255 * 156 / 255);
    // Pixel 38 is drawn before 39 and copies 39 while 39 is still 0.
    EXPECT_EQ(img.PixelGet(38, 20).value, 0) << "its source was 0";
    // Pixel 40 copies 41, which is 0, so 255 blends toward 0 at strength 156, leaving 255 × 99 /
    // 255 = 99.
    EXPECT_EQ(img.PixelGet(40, 20).value, 255 * 99 / 255) << "200 x 200 / 255 = 156, the rest stays";
}

TEST(FillCircleStamp, MaskZeroKeepsOneBitPixelsEvenForPlainWrites) {
    Tile1 img;
    ASSERT_TRUE(img.Resize(40, 40));
    for (int y = 0; y < 40; ++y) PointSet(&img, 30, y, TBpp1(1));
    Tile8 mask;
    ASSERT_TRUE(mask.Resize(40, 40));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x) PointSet(&mask, x, y, TBpp8(255));
    CCircleInfo<TBpp1> info = CircleInfo(TBpp1(0), 255);
    info.destAlpha = false;
    // Copies column 30 onto the whole circle, but the mask covers only x < 20.
    for (int x = 5; x < 35; x += 5)
        ASSERT_TRUE(FillCircleStamp(&info, &img, CCirclePos{static_cast<double>(x), 20, 3.5}, &mask, 0, 0, 30 - x, 0));
    // The dab at x = 15 reads column 30 at its centre and lies inside the mask, so the 1 is
    // copied.
    EXPECT_EQ(img.PixelGet(15, 20).value, 1);
    // With destAlpha off, a copy would be unconditional, but a mask value of 0 still blocks it.
    EXPECT_EQ(img.PixelGet(25, 20).value, 0) << "outside the selection nothing is written";
}

TEST(FillCircleStamp, RefusesWhatItCannotDraw) {
    Tile8 img;
    ASSERT_TRUE(img.Resize(32, 32));
    CCircleInfo<TBpp8> info = CircleInfo(TBpp8(0), 255);
    for (double r : {0.0, 2000.5})
        EXPECT_FALSE(FillCircleStamp(&info, &img, CCirclePos{10, 10, r}, nullptr, 0, 0, 1, 1));
    // Centre -50 with radius 5 gives a square from x = -55 of side 12, ending at -43, so nothing
    // remains after clipping.
    EXPECT_FALSE(FillCircleStamp(&info, &img, CCirclePos{-50, 10, 5}, nullptr, 0, 0, 1, 1));
    // The image type is given explicitly because a nullptr argument cannot deduce it.
    EXPECT_FALSE(FillCircleStamp<CImage8>(&info, nullptr, CCirclePos{10, 10, 5}, nullptr, 0, 0, 1, 1));
}

// ---- the finger ---------------------------------------------------------------

struct FingerCase {
    const char* what;
    double x, y, r;
    int opacity;  // 16-bit
    bool antialias, masked, destAlpha, keepAlpha;
    int res;
    // keepAlpha reaches only the 64-bit overload; the 16-bit call does not take it.
    int sx, sy;  // the previous dab centre
};

const FingerCase kFingerCases[] = {
    // what                         x      y     r     opacity aa    mask   DA     keep   res  sx   sy
    {"full and edge pixels", 60.3, 40.6, 17.4, 64000, true, false, true, false, 3, 52, 35},
    {"inner radius only", 30.0, 30.0, 6.2, 65535, true, false, true, false, 3, 29, 31},
    {"radius 3 sub-samples all", 20.5, 20.5, 3.0, 50000, true, false, true, false, 5, 24, 18},
    {"tiny", 90.2, 10.9, 0.8, 65535, true, false, true, false, 5, 90, 11},
    {"no anti-aliasing", 80.0, 50.0, 11.5, 40000, false, false, true, false, 3, 70, 49},
    {"masked", 64.0, 40.0, 30.0, 64000, true, true, true, false, 3, 60, 42},
    {"masked, no AA, keep alpha", 64.0, 40.0, 30.0, 64000, false, true, true, true, 3, 75, 30},
    {"source clamped", 10.5, 70.5, 14.0, 65535, true, false, true, false, 3, -40, 200},
    {"keep alpha", 50.0, 40.0, 20.0, 65535, true, false, true, true, 3, 45, 45},
    {"no destination alpha", 50.0, 40.0, 20.0, 65535, true, false, false, false, 3, 45, 45},
};

// 8-bit division by its shift idiom (may give one less than v / 255).
uint64_t D8(uint64_t v) { return (v + ((v + 1) >> 8) + 1) >> 8; }

// One finger dab on grids of 16-bit values or 64-bit pixels.
template <class V>
void ModelFinger(const FingerCase& c, const Grid<uint8_t>* mask, int mx, int my, const Grid<V>& src, Grid<V>& g) {
    constexpr bool k64 = sizeof(V) == 8;
    int x0, y0, x1, y1;
    if (!ModelBounds(c.x, c.y, c.r, g.w, g.h, &x0, &y0, &x1, &y1)) return;
    // A 64-bit dab without destination alpha draws nothing at all.
    if (k64 && !c.destAlpha) return;
    // Radius minus 2 in 1/8 pixel, 0 for r ≤ 2: r 17.4 gives 123. A pixel whose top-left corner
    // lies within it is full without the corner test.
    const int64_t inner = c.r - 2 > 0 ? static_cast<int64_t>(8 * (c.r - 2)) : 0;
    const int64_t cx8 = static_cast<int64_t>(8 * c.x), cy8 = static_cast<int64_t>(8 * c.y);
    for (int y = y0; y < y1; ++y) {
        // A row whose shifted y lies outside the mask's rows is skipped as a whole.
        if (mask && !mask->inside(0, static_cast<int64_t>(y) + my)) continue;
        for (int x = x0; x < x1; ++x) {
            int m = 255;
            if (mask) {
                if (!mask->inside(static_cast<int64_t>(x) + mx, static_cast<int64_t>(y) + my)) continue;
                m = mask->at(x + mx, y + my);
                if (m == 0) continue;
            }
            bool full;
            if (c.r <= 3) {
                full = false;
            } else {
                const int64_t ex = 8 * static_cast<int64_t>(x) - cx8, ey = 8 * static_cast<int64_t>(y) - cy8;
                if (ex * ex + ey * ey < inner * inner) {
                    full = true;
                } else {
                    const int n = ModelCorners(8, c.x, c.y, c.r, x, y);
                    if (n == 0) continue;
                    full = n == 4;
                }
            }
            // -1 marks a full pixel, which takes no coverage scaling.
            const int q = full ? -1 : ModelCoverage(c.res, 1, 1, c.x, c.y, c.r, x, y);
            // Each pixel reads the source shifted by the previous dab centre minus the truncated
            // current one, clamped to the source's edges; the "source clamped" case sends it far
            // outside.
            const int sxp = std::clamp(x + c.sx - static_cast<int>(c.x), 0, src.w - 1);
            const int syp = std::clamp(y + c.sy - static_cast<int>(c.y), 0, src.h - 1);
            const uint64_t s = src.at(sxp, syp);
            V& d = g.at(x, y);
            uint64_t n = c.opacity;
            if constexpr (!k64) {
                // A 16-bit mask scaling: m = 255 and n = 65535 give 255 × 65536 >> 8 = 65280.
                if (mask) n = (m * (n + 1)) >> 8;
                if (q >= 0) {
                    // With anti-aliasing the strength scales by coverage; without it, coverage up
                    // to 127 skips the pixel and anything above keeps full strength.
                    if (c.antialias)
                        n = n * q / 255;
                    else if (q <= 127)
                        continue;
                }
                const uint64_t v = d * (65535 - n) + s * n;
                // Divides by 65535 with the shift idiom: d = 0, s = 65535 and n = 64000 give v =
                // 4194240000, and (v + 63999 + 1) >> 16 = 64000.
                d = V((v + (v >> 16) + 1) >> 16);
            } else {
                if (mask) n = D8(m * n);
                if (q >= 0) {
                    // Here the cut is at 128, and both mask and coverage go through D8.
                    if (!c.antialias && q < 128) continue;
                    n = D8((c.antialias ? q : 255) * n);
                }
                const uint64_t as = s >> 48, ad = d >> 48;
                // w is the source's weight, its alpha times strength; A is the resulting alpha,
                // and a pixel where it is 0 is left as it was.
                const uint64_t w = as * n / 65535;
                const uint64_t A = (as * n + ad * 65535 - w * ad) / 65535;
                if (A == 0) continue;
                uint64_t out = 0;
                for (int k = 0; k < 3; ++k) {
                    const uint64_t cd = (d >> (16 * k)) & 0xFFFF, cs = (s >> (16 * k)) & 0xFFFF;
                    // Equal channels are kept as they are; otherwise the destination contributes
                    // by its remaining alpha share and the source by w, and the sum is divided by
                    // A.
                    const uint64_t ch = cd == cs ? cd : (cd * (ad * (65535 - w) / 65535) + w * cs) / A;
                    out |= ch << (16 * k);
                }
                // keepAlpha leaves the destination alpha; otherwise alpha moves toward the source
                // alpha by n.
                const uint64_t a = c.keepAlpha ? ad : (as * n + ad * (65535 - n)) / 65535;
                d = out | a << 48;
            }
        }
    }
}

template <class TI, class V>
void ExpectFingerFollowsTheModel(uint64_t valueMask) {
    for (const FingerCase& c : kFingerCases) {
        SCOPED_TRACE(c.what);
        Grid<V> g = RandomGrid<V>(128, 80, valueMask, 5);
        const Grid<V> src = RandomGrid<V>(100, 70, valueMask, 5);
        // The mask is offset by (-9, 4), so the dab's rows and columns cross its edges.
        Grid<uint8_t> m = RandomGrid<uint8_t>(110, 60, 0xFF, 4);
        const int mx = -9, my = 4;
        CImageTile<TI> dst, source;
        Load(dst, g);
        Load(source, src);
        Tile8 mask;
        Load(mask, m);
        using P = typename TI::PixelType;
        CCircleInfo<P> info = CircleInfo(P(0), static_cast<uint16_t>(c.opacity));
        info.antialias = c.antialias;
        info.destAlpha = c.destAlpha;
        info.scale = c.res;
        bool ok;
        if constexpr (sizeof(V) == 8)
            ok = FillCircleFinger(&info, &dst, CCirclePos{c.x, c.y, c.r}, c.masked ? &mask : nullptr, &source, c.sx,
                                  c.sy, mx, my, c.keepAlpha);
        else
            ok = FillCircleFinger(&info, &dst, CCirclePos{c.x, c.y, c.r}, c.masked ? &mask : nullptr, &source, c.sx,
                                  c.sy, mx, my);
        ASSERT_TRUE(ok);
        const Grid<V> before = g;
        ModelFinger(c, c.masked ? &m : nullptr, mx, my, src, g);
        EXPECT_TRUE(Matches(dst, g));
        // A 16-bit dab always draws; a 64-bit one draws only with destAlpha.
        const bool drawn = sizeof(V) == 2 || c.destAlpha;
        EXPECT_EQ(Changed(before, g) > 0, drawn);
    }
}

TEST(FillCircleFinger, SixteenBitFollowsTheModel) { ExpectFingerFollowsTheModel<CImage16, uint16_t>(0xFFFF); }

TEST(FillCircleFinger, SixtyFourBitFollowsTheModel) { ExpectFingerFollowsTheModel<CImage64, uint64_t>(~uint64_t{0}); }

TEST(FillCircleFinger, WorkedValues) {
    // 16-bit at the finger's cap of 250 × 256: white pulled over black gives
    // 65535 × 64000 / 65535 = 64000.
    Tile16 d16, s16;
    ASSERT_TRUE(d16.Resize(40, 40));
    ASSERT_TRUE(s16.Resize(40, 40));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) PointSet(&s16, x, y, TBpp16(65535));
    const CCircleInfo<TBpp16> i16 = CircleInfo(TBpp16(0), 64000);
    // The previous centre equals the current one, so each pixel reads its own position in the
    // source.
    ASSERT_TRUE(FillCircleFinger(&i16, &d16, CCirclePos{20, 20, 8}, nullptr, &s16, 20, 20, 0, 0));
    EXPECT_EQ(d16.PixelGet(20, 20).value, 64000);

    // 64-bit at full strength replaces an opaque pixel; a full mask takes the
    // strength through the 8-bit division to 65534, one short.
    Tile64 d64, s64, full64;
    Tile8 mask;
    ASSERT_TRUE(d64.Resize(40, 40));
    ASSERT_TRUE(full64.Resize(40, 40));
    ASSERT_TRUE(s64.Resize(40, 40));
    ASSERT_TRUE(mask.Resize(40, 40));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            PointSet(&s64, x, y, TBpp64(0xFFFF0000FFFF0000ull));
            PointSet(&d64, x, y, TBpp64(0xFFFF00000000FFFFull));
            PointSet(&full64, x, y, TBpp64(0xFFFF00000000FFFFull));
            PointSet(&mask, x, y, TBpp8(255));
        }
    }
    CCircleInfo<TBpp64> i64 = CircleInfo(TBpp64(0), 65535);
    i64.destAlpha = true;
    ASSERT_TRUE(FillCircleFinger(&i64, &full64, CCirclePos{20, 20, 8}, nullptr, &s64, 20, 20, 0, 0, false));
    // At strength 65535 with an opaque source, w = 65535 gives each channel the source's value,
    // and alpha stays 65535.
    EXPECT_EQ(full64.PixelGet(20, 20).value, 0xFFFF0000FFFF0000ull);
    ASSERT_TRUE(FillCircleFinger(&i64, &d64, CCirclePos{20, 20, 8}, &mask, &s64, 20, 20, 0, 0, false));
    // D8 gives n = w = 65534. The blue channel becomes 65535 × 1 / 65535 = 1 and green (65534 ×
    // 65535) / 65535 = 65534, while alpha stays 65535.
    EXPECT_EQ(d64.PixelGet(20, 20).value, 0xFFFF0000FFFE0000ull | 1u);
}

TEST(FillCircleFinger, SoftDabsFadeAndRefusals) {
    Tile16 dst, src;
    ASSERT_TRUE(dst.Resize(64, 64));
    ASSERT_TRUE(src.Resize(64, 64));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) PointSet(&src, x, y, TBpp16(60000));
    CCircleInfo<TBpp16> info = CircleInfo(TBpp16(0), 64000);
    info.fade = true;
    ASSERT_TRUE(FillCircleFinger(&info, &dst, CCirclePos{32, 32, 20}, nullptr, &src, 32, 32, 0, 0));
    const int centre = dst.PixelGet(32, 32).value, mid = dst.PixelGet(42, 32).value, edge = dst.PixelGet(51, 32).value;
    // With fade on, strength falls with distance from the centre, and even the centre stays below
    // the source's 60000.
    EXPECT_GT(centre, mid);
    EXPECT_GT(mid, edge);
    EXPECT_LT(centre, 60000);
    // Row 11 is 21 pixels above the centre, beyond radius 20.
    EXPECT_EQ(dst.PixelGet(32, 11).value, 0) << "outside the circle";

    for (double r : {0.0, 2000.5})
        EXPECT_FALSE(FillCircleFinger(&info, &dst, CCirclePos{8, 8, r}, nullptr, &src, 0, 0, 0, 0));
    // A missing source is refused.
    EXPECT_FALSE(FillCircleFinger(&info, &dst, CCirclePos{8, 8, 4}, nullptr, nullptr, 0, 0, 0, 0)) << "no source";
    // A source that is the destination itself is refused as well.
    EXPECT_FALSE(FillCircleFinger(&info, &dst, CCirclePos{8, 8, 4}, nullptr, &dst, 0, 0, 0, 0))
        << "the source must be another image";
}

}  // namespace
}  // namespace neet
