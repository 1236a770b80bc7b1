// One vector object of a vector layer: a filled or outlined shape, a panel
// frame, a placed image, a text block, the comic page template or a 3D
// scene. Shapes keep their geometry in canvas pixels; images and text keep a
// tiled store with a mipmap chain.
//
// What is built here is the object as a record: its fields, kinds, parent,
// and the copy of fields and stores. Drawing (outline cache, rendering, text,
// thumbnails) and moving content (offsets, rotations, resampling, turns and
// flips) are declared with the shapes they will take and do nothing yet
// (false where they answer): nothing can create a shape before they exist.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/base/vector2.h"
#include "engine/document/text_balloon.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/mipmap.h"

namespace neet {

class CMangaCore;

// Object kinds; the comment is the word the vector-layer file writes.
enum TVectorType : int32_t {
    VectorNone = 0,
    VectorRect = 1,       // "rect"
    VectorPolygon = 2,    // "poly"
    VectorEllipse = 3,    // "ellipse"
    VectorUnused = 4,     // nothing creates, saves or draws it
    VectorFrame = 5,      // "frame"
    VectorFrameRect = 6,  // "frect"
    VectorImage = 7,      // "img"
    VectorText = 8,       // "text"
    VectorStroke = 9,     // written without a type
    VectorLine = 10,      // "line"
    VectorComic = 11,     // "comic"
    Vector3D = 12,        // "3d"
};

// The properties handed to the property dialogs and kept by undo by value.
struct CMangaVectorProp {
    // Every field back to its default.
    void Init() { *this = CMangaVectorProp(); }

    bool TypeVertex() const { return Is(type, {2, 5, 9, 10}); }
    bool TypeRect() const { return Is(type, {1, 3, 6, 7, 8, 12}); }
    bool TypeFillRect() const { return Is(type, {1, 3, 6}); }
    bool TypePolygon() const { return Is(type, {2, 5, 10}); }
    bool TypeStroke() const { return type == VectorStroke; }
    bool LineWidthEnabled() const { return Is(type, {5, 6, 9, 10}); }
    bool SizeEnabled() const { return Is(type, {1, 3, 6}); }
    bool Fillable() const { return Is(type, {1, 2, 3, 4, 5, 9, 10}); }
    bool Roundable() const { return Is(type, {1, 2}); }
    bool Movable() const { return type != VectorComic; }
    bool Rotable() const { return Is(type, {2, 5, 9, 10}); }
    bool MovableVertexRect() const { return Is(type, {1, 3, 6, 12}); }

    int32_t type = VectorNone;
    bool visible = true;
    std::wstring name;
    TBpp32 color{0xFF000000u};  // fill or line colour; the ink of 8- and 1-bit images and text
    uint8_t alpha = 255;
    bool aa = false;       // used when the layer leaves anti-aliasing to each object
    bool oddEven = false;  // polygon fill rule: even-odd instead of non-zero winding
    int32_t lineWidth = 1;
    bool round = false;
    double roundRate = 1.0;
    double m = 0.0;           // second stroke parameter
    bool strokeFlag = true;   // third stroke parameter
    int32_t dpi = 600;        // resolution of an image object's pixels
    double zoomx = 1.0;
    double zoomy = 1.0;
    int32_t repeatx = 1;
    int32_t repeaty = 1;
    double innerWidth = 18.0;  // comic template, in cm: the drawing area
    double innerHeight = 27.0;
    double outerWidth = 22.0;  // the trim frame
    double outerHeight = 31.0;
    double cutSize = 0.5;      // bleed
    bool open = false;         // two-page spread
    double openOffset = 0.0;

private:
    static bool Is(int32_t t, std::initializer_list<int32_t> kinds) {
        for (int32_t k : kinds)
            if (t == k) return true;
        return false;
    }
};

// One point of a stroke object: canvas position and pressure.
struct CVectorStrokePoint {
    double x = 0;
    double y = 0;
    double p = 0;
};

// The options of one rendering of an object. A canvas point (x, y) lands at
// ((x + dx) × sx + ox, (y + dy) × sy + oy) in the output.
struct CRenderVectorInfo {
    double ox = 0;
    double oy = 0;
    double sx = 1.0;
    double sy = 1.0;
    int32_t aaMode = 0;  // the layer's mode: 1 on, 2 off, otherwise each object's own
    bool anchors = false;
    double dx = 0;
    double dy = 0;
    bool hideGuides = false;  // no comic guide frames and no 3D objects
    bool skipText = false;
    bool frameEdit = false;
    int32_t gapX = 0;
    int32_t gapY = 0;
    int32_t activeVertex = -1;
};

// What an object's rendering needs for one render information: its handles
// in canvas coordinates, one closed outline and a list of outlines, in output
// coordinates.
struct CMangaVectorCache {
    std::vector<CVector2<double>> anchors;
    std::vector<CVector2<double>> outline;
    std::vector<std::vector<CVector2<double>>> polygons;
};

class CMangaVector {
public:
    CMangaVector();
    ~CMangaVector();
    CMangaVector(const CMangaVector&) = delete;
    CMangaVector& operator=(const CMangaVector&) = delete;

    void SetParent(CMangaCore* c) { core = c; }
    // Becomes a copy of src belonging to core: properties, geometry, the
    // image or text store with its chain rebuilt, text and thumbnails. The
    // outline cache is not copied; the next rendering rebuilds it.
    void Copy(const CMangaVector* src, CMangaCore* c);
    bool CanMoveCenter() const { return prop.type != VectorComic; }

    // Drawing: not built yet.
    bool RenderObject(CImage32* image, CRenderVectorInfo* info);
    bool RenderObjectMT(CImage32* image, CRenderVectorInfo* info, CMangaVectorCache& cache, int slot);
    void UpdateEdgeCache(CMangaVectorCache& cache, CRenderVectorInfo* info);
    void UpdateText(CTextBalloon* b);
    void ResizeThumb();
    void UpdateThumb();

    // Moving content: not built yet.
    void Resample(double sx, double sy, bool keepCorner);
    void AddRoting(double angle, double cx, double cy);
    bool RegionCenter(double* x, double* y) const;
    void MoveOffset(int dx, int dy);
    void RotRight();
    void RotLeft();
    void Rot180();
    void Mirror();
    void UpsideDown();

    CMangaCore* core = nullptr;  // the document, not owned
    CMangaVectorProp prop;
    int32_t bpp = 0;  // 32, 8 or 1: the store of an image or text object
    Tile32 image32;
    Tile8 image8;
    Tile1 image1;
    CMipmapTile<CImage32, CImage32> mip32;
    CMipmapTile<CImage8, CImage8> mip8;
    CMipmapTile<CImage8, CImage1> mip1;
    std::vector<uint8_t> sourceData;  // an image object's encoded source, carried along
    std::wstring sourceName;
    CTextBalloon balloon;
    // Where a 3D object was last drawn (output pixels), the origin of that
    // drawing and the offset of its clipped part.
    NRECT lastScreenRect;
    double sceneOrigin[2] = {};
    double sceneClipOffset[2] = {};
    NRECT rect;  // the box; for images and text the offset and the store's size
    std::vector<CVector2<double>> vertices;
    std::vector<CVectorStrokePoint> strokePoints;
    CImage32 thumb32;
    CImage8 thumb8;
    double rot = 0;              // outline rotation of rectangles and ellipses
    double pendingRotation = 0;  // added by an interactive rotation, read by its undo
};

}  // namespace neet
