// The write-back: after a stroke the layer holds its pre-stroke copy with the
// whole stroke's work images composited once, at every depth, however often
// a region was updated.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/thread.h"
#include "engine/base/tool_state.h"
#include "engine/brush/manga_brush.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/draw_line.h"
#include "engine/image/rect_blt.h"
#include "tests/engine/brush/brush_test_support.h"

namespace neet {
namespace {

using kvtest::BrushCanvas;
using kvtest::DabRecord;
// Work images have canvas size, and layer point (x, y) sits at canvas point (x + kOffX, y +
// kOffY).
constexpr int kW = BrushCanvas::kW, kH = BrushCanvas::kH;
constexpr int kOffX = BrushCanvas::kOffX, kOffY = BrushCanvas::kOffY;

// Blends a canvas-sized work image onto a layer-sized image, whole.
template <class D, class S>
void Composite(TBltType type, typename D::PixelType colour, D* layer, S* work, int opacity = -1) {
    CBltInfo<typename D::PixelType> info;
    info.type = type;
    info.color = colour;
    // A negative opacity leaves CBltInfo's own default opacity in place.
    if (opacity >= 0) info.opacity = static_cast<TOpacity<typename D::PixelType>>(opacity);
    // Blits the whole canvas-sized work image: the source is read from (kOffX, kOffY) so it lines
    // up with layer (0, 0).
    BltRect(&info, layer, 0, 0, work, kOffX, kOffY, kW, kH);
}

// The recorded dabs drawn again with the kernels, by the renderers' rules.
struct Replay {
    // Canvas-sized work images that the replay fills, each by dab kind: density8, density16, edgeA
    // and edgeB.
    CMangaDensity work;
    // Starts as the pre-stroke 1-bit copy, so what ends up here is the expected 1-bit layer itself
    // rather than a work image.
    Tile1 direct;  // 1-bit pen, eraser and dot line draw into the layer

