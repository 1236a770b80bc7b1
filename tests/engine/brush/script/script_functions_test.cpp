// The bs_ functions as a script sees them, and the drawing primitives they
// end in, per layer depth and drawing mode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/bezier.h"
#include "engine/document/density.h"
#include "engine/image/fill.h"
#include "engine/image/point_access.h"
#include "tests/engine/brush/script/script_test_support.h"

using namespace neet;
using kvtest::ScriptCanvas;
using kvtest::WriteScript;

namespace {

// Runs `body` as main(x, y, p) on a 32-bit canvas and returns what it raised.
std::string Eval(const std::string& body, double x = 10, double y = 20, double p = 0.5) {
    // Each call rewrites eval.bs and runs main once. Scripts report values through error(text, 0),
    // which Error() reads back as plain text.
    ScriptCanvas canvas(WriteScript("eval.bs", "function main(x, y, p) " + body + " end"));
    canvas.Dab(x, y, p);
    return canvas.Error();
}

// Checks each bs_ query against what the default ScriptCanvas prepares. An empty language reads as
// "en", and the language is reset to empty at the end so other tests see the default.
TEST(ScriptFunctions, AnswerWhatTheHostPrepared) {
    CBrushScript::SetLang("");
    struct Case {
        const char* body;
        const char* result;
    } cases[] = {
        {"error(bs_lang(), 0)", "en"},
        {"error(string.format('%g %g %g', x, y, p), 0)", "10 20 0.5"},
        {"error(string.format('%.3f %.3f', bs_dir()), 0)", "1.000 -0.000"},
        {"error(string.format('%.3f %.3f', bs_normal()), 0)", "0.000 1.000"},
        {"error(string.format('%g %g %g', bs_width(), bs_width_max(), bs_width_min()), 0)", "8 10 5"},
        {"error(string.format('%d %d %d', bs_fore()), 0)", "0 0 0"},
        {"error(string.format('%d %d %d', bs_bg()), 0)", "255 255 255"},
        {"error(string.format('%d %d %d', bs_forebg(0)), 0)", "255 255 255"},
        {"error(string.format('%d %d %d', bs_forebg(1)), 0)", "0 0 0"},
        {"error(string.format('%d %d %d', bs_forebg(0.5)), 0)", "128 128 128"},
        {"error(string.format('%g %g', bs_base()), 0)", "-1 -1"},
        {"error(bs_distance(3, 4) .. ' ' .. bs_distance(3) .. ' ' .. bs_distance(0, 0), 0)", "5 3 0"},
        {"error(string.format('%.4f %.4f %g', bs_atan(0, 1), bs_atan(-1, 0), bs_atan(0, 0)), 0)", "1.5708 3.1416 0"},
        {"error(string.format('%.6f %.6f', bs_rotate(1, 0, math.pi / 2)), 0)", "0.000000 1.000000"},
        // Missing leading arguments read 0; the last one given counts.
        {"error(tostring(bs_preview()), 0)", "false"},
        {"error(string.format('%g %g %g %g', bs_polygon_region()), 0)", "0 0 -1 -1"},
        {"bs_polygon(3, 4) error(string.format('%g %g %g %g', bs_polygon_region()), 0)", "3 4 0 0"},
        {"error(string.format('%g %g %g %g', bs_bezier_region()), 0)", "0 0 -1 -1"},
        {"error(bs_canvas_width() .. ' ' .. bs_canvas_height() .. ' ' .. bs_canvas_dpi() .. ' ' .. bs_canvas_angle(), "
         "0)",
         "1 1 600 0"},
        {"error(bs_opaque() .. ' ' .. bs_opacity(), 0)", "1 1"},
        {"error(bs_count() >= 0 and 'ok' or 'negative', 0)", "ok"},
    };
    // SCOPED_TRACE names the failing script body, since the results alone would not say which case
    // failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Eval(c.body), c.result);
    }
    // A language that is set is reported back verbatim.
    CBrushScript::SetLang("zh");
    EXPECT_EQ(Eval("error(bs_lang(), 0)"), "zh");
    CBrushScript::SetLang("");
}

