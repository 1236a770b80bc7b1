// Reordering the layer stack by a drag and by one step, duplicating and
// removing: the table after each command, the folder tree kept whole, one
// undo entry under its label, the edited flag, and an exact undo and redo.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/commands/layer_stack.h"
#include "tests/engine/commands/layer_stack_support.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;
using kvtest::LayerRow;

// Short names for the two layer kinds, so each table row below reads as kind, layer id and, where
// given, the id of the folder it sits in, listed bottom to top.
constexpr TLayerType R = LayerType32Bpp;
constexpr TLayerType F = LayerTypeFolder;

struct OrderRow {
    const char* name;
    std::vector<LayerRow> before;
    // Index of the active layer in before; index 0 is the bottom of the stack.
    int active;
    // Marked indices to set up; rows that want nothing marked pass {-1}.
    std::vector<int> marks;
    std::function<void(CommandDoc&)> call;
    // The table expected after the call, in the same bottom-to-top form as before.
    std::vector<LayerRow> after;
    int activeAfter;
    // A value of {-1} means no layer is marked at all, as RunRows turns it into an empty list.
    std::vector<int> marksAfter;  // empty: only the active layer
    const char* label;            // null: no entry
    // Handed on to RoundTrip unchanged for the rows that set it.
    kvtest::Loose loose = {};
};

// drop and dragged are table indices, and folder is the index of a folder row dropped onto, or -1.
// Every drag row, including the refused ones, must return 0x920.
void Drag(CommandDoc& f, int drop, int dragged, int folder = -1) {
    EXPECT_EQ(EventLayerInsert(f.view.get(), &f.undo, drop, dragged, folder), 0x920u);
}
// Up and Down step the current layer or block by one place through the view; their result is not
// checked, so the table alone shows what happened.
void Up(CommandDoc& f) { EventLayerInsertUpper(f.view.get(), &f.undo); }
void Down(CommandDoc& f) { EventLayerInsertLower(f.view.get(), &f.undo); }

// Each row gets a fresh document, so rows cannot leak marks, undo entries or the edited flag into
// one another.
void RunRows(const std::vector<OrderRow>& rows) {
    for (const OrderRow& row : rows) {
        SCOPED_TRACE(row.name);
        CommandDoc f;
        kvtest::Stack(f, row.before, row.active, row.marks);
        // ASSERT stops a row whose starting table is itself a broken folder tree, so a bad row
        // fails at setup and not as a command fault.
        ASSERT_TRUE(kvtest::FolderTreeIntact(f.doc));
        kvtest::Settle(f);
        // The snapshot and the marks are taken after Settle, so both the no-entry check and
        // RoundTrip compare against the state the command actually starts from.
        const DocSnapshot before(f.doc);
        const std::vector<int> marksBefore = kvtest::Marks(f.doc);
        row.call(f);
        EXPECT_TRUE(kvtest::TableIs(f.doc, row.after));
        EXPECT_TRUE(kvtest::FolderTreeIntact(f.doc));
        EXPECT_EQ(f.doc.layers.Current(), row.activeAfter);
        // An empty marksAfter expects only the active layer to be marked; {-1} becomes an empty
        // list, expecting no marks at all.
        std::vector<int> marks = row.marksAfter.empty() ? std::vector<int>{row.activeAfter} : row.marksAfter;
        if (marks == std::vector<int>{-1}) marks.clear();
        EXPECT_EQ(kvtest::Marks(f.doc), marks);
        // A refused command must leave no entry, no edited flag and a document equal to the
        // snapshot.
        if (row.label == nullptr) {
            EXPECT_EQ(f.undo.NextUndo(), nullptr);
            EXPECT_FALSE(f.doc.IsEdit());
            EXPECT_TRUE(before.Same(f.doc));
            continue;
        }
        // ASSERT because NextUndo() is dereferenced next; each accepted command must push exactly
        // one entry.
        ASSERT_EQ(f.undo.count, 1);
        EXPECT_EQ(f.undo.NextUndo()->label, row.label);
        // Kept as it always was: some refusals still leave an entry.
        if (before.Same(f.doc)) continue;
        // A close must ask about every change.
        EXPECT_TRUE(f.doc.IsEdit());
        kvtest::RoundTrip(f, before, marksBefore, row.active, row.loose);
    }
}

