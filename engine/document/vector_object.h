// One vector object of a vector layer: a filled or outlined shape, a panel
// frame, a placed image, a text block, the comic page template or a 3D
// scene. Shapes keep their geometry in canvas pixels and are rasterised on
// demand at any scale; images and text keep a tiled store with a mipmap
// chain; every object keeps two small thumbnails for the object list.
//
// Bodies: the record, the kinds' makers and the geometry in
// vector_object.cpp; the outline cache and the drawing in vector_render.cpp;
// the comic page template and the thumbnails in vector_comic_thumb.cpp.
//
// Objects come from files, so every conversion of a double to a pixel
// coordinate saturates (NaN becomes 0), an image resolution of 0 or below
// counts as 600, and a scale that is not a finite positive number draws
// nothing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/base/vector2.h"
#include "engine/document/text_balloon.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/mipmap.h"
#include "engine/scene3d/object3d_list.h"
#include "engine/scene3d/scene_renderer.h"

namespace neet {

class CMangaAlign;
class CMangaCore;
class CMangaGrid;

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
    double m = 0.0;          // second stroke parameter
    bool strokeFlag = true;  // third stroke parameter
    int32_t dpi = 600;       // resolution of an image object's pixels
    double zoomx = 1.0;
    double zoomy = 1.0;
    int32_t repeatx = 1;
    int32_t repeaty = 1;
    double innerWidth = 18.0;  // comic template, in cm: the drawing area
    double innerHeight = 27.0;
    double outerWidth = 22.0;  // the trim frame
    double outerHeight = 31.0;
    double cutSize = 0.5;  // bleed
    bool open = false;     // two-page spread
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
    static constexpr int kThumbSize = 40;  // thumbnails fit 40 × 40
    static constexpr int kRectVertexMax = 8;

    CMangaVector();
    ~CMangaVector();
    CMangaVector(const CMangaVector&) = delete;
    CMangaVector& operator=(const CMangaVector&) = delete;

    void SetParent(CMangaCore* c) { core = c; }
    // Becomes a copy of src belonging to core: properties, geometry, the
    // image or text store with its chain rebuilt, text, its own deep copy of
    // a 3D scene, and the thumbnails. The outline cache and where a 3D object
    // was last drawn are not copied; the next rendering rebuilds them.
    void Copy(const CMangaVector* src, CMangaCore* c);
    bool CanMoveCenter() const { return prop.type != VectorComic; }
    // Bytes held by the image or text store, its levels and the thumbnails.
    int64_t Size() const;

    // --- Making an object of a kind: each sets the kind and its data. ---
    // Boxes: the values truncated.
    void SetRect(double x, double y, double w, double h);
    void SetEllipse(double x, double y, double w, double h);
    // A negative width or height is turned positive with the box moved
    // left or up by it.
    void SetFrameRect(double x, double y, double w, double h, double lineWidth);
    // The flag is the rounding flag; the fill rule (oddEven) stays.
    void SetPolygon(const std::vector<CVector2<double>>& v, bool round, double roundRate);
    void SetLine(const std::vector<CVector2<double>>& v, bool round, double roundRate, double lineWidth);
    void SetFrame(const std::vector<CVector2<double>>& v, double lineWidth);
    // Strokes come only from files: held, moved and copied, never drawn.
    void SetStroke(const std::vector<CVectorStrokePoint>& points, double lineWidth, double m, bool strokeFlag);
    // A copy of the image as the store of its depth, rect (0, 0, w, h),
    // then OnImageUpdate. kind is VectorImage, or VectorText for rendered
    // text.
    void SetImg32(const Tile32* img, TVectorType kind);
    void SetImg8(const Tile8* img, TVectorType kind);
    void SetImg1(const Tile1* img, TVectorType kind);
    void SetImg32(const CImage32* img, TVectorType kind);
    void SetImg8(const CImage8* img, TVectorType kind);
    void SetImg1(const CImage1* img, TVectorType kind);
    // The encoded source of an image and its name, carried along by Copy.
    void SetImg32Data(const uint8_t* bytes, int size, const std::wstring& name);
    void SetText(const std::wstring& text);
    void SetComic(const std::wstring& name);
    // A 640 × 480 box and a new, empty 3D object list bound to the scene.
    void Set3D(const std::wstring& name);
    // After the store of bpp changed: its levels, then the thumbnails.
    void OnImageUpdate();

