// One selection of a document: an 8-bit mask over the whole canvas in
// 128-pixel tiles (0 not selected, 255 fully selected, in between partly),
// ten reduced copies for drawing at small zoom, a thumbnail, the marching-ants
// outline and the selection's type. The document keeps up to 16 of them.
//
// Commands that change the mask in place follow it with OnUpdate for the
// changed rectangle (or OnUpdateNew, OnUpdateClear, OnUpdateFill for
// whole-mask changes) and rebuild the outline themselves.
#pragma once

#include <cstdint>

#include "engine/base/rect.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/mipmap.h"
#include "engine/image/selection_outline.h"

namespace neet {

class CMangaEngine;
struct CCallbackInfo;

// The undo history restores by this value: none and all carry no pixels.
enum TSelectType : int32_t {
    SelectTypeNone = 0,
    SelectTypeRect = 1,   // an axis-aligned rectangle
    SelectTypeShape = 2,  // any other shape
    SelectTypeAll = 3,    // every tile flat 255
};

class CMangaSelect {
public:
    CMangaSelect();
    CMangaSelect(const CMangaSelect&) = delete;
    CMangaSelect& operator=(const CMangaSelect&) = delete;

    // The thumbnail fits the mask's size into 50 × 50, aspect kept; it is
    // only ever filled flat.
    void ResizeThumb();
    void ClearThumb();
    void UpdateThumb() {}
    void UpdateThumb(int, int, int, int) {}
    void UpdateThumb(const NRECT*) {}

    // Becomes a copy of other: document, mask, levels, thumbnail, outline, type.
    void Copy(const CMangaSelect* other);
    // Empties the mask (keeping its size), the levels and the outline; type 0.
    void Clear();
    // Scales the selection to a canvas of w × h. True once the outline is rebuilt.
    bool Resample(int w, int h, bool (*callback)(CCallbackInfo));
    // Crops or extends the selection to the canvas rectangle r (old canvas
    // coordinates). An everything-selected mask that now uncovers canvas
    // becomes an ordinary shape. True once the outline is rebuilt.
    bool Trim(const NRECT* r);

    // After the mask was replaced or turned: sizes the levels to the mask and
    // rebuilds them, then the outline. True once the outline is rebuilt.
    bool AfterResize();

    // Rebuilds every level from the mask.
    void OnUpdate();
    // Rebuilds the levels under the rectangle, aligned outward to tiles.
    void OnUpdate(int x, int y, int w, int h);
    void OnUpdate(const NRECT* r);
    // After a new selection was drawn: clears the levels, rebuilds them under
    // the rectangle and clears the thumbnail.
    void OnUpdateNew(int x, int y, int w, int h);
    // After the selection was dropped: clears the levels and the thumbnail.
    void OnUpdateClear();
    // After select all: every level tile flat 255, the thumbnail 255.
    void OnUpdateFill();

    // Bytes of pixel tiles held by the mask and its levels; flat tiles cost nothing.
    int64_t Size() const;
    // Whether the selection is in use: some tile of the mask, allocated or
    // flat, holds a value that is not 0. An allocated tile of zeros selects
    // nothing, so every caller (the view's tint, the floating pixels, the
    // commands) sees the same answer for the same mask.
    bool HasPixels() const;

    CMangaEngine* core = nullptr;  // the owning document, not owned
    Tile8 mask;
    CMipmapTile<CImage8, CImage8> mipmap;
    CImage8 thumb;
    CAnts ants;
    TSelectType type = SelectTypeNone;
};

}  // namespace neet
