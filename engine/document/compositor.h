// The compositor of a document: the options of one compositing pass and the
// object that flattens the document's layers, overlay images and colour
// management into a 32-bit image, slice by slice, on up to 12 workers.
#pragma once

#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/base/thread.h"
#include "engine/document/core.h"
#include "engine/image/image_fwd.h"

namespace neet {

class CMangaEngine;
class CMangaLayer;

// The options of one compositing pass; each caller builds its own.
struct CRasterizeOption {
    // The document's background, or transparent when it shows the checkerboard.
    void SetBGColor(const CMangaCore* core) {
        if (core != nullptr) bgColor = core->checkerBG ? TBpp32(0) : core->bgColor;
    }

    TBpp32 bgColor{0xFFFFFFFFu};  // the slice is filled with it first
    bool ignoredColor = false;    // layer colours become black or white by luminance
    bool halftoneGray = false;    // 8-bit layers draw their grey, not their screen
    bool hideText = false;        // text layers and text objects are left out
    bool includeDraft = false;    // draft layers are drawn
    bool screenVector = false;    // vector objects drawn as for the merged-image cache
    bool colorManage = false;     // the finished slice goes through the display transform
    bool blackColor = false;      // every layer colour becomes opaque black
    int32_t bucketParam = 1;      // handed to the bucket blend by the bucket drivers
    int32_t limitLayerId = -1;    // when not -1, only that folder's members are drawn
    bool rasterOnly = false;      // with a limit: only 1-, 8- and 32-bit layers and folders
};

// Flattens a document into 32-bit images. Everything goes through
// RasterizeSliceMT, which composites one slice: a band of the canvas as high
// as its destination, starting at canvas row slice × height, with an x
// origin so that a 128 × 128 destination can take one tile. Every layer owns
// 12 sets of folder and clip buffers, one per worker slot, so that 12 slices
// composite at once on distinct slots; slot −1 is slot 0 on one thread.
//
// Per slice: fill with bgColor; each layer bottom to top goes into its
// target (the nearest enclosing normal folder's buffer, or the slice), with
// the opacity and visibility of the pass-through folders between folded in.
// A clipping group (a base and the clipping and masking layers right above
// it in its folder) is composited in the base's clip buffer, which enters
// the target with the base's blend when its topmost member is passed. Then
// the document's overlay images, then the display transform when asked.
class CMangaEngineRaster {
public:
    explicit CMangaEngineRaster(CMangaEngine* owner) : engine(owner) {}
    CMangaEngineRaster(const CMangaEngineRaster&) = delete;
    CMangaEngineRaster& operator=(const CMangaEngineRaster&) = delete;

    // Slice `slice` of the document into dst, whose pixel (x + xOrigin,
    // y − slice × height) shows canvas pixel (x, y). Worker slot −1 … 11;
    // another slot leaves dst untouched. Calls on distinct slots may run at
    // once; a call with a limit (limitLayerId) switches flags of that layer
    // for its duration, and must run alone.
    void RasterizeSliceMT(CImage32* dst, const CRasterizeOption& option, int slice, int xOrigin, int slot);
    void RasterizeSlice(CImage32* dst, const CRasterizeOption& option, int slice, int xOrigin) {
        RasterizeSliceMT(dst, option, slice, xOrigin, -1);
    }
    // Tile (column, row) of the canvas into a 128 × 128 dst; a destination
    // of another size is left untouched.
    void RasterizeTile(CImage32* dst, const CRasterizeOption& option, int column, int row);

    // The whole document into a linear image, 128-row slices from the top
    // (one more when the height is a multiple of 128, clipped away). The
    // callback's answers are not heeded: the image is always complete. False
    // only when no slice image can be had.
    bool Rasterize(CImage32* dst, const CRasterizeOption& option, TCallbackFunc callback);
    // The whole document into a tiled image, flat tiles freed.
    void Rasterize(Tile32* dst, const CRasterizeOption& option);
    // The slices meeting rows y … y + h − 1; the 8-bit form keeps each
    // pixel's darkness. Progress is reported for every slice, rendered or not.
    bool Rasterize(Tile32* dst, const CRasterizeOption& option, int y, int h, TCallbackFunc callback);
    bool Rasterize(Tile8* dst, const CRasterizeOption& option, int y, int h, TCallbackFunc callback);
    // dst becomes canvas width × 128 holding slice `slice`; false once the
    // slice starts below the canvas.
    bool RasterizePrint(Tile32* dst, int slice, const CRasterizeOption& option);
    // A canvas-sized image of one layer alone: a folder's composite (its
    // members only, on transparency), or any other layer's own content at
    // its offset, drawn as the compositor draws that kind.
    void RasterizeFolder(Tile32* dst, CMangaLayer* layer);
    // A folder's 1-, 8- and 32-bit members for the free transform; nothing
    // for a layer that is not a folder.
    void RasterizeFolderForTransform(Tile32* dst, CMangaLayer* folder);
    // The bucket fill's comparison image: each tile of dst marks the
    // composite's pixels against `reference` (tolerance bucketParam). With
    // an area image, only tiles within one tile of its painted tiles.
    void RasterizeBucket(Tile8* dst, Tile8* area, const CRasterizeOption& option, TBpp32 reference);

    CMangaEngine* engine;  // the owning document

private:
    template <class D>
    bool RasterizeRows(D* dst, const CRasterizeOption& option, int y, int h, TCallbackFunc callback);
};

// The parallel drivers: one job per 128-row tile row on the thread fan-out,
// each on its own worker slot with its own slice image, writing only its
// own row of tiles of the destinations (which must have the canvas size).
// A cancel from the callback stops them after the running batch, the later
// rows left as they were; they answer false then, else true.

struct CRasterFastThread {
    struct Param {
        Tile32* dst32;  // may be null
        Tile8* dst8;    // may be null: each pixel's darkness
        CMangaEngine* engine;
        CRasterizeOption option;
        int32_t row;
    };
    static void Func(void* arg);
};

struct CRasterBucketFastThread {
    struct Param {
        Tile8* dst;
        CMangaEngine* engine;
        CRasterizeOption option;
        TBpp32 reference;
        int32_t row;
    };
    static void Func(void* arg);
};

// The document into either or both destinations.
bool RasterizeFast(Tile32* dst32, Tile8* dst8, CMangaEngine* engine, const CRasterizeOption& option,
                   TCallbackFunc callback);
// The bucket fill's comparison image, for the tile rows that meet rect
// (touching counts) or for all rows when rect is null.
bool RasterizeBucketFast(Tile8* dst, CMangaEngine* engine, const CRasterizeOption& option, TBpp32 reference,
                         const NRECT* rect, TCallbackFunc callback);

}  // namespace neet
