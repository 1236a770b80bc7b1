// A layer's materials in a kvi document: one "Material" child of the layer's
// element per material, in list order, and the pixels of each placed image
// as a zlib chunk (row stream) named prefix + the material's index.
//
//   "bitmap":    type width height bpp "32" x y (the centre, truncated) mulx
//                muly rot bin
//   "frameRect": type x0 y0 x1 y1 fw red green blue
//   "framePoly": type num x0 y0 … x(num-1) y(num-1) fw red green blue
#pragma once

#include <string_view>

#include "engine/base/file_error.h"

namespace tinyxml2 {
class XMLElement;
}

namespace neet {

class CMangaLayer;
class CPackerDecode;
class CPackerEncode;

// The most points a frame polygon may declare: more is taken for damage.
inline constexpr int kOverlayPointsMax = 1 << 20;

// Appends the layer's materials to its element and their image chunks to the
// packer. False when an image could not be packed or its chunk not added
// (the elements are written all the same).
bool SaveLayerOverlay(CMangaLayer* layer, tinyxml2::XMLElement& element, CPackerEncode* packer,
                      std::string_view prefix);

// The two halves of SaveLayerOverlay, for a save that builds its whole XML
// before it writes a chunk.
void SaveLayerOverlayElements(CMangaLayer* layer, tinyxml2::XMLElement& element, std::string_view prefix);
bool SaveLayerOverlayChunks(CMangaLayer* layer, CPackerEncode& packer, std::string_view prefix);

// Appends the materials the element's "Material" children describe to the
// layer's list (a full list takes no more), then redraws the materials image
// once. Absent values read as: width, height, x, y, rot, x0, y0, polygon
// points 0; mulx, muly 1; x1, y1 100; fw 4; the colour opaque black. A
// "Material" of another type is passed over, and the next keeps its own
// index for its chunk name.
//
// An image is read from the chunk prefix + index when a decoder is given (a
// chunk without rows gives a transparent image of the declared size); it
// stays empty without one, when its chunk is missing, and when its declared
// size is outside 1 … FileLimits::maxSide or does not fit the budget (the
// open's, or one of its own when null). False (FileError says why) when a row
// stream is damaged (reading goes on) or a number is malformed or a "num"
// above kOverlayPointsMax (reading stops there); what was read is kept and
// drawn all the same.
bool OpenLayerOverlay(CMangaLayer* layer, const tinyxml2::XMLElement* element, CPackerDecode* decoder,
                      std::string_view prefix, CFileBudget* budget = nullptr);

}  // namespace neet
