// One object of a 3D scene (a primitive solid, an imported mesh or a stored
// camera) and the camera a scene is seen through.
//
// Sizes are model units, object and camera turns radians, the view angle
// degrees. A primitive's vertex and face lists are derived from its sizes by
// Refresh; an imported mesh's lists are its data and Refresh empties them
// (Copy restores them).
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/pixel.h"
#include "engine/scene3d/math3d.h"
#include "engine/scene3d/mesh3d.h"

namespace neet {

// The kind of an object; the numbers are stored in files. There is no 6.
enum TPrimitive3D : int32_t {
    P3D_NONE = 0,      // newly constructed, no geometry
    P3D_CAMERA = 1,    // no geometry; holds a stored camera
    P3D_BOX = 2,
    P3D_PLANE = 3,     // in the XZ plane; the stage is one
    P3D_ROOF = 4,
    P3D_STAIRWAY = 5,
    P3D_OBJ = 7,       // a mesh taken from a model file
};

// A camera as an object stores it; the fields mean what CCamera3D's do.
struct TPrimitive3DCamera {
    double ax = 0, ay = 0, az = 0;  // aim point
    double distance = 0;
    double rx = 0, ry = 0, rz = 0;
    double angle = 0;  // view angle, degrees
};

class CCamera3D;

class CObject3D {
public:
    TPrimitive3D kind = P3D_NONE;
    TPrimitive3DCamera camera;
    bool defaultCamera = false;  // this camera is the scene's default camera
    struct {
        double x = 0, y = 0, z = 0;  // width, height, depth
    } box;
    struct {
        double x = 0, z = 0;    // width, depth
        int divX = 0, divZ = 0;  // grid of the faces
    } plane;
    bool stage = false;  // this plane is the ground of the scene
    struct {
        double x = 0, y = 0, z = 0;
        double m = 0;  // where the ridge lies, as a fraction of the depth from the +z eave
    } roof;
    struct {
        double x = 0, y = 0, z = 0;  // width, height and depth of one step
        int n = 0;                   // steps
    } stairway;
    struct {
        double minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
    } bound;  // of an imported mesh's own vertices
    struct {
        double x = 0, y = 0, z = 0;
    } size, scale;  // an imported mesh's shown size, and that over its bound
    TBpp32 color{0xFFFF0000};
    bool visible = true;
    CVertices3D vertices;
    CMesh3D faces;
    std::wstring name;
    double px = 0, py = 0, pz = 0;  // where the model origin is placed
    double ry = 0, rx = 0, rz = 0;  // about y, about x, about the object's own z
    bool billboard = false;         // turned with the camera's yaw instead of ry
    int divlong = 1, divshort = 1;  // grid lines along a face's longer and shorter edge

    static TBpp32 ColorDefault() { return TBpp32(0xFF40FF40); }  // new solids
    static TBpp32 ColorStage() { return TBpp32(0xFFD0D0D0); }

    // Every field of src but the lists, then Refresh; an imported mesh also
    // takes src's lists. Nothing for a null src.
    void Copy(const CObject3D* src);
    // Rebuilds the lists from the kind and sizes, in the object's colour;
    // empties them for a camera, an empty object and an imported mesh.
    void Refresh();

    // The setters change the kind and geometry, never the colour or the name.
    void SetBox(double x, double y, double z);
    void SetPlaneXZ(double x, double z, int divX, int divZ);
    void SetRoof(double x, double y, double z, double m);
    void SetStairway(double x, double y, double z, int n);
    // Stores c's aim, distance, turns and view angle; not the default camera.
    // The lists are left alone.
    void SetCamera(const CCamera3D* c);
    // Makes the object the mesh (v, f) shown at the size (x, y, z).
    void SetObj(const CVertices3D* v, const CMesh3D* f, double x, double y, double z);
    // A new shown size for the stored bound.
    void SetObj(double x, double y, double z);
    // Makes the object the box between the given corners, as a box (kind 2)
    // whose stored sizes stay as they were.
    void SetBound(double x0, double x1, double y0, double y1, double z0, double z1);
    // Raises or lowers the object so that its lowest corner, turned as it is
    // placed, is at height h. An object without faces gets
    // py = h − 999999999.9: it draws nothing and cannot be picked.
    void SetBottom(double h);

    void MovePos(double dx, double dz) {
        px += dx;
        pz += dz;
    }
    void MoveY(double dy) { py += dy; }
    CVector3 Position() const { return {px, py, pz}; }

    bool IsStage() const { return kind == P3D_PLANE && stage; }
    bool CanDelete() const { return !IsStage(); }
    bool CanMove() const { return !IsStage() && kind != P3D_CAMERA; }
};

class CCamera3D {
public:
    CVector3 pos;    // derived from the aim by SetAim
    double ry = 0;   // yaw about y
    double rx = 0;   // pitch about x; negative looks down
    double rz = 0;   // roll
    double angle = 0;  // view angle, degrees
    CVector3 aim;
    double distance = 0;  // from the aim back to the camera

    CCamera3D() { Initialize(); }
    // Looking down 30° from 600 units in front of the origin, 90° view angle.
    void Initialize();
    // pos = aim − distance × (0, 0, 1) turned about x by rx, then about y by ry.
    void SetAim();
    void Set(const TPrimitive3DCamera& s);
    // Whether all eight stored values equal this camera's exactly.
    bool IsSame(const TPrimitive3DCamera& s) const;
    void Copy(const CCamera3D* c);
};

}  // namespace neet
