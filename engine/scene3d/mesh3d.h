// The geometry of one 3D object: a vertex list and a face list whose corners
// are indices into it, and the builders of the primitive solids.
//
// Every primitive stands on y = 0 and is centred on x = 0; the box, plane and
// roof are centred on z = 0 too, the stairway starts at z = 0. A face's
// normal is (P1 − P0) × (P2 − P1) of its first three corners, made unit
// length; the box, roof and stairway list their corners so that it points
// out of the solid, the plane's faces point down (−y).
#pragma once

#include <vector>

#include "engine/base/pixel.h"
#include "engine/scene3d/math3d.h"

namespace neet {

// Division and step counts come from files; a hostile one must not ask for
// billions of vertices. The builders clamp them to this.
inline constexpr int kMaxPrimitiveDivisions = 1024;

struct CVertex3D {
    CVector3 pos;
    CVector3 normal;  // from the origin toward pos, unit length, for builders and short Adds
    TBpp32 color{0xFF000000};
    double e0 = 0, e1 = 0;  // carried along; only the longest Add sets them
};

enum : int { kAxisNone = -1, kAxisX = 0, kAxisY = 1, kAxisZ = 2 };

class CVertices3D {
public:
    // Computed by AddClose from the bounding box: the axis of strictly greatest
    // extent, of strictly smallest extent, and one of extent exactly 0 (the
    // last such of x, y, z); kAxisNone when there is none or on a tie. The
    // renderer lays grid lines along them.
    int axisLong = kAxisNone;
    int axisShort = kAxisNone;
    int axisFlat = kAxisNone;

    int Num() const { return static_cast<int>(vertices_.size()); }
    // Null outside the list; valid until the list grows or is cleared.
    CVertex3D* Vertex(int i);
    const CVertex3D* Vertex(int i) const;

    void Clear();
    // Copies src's vertices in order and recomputes the axes.
    void Copy(const CVertices3D* src);

    // The Add forms and the transforms below leave the axes as they were;
    // AddClose makes them current.
    CVertex3D* Add(const CVertex3D* v);
    CVertex3D* Add();
    CVertex3D* Add(double x, double y, double z, double nx, double ny, double nz, TBpp32 color,
                   double e0, double e1);
    CVertex3D* Add(double x, double y, double z, TBpp32 color, double e0, double e1);
    CVertex3D* Add(double x, double y, double z);  // grey 0xFF808080
    void AddClose();

    // The bounding box of the positions; on an empty list the outputs keep
    // the caller's values.
    void GetBound(double* minX, double* maxX, double* minY, double* maxY, double* minZ,
                  double* maxZ) const;
    // The mean position; (0, 0, 0) for an empty list.
    void GetGravity(double* x, double* y, double* z) const;
    // Scales about the origin so the farthest vertex lies at distance size;
    // nothing when every vertex sits at the origin.
    void Normalize(double size);
    void Mul(double sx, double sy, double sz);
    void Move(double dx, double dy, double dz);
    void Center();
    // Mirrors inside the bounding box on each chosen axis.
    void Mirror(bool x, bool y, bool z);
    // Quarter turns about x, then y, then z, with the double-precision cosine
    // of 90° (not 0), as turned models have always been stored.
    void Rotate90(bool x, bool y, bool z);

    // Primitive builders: each replaces the list and ends with AddClose.
    // A box w wide, h high, d deep; its corners 0–3 the top, 4–7 the bottom.
    void SetBox(double w, double h, double d, TBpp32 color);
    // The eight corners of a box in SetBox's order, in GetBound's argument order.
    void SetBound(double x0, double x1, double y0, double y1, double z0, double z1,
                  TBpp32 color);
    // A (divX + 1) × (divZ + 1) grid on y = 0, x running fastest; none unless
    // both counts are positive.
    void SetPlaneXZ(double w, double d, int divX, int divZ, TBpp32 color);
    // A gable roof whose ridge lies at the fraction m of the depth from the
    // +z eave; the ridge is the edge 0–1.
    void SetRoof(double x, double y, double z, double m, TBpp32 color);
    // n steps, each y high and z deep, rising toward +z; eight vertices per
    // step (riser, then tread).
    void SetStairway(double x, double y, double z, int n, TBpp32 color);

private:
    void Append(double x, double y, double z, TBpp32 color);

    std::vector<CVertex3D> vertices_;
};

struct CFace3D {
    int num = 0;  // corners: 3 or 4; 0 for a face made by the empty Add
    int idx0 = 0, idx1 = 0, idx2 = 0, idx3 = 0;
    CVector3 normal;

    int Index(int corner) const;
    // Whether the first `corners` corner indices all name a vertex of v.
    bool CornersIn(const CVertices3D* v, int corners) const;
};

class CMesh3D {
public:
    int Num() const { return static_cast<int>(faces_.size()); }
    CFace3D* Face(int i);  // null outside the list
    const CFace3D* Face(int i) const;

    void Clear();
    void Copy(const CMesh3D* src);
    CFace3D* Add(const CFace3D* f);
    CFace3D* Add();
    CFace3D* Add(int a, int b, int c);
    CFace3D* Add(int a, int b, int c, int d);

    // Face builders: each replaces the list and assumes the layout of the
    // matching vertex builder.
    void SetBox3();  // 12 triangles
    void SetBox4();  // 6 quadrilaterals: top, +x, −z, −x, +z, bottom
    void SetPlane4(int divX, int divZ);
    void SetRoof();  // slope to −z, bottom, slope to +z, gables −x and +x
    void SetStairway(int n);  // riser and tread per step; no sides, back or bottom

    // Each face's normal from the positions of its first three corners in v.
    // A face with a corner outside v (a damaged file) keeps its normal.
    void SetFaceNormal(const CVertices3D* v);
    // Reverses the winding of every triangle and quadrilateral; normals stay.
    void Inverse();

private:
    std::vector<CFace3D> faces_;
};

}  // namespace neet
