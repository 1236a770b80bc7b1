// One command's entry in the history, undone and redone through the canvas's
// undo row: the command must leave exactly one entry with its label, undo must
// give back the document as it was before (pixels, masks, types) and redo the
// document as the command left it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/commands/undo_apply.h"
#include "tests/support/command_fixture.h"

namespace kvtest {

// The derived images the snapshots compare, brought up to date.
inline void SettleDoc(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->UpdateHistogram();
}

// Runs change on f (whose history is cleared first) and checks its one entry:
// the label, the record kind undo reports, and exact undo and redo. settle,
// when given, runs after undo and after redo before the comparison: for
// state the history rebuilds its own way (the layer marks after a record of
// several layers).
inline ::testing::AssertionResult OneEntryRoundTrip(CommandDoc& f, const std::function<void()>& change,
                                                    const std::string& label, int kind,
                                                    const std::function<void()>& settle = nullptr) {
    f.undo.Clear();
    SettleDoc(f);
    const DocSnapshot before(f.doc);
    change();
    if (f.undo.count != 1) return ::testing::AssertionFailure() << f.undo.count << " entries, not one";
    const neet::TUndoData* top = f.undo.NextUndo();
    if (top == nullptr || top->label != label)
        return ::testing::AssertionFailure() << "label \"" << (top ? top->label : std::string("none")) << "\"";
    SettleDoc(f);
    const DocSnapshot after(f.doc);
    // A redo brings a mask back as a shape or as nothing by its pixels (the
    // history keeps no "all" or "rectangle" for redo); the types the change
    // set are compared apart from the masks.
    std::vector<neet::TSelectType> types;
    for (int i = 0; i < f.doc.selectNum; ++i) types.push_back(f.doc.SelectAt(i)->type);
    int got = -1;
    neet::UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &got);
    if (got != kind) return ::testing::AssertionFailure() << "undo applied kind " << got;
    if (settle) settle();
    SettleDoc(f);
    if (::testing::AssertionResult r = before.Same(f.doc); !r)
        return ::testing::AssertionFailure() << "undo: " << r.message();
    neet::UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &got);
    if (settle) settle();
    SettleDoc(f);
    for (int i = 0; i < f.doc.selectNum; ++i) {
        const neet::TSelectType t = f.doc.SelectAt(i)->type;
        if (t != types[i] && t != neet::SelectTypeShape && t != neet::SelectTypeNone)
            return ::testing::AssertionFailure() << "redo: selection " << i << " came back as type " << t;
        f.doc.SelectAt(i)->type = types[i];
    }
    if (::testing::AssertionResult r = after.Same(f.doc); !r)
        return ::testing::AssertionFailure() << "redo: " << r.message();
    return ::testing::AssertionSuccess();
}

}  // namespace kvtest