    // --- Geometry, in canvas pixels ---
    // Only for box kinds (TypeRect).
    void SetOffset(int x, int y);
    int OfsX() const { return rect.x; }
    int OfsY() const { return rect.y; }
    void MoveOffset(int dx, int dy);
    // Turns vertices and stroke points about (cx, cy); boxes do not turn.
    void AddRoting(double angle, double cx, double cy);
    // Moves a box's corner or every vertex by the point snap (MangaSnapImage).
    void SnapOffset(const CMangaAlign* align, const CMangaGrid* grid, double zoom, int dpi);
    // Scales by (sx, sy) about the canvas origin, or about the object's own
    // top-left corner when keepCorner is set.
    void Resample(double sx, double sy, bool keepCorner);
    // Follow a turn or flip of the whole canvas; called before the canvas
    // size changes, so the canvas size read is the one before the turn.
    void RotRight();
    void RotLeft();
    void Rot180();
    void Mirror();
    void UpsideDown();
    // Centres the object on the canvas.
    void MoveCenter();
    // The eight box handles clockwise from the top-left corner; an image's
    // span one copy at its displayed size. (0, 0) for any other index.
    CVector2<double> RectVertex(int i) const;
    static int RectVertexMax() { return kRectVertexMax; }
    NRECT RectVertexRect() const;
    // The canvas area the object covers; never empty: (0, 0, 1, 1) at least.
    NRECT RegionRect() const;
    // The centre of RegionRect (halves in integer division); always true.
    bool RegionCenter(double* x, double* y) const;
    // The anchors of the object's own cache followed by the midpoints of
    // consecutive anchors (the last with the first).
    std::vector<CVector2<double>> Anchor2() const;

    // --- Drawing (vector_render.cpp) ---
    // UpdateEdgeCache on the object's own cache, then RenderObjectMT with
    // slot −1. Belongs to the thread that owns the document.
    bool RenderObject(CImage32* image, CRenderVectorInfo* info);
    // Draws the object from a cache built for the same info. slot is the
    // worker's row-cache index (−1 on the calling thread); calls with
    // distinct slots may run at once. Only slot −1 draws 3D scenes, and only
    // that writes into the object (where the scene was drawn). False only
    // when a 3D object lies wholly outside the image.
    bool RenderObjectMT(CImage32* image, CRenderVectorInfo* info, CMangaVectorCache& cache, int slot);
    // The outline (output pixels) and, when info asks, the anchors (canvas).
    void UpdateEdgeCache(CMangaVectorCache& cache, CRenderVectorInfo* info) const;

    // --- Thumbnails (vector_comic_thumb.cpp) ---
    // 8 when an image or text object keeps 8- or 1-bit pixels (thumb8 is
    // the one shown), otherwise 32.
    int ThumbBpp() const;
    // Sizes both thumbnails for the kind and clears them.
    void ResizeThumb();
    // Draws the object into thumbnails of one size; false without both.
    bool UpdateThumb(CImage32* t32, CImage8* t8);
    bool UpdateThumb() { return UpdateThumb(&thumb32, &thumb8); }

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
    std::unique_ptr<CObjects3DList> objects3D;  // a 3D object's own list; null otherwise
    CScene3D scene;                             // bound to objects3D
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
    CMangaVectorCache cache;     // rebuilt by every RenderObject
    double rot = 0;              // outline rotation of rectangles and ellipses; never changed here
    double pendingRotation = 0;  // added by an interactive rotation, read by its undo
    bool cut = false;            // cut to the clipboard and not pasted yet

private:
    // The canvas size and resolution of the document (a lone object: 0 × 0
    // at the default resolution).
    int CanvasWidth() const;
    int CanvasHeight() const;
    int CanvasDpi() const;
    // Canvas pixels per image pixel: canvas dpi / the image's dpi (600 when
    // the image's is not positive).
    double ImageRatio() const;
    // The box's extent: an image's displayed size of one copy, else rect's.
    double ExtentW() const;
    double ExtentH() const;
    // The image as the store of its depth: the SetImg operations.
    template <class Store, class Source>
    void SetImage(Store& store, int depth, const Source* img, TVectorType kind);
    // Follows one of the five canvas turns and flips (RotRight … UpsideDown).
    void Turn(int op);
    // Kinds 7 and 8, and kind 11 (vector_render.cpp, vector_comic_thumb.cpp).
    void DrawImage(CImage32* image, const CRenderVectorInfo* info, CMangaVectorCache& cache, int slot);
    void DrawComicTemplate(CImage32* image, const CRenderVectorInfo* info) const;
    bool Draw3D(CImage32* image, const CRenderVectorInfo* info);
};

// Renders the balloon into the text object at the canvas resolution, keeping
// the object's position: as bits when neither the object's anti-aliasing, an
// outline nor a rotation asks for more, otherwise in 32 bits with the
// balloon's colour and anti-aliasing taken from the object. The box takes the
// image's size, so a box left turned by a quarter turn fits its pixels again.
// False, nothing changed, without an object or balloon; false with a 1 × 1
// blank image when the text is too large to draw.
bool UpdateText(CMangaVector* v, CTextBalloon* b);

}  // namespace neet
