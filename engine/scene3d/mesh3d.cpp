/*
 * Builds and edits one model's vertex list and face list. Each vertex builder lays down positions
 * in a fixed corner order, and the matching CMesh3D face builder names those positions by index,
 * so a pair must be called with the same counts. Counts pass through Divisions on both sides, so
 * even a clamped count gives indices that match. AddClose derives the axis fields from the
 * bounding box after every builder and Copy, while Add and the transforms leave them stale.
 * SetFaceNormal reads positions through the face indices and skips any face whose corners fall
 * outside the list.
 */
#include "engine/scene3d/mesh3d.h"

#include <algorithm>
#include <cmath>

namespace neet {

namespace {

// A division or step count from a builder's caller: 0 for none (zero or
// negative), at most kMaxPrimitiveDivisions.
int Divisions(int n) { return std::clamp(n, 0, kMaxPrimitiveDivisions); }

// Points the normal from the origin to the vertex; a vertex at the origin keeps the zero vector,
// because SetSize leaves a zero length alone.
CVector3 UnitFromOrigin(double x, double y, double z) {
    CVector3 n(x, y, z);
    n.SetSize(1);
    return n;
}

}  // namespace

// ---- CVertices3D ----

CVertex3D* CVertices3D::Vertex(int i) {
    // The test against Num turns a negative or too large index into null instead of a read past
    // the vector.
    return i >= 0 && i < Num() ? &vertices_[static_cast<size_t>(i)] : nullptr;
}

const CVertex3D* CVertices3D::Vertex(int i) const {
    // Reuses the bounds check of the non-const form; the cast only lets it call that form, and
    // nothing is written.
    return const_cast<CVertices3D*>(this)->Vertex(i);
}

void CVertices3D::Clear() {
    vertices_.clear();
    axisLong = axisShort = axisFlat = kAxisNone;
}

void CVertices3D::Copy(const CVertices3D* src) {
    // A self-copy skips the assignment, but the axes are recomputed either way.
    if (src != this) vertices_ = src->vertices_;
    AddClose();
}

CVertex3D* CVertices3D::Add(const CVertex3D* v) {
    vertices_.push_back(*v);
    return &vertices_.back();
}

CVertex3D* CVertices3D::Add() { return &vertices_.emplace_back(); }

CVertex3D* CVertices3D::Add(double x, double y, double z, double nx, double ny, double nz,
                            TBpp32 color, double e0, double e1) {
    return &vertices_.emplace_back(CVertex3D{{x, y, z}, {nx, ny, nz}, color, e0, e1});
}

CVertex3D* CVertices3D::Add(double x, double y, double z, TBpp32 color, double e0, double e1) {
    return &vertices_.emplace_back(CVertex3D{{x, y, z}, UnitFromOrigin(x, y, z), color, e0, e1});
}

CVertex3D* CVertices3D::Add(double x, double y, double z) {
    return Add(x, y, z, TBpp32(0xFF808080), 0, 0);
}

void CVertices3D::Append(double x, double y, double z, TBpp32 color) { Add(x, y, z, color, 0, 0); }

void CVertices3D::AddClose() {
    axisLong = axisShort = axisFlat = kAxisNone;
    // An empty list keeps every axis at kAxisNone; the guard also stops lo and hi being read
    // unset, since GetBound writes nothing for an empty list.
    if (vertices_.empty()) return;
    double lo[3], hi[3];
    GetBound(&lo[0], &hi[0], &lo[1], &hi[1], &lo[2], &hi[2]);
    double e[3];
    for (int a = 0; a < 3; ++a) e[a] = std::fabs(hi[a] - lo[a]);
    // Example: extents (2, 0, 1) give x longest, y shortest and y flat; extents (2, 2, 1) give no
    // longest axis, because 2 > 2 fails, but z shortest. A later flat axis overwrites an earlier
    // one.
    for (int a = 0; a < 3; ++a) {
        const double o1 = e[(a + 1) % 3], o2 = e[(a + 2) % 3];
        if (e[a] > o1 && e[a] > o2) axisLong = a;
        if (e[a] < o1 && e[a] < o2) axisShort = a;
        if (e[a] == 0) axisFlat = a;
    }
}

void CVertices3D::GetBound(double* minX, double* maxX, double* minY, double* maxY, double* minZ,
                           double* maxZ) const {
    if (vertices_.empty()) return;
    // Starting from the first vertex rather than from infinities makes the box exactly the span of
    // the points.
    CVector3 lo = vertices_[0].pos, hi = lo;
    for (const CVertex3D& v : vertices_) {
        lo.Set(std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y), std::min(lo.z, v.pos.z));
        hi.Set(std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y), std::max(hi.z, v.pos.z));
    }
    *minX = lo.x;
    *maxX = hi.x;
    *minY = lo.y;
    *maxY = hi.y;
    *minZ = lo.z;
    *maxZ = hi.z;
}

