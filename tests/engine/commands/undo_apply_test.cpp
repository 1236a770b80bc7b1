/*
 * Tests that UndoRedoAct takes each kind of undo record from the state after its change back to
 * the state before it, and forward again. A table of rows pairs each kind with the flags it should
 * return, a setup that brings the fixture to the starting state, and a change that pushes exactly
 * one record and edits the document. Snapshots are taken after Settle has refreshed the
 * histograms, then compared after undo, redo and a second undo. Further tests cover turns, the
 * refreshed area, empty stacks and other modes, out-of-range indices, select-all, records older
 * than a crop, an open transform, the hook row, the unsaved state and view recentring.
 */
#include "engine/commands/undo_apply.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/commands/manga_act.h"
#include "engine/input/command_hooks.h"
#include "engine/view/floating/view_floating.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;

// A filled disc of radius 30 around (100, 90), soft at its rim.
void DiscMask(Tile8& m) {
    // The mask is sized to the whole canvas so that its pixels line up with layer pixels at the
    // same coordinates.
    m.Resize(CommandDoc::kWidth, CommandDoc::kHeight);
    for (int y = 55; y < 125; ++y)
        for (int x = 65; x < 135; ++x) {
            // The pixel is in the disc when its squared distance is under 900. It is fully on
            // under 700 and at 120 on the rim. For example, (100, 90) gives 0 and 255, (127, 90)
            // gives 729 and 120, and (130, 90) gives 900 and is left unset.
            const int d2 = (x - 100) * (x - 100) + (y - 90) * (y - 90);
            if (d2 < 900) PointSet(&m, x, y, TBpp8(static_cast<uint8_t>(d2 < 700 ? 255 : 120)));
        }
}

// Histograms are refreshed when a stroke or command ends, not by the edit
// notifications; the snapshots compare them, so they are brought up to date
// before each comparison.
void Settle(CommandDoc& f) {
    // The count is read on every pass, since a change may have added or removed layers.
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->UpdateHistogram();
}

// A change made by hand, notified as its command does.
void Edited(CommandDoc& f, int layer) { CMangaAct::LayerEdit(f.view.get(), f.Layer(layer)); }

// One record kind under test: a name for the trace, the kind UndoRedoAct must report, and the
// flags it must return on undo and redo alike.
struct Row {
    const char* name;
    TUndoType kind;
    uint32_t flags;
    // Makes the change from S0 and pushes its record as the caller does.
    std::function<void(CommandDoc&)> change;
    // Sets S0 up from the fixture (nothing when the fixture is S0).
    std::function<void(CommandDoc&)> setup = nullptr;
};

// A fill of the active layer, notified as the fill command does.
void FillActive(CommandDoc& f, int depth) {
    Tile8 m;
    DiscMask(m);
    const TBpp32 red(0xFFFF0000u);
    // Each Fill call pushes its own record into f.undo and returns the rectangle it painted. Only
    // that rectangle is passed on to LayerEdit. The fills act on the active layer, so a layer of
    // the matching depth must be active first.
    NRECT r;
    if (depth == 64) r = CMangaAct::Fill64_(red, &m, &f.doc, &f.undo, "Fill");
    if (depth == 32) r = CMangaAct::Fill32_(red, &m, &f.doc, &f.undo, "Fill");
    if (depth == 8) r = CMangaAct::Fill8_(red, &m, &f.doc, &f.undo, "Fill");
    if (depth == 1) r = CMangaAct::Fill1_(red, &m, &f.doc, &f.undo, "Fill");
    CMangaAct::LayerEdit(f.view.get(), CMangaAct::ActiveLayer(&f.doc), r);
}
// The same fill, with the given layer made active first.
void FillActive(CommandDoc& f, int layer, int depth) {
    f.Activate(layer);
    FillActive(f, depth);
}

