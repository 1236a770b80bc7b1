// The layer drawing of one canvas view: a rectangle of the document
// composited into a 32-bit image at one mipmap level, so that no layer is
// resampled while compositing. It walks the layer table as the document's
// compositor does (engine/document/compositor_walk.h) and adds what only a
// view shows: the onion skins, the filter preview in place of its layer, the
// materials at the level, the checkerboard of a transparent background and
// the tint of the selection.
//
// Drawing coordinates: rect is the drawn part of the document; document
// point (px, py) lands at column floor((px − rect.x) × scale) and row
// floor((py − rect.y) × scale) + yOffset. `worker` picks the per-worker
// buffers of the layers and the blitters' row caches (0 … 11; −1 is slot 0
// on one thread).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/rect.h"
#include "engine/document/compositor_walk.h"
#include "engine/image/image.h"

namespace neet {

class CMangaView;
class CMangaViewFloating;
class CTexmapVertex;
struct TTexmapVertex;

class CMangaViewDraw {
public:
    static constexpr int kBands = 12;

    explicit CMangaViewDraw(CMangaView* owner) : view(owner) {}
    CMangaViewDraw(const CMangaViewDraw&) = delete;
    CMangaViewDraw& operator=(const CMangaViewDraw&) = delete;

    // Background, the layers (or the merged image), checkerboard and
    // selection tint into dest. Nothing for a null dest.
    void DrawCanvas(CImage32* dest, const NRECT& rect, int level, double scale, bool hideVectors, int worker,
                    int yOffset);
    // The same as 12 bands drawn by parallel workers, bit for bit.
    void DrawCanvasMT(CImage32* dest, const NRECT& rect, int level, double scale, bool hideVectors);
    // The layer walk alone, over what dest holds.
    void DrawLayers(CImage32* dest, const NRECT& rect, int level, double scale, bool hideVectors, int worker,
                    int yOffset);
    // One 128 × 128 tile of the rendered-tile cache: vectors hidden, the
    // canvas outside painted.
    void GetMipmapTile(CImage32* tile, const NRECT& rect, int level, double scale, int worker);
    // Paints the part of a 128 × 128 tile right of or below the canvas with
    // the colour outside the canvas.
    void FillCanvasOuter(CImage32* tile, const NRECT& rect, double scale);
    // The document's overlay images over dest, at the level, through the
    // worker's row caches.
    void DrawOverlay(CImage32* dest, const NRECT& rect, int level, double scale, int worker = -1);
    static int GetMergeType(bool clipping, bool masking, bool clipBase) {
        return MergeTypeOf(clipping, masking, clipBase);
    }
    // The texture corners of the free-transform preview and the texture grid
    // of the mesh preview, for a floating image of width × height drawn at
    // scale into an image holding rect (floating/floating_preview.cpp).
    static void GetFreeVertex(CTexmapVertex& out, const CMangaViewFloating* floating, int width, int height,
                              double scale, const NRECT& rect, int yOffset);
    // The rotate-zoom box's corners follow the box as drawn: stored once
    // per drawing, before any band reads them.
    void StoreFloatingBox();
    static void GetMeshVertex(std::vector<std::vector<TTexmapVertex>>& out, const CMangaViewFloating* floating,
                              int width, int height, double scale, const NRECT& rect, int yOffset);

    CMangaView* view;
    int samplingMode = 0;  // of the transform preview: 0 nearest
    CImage32 bands[kBands];
    CImage32 floatingScratch[kBands];  // per worker slot, for the floating previews
};

// The work record of one parallel canvas draw.
struct CDrawCanvasThread {
    struct Param {
        CMangaView* view;
        CImage32* image;
        NRECT rect;
        int32_t level;
        double scale;
        bool hideVectors;
        bool noOffset;  // draw the whole rect at yOffset 0 (one tile per record)
        // The band's place from the top. The worker slot cannot say it: with
        // the fan-out switched off every record runs on slot 0.
        int32_t band;
        // Where the finished band is copied, at row band × its height, by
        // the worker itself (bands do not overlap); null for none.
        CImage32* dest;
    };
    static void Func(void* arg);
};

}  // namespace neet
