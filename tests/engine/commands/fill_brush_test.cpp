// The brush shape stroke: the stroke points it builds, where it draws, its
// record and the undo of it, the edge-keeping bracket, and the debug plot.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/tool_state.h"
#include "engine/brush/manga_brush.h"
#include "engine/commands/fill_commands.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/density.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;
using P = CVector2<double>;

uint64_t FixedTick() { return 4242; }

// What the recording renderer saw: the stroke's points at its first dab, and
// the number of dabs.
std::vector<CStrokePoint> g_seen;
int g_dabs = 0;

void RecordDab(CMangaBrush&, CMangaBrushParam& param, int, double, bool& placed) {
    if (g_dabs++ == 0) g_seen = param.stroke->points;
    placed = false;
}

class FillBrushTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEventLocked(false);
        MangaTool()->SetBrushPen();
        MangaTool()->edgeKept = false;
        g_seen.clear();
        g_dabs = 0;
    }
    void TearDown() override {
        SetEventLocked(false);
        MangaTool()->SetBrushPen();
        MangaTool()->edgeKept = false;
    }
    // A round pen of diameter 6 in red, a fixed seed.
    static void Pen(CommandDoc& f) {
        f.control.ownPen.type = BRUSH_PEN;
        f.control.ownPen.size = f.control.ownPen.R = 6.0;
        f.control.SetColor(TBpp32(0xFFC02010u));
        f.event->Brush()->Renderer()->SetTickSource(&FixedTick);
    }
};

void Settle(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->UpdateHistogram();
}

int Alpha(const CommandDoc& f, int layer, int x, int y) { return f.Layer(layer)->image32.PixelGet(x, y).value >> 24; }

