// The document: construction, initialisation, copying, the active layer and
// its copy buffers, the layer-tree queries, and the whole-canvas changes
// with layers, selections and guides following.
#include "engine/document/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/message.h"
#include "engine/image/point_access.h"
#include "tests/engine/document/document_test_support.h"

namespace neet {
namespace {

using kvtest::FillRect;
using kvtest::PaintFixture;
using kvtest::SamePixels;

using Doc = kvtest::EngineDoc;

// The pixel of a layer at a canvas position, through its offset.
template <class Img>
typename Img::PixelType At(const CMangaLayer* l, const Img& store, int x, int y) {
    // The canvas position minus the layer offset gives the store position: with offset (10, 20),
    // canvas (12, 25) reads store (2, 5).
    return store.PixelGet(x - l->OfsX(), y - l->OfsY());
}

// A document built without Initialize is 10 × 10 with no layers. Each companion points back at it,
// and lineCache holds one entry per canvas row.
TEST(Document, ANewDocumentIsEmptyWithItsCompanions) {
    Doc d;
    EXPECT_EQ(d.doc.width, 10);
    EXPECT_EQ(d.doc.height, 10);
    EXPECT_EQ(d.doc.layers.Count(), 0);
    EXPECT_EQ(d.doc.selectNum, 0);
    EXPECT_EQ(d.doc.ActiveLayer(), nullptr);
    EXPECT_EQ(d.doc.ActiveSelect(), nullptr);
    EXPECT_FALSE(d.doc.busy);
    ASSERT_NE(d.doc.animation, nullptr);
    ASSERT_NE(d.doc.merged, nullptr);
    ASSERT_NE(d.doc.raster, nullptr);
    ASSERT_NE(d.doc.overlay, nullptr);
    ASSERT_NE(d.doc.cms, nullptr);
    EXPECT_EQ(d.doc.animation->engine, &d.doc);
    EXPECT_EQ(d.doc.merged->engine, &d.doc);
    EXPECT_EQ(d.doc.raster->engine, &d.doc);
    EXPECT_EQ(d.doc.overlay->engine, &d.doc);
    EXPECT_EQ(d.doc.lineCache.size(), 10u);
}

TEST(Document, InitializeMakesOneNamedLayerAndOneSelection) {
    // The layer name depends on the locale. The old locale is put back right after Initialize,
    // before any assertion can end the test and leave the global changed.
    const int locale = SLocale();
    SetSLocale(1);
    Doc d;
    d.doc.Initialize(300, 200, LayerType8Bpp);
    SetSLocale(locale);
    ASSERT_EQ(d.doc.layers.Count(), 1);
    const CMangaLayer* l = d.doc.ActiveLayer();
    EXPECT_EQ(l->Name(), L"Layer1");
    EXPECT_EQ(l->id, 0);
    EXPECT_EQ(l->kind, LayerType8Bpp);
    EXPECT_EQ(l->document, &d.doc);
    EXPECT_EQ(l->Width(), 300);
    EXPECT_TRUE(d.doc.layers.Selected(0));
    ASSERT_EQ(d.doc.selectNum, 1);
    const CMangaSelect* s = d.doc.ActiveSelect();
    EXPECT_EQ(s->core, &d.doc);
    EXPECT_EQ(s->mask.Width(), 300);
    EXPECT_EQ(s->mask.Height(), 200);
    EXPECT_EQ(s->mipmap.Level(1)->Width(), 150);
    // Each level halves the previous one. Level 1 of 300 is 150, and level 3 is 300/8 = 37.5, cut
    // to 37 and raised to the even 38.
    EXPECT_EQ(s->mipmap.Level(3)->Width(), 38) << "37.5 truncated, made even";
    EXPECT_GT(s->thumb.Width(), 1);
    EXPECT_EQ(d.doc.copy8.Width(), 300) << "the copy buffers follow the canvas";
    // The scaled preview is 300/4 = 75 wide here.
    EXPECT_EQ(d.doc.previewScaled->Width(), 75);
    EXPECT_EQ(d.doc.lineCache.size(), 200u);

    // Sizes outside 1 … 32760 are clamped.
    d.doc.OnResize(0, 40000);
    EXPECT_EQ(d.doc.width, 1);
    EXPECT_EQ(d.doc.height, 32760);
    EXPECT_EQ(d.doc.pixelCache.Height(), 32760);
}

TEST(Document, InitializeFromAnImageTakesItsSizeDepthAndPixels) {
    CImage32 c32(130, 20);
    c32.Fill(TBpp32(0));
    c32.PixelSet(129, 19, TBpp32(0xFF112233u));
    CImage8 c8(40, 30);
    c8.Fill(TBpp8(0));
    c8.PixelSet(3, 4, TBpp8(200));
    CImage1 c1(17, 9);
    c1.Fill(false);
    c1.PixelSet(16, 8, TBpp1(1));
    Tile64 t64;
    t64.Resize(140, 10);
    PointSet(&t64, 139, 9, TBpp64(0xFFFF000100020003ull));

    Doc d;
    d.doc.Initialize(&c32);
    ASSERT_EQ(d.doc.ActiveLayer()->kind, LayerType32Bpp);
    EXPECT_EQ(d.doc.width, 130);
    EXPECT_EQ(d.doc.ActiveLayer()->image32.PixelGet(129, 19).value, 0xFF112233u);
    // Level 1 pixel (64, 9) averages store pixels (128…129, 18…19). Only one of the four is
    // opaque, so its alpha is 0xFF/4 = 0x3F.
    EXPECT_EQ(d.doc.ActiveLayer()->mip32.Level(1)->PixelGet(64, 9).a, 0x3F) << "levels built";
    EXPECT_EQ(d.doc.copy32.PixelGet(129, 19).value, 0xFF112233u) << "copy buffer refreshed";
    // Each Initialize replaces the whole layer table, which is why the count ends at 1 after four
    // calls.
    d.doc.Initialize(&c8);
    ASSERT_EQ(d.doc.ActiveLayer()->kind, LayerType8Bpp);
    EXPECT_EQ(d.doc.ActiveLayer()->image8.PixelGet(3, 4).value, 200);
    d.doc.Initialize(&c1);
    ASSERT_EQ(d.doc.ActiveLayer()->kind, LayerType1Bpp);
    EXPECT_EQ(d.doc.ActiveLayer()->image1.PixelGet(16, 8).value, 1);
    d.doc.Initialize(&t64);
    ASSERT_EQ(d.doc.ActiveLayer()->kind, LayerType64Bpp);
    EXPECT_EQ(d.doc.height, 10);
    EXPECT_EQ(d.doc.ActiveLayer()->image64.PixelGet(139, 9).value, 0xFFFF000100020003ull);
    EXPECT_EQ(d.doc.layers.Count(), 1);
}

TEST(Document, NextLayerIDIsOneAboveTheLargest) {
    Doc d;
    // With no layers the next id is 1. After ids 0, 4 and 2 it is 4 + 1 = 5, whatever the order
    // they were added in.
    EXPECT_EQ(d.doc.NextLayerID(), 1);
    for (int id : {0, 4, 2}) d.Add(LayerType32Bpp, id);
    EXPECT_EQ(d.doc.NextLayerID(), 5);
}

TEST(Document, SetActiveRefreshesTheCopyBuffersOfTheActiveDepth) {
    Doc d;
    d.doc.Initialize(200, 150, LayerType32Bpp);
    PaintFixture(d.doc.ActiveLayer()->image32, 5, 5, 20, 10);
    CMangaLayer* l8 = d.Add(LayerType8Bpp, 1);
    PaintFixture(l8->image8, 100, 130, 40, 20);
    FillRect(d.doc.ActiveSelect()->mask, 10, 10, 5, 5, TBpp8(255));

    // Index 5 is clamped to the top layer, 1, and the selection is cut down to that one layer.
    d.doc.SetActive(5);  // clamped to the top
    EXPECT_EQ(d.doc.layers.Current(), 1);
    EXPECT_TRUE(d.doc.layers.Selected(1));
    EXPECT_FALSE(d.doc.layers.Selected(0));
    // Only the buffer of the active layer's depth is kept; the 32-bit one loses its tiles.
    EXPECT_TRUE(SamePixels(d.doc.copy8, l8->image8));
    EXPECT_EQ(d.doc.copy32.AllocatedTileCount(), 0) << "only the active depth is kept";
    EXPECT_TRUE(SamePixels(d.doc.copySelect, d.doc.ActiveSelect()->mask));

    // An id that no layer carries leaves the current layer as it was.
    d.doc.SetActiveByID(77);
    EXPECT_EQ(d.doc.layers.Current(), 1) << "no layer has that id";
    d.doc.SetActiveByID(0);
    EXPECT_EQ(d.doc.layers.Current(), 0);
    EXPECT_TRUE(SamePixels(d.doc.copy32, d.doc.ActiveLayer()->image32));
    EXPECT_EQ(d.doc.copy8.AllocatedTileCount(), 0);

    // Without layers the copy buffers are only emptied.
    d.doc.layers.clear();
    d.doc.SetActive(0);
    EXPECT_EQ(d.doc.copy32.AllocatedTileCount(), 0);
    EXPECT_EQ(d.doc.copySelect.AllocatedTileCount(), 0);
}

TEST(Document, TreeQueriesFollowParentIdsAndSurviveALoop) {
    Doc d;
    d.doc.Initialize(10, 10);
    // Bottom to top: a layer in folder 2, folder 2 in folder 3, folder 3, a
    // top-level layer, a layer whose folder is missing.
    d.Add(LayerType32Bpp, 1, 2);
    d.Add(LayerTypeFolder, 2, 3);
    d.Add(LayerTypeFolder, 3);
    d.Add(LayerType8Bpp, 4);
    d.Add(LayerType8Bpp, 5, 99);
    // Layers 0 to 2 lead up to folder 3 at index 2, the outermost. Top-level layer 3 is its own
    // root. Layer 4 names a folder that does not exist, so it gets −1.
    const int root[] = {2, 2, 2, 3, -1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.doc.RootLayerIndex(i), root[i]) << i;
    EXPECT_TRUE(d.doc.LayerVisible(0));
    d.doc.LayerAt(2)->SetVisible(false);
    // A layer is visible only if every folder above it is, so hiding the outer folder hides layer
    // 0 two levels down.
    EXPECT_FALSE(d.doc.LayerVisible(0)) << "the outer folder is hidden";
    EXPECT_TRUE(d.doc.LayerVisible(3));
    EXPECT_FALSE(d.doc.LayerVisible(4)) << "a missing folder";

    // A damaged file whose folders name each other.
    d.doc.LayerAt(2)->SetVisible(true);
    // Folder 3 now names itself and folder 2 names folder 3. The walks must stop and report −1 and
    // not visible instead of running forever.
    d.doc.LayerAt(2)->parentId = 2;
    d.doc.LayerAt(1)->parentId = 3;
    EXPECT_EQ(d.doc.RootLayerIndex(0), -1);
    EXPECT_FALSE(d.doc.LayerVisible(0));
    EXPECT_EQ(d.doc.FindLayerIndexByID(4), 3);
    EXPECT_EQ(d.doc.FindLayerIndexByID(8), -1);
}

TEST(Document, ClippingGroupsMergeAtTheirTopmostMember) {
    Doc d;
    d.doc.Initialize(10, 10);
    // 0 clipping without a base, 1 base, 2 and 3 clipping, 4 a pass-through
    // folder that clips (passed over by the members below it), 5 base, 6
    // masking, 7 in a folder with no base there.
    d.Add(LayerType32Bpp, 1)->SetClipping(true);
    d.Add(LayerType32Bpp, 2);
    d.Add(LayerType32Bpp, 3)->SetClipping(true);
    d.Add(LayerType32Bpp, 4)->SetClipping(true);
    CMangaLayer* through = d.Add(LayerTypeFolder, 5);
    through->SetClipping(true);
    through->SetMode(LayerModeThrough);
    d.Add(LayerType32Bpp, 6);
    d.Add(LayerType32Bpp, 7)->SetMasking(true);
    d.Add(LayerType32Bpp, 8, 20)->SetClipping(true);
    d.Add(LayerTypeFolder, 20);
    const struct {
        int index, base;
        bool found;
        int merge;
    } cases[] = {
        {0, -1, false, -1}, {1, -1, true, -1}, {2, 1, true, -1}, {3, 1, true, 1},
        {4, 1, true, 1},    {5, -1, true, -1}, {6, 5, true, 5},  {7, -1, false, -1},
    };
    for (const auto& c : cases) {
        // found starts opposite to the expected value, so each check proves that ClipBaseIndex
        // wrote it.
        bool found = !c.found;
        // Layer 0 clips with nothing below it, and layer 7's folder holds no base, so found is
        // false for both. Plain layers 1 and 5 give −1 with found true. Layers 2 to 4 clip onto 1
        // and the mask 6 onto 5. MergeClipping returns the base only at 3, 4 and 6.
        EXPECT_EQ(d.doc.ClipBaseIndex(c.index, &found), c.base) << c.index;
        EXPECT_EQ(found, c.found) << c.index;
        EXPECT_EQ(d.doc.MergeClipping(d.doc.LayerAt(c.index), c.index), c.merge) << c.index;
    }
}

TEST(DocumentGeometry, TrimOffsetPlacesTheNewCanvasByItsAnchor) {
    Doc d;
    d.doc.OnResize(100, 60);
    const struct {
        int anchor, x, y;
    } cases[] = {{0, 0, 0},  {1, 30, 0},  {2, 59, 0},  {3, 0, 10},  {4, 30, 10}, {5, 59, 10},
                 {6, 0, 19}, {7, 30, 19}, {8, 59, 19}, {9, -7, -7}, {-1, -7, -7}};
    // Anchors 0 to 8 run row by row from the top-left. For 41 × 41 in 100 × 60, right is 100 − 41
    // = 59 and centre is 29.5, giving 30. Bottom is 19 and middle is 9.5, giving 10. Values
    // outside 0 … 8 leave x and y untouched, yet still return true.
    for (const auto& c : cases) {
        int x = -7, y = -7;
        EXPECT_TRUE(d.doc.TrimOffset(41, 41, c.anchor, &x, &y));
        EXPECT_EQ(x, c.x) << c.anchor;
        EXPECT_EQ(y, c.y) << c.anchor;
    }
}

TEST(DocumentGeometry, ResizeByTheBottomRightAnchorMovesEverythingTogether) {
    Doc d;
    d.doc.Initialize(100, 60, LayerType32Bpp);
    CMangaLayer* l32 = d.doc.ActiveLayer();
    PointSet(&l32->image32, 10, 10, TBpp32(0xFF0000FFu));
    CMangaLayer* l8 = d.Add(LayerType8Bpp, 1);
    PointSet(&l8->image8, 99, 59, TBpp8(9));
    FillRect(d.doc.ActiveSelect()->mask, 10, 10, 1, 1, TBpp8(255));
    // The guide with first field 0 moves with the horizontal shift, and the one with 1 moves with
    // the vertical shift.
    d.doc.guides = {{0, 20}, {1, 5}};

    // Anchoring bottom-right shifts everything by (50, 40). Pixel (10, 10) goes to (60, 50) and
    // (99, 59) to (149, 99). The guides move from 20 to 70 and from 5 to 45, and the mask moves
    // with the layers.
    ASSERT_TRUE(d.doc.Resize(150, 100, CMangaEngine::AnchorBottomRight, false, nullptr));
    EXPECT_EQ(d.doc.width, 150);
    EXPECT_EQ(d.doc.height, 100);
    EXPECT_EQ(At(l32, l32->image32, 60, 50).value, 0xFF0000FFu);
    EXPECT_EQ(At(l8, l8->image8, 149, 99).value, 9);
    EXPECT_EQ(d.doc.ActiveSelect()->mask.PixelGet(60, 50).value, 255);
    EXPECT_EQ(d.doc.ActiveSelect()->mask.Width(), 150);
    EXPECT_DOUBLE_EQ(d.doc.guides[0].pos, 70);
    EXPECT_DOUBLE_EQ(d.doc.guides[1].pos, 45);
    EXPECT_FALSE(d.doc.busy);
    EXPECT_TRUE(SamePixels(d.doc.copy8, l8->image8)) << "the active layer's copy is refreshed";

    // Back to the top-left 100 × 60 with clipping: the corner pixel goes.
    ASSERT_TRUE(d.doc.Resize(100, 60, CMangaEngine::AnchorBottomRight, true, nullptr));
    EXPECT_EQ(l8->Width(), 100);
    EXPECT_EQ(l8->image8.PixelGet(99, 59).value, 9);
    // A top-left 50 × 30 cut leaves (99, 59) outside, so the 8-bit store has no tiles left, while
    // (10, 10) on the 32-bit layer survives.
    ASSERT_TRUE(d.doc.Resize(50, 30, CMangaEngine::AnchorTopLeft, true, nullptr));
    EXPECT_EQ(l8->Width(), 50);
    EXPECT_EQ(l8->image8.AllocatedTileCount(), 0);
    EXPECT_EQ(l32->image32.PixelGet(10, 10).value, 0xFF0000FFu);
}

TEST(DocumentGeometry, ATrimToNothingKeepsCanvasAndLayersOneSize) {
    Doc d;
    d.doc.Initialize(100, 60, LayerType32Bpp);
    // Trim with no rectangle returns false and changes nothing.
    EXPECT_FALSE(d.doc.Trim(nullptr, true, nullptr));
    const NRECT empty(10, 10, 0, -5);
    // A rectangle with width 0 and height −5 still succeeds, making the canvas, the layers and the
    // mask 1 × 1.
    ASSERT_TRUE(d.doc.Trim(&empty, true, nullptr));
    EXPECT_EQ(d.doc.width, 1);
    EXPECT_EQ(d.doc.height, 1);
    EXPECT_EQ(d.doc.ActiveLayer()->Width(), 1);
    EXPECT_EQ(d.doc.ActiveLayer()->Height(), 1);
    EXPECT_EQ(d.doc.ActiveSelect()->mask.Width(), 1);
}

TEST(DocumentGeometry, ResampleScalesLayersSelectionsAndGuides) {
    Doc d;
    d.doc.Initialize(100, 60, LayerType32Bpp);
    FillRect(d.doc.ActiveLayer()->image32, 0, 0, 50, 60, TBpp32(0xFF00FF00u));
    FillRect(d.doc.ActiveSelect()->mask, 50, 0, 50, 60, TBpp8(255));
    d.doc.guides = {{0, 10}, {1, 10}, {2, 10}};
    // x doubles and y halves. Green columns 0 to 49 become 0 to 99, so 98 is green and 102 is
    // empty. Mask columns 50 to 99 become 100 to 199. Guide 0 goes to 20, guide 1 to 5, and guide
    // 2 keeps 10.
    ASSERT_TRUE(d.doc.Resample(200, 30, nullptr));
    EXPECT_EQ(d.doc.width, 200);
    EXPECT_EQ(d.doc.height, 30);
    EXPECT_EQ(d.doc.ActiveLayer()->Width(), 200);
    EXPECT_EQ(d.doc.ActiveLayer()->image32.PixelGet(98, 29).value, 0xFF00FF00u);
    EXPECT_EQ(d.doc.ActiveLayer()->image32.PixelGet(102, 0).value, 0u);
    EXPECT_EQ(d.doc.ActiveSelect()->mask.Width(), 200);
    EXPECT_EQ(d.doc.ActiveSelect()->mask.PixelGet(150, 15).value, 255);
    EXPECT_DOUBLE_EQ(d.doc.guides[0].pos, 20);
    EXPECT_DOUBLE_EQ(d.doc.guides[1].pos, 5);
    EXPECT_DOUBLE_EQ(d.doc.guides[2].pos, 10) << "an unknown direction stays";
}

TEST(DocumentGeometry, TurningRightMovesALayerByItsOffsetRule) {
    Doc d;
    d.doc.Initialize(300, 200);
    CMangaLayer* l = d.Add(LayerType32Bpp);
    // The store is smaller than the canvas, so where its offset goes after the turn can be
    // checked.
    l->InitializeOnMove(50, 40);
    l->SetOffset(10, 20);
    PointSet(&l->image32, 0, 0, TBpp32(0xFF123456u));
    d.doc.SetActive(0);
    // The 300 × 200 canvas becomes 200 × 300. The 50 × 40 store at (10, 20) becomes 40 × 50 at x =
    // 200 − 20 − 40 = 140 and y = 10.
    ASSERT_TRUE(d.doc.Rotate(CMangaEngine::RotateRight, nullptr));
    EXPECT_EQ(d.doc.width, 200);
    EXPECT_EQ(d.doc.height, 300);
    EXPECT_EQ(l->Width(), 40);
    EXPECT_EQ(l->Height(), 50);
    EXPECT_EQ(l->OfsX(), 140);
    EXPECT_EQ(l->OfsY(), 10);
    EXPECT_EQ(l->image32.PixelGet(39, 0).value, 0xFF123456u) << "old top-left ends top-right";
    EXPECT_EQ(l->mip32.Level(1)->Width(), 20) << "levels follow the turned store";
    EXPECT_TRUE(l->IsEdited());
    // 5 is not a known turn, so Rotate returns false and the canvas stays 200 wide.
    EXPECT_FALSE(d.doc.Rotate(5, nullptr));
    EXPECT_EQ(d.doc.width, 200);
}

// A 300 × 200 document with a layer of every depth (one of them smaller than
// the canvas and off its corner), a folder, a painted selection, guides and a
// comic guide.
struct TurnFixture : Doc {
    // Layer indices: 0 is 1-bit, 1 is 8-bit, 2 is the small 32-bit one, 3 is 64-bit over the right
    // edge, and 4 is the folder. Layer 2 is made active before the snapshot.
    TurnFixture() {
        doc.Initialize(300, 200);
        PaintFixture(Add(LayerType1Bpp, 1)->image1, 5, 7, 140, 60);
        PaintFixture(Add(LayerType8Bpp, 2)->image8, 120, 100, 170, 90);
        CMangaLayer* l32 = Add(LayerType32Bpp, 3);
        l32->InitializeOnMove(50, 40);
        l32->SetOffset(10, 20);
        PaintFixture(l32->image32, 0, 0, 50, 40);
        PaintFixture(Add(LayerType64Bpp, 4)->image64, 250, 0, 50, 200);
        Add(LayerTypeFolder, 5);
        FillRect(doc.ActiveSelect()->mask, 3, 150, 200, 9, TBpp8(128));
        doc.guides = {{0, 20}, {1, 5}};
        doc.comicGuide.enabled = true;
        doc.comicGuide.innerWidth = 5;
        doc.comicGuide.innerHeight = 7;
        doc.comicGuide.outerWidth = 10;
        doc.comicGuide.outerHeight = 12;
        doc.SetActive(2);
        // The snapshot is taken last, so it holds every change made above.
        before.Copy(&doc);
    }

