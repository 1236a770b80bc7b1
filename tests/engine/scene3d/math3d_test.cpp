/*
 * Tests the 3D math helpers by comparing them with independent references built in this file.
 * TurnAbout and Placed rebuild rotations and object placement step by step from vector operations,
 * so the matrix builders can be checked against them. Hit runs the triangle test in three argument
 * orders and requires one answer. SegmentHitsTriangle crosses edges against triangles, giving a
 * reference for random pairs. Random tests use fixed seeds, so a failing case repeats on every
 * run.
 */
#include "engine/scene3d/math3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "tests/engine/scene3d/scene3d_expect.h"

namespace {

using kvtest::ExpectSameVec;
using kvtest::ExpectVec;
using kvtest::V3;
using neet::C44Matrix;
using neet::CPlane3;

constexpr double kPi = std::numbers::pi;

TEST(CVector3, SizeCrossAndMirror) {
    V3 v(3, 4, 0);
    // (3, 4, 0) already has length 5, so SetSize(5) leaves it unchanged; SetSize(10) scales each
    // component by 2, giving (6, 8, 0).
    v.SetSize(5);
    ExpectVec(v, {3, 4, 0});
    v.SetSize(10);
    ExpectVec(v, {6, 8, 0});
    V3 zero;
    // A zero vector has no direction to scale along, and the test requires it to stay exactly
    // zero.
    zero.SetSize(5);
    ExpectSameVec(zero, {0, 0, 0});

    V3 a(1, 0, 0), b(0, 1, 0), c;
    c.CrossProduct(&a, &b);
    ExpectSameVec(c, {0, 0, 1});
    // The turn at b of the path a, b, c: (b − a) × (c − b).
    V3 p0(0, 0, 0), p1(1, 0, 0), p2(1, 1, 0);
    c.CrossProduct(&p0, &p1, &p2);
    ExpectSameVec(c, {0, 0, 1});

    V3 d(1, -1, 0), n(0, 1, 0), r;
    // Reflecting d = (1, −1, 0) off the normal (0, 1, 0) flips only the component along the
    // normal, giving (1, 1, 0).
    r.GetRefrect(&d, &n);
    ExpectSameVec(r, {1, 1, 0});
    EXPECT_DOUBLE_EQ(V3(1, 2, 2).Size(), 3);
    const V3 far(4, 5, 1);
    // The difference (3, 4, 0) has length 5.
    EXPECT_DOUBLE_EQ(V3(1, 1, 1).Distance(&far), 5);
}

TEST(CVector3, PlaneIntersectMissesLeaveTheOutputAlone) {
    const V3 p(0, 0, 0), n(0, 1, 0);
    struct Case {
        const char* name;
        V3 o, d;
        bool hits;
        V3 at;
    };
    // For the slanted case, the origin (0, 4, 0) plus 2 × (1, −2, 0) reaches y = 0 at (2, 0, 0). A
    // ray that starts on the plane counts as a miss, as do parallel rays and rays leading away.
    const Case cases[] = {
        {"straight down", {1, 5, 2}, {0, -1, 0}, true, {1, 0, 2}},
        {"slanted", {0, 4, 0}, {1, -2, 0}, true, {2, 0, 0}},
        {"from below", {0, -3, 0}, {0, 2, 0}, true, {0, 0, 0}},
        {"parallel", {0, 5, 0}, {1, 0, 0}, false, {}},
        {"pointing away", {0, 5, 0}, {0, 1, 0}, false, {}},
        {"starting on the plane", {3, 0, 3}, {0, -1, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sentinel −7s show that a miss leaves the output untouched rather than zeroing it.
        V3 out(-7, -7, -7);
        EXPECT_EQ(out.GetPlaneIntersect(&p, &n, &c.o, &c.d), c.hits);
        ExpectVec(out, c.hits ? c.at : V3(-7, -7, -7));
    }
}

// v turned by a about the unit axis k in the sense of RotateArroundX:
// v cos a − (k × v) sin a + k (k·v)(1 − cos a).
V3 TurnAbout(const V3& v, const V3& k, double a) {
    // kv is k × v, the term whose sign sets the turning sense matched against RotateArroundX.
    V3 kv;
    kv.CrossProduct(&k, &v);
    const double c = std::cos(a), s = std::sin(a), kd = k.DotProduct(&v) * (1 - c);
    return {v.x * c - kv.x * s + k.x * kd, v.y * c - kv.y * s + k.y * kd,
            v.z * c - kv.z * s + k.z * kd};
}

// The vector rotations and the axis builders describe one rotation sense, and
// SetRotation about a unit axis the sense of the x turn; the placement of
// every scene object rests on them.
TEST(C44Matrix, RotationsAgreeForRandomAngles) {
    // Angles span two full turns either way, so the test also covers wrapped and negative angles.
    std::mt19937 gen(26);
    std::uniform_real_distribution<double> angle(-2 * kPi, 2 * kPi), coord(-100, 100);
    for (int k = 0; k < 200; ++k) {
        const double a = angle(gen);
        const V3 v(coord(gen), coord(gen), coord(gen));
        SCOPED_TRACE(testing::Message() << "a = " << a);
        struct Axis {
            // Each entry pairs a matrix builder with the vector rotation about the same axis, so
            // one loop checks all three.
            void (C44Matrix::*build)(double);
            void (V3::*turn)(double);
        };
        const Axis axes[] = {
            {&C44Matrix::SetXRotation, &V3::RotateArroundX},
            {&C44Matrix::SetYRotation, &V3::RotateArroundY},
            {&C44Matrix::SetZRotation, &V3::RotateArroundZ},
        };
        for (const Axis& ax : axes) {
            C44Matrix m;
            (m.*ax.build)(a);
            V3 turned = v, moved;
            (turned.*ax.turn)(a);
            m.Transform(&v, &moved);
            // The 1e-12 tolerance is absolute, with coordinates up to 100 in size.
            ExpectVec(moved, turned, 1e-12);
        }
        // SetRotation (1, 0, 0, a) is SetXRotation (a) entry for entry.
        C44Matrix x, g;
        x.SetXRotation(a);
        g.SetRotation(1, 0, 0, a);
        // Exact equality here, not a tolerance: the general-axis builder must reduce to the x
        // builder with no rounding drift.
        for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(g.m[i], x.m[i]) << i;
        // About any unit axis.
        V3 axis(coord(gen), coord(gen), coord(gen)), moved;
        // SetRotation is checked only for unit axes, so the random axis is scaled to length 1
        // first.
        axis.SetSize(1);
        g.SetRotation(axis.x, axis.y, axis.z, a);
        g.Transform(&v, &moved);
        ExpectVec(moved, TurnAbout(v, axis, a), 1e-12);
    }
}

// Where the placement of an object puts its vertex v: scaled, turned about
// x, then about y, then about the object's own z axis as those two turns left
// it, then moved to c.
V3 Placed(V3 v, const V3& c, double a1, double a2, double a3, const V3& scale) {
    // Scaling comes first, before any turn, so a scale factor always acts along the object's own
    // axes.
    v = {v.x * scale.x, v.y * scale.y, v.z * scale.z};
    v.RotateArroundX(a1);
    v.RotateArroundY(a2);
    // The third turn is about the object's z axis as the first two turns left it, so (0, 0, 1) is
    // carried through the same x and y turns.
    V3 axis(0, 0, 1);
    axis.RotateArroundX(a1);
    axis.RotateArroundY(a2);
    v = TurnAbout(v, axis, a3);
    v.Add(&c);
    return v;
}

TEST(C44Matrix, RotorMatrixPlacesStepByStep) {
    const V3 c(10, -20, 30);
    struct Case {
        double a1, a2, a3;
        V3 scale;
    };
    const Case cases[] = {
        {0, 0, 0, {1, 1, 1}},         {kPi / 2, 0, 0, {1, 1, 1}},
        {0, kPi / 2, 0, {1, 1, 1}},   {0, 0, kPi / 2, {1, 1, 1}},
        {0.3, -1.1, 2.5, {1, 1, 1}},  {0.3, -1.1, 2.5, {2, 0.5, 3}},
        {kPi, 0.7, -0.4, {-1, 1, 4}},
    };
    const V3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, -5, 7}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a1 << ", " << k.a2 << ", " << k.a3);
        // SetRotorMatrix takes no scale, so it is compared with the reference only in the cases
        // whose scale is all ones.
        const bool unit = k.scale.x == 1 && k.scale.y == 1 && k.scale.z == 1;
        C44Matrix plain, scaled;
        plain.SetRotorMatrix(&c, k.a1, k.a2, k.a3);
        scaled.SetRotorMatrixMul(&c, k.a1, k.a2, k.a3, k.scale.x, k.scale.y, k.scale.z);
        for (const V3& p : points) {
            V3 got;
            scaled.Transform(&p, &got);
            ExpectVec(got, Placed(p, c, k.a1, k.a2, k.a3, k.scale), 1e-9);
            if (unit) {
                plain.Transform(&p, &got);
                ExpectVec(got, Placed(p, c, k.a1, k.a2, k.a3, k.scale), 1e-9);
            }
        }
        // Entries 3, 7, 11 and 15 are the last column; (0, 0, 0, 1) keeps the matrix affine, with
        // no projective part.
        EXPECT_EQ(scaled.m[3], 0);
        EXPECT_EQ(scaled.m[7], 0);
        EXPECT_EQ(scaled.m[11], 0);
        EXPECT_EQ(scaled.m[15], 1);
    }
}