// bs_setmode(1, 0) leaves scriptMode at 0, so the later argument wins. bs_setguide turns the
// string '7' into the number 7.
TEST(ScriptFunctions, ModeSetsTheBrushState) {
    ScriptCanvas canvas(WriteScript("mode.bs", "function main() bs_setmode(1, 0) bs_setguide('7') end"));
    // The mode starts at 5 so that the 0 can only have come from the script.
    canvas.brush.scriptMode = 5;
    canvas.Dab(5, 5);
    EXPECT_EQ(canvas.Error(), "");
    EXPECT_EQ(canvas.brush.scriptMode, 0);
    EXPECT_EQ(canvas.brush.scriptGuide, 7);
}

// The base is stored in canvas terms and reported minus the mask offset: 100 − 10 = 90 and 50 − 20
// = 30.
TEST(ScriptFunctions, BaseIsInLayerCoordinates) {
    ScriptCanvas canvas(WriteScript("base.bs", "function main() error(string.format('%g %g', bs_base()), 0) end"));
    canvas.brush.SetMaskOffset(10, 20);
    canvas.brush.program.baseX = 100;
    canvas.brush.program.baseY = 50;
    canvas.Dab(5, 5);
    EXPECT_EQ(canvas.Error(), "90 30");
}

// The stored angle always lands in [0, 2π). −1 becomes 2π − 1, 3 turns + 0.5 becomes 0.5, NaN and
// infinity become 0. −1e-300 would give exactly 2π once wrapped, so it must become 0 to stay below
// a full turn.
TEST(ScriptFunctions, CanvasAngleStaysInOneTurn) {
    CMangaBrush brush;
    const double turn = 2 * M_PI;
    struct Case {
        double in, out;
    } cases[] = {{0, 0},   {1, 1},        {-1, turn - 1}, {turn, 0}, {3 * turn + 0.5, 0.5},
                 {NAN, 0}, {INFINITY, 0}, {-1e-300, 0}};
    for (const Case& c : cases) {
        // Width and dpi are checked after the loop. Each call sets them again with the same
        // values, so they stay fixed while only the angle changes.
        brush.SetProgCanvas(300, 200, 350, c.in);
        EXPECT_NEAR(brush.program.canvasAngle, c.out, 1e-9) << c.in;
        EXPECT_GE(brush.program.canvasAngle, 0);
        EXPECT_LT(brush.program.canvasAngle, turn);
    }
    EXPECT_EQ(brush.program.canvasWidth, 300);
    EXPECT_EQ(brush.program.canvasDpi, 350);
}