const std::vector<Row>& Rows() {
    // The table is built once on first use and shared. Each row's setup runs before the stack is
    // cleared, so anything the setup pushes is dropped.
    static const std::vector<Row> rows{
        {"fill 64", UndoRect64, 0x11, [](CommandDoc& f) { FillActive(f, 64); },
         [](CommandDoc& f) { f.Activate(CommandDoc::k64); }},
        {"fill 32", UndoRect32, 0x11, [](CommandDoc& f) { FillActive(f, 32); },
         [](CommandDoc& f) { f.Activate(CommandDoc::k32); }},
        {"fill 8", UndoRect8, 0x11, [](CommandDoc& f) { FillActive(f, 8); },
         [](CommandDoc& f) { f.Activate(CommandDoc::k8); }},
        {"fill 1", UndoRect1, 0x11, [](CommandDoc& f) { FillActive(f, 1); },
         [](CommandDoc& f) { f.Activate(CommandDoc::k1); }},
        {"fill on an offset layer", UndoRect32, 0x11, [](CommandDoc& f) { FillActive(f, 32); },
         [](CommandDoc& f) { f.Activate(CommandDoc::kMoved); }},
        {"selection drawn from none", UndoSelectRect, 0x100,
         [](CommandDoc& f) {
             // The record takes the whole canvas, so the empty mask from before is kept in full
             // when SoftSelection replaces it.
             const NRECT r(0, 0, CommandDoc::kWidth, CommandDoc::kHeight);
             f.undo.PushUndoSelectRect(f.Select()->mask, &r, 0, f.Select()->type, "Select");
             f.SoftSelection();
         }},
        {"selection part changed", UndoSelectRect, 0x100,
         [](CommandDoc& f) {
             // Only the 40 by 30 area at (130, 120) is saved, and only that area is then cleared.
             // Undo must bring it back from the record while the rest of the mask is left as it
             // is.
             const NRECT r(130, 120, 40, 30);
             f.undo.PushUndoSelectRect(f.Select()->mask, &r, 0, f.Select()->type, "Select");
             for (int y = 120; y < 150; ++y)
                 for (int x = 130; x < 170; ++x) PointSet(&f.Select()->mask, x, y, TBpp8(0));
         },
         [](CommandDoc& f) { f.SoftSelection(); }},
        {"select all undone", UndoSelectRect, 0x100,
         [](CommandDoc& f) {
             const NRECT r(0, 0, CommandDoc::kWidth, CommandDoc::kHeight);
             // The stored type is SelectTypeAll, then the mask is emptied and the type set to
             // none. Undo must therefore give back both the full mask and the all type.
             f.undo.PushUndoSelectRect(f.Select()->mask, &r, 0, SelectTypeAll, "Deselect");
             Tile8& m = f.Select()->mask;
             for (int y = 0; y < m.Rows(); ++y)
                 for (int x = 0; x < m.Cols(); ++x) m.SetTileColor(x, y, TBpp8(0));
             f.Select()->type = SelectTypeNone;
         },
         [](CommandDoc& f) { f.SelectAll(); }},
        // Undo gives the rectangle its type back; the twin knows only a
        // shape or none, which is what the widened selection is.
        {"rectangle selection widened into a shape", UndoSelectRect, 0x100,
         [](CommandDoc& f) {
             const NRECT r(0, 0, CommandDoc::kWidth, CommandDoc::kHeight);
             f.undo.PushUndoSelectRect(f.Select()->mask, &r, 0, f.Select()->type, "Select");
             f.Select()->mask.SetTileColor(0, 1, TBpp8(255));
             f.Select()->type = SelectTypeShape;
         },
         [](CommandDoc& f) { f.TileSelection(); }},
        {"layer pixels", UndoLayer, 0x8A0,
         [](CommandDoc& f) {
             // The record is taken before the write, so it holds the old pixel at (40, 50).
             f.undo.PushUndoLayer(f.Layer(CommandDoc::k8), CommandDoc::k8, "Clear");
             PointSet(&f.Layer(CommandDoc::k8)->image8, 40, 50, TBpp8(200));
             Edited(f, CommandDoc::k8);
         }},
        {"two layers", UndoLayer2, 0x8A0,
         [](CommandDoc& f) {
             // Both layers go into one record, and they have different depths: layer 0 is written
             // as 64-bit and layer 1 as 32-bit.
             f.undo.PushUndoLayer2(f.Layer(0), f.Layer(1), 0, 1, "Two");
             PointSet(&f.Layer(0)->image64, 3, 4, Bpp64(65535, 1, 2, 3));
             PointSet(&f.Layer(1)->image32, 250, 200, TBpp32(0xFF00FF00u));
             Edited(f, 0);
             Edited(f, 1);
         }},
        {"layer property", UndoLayerProp, 0x8A0,
         [](CommandDoc& f) {
             CMangaLayer* l = f.Layer(CommandDoc::k32);
             // The properties are copied before the change. Alpha, mode and visibility all have to
             // come back on undo.
             f.undo.PushUndoLayerProp(CommandDoc::k32, *l->Prop(), "Opacity");
             l->prop.alpha = 90;
             l->prop.mode = static_cast<TLayerMode>(1);
             l->prop.visible = false;
         }},
        {"layer and selection", UndoLayerSelect, 0x8A0,
         [](CommandDoc& f) {
             // A cut: the pixels under the selection go, the selection
             // shrinks to a square.
             f.undo.PushUndoLayerSelect(f.Layer(CommandDoc::k8), CommandDoc::k8, f.Select(), "Cut");
             for (int y = 40; y < 220; ++y)
                 for (int x = 60; x < 240; ++x) PointSet(&f.Layer(CommandDoc::k8)->image8, x, y, TBpp8(0));
             Edited(f, CommandDoc::k8);
             Tile8& m = f.Select()->mask;
             for (int y = 0; y < CommandDoc::kHeight; ++y)
                 for (int x = 0; x < CommandDoc::kWidth; ++x)
                     if (x < 120 || y < 100) PointSet(&m, x, y, TBpp8(0));
             // The marching-ants outline is rebuilt from the shrunk mask and the selection told of
             // the update, as a cut leaves them.
             f.Select()->ants.GetRegion(&m);
             f.Select()->OnUpdate();
         },
         [](CommandDoc& f) {
             // A sparse pattern on the 8-bit layer, so the cut removes pixels of differing values.
             // The uint8 cast wraps x + y: (250, 20) gives 14.
             for (int y = 20; y < 240; y += 3)
                 for (int x = 10; x < 290; x += 2)
                     PointSet(&f.Layer(CommandDoc::k8)->image8, x, y, TBpp8(static_cast<uint8_t>(x + y)));
             Edited(f, CommandDoc::k8);
             f.Activate(CommandDoc::k8);
             f.SoftSelection();
         }},
        {"properties of several layers", UndoLayerProps, 0xA20,
         [](CommandDoc& f) {
             // Only layers 1 and 2 are recorded, and only their properties change.
             f.undo.PushUndoLayerProps(f.doc, {1, 2}, "Props");
             f.Layer(1)->prop.clipping = true;
             f.Layer(2)->prop.locked = true;
             f.Layer(2)->prop.alpha = 17;
             f.Layer(1)->prop.protectAlpha = true;
         }},
        {"visibility", UndoLayerVisibles, 0xA20,
         [](CommandDoc& f) {
             // The visibility of every layer is recorded. Layers 0 and 3 are then hidden.
             f.undo.PushUndoLayerVisibles(f.doc, "Visible");
             f.Layer(0)->SetVisible(false);
             f.Layer(3)->SetVisible(false);
         }},
        {"layer move", UndoLayerMove, 0x11,
         [](CommandDoc& f) {
             // The record keeps the layer and the offset (7, -3). The pixel set at (10, 10) lets
             // the snapshot see where the layer sits.
             f.undo.PushUndoLayerMove(f.Layer(CommandDoc::k32), CommandDoc::k32, 7, -3, "Move");
             f.Layer(CommandDoc::k32)->Move(7, -3);
             Edited(f, CommandDoc::k32);
         },
         [](CommandDoc& f) {
             PointSet(&f.Layer(CommandDoc::k32)->image32, 10, 10, TBpp32(0xFF0000FFu));
             Edited(f, CommandDoc::k32);
         }},
        {"layer moves", UndoLayerMoveMany, 0x91,
         [](CommandDoc& f) {
             // One offset for layers 1, 2 and 3. The setup gives each a pixel at its own depth, so
             // a layer left unmoved is noticed.
             f.undo.PushUndoLayerMoveMany({1, 2, 3}, -5, 9, "Move");
             for (int i : {1, 2, 3}) {
                 f.Layer(i)->Move(-5, 9);
                 Edited(f, i);
             }
         },
         [](CommandDoc& f) {
             PointSet(&f.Layer(1)->image32, 100, 100, TBpp32(0xFF0000FFu));
             PointSet(&f.Layer(2)->image8, 7, 8, TBpp8(40));
             PointSet(&f.Layer(3)->image1, 200, 250, TBpp1(1));
             for (int i : {1, 2, 3}) Edited(f, i);
         }},
        {"whole document", UndoCore, 0xAA0,
         [](CommandDoc& f) {
             // One record for the whole document covers pixel writes on two layers and a property
             // change on a third.
             f.undo.PushUndoCore(f.doc, "Flatten");
             PointSet(&f.Layer(0)->image64, 1, 1, Bpp64(65535, 9, 9, 9));
             PointSet(&f.Layer(3)->image1, 299, 259, TBpp1(1));
             f.Layer(2)->prop.alpha = 3;
             Edited(f, 0);
             Edited(f, 3);
         }},
        {"layer range", UndoLayerRange, 0xA20,
         [](CommandDoc& f) {
             // The record covers layers 1 through 2, and both of them are edited.
             f.undo.PushUndoLayerRange(f.doc, 1, 2, "Range");
             PointSet(&f.Layer(1)->image32, 8, 9, TBpp32(0xFFABCDEFu));
             PointSet(&f.Layer(2)->image8, 18, 19, TBpp8(5));
             Edited(f, 1);
             Edited(f, 2);
         }},
        {"layer list", UndoLayerIndex, 0xA20,
         [](CommandDoc& f) {
             // The record names layers 0 and 3 only, not a range.
             f.undo.PushUndoLayerIndex(f.doc, {0, 3}, "List");
             PointSet(&f.Layer(0)->image64, 100, 100, Bpp64(65535, 0, 9, 0));
             PointSet(&f.Layer(3)->image1, 10, 200, TBpp1(1));
             Edited(f, 0);
             Edited(f, 3);
         }},
        {"dpi", UndoDpi, 0x200,
         [](CommandDoc& f) {
             // The old dpi and 357 go into the record. AfterDpiChanged follows, as the dpi command
             // does.
             f.undo.PushUndoDpi(f.doc.dpi, 357, "Dpi");
             f.doc.SetDpi(357);
             f.doc.AfterDpiChanged();
         }},
        {"background", UndoBG, 0x220,
         [](CommandDoc& f) {
             f.undo.PushUndoBG(f.doc, "Paper");
             f.doc.checkerBG = false;
             f.doc.bgColor = TBpp32(0xFF204060u);
         }},
        {"layer added", UndoLayerAdd, 0x8A0,
         [](CommandDoc& f) {
             // The layer is built in full at index 2 before the record is pushed, since the record
             // is given only that index. Redo must bring back id 77 and its pixel.
             CMangaLayer* l = f.doc.layers.add(2);
             l->document = &f.doc;
             l->kind = LayerType32Bpp;
             l->Initialize(CommandDoc::kWidth, CommandDoc::kHeight);
             l->id = 77;
             PointSet(&l->image32, 5, 6, TBpp32(0xFF112233u));
             l->ResizeThumb();
             l->OnUpdate();
             f.doc.SetActive(2);
             f.undo.PushUndoLayerAdd(2, "Add");
         }},
        {"layer deleted", UndoLayerDelete, 0x8A0,
         [](CommandDoc& f) {
             // The record takes the layer before it is erased. The layer below then becomes
             // active.
             f.undo.PushUndoLayerDelete(f.Layer(CommandDoc::k8), CommandDoc::k8, "Delete");
             f.doc.layers.erase(CommandDoc::k8);
             f.doc.SetActive(CommandDoc::k8 - 1);
         },
         [](CommandDoc& f) {
             // The active layer is the one deleted, as the delete command does.
             f.Activate(CommandDoc::k8);
             PointSet(&f.Layer(CommandDoc::k8)->image8, 5, 6, TBpp8(99));
             Edited(f, CommandDoc::k8);
         }},
    };
    return rows;
}

