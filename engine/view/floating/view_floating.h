// The floating pixels of one canvas view: the part of the active layer that
// the move tool carries (a move part) or that a rotate-zoom, four-corner or
// mesh transform reshapes, lifted out of the layer into images of its depth
// with a pyramid each for drawing at any zoom, beside an untouched copy of
// the covered rectangle so that cancelling puts the layer back exactly.
//
// Lifting, restoring and ending write the document: they run on the thread
// that holds the document lock (the move tool's on the input thread, the
// transform command's on the UI thread). The view's layer drawing only reads
// this object, in its bands; the one write it makes, the rotate-zoom box's
// corners (StoreTransformV), happens once per update before any band draws.
//
// Bodies: view_floating.cpp (lifting, restoring, the move part) and
// floating_geometry.cpp (the transform parameters, corners, mesh, handles).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/rect.h"
#include "engine/base/vector2.h"
#include "engine/image/image_tile.h"
#include "engine/image/mipmap.h"

namespace neet {

class CMangaView;
class CMangaLayer;
class CMangaSelect;

class CMangaViewFloating {
public:
    // The transform kinds.
    static constexpr int32_t KindRotZoom = 0;
    static constexpr int32_t KindFree = 1;
    static constexpr int32_t KindMesh = 2;
    // The mesh's vertex counts per axis: 1 to 12 cells.
    static constexpr int32_t kMeshMin = 2;
    static constexpr int32_t kMeshMax = 13;

    // Idle: no move part, no transform, a 5 × 5 mesh; the pyramids are bound
    // to the floating images.
    explicit CMangaViewFloating(CMangaView* owner);
    ~CMangaViewFloating();
    CMangaViewFloating(const CMangaViewFloating&) = delete;
    CMangaViewFloating& operator=(const CMangaViewFloating&) = delete;

    // --- lifting and putting back ---

    // Lifts the pixels of layer inside select (or its whole content when
    // select has none) into the floating images, keeping an untouched copy;
    // with cut they leave the layer, with extend the rectangle grows by 1.
    void CreateFloating(CMangaLayer* layer, CMangaSelect* select, bool cut, bool extend);
    // Puts the untouched copy back (a folder: every member by its layer id).
    // The floating data stays; the caller clears it.
    void RestoreFloating(CMangaLayer* layer);
    // Frees every floating, saved and pyramid tile and the backup layers;
    // ends a move part and a transform.
    void ClearFloatingData();

    // --- the move part ---

    bool MovePart() const { return movePart; }
    // Lifts the active layer's selected pixels. Nothing without an active
    // layer, or while pixels already float (the begin operations all refuse
    // then: a second lift would lose the untouched copy).
    void BeginMovePart(bool cutPixels, bool axisLockOn);
    void AddMovePartOfs(double dx, double dy) {
        moveX += dx;
        moveY += dy;
    }
    // The offset along one axis; with lock the smaller axis gives 0.
    double MovePartOfsX(bool lock) const;
    double MovePartOfsY(bool lock) const;
    // The layer rectangle (layer coordinates) the move changes: both places
    // for a cut, the new one for a copy, grown by 2.
    NRECT RangeMovePart(const CMangaLayer* layer, bool lock) const;
    // Writes the floating pixels into the active layer (holding its state
    // from before the move) at the rounded offset; then clears. Folders are
    // not moved.
    void EndMovePart();
    void CancelMovePart();

    // --- the transform ---

    bool TransformMode() const { return transformMode; }
    void BeginTransform();
    void BeginTransformFree();
    void BeginTransformMesh();
    void EndTransform() { ClearFloatingData(); }

    bool TypeRotZoom() const { return kind == KindRotZoom; }
    bool TypeFree() const { return kind == KindFree; }
    bool TypeMesh() const { return kind == KindMesh; }
    double TransformOfsX() const { return offsetX; }
    double TransformOfsY() const { return offsetY; }
    double TransformRot() const { return rotation; }
    double TransformZoomX() const { return zoomX; }
    double TransformZoomY() const { return zoomY; }
    bool TransformFlip() const { return flip; }
    bool TransformCenter() const { return centreAnchor; }
    // Wraps once each way into [0, 2π).
    void SetTransformRot(double angle);
    void SetTransformCenter(bool v) { centreAnchor = v; }
    // The offset as drawn and applied: whole pixels when unscaled or scaled
    // about the centre.
    double TransformOfsX_Align() const;
    double TransformOfsY_Align() const;
    // Whether applying would change anything.
    bool TransformEnabled() const;
    // Mirrors a rotate-zoom or free transform; a mesh is unchanged.
    void Flip();

    // The free corners: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
    CVector2<double>& FreeV(int i) { return corners[i & 3]; }
    const CVector2<double>& FreeV(int i) const { return corners[i & 3]; }
    double FreeZoom() const;
    void FreeCenter(double* x, double* y) const;
    void FreeRotate(double cx, double cy, double angle);
    // The corners of the rotate-zoom box.
    void StoreTransformV();

    // Vertex (i, j), both clamped into the grid.
    CVector2<double>& Mesh(int i, int j);
    // A new grid of columns × rows vertices (each clamped to 2 … 13),
    // rebuilt from the rotate-zoom box; kind becomes mesh.
    void MeshResize(int columns, int rows);
    void StoreTransformM();
    void MeshInteger();
    double MeshZoom() const { return 1.0; }
    void MeshMove(double dx, double dy);
    void MeshCenter(double* x, double* y) const;
    void MeshRotate(double cx, double cy, double angle);
    // Moves the corners and the vertices, not the rotate-zoom offset.
    void MoveOffset(double dx, double dy);

    // The eight handles of the rotate-zoom box, corners and edge middles
    // clockwise from the top-left; the four corners.
    void GetTransformAnchor8(std::vector<CVector2<double>>& out) const;
    void GetTransformAnchor4(std::vector<CVector2<double>>& out) const;

    CMangaView* view;
    bool movePart = false;
    bool cut = false;
    bool axisLock = false;
    bool transformMode = false;
    int32_t kind = KindRotZoom;
    bool centreAnchor = true;
    NRECT floatingRect;
    double offsetX = 0.0, offsetY = 0.0;
    double rotation = 0.0;
    double zoomX = 1.0, zoomY = 1.0;
    bool flip = false;
    bool perspective = true;
    // Set by the document window and the handle code to hold the box in
    // place; the floating object itself never reads it.
    bool lockMoveRotate = false;
    CVector2<double> corners[4];
    std::vector<CVector2<double>> mesh;
    int32_t meshColumns = 5, meshRows = 5;
    // The handle points, emptied and refilled by the handle hit test.
    std::vector<CVector2<double>> handles;
    Tile64 saved64;
    Tile32 saved32;
    Tile8 saved8;
    Tile1 saved1;
    std::vector<std::unique_ptr<CMangaLayer>> backupLayers;
    Tile64 floating64;
    Tile32 floating32;
    Tile8 floating8;
    Tile1 floating1;
    CMipmapTile<CImage64, CImage64> pyramid64;
    CMipmapTile<CImage32, CImage32> pyramid32;
    CMipmapTile<CImage8, CImage8> pyramid8;
    CMipmapTile<CImage8, CImage1> pyramid1;
    int32_t originX = 0, originY = 0;
    double moveX = 0.0, moveY = 0.0;

private:
    // BeginTransform's lift; false when it refused.
    bool StartTransform();
};

}  // namespace neet
