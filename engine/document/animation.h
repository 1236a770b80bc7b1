// A document as a sequence of animation frames. A frame is one top-level
// entry of the layer table (a layer or folder at the top level), numbered
// from 0 at the bottom; every layer belongs to the frame of its top-level
// ancestor, which lies above it. In animation mode only the current frame is
// composited, and the view lays the previous and next frames over it as
// tinted onion skins. With the background switch on, frame 0 is a background
// that always shows.
//
// Nothing in the document switches animation mode on; the view's layer
// preview turns it off while it draws.
#pragma once

#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/mipmap.h"

namespace neet {

class CMangaEngine;

class CMangaEngineAnimation {
public:
    explicit CMangaEngineAnimation(CMangaEngine* owner);
    CMangaEngineAnimation(const CMangaEngineAnimation&) = delete;
    CMangaEngineAnimation& operator=(const CMangaEngineAnimation&) = delete;

    // The frame of the layer at the index: the number of top-level entries
    // below it. −1 outside the table.
    int FrameIndex(int layerIndex) const;
    // The table index of the frame's top-level entry; −1 when there is none.
    int LayerIndex(int frame) const;
    // The frame of the layer becomes the current one (−1 outside the table).
    void SetActiveFromLayer(int layerIndex);
    // Whether the layer shows in animation mode: its frame is the current
    // one, or it is in the background frame. Outside the table: only while no
    // frame is current.
    bool LayerVisible(int layerIndex) const;
    // Whether the onion skin of the previous (next) frame is drawn while the
    // layer is active: never over the background's neighbour frame.
    bool RasterPrev(int layerIndex) const;
    bool RasterNext(int layerIndex) const;

    static constexpr TBpp32 ColorPrev() { return TBpp32(0xFFFF0000u); }
    static constexpr TBpp32 ColorNext() { return TBpp32(0xFF00FF00u); }
    static constexpr int Alpha() { return 64; }

    CMangaEngine* engine;  // the owning document
    bool enabled = false;  // animation mode
    bool onionSkin = true;
    int32_t currentFrame = 0;  // −1 when none
    bool background = false;   // frame 0 is a background
    Tile8 prevOnion;           // coverage of the previous and the next frame
    CMipmapTile<CImage8, CImage8> prevOnionMip;
    Tile8 nextOnion;
    CMipmapTile<CImage8, CImage8> nextOnionMip;
};

}  // namespace neet
