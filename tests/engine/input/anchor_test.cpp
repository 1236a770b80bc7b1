// The path tool on a vector layer: what the hover finds under the pointer,
// and the press, drag and release of a vertex edit with its undo record.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/document/layer.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/input/anchor.h"
#include "tests/engine/input/mouse_gesture_support.h"

namespace neet::inputtest {
namespace {

using Points = std::vector<CVector2<double>>;

// Fixture for the path tool. Each test builds its objects on a fresh vector layer, places the
// pointer by image point plus window offset, and checks the anchor record on the event and the
// undo stack.
class AnchorTest : public GestureTest {
public:
    // Makes a new vector layer active, since hover and press act only on a vector layer (see
    // HoverNeedsAVectorLayer). It selects the path tool in mode 0 and swaps the VectorEdit hook
    // for one that only records its name, so a test can use Find to check that the release
    // announced an edit.
    void SetUp() override {
        GestureTest::SetUp();
        int index = -1;
        layer = core->AddLayerVector(&index, false);
        ASSERT_NE(layer, nullptr);
        core->SetActive(index);
        MangaTool()->SetPath();
        MangaTool()->pathMode = 0;
        CommandHooks().VectorEdit = [](CMangaEvent*, CMangaLayer*, CMangaVector*) { Record("VectorEdit", {}); };
        // At zoom 1 an image pixel is a window pixel; the tests place the
        // pointer by whole window pixels.
        const CVector2<double> o = Win(0, 0), one = Win(1, 1);
        // Hover truncates window coordinates to int. A fractional window origin or a scale other
        // than 1 would move every pointer the tables give by a part of a pixel and break the exact
        // reach cases.
        ASSERT_DOUBLE_EQ(o.x, std::round(o.x));
        ASSERT_DOUBLE_EQ(o.y, std::round(o.y));
        ASSERT_DOUBLE_EQ(one.x - o.x, 1.0);
        ASSERT_DOUBLE_EQ(one.y - o.y, 1.0);
    }
    // The tests that need modes 1, 2 or 3 set pathMode themselves. Putting 0 back keeps one test's
    // mode from reaching the next.
    void TearDown() override {
        MangaTool()->pathMode = 0;
        GestureTest::TearDown();
    }

    // For VectorRect, v[0] is the corner and v[1] the width and height: {{120, 20}, {40, 30}}
    // spans (120, 20) to (160, 50). Kinds without a case get no geometry here. Images and texts
    // are built by hand in their own test.
    CMangaVector* Add(TVectorType kind, const Points& v, bool selected) {
        int i = -1;
        CMangaVector* o = layer->objects.add(&i);
        o->SetParent(core);
        switch (kind) {
        case VectorPolygon: o->SetPolygon(v, false, 1.0); break;
        case VectorLine: o->SetLine(v, false, 1.0, 1.0); break;
        case VectorFrame: o->SetFrame(v, 1.0); break;
        case VectorRect: o->SetRect(v[0].x, v[0].y, v[1].x, v[1].y); break;
        case VectorStroke: {
            std::vector<CVectorStrokePoint> s;
            // Stroke pressures rise by 0.2 per point, so three points carry 0.2, 0.4 and 0.6. An
            // insert between the last two then expects (0.4 + 0.6) / 2 = 0.5.
            for (size_t k = 0; k < v.size(); ++k) s.push_back({v[k].x, v[k].y, 0.2 * static_cast<double>(k + 1)});
            o->SetStroke(s, 1.0, 0, true);
            break;
        }
        default: break;
        }
        // selection[k] pairs with object index k. Every Add applies the whole list again, so
        // earlier objects keep their flags.
        selection.push_back(selected);
        Reselect();
        return o;
    }
    // Marks the objects as added; the topmost selected one is the active one.
    void Reselect() {
        // The layer's flags are cleared first so that no flag from an erased object survives.
        // select_adjust runs only after every flag is set.
        layer->objects.ClearSelected();
        for (size_t k = 0; k < selection.size(); ++k) layer->objects.SetSelected(static_cast<int>(k), selection[k]);
        layer->objects.select_adjust();
    }
    // The window point of an image point, moved by (ox, oy) window pixels.
    CVector2<double> At(double ix, double iy, double ox = 0, double oy = 0) const {
        const CVector2<double> w = Win(ix, iy);
        return {w.x + ox, w.y + oy};
    }
    bool Hover(const CVector2<double>& w) {
        // Fills e->anchor with what lies under the pointer and returns whether something was
        // found. An insert hit alone can return false while insertHit is set.
        return OnAnchor(e, static_cast<int>(w.x), static_cast<int>(w.y), &e->anchor);
    }
    uint32_t PressAt(const CVector2<double>& w) { return e->OnMouseDown(0, 1, w.x, w.y, 1.0); }
    int UndoDepth() {
        // Pops every record to count them; only for the end of a test.
        int n = 0;
        while (e->undo->CanUndo() && e->undo->PopUndo(*core) != nullptr) ++n;
        return n;
    }