TEST(UndoRedoAct, EveryKindGoesBackAndForthBetweenItsTwoStates) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        CommandDoc f;
        // The document's active layer is set from the table before setup, so the snapshots start
        // from a settled active state.
        f.doc.SetActive(f.doc.layers.Current());
        if (row.setup) row.setup(f);
        // Drops the fixture's records and any pushed by the setup, so the only record is the one
        // the change pushes.
        f.undo.Clear();
        Settle(f);
        const DocSnapshot s0(f.doc);
        row.change(f);
        ASSERT_EQ(f.undo.count, 1);
        Settle(f);
        const DocSnapshot s1(f.doc);
        // Without this guard, a row whose change did nothing would pass every check.
        ASSERT_FALSE(s0.Same(f.doc)) << "the change changed nothing";
        int kind = 0;
        // Mode 0 undoes and mode 1 redoes. The kind of record applied is written to kind.
        const uint32_t back = UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
        EXPECT_EQ(kind, row.kind);
        EXPECT_EQ(back, row.flags);
        // UndoFlags gives the same flags for the kind without applying anything.
        EXPECT_EQ(UndoFlags(row.kind), row.flags);
        Settle(f);
        EXPECT_TRUE(s0.Same(f.doc)) << "undo";
        EXPECT_EQ(UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind), row.flags);
        EXPECT_EQ(kind, row.kind);
        Settle(f);
        EXPECT_TRUE(s1.Same(f.doc)) << "redo";
        // A second undo checks that redo left the record ready to apply again.
        EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), row.flags);
        Settle(f);
        EXPECT_TRUE(s0.Same(f.doc)) << "second undo";
    }
}

