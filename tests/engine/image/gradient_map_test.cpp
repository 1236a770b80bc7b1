#include "engine/image/gradient_map.h"

#include <gtest/gtest.h>

#include "engine/base/thread.h"
#include "engine/image/color_model.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "tests/support/report_clock.h"

namespace {

using neet::Bpp32;
using neet::CGradMap;
using neet::CGradMapIterator;
using neet::CGradMapMaker32;
using neet::CGradParam;
using neet::NRECT;
using neet::TBpp32;
using neet::TBpp64;

constexpr TBpp32 kRed{0xFFFF0000u};
constexpr TBpp32 kBlue{0xFF0000FFu};
constexpr int kLast = 65535;

CGradMapMaker32 TwoStops(int curve) {
    CGradMapMaker32 m;
    m.AddAnchor(0, 1.0, curve, 0.0);  // fore colour
    m.AddAnchor(1, 1.0, 1, 1.0);      // back colour
    return m;
}

TEST(GradMap, TwoStopsRunFromForeToBack) {
    CGradMap<TBpp32> map;
    ASSERT_TRUE(TwoStops(1).Make(&map, kRed, kBlue));
    EXPECT_EQ(map.table[0], kRed);
    const TBpp32 mid = map.table[32767];
    EXPECT_EQ(mid.a, 255);
    EXPECT_EQ(mid.r, 128);  // 255 - trunc(255 * 32767 / 65535)
    EXPECT_EQ(mid.b, 127);
    EXPECT_EQ(map.table[kLast - 1], Bpp32(255, 1, 0, 254));  // computed at j = 65534
    // The last entry is the end colour itself.
    EXPECT_EQ(map.table[kLast], kBlue);
}

TEST(GradMap, CurvesShapeTheSegment) {
    struct Case {
        int curve;
        int index;
        int red;
    } const cases[] = {
        {0, 0, 255},      {0, 32767, 255}, {0, 65534, 255},  // constant up to the next stop
        {1, 16383, 192},                                    // linear: 255 - trunc(63.75)
        {2, 16383, 218},                                    // cosine ease: (1 - cos(pi / 4)) / 2 = 0.146
        {3, 16383, 230},                                    // rational: 0.0625 / 0.625 = 0.1
        {2, 32767, 128},  {3, 32767, 128},
        {9, 16383, 192},  // an unknown curve is linear
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " at " << c.index);
        CGradMap<TBpp32> map;
        ASSERT_TRUE(TwoStops(c.curve).Make(&map, kRed, kBlue));
        EXPECT_NEAR(map.table[c.index].r, c.red, 1);
        EXPECT_EQ(map.table[kLast], kBlue);
    }
}

TEST(GradMap, StopsResolveTheirColours) {
    CGradMapMaker32 m;
    m.AddAnchor(0, 0.5, 1, 0.25);                          // fore at half opacity
    m.AddAnchor(Bpp32(200, 10, 20, 30), 0.5, 1, 0.75);     // own colour, alpha 200 * 0.5
    m.AddAnchor(static_cast<int>(7), 1.0, 1, 1.0);         // unknown kind: its stored black
    CGradMap<TBpp32> map;
    ASSERT_TRUE(m.Make(&map, TBpp32(0x40FF0000u), kBlue));  // the fore colour's own alpha is dropped
    // Before the first stop its colour extends: entries 0 .. 16382.
    EXPECT_EQ(map.table[0], Bpp32(127, 255, 0, 0));
    EXPECT_EQ(map.table[16382], Bpp32(127, 255, 0, 0));
    EXPECT_EQ(map.table[16383], Bpp32(127, 255, 0, 0));
    EXPECT_EQ(map.table[49151], Bpp32(100, 10, 20, 30));
    EXPECT_EQ(map.table[kLast], TBpp32(0xFF000000u));
}

TEST(GradMap, FewerThanTwoStopsGiveTheGreyRamp) {
    CGradMapMaker32 m;
    m.AddAnchor(Bpp32(255, 9, 9, 9), 1.0, 1, 0.5);
    CGradMap<TBpp32> map;
    ASSERT_TRUE(m.Make(&map, kRed, kBlue));
    EXPECT_EQ(map.table[0], TBpp32(0xFF000000u));
    EXPECT_EQ(map.table[32768], Bpp32(255, 127, 127, 127));
    EXPECT_EQ(map.table[kLast], Bpp32(255, 254, 254, 254));
}

