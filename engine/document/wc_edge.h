// The watercolour-edge effect of 32-bit layers: where the painted area ends or
// its opacity changes sharply, colour is made more saturated and darker, as
// pigment collects at the rim of a wet stroke. The layer's pixels are never
// changed: the effect lives in an edge map (8-bit strength per pixel) and an
// effect image that the view and the compositor draw instead of the layer.
//
// The stages: GetWcEdge measures the edge strength of every pixel,
// ExtendBlur8 widens the edges (a separable grey dilation with a tapered
// reach), ApplyWcEdge applies the map to a copy of the layer.
// CMangaLayer::UpdateWcEdge runs them in full or for a painted rectangle.
#pragma once

#include <cstdint>

#include "engine/base/rect.h"
#include "engine/image/image_fwd.h"

namespace neet {

// Strengths at or below this are not written: they come from small opacity
// steps inside a stroke.
inline constexpr int kWcEdgeThreshold = 16;
// The widest widening ExtendBlur8 takes.
inline constexpr int kWcEdgeMaxRadius = 10;

// The response to an opacity difference D (0 … 255): trunc((D / 255)^2.5 × 255),
// so that differences below 87 fall under the threshold.
const int32_t* WcEdgeResponse();

// The edge strength of pixel (x, y): 0 for a transparent pixel or one whose
// left/right and up/down alpha differences sum to 0; otherwise the response
// to that sum, raised by 255 when a neighbour is transparent. Neighbours
// outside the image count as transparent.
int DetectWcEdge(const Tile32* img, int x, int y, const int32_t* response);
// The same for a pixel off the border of one 128 × 128 tile, reading its
// neighbours inside the tile without checks.
int DetectWcEdgeFast(const CImage32* tile, int x, int y, const int32_t* response);

// Writes the strengths above threshold of src's pixels inside rect (all for
// null) into dst, which must start empty there: weaker strengths write
// nothing. Tiles flat in 0 are skipped.
void GetWcEdge(const Tile32* src, Tile8* dst, const NRECT* rect, int threshold);

// Widens every edge of img in place by up to radius pixels, horizontally then
// vertically; with taper the far part of the reach is weaker. Only pixels
// inside rect (all for null) are taken up, from allocated tiles; the result
// is written in rect's columns. False, nothing changed, for a radius outside
// 0 … 10.
bool ExtendBlur8(Tile8* img, int radius, bool taper, const NRECT* rect);

// Applies the edge map to dst inside rect (all for null). mode 0 darkens by
// C / 10, mode 1 by C / 3, −1 not at all, C being the edge value scaled by
// strength (0 … 255).
void ApplyWcEdge(const Tile8* edge, Tile32* dst, int mode, int strength, const NRECT* rect);
// ApplyWcEdge for one edge tile whose top-left pixel is (tileX, tileY), on
// the pixels in [x0, x1) × [y0, y1).
void ApplyWcEdgeTile(const CImage8* edge, Tile32* dst, int tileX, int tileY, int x0, int y0, int x1, int y1, int mode,
                     int strength);

}  // namespace neet
