// The pen, eraser, edge and dot-line renderers: which circle each dab is
// drawn with, where, and what the work images hold afterwards.
#include <gtest/gtest.h>

#include <string>

#include "engine/brush/manga_brush.h"
#include "engine/image/draw_line.h"
#include "tests/engine/brush/brush_test_support.h"

namespace neet {
namespace {

using kvtest::BrushCanvas;
using kvtest::DabRecord;

// A canvas with its brush bound, and one dab record ready to draw.
struct Dab : BrushCanvas {
    // The dab parameters, bound to the canvas' own stroke and info; the constructor fills in the
    // fields that every renderer call below reads.
    CMangaBrushParam param;
    // Binds the canvas at the given depth, with a selection mask only when asked. The centre
    // (120.3, 90.6) has fractional parts, so any rounding of the centre shows up in both the
    // rectangle and the pixels.
    explicit Dab(int depth, bool withMask = false) : param(&stroke, &info, 10, 10) {
        Bind(depth, withMask);
        param.x = 120.3;
        param.y = 90.6;
        param.radius = 10;
        param.opacity = 200;
        param.aaRes = 25;
        param.aaStepX = 5;
    }
    // Packs the dab into the record StandardDab takes, so each expected image uses the same
    // centre, radius, opacity and anti-alias steps as the renderer. The fixed 255 and the trailing
    // 0 are the same in every test here.
    DabRecord Record() const {
        return {param.x, param.y, param.radius, param.opacity, 255, param.aaRes, param.aaStepX, param.aaStepY, 0};
    }
};

// Each row names the circle kernel the renderer should pick. FillCircleFast is chosen only for
// radius 10.5 with no AA, dither, mask or soft eraser, or on 1 bit with AA and no mask. Radius 10,
// any of those options, or a 64-bit layer falls back to FillCircle_Auto.
TEST(SolidDab, TheFastCircleServesLargeHardDabsWithoutSelection) {
    struct Row {
        const char* what;
        int depth;
        double radius;
        // fast: the expected image is drawn with FillCircleFast instead of FillCircle_Auto.
        bool aa, dither, mask, softEraser, fast;
    };
    const Row rows[] = {
        {"8 bit, radius 10", 8, 10.0, false, false, false, false, false},
        {"8 bit, radius 10.5", 8, 10.5, false, false, false, false, true},
        {"8 bit, AA", 8, 10.5, true, false, false, false, false},
        {"8 bit, dither", 8, 10.5, false, true, false, false, false},
        {"8 bit, mask", 8, 10.5, false, false, true, false, false},
        {"32 bit, radius 10.5", 32, 10.5, false, false, false, false, true},
        {"32 bit, soft eraser", 32, 10.5, false, false, false, true, false},
        {"1 bit, radius 10.5 with AA", 1, 10.5, true, false, false, false, true},
        {"1 bit, radius 10", 1, 10.0, true, false, false, false, false},
        {"1 bit, mask", 1, 10.5, true, false, true, false, false},
        {"64 bit, never", 64, 10.5, false, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Dab d(row.depth, row.mask);
        d.info.AA = row.aa;
        d.info.dither = row.dither;
        d.param.radius = row.radius;
        d.brushInfo.softEdge = row.softEraser;
        bool placed = false;
        if (row.softEraser)
            d.brush.DrawErase(d.param, placed);
        else
            d.brush.DrawPen(d.param, placed);
        EXPECT_TRUE(placed);
        // The rectangle is the dab's bounds grown by 2 on each side and truncated. For radius 10.5
        // that is (int)107.8 = 107, (int)78.1 = 78, and 25 × 25. For radius 10 it is 108, 78, 24 ×
        // 24.
        EXPECT_EQ(d.param.rect, NRECT(static_cast<int>(120.3 - row.radius - 2), static_cast<int>(90.6 - row.radius - 2),
                                      static_cast<int>(2 * row.radius + 4), static_cast<int>(2 * row.radius + 4)));

        // The same dab drawn with the kernel the row names.
        const DabRecord rec = d.Record();
        // The mask is passed only for the rows that bind one, so the expected image is clipped
        // exactly as the renderer's is.
        Tile8* mask = row.mask ? &d.mask : nullptr;
        // The density images use canvas coordinates, so the expected circle is moved by the canvas
        // offset. The 1-bit branch below draws at layer coordinates instead.
        const CCirclePos canvas{d.param.x + BrushCanvas::kOffX, d.param.y + BrushCanvas::kOffY, row.radius};
        // A 1-bit dab goes straight into the layer, so the expected image starts from copy1, the
        // layer as it was before the dab, not from an empty tile.
        if (row.depth == 1) {
            Tile1 expected;
            expected.Copy(d.copy1);
            // The 1-bit kernel runs with colour bit 1 and opacity 200, with antialias set and
            // above cleared whatever row.aa holds.
            auto c = kvtest::StandardDab<TBpp1>(rec, d.info, TBpp1(1), 200);
            c.antialias = true;
            c.above = false;
            const CCirclePos layer{d.param.x, d.param.y, row.radius};
            if (row.fast)
                FillCircleFast(&c, &expected, layer);
            else
                FillCircle_Auto(&c, &expected, layer, mask, BrushCanvas::kOffX, BrushCanvas::kOffY);
            EXPECT_TRUE(kvtest::SamePixels(d.layer1, expected));
        } else if (row.depth == 64) {
            Tile16 expected;
            expected.Resize(BrushCanvas::kW, BrushCanvas::kH);
            // On 64 bits the density is 16 bits deep and the opacity is scaled to match: 200 ×
            // 65535 / 255 = 200 × 257 = 51400.
            auto c = kvtest::StandardDab<TBpp16>(rec, d.info, TBpp16(65535), 51400);  // (int)(200 / 255.0 × 65535)
            FillCircle_Auto(&c, &expected, canvas, mask, 0, 0);
            EXPECT_TRUE(kvtest::SamePixels(d.density.density16, expected));
        } else {
            Tile8 expected;
            expected.Resize(BrushCanvas::kW, BrushCanvas::kH);
            auto c = kvtest::StandardDab<TBpp8>(rec, d.info, TBpp8(255), 200);
            // The soft eraser's expected circle fades and draws with above cleared, as the eraser
            // kernel does.
            if (row.softEraser) {
                c.fade = true;
                c.above = false;
            }
            if (row.fast)
                FillCircleFast(&c, &expected, canvas);
            else
                FillCircle_Auto(&c, &expected, canvas, mask, 0, 0);
            EXPECT_TRUE(kvtest::SamePixels(d.density.density8, expected));
        }
    }
}

// Two pen dabs of opacity 128 and radius 30, 6 pixels apart, overlap widely. The point checked
// lies inside both, and it must read 128, not a sum. The soft eraser at one spot must instead rise
// with each dab.
TEST(SolidDab, OverlappingPenDabsKeepTheMaximumAndTheSoftEraserAccumulates) {
    for (const bool aa : {true, false}) {  // the anti-aliased circle and the fast one
        Dab d(32);
        d.info.AA = aa;
        d.param.radius = 30;
        d.param.opacity = 128;
        bool placed = false;
        d.brush.DrawPen(d.param, placed);
        // The centres are now 120.3 and 126.3. Column 123 is about 3 pixels from each, well inside
        // radius 30.
        d.param.x += 6;
        d.brush.DrawPen(d.param, placed);
        EXPECT_EQ(PointGet(&d.density.density8, 120 + 3 + BrushCanvas::kOffX, 90 + BrushCanvas::kOffY).value, 128)
            << aa;
    }
    Dab e(32);
    e.brushInfo.SetEraser();
    e.brushInfo.softEdge = true;
    e.param.radius = 30;
    bool placed = false;
    e.brush.DrawErase(e.param, placed);
    const int cx = 120 + BrushCanvas::kOffX, cy = 90 + BrushCanvas::kOffY;
    // The value after one soft-eraser dab is taken at the dab's centre in canvas coordinates and
    // compared with the value after a second identical dab.
    const int once = PointGet(&e.density.density8, cx, cy).value;
    e.brush.DrawErase(e.param, placed);
    const int twice = PointGet(&e.density.density8, cx, cy).value;
    EXPECT_GT(once, 0);
    EXPECT_GT(twice, once);
}

// On a 1-bit layer, a dark pen colour sets the bit, a light one clears it, and both erasers clear
// it. The 8-bit density is never used.
TEST(SolidDab, OneBitLayersTakeTheColoursBitAndZeroToErase) {
    struct Row {
        const char* what;
        bool eraser, tmpEraser;
        uint32_t colour;
        int bit;
    };
    const Row rows[] = {
        {"dark pen", false, false, 0xFF202020u, 1},
        {"light pen", false, false, 0xFFE0E0E0u, 0},
        {"temporary eraser", false, true, 0xFF202020u, 0},
        {"eraser", true, false, 0xFF202020u, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Dab d(1);
        // The 32-bit colour decides the bit: 0xFF202020 gives 1, 0xFFE0E0E0 gives 0, unless an
        // eraser is in effect.
        d.info.color = TBpp32(row.colour);
        d.brush.SetTmpEraser(row.tmpEraser);
        d.param.radius = 20;
        bool placed = false;
        if (row.eraser)
            d.brush.DrawErase(d.param, placed);
        else
            d.brush.DrawPen(d.param, placed);
        // Into the layer itself, at layer coordinates.
        EXPECT_EQ(PointGet(&d.layer1, 120, 90).value, row.bit);
        // Nothing in the density is allocated, so the 1-bit path bypasses it entirely.
        EXPECT_EQ(d.density.density8.AllocatedTileCount(), 0);
    }
}

// Edge pens draw an outer circle into edgeA and an inner one into edgeB. With BRUSH_EDGE the width
// is a percentage: 20 × (1 − 0.25) = 15. With BRUSH_EDGE2 it is in pixels: 20 − 4 = 16. A width at
// or above the radius leaves no inner circle.
TEST(EdgeDab, OuterAndInnerCirclesByWidth) {
    struct Row {
        const char* what;
        int type;
        int width;
        double radius;
        double inner;  // 0: no inner circle
    };
    const Row rows[] = {
        {"percent", BRUSH_EDGE, 25, 20, 15},
        {"pixels", BRUSH_EDGE2, 4, 20, 16},
        {"pixels, radius at the width", BRUSH_EDGE2, 20, 20, 0},
        {"pixels, radius below the width", BRUSH_EDGE2, 30, 20, 0},
    };
    // The same 8-bit edge images are expected at all three depths, so the edge work images do not
    // depend on the layer's depth.
    for (const int depth : {32, 8, 1}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + " depth " + std::to_string(depth));
            Dab d(depth);
            d.brush.SetType(static_cast<TBrushType>(row.type));
            // prop.value[0] carries the edge width into the edge renderers.
            d.brushInfo.prop.value[0] = row.width;
            d.param.radius = row.radius;
            bool placed = false;
            if (row.type == BRUSH_EDGE)
                d.brush.DrawEdge(d.param, placed);
            else
                d.brush.DrawEdge2(d.param, placed);
            EXPECT_TRUE(placed);
            const DabRecord rec = d.Record();
            auto c = kvtest::StandardDab<TBpp8>(rec, d.info, TBpp8(255), 200);
            const double cx = d.param.x + BrushCanvas::kOffX, cy = d.param.y + BrushCanvas::kOffY;
            Tile8 outer, inner;
            outer.Resize(BrushCanvas::kW, BrushCanvas::kH);
            inner.Resize(BrushCanvas::kW, BrushCanvas::kH);
            FillCircle_Auto(&c, &outer, CCirclePos{cx, cy, row.radius}, nullptr, 0, 0);
            // The inner image stays empty when the row expects no inner circle, so edgeB must then
            // be empty as well.
            if (row.inner > 0) FillCircle_Auto(&c, &inner, CCirclePos{cx, cy, row.inner}, nullptr, 0, 0);
            EXPECT_TRUE(kvtest::SamePixels(d.density.edgeA, outer));
            EXPECT_TRUE(kvtest::SamePixels(d.density.edgeB, inner));
            // This guards the table: inner has tiles exactly when the row gives an inner radius.
            EXPECT_EQ(inner.AllocatedTileCount() == 0, row.inner == 0);
        }
    }
    // On a 64-bit layer the edge pens place nothing.
    Dab d(64);
    bool placed = false;
    d.brush.DrawEdge(d.param, placed);
    EXPECT_FALSE(placed);
    EXPECT_EQ(d.density.edgeA.AllocatedTileCount(), 0);
}

// A dot line joins consecutive stroke points. On density layers it writes dotValue, not the dab
// opacity; on 1-bit layers it writes a bit. The rectangle is set even when nothing is drawn.
TEST(DotLine, DrawsEachSegmentBetweenItsPoints) {
    struct Row {
        const char* what;
        int depth, type;
        bool tmpEraser;
        uint32_t colour;
        int expect;  // the value at a point of the line; -1 nothing drawn
    };
    const Row rows[] = {
        {"8 bit density", 8, BRUSH_DOT_LINE, false, 0xFF000000u, 180},
        {"32 bit density", 32, BRUSH_DOT_LINE, false, 0xFF000000u, 180},
        {"1 bit, dark colour", 1, BRUSH_DOT_LINE, false, 0xFF000000u, 1},
        {"1 bit, dot-line eraser whatever the colour", 1, BRUSH_DOT_ERASER, false, 0xFF000000u, 0},
        {"1 bit, temporary eraser", 1, BRUSH_DOT_LINE, true, 0xFF000000u, 0},
        {"64 bit", 64, BRUSH_DOT_LINE, false, 0xFF000000u, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Dab d(row.depth);
        d.brush.SetType(static_cast<TBrushType>(row.type));
        d.brush.SetTmpEraser(row.tmpEraser);
        d.info.color = TBpp32(row.colour);
        // dotValue 180 is the value the density rows expect. The dab's opacity of 200 plays no
        // part in the result.
        d.brushInfo.dotSize = 2;
        d.brushInfo.dotValue = 180;
        d.stroke.useBezier = true;  // the dot line ignores it
        // The two points are (60, 40) and (100, 60). Their midpoint (80, 50) is the point checked
        // below.
        for (const auto& p : {CStrokePoint(60, 40, 1, 0, 0), CStrokePoint(100, 60, 1, 0, 0)}) {
            CStrokePoint q = p;
            d.stroke.Add(q);
        }
        // A dark 1-bit layer shows the eraser's zeros.
        if (row.depth == 1) kvtest::FillRect(d.layer1, 0, 0, BrushCanvas::kW, BrushCanvas::kH, TBpp1(1));
        bool placed = false;
        d.brush.DrawDotLine(d.param, 0, placed);
        EXPECT_EQ(placed, row.expect >= 0);
        // This is the two ends' bounds grown by 3 on each side: x 60 − 3 = 57, y 40 − 3 = 37,
        // width 40 + 3 + 3 + 1 = 47, height 20 + 7 = 27.
        EXPECT_EQ(d.param.rect, NRECT(57, 37, 47, 27));
        if (row.expect < 0) {
            EXPECT_EQ(d.density.density8.AllocatedTileCount(), 0);
            continue;
        }
        if (row.depth == 1)
            EXPECT_EQ(PointGet(&d.layer1, 80, 50).value, row.expect);
        else
            EXPECT_EQ(PointGet(&d.density.density8, 80 + BrushCanvas::kOffX, 50 + BrushCanvas::kOffY).value,
                      row.expect);
    }
}

// With dotSize 9, each square reaches well past a 3-pixel margin. The pixels actually painted are
// checked against the dab rectangle.
TEST(DotLine, TheRectangleCoversDotsLargerThanItsMargin) {
    // Squares reach dotSize pixels right of and below each end; a rectangle
    // of 3 pixels around the ends would leave part of them unwritten.
    Dab d(32);
    d.brush.SetType(BRUSH_DOT_LINE);
    d.brushInfo.dotSize = 9;
    for (const auto& p : {CStrokePoint(60, 40, 1, 0, 0), CStrokePoint(100, 60, 1, 0, 0)}) {
        CStrokePoint q = p;
        d.stroke.Add(q);
    }
    bool placed = false;
    d.brush.DrawDotLine(d.param, 0, placed);
    // AllocatedRectDetail bounds what was painted in canvas coordinates. The move by minus the
    // offset puts it in the layer coordinates that param.rect uses.
    const NRECT painted = d.density.density8.AllocatedRectDetail();
    NRECT inLayer = painted;
    inLayer.Move(-BrushCanvas::kOffX, -BrushCanvas::kOffY);
    EXPECT_TRUE(d.param.rect.Inside(&inLayer)) << inLayer.x << "," << inLayer.y << " " << inLayer.w << "x" << inLayer.h;
}

}  // namespace
}  // namespace neet
