// The command frame's lock, the targets every command looks up and the
// update notifications, on a document with a headless view.
#include <gtest/gtest.h>

#include <string>

#include "engine/commands/manga_act.h"
#include "engine/input/event.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;

// --- the event lock -----------------------------------------------------------

// A long command: takes the lock, refuses a hidden, locked or missing layer,
// else paints a pixel; the lock is free after it on every path.
bool LongCommand(CommandDoc& f) {
    // Constructing CCommandLock is what takes the lock; Held() says whether this instance got it
    // (a second one inside its scope does not), and leaving the scope frees it on every return
    // path below, which 618 and 620 check.
    CCommandLock lock;
    // When the lock is already held, the command stops before reading the document or pushing
    // undo, so the lock stays as its holder set it.
    if (!lock.Held()) return false;
    CMangaLayer* l = CMangaAct::ActiveLayer(&f.doc);
    // The refusals come before the undo push, so a refused command leaves no undo entry; 603
    // checks this with CanUndo.
    if (l == nullptr || !l->Visible() || l->Locked()) return false;
    const NRECT r(1, 1, 1, 1);
    // The rectangle is recorded before the pixel is painted so the entry keeps the old value at
    // (1,1), tied to the active layer by UndoLayerIndex.
    f.undo.PushUndoRect(l->image32, &r, CMangaAct::UndoLayerIndex(&f.doc), "Test");
    PointSet(&l->image32, 1, 1, TBpp32(0xFF000000u));
    return true;
}

// Each preset lock state meets each refused target: with the lock preset the command stops at
// Held(); with it free the command takes it, is refused, and the destructor frees it. Either way
// EventLocked ends equal to lockSet.
TEST(CommandLock, ARefusedOrLockedOutCommandChangesNothingAndLeavesTheLockAsItWas) {
    enum class Target { Hidden, Locked, Missing };
    for (bool lockSet : {false, true})
        for (Target t : {Target::Hidden, Target::Locked, Target::Missing}) {
            SCOPED_TRACE(std::to_string(lockSet) + " " + std::to_string(static_cast<int>(t)));
            CommandDoc f;
            if (t == Target::Hidden) f.Layer(CommandDoc::k32)->prop.visible = false;
            if (t == Target::Locked) f.Layer(CommandDoc::k32)->prop.locked = true;
            // Removing index 0 until the count is zero empties the table, so ActiveLayer has
            // nothing to return.
            if (t == Target::Missing)
                while (f.doc.layers.Count() > 0) f.doc.RemoveLayer(0);
            SetEventLocked(lockSet);
            const kvtest::DocSnapshot before(f.doc);
            EXPECT_FALSE(LongCommand(f));
            EXPECT_TRUE(before.Same(f.doc));
            EXPECT_FALSE(f.undo.CanUndo());
            EXPECT_EQ(EventLocked(), lockSet) << "a command that did not take the lock leaves it";
            // Cleared so each case, and the tests after this one, start with the lock free.
            SetEventLocked(false);
        }
}

TEST(CommandLock, HeldForTheCommandAndFreedAfter) {
    CommandDoc f;
    {
        CCommandLock lock;
        EXPECT_TRUE(lock.Held());
        EXPECT_TRUE(EventLocked());
        // Made while the first lock is still in scope, so it must find the lock taken.
        CCommandLock second;
        EXPECT_FALSE(second.Held()) << "a second command finds it taken";
    }
    EXPECT_FALSE(EventLocked());
    // Once the first lock's scope has ended, a full run succeeds, frees the lock and leaves its
    // undo entry.
    EXPECT_TRUE(LongCommand(f));
    EXPECT_FALSE(EventLocked());
    EXPECT_TRUE(f.undo.CanUndo());
}

// --- targets ------------------------------------------------------------------

TEST(CommandTargets, UndoIndexActiveLayerAndSelection) {
    CommandDoc f;
    // The fixture starts with k32 active, so the undo index is k32 and the active layer is that
    // one.
    EXPECT_EQ(CMangaAct::UndoLayerIndex(&f.doc), CommandDoc::k32);
    EXPECT_EQ(CMangaAct::ActiveLayer(&f.doc), f.Layer(CommandDoc::k32));
    EXPECT_EQ(CMangaAct::ActiveSelect(&f.doc), f.Select());
    // Current set to -1 means no active layer, so ActiveLayer gives null.
    f.doc.layers.entries.SetCurrent(-1);
    EXPECT_EQ(CMangaAct::ActiveLayer(&f.doc), nullptr);
    CMangaSystem system;
    // An engine initialised with no layers gives -1 as undo index and null as active layer.
    CMangaEngine empty(nullptr, &system);
    empty.Initialize(10, 10);
    EXPECT_EQ(CMangaAct::UndoLayerIndex(&empty), -1);
    EXPECT_EQ(CMangaAct::ActiveLayer(&empty), nullptr);
}

