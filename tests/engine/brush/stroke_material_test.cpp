// The tip images: the holder's choice of tips (in turn, by index, at random,
// and its fallbacks), the size ratios, the coverage map and the halved
// copies, the brush's access through its holder, and tips replaced on
// another thread while a stroke draws with them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/base/numeric.h"
#include "engine/brush/stroke_material.h"
#include "tests/engine/brush/brush_test_support.h"

namespace neet {
namespace {

using kvtest::TipImage;

// A holder with tips of 4, 5 and 6 pixels wide in slots 0, 1 and 2.
struct Three {
    CStrokeMaterialMulti holder;
    Three() {
        for (int i = 0; i < 3; ++i) holder.Set(TipImage(4 + i, 4, 0xFF000000u), i);
    }
    CStrokeMaterial* Slot(int i) { return holder.sm[i].get(); }
};

TEST(StrokeMaterialMulti, HandsOutTipsInTurnByIndexAndFallsBackToSlotZero) {
    CStrokeMaterialMulti fresh;
    EXPECT_EQ(fresh.Num(), 1);
    EXPECT_TRUE(fresh.SM()->Empty()) << "slot 0 exists before any tip is set";

    Three t;
    ASSERT_EQ(t.holder.Num(), 3);
    double ratio = 0;
    for (const int slot : {0, 1, 2, 0, 1}) EXPECT_EQ(t.holder.OrderSM(&ratio), t.Slot(slot));
    EXPECT_EQ(t.holder.order.load(), 5) << "the counter is never reset";
    EXPECT_EQ(t.holder.IndexSM(7, &ratio), t.Slot(1));
    EXPECT_EQ(t.holder.IndexSM(-1, &ratio), t.Slot(2)) << "counted round";

    struct Row {
        int index, slot;
        double ratio;
    };
    // The largest tip is 6 wide: slot 0 has ratio 4 / 6.
    for (const Row r : {Row{-1, 0, 4 / 6.0}, Row{32, 0, 4 / 6.0}, Row{5, 0, 4 / 6.0}, Row{2, 2, 1.0}}) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(t.holder.SafeSM(r.index, &ratio), t.Slot(r.slot));
        EXPECT_DOUBLE_EQ(ratio, r.ratio);
    }
}

TEST(StrokeMaterialMulti, SizeRatiosAreToTheLargestTip) {
    CStrokeMaterialMulti h;
    h.Set(TipImage(100, 50, 0xFF000000u), 0);
    h.Set(TipImage(40, 80, 0xFF000000u), 1);
    EXPECT_DOUBLE_EQ(h.GetZ(0), 1.0);
    EXPECT_DOUBLE_EQ(h.GetZ(1), 0.8);
    EXPECT_DOUBLE_EQ(h.GetZ(2), 1.0) << "an empty slot";
    EXPECT_DOUBLE_EQ(h.GetZ(32), 1.0);
    EXPECT_DOUBLE_EQ(h.GetZ(-1), 1.0);
}

TEST(StrokeMaterialMulti, SetOutsideTheSlotsAndClearKeepSlotZero) {
    Three t;
    CStrokeMaterial* zero = t.Slot(0);
    EXPECT_FALSE(t.holder.Set(TipImage(9, 9, 0xFF000000u), 32));
    EXPECT_FALSE(t.holder.Set(TipImage(9, 9, 0xFF000000u), -1));
    EXPECT_EQ(t.holder.Num(), 3);
    EXPECT_EQ(t.Slot(0), zero);
    t.holder.Clear();
    EXPECT_EQ(t.holder.Num(), 1);
    EXPECT_EQ(t.Slot(0), zero);
    EXPECT_EQ(t.Slot(0)->Width(), 4);
}

TEST(StrokeMaterial, CoverageIsTheDarknessOverWhite) {
    struct Row {
        uint32_t colour;
        int coverage;
        bool translucent;
    };
    // Weighted grey of 0x204080: (19595·32 + 38469·64 + 7471·128) / 65536
    // rounded as the luma rounds: 61. Half-transparent black shows 127 over
    // white.
    const Row rows[] = {
        {0xFF000000u, 255, false}, {0xFFFFFFFFu, 0, false},  {0x00000000u, 0, true},
        {0xFF204080u, 194, false}, {0x80000000u, 128, true}, {0xFF646464u, 155, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.colour);
        CStrokeMaterial tip;
        ASSERT_TRUE(tip.Set(TipImage(3, 2, r.colour)));
        EXPECT_EQ(tip.translucent, r.translucent);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(tip.gray.PixelGet(x, y).value, r.coverage);
    }
    // One half-transparent pixel is enough.
    CImage32 image = TipImage(5, 5, 0xFF000000u);
    image.PixelSet(4, 4, TBpp32(0xFE000000u));
    CStrokeMaterial tip;
    tip.Set(image);
    EXPECT_TRUE(tip.translucent);
}

TEST(StrokeMaterial, HalvedCopiesRoundUpAndTakeALoneEdgePixelAsItIs) {
    // 5 × 3 opaque greys 20x + 60y: level 1 is 3 × 2, its last column and
    // row come from one pixel each; every later level shrinks to 1 × 1.
    CImage32 image(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint32_t v = 20 * x + 60 * y;
            image.PixelSet(x, y, TBpp32(0xFF000000u | v << 16 | v << 8 | v));
        }
    CStrokeMaterial tip;
    tip.Set(image);
    const int sizes[][2] = {{5, 3}, {3, 2}, {2, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    for (int k = 0; k <= 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(tip.Level(k)->Width(), sizes[k][0]);
        EXPECT_EQ(tip.Level(k)->Height(), sizes[k][1]);
        EXPECT_EQ(tip.GrayLevel(k)->Width(), sizes[k][0]);
        EXPECT_EQ(tip.GrayLevel(k)->Height(), sizes[k][1]);
    }
    EXPECT_EQ(tip.Level(11), nullptr);
    const CImage8& g1 = *tip.GrayLevel(1);
    EXPECT_EQ(g1.PixelGet(0, 0).value, 255 - (0 + 20 + 60 + 80) / 4);
    EXPECT_EQ(g1.PixelGet(2, 0).value, 255 - 80) << "column 4 has no partner";
    EXPECT_EQ(g1.PixelGet(1, 1).value, 255 - 160) << "row 2 has no partner";
    EXPECT_EQ(tip.Level(1)->PixelGet(2, 1).value, image.PixelGet(4, 2).value);
}

TEST(StrokeMaterial, AOnePixelTipHasTenOnePixelLevels) {
    CStrokeMaterial tip;
    tip.Set(TipImage(1, 1, 0xFF102030u));
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(tip.Level(k)->Width(), 1);
        ASSERT_EQ(tip.Level(k)->Height(), 1);
        EXPECT_EQ(tip.Level(k)->PixelGet(0, 0).value, 0xFF102030u);
        EXPECT_EQ(tip.GrayLevel(k)->PixelGet(0, 0).value, tip.gray.PixelGet(0, 0).value);
    }
    EXPECT_FALSE(tip.Empty());
    EXPECT_EQ(tip.Extent(), 1);
    EXPECT_EQ(CStrokeMaterial().Extent(), 0) << "an empty tip has no size";
}

TEST(CBrushInfo, TipAccessGoesThroughTheHolder) {
    CBrushInfo none;
    double ratio = -1;
    EXPECT_EQ(none.MaterialNum(), 0);
    EXPECT_EQ(none.FirstMaterial(&ratio), nullptr);
    EXPECT_EQ(none.IndexMaterial(1, &ratio), nullptr);
    EXPECT_EQ(none.OrderMaterial(&ratio), nullptr);
    EXPECT_EQ(none.RandomMaterial(&ratio), nullptr);
    EXPECT_EQ(none.RandomIndexMaterial(1, 2, &ratio), nullptr);

    Three t;
    CBrushInfo brush;
    brush.materials = &t.holder;
    EXPECT_EQ(brush.MaterialNum(), 3);
    EXPECT_EQ(brush.FirstMaterial(&ratio), t.Slot(0));
    EXPECT_EQ(brush.IndexMaterial(4, &ratio), t.Slot(1));
    EXPECT_DOUBLE_EQ(ratio, 5 / 6.0);
    // Brushes share the holder's cycle.
    CBrushInfo other = brush;
    EXPECT_EQ(brush.OrderMaterial(&ratio), t.Slot(0));
    EXPECT_EQ(other.OrderMaterial(&ratio), t.Slot(1));

    NSrand(99);
    const int pick = NRand() % 3;
    NSrand(99);
    EXPECT_EQ(brush.RandomMaterial(&ratio), t.Slot(pick));

    // Equal seeds choose alike and leave the generator reseeded.
    NSrand(7);
    const int seeded = NRand() % 3, next = NRand();
    EXPECT_EQ(brush.RandomIndexMaterial(3, 4, &ratio), t.Slot(seeded));
    EXPECT_EQ(NRand(), next);
    EXPECT_EQ(brush.RandomIndexMaterial(5, 2, &ratio), t.Slot(seeded));
}

TEST(StrokeMaterialMulti, TipsReplacedOnAnotherThreadWhileAStrokeDrawsThem) {
    // The panel loads tip files while the stroke thread draws: each update
    // holds the tips it draws, so none is freed under it.
    kvtest::BrushCanvas c;
    CStrokeMaterialMulti holder;
    holder.Set(TipImage(24, 24, 0xFF000000u), 0);
    c.brushInfo.materials = &holder;
    c.brushInfo.SetScatter();
    c.brushInfo.prop.value[0] = 100;
    c.brush.SetType(BRUSH_SCATTER);
    c.info.size = 30;
    c.Bind(32);

    std::atomic<bool> done{false};
    std::thread panel([&] {
        for (int i = 0; !done.load(); ++i) {
            holder.Clear();
            holder.Set(TipImage(8 + i % 20, 16, 0xFF000000u), 0);
            holder.Set(TipImage(16, 8 + i % 12, 0xFF204080u), 1);
        }
    });
    for (int s = 0; s < 6; ++s) {
        c.stroke.Clear();
        c.Feed(kvtest::PressureStroke(12, 40, 60 + 20 * s, 250, 80 + 20 * s));
    }
    done = true;
    panel.join();
    EXPECT_GE(holder.Num(), 1);
}

}  // namespace
}  // namespace neet
