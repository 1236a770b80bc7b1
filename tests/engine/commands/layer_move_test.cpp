// Moving layers: the move tool's pending moves and their commit in whole
// pixels, group moves by marks, link groups and folders, vector and text
// layers, a lifted part put down moved or copied, typed offsets and
// alignment; one entry under its label, the edited flag, an exact undo and
// redo, and the command table rows the move tool calls.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/commands/layer_stack.h"
#include "engine/document/vector_object.h"
#include "engine/image/point_access.h"
#include "engine/input/command_hooks.h"
#include "engine/view/floating/view_floating.h"
#include "tests/engine/commands/layer_stack_support.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;
using kvtest::LayerRow;

// One-letter aliases for the layer kinds in the kvtest::Stack rows: the second number is the id,
// and a third is the id of the enclosing folder.
constexpr TLayerType R = LayerType32Bpp;
constexpr TLayerType F = LayerTypeFolder;
constexpr TLayerType V = LayerTypeVector;
constexpr TLayerType T = LayerTypeText;

// Whether the layer shows a painted pixel at the canvas point.
bool Painted(const CMangaLayer* l, int x, int y) {
    // Converts the canvas point to layer coordinates by subtracting the layer's offset, so a move
    // that changes only the offset still counts as moving the pixel. A 64-bit value is tested on
    // its top 16 bits.
    const int lx = x - l->OfsX(), ly = y - l->OfsY();
    if (l->Is64Bpp()) return (PointGet(&l->image64, lx, ly).value >> 48) != 0;
    if (l->Is32Bpp()) return A32(PointGet(&l->image32, lx, ly)) != 0;
    if (l->Is8Bpp()) return PointGet(&l->image8, lx, ly) != TBpp8(0);
    return PointGet(&l->image1, lx, ly) != TBpp1(0);
}

// Writes a nonzero value at layer coordinates on raster layers of each depth. On vector, text and
// folder layers it writes nothing.
void Paint(CMangaLayer* l, int x, int y) {
    if (l->Is64Bpp()) PointSet(&l->image64, x, y, Bpp64(65535, 1000, 2000, 3000));
    if (l->Is32Bpp()) PointSet(&l->image32, x, y, TBpp32(0xFF336699u));
    if (l->Is8Bpp()) PointSet(&l->image8, x, y, TBpp8(200));
    if (l->Is1Bpp()) PointSet(&l->image1, x, y, TBpp1(1));
}

// Every raster layer painted at (100 + 10 i, 100).
void PaintAll(CommandDoc& f) {
    // Each layer gets its own x, so every layer's pixel can be checked separately. Every layer is
    // updated, painted or not.
    for (int i = 0; i < f.doc.layers.Count(); ++i) {
        CMangaLayer* l = f.Layer(i);
        if (l->TypeBitmap()) Paint(l, 100 + 10 * i, 100);
        l->OnUpdate();
    }
}

bool NoPendingMove(const CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i)
        if (f.Layer(i)->prop.movingX != 0 || f.Layer(i)->prop.movingY != 0) return false;
    return true;
}

// Each call adds one step to the pending move. The tests show that steps add up, as two halves
// give the whole distance.
void Drag(CommandDoc& f, double dx, double dy) { EventLayerMove_Moving(f.event.get(), CVector2<double>(dx, dy)); }