// Stops that make no segment must still leave no entry unset: the first
// stop's colour up to it, the last stop's colour from there on.
TEST(GradMap, StopsWithoutASegmentFillTheWholeTable) {
    CGradMapMaker32 m;
    m.AddAnchor(kRed, 1.0, 1, 0.5);
    m.AddAnchor(kBlue, 1.0, 1, 0.5);
    CGradMap<TBpp32> map;
    ASSERT_TRUE(map.Alloc());
    for (int i = 0; i < 65536; ++i) map.table[i] = TBpp32(0x12345678u);  // stale contents
    ASSERT_TRUE(m.Make(&map, kRed, kBlue));
    for (int i = 0; i < 65536; ++i) ASSERT_EQ(map.table[i], i < 32767 ? kRed : kBlue) << i;

    // Stops outside 0..1 stay inside the table.
    CGradMapMaker32 wide;
    wide.AddAnchor(kRed, 1.0, 1, -0.5);
    wide.AddAnchor(kBlue, 1.0, 1, 1.5);
    ASSERT_TRUE(wide.Make(&map, kRed, kBlue));
    EXPECT_EQ(map.table[0], kRed);
    EXPECT_EQ(map.table[kLast], kBlue);
}

TEST(GradMap, HueShiftWrapsRoundTheCircle) {
    struct Case {
        int shift;
        TBpp32 colour;
    } const cases[] = {
        {120, Bpp32(255, 0, 255, 0)},  {-120, Bpp32(255, 0, 0, 255)}, {-240, Bpp32(255, 0, 255, 0)},
        {480, Bpp32(255, 0, 255, 0)},  {-720, kRed},                  {360, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shift " << c.shift);
        CGradMapMaker32 m;
        m.AddAnchor(kRed, 1.0, 0, 0.25);
        m.AddAnchor(kRed, 1.0, 1, 1.0);
        m.SetHue(c.shift);
        CGradMap<TBpp32> map;
        ASSERT_TRUE(m.Make(&map, kRed, kBlue));
        // The whole table turns, the entries before the first stop as well.
        EXPECT_EQ(map.table[0], c.colour);
        EXPECT_EQ(map.table[30000], c.colour);
        EXPECT_EQ(map.table[kLast], c.colour);
    }
}

TEST(GradMapMaker, EditsTheStopList) {
    CGradMapMaker32 m;
    m.SetHue(30);
    m.Init(L"sunset", neet::GRAD_CIRCLE, neet::GRAD_WRAP_MIRROR);
    EXPECT_EQ(m.GetName(), L"sunset");
    EXPECT_EQ(m.GetType(), neet::GRAD_CIRCLE);
    EXPECT_EQ(m.GetWrap(), neet::GRAD_WRAP_MIRROR);
    EXPECT_EQ(m.GetHue(), 30);  // Init keeps the hue
    m.AddAnchor(0, 1.0, 3, 0.0);
    m.AddAnchor(kBlue, 1.0, 1, 1.0);
    m.AddAnchor(0, kRed, neet::Bpp32(0xFF00FF00u));
    ASSERT_EQ(m.AnchorCount(), 3);
    const CGradMapMaker32::Anchor* a = m.GetAnchor(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, 2);
    EXPECT_EQ(a->color, Bpp32(255, 127, 0, 127));
    EXPECT_DOUBLE_EQ(a->opacity, 1.0);
    EXPECT_EQ(a->curve, 3);
    EXPECT_DOUBLE_EQ(a->position, 0.5);

    m.AddAnchor(2, kRed, kBlue);  // the last stop has no successor
    m.AddAnchor(-1, kRed, kBlue);
    EXPECT_EQ(m.AnchorCount(), 3);
    EXPECT_EQ(m.GetAnchor(3), nullptr);
    EXPECT_EQ(m.GetAnchor(-1), nullptr);
    m.RemoveAnchor(5);
    m.RemoveAnchor(0);
    ASSERT_EQ(m.AnchorCount(), 2);
    EXPECT_EQ(m.GetAnchor(0)->kind, 2);
    m.Init(L"x", neet::GRAD_LINEAR, neet::GRAD_WRAP_CLAMP);
    EXPECT_EQ(m.AnchorCount(), 0);
}

TEST(GradMap, LinearTablesOf64BitColours) {
    CGradMap<TBpp64> map;
    ASSERT_TRUE(map.MakeLinear({}));  // no colours: the plain ramp, not no table
    ASSERT_NE(map.table, nullptr);
    EXPECT_EQ(map.table[0], neet::Bpp64(65535, 0, 0, 0));

    const TBpp64 c = neet::Bpp64(1000, 200, 300, 400);
    ASSERT_TRUE(map.MakeLinear({c}));
    EXPECT_EQ(map.table[0], neet::Bpp64(65534, 200, 300, 400));
    EXPECT_EQ(map.table[kLast].a, 0);

    // Evenly spaced: black, a nearly transparent white, black; every entry opaque.
    const TBpp64 a = neet::Bpp64(65535, 0, 0, 0), b = neet::Bpp64(10, 65535, 65535, 65535);
    ASSERT_TRUE(map.MakeLinear({a, b, a}));
    EXPECT_EQ(map.table[0], a);
    EXPECT_EQ(map.table[32768], neet::Bpp64(65535, 65535, 65535, 65535));
    EXPECT_EQ(map.table[kLast].a, 65535);
    EXPECT_LT(map.table[kLast].r, 10);
}

TEST(GradMapIterator, IndicesAndWraps) {
    struct Case {
        neet::TGradationType type;
        neet::TGradationWrap wrap;
        double x;
        int index;
    } const cases[] = {
        {neet::GRAD_LINEAR, neet::GRAD_WRAP_CLAMP, 0, 0},
        {neet::GRAD_LINEAR, neet::GRAD_WRAP_CLAMP, 100, 65535},
        {neet::GRAD_LINEAR, neet::GRAD_WRAP_CLAMP, 150, 65535},
        {neet::GRAD_LINEAR, neet::GRAD_WRAP_CLAMP, -10, 0},
        {neet::GRAD_LINEAR, neet::GRAD_WRAP_REPEAT, 150, 32767},
        // Mirror: up over the first length, back down over the next.
        {neet::GRAD_LINEAR, neet::GRAD_WRAP_MIRROR, 50, 32767},
        {neet::GRAD_LINEAR, neet::GRAD_WRAP_MIRROR, 150, 32768},
        {neet::GRAD_LINEAR, neet::GRAD_WRAP_MIRROR, 199.99, 8},
        {neet::GRAD_CIRCLE, neet::GRAD_WRAP_CLAMP, 50, 32767},
        {neet::GRAD_CIRCLE, neet::GRAD_WRAP_CLAMP, 130, 65535},
        // An unknown wrap clamps and an unknown shape reads entry 0.
        {neet::GRAD_LINEAR, static_cast<neet::TGradationWrap>(3), 150, 65535},
        {neet::GRAD_LINEAR, static_cast<neet::TGradationWrap>(-1), -50, 0},
        {static_cast<neet::TGradationType>(4), neet::GRAD_WRAP_MIRROR, 70, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.wrap << " at " << c.x);
        CGradParam p;
        p.Set(0, 0, 100, 0, c.type, c.wrap);
        CGradMapIterator it;
        ASSERT_TRUE(it.Set(&p));
        EXPECT_NEAR(it.Index(&p, c.x, 0), c.index, 1);
    }
    CGradParam same;
    same.Set(3, 3, 3, 3, neet::GRAD_LINEAR, neet::GRAD_WRAP_CLAMP);
    CGradMapIterator it;
    EXPECT_FALSE(it.Set(&same));
}

TEST(GradMap, AntiAliasedLookUp) {
    // A table that steps from opaque red to half-transparent blue at 30000,
    // spread over 10 pixels: the step falls at x = 4.578.
    CGradMap<TBpp32> map;
    ASSERT_TRUE(map.Alloc());
    for (int i = 0; i < 65536; ++i) map.table[i] = i < 30000 ? kRed : Bpp32(128, 0, 0, 255);
    CGradParam p;
    p.Set(0, 0, 10, 0, neet::GRAD_LINEAR, neet::GRAD_WRAP_CLAMP);
    CGradMapIterator it;
    ASSERT_TRUE(it.Set(&p));
    // Away from the step the corner colour comes back unchanged.
    EXPECT_EQ(neet::GetGradMapColorAA(&p, &it, map.table, 1, 3), kRed);
    EXPECT_EQ(neet::GetGradMapColorAA(&p, &it, map.table, 7, 3), Bpp32(128, 0, 0, 255));
    // Across it: in each row of samples 6 are red and 4 blue; the colour is
    // the alpha-weighted mean and the alpha the plain mean.
    const int64_t sa = 10 * (6 * 255 + 4 * 128);
    const TBpp32 c = neet::GetGradMapColorAA(&p, &it, map.table, 4, 3);
    EXPECT_EQ(c.a, sa / 100);
    EXPECT_EQ(c.r, 10 * 6 * 255 * 255 / sa);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 10 * 4 * 255 * 128 / sa);

    // The 64-bit form weighs 16-bit channels without overflowing.
    CGradMap<TBpp64> map64;
    ASSERT_TRUE(map64.Alloc());
    for (int i = 0; i < 65536; ++i)
        map64.table[i] = i < 30000 ? neet::Bpp64(65535, 65535, 0, 0) : neet::Bpp64(0, 0, 0, 0);
    const TBpp64 c64 = neet::GetGradMapColorAA(&p, &it, map64.table, 4, 3);
    EXPECT_EQ(c64.a, 65535 * 60 / 100);
    EXPECT_EQ(c64.r, 65535);
}

