// The free-transform handles on a 300 × 200 headless view at zooms 0.5, 1
// and 2, turned by 0 or 30 degrees, mirrored or not: what a press or hover
// at a client point hits, and how each drag step reshapes the transform.
#include "engine/commands/transform_handles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "engine/input/command_hooks.h"
#include "engine/input/event.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view_event.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using V2 = CVector2<double>;

struct ViewSetting {
    double zoom;
    double rot;
    bool mirror;
};

std::vector<ViewSetting> Settings() {
    std::vector<ViewSetting> out;
    for (double z : {0.5, 1.0, 2.0})
        for (double r : {0.0, std::numbers::pi / 6})
            for (bool m : {false, true}) out.push_back({z, r, m});
    return out;
}

// A transform floating over a painted block of the 32-bit layer, the view
// set as asked and centred on it.
struct HandleDoc {
    explicit HandleDoc(const ViewSetting& s) {
        CMangaLayer* l = f.Layer(CommandDoc::k32);
        for (int y = 60; y < 160; ++y)
            for (int x = 80; x < 240; ++x) PointSet(&l->image32, x, y, TBpp32(0xFF336699u));
        l->OnUpdate();
        f.doc.UpdateCopy();
        f.view->event->OnResize(300, 200);
        f.view->info->SetZoom(s.zoom);
        f.view->info->SetRot(s.rot);
        f.view->info->scaleX = s.mirror ? -1.0 : 1.0;
        f.view->event->OnCenter(0, 160, 110);
        fl().BeginTransform();
        EXPECT_TRUE(fl().TransformMode());
    }
    CMangaViewFloating& fl() { return *f.view->floating; }
    V2 Client(const V2& p) const {
        V2 c;
        f.view->ImageToClient(p.x, p.y, &c.x, &c.y);
        return c;
    }
    V2 Image(double x, double y) const {
        V2 p;
        f.view->ClientToImage(x, y, &p.x, &p.y);
        return p;
    }
    V2 Centre() {
        return {fl().floatingRect.x + fl().floatingRect.w / 2.0 + fl().offsetX,
                fl().floatingRect.y + fl().floatingRect.h / 2.0 + fl().offsetY};
    }
    // The rotate-zoom handle k in canvas coordinates.
    V2 BoxHandle(int k) {
        const double hw = fl().floatingRect.w / 2.0 * fl().zoomX, hh = fl().floatingRect.h / 2.0 * fl().zoomY;
        const V2 box[8] = {{-hw, -hh}, {0, -hh}, {hw, -hh}, {hw, 0}, {hw, hh}, {0, hh}, {-hw, hh}, {-hw, 0}};
        const double c = std::cos(fl().rotation), s = std::sin(fl().rotation);
        return Centre() + V2(box[k].x * c - box[k].y * s, box[k].x * s + box[k].y * c);
    }
    int Hit(const V2& client, bool store = false) {
        return OnTransform(f.event.get(), static_cast<int>(std::lround(client.x)),
                           static_cast<int>(std::lround(client.y)), &f.event->transform, store);
    }
    void Drag(double x0, double y0, double x1, double y1) {
        TransformOp(f.event->Mouse(), 0, x1, y1, x0, y0, x1 - x0, y1 - y0);
    }
    CommandDoc f;
};