TEST(CommandTargets, ASelectionIsInUseWhenAnyTileHoldsANonZeroValue) {
    struct Case {
        const char* what;
        void (*make)(CommandDoc&);
        bool inUse;
    };
    // In use depends on values, not on allocation: a single pixel of 1 at (299,259) counts, an
    // allocated tile of zeros does not.
    const Case cases[] = {
        {"all flat 0", [](CommandDoc&) {}, false},
        {"all flat 255", [](CommandDoc& f) { f.SelectAll(); }, true},
        {"flat 255 and 0 tiles", [](CommandDoc& f) { f.TileSelection(); }, true},
        {"one pixel", [](CommandDoc& f) { PointSet(&f.Select()->mask, 299, 259, TBpp8(1)); }, true},
        {"an allocated tile of zeros", [](CommandDoc& f) { ASSERT_NE(f.Select()->mask.TileAlloc(0, 0), nullptr); },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CommandDoc f;
        k.make(f);
        EXPECT_EQ(CMangaAct::InUse(f.Select()), k.inUse);
        // SelectInUse returns the selection exactly when InUse holds for it, so both columns use
        // the same expectation.
        EXPECT_EQ(CMangaAct::SelectInUse(&f.doc) != nullptr, k.inUse);
    }
}

// --- notifications ------------------------------------------------------------

TEST(Notifications, LayerEditTellsTheViewInCanvasCoordinatesAndRefreshesLevelsThereOnly) {
    CommandDoc f;
    CMangaLayer& l = *f.Layer(CommandDoc::k32);
    // The offset (10,20) set through prop needs OnUpdate before the layer uses it.
    l.prop.ofsX = 10;
    l.prop.ofsY = 20;
    l.OnUpdate();
    // Two pairs: (0,0),(1,0) inside the 5x5 edit and (200,200),(201,200) outside; level 1 halves
    // coordinates, so these land at (0,0) and (100,100) there.
    PointSet(&l.image32, 0, 0, TBpp32(0xFFFFFFFFu));
    PointSet(&l.image32, 1, 0, TBpp32(0xFFFFFFFFu));
    PointSet(&l.image32, 200, 200, TBpp32(0xFFFFFFFFu));
    PointSet(&l.image32, 201, 200, TBpp32(0xFFFFFFFFu));
    f.ClearDirty();
    l.SetEdited(false);
    f.doc.Save();
    // The rectangle is in layer coordinates: (0,0,5,5) plus offset (10,20) gives the canvas dirty
    // rect (10,20,5,5).
    CMangaAct::LayerEdit(f.view.get(), &l, 0, 0, 5, 5);
    EXPECT_EQ(f.Dirty(), NRECT(10, 20, 5, 5));
    ASSERT_NE(l.mip32.Level(1), nullptr);
    EXPECT_NE(l.mip32.Level(1)->PixelGet(0, 0).value, 0u) << "level refreshed under the rectangle";
    EXPECT_EQ(l.mip32.Level(1)->PixelGet(100, 100).value, 0u) << "and nowhere else";
    EXPECT_TRUE(f.doc.IsEdit());
    EXPECT_TRUE(l.IsEdited());
    // The copy buffer mirrors the active layer.
    EXPECT_EQ(f.doc.copy32.PixelGet(0, 0).value, 0xFFFFFFFFu);
}

TEST(Notifications, WholeLayerFormsMarkTheWholeCanvas) {
    struct Case {
        const char* what;
        void (*notify)(CMangaView*, CMangaLayer*);
    };
    // All three forms, with or without a rectangle or the copy refresh, mark the whole canvas and
    // the layer edited.
    const Case cases[] = {
        {"whole", [](CMangaView* v, CMangaLayer* l) { CMangaAct::LayerEdit(v, l); }},
        {"whole, no copy", [](CMangaView* v, CMangaLayer* l) { CMangaAct::LayerEdit(v, l, false); }},
        {"clear", [](CMangaView* v, CMangaLayer* l) { CMangaAct::LayerEditClear(v, l); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CommandDoc f;
        f.doc.Save();
        k.notify(f.view.get(), f.Layer(CommandDoc::kMoved));
        EXPECT_EQ(f.Dirty(), NRECT(0, 0, CommandDoc::kWidth, CommandDoc::kHeight));
        EXPECT_TRUE(f.doc.IsEdit());
        EXPECT_TRUE(f.Layer(CommandDoc::kMoved)->IsEdited());
    }
}

TEST(Notifications, SelectionFormsFlattenUniformTilesAndNeverMarkTheDocumentEdited) {
    struct Case {
        const char* what;
        void (*notify)(CMangaView*, CMangaSelect*);
    };
    const Case cases[] = {
        {"edit", [](CMangaView* v, CMangaSelect* s) { CMangaAct::SelectEdit(v, s, 0, 0, 128, 128); }},
        {"new", [](CMangaView* v, CMangaSelect* s) { CMangaAct::SelectEditNew(v, s, 0, 0, 128, 128); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CommandDoc f;
        f.doc.Save();
        Tile8& m = f.Select()->mask;
        // Paints tile (0,0) wholly with 255, then allocates tile (1,1) holding zeros; the notify
        // must turn both into flat tiles, leaving none allocated.
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) PointSet(&m, x, y, TBpp8(255));
        ASSERT_NE(m.TileAlloc(1, 1), nullptr);  // all zeros
        k.notify(f.view.get(), f.Select());
        EXPECT_EQ(m.AllocatedTileCount(), 0);
        EXPECT_EQ(m.TileColor(0, 0).value, 255);
        EXPECT_EQ(m.TileColor(1, 1).value, 0);
        EXPECT_TRUE(CMangaAct::InUse(f.Select()));
        EXPECT_EQ(f.Dirty(), NRECT(0, 0, CommandDoc::kWidth, CommandDoc::kHeight));
        // The document was saved at 722, so a selection edit leaving IsEdit false shows it does
        // not count as a document edit.
        EXPECT_FALSE(f.doc.IsEdit());
        EXPECT_EQ(f.doc.copySelect.PixelGet(5, 5).value, 255) << "selection copy refreshed";
    }
    CommandDoc f;
    f.doc.Save();
    CMangaAct::SelectEditClear(f.view.get(), f.Select());
    CMangaAct::SelectEditFill(f.view.get(), f.Select());
    EXPECT_FALSE(f.doc.IsEdit());
    EXPECT_EQ(f.Dirty(), NRECT(0, 0, CommandDoc::kWidth, CommandDoc::kHeight));
}

TEST(Notifications, VectorEditMarksItsRectangleWithoutTheLayerOffset) {
    CommandDoc f;
    f.doc.Save();
    CMangaLayer* moved = f.Layer(CommandDoc::kMoved);
    // Unlike LayerEdit, the rectangle is marked as given; the moved layer's offset is not added.
    CMangaAct::VectorEdit(f.event.get(), moved, nullptr, 7, 8, 9, 10);
    EXPECT_EQ(f.Dirty(), NRECT(7, 8, 9, 10));
    EXPECT_TRUE(f.doc.IsEdit());
    EXPECT_TRUE(moved->IsEdited());
    f.ClearDirty();
    // Without a rectangle the whole canvas is marked.
    CMangaAct::VectorEdit(f.event.get(), moved, nullptr);
    EXPECT_EQ(f.Dirty(), NRECT(0, 0, CommandDoc::kWidth, CommandDoc::kHeight));

    // An empty table: every layer's vector caches (none here), the whole view.
    CMangaSystem system;
    CMangaEngine empty(nullptr, &system);
    empty.Initialize(50, 40);
    CMangaView view(&empty);
    CMangaEvent event(&view, nullptr, nullptr, nullptr);
    // Nulled first so the check sees only what VectorEdit marks.
    empty.merged->DirtyRect()->SetNull();
    CMangaAct::VectorEdit(&event, nullptr, nullptr);
    EXPECT_EQ(*empty.merged->DirtyRect(), NRECT(0, 0, 50, 40));
    EXPECT_TRUE(empty.IsEdit());
}

TEST(Notifications, AFillAfterSelectEditOfAUniformMaskFillsThroughIt) {
    // A mask painted 255 over whole tiles becomes flat 255 tiles: still in use,
    // and the fill stays inside those tiles.
    CommandDoc f;
    Tile8& m = f.Select()->mask;
    // Covers x 128..255, y 0..127, one whole tile, so SelectEdit flattens it to a flat 255 tile
    // that is still in use.
    for (int y = 0; y < 128; ++y)
        for (int x = 128; x < 256; ++x) PointSet(&m, x, y, TBpp8(255));
    CMangaAct::SelectEdit(f.view.get(), f.Select(), 128, 0, 128, 128);
    Tile8 mask;
    mask.Resize(CommandDoc::kWidth, CommandDoc::kHeight);
    // Of the two fill mask pixels, (10,10) is outside the selection and (130,10) is inside, so
    // only the second is painted.
    PointSet(&mask, 10, 10, TBpp8(255));
    PointSet(&mask, 130, 10, TBpp8(255));
    const NRECT r = CMangaAct::Fill32_(TBpp32(0xFF000000u), &mask, &f.doc, &f.undo, "Fill");
    // The returned rectangle is the selected tile, (128,0,128,128), not the span of the fill
    // mask's pixels.
    EXPECT_EQ(r, NRECT(128, 0, 128, 128));
    EXPECT_EQ(f.Layer(CommandDoc::k32)->image32.PixelGet(10, 10).value, 0u);
    EXPECT_EQ(f.Layer(CommandDoc::k32)->image32.PixelGet(130, 10).value, 0xFF000000u);
}

}  // namespace