    CMangaLayer* layer = nullptr;
    std::vector<bool> selection;
};

// The square is 8 wide and 40 tall. A pointer at (53, 50) is 3 pixels from vertex 0 and 5 from
// vertex 1, and a pointer at (50, 43) is exactly 7 from vertex 0.
const Points kSquare{{50, 50}, {58, 50}, {58, 90}, {50, 90}};

TEST_F(AnchorTest, HoverFindsTheNearestAnchorWithinReach) {
    // found is Hover's return. anchor is only checked when it is not negative.
    struct Case {
        const char* what;
        std::function<void(AnchorTest*)> build;
        double ix, iy, ox, oy;  // the pointer: an image point and a window offset
        bool found, vertex, insert, object, edge;
        int anchor;
    };
    // The first two cases bound the reach: 3 pixels hits, and 7 pixels misses.
    const Case cases[] = {
        {"vertices at 3 and 5 pixels: the nearer", [](AnchorTest* t) { t->Add(VectorPolygon, kSquare, true); }, 50, 50,
         3, 0, true, true, false, false, false, 0},
        {"exactly at the reach: nothing", [](AnchorTest* t) { t->Add(VectorPolygon, kSquare, true); }, 50, 50, 0, -7,
         false, false, false, false, false, -1},
        {"a rectangle's bottom-right handle",
         [](AnchorTest* t) {
             // The pointer lands at (162, 51), just past the corner (160, 50). Handle 4 is the
             // bottom-right one, as EachRectangleHandleMovesItsEdges shows.
             t->Add(VectorRect, {{120, 20}, {40, 30}}, true);
         },
         160, 50, 2, 1, true, true, false, false, false, 4},
        {"a frame's edge middle",
         [](AnchorTest* t) {
             // (70, 150) is the middle of the edge from vertex 0 to vertex 1. The hit reports
             // anchor 4, an index past the frame's four vertices, and the edge drag test shows
             // that this anchor moves both ends.
             t->Add(VectorFrame, {{50, 150}, {90, 150}, {90, 190}, {50, 190}}, true);
         },
         70, 150, 0, 2, true, true, false, false, true, 4},
        {"an insert point on a line",
         [](AnchorTest* t) {
             // The pointer is 4 pixels below the middle of the segment. It is an insert hit, yet
             // Hover returns false.
             t->Add(VectorLine, {{150, 120}, {230, 120}}, true);
         },
         190, 120, 0, 4, false, false, true, false, false, -1},
        {"an insert point on a stroke",
         [](AnchorTest* t) {
             t->Add(VectorStroke, {{150, 120}, {190, 120}, {230, 120}}, true);
         },
         170, 120, 0, -3, false, false, true, false, false, -1},
        {"the closing edge of a polygon, inside it",
         [](AnchorTest* t) {
             // The closing edge runs from (100, 100) back to (50, 50). The pointer (77, 73) is
             // about 2.8 pixels from it, inside the triangle, so it is both an insert hit and an
             // object hit.
             t->Add(VectorPolygon, {{50, 50}, {100, 50}, {100, 100}}, true);
         },
         75, 75, 2, -2, true, false, true, true, false, -1},
        {"two selected objects: a vertex hit moves them",
         [](AnchorTest* t) {
             t->Add(VectorRect, {{120, 20}, {40, 30}}, true);
             // The pointer is one pixel off the square's vertex 2 at (58, 90). With two objects
             // selected, this reports an object hit with anchor 2 rather than a vertex hit.
             t->Add(VectorPolygon, kSquare, true);
         },
         58, 90, 1, 1, true, false, false, true, false, 2},
        {"an unselected object above a selected one",
         [](AnchorTest* t) {
             t->Add(VectorRect, {{20, 20}, {100, 100}}, true);
             // Both rectangles cover (70, 70). The unselected one on top hides the selected one
             // beneath it from the hover.
             t->Add(VectorRect, {{40, 40}, {60, 60}}, false);
         },
         70, 70, 0, 0, false, false, false, false, false, -1},
        {"inside the selected object: it moves",
         [](AnchorTest* t) {
             t->Add(VectorRect, {{20, 20}, {100, 100}}, true);
         },
         70, 70, 0, 0, true, false, false, true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (layer->objects.Count() > 0) layer->objects.erase(0);
        selection.clear();
        // Resets the anchor so that flags from the previous case cannot pass as this case's
        // result.
        e->anchor = CAnchorInfo();
        c.build(this);
        EXPECT_EQ(Hover(At(c.ix, c.iy, c.ox, c.oy)), c.found);
        const CAnchorInfo& a = e->anchor;
        EXPECT_EQ(a.vertexHit, c.vertex);
        EXPECT_EQ(a.insertHit, c.insert);
        EXPECT_EQ(a.objectHit, c.object);
        EXPECT_EQ(a.edgeHit, c.edge);
        if (c.anchor >= 0) EXPECT_EQ(a.anchor, c.anchor);
        // A vertex hit names the layer's current object, which Reselect made the topmost selected
        // one.
        if (c.vertex) EXPECT_EQ(a.object, layer->objects.Current());
    }
}

TEST_F(AnchorTest, HoverNeedsAVectorLayer) {
    Add(VectorPolygon, kSquare, true);
    int index = -1;
    core->AddLayer32(&index, false, false);
    core->SetActive(index);
    EXPECT_FALSE(Hover(At(50, 50)));
    EXPECT_FALSE(e->anchor.vertexHit);
    // With a raster layer active, the hover leaves the anchor's layer at -1.
    EXPECT_EQ(e->anchor.layer, -1);
}

TEST_F(AnchorTest, InsertOnTheClosingEdgeAppendsAfterOneRecord) {
    CMangaVector* o = Add(VectorPolygon, {{50, 50}, {100, 50}, {100, 100}}, true);
    // In mode 1 a press on an insert hit adds a vertex.
    MangaTool()->pathMode = 1;
    ASSERT_FALSE(e->undo->CanUndo());
    // The pointer (73, 77) lies just outside the closing edge. The new vertex is appended as index
    // 3 at (75, 75) on that edge, because the closing edge joins the last vertex back to the
    // first.
    PressAt(At(75, 75, -2, 2));
    ASSERT_EQ(o->vertices.size(), 4u);
    EXPECT_NEAR(o->vertices[3].x, 75, 1e-9);
    EXPECT_NEAR(o->vertices[3].y, 75, 1e-9);
    EXPECT_TRUE(e->anchor.edited);
    TUndoData* r = e->undo->NextUndo();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->label, "Anchor (Add)");
    ASSERT_NE(r->object, nullptr);
    // The one record holds the object as it was before the insert, with 3 vertices.
    EXPECT_EQ(r->object->vertices.size(), 3u);
    EXPECT_EQ(UndoDepth(), 1);
}

TEST_F(AnchorTest, AStrokeInsertTakesTheMeanPressure) {
    CMangaVector* o = Add(VectorStroke, {{150, 120}, {190, 120}, {230, 120}}, true);
    MangaTool()->pathMode = 1;
    // (210, 123) is near the segment between stroke points 1 and 2. The new point goes in at index
    // 2 with their mean pressure, 0.5.
    PressAt(At(210, 120, 0, 3));
    ASSERT_EQ(o->strokePoints.size(), 4u);
    EXPECT_NEAR(o->strokePoints[2].x, 210, 1e-9);
    EXPECT_NEAR(o->strokePoints[2].p, (0.4 + 0.6) / 2, 1e-9);
}

TEST_F(AnchorTest, RemovalKeepsTheLeastVertices) {
    struct Case {
        const char* what;
        TVectorType kind;
        Points v;
        size_t after;
    };
    const Case cases[] = {
        {"a triangle keeps three", VectorPolygon, {{50, 50}, {100, 50}, {100, 100}}, 3},
        {"a square loses one", VectorPolygon, {{50, 50}, {100, 50}, {100, 100}, {50, 100}}, 3},
        {"a line of two keeps both", VectorLine, {{50, 50}, {100, 50}}, 2},
        {"a stroke of two keeps both", VectorStroke, {{50, 50}, {100, 50}}, 2},
        {"a stroke of three loses one", VectorStroke, {{50, 50}, {100, 50}, {150, 50}}, 2},
    };
    // In mode 2 a press and release on a vertex remove it. This holds only while the polygon keeps
    // at least 3 vertices and the line or stroke at least 2.
    MangaTool()->pathMode = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (layer->objects.Count() > 0) layer->objects.erase(0);
        selection.clear();
        e->anchor = CAnchorInfo();
        while (e->undo->CanUndo()) e->undo->PopUndo(*core);
        CMangaVector* o = Add(c.kind, c.v, true);
        const size_t before = c.v.size();
        // (51, 51) is one pixel off vertex 0 of every shape in the table.
        PressAt(At(50, 50, 1, 1));
        e->OnMouseUp(0, 1, At(50, 50, 1, 1).x, At(50, 50, 1, 1).y, 1.0);
        const size_t now = c.kind == VectorStroke ? o->strokePoints.size() : o->vertices.size();
        EXPECT_EQ(now, c.after);
        const TUndoData* r = e->undo->NextUndo();
        if (now < before) {
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->label, "Remove Vertex");
        } else {
            EXPECT_EQ(r, nullptr);
        }
    }
}