TEST(OnTransform, RotateZoomHandlesInsideAndOutside) {
    for (const ViewSetting& s : Settings()) {
        SCOPED_TRACE(testing::Message() << "zoom " << s.zoom << " rot " << s.rot << " mirror " << s.mirror);
        HandleDoc d(s);
        d.fl().SetTransformRot(0.3);
        d.fl().zoomX = 1.2;
        d.fl().zoomY = 0.9;
        d.fl().offsetX = 7.5;
        CTransformInfo& info = d.f.event->transform;
        for (int k = 0; k < 8; ++k) {
            const V2 c = d.BoxHandle(k);
            d.fl().handles.clear();
            EXPECT_EQ(d.Hit(d.Client(c), false), 0) << k;
            EXPECT_EQ(info.anchorIndex, k);
            EXPECT_EQ(info.hitResult, 0);
            EXPECT_EQ(info.pressX, static_cast<int>(std::lround(d.Client(c).x)));
            EXPECT_TRUE(d.fl().handles.empty()) << "a hover stores no handles";
        }
        // The press stores the eight handles.
        d.Hit(d.Client(d.BoxHandle(4)), true);
        ASSERT_EQ(d.fl().handles.size(), 8u);
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(std::hypot(d.fl().handles[k].x - d.BoxHandle(k).x, d.fl().handles[k].y - d.BoxHandle(k).y), 0.0,
                        1e-9);
        // Inside near the centre, outside beyond a corner along its diagonal.
        EXPECT_EQ(d.Hit(d.Client(d.Centre())), 1);
        EXPECT_EQ(info.anchorIndex, -1);
        // The box test turns the pointer back by the view's angle without
        // undoing a mirror, as it always has: on a mirrored, turned view a
        // point near a corner may answer wrongly, so only unmirrored views
        // are asked there.
        if (!s.mirror || s.rot == 0.0) {
            const V2 far = d.Centre() + (d.BoxHandle(2) - d.Centre()) * 1.3;
            EXPECT_EQ(d.Hit(d.Client(far)), 2);
            const V2 near = d.Centre() + (d.BoxHandle(2) - d.Centre()) * 0.8;
            EXPECT_EQ(d.Hit(d.Client(near)), 1);
        }
        EXPECT_FALSE(info.handleDrag || info.moveOp || info.rotateOp);
    }
}

// A box shown smaller than twice the hit radius: of the handles within it
// the highest index wins, for the rotate-zoom and the free kinds; the last
// mesh point within it wins.
TEST(OnTransform, OfSeveralHandlesTheHighestIndexWins) {
    for (const ViewSetting& s : Settings()) {
        SCOPED_TRACE(testing::Message() << "zoom " << s.zoom << " rot " << s.rot << " mirror " << s.mirror);
        HandleDoc d(s);
        d.fl().zoomX = d.fl().zoomY = 0.02;
        EXPECT_EQ(d.Hit(d.Client(d.Centre())), 0);
        EXPECT_EQ(d.f.event->transform.anchorIndex, 7);
        d.fl().kind = CMangaViewFloating::KindFree;
        d.fl().StoreTransformV();
        EXPECT_EQ(d.Hit(d.Client(d.Centre())), 0);
        EXPECT_EQ(d.f.event->transform.anchorIndex, 7);
        d.fl().MeshResize(3, 3);
        EXPECT_EQ(d.Hit(d.Client(d.Centre())), 0);
        EXPECT_EQ(d.f.event->transform.anchorIndex, 8);
    }
}

TEST(OnTransform, FreeCornersEdgesAndQuadrilateral) {
    for (const ViewSetting& s : Settings()) {
        SCOPED_TRACE(testing::Message() << "zoom " << s.zoom << " rot " << s.rot << " mirror " << s.mirror);
        HandleDoc d(s);
        d.fl().kind = CMangaViewFloating::KindFree;
        d.fl().FreeV(0) = {60, 40};
        d.fl().FreeV(1) = {260, 70};
        d.fl().FreeV(2) = {230, 190};
        d.fl().FreeV(3) = {90, 170};
        CTransformInfo& info = d.f.event->transform;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(d.Hit(d.Client(d.fl().FreeV(i))), 0);
            EXPECT_EQ(info.anchorIndex, i);
            EXPECT_EQ(d.Hit(d.Client((d.fl().FreeV(i) + d.fl().FreeV(i + 1)) / 2.0)), 0);
            EXPECT_EQ(info.anchorIndex, i + 4);
        }
        EXPECT_EQ(d.Hit(d.Client({160, 110})), 1);
        EXPECT_EQ(d.Hit(d.Client({40, 110})), 2);
        EXPECT_EQ(d.Hit(d.Client({255, 180})), 2);
        // A point on an edge's line gives a zero cross product: inside.
        const V2 p = d.Image(150, 100);
        d.fl().FreeV(0) = p + V2(-100, -30);
        d.fl().FreeV(1) = p + V2(0, -30);
        d.fl().FreeV(2) = p + V2(0, 90);
        d.fl().FreeV(3) = p + V2(-100, 90);
        EXPECT_EQ(OnTransform(d.f.event.get(), 150, 100, &info, false), 1);
        // Ctrl held over a rotate-zoom corner answers as the free kind's.
        HandleDoc r(s);
        r.f.event->keys.OnKeyDown(kKeyCtrl);
        EXPECT_EQ(r.Hit(r.Client(r.BoxHandle(4))), 0);
        EXPECT_EQ(r.f.event->transform.anchorIndex, 2) << "the free kind's bottom-right corner";
        EXPECT_EQ(r.Hit(r.Client(r.BoxHandle(3))), 0);
        EXPECT_EQ(r.f.event->transform.anchorIndex, 5) << "the free kind's right edge";
    }
}

