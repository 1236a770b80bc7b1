/*
 * Tests the vertex-list and face-mesh builders. Each test fills a CVertices3D with a shape method
 * and a CMesh3D with the face method of the same shape. It then runs SetFaceNormal, which reads
 * vertex positions through the face indices, and checks counts, normals and positions. Two helpers
 * find a face's centre and check that every face indexes real vertices, has a unit normal and, for
 * convex solids, faces away from the centroid. Further tests pin the limits on division and step
 * counts, axis classification from the bounding box, the Add overloads, winding inversion and the
 * vertex transforms.
 */
#include "engine/scene3d/mesh3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "tests/engine/scene3d/scene3d_expect.h"

namespace {

using kvtest::ExpectSameVec;
using kvtest::ExpectVec;
using kvtest::V3;
using neet::CFace3D;
using neet::CMesh3D;
using neet::CVertices3D;
using neet::kAxisNone;
using neet::TBpp32;

const TBpp32 kBlue(0xFF0000FF);

// Pairs a vertex list with the face list that indexes into it. The two halves are built by
// separate calls, so each case must use matching shapes for both.
struct Solid {
    CVertices3D v;
    CMesh3D f;
};

// Averages the positions of the face's num corners. For example, a quad at (0,0,0), (2,0,0),
// (2,0,2) and (0,0,2) gives (1,0,1). The only caller checks CornersIn first, so every index read
// here names a vertex.
V3 FaceCentre(const CVertices3D& v, const CFace3D& f) {
    V3 c;
    for (int k = 0; k < f.num; ++k) c.Add(&v.Vertex(f.Index(k))->pos);
    c.Mul(1.0 / f.num);
    return c;
}

// Every face index names a vertex, every face normal has length 1 and, for a
// convex solid, points away from the solid's centre.
void ExpectClosedOutward(const Solid& s, bool convex) {
    // The centroid from GetGravity is the reference point. On a convex solid, the offset from it
    // to any face centre has a positive dot product with that face's outward normal.
    double gx, gy, gz;
    s.v.GetGravity(&gx, &gy, &gz);
    const V3 g(gx, gy, gz);
    for (int i = 0; i < s.f.Num(); ++i) {
        SCOPED_TRACE(testing::Message() << "face " << i);
        const CFace3D& f = *s.f.Face(i);
        // ASSERT leaves this helper at the first bad face, so FaceCentre never reads through an
        // out-of-range index.
        ASSERT_TRUE(f.CornersIn(&s.v, f.num));
        EXPECT_NEAR(f.normal.Size(), 1, 1e-12);
        if (convex) {
            V3 out = FaceCentre(s.v, f);
            out.Sub(&g);
            EXPECT_GT(out.DotProduct(&f.normal), 0);
        }
    }
}

TEST(Mesh3D, BuildersCountsAndNormals) {
    struct Case {
        const char* name;
        std::function<void(Solid&)> build;
        int vertices, faces;
        bool convex;
        std::vector<V3> normals;  // empty: not listed
    };
    // Only the box and roof cases are checked for outward faces. The plane and stairway skip that
    // check but still get the index and unit-length checks.
    const Case cases[] = {
        {"box of quads",
         [](Solid& s) {
             s.v.SetBox(100, 100, 100, kBlue);
             s.f.SetBox4();
         },
         8, 6, true,
         {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
        {"box of triangles",
         [](Solid& s) {
             s.v.SetBox(30, 10, 20, kBlue);
             s.f.SetBox3();
         },
         8, 12, true, {}},
        {"bound box",
         [](Solid& s) {
             s.v.SetBound(-3, 5, 1, 2, -7, -1, kBlue);
             s.f.SetBox4();
         },
         8, 6, true, {}},
        {"roof m 0.5",
         [](Solid& s) {
             s.v.SetRoof(100, 20, 30, 0.5, kBlue);
             s.f.SetRoof();
         },
         6, 5, true, {}},
        {"roof m 0",
         [](Solid& s) {
             s.v.SetRoof(100, 20, 30, 0, kBlue);
             s.f.SetRoof();
         },
         6, 5, true, {}},
        {"roof m 0.8",
         [](Solid& s) {
             s.v.SetRoof(100, 20, 30, 0.8, kBlue);
             s.f.SetRoof();
         },
         6, 5, true, {}},
        {"plane",
         [](Solid& s) {
             // One division each way gives a single quad over four corners, with a normal pointing
             // down -y.
             s.v.SetPlaneXZ(200, 200, 1, 1, kBlue);
             s.f.SetPlane4(1, 1);
         },
         4, 1, false, {{0, -1, 0}}},
        {"stairway",
         [](Solid& s) {
             // Five steps at 8 vertices and 2 faces each give 40 vertices and 10 faces, with
             // normals alternating between -z and +y.
             s.v.SetStairway(100, 20, 20, 5, kBlue);
             s.f.SetStairway(5);
         },
         40, 10, false,
         {{0, 0, -1}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, -1},
          {0, 1, 0}, {0, 0, -1}, {0, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Solid s;
        c.build(s);
        // Runs after both halves are built because it reads positions through the face indices.
        s.f.SetFaceNormal(&s.v);
        ASSERT_EQ(s.v.Num(), c.vertices);
        ASSERT_EQ(s.f.Num(), c.faces);
        ExpectClosedOutward(s, c.convex);
        for (size_t i = 0; i < c.normals.size(); ++i) ExpectVec(s.f.Face(int(i))->normal, c.normals[i]);
        for (int i = 0; i < s.v.Num(); ++i) {
            const neet::CVertex3D& v = *s.v.Vertex(i);
            // Every builder sets a vertex's normal to its position scaled to length 1; this check
            // redoes that scaling.
            V3 unit = v.pos;
            unit.SetSize(1);
            ExpectSameVec(v.normal, unit);
            EXPECT_EQ(v.color, kBlue);
            // Every shape in the table sits at y = 0 or above.
            EXPECT_EQ(v.pos.y >= 0, true);
        }
    }
}

TEST(Mesh3D, BuilderPositions) {
    CVertices3D v;
    v.SetBox(100, 100, 100, kBlue);
    // SetBox centres x and z on zero and runs y from 0 to the height. Vertex 0 is a top corner at
    // -x, +z and vertex 6 a bottom corner at +x, -z.
    ExpectSameVec(v.Vertex(0)->pos, {-50, 100, 50});
    ExpectSameVec(v.Vertex(6)->pos, {50, 0, -50});

    v.SetPlaneXZ(200, 200, 1, 1, kBlue);
    const V3 plane[] = {{-100, 0, -100}, {100, 0, -100}, {-100, 0, 100}, {100, 0, 100}};
    for (int i = 0; i < 4; ++i) ExpectSameVec(v.Vertex(i)->pos, plane[i]);
    // The 200 by 200 plane has zero height. x and z tie, so there is no longest axis, and y is
    // both the shortest and the flat axis.
    EXPECT_EQ(v.axisLong, kAxisNone);
    EXPECT_EQ(v.axisShort, neet::kAxisY);
    EXPECT_EQ(v.axisFlat, neet::kAxisY);
    CMesh3D f;
    f.SetPlane4(1, 1);
    EXPECT_EQ(f.Face(0)->num, 4);
    // The vertices run -x-z, +x-z, -x+z, +x+z. Listing corners 0, 1, 3, 2 therefore walks round
    // the quad's edge rather than across its diagonal.
    EXPECT_EQ(std::vector<int>({f.Face(0)->idx0, f.Face(0)->idx1, f.Face(0)->idx2, f.Face(0)->idx3}),
              std::vector<int>({0, 1, 3, 2}));

    // The ridge: over the middle at m 0.5, over the +z eave at m 0.
    struct Roof {
        double m, ridgeZ;
    };
    // With depth 30 the eaves lie at z = +15 and -15, and the ridge sits at z = 15 - 30m. So m 0.5
    // gives 0, m 0 gives +15 and m 1 gives -15, at the roof height of 20.
    for (const Roof& r : {Roof{0.5, 0}, Roof{0, 15}, Roof{1, -15}}) {
        v.SetRoof(100, 20, 30, r.m, kBlue);
        ExpectSameVec(v.Vertex(0)->pos, {-50, 20, r.ridgeZ});
        ExpectSameVec(v.Vertex(1)->pos, {50, 20, r.ridgeZ});
    }

    // The top tread of five 20-high, 20-deep steps.
    v.SetStairway(100, 20, 20, 5, kBlue);
    // Vertices 32 to 39 belong to the fifth step and stay at or below 5 × 20 = 100.
    for (int k = 32; k < 40; ++k) EXPECT_LE(v.Vertex(k)->pos.y, 100);
    // The fifth tread lies at y 100 and spans z 80 to 100.
    ExpectSameVec(v.Vertex(36)->pos, {-50, 100, 100});
    ExpectSameVec(v.Vertex(38)->pos, {50, 100, 80});
    f.SetStairway(5);
    // The last face, the fifth tread, starts at vertex 36.
    EXPECT_EQ(f.Face(9)->idx0, 36);
}

// Division and step counts come from files: none for zero or negative counts
// (no division by zero), at most 1024 however many are asked for.
TEST(Mesh3D, DivisionCountsAreBounded) {
    struct Case {
        int divX, divZ;
        int vertices, faces;
    };
    // A plane gets (divX+1)(divZ+1) vertices and divX·divZ faces, so 2 × 3 gives 12 vertices and 6
    // faces. Counts above 1024 are clamped, so 5000 × 1 gives 1025 × 2 vertices and 1024 faces.
    const Case cases[] = {
        {1, 1, 4, 1},     {2, 3, 12, 6},      {0, 1, 0, 0},         {1, 0, 0, 0},
        {0, 0, 0, 0},     {-1, 2, 0, 0},      {3, -1, 0, 0},        {5000, 1, 1025 * 2, 1024},
        {1, 1 << 30, 2 * 1025, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.divX << " × " << c.divZ);
        Solid s;
        s.v.SetPlaneXZ(200, 100, c.divX, c.divZ, kBlue);
        s.f.SetPlane4(c.divX, c.divZ);
        s.f.SetFaceNormal(&s.v);
        EXPECT_EQ(s.v.Num(), c.vertices);
        EXPECT_EQ(s.f.Num(), c.faces);
        for (int i = 0; i < s.v.Num(); ++i) {
            const V3& p = s.v.Vertex(i)->pos;
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.z)) << i;
            // Clamping must not change the span: every vertex stays inside the 200 by 100
            // rectangle centred on the origin.
            ASSERT_TRUE(p.x >= -100 && p.x <= 100 && p.z >= -50 && p.z <= 50) << i;
        }
        // A plane has no inside, so only the index range and unit normals are checked.
        if (c.faces) ExpectClosedOutward(s, false);
    }

    struct Steps {
        int n, vertices, faces;
    };
    // Step counts clamp the same way: 1 << 30 steps build 1024 steps of 8 vertices and 2 faces
    // each.
    for (const Steps& c : {Steps{5, 40, 10}, Steps{0, 0, 0}, Steps{-3, 0, 0},
                           Steps{1 << 30, 8 * 1024, 2 * 1024}}) {
        SCOPED_TRACE(testing::Message() << c.n << " steps");
        Solid s;
        s.v.SetStairway(100, 20, 20, c.n, kBlue);
        s.f.SetStairway(c.n);
        EXPECT_EQ(s.v.Num(), c.vertices);
        EXPECT_EQ(s.f.Num(), c.faces);
    }
}

TEST(Mesh3D, AxesFromTheBoundingBox) {
    struct Case {
        const char* name;
        double x0, x1, y0, y1, z0, z1;
        int lng, shrt, flat;
    };
    // Axes are numbered 0 for x, 1 for y and 2 for z. Extents of 300, 100 and 200 give longest 0
    // and shortest 1. A zero extent is flat, and when two are flat the later wins and the tie
    // leaves no shortest axis. A point is flat in z.
    const Case cases[] = {
        {"cube", -1, 1, 0, 2, -1, 1, kAxisNone, kAxisNone, kAxisNone},
        {"long x, short y", 0, 300, 0, 100, 0, 200, 0, 1, kAxisNone},
        {"flat x", 0, 0, 0, 5, 0, 10, 2, 0, 0},
        {"flat x and y: last wins, smallest tied", 0, 0, 3, 3, 0, 3, 2, kAxisNone, 1},
        {"tied longest", 0, 4, 0, 1, 0, 4, kAxisNone, 1, kAxisNone},
        {"a point", 1, 1, 1, 1, 1, 1, kAxisNone, kAxisNone, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVertices3D v;
        v.SetBound(c.x0, c.x1, c.y0, c.y1, c.z0, c.z1, kBlue);
        EXPECT_EQ(v.axisLong, c.lng);
        EXPECT_EQ(v.axisShort, c.shrt);
        EXPECT_EQ(v.axisFlat, c.flat);
    }

    // Add leaves the axes alone; Copy and AddClose recompute them; Clear
    // and an empty list have none.
    CVertices3D v;
    // Add leaves the axes unset. Copy and AddClose compute them from the positions: extents 10, 1
    // and 2 give longest x and shortest y.
    v.Add(0, 0, 0);
    v.Add(10, 1, 2);
    EXPECT_EQ(v.axisLong, kAxisNone);
    CVertices3D copy;
    copy.Copy(&v);
    EXPECT_EQ(copy.axisLong, 0);
    EXPECT_EQ(copy.axisShort, 1);
    v.AddClose();
    EXPECT_EQ(v.axisLong, 0);
    v.Clear();
    EXPECT_EQ(v.axisLong, kAxisNone);
    EXPECT_EQ(v.Num(), 0);
    // AddClose on an empty list leaves every axis unset.
    v.AddClose();
    EXPECT_EQ(v.axisShort, kAxisNone);
}

TEST(Mesh3D, AddFormsAndLookups) {
    CVertices3D v;
    const neet::CVertex3D* d = v.Add();
    ExpectSameVec(d->pos, {});
    ExpectSameVec(d->normal, {});
    EXPECT_EQ(d->color, TBpp32(0xFF000000));
    // The position-only Add scales the position to unit length for the normal: (0, 3, 4) has
    // length 5, giving (0, 0.6, 0.8).
    const neet::CVertex3D* g = v.Add(0, 3, 4);
    ExpectVec(g->normal, {0, 0.6, 0.8}, 1e-15);
    EXPECT_EQ(g->color, TBpp32(0xFF808080));
    // The full form stores the normal as given, so (7, 8, 9) is not scaled; the last two values
    // land in e0 and e1.
    const neet::CVertex3D* full = v.Add(1, 2, 3, 7, 8, 9, kBlue, 0.25, 0.75);
    ExpectSameVec(full->normal, {7, 8, 9});
    EXPECT_EQ(full->e1, 0.75);
    // This form also derives the normal from the position, but the origin has no direction, so the
    // normal stays zero.
    const neet::CVertex3D* c = v.Add(0, 0, 0, kBlue, 1, 2);
    ExpectSameVec(c->normal, {});  // no direction from the origin
    EXPECT_EQ(c->e0, 1);
    const neet::CVertex3D copy = *v.Vertex(2);
    EXPECT_EQ(v.Add(&copy)->e0, 0.25);
    EXPECT_EQ(v.Num(), 5);
    // Indices below zero or at Num() return null instead of a vertex.
    EXPECT_EQ(v.Vertex(-1), nullptr);
    EXPECT_EQ(v.Vertex(5), nullptr);

    CMesh3D f;
    // A bare face has zero corners; the three- and four-index forms set num to 3 and 4.
    const CFace3D* e = f.Add();
    EXPECT_EQ(e->num, 0);
    EXPECT_EQ(f.Add(4, 5, 6)->num, 3);
    const CFace3D* q = f.Add(1, 2, 3, 4);
    EXPECT_EQ(q->idx3, 4);
    EXPECT_EQ(f.Face(3), nullptr);
    EXPECT_EQ(f.Face(-1), nullptr);
    CMesh3D other;
    other.Copy(&f);
    EXPECT_EQ(other.Num(), 3);
    EXPECT_EQ(other.Face(2)->idx2, 3);
}

// Only the first three corners feed the normal. A face whose first three indices are not all
// inside the vertex list keeps its old normal. Corners (0,0,0), (1,0,0) and (1,0,1), in that
// order, give (0,-1,0).
TEST(Mesh3D, FaceNormalSkipsFacesOutsideTheVertexList) {
    CVertices3D v;
    v.Add(0, 0, 0);
    v.Add(1, 0, 0);
    v.Add(1, 0, 1);
    CMesh3D f;
    f.Add(0, 1, 2);
    f.Add(0, 1, 9);
    f.Add(-1, 1, 2);
    f.Add(0, 1, 2, 3);  // the fourth corner takes no part in the normal
    f.Add();            // three corners at vertex 0: a zero normal
    // A marker value shows which normals were left untouched.
    for (int i = 1; i < 5; ++i) f.Face(i)->normal.Set(7, 7, 7);
    f.SetFaceNormal(&v);
    ExpectSameVec(f.Face(0)->normal, {0, -1, 0});
    ExpectSameVec(f.Face(1)->normal, {7, 7, 7});
    ExpectSameVec(f.Face(2)->normal, {7, 7, 7});
    ExpectSameVec(f.Face(3)->normal, {0, -1, 0});
    ExpectSameVec(f.Face(4)->normal, {0, 0, 0});

    // Nothing at all to read.
    CVertices3D none;
    // With an empty vertex list every face is out of range, so normals from the previous call
    // survive.
    f.SetFaceNormal(&none);
    ExpectSameVec(f.Face(0)->normal, {0, -1, 0});
}

TEST(Mesh3D, InverseReversesWinding) {
    Solid s;
    s.v.SetBox(10, 10, 10, kBlue);
    s.f.SetBox4();
    s.f.Add(0, 1, 2);
    s.f.Add();
    s.f.SetFaceNormal(&s.v);
    CMesh3D before;
    before.Copy(&s.f);
    // Inverse only reorders the corners, for example turning the triangle 0, 1, 2 into one
    // starting at 2. Normals stay stale until SetFaceNormal runs again, and then each is the
    // negation of its old value; the bare face's zero normal stays zero.
    s.f.Inverse();
    EXPECT_EQ(s.f.Face(0)->idx1, 3);
    EXPECT_EQ(s.f.Face(0)->idx3, 1);
    EXPECT_EQ(s.f.Face(6)->idx0, 2);
    ExpectSameVec(s.f.Face(0)->normal, before.Face(0)->normal);  // not recomputed
    s.f.SetFaceNormal(&s.v);
    for (int i = 0; i < 7; ++i) {
        V3 flipped = before.Face(i)->normal;
        flipped.Inverse();
        ExpectVec(s.f.Face(i)->normal, flipped);
    }
    // A second Inverse restores every face exactly, corner count included.
    s.f.Inverse();
    for (int i = 0; i < s.f.Num(); ++i) {
        const CFace3D &a = *s.f.Face(i), &b = *before.Face(i);
        EXPECT_EQ(std::vector<int>({a.num, a.idx0, a.idx1, a.idx2, a.idx3}),
                  std::vector<int>({b.num, b.idx0, b.idx1, b.idx2, b.idx3}));
    }
}

TEST(Mesh3D, VertexTransforms) {
    CVertices3D v;
    double x = -5, y = -5, z = -5, x1 = -5, y1 = -5, z1 = -5;
    // On an empty list GetBound leaves its outputs unwritten, while GetGravity writes zeros.
    v.GetBound(&x, &x1, &y, &y1, &z, &z1);
    EXPECT_EQ(x, -5);  // an empty list writes nothing
    v.GetGravity(&x, &y, &z);
    ExpectSameVec({x, y, z}, {0, 0, 0});
    // Normalize, Center and Mirror on an empty list leave it empty.
    v.Normalize(1);
    v.Center();
    v.Mirror(true, true, true);
    EXPECT_EQ(v.Num(), 0);

    v.Add(0, 0, 4);
    v.Add(2, 1, 0);
    v.Add(1, -1, 2);
    v.GetGravity(&x, &y, &z);
    // The centroid is ((0+2+1)/3, (0+1-1)/3, (4+0+2)/3) = (1, 0, 2).
    ExpectVec({x, y, z}, {1, 0, 2});
    // Here every coordinate is divided by 4, so (0,0,4) becomes (0,0,1) and (2,1,0) becomes
    // (0.5,0.25,0).
    v.Normalize(1);
    ExpectVec(v.Vertex(0)->pos, {0, 0, 1});
    ExpectVec(v.Vertex(1)->pos, {0.5, 0.25, 0});
    v.Mul(4, 4, 4);
    // Mirror flips within the bounding box, not about zero. With x over 0..2 and z over 0..4, a
    // point becomes (2-x, y, 4-z), so (0,0,4) lands on (2,0,0).
    v.Mirror(true, false, true);  // box x 0..2, z 0..4
    ExpectVec(v.Vertex(0)->pos, {2, 0, 0});
    ExpectVec(v.Vertex(1)->pos, {0, 1, 4});
    ExpectVec(v.Vertex(2)->pos, {1, -1, 2});
    // Center moves the centroid (1,0,2) to the origin, so vertex 2 goes to (0,-1,0) and then Move
    // takes it to (1,1,3).
    v.Center();
    v.GetGravity(&x, &y, &z);
    ExpectVec({x, y, z}, {0, 0, 0});
    v.Move(1, 2, 3);
    ExpectVec(v.Vertex(2)->pos, {1, 1, 3});
    // Normals and axes stay as they were.
    ExpectSameVec(v.Vertex(0)->normal, {0, 0, 1});
    EXPECT_EQ(v.axisLong, kAxisNone);

    CVertices3D origin;
    origin.Add(0, 0, 0);
    // A list at the origin has no size to scale by; Normalize leaves it where it is.
    origin.Normalize(3);
    ExpectSameVec(origin.Vertex(0)->pos, {0, 0, 0});
}

TEST(Mesh3D, Rotate90KeepsTheCosineResidue) {
    // The residue left where an exact zero would be expected. The cases compare it bit for bit, so
    // the rotation must carry it through and not round it away.
    constexpr double c = 6.123233995736766e-17;
    struct Case {
        bool x, y, z;
        V3 from, to;
    };
    const Case cases[] = {
        {true, false, false, {0, 0, 1}, {0, -1, c}},
        {false, true, false, {0, 0, 1}, {-1, 0, c}},
        {false, false, true, {1, 0, 0}, {c, 1, 0}},
        {true, true, false, {0, 1, 0}, {-1, c, c}},
    };
    for (const Case& k : cases) {
        CVertices3D v;
        v.Add(k.from.x, k.from.y, k.from.z);
        v.Rotate90(k.x, k.y, k.z);
        ExpectSameVec(v.Vertex(0)->pos, k.to);
    }
}

}  // namespace
