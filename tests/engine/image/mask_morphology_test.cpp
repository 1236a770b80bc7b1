// Dilation and erosion of tiled masks against brute force over the element,
// threaded against serial, and the tiles each pass leaves flat or allocated.
#include "engine/image/mask_morphology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "tests/support/image_test_support.h"
#include "tests/support/report_clock.h"

namespace {

using namespace neet;

// --- masks as plain arrays, and brute force over the element ---

struct Mask {
    int w = 0, h = 0;
    std::vector<int> v;
    int At(int x, int y) const { return v[static_cast<size_t>(y) * w + x]; }
    int& At(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
    bool operator==(const Mask&) const = default;
};

Mask Blank(int w, int h, int value = 0) { return {w, h, std::vector<int>(static_cast<size_t>(w) * h, value)}; }

enum Outside { kZero, kNotCounting };

// The extreme of pixel (x, y)'s window along one axis; a position outside
// the image reads 0 or is left out. Stops at the value nothing can beat.
int WindowExtreme(const Mask& m, int x, int y, int r, bool horizontal, bool max, Outside outside, int full) {
    const int p = horizontal ? x : y, extent = horizontal ? m.w : m.h;
    int best = max ? 0 : full;
    // Positions beyond the first outside one read the same.
    for (int q = std::max(p - r, -1); q <= std::min(p + r, extent); ++q) {
        int v;
        if (q < 0 || q >= extent) {
            if (outside == kNotCounting) continue;
            v = 0;
        } else {
            v = horizontal ? m.At(q, y) : m.At(x, q);
        }
        best = max ? std::max(best, v) : std::min(best, v);
        if (best == (max ? full : 0)) break;
    }
    return best;
}

Mask BrutePass(const Mask& m, int r, bool horizontal, bool max, Outside outside, int full) {
    Mask out = m;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) out.At(x, y) = WindowExtreme(m, x, y, r, horizontal, max, outside, full);
    return out;
}

Mask BruteSquare(const Mask& m, int r, bool max, Outside outside, int full) {
    return BrutePass(BrutePass(m, r, true, max, outside, full), r, false, max, outside, full);
}

Mask BruteCross(const Mask& m, int r, int full, const Mask& a) {
    const Mask b = BrutePass(m, r, false, true, kZero, full);
    Mask out = a;
    for (size_t i = 0; i < out.v.size(); ++i) out.v[i] = std::max(a.v[i], b.v[i]);
    return out;
}

// The disc of GetCircleEdge: row dy holds |dx| <= (int)sqrt(r² − dy²).
Mask BruteDisc(const Mask& m, int r, bool max, int full) {
    Mask out = m;
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) {
            int best = max ? 0 : full;
            for (int dy = -r; dy <= r && best != (max ? full : 0); ++dy) {
                const int a = static_cast<int>(std::sqrt(double(r) * r - double(dy) * dy));
                for (int dx = -a; dx <= a; ++dx) {
                    const int px = x + dx, py = y + dy;
                    const int v = px >= 0 && py >= 0 && px < m.w && py < m.h ? m.At(px, py) : 0;
                    best = max ? std::max(best, v) : std::min(best, v);
                }
            }
            out.At(x, y) = best;
        }
    }
    return out;
}

// --- tiled images ---

template <class T>
constexpr int kFull = std::is_same_v<T, Tile1> ? 1 : 255;

template <class T>
auto PixelOf(int v) {
    if constexpr (std::is_same_v<T, Tile1>)
        return TBpp1(static_cast<uint8_t>(v));
    else
        return TBpp8(static_cast<uint8_t>(v));
}

// The tiled image of a mask; a tile whose pixels inside the image are all
// one value is flat (as whole-canvas selections are).
template <class T>
void ToTiles(const Mask& m, T& img) {
    ASSERT_TRUE(img.Resize(m.w, m.h));
    for (int row = 0; row < img.Rows(); ++row) {
        for (int col = 0; col < img.Cols(); ++col) {
            const int x0 = col * kTileEdge, y0 = row * kTileEdge;
            const int x1 = std::min(m.w, x0 + kTileEdge), y1 = std::min(m.h, y0 + kTileEdge);
            bool flat = true;
            for (int y = y0; y < y1 && flat; ++y)
                for (int x = x0; x < x1 && flat; ++x) flat = m.At(x, y) == m.At(x0, y0);
            if (flat) {
                img.SetTileColor(col, row, PixelOf<T>(m.At(x0, y0)));
                continue;
            }
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) img.TileAlloc(col, row)->PixelSet(x - x0, y - y0, PixelOf<T>(m.At(x, y)));
        }
    }
}