// In removal mode an edge-middle hit is reported but changes nothing and records nothing.
TEST_F(AnchorTest, AFrameEdgeMiddleRemovesNothing) {
    CMangaVector* o = Add(VectorFrame, {{50, 150}, {90, 150}, {90, 190}, {50, 190}}, true);
    MangaTool()->pathMode = 2;
    PressAt(At(70, 150));
    EXPECT_TRUE(e->anchor.edgeHit);
    EXPECT_EQ(o->vertices.size(), 4u);
    EXPECT_FALSE(e->undo->CanUndo());
}

TEST_F(AnchorTest, AVertexDragIsOneRecordAndTheReleaseAnnouncesIt) {
    CMangaVector* o = Add(VectorPolygon, {{50, 50}, {100, 50}, {100, 100}}, true);
    const CVector2<double> a = At(100, 50), b = At(120, 60);
    // In mode 0 a press within reach of vertex 1 starts a vertex move.
    PressAt(a);
    EXPECT_TRUE(e->anchor.anchorMoveOp);
    e->OnMouseMove(0, 1, b.x, b.y, 1.0);
    EXPECT_NEAR(o->vertices[1].x, 120, 1e-9);
    EXPECT_NEAR(o->vertices[1].y, 60, 1e-9);
    // The word must have the bits of 0x13 set. The hook must also have fired.
    const uint32_t word = e->OnMouseUp(0, 1, b.x, b.y, 1.0);
    EXPECT_EQ(word & 0x13u, 0x13u);
    EXPECT_NE(Find("VectorEdit"), nullptr);
    EXPECT_FALSE(e->anchor.Operating());
    // The hover runs again at the release point: the moved vertex is there.
    EXPECT_EQ(e->anchor.anchor, 1);
    // There is one record for the whole drag, and it holds the vertex where the press found it, at
    // (100, 50).
    TUndoData* r = e->undo->NextUndo();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->label, "Anchor (Move)");
    ASSERT_NE(r->object, nullptr);
    EXPECT_NEAR(r->object->vertices[1].x, 100, 1e-9);
    EXPECT_NEAR(r->object->vertices[1].y, 50, 1e-9);
    EXPECT_EQ(UndoDepth(), 1);
}