// A drag up to p lands at p - 1, since removing the dragged row shifts everything above it down by
// one: R1 at 0 dragged to 3 ends at index 2. A drag down to p lands at p. A single layer is
// labelled "Layer (Insert)", while a folder block or a marked set is labelled "Layer (Inserts)".
// In the two-folder row, marks 1 and 3 (ids 2 and 4) dropped at 6 join folder 7, the parent of the
// layer at 5, and leave folders 3 and 5 empty.
TEST(LayerDrag, DropsAndTheirParents) {
    RunRows({
        {"a folder dropped directly above its own member does nothing",
         {{R, 1, 3}, {R, 2, 3}, {F, 3}, {R, 4}},
         2,
         {},
         [](CommandDoc& f) { Drag(f, 2, 2); },
         {{R, 1, 3}, {R, 2, 3}, {F, 3}, {R, 4}},
         2,
         {},
         nullptr},
        {"a folder dropped among its deeper members does nothing",
         {{R, 1, 2}, {F, 2, 3}, {R, 4, 3}, {F, 3}, {R, 5}},
         3,
         {},
         [](CommandDoc& f) { Drag(f, 1, 3); },
         {{R, 1, 2}, {F, 2, 3}, {R, 4, 3}, {F, 3}, {R, 5}},
         3,
         {},
         nullptr},
        {"a layer dragged up to p lands at p - 1",
         {{R, 1}, {R, 2}, {R, 3}, {R, 4}},
         0,
         {},
         [](CommandDoc& f) { Drag(f, 3, 0); },
         {{R, 2}, {R, 3}, {R, 1}, {R, 4}},
         2,
         {},
         "Layer (Insert)"},
        {"a layer dragged down to p lands at p",
         {{R, 1}, {R, 2}, {R, 3}, {R, 4}},
         3,
         {},
         [](CommandDoc& f) { Drag(f, 1, 3); },
         {{R, 1}, {R, 4}, {R, 2}, {R, 3}},
         1,
         {},
         "Layer (Insert)"},
        {"dropped directly above a folder entry: its sibling",
         {{R, 1}, {R, 2, 3}, {F, 3, 5}, {R, 4, 5}, {F, 5}},
         0,
         {},
         [](CommandDoc& f) { Drag(f, 3, 0); },
         {{R, 2, 3}, {F, 3, 5}, {R, 1, 5}, {R, 4, 5}, {F, 5}},
         2,
         {},
         "Layer (Insert)"},
        {"dropped on a folder's row: into that folder",
         {{R, 1}, {R, 2, 3}, {F, 3}, {R, 4}},
         3,
         {},
         [](CommandDoc& f) { Drag(f, 2, 3, 3); },
         {{R, 1}, {R, 2, 3}, {R, 4, 3}, {F, 3}},
         2,
         {},
         "Layer (Insert)"},
        {"a folder and its members moved to the top",
         {{R, 1, 2}, {F, 2}, {R, 3}, {R, 4}},
         1,
         {},
         [](CommandDoc& f) { Drag(f, 4, 1); },
         {{R, 3}, {R, 4}, {R, 1, 2}, {F, 2}},
         3,
         {},
         "Layer (Inserts)"},
        {"a folder moved into another folder",
         {{R, 1, 2}, {F, 2}, {R, 3, 4}, {F, 4}},
         1,
         {},
         [](CommandDoc& f) { Drag(f, 3, 1); },
         {{R, 3, 4}, {R, 1, 2}, {F, 2, 4}, {F, 4}},
         2,
         {},
         "Layer (Inserts)"},
        {"two marked layers in two folders take the parent below the drop",
         {{R, 1}, {R, 2, 3}, {F, 3}, {R, 4, 5}, {F, 5}, {R, 6, 7}, {F, 7}},
         3,
         {1, 3},
         [](CommandDoc& f) { Drag(f, 6, 3); },
         {{R, 1}, {F, 3}, {F, 5}, {R, 6, 7}, {R, 2, 7}, {R, 4, 7}, {F, 7}},
         5,
         {4, 5},
         "Layer (Inserts)",
         {true, false}},
        {"a marked folder keeps its members in a many-layer drag",
         {{R, 1}, {R, 2, 3}, {F, 3}, {R, 4}, {R, 5}},
         2,
         {2, 4},
         [](CommandDoc& f) { Drag(f, 0, 2); },
         {{R, 2, 3}, {F, 3}, {R, 5}, {R, 1}, {R, 4}},
         1,
         {0, 1, 2},
         "Layer (Inserts)",
         {true, false}},
        {"a many-layer drag with nothing marked leaves an unchanged entry",
         {{R, 1}, {R, 2}, {R, 3}},
         1,
         {-1},
         [](CommandDoc& f) { Drag(f, 0, 1); },
         {{R, 1}, {R, 2}, {R, 3}},
         1,
         {-1},
         "Layer (Inserts)"},
    });
}