// Rounding is half up, as if by floor(d + 0.5). So 2.5 becomes 3, −2.5 becomes −2, −0.5 becomes 0
// and 0.49 becomes 0. The commit returns 0x123 after a move and 0x100 when the rounded move is
// zero.
TEST(LayerMove, APendingMoveCommitsRoundedHalfUp) {
    const struct {
        const char* name;
        double dx, dy;
        int x, y;  // where the pixel at (100, 100) lands; (100, 100): no move
        uint32_t result;
    } rows[] = {
        {"(2.5, -2.5) is (3, -2)", 2.5, -2.5, 103, 98, 0x123},
        {"(-2.5, 2.5) is (-2, 3)", -2.5, 2.5, 98, 103, 0x123},
        {"(0.49, 0.49) moves nothing", 0.49, 0.49, 100, 100, 0x100},
        {"(-0.5, 0.5) is (0, 1)", -0.5, 0.5, 100, 101, 0x123},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        kvtest::Stack(f, {{R, 1}, {R, 2}}, 0);
        PaintAll(f);
        kvtest::Settle(f);
        const DocSnapshot before(f.doc);
        // The drag comes in steps.
        Drag(f, r.dx / 2, r.dy / 2);
        Drag(f, r.dx / 2, r.dy / 2);
        EXPECT_EQ(EventLayerMove(f.event.get(), true), r.result);
        EXPECT_TRUE(NoPendingMove(f));
        EXPECT_TRUE(Painted(f.Layer(0), r.x, r.y));
        EXPECT_TRUE(Painted(f.Layer(1), 110, 100)) << "the other layer stays";
        // With a zero move, the document must equal its snapshot, with no record pushed and the
        // edited flag unset.
        if (r.result == 0x100) {
            EXPECT_EQ(f.undo.count, 0);
            EXPECT_FALSE(f.doc.IsEdit());
            EXPECT_TRUE(before.Same(f.doc));
            continue;
        }
        // A real move also clears the old position.
        EXPECT_FALSE(Painted(f.Layer(0), 100, 100));
        ASSERT_EQ(f.undo.count, 1);
        EXPECT_EQ(f.undo.NextUndo()->label, "Move Layer");
        EXPECT_TRUE(f.doc.IsEdit());
        kvtest::RoundTrip(f, before, {0}, 0);
    }
}

// Without a move the commit leaves the pending moves to its caller; the
// release's form clears them.
TEST(LayerMove, ACommitOfNothingLeavesThePendingMovesToItsCaller) {
    CommandDoc f;
    kvtest::Stack(f, {{R, 1}}, 0);
    Drag(f, 0.49, 0.49);
    // With the false form, the 0.49 pending move survives the commit. Only EventLayerMoveReset
    // clears it.
    EXPECT_EQ(EventLayerMoveMove(f.event.get(), false), 0x100u);
    EXPECT_DOUBLE_EQ(f.Layer(0)->prop.movingX, 0.49);
    EventLayerMoveReset(f.event.get());
    EXPECT_TRUE(NoPendingMove(f));
}

// A hidden or a locked layer that is moved on its own returns 0. Its pending move is dropped, its
// pixel stays at (100, 100), and no record is pushed.
TEST(LayerMove, AHiddenOrLockedLayerDoesNotMoveAlone) {
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden" : "locked");
        CommandDoc f;
        kvtest::Stack(f, {{R, 1}}, 0);
        PaintAll(f);
        if (hidden)
            f.Layer(0)->SetVisible(false);
        else
            f.Layer(0)->SetLocked(true);
        Drag(f, 5, 5);
        EXPECT_EQ(EventLayerMove(f.event.get(), true), 0u);
        EXPECT_TRUE(NoPendingMove(f));
        EXPECT_TRUE(Painted(f.Layer(0), 100, 100));
        EXPECT_EQ(f.undo.count, 0);
    }
}

