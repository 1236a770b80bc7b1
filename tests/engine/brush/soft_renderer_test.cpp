// The airbrush, blur, finger, colour mix and watercolour renderers: each dab
// against its circle drawn with the kernel and the parameters the renderer's
// rules name, the finger and the mix on their lazily copied layer, and the
// watercolour's paint against worked values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/thread.h"
#include "engine/brush/manga_brush.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/circle.h"
#include "engine/image/rect_blt.h"
#include "tests/engine/brush/brush_test_support.h"

namespace neet {
namespace {

using kvtest::BrushCanvas;
constexpr int kW = BrushCanvas::kW, kH = BrushCanvas::kH;
constexpr int kOffX = BrushCanvas::kOffX, kOffY = BrushCanvas::kOffY;

// Draws one dab of the type with the brush's renderer.
bool DrawDab(CMangaBrush& brush, CMangaBrushParam& param, int type) {
    bool placed = false;
    switch (type) {
    case BRUSH_AIR: brush.DrawAir(param, placed); break;
    case BRUSH_BLUR: brush.DrawBlur(param, placed); break;
    case BRUSH_FINGER: brush.DrawFinger(param, placed); break;
    case BRUSH_MIX: brush.DrawMix(param, placed); break;
    case BRUSH_WC: brush.DrawWC(param, placed); break;
    default: ADD_FAILURE() << "no soft type " << type;
    }
    return placed;
}

// A canvas with its brush bound and one dab ready, where the blue, the
// transparent and the half-transparent parts of the 32-bit layer meet and the
// 8-bit layer holds a ramp; the previous dab lies up and to the left.
struct Soft : BrushCanvas {
    CMangaBrushParam param;
    explicit Soft(int depth, bool withMask = false) : param(&stroke, &info, 10, 10) {
        Bind(depth, withMask);
        param.x = 195.3;
        param.y = 152.6;
        param.radius = 12.5;
        param.opacity = 200;
        param.aaRes = 25;  // the walk's grid, which the soft dabs do not use
        param.aaStepX = 5;
        brush.lastX = param.x - 7.4;
        brush.lastY = param.y + 3.2;
        brush.SetFirstPut(true);
    }
    CCirclePos Canvas() const { return {param.x + kOffX, param.y + kOffY, param.radius}; }
    CCirclePos Layer() const { return {param.x, param.y, param.radius}; }
    // The finger's and the mix's region around the previous dab.
    NRECT Region() const {
        const int reach = static_cast<int>(2 * param.radius + 1);
        NRECT r(static_cast<int>(brush.lastX) + kOffX, static_cast<int>(brush.lastY) + kOffY, 1, 1);
        r.Extend(reach, reach);
        r.Clip(kW, kH);
        return r;
    }
};

// Every pixel of the rectangle compared.
template <class A, class B>
::testing::AssertionResult SameIn(const A& a, const B& b, const NRECT& r) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (PointGet(&a, x, y).value != PointGet(&b, x, y).value)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << std::hex
                                                     << +PointGet(&a, x, y).value << " vs "
                                                     << +PointGet(&b, x, y).value;
    return ::testing::AssertionSuccess();
}

// The layer widened into a canvas-sized work image, as the finger and the mix
// copy it.
void Widen(BrushCanvas& c, Tile64& w) {
    w.Resize(kW, kH);
    CBltInfo<TBpp64> copy;
    copy.type = TBltType::Copy;
    BltRect(&copy, &w, 0, 0, &c.layer32, -kOffX, -kOffY, kW, kH);
}
void Widen(BrushCanvas& c, Tile16& w) {
    w.Resize(kW, kH);
    CBltInfo<TBpp16> copy;
    copy.type = TBltType::Copy;
    BltRect(&copy, &w, 0, 0, &c.layer8, -kOffX, -kOffY, kW, kH);
}

enum Target { kDensity16, kDensity8, kColor64, kWork16, kLayer1, kLayer8 };
enum Kernel { kAuto, kTile, kMix, kFinger };

// One renderer at one depth, and the circle its rules name.
struct CircleRow {
    const char* name;
    int depth, type;
    bool mask, infoAA, infoDither, tmpEraser, softEdge, protect;
    int opacity;  // the dab's
    // the circle
    Target target;
    Kernel kernel;
    uint64_t colour;  // the mix takes the mean under a disc of averageRadius instead
    int averageRadius;
    int kernelOpacity;
    bool aa;
    int res;
    bool unite, fade;
    double hardness;
    bool dither, destAlpha;
};

const CircleRow kCircleRows[] = {
    // name                        depth type         mask   AA     dith   eras   soft   prot   op
    {"Air64InASelection", 64, BRUSH_AIR, true, true, false, false, false, false, 200,
     kDensity16, kAuto, 65535, 0, 51400, true, 5, true, true, 1.0, false, false},
    {"Air32Dithered", 32, BRUSH_AIR, false, true, true, false, false, false, 200,
     kDensity16, kAuto, 65535, 0, 51400, true, 5, true, true, 1.0, true, false},
    {"Air8WithoutAA", 8, BRUSH_AIR, false, false, false, false, false, false, 120,
     kDensity16, kAuto, 65535, 0, 30840, false, 5, true, true, 1.0, false, false},
    {"Air1AlwaysDithers", 1, BRUSH_AIR, false, false, false, false, false, false, 200,
     kLayer1, kAuto, 1, 0, 200, true, 5, false, true, 1.0, true, false},
    {"Air1ErasingPaintsZero", 1, BRUSH_AIR, false, true, false, true, false, false, 255,
     kLayer1, kAuto, 0, 0, 255, true, 5, false, true, 1.0, true, false},
    {"Blur32NeverDithers", 32, BRUSH_BLUR, false, true, true, false, false, false, 200,
     kDensity8, kTile, 255, 0, 200, true, 3, false, true, 1.0, false, false},
    {"Blur8InASelection", 8, BRUSH_BLUR, true, true, false, false, false, false, 200,
     kDensity8, kTile, 255, 0, 200, true, 3, false, true, 1.0, false, false},
    {"Finger32", 32, BRUSH_FINGER, false, true, true, false, false, false, 200,
     kColor64, kFinger, 0, 0, 51200, true, 3, false, true, 1.0, false, true},
    {"Finger32CappedAt250", 32, BRUSH_FINGER, false, true, false, false, false, false, 255,
     kColor64, kFinger, 0, 0, 64000, true, 3, false, true, 1.0, false, true},
    {"Finger32ProtectAlphaInASelection", 32, BRUSH_FINGER, true, true, false, false, false, true, 255,
     kColor64, kFinger, 0, 0, 64000, true, 3, false, true, 1.0, false, true},
    {"Finger8", 8, BRUSH_FINGER, true, false, false, false, false, false, 200,
     kWork16, kFinger, 0, 0, 51200, false, 3, false, true, 1.0, false, false},
    {"Mix32", 32, BRUSH_MIX, false, true, true, false, false, false, 200,
     kColor64, kMix, 0, 9, 51200, true, 3, false, true, 1.0, false, false},
    {"Mix32FullOpacityInASelection", 32, BRUSH_MIX, true, true, false, false, false, false, 255,
     kColor64, kMix, 0, 9, 65280, true, 3, false, true, 1.0, false, false},
    {"Mix8", 8, BRUSH_MIX, false, true, false, false, false, false, 200,
     kWork16, kMix, 0, 9, 51200, true, 3, false, true, 1.0, false, false},
    {"WaterColour32Hard", 32, BRUSH_WC, false, true, false, false, false, false, 200,
     kColor64, kAuto, Bpp64(TBpp32(0xFF0AC863u)).value, 0, 51400, true, 5, false, false, 2.5, false, true},
    {"WaterColour32SoftDitheredInASelection", 32, BRUSH_WC, true, true, true, false, true, false, 200,
     kColor64, kAuto, Bpp64(TBpp32(0xFF0AC863u)).value, 0, 51400, true, 5, false, true, 2.5, true, true},
    {"WaterColour8Soft", 8, BRUSH_WC, true, false, false, false, true, false, 200,
     kLayer8, kAuto, 10, 0, 200, false, 5, false, true, 2.5, false, false},
    {"WaterColour8ErasingPaintsZero", 8, BRUSH_WC, false, true, false, true, false, false, 255,
     kLayer8, kAuto, 0, 0, 255, true, 5, false, false, 2.5, false, false},
};

void PrintTo(const CircleRow& r, std::ostream* os) { *os << r.name; }

template <class T>
CCircleInfo<T> CircleOf(const CircleRow& row, T colour) {
    CCircleInfo<T> c{};
    c.color = colour;
    c.opacity = static_cast<TOpacity<T>>(row.kernelOpacity);
    c.antialias = row.aa;
    c.scale = row.res;
    c.stepX = 1;
    c.stepY = 1;
    c.destAlpha = row.destAlpha;
    c.unionBlend = row.unite;
    c.fade = row.fade;
    c.hardness = row.hardness;
    c.dither = row.dither;
    c.above = false;
    return c;
}

// A dab straight into the layer: the copy with the circle, at layer
// coordinates, the mask read at the offset.
template <class Img>
void ExpectLayerDab(const CircleRow& row, const Soft& s, const Img& layer, const Img& copy,
                    typename Img::PixelType colour, Tile8* mask) {
    Img expected;
    expected.Copy(copy);
    auto c = CircleOf(row, colour);
    FillCircle_Auto(&c, &expected, s.Layer(), mask, kOffX, kOffY);
    EXPECT_TRUE(kvtest::SamePixels(layer, expected));
    EXPECT_FALSE(kvtest::SamePixels(layer, copy));
}

class SoftCircle : public ::testing::TestWithParam<CircleRow> {};

TEST_P(SoftCircle, PaintsTheCircleItsRulesName) {
    const CircleRow& row = GetParam();
    Soft s(row.depth, row.mask);
    s.info.AA = row.infoAA;
    s.info.dither = row.infoDither;
    s.brush.SetTmpEraser(row.tmpEraser);
    s.brush.SetProtectAlpha(row.protect);
    s.brushInfo.softEdge = row.softEdge;
    s.param.opacity = row.opacity;
    // A paint that neither picks up nor refills: its colour stays 0A C8 63.
    s.brushInfo.prop.value[0] = 0;
    s.brushInfo.prop.value[1] = 0;
    s.brushInfo.waterColor.R = 10.7;
    s.brushInfo.waterColor.G = 200.2;
    s.brushInfo.waterColor.B = 99.9;

    // The work images as the renderer finds them, before the dab.
    Tile64 work64;
    Widen(s, work64);
    Tile16 work16;
    Widen(s, work16);
    Tile64 snapshot64;
    snapshot64.Copy(work64);
    Tile16 snapshot16;
    snapshot16.Copy(work16);

    ASSERT_TRUE(DrawDab(s.brush, s.param, row.type));
    const double r = s.param.radius;
    EXPECT_EQ(s.param.rect, NRECT(static_cast<int>(195.3 - r - 2), static_cast<int>(152.6 - r - 2),
                                  static_cast<int>(2 * r + 4), static_cast<int>(2 * r + 4)));

    Tile8* mask = row.mask ? &s.mask : nullptr;
    const CCirclePos canvas = s.Canvas();
    const int sx = static_cast<int>(s.param.x - 7.4) + kOffX, sy = static_cast<int>(s.param.y + 3.2) + kOffY;
    const int cx = static_cast<int>(canvas.x), cy = static_cast<int>(canvas.y);
    switch (row.target) {
    case kDensity16: {
        Tile16 expected;
        expected.Resize(kW, kH);
        auto c = CircleOf(row, TBpp16(static_cast<uint16_t>(row.colour)));
        FillCircle_Auto(&c, &expected, canvas, mask, 0, 0);
        EXPECT_TRUE(kvtest::SamePixels(s.density.density16, expected));
        break;
    }
    case kDensity8: {
        Tile8 expected;
        expected.Resize(kW, kH);
        auto c = CircleOf(row, TBpp8(static_cast<uint8_t>(row.colour)));
        FillCircleTile(&c, &expected, canvas, mask, 0, 0);
        EXPECT_TRUE(kvtest::SamePixels(s.density.density8, expected));
        break;
    }
    case kColor64: {
        if (row.kernel == kAuto) {  // the watercolour paints onto the empty work image
            Tile64 expected;
            expected.Resize(kW, kH);
            auto c = CircleOf(row, TBpp64(row.colour));
            FillCircle_Auto(&c, &expected, canvas, mask, 0, 0);
            EXPECT_TRUE(kvtest::SamePixels(s.density.color64, expected));
        } else if (row.kernel == kFinger) {
            auto c = CircleOf(row, TBpp64(0));
            FillCircleFinger(&c, &work64, canvas, mask, &snapshot64, sx, sy, 0, 0, row.protect);
            EXPECT_TRUE(SameIn(s.density.color64, work64, s.Region()));
        } else {
            auto c = CircleOf(row, GetCircleAverage(&work64, cx, cy, row.averageRadius));
            ASSERT_NE(c.color.a, 0);
            FillCircleMix_Auto(&c, &work64, canvas, mask, 0, 0);
            EXPECT_TRUE(SameIn(s.density.color64, work64, s.Region()));
        }
        // The finger and the mix moved something.
        if (row.kernel != kAuto) {
            EXPECT_FALSE(SameIn(s.density.color64, snapshot64, s.Region()));
        }
        break;
    }
    case kWork16: {
        if (row.kernel == kFinger) {
            auto c = CircleOf(row, TBpp16(0));
            FillCircleFinger(&c, &work16, canvas, mask, &snapshot16, sx, sy, 0, 0);
        } else {
            auto c = CircleOf(row, GetCircleAverage(&work16, cx, cy, row.averageRadius));
            ASSERT_NE(c.color.value, 0);
            FillCircle_Auto(&c, &work16, canvas, mask, 0, 0);
        }
        EXPECT_TRUE(SameIn(s.density.density16, work16, s.Region()));
        EXPECT_FALSE(SameIn(s.density.density16, snapshot16, s.Region()));
        break;
    }
    case kLayer1: ExpectLayerDab(row, s, s.layer1, s.copy1, TBpp1(static_cast<uint8_t>(row.colour)), mask); break;
    case kLayer8: ExpectLayerDab(row, s, s.layer8, s.copy8, TBpp8(static_cast<uint8_t>(row.colour)), mask); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SoftCircle, ::testing::ValuesIn(kCircleRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoftDab, BlurFingerMixAndWatercolourPlaceNothingOn64And1BitLayers) {
    for (const int depth : {64, 1}) {
        for (const int type : {BRUSH_BLUR, BRUSH_FINGER, BRUSH_MIX, BRUSH_WC}) {
            SCOPED_TRACE(std::to_string(depth) + " type " + std::to_string(type));
            Soft s(depth);
            s.brush.SetType(static_cast<TBrushType>(type));
            EXPECT_FALSE(DrawDab(s.brush, s.param, type));
            EXPECT_EQ(s.density.Size(), 0);
            EXPECT_TRUE(kvtest::SamePixels(s.layer64, s.copy64));
            EXPECT_TRUE(kvtest::SamePixels(s.layer1, s.copy1));
        }
    }
}

TEST(Airbrush, OverlappingDabsUniteInsteadOfKeepingTheMaximumOrAdding) {
    Soft s(32);
    s.param.opacity = 120;
    const int x = static_cast<int>(s.param.x) + kOffX, y = static_cast<int>(s.param.y) + kOffY;
    ASSERT_TRUE(DrawDab(s.brush, s.param, BRUSH_AIR));
    const double once = PointGet(&s.density.density16, x, y).value;
    ASSERT_TRUE(DrawDab(s.brush, s.param, BRUSH_AIR));
    const double twice = PointGet(&s.density.density16, x, y).value;
    ASSERT_GT(once, 20000);
    EXPECT_NEAR(twice, once + once - once * once / 65535, 1.0);
    EXPECT_LT(twice, 2 * once);
}

TEST(Airbrush, A64BitStrokeStaysInsideTheSelection) {
    BrushCanvas c;
    c.Bind(64, true);
    c.brush.SetType(BRUSH_AIR);
    c.info.size = 40;
    c.brushInfo.pressWidth = false;
    c.info.color = TBpp32(0xFFE02010u);
    // Across the whole canvas: full selection left, none from canvas x 200.
    c.Feed(kvtest::PressureStroke(16, 40, 60, 290, 70));
    bool inside = false;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool same = PointGet(&c.layer64, x, y) == PointGet(&c.copy64, x, y);
            if (x + kOffX >= 200) {
                ASSERT_TRUE(same) << x << "," << y;
            }
            if (x + kOffX < 100 && !same) inside = true;
        }
    }
    EXPECT_TRUE(inside);
}

// ---- finger and mix ----

// A layer red on the left, then white (opaque), then transparent on the right,
// at both depths (8 bits: dark, light, light).
void RedWhiteClear(BrushCanvas& c) {
    kvtest::FillRect(c.layer32, 0, 0, 120, kH, TBpp32(0xFFFF0000u));
    kvtest::FillRect(c.layer32, 120, 0, 100, kH, TBpp32(0xFFFFFFFFu));
    kvtest::FillRect(c.layer32, 220, 0, kW - 220, kH, TBpp32(0u));
    kvtest::FillRect(c.layer8, 0, 0, 120, kH, TBpp8(240));
    kvtest::FillRect(c.layer8, 120, 0, kW - 120, kH, TBpp8(0));
    c.copy32.Copy(c.layer32);
    c.copy8.Copy(c.layer8);
}

std::vector<CStrokePoint> Across(double x0, double x1, double y) {
    std::vector<CStrokePoint> pts;
    for (double x = x0; x <= x1; x += 6) pts.emplace_back(x, y, 1.0, 0.0, 0);
    return pts;
}

TEST(Finger, DragsRedIntoWhiteAlongTheStroke) {
    for (const int depth : {32, 8}) {
        SCOPED_TRACE(depth);
        BrushCanvas c;
        RedWhiteClear(c);
        c.Bind(depth);
        c.brush.SetType(BRUSH_FINGER);
        c.info.size = 24;
        c.brushInfo.pressWidth = false;
        c.Feed(Across(90, 180, 100));
        if (depth == 32) {
            const TBpp32 on = PointGet(&c.layer32, 140, 100), off = PointGet(&c.layer32, 140, 140);
            EXPECT_EQ(on.r, 255);
            EXPECT_LT(on.g, 200) << std::hex << on.value;  // reddened
            EXPECT_EQ(on.g, on.b);
            EXPECT_EQ(on.a, 255);
            EXPECT_EQ(off.value, 0xFFFFFFFFu);
        } else {
            EXPECT_GT(PointGet(&c.layer8, 140, 100).value, 40);
            EXPECT_EQ(PointGet(&c.layer8, 140, 140).value, 0);
        }
        // Behind the start nothing moved.
        EXPECT_EQ(PointGet(&c.layer32, 40, 100), PointGet(&c.copy32, 40, 100));
    }
}

TEST(FingerAndMix, ALockedLayerKeepsItsAlpha) {
    // From white into the transparent part: without the lock the smear and
    // the mix carry alpha into it, with the lock every alpha stays.
    for (const int type : {BRUSH_FINGER, BRUSH_MIX}) {
        for (const bool protect : {false, true}) {
            SCOPED_TRACE(std::to_string(type) + (protect ? " locked" : " free"));
            BrushCanvas c;
            RedWhiteClear(c);
            c.Bind(32);
            c.brush.SetType(static_cast<TBrushType>(type));
            c.brush.SetProtectAlpha(protect);
            c.info.size = 30;
            c.brushInfo.pressWidth = false;
            c.Feed(Across(190, 260, 100));
            int gained = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const uint32_t a = PointGet(&c.layer32, x, y).a, was = PointGet(&c.copy32, x, y).a;
                    if (protect) {
                        ASSERT_EQ(a, was) << x << "," << y;
                    }
                    if (a > was) ++gained;
                }
            EXPECT_EQ(gained > 0, !protect);
        }
    }
}