TEST(C44Matrix, ProductAppliesTheLeftFactorFirst) {
    C44Matrix move, turn, moveThenTurn, turnThenMove;
    move.SetMove(10, 0, 0);
    turn.SetYRotation(kPi / 2);
    // With move first, the origin goes to (10, 0, 0), and a quarter turn about y takes it to (0,
    // 0, 10); in the other order, the turn leaves the origin fixed and the move gives (10, 0, 0).
    moveThenTurn.GetMul(&move, &turn);
    turnThenMove.GetMul(&turn, &move);
    const V3 origin;
    V3 a, b;
    moveThenTurn.Transform(&origin, &a);
    turnThenMove.Transform(&origin, &b);
    ExpectVec(a, {0, 0, 10});  // moved to x 10, then turned about the origin
    ExpectVec(b, {10, 0, 0});

    // GetMul into one of its own factors.
    move.GetMul(&move, &turn);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(move.m[i], moveThenTurn.m[i]);
}

TEST(C44Matrix, BuildersAndTransforms) {
    const V3 p(3, 7, -2);
    V3 out;
    C44Matrix m;
    // The shadow matrix drops y to 0; the specular matrix negates y.
    m.SetShadowMatrix();
    m.Transform(&p, &out);
    ExpectSameVec(out, {3, 0, -2});
    m.SetSpecularMatrix();
    m.Transform(&p, &out);
    ExpectSameVec(out, {3, -7, -2});

    // AddMove replaces the translation and keeps the rest.
    m.SetMul(2, 2, 2);
    // The second AddMove replaces the first: p scaled by 2 is (6, 14, −4), plus (5, 6, 7) gives
    // (11, 20, 3).
    m.AddMove(1, 1, 1);
    m.AddMove(5, 6, 7);
    m.Transform(&p, &out);
    ExpectSameVec(out, {11, 20, 3});
    // RotTransform skips the translation, leaving only the scaled (6, 14, −4).
    m.RotTransform(&p, &out);
    ExpectSameVec(out, {6, 14, -4});

    // Transform in place.
    out = p;
    // Source and destination are the same vector, so Transform must read every component before
    // writing any.
    m.Transform(&out, &out);
    ExpectSameVec(out, {11, 20, 3});

    C44Matrix id;
    id.SetMove(1, 2, 3);
    // Initialize resets to identity and discards the earlier move.
    id.Initialize();
    id.Transform(&p, &out);
    ExpectSameVec(out, p);
}

