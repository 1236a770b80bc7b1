// The other raster kernels the brush draws with: repeating tile reads, the
// polygon fills of brush scripts, the dotted line, and the 8-bit tip
// rotation, texture mapping and bilinear samples.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <tuple>
#include <vector>

#include "engine/image/blt.h"
#include "engine/image/blt_rot.h"
#include "engine/image/draw_line.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/image/polygon.h"
#include "engine/image/resample.h"
#include "engine/image/texmap.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

using Outline = std::vector<CVector2<double>>;

Outline Rect(double x0, double y0, double x1, double y1, bool clockwise = true) {
    if (clockwise) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

// How many pixels of a tiled image are not 0.
template <class T>
int Painted(const T& img) {
    int n = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) n += img.PixelGet(x, y).value != 0;
    return n;
}

// ---- repeating reads -----------------------------------------------------------

TEST(CImageTilePixelGetLoop, WrapsBothWaysAtOneAndEightBits) {
    Tile8 g;
    Tile1 b;
    ASSERT_TRUE(g.Resize(200, 130));
    ASSERT_TRUE(b.Resize(200, 130));
    // Distinct values at the corners and on both sides of the tile seam; the
    // tile at (1, 1) stays flat in a colour of its own.
    for (auto [x, y, v] :
         {std::tuple{0, 0, 11}, {199, 0, 22}, {0, 129, 33}, {199, 129, 44}, {127, 5, 55}, {128, 5, 66}}) {
        PointSet(&g, x, y, TBpp8(uint8_t(v)));
        PointSet(&b, x, y, TBpp1(1));
    }
    struct Case {
        int x, y, wx, wy;
    } cases[] = {
        {-200, 0, 0, 0},
        {-1, 0, 199, 0},
        {200, 0, 0, 0},
        {-1, -1, 199, 129},
        {399, 130, 199, 0},
        {-73, 5, 127, 5},
        {328, -125, 128, 5},
        {INT_MIN, 0, 152, 0},
        {INT_MAX, 260, 47, 0},
        {-400, -260, 0, 0},
        {1000 * 200 + 128, 5, 128, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g.PixelGetLoop(c.x, c.y), g.PixelGet(c.wx, c.wy)) << c.x << "," << c.y;
        EXPECT_EQ(b.PixelGetLoop(c.x, c.y), b.PixelGet(c.wx, c.wy)) << c.x << "," << c.y;
    }
    EXPECT_EQ(g.PixelGetLoop(-200, 0).value, 11);
    EXPECT_EQ(g.PixelGetLoop(-1, 0).value, 22);
    EXPECT_EQ(b.PixelGetLoop(-1, -1).value, 1);

    Tile8 flat;
    ASSERT_TRUE(flat.Resize(300, 300));
    CFillInfo<TBpp8> f;
    f.type = kFillCopy;
    f.color = TBpp8(77);
    flat.Fill(&f, 128, 128, 128, 128);
    const NRECT all(0, 0, 300, 300);
    flat.Optimize(&all);
    ASSERT_EQ(flat.Tile(1, 1), nullptr);
    EXPECT_EQ(flat.PixelGetLoop(-150, 150 - 300).value, 77) << "a flat tile reads its colour";
    Tile8 empty;
    EXPECT_EQ(empty.PixelGetLoop(5, 5).value, 0);
}

// ---- same-depth tile blits of the finger's snapshot and the 64-bit restore --------