TEST(Mix, OverTransparentPixelsChangesNothing) {
    for (const int depth : {32, 8}) {
        SCOPED_TRACE(depth);
        BrushCanvas c;
        RedWhiteClear(c);  // 8 bits: value 0 from x 120
        c.Bind(depth);
        c.brush.SetType(BRUSH_MIX);
        c.info.size = 20;
        c.brushInfo.pressWidth = false;
        EXPECT_FALSE(c.Feed(Across(240, 280, 120)).IsNull());
        EXPECT_TRUE(kvtest::SamePixels(c.layer32, c.copy32));
        EXPECT_TRUE(kvtest::SamePixels(c.layer8, c.copy8));
    }
}

TEST(Mix, AveragesUnderTheRadiusWithoutItsSoftRim) {
    // max(1, (int)(r / 1.4 + 0.5)); rings of colour around the centre make
    // every radius give its own mean.
    struct Row {
        double r;
        int averaged;
    };
    for (const Row row : {Row{0.5, 1}, Row{2.0, 1}, Row{2.2, 2}, Row{9.7, 7}, Row{10.6, 8}}) {
        SCOPED_TRACE(row.r);
        Soft s(32);
        s.param.x = 150.5;
        s.param.y = 100.5;
        s.param.radius = row.r;
        s.brush.lastX = s.param.x;
        s.brush.lastY = s.param.y;
        for (int y = 80; y < 121; ++y)
            for (int x = 130; x < 171; ++x) {
                const int ring = static_cast<int>(std::hypot(x - 150, y - 100));
                PointSet(&s.layer32, x, y, TBpp32(0xFF000000u | static_cast<uint32_t>(ring * 23 % 256) << 8));
            }
        Tile64 work;
        Widen(s, work);
        ASSERT_TRUE(DrawDab(s.brush, s.param, BRUSH_MIX));
        const int cx = 150 + kOffX, cy = 100 + kOffY;
        auto mixed = [&](int radius, Tile64& w) -> Tile64& {
            w.Copy(work);
            CCircleInfo<TBpp64> c{};
            c.color = GetCircleAverage(&w, cx, cy, radius);
            c.opacity = 51200;
            c.antialias = true;
            c.scale = 3;
            c.stepX = c.stepY = 1;
            c.fade = true;
            c.hardness = 1.0;
            FillCircleMix_Auto(&c, &w, s.Canvas(), nullptr, 0, 0);
            return w;
        };
        Tile64 expected, other;
        EXPECT_TRUE(SameIn(s.density.color64, mixed(row.averaged, expected), s.Region()));
        EXPECT_FALSE(SameIn(s.density.color64, mixed(row.averaged + 1, other), s.Region()));
    }
}

