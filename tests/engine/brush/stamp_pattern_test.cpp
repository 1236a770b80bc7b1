// The clone stamp and the pattern brush: the stamp's circle (accumulating,
// softened by its soft edge) and its copy of the layer onto itself on 8- and
// 1-bit layers, the pattern's circle (keeping the maximum), and the pattern
// painted from the brush's first tip while the brush pen draws.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/tool_state.h"
#include "engine/brush/manga_brush.h"
#include "engine/brush/stroke_material.h"
#include "tests/engine/brush/brush_test_support.h"

namespace neet {
namespace {

using kvtest::BrushCanvas;
using kvtest::FillRect;
using kvtest::TipImage;
constexpr int kW = BrushCanvas::kW, kH = BrushCanvas::kH;
constexpr int kOffX = BrushCanvas::kOffX, kOffY = BrushCanvas::kOffY;

struct Dab : BrushCanvas {
    CMangaBrushParam param;
    Dab(int depth, TBrushType type) : param(&stroke, &info, 10, 10) {
        brushInfo.SetType(type);
        brush.SetType(type);
        Bind(depth);
        // Each test changes the fields it needs before calling Stamp or Pattern. The dab is
        // centred at (130.5, 100.5), so the circle of radius 10 spans layer columns 120 to 140 and
        // rows 90 to 110.
        param.x = 130.5;
        param.y = 100.5;
        param.radius = 10;
        param.opacity = 255;
        param.aaRes = 5;
    }
    // The flag starts false, so a call that draws nothing reports false. The brush itself sets the
    // flag when it places a dab.
    bool Stamp() {
        bool placed = false;
        brush.DrawStamp(param, placed);
        return placed;
    }
    bool Pattern() {
        bool placed = false;
        brush.DrawPattern(param, placed);
        return placed;
    }
    // The layer position is truncated and moved by the canvas offset, because density8 has its own
    // origin. For example, layer (132, 100) reads density8 at (132 + kOffX, 100 + kOffY).
    int Density(double layerX, double layerY) const {
        return PointGet(&density.density8, static_cast<int>(layerX) + kOffX, static_cast<int>(layerY) + kOffY).value;
    }
};

// On a 64-bit layer neither brush places a dab. The dab rectangle stays null and the layer keeps
// every pixel of its copy.
TEST(StampAndPattern, NothingOnSixtyFourBits) {
    for (const TBrushType type : {BRUSH_STAMP, BRUSH_PATTERN}) {
        Dab d(64, type);
        EXPECT_FALSE(type == BRUSH_STAMP ? d.Stamp() : d.Pattern());
        EXPECT_TRUE(d.param.rect.IsNull());
        EXPECT_TRUE(kvtest::SamePixels(d.layer64, d.copy64));
    }
}

// Two dabs at half opacity are placed 4 pixels apart on the same row. Each dab's square is 24 wide
// (118 to 142 for the first), and the second square is shifted 4 to the right. Their union is
// therefore 28 × 24.
TEST(StampAndPattern, TheStampAccumulatesItsDabsThePatternKeepsTheMaximum) {
    for (const TBrushType type : {BRUSH_STAMP, BRUSH_PATTERN}) {
        SCOPED_TRACE(type);
        Dab d(32, type);
        d.param.opacity = 128;
        for (const double x : {130.5, 134.5}) {
            d.param.x = x;
            ASSERT_TRUE(type == BRUSH_STAMP ? d.Stamp() : d.Pattern());
        }
        // Column 132 lies inside both circles. The stamp adds its two 128 dabs to well above 180,
        // while the pattern keeps the larger of the two, which is still 128.
        const int overlap = d.Density(132, 100);
        if (type == BRUSH_STAMP)
            EXPECT_GT(overlap, 180);
        else
            EXPECT_EQ(overlap, 128);
        EXPECT_EQ(d.param.rect, NRECT(118, 88, 28, 24)) << "the two dab squares";
    }
}

TEST(StampAndPattern, ASoftEdgeFadesTheCircle) {
    for (const TBrushType type : {BRUSH_STAMP, BRUSH_PATTERN}) {
        SCOPED_TRACE(type);
        int edge[2];
        // The same dab is drawn once with a hard edge and once with a soft edge. The centre comes
        // out full either way.
        for (const bool soft : {false, true}) {
            Dab d(32, type);
            d.brushInfo.softEdge = soft;
            ASSERT_TRUE(type == BRUSH_STAMP ? d.Stamp() : d.Pattern());
            EXPECT_EQ(d.Density(130, 100), 255) << "the centre";
            // The bool indexes the array: 0 holds the hard edge and 1 the soft. Column 137 is 6.5
            // pixels from the centre, inside radius 10, so only the soft edge fades it.
            edge[soft] = d.Density(137, 100);
        }
        EXPECT_EQ(edge[0], 255);
        EXPECT_LT(edge[1], 200);
    }
}

TEST(Stamp, EightAndOneBitLayersTakeTheirOwnPixelsFromTheOffset) {
    // The source lies outside the circle, so every pixel read is as it was.
    for (const int depth : {8, 1}) {
        SCOPED_TRACE(depth);
        Dab d(depth, BRUSH_STAMP);
        // With offset (56, -3), pixel (x, y) in the circle takes the copy's pixel (x + 56, y - 3).
        d.brushInfo.stampOffsetX = 56;
        d.brushInfo.stampOffsetY = -3;
        ASSERT_TRUE(d.Stamp());
        // The checked 9 × 9 block lies at most about 6.4 pixels from the centre, well inside
        // radius 10, so every pixel checked is one the stamp wrote.
        for (int y = 96; y < 105; ++y) {
            for (int x = 126; x < 135; ++x) {
                if (depth == 8)
                    ASSERT_EQ(PointGet(&d.layer8, x, y).value, PointGet(&d.copy8, x + 56, y - 3).value);
                else
                    ASSERT_EQ(PointGet(&d.layer1, x, y).value, PointGet(&d.copy1, x + 56, y - 3).value);
            }
        }
        // The layer differs from its copy, which shows the stamp moved pixels rather than drawing
        // nothing.
        EXPECT_FALSE(depth == 8 ? kvtest::SamePixels(d.layer8, d.copy8) : kvtest::SamePixels(d.layer1, d.copy1));
    }
}

TEST(Stamp, AZeroOffsetCopiesThePixelsOntoThemselves) {
    // A stroke over the opaque, the transparent and the grey parts (the
    // 32-bit layer's half-transparent block lies below it).
    for (const int depth : {32, 8, 1}) {
        SCOPED_TRACE(depth);
        BrushCanvas c;
        c.brushInfo.SetType(BRUSH_STAMP);
        c.brush.SetType(BRUSH_STAMP);
        c.info.size = 30;
        c.Bind(depth);
        c.Feed(kvtest::PressureStroke(12, 30, 40, 270, 110));
        if (depth == 32) EXPECT_TRUE(kvtest::SamePixels(c.layer32, c.copy32));
        if (depth == 8) EXPECT_TRUE(kvtest::SamePixels(c.layer8, c.copy8));
        if (depth == 1) EXPECT_TRUE(kvtest::SamePixels(c.layer1, c.copy1));
    }
}

// The pattern painted from the brush's first tip (the brush pen draws) over
// full density on a clean layer, its pixels read from tip column x mod 2.
struct TipPattern : BrushCanvas {
    // The tool state is copied before the brush pen is switched on. The destructor copies it back,
    // so later tests see the tool as it was.
    CMangaTool saved;
    CStrokeMaterialMulti holder;
    // The rectangle covers columns 100 to 139 and rows 80 to 109. At reads row 90, so columns 110
    // and 111 fall inside it and column 150 falls outside.
    const NRECT rect{100, 80, 40, 30};
    TipPattern(int depth, uint32_t even, uint32_t odd, int before) {
        saved.Copy(MangaTool());
        MangaTool()->SetBrushPen();
        // The 2-pixel tip puts the even colour at column 0 and the odd colour at column 1. Layer
        // column 110 therefore reads the even colour and column 111 the odd.
        CImage32 tip(2, 1);
        tip.PixelSet(0, 0, TBpp32(even));
        tip.PixelSet(1, 0, TBpp32(odd));
        holder.Set(tip, 0);
        brushInfo.materials = &holder;
        brushInfo.SetPattern();
        brush.SetType(BRUSH_PATTERN);
        Bind(depth);
        // Full density leaves the coverage to the tip alone. Every depth's layer starts at the
        // row's before value, so whichever depth is painted begins from it.
        FillRect(density.density8, 0, 0, kW, kH, TBpp8(255));
        FillRect(layer32, 0, 0, kW, kH, TBpp32(static_cast<uint32_t>(before)));
        FillRect(layer8, 0, 0, kW, kH, TBpp8(static_cast<uint8_t>(before)));
        FillRect(layer1, 0, 0, kW, kH, TBpp1(static_cast<uint8_t>(before)));
        info.color = TBpp32(0xFF204080u);
    }
    ~TipPattern() { MangaTool()->Copy(&saved); }
    void Paint(int depth) {
        // Only the 32-bit blit takes info, which carries the colour used in colour mode.
        if (depth == 32) brush.PatternBlt32(&brushInfo, &info, &rect);
        if (depth == 8) brush.PatternBlt8(&brushInfo, &rect);
        if (depth == 1) brush.PatternBlt1(&brushInfo, &rect);
    }
    uint32_t At(int depth, int x) const {
        return depth == 32  ? PointGet(&layer32, x, 90).value
               : depth == 8 ? PointGet(&layer8, x, 90).value
                            : PointGet(&layer1, x, 90).value;
    }
};

TEST(Pattern, TheBrushPenPaintsTheFirstTip) {
    struct Row {
        const char* what;
        int depth;
        bool colourMode;
        uint32_t even, odd;
        int before;
        uint32_t atEven, atOdd;
    };
    const Row rows[] = {
        {"32: the tip's colours", 32, false, 0xFF000000u, 0xFF808080u, 0, 0xFF000000u, 0xFF808080u},
        {"32: the colour at the tip's coverage", 32, true, 0xFF000000u, 0xFF808080u, 0, 0xFF204080u, 0x7F204080u},
        {"8: the coverage of an opaque tip", 8, false, 0xFF000000u, 0xFF808080u, 0, 255, 127},
        // A translucent tip: darkness 255 at half density over 60, white
        // at full density.
        {"8: a translucent tip", 8, false, 0x80000000u, 0xFFFFFFFFu, 60, 157, 0},
        {"1: coverage of 128 or more", 1, false, 0xFF000000u, 0xFF808080u, 0, 1, 0},
        {"1: mostly transparent pixels are holes", 1, false, 0x7FFFFFFFu, 0x80FFFFFFu, 1, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TipPattern p(r.depth, r.even, r.odd, r.before);
        // Property slot 0 carries the row's colour mode.
        p.brushInfo.prop.value[0] = r.colourMode;
        p.Paint(r.depth);
        EXPECT_EQ(p.At(r.depth, 110), r.atEven);
        EXPECT_EQ(p.At(r.depth, 111), r.atOdd);
        // Column 150 lies past the rectangle's right edge at 139, so it keeps the before value.
        // The cast makes both sides unsigned for the 32-bit rows.
        EXPECT_EQ(p.At(r.depth, 150), r.depth == 32 ? static_cast<uint32_t>(r.before) : r.before)
            << "outside the rectangle";
    }
}

// Both a holder whose only tip is empty and no holder at all leave the layer at its starting 0.
TEST(Pattern, NoTipSetPaintsNothing) {
    for (const int depth : {32, 8, 1}) {
        SCOPED_TRACE(depth);
        TipPattern p(depth, 0xFF000000u, 0xFF000000u, 0);
        CStrokeMaterialMulti fresh;  // only the empty slot 0
        p.brushInfo.materials = &fresh;
        p.Paint(depth);
        EXPECT_EQ(p.At(depth, 110), 0u);
        // With no holder the blits have no tip to read.
        p.brushInfo.materials = nullptr;
        p.Paint(depth);
        EXPECT_EQ(p.At(depth, 110), 0u);
    }
}

}  // namespace
}  // namespace neet