struct RotRow {
    TUndoRotType rot;
    // The rotation codes passed to the document.
    int engineCode;  // the turn the edit made
};

TEST(UndoRedoAct, ATurnIsUndoneByItsReverseAndRedoneAsMade) {
    const RotRow rows[] = {
        {UndoRotRight, CMangaEngine::RotateRight},
        {UndoRotLeft, CMangaEngine::RotateLeft},
        {UndoRot180, CMangaEngine::Rotate180},
        {UndoRotMirror, CMangaEngine::RotateMirror},
        {UndoRotUpsideDown, CMangaEngine::RotateUpsideDown},
    };
    for (const RotRow& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.rot));
        CommandDoc f;
        // The pixels sit near different corners (the one at (290, 3) near the top right), so each
        // turn moves them somewhere else.
        PointSet(&f.Layer(CommandDoc::k32)->image32, 10, 20, TBpp32(0xFF0000FFu));
        PointSet(&f.Layer(CommandDoc::k8)->image8, 290, 3, TBpp8(77));
        Edited(f, CommandDoc::k32);
        Edited(f, CommandDoc::k8);
        f.undo.Clear();
        Settle(f);
        const DocSnapshot s0(f.doc);
        // The record holds only the turn, no pixels, so undo has to apply the reverse turn and
        // redo the same one.
        f.doc.Rotate(r.engineCode, nullptr);
        f.undo.PushUndoRotate(UndoRotate, r.rot, "Rotate");
        Settle(f);
        const DocSnapshot s1(f.doc);
        int kind = 0;
        // Every turn kind returns the same flags.
        EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), 0xA1u);
        EXPECT_EQ(kind, UndoRotate);
        Settle(f);
        EXPECT_TRUE(s0.Same(f.doc));
        UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind);
        Settle(f);
        EXPECT_TRUE(s1.Same(f.doc));
        UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
        Settle(f);
        EXPECT_TRUE(s0.Same(f.doc));
    }
}

