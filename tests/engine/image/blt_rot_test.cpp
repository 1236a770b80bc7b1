// Rotated and stretched blits: geometry, sampling rules, the banded threaded
// form, and positions far outside the source.
#include "engine/image/blt_rot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/base/thread.h"
#include "engine/image/blt.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/image_view.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

constexpr uint32_t kBack = 0x12345678u;  // marks pixels a blit must not touch

// Opaque pixels that differ from all their neighbours.
void Pattern(CImage32& img) {
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.PixelSet(x, y, TBpp32(0xFF000000u | ((x * 73 + y * 151 + 7) * 0x010307u & 0xFFFFFFu)));
}

void Noise(CImage32& img, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) img.PixelSet(x, y, TBpp32(static_cast<uint32_t>(rng())));
}

bool Same(const CImage32& a, const CImage32& b, std::string* where) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.PixelGet(x, y) != b.PixelGet(x, y)) {
                *where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                return false;
            }
    return true;
}

TEST(BltRot32, MirrorsAndScalesAboutTheDestinationCentre) {
    CImage32 src(8, 6);
    Pattern(src);
    struct Case {
        const char* name;
        double vx, vy, scale;
        int (*sx)(int x);  // the source pixel expected at destination (x, y)
        int (*sy)(int y);
    };
    const Case cases[] = {
        {"identity", 1, 1, 1, [](int x) { return x; }, [](int y) { return y; }},
        {"left-right", -1, 1, 1, [](int x) { return 7 - x; }, [](int y) { return y; }},
        {"top-bottom", 1, -1, 1, [](int x) { return x; }, [](int y) { return 5 - y; }},
        {"both", -1, -1, 1, [](int x) { return 7 - x; }, [](int y) { return 5 - y; }},
        // Twice the size, centred on source point (4, 3): 2 x 2 blocks.
        {"scale 2", 1, 1, 2, [](int x) { return 2 + x / 2; }, [](int y) { return 1 + (y + 1) / 2; }},
    };
    for (const Case& c : cases) {
        CImage32 dst(8, 6);
        dst.Fill(TBpp32(kBack));
        CVector2<double> vec(c.vx, c.vy);
        BltRot32(&dst, &src, 0.0, c.scale, false, &vec, 4, 3);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(dst.PixelGet(x, y), src.PixelGet(c.sx(x), c.sy(y))) << c.name << " at " << x << ", " << y;
    }
}

TEST(BltRot32, NearestKeepsOutsidePixelsBilinearClearsThem) {
    CImage32 src(4, 4);
    src.Fill(TBpp32(0x80FF0000u));  // half-transparent red everywhere
    for (bool aa : {false, true}) {
        CImage32 dst(12, 12);
        dst.Fill(TBpp32(kBack));
        BltRot32(&dst, &src, 0.0, 1.0, aa, nullptr, 2, 2);
        // The source covers destination pixels 4..7 of each axis.
        EXPECT_EQ(dst.PixelGet(0, 0).value, aa ? 0u : kBack) << "aa " << aa;
        EXPECT_EQ(dst.PixelGet(11, 5).value, aa ? 0u : kBack) << "aa " << aa;
        // Four equal neighbours keep their alpha; nearest copies alpha too.
        EXPECT_EQ(dst.PixelGet(5, 5).value, 0x80FF0000u) << "aa " << aa;
    }

    // A pixel whose four neighbours differ is blended and made opaque.
    CImage32 two(2, 2);
    two.Fill(TBpp32(0x00000000u));
    two.PixelSet(0, 0, TBpp32(0x40FF0000u));
    CImage32 dst(1, 1);
    // Destination centre (0.5, 0.5) shows the source point (1, 1): the
    // corner shared by all four pixels, equal weights.
    BltRot32(&dst, &two, 0.0, 1.0, true, nullptr, 1, 1);
    const TBpp32 p = dst.PixelGet(0, 0);
    EXPECT_EQ(p.a, 255);
    EXPECT_EQ(p.r, 64);  // (255 * 63 + 510) >> 8
    EXPECT_EQ(p.g, 1);   // the rounding term lifts an all-zero channel to 1
}

