// The outline of a selection: the unit-length edges between selected and
// unselected pixels of an 8-bit tiled mask (0 unselected, anything else
// selected), from which the canvas view draws the marching ants.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/pixel.h"

#include "engine/image/image_fwd.h"

namespace neet {

// One boundary edge.
struct TAntsData {
    int32_t x;
    int32_t y;
    // 1: the left side of pixel (x, y), from (x, y) to (x, y + 1);
    // 0: its top side, from (x, y) to (x + 1, y). An edge at x = width or
    // y = height is the right or bottom side of the last column or row.
    uint8_t vertical;

    bool operator==(const TAntsData&) const = default;
};

class CAnts {
public:
    using Mask = Tile8;

    // Traces the mask. Only tiles that hold selected pixels, or border one
    // that does, are read; flat tiles add only their left column and top row.
    // Edges on the image border may appear twice.
    void GetRegion(const Mask* mask);
    // The outline of the rectangle (x, y, w, h) without reading the mask,
    // which gives only the size.
    void GetRegionRect(const Mask* mask, int x, int y, int w, int h);

    // Draws every edge into image as dashes of 4 c1 and 4 c2 pixels, shifted
    // by phase, with (ox, oy) the window position of the mask's origin and
    // the display parameters below: zoomed, turned and mirrored as the view
    // is, an edge skipped when its start lies outside the clip rectangle
    // (ants_draw.cpp).
    void PutRegionFast(CImage32* image, unsigned long phase, TBpp32 c1, TBpp32 c2, int ox, int oy);

    // Display parameters, set by the view before each drawing.
    int32_t clipX = 0, clipY = 0, clipW = 0, clipH = 0;  // window pixels
    int32_t offsetX = 0, offsetY = 0;
    double angle = 0.0;  // radians
    double zoom = 1.0;   // window pixels per mask pixel
    bool mirrored = false;

    const std::vector<TAntsData>& Edges() const { return edges_; }
    // Replaces the outline (for tests and callers that trace elsewhere).
    void SetEdges(std::vector<TAntsData> edges, int width, int height) {
        edges_ = std::move(edges);
        width_ = width;
        height_ = height;
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    void Add(int x, int y, bool vertical) { edges_.push_back({x, y, static_cast<uint8_t>(vertical ? 1 : 0)}); }
    void SetSize(const Mask* mask);

    std::vector<TAntsData> edges_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace neet