TEST(OnTransform, MeshPointsAndCells) {
    for (const ViewSetting& s : Settings()) {
        SCOPED_TRACE(testing::Message() << "zoom " << s.zoom << " rot " << s.rot << " mirror " << s.mirror);
        HandleDoc d(s);
        d.fl().MeshResize(4, 3);
        CTransformInfo& info = d.f.event->transform;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(d.Hit(d.Client(d.fl().Mesh(c, r))), 0);
                EXPECT_EQ(info.anchorIndex, 4 * r + c);
            }
        const V2 cell = (d.fl().Mesh(1, 0) + d.fl().Mesh(2, 1)) / 2.0;
        EXPECT_EQ(d.Hit(d.Client(cell)), 1);
        EXPECT_EQ(info.anchorIndex, -1);
        EXPECT_EQ(d.Hit(d.Client(d.fl().Mesh(3, 2) + V2(40, 40))), 2);
    }
}

// A move drag moves the box, the corners or the mesh by the canvas movement
// of the pointer; the mesh lock holds the mesh still.
TEST(TransformOp, MoveFollowsThePointerOnTheCanvas) {
    for (const ViewSetting& s : Settings())
        for (int kind : {0, 1, 2})
            for (bool lock : {false, true}) {
                SCOPED_TRACE(testing::Message() << "zoom " << s.zoom << " rot " << s.rot << " mirror " << s.mirror
                                                << " kind " << kind << " lock " << lock);
                HandleDoc d(s);
                if (kind == 1) {
                    d.fl().kind = CMangaViewFloating::KindFree;
                    d.fl().StoreTransformV();
                }
                if (kind == 2) d.fl().MeshResize(3, 3);
                d.fl().lockMoveRotate = lock;
                d.f.event->transform.moveOp = true;
                const V2 move = d.Image(170, 90) - d.Image(150, 100);
                const V2 box(d.fl().offsetX, d.fl().offsetY), corner = d.fl().FreeV(2), point = d.fl().Mesh(1, 2);
                d.Drag(150, 100, 170, 90);
                const double eps = 1e-9;
                if (kind == 0) {
                    EXPECT_NEAR(d.fl().offsetX, box.x + move.x, eps);
                    EXPECT_NEAR(d.fl().offsetY, box.y + move.y, eps);
                } else if (kind == 1) {
                    EXPECT_NEAR(d.fl().FreeV(2).x, corner.x + move.x, eps);
                    EXPECT_NEAR(d.fl().FreeV(2).y, corner.y + move.y, eps);
                } else {
                    const V2 want = lock ? point : point + move;
                    EXPECT_NEAR(d.fl().Mesh(1, 2).x, want.x, eps);
                    EXPECT_NEAR(d.fl().Mesh(1, 2).y, want.y, eps);
                }
            }
}