template <class T>
Mask ToMask(const T& img) {
    Mask m = Blank(img.Width(), img.Height());
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) m.At(x, y) = img.PixelGet(x, y).value;
    return m;
}

// Which tiles hold pixels, row by row ('#'), and the flat colours of the others.
template <class T>
std::string TileMap(const T& img) {
    std::string s;
    for (int row = 0; row < img.Rows(); ++row) {
        for (int col = 0; col < img.Cols(); ++col)
            s += img.Tile(col, row) ? std::string("#") : std::to_string(img.TileColor(col, row).value);
        s += '/';
    }
    return s;
}

::testing::AssertionResult SameMask(const Mask& got, const Mask& want) {
    for (int y = 0; y < want.h; ++y)
        for (int x = 0; x < want.w; ++x)
            if (got.At(x, y) != want.At(x, y))
                return ::testing::AssertionFailure()
                       << "at (" << x << ", " << y << "): " << got.At(x, y) << " instead of " << want.At(x, y);
    return ::testing::AssertionSuccess();
}

// A soft mask: hard blobs, soft gradients, noise, one whole full tile and
// empty tiles; 1-bit masks threshold it.
Mask SoftMask(int w, int h, uint32_t seed, int full) {
    std::mt19937 rng(seed);
    Mask m = Blank(w, h);
    for (int blob = 0; blob < 5; ++blob) {
        const int cx = static_cast<int>(rng() % w), cy = static_cast<int>(rng() % h), rad = 4 + rng() % 25;
        const bool soft = rng() % 2;
        for (int y = std::max(0, cy - rad); y < std::min(h, cy + rad); ++y) {
            for (int x = std::max(0, cx - rad); x < std::min(w, cx + rad); ++x) {
                const double d = std::hypot(x - cx, y - cy) / rad;
                if (d < 1) m.At(x, y) = std::max(m.At(x, y), soft ? static_cast<int>(255 * (1 - d)) : 255);
            }
        }
    }
    for (int i = 0; i < 60; ++i) m.At(static_cast<int>(rng() % w), static_cast<int>(rng() % h)) = static_cast<int>(rng() % 256);
    for (int y = 0; y < std::min(h, 128); ++y)
        for (int x = 128; x < std::min(w, 256); ++x) m.At(x, y) = 255;
    if (full == 1)
        for (int& v : m.v) v = v >= 128 ? 1 : 0;
    return m;
}

class MaskMorphologyTest : public testing::Test {
protected:
    void TearDown() override { NSetMultiThread(true); }
};

// Runs op on a tiled copy of the mask with threads and without; the two
// agree in every pixel and in which tiles they leave flat, and the result
// matches want.
template <class T>
void ExpectOp(const Mask& m, const std::function<bool(T&)>& op, const Mask& want, const std::string& what) {
    std::string threadedMap;
    for (bool multi : {true, false}) {
        NSetMultiThread(multi);
        T img;
        ToTiles(m, img);
        ASSERT_TRUE(op(img)) << what;
        EXPECT_TRUE(SameMask(ToMask(img), want)) << what << (multi ? " threaded" : " serial");
        if (multi)
            threadedMap = TileMap(img);
        else
            EXPECT_EQ(TileMap(img), threadedMap) << what;
    }
}

template <class T>
void ExpectSquareAndCross(const Mask& m, int r) {
    constexpr int full = kFull<T>;
    const std::string at = " r " + std::to_string(r) + (full == 1 ? " 1-bit" : " 8-bit");
    const auto square = [r](auto pass1, auto pass2) {
        return [=](T& img) {
            T tmp;
            return pass1(&img, &tmp, r, nullptr) && pass2(&tmp, &img, r, nullptr);
        };
    };
    const Mask across = BrutePass(m, r, true, true, kZero, full);
    ExpectOp<T>(m, square(&ExtendX<T>, &ExtendY<T>), BrutePass(across, r, false, true, kZero, full),
                "extend square" + at);
    ExpectOp<T>(m, [r](T& img) { return ExtendXY(&img, r, nullptr); }, BruteCross(m, r, full, across),
                "extend cross" + at);
    ExpectOp<T>(m, square(&ShrinkX<T>, &ShrinkY<T>), BruteSquare(m, r, false, kZero, full), "shrink square" + at);
    ExpectOp<T>(m, square(&ShrinkX2<T>, &ShrinkY2<T>), BruteSquare(m, r, false, kNotCounting, full),
                "shrink2 square" + at);
}

