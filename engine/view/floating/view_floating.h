// The floating pixels of one canvas view: the part of the active layer that
// the move tool carries (a move part) or that a rotate-zoom, four-corner or
// mesh transform reshapes, lifted out of the layer into images of its depth
// with a pyramid each for drawing at any zoom. The view's layer drawing reads
// the two flags; lifting, moving and transforming come with the move and
// transform tools, so until then both flags stay off and nothing floats.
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

class CMangaViewFloating {
public:
    // The transform kinds.
    static constexpr int32_t TypeRotZoom = 0;
    static constexpr int32_t TypeFree = 1;
    static constexpr int32_t TypeMesh = 2;

    // Idle: no move part, no transform, a 5 × 5 mesh; the pyramids are bound
    // to the floating images.
    explicit CMangaViewFloating(CMangaView* owner);
    ~CMangaViewFloating();
    CMangaViewFloating(const CMangaViewFloating&) = delete;
    CMangaViewFloating& operator=(const CMangaViewFloating&) = delete;

    bool MovePart() const { return movePart; }
    bool TransformMode() const { return transformMode; }

    CMangaView* view;
    bool movePart = false;
    bool cut = false;
    bool axisLock = false;
    bool transformMode = false;
    int32_t kind = TypeRotZoom;
    bool centreAnchor = true;
    NRECT floatingRect;
    double offsetX = 0.0, offsetY = 0.0;
    double rotation = 0.0;
    double zoomX = 1.0, zoomY = 1.0;
    bool flip = false;
    bool perspective = true;
    CVector2<double> corners[4];
    std::vector<CVector2<double>> mesh;
    int32_t meshColumns = 5, meshRows = 5;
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
};

}  // namespace neet
