// Undo and redo of the layer table's structure: reorders, merges, link
// groups, and the refusals that keep the table whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/commands/manga_act.h"
#include "engine/commands/undo_apply.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;

void Settle(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->UpdateHistogram();
}

// Marks every layer with a pixel of its own and a distinct id, notified.
void MarkLayers(CommandDoc& f) {
    // Writes one pixel on each of the five layers at its own depth: 64, 32, 8, 1 and 32. The ids
    // 10 to 14 let order lists name the layers.
    PointSet(&f.Layer(0)->image64, 11, 12, Bpp64(65535, 100, 200, 300));
    PointSet(&f.Layer(1)->image32, 21, 22, TBpp32(0xFF102030u));
    PointSet(&f.Layer(2)->image8, 31, 32, TBpp8(90));
    PointSet(&f.Layer(3)->image1, 41, 42, TBpp1(1));
    PointSet(&f.Layer(4)->image32, 151, 52, TBpp32(0x80405060u));
    for (int i = 0; i < f.doc.layers.Count(); ++i) {
        // Ids start at 10, so 10 + i names layer i.
        f.Layer(i)->id = 10 + i;
        CMangaAct::LayerEdit(f.view.get(), f.Layer(i));
    }
}

// A square of pixels on layer i (any depth), value 0 clearing it.
void Square(CommandDoc& f, int i, int x0, int y0, int side, int v) {
    CMangaLayer* l = f.Layer(i);
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x) {
            // v is spread per depth: 700 × v in the 64-bit red, v in the low byte of a fully
            // opaque 32-bit pixel, and any nonzero v as 1 in 1-bit. For example, v = 90 gives
            // 0xFF00005A at 32 bits.
            if (l->Is64Bpp()) PointSet(&l->image64, x, y, Bpp64(v ? 65535 : 0, 700 * v, 0, 0));
            if (l->Is32Bpp()) PointSet(&l->image32, x, y, TBpp32(v ? 0xFF000000u | static_cast<uint32_t>(v) : 0u));
            if (l->Is8Bpp()) PointSet(&l->image8, x, y, TBpp8(static_cast<uint8_t>(v)));
            if (l->Is1Bpp()) PointSet(&l->image1, x, y, TBpp1(v ? 1 : 0));
        }
    CMangaAct::LayerEdit(f.view.get(), l);
}

// A part move of a square under a feathered selection, by (25, 15): the
// record keeps the pixels of the rectangle over source and destination.
void MovePart(CommandDoc& f, int i, bool copy) {
    // The rectangle (60, 60, 105, 95) spans x 60 to 164 and y 60 to 154. That covers the source
    // square 60..139 and the destination 85..164 by 75..154.
    const NRECT r(60, 60, 105, 95);
    if (copy)
        f.undo.PushUndoLayerMovePartCopy(f.Layer(i), i, &r, "Copy");
    else
        f.undo.PushUndoLayerMovePart(f.Layer(i), i, f.Select(), &r, "Move");
    // A move clears the source before the square is drawn at its new place. A copy keeps the
    // source.
    if (!copy) Square(f, i, 60, 60, 80, 0);
    Square(f, i, 85, 75, 80, 200);
    if (!copy) {
        Tile8& m = f.Select()->mask;
        for (int y = 0; y < CommandDoc::kHeight; ++y)
            for (int x = CommandDoc::kWidth - 1; x >= 25; --x) PointSet(&m, x, y, PointGet(&m, x - 25, y));
    }
    CMangaAct::LayerEdit(f.view.get(), f.Layer(i));
}

struct Row {
    const char* name;
    TUndoType kind;
    uint32_t flags;
    std::function<void(CommandDoc&)> change;
    std::function<void(CommandDoc&)> setup;
};

