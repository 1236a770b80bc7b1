// The snap guides edited on the canvas: the guide being set follows the
// pointer and takes the presses, the curve guide's panel, handles and
// vertices, the ellipse and the double click that finish a curve, the base
// mark of script brushes, and the pen refusing every press the guides take.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/commands/layer_add.h"
#include "engine/document/layer.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/input/snap_guide_edit.h"
#include "engine/scene3d/object3d_list.h"
#include "engine/view/overlays/view_aux.h"
#include "tests/engine/input/mouse_gesture_support.h"

namespace neet::inputtest {
namespace {

using Points = std::vector<CAlignPoint>;
constexpr double kPi = 3.14159265358979323846;

class SnapGuideTest : public GestureTest {
public:
    SnapGuideTest() {
        docWidth = 300;
        docHeight = 260;
    }
    void SetUp() override {
        GestureTest::SetUp();
        g = AM()->Align();
        ResetGuides();
        // Window and image scales must match one to one, because later cases add pixel offsets in
        // window space (10, 5 or 25, 35) and expect the same offsets on image points.
        const CVector2<double> o = Win(0, 0), one = Win(1, 1);
        ASSERT_DOUBLE_EQ(one.x - o.x, 1.0);
        ASSERT_DOUBLE_EQ(one.y - o.y, 1.0);
    }
    void TearDown() override {
        ResetGuides();
        GestureTest::TearDown();
    }
    // Puts every guide field back to one fixed state: snap off, no setting, empty open curves, no
    // drag flags, vertexIndex -1, centre and radius 10, and an angle of 45 degrees. Looping cases
    // call it between rounds so each round starts from the same guide.
    void ResetGuides() {
        g->SetBrush(AlignBrushOff);
        g->setting = false;
        g->curve.clear();
        g->curveBackup.clear();
        g->closed = g->closedBackup = false;
        g->setCount = 0;
        g->InitVanish();
        g->InitMark();
        g->toolBoxRight = g->moving = g->draggingVertex = g->ellipseDrag = false;
        g->handleDrag[0] = g->handleDrag[1] = g->handleDrag[2] = false;
        g->vertexIndex = -1;
        g->dragAmount = 0;
        g->editorFlagA = g->editorFlagB = false;
        g->centerX = g->centerY = g->radius = 10;
        g->rulerX = g->rulerY = 0;
        g->angle = kPi / 4;
        g->curveTick = 0;
    }
    // Replaces the held keys. Every key is released first, so an empty list leaves none down,
    // which is how cases drop Ctrl between rounds.
    void Keys(std::initializer_list<uint16_t> held) {
        e->keys.Clear();
        for (uint16_t k : held) e->keys.OnKeyDown(k);
    }
    // Both send window coordinates with pressure 1.0. Button 1 is the default, and the cases pass
    // 2 for the right press that takes points back.
    uint32_t Down(const CVector2<double>& w, TButtonType b = 1) { return e->OnMouseDown(0, b, w.x, w.y, 1.0); }
    uint32_t Up(const CVector2<double>& w, TButtonType b = 1) { return e->OnMouseUp(0, b, w.x, w.y, 1.0); }
    // A press and its release at an image point; the press's word.
    uint32_t Click(double ix, double iy, TButtonType b = 1) {
        const CVector2<double> w = Win(ix, iy);
        const uint32_t word = Down(w, b);
        Up(w, b);
        return word;
    }
    // A finished curve guide, with the panel and handles this view lays out.
    void LayOutCurve(const Points& curve) {
        g->SetBrush(AlignBrushCurve);
        g->setting = false;
        g->curve = g->curveBackup = curve;
        view->UpdateView(0);
        ASSERT_GT(view->aux->toolBox.w, 0) << "the view laid out no curve panel";
    }
    // Works in doubles so an odd width keeps its half pixel: x 10 and w 5 give 12.5.
    static CVector2<double> Centre(const NRECT& r) { return {r.x + r.w / 2.0, r.y + r.h / 2.0}; }
    // The drag cases use this plain mean as the centre of rotation and stretch. For (60, 100),
    // (120, 140), (180, 110) it is (120, 116.67).
    static CAlignPoint Mean(const Points& p) {
        CAlignPoint c;
        for (const CAlignPoint& q : p) c += q;
        return c / static_cast<double>(p.size());
    }

