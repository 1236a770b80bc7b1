// Whole strokes of the tip, stamp, pattern and roller types at every depth
// they draw on: the dab walk reaches their renderers, the write-back (where
// they have one) shows their work, and with a fixed tick a stroke repeats
// pixel for pixel.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/tool_state.h"
#include "engine/brush/manga_brush.h"
#include "engine/brush/stroke_material.h"
#include "tests/engine/brush/brush_test_support.h"

namespace neet {
namespace {

using kvtest::BrushCanvas;

struct StrokeRow {
    TBrushType type;
    int depth;
};

std::vector<StrokeRow> Rows() {
    std::vector<StrokeRow> rows;
    for (int t = BRUSH_BITMAP; t <= BRUSH_STAMP; ++t)
        for (const int depth : {32, 8, 1})
            if (CMangaBrush::Drawable(static_cast<TBrushType>(t), depth))
                rows.push_back({static_cast<TBrushType>(t), depth});
    return rows;
}

// One stroke of the type on the painted canvas: two tips, a texture for the
// pattern, a stamp offset.
struct TipStroke : BrushCanvas {
    CStrokeMaterialMulti holder;
    CImage8 texture;
    explicit TipStroke(const StrokeRow& r) {
        CImage32 dark = kvtest::TipImage(16, 12, 0xFF000000u);
        dark.Fill(4, 3, 8, 6, TBpp32(0x80FFFFFFu));
        holder.Set(dark, 0);
        holder.Set(kvtest::TipImage(10, 14, 0xC0204080u), 1);
        texture.Resize(3, 3);
        texture.Fill(TBpp8(0));
        texture.PixelSet(1, 1, TBpp8(255));
        brushInfo.materials = &holder;
        brushInfo.SetType(r.type);
        brushInfo.stampOffsetX = 30;
        brushInfo.stampOffsetY = 10;
        brush.SetType(r.type);
        brush.SetTexture(nullptr, &texture, nullptr);
        info.size = 24;
        info.color = TBpp32(0xFF802040u);
        Bind(r.depth);
        Feed(kvtest::PressureStroke(14, 40, 60, 240, 180));
    }
    bool Changed(int depth) const {
        return depth == 32  ? !kvtest::SamePixels(layer32, copy32)
               : depth == 8 ? !kvtest::SamePixels(layer8, copy8)
                            : !kvtest::SamePixels(layer1, copy1);
    }
    bool Same(const TipStroke& o, int depth) const {
        return depth == 32  ? kvtest::SamePixels(layer32, o.layer32)
               : depth == 8 ? kvtest::SamePixels(layer8, o.layer8)
                            : kvtest::SamePixels(layer1, o.layer1);
    }
};

class TipStrokes : public ::testing::TestWithParam<StrokeRow> {};

TEST_P(TipStrokes, PaintAndRepeatWithAFixedTick) {
    const StrokeRow& r = GetParam();
    const TipStroke a(r), b(r);
    EXPECT_TRUE(a.Changed(r.depth));
    EXPECT_FALSE(a.stroke.updateRect.IsNull());
    EXPECT_TRUE(a.Same(b, r.depth));
}

INSTANTIATE_TEST_SUITE_P(
    Types, TipStrokes, ::testing::ValuesIn(Rows()), [](const ::testing::TestParamInfo<StrokeRow>& info) {
        return std::string(BrushTypeName(info.param.type) != nullptr ? BrushTypeName(info.param.type) : "stamp") +
               std::to_string(info.param.depth);
    });

}  // namespace
}  // namespace neet
