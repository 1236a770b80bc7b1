// The bracket around a filter: what the first call keeps for undo, what the
// second tidies and tells the view, and a real filter run inside it.
#include "engine/commands/filter_bracket.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/commands/manga_act.h"
#include "engine/commands/undo_apply.h"
#include "engine/image/filter_job.h"
#include "engine/image/tone_table.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;

// A gradient over each raster layer so that every tile is allocated.
void Paint(CommandDoc& f) {
    // Each pixel gets v = (x + y) & 0xFF, so neighbouring pixels differ. At (3, 4) v is 7: the
    // 64-bit layer widens it to 7 * 257 = 1799, the 32-bit layer repeats it into three bytes as
    // 0xFF070707, and the moved layer keeps it in the low byte only. The 1-bit layer gets a
    // checkerboard from (x ^ y) & 1.
    for (int y = 0; y < CommandDoc::kHeight; ++y)
        for (int x = 0; x < CommandDoc::kWidth; ++x) {
            const auto v = static_cast<uint8_t>((x + y) & 0xFF);
            PointSet(&f.Layer(CommandDoc::k64)->image64, x, y, Bpp64(65535, v * 257, 0, 0));
            PointSet(&f.Layer(CommandDoc::k32)->image32, x, y, TBpp32(0xFF000000u | v * 0x010101u));
            PointSet(&f.Layer(CommandDoc::kMoved)->image32, x, y, TBpp32(0xFF000000u | v));
            PointSet(&f.Layer(CommandDoc::k8)->image8, x, y, TBpp8(v));
            PointSet(&f.Layer(CommandDoc::k1)->image1, x, y, TBpp1((x ^ y) & 1));
        }
    // Every layer is reported as edited and has its histogram refreshed, so later snapshots start
    // from settled histograms.
    for (int i = 0; i < f.doc.layers.Count(); ++i) {
        CMangaAct::LayerEdit(f.view.get(), f.Layer(i));
        f.Layer(i)->UpdateHistogram();
    }
    // Whatever painting marked dirty is dropped, so each test starts from a null dirty rectangle.
    f.ClearDirty();
}

// The dialog's filter: the levels of the active layer through the selection.
// The histograms are brought up to date after it, as the panel does, so that
// snapshots compare pixels.
void Settle(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->UpdateHistogram();
}

void Level(CommandDoc& f) {
    // Works on whichever layer is active, so callers pick the layer with Activate first.
    CMangaLayer* l = f.doc.ActiveLayer();
    // One table with input range 40..200 serves every channel.
    TLevelTableInfo t;
    t.inLow = 40;
    t.inHigh = 200;
    CFilterInfo info;
    // Only the 32-bit and 8-bit layers come through here. Anything not 32-bit takes the 8-bit
    // branch, which passes the table once and null for the other two channel slots.
    if (l->Is32Bpp()) {
        info.Set(l->image32, l->OfsX(), l->OfsY(), f.Select()->mask, nullptr);
        FilterLevel(&info, &l->image32, &t, &t, &t);
    } else {
        info.Set(l->image8, l->OfsX(), l->OfsY(), f.Select()->mask, nullptr);
        FilterLevel(&info, &l->image8, &t, nullptr, nullptr);
    }
}

// Without a selection the undo record covers the whole 300 x 260 canvas for every layer, and the
// view hears of the layer's full extent. The moved layer's extent starts 128 pixels left of the
// canvas, so both rectangles are clipped to the canvas before they are compared.
TEST(FilterBracket, WithoutASelectionTheWholeLayerIsKeptAndShown) {
    const struct {
        int layer;
        NRECT dirty;  // the canvas part the view hears of
    } rows[] = {{CommandDoc::k32, NRECT(0, 0, 300, 260)},
                {CommandDoc::k8, NRECT(0, 0, 300, 260)},
                {CommandDoc::k1, NRECT(0, 0, 300, 260)},
                {CommandDoc::kMoved, NRECT(-128, 0, 300, 260)}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.layer);
        CommandDoc f;
        Paint(f);
        f.Activate(r.layer);
        f.ClearDirty();
        // The first call pushes a record carrying the label passed in and the active layer's
        // index, and it leaves the dirty rectangle alone.
        EventFilterBefore(f.event.get(), "Filter (Level)");
        ASSERT_TRUE(f.undo.CanUndo());
        const TUndoData* rec = f.undo.NextUndo();
        EXPECT_EQ(rec->label, "Filter (Level)");
        EXPECT_EQ(rec->a, r.layer);
        EXPECT_EQ(rec->rect, NRECT(0, 0, 300, 260));
        EXPECT_TRUE(f.Dirty().IsNull()) << "the first call tells no one";
        // Cleared so that the IsEdit check below can only pass if the second call marks the
        // document edited.
        f.doc.edited = false;
        EventFilterAfter(f.event.get());
        NRECT want = r.dirty;
        want.Clip(CommandDoc::kWidth, CommandDoc::kHeight);
        NRECT got = f.Dirty();
        got.Clip(CommandDoc::kWidth, CommandDoc::kHeight);
        EXPECT_EQ(got, want);
        EXPECT_TRUE(f.doc.IsEdit());
    }
}

