// The vocabulary of the kvi document XML: how values are written, the
// thumbnail's size, the chunk names the XML refers to, the word lists of
// blend modes, anti-aliasing, layer kinds, snap kinds, rendering intents,
// halftones and edge effects (each one table read both ways), and the writers
// of the document's elements in the order the file holds them:
//
//   Kovrin (root) > CreateTime, UpdateTime, Thumb, Snaps > Snap > point,
//   Guides > Guide, ICCProfiles > ICCProfile, ComicGuide, Layers > Layer.
//
// Value encodings: integers as "%d"; reals with six significant digits
// ("%g": 1234.5678 is written 1234.57, which other readers of the format
// expect); booleans "true"/"false"; colours as eight upper-case hexadecimal
// digits AARRGGBB; times as whole seconds since 1970 with their local
// YYYY-MM-DDThh:mm:ss beside them; names as UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/document/layer.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace neet {

class CMangaCore;
class CMangaEngineCMS;
class CSnapData;
struct CMangaComicGuide;
struct CMangaGuideData;

// --- values ---------------------------------------------------------------------------

// AARRGGBB, eight upper-case digits.
std::string KviColorString(TBpp32 color);
// The whole 64-bit value (the low 32 bits ran out in 2038).
std::string KviTimeString(int64_t time);

// The thumbnail's side lengths: the canvas fitted into 256 × 256 keeping its
// proportions, small canvases enlarged (1000 × 500 gives 256 × 128, 100 × 3000
// gives 8 × 256); never below 1.
inline constexpr int kKviThumbSide = 256;
void KviThumbSize(int width, int height, int* thumbWidth, int* thumbHeight);

// --- chunk names ----------------------------------------------------------------------

// The container beside a kvi file: the path with its extension replaced by
// ".kvibin"; a name without extension comes back unchanged.
std::wstring KviBinPath(const std::wstring& kviPath);

inline constexpr const char* kKviThumbChunk = "thumb";
inline constexpr const char* kKviIccRgbChunk = "icc_rgb";
inline constexpr const char* kKviIccCmykChunk = "icc_cmyk";
// "layer" + index + "img": the tile stream of a raster or text layer.
std::string KviLayerChunk(int index);
// The prefixes of the chunks of a vector layer's objects and of a layer's
// materials; the object's or material's index follows.
std::string KviVectorChunkPrefix(int index);
std::string KviOverlayChunkPrefix(int index);

// --- words ----------------------------------------------------------------------------

// The word of a blend mode; a mode outside 0..20 gives "normal". A word
// matches exactly and case-sensitively; any other (empty included) gives
// normal.
const char* ModeString(TLayerMode mode);
TLayerMode StringMode(std::string_view word);
// "off" for 2, "on" for 1, "each" for anything else; and back, 0 for any
// other word.
const char* AAString(TLayerAA aa);
TLayerAA StringAA(std::string_view word);
// The "type" word of a layer kind ("1bpp" … "text"); null outside 0..6.
const char* LayerTypeString(TLayerType kind);
std::optional<TLayerType> StringLayerType(std::string_view word);
// The "type" word of a snap kind ("para", "radial", "circle", "curve",
// "vanish"); null for any other kind.
const char* SnapTypeString(int32_t kind);
std::optional<int32_t> StringSnapType(std::string_view word);
// "perceptual", "saturation", "relative", "absolute"; any other intent is
// written "perceptual".
const char* IntentString(int32_t intent);
std::optional<int32_t> StringIntent(std::string_view word);
// "none", "circle", "xline", "yline"; null for any other type.
const char* HalftoneString(int32_t type);
std::optional<int32_t> StringHalftone(std::string_view word);
// "wcEdge", "wcEdge2"; null for no effect.
const char* EffectString(int32_t effect);
std::optional<int32_t> StringEffect(std::string_view word);

// --- elements -------------------------------------------------------------------------

// Each writer makes an element of the document without attaching it, its
// attributes in the order the file holds them.

// Kovrin: width, height, dpi, checkerBG, bgColorR, bgColorG, bgColorB.
tinyxml2::XMLElement* NewKovrinElement(tinyxml2::XMLDocument& doc, const CMangaCore& core);
// CreateTime: time, timeString. A document without a creation time takes
// the wall clock's now (NowSeconds) and keeps it; with keep set the file
// gets now and the document stays as it is.
tinyxml2::XMLElement* NewCreateTimeElement(tinyxml2::XMLDocument& doc, CMangaCore& core, bool keep = false);
// UpdateTime: time (now), timeString, rev; the document's save count is
// raised by one and written; with keep set the count is written unchanged.
tinyxml2::XMLElement* NewUpdateTimeElement(tinyxml2::XMLDocument& doc, CMangaCore& core, bool keep = false);
// Thumb: width, height, bin "thumb".
tinyxml2::XMLElement* NewThumbElement(tinyxml2::XMLDocument& doc, int width, int height);
// Snaps with one Snap per saved snap guide: name, type, then rad (para), x
// and y (radial, circle) or ellipse (curve); a curve's points and a vanish
// guide's four points as point children (x, y). A kind without a word
// writes the name alone.
tinyxml2::XMLElement* NewSnapsElement(tinyxml2::XMLDocument& doc, const std::vector<CSnapData>& snaps);
// Guides with one Guide (dir, pos) per ruler guide.
tinyxml2::XMLElement* NewGuidesElement(tinyxml2::XMLDocument& doc, const std::vector<CMangaGuideData>& guides);
// ICCProfiles: enabled, cmykView, blackPoint, renderingIntent; an ICCProfile
// (type, bin) for the RGB and then the CMYK profile when it is loaded with
// data.
tinyxml2::XMLElement* NewICCProfilesElement(tinyxml2::XMLDocument& doc, const CMangaEngineCMS& cms);
// ComicGuide: visible, spread, outerWidth, outerHeight, innerWidth,
// innerHeight, nuritashi, spineWidth; null when the document has no guide.
tinyxml2::XMLElement* NewComicGuideElement(tinyxml2::XMLDocument& doc, const CMangaComicGuide& guide);
// Layers: active (-1 for an empty table).
tinyxml2::XMLElement* NewLayersElement(tinyxml2::XMLDocument& doc, int active);

// A Layer element is written in three steps, between which a save puts the
// vector objects and the materials (the text lines must follow them):
// ofsx … name, folderOpen (folders), effect, wcEdgePx, wcEdgeAlpha (an edge
// effect), vectorCount, aa (vector layers), binType 2 and bin.
void SetLayerAttributes(tinyxml2::XMLElement& element, const CMangaLayer& layer, int index);
// 8 bits: color, halftoneType (a known type), halftoneLine, and with a fixed
// density halftoneDensityType "fixed" and halftoneDensityValue; 1 bit: color;
// text: the balloon's attributes and lines, then tofsx, tofsy, taa, color.
void SetLayerKindAttributes(tinyxml2::XMLElement& element, const CMangaLayer& layer);
// type, the layer kind's word: the last attribute, but for a text layer,
// whose balloon set it right after bin.
void SetLayerTypeAttribute(tinyxml2::XMLElement& element, const CMangaLayer& layer);
// The three steps at once, for a layer without objects or materials.
tinyxml2::XMLElement* NewLayerElement(tinyxml2::XMLDocument& doc, const CMangaLayer& layer, int index);

}  // namespace neet
