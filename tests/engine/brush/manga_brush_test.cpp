// The brush object: its records, binding, canvas averages, type tables and
// random seam.
#include "engine/brush/manga_brush.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/numeric.h"
#include "tests/engine/brush/brush_test_support.h"

namespace neet {
namespace {

using kvtest::BrushCanvas;

TEST(CMangaBrushParam, RectanglesTruncateEachConversion) {
    CMangaBrushParam p;
    // Left and top come to 10.7 − 4.5 = 6.2 and −3.2 − 4.5 = −7.7, and they truncate toward zero,
    // so −7.7 gives −7, not −8.
    p.Update(10.7, -3.2, 2.5);  // (trunc 6.2, trunc -7.7, trunc 9)
    EXPECT_EQ(p.rect, NRECT(6, -7, 9, 9));
    // Nulling the rectangle makes the next update start a new box instead of growing the old one.
    p.rect.SetNull();
    p.x = 0.9, p.y = 0.9, p.radius = 0.4;
    p.UpdateNormal();  // side trunc(4.8) = 4
    EXPECT_EQ(p.rect, NRECT(-1, -1, 4, 4));
    p.Update(20, 30, 5, 5);
    // Because the rectangle was not nulled, the result spans both the old box (−1, −1, 4, 4) and
    // the new area ending at x 25 and y 35, so the width is 26 and the height is 36.
    EXPECT_EQ(p.rect, NRECT(-1, -1, 26, 36));
    p.rect.SetNull();
    // Points truncated, moved, boxed and grown by 2.
    p.UpdatePoints({{1.9, 5.2}, {-3.7, 8.9}}, 10, -2);
    // Truncation gives (1, 5) and (−3, 8), the offset gives (11, 3) and (7, 6), and the margin of
    // 2 gives x 5…13 and y 1…8, an inclusive width of 9 and height of 8.
    EXPECT_EQ(p.rect, NRECT(5, 1, 9, 8));
    p.Extend(1, 2);
    // Extend(1, 2) moves each edge out by 1 horizontally and 2 vertically, so x drops by 1, the
    // width grows by 2, y drops by 2 and the height grows by 4.
    EXPECT_EQ(p.rect, NRECT(4, -1, 11, 12));
    NRECT out;
    p.GetUpdate(&out);
    EXPECT_EQ(out, p.rect);
    p.opacity = 128;
    EXPECT_EQ(p.Trans16(), 32896);  // (int)(128 / 255.0 * 65535.0)
}

TEST(CMangaBrush, ConstructionAndBinding) {
    CMangaDensity density;
    Tile32 layer, copy;
    Tile8 mask;
    CMangaBrush b;
    // A fresh brush has no type, no bound depth and a 1024-entry random table.
    EXPECT_EQ(b.Type(), CMangaBrush::kNoType);
    EXPECT_EQ(b.depth, 0);
    EXPECT_TRUE(b.firstPut);
    EXPECT_EQ(b.extendScale, 1.4);
    EXPECT_EQ(b.randomTable.size(), 1024u);
    EXPECT_EQ(b.program.canvasDpi, 600);
    EXPECT_EQ(b.program.baseX, -1);

    // Set32 points the brush at the caller's tiles and at the density object's own members, so the
    // brush does not own any of them.
    b.Set32(&layer, &copy, &density, &mask);
    EXPECT_EQ(b.depth, 32);
    EXPECT_EQ(b.buffer32.layer, &layer);
    EXPECT_EQ(b.buffer32.copy, &copy);
    EXPECT_EQ(b.buffer32.mask, &mask);
    EXPECT_EQ(b.buffer32.density8, &density.density8);
    EXPECT_EQ(b.buffer32.density16, &density.density16);
    EXPECT_EQ(b.buffer32.color32, &density.color32);
    EXPECT_EQ(b.buffer32.color64, &density.color64);
    EXPECT_EQ(b.buffer32.edgeA, &density.edgeA);
    EXPECT_EQ(b.buffer32.edgeB, &density.edgeB);
    EXPECT_EQ(b.buffer32.gauss32, &density.gauss32);

    // Binding another depth empties every other set.
    Tile8 layer8, copy8;
    b.Set8(&layer8, &copy8, &density, nullptr);
    EXPECT_EQ(b.depth, 8);
    EXPECT_EQ(b.buffer32.layer, nullptr);
    EXPECT_EQ(b.buffer8.gauss8, &density.gauss8);
    // A null mask is stored as it is, so the brush then draws unmasked.
    EXPECT_EQ(b.buffer8.mask, nullptr);
    Tile64 layer64, copy64;
    b.Set64(&layer64, &copy64, &density, &mask);
    EXPECT_EQ(b.buffer8.layer, nullptr);
    EXPECT_EQ(b.buffer64.density16, &density.density16);
    EXPECT_EQ(b.buffer64.color64, &density.color64);
    Tile1 layer1, copy1;
    b.Set1(&layer1, &copy1, &density, nullptr);
    EXPECT_EQ(b.buffer64.layer, nullptr);
    EXPECT_EQ(b.buffer1.edgeB, &density.edgeB);
    // ClearSet(0) drops every binding and resets the depth to 0.
    b.ClearSet(0);
    EXPECT_EQ(b.depth, 0);
    EXPECT_EQ(b.buffer1.layer, nullptr);
}

TEST(CMangaBrush, DrawableByTypeAndDepth) {
    // Only pen, airbrush and eraser write back onto 64-bit layers; the
    // watercolour, blur, finger and mix types need colour layers.
    for (int t = 0; t < CMangaBrush::kTypeCount; ++t) {
        const auto type = static_cast<TBrushType>(t);
        // The test lists types by index, so reordering TBrushType changes which rows count as
        // mixing.
        const bool mixing = t == 2 || t == 6 || t == 7 || t == 8 || t == 11 || t == 13;
        EXPECT_EQ(CMangaBrush::Drawable(type, 1), !mixing) << t;
        EXPECT_TRUE(CMangaBrush::Drawable(type, 8)) << t;
        EXPECT_TRUE(CMangaBrush::Drawable(type, 32)) << t;
        EXPECT_EQ(CMangaBrush::Drawable(type, 64), t == 0 || t == 1 || t == 3) << t;
    }
}

TEST(CMangaBrush, SpacingThresholdByType) {
    CBrushInfo info;
    CMangaBrush b;
    // The expected steps are indexed by the TBrushType value.
    const double expected[CMangaBrush::kTypeCount] = {0.1, 0.15, 0.15, 0.1,  0.1,  0.1,  0.2,  0.05, 0.1, 0.01,
                                                      0.7, 0.7,  0.02, 0.02, 0.15, 0.15, 0.15, 0.1,  0.1};
    info.prop.value[0] = 35;  // the bitmap tips' interval in percent
    for (int t = 0; t < CMangaBrush::kTypeCount; ++t) {
        b.SetType(static_cast<TBrushType>(t));
        EXPECT_DOUBLE_EQ(b.GetUpdateStep(&info), expected[t]) << t;
    }
    b.SetType(BRUSH_ERASER);
    info.softEdge = true;
    // With softEdge set, the eraser's step is 0.15.
    EXPECT_EQ(b.GetUpdateStep(&info), 0.15);
}

TEST(CMangaBrush, PixelGetAverageWeighsColoursByAlpha) {
    Tile32 img;
    img.Resize(300, 140);
    PointSet(&img, 10, 10, TBpp32(0xFFFF0000u));
    PointSet(&img, 11, 10, TBpp32(0x550000FFu));
    img.SetTileColor(2, 0, TBpp32(0x80008000u));  // flat tile, x 256 … 299
    const std::vector<CVector2<double>> pts = {{10.9, 10.2}, {11.5, 10.7}, {-0.5, 3}, {270.3, 5}, {301, 5}};
    // Alphas 255, 85, 0 (x -0.5 truncates to 0, transparent), 128, 0
    // (outside): S = 468, alpha S / 5; colours sum(channel × alpha) / S.
    const TBpp32 avg = CMangaBrush::PixelGetAverage(&img, pts);
    // The alpha sum is divided by all five points, misses included, so 468 / 5 gives 93.
    EXPECT_EQ(avg.a, 468 / 5);
    EXPECT_EQ(avg.r, 255 * 255 / 468);
    EXPECT_EQ(avg.g, 128 * 128 / 468);
    EXPECT_EQ(avg.b, 255 * 85 / 468);
    // When no point hits an opaque pixel, the sum S is 0 and the result is 0, with no division by
    // zero.
    EXPECT_EQ(CMangaBrush::PixelGetAverage(&img, {{-5, -5}}).value, 0u);
    EXPECT_EQ(CMangaBrush::PixelGetAverage(&img, {}).value, 0u);

    Tile8 grey;
    grey.Resize(200, 20);
    PointSet(&grey, 3, 3, TBpp8(200));
    grey.SetTileColor(1, 0, TBpp8(90));
    // (3.9, 3.9) truncates onto the pixel at (3, 3) and (150, 2) lands in the flat tile. The two
    // misses add nothing but still count, so 290 / 4 gives 72.
    EXPECT_EQ(CMangaBrush::PixelGetAverage(&grey, {{3.9, 3.9}, {150, 2}, {-1, 0}, {500, 0}}).value, (200 + 90) / 4);
    EXPECT_EQ(CMangaBrush::PixelGetAverage(&grey, {}).value, 0);
}

TEST(CMangaBrush, SetAveragePosAppendsTheSeventeenSquareGrid) {
    std::vector<CVector2<double>> pts = {{1, 1}};
    // The grid is appended after the points already present, in steps of 32 / 16 = 2 from centre −
    // 16 to centre + 16, with x changing fastest.
    CMangaBrush::SetAveragePos(pts, 100, 50, 32);
    ASSERT_EQ(pts.size(), 1u + 17 * 17);
    EXPECT_EQ(pts[1], CVector2<double>(84, 34));
    EXPECT_EQ(pts[2], CVector2<double>(86, 34));
    // Index 17 is the last point of the first row, 100 + 16 = 116, and index 18 starts the next
    // row at y 36.
    EXPECT_EQ(pts[17], CVector2<double>(116, 34));
    EXPECT_EQ(pts[18], CVector2<double>(84, 36));
    EXPECT_EQ(pts.back(), CVector2<double>(116, 66));
}

TEST(CMangaBrush, TheWatercolourStartsFromTheCanvasUnderTheFirstPoint) {
    struct Row {
        int type, refillSlot, depth;
    };
    for (const Row row : {Row{BRUSH_WC, 1, 32}, Row{BRUSH_BITMAP_WC, 5, 32}, Row{BRUSH_SCATTER_WC, 7, 8}}) {
        BrushCanvas c;
        c.Bind(row.depth);
        c.brush.SetType(static_cast<TBrushType>(row.type));
        c.brushInfo.prop.value[row.refillSlot] = 30;
        c.info.size = 40;
        c.info.color = TBpp32(0xFF10E040u);
        CStrokePoint p(150, 80, 1, 0, 0);
        c.stroke.Add(p);
        // UpdateInit seeds the watercolour state from the canvas average under the first point,
        // before any dab is drawn.
        c.brush.UpdateInit(&c.stroke, &c.info);

        std::vector<CVector2<double>> grid;
        CMangaBrush::SetAveragePos(grid, 150, 80, 20);
        CWaterColor expected;
        if (row.depth == 32)
            expected.Initialize32(CMangaBrush::PixelGetAverage(&c.layer32, grid), c.info.color, 0.7);
        else
            expected.Initialize8(TBpp32(uint32_t{CMangaBrush::PixelGetAverage(&c.layer8, grid).value} << 16),
                                 c.info.color, 0.7);
        EXPECT_EQ(c.brushInfo.waterColor.R, expected.R) << row.type;
        EXPECT_EQ(c.brushInfo.waterColor.G, expected.G);
        EXPECT_EQ(c.brushInfo.waterColor.B, expected.B);
        EXPECT_EQ(c.brushInfo.waterColor.paint, expected.paint);
        // The first point also becomes the last drawn position.
        EXPECT_EQ(c.brush.lastX, 150);
        EXPECT_EQ(c.brush.lastY, 80);
    }
}

// The tests set g_tick before each seeding, so seeds and tables can be predicted.
uint64_t g_tick = 0;
uint64_t TestTick() { return g_tick; }

TEST(CMangaBrush, TheTickSourceSeedsTheStrokeAndTheRandomTable) {
    CMangaBrush a, b;
    a.SetTickSource(TestTick);
    b.SetTickSource(TestTick);
    g_tick = 777;
    a.UpdateSeed();
    EXPECT_EQ(a.seed, 777u);
    a.InitRandomTable();
    b.InitRandomTable();
    // The same tick gives the same seed, so both tables are equal.
    EXPECT_EQ(a.randomTable, b.randomTable);
    // The thread's generator continues from the same seed.
    NSrand(777);
    std::vector<int32_t> expected(1024);
    for (int32_t& v : expected) v = NRand();
    EXPECT_EQ(a.randomTable, expected);
    g_tick = 778;
    b.InitRandomTable();
    EXPECT_NE(a.randomTable, b.randomTable);
    // A restart reseeds.
    BrushCanvas c;
    c.Bind(32);
    c.brush.SetTickSource(TestTick);
    c.brush.SetType(BRUSH_PEN);
    c.info.size = 8;
    // The tick is still 778, so restarting the stroke rebuilds the table that b built at 778.
    c.Feed(kvtest::PressureStroke(5, 30, 30, 60, 40));
    EXPECT_EQ(c.brush.randomTable, b.randomTable);
    c.brush.SetTickSource(nullptr);  // back to the millisecond clock
    c.brush.UpdateSeed();
    // The clock seed only has to be nonzero here; its exact value varies from run to run.
    EXPECT_NE(c.brush.seed, 0u);
}

TEST(CMangaBrush, FreeLuaFreesTheScratchImages) {
    CMangaBrush b;
    b.program.scratch32 = std::make_unique<Tile32>();
    b.program.scratch8 = std::make_unique<Tile8>();
    b.program.scratch1 = std::make_unique<Tile1>();
    // FreeLua resets all three scratch images that program holds.
    b.FreeLua();
    EXPECT_EQ(b.program.scratch32, nullptr);
    EXPECT_EQ(b.program.scratch8, nullptr);
    EXPECT_EQ(b.program.scratch1, nullptr);
}

}  // namespace
}  // namespace neet