    CMangaAlign* g = nullptr;
};

// Each case places the pointer 80 image pixels from the ruler point (150, 130) at the given angle.
// The guide's angle, read back in degrees, must match want, and the last black line drawn must run
// from the ruler point to the pointer.
TEST_F(SnapGuideTest, TheParallelGuideTurnsTowardsThePointer) {
    struct Case {
        const char* what;
        double degrees;
        bool ctrl;
        double want;
    };
    const Case cases[] = {
        {"Ctrl: 7.9 degrees truncate to 7 and round to 0", 7.9, true, 0},
        {"Ctrl: 8.1 degrees truncate to 8 and round to 15", 8.1, true, 15},
        {"100 degrees fold to -80", 100, false, -80},
        {"-100 degrees fold to 80", -100, false, 80},
        {"Ctrl: -52 degrees round to -45", -52.4, true, -45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g->SetBrush(AlignBrushParallel);
        g->setting = true;
        g->rulerX = 150;
        g->rulerY = 130;
        Keys(c.ctrl ? std::initializer_list<uint16_t>{kKeyCtrl} : std::initializer_list<uint16_t>{});
        // Earlier draw commands are cleared so BlackLines returns only what this move draws.
        ViewDrawCommandClear();
        const double a = c.degrees * kPi / 180.0;
        const CVector2<double> w = Win(150 + 80 * std::cos(a), 130 + 80 * std::sin(a));
        EXPECT_EQ(Move(w.x, w.y), 0u);
        EXPECT_NEAR(g->angle * 180.0 / kPi, c.want, 1e-9);
        const auto lines = BlackLines();
        ASSERT_FALSE(lines.empty());
        const CVector2<double> o = Win(150, 130);
        // Line ends are integers, so the window points are truncated before comparing.
        EXPECT_EQ(lines.back().x0, static_cast<int>(o.x));
        EXPECT_EQ(lines.back().y0, static_cast<int>(o.y));
        EXPECT_EQ(lines.back().x1, static_cast<int>(w.x));
        EXPECT_TRUE(g->setting) << "a move never ends the setting";
    }
}

TEST_F(SnapGuideTest, VanishingPointPressesPlaceTheFourPoints) {
    g->SetBrush(AlignBrushVanish);
    g->setting = true;
    const Points p{{40, 40}, {140, 60}, {40, 200}, {140, 180}};
    // Each left press stores the next point and raises setCount, and the fourth press ends the
    // setting.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Click(p[i].x, p[i].y), 0x40u);
        EXPECT_EQ(g->setCount, i + 1);
        EXPECT_EQ(g->setting, i < 3);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g->setPoints[i], p[i]);
    // The lines 0-1 and 2-3 cross at (440, 120), known as soon as the last point lands.
    EXPECT_EQ(g->vanishX, 440);
    EXPECT_EQ(g->vanishY, 120);
    EXPECT_FALSE(e->undo->CanUndo()) << "the pen drew a stroke";
    EXPECT_FALSE(e->brush->Brushing());

    // A count out of range starts again; a right press takes one point back.
    g->setting = true;
    g->setCount = 7;
    Click(30, 30);
    Click(60, 70);
    EXPECT_EQ(Click(90, 90, 2), 0x40u);
    EXPECT_EQ(g->setCount, 1);
    EXPECT_TRUE(g->setting);
    EXPECT_EQ(g->setPoints[0], CAlignPoint(30, 30));
    // Two more right presses follow: the first brings the count to 0, and the second leaves it
    // there.
    Click(90, 90, 2);
    EXPECT_EQ(Click(90, 90, 2), 0x40u);
    EXPECT_EQ(g->setCount, 0) << "the count never goes below 0";
}

TEST_F(SnapGuideTest, RadialAndCircleCentresFollowAndTheRadiusFollowsEveryPress) {
    MangaTool()->SetPath();
    for (const TMangaAlignBrush kind : {AlignBrushRadial, AlignBrushCircle}) {
        SCOPED_TRACE(kind);
        g->SetBrush(kind);
        g->setting = true;
        // The move truncates the centre, so 123.6, 77.2 becomes 123, 77.
        const CVector2<double> w = Win(123.6, 77.2);
        EXPECT_EQ(Move(w.x, w.y), 0u);
        EXPECT_EQ(g->centerX, 123);
        EXPECT_EQ(g->centerY, 77);
        // The press that ends the setting puts the centre under it.
        EXPECT_EQ(Click(100, 90), 0x40u);
        EXPECT_FALSE(g->setting);
        EXPECT_EQ(g->centerX, 100);
        EXPECT_EQ(g->centerY, 90);
        // Presses after the setting set the radius from the centre. (130, 130) lies sqrt(30² +
        // 40²) = 50 from (100, 90).
        Click(130, 130);
        EXPECT_EQ(g->radius, 50);
        Click(100 + 3.9, 90);
        EXPECT_EQ(g->radius, 3) << "the distance is truncated";
    }
}

TEST_F(SnapGuideTest, CurvePointsAndTheDoubleClickThatEndsTheSetting) {
    struct Case {
        const char* what;
        Points clicks;
        int rightClicks;
        bool kept;  // the new points make the curve; otherwise the old one returns
    };
    const Case cases[] = {
        {"two points left: the old curve returns", {{50, 50}, {80, 60}, {100, 100}}, 1, false},
        {"three points make the curve", {{50, 50}, {80, 60}, {100, 100}}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g->SetBrush(AlignBrushCurve);
        // SetEllipse gives a closed curve to fall back on, and old keeps a copy so the refused
        // case can compare against it.
        g->SetEllipse(150, 130, 40);
        const Points old = g->curve;
        // The setting starts with an empty, open curve.
        g->setting = true;
        g->closed = false;
        g->curve.clear();
        for (const CAlignPoint& p : c.clicks) EXPECT_EQ(Click(p.x, p.y), 0x40u);
        // Each right press removes the newest point, so one right press leaves two of the three.
        for (int i = 0; i < c.rightClicks; ++i) Click(10, 10, 2);
        ASSERT_EQ(g->curve.size(), c.clicks.size() - c.rightClicks);
        EXPECT_EQ(g->curve.front(), c.clicks.front());
        // The clock is fixed so curveTick can be checked against 5000 after the double click.
        gNow = 5000;
        EXPECT_EQ(e->OnMouseDouble(0) & 0x40u, 0x40u);
        EXPECT_FALSE(g->setting);
        // With three points, the pressed curve is copied to the backup and stays open. With two,
        // the guide goes back to the ellipse, closed flag included.
        if (c.kept) {
            EXPECT_EQ(g->curve, c.clicks);
            EXPECT_EQ(g->curveBackup, c.clicks);
            EXPECT_FALSE(g->closed);
            EXPECT_FALSE(g->closedBackup);
            EXPECT_EQ(g->curveTick, 5000u);
        } else {
            EXPECT_EQ(g->curve, old);
            EXPECT_TRUE(g->closed) << "the old curve keeps its ellipse flag";
        }
        EXPECT_FALSE(e->undo->CanUndo());
        ResetGuides();
    }
}

TEST_F(SnapGuideTest, ACtrlDragWhileSettingACurveMakesAnEllipse) {
    struct Case {
        const char* what;
        double dx, dy;
        bool accepted;
    };
    // Each radius is half a side of the drag box. 40 by 30 gives 20 and 15; 6 by 6 gives 3 and 3
    // (product 9, refused); 8 by 6 gives 4 and 3 (product 12, kept). A refused ellipse leaves the
    // setting on.
    const Case cases[] = {
        {"a 40 x 30 drag", 40, 30, true},
        {"radii 3 and 3, product 9: refused", 6, 6, false},
        {"radii 4 and 3 pass", 8, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g->SetBrush(AlignBrushCurve);
        g->setting = true;
        g->curve.clear();
        Keys({kKeyCtrl});
        gNow = 7000;
        EXPECT_EQ(Down(Win(100, 100)), 0x40u);
        EXPECT_TRUE(g->ellipseDrag);
        const CVector2<double> w = Win(100 + c.dx, 100 + c.dy);
        Move(w.x, w.y);
        EXPECT_EQ(Up(w), 0x40u);
        EXPECT_FALSE(g->ellipseDrag);
        EXPECT_EQ(g->setting, !c.accepted);
        if (c.accepted) {
            // An accepted drag makes a closed curve of 33 points whose first point is the bottom
            // middle of the box, (100 + dx / 2, 100 + dy).
            ASSERT_EQ(g->curve.size(), 33u);
            EXPECT_NEAR(g->curve[0].x, 100 + c.dx / 2, 1e-9);
            EXPECT_NEAR(g->curve[0].y, 100 + c.dy, 1e-9);
            EXPECT_EQ(g->curveBackup, g->curve);
            EXPECT_TRUE(g->closed);
            EXPECT_TRUE(g->closedBackup);
            EXPECT_EQ(g->curveTick, 7000u);
        }
        ResetGuides();
    }
}

TEST_F(SnapGuideTest, ACtrlDragMovesTheCurveVertexUnderThePointer) {
    LayOutCurve({{60, 60}, {120, 90}, {180, 60}});
    Keys({kKeyCtrl});
    // (122, 91) lies two pixels from vertex 1 at (120, 90), and the move before the press puts the
    // pointer there first.
    const CVector2<double> at = Win(122, 91);
    Move(at.x, at.y);
    Down(at);
    EXPECT_TRUE(g->draggingVertex);
    EXPECT_EQ(g->vertexIndex, 1);
    // The vertex moves by the pointer's delta rather than onto the pointer. Because window and
    // image scales match, (120, 90) plus (10, 5) gives (130, 95).
    Move(at.x + 10, at.y + 5);
    EXPECT_EQ(g->curve, (Points{{60, 60}, {130, 95}, {180, 60}}));
    Up(CVector2<double>(at.x + 10, at.y + 5));
    EXPECT_FALSE(g->draggingVertex);
    EXPECT_EQ(g->vertexIndex, -1);
    EXPECT_FALSE(e->undo->CanUndo());
}

TEST_F(SnapGuideTest, ThePanelButtons) {
    struct Case {
        const char* what;
        int icon;
        uint32_t word;
        Points after;
        TMangaAlignBrush brush;
    };
    // Flip and mirror work about the middle of the bounding box, not the mean. y spans 100 to 140,
    // so 100 and 140 swap and 110 becomes 130; x spans 60 to 180 and turns about 120.
    const Points curve{{60, 100}, {120, 140}, {180, 110}};
    const Case cases[] = {
        {"close: the snap off, no stroke", 0, 0x140, curve, AlignBrushOff},
        {"flip up and down", 1, 0x100, {{60, 140}, {120, 100}, {180, 130}}, AlignBrushCurve},
        {"mirror", 2, 0x100, {{180, 100}, {120, 140}, {60, 110}}, AlignBrushCurve},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayOutCurve(curve);
        const CVector2<double> at = Centre(view->aux->iconRect[c.icon]);
        ASSERT_TRUE(view->aux->toolBox.Inside(static_cast<int>(at.x), static_cast<int>(at.y)));
        EXPECT_EQ(Down(at), c.word);
        // Of the three icons, only the close icon sets forcedMouse.
        EXPECT_EQ(e->forcedMouse, c.icon == 0);
        EXPECT_FALSE(m->MouseDown()) << "the panel took the press";
        Up(at);
        EXPECT_EQ(g->Brush(), c.brush);
        EXPECT_EQ(g->curve, c.after);
        EXPECT_FALSE(e->undo->CanUndo());
    }
}

TEST_F(SnapGuideTest, TheRotationAndStretchDrags) {
    enum Grip { Rotate, Wide, High, Both, Whole };
    struct Case {
        const char* what;
        Grip grip;
        bool ctrl;
    };
    const Case cases[] = {
        {"rotation", Rotate, false},
        {"rotation with Ctrl keeps the size", Rotate, true},
        {"horizontal stretch", Wide, false},
        {"vertical stretch", High, false},
        {"uniform stretch, Ctrl changes nothing", Both, true},
        {"the whole curve moves", Whole, false},
    };
    const Points curve{{60, 100}, {120, 140}, {180, 110}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayOutCurve(curve);
        const CMangaViewAux* aux = view->aux.get();
        CVector2<double> at;
        switch (c.grip) {
        case Rotate: at = Centre(aux->iconRect[3]); break;
        case Wide: at = Centre(aux->handleRect[0]); break;
        case High: at = Centre(aux->handleRect[1]); break;
        case Both: at = Centre(aux->handleRect[2]); break;
        // The whole-curve grip is a point 40 pixels inside the panel's right edge, halfway down.
        case Whole: at = {aux->toolBox.x + aux->toolBox.w - 40.0, aux->toolBox.y + aux->toolBox.h / 2.0}; break;
        }
        Keys(c.ctrl ? std::initializer_list<uint16_t>{kKeyCtrl} : std::initializer_list<uint16_t>{});
        Down(at);
        const CVector2<double> to(at.x + 25, at.y + 35);
        EXPECT_EQ(Move(to.x, to.y), 0u);

        // s is the ratio of the pointer's distances from the mean after and before the drag,
        // measured in image coordinates. turn is the change of the pointer's angle about the mean,
        // measured in window coordinates. With a 1:1 scale, both views agree.
        const CAlignPoint centre = Mean(curve);
        const CVector2<double> p = Img(at.x, at.y), q = Img(to.x, to.y);
        const double s = std::hypot(centre.x - q.x, centre.y - q.y) / std::hypot(centre.x - p.x, centre.y - p.y);
        const CVector2<double> cw = Win(centre.x, centre.y);
        const double turn = std::atan2(to.y - cw.y, to.x - cw.x) - std::atan2(at.y - cw.y, at.x - cw.x);
        ASSERT_EQ(g->curve.size(), curve.size());
        for (size_t i = 0; i < curve.size(); ++i) {
            const double rx = curve[i].x - centre.x, ry = curve[i].y - centre.y;
            CAlignPoint want;
            switch (c.grip) {
            case Rotate: {
                // With Ctrl the rotation's scale stays at 1, so each point keeps its distance from
                // the centre, which the check after the loop confirms.
                const double k = c.ctrl ? 1.0 : s;
                want = {centre.x + (rx * std::cos(turn) - ry * std::sin(turn)) * k,
                        centre.y + (rx * std::sin(turn) + ry * std::cos(turn)) * k};
                break;
            }
            case Wide: want = {centre.x + rx * s, curve[i].y}; break;
            case High: want = {curve[i].x, centre.y + ry * s}; break;
            case Both: want = {centre.x + rx * s, centre.y + ry * s}; break;
            // Moving the whole curve adds the drag offset of 25, 35 to every point.
            case Whole: want = {curve[i].x + 25, curve[i].y + 35}; break;
            }
            EXPECT_NEAR(g->curve[i].x, want.x, 1e-9) << i;
            EXPECT_NEAR(g->curve[i].y, want.y, 1e-9) << i;
        }
        if (c.grip == Rotate && c.ctrl) {
            for (size_t i = 0; i < curve.size(); ++i)
                EXPECT_NEAR(std::hypot(g->curve[i].x - centre.x, g->curve[i].y - centre.y),
                            std::hypot(curve[i].x - centre.x, curve[i].y - centre.y), 1e-9);
        }
        const Points dragged = g->curve;
        // After the release, no grip flag stays set and dragAmount is back at 0.
        Up(to);
        EXPECT_EQ(g->curveBackup, dragged) << "the release keeps the dragged curve";
        EXPECT_FALSE(g->moving || g->toolBoxRight || g->handleDrag[0] || g->handleDrag[1] || g->handleDrag[2]);
        EXPECT_EQ(g->dragAmount, 0.0);
        EXPECT_FALSE(e->undo->CanUndo());
        ResetGuides();
    }
}

TEST_F(SnapGuideTest, ADragPicksThe3DObjectUnderThePointer) {
    EventLayerAdd(e, LayerAdd3D);
    CMangaLayer* layer = core->ActiveLayer();
    ASSERT_TRUE(layer != nullptr && layer->IsVector());
    CMangaVector* o = layer->objects.Item(0);
    ASSERT_NE(o->objects3D, nullptr);
    const int active = o->objects3D->Current();
    // A canvas point whose pick is another object than the active one.
    const NRECT own(0, 0, o->rect.w, o->rect.h);
    int px = -1, py = -1, picked = -1;
    // The scan walks a 4-pixel grid, and picked < 0 in both loop conditions stops it at the first
    // hit.
    for (int y = 0; y < docHeight && picked < 0; y += 4)
        for (int x = 0; x < docWidth && picked < 0; x += 4) {
            if (!o->rect.Inside(x, y)) continue;
            const int i = o->scene.ObjectIndex(&own, x - o->rect.x, y - o->rect.y);
            if (i >= 0 && i != active) picked = i, px = x, py = y;
        }
    ASSERT_GE(picked, 0) << "no other object to pick on the canvas";
    // While the perspective guide is being set, a plain move over that point must make the picked
    // object current and the only one selected.
    g->SetBrush(AlignBrushPerspective);
    g->setting = true;
    const CVector2<double> w = Win(px, py);
    EXPECT_EQ(Move(w.x, w.y), 0u);
    EXPECT_EQ(o->objects3D->Current(), picked);
    EXPECT_TRUE(o->objects3D->Selected(picked));
    EXPECT_EQ(o->objects3D->SelectedCount(), 1);
}

TEST_F(SnapGuideTest, CtrlPlacesTheScriptBrushesBaseMark) {
    CMangaControl* c = AM()->Control();
    // With the own pen set to a program that uses its base, a Ctrl click puts markX1, markY1 at
    // the image point and adds no undo step.
    c->ownPen.SetProgram();
    c->ownPen.useBase = true;
    Keys({kKeyCtrl});
    Click(70, 90);
    EXPECT_EQ(g->markX1, 70);
    EXPECT_EQ(g->markY1, 90);
    EXPECT_FALSE(e->undo->CanUndo()) << "the press drew a stroke";
    // Without the script's base mark, Ctrl places nothing.
    c->ownPen.useBase = false;
    Click(20, 30);
    EXPECT_EQ(g->markX1, 70);
}

TEST_F(SnapGuideTest, ThePenRefusesEveryPressTheGuidesTake) {
    struct Case {
        const char* what;
        // Each case builds its own state through the fixture pointer and returns the window point
        // the pointer rests on. Centre is static, so the lambdas call it directly.
        std::function<CVector2<double>(SnapGuideTest*)> build;  // the pointer
        bool draws;
    };
    const Case cases[] = {
        {"a plain press", [](SnapGuideTest* t) { return t->Win(100, 100); }, true},
        {"the circle guide being set",
         [](SnapGuideTest* t) {
             t->g->SetBrush(AlignBrushCircle);
             t->g->setting = true;
             return t->Win(100, 100);
         },
         false},
        {"the curve panel",
         [](SnapGuideTest* t) {
             t->LayOutCurve({{60, 100}, {120, 140}, {180, 110}});
             return Centre(t->view->aux->toolBox);
         },
         false},
        {"a stretch handle",
         [](SnapGuideTest* t) {
             t->LayOutCurve({{60, 100}, {120, 140}, {180, 110}});
             return Centre(t->view->aux->handleRect[2]);
         },
         false},
        {"the base mark",
         [](SnapGuideTest* t) {
             AM()->Control()->ownPen.SetProgram();
             AM()->Control()->ownPen.useBase = true;
             t->Keys({kKeyCtrl});
             return t->Win(100, 100);
         },
         false},
        {"Ctrl with a plain pen",
         [](SnapGuideTest* t) {
             t->Keys({kKeyCtrl});
             return t->Win(100, 100);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CVector2<double> at = c.build(this);
        // Only the pointer position is set; no press is sent.
        m->SetCurrentCoord(at.x, at.y);
        // In every case the two answers are opposite: where a guide takes the press, the pen may
        // not begin.
        EXPECT_EQ(SnapGuideTakesPress(e), !c.draws);
        EXPECT_EQ(e->brush->CanBeginBrush(), c.draws);
        // Asked twice, the same answer: the test changes nothing.
        EXPECT_EQ(e->brush->CanBeginBrush(), c.draws);
        // Asking must not start a panel or handle drag either.
        EXPECT_FALSE(g->toolBoxRight || g->handleDrag[2]);
        Keys({});
        // Keys, ResetShared and ResetGuides clear what this case set up before the next case
        // builds its own.
        ResetShared();
        ResetGuides();
    }
}

}  // namespace
}  // namespace neet::inputtest
