/*
 * Checks CScene3D::ObjectIndex, which maps a pixel of the drawn rectangle to the list index of the
 * object whose face lies under it. Among faces under the pixel, the one with the nearest mean
 * depth wins whatever the list order. Hidden objects, cameras, faces nearer than the near distance
 * and faces naming missing vertices are passed over. The stage is returned only when nothing else
 * is hit, and −1 comes back when there is no stage or no bound list.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/scene3d/scene_renderer.h"
#include "tests/engine/scene3d/scene_picture.h"

namespace {

using kvtest::kGreen;
using kvtest::ScenePicture;
using neet::CMesh3D;
using neet::CObject3D;
using neet::CVertices3D;
using neet::NRECT;

// With the camera at the origin looking along +z on a 64 × 48 picture
// (diagonal 80), the point (x, y, z) lands on (32 + 80x/z, 24 − 80y/z): a
// right triangle with its corner on the centre, legs 20 pixels long.
CObject3D* AddTriangle(ScenePicture& s, double z) {
    // A leg of z/4 projects to 80 × (z/4)/z = 20 pixels at any depth, so triangles at different
    // depths cover the same pixels.
    const double leg = z / 4;
    CVertices3D v;
    v.Add(0, 0, z);
    v.Add(leg, 0, z);
    v.Add(0, -leg, z);
    CMesh3D f;
    f.Add(0, 1, 2);
    return s.AddMesh(v, f, kGreen);
}

// A pixel to test and the list index it should pick.
struct Pick {
    int x, y;
    int want;
};

TEST(ObjectIndex, PicksTheNearestFaceUnderThePoint) {
    struct Case {
        const char* name;
        std::function<void(ScenePicture&)> build;
        std::vector<Pick> picks;
    };
    // The triangle covers pixels with x ≥ 32, y ≥ 24 and (x − 32) + (y − 24) < 20. (40, 30) and
    // (33, 25) are inside, (60, 30) and (10, 10) are outside, and (40, 24) and (32, 30) lie on its
    // edges, which count as outside and fall back to the stage at index 0.
    const Case cases[] = {
        {"inside, outside, on an edge (outside), and the stage as fallback",
         [](ScenePicture& s) {
             s.AddStage();
             AddTriangle(s, 80);
         },
         {{40, 30, 1}, {33, 25, 1}, {60, 30, 0}, {10, 10, 0}, {40, 24, 0}, {32, 30, 0}}},
        {"no stage: −1", [](ScenePicture& s) { AddTriangle(s, 80); }, {{40, 30, 0}, {60, 30, -1}}},
        {"nearest mean depth wins, whatever the list order",
         [](ScenePicture& s) {
             // The triangle at depth 40 is nearest and is picked as index 1, although it was added
             // between the others.
             AddTriangle(s, 80);
             AddTriangle(s, 40);
             AddTriangle(s, 120);
         },
         {{40, 30, 1}}},
        {"hidden objects are looked through",
         [](ScenePicture& s) {
             AddTriangle(s, 80);
             AddTriangle(s, 40)->visible = false;
         },
         {{40, 30, 0}}},
        {"faces nearer than the near distance are ignored",
         [](ScenePicture& s) {
             AddTriangle(s, 80);
             AddTriangle(s, 1.5);
         },
         {{40, 30, 0}}},
        {"cameras are never hit, even with faces",
         [](ScenePicture& s) {
             AddTriangle(s, 80);
             AddTriangle(s, 40)->kind = neet::P3D_CAMERA;
         },
         {{40, 30, 0}}},
        {"the stage itself is only the fallback",
         [](ScenePicture& s) {
             AddTriangle(s, 80);
             CObject3D* stage = s.AddStage();
             // Stood up in front, the stage still loses to the triangle behind it at (40, 30), and
             // is picked only at (10, 10), where nothing else is.
             stage->rx = -1.5707963267948966;  // stood up in front of everything
             stage->pz = 20;
         },
         {{40, 30, 0}, {10, 10, 1}}},
        {"faces that name missing vertices are skipped",
         [](ScenePicture& s) {
             AddTriangle(s, 80);
             CObject3D* broken = AddTriangle(s, 40);
             // An idx2 of 3 lies past the three vertices, so the nearer triangle has no usable
             // face and the pick goes through to index 0.
             broken->faces.Face(0)->idx2 = 3;
             broken->faces.Add(-1, 0, 1);
             broken->faces.Add()->num = 9;
         },
         {{40, 30, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenePicture s;
        c.build(s);
        // The camera is set after building, so every case shares the projection worked out above
        // AddTriangle.
        s.LookFromOrigin();
        const NRECT r(0, 0, 64, 48);
        for (const Pick& p : c.picks) EXPECT_EQ(s.scene.ObjectIndex(&r, p.x, p.y), p.want) << p.x << ", " << p.y;
    }
}

// A box seen obliquely must be picked at every pixel from two in past its leftmost drawn pixel on
// the centre row to two short of its rightmost, not only on its edges.
TEST(ObjectIndex, ABoxIsHitAnywhereInsideItsOutline) {
    ScenePicture s;
    s.AddStage();
    s.AddBox(100, kGreen);
    s.Look({0, 50, 0}, -0.5, 0.7, 400);
    const NRECT r(0, 0, 64, 48);
    s.Draw();
    // Every pixel strictly between the box's outermost drawn pixels on the
    // centre row picks it.
    int left = 64, right = -1;
    for (int x = 0; x < 64; ++x) {
        if (s.picture.PixelGet(x, 24) == kGreen) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    ASSERT_LT(left + 4, right);
    for (int x = left + 2; x < right - 1; ++x) EXPECT_EQ(s.scene.ObjectIndex(&r, x, 24), 1) << x;
    // Three pixels left of the outline, only the stage at index 0 remains.
    EXPECT_EQ(s.scene.ObjectIndex(&r, left - 3, 24), 0);
    // A scene never bound to a list by Initialize has nothing to pick and returns −1.
    neet::CScene3D unbound;
    EXPECT_EQ(unbound.ObjectIndex(&r, 32, 24), -1);
}

}  // namespace
