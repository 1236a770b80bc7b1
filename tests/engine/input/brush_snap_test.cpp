// Snapping of freehand strokes: each guide kind's rule for one point, the
// direction decided once per stroke, the curve's window of vertices and the
// redraw at the decision.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/tool_state.h"
#include "engine/brush/manga_brush.h"
#include "engine/document/align.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "engine/image/point_access.h"
#include "engine/input/control.h"
#include "engine/view/view_info.h"
#include "tests/engine/input/input_support.h"

namespace neet::inputtest {
namespace {

// A constant tick source: every call returns the same value, so any time the brush renderer reads
// does not vary from run to run.
uint64_t FixedTick() { return 777; }
constexpr double kPi = 3.14159265358979323846;

// Builds a 256×256 canvas shown in a 320×240 view, adds one 32-bit paint layer and a 6 px pen, and
// holds the mouse down so that BrushDraw calls act as a stroke in progress whose press point
// PressAt moves.
class SnapTest : public ::testing::Test {
public:
    void SetUp() override {
        canvas = std::make_unique<QuokkaCanvas>();
        canvas->Initialize(256, 256, 72);
        canvas->OnResize(320, 240);
        e = canvas->Event();
        core = canvas->Core();
        g = core->align;
        // Called in SetUp and in TearDown, so every test starts with the guide off, angle π/4, no
        // curve vertices, no matched vertex and no 3D target.
        ResetShared();
        int index = 0;
        // The added layer is the one the strokes paint into; tests read its image32 pixels and
        // change its offset.
        layer = core->AddLayer32(&index, false, false);
        core->UpdateCopy();
        pen.type = BRUSH_PEN;
        pen.size = pen.R = 6.0;
        e->control->SetBrushPen(&pen);
        e->control->brushShape = 0;
        e->control->SetColor(TBpp32(0xFF000000u));
        e->Brush()->Renderer()->SetTickSource(&FixedTick);
        // The button stays down for the whole test; only the recorded press point changes between
        // strokes.
        e->Mouse()->SetMouseDown(true);
    }
    void TearDown() override {
        ResetShared();
        // The control is shared: it must not keep the fixture's pen.
        e->control->SetBrushPen(&e->control->ownPen);
        canvas.reset();
    }
    void ResetShared() {
        AM()->System()->selectPen = false;
        MangaTool()->SetBrushPen();
        g->SetBrush(AlignBrushOff);
        g->setting = false;
        g->curveScreen.clear();
        g->closed = false;
        // -1 means no curve vertex matched yet; the curve test's first case relies on it to search
        // every vertex.
        g->lastVertex = -1;
        // Tests that need a horizontal guide set angle 0 themselves.
        g->angle = kPi / 4;
        g->across = 0;
        g->axis = 0;
        // -1 in every slot means no 3D object is targeted; the perspective tests check slots for
        // -1.
        for (auto& t : g->target3D) t = -1;
    }
    // The press point is the origin that the radial, vanishing-point, parallel and crisscross
    // rules read.
    void PressAt(double x, double y) {
        e->Mouse()->downImageX = x;
        e->Mouse()->downImageY = y;
    }
    // One point at pressure 1 and time 1000; Snap rewrites it in place and the moved copy is
    // returned.
    CStrokePoint Snapped(double x, double y) {
        CStrokePoint p(x, y, 1.0, 0.0, 1000);
        e->Brush()->Snap(p);
        return p;
    }
    // A stroke from the press point along an angle (degrees), canvas coordinates.
    void DrawAlong(double x, double y, double deg, int count, double step) {
        PressAt(x, y);
        for (int i = 0; i < count; ++i)
            e->Brush()->BrushDraw(
                0,
                CStrokePoint(x + i * step * std::cos(Rad(deg)), y + i * step * std::sin(Rad(deg)), 1.0, 0.0, 1000 + i),
                false, true);
    }