TEST(UndoLayerStructure, EveryKindGoesBackAndForthBetweenItsTwoStates) {
    const Row rows[] = {
        {"layer moved up", UndoLayerInsert, 0x820,
         [](CommandDoc& f) {
             // The record takes the same two indices as the insert it undoes.
             f.undo.PushUndoLayerInsert(f.doc, 3, 1, "Order");
             f.doc.layers.insert(3, 1);
         },
         [](CommandDoc&) {}},
        {"layer moved into a folder", UndoLayerInsert, 0x820,
         [](CommandDoc& f) {
             f.undo.PushUndoLayerInsert(f.doc, 0, 4, "Order");
             f.doc.layers.insert(0, 4);
             // The move also gives layers new parent ids, so undo must restore parents as well as
             // order.
             f.Layer(0)->parentId = 12;
             f.Layer(3)->parentId = 12;
         },
         [](CommandDoc& f) {
             // A parent id set beforehand, to be kept through undo and redo.
             f.Layer(2)->parentId = 99;
             f.Activate(4);  // the order command moves the active layer
         }},
        {"whole order", UndoLayerInserts, 0x820,
         [](CommandDoc& f) {
             // The whole order is recorded before two inserts, a parent change and a change of
             // active layer.
             f.undo.PushUndoLayerInserts(f.doc, "Order");
             f.doc.layers.insert(0, 4);
             f.doc.layers.insert(4, 1);
             f.Layer(2)->parentId = 13;
             f.doc.SetActive(0);
         },
         [](CommandDoc&) {}},
        {"merge down", UndoLayerMerge, 0x820,
         [](CommandDoc& f) {
             f.undo.PushUndoLayerMerge(f.Layer(4), 4, f.Layer(3 + 0 * 1), 3, false, "Merge");
             // The record holds both layers before layer 4 is merged down into layer 3.
             f.doc.MergeDownLayer(4);
         },
         [](CommandDoc& f) {
             // Two 32-bit layers side by side, the upper one active.
             f.Layer(3)->kind = LayerType32Bpp;
             f.Layer(3)->Initialize(CommandDoc::kWidth, CommandDoc::kHeight);
             PointSet(&f.Layer(3)->image32, 60, 70, TBpp32(0xFF00FF00u));
             CMangaAct::LayerEdit(f.view.get(), f.Layer(3));
             f.Activate(4);
         }},
        {"part move 64", UndoLayerMovePart, 0x11, [](CommandDoc& f) { MovePart(f, CommandDoc::k64, false); },
         [](CommandDoc& f) { Square(f, CommandDoc::k64, 60, 60, 80, 90), f.SoftSelection(); }},
        {"part move 32", UndoLayerMovePart, 0x11, [](CommandDoc& f) { MovePart(f, CommandDoc::k32, false); },
         [](CommandDoc& f) { Square(f, CommandDoc::k32, 60, 60, 80, 90), f.SoftSelection(); }},
        {"part move 8", UndoLayerMovePart, 0x11, [](CommandDoc& f) { MovePart(f, CommandDoc::k8, false); },
         [](CommandDoc& f) { Square(f, CommandDoc::k8, 60, 60, 80, 90), f.SoftSelection(); }},
        {"part move 1", UndoLayerMovePart, 0x11, [](CommandDoc& f) { MovePart(f, CommandDoc::k1, false); },
         [](CommandDoc& f) { Square(f, CommandDoc::k1, 60, 60, 80, 90), f.SoftSelection(); }},
        {"part copy 64", UndoLayerMovePartCopy, 0x11, [](CommandDoc& f) { MovePart(f, CommandDoc::k64, true); },
         [](CommandDoc& f) { Square(f, CommandDoc::k64, 60, 60, 80, 90), f.SoftSelection(); }},
        {"part copy 8", UndoLayerMovePartCopy, 0x11, [](CommandDoc& f) { MovePart(f, CommandDoc::k8, true); },
         [](CommandDoc& f) { Square(f, CommandDoc::k8, 60, 60, 80, 90), f.SoftSelection(); }},
        {"link groups", UndoGroup, 0x800,
         [](CommandDoc& f) {
             // Group links of every layer are recorded before layers 1 and 2 join group 5.
             f.undo.PushUndoGroup(f.doc, "Link");
             f.Layer(1)->group = 5;
             f.Layer(2)->group = 5;
         },
         [](CommandDoc& f) { f.Layer(0)->group = 2; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CommandDoc f;
        MarkLayers(f);
        // Setup runs before the stack is cleared, so only the change's record remains.
        row.setup(f);
        f.doc.SetActive(f.doc.layers.Current());
        f.undo.Clear();
        Settle(f);
        const DocSnapshot s0(f.doc);
        row.change(f);
        ASSERT_EQ(f.undo.count, 1);
        Settle(f);
        const DocSnapshot s1(f.doc);
        ASSERT_FALSE(s0.Same(f.doc));
        int kind = 0;
        EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), row.flags);
        EXPECT_EQ(kind, row.kind);
        Settle(f);
        EXPECT_TRUE(s0.Same(f.doc)) << "undo";
        EXPECT_EQ(UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind), row.flags);
        Settle(f);
        EXPECT_TRUE(s1.Same(f.doc)) << "redo";
        EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), row.flags);
        Settle(f);
        EXPECT_TRUE(s0.Same(f.doc)) << "second undo";
    }
}