TEST_F(AnchorTest, AnEdgeMiddleDragMovesBothEnds) {
    CMangaVector* o = Add(VectorFrame, {{50, 150}, {90, 150}, {90, 190}, {50, 190}}, true);
    const CVector2<double> a = At(70, 150), b = At(75, 157);
    // Dragging the edge middle by (5, 7) shifts both ends of that edge by (5, 7): (50, 150) goes
    // to (55, 157) and (90, 150) goes to (95, 157). The other two vertices stay.
    PressAt(a);
    ASSERT_TRUE(e->anchor.anchorMoveOp);
    EXPECT_EQ(e->anchor.anchor, 4);
    e->OnMouseMove(0, 1, b.x, b.y, 1.0);
    const Points want{{55, 157}, {95, 157}, {90, 190}, {50, 190}};
    ASSERT_EQ(o->vertices.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(o->vertices[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(o->vertices[i].y, want[i].y, 1e-9) << i;
    }
    e->OnMouseUp(0, 1, b.x, b.y, 1.0);
    EXPECT_EQ(UndoDepth(), 1);
}

TEST_F(AnchorTest, NoVertexOperationInATurnedView) {
    CMangaVector* o = Add(VectorPolygon, {{50, 50}, {100, 50}, {100, 100}}, true);
    // With the view turned by 30 degrees, a press on a vertex starts no move. The drag leaves the
    // vertex and the undo stack untouched.
    view->info->SetRot(M_PI / 6);
    const CVector2<double> a = At(100, 50), b = At(120, 60);
    PressAt(a);
    EXPECT_FALSE(e->anchor.anchorMoveOp);
    e->OnMouseMove(0, 1, b.x, b.y, 1.0);
    e->OnMouseUp(0, 1, b.x, b.y, 1.0);
    EXPECT_NEAR(o->vertices[1].x, 100, 1e-9);
    EXPECT_FALSE(e->undo->CanUndo());
}

TEST_F(AnchorTest, ARectangleHandleDraggedPastTheOppositeCornerStaysPositive) {
    CMangaVector* o = Add(VectorRect, {{120, 20}, {40, 30}}, true);
    const CVector2<double> a = At(120, 20), b = At(180, 70);
    // Handle 0 is the top-left one. It is dragged from (120, 20) to (180, 70), beyond the fixed
    // corner (160, 50), so the corners trade places: x = 160, y = 50, w = 180 - 160 = 20, h = 70 -
    // 50 = 20.
    PressAt(a);
    ASSERT_TRUE(e->anchor.anchorMoveOp);
    EXPECT_EQ(e->anchor.anchor, 0);
    e->OnMouseMove(0, 1, b.x, b.y, 1.0);
    EXPECT_EQ(o->rect.x, 160);
    EXPECT_EQ(o->rect.y, 50);
    EXPECT_EQ(o->rect.w, 20);
    EXPECT_EQ(o->rect.h, 20);
    e->OnMouseUp(0, 1, b.x, b.y, 1.0);
    const TUndoData* r = e->undo->NextUndo();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->label, "Anchor (Rect)");
}

TEST_F(AnchorTest, APickOfAnInnerPointBendsTheLine) {
    CMangaVector* o = Add(VectorLine, {{20, 100}, {40, 100}, {60, 100}, {80, 100}, {100, 100}}, true);
    MangaTool()->pathMode = 3;
    // In mode 3 a press on inner point 2 starts a pick. Moving it 10 pixels along x moves point 1
    // by 10·√0.5 ≈ 7.07 and point 3 by 10·sin(π/3) ≈ 8.66, while both ends stay.
    PressAt(At(60, 100));
    ASSERT_TRUE(e->anchor.pickOp);
    const CVector2<double> b = At(70, 100);
    e->OnMouseMove(0, 1, b.x, b.y, 1.0);
    const double expected[] = {20, 40 + 10 * std::sqrt(0.5), 70, 80 + 10 * std::sin(M_PI / 3), 100};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(o->vertices[i].x, expected[i], 1e-6) << i;
        EXPECT_NEAR(o->vertices[i].y, 100, 1e-9) << i;
    }
    e->OnMouseUp(0, 1, b.x, b.y, 1.0);
    const TUndoData* r = e->undo->NextUndo();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->label, "Transform (Line)");
}