// The pressures of the stroke: 1 everywhere unless tapered; tapered, they
// rise over the first int(n × 0.4) points and fall over as many at the end.
TEST_F(FillBrushTest, TaperingSetsThePressuresOfThePoints) {
    struct Case {
        const char* name;
        int n;
        bool taper;
        std::vector<double> pressures;
    };
    const std::vector<Case> cases{
        {"ten tapered", 10, true, {0, 0.25, 0.5, 0.75, 1, 1, 1, 0.5, 0.25, 0}},
        {"two tapered", 2, true, {1, 1}},
        {"four tapered", 4, true, {0, 1, 1, 1}},
        {"ten plain", 10, false, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandDoc f;
        Pen(f);
        f.event->Brush()->Renderer()->SetRenderer(BRUSH_PEN, &RecordDab);
        g_seen.clear();
        g_dabs = 0;
        std::vector<P> points;
        for (int i = 0; i < c.n; ++i) points.push_back({20.0 + 15 * i, 40.0 + 5 * i});
        EventFillBrush(f.event.get(), points, c.taper, false);
        ASSERT_EQ(g_seen.size(), c.pressures.size());
        for (size_t i = 0; i < g_seen.size(); ++i) {
            EXPECT_DOUBLE_EQ(g_seen[i].pressure, c.pressures[i]) << "point " << i;
            EXPECT_EQ(g_seen[i].x, points[i].x) << "point " << i;
        }
        // The stroke is emptied afterwards; the caller's list stays.
        EXPECT_EQ(f.control.Count(), 0);
        EXPECT_EQ(points.size(), static_cast<size_t>(c.n));
    }
}

// Smoothing strokes the curve through the points, which passes through them.
TEST_F(FillBrushTest, SmoothingStrokesTheCurveThroughThePoints) {
    CommandDoc f;
    Pen(f);
    f.event->Brush()->Renderer()->SetRenderer(BRUSH_PEN, &RecordDab);
    const std::vector<P> points{{20, 40}, {120, 60}, {200, 160}};
    EventFillBrush(f.event.get(), points, false, true);
    ASSERT_GT(g_seen.size(), points.size());
    EXPECT_EQ(g_seen.front().x, 20);
    EXPECT_EQ(g_seen.front().y, 40);
    EXPECT_EQ(g_seen.back().x, 200);
    EXPECT_EQ(g_seen.back().y, 160);
}

// The stroke is drawn in layer coordinates and the view told at the canvas
// place; a selection in use keeps it inside.
TEST_F(FillBrushTest, TheStrokeLandsWhereTheLayerAndTheSelectionSay) {
    {
        SCOPED_TRACE("layer at (50, 0)");
        CommandDoc f;
        Pen(f);
        f.Layer(CommandDoc::k32)->prop.ofsX = 50;
        f.doc.UpdateCopy();
        f.ClearDirty();
        EventFillBrush(f.event.get(), {{60, 100}, {60, 140}}, false, false);
        EXPECT_GT(Alpha(f, CommandDoc::k32, 10, 120), 0);
        EXPECT_EQ(Alpha(f, CommandDoc::k32, 60, 120), 0);
        const NRECT d = f.Dirty();
        EXPECT_LE(d.x, 57);
        EXPECT_GE(d.x + d.w, 63);
        EXPECT_GE(d.x, 40);
    }
    {
        SCOPED_TRACE("a selection of tile (1, 0)");
        CommandDoc f;
        Pen(f);
        f.TileSelection();
        EventFillBrush(f.event.get(), {{40, 60}, {250, 60}}, false, false);
        EXPECT_EQ(Alpha(f, CommandDoc::k32, 100, 60), 0);
        EXPECT_EQ(Alpha(f, CommandDoc::k32, 126, 60), 0);
        EXPECT_GT(Alpha(f, CommandDoc::k32, 130, 60), 0);
        EXPECT_GT(Alpha(f, CommandDoc::k32, 200, 60), 0);
    }
}

// Two equal points give a stroke of one point. The dab engine places no dab
// on a segment without length, so nothing is drawn and nothing recorded.
TEST_F(FillBrushTest, TwoEqualPointsMakeAOnePointStroke) {
    CommandDoc f;
    Pen(f);
    Settle(f);
    const DocSnapshot before(f.doc);
    EventFillBrush(f.event.get(), {{100, 100}, {100, 100}}, false, false);
    Settle(f);
    EXPECT_TRUE(before.Same(f.doc));
    EXPECT_FALSE(f.undo.CanUndo());
    // Half a pixel apart they are a segment, and it is drawn.
    EventFillBrush(f.event.get(), {{100, 100}, {100.5, 100}}, false, false);
    EXPECT_GT(Alpha(f, CommandDoc::k32, 100, 100), 0);
    EXPECT_TRUE(f.undo.CanUndo());
}

// At every depth, 64 bits included, one record of the stroke's rectangle;
// undo gives back the pixels from before exactly, redo those after.
TEST_F(FillBrushTest, EachDepthRecordsOneEntryThatUndoReverses) {
    struct Case {
        int layer;
        TUndoType kind;
    };
    for (const Case& c :
         {Case{CommandDoc::k64, UndoRect64}, Case{CommandDoc::k32, UndoRect32}, Case{CommandDoc::k8, UndoRect8},
          Case{CommandDoc::k1, UndoRect1}, Case{CommandDoc::kMoved, UndoRect32}}) {
        SCOPED_TRACE(c.layer);
        CommandDoc f;
        Pen(f);
        CMangaLayer* l = f.Layer(c.layer);
        for (int y = 0; y < CommandDoc::kHeight; y += 4)
            for (int x = 0; x < CommandDoc::kWidth; ++x) {
                if (l->Is64Bpp()) PointSet(&l->image64, x, y, Bpp64(TBpp32(0xFF3070B0u)));
                if (l->Is32Bpp()) PointSet(&l->image32, x, y, TBpp32(0x803070B0u));
                if (l->Is8Bpp()) PointSet(&l->image8, x, y, TBpp8(90));
                if (l->Is1Bpp()) PointSet(&l->image1, x, y, TBpp1(1));
            }
        l->OnUpdate();
        f.Activate(c.layer);
        Settle(f);
        const DocSnapshot s0(f.doc);
        EventFillBrush(f.event.get(), {{30, 30}, {200, 60}, {150, 200}, {40, 180}}, true, true);
        ASSERT_EQ(f.undo.count, 1);
        const TUndoData* rec = f.undo.NextUndo();
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->kind, c.kind);
        EXPECT_EQ(rec->label, "Brush (Shape)");
        EXPECT_EQ(rec->a, c.layer);
        Settle(f);
        const DocSnapshot s1(f.doc);
        ASSERT_FALSE(s0.Same(f.doc)) << "the stroke drew nothing";
        int kind = 0;
        UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
        Settle(f);
        EXPECT_TRUE(s0.Same(f.doc)) << "undo";
        UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind);
        Settle(f);
        EXPECT_TRUE(s1.Same(f.doc)) << "redo";
    }
}

// A brush type that cannot draw at the layer's depth draws nothing and leaves
// no entry in the history (once an empty record was pushed).
TEST_F(FillBrushTest, ATypeTheDepthCannotDrawLeavesNoEntry) {
    struct Case {
        TBrushType type;
        int layer;
    };
    for (const Case& c :
         {Case{BRUSH_WC, CommandDoc::k64}, Case{BRUSH_WC, CommandDoc::k1}, Case{BRUSH_BLUR, CommandDoc::k1},
          Case{BRUSH_EDGE, CommandDoc::k64}, Case{BRUSH_MIX, CommandDoc::k64}, Case{BRUSH_DOT_LINE, CommandDoc::k64}}) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << ", layer " << c.layer);
        CommandDoc f;
        Pen(f);
        f.control.ownPen.type = c.type;
        f.Activate(c.layer);
        Settle(f);
        const DocSnapshot before(f.doc);
        EventFillBrush(f.event.get(), {{30, 30}, {200, 60}, {150, 200}}, false, true);
        Settle(f);
        EXPECT_TRUE(before.Same(f.doc));
        EXPECT_FALSE(f.undo.CanUndo());
    }
}

