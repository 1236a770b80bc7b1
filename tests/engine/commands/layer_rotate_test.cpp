// Ending an object rotation drag and centring the selected objects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/commands/layer_rotate.h"
#include "engine/document/vector_object.h"
#include "engine/input/command_hooks.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;

// The newest entry sits at head - 1; Slot turns that into an index into the undo array.
const TUndoData& Top(const CommandDoc& f) { return f.undo.undo[CMangaUndo::Slot(f.undo.head - 1)]; }

// A vector layer on top, active, with the given objects.
CMangaLayer* VectorLayer(CommandDoc& f) {
    f.Activate(CommandDoc::kMoved);
    int index = -1;
    // index receives the new layer's position, which is then made active.
    CMangaLayer* v = f.doc.AddLayerVector(&index, false);
    f.Activate(index);
    return v;
}
CMangaVector* Rect(CommandDoc& f, CMangaLayer* l, int x, int y, int w, int h) {
    // Each object is appended at the end of the list, so objects are numbered in creation order.
    CMangaVector* o = f.doc.AddVector(l, l->objects.Count());
    o->SetRect(x, y, w, h);
    return o;
}
CMangaVector* Polygon(CommandDoc& f, CMangaLayer* l, double x, double y) {
    CMangaVector* o = f.doc.AddVector(l, l->objects.Count());
    // The rows treat polygons as able to turn; the rectangle from Rect is the object that may not.
    o->prop.type = VectorPolygon;
    o->vertices = {{x, y}, {x + 20, y}, {x + 10, y + 15}};
    return o;
}
void Select(CMangaLayer* l, std::vector<int> marks, int active) {
    // Selection, the current entry and the current mark are all reset, so each row states the
    // whole selection state.
    l->objects.ClearSelected();
    for (int i : marks) l->objects.SetSelected(i, true);
    l->objects.entries.SetCurrent(active);
    l->objects.marks.SetCurrent(active);
}