// One test per radius, so that the radii run side by side.
class MaskMorphologyRadius : public MaskMorphologyTest, public testing::WithParamInterface<int> {};

TEST_P(MaskMorphologyRadius, SquaresAndCrossesMatchBruteForce) {
    const int r = GetParam();
    ExpectSquareAndCross<Tile8>(SoftMask(300, 200, 1, 255), r);
    ExpectSquareAndCross<Tile1>(SoftMask(300, 200, 2, 1), r);
    // Flat full tiles only, the last column and row cut by the image edge.
    ExpectSquareAndCross<Tile8>(Blank(290, 300, 255), r);
    ExpectSquareAndCross<Tile1>(Blank(290, 300, 1), r);
}
INSTANTIATE_TEST_SUITE_P(Radii, MaskMorphologyRadius,
                         testing::Values(0, 1, 2, 3, 5, 127, 128, 129, 255, 256, 511, 512, 600));

TEST_F(MaskMorphologyTest, WideReachesRaiseTilesFiveAndMoreAway) {
    // A pixel at the right edge of tile 0 grown by 600 lands in tile 5; the
    // horizontal and the vertical pass each on a long strip.
    for (int r : {511, 512, 600}) {
        Mask wide = Blank(1100, 20), tall = Blank(20, 1100);
        wide.At(127, 9) = 200;
        tall.At(9, 127) = 200;
        ExpectSquareAndCross<Tile8>(wide, r);
        ExpectSquareAndCross<Tile8>(tall, r);
    }
}

class MaskMorphologyDisc : public MaskMorphologyTest, public testing::WithParamInterface<int> {};

TEST_P(MaskMorphologyDisc, DiscsMatchBruteForce) {
    const int r = GetParam();
    const Mask m8 = SoftMask(150, 140, 3, 255), m1 = SoftMask(150, 140, 4, 1);
    const std::string at = " r " + std::to_string(r);
    ExpectOp<Tile8>(m8, [r](Tile8& img) { return ExtendRound(&img, r, nullptr); }, BruteDisc(m8, r, true, 255),
                    "extend disc 8-bit" + at);
    ExpectOp<Tile8>(m8, [r](Tile8& img) { return _ShrinkRound(&img, r, 1, nullptr); }, BruteDisc(m8, r, false, 255),
                    "shrink disc 8-bit" + at);
    ExpectOp<Tile1>(m1, [r](Tile1& img) { return ExtendRound(&img, r, nullptr); }, BruteDisc(m1, r, true, 1),
                    "extend disc 1-bit" + at);
    ExpectOp<Tile1>(m1, [r](Tile1& img) { return _ShrinkRound(&img, r, 1, nullptr); }, BruteDisc(m1, r, false, 1),
                    "shrink disc 1-bit" + at);
}
INSTANTIATE_TEST_SUITE_P(Radii, MaskMorphologyDisc, testing::Values(0, 1, 2, 3, 5, 17, 40));

TEST_F(MaskMorphologyTest, LinearFormsMatchTheTiledOnes) {
    const Mask m = SoftMask(150, 140, 5, 255);
    CImage8 lin;
    ASSERT_TRUE(lin.Resize(m.w, m.h));
    for (int r : {0, 3, 22}) {
        for (bool round : {false, true}) {
            for (int y = 0; y < m.h; ++y)
                for (int x = 0; x < m.w; ++x) lin.PixelSet(x, y, TBpp8(static_cast<uint8_t>(m.At(x, y))));
            if (round)
                ExtendRound(&lin, r);
            else
                Extend(&lin, r);
            Mask got = Blank(m.w, m.h);
            for (int y = 0; y < m.h; ++y)
                for (int x = 0; x < m.w; ++x) got.At(x, y) = lin.PixelGet(x, y).value;
            EXPECT_TRUE(SameMask(got, round ? BruteDisc(m, r, true, 255) : BruteSquare(m, r, true, kZero, 255)))
                << "r " << r << " round " << round;
        }
    }
}

// --- the rows of the Parts ---

// For each row y0 .. y1 − 1 whose pixel at cx has the value: how many pixels
// left of cx have it too.
std::vector<int> HalfWidths(const Mask& m, int cx, int value, int y0, int y1) {
    std::vector<int> out;
    for (int y = y0; y < y1; ++y) {
        if (m.At(cx, y) != value) continue;
        int a = 0;
        while (cx - a - 1 >= 0 && m.At(cx - a - 1, y) == value) ++a;
        out.push_back(a);
    }
    return out;
}