// A whole-order record whose id list does not name each present layer
// exactly once would leave an empty slot or a layer twice: it changes
// nothing in the table.
TEST(UndoLayerStructure, AnOrderListThatDoesNotMatchTheTableChangesNothing) {
    const struct {
        const char* name;
        std::vector<int32_t> ids;
    } rows[] = {
        {"missing id", {10, 11, 12, 13, 77}},
        {"doubled id", {10, 11, 12, 13, 13}},
        {"extra id", {10, 11, 12, 13, 14, 15}},
        {"one short", {10, 11, 12, 13}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        MarkLayers(f);
        f.undo.Clear();
        f.undo.PushUndoLayerInserts(f.doc, "Order");
        // The newest record's id list is replaced with the row's ids and its active index set to
        // the current layer. The rest of the record stays as pushed.
        f.undo.undo[CMangaUndo::Slot(f.undo.head - 1)].listB = r.ids;
        f.undo.undo[CMangaUndo::Slot(f.undo.head - 1)].a = f.doc.layers.Current();
        Settle(f);
        const DocSnapshot s0(f.doc);
        EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr), 0x820u);
        // Every slot must still hold a layer after the refused reorder.
        for (int i = 0; i < f.doc.layers.Count(); ++i) ASSERT_NE(f.Layer(i), nullptr);
        Settle(f);
        EXPECT_TRUE(s0.Same(f.doc));
    }
}

// Putting a layer back into a full table restores nothing (and leaves the
// table as it was) instead of writing into a layer that was never made.
TEST(UndoLayerStructure, PuttingALayerBackIntoAFullTableChangesNothing) {
    CommandDoc f;
    MarkLayers(f);
    f.undo.Clear();
    f.undo.PushUndoLayerDelete(f.Layer(2), 2, "Delete");
    f.doc.layers.erase(2);
    // After the erase the table is filled to capacity with small 8-bit layers, leaving no room for
    // the deleted layer.
    while (!f.doc.layers.entries.Full()) {
        CMangaLayer* l = f.doc.layers.add(nullptr);
        l->document = &f.doc;
        l->kind = LayerType8Bpp;
        l->Initialize(8, 8);
    }
    const int n = f.doc.layers.Count();
    int kind = 0;
    // The undo still reports the delete kind and its flags, but the count and every slot stay as
    // they were.
    EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), 0x8A0u);
    EXPECT_EQ(kind, UndoLayerDelete);
    EXPECT_EQ(f.doc.layers.Count(), n);
    for (int i = 0; i < n; ++i) ASSERT_NE(f.Layer(i), nullptr);
}

}  // namespace
