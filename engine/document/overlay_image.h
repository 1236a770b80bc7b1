// The overlay images of a document: up to eight 32-bit images composited over
// the whole document at a canvas position, after every layer. Multi-page
// projects put their page numbers here; the view draws them from their
// mipmaps.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/mipmap.h"

namespace neet {

class CMangaEngine;

class COverlayImage {
public:
    COverlayImage();
    COverlayImage(const COverlayImage&) = delete;
    COverlayImage& operator=(const COverlayImage&) = delete;

    void SetOfs(int x_, int y_) {
        x = x_;
        y = y_;
    }
    // The image becomes a tiled copy of src, and the levels are rebuilt.
    void Set(const CImage32* src);
    // Becomes a copy of other: pixels, levels and position.
    void Copy(const COverlayImage* other);

    Tile32 image;
    CMipmapTile<CImage32, CImage32> mipmap;
    int32_t x = 0;  // canvas position of the top-left corner
    int32_t y = 0;

private:
    void RebuildLevels();
};

class CMangaEngineOverlay {
public:
    static constexpr int kMaxOverlays = 8;

    explicit CMangaEngineOverlay(CMangaEngine* owner) : engine(owner) {}
    CMangaEngineOverlay(const CMangaEngineOverlay&) = delete;
    CMangaEngineOverlay& operator=(const CMangaEngineOverlay&) = delete;

    void ClearOverlay();
    // Appends an empty overlay (or one holding a copy of image); null when
    // eight exist already.
    COverlayImage* AddOverlay();
    COverlayImage* AddOverlay(const CImage32* image);
    // Null outside 0 … count − 1.
    COverlayImage* Overlay(int i) const { return i >= 0 && i < count ? overlays[i].get() : nullptr; }
    int OverlayNum() const { return count; }

    CMangaEngine* engine;                                   // the owning document
    std::unique_ptr<COverlayImage> overlays[kMaxOverlays];  // in insertion order
    int32_t count = 0;
};

}  // namespace neet
