// Forward declarations of the image classes, the tile edge, and the short
// name of the tiled image of each depth (use it wherever the full type would
// be spelled out), for headers that only pass images by pointer or reference
// and should not pull in the full image headers.
#pragma once

namespace neet {

class CImageBase;
class CImage1;
class CImage8;
class CImage16;
class CImage32;
class CImage64;
class CImageViewWin32;

// The edge of every tile of a tiled image, in pixels, and the shift and mask
// that split a pixel position into its tile and its place in the tile. Code
// that addresses tiles spells them with these names, never with the numbers.
inline constexpr int kTileEdge = 128;
inline constexpr int kTileShift = 7;
inline constexpr int kTileMask = kTileEdge - 1;
static_assert(kTileEdge == 1 << kTileShift);

template <class T, int TILE = kTileEdge>
class CImageTile;

using Tile1 = CImageTile<CImage1>;
using Tile8 = CImageTile<CImage8>;
using Tile16 = CImageTile<CImage16>;
using Tile32 = CImageTile<CImage32>;
using Tile64 = CImageTile<CImage64>;

}  // namespace neet