TEST(UndoRedoAct, AStrokeUndoRefreshesOnlyItsPartOtherKindsTheWholeView) {
    CommandDoc f;
    // Fills the disc on the 32-bit layer, pushing one stroke record.
    FillActive(f, CommandDoc::k32, 32);
    f.ClearDirty();
    EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr), 0x11u);
    // Dirty is the area the undo asked the view to refresh.
    const NRECT d = f.Dirty();
    EXPECT_FALSE(d.IsNull());
    // The disc's tiles: columns 0 and 1, row 0.
    EXPECT_LE(d.x + d.w, 256);
    EXPECT_LE(d.y + d.h, 128);

    CommandDoc g;
    // A property record on layer 1. Its undo must refresh the whole 300 by 260 canvas rather than
    // one part.
    g.undo.PushUndoLayerProp(1, *g.Layer(1)->Prop(), "Opacity");
    g.Layer(1)->prop.alpha = 5;
    g.ClearDirty();
    EXPECT_EQ(UndoRedoAct(0, 0, &g.doc, g.view.get(), &g.undo, nullptr), 0x8A0u);
    const NRECT w = g.Dirty();
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.y, 0);
    EXPECT_EQ(w.w, CommandDoc::kWidth);
    EXPECT_EQ(w.h, CommandDoc::kHeight);
}