TEST(FingerAndMix, ACellIsCopiedFromTheLayerOncePerStroke) {
    Soft s(32);
    const int x = static_cast<int>(s.param.x), y = static_cast<int>(s.param.y);
    ASSERT_TRUE(DrawDab(s.brush, s.param, BRUSH_FINGER));
    s.brush.SetFirstPut(false);
    const TBpp64 smeared = PointGet(&s.density.color64, x + kOffX, y + kOffY);
    // The layer changes under the work image: later dabs and write-backs of
    // the stroke keep working on what the work image holds.
    kvtest::FillRect(s.layer32, 0, 0, kW, kH, TBpp32(0xFF00FF00u));
    NRECT near(x + kOffX - 3, y + kOffY - 3, 7, 7);
    s.brush.AddDirty32(&near);
    EXPECT_EQ(PointGet(&s.density.color64, x + kOffX, y + kOffY), smeared);
    ASSERT_TRUE(DrawDab(s.brush, s.param, BRUSH_FINGER));
    EXPECT_NE(PointGet(&s.density.color64, x + kOffX - 5, y + kOffY).g, 65535);
    // A cell no dab came near is copied now, from the layer as it is.
    NRECT far(40, 40, 2, 2);
    s.brush.AddDirty32(&far);
    EXPECT_EQ(Bpp32(PointGet(&s.density.color64, 41, 41)).value, 0xFF00FF00u);
    // A new stroke copies every cell again.
    s.brush.SetFirstPut(true);
    ASSERT_TRUE(DrawDab(s.brush, s.param, BRUSH_MIX));
    EXPECT_EQ(Bpp32(PointGet(&s.density.color64, x + kOffX + 30, y + kOffY)).value, 0xFF00FF00u);
}