// Runs the polygon and Bezier operations in a script, then repeats them here on local lists and
// compares the results.
TEST(ScriptFunctions, PolygonAndPathOutliveTheStroke) {
    ScriptCanvas canvas(WriteScript("lists.bs", R"(
        function main()
          bs_polygon(0, 0) bs_polygon(10, 0) bs_polygon(10, 4) bs_polygon(0, 4)
          bs_polygon_move(2, 3)
          bs_polygon_mul(2, -1)
          bs_polygon_rotate(math.pi / 2)
          bs_polygon_move_center()
          bs_bezier_begin(1, 2)
          bs_bezier_c(3, 4, 5, 6, 7, 8)
          bs_bezier_l(-2, 9)
          bs_bezier_m(20, 20)
          bs_bezier_v(21, 22, 23, 24)
          bs_bezier_y(25, 26, 27, 28)
          bs_bezier_mul(2, 3)
          bs_bezier_move(-1, 1)
          error(string.format('%g %g %g %g', bs_bezier_region()), 0)
        end)"));
    canvas.Dab(5, 5);
    // The same operations on lists built here.
    std::vector<CVector2<double>> polygon = {{0, 0}, {10, 0}, {10, 4}, {0, 4}};
    double cx = 0, cy = 0;
    for (auto& p : polygon) {
        // Move by (2, 3), then scale by (2, −1). For example (10, 4) becomes (24, −7).
        p = CVector2<double>((p.x + 2) * 2, (p.y + 3) * -1);
        const double c = std::cos(M_PI / 2), s = std::sin(M_PI / 2);
        // A quarter turn: (24, −7) becomes about (7, 24).
        p = CVector2<double>(p.x * c - p.y * s, p.x * s + p.y * c);
        // Sums a quarter of each point, so cx and cy end as the mean that bs_polygon_move_center
        // subtracts.
        cx += p.x / 4;
        cy += p.y / 4;
    }
    ASSERT_EQ(canvas.brush.program.polygon.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(canvas.brush.program.polygon[i].x, polygon[i].x - cx, 1e-9);
        EXPECT_NEAR(canvas.brush.program.polygon[i].y, polygon[i].y - cy, 1e-9);
    }
    CBezierPath path;
    path.SetM(1, 2);
    path.AddC(3, 4, 5, 6, 7, 8);
    path.AddL(-2, 9);
    path.AddM(20, 20);
    path.AddV(21, 22, 23, 24);
    path.AddY(25, 26, 27, 28);
    path.Mul(2, 3);
    path.Move(-1, 1);
    // ASSERT on the segment count so that the element comparisons below cannot index past either
    // path.
    ASSERT_EQ(canvas.brush.program.path.X().size(), path.X().size());
    for (size_t i = 0; i < path.X().size(); ++i) {
        EXPECT_EQ(canvas.brush.program.path.X()[i].p0, path.X()[i].p0);
        EXPECT_EQ(canvas.brush.program.path.X()[i].p3, path.X()[i].p3);
        EXPECT_EQ(canvas.brush.program.path.Y()[i].p1, path.Y()[i].p1);
        EXPECT_EQ(canvas.brush.program.path.Y()[i].p2, path.Y()[i].p2);
    }
    // Bounding box of every control point: x from 2 * -2 - 1 to 2 * 27 - 1,
    // y from 3 * 2 + 1 to 3 * 28 + 1.
    EXPECT_EQ(canvas.Error(), "-5 7 58 78");
    // A new interpreter for the next stroke; the lists stay until emptied.
    canvas.Dab(5, 5);
    // A second dab appends four more points to the kept list: 4 + 4 = 8.
    EXPECT_EQ(canvas.brush.program.polygon.size(), 8u);
}

// Over a million bs_polygon calls add no error and stop growing at kMaxPoints. The time limit
// bounds the long loop.
TEST(ScriptFunctions, PolygonIsCapped) {
    kvtest::TimeLimit limit(60000);
    ScriptCanvas canvas(WriteScript("cap.bs", "function main() for i = 1, 1048600 do bs_polygon(i, i) end end"));
    canvas.Dab(5, 5);
    EXPECT_EQ(canvas.Error(), "");
    EXPECT_EQ(canvas.brush.program.polygon.size(), CBrushScript::kMaxPoints);
}

// ---- the primitives -----------------------------------------------------------------

TEST(ScriptPrimitives, RectPaintsTheScriptColour) {
    // Channels are the low 8 bits: 256 -> 0, 300 -> 44, -1 -> 255.
    ScriptCanvas canvas(WriteScript("rect.bs", "function main() bs_rect(0, 0, 10, 10, 256, 300, -1, 128) end"));
    // The channels wrap into 0xFF002CFF: red 256 gives 0, green 300 gives 0x2C, blue −1 gives
    // 0xFF. The expected pixel is the same blend applied to a fresh 1 × 1 image.
    canvas.Dab(5, 5);
    EXPECT_EQ(canvas.Error(), "");
    Tile32 expect;
    expect.Resize(1, 1);
    CFillInfo<TBpp32> fill;
    fill.type = kFillBlendDA;
    fill.color = TBpp32(0xFF002CFFu);
    fill.opacity = 128;
    expect.Fill(&fill, 0, 0, 1, 1);
    EXPECT_EQ(canvas.layer32.PixelGet(3, 3).value, expect.PixelGet(0, 0).value);
    // Column 10 is just outside the rectangle, which covers columns 0 to 9, so it must match the
    // copy.
    EXPECT_EQ(canvas.layer32.PixelGet(10, 3).value, canvas.copy32.PixelGet(10, 3).value);
    // LuaRect reports the bounds the script's primitives touched, here exactly the rectangle.
    EXPECT_EQ(canvas.brush.LuaRect(), NRECT(0, 0, 10, 10));
}

// With protect alpha off, a transparent selected pixel takes alpha 128 and red 255. With it on,
// that pixel stays at alpha 0. An opaque pixel changes either way but keeps alpha 255, and
// unselected pixels stay as they were.
TEST(ScriptPrimitives, SelectionAndProtectAlphaLimitTheShape) {
    // A red rectangle at opacity 128 over the canvas' transparent top rows;
    // the selection covers layer columns left of 128 (canvas 100 minus the
    // offset -28).
    for (const bool protect : {false, true}) {
        SCOPED_TRACE(protect);
        ScriptCanvas canvas(WriteScript("sel.bs", "function main() bs_rect(0, 0, 280, 4, 255, 0, 0, 128) end"), 32,
                            true);
        canvas.brush.SetProtectAlpha(protect);
        canvas.Dab(5, 5);
        EXPECT_EQ(canvas.Error(), "");
        const uint32_t inside = canvas.layer32.PixelGet(40, 2).value;    // transparent, selected
        const uint32_t opaque = canvas.layer32.PixelGet(70, 2).value;    // opaque, selected
        const uint32_t outside = canvas.layer32.PixelGet(250, 2).value;  // unselected
        EXPECT_EQ(outside, canvas.copy32.PixelGet(250, 2).value);
        if (protect) {
            EXPECT_EQ(A32(TBpp32(inside)), 0u);
        } else {
            EXPECT_EQ(A32(TBpp32(inside)), 128u);
            EXPECT_EQ(R32(TBpp32(inside)), 255u);
        }
        EXPECT_NE(opaque, canvas.copy32.PixelGet(70, 2).value);
        EXPECT_EQ(A32(TBpp32(opaque)), 255u);
    }
}

TEST(ScriptPrimitives, GreyValuesOnEightBitLayers) {
    // The shapes use the mean grey (red: 85, ink 170), single pixels the
    // weighted one (red: 76, ink 179).
    ScriptCanvas canvas(WriteScript("grey.bs",
                                    "function main() bs_rect(0, 0, 4, 4, 255, 0, 0, 255) "
                                    "bs_rect(0, 10, 4, 4, 255, 0, 0, 128) bs_pixel_set(20, 0, 255, 0, 0, 255) end"),
                        8);
    canvas.Dab(5, 5);
    EXPECT_EQ(canvas.Error(), "");
    // 170 is 255 minus the mean grey of red, 85.
    EXPECT_EQ(canvas.layer8.PixelGet(1, 1).value, 170);
    EXPECT_NEAR(canvas.layer8.PixelGet(1, 11).value, 85, 1);  // 170 at half opacity onto 0
    // 179 is 255 minus the weighted grey of red, 76.
    EXPECT_EQ(canvas.layer8.PixelGet(20, 0).value, 179);
}

// Every depth and mode: what a filled rectangle does to the layer, the
// density and the selection, erasing or not.
TEST(ScriptPrimitives, DepthsAndModes) {
    // Each case is a depth, a drawing mode, whether a selection is bound, and whether the
    // temporary eraser is on.
    struct Case {
        int depth, mode;
        bool mask, eraser;
    } cases[] = {
        {32, 0, false, false}, {32, 0, true, false},  {32, 0, false, true},  {32, 0, true, true}, {32, 1, false, false},
        {32, 1, true, false},  {8, 0, false, false},  {8, 0, true, false},   {8, 0, false, true}, {8, 1, false, false},
        {8, 1, true, false},   {1, 0, false, false},  {1, 0, true, false},   {1, 0, false, true}, {1, 1, false, false},
        {64, 0, false, false}, {64, 1, false, false}, {32, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, mode " << c.mode << (c.mask ? ", mask" : "")
                                        << (c.eraser ? ", eraser" : ""));
        // The rectangle covers layer rows 100 to 119 at opacity 200. The ellipse adds a second
        // primitive, so the scratch-image checks below cover both.
        ScriptCanvas canvas(WriteScript("modes.bs", "function main() bs_setmode(" + std::to_string(c.mode) +
                                                        ") bs_rect(0, 100, 300, 20, 0, 0, 0, 200) "
                                                        "bs_ellipse(200, 200, 30, 30, 0, 0, 0, 0, 200) end"),
                            c.depth, c.mask);
        canvas.brush.SetTmpEraser(c.eraser);
        canvas.Dab(5, 5);
        EXPECT_EQ(canvas.Error(), "");
        // Layer column 70 lies in the selection (canvas column 42), 250 outside
        // it; the pixel chosen holds something to draw over or to erase.
        auto changed = [&](int x, int y) {
            switch (c.depth) {
            case 64: return canvas.layer64.PixelGet(x, y).value != canvas.copy64.PixelGet(x, y).value;
            case 32: return canvas.layer32.PixelGet(x, y).value != canvas.copy32.PixelGet(x, y).value;
            case 8: return canvas.layer8.PixelGet(x, y).value != canvas.copy8.PixelGet(x, y).value;
            default: return canvas.layer1.PixelGet(x, y).value != canvas.copy1.PixelGet(x, y).value;
            }
        };
        auto density = [&](int x, int y) {
            return canvas.density.density8.PixelGet(x + kvtest::BrushCanvas::kOffX, y + kvtest::BrushCanvas::kOffY)
                .value;
        };
        // Mode 0 writes the layer at every depth but 64. Mode 1 writes the layer only at 1 bit. A
        // 64-bit layer is never written.
        const bool layerDrawn = c.depth != 64 && (c.mode == 0 || (c.mode == 1 && c.depth == 1));
        // Only mode 1 on 32- and 8-bit layers writes the density, at the rectangle's opacity of
        // 200.
        const bool densityDrawn = c.mode == 1 && (c.depth == 32 || c.depth == 8);
        // Erasing needs a pixel with content, so the column depends on the case: 160 on 8 bits, 80
        // on 1 bit, 70 otherwise.
        const int x = c.eraser && c.depth == 8 ? 160 : c.eraser && c.depth == 1 ? 80 : 70;
        EXPECT_EQ(changed(x, 110), layerDrawn);
        // Row 50 lies above the rectangle, so it must never change.
        EXPECT_FALSE(changed(x, 50));
        if (c.mask && layerDrawn) {
            EXPECT_FALSE(changed(250, 110)) << "outside the selection";
        }
        EXPECT_EQ(density(70, 110), densityDrawn ? 200 : 0);
        if (c.mask) {
            EXPECT_EQ(density(250, 110), 0);
        }
        // The scratch images are empty after every primitive.
        const auto& p = canvas.brush.program;
        // A scratch image may not exist yet, which counts as empty. Where it exists it must have
        // no tiles left.
        EXPECT_EQ(p.scratch8 ? p.scratch8->AllocatedTileCount() : 0, 0);
        EXPECT_EQ(p.scratch32 ? p.scratch32->AllocatedTileCount() : 0, 0);
        EXPECT_EQ(p.scratch1 ? p.scratch1->AllocatedTileCount() : 0, 0);
    }
}

// In blit mode, overlapping rectangles keep the larger density, 100 and not 200, and leave the
// layer alone. Only Last writes the density back, as a pen of the update's colour.
TEST(ScriptPrimitives, BlitModeKeepsTheMaximumAndLastComposites) {
    ScriptCanvas canvas(WriteScript("blit.bs",
                                    "function main() bs_setmode(1) bs_rect(40, 0, 20, 20, 0, 0, 0, 100) "
                                    "bs_rect(50, 10, 20, 20, 0, 0, 0, 100) end\n"
                                    "function last() bs_rect(80, 0, 10, 10, 0, 0, 0, 255) end"));
    canvas.Dab(5, 5);
    const int ox = kvtest::BrushCanvas::kOffX, oy = kvtest::BrushCanvas::kOffY;
    // (55, 15) lies inside both rectangles: 40–59 × 0–19 and 50–69 × 10–29.
    EXPECT_EQ(canvas.density.density8.PixelGet(55 + ox, 15 + oy).value, 100);
    EXPECT_EQ(canvas.layer32.PixelGet(55, 15).value, canvas.copy32.PixelGet(55, 15).value);
    // last() has not run yet, so its rectangle is not in the layer.
    EXPECT_EQ(canvas.layer32.PixelGet(85, 5).value, canvas.copy32.PixelGet(85, 5).value);
    canvas.Last(85, 5);
    EXPECT_EQ(canvas.Error(), "");
    // The write-back painted the density as a pen of the update's colour.
    EXPECT_EQ(canvas.layer32.PixelGet(85, 5).value, 0xFF000000u);
}

// scratch32 is made only once a primitive needs it. The first dab, with no selection, leaves it
// null. Binding a selection mid-stroke makes the next dab create it and clip the red rectangle.
TEST(ScriptPrimitives, ScratchImagesAppearWhenFirstNeeded) {
    // The selection arrives in the middle of the stroke.
    ScriptCanvas canvas(WriteScript("late.bs", "function main(x, y) bs_rect(0, y, 280, 2, 255, 0, 0, 255) end"));
    canvas.Dab(5, 0);
    EXPECT_EQ(canvas.brush.program.scratch32, nullptr);
    canvas.Bind(32, true);
    canvas.NextDab(5, 4);
    EXPECT_NE(canvas.brush.program.scratch32, nullptr);
    EXPECT_EQ(canvas.layer32.PixelGet(40, 4).value, 0xFFFF0000u);
    EXPECT_EQ(canvas.layer32.PixelGet(250, 4).value, canvas.copy32.PixelGet(250, 4).value);
}

// Outside the layer, bs_pixel_get reads 0 0 0 0 on 32 bits but white with alpha 0 on 1 and 8 bits.
// A 64-bit layer reads all zeros even inside.
TEST(ScriptPrimitives, PixelsAndOffsets) {
    // Outside the layer, and an opaque pixel (32 bits), a set bit (1 bit), a
    // grey value (8 bits).
    struct Case {
        int depth;
        const char* args;
        const char* result;
    } cases[] = {
        {32, "-1, 0", "0 0 0 0 | 0"},    {32, "70, 0", "32 96 160 255 | 255"}, {1, "-1, 0", "255 255 255 255 | 0"},
        {1, "16, 0", "0 0 0 255 | 255"}, {8, "-1, 0", "255 255 255 255 | 0"},  {8, "200, 0", "55 55 55 255 | 200"},
        {64, "70, 0", "0 0 0 0 | 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits at " << c.args);
        const std::string args = c.args;
        ScriptCanvas canvas(WriteScript("px.bs", "function main() local r, g, b, a = bs_pixel_get(" + args +
                                                     ") error(string.format('%d %d %d %d | %d', r, g, b, a, "
                                                     "bs_pixel_get_alpha(" +
                                                     args + ")), 0) end"),
                            c.depth);
        canvas.Dab(5, 5);
        EXPECT_EQ(canvas.Error(), c.result);
    }

    // Blit mode writes the density at the canvas point of a layer pixel.
    ScriptCanvas blit(WriteScript("pxb.bs",
                                  "function main() bs_setmode(1) bs_pixel_set(0, 0, 0, 0, 0, 90) "
                                  "bs_pixel_set(0, 0, 0, 0, 0, 40) end"));
    blit.brush.SetMaskOffset(10, 20);
    blit.Dab(5, 5);
    // Layer pixel (0, 0) with mask offset (10, 20) lands at density (10, 20). Of the two writes,
    // 90 and 40, the larger one stays.
    EXPECT_EQ(blit.density.density8.PixelGet(10, 20).value, 90);
    EXPECT_EQ(blit.brush.LuaRect(), NRECT(0, 0, 1, 1));
}

// A width of 2000 still takes the filled ProgCircle, while 2001 takes the outline. The two show
// apart only in how far LuaRect reaches left.
TEST(ScriptPrimitives, EllipseChoosesCircleOrOutline) {
    ScriptCanvas canvas(WriteScript("ell.bs",
                                    "function main() local w = bs_param1() "
                                    "bs_ellipse(0, 0, w, w, 0, 0, 0, 0, 255) end"));
    canvas.brushInfo.prop.value[0] = 2000;
    canvas.Dab(5, 5);
    EXPECT_EQ(canvas.brush.LuaRect().x, -1001);  // ProgCircle's bounds
    canvas.brushInfo.prop.value[0] = 2001;
    canvas.Dab(5, 5);
    EXPECT_EQ(canvas.brush.LuaRect().x, -1002);  // the outline's points, grown by 2
}

// NaN, ±1e300 and 2^31 reach every primitive. The test only requires that none of them raises a
// script error.
TEST(ScriptPrimitives, HugeNumbersSaturate) {
    ScriptCanvas canvas(WriteScript("huge.bs", R"(
        function main()
          bs_rect(-1e300, -1e300, 1e300, 1e300, 0/0, 1e300, -1e300, 0/0)
          bs_rect(2^31, 0, 2^31, 10, 0, 0, 0, 255)
          bs_pixel_set(1e300, -1e300, 0, 0, 0, 255)
          bs_polygon(1e300, 0) bs_polygon(0, 1e300) bs_polygon(-1e300, -1e300)
          bs_fill(0, 0, 0, 255)
          bs_bezier_begin(0, 0) bs_bezier_c(1e300, 0, 0, 1e300, 5, 5)
          bs_fill(0, 0, 0, 255)
          bs_air(1e300, 0, 1e300, 0/0, 0, 0, 0, 255)
        end)"));
    canvas.Dab(5, 5);
    EXPECT_EQ(canvas.Error(), "");
}

}  // namespace

namespace {

// A blit-mode script whose dab touches cells more than 1000 pixels apart is
// written back cell by cell: pixels between the cells are left as they are.
TEST(ScriptPrimitives, FarApartCellsAreWrittenBackOneByOne) {
    // The second rectangle sits at gap + 150: at 1250 it is over 1000 pixels from the first, at
    // 650 it is not. Column 640 lies between the cells in the first case and inside the
    // written-back span in the second.
    for (const int gap : {1100, 500}) {
        SCOPED_TRACE(gap);
        const int w = 1300;
        Tile32 layer, copy;
        layer.Resize(w, 20);
        copy.Resize(w, 20);
        CMangaDensity density;
        density.ResizeDensity(w, 20);
        // A pixel the stroke's copy does not know of, between the two cells
        // (or, with the second rectangle moved near, inside the span).
        PointSet(&layer, 640, 4, TBpp32(0xFF00FF00u));
        CBrushInfo info;
        info.SetProgram();
        info.scriptFile = WriteScript("far.bs",
                                      "function main() bs_setmode(1) bs_rect(2, 2, 4, 4, 0, 0, 0, 255) bs_rect(" +
                                          std::to_string(gap + 150) + ", 2, 4, 4, 0, 0, 0, 255) end");
        CBrushStroke stroke;
        stroke.SetInfo(&info);
        stroke.points = {CStrokePoint(10, 10, 1, 0, 0), CStrokePoint(14, 10, 1, 0, 0)};
        CMangaBrushUpdateInfo update;
        CMangaBrush brush;
        brush.SetType(BRUSH_PROGRAM);
        // No selection is bound, so only the layer, the copy and the density take part.
        brush.Set32(&layer, &copy, &density, nullptr);
        brush.UpdateSeed();
        NRECT out;
        brush.Update(&stroke, &update, 0, 1, &out);
        // An empty errorText shows the script ran through before the pixels are checked.
        EXPECT_EQ(brush.program.errorText, "");
        EXPECT_EQ(layer.PixelGet(3, 3).value, 0xFF000000u);
        EXPECT_EQ(layer.PixelGet(gap + 151, 3).value, 0xFF000000u);
        // Far apart: the cells alone; near: the whole rectangle, restored from the copy.
        EXPECT_EQ(layer.PixelGet(640, 4).value, gap > 1000 ? 0xFF00FF00u : 0u);
    }
}

}  // namespace