template <class T>
void ExpectTileBltCopiesAndSkips(uint64_t value) {
    using P = typename T::PixelType;
    T src, dst;
    ASSERT_TRUE(src.Resize(300, 260));
    ASSERT_TRUE(dst.Resize(300, 260));
    // Source rows 0..127 painted, the tile row below left flat and empty.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 300; ++x) PointSet(&src, x, y, P(value + uint64_t(x + y)));
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x) PointSet(&dst, x, y, P(value));
    CBltInfo<P> copy;  // Copy writes the empty rows too
    EXPECT_TRUE(dst.Blt(&copy, 200, 100, &src, 10, 90, 200, 100));
    EXPECT_EQ(dst.PixelGet(200, 100).value, value + 100);
    EXPECT_EQ(dst.PixelGet(299, 137).value, value + 109 + 127) << "clipped at the right edge";
    EXPECT_EQ(dst.PixelGet(250, 138).value, 0u) << "source row 128 is empty";
    EXPECT_EQ(dst.PixelGet(199, 120).value, value) << "left of the blit";
    CBltInfo<P> normal;  // a skipping code leaves what is under empty rows
    normal.type = TBltType::Normal;
    EXPECT_TRUE(dst.Blt(&normal, 0, 0, &src, 0, 128, 100, 100));
    EXPECT_EQ(dst.PixelGet(50, 50).value, value);
    EXPECT_FALSE(dst.Blt(&copy, 300, 0, &src, 0, 0, 10, 10)) << "nothing left after clipping";
}

TEST(CImageTileBlt, SixteenAndSixtyFourBitsCopyClipAndSkip) {
    ExpectTileBltCopiesAndSkips<Tile16>(1000);
    ExpectTileBltCopiesAndSkips<Tile64>(0xFFFF000100020003ull);
}

// ---- polygon fills of scripts ---------------------------------------------------

// A comb of n teeth: rows 10..49 cross 2n edges.
Outline Comb(int teeth) {
    Outline comb = {{0, 60}, {0, 50}};
    for (int i = 0; i < teeth; ++i) {
        const double x = 4 * i + 1;
        comb.insert(comb.end(), {{x, 50}, {x, 10}, {x + 2, 10}, {x + 2, 50}});
    }
    comb.insert(comb.end(), {{4.0 * teeth, 50}, {4.0 * teeth, 60}});
    return comb;
}

// Teeth hold the value; the gaps between them nothing (for colour: alpha 0,
// as the oversampled fill writes the gaps of a row at opacity 0).
template <class T>
void ExpectCombFilled(const T& img, int teeth, uint64_t on, uint64_t presence, const char* what) {
    for (int x = 0; x < 4 * teeth; ++x) {
        const bool tooth = x % 4 == 1 || x % 4 == 2;
        const uint64_t v = img.PixelGet(x, 30).value;
        if (tooth)
            ASSERT_EQ(v, on) << what << " column " << x;
        else
            ASSERT_EQ(v & presence, 0u) << what << " column " << x;
    }
    EXPECT_EQ(img.PixelGet(4 * teeth - 1, 55).value, on) << what;
}

TEST(FillPolygonList, CombOf256CrossingsFillsCompletely) {
    // The fill once stopped a row at its 256th crossing; the lists grow.
    for (int teeth : {128, 300}) {
        for (bool osaa : {false, true}) {
            const std::vector<Outline> lists = {Comb(teeth)};
            Tile32 colour;
            Tile1 bits;
            ASSERT_TRUE(colour.Resize(4 * teeth + 8, 70));
            ASSERT_TRUE(bits.Resize(4 * teeth + 8, 70));
            CPolygonInfo info;
            info.osaa = osaa;
            ASSERT_TRUE(FillPolygon(&info, &colour, lists, TBpp32(0xFF102030u), 255));
            ASSERT_TRUE(FillPolygon(&info, &bits, lists, TBpp1(1), 255));
            ExpectCombFilled(colour, teeth, 0xFF102030u, 0xFF000000u, osaa ? "32 oversampled" : "32");
            ExpectCombFilled(bits, teeth, 1, 1, osaa ? "1 oversampled" : "1");
        }
    }
}