// The finger fed along a stroke with NRun's workers or on one thread.
template <int D>
struct FingerRun : BrushCanvas {
    FingerRun(double size, bool threads, bool withMask) {
        const bool was = NMultiThread();
        NSetMultiThread(threads);
        Bind(D, withMask);
        brush.SetType(BRUSH_FINGER);
        info.size = size;
        brushInfo.pressWidth = false;
        Feed(kvtest::PressureStroke(7, 60, 70, 250, 190));
        NSetMultiThread(was);
    }
};

TEST(Finger, BandedDabsEqualSerialOnes) {
    // Radius (size / 2 × 1.4) just above 100, 300 and 1400.
    for (const double size : {143.0, 429.0, 2000.0}) {
        for (const bool withMask : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + (withMask ? " in a selection" : ""));
            FingerRun<32> a(size, true, withMask), b(size, false, withMask);
            EXPECT_TRUE(kvtest::SamePixels(a.density.color64, b.density.color64));
            EXPECT_TRUE(kvtest::SamePixels(a.layer32, b.layer32));
            EXPECT_FALSE(kvtest::SamePixels(a.layer32, a.copy32));
            FingerRun<8> c(size, true, withMask), d(size, false, withMask);
            EXPECT_TRUE(kvtest::SamePixels(c.density.density16, d.density.density16));
            EXPECT_TRUE(kvtest::SamePixels(c.layer8, d.layer8));
        }
    }
}

