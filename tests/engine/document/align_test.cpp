/*
 * Checks the snapping guide CMangaAlign and the helpers around it, each test on its own fresh
 * guide, so no state carries between them. It covers a new guide's defaults and icons, the resets
 * of its vanishing point and marks, and the curves it builds and flips. CSnapData is checked as
 * carrying one saved brush-snap kind out of one guide and into another. MangaSnap is checked as
 * rounding to a multiple of a step. MangaSnapImage is checked as choosing between the nearest
 * pixel, a ruler step and a grid step, from the guide's shape, the grid's unit and visibility, the
 * zoom and the resolution.
 */
#include "engine/document/align.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/document/grid.h"

namespace neet {
namespace {

TEST(CMangaAlign, Defaults) {
    CMangaAlign a;
    EXPECT_EQ(a.Shape(), AlignShapeOff);
    EXPECT_EQ(a.Brush(), AlignBrushOff);
    EXPECT_EQ(a.centerX, 10);
    EXPECT_EQ(a.centerY, 10);
    EXPECT_EQ(a.radius, 10);
    EXPECT_EQ(a.setCount, 0);
    // Compared exactly against π/4, because the CSnapData test below uses this default to tell
    // whether Set touched the angle.
    EXPECT_EQ(a.angle, std::numbers::pi / 4);
    EXPECT_EQ(a.vertexIndex, -1);
    EXPECT_EQ(a.lastVertex, -1);
    EXPECT_EQ(a.editorValue, 0);
    EXPECT_TRUE(a.toolBox.IsNull());
    EXPECT_TRUE(a.handleRect[2].IsNull());
    EXPECT_FALSE(a.handleDrag[2]);
    EXPECT_EQ(a.markX1, -1.0);
    EXPECT_EQ(a.markY2, -1.0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a.target3D[i], -1) << i;
    // Every icon the guide owns is checked, not only the first, at two opposite corners.
    for (const CImage32& icon : a.icon) {
        EXPECT_EQ(icon.Width(), 20);
        EXPECT_EQ(icon.Height(), 20);
        EXPECT_EQ(icon.PixelGet(0, 0).value, 0xFFFFFFFFu);
        EXPECT_EQ(icon.PixelGet(19, 19).value, 0xFFFFFFFFu);
    }
}

TEST(CMangaAlign, InitVanishAndInitMark) {
    CMangaAlign a;
    a.setCount = 4;
    a.vanishX = 5;
    a.vanishY = -7;
    a.markX1 = a.markY1 = a.markX2 = a.markY2 = 3;
    // The two resets are called together, so the test does not say which of them clears setCount.
    a.InitVanish();
    a.InitMark();
    EXPECT_EQ(a.setCount, 0);
    EXPECT_EQ(a.vanishX, 0);
    EXPECT_EQ(a.vanishY, 0);
    EXPECT_EQ(a.markX1, -1.0);
    EXPECT_EQ(a.markY1, -1.0);
    EXPECT_EQ(a.markX2, -1.0);
    EXPECT_EQ(a.markY2, -1.0);
}

TEST(CMangaAlign, SetEllipseMakesAClosedCurveOf33Points) {
    CMangaAlign a;
    // Centre (100, 50) and radius 20. With x from the sine and y from the cosine, k = 8 gives θ =
    // π/2, so x = 100 + 20 = 120 and y = 50 + 0 = 50. Point 32 repeats point 0, which is why there
    // are 33 points for a closed curve.
    a.SetEllipse(100, 50, 20);
    ASSERT_EQ(a.curve.size(), 33u);
    EXPECT_TRUE(a.closed);
    EXPECT_EQ(a.curveBackup.size(), 33u);
    // θ = 2πk/32 with x from the sine and y from the cosine.
    struct Case {
        int k;
        double x, y;
    } const cases[] = {{0, 100, 70}, {8, 120, 50}, {16, 100, 30}, {24, 80, 50}, {32, 100, 70}};
    for (const Case& c : cases) {
        EXPECT_NEAR(a.curve[c.k].x, c.x, 1e-9) << c.k;
        EXPECT_NEAR(a.curve[c.k].y, c.y, 1e-9) << c.k;
        EXPECT_EQ(a.curveBackup[c.k].x, a.curve[c.k].x);
    }
    // Point 4 is at θ = π/4, so x = 100 + 20·sin(π/4) ≈ 114.142, checked against the library sine
    // to a tighter tolerance.
    EXPECT_NEAR(a.curve[4].x, 100 + 20 * std::sin(std::numbers::pi / 4), 1e-12);
}

TEST(CMangaAlign, CurveFlipsStayWithinTheCurvesExtent) {
    CMangaAlign a;
    // The points' y values span 100 to 140, so the vertical flip maps y to 100 + 140 − y: 100
    // becomes 140, and 110 becomes 130. x is left as it is. The mirror then maps x over 10 to 30
    // in the same way, and the backup follows each flip.
    a.curve = {{10, 100}, {30, 140}, {20, 110}};
    a.CurveUpdown();
    EXPECT_EQ(a.curve[0].y, 140);
    EXPECT_EQ(a.curve[1].y, 100);
    EXPECT_EQ(a.curve[2].y, 130);
    EXPECT_EQ(a.curve[2].x, 20);
    EXPECT_EQ(a.curveBackup.size(), 3u);
    a.CurveMirror();
    EXPECT_EQ(a.curve[0].x, 30);
    EXPECT_EQ(a.curve[1].x, 10);
    EXPECT_EQ(a.curve[2].x, 20);
    EXPECT_EQ(a.curveBackup[1].x, 10);
    // One point is left alone, backup included.
    CMangaAlign one;
    // With a single point, the extent has zero size. Both flips leave the point where it is and
    // never fill the backup.
    one.curve = {{4, 5}};
    one.CurveUpdown();
    one.CurveMirror();
    EXPECT_EQ(one.curve[0].x, 4);
    EXPECT_TRUE(one.curveBackup.empty());
}

// Each saved kind goes out of one guide and back into a fresh one.
TEST(CSnapData, GetThenSetRestoresEachSavedBrushSnap) {
    struct Case {
        TMangaAlignBrush brush;
        int kind;
    } const cases[] = {
        {AlignBrushParallel, CSnapData::KindParallel}, {AlignBrushRadial, CSnapData::KindRadial},
        {AlignBrushCircle, CSnapData::KindCircle},     {AlignBrushCurve, CSnapData::KindCurve},
        {AlignBrushVanish, CSnapData::KindVanish},
    };
    for (const Case& c : cases) {
        CMangaAlign a;
        // Every kind's fields are filled on the source guide, so the checks on the fresh guide
        // show which of them Set actually carries over.
        a.SetBrush(c.brush);
        a.angle = 1.25;
        a.centerX = 33;
        a.centerY = -4;
        a.curve = {{1, 2}, {3, 4}, {5, 6}};
        a.closed = true;
        a.setPoints[3] = {7, 8};
        a.setCount = 3;
        CSnapData d;
        // A name set before Get must survive it, so Get fills only the snap fields and the kind.
        d.name = L"kept";
        d.Get(&a);
        EXPECT_EQ(d.kind, c.kind) << c.brush;
        EXPECT_EQ(d.name, L"kept");

        CMangaAlign b;
        // The flag is set first, so that Set's clearing of it can be observed.
        b.setting = true;
        d.Set(&b);
        EXPECT_FALSE(b.setting);
        EXPECT_EQ(b.Brush(), c.brush);
        switch (c.brush) {
            case AlignBrushParallel: EXPECT_EQ(b.angle, 1.25); break;
            case AlignBrushRadial:
            case AlignBrushCircle:
                EXPECT_EQ(b.centerX, 33);
                EXPECT_EQ(b.centerY, -4);
                break;
            case AlignBrushCurve:
                ASSERT_EQ(b.curve.size(), 3u);
                EXPECT_EQ(b.curve[2].y, 6);
                EXPECT_EQ(b.curveBackup.size(), 3u);
                EXPECT_TRUE(b.closed);
                break;
            default:
                EXPECT_EQ(b.setPoints[3].x, 7);
                EXPECT_EQ(b.setPoints[3].y, 8);
                EXPECT_EQ(b.setCount, 3);
                break;
        }
        // Only the saved kind's fields move.
        EXPECT_EQ(b.angle == std::numbers::pi / 4, c.brush != AlignBrushParallel) << c.brush;
        EXPECT_EQ(b.curve.empty(), c.brush != AlignBrushCurve) << c.brush;
    }
}

TEST(CSnapData, UnsavedBrushSnapsLeaveTheRecordAlone) {
    for (TMangaAlignBrush brush : {AlignBrushOff, AlignBrushCrisscross, AlignBrushPerspective}) {
        CMangaAlign a;
        a.SetBrush(brush);
        a.angle = 2;
        CSnapData d;
        // The record is prefilled with a kind and a centre. For these brushes, Get must leave both
        // as they were, and must not copy the guide's angle of 2.
        d.kind = CSnapData::KindCircle;
        d.centerX = 9;
        d.Get(&a);
        EXPECT_EQ(d.kind, CSnapData::KindCircle) << brush;
        EXPECT_EQ(d.centerX, 9) << brush;
        EXPECT_EQ(d.angle, 0) << brush;
    }
}

// A value exactly halfway between two multiples takes the smaller one, so 12.5 with step 5 gives
// 10, and −12.5 gives −15.
TEST(MangaSnap, NearestMultipleInThousandthsWithHalvesToTheSmaller) {
    struct Case {
        double v, step, want;
    } const cases[] = {
        {12.4, 5, 10},   {12.6, 5, 15},   {12.5, 5, 10},  {-12.6, 5, -15}, {-12.4, 5, -10},
        {-12.5, 5, -15},  // the smaller multiple below zero too
        {3.7, 2.5, 3},    // 2.5, then the nearest whole pixel
        {3.5, 0.0004, 4},  // a step below a thousandth: rounded
        {-3.5, -5, -3},    // a step from a damaged resolution: rounded, halves upward
        {std::nan(""), 5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MangaSnap(c.v, c.step), c.want) << c.v << " step " << c.step;
    // Coordinates from damaged files saturate instead of overflowing.
    EXPECT_TRUE(std::isfinite(MangaSnap(1e300, 5)));
    EXPECT_LT(MangaSnap(-1e300, 7), -1e9);
}

// The resolution of 254 dpi is 10 pixels per millimetre and 100 per centimetre. That is why the
// millimetre cases snap 14 and 16 to 10 and 20, and the centimetre cases snap 149 and 151 to 100
// and 200. The pixel grid of 100 in four gives a step of 25, so 37.4 goes to 25 and 38 goes to 50.
// At zoom 0.5 the cm grid drops its millimetre step.
TEST(MangaSnap, ImagePointsSnapToTheGridOrARuler) {
    struct Case {
        const char* name;
        TMangaAlignShape shape;
        TMangaGrid unit;
        bool gridShown;
        double zoom;
        double x, y, wantX, wantY;
    } const cases[] = {
        {"off: the nearest pixel", AlignShapeOff, GRID_PIXEL, true, 1, 3.5, 2.49, 4, 2},
        {"off, negative", AlignShapeOff, GRID_PIXEL, true, 1, -3.7, -3.5, -4, -3},
        {"millimetre ruler at 254 dpi", AlignShapeRulerMm, GRID_PIXEL, false, 1, 14, 16, 10, 20},
        {"centimetre ruler at 254 dpi", AlignShapeRulerCm, GRID_PIXEL, false, 1, 149, 151, 100, 200},
        {"pixel grid of 100 in four", AlignShapeGrid, GRID_PIXEL, true, 1, 37.4, 38, 25, 50},
        {"hidden grid: the nearest pixel", AlignShapeGrid, GRID_PIXEL, false, 1, 37.4, 38, 37, 38},
        {"cm grid with millimetre lines", AlignShapeGrid, GRID_CM, true, 1, 14, 16, 10, 20},
        {"cm grid without them", AlignShapeGrid, GRID_CM, true, 0.5, 149, 151, 100, 200},
        {"inch grid: the nearest pixel", AlignShapeGrid, GRID_INCH, true, 1, 149.5, 151, 150, 151},
    };
    for (const Case& c : cases) {
        CMangaAlign align;
        align.SetShape(c.shape);
        CMangaGrid grid;
        grid.SetGridPixel(100, 100);
        grid.SetSubdiv(4);
        grid.SetGridCm(1.0, 1.0);
        grid.SetUnit(c.unit);
        grid.SetEnabled(c.gridShown);
        // The −99 starting value shows whether MangaSnapImage wrote the outputs at all.
        double x = -99, y = -99;
        MangaSnapImage(&align, &grid, c.zoom, 254, c.x, c.y, &x, &y);
        EXPECT_EQ(x, c.wantX) << c.name;
        EXPECT_EQ(y, c.wantY) << c.name;
    }
    double x = -99, y = -99;
    CMangaGrid grid;
    // With no guide, the outputs must stay untouched, even though a grid is given.
    MangaSnapImage(nullptr, &grid, 1, 600, 3, 3, &x, &y);
    EXPECT_EQ(x, -99) << "nothing without a guide";
}

TEST(CMangaAlign, UpdateVanishStoresTheCrossingTruncated) {
    struct Case {
        const char* name;
        // The second line runs from (0, 7) to (7, 0). It crosses y = x at (3.5, 3.5), which is
        // truncated to 3. Its mirror image crosses at −3.5, which truncates toward zero to −3.
        // Parallel lines zero the point and setCount, and with three points the old (11, 12)
        // stays.
        CAlignPoint second[2];  // the first line runs from (0, 0) to (10, 10)
        int count;
        int wantX, wantY, wantCount;
    } const cases[] = {
        {"crossing at (3.5, 3.5)", {{0, 7}, {7, 0}}, 4, 3, 3, 4},
        {"toward zero below it", {{0, -7}, {-7, 0}}, 4, -3, -3, 4},
        {"parallel lines forget the points", {{0, 5}, {10, 15}}, 4, 0, 0, 0},
        {"three points: nothing yet", {{0, 7}, {7, 0}}, 3, 11, 12, 3},
    };
    for (const Case& c : cases) {
        CMangaAlign a;
        a.setPoints[0] = {0, 0};
        a.setPoints[1] = {10, 10};
        a.setPoints[2] = c.second[0];
        a.setPoints[3] = c.second[1];
        a.setCount = c.count;
        a.vanishX = 11;
        a.vanishY = 12;
        a.UpdateVanish();
        EXPECT_EQ(a.vanishX, c.wantX) << c.name;
        EXPECT_EQ(a.vanishY, c.wantY) << c.name;
        EXPECT_EQ(a.setCount, c.wantCount) << c.name;
    }
}

}  // namespace
}  // namespace neet
