// Mirroring and flipping the active layer: whole, by the selection's box,
// by the selected pixels, vector objects and folders.
#include <gtest/gtest.h>

#include <string>

#include "engine/commands/layer_flip.h"
#include "engine/commands/manga_act.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/vector_object.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;

// The levels and histograms of every raster layer brought up to date, as
// after a notified edit.
void Settle(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) {
        if (f.Layer(i)->TypeBitmap()) CMangaAct::LayerEdit(f.view.get(), f.Layer(i));
        f.Layer(i)->UpdateHistogram();
    }
}
const TUndoData& Top(const CommandDoc& f) { return f.undo.undo[CMangaUndo::Slot(f.undo.head - 1)]; }

// A painted pixel at canvas (x, y) on a raster layer of any depth.
void Put(CMangaLayer* l, int x, int y) {
    x -= l->OfsX();
    y -= l->OfsY();
    if (l->Is64Bpp()) PointSet(&l->image64, x, y, Bpp64(65535, 1000, 2000, 3000));
    if (l->Is32Bpp()) PointSet(&l->image32, x, y, TBpp32(0xFF102030u));
    if (l->Is8Bpp()) PointSet(&l->image8, x, y, TBpp8(200));
    if (l->Is1Bpp()) PointSet(&l->image1, x, y, TBpp1(1));
}
bool Has(const CMangaLayer* l, int x, int y) {
    x -= l->OfsX();
    y -= l->OfsY();
    if (l->Is64Bpp()) return l->image64.PixelGet(x, y).a != 0;
    if (l->Is32Bpp()) return (l->image32.PixelGet(x, y).value >> 24) != 0;
    if (l->Is8Bpp()) return l->image8.PixelGet(x, y).value != 0;
    return l->image1.PixelGet(x, y).value != 0;
}

// An upper-right triangle of (100, 50) … (199, 149): pixels with x − 100 > y − 50.
// Its tight box is (101, 50, 99, 99); mirroring takes x to 300 − x.
void TriangleSelection(CommandDoc& f) {
    for (int y = 50; y < 150; ++y)
        for (int x = 100; x < 200; ++x)
            if (x - 100 > y - 50) PointSet(&f.Select()->mask, x, y, TBpp8(255));
    f.Select()->type = SelectTypeShape;
}

constexpr int kDepths[] = {CommandDoc::k64, CommandDoc::k32, CommandDoc::k8, CommandDoc::k1};

TEST(LayerMirror, WithoutSelectionTheStoreTurnsAboutItsOwnMiddle) {
    for (int i : {0, 1, 2, 3, 4}) {
        for (bool mirror : {true, false}) {
            SCOPED_TRACE(testing::Message() << "layer " << i << (mirror ? " mirror" : " flip"));
            CommandDoc f;
            f.Activate(i);
            CMangaLayer* l = f.Layer(i);
            Put(l, 10, 20);
            const int tx = mirror ? l->OfsX() * 2 + l->Width() - 1 - 10 : 10;
            const int ty = mirror ? 20 : l->OfsY() * 2 + l->Height() - 1 - 20;
            EXPECT_EQ(mirror ? EventLayerMirror(f.event.get()) : EventLayerUpsideDown(f.event.get()), 0x121u);
            EXPECT_TRUE(Has(l, tx, ty));
            EXPECT_FALSE(Has(l, 10, 20));
            EXPECT_EQ(Top(f).kind, UndoLayer);
            EXPECT_EQ(Top(f).label, mirror ? "Layer Mirror" : "Layer Upside Down");
        }
    }
}

// A rectangle selection, select-all and a selection of whole flat tiles all
// turn their box (not the whole store), pixels outside the selection but
// inside the box included.
TEST(LayerMirror, ARectangleTileOrSelectAllSelectionTurnsItsBox) {
    const struct {
        const char* name;
        void (*select)(CommandDoc&);
        int x0, w;  // the box's columns
    } rows[] = {
        {"rectangle",
         [](CommandDoc& f) {
             for (int y = 30; y < 110; ++y)
                 for (int x = 40; x < 140; ++x) PointSet(&f.Select()->mask, x, y, TBpp8(255));
             f.Select()->type = SelectTypeRect;
         },
         40, 100},
        {"select-all", [](CommandDoc& f) { f.SelectAll(); }, 0, CommandDoc::kWidth},
        {"whole tiles", [](CommandDoc& f) { f.TileSelection(); }, 128, 128},
    };
    for (const auto& row : rows)
        for (int i : kDepths) {
            SCOPED_TRACE(testing::Message() << row.name << " layer " << i);
            CommandDoc f;
            f.Activate(i);
            CMangaLayer* l = f.Layer(i);
            Put(l, row.x0 + 2, 40);
            Put(l, 5, 5);  // outside every box but select-all's
            row.select(f);
            Settle(f);
            const DocSnapshot before(f.doc);
            EXPECT_EQ(EventLayerMirror(f.event.get()), 0x121u);
            EXPECT_TRUE(Has(l, row.x0 + row.w - 1 - 2, 40));
            EXPECT_FALSE(Has(l, row.x0 + 2, 40));
            if (row.x0 > 5) {
                EXPECT_TRUE(Has(l, 5, 5)) << "a pixel outside the box moved";
            }
            EXPECT_TRUE(f.Select()->HasPixels()) << "the selection stays";
            Settle(f);
            const DocSnapshot after(f.doc);
            int kind = -1;
            UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
            EXPECT_EQ(kind, i == CommandDoc::k64 ? 14 : i == CommandDoc::k32 ? 10 : i == CommandDoc::k8 ? 11 : 12);
            Settle(f);
            EXPECT_TRUE(before.Same(f.doc)) << "undo";
            UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind);
            Settle(f);
            EXPECT_TRUE(after.Same(f.doc)) << "redo";
        }
}

