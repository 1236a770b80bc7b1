// The texture fill command: the area and mask it picks from the selection,
// each texture depth onto each layer depth, the layers it refuses, and the
// undo round trip.
#include <gtest/gtest.h>

#include <string>

#include "engine/commands/fill_texture.h"
#include "engine/commands/manga_act.h"
#include "engine/commands/undo_apply.h"
#include "engine/image/image_tile.h"
#include "engine/image/texture_fill.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;

// Solid black 16 × 16 textures of each depth.
struct Textures {
    // Each texture is 16 × 16, so one SetTileColor call at tile (0, 0) fills it whole.
    Textures() {
        t32.Resize(16, 16);
        t32.SetTileColor(0, 0, TBpp32(0xFF000000u));
        t8.Resize(16, 16);
        t8.SetTileColor(0, 0, TBpp8(255));
        t1.Resize(16, 16);
        t1.SetTileColor(0, 0, TBpp1(1));
    }
    Tile32 t32;
    Tile8 t8;
    Tile1 t1;
};

// Chooses the store by layer depth; anything neither 32 nor 8 bits is read as 1-bit.
bool Painted(const CMangaLayer* l, int x, int y) {
    if (l->Is32Bpp()) return l->image32.PixelGet(x, y).a != 0;
    if (l->Is8Bpp()) return l->image8.PixelGet(x, y).value != 0;
    return l->image1.PixelGet(x, y).value != 0;
}

const TUndoData* Top(CommandDoc& f) { return f.undo.NextUndo(); }

// Histograms are refreshed when a command ends, not by its notifications:
// bring them up to date before a snapshot.
void Histograms(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->UpdateHistogram();
}

TEST(FillTexture, EachTextureDepthOntoEachLayerDepth) {
    const int layers[] = {CommandDoc::k32, CommandDoc::k8, CommandDoc::k1};
    // Every layer depth is crossed with every texture depth: nine runs.
    for (int layer : layers)
        for (int texture = 0; texture < 3; ++texture) {
            SCOPED_TRACE(::testing::Message() << "layer " << layer << ", texture " << texture);
            CommandDoc f;
            Textures t;
            f.Activate(layer);
            const DocSnapshot before(f.doc);
            CFilterTextureInfo info;
            // Exactly one texture pointer is non-null per run, picked by texture 0, 1 or 2.
            EventFillTexture(f.event.get(), texture == 0 ? &t.t32 : nullptr, texture == 1 ? &t.t8 : nullptr,
                             texture == 2 ? &t.t1 : nullptr, &info);
            CMangaLayer* l = f.Layer(layer);
            // (0, 0) and (299, 259) are opposite corners of the 300 × 260 canvas, so with no
            // selection both must be painted.
            EXPECT_TRUE(Painted(l, 0, 0));
            EXPECT_TRUE(Painted(l, 299, 259));
            ASSERT_NE(Top(f), nullptr);
            EXPECT_EQ(Top(f)->label, "Fill (Texture)");
            Histograms(f);
            const DocSnapshot after(f.doc);
            int kind = -1;
            UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
            Histograms(f);
            // Undo must give back the whole document, and redo the state right after the fill.
            EXPECT_TRUE(before.Same(f.doc));
            UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind);
            Histograms(f);
            EXPECT_TRUE(after.Same(f.doc));
        }
}