TEST(BltRot32, ScaleZeroAndOutsideRectanglesDrawNothing) {
    CImage32 src(4, 4);
    Pattern(src);
    CImage32 dst(6, 6);
    dst.Fill(TBpp32(kBack));
    BltRot32(&dst, &src, 0.3, 0.0, true, nullptr, 2, 2);
    BltRot32(&dst, &src, 0.3, 1.0, true, nullptr, 6, 0, 3, 3, 2, 2);
    BltRot32(&dst, &src, 0.3, 1.0, true, nullptr, 0, -5, 3, 5, 2, 2);
    BltRot32(&dst, &src, std::nan(""), 1.0, true, nullptr, 2, 2);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(dst.PixelGet(x, y).value, kBack);
}

// A plain evaluation of the per-pixel rule, to hold the fast row walk
// (which finds the run of pixels inside the source once per row) to it.
void Reference(CImage32* dst, const CImage32* src, double angle, double scale, bool aa, const CVector2<double>* vec,
               int x0, int y0, int x1, int y1, int cx, int cy) {
    const double inv = 1 / scale, vx = vec ? vec->x : 1, vy = vec ? vec->y : 1;
    const double C = std::cos(angle), S = std::sin(angle);
    auto fx = [](double v) { return static_cast<int64_t>(v * 65536.0); };
    const int64_t dxX = fx(vx * inv * C), dxY = fx(vx * inv * S);
    const int64_t dyX = fx(vy * inv * std::cos(angle + 1.5707963267948966));
    const int64_t dyY = fx(vy * inv * std::sin(angle + 1.5707963267948966));
    const double hw = dst->Width() * -0.5, hh = dst->Height() * -0.5;
    const int64_t oX = fx(cx + vx * inv * hw * C - vy * inv * hh * S);
    const int64_t oY = fx(cy + vx * inv * hw * S + vy * inv * hh * C);
    const int64_t W = src->Width(), H = src->Height();
    for (int Y = y0; Y < y1; ++Y) {
        for (int X = x0; X < x1; ++X) {
            int64_t sx = oX + X * dxX + Y * dyX + dxX / 2 + dyX / 2;
            int64_t sy = oY + X * dxY + Y * dyY + dxY / 2 + dyY / 2;
            if (!aa) {
                if (static_cast<uint64_t>(sx >> 16) < static_cast<uint64_t>(W) &&
                    static_cast<uint64_t>(sy >> 16) < static_cast<uint64_t>(H))
                    dst->PixelSet(X, Y, src->PixelGet(static_cast<int>(sx >> 16), static_cast<int>(sy >> 16)));
                continue;
            }
            sx -= 0x8000;
            sy -= 0x8000;
            const int64_t ix = sx >> 16, iy = sy >> 16;
            if (static_cast<uint64_t>(ix) >= static_cast<uint64_t>(W - 1) ||
                static_cast<uint64_t>(iy) >= static_cast<uint64_t>(H - 1)) {
                dst->PixelSet(X, Y, TBpp32(0));
                continue;
            }
            const TBpp32 p[4] = {src->PixelGet(ix, iy), src->PixelGet(ix + 1, iy), src->PixelGet(ix, iy + 1),
                                 src->PixelGet(ix + 1, iy + 1)};
            if (p[0] == p[1] && p[0] == p[2] && p[0] == p[3]) {
                dst->PixelSet(X, Y, p[3]);
                continue;
            }
            const int f = static_cast<int>((sx >> 8) & 255), g = static_cast<int>((sy >> 8) & 255);
            const int w00 = ((256 - f) * (255 - g)) >> 8, w10 = ((f + 1) * (255 - g)) >> 8;
            const int w01 = ((256 - f) * g) >> 8, w11 = 255 - w00 - w10 - w01;
            auto ch = [&](int shift) {
                const int s = ((p[0].value >> shift) & 255) * w00 + ((p[1].value >> shift) & 255) * w10 +
                              ((p[2].value >> shift) & 255) * w01 + ((p[3].value >> shift) & 255) * w11;
                return static_cast<uint32_t>((s + 510) >> 8);
            };
            dst->PixelSet(X, Y, TBpp32(0xFF000000u | ch(16) << 16 | ch(8) << 8 | ch(0)));
        }
    }
}