// ---- watercolour ----

TEST(WaterColour, OnATransparentCanvasThePaintKeepsTheBrushColour) {
    BrushCanvas c;
    c.Bind(32);
    c.brush.SetType(BRUSH_WC);
    c.brushInfo.SetWC();
    c.brushInfo.pressWidth = false;
    c.info.size = 10;
    c.info.color = TBpp32(0xFF3A7DC4u);
    c.Feed(Across(10, 50, 120));  // the transparent left of the layer
    const CWaterColor& wc = c.brushInfo.waterColor;
    EXPECT_EQ(wc.R, 0x3A);
    EXPECT_EQ(wc.G, 0x7D);
    EXPECT_EQ(wc.B, 0xC4);
    const TBpp32 laid = PointGet(&c.layer32, 30, 120);
    EXPECT_EQ(laid.value & 0xFFFFFFu, 0x3A7DC4u);
    EXPECT_GT(laid.a, 0);
}

TEST(WaterColour, TheFirstDabOnAnOpaqueCanvasStartsSeventyPercentOfTheWay) {
    // Blue 20 60 A0 under red, refill 30 and mixability 70: the start is
    // 98.9, 67.2, 112; the first dab picks up 0.14 of the blue and refills
    // 0.045 of the red: 96.98, 68.03, 113.38.
    Soft s(32);
    s.brushInfo.SetWC();
    s.brushInfo.softEdge = false;  // the centre takes the paint whole
    s.info.color = TBpp32(0xFFFF0000u);
    s.info.size = 20;
    s.param.x = 120.5;
    s.param.y = 60.5;
    s.param.opacity = 255;
    CStrokePoint first(s.param.x, s.param.y, 1.0, 0.0, 0);
    s.stroke.Add(first);
    s.brush.SetType(BRUSH_WC);
    s.brush.UpdateInit(&s.stroke, &s.info);
    ASSERT_TRUE(DrawDab(s.brush, s.param, BRUSH_WC));
    const CWaterColor& wc = s.brushInfo.waterColor;
    EXPECT_NEAR(wc.R, 96.97997, 1e-9);
    EXPECT_NEAR(wc.G, 68.02656, 1e-9);
    EXPECT_NEAR(wc.B, 113.3776, 1e-9);
    // The dab's centre takes the paint whole.
    EXPECT_EQ(PointGet(&s.density.color64, 120 + kOffX, 60 + kOffY), Bpp64(TBpp32(0xFF604471u)));
}