TEST(UndoRedoAct, NothingToApply) {
    CommandDoc f;
    f.undo.Clear();
    f.ClearDirty();
    int kind = 5;
    // With an empty stack, nothing is applied, 0 is returned, kind is set to -1 and nothing is
    // refreshed.
    EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), 0u);
    EXPECT_EQ(kind, -1);
    EXPECT_TRUE(f.Dirty().IsNull());

    // Only redo possible: an undo refreshes the view and applies nothing.
    FillActive(f, CommandDoc::k32, 32);
    // Undoes the fill, so the stack holds only a redo.
    UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
    const DocSnapshot s0(f.doc);
    f.ClearDirty();
    kind = 5;
    EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), 0u);
    EXPECT_EQ(kind, -1);
    EXPECT_FALSE(f.Dirty().IsNull());
    EXPECT_TRUE(s0.Same(f.doc));
    // Another mode refreshes and applies nothing.
    f.ClearDirty();
    // Any mode other than 0 or 1 also applies nothing and returns 0, yet still refreshes the view.
    EXPECT_EQ(UndoRedoAct(2, 0, &f.doc, f.view.get(), &f.undo, &kind), 0u);
    EXPECT_EQ(kind, -1);
    EXPECT_FALSE(f.Dirty().IsNull());
    EXPECT_TRUE(s0.Same(f.doc));
}