TEST(BltRot32, RowWalkMatchesThePerPixelRule) {
    CImage32 src(37, 23);
    Noise(src, 5);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> angle(-7, 7), scale(0.05, 6), offset(-40, 80);
    for (int i = 0; i < 200; ++i) {
        const double a = i % 10 == 0 ? 0.0 : angle(rng);
        const double s = scale(rng);
        const bool aa = i % 2;
        CVector2<double> vec(i % 3 == 0 ? -1 : 1, i % 5 == 0 ? -1 : 1);
        const int cx = static_cast<int>(offset(rng)), cy = static_cast<int>(offset(rng));
        CImage32 fast(41, 29), ref(41, 29);
        fast.Fill(TBpp32(kBack));
        ref.Fill(TBpp32(kBack));
        BltRot32(&fast, &src, a, s, aa, &vec, 3, 2, 35, 25, cx, cy);
        Reference(&ref, &src, a, s, aa, &vec, 3, 2, 38, 27, cx, cy);
        std::string where;
        ASSERT_TRUE(Same(fast, ref, &where)) << "case " << i << " angle " << a << " scale " << s << " aa " << aa
                                             << " differs at " << where;
    }
}

TEST(BltRot32MT, EqualsTheSerialImageForAnyNumberOfBands) {
    CImage32 src(53, 31);
    Noise(src, 3);
    CVector2<double> mirror(-1, 1);
    struct Case {
        double angle, scale;
        bool aa;
        CVector2<double>* vec;
        int x, y, w, h;  // a negative extent counts from the other corner
    };
    const Case cases[] = {
        {0.5235987755982988, 0.37, true, &mirror, 0, 0, 67, 45},
        {-2.0, 1.7, false, nullptr, 5, 44, 50, -39},
        {1.0, 0.9, true, nullptr, 60, -3, -58, 50},
    };
    for (const Case& c : cases) {
        CImage32 serial(67, 45);
        serial.Fill(TBpp32(kBack));
        BltRot32(&serial, &src, c.angle, c.scale, c.aa, c.vec, c.x, c.y, c.w, c.h, 26, 15);
        for (int bands = 1; bands <= 13; ++bands) {
            CImage32 banded(67, 45);
            banded.Fill(TBpp32(kBack));
            BltRot32Bands(&banded, &src, c.angle, c.scale, c.aa, c.vec, c.x, c.y, c.w, c.h, 26, 15, bands);
            std::string where;
            ASSERT_TRUE(Same(serial, banded, &where)) << bands << " bands, angle " << c.angle << " at " << where;
        }
        // The public form, with the fan-out on and off.
        for (bool threads : {true, false}) {
            const bool was = NMultiThread();
            NSetMultiThread(threads);
            CImage32 mt(67, 45);
            mt.Fill(TBpp32(kBack));
            BltRot32MT(&mt, &src, c.angle, c.scale, c.aa, c.vec, c.x, c.y, c.w, c.h, 26, 15);
            NSetMultiThread(was);
            std::string where;
            ASSERT_TRUE(Same(serial, mt, &where)) << "threads " << threads << " at " << where;
        }
    }
}

TEST(BltRot32, FarZoomOutDoesNotWrapPositionsBackIntoTheSource) {
    // At 1/1000 the 16.16 positions of this row reach about 2^37; wrapped to
    // 32 bits they would land inside the 4 x 4 source again and again. At
    // 1e-12 the steps saturate, and thousands of saturated steps along a row
    // or a column must still add up inside 64 bits; there the centre pixel
    // may miss the source, as the saturated origin is no longer exact, but
    // nothing else may change.
    struct Case {
        double scale;
        int width, height;
        bool exactCentre;
    };
    const Case cases[] = {{0.001, 4001, 1, true}, {1e-12, 16385, 1, false}, {1e-12, 1, 16385, false}};
    CImage32 src(4, 4);
    Pattern(src);
    for (const Case& c : cases) {
        for (bool aa : {false, true}) {
            CImage32 dst(c.width, c.height);
            dst.Fill(TBpp32(kBack));
            BltRot32(&dst, &src, 0.0, c.scale, aa, nullptr, 2, 2);
            int changed = 0;
            for (int y = 0; y < dst.Height(); ++y)
                for (int x = 0; x < dst.Width(); ++x)
                    if (dst.PixelGet(x, y).value != (aa ? 0u : kBack)) ++changed;
            if (c.exactCentre) {
                EXPECT_EQ(changed, 1) << "scale " << c.scale << " aa " << aa;
                if (!aa) {
                    EXPECT_EQ(dst.PixelGet(c.width / 2, 0), src.PixelGet(2, 2));
                }
            } else {
                EXPECT_LE(changed, 1) << c.width << " x " << c.height << " aa " << aa;
            }
        }
    }
}

