// What the layer stack tests share: a command document whose table is written
// bottom to top, and one check of a command's whole effect (table, active
// index, marks, the one undo entry and its label, the edited flag) followed
// by an undo and a redo that must give back both states exactly.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/commands/undo_apply.h"
#include "engine/document/engine.h"
#include "engine/document/undo.h"
#include "tests/engine/document/document_test_support.h"
#include "tests/support/command_fixture.h"

namespace kvtest {

// The command document's table replaced by the rows (bottom to top), layer
// `active` active and the marked ones selected (only the active one when
// marks is empty; {-1} for none at all). Another canvas size starts the
// document afresh at that size (one empty selection).
inline void Stack(CommandDoc& f, const std::vector<LayerRow>& rows, int active, std::vector<int> marks = {},
                  int w = CommandDoc::kWidth, int h = CommandDoc::kHeight) {
    if (w != f.doc.width || h != f.doc.height) f.doc.Initialize(w, h);
    f.doc.layers.clear();
    for (const LayerRow& r : rows) {
        neet::CMangaLayer* l = f.doc.layers.add(nullptr);
        l->document = &f.doc;
        l->kind = r.kind;
        l->Initialize(w, h);
        l->ResizeThumb();
        l->UpdateHistogram();
        l->id = r.id;
        l->parentId = r.parent;
        l->SetOpenFolder(r.open);
        if (r.kind == neet::LayerTypeFolder) l->SetMode(neet::LayerModeThrough);
    }
    f.doc.SetActive(active);
    if (!marks.empty()) f.doc.layers.ClearSelected();
    for (int m : marks) f.doc.layers.SetSelected(m, true);
    f.undo.Clear();
    f.doc.Save();
}

inline void Settle(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->UpdateHistogram();
}

// What an undo record does not bring back, by its kind: the marks of a
// whole-order or whole-document record (undo leaves only the active layer
// marked), and the active index after the redo of a removal (the layer below
// the removed one becomes active).
struct Loose {
    bool marks = false;
    bool redoActive = false;
};

// The marks (and active index) the state had, written back before comparing
// where the record does not keep them; the active layer must still be marked.
inline void Align(CommandDoc& f, const std::vector<int>& marks, int active, bool setMarks, bool setActive) {
    if (setMarks) {
        EXPECT_TRUE(f.doc.layers.Selected(f.doc.layers.Current()));
    }
    if (setActive) f.doc.layers.entries.SetCurrent(active);
    if (!setMarks) return;
    f.doc.layers.ClearSelected();
    for (int m : marks) f.doc.layers.SetSelected(m, true);
}

// Undo gives back `before`, redo the state after the command, undo `before`
// again.
inline void RoundTrip(CommandDoc& f, const DocSnapshot& before, const std::vector<int>& marksBefore, int activeBefore,
                      Loose loose = {}) {
    Settle(f);
    const DocSnapshot after(f.doc);
    const std::vector<int> marksAfter = Marks(f.doc);
    const int activeAfter = f.doc.layers.Current();
    ASSERT_NE(f.undo.NextUndo(), nullptr);
    UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr);
    Settle(f);
    Align(f, marksBefore, activeBefore, loose.marks, false);
    EXPECT_TRUE(before.Same(f.doc)) << "undo";
    UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, nullptr);
    Settle(f);
    Align(f, marksAfter, activeAfter, loose.marks, loose.redoActive);
    EXPECT_TRUE(after.Same(f.doc)) << "redo";
    UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr);
    Settle(f);
    Align(f, marksBefore, activeBefore, loose.marks, false);
    EXPECT_TRUE(before.Same(f.doc)) << "second undo";
}

}  // namespace kvtest
