/*
 * These tests check the geometry of CMangaViewFloating objects built from nullptr: how rotation
 * wraps, how offsets align, when a transform counts as enabled, and how corners, mesh vertices and
 * anchors follow from the box, zoom, offset and rotation. Most tests set fields directly, then
 * call StoreTransformV or MeshResize to produce the corners or the grid. The results are compared
 * with points worked out by hand, within 1e-9. Table-driven tests loop over rows and print each
 * row's inputs when a check fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/base/shape.h"
#include "engine/view/floating/view_floating.h"

namespace neet {
namespace {

constexpr double kPi = std::numbers::pi;

// A floating object over the box (x, y, w, h), as a transform leaves it.
struct Box {
    // Built from nullptr, as every floating object in this file is; the rectangle is the only
    // field Box sets.
    CMangaViewFloating fl{nullptr};
    Box(int x, int y, int w, int h) { fl.floatingRect = NRECT(x, y, w, h); }
};

// The 1e-9 tolerance absorbs the rounding of sine and cosine in turned corners; `what` labels the
// point in the failure message.
void ExpectNear(const CVector2<double>& got, const CVector2<double>& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

// Traced rows: -pi/2 gains one turn and becomes 3pi/2, 2pi loses one and becomes 0, and 7 becomes
// about 0.717. -5pi only rises to -3pi, so the result lands in [0, 2pi) only for inputs less than
// one turn outside that range.
TEST(CMangaViewFloatingGeometry, SetTransformRotWrapsOnceEachWay) {
    struct Row {
        double in, want;
    };
    const Row kRows[] = {
        {-kPi / 2, 3 * kPi / 2},
        {2 * kPi, 0.0},
        {7.0, 7.0 - 2 * kPi},
        {1.0, 1.0},
        {0.0, 0.0},
        // Only one correction: callers pass less than a turn outside.
        {-5 * kPi, -3 * kPi},
    };
    for (const Row& r : kRows) {
        CMangaViewFloating fl(nullptr);
        fl.SetTransformRot(r.in);
        EXPECT_NEAR(fl.TransformRot(), r.want, 1e-12) << r.in;
    }
}

TEST(CMangaViewFloatingGeometry, OffsetAlignsToWholePixelsUnlessScaledWithAFixedDiagonal) {
    struct Row {
        double zoomX, zoomY;
        bool centre;
        double offset, want;
    };
    // Traced rows: at zoom 1.5 on both axes 3.4 stays raw, but with centre set it aligns to 3.0.
    // At zoom 1, 3.4 goes to 3 and 3.5 to 4. Unequal zooms 1 and 2 keep -2.6 raw. Centred at zoom
    // 1, -2.5 goes to -2.0.
    const Row kRows[] = {
        {1.5, 1.5, false, 3.4, 3.4}, {1.5, 1.5, true, 3.4, 3.0},    {1.0, 1.0, false, 3.4, 3.0},
        {1.0, 1.0, false, 3.5, 4.0}, {1.0, 2.0, false, -2.6, -2.6}, {1.0, 1.0, true, -2.5, -2.0},
    };
    for (const Row& r : kRows) {
        CMangaViewFloating fl(nullptr);
        fl.zoomX = r.zoomX;
        fl.zoomY = r.zoomY;
        fl.SetTransformCenter(r.centre);
        // Both axes get the same offset, so one `want` checks both aligned getters.
        fl.offsetX = fl.offsetY = r.offset;
        EXPECT_EQ(fl.TransformOfsX_Align(), r.want) << r.zoomX << " " << r.centre << " " << r.offset;
        EXPECT_EQ(fl.TransformOfsY_Align(), r.want);
    }
}

TEST(CMangaViewFloatingGeometry, EnabledByAnyChangeOrByAFreeOrMeshKind) {
    struct Row {
        const char* what;
        void (*set)(CMangaViewFloating&);
        bool want;
    };
    // Each row changes exactly one thing on a fresh 10x10 box. Only the untouched box reports no
    // transform.
    const Row kRows[] = {
        {"untouched", [](CMangaViewFloating&) {}, false},
        {"moved", [](CMangaViewFloating& f) { f.offsetX = 0.25; }, true},
        {"turned", [](CMangaViewFloating& f) { f.SetTransformRot(0.1); }, true},
        {"zoomed", [](CMangaViewFloating& f) { f.zoomY = 0.5; }, true},
        {"flipped", [](CMangaViewFloating& f) { f.Flip(); }, true},
        {"free", [](CMangaViewFloating& f) { f.kind = CMangaViewFloating::KindFree; }, true},
        {"mesh", [](CMangaViewFloating& f) { f.MeshResize(5, 5); }, true},
    };
    for (const Row& r : kRows) {
        Box b(0, 0, 10, 10);
        r.set(b.fl);
        EXPECT_EQ(b.fl.TransformEnabled(), r.want) << r.what;
    }
}

// The first Flip, on the default kind, sets the flag. Further Flips under the free kind and under
// a mesh leave TransformFlip false.
TEST(CMangaViewFloatingGeometry, FlipLeavesAMeshAlone) {
    Box b(0, 0, 10, 10);
    b.fl.Flip();
    EXPECT_TRUE(b.fl.TransformFlip());
    b.fl.kind = CMangaViewFloating::KindFree;
    b.fl.Flip();
    EXPECT_FALSE(b.fl.TransformFlip());
    b.fl.MeshResize(3, 3);
    b.fl.Flip();
    EXPECT_FALSE(b.fl.TransformFlip());
}

TEST(CMangaViewFloatingGeometry, StoreTransformVTurnsTheZoomedBoxAboutItsCentre) {
    Box b(10, 20, 40, 30);
    b.fl.zoomX = 2.0;
    b.fl.zoomY = 0.5;
    b.fl.offsetX = 3.25;  // unaligned: the corners take the raw offset
    b.fl.offsetY = -1.0;
    b.fl.SetTransformRot(kPi / 2);
    b.fl.flip = true;  // does not change the corners
    // StoreTransformV writes the four corners in the order top-left, top-right, bottom-right,
    // bottom-left.
    b.fl.StoreTransformV();
    // The centre is the box middle (10 + 40/2, 20 + 30/2) plus the raw offsets. The zoomed
    // half-sizes are 40*2/2 = 40 and 30*0.5/2 = 7.5.
    const double cx = 10 + 20 + 3.25, cy = 20 + 15 - 1.0;
    // Corner (−40, −7.5) turned a quarter clockwise is (7.5, −40).
    ExpectNear(b.fl.FreeV(0), {cx + 7.5, cy - 40}, "top-left");
    ExpectNear(b.fl.FreeV(1), {cx + 7.5, cy + 40}, "top-right");
    ExpectNear(b.fl.FreeV(2), {cx - 7.5, cy + 40}, "bottom-right");
    ExpectNear(b.fl.FreeV(3), {cx - 7.5, cy - 40}, "bottom-left");
}

// The 30x40 box has a diagonal of 50. Unzoomed corners give a ratio of 1 and zoom 2 gives 2. A box
// of no size reports 1 even after one of its corners is moved to (100, 100).
TEST(CMangaViewFloatingGeometry, FreeZoomIsTheMeanDiagonalOverTheBoxDiagonal) {
    Box b(0, 0, 30, 40);
    b.fl.StoreTransformV();
    EXPECT_DOUBLE_EQ(b.fl.FreeZoom(), 1.0);
    b.fl.zoomX = b.fl.zoomY = 2.0;
    b.fl.StoreTransformV();
    EXPECT_DOUBLE_EQ(b.fl.FreeZoom(), 2.0);
    Box empty(5, 5, 0, 0);
    empty.fl.FreeV(2) = {100, 100};
    EXPECT_DOUBLE_EQ(empty.fl.FreeZoom(), 1.0);
}

// Every vertex of a fresh grid lies where bilinear interpolation between
// the four corners puts it.
TEST(CMangaViewFloatingGeometry, StoreTransformMInterpolatesTheCorners) {
    // The sizes cover the smallest grid, an odd middle size and the largest size MeshResize
    // accepts.
    for (const int n : {2, 3, 13}) {
        Box b(-4, 7, 60, 45);
        b.fl.zoomX = 1.3;
        b.fl.SetTransformRot(0.4);
        b.fl.MeshResize(n, n);
        EXPECT_TRUE(b.fl.TypeMesh());
        ASSERT_EQ(b.fl.mesh.size(), static_cast<size_t>(n * n));
        const CVector2<double> c0 = b.fl.FreeV(0), c1 = b.fl.FreeV(1), c2 = b.fl.FreeV(2), c3 = b.fl.FreeV(3);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // s and t run from 0 to 1 across the columns and down the rows.
                const double s = static_cast<double>(i) / (n - 1), t = static_cast<double>(j) / (n - 1);
                // The top edge runs from corner 0 to corner 1 and the bottom edge from corner 3 to
                // corner 2, matching the corner order.
                const CVector2<double> top = c0 + (c1 - c0) * s, bottom = c3 + (c2 - c3) * s;
                const CVector2<double> want = top + (bottom - top) * t;
                const CVector2<double> got = b.fl.Mesh(i, j);
                EXPECT_NEAR(got.x, want.x, 1e-9) << n << ": " << i << "," << j;
                EXPECT_NEAR(got.y, want.y, 1e-9) << n << ": " << i << "," << j;
            }
    }
}

TEST(CMangaViewFloatingGeometry, MeshClampsItsIndicesAndItsSize) {
    Box b(0, 0, 40, 40);
    b.fl.MeshResize(5, 5);
    b.fl.Mesh(0, 4) = {-7, 99};
    // On a 5x5 grid, the column -1 clamps to 0 and the row 7 clamps to 4.
    ExpectNear(b.fl.Mesh(-1, 7), {-7, 99}, "(-1, 7) is (0, 4)");
    struct Row {
        int in, want;
    };
    // An unselected list hands 1 (its index −1 plus 2); sizes past 13 and
    // negative ones are no grid either.
    const Row kRows[] = {{1, 2}, {0, 2}, {-3, 2}, {2, 2}, {13, 13}, {40, 13}};
    for (const Row& r : kRows) {
        b.fl.MeshResize(r.in, r.in);
        EXPECT_EQ(b.fl.meshColumns, r.want) << r.in;
        EXPECT_EQ(b.fl.meshRows, r.want) << r.in;
        EXPECT_EQ(b.fl.mesh.size(), static_cast<size_t>(r.want * r.want)) << r.in;
    }
}

TEST(CMangaViewFloatingGeometry, AnchorsAreTheTurnedRect8AroundTheAlignedCentre) {
    Box b(10, 20, 40, 30);
    b.fl.zoomX = 1.5;
    b.fl.zoomY = 0.75;
    b.fl.offsetX = 2.6;  // centre-anchored: aligned to 3
    b.fl.offsetY = -0.4;
    b.fl.SetTransformRot(kPi / 6);
    std::vector<CVector2<double>> got;
    b.fl.GetTransformAnchor8(got);
    CShape shape;
    shape.Rect8(10 + 20 + 3.0, 20 + 15 + 0.0, 60, 22.5, kPi / 6);
    ASSERT_EQ(got.size(), 8u);
    for (int i = 0; i < 8; ++i) ExpectNear(got[i], shape.vertex[i], "anchor");

    // With width and height 0, all eight anchors collapse onto the box origin (5, 6).
    Box zero(5, 6, 0, 0);
    zero.fl.GetTransformAnchor8(got);
    ASSERT_EQ(got.size(), 8u);
    for (const auto& p : got) ExpectNear(p, {5, 6}, "a box of no size");

    // After StoreTransformV, the four anchors are the stored corners.
    b.fl.StoreTransformV();
    b.fl.GetTransformAnchor4(got);
    ASSERT_EQ(got.size(), 4u);
    for (int i = 0; i < 4; ++i) ExpectNear(got[i], b.fl.FreeV(i), "corner");
}

// MoveOffset shifts the stored corners and the mesh vertices by (-7, 2.5) but leaves offsetX at 4.
TEST(CMangaViewFloatingGeometry, MoveOffsetMovesCornersAndVerticesButNotTheBox) {
    Box b(0, 0, 20, 20);
    b.fl.offsetX = 4;
    b.fl.MeshResize(3, 3);
    const CVector2<double> c0 = b.fl.FreeV(0), m11 = b.fl.Mesh(1, 1);
    b.fl.MoveOffset(-7, 2.5);
    ExpectNear(b.fl.FreeV(0), c0 + CVector2<double>(-7, 2.5), "corner");
    ExpectNear(b.fl.Mesh(1, 1), m11 + CVector2<double>(-7, 2.5), "vertex");
    EXPECT_EQ(b.fl.TransformOfsX(), 4.0);
    double x = 0, y = 0;
    b.fl.MeshCenter(&x, &y);
    // On this undeformed 3x3 grid, the mesh centre coincides with vertex (1, 1), so it moves by
    // the same delta.
    EXPECT_NEAR(x, m11.x - 7, 1e-9);
    EXPECT_NEAR(y, m11.y + 2.5, 1e-9);
}

TEST(CMangaViewFloatingGeometry, RotationsTurnClockwiseOnScreen) {
    Box b(0, 0, 20, 10);
    b.fl.StoreTransformV();  // (0, 0), (20, 0), (20, 10), (0, 10)
    double cx = 0, cy = 0;
    b.fl.FreeCenter(&cx, &cy);
    EXPECT_DOUBLE_EQ(cx, 10);
    EXPECT_DOUBLE_EQ(cy, 5);
    // A quarter turn about (10, 5) takes (0, 0), which is (-10, -5) from the centre, to (15, -5).
    // With y growing downward, that is clockwise on screen.
    b.fl.FreeRotate(cx, cy, kPi / 2);
    ExpectNear(b.fl.FreeV(0), {15, -5}, "top-left turned");
    b.fl.MeshResize(2, 2);
    // (20, 10) is (0, 0) turned half a turn about (10, 5), so the new 2x2 grid starts from the
    // unturned box corner.
    b.fl.MeshRotate(10, 5, kPi);
    ExpectNear(b.fl.Mesh(0, 0), {20, 10}, "half a turn");
    b.fl.Mesh(1, 1) = {2.7, -3.9};
    b.fl.MeshInteger();
    // 2.7 becomes 2 and -3.9 becomes -3: each coordinate is truncated toward zero, not floored.
    ExpectNear(b.fl.Mesh(1, 1), {2, -3}, "truncated toward zero");
    EXPECT_EQ(b.fl.MeshZoom(), 1.0);
}

}  // namespace
}  // namespace neet