    ::testing::AssertionResult SameAsBefore() const {
        // Canvas size, layer offsets, pixels, stored sizes, the active mask, guide positions and
        // comic-guide sizes are compared; flags such as enabled and spread are not.
        if (doc.width != before.width || doc.height != before.height)
            return ::testing::AssertionFailure() << "canvas " << doc.width << "x" << doc.height;
        for (int i = 0; i < doc.layers.Count(); ++i) {
            const CMangaLayer* a = doc.LayerAt(i);
            const CMangaLayer* b = before.LayerAt(i);
            if (a->OfsX() != b->OfsX() || a->OfsY() != b->OfsY())
                return ::testing::AssertionFailure() << "offset of layer " << i;
            // Folders have no raster store and pass this step, but their stored size is still
            // checked below.
            auto same = a->kind == LayerType1Bpp    ? SamePixels(a->image1, b->image1)
                        : a->kind == LayerType8Bpp  ? SamePixels(a->image8, b->image8)
                        : a->kind == LayerType32Bpp ? SamePixels(a->image32, b->image32)
                        : a->kind == LayerType64Bpp ? SamePixels(a->image64, b->image64)
                                                    : ::testing::AssertionSuccess();
            if (!same) return same << " in layer " << i;
            if (a->storedWidth != b->storedWidth || a->storedHeight != b->storedHeight)
                return ::testing::AssertionFailure() << "stored size of layer " << i;
        }
        if (auto same = SamePixels(doc.ActiveSelect()->mask, before.ActiveSelect()->mask); !same)
            return same << " in the selection";
        for (size_t i = 0; i < doc.guides.size(); ++i)
            if (doc.guides[i].pos != before.guides[i].pos) return ::testing::AssertionFailure() << "guide " << i;
        const CMangaComicGuide &g = doc.comicGuide, &h = before.comicGuide;
        if (g.innerWidth != h.innerWidth || g.innerHeight != h.innerHeight || g.outerWidth != h.outerWidth ||
            g.outerHeight != h.outerHeight)
            return ::testing::AssertionFailure() << "comic guide";
        return ::testing::AssertionSuccess();
    }