TEST(C44Matrix, NormalizeDividesBySumOfSquares) {
    C44Matrix m;
    // The columns here are (m[0], m[4], m[8]) and so on; the third column (0, 0, 3) has sum of
    // squares 9, so it becomes 1/3.
    m.SetMul(2, 0, 3);
    m.m[4] = 1;  // first column (2, 1, 0): sum of squares 5
    m.m[12] = 9;
    m.Normalize();
    EXPECT_DOUBLE_EQ(m.m[0], 2.0 / 5);
    EXPECT_DOUBLE_EQ(m.m[4], 1.0 / 5);
    EXPECT_EQ(m.m[8], 0);
    EXPECT_EQ(m.m[5], 0);  // a zero column stays
    EXPECT_DOUBLE_EQ(m.m[10], 1.0 / 3);
    EXPECT_EQ(m.m[12], 9);  // the translation row is not a column of the turn

    C44Matrix two;
    two.SetMul(2, 1, 1);
    two.Normalize();
    EXPECT_EQ(two.m[0], 0.5);  // 2 / 4, not 2 / 2
}

TEST(CPlane3, SideHitAndInside) {
    CPlane3 pl;
    const V3 a(0, 0, 0), b(4, 0, 0), c(0, 0, 4);  // normal (b − a) × (c − b) points down
    pl.Set(&a, &b, &c);
    const V3 up(0, 5, 0), down(1, -1, 1), flat(7, 0, 7);
    // The normal points down, so a point below returns 1 and a point above returns −1; a point in
    // the plane, even outside the triangle, returns 0.
    EXPECT_EQ(pl.WitchSide(&up), -1);
    EXPECT_EQ(pl.WitchSide(&down), 1);
    EXPECT_EQ(pl.WitchSide(&flat), 0);
    EXPECT_EQ(pl.Length(&up), 0.0);

    struct Hit {
        const char* name;
        V3 o, d;
        bool hits;
        V3 at;
    };
    const Hit hits[] = {
        {"long direction", {1, 10, 1}, {0, -50, 0}, true, {1, 0, 1}},
        {"slanted", {0, 3, 0}, {3, -3, 0}, true, {3, 0, 0}},
        {"parallel", {0, 3, 0}, {1, 0, 0}, false, {}},
        {"away", {0, 3, 0}, {0, 1, 0}, false, {}},
        {"on the plane", {1, 0, 1}, {0, -1, 0}, false, {}},
    };
    for (const Hit& h : hits) {
        SCOPED_TRACE(h.name);
        V3 out(-7, -7, -7);
        // Slanted case: (0, 3, 0) plus 1 × (3, −3, 0) lands on (3, 0, 0). The other misses leave
        // the −7 sentinel in place.
        EXPECT_EQ(pl.HitToLine(&out, &h.o, &h.d), h.hits);
        ExpectVec(out, h.hits ? h.at : V3(-7, -7, -7));
    }

    struct In {
        V3 q;
        bool inside;
    };
    // The triangle spans x, z ≥ 0 with x + z ≤ 4; corners, edge points such as (2, 0, 0), and
    // hypotenuse points such as (2, 0, 2) all count as inside.
    const In ins[] = {
        {{1, 0, 1}, true},  {{0, 0, 0}, true},  {{2, 0, 0}, true},   {{2, 0, 2}, true},
        {{3, 0, 3}, false}, {{-1, 0, 1}, false}, {{1, 0, -0.5}, false},
    };
    for (const In& i : ins) {
        SCOPED_TRACE(testing::Message() << i.q.x << ", " << i.q.z);
        EXPECT_EQ(pl.IsInside(&i.q), i.inside);
    }
}