// A free shape turns only its pixels and the mask with them; one undo step
// restores layer and selection together.
TEST(LayerMirror, AShapeSelectionTurnsItsPixelsAndTheMask) {
    for (int i : kDepths)
        for (bool mirror : {true, false}) {
            SCOPED_TRACE(testing::Message() << "layer " << i << (mirror ? " mirror" : " flip"));
            CommandDoc f;
            f.Activate(i);
            CMangaLayer* l = f.Layer(i);
            Put(l, 190, 60);   // selected
            Put(l, 105, 140);  // inside the box, not selected
            TriangleSelection(f);
            Settle(f);
            const DocSnapshot before(f.doc);
            (mirror ? EventLayerMirror : EventLayerUpsideDown)(f.event.get());
            // The box is (101, 50, 99, 99): x goes to 300 − x, y to 148 + 50 − y.
            const int tx = mirror ? 300 - 190 : 190, ty = mirror ? 60 : 198 - 60;
            EXPECT_TRUE(Has(l, tx, ty));
            EXPECT_FALSE(Has(l, 190, 60));
            EXPECT_TRUE(Has(l, 105, 140)) << "an unselected pixel moved";
            EXPECT_EQ(f.Select()->mask.PixelGet(tx, ty).value, 255) << "the mask did not turn";
            // A point selected before and not after the turn.
            EXPECT_EQ(f.Select()->mask.PixelGet(mirror ? 190 : 110, mirror ? 60 : 52).value, 0);
            EXPECT_EQ(Top(f).kind, UndoLayerSelect);
            Settle(f);
            const DocSnapshot after(f.doc);
            UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr);
            Settle(f);
            EXPECT_TRUE(before.Same(f.doc)) << "undo";
            UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, nullptr);
            Settle(f);
            EXPECT_TRUE(after.Same(f.doc)) << "redo";
        }
}

// A half-transparent pixel outside the mask (on a store reaching past the
// canvas) is left exactly as it was.
TEST(LayerMirror, PixelsOutsideTheMaskKeepTheirValues) {
    CommandDoc f;
    f.Activate(CommandDoc::kMoved);
    CMangaLayer* l = f.Layer(CommandDoc::kMoved);
    PointSet(&l->image32, 20, 20, TBpp32(0x80402010u));  // canvas (−108, 20)
    PointSet(&l->image32, 128 + 150, 100, TBpp32(0x80402010u));
    TriangleSelection(f);
    EventLayerMirror(f.event.get());
    EXPECT_EQ(l->image32.PixelGet(20, 20).value, 0x80402010u);
    EXPECT_EQ(l->image32.PixelGet(128 + 150, 100).value, 0x80402010u) << "on the mirror axis";
}

// A tile that reads back its own flat value is not allocated by the turn.
TEST(LayerMirror, AFlatTileReadingBackTheSameStaysFlat) {
    CommandDoc f;
    CMangaLayer* l = f.Layer(CommandDoc::k32);
    l->image32.SetTileColor(1, 0, TBpp32(0xFF00FF00u));
    f.TileSelection();  // the box is that tile
    EventLayerMirror(f.event.get());
    EventLayerUpsideDown(f.event.get());
    EXPECT_EQ(l->image32.Tile(1, 0), nullptr);
    EXPECT_EQ(l->image32.PixelGet(200, 60).value, 0xFF00FF00u);
}