// A step up that changes the table is always labelled "Layer (Inserts)", even for a single layer.
// Some steps move no row and only change the parent: F1 at index 0 under R2, the bottom member of
// folder 3, stays at 0 but joins folder 3. Only the topmost layer makes no entry.
TEST(LayerStep, EveryKindPairUp) {
    RunRows({
        {"folder under folder: above it, beside it",
         {{R, 1, 2}, {F, 2}, {F, 3}},
         1,
         {},
         Up,
         {{F, 3}, {R, 1, 2}, {F, 2}},
         2,
         {},
         "Layer (Inserts)"},
        {"folder under a layer of its folder: above it",
         {{R, 1, 2}, {F, 2}, {R, 3}},
         1,
         {},
         Up,
         {{R, 3}, {R, 1, 2}, {F, 2}},
         2,
         {},
         "Layer (Inserts)"},
        {"folder under the bottom layer of another folder: joins it in place",
         {{F, 1}, {R, 2, 3}, {F, 3}},
         0,
         {},
         Up,
         {{F, 1, 3}, {R, 2, 3}, {F, 3}},
         0,
         {},
         "Layer (Inserts)"},
        {"topmost member leaves its folder upwards",
         {{R, 1, 3}, {R, 2, 3}, {F, 3}},
         1,
         {},
         Up,
         {{R, 1, 3}, {F, 3}, {R, 2}},
         2,
         {},
         "Layer (Inserts)"},
        {"below an empty folder: joins it in place",
         {{R, 1}, {F, 2}},
         0,
         {},
         Up,
         {{R, 1, 2}, {F, 2}},
         0,
         {},
         "Layer (Inserts)"},
        {"two layers of one folder change places",
         {{R, 1}, {R, 2}},
         0,
         {},
         Up,
         {{R, 2}, {R, 1}},
         1,
         {},
         "Layer (Inserts)"},
        {"under the bottom member of a folder: joins it in place",
         {{R, 1}, {R, 2, 3}, {F, 3}},
         0,
         {},
         Up,
         {{R, 1, 3}, {R, 2, 3}, {F, 3}},
         0,
         {},
         "Layer (Inserts)"},
        {"the top layer stays, no entry", {{R, 1}, {R, 2}}, 1, {}, Up, {{R, 1}, {R, 2}}, 1, {}, nullptr},
    });
}

