// The write-back of the blur, the finger and the mix: the blurred copy laid
// over the layer by the density, however the updates cut the stroke, and the
// smeared work image copied back.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/brush/manga_brush.h"
#include "engine/image/filter_job.h"
#include "engine/image/gauss_blur.h"
#include "engine/image/rect_blt.h"
#include "tests/engine/brush/brush_test_support.h"

namespace neet {
namespace {

using kvtest::BrushCanvas;
constexpr int kW = BrushCanvas::kW, kH = BrushCanvas::kH;
constexpr int kOffX = BrushCanvas::kOffX, kOffY = BrushCanvas::kOffY;

// The image copied over the rectangle of src (same place).
template <class Img>
void CopyOver(Img& dst, Img& src, const NRECT& r) {
    CBltInfo<typename Img::PixelType> copy;
    copy.type = TBltType::Copy;
    BltRect(&copy, &dst, r.x, r.y, &src, r.x, r.y, r.w, r.h);
}

// The pre-stroke copy blurred in one go over the range.
template <class Img>
void Blurred(const Img& copy, Img& out, NRECT range, double radius) {
    out.Copy(copy);
    range.Clip(kW, kH);
    CFilterInfo job;
    job.rect = range;
    ASSERT_TRUE(GaussBlurBox(&job, out, radius));
}

// The layer is its copy with the copy, blurred in one go over the range,
// laid over the rectangles.
template <class Img>
::testing::AssertionResult BlurredOver(const Img& layer, const Img& copy, NRECT range, double radius,
                                       std::initializer_list<NRECT> rects) {
    Img blurred, expected;
    Blurred(copy, blurred, range, radius);
    expected.Copy(copy);
    for (const NRECT& r : rects) CopyOver(expected, blurred, r);
    return kvtest::SamePixels(layer, expected);
}

// A blur brush of the diameter and blur amount, bound at the depth.
struct BlurCanvas : BrushCanvas {
    BlurCanvas(int depth, double size, int amount) {
        Bind(depth);
        brush.SetType(BRUSH_BLUR);
        brushInfo.SetBlur();
        brushInfo.prop.value[0] = amount;
        info.size = size;
    }
    void WriteBack(const NRECT& r) {
        if (brush.depth == 32)
            brush.UpdateBlt32(&brushInfo, &info, &r);
        else
            brush.UpdateBlt8(&brushInfo, &info, &r);
    }
};

struct BlurSize {
    double size;
    int amount;
    double radius;  // d/64 + (d/12 - d/64) × amount / 100
    int margin;     // (int)(3 × radius + 2)
};
const BlurSize kBlurSizes[] = {
    {64, 0, 1.0, 5},
    {120, 50, 5.9375, 19},
    {300, 100, 25.0, 77},
    {500, 30, 17.96875, 55},
};

TEST(BlurWriteBack, UnderFullDensityTheLayerIsTheCopyBlurredByTheBrushSize) {
    for (const int depth : {32, 8}) {
        for (const BlurSize& row : kBlurSizes) {
            // One rectangle inside, one at the layer's top edge (the left
            // edge of the canvas).
            for (const NRECT rect : {NRECT(60, 50, 150, 120), NRECT(-kOffX, 0, 90, 70)}) {
                SCOPED_TRACE(std::to_string(depth) + " size " + std::to_string(row.size) + " at " +
                             std::to_string(rect.x));
                BlurCanvas c(depth, row.size, row.amount);
                kvtest::FillRect(c.density.density8, 0, 0, kW, kH, TBpp8(255));
                c.WriteBack(rect);
                NRECT range = rect;
                range.Extend(row.margin, row.margin);
                EXPECT_TRUE(depth == 32 ? BlurredOver(c.layer32, c.copy32, range, row.radius, {rect})
                                        : BlurredOver(c.layer8, c.copy8, range, row.radius, {rect}));
            }
        }
    }
}

TEST(BlurWriteBack, PartsBlurredUpdateByUpdateJoinWithoutASeam) {
    // The second update blurs only what the first did not; both together
    // equal one blur of the copy over both rectangles.
    const NRECT first(30, 20, 120, 100), second(90, 70, 150, 110);
    for (const int depth : {32, 8}) {
        for (const BlurSize& row : {kBlurSizes[1], kBlurSizes[2]}) {
            SCOPED_TRACE(std::to_string(depth) + " size " + std::to_string(row.size));
            BlurCanvas c(depth, row.size, row.amount);
            kvtest::FillRect(c.density.density8, 0, 0, kW, kH, TBpp8(255));
            c.WriteBack(first);
            c.brush.lastUpdate = first;
            c.WriteBack(second);
            NRECT range = first;
            range.Add(&second);
            range.Extend(row.margin, row.margin);
            EXPECT_TRUE(depth == 32 ? BlurredOver(c.layer32, c.copy32, range, row.radius, {first, second})
                                    : BlurredOver(c.layer8, c.copy8, range, row.radius, {first, second}));
        }
    }
}

TEST(BlurWriteBack, AnUpdateOverTheLastUpdatesRectangleShowsItsDabs) {
    // A stroke that stays in place ends with an update over the same
    // rectangle: its dabs must reach the layer.
    const NRECT rect(60, 40, 120, 100);
    for (const int depth : {32, 8}) {
        SCOPED_TRACE(depth);
        BlurCanvas c(depth, 120, 50);
        kvtest::FillRect(c.density.density8, 40, 60, 30, 30, TBpp8(255));
        c.WriteBack(rect);
        c.brush.lastUpdate = rect;
        // Under the new dab only, where the blur shows: the edge of the blue
        // part, the start of the 8-bit ramp.
        const int x = depth == 32 ? 62 : 152, y = 100;
        kvtest::FillRect(c.density.density8, x + kOffX - 10, y + kOffY - 10, 20, 20, TBpp8(255));
        c.WriteBack(rect);
        NRECT range = rect;
        range.Extend(19, 19);
        if (depth == 32) {
            Tile32 blurred;
            Blurred(c.copy32, blurred, range, 5.9375);
            EXPECT_EQ(PointGet(&c.layer32, x, y), PointGet(&blurred, x, y));
            EXPECT_NE(PointGet(&c.layer32, x, y), PointGet(&c.copy32, x, y));
        } else {
            Tile8 blurred;
            Blurred(c.copy8, blurred, range, 5.9375);
            EXPECT_EQ(PointGet(&c.layer8, x, y), PointGet(&blurred, x, y));
            EXPECT_NE(PointGet(&c.layer8, x, y), PointGet(&c.copy8, x, y));
        }
    }
}

TEST(BlurWriteBack, AStrokeMixesTheBlurredCopyInByItsDensity) {
    for (const int depth : {32, 8}) {
        SCOPED_TRACE(depth);
        BlurCanvas c(depth, 40, 60);
        // Opaque stripes of four colours (the soft-edge mix takes a
        // transparent copy pixel's colour from the blur even where no dab
        // came).
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                static const uint32_t colours[] = {0xFFE02020u, 0xFF20E020u, 0xFF2020E0u, 0xFFF0F0F0u};
                PointSet(&c.layer32, x, y, TBpp32(colours[(x / 9 + y / 13) % 4]));
            }
        c.copy32.Copy(c.layer32);
        const NRECT all = c.Feed(kvtest::PressureStroke(14, 30, 40, 260, 200));
        ASSERT_FALSE(all.IsNull());
        ASSERT_GT(c.density.density8.AllocatedTileCount(), 0);
        // d = 40, amount 60: radius 0.625 + (3.333 - 0.625) × 0.6.
        const double radius = 40 / 64.0 + (40 / 12.0 - 40 / 64.0) * 0.6;
        CMangaBrush mixer;
        mixer.SetMaskOffset(kOffX, kOffY);
        const NRECT whole(0, 0, kW, kH);
        if (depth == 32) {
            Tile32 blurred, expected;
            Blurred(c.copy32, blurred, whole, radius);
            expected.Resize(kW, kH);
            mixer.Blend(&whole, &expected, &blurred, &c.copy32, &c.density.density8);
            EXPECT_TRUE(kvtest::SamePixels(c.layer32, expected));
        } else {
            Tile8 blurred, expected;
            Blurred(c.copy8, blurred, whole, radius);
            expected.Resize(kW, kH);
            mixer.Blend(&whole, &expected, &blurred, &c.copy8, &c.density.density8);
            EXPECT_TRUE(kvtest::SamePixels(c.layer8, expected));
        }
    }
}

// ---- finger and mix ----

TEST(FingerWriteBack, CopiesTheWorkImageBackWithoutRestoring) {
    // The layer differs from its copy; the work image holds the layer plus a
    // smeared block. Locked layers keep their alpha.
    const NRECT rect(40, 30, 200, 160);
    struct Row {
        int depth, type;
        bool protect;
    };
    for (const Row row : {Row{32, BRUSH_FINGER, false}, Row{32, BRUSH_MIX, false}, Row{32, BRUSH_MIX, true},
                          Row{32, BRUSH_FINGER, true}, Row{8, BRUSH_FINGER, false}, Row{8, BRUSH_MIX, false}}) {
        SCOPED_TRACE(std::to_string(row.depth) + " type " + std::to_string(row.type) + (row.protect ? " locked" : ""));
        BrushCanvas c;
        c.Bind(row.depth);
        c.brush.SetType(static_cast<TBrushType>(row.type));
        c.brush.SetProtectAlpha(row.protect);
        kvtest::FillRect(c.layer32, 50, 100, 80, 40, TBpp32(0xFF00C000u));
        kvtest::FillRect(c.layer8, 50, 100, 80, 40, TBpp8(90));
        const NRECT canvas(0, 0, kW, kH);
        if (row.depth == 32)
            c.brush.AddDirty32(&canvas);
        else
            c.brush.AddDirty8(&canvas);
        const TBpp64 smear = Bpp64(0x4000'1234'5678'9ABCull);
        kvtest::FillRect(c.density.color64, 20, 20, 100, 150, smear);
        kvtest::FillRect(c.density.density16, 20, 20, 100, 150, TBpp16(0x7F40));
        Tile32 before32;
        before32.Copy(c.layer32);
        Tile8 before8;
        before8.Copy(c.layer8);
        if (row.depth == 32)
            c.brush.UpdateBlt32(&c.brushInfo, &c.info, &rect);
        else
            c.brush.UpdateBlt8(&c.brushInfo, &c.info, &rect);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const bool inRect = x >= rect.x && x < rect.Right() && y >= rect.y && y < rect.Bottom();
                const int cx = x + kOffX, cy = y + kOffY;
                const bool smeared = inRect && cx >= 20 && cx < 120 && cy >= 20 && cy < 170;
                if (row.depth == 32) {
                    TBpp32 expected = PointGet(&before32, x, y);
                    if (smeared) {
                        const uint32_t alpha = row.protect ? expected.value & 0xFF000000u : 0x40000000u;
                        expected = TBpp32(alpha | 0x12569Au);
                    }
                    ASSERT_EQ(PointGet(&c.layer32, x, y).value, expected.value) << x << "," << y;
                } else {
                    ASSERT_EQ(PointGet(&c.layer8, x, y).value, smeared ? 0x7F : PointGet(&before8, x, y).value)
                        << x << "," << y;
                }
            }
        }
    }
}

TEST(FingerWriteBack, CellsNoDabReachedComeBackAsTheLayerHasThem) {
    // A write-back before any dab of the stroke copies the cells it needs
    // from the layer first: nothing is lost, nothing restored.
    for (const int depth : {32, 8}) {
        SCOPED_TRACE(depth);
        BrushCanvas c;
        c.Bind(depth);
        c.brush.SetType(BRUSH_FINGER);
        kvtest::FillRect(c.layer32, 50, 100, 80, 40, TBpp32(0x80123456u));
        kvtest::FillRect(c.layer8, 50, 100, 80, 40, TBpp8(77));
        Tile32 before32;
        before32.Copy(c.layer32);
        Tile8 before8;
        before8.Copy(c.layer8);
        const NRECT rect(10, 10, 250, 200);
        if (depth == 32)
            c.brush.UpdateBlt32(&c.brushInfo, &c.info, &rect);
        else
            c.brush.UpdateBlt8(&c.brushInfo, &c.info, &rect);
        EXPECT_TRUE(kvtest::SamePixels(c.layer32, before32));
        EXPECT_TRUE(kvtest::SamePixels(c.layer8, before8));
    }
}

}  // namespace
}  // namespace neet