// The rows cover four cases. Marked layers move. All members of a link group move, even hidden or
// locked ones. A folder in the link group takes its members along. An active folder moves itself
// and its members.
TEST(LayerMove, GroupMovesTakeMarkedLinkedAndFolderedLayers) {
    const struct {
        const char* name;
        std::vector<LayerRow> table;
        int active;
        std::vector<int> marks;
        std::function<void(CommandDoc&)> setup;
        std::vector<int> moved;  // the indices the record lists
    } rows[] = {
        {"two marked layers", {{R, 1}, {R, 2}, {R, 3}}, 2, {0, 2}, [](CommandDoc&) {}, {0, 2}},
        {"a link group, hidden and locked members too",
         {{R, 1}, {R, 2}, {R, 3}, {R, 4}},
         3,
         {},
         [](CommandDoc& f) {
             for (int i : {0, 1, 3}) f.Layer(i)->group = 7;
             f.Layer(0)->SetVisible(false);
             f.Layer(1)->SetLocked(true);
         },
         {0, 1, 3}},
        {"a layer inside a folder of the link group",
         {{R, 1, 2}, {F, 2}, {R, 3}, {R, 4}},
         3,
         {},
         [](CommandDoc& f) {
             f.Layer(1)->group = 5;
             f.Layer(3)->group = 5;
         },
         {0, 1, 3}},
        {"a folder with its members",
         {{R, 1}, {R, 2, 4}, {R, 3, 4}, {F, 4}, {R, 5}},
         3,
         {},
         [](CommandDoc&) {},
         {1, 2, 3}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        kvtest::Stack(f, r.table, r.active, r.marks);
        r.setup(f);
        PaintAll(f);
        kvtest::Settle(f);
        const DocSnapshot before(f.doc);
        const std::vector<int> marks = kvtest::Marks(f.doc);
        // The drag of (10.2, −4.6) rounds to (10, −5). So the pixel at (100 + 10 i, 100) lands at
        // (110 + 10 i, 95).
        Drag(f, 10.2, -4.6);
        EXPECT_EQ(EventLayerMove(f.event.get(), true), 0x123u);
        EXPECT_TRUE(NoPendingMove(f));
        for (int i = 0; i < f.doc.layers.Count(); ++i) {
            if (!f.Layer(i)->TypeBitmap()) continue;
            SCOPED_TRACE(i);
            const bool moves = std::find(r.moved.begin(), r.moved.end(), i) != r.moved.end();
            EXPECT_EQ(Painted(f.Layer(i), 110 + 10 * i, 95), moves);
            EXPECT_EQ(Painted(f.Layer(i), 100 + 10 * i, 100), !moves);
        }
        ASSERT_EQ(f.undo.count, 1);
        const TUndoData* rec = f.undo.NextUndo();
        EXPECT_EQ(rec->label, "Move Layers");
        // The record's listA names the moved indices in ascending order, folders included.
        EXPECT_EQ(std::vector<int>(rec->listA.begin(), rec->listA.end()), r.moved);
        EXPECT_TRUE(f.doc.IsEdit());
        // The marks captured before the move are what the round trip must restore.
        kvtest::RoundTrip(f, before, marks, r.active);
    }
}

// Boxes of three objects: the first marked, the second not, the third
// marked but hidden.
void ThreeObjects(CommandDoc& f, CMangaLayer* layer) {
    // The objects are 20 × 20 rectangles at x = 10, 50 and 90, all at y = 10.
    for (int k = 0; k < 3; ++k) {
        CMangaVector* v = f.doc.AddVector(layer, k);
        v->prop.type = VectorRect;
        v->rect = NRECT(10 + 40 * k, 10, 20, 20);
    }
    layer->objects.ClearSelected();
    layer->objects.SetSelected(0, true);
    layer->objects.SetSelected(2, true);
    layer->objects.Item(2)->prop.visible = false;
    layer->objects.entries.SetCurrent(0);
}

TEST(LayerMove, AVectorLayerMovesItsMarkedVisibleObjectsAloneAndEveryObjectInAGroup) {
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "in a group" : "alone");
        CommandDoc f;
        kvtest::Stack(f, {{V, 1}, {R, 2}}, 0);
        ThreeObjects(f, f.Layer(0));
        if (group) {
            f.Layer(0)->group = 4;
            f.Layer(1)->group = 4;
        }
        Drag(f, 5, 6);
        EXPECT_EQ(EventLayerMove(f.event.get(), false), 0x123u);
        // Moved on its own, the layer moves only object 0, the marked and visible one, to (15,
        // 16). Object 2 is marked but hidden, so it stays. In a link group, all three objects move
        // by (5, 6).
        const int expected[] = {15, group ? 55 : 50, group ? 95 : 90};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(f.Layer(0)->objects.Item(k)->rect.x, expected[k]) << k;
            EXPECT_EQ(f.Layer(0)->objects.Item(k)->rect.y, k == 1 && !group ? 10 : k == 2 && !group ? 10 : 16) << k;
        }
        ASSERT_EQ(f.undo.count, 1);
        EXPECT_EQ(f.undo.NextUndo()->label, group ? "Move Layers" : "Move Vector");
        EXPECT_TRUE(f.doc.IsEdit());
    }
}