// A step down out of a folder keeps the index and clears the parent: R2 at 1 in folder 3 stays at
// 1 at the top level. A top-level folder block already at the bottom still pushes an entry but
// changes nothing, so RunRows skips its round trip. Only a top-level bottom layer makes no entry.
TEST(LayerStep, EveryKindPairDown) {
    RunRows({
        {"folder block at the bottom inside a folder: leaves it",
         {{R, 1, 2}, {F, 2, 3}, {F, 3}},
         1,
         {},
         Down,
         {{R, 1, 2}, {F, 2}, {F, 3}},
         1,
         {},
         "Layer (Inserts)"},
        {"top-level folder block at the bottom: an unchanged entry",
         {{R, 1, 2}, {F, 2}, {R, 3}},
         1,
         {},
         Down,
         {{R, 1, 2}, {F, 2}, {R, 3}},
         1,
         {},
         "Layer (Inserts)"},
        {"folder over a folder: becomes its topmost member",
         {{F, 1}, {R, 2, 3}, {F, 3}},
         2,
         {},
         Down,
         {{R, 2, 3}, {F, 3, 1}, {F, 1}},
         1,
         {},
         "Layer (Inserts)"},
        {"folder over a layer: below it", {{R, 1}, {F, 2}}, 1, {}, Down, {{F, 2}, {R, 1}}, 0, {}, "Layer (Inserts)"},
        {"layer over a folder: its topmost member",
         {{R, 1, 2}, {F, 2}, {R, 3}},
         2,
         {},
         Down,
         {{R, 1, 2}, {R, 3, 2}, {F, 2}},
         1,
         {},
         "Layer (Inserts)"},
        {"two layers of one folder change places",
         {{R, 1}, {R, 2}},
         1,
         {},
         Down,
         {{R, 2}, {R, 1}},
         0,
         {},
         "Layer (Inserts)"},
        {"bottom member of a folder: leaves it downwards in place",
         {{R, 1}, {R, 2, 3}, {F, 3}},
         1,
         {},
         Down,
         {{R, 1}, {R, 2}, {F, 3}},
         1,
         {},
         "Layer (Inserts)"},
        {"the bottom layer of a folder at the bottom only leaves it",
         {{R, 1, 2}, {F, 2}},
         0,
         {},
         Down,
         {{R, 1}, {F, 2}},
         0,
         {},
         "Layer (Inserts)"},
        {"the bottom layer at the top level stays, no entry",
         {{R, 1}, {R, 2}},
         0,
         {},
         Down,
         {{R, 1}, {R, 2}},
         0,
         {},
         nullptr},
    });
}

TEST(LayerDuplicateRemove, CopiesAndDeletions) {
    // Both commands are driven through the event object, not through the view and undo pair that
    // the order commands take.
    auto dup = [](CommandDoc& f) { EventLayerDuplicate(f.event.get()); };
    auto rem = [](CommandDoc& f) { EventLayerRemove(f.event.get()); };
    // As the expected tables show, copies take fresh ids counting up from the highest one:
    // {R1},{R2} gives copy id 3, and the folder block with highest id 3 gets ids 4 and 5. With
    // layers 0 and 3 marked, both copies sit at indices 4 and 5, above the topmost mark, at the
    // top level. Removal of the active index 1 of three leaves index 1 active (id 3), and removing
    // a folder takes its members with it.
    RunRows({
        {"one layer: its copy above it",
         {{R, 1}, {R, 2}},
         0,
         {},
         dup,
         {{R, 1}, {R, 3}, {R, 2}},
         1,
         {},
         "Layer (Duplicate)"},
        {"an empty folder: one copy", {{F, 1}}, 0, {}, dup, {{F, 1}, {F, 2}}, 1, {}, "Layer (Duplicate)"},
        {"a folder with members: the whole block above it",
         {{R, 1, 2}, {F, 2}, {R, 3}},
         1,
         {},
         dup,
         {{R, 1, 2}, {F, 2}, {R, 4, 5}, {F, 5}, {R, 3}},
         3,
         {},
         "Folder (Duplicate)"},
        {"marked layers: one run above the topmost",
         {{R, 1}, {R, 2, 3}, {F, 3}, {R, 4}},
         3,
         {0, 3},
         dup,
         {{R, 1}, {R, 2, 3}, {F, 3}, {R, 4}, {R, 5}, {R, 6}},
         3,
         {},
         "Layers (Duplicate)",
         {true, false}},
        {"one layer removed",
         {{R, 1}, {R, 2}, {R, 3}},
         1,
         {},
         rem,
         {{R, 1}, {R, 3}},
         1,
         {},
         "Layer (Delete)",
         {true, true}},
        {"a folder removed with its members",
         {{R, 1}, {R, 2, 3}, {F, 3}, {R, 4}},
         2,
         {},
         rem,
         {{R, 1}, {R, 4}},
         1,
         {},
         "Layer (Deletes)"},
        {"marked layers and a marked folder's members removed",
         {{R, 1}, {R, 2, 3}, {F, 3}, {R, 4}},
         0,
         {0, 2},
         rem,
         {{R, 4}},
         0,
         {},
         "Layer (Deletes)",
         {true, false}},
        {"the last layer is never removed", {{R, 1}}, 0, {}, rem, {{R, 1}}, 0, {}, nullptr},
        {"every layer marked: refused", {{R, 1}, {R, 2}}, 1, {0, 1}, rem, {{R, 1}, {R, 2}}, 1, {0, 1}, nullptr},
        {"a locked layer is not removed",
         {{R, 1}, {R, 2}},
         1,
         {},
         [](CommandDoc& f) {
             // The lock is set only around the call and cleared again, so the layer matches the
             // snapshot that the no-entry branch compares against.
             f.Layer(1)->SetLocked(true);
             EventLayerRemove(f.event.get());
             f.Layer(1)->SetLocked(false);
         },
         {{R, 1}, {R, 2}},
         1,
         {},
         nullptr},
    });
}

