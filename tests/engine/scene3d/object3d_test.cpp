/*
 * Checks CObject3D and CCamera3D through their public fields and calls. Each primitive setter sets
 * the kind and builds the vertex and face lists from stored sizes, and Refresh, Copy and SetBound
 * build them again later from those sizes. Imported meshes keep their own coordinates and reach
 * the requested size through a per-axis scale, so Refresh cannot rebuild them and only Copy from a
 * mesh that still holds its lists restores them. SetBottom places an object by its lowest turned
 * and scaled corner. The camera tests check that SetAim derives the position from aim, distance
 * and angles, and that a stored camera round-trips exactly.
 */
#include "engine/scene3d/object3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "tests/engine/scene3d/scene3d_expect.h"

namespace {

using kvtest::ExpectSameVec;
using kvtest::ExpectVec;
using kvtest::V3;
using neet::CCamera3D;
using neet::CObject3D;
using neet::TBpp32;

constexpr double kPi = std::numbers::pi;
// The lowest height SetBottom assumes for an object with no faces to measure: a camera placed on
// 10 ends at py = 10 − kNoFaces, and an empty mesh placed on 0 ends at −kNoFaces.
constexpr double kNoFaces = 999999999.9;

TEST(CObject3D, NewObjectDefaults) {
    const CObject3D o;
    EXPECT_EQ(o.kind, neet::P3D_NONE);
    EXPECT_EQ(o.color, TBpp32(0xFFFF0000));
    EXPECT_TRUE(o.visible);
    EXPECT_FALSE(o.billboard);
    EXPECT_FALSE(o.defaultCamera);
    EXPECT_FALSE(o.stage);
    EXPECT_EQ(o.divlong, 1);
    EXPECT_EQ(o.divshort, 1);
    EXPECT_TRUE(o.name.empty());
    ExpectSameVec(o.Position(), {0, 0, 0});
    EXPECT_EQ(o.rx + o.ry + o.rz, 0);
    EXPECT_EQ(o.vertices.Num(), 0);
    EXPECT_EQ(o.faces.Num(), 0);
    // A new object's colour is a different constant from ColorDefault().
    EXPECT_EQ(CObject3D::ColorDefault(), TBpp32(0xFF40FF40));
    EXPECT_EQ(CObject3D::ColorStage(), TBpp32(0xFFD0D0D0));
}

// Each setter runs on an object already made a camera, and must replace kind and geometry while
// keeping name and colour. The plane's 2 × 3 divisions give 12 = 3 × 4 vertices and 6 faces, and
// zero divisions give none; the five-step stairway gives 8 vertices and 2 faces per step.
TEST(CObject3D, SettersBuildTheirGeometry) {
    struct Case {
        const char* name;
        std::function<void(CObject3D&)> set;
        neet::TPrimitive3D kind;
        int vertices, faces;
    };
    const Case cases[] = {
        {"box", [](CObject3D& o) { o.SetBox(10, 20, 30); }, neet::P3D_BOX, 8, 6},
        {"plane", [](CObject3D& o) { o.SetPlaneXZ(200, 100, 2, 3); }, neet::P3D_PLANE, 12, 6},
        {"plane, no divisions", [](CObject3D& o) { o.SetPlaneXZ(200, 100, 0, 3); },
         neet::P3D_PLANE, 0, 0},
        {"roof", [](CObject3D& o) { o.SetRoof(100, 20, 30, 0.5); }, neet::P3D_ROOF, 6, 5},
        {"stairway", [](CObject3D& o) { o.SetStairway(100, 20, 20, 5); }, neet::P3D_STAIRWAY,
         40, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObject3D o;
        o.name = L"kept";
        o.color = TBpp32(0xFF123456);
        const CCamera3D cam;
        o.SetCamera(&cam);  // the setters overwrite any kind
        c.set(o);
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(o.name, L"kept");
        EXPECT_EQ(o.color, TBpp32(0xFF123456));
        ASSERT_EQ(o.vertices.Num(), c.vertices);
        ASSERT_EQ(o.faces.Num(), c.faces);
        for (int i = 0; i < o.vertices.Num(); ++i)
            EXPECT_EQ(o.vertices.Vertex(i)->color, TBpp32(0xFF123456));
        for (int i = 0; i < o.faces.Num(); ++i)
            EXPECT_NEAR(o.faces.Face(i)->normal.Size(), 1, 1e-12);
    }
}

// Refresh rebuilds only from stored sizes; for none, camera and imported mesh kinds there are
// none, so the lists SetObj just filled are emptied.
TEST(CObject3D, RefreshEmptiesWhatHasNoSizes) {
    CObject3D mesh;
    mesh.vertices.Add(1, 2, 3);
    mesh.faces.Add(0, 0, 0);
    for (neet::TPrimitive3D k : {neet::P3D_NONE, neet::P3D_CAMERA, neet::P3D_OBJ}) {
        CObject3D o;
        o.SetObj(&mesh.vertices, &mesh.faces, 1, 1, 1);
        o.kind = k;
        o.Refresh();
        EXPECT_EQ(o.vertices.Num(), 0) << k;
        EXPECT_EQ(o.faces.Num(), 0) << k;
    }
}

// A mesh of the given corners as one quadrilateral per four vertices.
void MakeMesh(CObject3D& o, std::initializer_list<V3> corners) {
    neet::CVertices3D v;
    neet::CMesh3D f;
    for (const V3& p : corners) v.Add(p.x, p.y, p.z);
    // Corners left over past a multiple of four form no face.
    for (int i = 0; i + 3 < v.Num(); i += 4) f.Add(i, i + 1, i + 2, i + 3);
    // Sizes 100, 50 and 10 are the targets ImportedMeshScale divides by each extent.
    o.SetObj(&v, &f, 100, 50, 10);
}

TEST(CObject3D, ImportedMeshScale) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::initializer_list<V3> corners;
        V3 scale;
    };
    // Extents 4, 5 and 2 against sizes 100, 50 and 10 give scales 25, 10 and 5. A zero extent, an
    // infinite extent (100/∞ is 0) and one so small that 10/1e-320 overflows each leave that axis
    // at scale 1.
    const Case cases[] = {
        {"solid", {{0, 0, 0}, {4, 5, 2}, {1, 1, 1}, {2, 2, 2}}, {25, 10, 5}},
        {"flat in y", {{0, 3, 0}, {4, 3, 2}, {1, 3, 1}, {2, 3, 2}}, {25, 1, 5}},
        {"a single point", {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}}, {1, 1, 1}},
        {"endless in x", {{0, 0, 0}, {inf, 5, 2}, {1, 1, 1}, {2, 2, 2}}, {1, 10, 5}},
        {"tiny in z", {{0, 0, 0}, {4, 5, 1e-320}, {1, 1, 0}, {2, 2, 0}}, {25, 10, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObject3D o;
        MakeMesh(o, c.corners);
        EXPECT_EQ(o.kind, neet::P3D_OBJ);
        EXPECT_EQ(o.scale.x, c.scale.x);
        EXPECT_EQ(o.scale.y, c.scale.y);
        EXPECT_EQ(o.scale.z, c.scale.z);
        EXPECT_EQ(o.vertices.Num(), 4);  // the model keeps its own coordinates
        EXPECT_EQ(o.faces.Num(), 1);
    }

    CObject3D o;
    MakeMesh(o, {{0, 0, 0}, {4, 5, 2}, {1, 1, 1}, {2, 2, 2}});
    // bound holds the mesh's unscaled extent; its largest y here is 5.
    EXPECT_EQ(o.bound.maxY, 5);
    // New sizes over the same bound give 8/4 = 2 on x, 5/5 = 1 on y and 1/2 = 0.5 on z. The y
    // extent of 5 is the largest, so axisLong is y.
    o.SetObj(8, 5, 1);
    EXPECT_EQ(o.size.x, 8);
    EXPECT_EQ(o.scale.x, 2);
    EXPECT_EQ(o.scale.z, 0.5);
    EXPECT_EQ(o.vertices.axisLong, neet::kAxisY);  // the copy's axes are current
}

TEST(CObject3D, SetBottomStandsTheTurnedObjectOnH) {
    struct Case {
        const char* name;
        std::function<void(CObject3D&)> make;
        double h, py;
    };
    // A box placed on 0 gets py 0, so its y runs from 0 up to its height. With rx = π it spans
    // −100 … 0 and needs py 100. Stood on its side by rz = π/2, a box 200 wide spans y −100 … 100.
    const Case cases[] = {
        {"box", [](CObject3D& o) { o.SetBox(100, 100, 100); }, 0, 0},
        {"box on 50", [](CObject3D& o) { o.SetBox(100, 100, 100); }, 50, 50},
        {"box upside down",
         [](CObject3D& o) {
             o.SetBox(100, 100, 100);
             o.rx = kPi;
         },
         0, 100},
        {"wide box on its side",
         [](CObject3D& o) {
             o.SetBox(200, 10, 10);
             o.rz = kPi / 2;
         },
         0, 100},
        {"roof turned about y keeps its eaves on the ground",
         [](CObject3D& o) {
             o.SetRoof(100, 20, 30, 0.5);
             o.ry = 1.0;
         },
         0, 0},
        {"scaled mesh",
         [](CObject3D& o) {
             MakeMesh(o, {{0, -3, 0}, {1, -3, 0}, {1, 2, 1}, {0, 2, 1}});
             o.SetObj(1, 10, 1);  // scale y 2: the lowest corner at −6
         },
         0, 6},
        {"mesh with a face outside its vertices",
         [](CObject3D& o) {
             MakeMesh(o, {{0, -3, 0}, {1, -3, 0}, {1, 2, 1}, {0, 2, 1}});
             // Faces that name vertex 99, a negative index or nine corners are left out of the
             // measure, so with scale 1 the lowest corner stays at −3.
             o.faces.Add(0, 1, 99);
             o.faces.Add(-7, 0, 1, 2);
             o.faces.Add()->num = 9;
             o.SetObj(1, 5, 1);
         },
         0, 3},
        {"camera", [](CObject3D& o) { o.kind = neet::P3D_CAMERA; }, 10, 10 - kNoFaces},
        {"empty mesh",
         [](CObject3D& o) { o.SetObj(&o.vertices, &o.faces, 1, 1, 1); },
         0, -kNoFaces},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObject3D o;
        o.px = 3;
        o.pz = 4;
        c.make(o);
        // SetBottom changes only py; the px and pz set before make must survive.
        o.SetBottom(c.h);
        EXPECT_NEAR(o.py, c.py, 1e-9);
        EXPECT_EQ(o.px, 3);
        EXPECT_EQ(o.pz, 4);
    }
}

// Copy takes the kind, name, colour, position, angles, divisions and visibility, then rebuilds the
// box from its sizes. The edited vertex therefore comes back at −5, half the width of 10.
TEST(CObject3D, CopyIsDeepAndRestoresAMesh) {
    CObject3D box;
    box.SetBox(10, 20, 30);
    box.name = L"Box3";
    box.color = TBpp32(0xFF00FF00);
    box.px = 5;
    box.rz = 0.5;
    box.divlong = 4;
    box.visible = false;
    box.vertices.Vertex(0)->pos.x = 999;  // derived data: Copy rebuilds it from the sizes
    CObject3D c;
    c.Copy(&box);
    EXPECT_EQ(c.kind, neet::P3D_BOX);
    EXPECT_EQ(c.name, L"Box3");
    EXPECT_EQ(c.color, box.color);
    EXPECT_EQ(c.px, 5);
    EXPECT_EQ(c.rz, 0.5);
    EXPECT_EQ(c.divlong, 4);
    EXPECT_FALSE(c.visible);
    EXPECT_EQ(c.vertices.Vertex(0)->pos.x, -5);
    EXPECT_EQ(c.vertices.Vertex(0)->color, box.color);
    // Resizing the copy must leave the source's box sizes untouched.
    c.SetBox(1, 1, 1);
    EXPECT_EQ(box.box.x, 10);

    CObject3D mesh;
    MakeMesh(mesh, {{0, 0, 0}, {4, 5, 2}, {1, 1, 1}, {2, 2, 2}});
    CObject3D m;
    m.Copy(&mesh);
    EXPECT_EQ(m.vertices.Num(), 4);
    EXPECT_EQ(m.faces.Num(), 1);
    EXPECT_EQ(m.scale.x, 25);
    EXPECT_EQ(m.vertices.axisLong, neet::kAxisY);
    mesh.Refresh();  // an imported mesh has no sizes to rebuild from
    EXPECT_EQ(mesh.vertices.Num(), 0);
    // The emptied mesh gets its lists back only from a copy that still holds them; copying onto
    // itself keeps them.
    mesh.Copy(&m);
    EXPECT_EQ(mesh.vertices.Num(), 4);
    mesh.Copy(&mesh);
    EXPECT_EQ(mesh.vertices.Num(), 4);

    // A null source leaves the object as it was.
    m.Copy(nullptr);
    EXPECT_EQ(m.kind, neet::P3D_OBJ);
    EXPECT_EQ(m.vertices.Num(), 4);
}

// SetBound moves the eight corners to the given extents but keeps the kind and box sizes. Vertex 0
// takes the first x, second y and second z value, (−1, 4, 2), and every corner keeps the object
// colour.
TEST(CObject3D, BoundBoxKeepsTheBoxSizes) {
    CObject3D o;
    o.SetBox(10, 20, 30);
    o.color = TBpp32(0xFF0000FF);
    o.SetBound(-1, 1, 0, 4, -2, 2);
    EXPECT_EQ(o.kind, neet::P3D_BOX);
    EXPECT_EQ(o.box.y, 20);
    ASSERT_EQ(o.vertices.Num(), 8);
    ASSERT_EQ(o.faces.Num(), 6);
    ExpectSameVec(o.vertices.Vertex(0)->pos, {-1, 4, 2});
    EXPECT_EQ(o.vertices.Vertex(7)->color, TBpp32(0xFF0000FF));
}

TEST(CObject3D, MovesAndPredicates) {
    CObject3D o;
    // From the origin, MovePos(2, 3) reaches x 2 and z 3, and MoveY(−4) reaches y −4.
    o.MovePos(2, 3);
    o.MoveY(-4);
    ExpectSameVec(o.Position(), {2, -4, 3});

    struct Case {
        neet::TPrimitive3D kind;
        bool stage, isStage, canDelete, canMove;
    };
    // Only a plane with the stage flag is the stage, and it can be neither deleted nor moved. The
    // flag on a box changes nothing, and a camera can be deleted but not moved.
    const Case cases[] = {
        {neet::P3D_PLANE, true, true, false, false},   {neet::P3D_PLANE, false, false, true, true},
        {neet::P3D_BOX, true, false, true, true},      {neet::P3D_CAMERA, false, false, true, false},
        {neet::P3D_OBJ, false, false, true, true},
    };
    for (const Case& c : cases) {
        o.kind = c.kind;
        o.stage = c.stage;
        EXPECT_EQ(o.IsStage(), c.isStage) << c.kind;
        EXPECT_EQ(o.CanDelete(), c.canDelete) << c.kind;
        EXPECT_EQ(o.CanMove(), c.canMove) << c.kind;
    }
}

TEST(CCamera3D, InitializeLooksDownAtTheOrigin) {
    CCamera3D cam;
    // Distance 600 at pitch −π/6 puts the default eye 600 × sin 30° = 300 above the origin and 600
    // × cos 30° ≈ 519.6 behind it.
    ExpectVec(cam.pos, {0, 300, -519.6152422706632}, 1e-9);
    EXPECT_DOUBLE_EQ(cam.rx, -kPi / 6);
    EXPECT_EQ(cam.angle, 90);
    EXPECT_EQ(cam.distance, 600);

    cam.ry = kPi / 2;
    cam.rx = 0;
    cam.rz = 1;
    cam.angle = 30;
    cam.aim.Set(10, 0, 0);
    cam.distance = 100;
    // A quarter turn about y sets the eye 100 along +x from the aim at x 10, which gives 110; roll
    // and angle do not move it.
    cam.SetAim();
    ExpectVec(cam.pos, {110, 0, 0}, 1e-9);  // yawed a quarter turn: looking along −x
    // Initialize restores the defaults rather than keeping the edited values.
    cam.Initialize();
    ExpectVec(cam.pos, {0, 300, -519.6152422706632}, 1e-9);
}

TEST(CCamera3D, StoredCameraRoundTrip) {
    CCamera3D cam;
    cam.aim.Set(1, 2, 3);
    cam.distance = 250;
    cam.rx = -0.25;
    cam.ry = 0.75;
    cam.rz = 0.125;
    cam.angle = 60;
    cam.SetAim();

    CObject3D o;
    o.SetBox(1, 1, 1);
    o.defaultCamera = true;
    // SetCamera turns any object into a camera, clears defaultCamera and stores the camera's eight
    // values in camera.
    o.SetCamera(&cam);
    EXPECT_EQ(o.kind, neet::P3D_CAMERA);
    EXPECT_FALSE(o.defaultCamera);
    EXPECT_EQ(o.vertices.Num(), 8);  // the lists are not touched
    EXPECT_TRUE(cam.IsSame(o.camera));

    CCamera3D back;
    back.Set(o.camera);
    EXPECT_TRUE(back.IsSame(o.camera));
    ExpectSameVec(back.pos, cam.pos);

    // One bit off in any of the eight values.
    double neet::TPrimitive3DCamera::*fields[] = {
        &neet::TPrimitive3DCamera::ax, &neet::TPrimitive3DCamera::ay,
        &neet::TPrimitive3DCamera::az, &neet::TPrimitive3DCamera::distance,
        &neet::TPrimitive3DCamera::rx, &neet::TPrimitive3DCamera::ry,
        &neet::TPrimitive3DCamera::rz, &neet::TPrimitive3DCamera::angle};
    // IsSame compares every value exactly, so moving a single field by one step toward 1e9 makes
    // it fail.
    for (auto f : fields) {
        neet::TPrimitive3DCamera s = o.camera;
        s.*f = std::nextafter(s.*f, 1e9);
        EXPECT_FALSE(cam.IsSame(s));
    }

    CCamera3D copy;
    cam.pos.Set(0, 0, 0);  // stale: Copy recomputes it
    copy.Copy(&cam);
    ExpectSameVec(copy.pos, back.pos);
    EXPECT_EQ(copy.rz, 0.125);
}

}  // namespace