TEST(FillPolygonList, OverlappingOutlinesCutHoles) {
    struct Case {
        const char* what;
        std::vector<Outline> lists;
        int inside, between, outside;  // pixels (50, 50), (20, 50), (95, 50)
    } cases[] = {
        {"ring, same winding", {Rect(10, 10, 90, 90), Rect(30, 30, 70, 70)}, 0, 1, 0},
        {"ring, opposite winding", {Rect(10, 10, 90, 90), Rect(30, 30, 70, 70, false)}, 0, 1, 0},
        {"one square twice", {Rect(10, 10, 90, 90), Rect(10, 10, 90, 90)}, 0, 0, 0},
        {"short lists are left out", {{{1, 1}, {99, 99}}, Rect(10, 10, 90, 90), {}}, 1, 1, 0},
        {"three nested", {Rect(10, 10, 90, 90), Rect(30, 30, 70, 70), Rect(45, 45, 55, 55)}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        Tile1 img;
        ASSERT_TRUE(img.Resize(100, 100));
        CPolygonInfo info;
        ASSERT_TRUE(FillPolygon(&info, &img, c.lists, TBpp1(1), 255)) << c.what;
        EXPECT_EQ(img.PixelGet(50, 50).value, c.inside) << c.what;
        EXPECT_EQ(img.PixelGet(20, 50).value, c.between) << c.what;
        EXPECT_EQ(img.PixelGet(95, 50).value, c.outside) << c.what;
    }
}

TEST(FillPolygonList, IsTheEvenOddFillOfOneEdgeTable) {
    // A star and a ring crossing it, anti-aliased and oversampled: the list
    // form gives what the edge-table form gives over the rows it picks.
    Outline star;
    for (int k = 0; k < 5; ++k) {
        const double a = (-90.0 + 144.0 * k) * std::numbers::pi / 180.0;
        star.push_back({60.3 + 45 * std::cos(a), 52.7 + 45 * std::sin(a)});
    }
    const std::vector<Outline> lists = {star, Rect(20.5, 40.25, 140.75, 70.5), Rect(30, 45, 90, 65, false)};
    for (bool osaa : {false, true}) {
        Tile32 a, b;
        ASSERT_TRUE(a.Resize(150, 110));
        ASSERT_TRUE(b.Resize(150, 110));
        CPolygonInfo ia, ib;
        ia.antiAlias = ib.antiAlias = true;
        ia.osaa = ib.osaa = osaa;
        ia.SetOSAA_Mag(2);
        ib.SetOSAA_Mag(2);
        ASSERT_TRUE(FillPolygon(&ia, &a, lists, TBpp32(0xFF4080C0u), 200));
        CPolySides edges;
        double lo = 1e9, hi = -1e9;
        for (const Outline& o : lists) {
            for (size_t i = 0; i < o.size(); ++i) {
                edges.Add(&o[i], &o[(i + 1) % o.size()]);
                lo = std::min(lo, o[i].y);
                hi = std::max(hi, o[i].y);
            }
        }
        ASSERT_TRUE(FillPolygon(&ib, &b, edges, TBpp32(0xFF4080C0u), 200, int(lo) - 1, int(hi) + 1));
        for (int y = 0; y < 110; ++y)
            for (int x = 0; x < 150; ++x) ASSERT_EQ(a.PixelGet(x, y), b.PixelGet(x, y)) << x << "," << y;
        EXPECT_EQ(ia.dirty, ib.dirty);
        EXPECT_GT(Painted(a), 3000);
    }
}

TEST(FillPolygonList, Rejections) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<Outline> lists;
    } cases[] = {
        {"no lists", {}},
        {"only short lists", {{{1, 1}, {8, 8}}, {{3, 3}}}},
        {"not a number", {Rect(1, 1, 9, 9), {{1, 1}, {8, nan}, {3, 5}}}},
        {"all above", {Rect(1, -20, 9, -2), Rect(3, -9, 5, -1)}},
        {"all below", {Rect(1, 40, 9, 50)}},
    };
    for (const Case& c : cases) {
        Tile32 img;
        ASSERT_TRUE(img.Resize(32, 32));
        CPolygonInfo info;
        EXPECT_FALSE(FillPolygon(&info, &img, c.lists, TBpp32(0xFF000000u), 255)) << c.what;
        EXPECT_EQ(Painted(img), 0) << c.what;
    }
}