TEST_F(MaskMorphologyTest, OnePixelGrowsIntoThePartsShapes) {
    Mask dot = Blank(21, 21);
    dot.At(10, 10) = 255;
    Tile8 img, tmp;
    ToTiles(dot, img);
    ASSERT_TRUE(ExtendRound(&img, 3, nullptr));
    EXPECT_EQ(HalfWidths(ToMask(img), 10, 255, 0, 21), (std::vector<int>{0, 2, 2, 3, 2, 2, 0}));
    ToTiles(dot, img);
    ASSERT_TRUE(ExtendRound(&img, 1, nullptr));
    EXPECT_EQ(HalfWidths(ToMask(img), 10, 255, 0, 21), (std::vector<int>{0, 1, 0})) << "r = 1 is the plus";
    ToTiles(dot, img);
    ASSERT_TRUE(ExtendX(&img, &tmp, 1, nullptr) && ExtendY(&tmp, &img, 1, nullptr));
    EXPECT_EQ(HalfWidths(ToMask(img), 10, 255, 0, 21), (std::vector<int>{1, 1, 1}));
    // A hole in a full area opens into the same disc (the image edges are
    // eaten as well, 3 pixels deep).
    Mask hole = Blank(21, 21, 255);
    hole.At(10, 10) = 0;
    ToTiles(hole, img);
    ASSERT_TRUE(_ShrinkRound(&img, 3, 1, nullptr));
    EXPECT_EQ(HalfWidths(ToMask(img), 10, 0, 4, 17), (std::vector<int>{0, 2, 2, 3, 2, 2, 0}));
}

// Row 0 of a 1-row mask after one pass.
std::vector<int> PassRow(std::vector<int> row, bool (*pass)(const Tile8*, Tile8*, int, TCallbackFunc), int r) {
    Mask m{static_cast<int>(row.size()), 1, row};
    Tile8 src, dst;
    ToTiles(m, src);
    EXPECT_TRUE(pass(&src, &dst, r, nullptr));
    return ToMask(dst).v;
}

TEST_F(MaskMorphologyTest, ThePartsRowsAfterOnePass) {
    struct Row {
        const char* name;
        bool (*pass)(const Tile8*, Tile8*, int, TCallbackFunc);
        int r;
        std::vector<int> in, want;
    } rows[] = {
        {"a maximum, not a threshold", &ExtendX<Tile8>, 1, {0, 64, 128, 255, 0, 0, 0}, {64, 128, 255, 255, 255, 0, 0}},
        {"growth stops at the edge", &ExtendX<Tile8>, 5, {0, 0, 9, 0, 0, 0, 0, 0, 0, 0}, {9, 9, 9, 9, 9, 9, 9, 9, 0, 0}},
        {"eaten from the edge", &ShrinkX<Tile8>, 1, {255, 255, 128, 64, 0}, {0, 128, 64, 0, 0}},
        {"keeps its edge", &ShrinkX2<Tile8>, 1, {255, 255, 128, 64, 0}, {255, 128, 64, 0, 0}},
    };
    for (const Row& row : rows) EXPECT_EQ(PassRow(row.in, row.pass, row.r), row.want) << row.name;
}

TEST_F(MaskMorphologyTest, AFullImageKeepsItsFlatTilesAwayFromTheEdges) {
    // 7 × 3 tiles, all flat full. Growing along x gives jobs only to the
    // tiles within reach of the left and right edges; the others stay flat.
    Tile8 full, out;
    ASSERT_TRUE(full.Resize(7 * kTileEdge - 20, 3 * kTileEdge - 50));
    for (int row = 0; row < full.Rows(); ++row)
        for (int col = 0; col < full.Cols(); ++col) full.SetTileColor(col, row, TBpp8(255));
    ASSERT_TRUE(ExtendX(&full, &out, 10, nullptr));
    EXPECT_EQ(TileMap(out), "#255255255255255#/#255255255255255#/#255255255255255#/");
    EXPECT_TRUE(SameMask(ToMask(out), Blank(full.Width(), full.Height(), 255)));
    ASSERT_TRUE(ExtendY(&full, &out, 200, nullptr));  // reach 2 reaches every row
    EXPECT_EQ(out.AllocatedTileCount(), 21);
    // Shrinking eats an inset of r from every edge; the second form keeps it all.
    Tile8 tmp;
    ASSERT_TRUE(ShrinkX(&full, &tmp, 6, nullptr) && ShrinkY(&tmp, &out, 6, nullptr));
    Mask inset = Blank(full.Width(), full.Height());
    for (int y = 6; y < inset.h - 6; ++y)
        for (int x = 6; x < inset.w - 6; ++x) inset.At(x, y) = 255;
    EXPECT_TRUE(SameMask(ToMask(out), inset));
    ASSERT_TRUE(ShrinkX2(&full, &tmp, 6, nullptr) && ShrinkY2(&tmp, &out, 6, nullptr));
    EXPECT_TRUE(SameMask(ToMask(out), Blank(full.Width(), full.Height(), 255)));
    Tile8 disc;
    disc.Copy(full);
    ASSERT_TRUE(_ShrinkRound(&disc, 6, 1, nullptr));
    EXPECT_TRUE(SameMask(ToMask(disc), inset));
}

