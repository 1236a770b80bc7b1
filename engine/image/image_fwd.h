// Forward declarations of the image classes, and the short name of the tiled
// image of each depth, for headers that only pass images by pointer or
// reference and should not pull in the full image headers.
#pragma once

namespace neet {

class CImageBase;
class CImage1;
class CImage8;
class CImage16;
class CImage32;
class CImage64;
class CImageViewWin32;

template <class T, int TILE>
class CImageTile;

using Tile1 = CImageTile<CImage1, 128>;
using Tile8 = CImageTile<CImage8, 128>;
using Tile16 = CImageTile<CImage16, 128>;
using Tile32 = CImageTile<CImage32, 128>;
using Tile64 = CImageTile<CImage64, 128>;

}  // namespace neet
