/*
 * Vector, matrix, plane and triangle geometry for the 3D scene. C44Matrix keeps 16 doubles with
 * the translation in m[12..14] and treats points as row vectors, so GetMul(A, B) gives a matrix
 * that applies A first, then B. The rotation setters and CVector3's RotateArround methods turn
 * points the same way. SetRotorMatrixMul uses this to chain scale, rotations and translation on
 * itself. CPlane3 stores three points and works out its normal from them on each call.
 */
#include "engine/scene3d/math3d.h"

#include <algorithm>
#include <cmath>

namespace neet {

namespace {

CVector3 Minus(const CVector3& a, const CVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

CVector3 Cross(const CVector3& a, const CVector3& b) {
    CVector3 r;
    r.CrossProduct(&a, &b);
    return r;
}

// NaN compares false both ways, so it also gives 0.
int Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

// ---- CVector3 ----

double CVector3::Size() const { return std::sqrt(Sqr()); }

// The length of the difference, so the order of the two points does not matter.
double CVector3::Distance(const CVector3* v) const { return Minus(*v, *this).Size(); }

void CVector3::CrossProduct(const CVector3* a, const CVector3* b) {
    Set(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
}

// Crosses the edges a→b and b→c. The result's direction follows the winding of a, b, c, and it is
// zero for collinear points.
void CVector3::CrossProduct(const CVector3* a, const CVector3* b, const CVector3* c) {
    const CVector3 ab = Minus(*b, *a), bc = Minus(*c, *b);
    CrossProduct(&ab, &bc);
}

// Mirrors v in the plane with normal n by v − 2(n·v)n, which holds only for a unit n. For example,
// n=(0,1,0) and v=(1,−1,0) give k=−2 and a result of (1,1,0).
void CVector3::GetRefrect(const CVector3* v, const CVector3* n) {
    const double k = 2.0 * n->DotProduct(v);
    Set(v->x - k * n->x, v->y - k * n->y, v->z - k * n->z);
}

// A zero vector has no direction and is left unchanged.
void CVector3::SetSize(double len) {
    const double s = Size();
    if (s != 0) Mul(len / s);
}

// Intersects the ray o + t·d with the plane through p with normal n. d need not be unit length,
// since t is measured in multiples of d.
bool CVector3::GetPlaneIntersect(const CVector3* p, const CVector3* n, const CVector3* o,
                                 const CVector3* d) {
    const double nd = n->DotProduct(d);
    if (nd == 0) return false;
    const CVector3 op = Minus(*o, *p);
    const double t = -n->DotProduct(&op) / nd;
    // Written as !(t > 0) so that t = 0, hits behind the origin and NaN are all rejected.
    if (!(t > 0)) return false;
    Set(o->x + t * d->x, o->y + t * d->y, o->z + t * d->z);
    return true;
}

// With a = π/2, (0,1,0) becomes (0,0,−1). SetXRotation builds the same turn as a matrix.
void CVector3::RotateArroundX(double a) {
    const double c = std::cos(a), s = std::sin(a);
    const double ny = y * c + z * s, nz = z * c - y * s;
    y = ny;
    z = nz;
}

void CVector3::RotateArroundY(double a) {
    const double c = std::cos(a), s = std::sin(a);
    const double nx = x * c - z * s, nz = z * c + x * s;
    x = nx;
    z = nz;
}

// With a = π/2, (1,0,0) becomes (0,1,0).
void CVector3::RotateArroundZ(double a) {
    const double c = std::cos(a), s = std::sin(a);
    const double nx = x * c - y * s, ny = x * s + y * c;
    x = nx;
    y = ny;
}

// ---- C44Matrix ----

void C44Matrix::Initialize() { *this = C44Matrix(); }

// The reset is needed because AddMove only writes the translation.
void C44Matrix::SetMove(double x, double y, double z) {
    Initialize();
    AddMove(x, y, z);
}

// Overwrites m[12..14] and keeps every other entry.
void C44Matrix::AddMove(double x, double y, double z) {
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void C44Matrix::SetMul(double sx, double sy, double sz) {
    Initialize();
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
}

void C44Matrix::SetXRotation(double a) {
    Initialize();
    m[5] = std::cos(a);
    m[6] = -std::sin(a);
    m[9] = std::sin(a);
    m[10] = std::cos(a);
}

void C44Matrix::SetYRotation(double a) {
    Initialize();
    m[0] = std::cos(a);
    m[2] = std::sin(a);
    m[8] = -std::sin(a);
    m[10] = std::cos(a);
}

void C44Matrix::SetZRotation(double a) {
    Initialize();
    m[0] = std::cos(a);
    m[1] = std::sin(a);
    m[4] = -std::sin(a);
    m[5] = std::cos(a);
}

// Rotation by angle a about the axis (ax, ay, az). The axis is not normalised here, so it must
// already be unit length.
void C44Matrix::SetRotation(double ax, double ay, double az, double a) {
    Initialize();
    const double co = std::cos(a), C = 1.0 - co, S = std::sin(a);
    m[0] = C * ax * ax + co;
    m[1] = C * ax * ay - S * az;
    m[2] = C * ax * az + S * ay;
    m[4] = C * ax * ay + S * az;
    m[5] = C * ay * ay + co;
    m[6] = C * ay * az - S * ax;
    m[8] = C * ax * az - S * ay;
    m[9] = C * ay * az + S * ax;
    m[10] = C * az * az + co;
}

void C44Matrix::GetMul(const C44Matrix* A, const C44Matrix* B) {
    // The result goes to a buffer first, so A or B may be this, as SetRotorMatrixMul relies on.
    double r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += A->m[i * 4 + k] * B->m[k * 4 + j];
            r[i * 4 + j] = s;
        }
    std::copy(r, r + 16, m);
}

// Only the 3x3 part and the translation are used, so m[3], m[7], m[11] and m[15] play no part.
void C44Matrix::Transform(const CVector3* src, CVector3* dst) const {
    RotTransform(src, dst);
    dst->x += m[12];
    dst->y += m[13];
    dst->z += m[14];
}

void C44Matrix::RotTransform(const CVector3* src, CVector3* dst) const {
    const double x = src->x, y = src->y, z = src->z;  // src may be dst
    dst->Set(x * m[0] + y * m[4] + z * m[8], x * m[1] + y * m[5] + z * m[9],
             x * m[2] + y * m[6] + z * m[10]);
}

void C44Matrix::Normalize() {
    // Each of the first three columns (entries j, 4+j, 8+j) is divided by its sum of squares. A
    // zero column is skipped, so there is no division by zero.
    for (int j = 0; j < 3; ++j) {
        const double sum = m[j] * m[j] + m[4 + j] * m[4 + j] + m[8 + j] * m[8 + j];
        if (sum == 0) continue;
        m[j] /= sum;
        m[4 + j] /= sum;
        m[8 + j] /= sum;
    }
}

void C44Matrix::SetRotorMatrix(const CVector3* c, double a1, double a2, double a3) {
    SetRotorMatrixMul(c, a1, a2, a3, 1, 1, 1);
}

void C44Matrix::SetRotorMatrixMul(const CVector3* c, double a1, double a2, double a3, double sx,
                                  double sy, double sz) {
    C44Matrix rx, ry, r1, r2, t;
    rx.SetXRotation(a1);
    ry.SetYRotation(a2);
    r1.GetMul(&rx, &ry);
    // The third turn is about the object's own z axis as the first two left it.
    r2.SetRotation(r1.m[8], r1.m[9], r1.m[10], a3);
    t.SetMove(c->x, c->y, c->z);
    // Scale comes first so it acts along the object's own axes. The translation t is applied last,
    // so the centre c is not itself rotated.
    SetMul(sx, sy, sz);
    GetMul(this, &r1);
    GetMul(this, &r2);
    GetMul(this, &t);
}

void C44Matrix::SetShadowMatrix() {
    Initialize();
    // Zeroes the y column, which flattens every point onto y = 0.
    m[5] = 0;
}

void C44Matrix::SetSpecularMatrix() {
    Initialize();
    // Negating y mirrors points in the plane y = 0.
    m[5] = -1;
}

// ---- CPlane3 ----

void CPlane3::Set(const CVector3* a, const CVector3* b, const CVector3* c) {
    p0 = *a;
    p1 = *b;
    p2 = *c;
}

// Not unit length: its size is twice the triangle's area, and its direction follows the p0→p1→p2
// winding.
CVector3 CPlane3::Normal() const {
    CVector3 n;
    n.CrossProduct(&p0, &p1, &p2);
    return n;
}

// Returns 1, −1 or 0 from the sign of Normal()·v.
int CPlane3::WitchSide(const CVector3* v) const { return Sign(Normal().DotProduct(v)); }

bool CPlane3::HitToLine(CVector3* out, const CVector3* o, const CVector3* d) const {
    CVector3 n = Normal(), u = *d;
    n.SetSize(1);
    u.SetSize(1);
    // Both vectors are made unit length, so t is the distance from o along d, and k is zero when
    // the line runs parallel to the plane.
    const double k = n.DotProduct(&u);
    if (k == 0) return false;
    const CVector3 op = Minus(*o, p0);
    const double t = -n.DotProduct(&op) / k;
    if (!(t > 0)) return false;
    out->Set(o->x + t * u.x, o->y + t * u.y, o->z + t * u.z);
    return true;
}

bool CPlane3::IsInside(const CVector3* q) const {
    CVector3 c01, c12, c20;
    c01.CrossProduct(&p0, &p1, q);
    c12.CrossProduct(&p1, &p2, q);
    c20.CrossProduct(&p2, &p0, q);
    // For q in the plane, the sub-triangle normals all point the same way when q lies inside, so
    // their pairwise dot products are non-negative. A q on an edge gives a zero normal and still
    // passes.
    const double A = c12.DotProduct(&c01), B = c12.DotProduct(&c20), C = c20.DotProduct(&c01);
    return A * B >= 0 && A * C >= 0 && B * C >= 0 && A * B * C >= 0;
}

// ---- free functions ----

void CVector3GetST(double* s, double* t, const CVector3* a, const CVector3* b,
                   const CVector3* p) {
    *s = 0;
    *t = 0;
    // Solves p = s·a + t·b in x and y by Cramer's rule, ignoring z. For example, a=(1,0), b=(0,1),
    // p=(2,3) give det=1, s=2, t=3. Parallel a and b leave s and t at 0.
    const double det = a->x * b->y - a->y * b->x;
    if (det == 0) return;
    *s = (b->y * p->x - b->x * p->y) / det;
    *t = (a->x * p->y - a->y * p->x) / det;
}

// Separating axes: two triangles are apart exactly when their projections on
// one of these axes are apart. Both normals and the nine edge crossings cover
// triangles in different planes; the in-plane edge normals cover triangles
// in one plane. A zero axis (parallel edges) proves nothing and is skipped.
bool CVector3HitTest(const CVector3* a0, const CVector3* a1, const CVector3* a2,
                     const CVector3* b0, const CVector3* b1, const CVector3* b2) {
    const CVector3 A[3] = {*a0, *a1, *a2}, B[3] = {*b0, *b1, *b2};
    const CVector3 ea[3] = {Minus(A[1], A[0]), Minus(A[2], A[1]), Minus(A[0], A[2])};
    const CVector3 eb[3] = {Minus(B[1], B[0]), Minus(B[2], B[1]), Minus(B[0], B[2])};
    const CVector3 na = Cross(ea[0], ea[1]), nb = Cross(eb[0], eb[1]);
    // A triangle with zero area is reported as not hitting anything.
    if (na.Sqr() == 0 || nb.Sqr() == 0) return false;

    auto apart = [&](const CVector3& axis) {
        if (axis.Sqr() == 0) return false;
        double loA = A[0].DotProduct(&axis), hiA = loA, loB = B[0].DotProduct(&axis), hiB = loB;
        for (int i = 1; i < 3; ++i) {
            const double pa = A[i].DotProduct(&axis), pb = B[i].DotProduct(&axis);
            loA = std::min(loA, pa);
            hiA = std::max(hiA, pa);
            loB = std::min(loB, pb);
            hiB = std::max(hiB, pb);
        }
        // The comparisons are strict, so projections that only touch are not apart, and triangles
        // sharing a point count as a hit.
        return hiA < loB || hiB < loA;
    };

    if (apart(na) || apart(nb)) return false;
    for (const CVector3& e : ea) {
        if (apart(Cross(na, e))) return false;
        for (const CVector3& f : eb)
            if (apart(Cross(e, f))) return false;
    }
    for (const CVector3& f : eb)
        if (apart(Cross(nb, f))) return false;
    return true;
}

}  // namespace neet