TEST(LayerMirror, VectorObjectsTurnAcrossTheCanvasCentre) {
    for (bool selected : {false, true}) {
        CommandDoc f;
        int index = -1;
        CMangaLayer* v = f.doc.AddLayerVector(&index, false);
        ASSERT_NE(v, nullptr);
        CMangaVector* o = f.doc.AddVector(v, 0);
        o->SetRect(10, 20, 30, 40);
        f.Activate(index);
        if (selected) f.TileSelection();
        EXPECT_EQ(EventLayerMirror(f.event.get()), 0x121u);
        EXPECT_EQ(o->RegionRect().x, 300 - 10 - 30);
        EXPECT_EQ(Top(f).kind, UndoLayer);
        EXPECT_EQ(EventLayerUpsideDown(f.event.get()), 0x121u);
        EXPECT_EQ(o->RegionRect().y, 260 - 20 - 40);
    }
}

// A folder turns every member, hidden and locked ones too, after one record.
TEST(LayerMirror, AFolderTurnsEveryMember) {
    for (bool mirror : {true, false}) {
        CommandDoc f;
        int index = -1;
        f.Activate(CommandDoc::kMoved);  // the folder goes on top
        CMangaLayer* folder = f.doc.AddLayerFolder(&index, false);
        ASSERT_EQ(index, 5);
        ASSERT_NE(folder, nullptr);
        folder->id = 100;
        for (int i : kDepths) {
            f.Layer(i)->parentId = folder->id;
            Put(f.Layer(i), 10, 20);
        }
        Put(f.Layer(CommandDoc::kMoved), 10, 20);  // not a member
        f.Layer(CommandDoc::k8)->prop.visible = false;
        f.Layer(CommandDoc::k1)->prop.locked = true;
        f.Activate(index);
        Settle(f);
        const DocSnapshot before(f.doc);
        ASSERT_TRUE(CanLayerFlip(f.event.get()));
        EXPECT_EQ((mirror ? EventLayerMirror : EventLayerUpsideDown)(f.event.get()), mirror ? 0xa20u : 0xb21u);
        for (int i : kDepths) {
            const CMangaLayer* l = f.Layer(i);
            EXPECT_TRUE(Has(l, mirror ? l->Width() - 11 : 10, mirror ? 20 : l->Height() - 21)) << "member " << i;
        }
        EXPECT_TRUE(Has(f.Layer(CommandDoc::kMoved), 10, 20)) << "a layer outside the folder turned";
        EXPECT_EQ(Top(f).kind, UndoLayerRange);
        EXPECT_EQ(Top(f).label, mirror ? "Folder Mirror" : "Folder Upside Down");
        EXPECT_EQ(f.undo.count, 1);
        UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr);
        Settle(f);
        EXPECT_TRUE(before.Same(f.doc)) << "undo";
    }
}

TEST(LayerMirror, CanLayerFlipByKindAndSelection) {
    CommandDoc f;
    for (int i : {0, 1, 2, 3, 4}) {
        f.Activate(i);
        EXPECT_TRUE(CanLayerFlip(f.event.get())) << i;
    }
    int index = -1;
    f.doc.AddLayerVector(&index, false);
    f.Activate(index);
    EXPECT_TRUE(CanLayerFlip(f.event.get()));
    f.doc.AddLayerFolder(&index, false);
    f.Activate(index);
    EXPECT_TRUE(CanLayerFlip(f.event.get()));
    f.TileSelection();
    EXPECT_FALSE(CanLayerFlip(f.event.get())) << "a folder with a selection in use";
    CMangaLayer* text = f.doc.layers.add(nullptr);
    text->document = &f.doc;
    text->kind = LayerTypeText;
    f.Activate(f.doc.layers.Count() - 1);
    EXPECT_FALSE(CanLayerFlip(f.event.get()));
}

// The whole-layer record (a raster layer without a selection, a vector
// layer) undoes and redoes the turn.
TEST(LayerMirrorUndo, WholeLayerAndVectorRecordsRoundTrip) {
    for (bool vector : {false, true}) {
        SCOPED_TRACE(vector ? "vector" : "raster");
        CommandDoc f;
        if (vector) {
            f.Activate(CommandDoc::kMoved);
            int index = -1;
            CMangaLayer* v = f.doc.AddLayerVector(&index, false);
            f.doc.AddVector(v, 0)->SetRect(10, 20, 30, 40);
            f.Activate(index);
        } else {
            f.Activate(CommandDoc::k64);
            Put(f.Layer(CommandDoc::k64), 10, 20);
        }
        Settle(f);
        const DocSnapshot before(f.doc);
        EventLayerUpsideDown(f.event.get());
        Settle(f);
        const DocSnapshot after(f.doc);
        ASSERT_FALSE(before.Same(f.doc));
        EXPECT_EQ(Top(f).label, "Layer Upside Down");
        int kind = -1;
        UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
        EXPECT_EQ(kind, UndoLayer);
        Settle(f);
        EXPECT_TRUE(before.Same(f.doc)) << "undo";
        UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind);
        Settle(f);
        EXPECT_TRUE(after.Same(f.doc)) << "redo";
    }
}

}  // namespace