// The angle recorded is taken from the selected objects only: with active 0 unselected, its stale
// 0.9 is ignored and 0.25 from object 1 is recorded. A recorded turn returns 0x123, and no record
// returns 0. d1 and d2 hold the point passed in, 33 and 44.
TEST(LayerRotate, TheRecordAndTheTotals) {
    const struct {
        const char* name;
        std::vector<double> totals;  // per object: polygons 0 and 1, rectangle 2
        std::vector<int> selected;
        int active;
        uint32_t result;
        double angle;  // the record's, NAN for no record
    } rows[] = {
        {"no turn", {0, 0, 0}, {0, 1}, 0, 0u, NAN},
        {"a turn", {0.5, 0.5, 0}, {0, 1}, 0, 0x123u, 0.5},
        {"active not selected", {0, 0.25, 0}, {1}, 0, 0x123u, 0.25},
        {"active not selected, stale total", {0.9, 0.25, 0}, {1}, 0, 0x123u, 0.25},
        {"no object that may turn", {0, 0, 0.7}, {2}, 2, 0u, NAN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CommandDoc f;
        CMangaLayer* l = VectorLayer(f);
        std::vector<CMangaVector*> o = {Polygon(f, l, 10, 10), Polygon(f, l, 100, 50), Rect(f, l, 40, 40, 20, 20)};
        for (size_t i = 0; i < o.size(); ++i) o[i]->pendingRotation = row.totals[i];
        Select(l, row.selected, row.active);
        EXPECT_EQ(EventLayerRotate(f.event.get(), 33.0, 44.0), row.result);
        if (std::isnan(row.angle)) {
            EXPECT_EQ(f.undo.count, 0);
        } else {
            ASSERT_EQ(f.undo.count, 1);
            EXPECT_EQ(Top(f).kind, UndoVectorRotates);
            EXPECT_EQ(Top(f).label, "Rotate Layer");
            EXPECT_DOUBLE_EQ(Top(f).d0, row.angle);
            EXPECT_DOUBLE_EQ(Top(f).d1, 33.0);
            EXPECT_DOUBLE_EQ(Top(f).d2, 44.0);
        }
        // The totals of the selected objects and of the active one are cleared even when nothing
        // is recorded.
        for (int i : row.selected) EXPECT_EQ(o[i]->pendingRotation, 0.0) << "object " << i << " kept its total";
        EXPECT_EQ(o[row.active]->pendingRotation, 0.0);
    }
}

TEST(LayerRotate, HiddenLockedOrNonVectorLayers) {
    // which picks the case: 0 a hidden vector layer, 1 a locked one, 2 a 32bpp layer made active
    // instead.
    for (int which : {0, 1, 2}) {
        CommandDoc f;
        CMangaLayer* l = VectorLayer(f);
        CMangaVector* o = Polygon(f, l, 10, 10);
        o->pendingRotation = 0.5;
        Select(l, {0}, 0);
        if (which == 0) l->prop.visible = false;
        if (which == 1) l->prop.locked = true;
        if (which == 2) f.Activate(CommandDoc::k32);
        // Hidden or locked vector layers return 0, while a non-vector layer returns 0x123; neither
        // records anything or reads the totals.
        EXPECT_EQ(EventLayerRotate(f.event.get(), 0, 0), which == 2 ? 0x123u : 0u);
        EXPECT_EQ(EventLayerCenter(f.event.get()), which == 2 ? 0x123u : 0u);
        EXPECT_EQ(f.undo.count, 0);
        EXPECT_EQ(o->pendingRotation, 0.5) << "nothing is read";
    }
}

// Ten 2 × 2 boxes whose centres have the mean (mx / 10, my / 10) on the
// 300 × 260 canvas, whose middle is (150, 130).
TEST(LayerCenter, MovesByTheTruncatedMovementAndRecordsTheExactOne) {
    const struct {
        // The first seven boxes are centred on column x7 and the rest on x3, and the first two on
        // row y2 and the rest on y8. In row one the mean is (100.7, 50.2), so the exact move of
        // (49.3, 79.8) is recorded while the objects move by (49, 79). In row two, -50.7 and -70.2
        // become -50 and -70, truncated toward zero.
        int x7, x3, y2, y8;  // centre columns (7 and 3 objects) and rows (2 and 8 objects)
        double dx, dy;
        int mx, my;
    } rows[] = {
        {101, 100, 51, 50, 150 - 100.7, 130 - 50.2, 49, 79},
        {201, 200, 201, 200, 150 - 200.7, 130 - 200.2, -50, -70},
    };
    for (const auto& row : rows)
        for (bool activeSelected : {true, false}) {
            CommandDoc f;
            CMangaLayer* l = VectorLayer(f);
            // Object 0, a 4 × 4 box at the origin, stays unselected; the boxes are objects 1 to
            // 10.
            Rect(f, l, 0, 0, 4, 4);  // object 0: not selected
            std::vector<int> marks;
            for (int i = 0; i < 10; ++i) {
                const int cx = i < 7 ? row.x7 : row.x3, cy = i < 2 ? row.y2 : row.y8;
                Rect(f, l, cx - 1, cy - 1, 2, 2);
                marks.push_back(i + 1);
            }
            // The active object is either selected object 1 or unselected object 0; both must give
            // the same move.
            Select(l, marks, activeSelected ? 1 : 0);
            EXPECT_EQ(EventLayerCenter(f.event.get()), 0x123u);
            ASSERT_EQ(f.undo.count, 1);
            EXPECT_EQ(Top(f).kind, UndoVectorMoves);
            EXPECT_EQ(Top(f).label, "Vector Centering");
            EXPECT_NEAR(Top(f).d0, row.dx, 1e-9);
            EXPECT_NEAR(Top(f).d1, row.dy, 1e-9);
            // Object 1 has its centre at (x7, y2), so its left and top edges start one less than
            // that before the move.
            EXPECT_EQ(l->objects.Item(1)->rect.x, row.x7 - 1 + row.mx);
            EXPECT_EQ(l->objects.Item(1)->rect.y, row.y2 - 1 + row.my);
            EXPECT_EQ(l->objects.Item(0)->rect.x, 0) << "an unselected object moved";
        }
}

TEST(LayerCenter, NothingSelectedNotifiesWithoutARecord) {
    CommandDoc f;
    CMangaLayer* l = VectorLayer(f);
    Rect(f, l, 10, 10, 4, 4);
    Select(l, {}, 0);
    // An empty selection still returns 0x123, but records nothing and moves nothing.
    EXPECT_EQ(EventLayerCenter(f.event.get()), 0x123u);
    EXPECT_EQ(f.undo.count, 0);
    EXPECT_EQ(l->objects.Item(0)->rect.x, 10);
}

TEST(LayerRotate, IsTheReleaseHandlersRow) {
    // The hooks table is reset first, so the check sees the default entry and not one left by
    // another test.
    ResetCommandHooks();
    EXPECT_EQ(CommandHooks().EventLayerRotate, &EventLayerRotate);
}

}  // namespace