void CVertices3D::GetGravity(double* x, double* y, double* z) const {
    CVector3 sum;
    for (const CVertex3D& v : vertices_) sum.Add(&v.pos);
    // Dividing only when there are vertices leaves an empty list at the zero sum.
    if (!vertices_.empty()) sum.Mul(1.0 / static_cast<double>(vertices_.size()));
    *x = sum.x;
    *y = sum.y;
    *z = sum.z;
}

void CVertices3D::Normalize(double size) {
    double far = 0;
    for (const CVertex3D& v : vertices_) far = std::max(far, v.pos.Size());
    // The negated test also returns when far is NaN. Example: with the farthest vertex at 4 and
    // size 2, every position is scaled by 0.5.
    if (!(far > 0)) return;
    for (CVertex3D& v : vertices_) v.pos.Mul(size / far);
}

void CVertices3D::Mul(double sx, double sy, double sz) {
    for (CVertex3D& v : vertices_) v.pos.Set(v.pos.x * sx, v.pos.y * sy, v.pos.z * sz);
}

void CVertices3D::Move(double dx, double dy, double dz) {
    const CVector3 d(dx, dy, dz);
    for (CVertex3D& v : vertices_) v.pos.Add(&d);
}

void CVertices3D::Center() {
    double x, y, z;
    GetGravity(&x, &y, &z);
    Move(-x, -y, -z);
}

void CVertices3D::Mirror(bool x, bool y, bool z) {
    if (vertices_.empty()) return;
    double lo[3], hi[3];
    GetBound(&lo[0], &hi[0], &lo[1], &hi[1], &lo[2], &hi[2]);
    const bool on[3] = {x, y, z};
    for (CVertex3D& v : vertices_) {
        double* c[3] = {&v.pos.x, &v.pos.y, &v.pos.z};
        // Reflects within the box, so the box itself is unchanged: with x in [1, 5], x = 2 becomes
        // 5 − (2 − 1) = 4.
        for (int a = 0; a < 3; ++a)
            if (on[a]) *c[a] = hi[a] - (*c[a] - lo[a]);
    }
}

void CVertices3D::Rotate90(bool x, bool y, bool z) {
    constexpr double c = 6.123233995736766e-17;  // cos(π/2) in doubles
    // The turns run x, then y, then z, each on the already turned point; every Set reads the old
    // coordinates as its arguments before writing. For example, the x turn sends (0, 1, 0) to (0,
    // c, 1).
    for (CVertex3D& v : vertices_) {
        CVector3& p = v.pos;
        if (x) p.Set(p.x, p.y * c - p.z, p.z * c + p.y);
        if (y) p.Set(p.x * c - p.z, p.y, p.z * c + p.x);
        if (z) p.Set(p.x * c - p.y, p.y * c + p.x, p.z);
    }
}