TEST(CVector3GetST, SolvesInTheXYPlane) {
    struct Case {
        V3 a, b, p;
        double s, t;
    };
    // Only x and y are solved: p = s·a + t·b, so (3, 1) = 1·(2, 0) + 1·(1, 1). The z values are
    // ignored. A degenerate pair yields 0, 0 and overwrites the −1 seeds.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {2, 3, 9}, 2, 3},
        {{2, 0, 0}, {1, 1, 0}, {3, 1, 0}, 1, 1},
        {{1, 1, 0}, {2, 2, 5}, {3, 3, 0}, 0, 0},  // parallel
        {{0, 0, 1}, {0, 1, 0}, {1, 1, 1}, 0, 0},  // a has no x-y part
    };
    for (const Case& c : cases) {
        double s = -1, t = -1;
        neet::CVector3GetST(&s, &t, &c.a, &c.b, &c.p);
        EXPECT_DOUBLE_EQ(s, c.s);
        EXPECT_DOUBLE_EQ(t, c.t);
    }
}

bool Hit(const V3 (&a)[3], const V3 (&b)[3]) {
    // The answer must not change when the triangles are swapped or when the vertices of each are
    // reordered; the agreed value is returned.
    const bool ab = neet::CVector3HitTest(&a[0], &a[1], &a[2], &b[0], &b[1], &b[2]);
    const bool ba = neet::CVector3HitTest(&b[0], &b[1], &b[2], &a[0], &a[1], &a[2]);
    const bool turned = neet::CVector3HitTest(&a[2], &a[0], &a[1], &b[1], &b[0], &b[2]);
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(ab, turned);
    return ab;
}