TEST(WaterColour, WithoutRefillThePaintDriftsTowardsTheCanvas) {
    // Red paint over the half-transparent C0 40 20 (alpha 0x80): each dab
    // moves it 0.2 × 128/255 of the way, and nothing pulls it back.
    Soft s(32);
    s.brushInfo.prop.value[0] = 100;
    s.brushInfo.prop.value[1] = 0;
    CWaterColor& wc = s.brushInfo.waterColor;
    wc.paint = TBpp32(0xFFFF0000u);
    wc.R = 255;
    wc.G = 0;
    wc.B = 0;
    s.param.radius = 10;
    s.param.y = 180;
    const double k = 1 - 0.2 * 128 / 255.0;
    double f = 1;
    for (int i = 0; i < 6; ++i) {
        s.param.x = 130 + 30 * i;  // each dab clear of the paint of the last
        ASSERT_TRUE(DrawDab(s.brush, s.param, BRUSH_WC));
        f *= k;
        EXPECT_NEAR(wc.R, 0xC0 + (255 - 0xC0) * f, 1e-9) << i;
        EXPECT_NEAR(wc.G, 0x40 * (1 - f), 1e-9);
        EXPECT_NEAR(wc.B, 0x20 * (1 - f), 1e-9);
    }
}

TEST(WaterColour, TheFourSamplesLieAtTheDabsCornersOverTheLayer) {
    // Paint laid in the stroke at exactly the four points (x ± r/1.4,
    // y ± r/1.4), truncated, over a transparent layer: a full pick-up moves
    // black paint 0.2 of the way to green (51); a missed point would leave
    // 3/4 of it.
    struct Row {
        double x, y;
        int points[4][2];
    };
    const Row rows[] = {
        {45.3, 40.7, {{35, 30}, {55, 30}, {55, 50}, {35, 50}}},
        {45.9, 5.5, {{35, -4}, {55, -4}, {55, 15}, {35, 15}}},  // truncated toward zero, not down
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.y);
        Soft s(32);
        s.param.x = row.x;
        s.param.y = row.y;
        s.param.radius = 14;
        CWaterColor wc;
        for (const auto& p : row.points)
            PointSet(&s.density.color64, p[0] + kOffX, p[1] + kOffY, Bpp64(TBpp32(0xFF00FF00u)));
        s.brush.MixWC32(s.param, &wc, 14 / 1.4, 0.2, 0.0);
        EXPECT_NEAR(wc.G, 51, 1e-9);
        EXPECT_EQ(wc.R, 0);
    }
    // Half-transparent paint over an opaque layer: what the canvas shows.
    Soft s(32);
    s.param.x = 100.2;
    s.param.y = 50.2;
    const TBpp64 paint = Bpp64(TBpp32(0x8000FF00u));
    for (const auto& p : {std::pair{90, 40}, std::pair{110, 40}, std::pair{110, 60}, std::pair{90, 60}})
        PointSet(&s.density.color64, p.first + kOffX, p.second + kOffY, paint);
    TBpp32 shown(0xFF2060A0u);
    const TBpp32 narrow = Bpp32(paint);
    PixelSetDA(&shown, &narrow, 255);
    CWaterColor wc;
    s.brush.MixWC32(s.param, &wc, 10, 1.0, 0.0);
    EXPECT_NEAR(wc.R, R32(shown), 1e-9);
    EXPECT_NEAR(wc.G, G32(shown), 1e-9);
    EXPECT_NEAR(wc.B, B32(shown), 1e-9);

    // 8 bits: the layer's values at the four points.
    Soft e(8);
    e.param.x = 50.6;
    e.param.y = 60.2;
    for (const auto& p : {std::pair{40, 50}, std::pair{60, 50}, std::pair{60, 70}, std::pair{40, 70}})
        PointSet(&e.layer8, p.first, p.second, TBpp8(200));
    CWaterColor ink;
    e.brush.MixWC8(e.param, &ink, 10, 0.2, 0.0);
    EXPECT_NEAR(ink.R, 40, 1e-9);
}

}  // namespace
}  // namespace neet
