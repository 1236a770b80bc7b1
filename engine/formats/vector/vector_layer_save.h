// Writing a vector layer's objects as XML: one "S" element per object, its
// attributes depending on the object's kind, inside a kvi document's "Layer"
// element (the pixels of image and text objects then go into chunks) or under
// the root "VL" of an rvl file (no pixels at all). A 3D object carries its
// whole scene inline: settings, per-kind counters, the view camera and every
// object, meshes vertex by vertex and face by face.
//
// Numbers: integers as "%d"; positions of vertices and strokes in the compact
// form of ToString; every other real with six significant digits; colours
// as RRGGBB (alpha is the object's own "alpha"); names as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace neet {

class CMangaLayer;
class CPackerEncode;

// The compact real: a whole value as "%d"; otherwise up to three decimals,
// the fewest that show it exactly (0.5, 0.25, 0.125), rounded to three when
// none do (1/3 → 0.333, 2.99999 → 3.000), and "%d" of the truncation when
// the fraction is below 0.0001 (2.00003 → 2, −0.00003 → 0). NaN is "nan".
std::string ToString(double value);

// Appends one "S" per object of the layer to parent. With a packer, an image
// or text object i also gets "bin" = prefix + i and its pixels as a zlib
// chunk of that name (the row stream of its store, empty for a store of
// another depth). The flag does not change the output. False when a chunk
// could not be packed or added (the element is written all the same, and the
// later objects too).
bool SaveVectorLayer(CMangaLayer* layer, tinyxml2::XMLElement& parent, bool flag, CPackerEncode* packer,
                     std::string_view prefix);
// The two halves of the form above, for a save that builds its whole XML
// before it writes a chunk: the elements, with "bin" on image and text
// objects when bins is set; then the chunks of those objects in list order.
void SaveVectorLayerElements(CMangaLayer* layer, tinyxml2::XMLElement& parent, std::string_view prefix, bool bins);
bool SaveVectorLayerChunks(CMangaLayer* layer, CPackerEncode& packer, std::string_view prefix);
// The rvl document: the declaration and "VL" (w, h) holding the objects
// without chunks. Always true.
bool SaveVectorLayer(int width, int height, CMangaLayer* layer, tinyxml2::XMLDocument& doc, bool flag);
// The rvl file, written beside the path and put in its place only when
// whole; false (an existing file untouched) when it cannot be written.
bool SaveVectorLayer(int width, int height, CMangaLayer* layer, const std::wstring& path, bool flag);

}  // namespace neet