TEST(FillPolygonNZ, OneBitWindingOfDoubledSquares) {
    // Given twice with one winding the square winds twice (not 0): filled.
    // Once each way it winds 0: empty. Both forms of the fill.
    const Outline cw = Rect(4, 4, 20, 20, true), ccw = Rect(4, 4, 20, 20, false);
    for (bool same : {true, false}) {
        const Outline& second = same ? cw : ccw;
        CPolySides edges;
        for (const Outline* o : {&cw, &second})
            for (size_t i = 0; i < 4; ++i) edges.Add(&(*o)[i], &(*o)[(i + 1) % 4]);
        Tile1 img;
        ASSERT_TRUE(img.Resize(32, 32));
        CPolygonInfo info;
        ASSERT_TRUE(FillPolygonNZ(&info, &img, edges, TBpp1(1), 255, 0, 31));
        EXPECT_EQ(Painted(img), same ? 16 * 16 : 0) << same;
    }
    // The outline form, oversampled: a pixel is set where coverage reaches half.
    Tile1 img;
    ASSERT_TRUE(img.Resize(32, 32));
    CPolygonInfo info;
    info.osaa = info.antiAlias = true;
    ASSERT_TRUE(FillPolygonNZ(&info, &img, Rect(4.4, 4, 20.6, 20), TBpp1(1), 255));
    EXPECT_EQ(img.PixelGet(4, 10).value, 1) << "60 % covered";
    EXPECT_EQ(img.PixelGet(20, 10).value, 1);
    EXPECT_EQ(img.PixelGet(21, 10).value, 0);
    EXPECT_FALSE(FillPolygonNZ(&info, &img, Outline{{1, 1}, {5, 5}}, TBpp1(1), 255));
}

// ---- the dotted line ------------------------------------------------------------

// The walk from its rule: steps of a fifth of a pixel along the clipped
// segment, a square at each truncated position, until the major coordinate
// leaves the open range between the ends. Returns the squares' corners.
std::vector<std::pair<int, int>> DotWalk(double x0, double y0, double x1, double y1) {
    const bool xMajor = std::fabs(x1 - x0) > std::fabs(y1 - y0);
    double len = std::hypot(x1 - x0, y1 - y0);
    if (len == 0) len = 0.1;
    const double dx = (x1 - x0) / len / 5, dy = (y1 - y0) / len / 5;
    const double lo = xMajor ? std::min(x0, x1) : std::min(y0, y1), hi = xMajor ? std::max(x0, x1) : std::max(y0, y1);
    std::vector<std::pair<int, int>> dots;
    double x = x0, y = y0;
    for (;;) {
        dots.push_back({int(x), int(y)});
        x += dx;
        y += dy;
        const double m = xMajor ? x : y;
        if (!(lo < m && m < hi)) break;
    }
    return dots;
}

TEST(DrawLineDot, WalksTheSegmentInFifthsOfAPixel) {
    struct Case {
        const char* what;
        double x0, y0, x1, y1;
        int size;
    } cases[] = {
        {"diagonal", 2, 3, 40, 41, 1},
        {"steep", 10.3, 2.2, 14.9, 60.4, 2},
        {"shallow backwards", 70.8, 30.1, 5.4, 22.6, 3},
        {"zero length", 33.7, 12.2, 33.7, 12.2, 4},
        {"end on a whole pixel", 2.5, 5.0, 10.5, 5.0, 1},
    };
    for (const Case& c : cases) {
        Tile8 img;
        ASSERT_TRUE(img.Resize(80, 70));
        ASSERT_TRUE(DrawLineDot(&img, c.x0, c.y0, c.x1, c.y1, c.size, TBpp8(200), 255, nullptr, 0, 0)) << c.what;
        std::vector<std::vector<int>> want(70, std::vector<int>(80, 0));
        // Inside the image the clip leaves the ends as they are (for ends
        // ordered backwards it walks from the other end).
        const bool xMajor = std::fabs(c.x1 - c.x0) > std::fabs(c.y1 - c.y0);
        const bool back = xMajor ? c.x0 > c.x1 : c.y0 > c.y1;
        const auto dots = back ? DotWalk(c.x1, c.y1, c.x0, c.y0) : DotWalk(c.x0, c.y0, c.x1, c.y1);
        for (auto [dx, dy] : dots)
            for (int y = dy; y < dy + c.size; ++y)
                for (int x = dx; x < dx + c.size; ++x) want[y][x] = 200;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ(img.PixelGet(x, y).value, want[y][x]) << c.what << " " << x << "," << y;
    }
    // One square for a point; the end pixel of a whole-pixel end is not reached.
    Tile8 img;
    ASSERT_TRUE(img.Resize(20, 20));
    DrawLineDot(&img, 5.5, 5.5, 5.5, 5.5, 3, TBpp8(90), 255, nullptr, 0, 0);
    EXPECT_EQ(Painted(img), 9);
    Tile8 row;
    ASSERT_TRUE(row.Resize(20, 20));
    DrawLineDot(&row, 2.5, 5.0, 10.5, 5.0, 1, TBpp8(90), 255, nullptr, 0, 0);
    EXPECT_EQ(row.PixelGet(10, 5).value, 90);
    EXPECT_EQ(row.PixelGet(11, 5).value, 0);
    EXPECT_EQ(Painted(row), 9);
}

