// The brush's work buffers of one document: eight canvas-sized tiled images
// that a stroke renders into before the result reaches the layer. They belong
// to the brush, but every document embeds one, so they are built here below
// the brush folder.
#pragma once

#include <cstdint>

#include "engine/image/image_tile.h"

namespace neet {

class CMangaDensity {
public:
    // Images 1 to 6 (densities, colours, edges) to the canvas size.
    void ResizeDensity(int w, int h);
    // The two soft-edge images to the canvas size.
    void ResizeGauss(int w, int h);
    // Frees the tiles of images 1 to 6; freed tiles read as the flat colour 0.
    void ClearDensity();
    void ClearGauss();
    void ClearEdge();
    // Bytes of pixel tiles held by all eight images.
    int64_t Size() const;

    Tile8 density8;    // stroke coverage 0 … 255
    Tile16 density16;  // stroke coverage 0 … 65535
    Tile32 color32;    // colour work image of the tip renderers
    Tile64 color64;    // 16-bit-per-channel colour of the mixing renderers
    Tile8 edgeA;       // outer shape of the edge pens (8-bit colour work on 8-bit layers)
    Tile8 edgeB;       // inner shape of the edge pens
    Tile32 gauss32;    // soft-edge work image of 32-bit layers
    Tile8 gauss8;      // soft-edge work image of 8-bit layers
};

}  // namespace neet
