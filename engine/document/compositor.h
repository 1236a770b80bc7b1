// The compositor of a document: the options of one compositing pass and the
// object that flattens the document's layers, overlay images and colour
// management into a 32-bit image, slice by slice, on up to 12 workers.
#pragma once

#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/document/core.h"

namespace neet {

class CMangaEngine;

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

class CMangaEngineRaster {
public:
    explicit CMangaEngineRaster(CMangaEngine* owner) : engine(owner) {}
    CMangaEngineRaster(const CMangaEngineRaster&) = delete;
    CMangaEngineRaster& operator=(const CMangaEngineRaster&) = delete;

    CMangaEngine* engine;  // the owning document
};

}  // namespace neet
