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
#include <vector>

#include "engine/base/pixel.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/mipmap.h"

namespace neet {

class CMangaEngine;
class CMangaLayer;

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

    // The table index of every frame's top-level entry, bottom to top. A
    // layer whose folder is missing belongs to no frame.
    std::vector<int> GetFrameLayerIndex() const;
    // The same without the background: with the switch on and two or more
    // frames, the first entry moves to *background (else *background is 0).
    std::vector<int> GetFrameLayerIndex_Raster(int* background) const;
    // The top-level entry of the frame after (before) the active layer's;
    // −1 at the last (first) frame or with fewer than two frames.
    int NextIndex() const;
    int PrevIndex() const;

    // The onion skins around the layer's frame: the previous frame's coverage
    // into prevOnion, the next one's into nextOnion; a frame that does not
    // exist empties its image.
    void UpdateOnion(int layerIndex);
    // The frame's coverage into image and its levels; emptied when there is
    // no such frame.
    void Update(int frame, Tile8* image, CMipmapTile<CImage8, CImage8>* chain);
    // The layer (a folder's composite, or its own pixels) as canvas-sized
    // coverage.
    void Rasterize(CMangaLayer* layer, Tile8* image, CMipmapTile<CImage8, CImage8>* chain);
    // Every tile freed, the size kept; the levels follow.
    void Clear(Tile8* image, CMipmapTile<CImage8, CImage8>* chain);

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

// Frame frames[position] of the document into dst (canvas-sized); with the
// background switch on, it is laid over the layer at table index other (the
// background) unless that is the frame itself. Nothing for a position
// outside the list.
void RasterOnionSkin(Tile32* dst, CMangaEngine* doc, const std::vector<int>& frames, int position, int other);

}  // namespace neet