void CVertices3D::SetBox(double w, double h, double d, TBpp32 color) {
    const double a = w / 2, c = d / 2;
    // x and z are centred on 0, and y runs from 0 up to h.
    SetBound(-a, a, 0, h, -c, c, color);
}

void CVertices3D::SetBound(double x0, double x1, double y0, double y1, double z0, double z1,
                           TBpp32 color) {
    Clear();
    // The top ring (y1) comes first, then the bottom ring (y0) in the same x–z order, so corner k
    // + 4 lies directly below corner k; the box face builders rely on this.
    Append(x0, y1, z1, color);
    Append(x1, y1, z1, color);
    Append(x1, y1, z0, color);
    Append(x0, y1, z0, color);
    Append(x0, y0, z1, color);
    Append(x1, y0, z1, color);
    Append(x1, y0, z0, color);
    Append(x0, y0, z0, color);
    AddClose();
}

void CVertices3D::SetPlaneXZ(double w, double d, int divX, int divZ, TBpp32 color) {
    Clear();
    const int nx = Divisions(divX), nz = Divisions(divZ);
    if (nx > 0 && nz > 0) {
        for (int j = 0; j <= nz; ++j) {
            // Example: w = 2 and divX = 2 give x = −1, 0, 1. Row j starts at index j·(nx + 1).
            const double z = d / nz * j - d / 2;
            for (int i = 0; i <= nx; ++i) Append(w / nx * i - w / 2, 0, z, color);
        }
    }
    AddClose();
}

void CVertices3D::SetRoof(double x, double y, double z, double m, TBpp32 color) {
    Clear();
    // r is the ridge's z: m = 0 puts the ridge over the +z eave at z/2, and m = 0.5 puts it over
    // the centre.
    const double a = x / 2, r = (0.5 - m) * z;
    Append(-a, y, r, color);
    Append(a, y, r, color);
    Append(-a, 0, -z / 2, color);
    Append(a, 0, -z / 2, color);
    Append(-a, 0, z / 2, color);
    Append(a, 0, z / 2, color);
    AddClose();
}

void CVertices3D::SetStairway(double x, double y, double z, int n, TBpp32 color) {
    Clear();
    const double a = x / 2;
    const int steps = Divisions(n);
    for (int i = 0; i < steps; ++i) {
        // Step i's riser stands at depth f, from height lo to hi. Its tread lies at height hi,
        // from f back to b, so the next riser starts where this tread ends.
        const double lo = i * y, hi = (i + 1) * y, f = i * z, b = (i + 1) * z;
        Append(-a, hi, f, color);
        Append(a, hi, f, color);
        Append(a, lo, f, color);
        Append(-a, lo, f, color);
        Append(-a, hi, b, color);
        Append(a, hi, b, color);
        Append(a, hi, f, color);
        Append(-a, hi, f, color);
    }
    AddClose();
}

// ---- CFace3D ----

int CFace3D::Index(int corner) const {
    const int idx[4] = {idx0, idx1, idx2, idx3};
    // corner runs from 0 to 3; for a triangle, idx3 is returned as stored.
    return idx[corner];
}

bool CFace3D::CornersIn(const CVertices3D* v, int corners) const {
    // Zero corners pass trivially; an index outside the list fails through Vertex returning null.
    if (corners < 0 || corners > 4) return false;
    for (int k = 0; k < corners; ++k)
        if (!v->Vertex(Index(k))) return false;
    return true;
}

// ---- CMesh3D ----

CFace3D* CMesh3D::Face(int i) {
    return i >= 0 && i < Num() ? &faces_[static_cast<size_t>(i)] : nullptr;
}

const CFace3D* CMesh3D::Face(int i) const { return const_cast<CMesh3D*>(this)->Face(i); }

void CMesh3D::Clear() { faces_.clear(); }

void CMesh3D::Copy(const CMesh3D* src) {
    if (src != this) faces_ = src->faces_;
}

CFace3D* CMesh3D::Add(const CFace3D* f) {
    faces_.push_back(*f);
    return &faces_.back();
}