TEST(BltRot, NearestCopiesAtTheIntegerCentreAndBilinearShiftsHalfAPixel) {
    CImage32 src(6, 4);
    Pattern(src);
    CImage32 dst(6, 4);
    dst.Fill(TBpp32(kBack));
    BltRot<CImage32, CImage32>(&dst, &src, 0.0, 1.0, false, nullptr, 0, 0, 6, 4, 3, 2);
    std::string where;
    EXPECT_TRUE(Same(dst, src, &where)) << where;

    // Bilinear samples at (x + 0.5, y + 0.5): halfway between four pixels,
    // and a position beyond the source leaves the pixel 0.
    CImage32 flat(6, 4);
    flat.Fill(TBpp32(0xFF204060u));
    BltRot<CImage32, CImage32>(&dst, &flat, 0.0, 1.0, true, nullptr, 0, 0, 6, 4, 3, 2);
    EXPECT_EQ(dst.PixelGet(0, 0).value, 0xFF204060u);
    EXPECT_EQ(dst.PixelGet(5, 3).a, 63);  // only one of four neighbours inside
}

TEST(BltRotSlow, LaysTheRotatedImageOverTheDestination) {
    Tile32 src, dst;
    ASSERT_TRUE(src.Resize(300, 200));
    ASSERT_TRUE(dst.Resize(300, 200));
    for (int y = 0; y < 200; ++y)
        for (int x = 140; x < 160; ++x)
            src.TileAlloc(x >> neet::kTileShift, y >> neet::kTileShift)
                ->PixelSet(x & neet::kTileMask, y & neet::kTileMask, TBpp32(0xFF0000FFu));
    dst.TileAlloc(0, 0)->Fill(TBpp32(0xFF00FF00u));
    // A quarter turn about the centre: the vertical bar becomes horizontal.
    BltRotSlow(&dst, &src, 1.5707963267948966, 1.0, false, nullptr, 0, 0, 300, 200, 150, 100, nullptr);
    EXPECT_EQ(dst.PixelGet(60, 100).value, 0xFF0000FFu);   // on the bar
    EXPECT_EQ(dst.PixelGet(10, 10).value, 0xFF00FF00u);    // under a clear sample: kept
    EXPECT_EQ(dst.PixelGet(150, 150).value, 0u);
    EXPECT_EQ(dst.Tile(2, 0), nullptr) << "nothing was drawn into the top right tile";

    // A wholly transparent source changes nothing and allocates nothing.
    Tile32 empty;
    ASSERT_TRUE(empty.Resize(300, 200));
    Tile32 target;
    ASSERT_TRUE(target.Resize(300, 200));
    BltRotSlow(&target, &empty, 0.7, 1.3, true, nullptr, 0, 0, 300, 200, 150, 100, nullptr);
    EXPECT_EQ(target.AllocatedTileCount(), 0);
}

TEST(BltStrP, StretchesATiledImageIntoTheDisplayImage) {
    Tile32 src;
    ASSERT_TRUE(src.Resize(200, 10));
    for (int x = 0; x < 200; ++x)
        src.TileAlloc(x >> neet::kTileShift, 0)->PixelSet(x & neet::kTileMask, 3, TBpp32(0xFF000000u | x));
    CImageViewWin32 view(100, 20);
    view.Fill(TBpp32(kBack));
    CBltInfo<TBpp32> info;
    info.type = TBltType::Copy;
    // Half the width, twice the height: pixel (x, y) shows source (2x, y / 2).
    ASSERT_TRUE(BltStrP(&info, &view, 0, 0, 100, 20, src, 0, 0, 200, 10));
    EXPECT_EQ(view.PixelGet(10, 6).value, 0xFF000000u | 20);
    EXPECT_EQ(view.PixelGet(99, 7).value, 0xFF000000u | 198);
    EXPECT_EQ(view.PixelGet(10, 0).value, 0u) << "Copy writes empty rows too";

    // A blend code that may skip leaves rows over empty tiles alone.
    view.Fill(TBpp32(0xFF345678u));
    info.type = TBltType::Normal;
    ASSERT_TRUE(BltStrP(&info, &view, 0, 0, 100, 20, src, 0, 0, 200, 10));
    EXPECT_EQ(view.PixelGet(10, 0).value, 0xFF345678u);
    EXPECT_EQ(view.PixelGet(10, 6).value, 0xFF000000u | 20);

    EXPECT_FALSE(BltStrP(&info, &view, 100, 0, 50, 20, src, 0, 0, 200, 10)) << "wholly right of the view";
    EXPECT_FALSE(BltStrP(&info, &view, 0, -30, 50, 20, src, 0, 0, 200, 10)) << "wholly above the view";
}