TEST(LayerMove, ATextLayerMovesItsText) {
    CommandDoc f;
    kvtest::Stack(f, {{T, 1}}, 0);
    f.Layer(0)->textOffsetX = 5;
    f.Layer(0)->textOffsetY = 7;
    kvtest::Settle(f);
    const DocSnapshot before(f.doc);
    Drag(f, 3, 4);
    EXPECT_EQ(EventLayerMove(f.event.get(), true), 0x123u);
    // The offsets (5, 7) plus the drag (3, 4) give (8, 11).
    EXPECT_EQ(f.Layer(0)->textOffsetX, 8);
    EXPECT_EQ(f.Layer(0)->textOffsetY, 11);
    ASSERT_EQ(f.undo.count, 1);
    EXPECT_EQ(f.undo.NextUndo()->label, "Move Text");
    EXPECT_TRUE(f.doc.IsEdit());
    kvtest::RoundTrip(f, before, {0}, 0);
}

TEST(LayerMove, ATypedOffsetMovesAndClears) {
    CommandDoc f;
    kvtest::Stack(f, {{R, 1}}, 0);
    PaintAll(f);
    // A typed offset moves the pixel at (100, 100) straight to (112, 96), with no pending move
    // left behind.
    EventLayerMoveOffset(f.event.get(), 12, -4);
    EXPECT_TRUE(Painted(f.Layer(0), 112, 96));
    EXPECT_TRUE(NoPendingMove(f));
    ASSERT_EQ(f.undo.count, 1);
    EXPECT_EQ(f.undo.NextUndo()->label, "Move Layer");
}

// A square of pixels under a square selection, lifted, carried by
// (24.6, 15.4) and put down: moved, the selection follows; copied, the
// original stays and so does the selection.
TEST(LayerMove, APartPutDownMovedOrCopiedAtEveryDepth) {
    // The 80 × 80 block at 60…139 is carried by (24.6, 15.4), which rounds to (25, 15), so it then
    // spans 85…164 × 75…154. The points (150, 140) and (85, 75) lie inside the moved block, and
    // (165, 155) lies just past its corner. The point (62, 62) keeps paint only when the block was
    // copied.
    const TLayerType kinds[] = {LayerType64Bpp, LayerType32Bpp, LayerType8Bpp};
    for (const TLayerType kind : kinds) {
        for (const bool copy : {false, true}) {
            SCOPED_TRACE(static_cast<int>(kind));
            SCOPED_TRACE(copy ? "copy" : "move");
            CommandDoc f;
            kvtest::Stack(f, {{kind, 1}}, 0);
            for (int y = 60; y < 140; ++y)
                for (int x = 60; x < 140; ++x) {
                    Paint(f.Layer(0), x, y);
                    PointSet(&f.Select()->mask, x, y, TBpp8(255));
                }
            // A shape selection: the redo of a moved part records its mask
            // as one (a rectangle's type would come back as a shape).
            f.Select()->type = SelectTypeShape;
            f.Layer(0)->OnUpdate();
            kvtest::Settle(f);
            const DocSnapshot before(f.doc);
            // The first argument is true for a move and false for a copy.
            f.view->floating->BeginMovePart(!copy, false);
            f.view->floating->AddMovePartOfs(24.6, 15.4);
            EXPECT_EQ(EventLayerMovePart(f.event.get()), 0x123u);
            EXPECT_FALSE(f.view->floating->MovePart());
            EXPECT_TRUE(Painted(f.Layer(0), 150, 140));
            EXPECT_TRUE(Painted(f.Layer(0), 85, 75));
            EXPECT_FALSE(Painted(f.Layer(0), 165, 155));
            EXPECT_EQ(Painted(f.Layer(0), 62, 62), copy);
            Tile8& mask = f.Select()->mask;
            // When the part is moved, the mask moves with it. When it is copied, the mask stays
            // over the original block, so (62, 62) remains selected and (150, 140) does not.
            EXPECT_EQ(PointGet(&mask, 150, 140), TBpp8(copy ? 0 : 255));
            EXPECT_EQ(PointGet(&mask, 62, 62), TBpp8(copy ? 255 : 0));
            ASSERT_EQ(f.undo.count, 1);
            EXPECT_EQ(f.undo.NextUndo()->label, copy ? "Copy Selected" : "Move Selected");
            EXPECT_TRUE(f.doc.IsEdit());
            kvtest::RoundTrip(f, before, {0}, 0);
        }
    }
}