TEST(UndoRedoAct, IndicesOutsideTheTablesChangeNothingButReturnTheFlags) {
    CommandDoc f;
    f.undo.Clear();
    const NRECT r(0, 0, 10, 10);
    // Each record names a layer that is not in the table: index 40, index -3, and index 99 with no
    // layer.
    f.undo.PushUndoRect(f.Layer(1)->image32, &r, 40, "Far");
    f.undo.PushUndoLayerProp(-3, *f.Layer(1)->Prop(), "Far");
    f.undo.PushUndoLayerMove(nullptr, 99, 4, 4, "Far");
    const DocSnapshot s0(f.doc);
    int kind = 0;
    // Records come off in reverse order: the move, then the property, then the rectangle. Each
    // returns its kind's flags while the document stays the same.
    EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), 0x11u);
    EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), 0x8A0u);
    EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), 0x11u);
    EXPECT_TRUE(s0.Same(f.doc));
    EXPECT_EQ(UndoFlags(7), 0u);
}

// Undoing a select-all puts the old selection back; its redo brings the
// mask back from the twin, which never says "all": the mask is full, its
// type a shape.
TEST(UndoRedoAct, ARedoOfSelectAllGivesAFullShapeNotAll) {
    CommandDoc f;
    f.undo.Clear();
    const NRECT r(0, 0, CommandDoc::kWidth, CommandDoc::kHeight);
    // The record keeps the empty mask and its type from before the select-all.
    f.undo.PushUndoSelectRect(f.Select()->mask, &r, 0, f.Select()->type, "Select all");
    f.SelectAll();
    EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr), 0x100u);
    // Undo leaves no selection type and no allocated mask tiles.
    EXPECT_EQ(f.Select()->type, SelectTypeNone);
    EXPECT_TRUE(f.Select()->mask.AllocatedRect().IsNull());
    EXPECT_EQ(UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, nullptr), 0x100u);
    EXPECT_EQ(f.Select()->type, SelectTypeShape);
    // The corners and the middle of the restored mask must all be fully set.
    for (const auto [x, y] : {std::pair{0, 0}, {150, 130}, {299, 259}})
        EXPECT_EQ(PointGet(&f.Select()->mask, x, y).value, 255) << x << ", " << y;
}

// A stroke's record kept from before the canvas shrank puts back only the
// tiles that still fit the layer; the rest of it is dropped, nothing is
// written outside the smaller stores.
TEST(UndoRedoAct, AStrokeRecordAfterACropRestoresTheTilesThatFit) {
    struct Depth {
        int layer;
        TUndoType kind;
    };
    for (const Depth d : {Depth{CommandDoc::k64, UndoRect64}, Depth{CommandDoc::k32, UndoRect32},
                          Depth{CommandDoc::k8, UndoRect8}, Depth{CommandDoc::k1, UndoRect1}}) {
        SCOPED_TRACE(d.layer);
        CommandDoc f;
        f.undo.Clear();
        CMangaLayer* l = f.Layer(d.layer);
        const NRECT whole(0, 0, CommandDoc::kWidth, CommandDoc::kHeight);
        // The stroke covers the whole canvas; before it the layer was empty.
        if (l->Is64Bpp()) f.undo.PushUndoRect(l->image64, &whole, d.layer, "Brush");
        if (l->Is32Bpp()) f.undo.PushUndoRect(l->image32, &whole, d.layer, "Brush");
        if (l->Is8Bpp()) f.undo.PushUndoRect(l->image8, &whole, d.layer, "Brush");
        if (l->Is1Bpp()) f.undo.PushUndoRect(l->image1, &whole, d.layer, "Brush");
        for (int y = 0; y < CommandDoc::kHeight; ++y)
            for (int x = 0; x < CommandDoc::kWidth; ++x) {
                if (l->Is64Bpp()) PointSet(&l->image64, x, y, Bpp64(65535, 500, 600, 700));
                if (l->Is32Bpp()) PointSet(&l->image32, x, y, TBpp32(0xFF336699u));
                if (l->Is8Bpp()) PointSet(&l->image8, x, y, TBpp8(77));
                if (l->Is1Bpp()) PointSet(&l->image1, x, y, TBpp1(1));
            }
        Edited(f, d.layer);
        // The crop keeps the top-left 150 × 140 and pushes no record here.
        ASSERT_TRUE(f.doc.Resize(150, 140, 0, true, nullptr));
        ASSERT_EQ(l->Width(), 150);
        int kind = 0;
        // Undo writes the empty pixels back only inside 150 by 140. The count below shows the
        // whole remaining area is empty again, and the size checks show the stores kept their
        // cropped size.
        EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), 0x11u);
        EXPECT_EQ(kind, d.kind);
        EXPECT_EQ(l->Width(), 150);
        EXPECT_EQ(l->Height(), 140);
        int painted = 0;
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 150; ++x) {
                if (l->Is64Bpp()) painted += PointGet(&l->image64, x, y).value != 0;
                if (l->Is32Bpp()) painted += PointGet(&l->image32, x, y).value != 0;
                if (l->Is8Bpp()) painted += PointGet(&l->image8, x, y).value != 0;
                if (l->Is1Bpp()) painted += PointGet(&l->image1, x, y).value != 0;
            }
        EXPECT_EQ(painted, 0);
    }
}