TEST(DrawLineDot, OpacityMaskAndDepth) {
    // A single square: the value blended onto what is there.
    Tile8 img;
    ASSERT_TRUE(img.Resize(40, 40));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) PointSet(&img, x, y, TBpp8(100));
    Tile8 mask;
    ASSERT_TRUE(mask.Resize(40, 40));
    PointSet(&mask, 13, 6, TBpp8(255));
    PointSet(&mask, 14, 6, TBpp8(128));
    PointSet(&mask, 13, 7, TBpp8(1));
    // Mask offset (3, -4): pixel (10, 10) reads mask (13, 6).
    ASSERT_TRUE(DrawLineDot(&img, 10, 10, 10, 10, 2, TBpp8(250), 200, &mask, 3, -4));
    EXPECT_EQ(img.PixelGet(10, 10).value, (250 * 200 + 100 * 55) / 255);
    const int o = 200 * 128 / 255;
    EXPECT_EQ(img.PixelGet(11, 10).value, (250 * o + 100 * (255 - o)) / 255);
    EXPECT_EQ(img.PixelGet(10, 11).value, 100) << "200 x 1 / 255 is 0: left alone";
    EXPECT_EQ(img.PixelGet(11, 11).value, 100) << "mask 0";

    // 1-bit: a bit is written where the opacity reaches 128.
    Tile1 bits;
    ASSERT_TRUE(bits.Resize(40, 40));
    ASSERT_TRUE(DrawLineDot(&bits, 10, 10, 10, 10, 2, TBpp1(1), 255, &mask, 3, -4));
    EXPECT_EQ(bits.PixelGet(10, 10).value, 1);
    EXPECT_EQ(bits.PixelGet(11, 10).value, 1);
    EXPECT_EQ(bits.PixelGet(10, 11).value, 0);
    Tile1 faint;
    ASSERT_TRUE(faint.Resize(40, 40));
    ASSERT_TRUE(DrawLineDot(&faint, 3, 3, 30, 3, 1, TBpp1(1), 127, nullptr, 0, 0));
    EXPECT_EQ(Painted(faint), 0);
}

TEST(DrawLineDot, ClipsToTheImage) {
    Tile8 img;
    ASSERT_TRUE(img.Resize(30, 20));
    EXPECT_FALSE(DrawLineDot(&img, -10, 5, -2, 8, 1, TBpp8(255), 255, nullptr, 0, 0));
    EXPECT_FALSE(DrawLineDot(&img, 3, 25, 9, 40, 1, TBpp8(255), 255, nullptr, 0, 0));
    EXPECT_FALSE(DrawLineDot(&img, 3, std::nan(""), 9, 4, 1, TBpp8(255), 255, nullptr, 0, 0));
    EXPECT_EQ(Painted(img), 0);
    // Across the whole image and far beyond: the clipped part is drawn.
    ASSERT_TRUE(DrawLineDot(&img, -1e9, 10, 1e9, 10, 1, TBpp8(255), 255, nullptr, 0, 0));
    EXPECT_EQ(Painted(img), 30);  // positions 0 to 29.8 on row 10
    // Passing the image far below its bottom edge: the major axis is clipped
    // to the image, the dots all land below it.
    Tile8 far;
    ASSERT_TRUE(far.Resize(30, 20));
    EXPECT_TRUE(DrawLineDot(&far, -1e9, -5e8 + 1000, 1e9, 5e8 + 1000, 2, TBpp8(255), 255, nullptr, 0, 0));
    EXPECT_EQ(Painted(far), 0);
}