TEST(LayerMove, APartPutDownInPlaceLeavesNoEntry) {
    CommandDoc f;
    kvtest::Stack(f, {{R, 1}}, 0);
    for (int x = 60; x < 80; ++x) {
        Paint(f.Layer(0), x, 60);
        PointSet(&f.Select()->mask, x, 60, TBpp8(255));
    }
    f.Layer(0)->OnUpdate();
    kvtest::Settle(f);
    const DocSnapshot before(f.doc);
    f.view->floating->BeginMovePart(true, false);
    // The offset (0.4, −0.3) rounds to (0, 0). The call still returns 0x123, but it pushes nothing
    // and leaves the document equal to its snapshot.
    f.view->floating->AddMovePartOfs(0.4, -0.3);
    EXPECT_EQ(EventLayerMovePart(f.event.get()), 0x123u);
    EXPECT_FALSE(f.view->floating->MovePart());
    EXPECT_EQ(f.undo.count, 0);
    kvtest::Settle(f);
    EXPECT_TRUE(before.Same(f.doc));
}

// Codes 0…8 run over a 3 × 3 grid of the 1001 × 1001 canvas. For the 300 × 200 content, the column
// x is 0, (1001 − 300) / 2 = 350, or 701. The row y is 0, (1001 − 200) / 2 = 400, or 801. Codes 9
// and −1 place the content at (0, 0), as code 0 does.
TEST(LayerAlign, NinePlacesOfTheCanvas) {
    const struct {
        int code;
        int x, y;  // where the content's top-left corner lands
    } rows[] = {
        {0, 0, 0},   {1, 350, 0},   {2, 701, 0},   {3, 0, 400}, {4, 350, 400}, {5, 701, 400},
        {6, 0, 801}, {7, 350, 801}, {8, 701, 801}, {9, 0, 0},   {-1, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        CommandDoc f;
        kvtest::Stack(f, {{R, 1}}, 0, {}, 1001, 1001);
        // Content (10, 20, 300, 200) in layer coordinates.
        Paint(f.Layer(0), 10, 20);
        Paint(f.Layer(0), 309, 219);
        f.Layer(0)->OnUpdate();
        kvtest::Settle(f);
        const DocSnapshot before(f.doc);
        EventLayerMoveAlign(f.event.get(), r.code);
        // The allocated rectangle is in layer coordinates. Moving it by the layer's offset gives
        // canvas coordinates.
        NRECT c = f.Layer(0)->AllocatedRect();
        c.Move(f.Layer(0)->OfsX(), f.Layer(0)->OfsY());
        EXPECT_EQ(c.x, r.x);
        EXPECT_EQ(c.y, r.y);
        EXPECT_EQ(c.w, 300);
        EXPECT_EQ(c.h, 200);
        ASSERT_EQ(f.undo.count, 1);
        EXPECT_EQ(f.undo.NextUndo()->label, "Align Layer");
        // Aligned already: nothing more.
        EventLayerMoveAlign(f.event.get(), r.code);
        EXPECT_EQ(f.undo.count, 1);
        kvtest::RoundTrip(f, before, {0}, 0);
    }
}

TEST(LayerAlign, TextAndFoldersAlignToo) {
    CommandDoc f;
    kvtest::Stack(f, {{T, 1}}, 0);
    f.Layer(0)->image32.Resize(40, 30);
    f.Layer(0)->textOffsetX = 5;
    f.Layer(0)->textOffsetY = 7;
    // Code 8 puts the 40 × 30 text image at the bottom-right corner, so the offsets become the
    // canvas size minus the image size.
    EventLayerMoveAlign(f.event.get(), 8);
    EXPECT_EQ(f.Layer(0)->textOffsetX, CommandDoc::kWidth - 40);
    EXPECT_EQ(f.Layer(0)->textOffsetY, CommandDoc::kHeight - 30);
    ASSERT_EQ(f.undo.count, 1);
    EXPECT_EQ(f.undo.NextUndo()->label, "Align Text");

    CommandDoc g;
    kvtest::Stack(g, {{R, 1, 3}, {R, 2, 3}, {F, 3}}, 2);
    Paint(g.Layer(0), 50, 60);
    Paint(g.Layer(1), 70, 90);
    for (int i = 0; i < 3; ++i) g.Layer(i)->OnUpdate();
    // The folder's content spans from (50, 60) to (70, 90). Code 0 shifts both members by (−50,
    // −60), so the second pixel lands at (20, 30).
    EventLayerMoveAlign(g.event.get(), 0);
    EXPECT_TRUE(Painted(g.Layer(0), 0, 0));
    EXPECT_TRUE(Painted(g.Layer(1), 20, 30));
    ASSERT_EQ(g.undo.count, 1);
    EXPECT_EQ(g.undo.NextUndo()->label, "Move Layers");
}

TEST(LayerAlign, WhenItApplies) {
    const struct {
        const char* name;
        TLayerType kind;
        bool hidden, locked, twoMarked;
        bool can;
    } rows[] = {
        {"raster", R, false, false, false, true},     {"text", T, false, false, false, true},
        {"folder", F, false, false, false, true},     {"vector", V, false, false, false, false},
        {"hidden", R, true, false, false, false},     {"locked", R, false, true, false, false},
        {"two marked", R, false, false, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        // Index 1 is active. Aligning is expected for a single visible, unlocked raster, text or
        // folder layer. It is refused for vector layers, hidden layers, locked layers, and when
        // two layers are marked.
        kvtest::Stack(f, {{R, 1}, {r.kind, 2}}, 1, r.twoMarked ? std::vector<int>{0, 1} : std::vector<int>{});
        f.Layer(1)->SetVisible(!r.hidden);
        f.Layer(1)->SetLocked(r.locked);
        EXPECT_EQ(CanLayerMoveAlign(f.event.get()), r.can);
    }
}

// The move tool reaches the commands through the command table: drag steps,
// then the commit at the release; a cancelled drag moves nothing.
TEST(LayerMove, TheMoveToolsRowsCommitOrCancelADrag) {
    const CCommandHooks& h = CommandHooks();
    // Each hook is checked before it is called through the table.
    ASSERT_NE(h.EventLayerMove_Moving, nullptr);
    ASSERT_NE(h.EventLayerMove, nullptr);
    ASSERT_NE(h.EventLayerMovePart, nullptr);
    ASSERT_NE(h.EventLayerMoveReset, nullptr);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "released");
        CommandDoc f;
        kvtest::Stack(f, {{R, 1}}, 0);
        PaintAll(f);
        // Four steps of (1.7, −0.6) add up to (6.8, −2.4), which rounds to (7, −2). So a released
        // drag puts the pixel at (107, 98).
        for (int step = 0; step < 4; ++step) {
            CVector2<double> distance(1.7, -0.6);
            h.EventLayerMove_Moving(f.event.get(), distance);
        }
        // A cancelled drag is cleared by the reset alone. Nothing moves and no record is pushed.
        if (cancel)
            h.EventLayerMoveReset(f.event.get());
        else
            EXPECT_EQ(h.EventLayerMove(f.event.get(), true), 0x123u);
        EXPECT_TRUE(NoPendingMove(f));
        EXPECT_EQ(Painted(f.Layer(0), 107, 98), !cancel);
        EXPECT_EQ(Painted(f.Layer(0), 100, 100), cancel);
        EXPECT_EQ(f.undo.count, cancel ? 0 : 1);
    }
}

}  // namespace