// The layer is shifted by (30, 40) so that canvas and layer coordinates differ. The patch at x
// 270..279, y 200..209 falls in 128-pixel tile (2, 1), whose canvas corner (256, 128) is (226, 88)
// in the layer. The undo rectangle uses the layer corner, while the view is told the canvas
// corner.
TEST(FilterBracket, WithASelectionTheSelectedTilesAreKeptInLayerCoordinates) {
    CommandDoc f;
    Paint(f);
    f.Layer(CommandDoc::k32)->prop.ofsX = 30;
    f.Layer(CommandDoc::k32)->prop.ofsY = 40;
    // A small patch in tile (2, 1) of the canvas: the tile reaches past the
    // layer's right edge and is kept whole.
    for (int y = 200; y < 210; ++y)
        for (int x = 270; x < 280; ++x) PointSet(&f.Select()->mask, x, y, TBpp8(255));
    f.Select()->type = SelectTypeShape;
    EventFilterBefore(f.event.get(), "Filter (Gauss)");
    ASSERT_TRUE(f.undo.CanUndo());
    EXPECT_EQ(f.undo.NextUndo()->rect, NRECT(256 - 30, 128 - 40, 128, 128));
    // Cleared after the first call, so the dirty rectangle checked below comes from the second
    // call alone.
    f.ClearDirty();
    EventFilterAfter(f.event.get());
    EXPECT_EQ(f.Dirty().x, 256);
    EXPECT_EQ(f.Dirty().y, 128);
}

// Tile (0, 0) is painted one colour, and the in-layer part of tile (2, 1), x 256..299 by y
// 128..255, is painted zero. The one selected pixel (10, 10) lies only in tile (0, 0), yet both
// tiles become null after the bracket, while gradient tile (1, 0) stays allocated.
TEST(FilterBracket, TilesMadeUniformAnywhereBecomeFlat) {
    CommandDoc f;
    Paint(f);
    Tile32& img = f.Layer(CommandDoc::k32)->image32;
    // Tile (0, 0) inside the selection and tile (2, 1) outside it made one
    // colour while the tiles stay allocated.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) PointSet(&img, x, y, TBpp32(0xFF336699u));
    for (int y = 128; y < 256; ++y)
        for (int x = 256; x < 300; ++x) PointSet(&img, x, y, TBpp32(0u));
    ASSERT_NE(img.Tile(0, 0), nullptr);
    ASSERT_NE(img.Tile(2, 1), nullptr);
    PointSet(&f.Select()->mask, 10, 10, TBpp8(255));
    EventFilterBefore(f.event.get(), "Filter (Level)");
    EventFilterAfter(f.event.get());
    EXPECT_EQ(img.Tile(0, 0), nullptr);
    EXPECT_EQ(img.Tile(2, 1), nullptr);
    EXPECT_NE(img.Tile(1, 0), nullptr);
    // The flattened tile still reads back its colour, so flattening keeps the pixels.
    EXPECT_EQ(PointGet(&img, 5, 5).value, 0xFF336699u);
}

// Covers the 32-bit and 8-bit layers, each with and without a soft selection. Two bracketed level
// runs give two undo entries: undoing one at a time returns to the state after the first run and
// then to the start, and two redos reach the state after both runs.
TEST(FilterBracket, ARealFilterTwiceUndoesStepByStep) {
    for (int layer : {CommandDoc::k32, CommandDoc::k8}) {
        for (bool selection : {false, true}) {
            SCOPED_TRACE(testing::Message() << layer << " " << selection);
            CommandDoc f;
            Paint(f);
            f.Activate(layer);
            if (selection) f.SoftSelection();
            const DocSnapshot start(f.doc);
            EventFilterBefore(f.event.get(), "Filter (Level)");
            Level(f);
            EventFilterAfter(f.event.get());
            Settle(f);
            const DocSnapshot once(f.doc);
            ASSERT_FALSE(start.Same(f.doc)) << "the filter changed the layer";
            EventFilterBefore(f.event.get(), "Filter (Level)");
            Level(f);
            EventFilterAfter(f.event.get());
            Settle(f);
            const DocSnapshot twice(f.doc);
            EXPECT_EQ(f.undo.NextUndo()->label, "Filter (Level)");
            // Here UndoRedoAct takes 0 to undo and 1 to redo, and returns non-zero when it acted.
            // Settle follows each step, just as after each filter run, before snapshots are
            // compared.
            ASSERT_NE(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr), 0u);
            Settle(f);
            EXPECT_TRUE(once.Same(f.doc));
            EXPECT_EQ(f.undo.NextUndo()->label, "Filter (Level)");
            ASSERT_NE(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr), 0u);
            Settle(f);
            EXPECT_TRUE(start.Same(f.doc));
            ASSERT_NE(UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, nullptr), 0u);
            ASSERT_NE(UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, nullptr), 0u);
            Settle(f);
            EXPECT_TRUE(twice.Same(f.doc));
        }
    }
}

// A folder, a vector and a text layer are added to the five painted layers, making eight. Each
// layer that is neither 32-, 8- nor 1-bit is made active in turn, and the bracket must push no
// record, report no dirty area and leave the document unedited.
TEST(FilterBracket, OtherKindsTakeNoPart) {
    CommandDoc f;
    Paint(f);
    int index = 0;
    f.doc.AddLayerFolder(&index, false);
    f.doc.AddLayerVector(&index, false);
    f.doc.AddLayerText(&index, false);
    ASSERT_EQ(f.doc.layers.Count(), 8);
    for (int layer = 0; layer < f.doc.layers.Count(); ++layer) {
        const CMangaLayer* l = f.Layer(layer);
        if (l->Is32Bpp() || l->Is8Bpp() || l->Is1Bpp()) continue;
        f.Activate(layer);
        f.ClearDirty();
        f.doc.edited = false;
        EventFilterBefore(f.event.get(), "Filter (Level)");
        EventFilterAfter(f.event.get());
        EXPECT_FALSE(f.undo.CanUndo()) << layer;
        EXPECT_TRUE(f.Dirty().IsNull()) << layer;
        EXPECT_FALSE(f.doc.IsEdit()) << layer;
    }
}

}  // namespace