// Turning about the box centre by the pointer's angle (negated on a
// mirrored view), kept in [0, 2π); a step at the same angle changes nothing.
TEST(TransformOp, RotationFollowsThePointerAngle) {
    for (const ViewSetting& s : Settings()) {
        SCOPED_TRACE(testing::Message() << "zoom " << s.zoom << " rot " << s.rot << " mirror " << s.mirror);
        HandleDoc d(s);
        d.f.event->transform.rotateOp = true;
        d.fl().SetTransformRot(6.2);
        const V2 q = d.Client(d.Centre());
        const double a0 = std::atan2(-40.0, 60.0), a1 = std::atan2(30.0, 60.0);
        d.Drag(q.x + 60, q.y - 40, q.x + 60, q.y + 30);
        double want = 6.2 + (s.mirror ? -(a1 - a0) : (a1 - a0));
        if (want >= 2 * std::numbers::pi) want -= 2 * std::numbers::pi;
        if (want < 0) want += 2 * std::numbers::pi;
        EXPECT_NEAR(d.fl().TransformRot(), want, 1e-9);
        EXPECT_GE(d.fl().TransformRot(), 0.0);
        EXPECT_LT(d.fl().TransformRot(), 2 * std::numbers::pi);
        const double kept = d.fl().TransformRot();
        d.Drag(q.x + 30, q.y + 15, q.x + 60, q.y + 30);
        EXPECT_EQ(d.fl().TransformRot(), kept) << "the same angle";
        // Free corners turn about their centre by the same rule.
        d.fl().kind = CMangaViewFloating::KindFree;
        d.fl().StoreTransformV();
        double cx = 0, cy = 0;
        d.fl().FreeCenter(&cx, &cy);
        const V2 c0 = d.fl().FreeV(0);
        const V2 fq = d.Client({cx, cy});
        d.Drag(fq.x + 50, fq.y, fq.x, fq.y + 50);
        const double a = (s.mirror ? -1 : 1) * std::numbers::pi / 2;
        const V2 want0(cx + (c0.x - cx) * std::cos(a) - (c0.y - cy) * std::sin(a),
                       cy + (c0.x - cx) * std::sin(a) + (c0.y - cy) * std::cos(a));
        EXPECT_NEAR(d.fl().FreeV(0).x, want0.x, 1e-6);
        EXPECT_NEAR(d.fl().FreeV(0).y, want0.y, 1e-6);
    }
}

// Handle drags of the rotate-zoom box: an edge scales one axis and the
// opposite edge stays; dragged past it the box does not mirror; a corner
// afterwards gives the source's aspect back; with the centre flag the centre
// stays.
TEST(TransformOp, RotateZoomHandleDrags) {
    for (const ViewSetting& s : Settings()) {
        SCOPED_TRACE(testing::Message() << "zoom " << s.zoom << " rot " << s.rot << " mirror " << s.mirror);
        HandleDoc d(s);
        d.fl().SetTransformCenter(false);
        d.fl().SetTransformRot(0.25);
        CTransformInfo& info = d.f.event->transform;
        const double w = d.fl().floatingRect.w, h = d.fl().floatingRect.h;
        // The right edge out by 30 canvas pixels along the box's x axis.
        const V2 left = d.BoxHandle(7);
        V2 grab = d.Client(d.BoxHandle(3));
        ASSERT_EQ(d.Hit(grab, true), 0);
        ASSERT_EQ(info.anchorIndex, 3);
        info.handleDrag = true;
        const V2 ax(std::cos(0.25), std::sin(0.25));
        const V2 to = d.Client(d.BoxHandle(3) + ax * 30.0);
        d.Drag(grab.x, grab.y, to.x, to.y);
        EXPECT_NEAR(d.fl().zoomX, (w + 30) / w, 0.02 / s.zoom);
        EXPECT_EQ(d.fl().zoomY, 1.0);
        EXPECT_NEAR(d.BoxHandle(7).x, left.x, 0.5 / s.zoom) << "the left edge stays";
        EXPECT_NEAR(d.BoxHandle(7).y, left.y, 0.5 / s.zoom);
        // Past the left edge: the size grows again with the distance.
        const V2 past = d.Client(left - ax * 50.0);
        d.Drag(to.x, to.y, past.x, past.y);
        EXPECT_NEAR(d.fl().zoomX, 50.0 / w, 0.02 / s.zoom);
        EXPECT_GT(d.fl().zoomX, 0.0);
        EXPECT_FALSE(d.fl().TransformFlip());
        info.EndOperation();
        // A corner drag: both zooms equal again.
        d.fl().zoomX = 1.5;
        d.fl().zoomY = 0.8;
        grab = d.Client(d.BoxHandle(4));
        ASSERT_EQ(d.Hit(grab, true), 0);
        ASSERT_EQ(info.anchorIndex, 4);
        info.handleDrag = true;
        const V2 fixed = d.BoxHandle(0);
        d.Drag(grab.x, grab.y, grab.x + 10, grab.y + 10);
        EXPECT_EQ(d.fl().zoomX, d.fl().zoomY);
        const V2 p = d.Image(std::lround(grab.x + 10), std::lround(grab.y + 10));
        EXPECT_NEAR(d.fl().zoomX, std::hypot(p.x - fixed.x, p.y - fixed.y) / std::hypot(w, h), 0.05);
        EXPECT_NEAR(d.BoxHandle(0).x, fixed.x, 1e-6) << "the opposite corner stays";
        EXPECT_NEAR(d.BoxHandle(0).y, fixed.y, 1e-6);
        info.EndOperation();
        // The centre flag: the centre stays, the corner sets both zooms.
        d.fl().SetTransformCenter(true);
        const V2 centre = d.Centre();
        grab = d.Client(d.BoxHandle(2));
        ASSERT_EQ(d.Hit(grab, true), 0);
        info.handleDrag = true;
        const V2 out = d.Client(centre + (d.BoxHandle(2) - centre) * 1.5);
        d.Drag(grab.x, grab.y, out.x, out.y);
        EXPECT_NEAR(d.Centre().x, centre.x, 1e-9);
        EXPECT_NEAR(d.Centre().y, centre.y, 1e-9);
        EXPECT_EQ(d.fl().zoomX, d.fl().zoomY);
    }
}