TEST_F(AnchorTest, APickOfAnEndTurnsTheLineAboutTheOtherEnd) {
    CMangaVector* o = Add(VectorLine, {{100, 100}, {120, 104}, {140, 100}}, true);
    MangaTool()->pathMode = 3;
    // The press picks the end at (140, 100). (100, 100) stays fixed.
    PressAt(At(140, 100));
    ASSERT_TRUE(e->anchor.pickOp);
    // Up by a quarter turn and twice as long: the bump points the other way.
    const CVector2<double> b = At(100, 20);
    e->OnMouseMove(0, 1, b.x, b.y, 1.0);
    EXPECT_NEAR(o->vertices[0].x, 100, 1e-9);
    EXPECT_NEAR(o->vertices[0].y, 100, 1e-9);
    // The middle point was 20 along the line and 4 off it. It ends 40 along, because the length
    // along the line doubles, and still 4 off, turned with the line: (104, 60).
    EXPECT_NEAR(o->vertices[1].x, 104, 1e-9);
    EXPECT_NEAR(o->vertices[1].y, 60, 1e-9);
    EXPECT_NEAR(o->vertices[2].x, 100, 1e-9);
    EXPECT_NEAR(o->vertices[2].y, 20, 1e-9);
}

TEST_F(AnchorTest, EachRectangleHandleMovesItsEdges) {
    // (120, 20) to (160, 50), every handle dragged by (10, 6).
    const int want[8][4] = {{130, 26, 30, 24}, {120, 26, 40, 24}, {120, 26, 50, 24}, {120, 20, 50, 30},
                            {120, 20, 50, 36}, {120, 20, 40, 36}, {130, 20, 30, 36}, {130, 20, 30, 30}};
    // Handles run clockwise from the top-left corner: 0 top-left, 1 top, 2 top-right, 3 right, 4
    // bottom-right, 5 bottom, 6 bottom-left, 7 left. Each moves only the edges it touches. For
    // example, handle 0 gives x + 10, y + 6, w - 10, h - 6.
    for (int h = 0; h < 8; ++h) {
        SCOPED_TRACE(h);
        while (layer->objects.Count() > 0) layer->objects.erase(0);
        selection.clear();
        CMangaVector* o = Add(VectorRect, {{120, 20}, {40, 30}}, true);
        const CVector2<double> q = o->RectVertex(h);
        const CVector2<double> a = At(q.x, q.y), b = At(q.x + 10, q.y + 6);
        PressAt(a);
        ASSERT_TRUE(e->anchor.anchorMoveOp);
        ASSERT_EQ(e->anchor.anchor, h);
        e->OnMouseMove(0, 1, b.x, b.y, 1.0);
        EXPECT_EQ(o->rect.x, want[h][0]);
        EXPECT_EQ(o->rect.y, want[h][1]);
        EXPECT_EQ(o->rect.w, want[h][2]);
        EXPECT_EQ(o->rect.h, want[h][3]);
        e->OnMouseUp(0, 1, b.x, b.y, 1.0);
    }
}