TEST(CVector3HitTest, TrianglePairs) {
    struct Case {
        const char* name;
        V3 a[3], b[3];
        bool hits;
    };
    // The ground triangle lies in y = 0. Touching at a corner or along an edge counts as a hit.
    // The zero-area "triangle", a segment through the ground, counts as a miss even though it
    // crosses it.
    const V3 ground[3] = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}};
    const Case cases[] = {
        {"piercing", {ground[0], ground[1], ground[2]}, {{1, -1, 1}, {1, 1, 1}, {1, 1, 3}}, true},
        {"above", {ground[0], ground[1], ground[2]}, {{1, 1, 1}, {2, 2, 1}, {1, 2, 2}}, false},
        {"parallel planes", {ground[0], ground[1], ground[2]}, {{0, 1, 0}, {4, 1, 0}, {0, 1, 4}},
         false},
        {"sharing a corner", {ground[0], ground[1], ground[2]}, {{4, 0, 0}, {5, 3, 0}, {6, 0, 1}},
         true},
        {"crossing beside", {ground[0], ground[1], ground[2]}, {{3, -1, 3}, {3, 1, 3}, {5, 0, 5}},
         false},
        {"coplanar overlap", {ground[0], ground[1], ground[2]}, {{1, 0, 1}, {5, 0, 1}, {1, 0, 5}},
         true},
        {"coplanar inside", {ground[0], ground[1], ground[2]}, {{0.5, 0, 0.5}, {1, 0, 0.5}, {0.5, 0, 1}},
         true},
        {"coplanar apart", {ground[0], ground[1], ground[2]}, {{3, 0, 3}, {6, 0, 3}, {3, 0, 6}},
         false},
        {"coplanar sharing an edge", {ground[0], ground[1], ground[2]},
         {{4, 0, 0}, {0, 0, 4}, {4, 0, 4}}, true},
        {"no area", {ground[0], ground[1], ground[2]}, {{1, -1, 1}, {1, 0, 1}, {1, 1, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hit(c.a, c.b), c.hits);
    }
}

// Whether the segment p–q meets the triangle (inclusive).
bool SegmentHitsTriangle(const V3& p, const V3& q, const V3 (&t)[3]) {
    // The triangle is written as t[0] + u·e1 + v·e2 and the segment as p + k·(q − p), and the
    // system is solved with cross and dot products. det is zero when the segment runs parallel to
    // the triangle's plane, which is then treated as a miss, so coplanar overlaps never reach this
    // check.
    V3 e1 = t[1], e2 = t[2], d = q, h, s = p, w;
    e1.Sub(&t[0]);
    e2.Sub(&t[0]);
    d.Sub(&p);
    h.CrossProduct(&d, &e2);
    const double det = e1.DotProduct(&h);
    if (det == 0) return false;
    s.Sub(&t[0]);
    const double u = s.DotProduct(&h) / det;
    w.CrossProduct(&s, &e1);
    const double v = d.DotProduct(&w) / det, k = e2.DotProduct(&w) / det;
    // Each bound is inclusive, so grazing an edge, a corner or a segment end counts as meeting.
    return u >= 0 && v >= 0 && u + v <= 1 && k >= 0 && k <= 1;
}

// Two triangles in general position meet exactly when an edge of one crosses
// the other: a reference independent of separating axes.
TEST(CVector3HitTest, AgreesWithEdgeCrossingsOnRandomPairs) {
    std::mt19937 gen(1026);
    std::uniform_real_distribution<double> coord(-1, 1);
    int hits = 0;
    for (int k = 0; k < 3000; ++k) {
        V3 a[3], b[3];
        for (V3& v : a) v.Set(coord(gen), coord(gen), coord(gen));
        // Shifting b by 0.5 in x makes hits and misses both common; the bounds at the end check
        // that.
        for (V3& v : b) v.Set(coord(gen) + 0.5, coord(gen), coord(gen));
        bool want = false;
        // Every edge of each triangle is tested against the other triangle, since either triangle
        // may be the one pierced.
        for (int i = 0; i < 3; ++i) {
            want = want || SegmentHitsTriangle(a[i], a[(i + 1) % 3], b);
            want = want || SegmentHitsTriangle(b[i], b[(i + 1) % 3], a);
        }
        hits += want;
        EXPECT_EQ(Hit(a, b), want) << "pair " << k;
    }
    EXPECT_GT(hits, 300);  // both outcomes are well represented
    EXPECT_LT(hits, 2700);
}

}  // namespace
