// The geometry of the 3D scene: points and directions, 4 × 4 transforms and
// planes through three points.
//
// Doubles throughout; x to the right, y up, z away from the viewer. Vectors
// are row vectors: a point (x, y, z, 1) is multiplied by the matrix from the
// left, so the translation sits in m[12], m[13], m[14] and a product A·B
// applies A first. The fourth column stays (0, 0, 0, 1) under every builder;
// nothing divides by w. Angles are radians.
#pragma once

namespace neet {

class CVector3 {
public:
    double x = 0, y = 0, z = 0;

    CVector3() = default;
    CVector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    explicit CVector3(const CVector3* v) : x(v->x), y(v->y), z(v->z) {}

    void Set(const CVector3* v) { *this = *v; }
    void Set(double x_, double y_, double z_) {
        x = x_;
        y = y_;
        z = z_;
    }
    void Add(const CVector3* v) {
        x += v->x;
        y += v->y;
        z += v->z;
    }
    void Sub(const CVector3* v) {
        x -= v->x;
        y -= v->y;
        z -= v->z;
    }
    void Mul(double k) {
        x *= k;
        y *= k;
        z *= k;
    }
    void Inverse() { Mul(-1.0); }
    double DotProduct(const CVector3* v) const { return x * v->x + y * v->y + z * v->z; }
    double Sqr() const { return x * x + y * y + z * z; }
    double Size() const;
    double Distance(const CVector3* v) const;

    // this = a × b.
    void CrossProduct(const CVector3* a, const CVector3* b);
    // this = (b − a) × (c − b): the turn at b of the path a, b, c, which is
    // how a face's normal is taken from its first three corners.
    void CrossProduct(const CVector3* a, const CVector3* b, const CVector3* c);
    // this = v − 2 (n·v) n, v mirrored in the plane with unit normal n.
    void GetRefrect(const CVector3* v, const CVector3* n);
    // Scales to length len; a zero vector has no direction and stays zero.
    void SetSize(double len);

    // The ray o + t·d against the plane through p with normal n: this = the
    // hit and true when t > 0; false, this untouched, for a ray parallel to
    // the plane, one starting on it, or one pointing away.
    bool GetPlaneIntersect(const CVector3* p, const CVector3* n, const CVector3* o,
                           const CVector3* d);

    void RotateArroundX(double a);  // y toward z
    void RotateArroundY(double a);  // x toward −z
    void RotateArroundZ(double a);  // x toward y
};

class C44Matrix {
public:
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    void Initialize();
    void Set(const C44Matrix* o) { *this = *o; }
    void SetMove(double x, double y, double z);
    // Replaces the translation, keeping the rest: not a second move on top.
    void AddMove(double x, double y, double z);
    void SetMul(double sx, double sy, double sz);
    // Each turns as the matching CVector3::RotateArround* does.
    void SetXRotation(double a);
    void SetYRotation(double a);
    void SetZRotation(double a);
    // Rotation by a about the unit axis (ax, ay, az), in the sense of the x
    // turn for every axis: the axis (1, 0, 0) gives exactly SetXRotation (a),
    // (0, 1, 0) SetYRotation (a), but (0, 0, 1) gives SetZRotation (−a).
    void SetRotation(double ax, double ay, double az, double a);
    // this = A·B: transforming by the result applies A, then B. this may be
    // A or B.
    void GetMul(const C44Matrix* A, const C44Matrix* B);
    void Transform(const CVector3* src, CVector3* dst) const;
    // Transform without the translation row: for directions.
    void RotTransform(const CVector3* src, CVector3* dst) const;
    // Divides each of the three upper columns by the sum of the squares of
    // its entries (not by its length: stored scenes were placed that way);
    // a zero column stays.
    void Normalize();
    // The placement of an object at c turned by a1 about x, then a2 about y,
    // then a3 about its own (turned) z axis.
    void SetRotorMatrix(const CVector3* c, double a1, double a2, double a3);
    // The same with the scale (sx, sy, sz) applied first, in object space.
    void SetRotorMatrixMul(const CVector3* c, double a1, double a2, double a3, double sx,
                           double sy, double sz);
    // Flattens every point onto y = 0.
    void SetShadowMatrix();
    // Mirrors every point in y = 0.
    void SetSpecularMatrix();
};

// A plane through three points; its normal is (p1 − p0) × (p2 − p1), not
// normalised unless an operation says so.
class CPlane3 {
public:
    CVector3 p0, p1, p2;

    void Set(const CVector3* a, const CVector3* b, const CVector3* c);
    // 1, −1 or 0 as n·v is positive, negative or zero; v is taken from the
    // origin, no plane point is subtracted.
    int WitchSide(const CVector3* v) const;
    // The ray from o along d against the plane, with n and d made unit
    // length: out = o + t·d and true for t > 0; false for a parallel ray or
    // t ≤ 0.
    bool HitToLine(CVector3* out, const CVector3* o, const CVector3* d) const;
    // Always 0: nothing measures a plane.
    double Length(const CVector3*) const { return 0.0; }
    // Whether q, meant to lie in the plane, lies inside the triangle p0 p1 p2
    // (edges included).
    bool IsInside(const CVector3* q) const;

private:
    CVector3 Normal() const;
};

// Solves p = s·a + t·b in the x-y plane (z ignored). Both outputs are 0 when
// a and b are parallel.
void CVector3GetST(double* s, double* t, const CVector3* a, const CVector3* b,
                   const CVector3* p);

// Whether the triangles (a0, a1, a2) and (b0, b1, b2) share a point (touching
// counts). A triangle whose corners lie on one line has no area and hits
// nothing.
bool CVector3HitTest(const CVector3* a0, const CVector3* a1, const CVector3* a2,
                     const CVector3* b0, const CVector3* b1, const CVector3* b2);

}  // namespace neet
