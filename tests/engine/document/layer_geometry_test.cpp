/*
 * Checks how a layer's tiled pixel store follows moves, resampling, rotation, trimming and
 * resizing at each raster depth. Each test adds a CMangaLayer to a TestDoc, paints through the
 * kvtest helpers, and then reads back the layer's offset, its store size and its pixels. Content
 * that lands left of or above the canvas makes the store grow by whole tiles, and the offset goes
 * negative by the same amount. Content that lands right of or below the canvas makes the store
 * wider without changing the offset. WithKindStore hands one generic lambda the store that matches
 * the layer's depth, so a single test body covers every depth.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <type_traits>

#include "document_test_support.h"
#include "engine/base/thread.h"
#include "engine/document/layer.h"
#include "engine/document/layer_store.h"

namespace neet {
namespace {

using kvtest::FillRect;
using kvtest::PaintFixture;
using kvtest::Pix;
using kvtest::SameTiles;
using kvtest::TestDoc;

// The four raster depths. Tests that loop over this array run the same checks once per depth.
constexpr TLayerType kRasterKinds[] = {LayerType1Bpp, LayerType8Bpp, LayerType32Bpp, LayerType64Bpp};

// A copy of a store, to compare with after the layer changed it.
template <class Store>
void Snapshot(std::unique_ptr<Store>& out, const Store& s) {
    // Copy fills a freshly made store, so the snapshot keeps its own tiles and later edits to the
    // layer leave it as it was.
    out = std::make_unique<Store>();
    out->Copy(s);
}

// The tile edge is 128 here. A move of -300 needs three tiles (384) of room on the left, so the
// store becomes 500 + 384 = 884 wide.
TEST(CMangaLayerGeometry, MovingLeftWidensTheStoreByWholeTilesAndMovingBackRestoresIt) {
    for (TLayerType kind : kRasterKinds) {
        SCOPED_TRACE(kind);
        TestDoc doc(500, 500);
        CMangaLayer l;
        doc.Add(l, kind);
        WithKindStore(l, [&](auto& store, auto&) {
            using Store = std::remove_reference_t<decltype(store)>;
            // The fixture covers the whole canvas, so a shift in any direction changes pixels that
            // can be compared.
            PaintFixture(store, 0, 0, 500, 500);
            std::unique_ptr<Store> before;
            Snapshot(before, store);

            // A pixel at canvas x after the move was at x + 300 before. In the store it sits at (x
            // - 300) + 384 = x + 84, which is why the loop below reads 84 + x.
            l.Move(-300, 0);
            EXPECT_EQ(l.OfsX(), -384);  // -300 padded by 84 to a whole tile
            EXPECT_EQ(l.OfsY(), 0);
            EXPECT_EQ(store.Width(), 884);
            EXPECT_EQ(store.Height(), 500);
            EXPECT_EQ(l.storedWidth, 884);
            // The loop samples every third column and every seventh row, not every pixel, to keep
            // the check short.
            for (int y = 0; y < 500; y += 7)
                for (int x = 0; x < 500; x += 3)
                    ASSERT_EQ(store.PixelGet(84 + x, y), before->PixelGet(x, y)) << x << "," << y;
            // Column 83 lies inside the padding, left of the moved content, so it must be empty.
            EXPECT_EQ(store.PixelGet(83, 0).value, 0u);

            // Moving back by +300 brings the content onto the canvas again, and the padding tiles
            // are dropped rather than kept.
            l.Move(300, 0);
            EXPECT_EQ(l.OfsX(), 0);
            // A tile-by-tile comparison, so the padding must be gone and not merely blank.
            EXPECT_TRUE(SameTiles(store, *before));
        });
    }
}

// The layer starts with a padded store and offset (-384, -128) but has no paint at all.
TEST(CMangaLayerGeometry, MovingAnEmptyLayerResetsItsStoreAndRefreshesNothing) {
    TestDoc doc(500, 400);
    CMangaLayer l;
    doc.Add(l, LayerType32Bpp);
    l.InitializeOnMove(884, 528);
    l.SetOffset(-384, -128);
    // The thumbnail pixel acts as a marker. If the move refreshed the thumbnail, this value would
    // be overwritten.
    l.thumb32.PixelSet(0, 0, TBpp32(0xFF123456u));
    // With nothing painted, the move leaves no content to shift, so the store goes back to the
    // canvas size and offset (0, 0).
    l.Move(10, 10);
    EXPECT_EQ(l.image32.Width(), 500);
    EXPECT_EQ(l.image32.Height(), 400);
    EXPECT_EQ(l.OfsX(), 0);
    EXPECT_EQ(l.OfsY(), 0);
    EXPECT_EQ(l.thumb32.PixelGet(0, 0).value, 0xFF123456u);
}

TEST(CMangaLayerGeometry, ContentMovedRightOfTheCanvasStaysInAWiderStore) {
    TestDoc doc(500, 500);
    CMangaLayer l;
    doc.Add(l, LayerType8Bpp);
    FillRect(l.image8, 10, 20, 10, 5, TBpp8(200));
    // The 10×5 rectangle at x 10..19 moves to 610..619, which is past the right edge of the
    // 500-pixel canvas.
    l.Move(600, 0);
    EXPECT_EQ(l.OfsX(), 0);
    // The store is widened only to 620, the right edge of the content, not to a whole tile.
    // Nothing lies left of the canvas, so the offset stays 0.
    EXPECT_EQ(l.image8.Width(), 620);
    EXPECT_EQ(l.image8.PixelGet(610, 20).value, 200);
    EXPECT_EQ(l.image8.PixelGet(619, 24).value, 200);
    EXPECT_EQ(l.image8.PixelGet(10, 20).value, 0);
    // Moving back brings the content onto the canvas, and the store shrinks to the canvas width
    // again.
    l.Move(-600, 0);
    EXPECT_EQ(l.image8.Width(), 500);
    EXPECT_EQ(l.image8.PixelGet(10, 20).value, 200);
}

// GetMoveParam turns a content rectangle into the store layout it needs. It gives where the
// content lands in the store (dst), the store offset, and the store size.
TEST(CMangaLayerGeometry, MoveParamPlacesContentOnTheTileGrid) {
    constexpr int W = 500;
    struct Case {
        int x, w;
        int dst, ofs, size;
    } const cases[] = {
        {-1, 50, 127, -128, 628},                                   // one pixel left: a whole tile of padding
        {-128, 50, 0, -128, 628},                                   // exactly one tile
        {-129, 50, 127, -256, 756},                                 // one past: two tiles
        {0, 50, 0, 0, W},           {W + 5, 50, W + 5, 0, W + 55},  // right of the canvas: the store reaches it
        {-10, 600, 118, -128, 728},                                 // wider than the canvas
    };
    // Worked example: x = -1 needs one whole tile of room, so the offset is -128, dst = -1 -
    // (-128) = 127, and the width is 500 + 128 = 628. For x = -129, one tile is too few, so the
    // offset becomes -256 and the width 756.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // w and h go in as the canvas size and come back as the store size. The rectangle lies
        // inside the canvas vertically, so the y outputs must come back unchanged.
        int dstX, dstY, ofsX, ofsY, w = W, h = 300;
        CMangaLayer::GetMoveParam(NRECT(c.x, 7, c.w, 20), &dstX, &dstY, &ofsX, &ofsY, &w, &h);
        EXPECT_EQ(dstX, c.dst);
        EXPECT_EQ(ofsX, c.ofs);
        EXPECT_EQ(w, c.size);
        EXPECT_EQ(dstY, 7);
        EXPECT_EQ(ofsY, 0);
        EXPECT_EQ(h, 300);
    }
}

// With the shift flag on, a drag keeps only the axis with the larger magnitude. On a tie, both
// axes are kept.
TEST(CMangaLayerGeometry, MoveShiftKeepsTheLargerAxisOfADrag) {
    struct Case {
        bool shift;
        double dx, dy;
        double x, y;
    } const cases[] = {
        {false, 3, -7, 3, -7},
        {true, 3, -7, 0, -7},
        {true, -7, 3, -7, 0},
        {true, 5, -5, 5, -5},  // equal: neither is dropped
    };
    TestDoc doc(10, 10);
    CMangaLayer l;
    l.document = &doc.core;
    // The same layer serves every case, so SetMoving(0, 0) clears the amount gathered in the
    // previous case.
    for (const Case& c : cases) {
        doc.core.SetMoveShift(c.shift);
        l.SetMoving(0, 0);
        l.AddMoving(c.dx, c.dy);
        EXPECT_EQ(l.MovingX(), c.x) << c.shift << " " << c.dx << "," << c.dy;
        EXPECT_EQ(l.MovingY(), c.y) << c.shift << " " << c.dx << "," << c.dy;
    }
}

// Whole tiles means multiples of 128 on both axes, and positive multiples count too. An offset
// such as -84, or a single pixel (-1) on one axis, is not aligned.
TEST(CMangaLayerGeometry, OffsetsAreAlignedOnWholeTilesOnly) {
    CMangaLayer l;
    for (auto [x, y, aligned] :
         {std::tuple{0, 0, true}, {-128, -256, true}, {-384, 128, true}, {-84, 0, false}, {0, -1, false}}) {
        l.SetOffset(x, y);
        EXPECT_EQ(l.IsOffsetAligned(), aligned) << x << "," << y;
    }
}

// Rounding: 101 × 0.5 = 50.5 becomes 51, and 101 × 1.5 = 151.5 becomes 152. When the exact flag is
// off, a factor of 0.5 leaves the store at 101×100, while a factor of 1.5 still makes it grow.
TEST(CMangaLayerGeometry, ResampleRoundsHalvesUpAndAStretchedLayerNeverShrinks) {
    struct Case {
        double s;
        bool exact;
        int w, h;
    } const cases[] = {
        {0.5, true, 51, 50},     // 50.5 rounds away from zero
        {1.5, false, 152, 150},  // 151.5 likewise
        {0.5, false, 101, 100},  // the store keeps its size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " " << c.exact);
        TestDoc doc(101, 100);
        CMangaLayer l;
        doc.Add(l, LayerType32Bpp);
        FillRect(l.image32, 0, 0, 101, 100, TBpp32(0xFF336699u));
        // The offset is scaled with the content, so it becomes -64 or -192 here. That is no longer
        // a whole tile.
        l.SetOffset(-128, 0);
        ASSERT_TRUE(l.Resample(c.s, c.s, c.exact, nullptr));
        EXPECT_EQ(l.image32.Width(), c.w);
        EXPECT_EQ(l.image32.Height(), c.h);
        EXPECT_EQ(l.OfsX(), static_cast<int>(-128 * c.s));
        // cw and ch use the same rounding as the expected sizes in the table, so they mark the
        // painted area after scaling.
        const int cw = static_cast<int>(std::lround(101 * c.s)), ch = static_cast<int>(std::lround(100 * c.s));
        // The scaled content sits at the top left, and nothing lies beyond it.
        EXPECT_EQ(l.image32.PixelGet(cw / 2, ch / 2).value, 0xFF336699u);
        // AllocatedRect is in store coordinates. The scaled content starts at (0, 0) of the store
        // and reaches exactly cw×ch.
        const NRECT painted = l.AllocatedRect();
        EXPECT_EQ(painted, NRECT(0, 0, cw, ch));
        EXPECT_TRUE(l.IsEdited());
    }
}

TEST(CMangaLayerGeometry, ResampleRefusesAFactorThatIsNotPositive) {
    TestDoc doc(40, 30);
    CMangaLayer l;
    doc.Add(l, LayerType32Bpp);
    // Zero, negative, NaN and infinite factors are all refused. The store keeps its 40-pixel width
    // after each attempt.
    for (double s : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        EXPECT_FALSE(l.Resample(s, 1.0, true, nullptr)) << s;
        EXPECT_EQ(l.image32.Width(), 40);
    }
}

// The same layer content is resampled twice, once on one thread and once on several. Both results
// must have identical tiles.
TEST(CMangaLayerGeometry, ThreadedResampleEqualsTheSerialOne) {
    for (TLayerType kind : {LayerType8Bpp, LayerType32Bpp, LayerType64Bpp}) {
        SCOPED_TRACE(kind);
        CMangaLayer layers[2];
        TestDoc doc(300, 200);
        for (int threaded = 0; threaded < 2; ++threaded) {
            CMangaLayer& l = layers[threaded];
            doc.Add(l, kind);
            WithKindStore(l, [](auto& store, auto&) { PaintFixture(store, 20, 10, 250, 170); });
            // The threading switch is global, so it is set back to on after the loop and later
            // tests run multi-threaded.
            NSetMultiThread(threaded != 0);
            l.Resample(0.37, 0.61, true, nullptr);
        }
        NSetMultiThread(true);
        WithKindStore(layers[0], [&](auto& serial, auto&) {
            WithKindStore(layers[1], [&](auto& threaded, auto&) {
                // The nested generic lambdas are compiled for every pair of store types. The
                // comparison is only compiled where both layers have the same store type.
                if constexpr (std::is_same_v<decltype(serial), decltype(threaded)>) {
                    EXPECT_TRUE(SameTiles(serial, threaded));
                }
            });
        });
    }
}

// The distinct values of a store's pixels, up to a few.
template <class Store>
std::set<uint64_t> Values(const Store& s) {
    // Scanning stops once 8 distinct values are found. That is enough to tell whether blended
    // colours appeared.
    std::set<uint64_t> v;
    for (int y = 0; y < s.Height() && v.size() < 8; ++y)
        for (int x = 0; x < s.Width() && v.size() < 8; ++x) v.insert(s.PixelGet(x, y).value);
    return v;
}

// The checkerboard has only two colours, so any third non-zero value can only come from smoothing.
// A quarter or half turn maps each pixel exactly onto another, so no mixing happens even with
// smoothing on. An angle of 0.1 mixes only when the aa flag is set.
TEST(CMangaLayerGeometry, QuarterTurnsNeverSmoothAndOtherAnglesDoWhenAsked) {
    struct Case {
        double angle;
        bool aa;
        bool blended;
    } const cases[] = {
        {M_PI / 2, true, false}, {-M_PI / 2, true, false}, {M_PI, true, false}, {0.1, true, true}, {0.1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.aa);
        TestDoc doc(60, 40);
        CMangaLayer l;
        doc.Add(l, LayerType32Bpp);
        // Two colours in a checkerboard: a smoothed turn mixes them.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) PointSet(&l.image32, x, y, TBpp32((x + y) % 2 ? 0xFFFF0000u : 0xFF0000FFu));
        l.Rotate(c.angle, c.aa, nullptr);
        const std::set<uint64_t> v = Values(l.image32);
        bool blended = false;
        // Zero is left out because a turn can uncover transparent corners, and that does not count
        // as blending.
        for (uint64_t p : v) blended |= p != 0 && p != 0xFFFF0000u && p != 0xFF0000FFu;
        EXPECT_EQ(blended, c.blended);
    }
}

// The canvas rectangle of the painted pixels of a raster layer.
NRECT PaintedOnCanvas(const CMangaLayer& l) {
    // AllocatedRect is relative to the store. Shifting it by the offset turns it into canvas
    // coordinates.
    NRECT r = l.AllocatedRect();
    r.Move(l.OfsX(), l.OfsY());
    return r;
}

// A 10×20 block turned by a quarter turn covers 20×10 on the canvas. Every depth must put it in
// the same place and keep the offset aligned.
TEST(CMangaLayerGeometry, EveryDepthTurnsByTheSameRule) {
    NRECT turned32;
    // 32-bit comes first, so turned32 is set before the other depths are compared with it.
    for (TLayerType kind : {LayerType32Bpp, LayerType1Bpp, LayerType8Bpp, LayerType64Bpp}) {
        SCOPED_TRACE(kind);
        TestDoc doc(100, 60);
        CMangaLayer l;
        doc.Add(l, kind);
        WithKindStore(l, [&](auto& store, auto&) {
            using P = typename std::remove_reference_t<decltype(store)>::PixelType;
            FillRect(store, 0, 0, 10, 20, Pix<P>(3));
            l.Rotate(M_PI / 2, false, nullptr);
            // Turned pixels keep their value: the turn is laid on at full opacity.
            const NRECT a = l.AllocatedRect();
            EXPECT_EQ(store.PixelGet(a.x + 5, a.y + 5), Pix<P>(3));
        });
        const NRECT r = PaintedOnCanvas(l);
        EXPECT_EQ(r.w, 20);
        EXPECT_EQ(r.h, 10);
        EXPECT_TRUE(l.IsOffsetAligned());
        if (kind == LayerType32Bpp)
            turned32 = r;
        else
            EXPECT_EQ(r, turned32);
    }
}

// The edge map, the effect image and storedWidth must follow the store's new size after a turn, or
// they would no longer match the store pixel for pixel.
TEST(CMangaLayerGeometry, RotateKeepsTheEffectBuffersAtTheStoresSize) {
    TestDoc doc(100, 60);
    CMangaLayer l;
    doc.Add(l, LayerType32Bpp);
    FillRect(l.image32, 10, 10, 50, 30, TBpp32(0xFF00FF00u));
    l.Rotate(0.3, true, nullptr);
    EXPECT_EQ(l.edgeMap.Width(), l.image32.Width());
    EXPECT_EQ(l.effectImage.Height(), l.image32.Height());
    EXPECT_EQ(l.storedWidth, l.image32.Width());
}

// The canvas becomes the 80×80 rectangle at (50, 50). The blue square at 60,60 then sits at 10,10,
// and the red square at 150..169 at 100..119.
TEST(CMangaLayerGeometry, TrimDropsWhatFallsOutsideOnlyWhenClipping) {
    for (bool clip : {true, false}) {
        SCOPED_TRACE(clip);
        TestDoc doc(200, 200);
        CMangaLayer l;
        doc.Add(l, LayerType32Bpp);
        FillRect(l.image32, 60, 60, 10, 10, TBpp32(0xFF0000FFu));    // inside the new canvas
        FillRect(l.image32, 150, 150, 20, 20, TBpp32(0xFFFF0000u));  // outside it
        const NRECT r(50, 50, 80, 80);
        // The document is given the new canvas size before Trim is called.
        doc.core.width = r.w;
        doc.core.height = r.h;
        l.Trim(r, clip);
        // Without clipping, the red square is kept outside the 80×80 canvas. The painted area then
        // spans from 10 to 120 on each axis, a size of 110.
        EXPECT_EQ(PaintedOnCanvas(l), clip ? NRECT(10, 10, 10, 10) : NRECT(10, 10, 110, 110));
        EXPECT_EQ(l.image32.PixelGet(10 - l.OfsX(), 10 - l.OfsY()).value, 0xFF0000FFu);
        if (clip) {
            EXPECT_EQ(l.OfsX(), 0);
            EXPECT_EQ(l.image32.Width(), 80);
        } else {
            EXPECT_EQ(l.image32.PixelGet(100 - l.OfsX(), 100 - l.OfsY()).value, 0xFFFF0000u);
        }
        EXPECT_TRUE(l.IsEdited());
    }
}

// A text layer has no pixels to cut. Trim moves its text by the rectangle's origin instead: 70 -
// 50 = 20 and 30 - 10 = 20.
TEST(CMangaLayerGeometry, TrimMovesTheTextOfATextLayer) {
    TestDoc doc(200, 200);
    CMangaLayer l;
    doc.Add(l, LayerTypeText);
    l.textOffsetX = 70;
    l.textOffsetY = 30;
    l.Trim(NRECT(50, 10, 100, 100), false);
    EXPECT_EQ(l.textOffsetX, 20);
    EXPECT_EQ(l.textOffsetY, 20);
}

// Resizing to the size the layer already has must not copy tiles or count as an edit. The tile
// pointer and the edit ID stay the same.
TEST(CMangaLayerGeometry, AdjustSizeLeavesALayerAtCanvasSizeAlone) {
    TestDoc doc(300, 200);
    CMangaLayer l;
    doc.Add(l, LayerType32Bpp);
    FillRect(l.image32, 0, 0, 200, 100, TBpp32(0xFF102030u));
    const CImage32* tile = l.image32.Tile(0, 0);
    const uint64_t id = l.EditID();
    l.AdjustSize(300, 200);
    EXPECT_EQ(l.image32.Tile(0, 0), tile);
    EXPECT_EQ(l.EditID(), id);

    // A store read with an offset is normalised to the canvas.
    l.InitializeOnMove(428, 200);
    l.SetOffset(-128, 0);
    FillRect(l.image32, 128, 0, 10, 10, TBpp32(0xFF102030u));
    l.AdjustSize(300, 200);
    EXPECT_EQ(l.OfsX(), 0);
    EXPECT_EQ(l.image32.Width(), 300);
    EXPECT_EQ(l.image32.PixelGet(0, 0).value, 0xFF102030u);
    // Mip level 1 is rebuilt as well, so the moved pixel shows there too.
    EXPECT_EQ(l.mip32.Level(1)->PixelGet(0, 0).value, 0xFF102030u);
}

// A raster layer can be moved only when something is painted on it and it is not locked. A vector
// layer needs a selected object, and an object of type VectorComic can neither be moved nor
// turned.
TEST(CMangaLayerGeometry, MovableAndRotable) {
    TestDoc doc(50, 50);
    CMangaLayer l;
    doc.Add(l, LayerType32Bpp);
    EXPECT_FALSE(l.Movable());  // nothing painted
    FillRect(l.image32, 1, 1, 2, 2, TBpp32(0xFF000000u));
    EXPECT_TRUE(l.Movable());
    l.SetLocked(true);
    EXPECT_FALSE(l.Movable());

    CMangaLayer v;
    doc.Add(v, LayerTypeVector);
    EXPECT_FALSE(v.Movable());
    // The new object starts as a polygon, which can be moved and turned once it is selected.
    CMangaVector* o = v.objects.add(nullptr);
    o->prop.type = VectorPolygon;
    v.objects.ClearSelected();
    EXPECT_FALSE(v.Movable());  // not selected
    v.objects.SetSelected(0, true);
    EXPECT_TRUE(v.Movable());
    EXPECT_TRUE(v.Rotable());
    o->prop.type = VectorComic;
    EXPECT_FALSE(v.Movable());
    EXPECT_FALSE(v.Rotable());
}

}  // namespace
}  // namespace neet
