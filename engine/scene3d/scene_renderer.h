// The scene of one 3D vector object drawn in software as a perspective
// wire frame into a 32-bit image, and the picking of its objects under a
// pixel.
//
// CScene3D is the scene's camera (its base part, so SetAim and the angles
// apply to the scene itself) plus the drawing state: the bound object list,
// the axis label pictures, the switches, and the projection of the last
// drawing or picking call. There is no depth buffer and faces are not
// filled: objects are sorted farthest first and drawn edge by edge; only
// shadows are filled, into a second image. While the active object is drawn
// its quadrilateral faces leave perspective guides (vanishing points and
// parallel directions, in image coordinates) for the brush to snap to.
//
// Spaces: camera space has x right, y up, z the depth away from the eye;
// image space x right, y down, in pixels of the target image. The show
// rectangle places the scene's full picture in the target image; its
// diagonal is the unit of the projection, so a point at the edge of the view
// angle lands one diagonal from the centre.
//
// Everything a scene reads may come from a file: a face that names a
// missing vertex is skipped, grid counts are clamped, and coordinates that
// are not finite draw nothing. One thread at a time per scene.
#pragma once

#include <vector>

#include "engine/base/line.h"
#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/base/vector2.h"
#include "engine/scene3d/math3d.h"
#include "engine/scene3d/object3d.h"

namespace neet {

class CImage32;
class CObjects3DList;

class CScene3D : public CCamera3D {
public:
    // Not owned. Rasterlize and ObjectIndex do nothing without one.
    CObjects3DList* objects = nullptr;
    // The letters X, Y and Z shown at the active object's axes; set by the
    // owner, not owned; null shows no label.
    CImage32* axisImage[3] = {};

    // Perspective guides. The renderer empties all three at the start of a
    // drawing while `guide` is on and appends the active object's vanishing
    // points and parallel directions (radians, image y downward); guide
    // lines are the owner's.
    std::vector<CLine> guideLines;
    std::vector<CVector2<double>> vanishingPoints;
    std::vector<double> parallelDirections;

    bool guide = true;     // collect guides for the active object
    bool dimming = false;  // draw every object but the active one paler
    double nearDistance = 2.0;
    bool culling = false;  // skip back faces of boxes, roofs and meshes
    bool shadow = true;

    // The projection, set up again by every drawing and picking call.
    NRECT showRect{0, 0, 640, 480};
    double diagonal = 0;        // of showRect, pixels
    double focal = 1.0;         // cot(angle / 2)
    double projectionRoll = 0;  // the camera's rz

    // Grid lines drawn on a face per direction at most; counts come from files.
    static constexpr int kMaxGridDivisions = 1024;

    CScene3D() = default;
    CScene3D(const CScene3D&) = delete;
    CScene3D& operator=(const CScene3D&) = delete;

    using CCamera3D::Initialize;
    void Initialize(CObjects3DList* list) { objects = list; }
    // The camera (then SetAim) and the culling and shadow switches; the list,
    // labels, guides, dimming and near distance stay.
    void Copy(const CScene3D* src);

    void SetShowRect(const NRECT* r);
    // Projects a camera-space point into the image; a point at depth 0 (or a
    // zero focal factor) lands on the centre of the show rectangle.
    void ToScreen(const CVector3* p, CVector2<double>* out) const;
    void World2CameraMatrix(C44Matrix* out) const;
    // The object's placement; a billboard takes the camera's yaw.
    void Object2WorldMatrix(const CObject3D* o, C44Matrix* out) const;
    // The rotation that takes the object's face normals into camera space.
    void FaceNormalMatrix(const CObject3D* o, C44Matrix* out) const;
    // Cuts the camera-space segment at the near distance: the nearer end
    // moves to depth exactly nearDistance. False when nothing is left.
    bool NearClip(CVector3* a, CVector3* b) const;

    // Type 1 draws a one-pixel line, type 2 adds a second one a pixel below
    // (or right of) it; other types draw nothing. The face number is unused.
    void DrawLine3D(CImage32* image, int face, const CVector3* a, const CVector3* b, TBpp32 colour, int type);
    void DrawLine2D(CImage32* image, int face, const CVector2<double>* a, const CVector2<double>* b, TBpp32 colour,
                    int type);
    // n − 1 lines between the edges a0–a1 and b0–b1, every tenth darker.
    void DrawLineDiv(CImage32* image, int face, const CVector3* a0, const CVector3* a1, const CVector3* b0,
                     const CVector3* b1, TBpp32 colour, int n);
    // The label of axis 0, 1 or 2 at the middle of p–q.
    void DrawXYZ(CImage32* image, const CVector3* p, const CVector3* q, int axis);
    // Fills the camera-space polygon unless a corner is nearer than the near
    // distance.
    void FillShadow(CImage32* image, const CVector3* corners, int count, TBpp32 colour);
    // The dominant axis of a − b (0 x, 1 y, 2 z; z on ties).
    static int GetAxis(const CVector3* a, const CVector3* b);
    // The third axis of two different ones; two equal axes give 1.
    static int OtherAxis(int i, int j);

    void RasterlizeObject(CImage32* image, const NRECT* r, const CObject3D* o, bool active);
    void RasterlizeShadow(CImage32* shadowImage, const NRECT* r, const CObject3D* o, bool active);
    // Draws the horizon and every object, farthest first, into the picture,
    // and the shadows into the shadow image. The caller fills the shadow
    // image with opaque red first and afterwards blends it over the picture
    // with Key (key opaque red) at opacity 16. The camera position must be
    // current (SetAim).
    void Rasterlize(CImage32* picture, CImage32* shadowImage, const NRECT* r);
    // The object under (x, y) of a picture drawn with r: the nearest face
    // (by the mean depth of its corners) whose projected outline holds the
    // point strictly inside; the stage when none does; −1 without a stage.
    // Cameras, hidden objects and the stage itself are never hit.
    int ObjectIndex(const NRECT* r, int x, int y);

private:
    // Transforms o's vertices by m into cameraSpace_ and projects them into
    // screen_ (with the projection set up); the face corners index both.
    void TransformVertices(const CObject3D* o, const C44Matrix* m);
    // The edge between vertices a and b of the transformed object, projected
    // once per vertex unless the near distance cuts it.
    void DrawEdge(CImage32* image, int face, int a, int b, TBpp32 colour, int type);
    void DrawHorizon(CImage32* picture, const C44Matrix* w);
    void DrawGridLines(CImage32* image, int face, const CObject3D* o, const CFace3D& f, const CVector3* p,
                       TBpp32 colour);
    void CollectGuides(const CVector2<double>* s);
    void DrawBoundingBox(CImage32* picture, const NRECT* r, const CObject3D* mesh);

    std::vector<CVector3> cameraSpace_;
    std::vector<CVector2<double>> screen_;
    std::vector<CVector2<double>> shadowPoints_;
};

}  // namespace neet
