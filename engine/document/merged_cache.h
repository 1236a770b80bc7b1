// The merged-image cache of a document: the flattened document as 128-pixel
// tiles with ten levels and a built bit per tile, and the rectangle of the
// document changed since the navigator last redrew. Every change to the
// canvas adds its rectangle here; the tiles themselves are built only while
// the cache is enabled.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/rect.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/mipmap.h"

namespace neet {

class CMangaEngine;

class CMangaEngineMerged {
public:
    explicit CMangaEngineMerged(CMangaEngine* owner);
    CMangaEngineMerged(const CMangaEngineMerged&) = delete;
    CMangaEngineMerged& operator=(const CMangaEngineMerged&) = delete;

    // The cache to a canvas of w × h: every tile freed, every built bit clear.
    void OnResize(int w, int h);
    // Bytes of the pixel tiles of the image and its levels.
    int64_t Size() const;

    // A change of the whole canvas, or of a rectangle: it joins dirtyRect and
    // its tiles count as unbuilt; with `rebuild` (the default) a synchronous
    // cache then builds every unbuilt tile.
    void AddDirty();
    void AddDirty(int x, int y, int w, int h, bool rebuild = true);
    void AddDirty(const NRECT* r, bool rebuild);
    // The navigator reads it and empties it after redrawing.
    NRECT* DirtyRect() { return &dirtyRect; }
    // The tiles under the rectangle count as unbuilt (while enabled); without
    // a rectangle, every tile (always).
    void UpdateMerged(const NRECT& r);
    void UpdateMerged();
    // Composites tile (column, row) into the cache: a transparent tile stays
    // flat; a drawn one gets the tile frame. Its levels follow.
    void BuildMerged(int column, int row);
    // Builds the first unbuilt tile and reports how far the cache is (0 …
    // 100); true, with 100, once there is nothing left to build.
    bool BuildMerged(int* percent);
    void BuildMergedAll();
    bool MergedReady() const;

    CMangaEngine* engine;  // the owning document
    NRECT dirtyRect;       // changed since the navigator's last redraw
    bool enabled = false;  // tiles are built only while on
    bool synchronous = false;
    Tile32 mergedImage;
    CMipmapTile<CImage32, CImage32> mipmap;
    std::vector<bool> built;  // one per tile, row-major: the tile holds the current composite
};

}  // namespace neet
