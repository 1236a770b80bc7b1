// The materials of a layer: placed images that move, scale and rotate
// without resampling the layer's pixels, and panel frames drawn as
// rectangles or polygons, all drawn into one canvas-sized 32-bit image that
// the compositor lays over the layer.
//
// Each image material keeps its full-size image and ten reduced levels, so a
// material scaled down and up again never loses quality: Update draws it from
// the level nearest its mean scale (an unscaled, unturned image is blended
// as it is). While the mouse drags a material, UpdateMoving redraws only the
// level the view shows, straight from the full images and without frames;
// the full Update follows when the drag ends.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/class_array.h"
#include "engine/base/pixel.h"
#include "engine/base/vector2.h"
#include "engine/image/image_tile.h"
#include "engine/image/mipmap.h"

namespace neet {

// The placement of a material, with which it is added and which undo keeps;
// the names are the attributes of the document file.
struct CMangaLayerOverlayProp {
    double x = 0;  // image: centre on the canvas
    double y = 0;
    double mulx = 1.0;
    double muly = 1.0;
    double rot = 0.0;  // radians about the centre
    double x0 = 0;     // frame rectangle: two opposite corners
    double y0 = 0;
    double x1 = 100;
    double y1 = 100;
    std::vector<CVector2<double>> points;  // frame polygon
    TBpp32 color{0xFF000000u};             // frame colour
    int32_t fw = 1;                        // frame line width in pixels
};

// One material. Its placement fields follow the image, its chain and its
// kind; they are the placement record's, so a placement is copied in and
// out whole.
class CMangaLayerOverlayData : public CMangaLayerOverlayProp {
public:
    using Point = CVector2<double>;
    enum TKind : int32_t { KindImage = 0, KindFrameRect = 1, KindFramePolygon = 2 };

    CMangaLayerOverlayData();
    CMangaLayerOverlayData(const CMangaLayerOverlayData&) = delete;
    CMangaLayerOverlayData& operator=(const CMangaLayerOverlayData&) = delete;

    // Becomes a copy of src: the image pixel for pixel with its levels, the
    // kind and the placement.
    void Copy(const CMangaLayerOverlayData* src);
    bool IsFrame() const { return kind == KindFrameRect || kind == KindFramePolygon; }
    // Bytes of pixel tiles held by the image and its levels.
    int64_t Size() const;
    // Kept for callers that hand an image over; a material's image is set when it is added.
    void SetImage(const Tile32*) {}

    // The outline's corners clockwise from the top-left (for an image as
    // placed: scaled, turned, moved; for a rectangle its corners); all four
    // (0, 0) for a polygon. Returns the kind.
    int GetCoordinate(Point& p0, Point& p1, Point& p2, Point& p3) const;
    // The eight handles clockwise from the top-left corner: corner, middle of
    // the top edge, corner, middle of the right edge, and so on; empty for a
    // polygon.
    std::vector<Point> GetCoordinate8() const;
    // The mean of the four corners, or of the polygon's points ((0, 0) for none).
    Point GetCenterCoordinate() const;
    // The outline's lowest point (largest y, the earlier on a tie).
    Point GetBottomCoordinate() const;
    // The scales that would put the image's edges through (px, py), rotation
    // ignored; a material without image pixels leaves both at its scales.
    void GetMul(double px, double py, double* mx, double* my) const;
    // The image pixel shown at canvas point (px, py); 0 outside the image and
    // for frames.
    TBpp32 GetPixel(double px, double py) const;
    // Whether (px, py) lies in the outline: the four corners of an image or a
    // rectangle (edges included), or the frame polygon by the crossing rule,
    // so concave panels pick right. Fewer than three polygon points contain
    // nothing.
    bool IsInside(double px, double py) const;
    // Frames onto whole pixels (halves away from zero; a rectangle's corners
    // ordered so that x0 <= x1 and y0 <= y1); images are not changed.
    void Align();
    void SetImagePos(double x, double y, double mulx, double muly, double rot);
    void SetFrameRectPos(double x0, double y0, double x1, double y1, int fw);
    void SetFramePolyPos(const std::vector<Point>& points, int fw);
    // Unscaled and unturned: drawn without resampling.
    bool IsNormal() const { return mulx == 1.0 && muly == 1.0 && rot == 0.0; }