TEST_F(MaskMorphologyTest, AnEmptyImageGetsNoJobs) {
    Tile8 empty, out;
    ASSERT_TRUE(empty.Resize(300, 200));
    ASSERT_TRUE(ExtendX(&empty, &out, 40, nullptr));
    EXPECT_EQ(TileMap(out), "000/000/");
    ASSERT_TRUE(ExtendRound(&empty, 40, nullptr));
    EXPECT_EQ(TileMap(empty), "000/000/");
}

// Answers true to the first calls and false from then on.
int gCallsLeft = 0;
bool CancelLater(CCallbackInfo) { return --gCallsLeft > 0; }

TEST_F(MaskMorphologyTest, ACancelAtAnyReportLeavesTheInPlaceFormsUnchanged) {
    // Every report gets through, so the n-th report of the run cancels it:
    // in a pre-pass, in a blend's pass, in the disc stage, or not at all.
    kvtest::EveryReportPasses clock;
    const Mask m = SoftMask(300, 200, 6, 255);
    const std::function<bool(Tile8&, TCallbackFunc)> forms[] = {
        [](Tile8& img, TCallbackFunc cb) { return ExtendXY(&img, 9, cb); },
        [](Tile8& img, TCallbackFunc cb) { return ExtendRound(&img, 9, cb); },
        [](Tile8& img, TCallbackFunc cb) { return _ShrinkRound(&img, 9, 1, cb); },
    };
    for (bool multi : {true, false}) {
        NSetMultiThread(multi);
        for (int form = 0; form < 3; ++form) {
            Tile8 whole;
            ToTiles(m, whole);
            ASSERT_TRUE(forms[form](whole, nullptr));
            bool finished = false;
            for (int calls = 1; calls < 60 && !finished; ++calls) {
                Tile8 img;
                ToTiles(m, img);
                const std::string before = TileMap(img);
                gCallsLeft = calls;
                finished = forms[form](img, &CancelLater);
                const std::string at = "form " + std::to_string(form) + " report " + std::to_string(calls);
                EXPECT_TRUE(SameMask(ToMask(img), finished ? ToMask(whole) : m)) << at;
                EXPECT_EQ(TileMap(img), finished ? TileMap(whole) : before) << at;
            }
            EXPECT_TRUE(finished) << "form " << form;
        }
        Tile8 src, dst;
        ToTiles(m, src);
        gCallsLeft = 1;
        EXPECT_FALSE(ExtendX(&src, &dst, 3, &CancelLater));
        gCallsLeft = 1;
        EXPECT_FALSE(ShrinkY2(&src, &dst, 3, &CancelLater));
    }
}

TEST_F(MaskMorphologyTest, TheRingWindowFollowsItsExtreme) {
    // A window of 3 from 5, 1, 4 on: the extreme leaves, falls, ties (the
    // newer slot takes it) and is beaten.
    Tile8 img;
    ToTiles(Mask{3, 1, {5, 1, 4}}, img);
    CPeakRingBuffer<Tile8> ring;
    ring.Init(&img, 0, 0, 3);
    struct Step {
        int push, extreme, peak;
    } steps[] = {{2, 4, 2}, {4, 4, 1}, {0, 4, 1}, {1, 4, 1}, {0, 1, 0}, {7, 7, 2}};
    EXPECT_EQ(ring.Extreme(), 5);
    for (const Step& s : steps) {
        ring.Push(s.push);
        EXPECT_EQ(ring.Extreme(), s.extreme) << "after " << s.push;
        EXPECT_EQ(ring.peak, s.peak) << "after " << s.push;
    }
    CPeakRingBuffer<Tile8> low;
    low.maxMode = false;
    low.Init(&img, -1, 0, 3);  // outside reads 0
    EXPECT_EQ(low.Extreme(), 0);
    low.Push(3);  // 5, 1, 3
    EXPECT_EQ(low.Extreme(), 1);
}

}  // namespace
