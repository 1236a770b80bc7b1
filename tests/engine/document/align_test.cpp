#include "engine/document/align.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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
    EXPECT_NEAR(a.curve[4].x, 100 + 20 * std::sin(std::numbers::pi / 4), 1e-12);
}

TEST(CMangaAlign, CurveFlipsStayWithinTheCurvesExtent) {
    CMangaAlign a;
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
        a.SetBrush(c.brush);
        a.angle = 1.25;
        a.centerX = 33;
        a.centerY = -4;
        a.curve = {{1, 2}, {3, 4}, {5, 6}};
        a.closed = true;
        a.setPoints[3] = {7, 8};
        a.setCount = 3;
        CSnapData d;
        d.name = L"kept";
        d.Get(&a);
        EXPECT_EQ(d.kind, c.kind) << c.brush;
        EXPECT_EQ(d.name, L"kept");

        CMangaAlign b;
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
        d.kind = CSnapData::KindCircle;
        d.centerX = 9;
        d.Get(&a);
        EXPECT_EQ(d.kind, CSnapData::KindCircle) << brush;
        EXPECT_EQ(d.centerX, 9) << brush;
        EXPECT_EQ(d.angle, 0) << brush;
    }
}

}  // namespace
}  // namespace neet