    Tile32 image;  // the placed image, unscaled
    CMipmapTile<CImage32, CImage32> imageMipmap;
    int32_t kind = KindImage;
};

class CMangaLayerOverlay {
public:
    static constexpr int kCapacity = 1024;

    CMangaLayerOverlay();
    CMangaLayerOverlay(const CMangaLayerOverlay&) = delete;
    CMangaLayerOverlay& operator=(const CMangaLayerOverlay&) = delete;

    // The mipmap level drawn for a scale (the mean scale of an image, or a
    // view's zoom): 0 above 0.5, else the i in 1 … 10 with 0.5^(i+1) < s <=
    // 0.5^i, and 10 for anything smaller (0, negative and NaN included).
    static int ScaleLevel(double s);

    // Inserts an image material at index (−1 or the count: at the end) with
    // a copy of the image, its ten levels and prop's placement; it becomes
    // current and alone selected. Redraws when asked. A full list is left as
    // it is (false).
    bool AddImg(int index, const CImage32& image, const CMangaLayerOverlayProp& prop, bool redraw);
    bool AddImg(const CImage32& image, const CMangaLayerOverlayProp& prop, bool redraw) {
        return AddImg(-1, image, prop, redraw);
    }
    bool AddImg(const Tile32& image, const CMangaLayerOverlayProp& prop, bool redraw);
    // Inserts a frame: a rectangle (x0 … y1 of prop) or a polygon (its
    // points), with prop's colour and width; as AddImg otherwise.
    bool AddFrame(int index, const CMangaLayerOverlayProp& prop, bool rectangle, bool redraw);
    bool AddFrame(const CMangaLayerOverlayProp& prop, bool rectangle, bool redraw) {
        return AddFrame(-1, prop, rectangle, redraw);
    }

    // Redraws the overlay from every material in list order (later over
    // earlier) and rebuilds its ten levels; true once done. Runs of images
    // are drawn one tile row per worker.
    bool Update();
    // The fast redraw while materials are dragged at a view zoom: only the
    // level the view shows and the next coarser one, images only, nearest
    // sampling straight from the full images.
    bool UpdateMoving(double zoom);
    // Removes every material and redraws.
    void Clear();

    bool Exists() const { return list.Count() > 0; }
    bool ExistsFrame() const;
    bool CanAddMaterial() const { return list.Count() < kCapacity; }
    bool CanDeleteMaterial() const { return list.Count() > 0; }
    // The current material has a scale other than 1, or a rotation other than 0.
    bool CanResetMul() const;
    bool CanResetRot() const;

    // The topmost material whose outline holds (px, py); false and −1 for none.
    bool IsInside(double px, double py, int* index) const;
    // The topmost material pixel at (px, py) that is not transparent, with its
    // material's index; −1 (and the transparent value the bottom material
    // gave) when there is none.
    TBpp32 GetPixel(double px, double py, int* index) const;

    // Sizes the overlay image (freeing its tiles) and its levels; no redraw.
    void Resize(int w, int h);
    // Replaces the list by copies of other's materials, added in order (so
    // the last is current and selected), takes other's size and redraws.
    void Copy(const CMangaLayerOverlay* other);
    // The materials' bytes; the overlay image is not counted.
    int64_t Size() const;
    // Follows a crop or extension of the canvas: the overlay takes the new
    // size; the materials move by (dx, dy) and are redrawn.
    void Trim(int dx, int dy, int w, int h);
    // Follows a rescale of the canvas: the overlay takes the scaled size
    // (halves away from zero, 1 … 32760 a side); the materials scale and are
    // redrawn.
    void Resolution(double fx, double fy);
    // The layer became 1- or 8-bit: image materials turn grey (levels
    // rebuilt); frames keep their colour. The caller redraws.
    void Convert1bpp() { ConvertGrey(); }
    void Convert8bpp() { ConvertGrey(); }

    Tile32 overlay;  // every material drawn, in canvas coordinates
    CMipmapTile<CImage32, CImage32> overlayMipmap;
    class_array_sel<CMangaLayerOverlayData, kCapacity> list;

private:
    CMangaLayerOverlayData* Insert(int index, const CMangaLayerOverlayProp& prop, int32_t kind);
    void FinishImage(CMangaLayerOverlayData* m, bool redraw);
    void MoveMaterials(int dx, int dy);
    void ScaleMaterials(double fx, double fy);
    void ConvertGrey();
};

}  // namespace neet