TEST(DrawGradMapTile, PaintsTheTableUnderTheStencil) {
    CGradMapMaker32 m = TwoStops(1);
    CGradMap<TBpp32> map;
    ASSERT_TRUE(m.Make(&map, kRed, kBlue));
    CGradParam p;
    p.Set(0, 0, 255, 0, neet::GRAD_LINEAR, neet::GRAD_WRAP_CLAMP);
    neet::Tile32 img;
    img.Resize(300, 140);
    neet::Tile8 mask;
    mask.Resize(300, 140);
    mask.TileAlloc(0, 0)->Fill(neet::TBpp8(0));
    mask.Tile(0, 0)->PixelSet(10, 10, neet::TBpp8(1));  // any value other than 0 paints fully
    mask.TileAlloc(1, 0)->Fill(neet::TBpp8(255));
    const NRECT r(0, 0, 300, 140);
    ASSERT_TRUE(neet::DrawGradMapTile(img, &mask, &r, 0, 0, &p, &map, nullptr));
    CGradMapIterator it;
    it.Set(&p);
    EXPECT_EQ(img.PixelGet(10, 10), map.table[it.Index(&p, 10, 10)]);
    EXPECT_EQ(img.PixelGet(11, 10), TBpp32(0));
    EXPECT_EQ(img.PixelGet(200, 50), map.table[it.Index(&p, 200, 50)]);
    EXPECT_EQ(img.PixelGet(200, 130), TBpp32(0));  // outside the mask's tiles

    // Start equal to end: false, nothing allocated.
    neet::Tile64 img64;
    img64.Resize(300, 300);
    CGradMap<TBpp64> map64;
    CGradParam same;
    same.Set(5, 5, 5, 5, neet::GRAD_LINEAR, neet::GRAD_WRAP_CLAMP);
    EXPECT_FALSE(neet::DrawGradMapTile(img64, static_cast<neet::Tile8*>(nullptr), &r, 0, 0, &same, &map64, nullptr));
    EXPECT_TRUE(img64.AllocatedRect().IsNull());

    // A map never built paints the plain ramp.
    ASSERT_EQ(map64.table, nullptr);
    ASSERT_TRUE(neet::DrawGradMapTile(img64, static_cast<neet::Tile8*>(nullptr), &r, 0, 0, &p, &map64, nullptr));
    EXPECT_EQ(img64.PixelGet(0, 0), neet::Bpp64(65535, 0, 0, 0));
    const TBpp64 mid = img64.PixelGet(128, 0);
    EXPECT_EQ(mid.a, 65535);
    EXPECT_NEAR(mid.r, 32896, 300);
}

