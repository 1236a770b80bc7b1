// Undo and redo of brush strokes as the canvas draws and closes them, at
// every depth: the stroke's one record puts the layer back and brings the
// stroke again.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/tool_state.h"
#include "engine/brush/manga_brush.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/system_settings.h"
#include "engine/input/control.h"
#include "engine/input/event_state.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;

uint64_t FixedTick() { return 777; }

void Settle(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->UpdateHistogram();
}

TEST(UndoStroke, AStrokeAtEveryDepthGoesBackAndForth) {
    const struct {
        int layer;
        TUndoType kind;
    } rows[] = {
        {CommandDoc::k32, UndoRect32}, {CommandDoc::k8, UndoRect8},      {CommandDoc::k1, UndoRect1},
        {CommandDoc::k64, UndoRect64}, {CommandDoc::kMoved, UndoRect32},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.layer);
        CommandDoc f;
        CBrushInfo pen;
        pen.type = BRUSH_PEN;
        pen.size = pen.R = 9.0;
        f.control.SetBrushPen(&pen);
        f.control.SetBrushEraser(&pen);
        f.control.SetColor(TBpp32(0xFFC02010u));
        MangaTool()->SetBrushPen();
        CMangaEvent& e = *f.event;
        e.Brush()->Renderer()->SetTickSource(&FixedTick);
        e.Mouse()->SetMouseDown(true);
        f.Activate(row.layer);
        f.undo.Clear();
        Settle(f);
        const DocSnapshot s0(f.doc);
        CStrokePoint last;
        for (int i = 0; i < 16; ++i) {
            last = CStrokePoint(40.0 + i * 11.0, 50.0 + i * 9.0, 0.3 + 0.04 * i, 0.0, 1000 + 10 * i);
            e.Brush()->BrushDraw(0, last, false, true);
        }
        e.Brush()->BrushClose(0, last);
        ASSERT_EQ(f.undo.count, 1);
        // The stroke brings the levels down dab by dab, which leaves colour
        // in fully transparent level pixels where the rebuild after a redo
        // leaves 0; the states compare with one rebuilt chain.
        f.Layer(row.layer)->OnUpdate();
        Settle(f);
        const DocSnapshot s1(f.doc);
        ASSERT_FALSE(s0.Same(f.doc)) << "the stroke drew nothing";
        int kind = 0;
        EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), 0x11u);
        EXPECT_EQ(kind, row.kind);
        Settle(f);
        EXPECT_TRUE(s0.Same(f.doc)) << "undo";
        EXPECT_EQ(UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind), 0x11u);
        Settle(f);
        EXPECT_TRUE(s1.Same(f.doc)) << "redo";
        EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), 0x11u);
        Settle(f);
        EXPECT_TRUE(s0.Same(f.doc)) << "second undo";
    }
}

// The stroke of the test above as the canvas draws it, on one layer; the
// levels are left as its dabs brought them down.
void DrawStroke(CommandDoc& f, int layer) {
    CBrushInfo pen;
    pen.type = BRUSH_PEN;
    pen.size = pen.R = 9.0;
    f.control.SetBrushPen(&pen);
    f.control.SetBrushEraser(&pen);
    f.control.SetColor(TBpp32(0xFFC02010u));
    MangaTool()->SetBrushPen();
    CMangaEvent& e = *f.event;
    e.Brush()->Renderer()->SetTickSource(&FixedTick);
    e.Mouse()->SetMouseDown(true);
    f.Activate(layer);
    f.undo.Clear();
    CStrokePoint last;
    for (int i = 0; i < 16; ++i) {
        last = CStrokePoint(40.0 + i * 11.0, 50.0 + i * 9.0, 0.3 + 0.04 * i, 0.0, 1000 + 10 * i);
        e.Brush()->BrushDraw(0, last, false, true);
    }
    e.Brush()->BrushClose(0, last);
}

// Undone straight after the stroke, without any other rebuild of the levels:
// on the moved layer the stroke reaches the layer's right edge, where the
// dabs' level updates once wrote past the reduced levels' edges and the
// undo's rebuild read them back into level 5.
TEST(UndoStroke, AnUndoneStrokeLeavesNoTraceInTheLevels) {
    for (const int layer : {CommandDoc::k32, CommandDoc::k8, CommandDoc::k1, CommandDoc::k64, CommandDoc::kMoved}) {
        SCOPED_TRACE(layer);
        CommandDoc f;
        f.Activate(layer);
        Settle(f);
        const DocSnapshot s0(f.doc);
        DrawStroke(f, layer);
        ASSERT_EQ(f.undo.count, 1);
        ASSERT_FALSE(s0.Same(f.doc)) << "the stroke drew nothing";
        int kind = 0;
        EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), 0x11u);
        Settle(f);
        EXPECT_TRUE(s0.Same(f.doc));
    }
}

}  // namespace