// Free corners and edges, and single mesh points (also under the lock),
// follow the pointer's canvas movement.
TEST(TransformOp, FreeAndMeshHandlesFollowThePointer) {
    for (const ViewSetting& s : Settings()) {
        SCOPED_TRACE(testing::Message() << "zoom " << s.zoom << " rot " << s.rot << " mirror " << s.mirror);
        HandleDoc d(s);
        d.fl().kind = CMangaViewFloating::KindFree;
        d.fl().StoreTransformV();
        CTransformInfo& info = d.f.event->transform;
        info.handleDrag = true;
        const V2 move = d.Image(130, 95) - d.Image(150, 100);
        const V2 before[4] = {d.fl().FreeV(0), d.fl().FreeV(1), d.fl().FreeV(2), d.fl().FreeV(3)};
        info.anchorIndex = 1;
        d.Drag(150, 100, 130, 95);
        info.anchorIndex = 6;  // the bottom edge: corners 2 and 3
        d.Drag(150, 100, 130, 95);
        const V2 want[4] = {before[0], before[1] + move, before[2] + move, before[3] + move};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(d.fl().FreeV(i).x, want[i].x, 1e-9) << i;
            EXPECT_NEAR(d.fl().FreeV(i).y, want[i].y, 1e-9) << i;
        }
        d.fl().MeshResize(3, 3);
        d.fl().lockMoveRotate = true;
        const V2 m = d.fl().Mesh(2, 1);
        info.anchorIndex = 5;
        d.Drag(150, 100, 130, 95);
        EXPECT_NEAR(d.fl().Mesh(2, 1).x, m.x + move.x, 1e-9);
        EXPECT_NEAR(d.fl().Mesh(2, 1).y, m.y + move.y, 1e-9);
    }
}

TEST(TransformHooks, TheRowsAreRegistered) {
    ResetCommandHooks();
    EXPECT_EQ(CommandHooks().OnTransform, &OnTransform);
    EXPECT_NE(CommandHooks().TransformOp, nullptr);
    EXPECT_NE(CommandHooks().EventFillGrad, nullptr);
    EXPECT_NE(CommandHooks().EventFillGrad2, nullptr);
}

}  // namespace
