// The bitmap and scatter renderers and their watercolour forms: the halved
// copy a dab size picks, the turn of a tip, the blend each depth lays a tip
// with (one row per blend, each checking what that blend does, since a pair
// of images that lacks a blend falls to another without a word), the
// selection, the scatter's particle carry, the watercolour paint and its
// clamp to the selection, and strokes that repeat with the tick.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/brush/manga_brush.h"
#include "engine/brush/stroke_material.h"
#include "engine/image/color_model.h"
#include "tests/engine/brush/brush_test_support.h"

namespace neet {
namespace {

using kvtest::BrushCanvas;
using kvtest::FillRect;
using kvtest::TipImage;
constexpr int kW = BrushCanvas::kW, kH = BrushCanvas::kH;
constexpr int kOffX = BrushCanvas::kOffX, kOffY = BrushCanvas::kOffY;
constexpr double kPi = std::numbers::pi;

// One tip dab on a clean layer at (150.3, 120.6), radius 4, full opacity, no
// anti-aliasing (a tip as large as the dab is copied pixel for pixel), no
// turn; the stroke heads right through the dab.
struct TipDab : BrushCanvas {
    CStrokeMaterialMulti holder;
    CMangaBrushParam param;
    int type;

    TipDab(int depth, TBrushType t, bool withMask = false) : param(&stroke, &info, 10, 10), type(t) {
        brushInfo.materials = &holder;
        brushInfo.SetType(t);
        brush.SetType(t);
        Bind(depth, withMask);
        FillRect(layer64, 0, 0, kW, kH, TBpp64(0));
        FillRect(layer32, 0, 0, kW, kH, TBpp32(0u));
        FillRect(layer8, 0, 0, kW, kH, TBpp8(0));
        FillRect(layer1, 0, 0, kW, kH, TBpp1(0));
        stroke.useBezier = false;
        stroke.points = {CStrokePoint(100, 120.6, 1, 0, 0), CStrokePoint(200, 120.6, 1, 0, 16)};
        param.x = 150.3;
        param.y = 120.6;
        param.radius = 4;
        param.opacity = 255;
        info.AA = false;
        if (t != BRUSH_ROLLER) Turn(0, 50, 0);
    }
    bool Scatter() const { return type == BRUSH_SCATTER || type == BRUSH_SCATTER_WC; }
    // Follow the stroke (check), angle slot, random turn.
    void Turn(int follow, int angle, int jitter) {
        const int first = Scatter() ? 3 : 1;
        brushInfo.prop.value[first] = follow;
        brushInfo.prop.value[first + 1] = angle;
        brushInfo.prop.value[first + 2] = jitter;
    }
    bool Draw(double t = 0.503) {
        bool placed = false;
        switch (type) {
        case BRUSH_BITMAP: brush.DrawBitmap(param, 0, t, placed); break;
        case BRUSH_BITMAP_WC: brush.DrawBitmapWC(param, 0, t, placed); break;
        case BRUSH_SCATTER: brush.DrawScatter(param, 0, t, placed); break;
        case BRUSH_SCATTER_WC: brush.DrawScatterWC(param, 0, t, placed); break;
        case BRUSH_ROLLER: brush.DrawRoller(param, placed); break;
        default: ADD_FAILURE() << "no tip type " << type;
        }
        return placed;
    }
};

TEST(TipRenderers, ADabPicksTheHalvedCopyWhoseZoomPassesOneHalf) {
    // A 200-pixel tip at a diameter of 30: e = 0.15, level 1 would draw at
    // 0.3, level 2 draws at 0.6. The tip is a checker of 2 × 2 blocks, which
    // level 2 (and only level 2) averages to one even grey; nearest sampling
    // of any other level shows black and white.
    CImage32 checker(200, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) checker.PixelSet(x, y, TBpp32((x / 2 + y / 2) % 2 ? 0xFFFFFFFFu : 0xFF000000u));
    TipDab d(32, BRUSH_BITMAP);
    d.holder.Set(checker, 0);
    d.param.radius = 15;
    ASSERT_TRUE(d.Draw());
    // 50 × 0.6 = 30 pixels, made even and 2 wider.
    EXPECT_EQ(d.param.rect.w, 32);
    EXPECT_EQ(d.param.rect.h, 32);
    for (int y = 111; y < 131; ++y)
        for (int x = 141; x < 161; ++x) ASSERT_EQ(PointGet(&d.layer32, x, y).value, 0x7F000000u) << x << "," << y;
}

TEST(TipRenderers, TheAngleComesFromTheSlotsTheStrokeAndTheJitter) {
    struct Row {
        const char* what;
        int follow, angle;
        double dx, dy;  // the stroke's heading
        double expected;
    };
    const Row rows[] = {
        {"centred slot", 0, 50, 1, 0, 0.0},
        {"slot 25", 0, 25, 1, 0, kPi / 2},
        {"slot 100", 0, 100, 1, 0, -kPi},
        {"following a stroke downwards", 1, 50, 0, 1, -kPi / 2},
        {"following down-right, slot 75", 1, 75, 1, 1, -kPi / 4 - kPi / 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TipDab d(32, BRUSH_BITMAP);
        d.stroke.points = {CStrokePoint(100, 100, 1, 0, 0), CStrokePoint(100 + 50 * r.dx, 100 + 50 * r.dy, 1, 0, 16)};
        d.Turn(r.follow, r.angle, 0);
        EXPECT_NEAR(d.brush.ApplyRotParam2(d.param, 0, 0.5, 1, 2, 3), r.expected, 1e-12);
    }
    // Near the end of a segment the second point lies on the next one.
    TipDab d(32, BRUSH_BITMAP);
    d.stroke.points = {CStrokePoint(0, 0, 1, 0, 0), CStrokePoint(100, 0, 1, 0, 16), CStrokePoint(100, 100, 1, 0, 32)};
    CVector2<double> a, b;
    ASSERT_TRUE(d.brush.GetXY(d.param, 0, 0.995, &a, &b));
    EXPECT_NEAR(a.x, 99.5, 1e-9);
    EXPECT_NEAR(b.x, 100, 1e-9);
    EXPECT_NEAR(b.y, 0.5, 1e-9);
}

TEST(TipRenderers, TheJitterTakesItsSignFromTheNextDrawsParity) {
    TipDab d(32, BRUSH_BITMAP);
    d.Turn(0, 50, 100);
    bool sawPlus = false, sawMinus = false;
    for (uint32_t seed = 1; seed < 40; ++seed) {
        NSrand(seed);
        const double f = Frand();
        const bool odd = NRand() % 2 != 0;
        NSrand(seed);
        EXPECT_NEAR(d.brush.ApplyRotParam2(d.param, 0, 0.5, 1, 2, 3), (odd ? f : -f) * kPi, 1e-12) << seed;
        (odd ? sawPlus : sawMinus) = true;
    }
    EXPECT_TRUE(sawPlus && sawMinus);
}

TEST(TipRenderers, ATurnedTipWidensTheBrushSizeCircle) {
    for (const int angle : {50, 25}) {
        TipDab d(32, BRUSH_BITMAP);
        d.holder.Set(TipImage(8, 8, 0xFF000000u), 0);
        d.Turn(0, angle, 0);
        ASSERT_TRUE(d.Draw());
        EXPECT_DOUBLE_EQ(d.param.scale, angle == 50 ? 1.0 : 1.42);
    }
}

TEST(TipRenderers, WorkImageSizes) {
    struct Row {
        int w, h;
        double angle, zoom;
        int mw, mh;
    };
    const Row rows[] = {
        {10, 20, 0, 1, 12, 22},       {7, 7, 0, 1, 10, 10},         {100, 50, 0, 1 / 3.0, 36, 20},
        {10, 10, kPi / 4, 1, 18, 18}, {8, 4, kPi / 2, 2.0, 12, 18}, {1, 1, 0, 0.6, 4, 4},
    };
    for (const Row& r : rows) {
        int mw, mh;
        CMangaBrush::MwMh(r.w, r.h, r.angle, r.zoom, &mw, &mh);
        EXPECT_EQ(mw, r.mw) << r.w << "x" << r.h;
        EXPECT_EQ(mh, r.mh) << r.w << "x" << r.h;
    }
}

TEST(TipRenderers, ScatterStrength) {
    CBrushProperty prop;
    struct Row {
        int value;
        double strength;
    };
    for (const Row r :
         {Row{1, 0.01}, Row{39, 0.39}, Row{40, 0.4}, Row{44, 1.44}, Row{70, 7.7}, Row{85, 26.85}, Row{100, 121.0}}) {
        prop.value[3] = r.value;
        EXPECT_DOUBLE_EQ(CMangaBrush::ScatterStrong(prop, 3), r.strength) << r.value;
    }
}

// Each row: the layer before, the blend the table names, what that blend
// leaves at the dab's centre (compared under `bits`).
struct BlitRow {
    const char* what;
    int depth;
    bool applyColour, eraser, protect;
    int opacity;
    uint32_t colour, tip, before, after, bits;
};

const BlitRow kBlitRows[] = {
    // what                                     depth  grey   erase  prot   op   colour       tip
    {"32 NormalDA with the colour", 32, true, false, false, 255, 0xFF204080u, 0xFF000000u, 0x0u, 0xFF204080u, ~0u},
    {"32 NormalDA at the dab's opacity", 32, true, false, false, 200, 0xFF204080u, 0xFF000000u, 0x0u, 0xC8204080u, ~0u},
    {"32 Normal keeps a transparent pixel", 32, true, false, true, 255, 0xFF204080u, 0xFF000000u, 0x0u, 0x0u,
     0xFF000000u},
    {"32 Normal over an opaque pixel", 32, true, false, true, 255, 0xFF204080u, 0xFF000000u, 0xFFFFFFFFu, 0xFF204080u,
     ~0u},
    {"32 NormalDA with the tip's colours", 32, false, false, false, 255, 0xFF204080u, 0xFF3060C0u, 0x0u, 0xFF3060C0u,
     ~0u},
    {"32 SubAlpha by the coverage", 32, true, true, false, 255, 0xFF204080u, 0xFF000000u, 0xFF112233u, 0x0u,
     0xFF000000u},
    {"32 SubAlpha by the tip's alpha", 32, false, true, false, 255, 0xFF204080u, 0xFF3060C0u, 0xFF112233u, 0x0u,
     0xFF000000u},
    // 255 - weighted grey 61 (the plain mean would give 181)
    {"8 Color with the weighted darkness", 8, true, false, false, 255, 0xFF204080u, 0xFF000000u, 0, 194, 0xFF},
    {"8 Normal with the tip's darkness", 8, false, false, false, 255, 0xFF204080u, 0xFF646464u, 0, 155, 0xFF},
    {"8 Sub", 8, true, true, false, 255, 0xFF204080u, 0xFF000000u, 200, 0, 0xFF},
    {"8 Sub of a colour tip", 8, false, true, false, 255, 0xFF204080u, 0xFF000000u, 200, 0, 0xFF},
    {"1 Or with a dark colour", 1, true, false, false, 255, 0xFF000000u, 0xFF000000u, 0, 1, 1},
    {"1 Sub with a light colour", 1, true, false, false, 255, 0xFFF0F0F0u, 0xFF000000u, 1, 0, 1},
    {"1 Normal sets a dark tip", 1, false, false, false, 255, 0xFFF0F0F0u, 0xFF000000u, 0, 1, 1},
    {"1 Sub", 1, true, true, false, 255, 0xFF000000u, 0xFF000000u, 1, 0, 1},
};

class TipBlits : public ::testing::TestWithParam<BlitRow> {};

TEST_P(TipBlits, EachDepthLaysTheTipWithItsBlend) {
    const BlitRow& r = GetParam();
    for (const TBrushType type : {BRUSH_BITMAP, BRUSH_SCATTER}) {
        SCOPED_TRACE(type);
        TipDab d(r.depth, type);
        d.holder.Set(TipImage(8, 8, r.tip), 0);
        d.brushInfo.prop.value[type == BRUSH_BITMAP ? 4 : 6] = r.applyColour;
        d.brush.SetTmpEraser(r.eraser);
        d.brush.SetProtectAlpha(r.protect);
        d.info.color = TBpp32(r.colour);
        d.param.opacity = r.opacity;
        FillRect(d.layer32, 100, 100, 100, 50, TBpp32(r.before));
        FillRect(d.layer8, 100, 100, 100, 50, TBpp8(static_cast<uint8_t>(r.before)));
        FillRect(d.layer1, 100, 100, 100, 50, TBpp1(static_cast<uint8_t>(r.before)));
        int x = 150, y = 120;
        if (type == BRUSH_SCATTER) {
            // One particle of the dab's size, somewhere within the radius,
            // without colour jitter.
            d.brushInfo.prop.value[7] = 0;
            d.brushInfo.prop.value[1] = 100;
            d.brushInfo.prop.value[2] = 0;
            d.brushInfo.scatterCarry = 1;
            d.param.distance = 0;
            ASSERT_TRUE(d.Draw());
            x = d.param.rect.x + d.param.rect.w / 2;
            y = d.param.rect.y + d.param.rect.h / 2;
        } else {
            ASSERT_TRUE(d.Draw());
        }
        uint32_t after = 0;
        if (r.depth == 32) after = PointGet(&d.layer32, x, y).value;
        if (r.depth == 8) after = PointGet(&d.layer8, x, y).value;
        if (r.depth == 1) after = PointGet(&d.layer1, x, y).value;
        EXPECT_EQ(after & r.bits, r.after & r.bits) << std::hex << after;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TipBlits, ::testing::ValuesIn(kBlitRows),
                         [](const ::testing::TestParamInfo<BlitRow>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST(TipRenderers, TheSelectionTakesCoverageAndAlphaOutOfTheTip) {
    // Canvas column 52 is selected, 150 at 105, 250 not at all (layer = canvas + 28).
    struct Row {
        int layerX;
        int alpha;
    };
    for (const bool grey : {true, false}) {
        for (const int depth : {32, 8}) {
            for (const Row r : {Row{80, 255}, Row{178, 105}, Row{278, 0}}) {
                SCOPED_TRACE(std::to_string(depth) + (grey ? " coverage " : " colour ") + std::to_string(r.layerX));
                TipDab d(depth, BRUSH_BITMAP, true);
                d.holder.Set(TipImage(8, 8, 0xFF000000u), 0);
                d.brushInfo.prop.value[4] = grey;
                d.param.x = r.layerX + 0.3;
                ASSERT_TRUE(d.Draw());
                const int got = depth == 32 ? static_cast<int>(A32(PointGet(&d.layer32, r.layerX, 120)))
                                            : PointGet(&d.layer8, r.layerX, 120).value;
                EXPECT_NEAR(got, r.alpha, 1);
            }
        }
    }
}

TEST(TipRenderers, ScatterParticlesWaitForTheCarryToPassOne) {
    // Strength 40 is 0.4 particles per diameter travelled.
    TipDab d(32, BRUSH_SCATTER);
    d.holder.Set(TipImage(8, 8, 0xFF000000u), 0);
    d.brushInfo.prop.value[0] = 40;
    d.brushInfo.scatterCarry = 0;
    d.param.radius = 10;
    d.param.distance = 20;
    for (const double carry : {0.4, 0.8}) {
        EXPECT_TRUE(d.Draw()) << "the dab takes its distance into the carry";
        EXPECT_NEAR(d.brushInfo.scatterCarry, carry, 1e-12);
        EXPECT_TRUE(d.param.rect.IsNull()) << "no particle yet";
    }
    EXPECT_TRUE(d.Draw());
    EXPECT_NEAR(d.brushInfo.scatterCarry, 0.2, 1e-12);
    EXPECT_FALSE(d.param.rect.IsNull());
}

double g_travelled = 0;

TEST(TipRenderers, ScatterDabsCountEachStretchOfTheStrokeOnce) {
    // The carry grows by the distance from the last dab: a dab that drew no
    // particle still moves the last dab, or every later dab would count the
    // same stretch again.
    BrushCanvas c;
    CStrokeMaterialMulti holder;
    holder.Set(TipImage(8, 8, 0xFF000000u), 0);
    c.brushInfo.materials = &holder;
    c.brushInfo.SetScatter();
    c.brushInfo.prop.value[0] = 20;
    c.brushInfo.pressWidth = false;
    c.brush.SetType(BRUSH_SCATTER);
    c.info.size = 20;
    c.Bind(32);
    g_travelled = 0;
    c.brush.SetRenderer(BRUSH_SCATTER, [](CMangaBrush& b, CMangaBrushParam& p, int u, double t, bool& placed) {
        g_travelled += p.distance;
        b.DrawScatter(p, u, t, placed);
    });
    std::vector<CStrokePoint> line;
    for (int i = 0; i <= 10; ++i) line.emplace_back(40 + 20 * i, 100, 1, 0, 16 * i);
    c.Feed(line);
    EXPECT_GT(g_travelled, 150);
    EXPECT_LT(g_travelled, 201);
}

// The tips of a repeatable scatter stroke: two tips, colour and hue jitter,
// random turns and particle sizes.
struct ScatterStroke : BrushCanvas {
    CStrokeMaterialMulti holder;
    explicit ScatterStroke(uint64_t (*tick)()) {
        holder.Set(TipImage(12, 6, 0xFF000000u), 0);
        holder.Set(TipImage(5, 9, 0xFF204080u), 1);
        brushInfo.materials = &holder;
        brushInfo.SetScatter();
        brushInfo.prop.value[0] = 60;
        brushInfo.prop.value[8] = 30;
        brush.SetType(BRUSH_SCATTER);
        brush.SetTickSource(tick);
        info.size = 24;
        Bind(32);
        Feed(kvtest::PressureStroke(14, 40, 60, 240, 180));
    }
};

TEST(TipRenderers, StrokesWithTheSameTickPaintTheSamePixels) {
    ScatterStroke a([] { return uint64_t{77}; });
    ScatterStroke b([] { return uint64_t{77}; });
    ScatterStroke other([] { return uint64_t{78}; });
    EXPECT_FALSE(kvtest::SamePixels(a.layer32, a.copy32)) << "the stroke drew";
    EXPECT_TRUE(kvtest::SamePixels(a.layer32, b.layer32));
    EXPECT_FALSE(kvtest::SamePixels(a.layer32, other.layer32));
}

TEST(TipRenderers, NothingOnSixtyFourBitsNorWatercolourOnOneBit) {
    struct Row {
        TBrushType type;
        int depth;
    };
    for (const Row r : {Row{BRUSH_BITMAP, 64}, Row{BRUSH_BITMAP_WC, 64}, Row{BRUSH_SCATTER, 64},
                        Row{BRUSH_SCATTER_WC, 64}, Row{BRUSH_BITMAP_WC, 1}, Row{BRUSH_SCATTER_WC, 1}}) {
        SCOPED_TRACE(std::to_string(r.type) + " at " + std::to_string(r.depth));
        TipDab d(r.depth, r.type);
        d.holder.Set(TipImage(8, 8, 0xFF000000u), 0);
        d.brushInfo.scatterCarry = 3;
        EXPECT_FALSE(d.Draw());
        EXPECT_TRUE(d.param.rect.IsNull());
    }
}

TEST(TipRenderers, ATipWithoutSizeDrawsNothingAndPlacesNoDab) {
    // The holder's slot 0 before any tip is set.
    const BrushCanvas clean;
    for (const int depth : {32, 8}) {
        for (const TBrushType type : {BRUSH_BITMAP, BRUSH_BITMAP_WC, BRUSH_SCATTER, BRUSH_SCATTER_WC, BRUSH_ROLLER}) {
            SCOPED_TRACE(std::to_string(type) + " at " + std::to_string(depth));
            TipDab d(depth, type);
            d.brushInfo.scatterCarry = 3;
            d.param.distance = 8;
            bool placed = false;
            for (int i = 0; i < 4; ++i) {
                d.param.x += 3;
                placed = d.Draw() || placed;
            }
            EXPECT_FALSE(placed);
            EXPECT_TRUE(d.param.rect.IsNull() || type == BRUSH_ROLLER);
            EXPECT_TRUE(kvtest::SamePixels(d.density.color64, clean.density.color64));
            EXPECT_TRUE(kvtest::SamePixels(d.density.color32, clean.density.color32));
            EXPECT_TRUE(kvtest::SamePixels(d.density.density8, clean.density.density8));
        }
    }
}

// The watercolour paint of a dab: the brush's paint with no pick-up and no
// refill, so that it stays as set.
struct WaterDab : TipDab {
    WaterDab(int depth, TBrushType t) : TipDab(depth, t) {
        holder.Set(TipImage(20, 20, 0xFF000000u), 0);
        const int mixSlot = t == BRUSH_BITMAP_WC ? 4 : 6;
        brushInfo.prop.value[mixSlot] = 0;
        brushInfo.prop.value[mixSlot + 1] = 0;
        brushInfo.waterColor.R = 200.7;
        brushInfo.waterColor.G = 100.2;
        brushInfo.waterColor.B = 50.9;
        param.radius = 10;
        if (t == BRUSH_SCATTER_WC) {
            brushInfo.prop.value[1] = 100;
            brushInfo.prop.value[2] = 0;
            brushInfo.scatterCarry = 1;
            param.distance = 0;
        }
    }
};

TEST(TipRenderers, WatercolourTipsLayTheirPaint) {
    for (const TBrushType type : {BRUSH_BITMAP_WC, BRUSH_SCATTER_WC}) {
        SCOPED_TRACE(type);
        // 32 bits: into color64 at the canvas position; the layer waits for
        // the write-back.
        WaterDab w(32, type);
        ASSERT_TRUE(w.Draw());
        const NRECT r = w.param.rect;
        const int cx = r.x + r.w / 2 + kOffX, cy = r.y + r.h / 2 + kOffY;
        const TBpp32 laid = Bpp32(PointGet(&w.density.color64, cx, cy));
        EXPECT_EQ(laid.value & 0x00FFFFFFu, 0x00C86432u);
        EXPECT_GE(A32(laid), 254u);
        EXPECT_TRUE(kvtest::SamePixels(w.layer32, WaterDab(32, type).layer32));

        // 8 bits: the paint's density straight into the layer.
        WaterDab e(8, type);
        ASSERT_TRUE(e.Draw());
        const NRECT q = e.param.rect;
        EXPECT_EQ(PointGet(&e.layer8, q.x + q.w / 2, q.y + q.h / 2).value, 200);
    }
}

TEST(TipRenderers, WatercolourPaintStaysInsideTheSelectionAlsoOverEmptyMaskTiles) {
    // Only mask tile (0, 0) is painted: canvas rows from 128 on lie in a tile
    // that is flat and empty, which a rectangle blit of the clamp would skip.
    for (const TBrushType type : {BRUSH_BITMAP_WC, BRUSH_SCATTER_WC}) {
        for (const int depth : {32, 8}) {
            SCOPED_TRACE(std::to_string(type) + " at " + std::to_string(depth));
            WaterDab w(depth, type);
            Tile8 mask;
            mask.Resize(kW, kH);
            FillRect(mask, 0, 0, 128, 128, TBpp8(255));
            if (depth == 32) w.brush.Set32(&w.layer32, &w.copy32, &w.density, &mask);
            if (depth == 8) w.brush.Set8(&w.layer8, &w.copy8, &w.density, &mask);
            // Canvas (60.3, 128.6): the tip spans rows 118 to 139.
            w.param.x = 60.3 - kOffX;
            w.param.y = 128.6 - kOffY;
            ASSERT_TRUE(w.Draw());
            int above = 0;
            for (int y = 100; y < 160; ++y) {
                for (int x = 30; x < 90; ++x) {
                    const int paint = depth == 32 ? A64(PointGet(&w.density.color64, x, y))
                                                  : PointGet(&w.layer8, x - kOffX, y - kOffY).value;
                    if (y >= 128) ASSERT_EQ(paint, 0) << x << "," << y;
                    above += paint != 0;
                }
            }
            if (type == BRUSH_BITMAP_WC) EXPECT_GT(above, 100);
        }
    }
}

// ---- roller -------------------------------------------------------------------

// A roller of radius 10 with tips of 20 × 20 pixels (one tip rolls per 20
// pixels of stroke) in their own colours, dabs every 20 pixels along y = 100.5.
struct Roll : TipDab {
    explicit Roll(int depth, int tips = 1, bool withMask = false) : TipDab(depth, BRUSH_ROLLER, withMask) {
        const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
        for (int i = 0; i < tips; ++i) holder.Set(TipImage(20, 20, colours[i]), i);
        brushInfo.prop.value[0] = 0;
        param.radius = 10;
        param.pressureAlpha = 255;
    }
    bool DabAt(double x) {
        param.rect.SetNull();
        param.x = x;
        param.y = 100.5;
        return Draw();
    }
    uint32_t Colour(int layerX, int layerY) const {
        return PointGet(&density.color32, layerX + kOffX, layerY + kOffY).value;
    }
};

TEST(Roller, TheThirdDabRollsTheQuadBetweenTheFirstTwoCentres) {
    Roll r(32);
    EXPECT_FALSE(r.DabAt(100.5));
    EXPECT_FALSE(r.DabAt(120.5));
    EXPECT_TRUE(r.param.rect.IsNull());
    ASSERT_TRUE(r.DabAt(140.5));
    // The quad (100.5, 90.5) … (120.5, 110.5), truncated, grown by 2.
    EXPECT_EQ(r.param.rect, NRECT(98, 88, 25, 25));
    EXPECT_DOUBLE_EQ(r.brush.rollerLength, 1.0);
    EXPECT_EQ(r.Colour(110, 100), 0xFFFF0000u);
    EXPECT_EQ(r.Colour(130, 100), 0u) << "nothing past the second centre yet";
    // The fourth centre joins the buffer without pushing the first out: the
    // same quad again, one more tip along.
    ASSERT_TRUE(r.DabAt(160.5));
    EXPECT_EQ(r.param.rect, NRECT(98, 88, 25, 25));
    EXPECT_DOUBLE_EQ(r.brush.rollerLength, 2.0);
    ASSERT_TRUE(r.DabAt(180.5));
    EXPECT_EQ(r.param.rect, NRECT(118, 88, 25, 25));
    EXPECT_EQ(r.Colour(130, 100), 0xFFFF0000u);
    EXPECT_EQ(r.brush.rollerPoints.size(), 4u);
}

TEST(Roller, OneCycleStopsAfterTheLastTip) {
    Roll r(32);
    r.brushInfo.prop.value[3] = 1;
    r.DabAt(100.5);
    r.DabAt(120.5);
    EXPECT_TRUE(r.DabAt(140.5));
    EXPECT_FALSE(r.DabAt(160.5)) << "one tip, one tip length";
    EXPECT_DOUBLE_EQ(r.brush.rollerLength, 1.0);
}

TEST(Roller, TipOrderInTurnHeldAtTheLastOrFromTheRandomTable) {
    Roll r(32, 3);
    const CBrushInfo& b = r.brushInfo;
    auto slot = [&](int j) {
        double ratio;
        const CStrokeMaterial* m = r.brush.RollerMaterial(b, j, &ratio);
        for (int i = 0; i < 3; ++i)
            if (m == r.holder.sm[i].get()) return i;
        return -1;
    };
    std::vector<int> got;
    for (int j = 0; j < 6; ++j) got.push_back(slot(j));
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    r.brushInfo.prop.value[4] = 0;  // no repeat: the last tip once the roll passes it
    got.clear();
    for (int j = 0; j < 6; ++j) got.push_back(slot(j));
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 2, 2, 2}));

    // The random table comes from the fixed tick.
    r.brush.InitRoller();
    NSrand(20240611);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(r.brush.randomTable[i], NRand());
    r.brushInfo.prop.value[5] = 1;
    for (int j = 0; j < 6; ++j) EXPECT_EQ(slot(j), r.brush.randomTable[std::min(j, 2)] % 3) << j;
    r.brushInfo.prop.value[4] = 1;
    EXPECT_EQ(slot(1030), r.brush.randomTable[6] % 3) << "the table is counted round";
}

TEST(Roller, RecolouringFollowsTheGreyAndTurnsTheHueOfColouredPixels) {
    TipDab d(32, BRUSH_ROLLER);
    d.info.color = TBpp32(0xFF000080u);
    d.info.bgColor = TBpp32(0xFFFFFF00u);
    auto tile = [] {
        CImage32 t(5, 1);
        const uint32_t px[] = {0xFF000000u, 0xFFFFFFFFu, 0x80646464u, 0xFFFF0000u, 0xFF1E3C5Au};
        for (int x = 0; x < 5; ++x) t.PixelSet(x, 0, TBpp32(px[x]));
        return t;
    };
    // The gradient: grey 0 is the foreground, 255 the background, grey 100
    // (100·bg + 155·fg) / 255 rounded down through (x + (x >> 8) + 1) >> 8.
    d.brushInfo.prop.value[0] = 1;
    CImage32 t = tile();
    d.brush.RollerApplyColor(0, &t, d.param);
    EXPECT_EQ(t.PixelGet(0, 0).value, 0xFF000080u);
    EXPECT_EQ(t.PixelGet(1, 0).value, 0xFFFFFF00u);
    EXPECT_EQ(t.PixelGet(2, 0).value, 0x8064644Du) << "alpha kept";
    EXPECT_EQ(t.PixelGet(3, 0).value, 0xFF555555u);

    // The hue slot turns coloured pixels by a quarter: red goes to 90 degrees.
    d.brushInfo.prop.value[0] = 0;
    d.brushInfo.prop.value[1] = 25;
    t.Copy(tile());
    d.brush.RollerApplyColor(0, &t, d.param);
    int h, s, v;
    ASSERT_TRUE(RGB2HSV_INT(t.PixelGet(3, 0), h, s, v));
    // Read back through 8-bit channels, the hue is good to a degree or so.
    EXPECT_NEAR(h, 900, 12);
    EXPECT_EQ(t.PixelGet(2, 0).value, 0x80646464u) << "greys keep their colour";

    // Full jitter with hue 0 turns by the table's entry mod 1800 tenths.
    d.brushInfo.prop.value[1] = 0;
    d.brushInfo.prop.value[2] = 100;
    for (const int j : {3, 4, 1027}) {
        t.Copy(tile());
        d.brush.RollerApplyColor(j, &t, d.param);
        ASSERT_TRUE(RGB2HSV_INT(t.PixelGet(3, 0), h, s, v));
        EXPECT_NEAR(h, d.brush.randomTable[j % 1024] % 1800, 12) << j;
        EXPECT_EQ(t.PixelGet(0, 0).value, 0xFF000000u);
        EXPECT_EQ(t.PixelGet(1, 0).value, 0xFFFFFFFFu);
    }
}

TEST(Roller, EightAndOneBitRollersMarkTheDensityInsideTheSelection) {
    for (const int depth : {8, 1}) {
        SCOPED_TRACE(depth);
        // Selected (canvas x < 100) and unselected (canvas x >= 200) stretches.
        for (const double x0 : {40.5, 240.5}) {
            Roll r(depth, 1, true);
            r.DabAt(x0);
            r.DabAt(x0 + 20);
            ASSERT_TRUE(r.DabAt(x0 + 40));
            const int mid = static_cast<int>(x0) + 10;
            // Red covers 255 - 76 (its weighted grey).
            EXPECT_EQ(PointGet(&r.density.density8, mid + kOffX, 100 + kOffY).value, x0 < 100 ? 179 : 0);
        }
    }
}

}  // namespace
}  // namespace neet