// ---- 8-bit tips: rotation, texture mapping, bilinear samples ----------------------

CImage8 Ramp8(int w, int h) {
    CImage8 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.PixelSet(x, y, TBpp8(uint8_t((x * 37 + y * 91 + 5) % 256)));
    return img;
}

// The bilinear sample from its weights; pixels outside read 0.
int ModelAA(const CImage8& img, int x16, int y16) {
    const int ix = x16 >> 16, iy = y16 >> 16;
    if (x16 < -65536 || y16 < -65536 || ix >= img.Width() || iy >= img.Height()) return -1;
    const int fx = (x16 >> 8) & 255, fy = (y16 >> 8) & 255;
    const int w00 = ((255 - fy) * (256 - fx)) >> 8, w10 = ((255 - fy) * (fx + 1)) >> 8;
    const int w01 = ((256 - fx) * fy) >> 8, w11 = 255 - w00 - w10 - w01;
    const auto p = [&](int x, int y) { return int(img.PixelGet(x, y).value); };
    return (p(ix, iy) * w00 + p(ix + 1, iy) * w10 + p(ix, iy + 1) * w01 + p(ix + 1, iy + 1) * w11) / 255;
}

TEST(PixelGetAA8, FollowsItsWeightsInsideAndWrapped) {
    const CImage8 img = Ramp8(7, 5);
    uint32_t seed = 7;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int x16 = int(seed % (11u << 16)) - (2 << 16);
        seed = seed * 1664525u + 1013904223u;
        const int y16 = int(seed % (9u << 16)) - (2 << 16);
        TBpp8 out(99);
        const int want = ModelAA(img, x16, y16);
        EXPECT_EQ(PixelGetAA(&img, x16, y16, out), want >= 0) << x16 << "," << y16;
        EXPECT_EQ(out.value, want >= 0 ? want : 0) << x16 << "," << y16;

        // The repeating form reads the same weights from wrapped pixels.
        const int ix = x16 >> 16, iy = y16 >> 16, fx = (x16 >> 8) & 255, fy = (y16 >> 8) & 255;
        const int w00 = ((255 - fy) * (256 - fx)) >> 8, w10 = ((255 - fy) * (fx + 1)) >> 8;
        const int w01 = ((256 - fx) * fy) >> 8, w11 = 255 - w00 - w10 - w01;
        const auto p = [&](int x, int y) { return int(img.PixelGetLoop(x, y).value); };
        PixelGetAALoop(&img, x16, y16, out);
        EXPECT_EQ(out.value,
                  (p(ix, iy) * w00 + p(ix + 1, iy) * w10 + p(ix, iy + 1) * w01 + p(ix + 1, iy + 1) * w11) / 255);
    }
}

TEST(BltRot8, ScaleZeroCopyAndHalfPixelShift) {
    const CImage8 src = Ramp8(12, 9);
    CImage8 dst(12, 9);
    dst.Fill(TBpp8(7));
    CImage8 s = src;
    BltRot(&dst, &s, 0.3, 0.0, true, nullptr, 0, 0, 12, 9, 6, 4);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(dst.PixelGet(x, y).value, 7) << "scale 0 draws nothing";

    // Nearest at scale 1, angle 0, same size: the source itself.
    BltRot(&dst, &s, 0.0, 1.0, false, nullptr, 0, 0, 12, 9, 6, 4);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(dst.PixelGet(x, y), src.PixelGet(x, y)) << x << "," << y;

    // Bilinear samples half a pixel on: the sample at (x + 0.5, y + 0.5).
    BltRot(&dst, &s, 0.0, 1.0, true, nullptr, 0, 0, 12, 9, 6, 4);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(dst.PixelGet(x, y).value, ModelAA(src, (x << 16) + 0x8000, (y << 16) + 0x8000));
}