TEST(DrawGradMapTile, ProtectAlphaStaysInTheAllocatedPart) {
    CGradMap<TBpp64> map;
    ASSERT_TRUE(map.MakeLinear({neet::Bpp64(65535, 65535, 0, 0), neet::Bpp64(65535, 0, 0, 65535)}));
    CGradParam p;
    p.Set(0, 0, 500, 0, neet::GRAD_CIRCLE, neet::GRAD_WRAP_REPEAT);
    p.protectAlpha = true;
    p.antiAlias = true;
    neet::Tile64 img;
    img.Resize(600, 400);
    neet::CImage64* t = img.TileAlloc(2, 1);
    t->Fill(TBpp64(0));
    t->PixelSet(3, 4, neet::Bpp64(65535, 1, 2, 3));
    const NRECT r(0, 0, 600, 400);
    ASSERT_TRUE(neet::DrawGradMapTile(img, static_cast<neet::Tile8*>(nullptr), &r, 0, 0, &p, &map, nullptr));
    EXPECT_EQ(img.AllocatedRect(), NRECT(256, 128, 128, 128));
    EXPECT_EQ(img.PixelGet(256 + 3, 128 + 4).a, 65535);
    EXPECT_NE(img.PixelGet(256 + 3, 128 + 4), neet::Bpp64(65535, 1, 2, 3));
    EXPECT_EQ(img.PixelGet(256 + 4, 128 + 4).a, 0);
}

bool Cancel(neet::CCallbackInfo) { return false; }

TEST(DrawGradMapTile, CancelledRunReportsFailure) {
    CGradMap<TBpp32> map;
    ASSERT_TRUE(map.MakeRamp());
    CGradParam p;
    p.Set(0, 0, 100, 100, neet::GRAD_LINEAR, neet::GRAD_WRAP_CLAMP);
    neet::Tile32 img;
    img.Resize(2000, 1000);
    const NRECT r(0, 0, 2000, 1000);
    kvtest::EveryReportPasses clock;  // the first report gets through and cancels
    EXPECT_FALSE(neet::DrawGradMapTile(img, static_cast<neet::Tile8*>(nullptr), &r, 0, 0, &p, &map, &Cancel));
}

}  // namespace