// The edge-keeping bracket is closed after a drawn stroke (edge flag down,
// the stroke's work images cleared) and left open on a layer without pixels
// (the work images as they were).
TEST_F(FillBrushTest, TheEdgeKeepingBracketClosesOnlyAfterADrawnStroke) {
    for (bool vector : {false, true}) {
        SCOPED_TRACE(vector ? "vector layer" : "32-bit layer");
        CommandDoc f;
        Pen(f);
        if (vector) {
            int index = 0;
            ASSERT_NE(f.doc.AddLayerVector(&index, false), nullptr);
            f.Activate(f.doc.layers.Current());
        }
        MangaTool()->edgeKept = true;
        PointSet(&f.doc.density.density8, 250, 250, TBpp8(77));
        f.doc.Save();
        EventFillBrush(f.event.get(), {{20, 20}, {90, 40}}, false, false);
        EXPECT_FALSE(MangaTool()->edgeKept);
        EXPECT_EQ(f.doc.density.density8.PixelGet(250, 250).value, vector ? 77 : 0);
        EXPECT_EQ(f.undo.CanUndo(), !vector);
        EXPECT_EQ(f.doc.IsEdit(), !vector);
    }
}

// Refusals draw nothing and record nothing.
TEST_F(FillBrushTest, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(CommandDoc&)> setup;
        std::vector<P> points;
    };
    const std::vector<P> line{{20, 20}, {120, 80}};
    const std::vector<Case> cases{
        {"event lock", [](CommandDoc&) { SetEventLocked(true); }, line},
        {"one point", nullptr, {{20, 20}}},
        {"hidden layer", [](CommandDoc& f) { f.Layer(CommandDoc::k32)->SetVisible(false); }, line},
        {"locked layer", [](CommandDoc& f) { f.Layer(CommandDoc::k32)->SetLocked(true); }, line},
        {"no brush", [](CommandDoc& f) { f.control.SetInfo(nullptr); }, line},
        {"folder layer",
         [](CommandDoc& f) {
             int index = 0;
             f.doc.AddLayerFolder(&index, false);
             f.Activate(f.doc.layers.Current());
         },
         line},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandDoc f;
        Pen(f);
        if (c.setup) c.setup(f);
        Settle(f);
        const DocSnapshot before(f.doc);
        f.doc.Save();
        EventFillBrush(f.event.get(), c.points, false, false);
        SetEventLocked(false);
        Settle(f);
        EXPECT_TRUE(before.Same(f.doc));
        EXPECT_FALSE(f.undo.CanUndo());
        EXPECT_FALSE(f.doc.IsEdit());
    }
}

// The debug plot sets the curve's points black on a 32-bit layer, records
// nothing, and on other layers only marks the document edited.
TEST_F(FillBrushTest, TheDebugPlotMarksTheCurvePoints) {
    CommandDoc f;
    EventFillBrush_Debug(f.event.get(), {{10, 10}, {100, 10}});
    EXPECT_EQ(f.Layer(CommandDoc::k32)->image32.PixelGet(10, 10).value, 0xFF000000u);
    EXPECT_EQ(f.Layer(CommandDoc::k32)->image32.PixelGet(100, 10).value, 0xFF000000u);
    EXPECT_EQ(f.Layer(CommandDoc::k32)->image32.PixelGet(50, 30).value, 0u);
    EXPECT_FALSE(f.undo.CanUndo());
    EXPECT_TRUE(f.doc.IsEdit());

    CommandDoc g;
    g.Activate(CommandDoc::k8);
    Settle(g);
    const DocSnapshot before(g.doc);
    g.doc.Save();
    EventFillBrush_Debug(g.event.get(), {{10, 10}, {100, 10}});
    Settle(g);
    EXPECT_TRUE(before.Same(g.doc));
    EXPECT_TRUE(g.doc.IsEdit());
}

// A finished polyline of the brush tool is stroked through the hook row.
TEST_F(FillBrushTest, APolylineInputEndStrokesThroughTheHookRow) {
    CommandDoc f;
    Pen(f);
    f.control.brushShape = BRUSH_SHAPE_POLYLINE;
    f.event->polygon = {{20, 20}, {160, 40}, {90, 150}};
    f.event->FinishPolygon(0);
    ASSERT_NE(f.undo.NextUndo(), nullptr);
    EXPECT_EQ(f.undo.NextUndo()->label, "Brush (Shape)");
    EXPECT_GT(Alpha(f, CommandDoc::k32, 90, 30), 0);
}

}  // namespace