TEST(UndoRedoAct, AnUndoDuringATransformChangesNothing) {
    CommandDoc f;
    FillActive(f, CommandDoc::k32, 32);
    // With a transform begun, undo returns 0 and leaves both the document and the stack as they
    // were.
    f.view->floating->BeginTransform();
    const DocSnapshot s1(f.doc);
    int kind = 0;
    EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), 0u);
    EXPECT_TRUE(s1.Same(f.doc));
    EXPECT_TRUE(f.undo.CanUndo());
    EXPECT_FALSE(f.undo.CanRedo());
}

// The canvas finds undo through the hook row, so that entry must point here.
TEST(UndoRedoAct, TheCanvasReachesItThroughTheHookRow) { EXPECT_EQ(CommandHooks().UndoRedoAct, &UndoRedoAct); }

TEST(UndoRedoAct, TheUnsavedStateFollowsSaveUndoRedoAndANewEdit) {
    CommandDoc f;
    f.undo.Clear();
    FillActive(f, CommandDoc::k32, 32);
    // OnSaved marks the current position as saved.
    f.undo.OnSaved();
    EXPECT_FALSE(f.undo.IsUnsaved());
    UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr);
    EXPECT_TRUE(f.undo.IsUnsaved());
    // Redo returns to the saved position, so the state is clean again.
    UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, nullptr);
    EXPECT_FALSE(f.undo.IsUnsaved());
    UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr);
    // A new edit after an undo drops the redo, so the saved position can no longer be reached.
    FillActive(f, CommandDoc::k8, 8);
    EXPECT_TRUE(f.undo.IsUnsaved());
}

}  // namespace

namespace {

// A whole-document record recentres the view only when its undo changes the
// canvas size.
TEST(UndoRedoAct, AWholeDocumentRecordRecentresTheViewOnlyWhenTheSizeChanges) {
    for (const bool resize : {true, false}) {
        SCOPED_TRACE(resize);
        CommandDoc f;
        f.undo.Clear();
        // The record is pushed before the change: a resize in one pass, a plain pixel write in the
        // other.
        f.undo.PushUndoCore(f.doc, "Canvas");
        if (resize)
            ASSERT_TRUE(f.doc.Resize(400, 200, 0, true, nullptr));
        else
            PointSet(&f.Layer(1)->image32, 3, 3, TBpp32(0xFF000000u));
        // The view is moved away from where a recentre would put it.
        f.view->info->SetView(37.0, -12.0);
        UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr);
        EXPECT_EQ(f.doc.width, CommandDoc::kWidth);
        // The view offset stays at 37 only when the undo did not change the canvas size.
        EXPECT_EQ(f.view->info->ViewX() == 37.0, !resize);
    }
}

}  // namespace
