/*
 * Builds and updates the geometry of scene objects and cameras. Each primitive setter stores its
 * sizes, sets the kind and calls Refresh, which rebuilds the vertex and face lists from the size
 * struct the kind selects. An imported mesh instead keeps its copied lists and only derives a
 * per-axis scale from its bound. SetBottom reads the lists, so it must follow the setter that
 * builds them. A camera's position is derived from its aim, turns and distance by SetAim, which
 * Initialize, Set and Copy call last.
 */
#include "engine/scene3d/object3d.h"

#include <algorithm>
#include <cmath>

#include "engine/base/numeric.h"

namespace neet {

namespace {

// Size over extent; 1 where the model has no extent on the axis (a flat
// model) or a broken one, so the mesh keeps its own size there instead of an
// infinite or undefined scale.
double ScaleFor(double size, double lo, double hi) {
    const double extent = hi - lo;
    // Example: a size of 200 over a bound from −50 to 50 gives extent 100 and scale 2. An extent
    // of 0 gives an infinite or undefined quotient, which the test below replaces by 1.
    const double s = size / extent;
    return extent != 0 && std::isfinite(extent) && std::isfinite(s) ? s : 1.0;
}

}  // namespace

// ---- CObject3D ----

void CObject3D::Copy(const CObject3D* src) {
    if (src == nullptr || src == this) return;
    *this = *src;
    // A primitive's lists are derived from its sizes; a mesh's are its data.
    Refresh();
    // Refresh left an imported mesh's lists empty, so src's are copied back after it.
    if (kind == P3D_OBJ) {
        vertices.Copy(&src->vertices);
        faces.Copy(&src->faces);
    }
}

void CObject3D::Refresh() {
    // The lists are emptied first, so a camera, an empty object or an imported mesh ends with no
    // lists.
    vertices.Clear();
    faces.Clear();
    switch (kind) {
        case P3D_BOX:
            vertices.SetBox(box.x, box.y, box.z, color);
            faces.SetBox4();
            break;
        case P3D_PLANE:
            vertices.SetPlaneXZ(plane.x, plane.z, plane.divX, plane.divZ, color);
            faces.SetPlane4(plane.divX, plane.divZ);
            break;
        case P3D_ROOF:
            vertices.SetRoof(roof.x, roof.y, roof.z, roof.m, color);
            faces.SetRoof();
            break;
        case P3D_STAIRWAY:
            vertices.SetStairway(stairway.x, stairway.y, stairway.z, stairway.n, color);
            faces.SetStairway(stairway.n);
            break;
        default:
            break;
    }
    // Normals come last because they are computed from the vertex positions the builders just
    // wrote.
    faces.SetFaceNormal(&vertices);
}

void CObject3D::SetBox(double x, double y, double z) {
    box = {x, y, z};
    // The kind is set before Refresh, which picks the builder by it.
    kind = P3D_BOX;
    Refresh();
}

void CObject3D::SetPlaneXZ(double x, double z, int divX, int divZ) {
    plane = {x, z, divX, divZ};
    kind = P3D_PLANE;
    Refresh();
}

void CObject3D::SetRoof(double x, double y, double z, double m) {
    roof = {x, y, z, m};
    kind = P3D_ROOF;
    Refresh();
}

void CObject3D::SetStairway(double x, double y, double z, int n) {
    stairway = {x, y, z, n};
    kind = P3D_STAIRWAY;
    Refresh();
}

void CObject3D::SetCamera(const CCamera3D* c) {
    camera = {c->aim.x, c->aim.y, c->aim.z, c->distance, c->rx, c->ry, c->rz, c->angle};
    // Whether this camera is the default is left to the list, and there is no Refresh, so the
    // lists are left as they were.
    defaultCamera = false;
    kind = P3D_CAMERA;
}

void CObject3D::SetObj(const CVertices3D* v, const CMesh3D* f, double x, double y, double z) {
    vertices.Copy(v);
    faces.Copy(f);
    // The bound is taken from the copied vertices, so the scale computed next is relative to the
    // mesh's own extent.
    vertices.GetBound(&bound.minX, &bound.maxX, &bound.minY, &bound.maxY, &bound.minZ,
                      &bound.maxZ);
    SetObj(x, y, z);
}

void CObject3D::SetObj(double x, double y, double z) {
    size = {x, y, z};
    // Example: a bound of −50 to 50 on x and a shown width of 200 give scale.x 2. There is no
    // Refresh, so the lists stay.
    scale = {ScaleFor(x, bound.minX, bound.maxX), ScaleFor(y, bound.minY, bound.maxY),
             ScaleFor(z, bound.minZ, bound.maxZ)};
    kind = P3D_OBJ;
}

void CObject3D::SetBound(double x0, double x1, double y0, double y1, double z0, double z1) {
    vertices.Clear();
    faces.Clear();
    // The corners go straight into the lists while box keeps its old sizes, so a later Refresh
    // rebuilds the box from those sizes and drops these corners.
    vertices.SetBound(x0, x1, y0, y1, z0, z1, color);
    faces.SetBox4();
    kind = P3D_BOX;
}

void CObject3D::SetBottom(double h) {
    // The turn is taken about the model origin with no position, since only the height relative to
    // the origin matters. A mesh is also scaled, as it is when drawn.
    const CVector3 centre;
    C44Matrix m;
    if (kind == P3D_OBJ)
        m.SetRotorMatrixMul(&centre, rx, ry, rz, scale.x, scale.y, scale.z);
    else
        m.SetRotorMatrix(&centre, rx, ry, rz);
    double lowest = 999999999.9;
    for (int i = 0; i < faces.Num(); ++i) {
        const CFace3D& f = *faces.Face(i);
        // A face from a damaged file may name corners the list does not hold.
        if (!f.CornersIn(&vertices, f.num)) continue;
        for (int k = 0; k < f.num; ++k) {
            CVector3 p;
            m.Transform(&vertices.Vertex(f.Index(k))->pos, &p);
            lowest = std::min(lowest, p.y);
        }
    }
    // Example: a lowest turned corner at y −50 and h 0 give py 50, lifting that corner onto the
    // ground.
    py = h - lowest;
}

// ---- CCamera3D ----

void CCamera3D::Initialize() {
    ry = 0;
    rx = -Rad(30);
    rz = 0;
    angle = 90;
    aim = CVector3();
    distance = 600;
    SetAim();
}

void CCamera3D::SetAim() {
    // Example: rx 0, ry 0, distance 600 and the aim at the origin give d = (0, 0, −600) and pos
    // (0, 0, −600), behind the aim on −z.
    CVector3 d(0, 0, 1);
    d.RotateArroundX(rx);
    d.RotateArroundY(ry);
    d.Mul(-distance);
    pos = aim;
    pos.Add(&d);
}

void CCamera3D::Set(const TPrimitive3DCamera& s) {
    aim.Set(s.ax, s.ay, s.az);
    distance = s.distance;
    rx = s.rx;
    ry = s.ry;
    rz = s.rz;
    angle = s.angle;
    SetAim();
}

bool CCamera3D::IsSame(const TPrimitive3DCamera& s) const {
    return aim.x == s.ax && aim.y == s.ay && aim.z == s.az && distance == s.distance &&
           rx == s.rx && ry == s.ry && rz == s.rz && angle == s.angle;
}

void CCamera3D::Copy(const CCamera3D* c) {
    *this = *c;
    SetAim();
}

}  // namespace neet
