/*
 * Checks how an 8-bit layer turns its grey store into a 1-bit halftone screen (image1 with its mip
 * levels). Screened sets up a circle screen with a 20-pixel period. The tests compare the screen
 * after flat tiles, stroke-by-stroke updates, clearing the type, and the per-tile job. The
 * screen's phase comes from the layer offset, so a store padded to the left still lines up with
 * the canvas. RecordTile sits in front of the worker hook to log which tiles are drawn. It
 * restores the real job before any assertion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "document_test_support.h"
#include "engine/document/layer.h"
#include "engine/image/halftone.h"

namespace neet {
namespace {

using kvtest::FillRect;
using kvtest::SameStoreAndLevels;
using kvtest::TestDoc;

// 42 lines at 600 dpi give circle cells 10 pixels wide: a period of 20.
constexpr int kLines = 42;

void Screened(TestDoc& doc, CMangaLayer& l) {
    doc.Add(l, LayerType8Bpp);
    // SetHalftone only acts on an 8-bit layer. On a 32-bit layer it is ignored, as the next test
    // shows.
    l.SetHalftone(HALFTONE_CIRCLE, kLines, true);
}

TEST(CMangaLayerHalftone, SetHalftoneRaisesTheRulingAndIgnoresOtherKinds) {
    TestDoc doc(200, 100);
    CMangaLayer grey;
    Screened(doc, grey);
    EXPECT_EQ(grey.halftone.CellWidth(), 10);
    // A ruling of 3 is below what the layer accepts, so it is raised to 5. The screen store keeps
    // the canvas width of 200.
    grey.SetHalftone(HALFTONE_XLINE, 3, true);
    EXPECT_EQ(grey.HalftoneType(), HALFTONE_XLINE);
    EXPECT_EQ(grey.HalftoneLine(), 5);
    EXPECT_EQ(grey.image1.Width(), 200);

    CMangaLayer colour;
    doc.Add(colour, LayerType32Bpp);
    // On a 32-bit layer the call changes nothing: the type stays HALFTONE_NONE, the ruling keeps
    // its old value, and no cells are made.
    colour.SetHalftone(HALFTONE_CIRCLE, kLines, true);
    EXPECT_EQ(colour.HalftoneType(), HALFTONE_NONE);
    EXPECT_EQ(colour.HalftoneLine(), 60);
    EXPECT_FALSE(colour.halftone.HasCells());
}

TEST(CMangaLayerHalftone, FlatGreyTilesGiveFullOrFreedScreenTiles) {
    TestDoc doc(256, 128);
    CMangaLayer l;
    Screened(doc, l);
    // Tile (0,0) is flat white and tile (1,0) is flat grey 0. Flat tiles have no pixels, only a
    // tile colour.
    l.image8.SetTileColor(0, 0, TBpp8(255));
    l.image1.TileAlloc(1, 0)->Fill(true);  // a stale screen over grey 0
    // A white tile gives a screen tile with every pixel set. A grey-0 tile frees the stale screen
    // tile and leaves tile colour 0.
    l.UpdateHalftone(0, 0, 256, 128);
    for (int y = 0; y < 128; y += 5)
        for (int x = 0; x < 128; x += 3) ASSERT_EQ(l.image1.PixelGet(x, y).value, 1) << x << "," << y;
    EXPECT_EQ(l.image1.Tile(1, 0), nullptr);
    EXPECT_EQ(l.image1.TileColor(1, 0).value, 0);
    EXPECT_EQ(l.mip1.Level(1)->PixelGet(10, 10).value, 255);
}

TEST(CMangaLayerHalftone, TheScreenIsAnchoredToTheCanvasLeftOfIt) {
    CHalftoneData data;
    data.Create(HALFTONE_CIRCLE, kLines, CMangaCore::kDefaultDpi);
    struct Case {
        int ofs, phase;
    } const cases[] = {{-128, 12}, {-20, 0}, {-1, 19}, {0, 0}, {300, 0}};  // positive offsets get none
    for (const Case& c : cases) {
        int px = -1, py = -1;
        CMangaLayer::GetHalftoneOffset(data, c.ofs, c.ofs, &px, &py);
        EXPECT_EQ(px, c.phase) << c.ofs;
        EXPECT_EQ(py, c.phase) << c.ofs;
    }

    // The layer's own rebuild uses the same phase.
    TestDoc doc(256, 128);
    CMangaLayer l;
    Screened(doc, l);
    // With offset (-128, 0), store column 0 is canvas column -128. The screen must therefore start
    // at phase 12 across and 0 down, as the loop below checks.
    l.SetOffset(-128, 0);
    FillRect(l.image8, 0, 0, 128, 128, TBpp8(100));
    l.UpdateHalftone();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(l.image1.PixelGet(x, y).value, data.DitherPixel(12 + x, y, 100) & 1) << x << "," << y;
}

// Refreshing the screen one dab at a time must give the same result as one full rebuild, in the
// store and in the mip levels. The greys used are 40, 100, 160 and 220.
TEST(CMangaLayerHalftone, AStrokesScreenEqualsAFullRebuild) {
    TestDoc doc(400, 300);
    CMangaLayer stroke, whole;
    Screened(doc, stroke);
    Screened(doc, whole);
    stroke.SetOffset(-128, -256);
    whole.SetOffset(-128, -256);
    // Dabs of several greys, some across tile edges; the stroke refreshes the
    // screen of each dab's rectangle, as the brush does while it draws.
    const NRECT dabs[] = {{10, 10, 30, 30}, {120, 100, 20, 40}, {250, 120, 60, 60}, {300, 200, 99, 99}};
    int grey = 40;
    for (const NRECT& d : dabs) {
        for (CMangaLayer* l : {&stroke, &whole}) FillRect(l->image8, d.x, d.y, d.w, d.h, TBpp8(grey));
        Tile1 before;
        before.Copy(stroke.image1);
        // OnUpdateBrush leaves the screen alone. Only the explicit UpdateHalftone over the dab's
        // rectangle redraws it.
        stroke.OnUpdateBrush(d);
        EXPECT_TRUE(kvtest::SameTiles(stroke.image1, before));  // the dab's refresh leaves the screen to the stroke
        stroke.UpdateHalftone(d);
        grey += 60;
    }
    whole.UpdateHalftone();
    EXPECT_TRUE(SameStoreAndLevels(stroke.image1, stroke.mip1, whole.image1, whole.mip1));
}

TEST(CMangaLayerHalftone, ClearingTheTypeEmptiesTheScreenAtTheNextRebuild) {
    TestDoc doc(128, 128);
    CMangaLayer l;
    Screened(doc, l);
    FillRect(l.image8, 0, 0, 50, 50, TBpp8(128));
    l.UpdateHalftone();
    ASSERT_NE(l.image1.Tile(0, 0), nullptr);
    // Setting the type to none only changes the setting. The old screen tile stays until the next
    // UpdateHalftone.
    l.SetHalftone(HALFTONE_NONE, kLines, true);
    EXPECT_NE(l.image1.Tile(0, 0), nullptr);  // kept until the rebuild
    l.UpdateHalftone();
    EXPECT_EQ(l.image1.Tile(0, 0), nullptr);
    EXPECT_EQ(l.image1.TileColor(0, 0).value, 0);
}

// One call of the tile job. flat is true when the call got no grey image, only a flat colour.
struct CRecorded {
    int col, row, offsetX;
    bool flat;
};
std::mutex gRecordLock;
std::vector<CRecorded> gRecorded;

// Worker threads may call this hook at the same time, so each push is done under the lock. The
// call is then passed on to the real tile job, so the screen is still drawn.
void RecordTile(CHalftoneData& data, CHalftoneScreen& screen, CImage8* grey, TBpp8 flat, int col, int row, int offsetX,
                int offsetY) {
    {
        const std::lock_guard<std::mutex> lock(gRecordLock);
        gRecorded.push_back({col, row, offsetX, grey == nullptr});
    }
    CMangaLayer::UpdateHalftone_Tile(data, screen, grey, flat, col, row, offsetX, offsetY);
}

// The store spans three tiles. Tile 0 holds painted grey, tile 1 is empty, and tile 2 is flat grey
// 30.
TEST(CMangaLayerHalftone, TheLayerRendersEveryScreenTileThroughTheWorkersHook) {
    TestDoc doc(384, 128);
    CMangaLayer l;
    Screened(doc, l);
    // The first layer connected its tile job.
    EXPECT_EQ(CUpdateHalftoneThread::GetRenderTile(), &CMangaLayer::UpdateHalftone_Tile);

    FillRect(l.image8, 0, 0, 20, 20, TBpp8(90));
    l.image8.SetTileColor(2, 0, TBpp8(30));
    l.SetOffset(-256, 0);
    gRecorded.clear();
    CUpdateHalftoneThread::SetRenderTile(&RecordTile);
    l.UpdateHalftone();
    // The real job is put back before any ASSERT can return early, so later tests never run with
    // the recording hook.
    CUpdateHalftoneThread::SetRenderTile(&CMangaLayer::UpdateHalftone_Tile);
    // Only two calls are recorded because empty tile 1 is freed without calling the job.
    ASSERT_EQ(gRecorded.size(), 2u);  // tile 1 is empty grey: freed, not rendered
    // Workers may finish in any order, so the records are sorted by column before they are
    // checked.
    std::sort(gRecorded.begin(), gRecorded.end(), [](auto& a, auto& b) { return a.col < b.col; });
    EXPECT_EQ(gRecorded[0].col, 0);
    EXPECT_FALSE(gRecorded[0].flat);
    EXPECT_EQ(gRecorded[1].col, 2);
    EXPECT_TRUE(gRecorded[1].flat);
    // The hook gets the layer offset as it is (-256) and works out the phase from it.
    EXPECT_EQ(gRecorded[1].offsetX, -256);
    EXPECT_NE(l.image1.Tile(0, 0), nullptr);
}

}  // namespace
}  // namespace neet
