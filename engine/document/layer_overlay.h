// The materials of a layer: placed images that move, scale and rotate
// without resampling the layer's pixels, and panel frames drawn as
// rectangles or polygons, all drawn into one canvas-sized 32-bit image that
// the compositor lays over the layer.
//
// Built here: the records, the list, the overlay image's size and copying.
// Drawing the materials, moving them with the canvas, picking and converting
// them are declared with the shapes they will take and do nothing yet (false
// or "none" where they answer): nothing can add a material before they exist.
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

    Tile32 image;  // the placed image, unscaled
    CMipmapTile<CImage32, CImage32> imageMipmap;
    int32_t kind = KindImage;
};

class CMangaLayerOverlay {
public:
    CMangaLayerOverlay();
    CMangaLayerOverlay(const CMangaLayerOverlay&) = delete;
    CMangaLayerOverlay& operator=(const CMangaLayerOverlay&) = delete;

    bool Exists() const { return list.Count() > 0; }
    bool ExistsFrame() const;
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

    // Not built yet: draw, pick, convert and move the materials themselves.
    void Update();
    TBpp32 GetPixel(int x, int y, int* index) const;
    void Convert1bpp();
    void Convert8bpp();

    Tile32 overlay;  // every material drawn, in canvas coordinates
    CMipmapTile<CImage32, CImage32> overlayMipmap;
    class_array_sel<CMangaLayerOverlayData, 1024> list;

private:
    void MoveMaterials(int dx, int dy);
    void ScaleMaterials(double fx, double fy);
};

}  // namespace neet