// The table holds at most 1,024 layers: a duplicate that would pass it
// changes nothing, and a folder's copy needs room for itself and every
// member. One large table goes through the cases in turn.
TEST(LayerDuplicateRemove, TheTableLimitRefusesADuplicate) {
    // The stack is built from 1,002 plain layers, plus a folder with 10 members at the top, giving
    // 1,013 layers and 11 free places.
    CommandDoc f;
    std::vector<LayerRow> table;
    for (int i = 0; i < 1024 - 11 - 11; ++i) table.push_back({R, i + 1});
    for (int i = 0; i < 10; ++i) table.push_back({R, 3000 + i, 5000});
    table.push_back({F, 5000});
    // The folder, the last row, starts active.
    kvtest::Stack(f, table, static_cast<int>(table.size()) - 1);
    // Each call starts with an empty undo list and a saved document, so the entry count and IsEdit
    // reflect only this duplicate. A copy adds 11 rows for the folder (itself and 10 members) and
    // 1 otherwise.
    const auto duplicate = [&f](const char* name, int active, bool copied) {
        SCOPED_TRACE(name);
        f.doc.SetActive(active);
        f.undo.Clear();
        f.doc.Save();
        const int n = f.doc.layers.Count();
        const bool folder = f.Layer(active)->IsFolder();
        EventLayerDuplicate(f.event.get());
        EXPECT_EQ(f.doc.layers.Count(), copied ? n + (folder ? 11 : 1) : n);
        EXPECT_EQ(f.undo.count, copied ? 1 : 0);
        EXPECT_EQ(f.doc.IsEdit(), copied);
        EXPECT_TRUE(kvtest::FolderTreeIntact(f.doc));
    };
    // With 11 places left the folder's copy fits (the whole-document
    // snapshot of a thousand layers is left out here for time).
    const int folder = f.doc.FindLayerIndexByID(5000);
    // At 1,013 layers the folder's copy would reach exactly 1,024, so it is allowed.
    f.doc.SetActive(folder);
    EXPECT_TRUE(f.doc.CanDuplicateLayer());
    // A single copy takes the count to 1,014, leaving 10 places, one fewer than the folder block
    // needs.
    duplicate("1,013 layers", 0, true);
    duplicate("a folder of 10 with 10 places left", f.doc.FindLayerIndexByID(5000), false);
    while (f.doc.layers.Count() < 1023) duplicate("filling", 0, true);
    duplicate("1,023 layers", 0, true);
    duplicate("1,024 layers", 0, false);
}

}  // namespace