    // The snapshot shares the fixture's system settings with doc.
    CMangaEngine before{nullptr, &system};
};

TEST(DocumentGeometry, EachTurnAndItsInverseRestoreTheDocument) {
    const struct {
        const char* name;
        int first, second;
        bool swaps;
    } cases[] = {
        {"left then right", CMangaEngine::RotateLeft, CMangaEngine::RotateRight, true},
        {"right then left", CMangaEngine::RotateRight, CMangaEngine::RotateLeft, true},
        {"mirror twice", CMangaEngine::RotateMirror, CMangaEngine::RotateMirror, false},
        {"upside down twice", CMangaEngine::RotateUpsideDown, CMangaEngine::RotateUpsideDown, false},
        {"half turn twice", CMangaEngine::Rotate180, CMangaEngine::Rotate180, false},
    };
    // Each case starts from a fresh fixture. A quarter turn swaps 300 and 200 and swaps the comic
    // guide's width with its height (inner 5 ↔ 7, outer 12 ↔ 10). Mirror, flip and half turn keep
    // them. The first turn must change something, and the second must restore everything,
    // including the active index and its copy buffer.
    for (const auto& c : cases) {
        TurnFixture f;
        ASSERT_TRUE(f.doc.Rotate(c.first, nullptr)) << c.name;
        EXPECT_EQ(f.doc.width, c.swaps ? 200 : 300) << c.name;
        EXPECT_EQ(f.doc.comicGuide.innerWidth, c.swaps ? 7 : 5) << c.name;
        EXPECT_EQ(f.doc.comicGuide.outerHeight, c.swaps ? 10 : 12) << c.name;
        EXPECT_FALSE(f.SameAsBefore()) << c.name << ": something moved";
        ASSERT_TRUE(f.doc.Rotate(c.second, nullptr)) << c.name;
        EXPECT_TRUE(f.SameAsBefore()) << c.name;
        EXPECT_EQ(f.doc.layers.Current(), 2) << c.name;
        EXPECT_TRUE(SamePixels(f.doc.copy32, f.doc.LayerAt(2)->image32)) << c.name;
    }
}

TEST(DocumentGeometry, MirroringMovesEveryDepthIncluding64Bits) {
    TurnFixture f;
    ASSERT_TRUE(f.doc.Rotate(CMangaEngine::RotateMirror, nullptr));
    const CMangaLayer* l64 = f.doc.LayerAt(3);
    // Mirroring maps x to 299 − x across the canvas for the full-width 64-bit layer.
    EXPECT_EQ(l64->image64.PixelGet(0, 5), f.before.LayerAt(3)->image64.PixelGet(299, 5));
    EXPECT_EQ(l64->image64.PixelGet(299, 5).value, 0u);
    const CMangaLayer* l32 = f.doc.LayerAt(2);
    // The offset is mirrored too: 300 minus width 50 minus the old x of 10 gives 240.
    EXPECT_EQ(l32->OfsX(), 300 - 50 - 10);
    EXPECT_EQ(l32->OfsY(), 20);
    // Mask pixel (3, 150) goes to 299 − 3 = 296.
    EXPECT_EQ(f.doc.ActiveSelect()->mask.PixelGet(296, 150).value, 128);
    EXPECT_DOUBLE_EQ(f.doc.guides[0].pos, 20) << "guides stay where they are";
}

// With spread set, a quarter turn keeps the comic-guide sizes unswapped, while the folder's stored
// width takes the new canvas width, 200.
TEST(DocumentGeometry, ASpreadKeepsItsFrameThroughAQuarterTurn) {
    TurnFixture f;
    f.doc.comicGuide.spread = true;
    ASSERT_TRUE(f.doc.Rotate(CMangaEngine::RotateRight, nullptr));
    EXPECT_EQ(f.doc.comicGuide.innerWidth, 5);
    EXPECT_EQ(f.doc.comicGuide.outerHeight, 12);
    EXPECT_EQ(f.doc.LayerAt(4)->storedWidth, 200) << "a folder's stored size turns";
}

TEST(Document, CopyTakesLayersSelectionsAndOverlaysButNotSnapsOrColour) {
    TurnFixture src;
    src.doc.path = L"/tmp/page.kvp";
    // A second selection, painted, as a file reader would leave it.
    src.doc.selects[1] = std::make_unique<CMangaSelect>();
    CMangaSelect* second = src.doc.selects[1].get();
    second->core = &src.doc;
    second->mask.Resize(300, 200);
    FillRect(second->mask, 0, 0, 20, 20, TBpp8(200));
    src.doc.selectNum = 2;
    src.doc.overlay->AddOverlay()->SetOfs(7, 9);
    // Snaps and the colour-management setting are given values here only to show that Copy leaves
    // them out.
    src.doc.snaps.resize(1);
    src.doc.cms->SetEnabled(true);

    Doc d;
    d.doc.Copy(&src.doc);
    EXPECT_EQ(d.doc.path, L"/tmp/page.kvp");
    EXPECT_EQ(d.doc.width, 300);
    ASSERT_EQ(d.doc.layers.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        // Every copied layer points at the new document and keeps its id.
        EXPECT_EQ(d.doc.LayerAt(i)->document, &d.doc) << i;
        EXPECT_EQ(d.doc.LayerAt(i)->id, src.doc.LayerAt(i)->id) << i;
    }
    EXPECT_TRUE(SamePixels(d.doc.LayerAt(3)->image64, src.doc.LayerAt(3)->image64));
    EXPECT_EQ(d.doc.LayerAt(2)->OfsX(), 10);
    EXPECT_EQ(d.doc.layers.Current(), 2);
    ASSERT_EQ(d.doc.selectNum, 2);
    // The last selection becomes active after Copy, and the selection copy buffer is filled from
    // it.
    EXPECT_EQ(d.doc.selectActive, 1) << "the last selection is active";
    for (int i = 0; i < 2; ++i) EXPECT_EQ(d.doc.SelectAt(i)->core, &d.doc) << i;
    EXPECT_EQ(d.doc.SelectAt(1)->mask.PixelGet(19, 19).value, 200);
    EXPECT_TRUE(SamePixels(d.doc.copySelect, d.doc.SelectAt(1)->mask));
    ASSERT_EQ(d.doc.overlay->OverlayNum(), 1);
    EXPECT_EQ(d.doc.overlay->Overlay(0)->x, 7);
    EXPECT_TRUE(d.doc.snaps.empty());
    EXPECT_FALSE(d.doc.cms->Enabled());

    // CopyProp gives the shape without the contents.
    Doc shape;
    // CopyProp gives the same layers and selections with no store tiles, each layer still pointing
    // at the new document.
    shape.doc.CopyProp(&src.doc);
    ASSERT_EQ(shape.doc.layers.Count(), 5);
    EXPECT_EQ(shape.doc.LayerAt(3)->image64.AllocatedTileCount(), 0);
    EXPECT_EQ(shape.doc.LayerAt(3)->document, &shape.doc);
    EXPECT_EQ(shape.doc.selectNum, 2);
}

TEST(DocumentCompanions, OverlaysStopAtEightAndCopyWithTheirPosition) {
    Doc d;
    CImage32 img(300, 10);
    img.Fill(TBpp32(0xFF00FF00u));
    // kMaxOverlays is 8. Every add up to it returns an overlay, and the ninth returns null.
    for (int i = 0; i < CMangaEngineOverlay::kMaxOverlays; ++i) ASSERT_NE(d.doc.overlay->AddOverlay(&img), nullptr);
    EXPECT_EQ(d.doc.overlay->AddOverlay(), nullptr);
    EXPECT_EQ(d.doc.overlay->OverlayNum(), 8);
    // Indices outside 0 … count−1 return null.
    EXPECT_EQ(d.doc.overlay->Overlay(8), nullptr);
    EXPECT_EQ(d.doc.overlay->Overlay(-1), nullptr);
    COverlayImage* o = d.doc.overlay->Overlay(7);
    EXPECT_EQ(o->image.PixelGet(299, 9).value, 0xFF00FF00u);
    // Adding from an image builds the levels: 300 halves to 150, and level 2 is 75 wide, whose
    // last column is 74.
    EXPECT_EQ(o->mipmap.Level(1)->Width(), 150);
    EXPECT_EQ(o->mipmap.Level(1)->PixelGet(149, 4).value, 0xFF00FF00u) << "levels built";
    o->SetOfs(12, -4);
    COverlayImage copy;
    // The copy takes the position, the store and the levels.
    copy.Copy(o);
    EXPECT_EQ(copy.x, 12);
    EXPECT_EQ(copy.y, -4);
    EXPECT_TRUE(SamePixels(copy.image, o->image));
    EXPECT_EQ(copy.mipmap.Level(2)->PixelGet(74, 1).value, 0xFF00FF00u);
    // After clearing, the count is 0 and adding works again.
    d.doc.overlay->ClearOverlay();
    EXPECT_EQ(d.doc.overlay->OverlayNum(), 0);
    EXPECT_NE(d.doc.overlay->AddOverlay(), nullptr);
}

TEST(DocumentCompanions, TheMergedCacheFollowsTheCanvas) {
    Doc d;
    d.doc.Initialize(300, 200, LayerType32Bpp);
    const CMangaEngineMerged& m = *d.doc.merged;
    // After Initialize the merged cache is off, not synchronous, with no dirty area and size 0,
    // yet its image and levels already match the 300 × 200 canvas.
    EXPECT_FALSE(m.enabled);
    EXPECT_FALSE(m.synchronous);
    EXPECT_TRUE(m.dirtyRect.IsNull());
    EXPECT_EQ(m.mergedImage.Width(), 300);
    EXPECT_EQ(m.built.size(), 6u);
    EXPECT_EQ(m.mipmap.Level(1)->Width(), 150);
    EXPECT_EQ(m.Size(), 0);
}

TEST(DocumentCompanions, AnimationFramesAreTheTopLevelEntries) {
    Doc d;
    d.doc.Initialize(10, 10);
    // Frames: 0 = layer 0; 1 = folder 3 holding layers 1 and 2; 2 = layer 4.
    d.Add(LayerType32Bpp, 1);
    d.Add(LayerType32Bpp, 2, 4);
    d.Add(LayerType32Bpp, 3, 4);
    d.Add(LayerTypeFolder, 4);
    d.Add(LayerType32Bpp, 5);
    CMangaEngineAnimation& a = *d.doc.animation;
    EXPECT_FALSE(a.enabled);
    EXPECT_TRUE(a.onionSkin);
    // Frames are top-level entries counted from the bottom. Layers 1 and 2 sit inside folder index
    // 3, so indices 1 to 3 are frame 1 and index 4 is frame 2. LayerIndex returns each frame's
    // top-level index: 0, 3 and 4.
    const int frames[] = {0, 1, 1, 1, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.FrameIndex(i), frames[i]) << i;
    EXPECT_EQ(a.FrameIndex(5), -1);
    EXPECT_EQ(a.LayerIndex(0), 0);
    EXPECT_EQ(a.LayerIndex(1), 3);
    EXPECT_EQ(a.LayerIndex(2), 4);
    EXPECT_EQ(a.LayerIndex(3), -1);

    // In animation mode the active layer's frame becomes current.
    a.enabled = true;
    // In animation mode, making layer 1 active makes its frame, 1, the current one.
    d.doc.SetActive(1);
    EXPECT_EQ(a.currentFrame, 1);
    const struct {
        bool background;
        bool visible[5];
        bool prev[5], next[5];
    } cases[] = {
        {false, {false, true, true, true, false}, {true, true, true, true, true}, {true, true, true, true, true}},
        {true, {true, true, true, true, false}, {true, false, false, false, true}, {false, true, true, true, true}},
    };
    // Without background only frame 1's layers, 1 to 3, are visible. With background, frame 0
    // becomes visible too, drops out of the next-frame raster, and frame 1's layers drop out of
    // the previous-frame raster.
    for (const auto& c : cases) {
        a.background = c.background;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(a.LayerVisible(i), c.visible[i]) << i;
            EXPECT_EQ(a.RasterPrev(i), c.prev[i]) << i;
            EXPECT_EQ(a.RasterNext(i), c.next[i]) << i;
        }
    }
    EXPECT_FALSE(a.LayerVisible(9));
    // An index outside the table clears the current frame to −1, and with no current frame
    // LayerVisible(9) becomes true.
    a.SetActiveFromLayer(9);
    EXPECT_EQ(a.currentFrame, -1);
    EXPECT_TRUE(a.LayerVisible(9)) << "outside the table, while no frame is current";
    EXPECT_EQ(CMangaEngineAnimation::ColorPrev().value, 0xFFFF0000u);
    EXPECT_EQ(CMangaEngineAnimation::Alpha(), 64);
}

}  // namespace
}  // namespace neet