TEST_F(AnchorTest, ShiftKeepsAVertexOnTheAxisOfTheLongerMove) {
    struct Case {
        const char* what;
        bool shift;
        double dx, dy;
        CVector2<double> want;
    };
    const Case cases[] = {
        {"Shift, mostly across: only x", true, 10, 4, {110, 100}},
        {"Shift, mostly down: only y", true, 3, 9, {100, 109}},
        {"Shift, a tie goes down", true, 5, 5, {100, 105}},
        {"without Shift: the pointer", false, 10, 4, {110, 104}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (layer->objects.Count() > 0) layer->objects.erase(0);
        selection.clear();
        e->keys.Clear();
        CMangaVector* o = Add(VectorPolygon, kSquare, true);
        // Replaces the square's vertices with a 50-wide square, so the dragged vertex 2 starts at
        // (100, 100).
        o->vertices = {{50, 50}, {100, 50}, {100, 100}, {50, 100}};
        const CVector2<double> a = At(100, 100), b = At(100 + c.dx, 100 + c.dy);
        PressAt(a);
        ASSERT_TRUE(e->anchor.anchorMoveOp);
        // Shift goes down after the press, so the axis rule is applied at the move. With dx = dy
        // the vertex moves along y.
        if (c.shift) e->keys.OnKeyDown(kKeyShift);
        e->OnMouseMove(0, 1, b.x, b.y, 1.0);
        EXPECT_NEAR(o->vertices[2].x, c.want.x, 1e-9);
        EXPECT_NEAR(o->vertices[2].y, c.want.y, 1e-9);
        e->keys.Clear();
        e->OnMouseUp(0, 1, b.x, b.y, 1.0);
    }
}

TEST_F(AnchorTest, TheHandlesOfImagesAndTextsMoveTheObject) {
    for (const TVectorType kind : {VectorImage, VectorText}) {
        for (const int h : {0, 3, 4}) {
            SCOPED_TRACE(std::to_string(kind) + " handle " + std::to_string(h));
            while (layer->objects.Count() > 0) layer->objects.erase(0);
            selection.clear();
            while (e->undo->CanUndo()) e->undo->PopUndo(*core);
            int i = -1;
            CMangaVector* o = layer->objects.add(&i);
            o->SetParent(core);
            if (kind == VectorImage) {
                // Shown at the canvas's 72 dpi against the image's 600: 60 × 45.
                CImage32 img;
                // RectVertex gives each handle's image point, so the handles sit where the object
                // is shown.
                img.Resize(500, 375);
                o->SetImg32(&img, VectorImage);
                o->SetOffset(60, 40);
            } else {
                o->SetText(L"text");
                o->rect = NRECT(60, 40, 50, 30);
            }
            selection.push_back(true);
            Reselect();
            // Checks that the object is shown more than 40 pixels wide, so its handles lie well
            // apart.
            ASSERT_GT(o->RectVertex(2).x - o->RectVertex(0).x, 40);
            const CVector2<double> q = o->RectVertex(h);
            ASSERT_TRUE(Hover(At(q.x, q.y, 2, 1)));
            const CAnchorInfo& a = e->anchor;
            EXPECT_FALSE(a.vertexHit);
            EXPECT_TRUE(a.objectHit);
            // For images and texts a handle hit is an object hit that keeps the handle's index,
            // never a vertex hit.
            EXPECT_EQ(a.anchor, h);
            // The press starts the object's move, not a handle edit.
            PressAt(At(q.x, q.y, 2, 1));
            EXPECT_TRUE(e->anchor.objectMoveOp);
            EXPECT_FALSE(e->anchor.anchorMoveOp);
            // The move has recorded nothing by the time of the press.
            EXPECT_FALSE(e->undo->CanUndo());
            // The release ends the move before the next case clears the layer.
            e->OnMouseUp(0, 1, At(q.x, q.y, 2, 1).x, At(q.x, q.y, 2, 1).y, 1.0);
        }
    }
}

}  // namespace
}  // namespace neet::inputtest