CFace3D* CMesh3D::Add() { return &faces_.emplace_back(); }

CFace3D* CMesh3D::Add(int a, int b, int c) {
    // A triangle stores 0 as its unused fourth index and keeps a zero normal until SetFaceNormal
    // runs.
    return &faces_.emplace_back(CFace3D{3, a, b, c, 0, {}});
}

CFace3D* CMesh3D::Add(int a, int b, int c, int d) {
    return &faces_.emplace_back(CFace3D{4, a, b, c, d, {}});
}

void CMesh3D::SetBox3() {
    Clear();
    // Each pair splits one quadrilateral of SetBox4, in the same order and winding: the top 0, 1,
    // 2, 3 becomes 0, 1, 2 and 2, 3, 0.
    static constexpr int tri[12][3] = {{0, 1, 2}, {2, 3, 0}, {1, 5, 6}, {6, 2, 1},
                                       {3, 2, 6}, {6, 7, 3}, {3, 7, 4}, {4, 0, 3},
                                       {1, 0, 4}, {4, 5, 1}, {4, 7, 6}, {6, 5, 4}};
    for (const auto& t : tri) Add(t[0], t[1], t[2]);
}

void CMesh3D::SetBox4() {
    Clear();
    Add(0, 1, 2, 3);  // top
    Add(1, 5, 6, 2);  // +x
    Add(3, 2, 6, 7);  // −z
    Add(3, 7, 4, 0);  // −x
    Add(1, 0, 4, 5);  // +z
    Add(4, 7, 6, 5);  // bottom
}

void CMesh3D::SetPlane4(int divX, int divZ) {
    Clear();
    const int nx = Divisions(divX), nz = Divisions(divZ);
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            // Cell (i, j) takes two corners from grid row j and the two above them in row j + 1;
            // for nx = 2 the first cell is 0, 1, 4, 3.
            const int n = j * (nx + 1) + i;
            Add(n, n + 1, n + nx + 2, n + nx + 1);
        }
}

void CMesh3D::SetRoof() {
    Clear();
    Add(0, 1, 3, 2);  // slope toward −z
    Add(2, 3, 5, 4);  // bottom
    Add(1, 0, 4, 5);  // slope toward +z
    Add(0, 2, 4);     // gable facing −x
    Add(1, 5, 3);     // gable facing +x
}

void CMesh3D::SetStairway(int n) {
    Clear();
    const int steps = Divisions(n);
    for (int i = 0; i < steps; ++i) {
        // Each step uses eight vertices, in the order CVertices3D::SetStairway appends them.
        const int b = 8 * i;
        Add(b, b + 1, b + 2, b + 3);      // riser, facing −z
        Add(b + 4, b + 5, b + 6, b + 7);  // tread, facing +y
    }
}

void CMesh3D::SetFaceNormal(const CVertices3D* v) {
    for (CFace3D& f : faces_) {
        // Checking three corners first guarantees that the three Vertex lookups below are
        // non-null; a fourth corner plays no part in the normal.
        if (!f.CornersIn(v, 3)) continue;
        f.normal.CrossProduct(&v->Vertex(f.idx0)->pos, &v->Vertex(f.idx1)->pos,
                              &v->Vertex(f.idx2)->pos);
        // If a face's first three corners are collinear, the cross product is zero and stays zero.
        f.normal.SetSize(1);
    }
}

void CMesh3D::Inverse() {
    for (CFace3D& f : faces_) {
        // Swapping corners 1 and 3 while keeping corner 0 reverses a quadrilateral, so 0, 1, 2, 3
        // becomes 0, 3, 2, 1; a triangle a, b, c becomes c, b, a. Faces with any other corner
        // count are left as they are.
        if (f.num == 4)
            std::swap(f.idx1, f.idx3);
        else if (f.num == 3)
            std::swap(f.idx0, f.idx2);
    }
}

}  // namespace neet