// The row kernel reads every column from the first sample to the last, and a
// tiled source only has in its row cache the columns it pushed; anything else
// there is another row or another job's pixels. Rounding the clipped width up
// to whole pixels can also add a pixel that lies past the destination
// rectangle and samples past the source rectangle or the image.
TEST(BltStrP, SamplesOnlyColumnsItPushedInsideTheSource) {
    struct Case {
        const char* name;
        int srcWidth;
        int painted;  // source columns from here on hold pixels; the rest is flat 0
        TBltType type;
        double sx, sw, dx, dw;
        int want[8];  // the source column destination pixel k shows; -1: untouched
    };
    const Case cases[] = {
        // After clipping one pixel is left, its width a hair above 1: rounded
        // up to 2, the second pixel would read column 2 of a 2-pixel row.
        {"rounded up past a 2-pixel source", 2, 0, TBltType::Copy, -1, 3, -3, 4, {1, -1, -1, -1, -1, -1, -1, -1}},
        // The same on a wide source: the extra pixel lies past the destination
        // rectangle and shows the column after the source rectangle.
        {"rounded up past the rectangles", 200, 0, TBltType::Copy, -1, 3, -3, 4, {1, -1, -1, -1, -1, -1, -1, -1}},
        // The clip leaves one pixel of a source that starts at the image's end.
        {"source right of the image", 200, 128, TBltType::Copy, 200, 1, 0, 9, {-1, -1, -1, -1, -1, -1, -1, -1}},
        // Samples 126.75 to 128.25: column 128 lies in the next tile, past
        // trunc(sx) + trunc(sw) = 127.
        {"into the next tile", 256, 128, TBltType::Copy, 126.75, 1.75, 0, 7, {126, 127, 127, 127, 127, 128, 128, -1}},
        // A blend code that may skip rows must look at that tile too.
        {"into the next tile, skipping", 256, 128, TBltType::Normal, 126.75, 1.75, 0, 7,
         {126, 127, 127, 127, 127, 128, 128, -1}},
        // Positions past 2^31 in 16.16 go to the kernel in pieces that fit.
        {"far right in a very wide source", 40000, 36000, TBltType::Copy, 36000, 4, 0, 8,
         {36000, 36000, 36001, 36001, 36002, 36002, 36003, 36003}},
    };
    auto value = [](int x, int y) { return TBpp32(0xFF000000u | static_cast<uint32_t>(x) << 4 | (y + 1)); };
    for (const Case& c : cases) {
        Tile32 src;
        ASSERT_TRUE(src.Resize(c.srcWidth, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = c.painted; x < c.srcWidth; ++x)
                src.TileAlloc(x >> neet::kTileShift, 0)->PixelSet(x & neet::kTileMask, y, value(x, y));
        // Row 1 was the last row an earlier job pushed through this cache.
        ASSERT_NE(src.CachePush(src.CacheMT(-1, 0), 0, 1, c.srcWidth), nullptr);

        // Opaque, so that Normal, which keeps the destination's alpha, shows
        // an opaque source pixel as it is.
        const uint32_t back = 0xFF345678u;
        CImageViewWin32 view(8, 1);
        view.Fill(TBpp32(back));
        CBltInfo<TBpp32> info;
        info.type = c.type;
        BltStrP(&info, &view, c.dx, 0, c.dw, 1, src, c.sx, 0, c.sw, 1);
        for (int k = 0; k < 8; ++k) {
            TBpp32 want(back);
            if (c.want[k] >= 0) {
                const TBpp32 s = src.PixelGet(c.want[k], 0);
                if (c.type == TBltType::Copy || s.a != 0) want = s;
            }
            EXPECT_EQ(view.PixelGet(k, 0).value, want.value) << c.name << " at " << k;
        }
    }
}

// 8- and 1-bit sources are coverage painted in the record's colour; a 1-bit
// row handed over in pieces keeps its bits' places within their bytes.
TEST(BltStrP, PaintsCoverageSourcesInTheRecordsColour) {
    Tile8 grey;
    ASSERT_TRUE(grey.Resize(40, 4));
    for (int x = 0; x < 40; ++x) grey.TileAlloc(0, 0)->PixelSet(x, 1, TBpp8(static_cast<uint8_t>(x * 6)));
    CImage32 out;
    out.Resize(20, 4);
    out.Fill(TBpp32(0u));
    CBltInfo<TBpp32> info;
    info.type = TBltType::NormalDA;
    info.color = TBpp32(0xFF102030u);
    ASSERT_TRUE(BltStrP(&info, &out, 0, 0, 20, 4, grey, 0, 0, 40, 4));
    EXPECT_EQ(out.PixelGet(5, 1).value, 0x3C102030u) << "column 10: coverage 60";
    EXPECT_EQ(out.PixelGet(5, 0).value, 0u);

    struct Case {
        int width;
        double sx, sw;
        int dw;
    } const cases[] = {{64, 3, 40, 40}, {64, 5.5, 20, 40}, {40000, 33000.25, 7000, 3500}};
    for (const Case& c : cases) {
        Tile1 bits;
        ASSERT_TRUE(bits.Resize(c.width, 1));
        for (int x = 0; x < c.width; ++x)
            if (x % 3 == 0 || x % 7 == 0) bits.TileAlloc(x >> neet::kTileShift, 0)->PixelSet(x & neet::kTileMask, 0, TBpp1(1));
        CImage32 row;
        row.Resize(c.dw, 1);
        row.Fill(TBpp32(0u));
        ASSERT_TRUE(BltStrP(&info, &row, 0, 0, c.dw, 1, bits, c.sx, 0, c.sw, 1));
        const double step = c.sw / c.dw;
        for (int k = 0; k < c.dw; ++k) {
            const int x = static_cast<int>(c.sx + k * step + 1e-9);
            const bool set = x % 3 == 0 || x % 7 == 0;
            ASSERT_EQ(row.PixelGet(k, 0).value, set ? 0xFF102030u : 0u) << c.width << " at " << k;
        }
    }
}

// Cut into bands, each clipped apart, a stretch shows what one drawing shows,
// also where a row's source position is a whole number that steps summed in
// 16.16 reach a hair below.
TEST(BltStrP, BandsSampleWhatOneDrawingSamples) {
    Tile32 src;
    ASSERT_TRUE(src.Resize(150, 150));
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x)
            src.TileAlloc(x >> neet::kTileShift, y >> neet::kTileShift)
                ->PixelSet(x & neet::kTileMask, y & neet::kTileMask, TBpp32(0xFF000000u | (y << 8) | x));
    CBltInfo<TBpp32> info;
    info.type = TBltType::Copy;
    CImage32 whole;
    whole.Resize(170, 170);
    whole.Fill(TBpp32(0u));
    ASSERT_TRUE(BltStrP(&info, &whole, 3, 2, 165, 165, src, 0, 0, 150, 150));
    for (int top = 0; top < 170; top += 7) {
        CImage32 band;
        band.Resize(170, 7);
        band.Fill(TBpp32(0u));
        BltStrP(&info, &band, 3, 2 - top, 165, 165, src, 0, 0, 150, 150);
        for (int y = 0; y < 7 && top + y < 170; ++y)
            for (int x = 0; x < 170; ++x)
                ASSERT_EQ(band.PixelGet(x, y).value, whole.PixelGet(x, top + y).value) << x << ", " << top + y;
    }
    // And columns clipped at the left edge likewise.
    CImage32 right;
    right.Resize(100, 170);
    right.Fill(TBpp32(0u));
    BltStrP(&info, &right, 3 - 70, 2, 165, 165, src, 0, 0, 150, 150);
    for (int x = 0; x < 100; ++x) ASSERT_EQ(right.PixelGet(x, 110).value, whole.PixelGet(x + 70, 110).value) << x;
}

}  // namespace
}  // namespace neet