TEST(BltRot8, QuarterTurnMirrorAndRectangle) {
    // A quarter turn about the source centre lands column x of the source on
    // row x of the destination (nearest sampling, exact positions).
    CImage8 src = Ramp8(9, 9);
    CImage8 dst(9, 9);
    dst.Fill(TBpp8(0));
    BltRot(&dst, &src, std::numbers::pi / 2, 1.0, false, nullptr, 0, 0, 9, 9, 4, 4);
    // Destination (px, py) samples source (4 + (py - 4) * -1 ... ) by the
    // rotation: u = px - 4, v = py - 4, source (-v + 4.5, u + 4.5).
    for (int py = 0; py < 9; ++py)
        for (int px = 0; px < 9; ++px) {
            const double sx = -(py - 4) + 4.5, sy = (px - 4) + 4.5;
            ASSERT_EQ(dst.PixelGet(px, py), src.PixelGet(int(std::floor(sx)), int(std::floor(sy)))) << px << "," << py;
        }
    // A negative scale-vector x mirrors; a negative rectangle width counts back.
    CVector2<double> mirror(-1.0, 1.0);
    CImage8 m(9, 9);
    m.Fill(TBpp8(1));
    BltRot(&m, &src, 0.0, 1.0, false, &mirror, 9, 2, -4, 3, 4, 4);
    for (int py = 0; py < 9; ++py)
        for (int px = 0; px < 9; ++px) {
            const bool in = px >= 5 && py >= 2 && py < 5;
            ASSERT_EQ(m.PixelGet(px, py).value, in ? src.PixelGet(8 - px, py).value : 1) << px << "," << py;
        }
}

TEST(Texmap8, MapsAnEightBitTextureIntoTiles) {
    CImage8 tex = Ramp8(16, 8);
    // The identity quad over a tile seam: every destination pixel takes its
    // texel as coverage of 255 onto an empty tile, so the texel itself.
    Tile8 dst;
    ASSERT_TRUE(dst.Resize(200, 40));
    CTexmapVertex v = kvtest::Quad(120, 10, 136, 18, 0, 0, 16, 8);
    CTexmapInfo info;
    ASSERT_TRUE(Texmap(&info, &dst, &tex, nullptr, &v));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(dst.PixelGet(120 + x, 10 + y), tex.PixelGet(x, y)) << x << "," << y;
    EXPECT_EQ(dst.PixelGet(119, 12).value, 0);
    EXPECT_EQ(dst.PixelGet(136, 12).value, 0);

    // Bilinear over a 2:1 stretch, repeating, at opacity 128 and through a mask.
    Tile8 soft, mask;
    ASSERT_TRUE(soft.Resize(200, 40));
    ASSERT_TRUE(mask.Resize(200, 40));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) PointSet(&mask, x, y, TBpp8(x < 50 ? 255 : 64));
    CTexmapVertex w = kvtest::Quad(10, 5, 90, 25, -8, 0, 32, 10);
    CTexmapInfo bl;
    bl.sampling = 1;
    bl.wrap = true;
    bl.opacity = 128;
    ASSERT_TRUE(Texmap(&bl, &soft, &tex, &mask, &w));
    for (int y = 5; y < 25; ++y) {
        for (int x = 10; x < 90; ++x) {
            // Texture position of the pixel centre, minus half a texel for the filter.
            const double u = -8 + (x + 0.5 - 10) * 0.5, vv = (y + 0.5 - 5) * 0.5;
            TBpp8 t;
            PixelGetAALoop(&tex, int(int64_t(u * 65536) - 0x8000), int(int64_t(vv * 65536) - 0x8000), t);
            int g = (128 * t.value + (((128 * t.value) + 1) >> 8) + 1) >> 8;
            const int m = x < 50 ? 255 : 64;
            if (m != 255) g = (m * g + ((m * g + 1) >> 8) + 1) >> 8;
            ASSERT_EQ(soft.PixelGet(x, y).value, g * 255 / 255) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace neet
