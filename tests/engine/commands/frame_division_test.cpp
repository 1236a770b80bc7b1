// Panel division of frame objects and frame materials, and the path tool's
// pick: the numbers to the pixel, the refusals (no record, nothing changed),
// the undo round trips and the table rows input handling calls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/commands/frame_division.h"
#include "engine/commands/manga_act.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/layer_overlay.h"
#include "engine/document/vector_object.h"
#include "engine/input/command_hooks.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;
using Point = CVector2<double>;

// A frame rectangle in canvas pixels, given as corner x, y and size w, h.
struct Box {
    int x, y, w, h;
};

// A vector layer made active on the fixture's 600 dpi document.
CMangaLayer* AddVectorLayer(CommandDoc& f) {
    // The layer is appended after the fixture's layers, and its id is the new layer count. It is
    // made active because the division commands act on the active layer.
    CMangaLayer* l = f.doc.layers.add(nullptr);
    l->document = &f.doc;
    l->kind = LayerTypeVector;
    l->Initialize(CommandDoc::kWidth, CommandDoc::kHeight);
    l->ResizeThumb();
    l->id = f.doc.layers.Count();
    f.Activate(f.doc.layers.Count() - 1);
    return l;
}

CMangaVector* AddFrameRect(CMangaLayer* l, CommandDoc& f, Box b, int lineWidth = 1) {
    CMangaVector* v = l->objects.add(static_cast<int*>(nullptr));
    // The drag test expects a piece added by division to have this document as its core.
    v->SetParent(&f.doc);
    v->SetFrameRect(b.x, b.y, b.w, b.h, lineWidth);
    return v;
}

// ASSERT_NE in a void helper returns only from the helper, so the calling test carries on after a
// null object.
void ExpectBox(const CMangaVector* v, Box b) {
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->prop.type, VectorFrameRect);
    EXPECT_EQ(v->rect.x, b.x);
    EXPECT_EQ(v->rect.y, b.y);
    EXPECT_EQ(v->rect.w, b.w);
    EXPECT_EQ(v->rect.h, b.h);
}

std::string TopLabel(CommandDoc& f) {
    // An empty label when nothing can be undone keeps the label comparison from reading through
    // null.
    const TUndoData* d = f.undo.NextUndo();
    return d != nullptr ? d->label : std::string();
}

// Undo gives the document from before, redo the one after.
void ExpectRoundTrip(CommandDoc& f, const DocSnapshot& before) {
    // The after state is captured before undoing. kind receives whatever UndoRedoAct reports and
    // is not checked.
    const DocSnapshot after(f.doc);
    int kind = -1;
    UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
    EXPECT_TRUE(before.Same(f.doc));
    UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind);
    EXPECT_TRUE(after.Same(f.doc));
}

// ---- gaps ------------------------------------------------------------------------------

TEST(FrameGaps, SettingsGiveWholePixels) {
    // gx and gy are the expected gaps in pixels. For marginUnit, 0 means millimetres and 1 pixels;
    // the tool's divide units go the other way, 0 for pixels and 1 for millimetres.
    struct Row {
        const char* name;
        int marginUnit, marginX, marginY;
        bool usePrefs;
        int divUnitX, divUnitY;
        int gx, gy;
    };
    // At 600 dpi, 2 mm is 47.2 pixels and 6 mm is 141.7. The expected 47 and 141 show the fraction
    // is dropped, not rounded. Likewise the tool's 8 mm, 188.98 pixels, gives 188, and its X value
    // gives 4 pixels.
    const Row rows[] = {
        {"default millimetres", 0, 2, 6, true, 0, 0, 47, 141},
        {"margins in pixels", 1, 5, 7, true, 0, 0, 5, 7},
        // The tool's spacing (4 px, 8 mm) when the preferences are not used.
        {"tool spacing", 0, 2, 6, false, 0, 1, 4, 188},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        f.system.frameMarginUnit = r.marginUnit;
        f.system.frameMarginX = r.marginX;
        f.system.frameMarginY = r.marginY;
        f.control.divideUsePreferences = r.usePrefs;
        f.control.divideUnitX = r.divUnitX;
        f.control.divideUnitY = r.divUnitY;
        const TFrameGaps g = FrameGapsObjects(f.event.get());
        EXPECT_EQ(g.gx, r.gx);
        EXPECT_EQ(g.gy, r.gy);
    }
}