    // Redraws each recorded dab with the fill kernels, choosing the target and the pixel type by
    // brush type and depth. mask may be null, and it is read in canvas coordinates.
    Replay(const BrushCanvas& c, const std::vector<DabRecord>& dabs, int depth, int type, Tile8* mask) {
        work.ResizeDensity(kW, kH);
        direct.Copy(c.copy1);
        const CMangaBrushUpdateInfo& info = c.info;
        // Only an eraser-type brush with softEdge counts as soft; a temporary eraser on the pen
        // never does.
        const bool eraser = type == BRUSH_ERASER, soft = eraser && c.brushInfo.softEdge;
        for (const DabRecord& d : dabs) {
            // canvas is the dab shifted into work-image coordinates, and layer is the same dab
            // unshifted, for drawing straight into direct.
            const CCirclePos canvas{d.x + kOffX, d.y + kOffY, d.r}, layer{d.x, d.y, d.r};
            if (type == BRUSH_DOT_LINE || type == BRUSH_DOT_ERASER) {
                double x0, y0, x1, y1, p, len;
                // A dot-line dab stands for the segment from stroke sample d.index to the next
                // one, both taken at interpolation parameter 0.
                c.stroke.GetInterpolateLinear(d.index, 0, &x0, &y0, &p, &len);
                c.stroke.GetInterpolateLinear(d.index + 1, 0, &x1, &y1, &p, &len);
                if (depth == 1) {
                    // At 1 bit, erasing means drawing bit 0, whether by the temporary eraser or
                    // the dot eraser type.
                    const bool erase = c.brush.tmpEraser || type == BRUSH_DOT_ERASER;
                    const int bit = erase ? 0 : CBrushInfo::Color1(info.color);
                    // direct is in layer coordinates, so the mask offset (kOffX, kOffY) is passed
                    // to line the selection up.
                    DrawLineDot(&direct, x0, y0, x1, y1, c.brushInfo.dotSize, TBpp1(static_cast<uint8_t>(bit)), 255,
                                mask, kOffX, kOffY);
                } else {
                    // At other depths the line goes into density8 as the dotValue density, already
                    // shifted to canvas coordinates, so the mask offset is 0.
                    DrawLineDot(&work.density8, x0 + kOffX, y0 + kOffY, x1 + kOffX, y1 + kOffY, c.brushInfo.dotSize,
                                TBpp8(static_cast<uint8_t>(c.brushInfo.dotValue)), 255, mask, 0, 0);
                }
            } else if (type == BRUSH_EDGE || type == BRUSH_EDGE2) {
                const double w = c.brushInfo.prop.value[0];
                // BRUSH_EDGE reads prop.value[0] as a percent of the radius, and BRUSH_EDGE2 reads
                // it as pixels clamped at 0. For r 9 and width 30, inner is 6.3; for width 2,
                // inner is 7.
                const double inner = type == BRUSH_EDGE ? d.r * (1 - w / 100) : std::max(0.0, d.r - w);
                auto ci = kvtest::StandardDab<TBpp8>(d, info, TBpp8(255), static_cast<uint8_t>(d.opacity));
                // The full disc goes into edgeA and the inner disc into edgeB. The write-back
                // later paints edgeA in the colour and edgeB in the background colour or as a
                // clear.
                FillCircle_Auto(&ci, &work.edgeA, canvas, mask, 0, 0);
                // A width at or beyond the radius leaves no inner disc, so edgeB stays empty for
                // that dab.
                if (inner > 0) FillCircle_Auto(&ci, &work.edgeB, CCirclePos{canvas.x, canvas.y, inner}, mask, 0, 0);
            } else if (depth == 64) {
                auto ci = kvtest::StandardDab<TBpp16>(d, info, TBpp16(65535),
                                                      static_cast<uint16_t>(d.opacity / 255.0 * 65535.0));
                // The soft eraser fades its edge and turns off above, the same as in the 8-bit
                // branch below.
                if (soft) ci.fade = true, ci.above = false;
                FillCircle_Auto(&ci, &work.density16, canvas, mask, 0, 0);
            } else if (depth == 1) {
                // At 1 bit the dab itself carries the bit: 0 for the eraser type or the temporary
                // eraser, otherwise the bit of the colour.
                const int bit = eraser || c.brush.tmpEraser ? 0 : CBrushInfo::Color1(info.color);
                auto ci = kvtest::StandardDab<TBpp1>(d, info, TBpp1(static_cast<uint8_t>(bit)),
                                                     static_cast<uint8_t>(d.opacity));
                // 1-bit dabs always take antialias on and above off, which the 1-bit renderer is
                // expected to do as well.
                ci.antialias = true;
                ci.above = false;
                if (soft) ci.fade = true;
                // Large hard dabs without a selection take the solid circle.
                if (d.r > 10 && !info.dither && mask == nullptr && !soft)
                    FillCircleFast(&ci, &direct, layer);
                else
                    FillCircle_Auto(&ci, &direct, layer, mask, kOffX, kOffY);
            } else {
                // The remaining case, 8 and 32 bits, fills density8 with density 255 at the dab's
                // opacity.
                auto ci = kvtest::StandardDab<TBpp8>(d, info, TBpp8(255), static_cast<uint8_t>(d.opacity));
                if (soft) ci.fade = true, ci.above = false;
                // Unlike the 1-bit branch, the 8-bit solid circle also needs antialiasing off.
                if (d.r > 10 && !info.AA && !info.dither && mask == nullptr && !soft)
                    FillCircleFast(&ci, &work.density8, canvas);
                else
                    FillCircle_Auto(&ci, &work.density8, canvas, mask, 0, 0);
            }
        }
    }
};

// name doubles as the test name, and a "Selection" in it turns on the mask.
struct StrokeRow {
    const char* name;
    int depth, type;
    // Runs after the common brush settings and may be empty. It changes one flag or property so
    // that one write-back path is covered.
    std::function<void(BrushCanvas&)> setup;
};

// Each row covers one depth and brush type, plus one option at most. The 64-bit rows cover only
// the pen and soft eraser paths.
const StrokeRow kStrokeRows[] = {
    {"Pen32", 32, BRUSH_PEN, nullptr},
    {"PenProtectAlpha32", 32, BRUSH_PEN, [](BrushCanvas& c) { c.brush.SetProtectAlpha(true); }},
    {"TemporaryEraser32", 32, BRUSH_PEN, [](BrushCanvas& c) { c.brush.SetTmpEraser(true); }},
    {"PenInSelection32", 32, BRUSH_PEN, nullptr},
    {"Eraser32", 32, BRUSH_ERASER, nullptr},
    {"SoftEraser32", 32, BRUSH_ERASER, [](BrushCanvas& c) { c.brushInfo.softEdge = true; }},
    {"EdgePen32", 32, BRUSH_EDGE, [](BrushCanvas& c) { c.brushInfo.prop.value[0] = 30; }},
    {"EdgePen2_32", 32, BRUSH_EDGE2, [](BrushCanvas& c) { c.brushInfo.prop.value[0] = 2; }},
    {"DotLine32", 32, BRUSH_DOT_LINE, nullptr},
    {"DotEraser32", 32, BRUSH_DOT_ERASER, nullptr},
    {"Pen8", 8, BRUSH_PEN, nullptr},
    {"TemporaryEraser8", 8, BRUSH_PEN, [](BrushCanvas& c) { c.brush.SetTmpEraser(true); }},
    {"Eraser8", 8, BRUSH_ERASER, nullptr},
    {"EdgePen8", 8, BRUSH_EDGE, [](BrushCanvas& c) { c.brushInfo.prop.value[0] = 30; }},
    {"DotLine8", 8, BRUSH_DOT_LINE, nullptr},
    {"Pen64", 64, BRUSH_PEN, nullptr},
    {"PenProtectAlpha64", 64, BRUSH_PEN, [](BrushCanvas& c) { c.brush.SetProtectAlpha(true); }},
    {"TemporaryEraser64", 64, BRUSH_PEN, [](BrushCanvas& c) { c.brush.SetTmpEraser(true); }},
    {"SoftEraser64", 64, BRUSH_ERASER, [](BrushCanvas& c) { c.brushInfo.softEdge = true; }},
    {"Pen1", 1, BRUSH_PEN, nullptr},
    {"Eraser1", 1, BRUSH_ERASER, nullptr},
    {"EdgePen1", 1, BRUSH_EDGE, [](BrushCanvas& c) { c.brushInfo.prop.value[0] = 30; }},
    {"EdgePen2_1", 1, BRUSH_EDGE2, [](BrushCanvas& c) { c.brushInfo.prop.value[0] = 3; }},
    {"DotLine1", 1, BRUSH_DOT_LINE, nullptr},
    {"DotEraser1", 1, BRUSH_DOT_ERASER, nullptr},
};

// Lets gtest print a failing row by its name instead of by its bytes.
void PrintTo(const StrokeRow& r, std::ostream* os) { *os << r.name; }

class StrokeWriteBack : public ::testing::TestWithParam<StrokeRow> {};

// Draws one stroke through the real brush, replays the recorded dabs by hand, and requires the
// layer to equal the copy with the replayed work images composited once. A second write-back over
// the whole canvas must then change nothing.
TEST_P(StrokeWriteBack, EqualsTheDabsDrawnAgainAndCompositedOnce) {
    const StrokeRow& row = GetParam();
    BrushCanvas c;
    // PenInSelection32 has no setup; only its name brings in the mask.
    const bool withMask = std::string(row.name).find("Selection") != std::string::npos;
    c.Bind(row.depth, withMask);
    c.brush.SetType(static_cast<TBrushType>(row.type));
    // Routes this type's dabs through the recording renderer, so the replay draws the same dabs
    // the brush drew.
    c.brush.SetRenderer(row.type, kvtest::RecordAndDraw);
    c.brushInfo.SetSize(18, true);
    c.brushInfo.dotSize = 3;
    c.brushInfo.dotValue = 200;
    c.info.size = 18;
    c.info.color = TBpp32(0xFF3070D0u);
    c.info.bgColor = TBpp32(0xFFF0E0C0u);
    if (row.setup) row.setup(c);
    // Declared before Feed, so every dab of the stroke lands in rec.dabs.
    kvtest::RecordDabs rec;
    const NRECT all = c.Feed(kvtest::PressureStroke(30, 20, 30, 290, 220));
    ASSERT_FALSE(rec.dabs.empty());
    ASSERT_FALSE(all.IsNull());

    // The mask is passed only when the canvas was bound with one, so the replay clips exactly as
    // the brush did.
    Replay ref(c, rec.dabs, row.depth, row.type, withMask ? &c.mask : nullptr);
    const bool erase = c.brush.tmpEraser;
    const bool keep = c.brush.protectAlpha;
    // The temporary eraser subtracts alpha, protect alpha blends without touching destination
    // alpha, and otherwise the blit blends with destination alpha.
    const TBltType paint = erase ? TBltType::SubAlpha : keep ? TBltType::Normal : TBltType::NormalDA;
    const bool eraserType = row.type == BRUSH_ERASER || row.type == BRUSH_DOT_ERASER;
    const bool edge = row.type == BRUSH_EDGE || row.type == BRUSH_EDGE2;
    switch (row.depth) {
    case 32: {
        Tile32 expected;
        expected.Copy(c.copy32);
        // Edge pens: the outline in the colour, then the inside in the background colour over it.
        if (edge) {
            Composite(paint, c.info.color, &expected, &ref.work.edgeA);
            Composite(paint, c.info.bgColor, &expected, &ref.work.edgeB);
        } else {
            // Eraser types always subtract alpha, whatever protect alpha says.
            Composite(eraserType ? TBltType::SubAlpha : paint, c.info.color, &expected, &ref.work.density8);
        }
        EXPECT_TRUE(kvtest::SamePixels(c.layer32, expected));
        // Once more over the whole layer: nothing changes.
        const NRECT whole(0, 0, kW, kH);
        // Writing back again over every pixel starts from the copy again, so the result must not
        // build up a second layer of the stroke.
        c.brush.UpdateBlt32(&c.brushInfo, &c.info, &whole);
        EXPECT_TRUE(kvtest::SamePixels(c.layer32, expected));
        break;
    }
    case 8: {
        Tile8 expected;
        expected.Copy(c.copy8);
        const TBpp8 value(static_cast<uint8_t>(CBrushInfo::Color8(c.info.color)));
        // At 8 bits any erasing subtracts the density, and painting uses Color with the colour's
        // 8-bit value.
        const TBltType op8 = erase || eraserType ? TBltType::Sub : TBltType::Color;
        if (edge) {
            Composite(op8, value, &expected, &ref.work.edgeA);
            // The inside of an edge stroke takes the 8-bit value of the background colour.
            Composite(op8, TBpp8(static_cast<uint8_t>(CBrushInfo::Color8(c.info.bgColor))), &expected, &ref.work.edgeB);
        } else {
            Composite(op8, value, &expected, &ref.work.density8);
        }
        EXPECT_TRUE(kvtest::SamePixels(c.layer8, expected));
        const NRECT whole(0, 0, kW, kH);
        c.brush.UpdateBlt8(&c.brushInfo, &c.info, &whole);
        EXPECT_TRUE(kvtest::SamePixels(c.layer8, expected));
        break;
    }
    case 64: {
        Tile64 expected;
        expected.Copy(c.copy64);
        Composite(eraserType ? TBltType::SubAlpha : paint, Bpp64(c.info.color), &expected, &ref.work.density16);
        EXPECT_TRUE(kvtest::SamePixels(c.layer64, expected));
        const NRECT whole(0, 0, kW, kH);
        c.brush.UpdateBlt64(&c.brushInfo, &c.info, &whole);
        EXPECT_TRUE(kvtest::SamePixels(c.layer64, expected));
        break;
    }
    case 1: {
        Tile1 expected;
        // 1-bit edge pens work through edgeA and edgeB: Or sets the outline bits, then Sub clears
        // the inside.
        if (edge) {
            expected.Copy(c.copy1);
            Composite(TBltType::Or, TBpp1(1), &expected, &ref.work.edgeA);
            Composite(TBltType::Sub, TBpp1(1), &expected, &ref.work.edgeB);
        } else {
            // Every other 1-bit type draws straight into the layer, so the replayed direct tile is
            // the whole expectation.
            expected.Copy(ref.direct);
        }
        EXPECT_TRUE(kvtest::SamePixels(c.layer1, expected));
        const NRECT whole(0, 0, kW, kH);
        // UpdateBlt1 takes no update info, only the brush settings and the rectangle.
        c.brush.UpdateBlt1(&c.brushInfo, &whole);
        EXPECT_TRUE(kvtest::SamePixels(c.layer1, expected));
        break;
    }
    // Any depth outside 1, 8, 32 and 64 in a row fails the test.
    default: FAIL();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, StrokeWriteBack, ::testing::ValuesIn(kStrokeRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The main road: a 30-sample pressure stroke of a large pen or eraser, its
// dabs and write-backs fanned out over tile-row bands or run on one thread.
struct MainRoadRun {
    BrushCanvas c;
    std::vector<DabRecord> dabs;

    // Sets the global multithread flag for this stroke only. The 220-pixel size makes dabs large
    // enough to span several tile-row bands.
    MainRoadRun(int depth, int type, bool soft, bool threads) {
        // The previous setting is saved here and put back at the end, so the other tests run with
        // whatever mode they had.
        const bool was = NMultiThread();
        NSetMultiThread(threads);
        c.Bind(depth);
        c.brush.SetType(static_cast<TBrushType>(type));
        c.brush.SetRenderer(type, kvtest::RecordAndDraw);
        // The eraser type also gets SetEraser on its brush settings before softEdge is applied.
        if (type == BRUSH_ERASER) c.brushInfo.SetEraser();
        c.brushInfo.softEdge = soft;
        c.brushInfo.SetSize(220, true);
        c.info.size = 220;
        c.info.color = TBpp32(0xFF802010u);
        kvtest::RecordDabs rec;
        c.Feed(kvtest::PressureStroke(30, 30, 40, 280, 230));
        dabs = rec.dabs;
        NSetMultiThread(was);
    }
};

class MainRoad : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(MainRoad, SerialAndBandedStrokesPaintTheSamePixels) {
    // kind 0 is the pen, 1 the eraser and 2 the soft eraser.
    const auto [depth, kind] = GetParam();
    const int type = kind == 0 ? BRUSH_PEN : BRUSH_ERASER;
    const bool soft = kind == 2;
    MainRoadRun serial(depth, type, soft, false), banded(depth, type, soft, true);
    // The dab lists must match first, so a pixel mismatch below points at the banded write-back
    // rather than at the dab walk.
    ASSERT_EQ(serial.dabs, banded.dabs);
    switch (depth) {
    case 64: EXPECT_TRUE(kvtest::SamePixels(serial.c.layer64, banded.c.layer64)); break;
    case 32: EXPECT_TRUE(kvtest::SamePixels(serial.c.layer32, banded.c.layer32)); break;
    case 8: EXPECT_TRUE(kvtest::SamePixels(serial.c.layer8, banded.c.layer8)); break;
    case 1: EXPECT_TRUE(kvtest::SamePixels(serial.c.layer1, banded.c.layer1)); break;
    }

    // And the pixels the stroke's dabs give when composited once.
    const BrushCanvas& c = banded.c;
    // No mask here: MainRoadRun binds the canvas without a selection.
    Replay ref(c, banded.dabs, depth, type, nullptr);
    // These runs set neither protect alpha nor the temporary eraser, so only the plain blend or
    // alpha subtraction applies.
    const TBltType op = type == BRUSH_ERASER ? TBltType::SubAlpha : TBltType::NormalDA;
    switch (depth) {
    case 64: {
        Tile64 expected;
        expected.Copy(c.copy64);
        Composite(op, Bpp64(c.info.color), &expected, &ref.work.density16);
        EXPECT_TRUE(kvtest::SamePixels(c.layer64, expected));
        break;
    }
    case 32: {
        Tile32 expected;
        expected.Copy(c.copy32);
        Composite(op, c.info.color, &expected, &ref.work.density8);
        EXPECT_TRUE(kvtest::SamePixels(c.layer32, expected));
        break;
    }
    case 8: {
        Tile8 expected;
        expected.Copy(c.copy8);
        Composite(type == BRUSH_ERASER ? TBltType::Sub : TBltType::Color,
                  TBpp8(static_cast<uint8_t>(CBrushInfo::Color8(c.info.color))), &expected, &ref.work.density8);
        EXPECT_TRUE(kvtest::SamePixels(c.layer8, expected));
        break;
    }
    // At 1 bit, pen and eraser both draw into the layer, so the replayed direct tile is compared
    // as is.
    case 1: EXPECT_TRUE(kvtest::SamePixels(c.layer1, ref.direct)); break;
    }
}

std::string MainRoadName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    static const char* kinds[] = {"Pen", "Eraser", "SoftEraser"};
    // Builds names such as "Pen64" or "SoftEraser8" from the two tuple values.
    return kinds[std::get<1>(info.param)] + std::to_string(std::get<0>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Depths, MainRoad,
                         ::testing::Combine(::testing::Values(64, 32, 8, 1), ::testing::Values(0, 1, 2)), MainRoadName);

TEST(WriteBack, ProtectAlphaKeepsTransparentPixelsTransparent) {
    for (const int depth : {32, 64}) {
        BrushCanvas c;
        c.Bind(depth);
        c.brush.SetType(BRUSH_PEN);
        c.brush.SetProtectAlpha(true);
        c.info.size = 30;
        // The width does not follow pressure, so the dabs keep a radius of 15 all along the
        // stroke.
        c.brushInfo.pressWidth = false;
        c.Feed(kvtest::PressureStroke(12, 10, 20, 60, 200));  // over the transparent left part
        // Every third row of columns 0..59 is checked: all of them must keep alpha 0 under protect
        // alpha.
        for (int y = 0; y < kH; y += 3)
            for (int x = 0; x < 60; ++x) {
                const bool clear = depth == 32 ? PointGet(&c.layer32, x, y).a == 0 : PointGet(&c.layer64, x, y).a == 0;
                ASSERT_TRUE(clear) << depth << " at " << x << "," << y;
            }
        // The work images still hold the stroke, which shows it was painted and only hidden by
        // protect alpha.
        EXPECT_GT(c.density.density8.AllocatedTileCount() + c.density.density16.AllocatedTileCount(), 0);
    }
}

TEST(WriteBack, TheTemporaryEraserRemovesAlphaOrSubtractsTheValue) {
    // An opaque pixel under a full pen dab: alpha goes (32, 64 bits), the
    // value goes (8 bits).
    BrushCanvas c;
    c.info.size = 30;
    c.brushInfo.pressWidth = false;
    const int x = 100, y = 60;  // opaque blue at 32 and 64 bits
    // The 8-bit layer gets value 200 here, and the copy is refreshed, because the write-back
    // starts from the copy.
    PointSet(&c.layer8, x, y, TBpp8(200));
    c.copy8.Copy(c.layer8);
    for (const int depth : {32, 64, 8}) {
        c.Bind(depth);
        c.brush.SetType(BRUSH_PEN);
        c.brush.SetTmpEraser(true);
        // Each depth starts a fresh stroke on empty work images, so earlier dabs cannot reach this
        // write-back.
        c.stroke.Clear();
        c.density.ClearDensity();
        c.Feed({CStrokePoint(x - 20, y, 1, 0, 0), CStrokePoint(x - 10, y, 1, 0, 0), CStrokePoint(x, y, 1, 0, 0),
                CStrokePoint(x + 10, y, 1, 0, 0), CStrokePoint(x + 20, y, 1, 0, 0)});
        // 64 bits checks alpha alone, while 32 and 8 bits check the whole value: alpha with
        // colour, or the 8-bit value.
        const uint64_t left = depth == 32   ? PointGet(&c.layer32, x, y).value
                              : depth == 64 ? PointGet(&c.layer64, x, y).a
                                            : PointGet(&c.layer8, x, y).value;
        EXPECT_EQ(left, 0u) << depth;
    }
}

TEST(WriteBack, EdgePensFillTheInsideWithTheBackgroundOrClearIt) {
    for (const int depth : {32, 1}) {
        BrushCanvas c;
        c.Bind(depth);
        c.brush.SetType(BRUSH_EDGE2);
        c.brushInfo.SetEdge2();
        c.brushInfo.prop.value[0] = 3;
        c.brushInfo.pressWidth = false;
        c.info.size = 40;
        c.info.color = TBpp32(0xFF000000u);
        c.info.bgColor = TBpp32(0xFFFFFFFFu);
        // The 1-bit layer and its copy are set to all 1 so that clearing the inside shows up as 0.
        kvtest::FillRect(c.layer1, 0, 0, kW, kH, TBpp1(1));
        c.copy1.Copy(c.layer1);
        c.Feed({CStrokePoint(100, 100, 1, 0, 0), CStrokePoint(115, 100, 1, 0, 0), CStrokePoint(130, 100, 1, 0, 0),
                CStrokePoint(145, 100, 1, 0, 0), CStrokePoint(160, 100, 1, 0, 0)});
        // Inside the outline, and on it.
        if (depth == 32) {
            // Size 40 gives radius 20 and an inside radius of 17. The centre line lies inside
            // (background white), and y 81 is 19 pixels out, on the ring (black outline).
            EXPECT_EQ(PointGet(&c.layer32, 120, 100).value, 0xFFFFFFFFu);
            EXPECT_EQ(PointGet(&c.layer32, 120, 81).value, 0xFF000000u);
        } else {
            // At 1 bit the inside is cleared to 0 and the ring is set to 1.
            EXPECT_EQ(PointGet(&c.layer1, 120, 100).value, 0);
            EXPECT_EQ(PointGet(&c.layer1, 120, 81).value, 1);
        }
    }
}

// ---- write-back rows over work images filled by hand ----

// A canvas whose work images hold a few painted blocks (canvas coordinates).
struct Filled : BrushCanvas {
    // The write-back rectangle; the work images are read at this rectangle shifted by (kOffX,
    // kOffY).
    const NRECT rect{40, 30, 200, 160};  // layer coordinates
    explicit Filled(int depth) {
        Bind(depth);
        // A density-170 block overlapped by a density-255 block. The other work images get one
        // block each over the first block's area.
        kvtest::FillRect(density.density8, 30, 40, 120, 80, TBpp8(170));
        kvtest::FillRect(density.density8, 90, 100, 100, 60, TBpp8(255));
        kvtest::FillRect(density.density16, 30, 40, 120, 80, TBpp16(40000));
        kvtest::FillRect(density.color64, 30, 40, 120, 80, Bpp64(TBpp32(0xC020A040u)));
        kvtest::FillRect(density.color32, 30, 40, 120, 80, TBpp32(0xFF8020E0u));
        info.color = TBpp32(0xFF204080u);
        // Opacity 0.6 is 153 out of 255, the value the roller rows expect.
        info.opacity = 0.6;
    }
    // The copy with the work image composited over the rectangle only.
    template <class D, class S>
    void Expect(const D& copy, TBltType type, typename D::PixelType colour, S* work, int opacity, const D& layer) {
        // Only the rectangle is blitted, so every pixel outside it must still equal the copy.
        D expected;
        expected.Copy(copy);
        CBltInfo<typename D::PixelType> i;
        i.type = type;
        i.color = colour;
        if (opacity >= 0) i.opacity = static_cast<TOpacity<typename D::PixelType>>(opacity);
        BltRect(&i, &expected, rect.x, rect.y, work, rect.x + kOffX, rect.y + kOffY, rect.w, rect.h);
        EXPECT_TRUE(kvtest::SamePixels(layer, expected));
    }
};

TEST(WriteBack, DensityRowsOverHandFilledWorkImages) {
    const TBpp64 c64 = Bpp64(TBpp32(0xFF204080u));
    {
        SCOPED_TRACE("airbrush 32");
        Filled f(32);
        f.brush.SetType(BRUSH_AIR);
        f.brush.UpdateBlt32(&f.brushInfo, &f.info, &f.rect);
        // At 32 bits the airbrush composites the 16-bit density, not density8.
        f.Expect(f.copy32, TBltType::NormalDA, f.info.color, &f.density.density16, -1, f.layer32);
    }
    {
        SCOPED_TRACE("airbrush 64");
        Filled f(64);
        f.brush.SetType(BRUSH_AIR);
        f.brush.UpdateBlt64(&f.brushInfo, &f.info, &f.rect);
        f.Expect(f.copy64, TBltType::NormalDA, c64, &f.density.density16, -1, f.layer64);
    }
    {
        SCOPED_TRACE("airbrush 8, and erasing paints 0");
        Filled f(8);
        f.brush.SetType(BRUSH_AIR);
        f.brush.UpdateBlt8(&f.brushInfo, &f.info, &f.rect);
        // The 8-bit airbrush also reads density16 and paints the colour's 8-bit value.
        f.Expect(f.copy8, TBltType::Color, TBpp8(static_cast<uint8_t>(CBrushInfo::Color8(f.info.color))),
                 &f.density.density16, -1, f.layer8);
        f.brush.SetTmpEraser(true);
        f.brush.UpdateBlt8(&f.brushInfo, &f.info, &f.rect);
        // The temporary eraser at 8 bits paints value 0 at full opacity instead of subtracting. It
        // is again compared against the copy, so the write-back starts over from the copy.
        f.Expect(f.copy8, TBltType::Color, TBpp8(0), &f.density.density16, 255, f.layer8);
    }
    {
        SCOPED_TRACE("watercolour 32: its own colours");
        for (const int type : {BRUSH_WC, BRUSH_BITMAP_WC, BRUSH_SCATTER_WC}) {
            Filled f(32);
            f.brush.SetType(static_cast<TBrushType>(type));
            f.brush.UpdateBlt32(&f.brushInfo, &f.info, &f.rect);
            // All three watercolour types composite their own colour image, color64, instead of a
            // density.
            f.Expect(f.copy32, TBltType::NormalDA, f.info.color, &f.density.color64, -1, f.layer32);
        }
    }
    {
        SCOPED_TRACE("roller 32 at the brush opacity");
        Filled f(32);
        f.brush.SetType(BRUSH_ROLLER);
        f.brush.UpdateBlt32(&f.brushInfo, &f.info, &f.rect);
        // The roller composites color32 at the brush opacity, 0.6 × 255 = 153.
        f.Expect(f.copy32, TBltType::NormalDA, f.info.color, &f.density.color32, 153, f.layer32);
    }
    {
        SCOPED_TRACE("roller 8 at the brush opacity too");
        Filled f(8);
        f.brush.SetType(BRUSH_ROLLER);
        f.brush.UpdateBlt8(&f.brushInfo, &f.info, &f.rect);
        f.Expect(f.copy8, TBltType::Color, TBpp8(static_cast<uint8_t>(CBrushInfo::Color8(f.info.color))),
                 &f.density.density8, 153, f.layer8);
    }
    {
        SCOPED_TRACE("roller 1 keeps its threshold");
        Filled f(1);
        f.brush.SetType(BRUSH_ROLLER);
        f.brush.UpdateBlt1(&f.brushInfo, &f.rect);
        // The 1-bit roller expects an Or of the density8 block with bit 1.
        f.Expect(f.copy1, TBltType::Or, TBpp1(1), &f.density.density8, -1, f.layer1);
    }
}

TEST(WriteBack, ScriptBrushesWriteBackOnlyInBlitMode) {
    struct Row {
        int depth, mode;
        bool tmpEraser;
    };
    // Rows cover blit mode 1 with and without the eraser at every depth, and modes 0 and 2 at 32
    // and 64 bits only.
    for (const Row row : {Row{32, 1, false}, Row{32, 1, true}, Row{32, 0, false}, Row{8, 1, false}, Row{8, 1, true},
                          Row{64, 1, false}, Row{64, 1, true}, Row{64, 2, true}}) {
        SCOPED_TRACE(std::to_string(row.depth) + " mode " + std::to_string(row.mode) + " eraser " +
                     std::to_string(row.tmpEraser));
        Filled f(row.depth);
        f.brush.SetType(BRUSH_PROGRAM);
        f.brush.scriptMode = row.mode;
        f.brush.SetTmpEraser(row.tmpEraser);
        // The layer differs from its copy in the rectangle, so a restore shows.
        const NRECT& r = f.rect;
        // The layer is made to differ from the copy inside the rectangle, so a write-back, which
        // restores from the copy, cannot go unnoticed.
        kvtest::FillRect(f.layer32, r.x, r.y, r.w, r.h, TBpp32(0xFF00FF00u));
        kvtest::FillRect(f.layer8, r.x, r.y, r.w, r.h, TBpp8(77));
        kvtest::FillRect(f.layer64, r.x, r.y, r.w, r.h, Bpp64(TBpp32(0xFF00FF00u)));
        Tile32 before32;
        before32.Copy(f.layer32);
        switch (row.depth) {
        case 32:
            f.brush.UpdateBlt32(&f.brushInfo, &f.info, &f.rect);
            // Outside mode 1 the 32-bit layer must be left exactly as it was.
            if (row.mode != 1)
                EXPECT_TRUE(kvtest::SamePixels(f.layer32, before32));
            else
                f.Expect(f.copy32, row.tmpEraser ? TBltType::SubAlpha : TBltType::NormalDA, f.info.color,
                         &f.density.density8, -1, f.layer32);
            break;
        case 8:
            f.brush.UpdateBlt8(&f.brushInfo, &f.info, &f.rect);
            // The 8-bit rows all use mode 1, so each one expects the blit.
            f.Expect(f.copy8, row.tmpEraser ? TBltType::Sub : TBltType::Color,
                     TBpp8(static_cast<uint8_t>(CBrushInfo::Color8(f.info.color))), &f.density.density8, -1, f.layer8);
            break;
        case 64:
            f.brush.UpdateBlt64(&f.brushInfo, &f.info, &f.rect);
            // Outside mode 1 the sampled 64-bit pixel keeps the green written above.
            if (row.mode != 1)
                EXPECT_EQ(PointGet(&f.layer64, 100, 100), Bpp64(TBpp32(0xFF00FF00u)));
            else
                f.Expect(f.copy64, row.tmpEraser ? TBltType::SubAlpha : TBltType::NormalDA, Bpp64(f.info.color),
                         &f.density.density16, -1, f.layer64);
            break;
        }
    }
}

TEST(WriteBack, AScriptSpanningMoreThan1000PixelsWritesCellByCell) {
    // The dirty cells of 128 pixels span 896 or 1024 pixels.
    for (const int lastCell : {6, 7}) {
        CMangaDensity density;
        // The layer, copy and work images share one 1300 × 140 size, so canvas and layer
        // coordinates coincide here.
        density.ResizeDensity(1300, 140);
        Tile32 layer, copy;
        layer.Resize(1300, 140);
        copy.Resize(1300, 140);
        kvtest::FillRect(layer, 0, 0, 1300, 140, TBpp32(0xFF00FF00u));  // differs from the empty copy
        kvtest::FillRect(density.density8, 10, 10, 20, 20, TBpp8(255));
        CMangaBrush b;
        b.Set32(&layer, &copy, &density, nullptr);
        b.SetType(BRUSH_PROGRAM);
        b.scriptMode = 1;
        b.scriptDirty.Resize(1300, 140);
        // One mark in cell 0 and one in cell lastCell, so the dirty cells cover columns 0 to
        // (lastCell + 1) × 128.
        b.scriptDirty.Add(0, 0, 10, 10);
        b.scriptDirty.Add(lastCell * 128, 0, 1, 1);
        // lastCell 6 spans 896 pixels, not more than 1000, so the whole rectangle is written;
        // lastCell 7 spans 1024, so the write goes cell by cell.
        const bool byCell = (lastCell + 1) * 128 > 1000;
        EXPECT_EQ(b.UseDirty(true, false), byCell);
        CMangaBrushUpdateInfo info;
        CBrushInfo brush;
        const NRECT rect(0, 0, 1300, 140);
        // Default update info and brush settings are enough, since only the script blit path and
        // its extent are checked.
        b.UpdateBlt32(&brush, &info, &rect);
        // Column 500 lies in no dirty cell: restored only when the whole
        // rectangle is written.
        EXPECT_EQ(PointGet(&layer, 500, 50).value, byCell ? 0xFF00FF00u : 0u) << lastCell;
        EXPECT_EQ(PointGet(&layer, 15, 15).value, 0xFF000000u);  // painted in either case
        EXPECT_EQ(PointGet(&layer, 60, 60).value, 0u);           // restored in either case
    }
}

TEST(WriteBack, TheStampCopiesThePreStrokePixelsFromItsOffset) {
    for (const bool protect : {false, true}) {
        Filled f(32);
        f.brush.SetType(BRUSH_STAMP);
        f.brush.SetProtectAlpha(protect);
        // Each covered pixel takes the copy's pixel 90 to the right and 25 below.
        f.brushInfo.stampOffsetX = 90;
        f.brushInfo.stampOffsetY = 25;
        f.brush.UpdateBlt32(&f.brushInfo, &f.info, &f.rect);
        for (int y = f.rect.y; y < f.rect.y + f.rect.h; y += 7) {
            for (int x = f.rect.x; x < f.rect.x + f.rect.w; x += 5) {
                // Starts from the copy at that pixel. Where the density is 0 the layer must keep
                // the copy's pixel.
                TBpp32 expected = PointGet(&f.copy32, x, y);
                // Density is read in canvas coordinates, so the layer pixel is shifted by the
                // offset.
                const int m = PointGet(&f.density.density8, x + kOffX, y + kOffY).value;
                const TBpp32 from = PointGet(&f.copy32, x + 90, y + 25);
                if (m != 0) {
                    // Protect alpha blends the offset pixel without changing the destination
                    // alpha; otherwise the blend takes destination alpha into account.
                    if (protect)
                        PixelSet(&expected, &from, static_cast<uint8_t>(m));
                    else
                        PixelSetDA(&expected, &from, static_cast<uint8_t>(m));
                }
                ASSERT_EQ(PointGet(&f.layer32, x, y).value, expected.value) << x << "," << y << " " << protect;
            }
        }
        // A locked layer's transparent pixels stay transparent.
        EXPECT_EQ(PointGet(&f.layer32, 58, 50).a, protect ? 0 : 170);
    }
    // Offset (0, 0) copies the copy onto itself: nothing shows.
    Filled f(32);
    // The default stamp offset is (0, 0).
    f.brush.SetType(BRUSH_STAMP);
    f.brush.UpdateBlt32(&f.brushInfo, &f.info, &f.rect);
    EXPECT_TRUE(kvtest::SamePixels(f.layer32, f.copy32));
}

// A 2 × 2 texture of each depth.
struct Textures {
    // Each texture has four distinct texels, so the pattern rows can tell which texel lands on
    // which pixel.
    CImage32 t32;
    CImage8 t8;
    CImage1 t1;
    Textures() {
        t32.Resize(2, 2);
        t32.PixelSet(0, 0, TBpp32(0xFF000000u));
        t32.PixelSet(1, 0, TBpp32(0xFFFFFFFFu));
        t32.PixelSet(0, 1, TBpp32(0x80204060u));
        t32.PixelSet(1, 1, TBpp32(0x00000000u));
        t8.Resize(2, 2);
        t8.PixelSet(0, 0, TBpp8(255));
        t8.PixelSet(1, 0, TBpp8(0));
        t8.PixelSet(0, 1, TBpp8(100));
        t8.PixelSet(1, 1, TBpp8(200));
        t1.Resize(2, 2);
        t1.PixelSet(0, 0, TBpp1(1));
        t1.PixelSet(1, 0, TBpp1(0));
        t1.PixelSet(0, 1, TBpp1(0));
        t1.PixelSet(1, 1, TBpp1(1));
    }
};

// The pattern is the stamp tool's texture mode; the brush pen would take the
// tip material instead.
struct StampTool {
    // Holds the global tool as it was before the test changed it.
    CMangaTool saved;
    // Switches the global tool to the stamp, since the pattern write-back only paints in that
    // mode. The destructor puts the saved tool back.
    StampTool() {
        saved.Copy(MangaTool());
        MangaTool()->SetBrushStamp();
    }
    ~StampTool() { MangaTool()->Copy(&saved); }
};

// Each row blits the pattern over the hand-filled work images at one depth with one texture kind,
// then checks chosen pixels against the texels.
TEST(WriteBack, ThePatternPaintsItsTextureThroughTheDensity) {
    StampTool tool;
    Textures tex;
    // Layer pixel (x, y) reads texture pixel (x mod 2, y mod 2); density 170
    // or 255 in the painted blocks; a clean layer shows the bare pattern.
    struct Row {
        const char* what;
        int depth;
        bool t32, t8, t1, colourMode, erase;
        std::function<void(Filled&)> check;
    };
    const int x0 = 128, y0 = 98;  // layer (128, 98) is canvas (100, 110): density 255, texel (0, 0)
    const Row rows[] = {
        {"32: texture colours", 32, true, false, false, false, false,
         [&](Filled& f) {
             EXPECT_EQ(PointGet(&f.layer32, x0, y0).value, 0xFF000000u);
             EXPECT_EQ(PointGet(&f.layer32, x0 + 1, y0).value, 0xFFFFFFFFu);
             EXPECT_EQ(PointGet(&f.layer32, x0 + 1, y0 + 1).value, 0u);  // the transparent texel adds nothing
         }},
        {"32: foreground by darkness", 32, true, false, false, true, false,
         [&](Filled& f) {
             // In colour mode the black texel gives the foreground colour at full alpha, and the
             // white texel adds no alpha.
             EXPECT_EQ(PointGet(&f.layer32, x0, y0).value, 0xFF204080u);
             EXPECT_EQ(PointGet(&f.layer32, x0 + 1, y0).a, 0);
         }},
        {"32: 8-bit texture as alpha of black", 32, false, true, false, false, false,
         [&](Filled& f) {
             EXPECT_EQ(PointGet(&f.layer32, x0, y0).value, 0xFF000000u);
             // The 8-bit texel 100 becomes alpha 0x64, which is 100, over black.
             EXPECT_EQ(PointGet(&f.layer32, x0, y0 + 1).value, 0x64000000u);
         }},
        {"8: darkness of the colour texture", 8, true, false, false, false, false,
         [&](Filled& f) {
             // At 8 bits the colour texture's black texel gives 255 and its white texel gives 0.
             EXPECT_EQ(PointGet(&f.layer8, x0, y0).value, 255);
             EXPECT_EQ(PointGet(&f.layer8, x0 + 1, y0).value, 0);
         }},
        {"8: the 8-bit texture", 8, false, true, false, false, false,
         [&](Filled& f) { EXPECT_EQ(PointGet(&f.layer8, x0, y0 + 1).value, 100); }},
        {"1: bits of the 1-bit texture", 1, false, false, true, false, false,
         [&](Filled& f) {
             // The 1-bit texture's bits appear as they are where the density is 255.
             EXPECT_EQ(PointGet(&f.layer1, x0, y0).value, 1);
             EXPECT_EQ(PointGet(&f.layer1, x0 + 1, y0 + 1).value, 1);
             EXPECT_EQ(PointGet(&f.layer1, x0 + 1, y0).value, 0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Filled f(row.depth);
        // The copies are cleared, so the layer inside the rectangle shows only the pattern over an
        // empty background.
        kvtest::FillRect(f.copy32, 0, 0, kW, kH, TBpp32(0u));
        kvtest::FillRect(f.copy8, 0, 0, kW, kH, TBpp8(0));
        kvtest::FillRect(f.copy1, 0, 0, kW, kH, TBpp1(0));
        f.brush.SetType(BRUSH_PATTERN);
        f.brush.SetTexture(row.t32 ? &tex.t32 : nullptr, row.t8 ? &tex.t8 : nullptr, row.t1 ? &tex.t1 : nullptr);
        // prop.value[0] 1 picks colour mode, in which the texture's darkness paints the foreground
        // colour.
        f.brushInfo.prop.value[0] = row.colourMode ? 1 : 0;
        if (row.depth == 32) f.brush.UpdateBlt32(&f.brushInfo, &f.info, &f.rect);
        if (row.depth == 8) f.brush.UpdateBlt8(&f.brushInfo, &f.info, &f.rect);
        if (row.depth == 1) f.brush.UpdateBlt1(&f.brushInfo, &f.rect);
        row.check(f);
    }
}

TEST(WriteBack, ThePatternPaintsNothingWhileThePenDrawsWithoutTips) {
    Textures tex;
    Filled f(32);
    f.brush.SetType(BRUSH_PATTERN);
    f.brush.SetTexture(&tex.t32, nullptr, nullptr);
    {
        // Keeps the stamp tool's save and restore around the switch to the pen, so the global tool
        // is put back after the blit.
        StampTool restore;
        MangaTool()->SetBrushPen();
        f.brush.UpdateBlt32(&f.brushInfo, &f.info, &f.rect);
    }
    // While the pen is the tool, the pattern write-back leaves the layer equal to its copy.
    EXPECT_TRUE(kvtest::SamePixels(f.layer32, f.copy32));
}

TEST(Compositing, PatternErasingNeedsAFullUnitOfStrength) {
    StampTool tool;
    // 32 bits: pattern alpha 1 × density 200 is below 255: the pixel stays.
    CImage8 faint;
    // A 1 × 1 texture, so every pixel reads the same texel.
    faint.Resize(1, 1);
    faint.PixelSet(0, 0, TBpp8(1));
    Filled f(32);
    kvtest::FillRect(f.layer32, 0, 0, kW, kH, TBpp32(0xFF123456u));
    kvtest::FillRect(f.density.density8, 0, 0, kW, kH, TBpp8(200));
    f.brush.SetTexture(nullptr, &faint, nullptr);
    f.brush.SetTmpEraser(true);
    f.brush.PatternBlt32(&f.brushInfo, &f.info, &f.rect);
    EXPECT_EQ(PointGet(&f.layer32, 100, 100).value, 0xFF123456u);
    faint.PixelSet(0, 0, TBpp8(128));  // 128 × 200 / 255 = 100
    f.brush.PatternBlt32(&f.brushInfo, &f.info, &f.rect);
    // Texel 128 at density 200 gives 128 × 200 / 255 ≈ 100.4, so 100 is taken from alpha 255,
    // leaving 155 (0x9B).
    EXPECT_EQ(PointGet(&f.layer32, 100, 100).value, 0x9B123456u);

    // 1 bit: density 100 never erases, even a dark pattern.
    CImage1 dark;
    dark.Resize(1, 1);
    dark.PixelSet(0, 0, TBpp1(1));
    Filled g(1);
    kvtest::FillRect(g.layer1, 0, 0, kW, kH, TBpp1(1));
    kvtest::FillRect(g.density.density8, 0, 0, kW, kH, TBpp8(100));
    g.brush.SetTexture(nullptr, nullptr, &dark);
    g.brush.SetTmpEraser(true);
    g.brush.PatternBlt1(&g.brushInfo, &g.rect);
    // With density 100 the pixel keeps its bit, even under a dark texel.
    EXPECT_EQ(PointGet(&g.layer1, 100, 100).value, 1);
    kvtest::FillRect(g.density.density8, 0, 0, kW, kH, TBpp8(128));
    g.brush.PatternBlt1(&g.brushInfo, &g.rect);
    // With density 128 the same pattern clears the bit.
    EXPECT_EQ(PointGet(&g.layer1, 100, 100).value, 0);
}

TEST(Compositing, BlendMixesBaseAndOverByTheWeight) {
    Tile32 dst, over, base;
    Tile8 weight;
    for (auto* t : {&dst, &over, &base}) t->Resize(16, 4);
    weight.Resize(20, 10);
    CMangaBrush b;
    // The weight image is read shifted by (2, 3), which is why the weights are written at column x
    // + 2 of row 3.
    b.SetMaskOffset(2, 3);
    // Columns: weight 0, 255, 129 over an opaque base; weight 0, 255, 129
    // over a transparent base.
    const uint8_t weights[] = {0, 255, 129, 0, 255, 129};
    for (int x = 0; x < 6; ++x) {
        PointSet(&base, x, 0, TBpp32(x < 3 ? 0xFF102030u : 0x00102030u));
        PointSet(&over, x, 0, TBpp32(0x80F0E0D0u));
        PointSet(&weight, x + 2, 3, TBpp8(weights[x]));
    }
    for (const bool protect : {false, true}) {
        b.SetProtectAlpha(protect);
        const NRECT r(0, 0, 6, 1);
        b.Blend(&r, &dst, &over, &base, &weight);
        // Weight 0 gives the base pixel unchanged.
        EXPECT_EQ(PointGet(&dst, 0, 0).value, 0xFF102030u);
        // Weight 255 gives over's pixel. Protect alpha keeps the base's alpha 255.
        EXPECT_EQ(PointGet(&dst, 1, 0).value, protect ? 0xFFF0E0D0u : 0x80F0E0D0u);
        // (16 × 126 + 240 × 129) / 255 = 129.3 rounded down, and so on.
        EXPECT_EQ(PointGet(&dst, 2, 0).value, protect ? 0xFF818180u : 0xBE818180u);
        // Over a transparent base the colour is over's, the alpha A × l / 255.
        EXPECT_EQ(PointGet(&dst, 3, 0).value, 0x00F0E0D0u);
        // Over a transparent base, weight 255 gives alpha 128 × 255 / 255 = 128; protect alpha
        // keeps 0.
        EXPECT_EQ(PointGet(&dst, 4, 0).value, protect ? 0x00F0E0D0u : 0x80F0E0D0u);
        // Weight 129 gives 128 × 129 / 255 ≈ 64.8, rounded down to 64 (0x40). At column 2 the
        // unprotected alpha is (255 × 126 + 128 × 129) / 255 ≈ 190.8, which gives 0xBE.
        EXPECT_EQ(PointGet(&dst, 5, 0).value, protect ? 0x00F0E0D0u : 0x40F0E0D0u);
    }
    Tile8 d8, o8, b8;
    for (auto* t : {&d8, &o8, &b8}) t->Resize(4, 4);
    PointSet(&o8, 0, 0, TBpp8(200));
    PointSet(&b8, 0, 0, TBpp8(100));
    // Sets the weight for the 8-bit check; the mask offset is still (2, 3).
    PointSet(&weight, 2, 3, TBpp8(129));
    const NRECT r(0, 0, 1, 1);
    b.Blend(&r, &d8, &o8, &b8, &weight);
    // (100 × 126 + 200 × 129) / 255 = 38400 / 255 ≈ 150.6, rounded down to 150.
    EXPECT_EQ(PointGet(&d8, 0, 0).value, 150);  // 150.6 rounded down
}

TEST(Compositing, BltParamSizesTheSoftEdgeAndNamesTheScriptBlit) {
    CMangaBrush b;
    CBrushInfo info;
    double radius;
    int count;
    bool pen, eraser;
    // Soft-edge property 0 gives radius 1 and 5 steps; 100 gives about 5.333 and 18 steps.
    info.prop.value[0] = 0;
    b.BltParam(&info, 32, &radius, &count, &pen, &eraser);
    EXPECT_DOUBLE_EQ(radius, 1.0);
    EXPECT_EQ(count, 5);
    info.prop.value[0] = 100;
    b.BltParam(&info, 32, &radius, &count, &pen, &eraser);
    EXPECT_NEAR(radius, 5.3333, 1e-4);
    EXPECT_EQ(count, 18);
    // A plain brush is neither the script pen nor the script eraser.
    EXPECT_FALSE(pen || eraser);
    b.SetType(BRUSH_PROGRAM);
    b.scriptMode = 1;
    b.BltParam(&info, 32, &radius, &count, &pen, &eraser);
    // A script brush in mode 1 counts as the pen, or as the eraser once the temporary eraser is
    // on.
    EXPECT_TRUE(pen && !eraser);
    b.SetTmpEraser(true);
    b.BltParam(&info, 32, &radius, &count, &pen, &eraser);
    EXPECT_TRUE(!pen && eraser);
    // Script mode 0 clears both flags again.
    b.scriptMode = 0;
    b.BltParam(&info, 32, &radius, &count, &pen, &eraser);
    EXPECT_FALSE(pen || eraser);
}

TEST(Compositing, UseDirtyAbove1000PixelsEitherWay) {
    struct Row {
        int w, h;
        bool expected;
    };
    // The switch needs more than 1000 pixels in either direction: 1000 × 1000 stays false, and
    // 1001 in width or in height turns it on.
    for (const Row row : {Row{1000, 1000, false}, Row{1001, 10, true}, Row{10, 1001, true}}) {
        CMangaBrush b;
        b.scriptDirty.Resize(2000, 2000, 1);  // cells of one pixel: the box is exact
        b.scriptDirty.Add(0, 0, row.w, row.h);
        EXPECT_EQ(b.UseDirty(true, false), row.expected) << row.w << "x" << row.h;
        // Either flag alone gives the same answer; with both false the dirty box is never used.
        EXPECT_EQ(b.UseDirty(false, true), row.expected);
        EXPECT_FALSE(b.UseDirty(false, false));
    }
}

}  // namespace
}  // namespace neet