    std::unique_ptr<QuokkaCanvas> canvas;
    CMangaEvent* e = nullptr;
    CMangaEngine* core = nullptr;
    CMangaAlign* g = nullptr;
    CMangaLayer* layer = nullptr;
    CBrushInfo pen;
};

TEST_F(SnapTest, PointsKeepTheirDistanceOnRaysAndCircles) {
    struct Case {
        const char* what;
        TMangaAlignBrush kind;
        double pressX, pressY, x, y;
        double ex, ey;
    };
    // Radial: centre (100, 100), press (150, 100) gives the +x ray, and (100, 130) is 30 from the
    // centre, so it lands at (130, 100). With the press on the centre the ray has no direction and
    // +x is taken. Vanishing point (20, 20) and press (40, 40) give the diagonal; (20, 40) is 20
    // away, so it lands 20 along it. Circle: (100, 160) moves to radius 20, at (100, 120).
    const Case cases[] = {
        {"radial onto the ray through the press", AlignBrushRadial, 150, 100, 100, 130, 130, 100},
        {"radial with the press on the centre: +x", AlignBrushRadial, 100, 100, 100, 70, 130, 100},
        {"vanishing point", AlignBrushVanish, 40, 40, 20, 40, 20 + 20 / std::sqrt(2.0), 20 + 20 / std::sqrt(2.0)},
        {"circle at its radius", AlignBrushCircle, 0, 0, 100, 160, 100, 120},
    };
    // Centre, radius and vanishing point are set once; each kind reads only its own fields.
    g->centerX = 100;
    g->centerY = 100;
    g->radius = 20;
    g->vanishX = 20;
    g->vanishY = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g->SetBrush(c.kind);
        PressAt(c.pressX, c.pressY);
        const CStrokePoint p = Snapped(c.x, c.y);
        EXPECT_NEAR(p.x, c.ex, 1e-9);
        EXPECT_NEAR(p.y, c.ey, 1e-9);
    }
}

TEST_F(SnapTest, SnappingWorksInCanvasCoordinatesWhateverTheLayerOffset) {
    g->SetBrush(AlignBrushCircle);
    g->centerX = 100;
    g->centerY = 100;
    g->radius = 10;
    // Layer point + offset = canvas point: (70, 150) is canvas (100, 130); radius 10 moves it to
    // canvas (100, 110), which is layer (70, 130).
    layer->prop.ofsX = 30;
    layer->prop.ofsY = -20;
    // Layer point (70, 150) is canvas point (100, 130): straight below the centre.
    const CStrokePoint p = Snapped(70, 150);
    EXPECT_NEAR(p.x, 70, 1e-9);
    EXPECT_NEAR(p.y, 130, 1e-9);
}

TEST_F(SnapTest, TheParallelAndCrisscrossDecideTheirDirectionOnce) {
    struct Case {
        const char* what;
        TMangaAlignBrush kind;
        double deg;      // the stroke's direction
        int32_t across;  // the perpendicular flag or axis decided
        bool onX;        // the points share the press x (else its y)
    };
    // With the guide at angle 0, parallel keeps the guide up to 60° and turns perpendicular at
    // 61°; crisscross goes vertical at 45° and horizontal at 44°, so the tie goes to vertical.
    const Case cases[] = {
        {"parallel at 60° stays on the guide", AlignBrushParallel, 60, 0, false},
        {"parallel at 61° turns perpendicular", AlignBrushParallel, 61, 1, true},
        {"crisscross at 45° is vertical", AlignBrushCrisscross, 45, 1, true},
        {"crisscross at 44° is horizontal", AlignBrushCrisscross, 44, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cancel and clear so the previous case's points and decision do not carry into this
        // stroke.
        e->Brush()->CancelBrush();
        e->control->Clear();
        g->SetBrush(c.kind);
        g->angle = 0;
        // Four points reach 9 px from the press.
        DrawAlong(100, 100, c.deg, 4, 3.0);
        EXPECT_FALSE(e->Brush()->SnapRedrawn()) << "under 15 px nothing is decided";
        // The stroke drawn again out to 33 px, past the 15 px at which the direction is decided
        // and the stroke redrawn.
        DrawAlong(100, 100, c.deg, 12, 3.0);
        ASSERT_TRUE(e->Brush()->SnapRedrawn());
        // Parallel records its decision in across, crisscross in axis.
        EXPECT_EQ(c.kind == AlignBrushParallel ? g->across : g->axis, c.across);
        // Every point, including those drawn before the decision, lies on the chosen line: the
        // redraw moved the earlier points too.
        for (const CStrokePoint& p : e->control->points) {
            if (c.onX)
                EXPECT_NEAR(p.x, 100, 1e-6);
            else
                EXPECT_NEAR(p.y, 100, 1e-6);
        }
    }
}

TEST_F(SnapTest, AShortStrokeIsSnappedAtItsRelease) {
    g->SetBrush(AlignBrushCrisscross);
    // Four points at step 2 reach only 6 px, short of the 15 px decision.
    DrawAlong(100, 100, 80, 4, 2.0);
    EXPECT_FALSE(e->Brush()->SnapRedrawn());
    // Cleared so that the check below shows a decision made at the release, not a leftover value.
    g->axis = 0;
    // At 80° the stroke is nearer vertical, so the release decides axis 1 and redraws.
    e->Brush()->BrushClose(0, CStrokePoint(100 + 6 * std::cos(Rad(80)), 100 + 6 * std::sin(Rad(80)), 1.0, 0.0, 2000));
    EXPECT_TRUE(e->Brush()->SnapRedrawn());
    EXPECT_EQ(g->axis, 1);
    // The stroke stands on the vertical through the press: nothing right of x 104.
    for (int y = 90; y < 120; ++y)
        for (int x = 105; x < 120; ++x) ASSERT_EQ(PointGet(&layer->image32, x, y).value >> 24, 0u) << x << "," << y;
    // A pixel on the vertical itself is inked.
    EXPECT_NE(PointGet(&layer->image32, 100, 103).value >> 24, 0u);
}

TEST_F(SnapTest, TheCurveFollowsAWindowOfNineVertices) {
    g->SetBrush(AlignBrushCurve);
    // Twenty vertices along a row, in window coordinates.
    for (int i = 0; i < 20; ++i) {
        double wx, wy;
        canvas->View()->ImageToClient(10.0 + i * 10, 50, &wx, &wy);
        g->curveScreen.push_back({wx, wy});
    }
    struct Case {
        const char* what;
        bool closed;
        int last;
        double x;
        int expected;
    };
    // Points are at y 57 and land on the matched vertex itself (x 152 becomes 150). With no
    // previous match the nearest, vertex 14, wins. From vertex 2 the search reaches no further
    // than vertex 10; from 18 it reaches back to 10. On a closed curve the reach wraps
    // 18→19→0→1→2, so x 31 finds vertex 2; an open curve stops at vertex 10.
    const Case cases[] = {
        {"first match: the nearest", false, -1, 152, 14}, {"too far ahead: the window's end", false, 2, 152, 10},
        {"8 behind is still inside", false, 18, 110, 10}, {"the window wraps on a closed curve", true, 18, 31, 2},
        {"but not on an open one", false, 18, 31, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g->closed = c.closed;
        g->lastVertex = c.last;
        const CStrokePoint p = Snapped(c.x, 57);
        EXPECT_EQ(g->lastVertex, c.expected);
        EXPECT_NEAR(p.x, 10.0 + c.expected * 10, 1e-6);
        EXPECT_NEAR(p.y, 50, 1e-6);
    }
}

TEST_F(SnapTest, TheNearestCurvePointLiesWithin100WindowPixels) {
    g->SetBrush(AlignBrushCurve);
    // At zoom 1 an image pixel is one window pixel, so dy is the distance in window pixels.
    canvas->View()->info->SetZoom(1.0);
    double wx, wy;
    canvas->View()->ImageToClient(100, 50, &wx, &wy);
    g->curveScreen = {{wx, wy}};
    struct Case {
        double dy;
        int expected;
        double distance;
    };
    // 99 px away matches vertex 0; 100 px matches nothing, yet the distance is still written.
    for (const Case c : {Case{99, 0, 99}, Case{100, -1, 100}}) {
        SCOPED_TRACE(c.dy);
        g->cursorX = 100;
        g->cursorY = 50 + c.dy;
        double d = -1;
        EXPECT_EQ(e->Brush()->NearestSnapCurveSubdiv(&d), c.expected);
        EXPECT_NEAR(d, c.distance, 1e-9);
    }
    g->cursorY = 60;
    g->setting = true;
    // A null distance pointer is accepted, and editing the guide turns matching off.
    EXPECT_EQ(e->Brush()->NearestSnapCurveSubdiv(nullptr), -1) << "not while the guide is edited";
}

TEST_F(SnapTest, PerspectiveWithoutAnObjectLeavesThePoints) {
    g->SetBrush(AlignBrushPerspective);
    // With no 3D object the redraw still happens, but no target is chosen and the points stay on
    // the drawn 30° line within 1 px.
    DrawAlong(100, 100, 30, 12, 3.0);
    ASSERT_TRUE(e->Brush()->SnapRedrawn());
    EXPECT_EQ(g->target3D[0], -1);
    const CStrokePoint& last = e->control->points.back();
    EXPECT_NEAR(last.y - 100, (last.x - 100) * std::tan(Rad(30)), 1.0);
}

// The selection is what the selection pen draws into: masking the redraw by
// it would drop the stroke wherever the old selection was empty.
TEST_F(SnapTest, ASelectionPenStrokeKeepsItsPartOutsideTheOldSelection) {
    // The stroke now draws into the selection mask.
    AM()->System()->selectPen = true;
    CMangaSelect* select = core->ActiveSelect();
    ASSERT_NE(select, nullptr);
    // The old selection is the square 0–63.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) PointSet(&select->mask, x, y, TBpp8(255));
    core->UpdateCopySelect();
    g->SetBrush(AlignBrushCrisscross);
    // A horizontal 33 px stroke from (120, 120), wholly outside the old selection.
    DrawAlong(120, 120, 0, 12, 3.0);
    ASSERT_TRUE(e->Brush()->SnapRedrawn());
    EXPECT_NE(select->mask.PixelGet(130, 120).value, 0) << "the stroke outside the old selection vanished";
}

// Two 3D objects on a vector layer above the paint layer.
class Snap3DTest : public SnapTest {
public:
    // The first call adds a vector layer and then makes the paint layer active again, so strokes
    // still paint there; each call appends a 3D object with the given rectangle.
    CMangaVector* Object(int x, int y, int w, int h) {
        if (vectors == nullptr) {
            int index = 0;
            vectors = core->AddLayerVector(&index, false);
            core->SetActive(paintIndex);
        }
        CMangaVector* v = core->AddVector(vectors, vectors->objects.Count());
        v->Set3D(L"scene");
        v->rect = NRECT(x, y, w, h);
        return v;
    }
    void SetUp() override {
        SnapTest::SetUp();
        // Taken before any vector layer is added, while the paint layer is current.
        paintIndex = core->layers.Current();
        g->SetBrush(AlignBrushPerspective);
    }
    // Linear search of the layer list; -1 if the vector layer is not there.
    int VectorIndex() const {
        for (int i = 0; i < core->layers.Count(); ++i)
            if (core->LayerAt(i) == vectors) return i;
        return -1;
    }
    CMangaLayer* vectors = nullptr;
    int paintIndex = 0;
};

TEST_F(Snap3DTest, TheLaterObjectHoldingTheViewCentreIsTheTarget) {
    // Both objects hold the view centre; the later one (index 1) wins, and its only direction, 0,
    // is horizontal.
    Object(0, 0, 256, 256)->scene.parallelDirections = {kPi / 2};
    Object(100, 100, 60, 60)->scene.parallelDirections = {0.0};
    DrawAlong(120, 130, 5, 12, 3.0);
    ASSERT_TRUE(e->Brush()->SnapRedrawn());
    // Slot 1 holds the vector layer's index, slot 2 the object's, slot 4 the direction's.
    EXPECT_EQ(g->target3D[0], 0);
    EXPECT_EQ(g->target3D[1], VectorIndex());
    EXPECT_EQ(g->target3D[2], 1);
    EXPECT_EQ(g->target3D[4], 0);
    // A 5° stroke follows direction 0, so every point keeps the press y.
    for (const CStrokePoint& p : e->control->points) EXPECT_NEAR(p.y, 130, 1e-6);
}

TEST_F(Snap3DTest, ADirectionTargetIgnoresTheVanishingPoints) {
    CMangaVector* v = Object(0, 0, 256, 256);
    v->scene.vanishingPoints = {{128, -1000}};
    v->scene.parallelDirections = {0.0};
    DrawAlong(120, 130, 5, 12, 3.0);
    ASSERT_TRUE(e->Brush()->SnapRedrawn());
    // Slot 3 stays -1: with a direction chosen, the vanishing point at (128, -1000) is not used.
    EXPECT_EQ(g->target3D[3], -1);
    EXPECT_EQ(g->target3D[4], 0);
    for (const CStrokePoint& p : e->control->points) EXPECT_NEAR(p.y, 130, 1e-6);
}

TEST_F(Snap3DTest, AZeroDirectionPicksNoTarget) {
    CMangaVector* v = Object(0, 0, 256, 256);
    v->scene.vanishingPoints = {{128, -1000}};
    v->scene.parallelDirections = {0.0};
    PressAt(120, 130);
    // A single drawn point before SetRedraw: the stroke gives no direction, so no target is picked
    // and the point stays at (125, 133).
    e->Brush()->BrushDraw(0, CStrokePoint(125, 133, 1.0, 0.0, 1000), false, true);
    e->Brush()->SnapRedraw(0);
    EXPECT_EQ(g->target3D[0], -1);
    EXPECT_NEAR(e->control->points.back().x, 125, 1e-9);
    EXPECT_NEAR(e->control->points.back().y, 133, 1e-9);
}

}  // namespace
}  // namespace neet::inputtest
