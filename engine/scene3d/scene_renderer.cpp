/*
 * Draws a scene's objects as wireframes into an image, with optional shadows, a horizon, grid
 * lines, axis labels and perspective guides, and finds the object under an image point. Rasterlize
 * computes the world-to-camera matrix, draws the horizon, sorts the objects farthest first and
 * draws each one. Every object passes through Object2WorldMatrix times World2CameraMatrix.
 * TransformVertices fills the cameraSpace_ and screen_ buffers that edges, grids and picking then
 * read, so those buffers hold only the last object transformed. SetShowRect must run before any
 * projection, because ToScreen uses the diagonal, focal length and roll it sets.
 */
#include "engine/scene3d/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/base/numeric.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/blt.h"
#include "engine/image/draw_line.h"
#include "engine/image/image.h"
#include "engine/image/polygon.h"
#include "engine/scene3d/object3d_list.h"

namespace neet {

namespace {

// Farther than anything a scene holds: the stage's sort depth, the depth
// picking starts from and the point the horizon is the image of.
constexpr double kFar = 999999999.9;

constexpr TBpp32 kBlack(0xFF000000);
constexpr TBpp32 kWhite(0xFFFFFFFF);

bool Finite(const CVector2<double>& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A line and a second one a pixel below it, or right of it when it is
// steeper than 45°: the two-pixel edges of primitives and the horizon.
void DrawDoubled(CImage32* image, double x0, double y0, double x1, double y1, TBpp32 colour, uint8_t opacity) {
    DrawLine(image, x0, y0, x1, y1, colour, opacity);
    // Example: (0, 0) to (10, 3) is closer to horizontal, so the second line is drawn at y + 1.
    if (std::fabs(x0 - x1) > std::fabs(y0 - y1))
        DrawLine(image, x0, y0 + 1.0, x1, y1 + 1.0, colour, opacity);
    else
        DrawLine(image, x0 + 1.0, y0, x1 + 1.0, y1, colour, opacity);
}

CVector3 Minus(const CVector3& a, const CVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

bool IsZero(const CVector3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// The corners of a face that may be drawn: three or four, each naming a
// vertex of the object (a damaged file may say otherwise).
int DrawableCorners(const CObject3D* o, const CFace3D& f) {
    return (f.num == 3 || f.num == 4) && f.CornersIn(&o->vertices, f.num) ? f.num : 0;
}

// Where the axis labels of the active object sit: the edges of the face
// that shows the object's own x, y and z directions, by kind.
void SetLabelEdges(TPrimitive3D kind, int face, const CVector3* p, CVector3 (*label)[2]) {
    auto set = [&](int axis, int a, int b) {
        label[axis][0] = p[a];
        label[axis][1] = p[b];
    };
    // Axes left unset are skipped by the IsZero test in RasterlizeObject. For a box, face 0 gives
    // x along corners 0→1 and z along 1→2, and face 1 gives y.
    switch (kind) {
    case P3D_BOX:
        if (face == 0) {
            set(0, 0, 1);
            set(2, 1, 2);
        } else if (face == 1) {
            set(1, 0, 1);
        }
        break;
    case P3D_PLANE:
        set(0, 0, 1);
        set(2, 1, 2);
        break;
    case P3D_ROOF:
    case P3D_STAIRWAY:
        if (face == 1) {
            set(0, 0, 1);
            set(2, 1, 2);
        }
        break;
    default: break;
    }
}

}  // namespace

void CScene3D::Copy(const CScene3D* src) {
    if (src == nullptr || src == this) return;
    CCamera3D::Copy(src);  // the camera, position recomputed
    // Of the scene settings, only culling and shadow are taken; objects, dimming and guide stay as
    // they were.
    culling = src->culling;
    shadow = src->shadow;
}

void CScene3D::SetShowRect(const NRECT* r) {
    showRect = *r;
    // The sides are scaled by a tenth before squaring and back after: 640 by 480 gives 64 and 48,
    // sum 6400, root 80 and diagonal 800.
    const double w = r->w / 10.0, h = r->h / 10.0;
    const double sum = w * w + h * h;
    // An empty rectangle gives diagonal 0, which puts every projected point at the rectangle's
    // centre.
    diagonal = sum > 0 ? std::sqrt(sum) * 10 : 0;
    focal = 1.0;
    // This is tan(90° − angle/2): a 90° view gives focal 1 and a narrower view a larger one.
    // Angles outside (0, 180) keep focal 1.
    if (angle > 0 && angle < 180) focal = std::tan(std::numbers::pi / 2 - Rad(angle * 0.5));
    // Roll is applied on the image by ToScreen rather than in the camera matrix.
    projectionRoll = rz;
}

void CScene3D::ToScreen(const CVector3* p, CVector2<double>* out) const {
    double u = 0, v = 0;
    if (focal != 0 && p->z != 0) {
        // Example: p = (100, 50, 200) with focal 1 gives u 0.5 and v 0.25. With diagonal 800 and a
        // 640 by 480 rectangle at the origin, the point lands at (720, 40). Points at z = 0 go to
        // the centre.
        const double k = 1 / (p->z / focal);
        u = p->x * k;
        v = p->y * k;
    }
    if (projectionRoll != 0) {
        const double c = std::cos(projectionRoll), s = std::sin(projectionRoll);
        const double ru = u * c - v * s;
        v = u * s + v * c;
        u = ru;
    }
    out->x = showRect.x + showRect.w * 0.5 + u * diagonal;
    out->y = showRect.y + showRect.h * 0.5 - v * diagonal;
}

void CScene3D::World2CameraMatrix(C44Matrix* out) const {
    C44Matrix move, yaw, pitch, turn;
    // The camera placement is undone: move by −pos, then undo yaw and pitch. Roll is left to
    // ToScreen.
    move.SetMove(-pos.x, -pos.y, -pos.z);
    yaw.SetYRotation(-ry);
    pitch.SetXRotation(-rx);
    turn.GetMul(&yaw, &pitch);
    out->GetMul(&move, &turn);
}

void CScene3D::Object2WorldMatrix(const CObject3D* o, C44Matrix* out) const {
    const CVector3 at = o->Position();
    const double yaw = o->billboard ? ry : o->ry;
    // Only an imported mesh is scaled; a primitive's sizes are already in its vertices.
    if (o->kind == P3D_OBJ)
        out->SetRotorMatrixMul(&at, o->rx, yaw, o->rz, o->scale.x, o->scale.y, o->scale.z);
    else
        out->SetRotorMatrix(&at, o->rx, yaw, o->rz);
}

void CScene3D::FaceNormalMatrix(const CObject3D* o, C44Matrix* out) const {
    // There is no translation, because the result turns directions, which must not be moved. The
    // object's own ry is used even for a billboard.
    const CVector3 origin;
    C44Matrix turn, yaw, pitch;
    turn.SetRotorMatrix(&origin, o->rx, o->ry, o->rz);
    yaw.SetYRotation(-ry);
    pitch.SetXRotation(-rx);
    out->GetMul(&turn, &yaw);
    out->GetMul(out, &pitch);
}

bool CScene3D::NearClip(CVector3* a, CVector3* b) const {
    const double d = nearDistance;
    // With both ends behind the near plane there is nothing to draw; with both in front the ends
    // are unchanged.
    if (a->z < d && b->z < d) return false;
    if (a->z >= d && b->z >= d) return true;
    CVector3* nearEnd = a->z < b->z ? a : b;
    const CVector3* farEnd = nearEnd == a ? b : a;
    // Example: near distance 1, a near end at z −1 and a far end at z 3 give t 0.5, so the near
    // end moves halfway and gets z 1. The far end is never changed.
    const double t = (d - nearEnd->z) / (farEnd->z - nearEnd->z);
    nearEnd->x += (farEnd->x - nearEnd->x) * t;
    nearEnd->y += (farEnd->y - nearEnd->y) * t;
    nearEnd->z = d;
    return true;
}

void CScene3D::DrawLine3D(CImage32* image, int face, const CVector3* a, const CVector3* b, TBpp32 colour, int type) {
    CVector3 p = *a, q = *b;
    if (!NearClip(&p, &q)) return;
    CVector2<double> s, t;
    ToScreen(&p, &s);
    ToScreen(&q, &t);
    DrawLine2D(image, face, &s, &t, colour, type);
}

void CScene3D::DrawLine2D(CImage32* image, int, const CVector2<double>* a, const CVector2<double>* b, TBpp32 colour,
                          int type) {
    // Type 1 draws one pixel wide and type 2 doubled; any other type draws nothing, and the face
    // number is not used.
    if (type == 1)
        DrawLine(image, a->x, a->y, b->x, b->y, colour, 255);
    else if (type == 2)
        DrawDoubled(image, a->x, a->y, b->x, b->y, colour, 255);
}

void CScene3D::DrawLineDiv(CImage32* image, int face, const CVector3* a0, const CVector3* a1, const CVector3* b0,
                           const CVector3* b1, TBpp32 colour, int n) {
    // An n of 1 also draws nothing, since lines go only at the n − 1 inner divisions.
    if (n <= 0) return;
    n = std::min(n, kMaxGridDivisions);
    TBpp32 darker = colour;
    PixelSet(&darker, &kBlack, 32);
    const CVector3 da = Minus(*a1, *a0), db = Minus(*b1, *b0);
    // Example: n 4 draws lines at a quarter, a half and three quarters along both edges, each
    // joining the matching points. Every tenth line uses the darker colour.
    for (int i = 1; i < n; ++i) {
        CVector3 p = da, q = db;
        p.Mul(1.0 / n);
        p.Mul(i);
        p.Add(a0);
        q.Mul(1.0 / n);
        q.Mul(i);
        q.Add(b0);
        DrawLine3D(image, face, &p, &q, i % 10 == 0 ? darker : colour, 1);
    }
}

void CScene3D::DrawXYZ(CImage32* image, const CVector3* p, const CVector3* q, int axis) {
    CVector3 m = *p;
    m.Add(q);
    m.Mul(0.5);
    // The label sits at the edge's midpoint. It is dropped when that point is not in front of the
    // near plane or the axis has no image.
    if (!(m.z > nearDistance) || axis < 0 || axis > 2 || axisImage[axis] == nullptr) return;
    CVector2<double> s;
    ToScreen(&m, &s);
    if (!Finite(s)) return;
    CBltInfo<TBpp32> info;
    info.type = TBltType::Key;
    info.keyColor = TBpp32(0xFF0000FF);
    info.opacity = 255;
    image->Blt(&info, TruncSat(s.x), TruncSat(s.y), axisImage[axis]);
}

void CScene3D::FillShadow(CImage32* image, const CVector3* corners, int count, TBpp32 colour) {
    // There is no clipping: a face with any corner closer than the near distance casts no shadow
    // at all.
    for (int i = 0; i < count; ++i)
        if (corners[i].z < nearDistance) return;
    shadowPoints_.resize(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) ToScreen(&corners[i], &shadowPoints_[static_cast<size_t>(i)]);
    CPolygonInfo info;
    FillPolygon(&info, image, shadowPoints_, colour, 255);
}

int CScene3D::GetAxis(const CVector3* a, const CVector3* b) {
    const double dx = std::fabs(a->x - b->x), dy = std::fabs(a->y - b->y), dz = std::fabs(a->z - b->z);
    // Ties fall through: (1, 1, 0) gives 2, as does any difference with no strictly largest
    // component.
    if (dx > dy && dx > dz) return 0;
    if (dy > dx && dy > dz) return 1;
    return 2;
}

// Two different axes give the third: 0 and 1 give 2, and 0 and 2 give 1. Equal axes give 1 instead
// of an out-of-range value.
int CScene3D::OtherAxis(int i, int j) { return i == j ? 1 : 3 - i - j; }

void CScene3D::TransformVertices(const CObject3D* o, const C44Matrix* m) {
    const size_t n = static_cast<size_t>(o->vertices.Num());
    // Both buffers take this object's vertex count and are overwritten, replacing the previous
    // object's points.
    cameraSpace_.resize(n);
    screen_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        m->Transform(&o->vertices.Vertex(static_cast<int>(i))->pos, &cameraSpace_[i]);
        ToScreen(&cameraSpace_[i], &screen_[i]);
    }
}

void CScene3D::DrawEdge(CImage32* image, int face, int a, int b, TBpp32 colour, int type) {
    const CVector3& p = cameraSpace_[static_cast<size_t>(a)];
    const CVector3& q = cameraSpace_[static_cast<size_t>(b)];
    // When both ends are in front, the projected points are reused; otherwise the edge is clipped
    // in 3D and projected again.
    if (p.z >= nearDistance && q.z >= nearDistance)
        DrawLine2D(image, face, &screen_[static_cast<size_t>(a)], &screen_[static_cast<size_t>(b)], colour, type);
    else
        DrawLine3D(image, face, &p, &q, colour, type);
}

void CScene3D::RasterlizeObject(CImage32* image, const NRECT* r, const CObject3D* o, bool active) {
    if (objects == nullptr || image == nullptr || r == nullptr || o == nullptr || !o->visible || o->kind == P3D_CAMERA)
        return;
    // This is set on every call, so an object can be drawn without Rasterlize.
    SetShowRect(r);
    C44Matrix w, place, m;
    World2CameraMatrix(&w);
    Object2WorldMatrix(o, &place);
    m.GetMul(&place, &w);
    TransformVertices(o, &m);

    CVector3 label[3][2];
    TBpp32 colour = o->color;
    // Inactive objects are faded toward white when dimming is on.
    if (!active && dimming) PixelSet(&colour, &kWhite, 196);
    const bool mesh = o->kind == P3D_OBJ;
    // Only the closed kinds are culled; planes and stairways show from both sides.
    const bool cull = culling && (o->kind == P3D_BOX || o->kind == P3D_ROOF || mesh);

    for (int fi = 0; fi < o->faces.Num(); ++fi) {
        const CFace3D& f = *o->faces.Face(fi);
        const int n = DrawableCorners(o, f);
        if (n == 0) continue;
        CVector3 p[4];
        CVector2<double> s[4];
        for (int k = 0; k < n; ++k) {
            p[k] = cameraSpace_[static_cast<size_t>(f.Index(k))];
            s[k] = screen_[static_cast<size_t>(f.Index(k))];
        }
        // Labels are read from the four-corner faces of the active object, and a later face
        // overwrites an earlier one's axis.
        if (active && n == 4) SetLabelEdges(o->kind, fi, p, label);
        // The turn at s1 of the projected path s0, s1, s2: for three points
        // every turn has the same sign, and a negative one (on an image whose
        // y runs down) shows the face's back.
        if (cull && (s[1].x - s[0].x) * (s[2].y - s[1].y) - (s[1].y - s[0].y) * (s[2].x - s[1].x) < 0) continue;
        for (int i = 0; i < n; ++i) DrawEdge(image, fi, f.Index(i), f.Index((i + 1) % n), colour, mesh ? 1 : 2);
        // Grid lines and guides are drawn only for the quads of primitives.
        if (n == 4 && !mesh) {
            DrawGridLines(image, fi, o, f, p, colour);
            if (active && guide) CollectGuides(s);
        }
    }
    for (int axis = 0; axis < 3; ++axis)
        if (!IsZero(label[axis][0])) DrawXYZ(image, &label[axis][0], &label[axis][1], axis);
}

void CScene3D::DrawGridLines(CImage32* image, int face, const CObject3D* o, const CFace3D& f, const CVector3* p,
                             TBpp32 colour) {
    const int divLong = std::min(o->divlong, kMaxGridDivisions);
    const int divShort = std::min(o->divshort, kMaxGridDivisions);
    // Edge lengths are measured in camera space; the longer edge normally gets divlong.
    const double l1 = Minus(p[0], p[1]).Size(), l2 = Minus(p[1], p[2]).Size();
    int k01 = divLong, k12 = divShort;
    if (std::fabs(l1 - l2) < 0.1) {
        // A square face: both directions get the count the object's shape
        // gives its face normal, taken from the model's own axes.
        const CVertices3D& v = o->vertices;
        const int first = GetAxis(&v.Vertex(f.idx0)->pos, &v.Vertex(f.idx1)->pos);
        const int second = GetAxis(&v.Vertex(f.idx1)->pos, &v.Vertex(f.idx2)->pos);
        const int normal = OtherAxis(first, second);
        int k = divShort;
        // Only when axisFlat is kAxisNone and the normal equals axisShort but not axisLong does
        // the square face take divlong; otherwise both directions take divshort.
        if (v.axisFlat == kAxisNone && normal == v.axisShort && normal != v.axisLong) k = divLong;
        k01 = k12 = k;
    } else if (l2 > l1) {
        k01 = divShort;
        k12 = divLong;
    }
    // Example: a 200 by 100 face with divlong 4 and divshort 2 gets three lines dividing edge 0→1
    // and one dividing edge 1→2.
    if (k01 > 1) DrawLineDiv(image, face, &p[0], &p[1], &p[3], &p[2], colour, k01);
    if (k12 > 1) DrawLineDiv(image, face, &p[1], &p[2], &p[0], &p[3], colour, k12);
}

void CScene3D::CollectGuides(const CVector2<double>* s) {
    for (int k = 0; k < 4; ++k)
        if (!Finite(s[k])) return;
    const double tol = Rad(0.1);
    auto direction = [](const CVector2<double>& from, const CVector2<double>& to) {
        return Atan3(to.y - from.y, to.x - from.x);
    };
    // The edges a0→a1 and b0→b1 lie opposite each other: parallel on the
    // image (in either sense), or meeting at a vanishing point.
    auto pair = [&](const CVector2<double>& a0, const CVector2<double>& a1, const CVector2<double>& b0,
                    const CVector2<double>& b1) {
        const double a = direction(a0, a1);
        // Opposite edges of a quad run in opposite senses, so both senses are compared within
        // 0.1°.
        if (std::fabs(a - direction(b0, b1)) < tol || std::fabs(a - direction(b1, b0)) < tol) {
            parallelDirections.push_back(a);
            return;
        }
        const CLine la(&a0, &a1), lb(&b0, &b1);
        CVector2<double> cross;
        if (la.GetCrossPoint(&lb, &cross) && Finite(cross)) vanishingPoints.push_back(cross);
    };
    // These are the two pairs of opposite edges: 0→1 with 2→3, and 1→2 with 3→0.
    pair(s[0], s[1], s[2], s[3]);
    pair(s[1], s[2], s[3], s[0]);
}

void CScene3D::RasterlizeShadow(CImage32* shadowImage, const NRECT* r, const CObject3D* o, bool active) {
    if (objects == nullptr || shadowImage == nullptr || r == nullptr || o == nullptr || !o->visible ||
        o->kind == P3D_CAMERA || o->IsStage())
        return;
    SetShowRect(r);
    C44Matrix w, place, flat, m;
    World2CameraMatrix(&w);
    Object2WorldMatrix(o, &place);
    flat.SetShadowMatrix();
    // The shadow is flattened in world space, after placement and before the camera.
    m.GetMul(&place, &flat);
    m.GetMul(&m, &w);
    TransformVertices(o, &m);
    TBpp32 colour = kBlack;
    if (!active && dimming) PixelSet(&colour, &kWhite, 128);
    for (int fi = 0; fi < o->faces.Num(); ++fi) {
        const CFace3D& f = *o->faces.Face(fi);
        const int n = DrawableCorners(o, f);
        if (n == 0) continue;
        CVector3 p[4];
        for (int k = 0; k < n; ++k) p[k] = cameraSpace_[static_cast<size_t>(f.Index(k))];
        FillShadow(shadowImage, p, n, colour);
    }
}

void CScene3D::DrawHorizon(CImage32* picture, const C44Matrix* w) {
    // This is a point far along x and z on the ground; its projected row is the horizon's row.
    const CVector3 far(kFar, 0, kFar);
    CVector3 c;
    w->Transform(&far, &c);
    // This is the same projection as ToScreen, but without roll, which is applied to the line
    // below.
    const double v = focal != 0 && c.z != 0 ? c.y * (1 / (c.z / focal)) : 0;
    const double hy = showRect.y + showRect.h * 0.5 - v * diagonal;
    const double height = picture->Height();
    // A row more than twice the picture's height away, or one that is not a number, draws nothing.
    if (!(hy >= -2 * height && hy < 2 * height)) return;
    const double cx = showRect.x + static_cast<int64_t>(showRect.w) / 2;
    const double cy = showRect.y + static_cast<int64_t>(showRect.h) / 2;
    // The line runs along (cos rz, −sin rz) through the centre, shifted by off along the
    // perpendicular. With no roll it is the row hy.
    const double s = std::sin(-rz), co = std::cos(rz);
    // Twice the longer side each way, so the line crosses wide and tall
    // pictures alike at any roll.
    const double t = 2.0 * std::max(showRect.w, showRect.h);
    const double off = hy - cy;
    DrawDoubled(picture, cx - t * co - off * s, cy - t * s + off * co, cx + t * co - off * s, cy + t * s + off * co,
                kBlack, 96);
}

void CScene3D::DrawBoundingBox(CImage32* picture, const NRECT* r, const CObject3D* mesh) {
    double b[6] = {};
    mesh->vertices.GetBound(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
    const double scale[3] = {mesh->scale.x, mesh->scale.y, mesh->scale.z};
    // The pairs in b are x, y and z, so i / 2 picks the axis: a bound of −50 to 50 on x with scale
    // 2 becomes −100 to 100.
    for (int i = 0; i < 6; ++i) b[i] *= scale[i / 2];
    // The box is a temporary with the mesh's placement. It is not a mesh, so the scale already in
    // its corners is not applied again.
    CObject3D box;
    box.color = mesh->color;
    box.color.a = 0xFF;
    box.SetBound(b[0], b[1], b[2], b[3], b[4], b[5]);
    box.px = mesh->px;
    box.py = mesh->py;
    box.pz = mesh->pz;
    box.rx = mesh->rx;
    box.ry = mesh->ry;
    box.rz = mesh->rz;
    box.billboard = mesh->billboard;
    RasterlizeObject(picture, r, &box, true);
}

void CScene3D::Rasterlize(CImage32* picture, CImage32* shadowImage, const NRECT* r) {
    if (objects == nullptr || picture == nullptr || r == nullptr) return;
    SetShowRect(r);
    // The guide lists are emptied only when guides are on, so that they then hold this frame's
    // guides.
    if (guide) {
        guideLines.clear();
        vanishingPoints.clear();
        parallelDirections.clear();
    }
    C44Matrix w;
    World2CameraMatrix(&w);
    // The horizon is drawn first so that every object lies over it.
    DrawHorizon(picture, &w);

    // Farthest first, by each object's position taken through its own
    // placement once more (as scenes have always been sorted); the stage
    // lies behind everything. A bubble sort keeps equal depths in list order
    // and stays well defined for depths that are not numbers.
    struct Entry {
        const CObject3D* object;
        double depth;
    };
    std::vector<Entry> order;
    order.reserve(static_cast<size_t>(objects->Count()));
    for (int i = 0; i < objects->Count(); ++i) {
        const CObject3D* o = objects->Item(i);
        double depth = kFar;
        if (!o->IsStage()) {
            C44Matrix place, m;
            Object2WorldMatrix(o, &place);
            m.GetMul(&place, &w);
            const CVector3 at = o->Position();
            CVector3 c;
            m.Transform(&at, &c);
            depth = c.z;
        }
        order.push_back({o, depth});
    }
    for (size_t pass = 0; pass < order.size(); ++pass) {
        bool swapped = false;
        for (size_t j = 0; j + 1 < order.size(); ++j) {
            if (order[j].depth < order[j + 1].depth) {
                std::swap(order[j], order[j + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;  // later passes would change nothing
    }

    const CObject3D* active = objects->Item(objects->Current());
    for (const Entry& e : order) {
        const bool isActive = e.object == active;
        RasterlizeObject(picture, r, e.object, isActive);
        // An active mesh also shows its scaled bound as a box.
        if (isActive && e.object->kind == P3D_OBJ) DrawBoundingBox(picture, r, e.object);
        if (shadow) RasterlizeShadow(shadowImage, r, e.object, isActive);
    }
}

int CScene3D::ObjectIndex(const NRECT* r, int x, int y) {
    if (objects == nullptr || r == nullptr) return -1;
    SetShowRect(r);
    C44Matrix w;
    World2CameraMatrix(&w);
    // Faces are compared by the average depth of their corners; the nearest face that contains the
    // point wins.
    double best = kFar;
    int hit = -1;
    for (int i = 0; i < objects->Count(); ++i) {
        const CObject3D* o = objects->Item(i);
        if (o->kind == P3D_CAMERA || !o->visible || o->IsStage()) continue;
        C44Matrix place, m;
        Object2WorldMatrix(o, &place);
        m.GetMul(&place, &w);
        TransformVertices(o, &m);
        for (int fi = 0; fi < o->faces.Num(); ++fi) {
            const CFace3D& f = *o->faces.Face(fi);
            const int n = DrawableCorners(o, f);
            if (n == 0) continue;
            CVector2<double> s[4];
            double depth = 0;
            for (int k = 0; k < n; ++k) {
                const size_t i = static_cast<size_t>(f.Index(k));
                s[k] = screen_[i];
                depth += cameraSpace_[i].z;
            }
            depth = n == 3 ? depth / 3 : depth * 0.25;
            // Faces behind the near plane, or not nearer than the best so far, are skipped. A
            // depth that is not a number fails both tests.
            if (!(depth < best && depth >= nearDistance)) continue;
            // Strictly inside: the point is on the same side of every edge;
            // a point on an edge is outside.
            int positive = 0, negative = 0;
            for (int k = 0; k < n; ++k) {
                const CVector2<double>& a = s[k];
                const CVector2<double>& b = s[(k + 1) % n];
                // This is the cross product of the edge and the point's offset from the edge's
                // start; its sign tells which side of the edge the point lies on.
                const double z = (a.x - x) * (b.y - a.y) - (a.y - y) * (b.x - a.x);
                positive += z > 0;
                negative += z < 0;
            }
            if (positive == n || negative == n) {
                best = depth;
                hit = i;
            }
        }
    }
    // With no face hit, the stage is returned, or −1 when there is no stage.
    return hit >= 0 ? hit : objects->StageIndex();
}

}  // namespace neet