// Even with divideUsePreferences on, materials take the tool's values: X in millimetres, where 4
// mm = 94.49 gives 94, and Y in pixels, 8.
TEST(FrameGaps, MaterialsAlwaysTakeTheToolSpacing) {
    CommandDoc f;
    f.control.divideUsePreferences = true;
    f.control.divideUnitX = 1;  // 4 mm
    const TFrameGaps g = FrameGapsMaterials(f.event.get());
    EXPECT_EQ(g.gx, 94);
    EXPECT_EQ(g.gy, 8);
}

// ---- row and column division -----------------------------------------------------------

TEST(DivFrameRect, RowsAndColumnsToThePixel) {
    // unit and margin go to the preference on the cut's axis: frameMarginY for a row cut,
    // frameMarginX for a column cut.
    struct Row {
        const char* name;
        int unit, margin;  // of the cut's direction
        bool row;
        int x, y;
        Box newPiece, oldPiece;
    };
    // The pieces show how the gap splits around the click. 6 mm leaves 70 pixels on each side of y
    // = 500 (430 and 570), and 2 mm leaves 23 on each side of x = 500. 7 px leaves 4 above and 3
    // below (496 and 503), and 8 px leaves 4 on each side of x = 600.
    const Row rows[] = {
        {"row, 6 mm: gap 2 * 70", 0, 6, true, 300, 500, {0, 570, 1000, 430}, {0, 0, 1000, 430}},
        {"row, 7 px: gap exactly 7", 1, 7, true, 300, 500, {0, 503, 1000, 497}, {0, 0, 1000, 496}},
        {"column, 2 mm: gap 2 * 23", 0, 2, false, 500, 10, {523, 0, 477, 1000}, {0, 0, 477, 1000}},
        {"column, 8 px", 1, 8, false, 600, 10, {604, 0, 396, 1000}, {0, 0, 596, 1000}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        f.system.frameMarginUnit = r.unit;
        (r.row ? f.system.frameMarginY : f.system.frameMarginX) = r.margin;
        CMangaLayer* l = AddVectorLayer(f);
        AddFrameRect(l, f, {0, 0, 1000, 1000}, 3);
        const DocSnapshot before(f.doc);
        // The new piece lands at index 0, ahead of the panel it was cut from, and keeps that
        // panel's line width of 3.
        EventDivFrameRect(f.event.get(), r.x, r.y, r.row);
        ASSERT_EQ(l->objects.Count(), 2);
        ExpectBox(l->objects[0], r.newPiece);
        ExpectBox(l->objects[1], r.oldPiece);
        EXPECT_EQ(l->objects[0]->prop.lineWidth, 3);
        EXPECT_EQ(TopLabel(f), "Div Frame");
        ExpectRoundTrip(f, before);
    }
}

TEST(DivFrameRect, RefusalsChangeNothingAndPushNothing) {
    struct Row {
        const char* name;
        bool vector;
        int x, y;
        int lineWidth;
    };
    // The panel is 100 wide and 1000 tall with the default 6 mm margins, so half a gap is 70. The
    // bottom row mirrors the top one. A line width of 250 leaves 500 - 70 - 500 < 1 in either
    // half.
    const Row rows[] = {
        {"not a vector layer", false, 50, 50, 1},
        {"no frame under the point", true, 150, 150, 1},
        // first − half − 2 · lw = 72 − 70 − 2 < 1
        {"top piece too small", true, 50, 72, 1},
        {"bottom piece too small", true, 50, 1000 - 72, 1},
        {"thick line eats the piece", true, 50, 500, 250},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        if (r.vector) {
            CMangaLayer* l = AddVectorLayer(f);
            AddFrameRect(l, f, {0, 0, 100, 1000}, r.lineWidth);
        }
        const DocSnapshot before(f.doc);
        EventDivFrameRect(f.event.get(), r.x, r.y, true);
        EXPECT_TRUE(before.Same(f.doc));
        EXPECT_FALSE(f.undo.CanUndo());
    }
}

// Both division commands return without acting while a CCommandLock object exists, and the lock
// ends with the block.
TEST(DivFrameRect, NothingWhileTheEventLockIsHeld) {
    CommandDoc f;
    CMangaLayer* l = AddVectorLayer(f);
    AddFrameRect(l, f, {0, 0, 1000, 1000});
    {
        CCommandLock held;
        EventDivFrameRect(f.event.get(), 10, 500, true);
        EventDivFrame(f.event.get(), -10, 500, 1010, 500, false);
    }
    EXPECT_EQ(l->objects.Count(), 1);
    EXPECT_FALSE(f.undo.CanUndo());
}

// The list is filled to kCapacity with small frames off to the side, so a split has no slot for
// its new piece. The panel keeps its size and no record is pushed.
TEST(DivFrameRect, AFullListLeavesThePanelWhole) {
    CommandDoc f;
    CMangaLayer* l = AddVectorLayer(f);
    AddFrameRect(l, f, {0, 0, 1000, 1000});
    while (l->objects.Count() < l->objects.kCapacity) AddFrameRect(l, f, {2000, 0, 10, 10});
    EventDivFrameRect(f.event.get(), 10, 500, true);
    ExpectBox(l->objects[0], {0, 0, 1000, 1000});
    EXPECT_FALSE(f.undo.CanUndo());
}

// Index 0 is a polygon frame, index 1 a rectangle covering 0..99, and index 2 one covering
// 50..149. The polygon is not reported at these points. Right and bottom edges are exclusive:
// (100, 50) goes to index 2 and (150, 150) to none. Where the rectangles overlap, the lower index
// wins.
TEST(CanDivFrameRect, FirstMatchFromIndexZeroUp) {
    CommandDoc f;
    CMangaLayer* l = AddVectorLayer(f);
    CMangaVector* poly = l->objects.add(static_cast<int*>(nullptr));
    poly->SetFrame({{0, 0}, {100, 0}, {100, 100}}, 1);
    AddFrameRect(l, f, {0, 0, 100, 100});
    AddFrameRect(l, f, {50, 50, 100, 100});
    struct Row {
        int x, y;
        bool found;
        int index;
    };
    const Row rows[] = {{60, 60, true, 1}, {120, 120, true, 2},   {100, 50, true, 2},
                        {99, 99, true, 1}, {150, 150, false, -1}, {-1, 0, false, -1}};
    for (const Row& r : rows) {
        // Seeded with 7, so a miss must overwrite it with -1.
        int index = 7;
        EXPECT_EQ(CanEventDivFrameRect(f.event.get(), r.x, r.y, &index), r.found) << r.x << "," << r.y;
        EXPECT_EQ(index, r.index) << r.x << "," << r.y;
    }
    // On a raster layer the pick fails and also writes -1.
    f.Activate(CommandDoc::k32);
    int index = 7;
    EXPECT_FALSE(CanEventDivFrameRect(f.event.get(), 60, 60, &index));
    EXPECT_EQ(index, -1);
}

// ---- grid division ---------------------------------------------------------------------

TEST(DivFrameRectN, GridOfAFrameObject) {
    // rows and columns are counts, mx and my the gaps between cells, and unit their measure: 0 for
    // millimetres and 1 for pixels, as the expected boxes bear out.
    struct Row {
        const char* name;
        int rows, columns, mx, my, unit;
        std::vector<Box> list;  // the layer's objects after, in order
    };
    // 3 mm gives a 70-pixel gap and two cells of (1000 - 70) / 2 = 465. With 5 and 10 pixels,
    // cells are (1000 - 2 * 5) / 3 = 330 wide and (1000 - 10) / 2 = 495 tall. New cells are listed
    // first in reverse order, and the original panel ends last as cell (0, 0).
    const Row rows[] = {
        {"2 x 1, 3 mm", 2, 1, 3, 3, 0, {{0, 535, 1000, 465}, {0, 0, 1000, 465}}},
        // cells 330 x 495; remainders (1 and 0 px) stay empty right and bottom
        {"2 x 3, 5 and 10 px",
         2,
         3,
         5,
         10,
         1,
         {{670, 505, 330, 495},
          {335, 505, 330, 495},
          {0, 505, 330, 495},
          {670, 0, 330, 495},
          {335, 0, 330, 495},
          {0, 0, 330, 495}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        CMangaLayer* l = AddVectorLayer(f);
        AddFrameRect(l, f, {0, 0, 1000, 1000});
        const DocSnapshot before(f.doc);
        EventDivFrameRectN(f.event.get(), 500, 500, r.rows, r.columns, r.mx, r.my, r.unit);
        ASSERT_EQ(l->objects.Count(), static_cast<int>(r.list.size()));
        for (size_t i = 0; i < r.list.size(); ++i) ExpectBox(l->objects[static_cast<int>(i)], r.list[i]);
        EXPECT_EQ(TopLabel(f), "Div Frame (Vector)");
        ExpectRoundTrip(f, before);
    }
}

TEST(DivFrameRectN, RefusedGridsPushNothing) {
    struct Row {
        const char* name;
        int rows, columns, mx, my;
    };
    // Zero rows and negative columns are refused outright. 50 columns with 30-pixel gaps need 49 *
    // 30 = 1470 pixels of gaps, more than the 1000-wide panel has.
    const Row rows[] = {{"no rows", 0, 2, 1, 1}, {"negative columns", 2, -1, 1, 1}, {"cells too small", 1, 50, 30, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        CMangaLayer* l = AddVectorLayer(f);
        AddFrameRect(l, f, {0, 0, 1000, 1000});
        const DocSnapshot before(f.doc);
        EventDivFrameRectN(f.event.get(), 500, 500, r.rows, r.columns, r.mx, r.my, 1);
        EXPECT_TRUE(before.Same(f.doc));
        EXPECT_FALSE(f.undo.CanUndo());
    }
}

// One slot is left free, so of the three 1000 / 3 = 333-pixel columns only one new cell fits. The
// third is skipped without refusing the rest.
TEST(DivFrameRectN, AFullListSkipsTheCellsItCannotAdd) {
    CommandDoc f;
    CMangaLayer* l = AddVectorLayer(f);
    AddFrameRect(l, f, {0, 0, 1000, 1000});
    while (l->objects.Count() < l->objects.kCapacity - 1) AddFrameRect(l, f, {2000, 0, 10, 10});
    EventDivFrameRectN(f.event.get(), 500, 500, 1, 3, 0, 0, 1);
    ASSERT_EQ(l->objects.Count(), l->objects.kCapacity);
    // The one cell that fitted sits ahead of the panel, which became cell (0, 0).
    ExpectBox(l->objects[0], {333, 0, 333, 1000});
    ExpectBox(l->objects[1], {0, 0, 333, 1000});
}

// Adds a rectangular material frame with corners (x0, y0) and (x1, y1), a fixed colour and frame
// width 2. It returns the last list entry, which the tests take to be the one just added.
CMangaLayerOverlayData* AddMaterialRect(CMangaLayer* l, double x0, double y0, double x1, double y1) {
    CMangaLayerOverlayProp p;
    p.x0 = x0;
    p.y0 = y0;
    p.x1 = x1;
    p.y1 = y1;
    p.color = TBpp32(0xFF0000FFu);
    p.fw = 2;
    l->overlay.AddFrame(-1, p, true, false);
    return l->overlay.list[l->overlay.list.Count() - 1];
}

TEST(DivFrameRectN, GridOfAMaterialTakesTheToolSpacing) {
    CommandDoc f;
    f.control.divideValueY = 10;  // px; the dialog's 3 mm are not used
    CMangaLayer* l = f.Layer(CommandDoc::k32);
    AddMaterialRect(l, 0, 0, 200, 250);
    // Two rows over 0..250 with the tool's 10 pixels give cells of (250 - 10) / 2 = 120. The old
    // frame therefore ends at 120 and the added one runs from 130 to 250. The added frame comes
    // first in the list and copies the colour and width.
    EventDivFrameRectN(f.event.get(), 0, 0, 2, 1, 3, 3, 0);
    ASSERT_EQ(l->overlay.list.Count(), 2);
    const CMangaLayerOverlayData* added = l->overlay.list[0];
    const CMangaLayerOverlayData* old = l->overlay.list[1];
    EXPECT_EQ(old->y1, 120);
    EXPECT_EQ(added->y0, 130);
    EXPECT_EQ(added->y1, 250);
    EXPECT_EQ(added->x1, 200);
    EXPECT_EQ(added->color.value, 0xFF0000FFu);
    EXPECT_EQ(added->fw, 2);
    EXPECT_EQ(TopLabel(f), "Div Frame (Material)");
}

// A material frame given as a triangle of points, not a rectangle, is refused: nothing changes and
// no record is pushed.
TEST(DivFrameRectN, AMaterialGridNeedsARectangleFrame) {
    CommandDoc f;
    CMangaLayer* l = f.Layer(CommandDoc::k32);
    CMangaLayerOverlayProp p;
    p.points = {{0, 0}, {100, 0}, {50, 100}};
    l->overlay.AddFrame(-1, p, false, false);
    l->overlay.Update();
    const DocSnapshot before(f.doc);
    EventDivFrameRectN(f.event.get(), 0, 0, 2, 2, 0, 0, 1);
    EXPECT_TRUE(before.Same(f.doc));
    EXPECT_FALSE(f.undo.CanUndo());
}

// ---- drag division ---------------------------------------------------------------------

TEST(DivFrameDrag, StraightCutsOfAFrameRectangle) {
    // noGap asks for a cut with no gap. old and added are the pieces expected at index 0 and index
    // 1.
    struct Row {
        const char* name;
        int x0, y0, x1, y1;
        bool noGap;
        Box old, added;
    };
    // The default 6 mm gap is 141 pixels, split as a = 71 before the line and b = 70 after it, so
    // the old piece ends at 500 - 71 = 429 and the added one starts at 570. The vertical cut is
    // drawn bottom to top and uses 2 mm = 47, with a = 24 and b = 23, so the old piece stays on
    // the left at width 376. Unlike a click division, the old piece keeps index 0.
    const Row rows[] = {
        {"horizontal, 141 px: a 71, b 70", -10, 500, 1010, 500, false, {0, 0, 1000, 429}, {0, 570, 1000, 430}},
        {"horizontal with Ctrl", -10, 500, 1010, 500, true, {0, 0, 1000, 500}, {0, 500, 1000, 500}},
        {"vertical, 47 px: a 24, b 23", 400, 1010, 400, -10, false, {0, 0, 376, 1000}, {423, 0, 577, 1000}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        CMangaLayer* l = AddVectorLayer(f);
        AddFrameRect(l, f, {0, 0, 1000, 1000}, 2);
        const DocSnapshot before(f.doc);
        EventDivFrame(f.event.get(), r.x0, r.y0, r.x1, r.y1, r.noGap);
        ASSERT_EQ(l->objects.Count(), 2);
        ExpectBox(l->objects[0], r.old);
        ExpectBox(l->objects[1], r.added);
        EXPECT_EQ(l->objects[1]->prop.lineWidth, 2);
        // The added piece keeps the panel's line width, and its core is this document.
        EXPECT_EQ(l->objects[1]->core, &f.doc);
        EXPECT_EQ(TopLabel(f), "Div Frame");
        ExpectRoundTrip(f, before);
    }
}

// Signed distance of p from the line through a and b.
double Across(Point a, Point b, Point p) {
    // Dividing the cross product by the segment length gives a distance in pixels. With y growing
    // downward, points below a left-to-right line come out positive.
    const double dx = b.x - a.x, dy = b.y - a.y;
    return ((p.x - a.x) * -dy + (p.y - a.y) * dx) / std::hypot(dx, dy);
}

TEST(DivFrameDrag, ASlantedCutMakesTwoPolygonsPulledBackByA) {
    CommandDoc f;
    CMangaLayer* l = AddVectorLayer(f);
    AddFrameRect(l, f, {0, 0, 1000, 1000});
    // Long enough that both cuts moved back by a still cross both sides.
    const Point a(-100, 300), b(1100, 700);
    // A slanted cut cannot give rectangles, so both pieces come back as VectorFrame polygons with
    // four vertices each.
    EventDivFrame(f.event.get(), -100, 300, 1100, 700, false);
    ASSERT_EQ(l->objects.Count(), 2);
    const CMangaVector* top = l->objects[0];
    const CMangaVector* bottom = l->objects[1];
    EXPECT_EQ(top->prop.type, VectorFrame);
    EXPECT_EQ(bottom->prop.type, VectorFrame);
    // Every vertex of each piece lies on its own side, at least a = 71 from the cut.
    double topMin = 1e9, bottomMin = 1e9;
    bool topSide = true, bottomSide = true;
    for (const Point& p : top->vertices) {
        topMin = std::fmin(topMin, std::fabs(Across(a, b, p)));
        topSide = topSide && Across(a, b, p) < 0;
    }
    for (const Point& p : bottom->vertices) {
        bottomMin = std::fmin(bottomMin, std::fabs(Across(a, b, p)));
        bottomSide = bottomSide && Across(a, b, p) > 0;
    }
    EXPECT_TRUE(topSide);
    EXPECT_TRUE(bottomSide);
    // Both pieces end up exactly 71 pixels from the cut, so the slanted case moves both cut edges
    // back by a, not by a and b as the straight cut does.
    EXPECT_NEAR(topMin, 71.0, 1e-6);
    EXPECT_NEAR(bottomMin, 71.0, 1e-6);
    EXPECT_EQ(top->vertices.size(), 4u);
    EXPECT_EQ(bottom->vertices.size(), 4u);
}

TEST(DivFrameDrag, LinesThatDoNotCrossExactlyTwiceLeaveThePanel) {
    struct Row {
        const char* name;
        int x0, y0, x1, y1;
    };
    // In the first row the line does cross the panel, but one of the cut lines moved back from it
    // no longer meets a side. The other rows cross the outline once or not at all.
    const Row rows[] = {
        {"a moved-back cut misses a side", -10, 300, 1010, 700},
        {"ends inside", -10, 500, 500, 500},
        {"starts and ends inside", 100, 500, 900, 500},
        {"misses", -10, 1500, 1010, 1500},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        CMangaLayer* l = AddVectorLayer(f);
        AddFrameRect(l, f, {0, 0, 1000, 1000});
        const DocSnapshot before(f.doc);
        f.ClearDirty();
        EventDivFrame(f.event.get(), r.x0, r.y0, r.x1, r.y1, false);
        EXPECT_TRUE(before.Same(f.doc));
        EXPECT_FALSE(f.undo.CanUndo());
    }
}

TEST(DivFrameDrag, AConcavePanelCrossedFourTimesIsLeftAlone) {
    CommandDoc f;
    CMangaLayer* l = AddVectorLayer(f);
    CMangaVector* u = l->objects.add(static_cast<int*>(nullptr));
    // A U shape: a horizontal line through both arms crosses four edges.
    u->SetFrame({{0, 0}, {100, 0}, {100, 300}, {200, 300}, {200, 0}, {300, 0}, {300, 400}, {0, 400}}, 1);
    const DocSnapshot before(f.doc);
    // Even with no gap, the four crossings make the command leave the panel alone.
    EventDivFrame(f.event.get(), -10, 100, 310, 100, true);
    EXPECT_TRUE(before.Same(f.doc));
    EXPECT_FALSE(f.undo.CanUndo());
}

// With no gap, one line through two panels splits both at y = 100. The upper halves keep indices 0
// and 1, and the lower halves are appended as 2 and 3.
TEST(DivFrameDrag, TwoPanelsCrossedMakeOneEntryAndNotifyOnce) {
    CommandDoc f;
    CMangaLayer* l = AddVectorLayer(f);
    AddFrameRect(l, f, {0, 0, 100, 200});
    AddFrameRect(l, f, {150, 0, 100, 200});
    const DocSnapshot before(f.doc);
    // Saving first means IsEdit below can only be true if the division itself marked the document.
    f.doc.Save();
    f.ClearDirty();
    EventDivFrame(f.event.get(), -10, 100, 260, 100, true);
    ASSERT_EQ(l->objects.Count(), 4);
    ExpectBox(l->objects[0], {0, 0, 100, 100});
    ExpectBox(l->objects[1], {150, 0, 100, 100});
    ExpectBox(l->objects[2], {0, 100, 100, 100});
    ExpectBox(l->objects[3], {150, 100, 100, 100});
    EXPECT_TRUE(f.doc.IsEdit());
    EXPECT_FALSE(f.Dirty().IsNull());
    int kind = -1;
    // A single undo restores both panels and leaves nothing to undo, so the two splits were one
    // entry.
    UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
    EXPECT_TRUE(before.Same(f.doc));
    EXPECT_FALSE(f.undo.CanUndo());
}

TEST(DivFrameDrag, MaterialsTakeTheToolSpacingWithTheFlagOn) {
    CommandDoc f;
    f.control.divideUsePreferences = true;
    f.control.divideValueY = 9;  // a = 5, b = 4
    CMangaLayer* l = f.Layer(CommandDoc::k32);
    AddMaterialRect(l, 0, 0, 200, 200);
    const DocSnapshot before(f.doc);
    // With divideValueY at 9 pixels, the line at y = 100 leaves a = 5 before it and b = 4 after
    // it. The old frame ends at 95 and the added one starts at 104. In a drag the old frame stays
    // first, unlike the grid.
    EventDivFrame(f.event.get(), -10, 100, 210, 100, true);
    ASSERT_EQ(l->overlay.list.Count(), 2);
    const CMangaLayerOverlayData* old = l->overlay.list[0];
    const CMangaLayerOverlayData* added = l->overlay.list[1];
    EXPECT_EQ(old->kind, CMangaLayerOverlayData::KindFrameRect);
    EXPECT_EQ(old->y0, 0);
    EXPECT_EQ(old->y1, 95);
    EXPECT_EQ(added->kind, CMangaLayerOverlayData::KindFrameRect);
    EXPECT_EQ(added->y0, 104);
    EXPECT_EQ(added->y1, 200);
    EXPECT_EQ(added->color.value, 0xFF0000FFu);
    EXPECT_EQ(added->fw, 2);
    EXPECT_EQ(TopLabel(f), "Div Frame (Material)");
    ExpectRoundTrip(f, before);
}

// A slanted cut turns both material frames into four-point polygons whose coordinates are all
// whole pixels.
TEST(DivFrameDrag, ASlantedCutMakesTwoMaterialPolygonsOnWholePixels) {
    CommandDoc f;
    f.control.divideValueY = 10;
    CMangaLayer* l = f.Layer(CommandDoc::k32);
    AddMaterialRect(l, 0, 0, 200, 200);
    EventDivFrame(f.event.get(), -10, 50, 210, 150, false);
    ASSERT_EQ(l->overlay.list.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const CMangaLayerOverlayData* m = l->overlay.list[i];
        EXPECT_EQ(m->kind, CMangaLayerOverlayData::KindFramePolygon);
        ASSERT_EQ(m->points.size(), 4u);
        for (const Point& p : m->points) {
            EXPECT_EQ(p.x, std::round(p.x));
            EXPECT_EQ(p.y, std::round(p.y));
        }
    }
}

// ---- the path tool's pick --------------------------------------------------------------

TEST(PathRect, ClicksAndModes) {
    // marks holds the expected selection state of objects 0 and 1 afterwards, and current the
    // expected current object. x and y are image coordinates.
    struct Row {
        const char* name;
        int preselected;  // −1 none
        int x, y, mode;
        std::vector<bool> marks;
        int current;
    };
    // Object 0 at (10, 10, 50, 50), object 1 at (200, 150, 40, 40).
    const Row rows[] = {
        {"mode 0 picks the object under the point", 1, 30, 30, 0, {true, false}, 0},
        {"mode 0 on empty canvas: nearest anchor", 0, 190, 140, 0, {false, true}, 1},
        {"mode 1 adds to a selection", 1, 30, 30, 1, {true, true}, 0},
        {"mode 2 changes nothing while something is selected", 1, 30, 30, 2, {false, true}, 1},
        {"another mode acts as 1", 1, 30, 30, 7, {true, true}, 0},
    };
    // In the second row, (190, 140) hits no object and object 1's corner at (200, 150) is the
    // nearest. Mode 0 on an object drops the preselected object 1. Mode 2 leaves the existing
    // selection as it was, and mode 7 behaves like mode 1.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        CMangaLayer* l = AddVectorLayer(f);
        CMangaVector* a = l->objects.add(static_cast<int*>(nullptr));
        a->SetRect(10, 10, 50, 50);
        CMangaVector* b = l->objects.add(static_cast<int*>(nullptr));
        b->SetRect(200, 150, 40, 40);
        l->objects.ClearSelected();
        if (r.preselected >= 0) {
            l->objects.SetSelected(r.preselected, true);
            l->objects.entries.SetCurrent(r.preselected);
        }
        double cx = 0, cy = 0;
        // EventPathRect takes client coordinates, so the image point is converted through the view
        // first.
        f.view->ImageToClient(r.x, r.y, &cx, &cy);
        const DocSnapshot before(f.doc);
        EventPathRect(f.event.get(), static_cast<int>(cx), static_cast<int>(cy), 0, 0, r.mode);
        EXPECT_EQ(l->objects.Selected(0), r.marks[0]);
        EXPECT_EQ(l->objects.Selected(1), r.marks[1]);
        EXPECT_EQ(l->objects.Current(), r.current);
        // Picking is not an undoable edit: no mode pushes a record.
        EXPECT_FALSE(f.undo.CanUndo());
    }
}

TEST(PathRect, ARubberBandPicksByAnchorsWhateverItsDirection) {
    CommandDoc f;
    CMangaLayer* l = AddVectorLayer(f);
    l->objects.add(static_cast<int*>(nullptr))->SetRect(10, 10, 50, 50);
    l->objects.add(static_cast<int*>(nullptr))->SetRect(200, 150, 40, 40);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The band runs from (250, 200) back to (150, 100), enclosing object 1 at 200..240 by 150..190
    // but no corner of object 0.
    f.view->ImageToClient(250, 200, &x0, &y0);
    f.view->ImageToClient(150, 100, &x1, &y1);
    // Dragged up and to the left: a negative extent.
    EventPathRect(f.event.get(), static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                  static_cast<int>(y1 - y0), 0);
    EXPECT_FALSE(l->objects.Selected(0));
    EXPECT_TRUE(l->objects.Selected(1));
    EXPECT_EQ(l->objects.Current(), 1);
}

// ---- the table -------------------------------------------------------------------------

TEST(FrameDivisionHooks, TheReleaseRowsReachTheCommands) {
    // ResetCommandHooks fills the table, and the test calls through its entries instead of the
    // functions.
    ResetCommandHooks();
    ASSERT_NE(CommandHooks().EventDivFrame, nullptr);
    ASSERT_NE(CommandHooks().EventPathRect, nullptr);
    CommandDoc f;
    CMangaLayer* l = AddVectorLayer(f);
    AddFrameRect(l, f, {0, 0, 1000, 1000});
    // The hooked drag with no gap splits at y = 500, putting the added lower half at index 1. A
    // click at image (10, 700), inside that half, then selects only it and makes it current.
    CommandHooks().EventDivFrame(f.event.get(), -10, 500, 1010, 500, true);
    ASSERT_EQ(l->objects.Count(), 2);
    ExpectBox(l->objects[1], {0, 500, 1000, 500});
    double cx = 0, cy = 0;
    f.view->ImageToClient(10, 700, &cx, &cy);
    CommandHooks().EventPathRect(f.event.get(), static_cast<int>(cx), static_cast<int>(cy), 0, 0, 0);
    EXPECT_EQ(l->objects.Current(), 1);
    EXPECT_TRUE(l->objects.Selected(1));
    EXPECT_FALSE(l->objects.Selected(0));
}

}  // namespace