TEST(FillTexture, TheAreaComesFromTheSelectionsTiles) {
    struct Row {
        const char* name;
        void (*select)(CommandDoc&);
        NRECT area;
        int inX, inY, outX, outY;  // a pixel painted, a pixel left (−1: none)
    };
    // Select-all yields 384 × 384 because the area is whole 128-pixel tiles, three each way over
    // the 300 × 260 canvas; the single tile at (128, 0) paints (200, 60) but not (100, 60); the
    // soft disc takes the tiles it touches, yet (10, 10), inside them, stays empty because the
    // mask limits the paint.
    const Row rows[] = {
        {"no selection: the whole canvas", [](CommandDoc&) {}, NRECT(0, 0, 300, 260), 299, 259, -1, -1},
        // Flat 255 tiles only count as a selection here: the whole canvas in tiles.
        {"select-all", [](CommandDoc& f) { f.SelectAll(); }, NRECT(0, 0, 384, 384), 299, 259, -1, -1},
        {"one flat tile", [](CommandDoc& f) { f.TileSelection(); }, NRECT(128, 0, 128, 128), 200, 60, 100, 60},
        {"a soft disc: its tiles, limited by the mask", [](CommandDoc& f) { f.SoftSelection(); }, NRECT(0, 0, 256, 256),
         150, 130, 10, 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        Textures t;
        r.select(f);
        CFilterTextureInfo info;
        EventFillTexture(f.event.get(), &t.t32, nullptr, nullptr, &info);
        ASSERT_NE(Top(f), nullptr);
        // The undo record's rectangle is the area the fill picked.
        EXPECT_EQ(Top(f)->rect, r.area);
        CMangaLayer* l = f.Layer(CommandDoc::k32);
        EXPECT_TRUE(Painted(l, r.inX, r.inY));
        if (r.outX >= 0) {
            EXPECT_FALSE(Painted(l, r.outX, r.outY));
        }
    }
}

TEST(FillTexture, AnOffsetLayerGetsTheCanvasInItsOwnPixels) {
    CommandDoc f;
    Textures t;
    CMangaLayer* l = f.Layer(CommandDoc::kMoved);
    // Canvas origin in this layer's pixels is 0 - (-128) = 128 and 0 - (-256) = 256, hence the
    // record's rectangle (128, 256, 300, 260).
    l->prop.ofsX = -128;
    l->prop.ofsY = -256;
    f.Activate(CommandDoc::kMoved);
    CFilterTextureInfo info;
    EventFillTexture(f.event.get(), &t.t32, nullptr, nullptr, &info);
    ASSERT_NE(Top(f), nullptr);
    EXPECT_EQ(Top(f)->rect, NRECT(128, 256, 300, 260));
    // The mask offsets follow the layer's offsets.
    EXPECT_EQ(info.maskOffsetX, -128);
    EXPECT_EQ(info.maskOffsetY, -256);
}

TEST(FillTexture, RefusedLayersChangeNothingButTakeTheOffset) {
    struct Row {
        const char* name;
        int layer;
        bool hidden, locked;
    };
    // A 64-bit layer, a hidden layer and a locked layer: all three refused.
    const Row rows[] = {{"64 bits", CommandDoc::k64, false, false},
                        {"hidden", CommandDoc::k32, true, false},
                        {"locked", CommandDoc::kMoved, false, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        Textures t;
        f.Activate(r.layer);
        f.Layer(r.layer)->prop.visible = !r.hidden;
        f.Layer(r.layer)->prop.locked = r.locked;
        const DocSnapshot before(f.doc);
        CFilterTextureInfo info;
        // All three textures are given so a refusal cannot come from a missing texture.
        EventFillTexture(f.event.get(), &t.t32, &t.t8, &t.t1, &info);
        EXPECT_TRUE(before.Same(f.doc));
        EXPECT_FALSE(f.undo.CanUndo());
        // Even a refused fill writes the layer's offset into info.
        EXPECT_EQ(info.maskOffsetX, f.Layer(r.layer)->OfsX());
    }
}

TEST(FillTexture, NothingWhileTheEventLockIsHeld) {
    CommandDoc f;
    Textures t;
    const DocSnapshot before(f.doc);
    CFilterTextureInfo info;
    {
        // The lock object lives only inside the braces, so it is gone before the checks.
        CCommandLock held;
        EventFillTexture(f.event.get(), &t.t32, nullptr, nullptr, &info);
    }
    EXPECT_TRUE(before.Same(f.doc));
    EXPECT_FALSE(f.undo.CanUndo());
}

TEST(FillTexture, WithoutATextureTheRecordIsStillPushed) {
    CommandDoc f;
    const DocSnapshot before(f.doc);
    CFilterTextureInfo info;
    // No texture: the pixels stay as they were, yet an entry labelled "Fill (Texture)" is pushed.
    EventFillTexture(f.event.get(), nullptr, nullptr, nullptr, &info);
    EXPECT_TRUE(before.Same(f.doc));
    ASSERT_NE(Top(f), nullptr);
    EXPECT_EQ(Top(f)->label, "Fill (Texture)");
}

}  // namespace
