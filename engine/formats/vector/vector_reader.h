// Reading a vector layer's objects back from their XML: one object per "S"
// element, appended to the layer's object list (at most 1024; further
// elements are passed over). The element form reads the "S" children of any
// element (a kvi document's "Layer", with the document's container for the
// pixels of image and text objects); the document form the "VL" root of an
// rvl file; the file form an rvl file.
//
// Files come from anywhere. A number that is not one ("abc", "nan", "inf",
// "1e999", " 12", "0x10"; "alpha", a text's "ofsx" and "ofsy" aside, which
// are passed over) stops the read there with false (FileError CORRUPT): the
// objects finished before it stay, the one being read keeps what was set.
// A point list holds at most kVectorMaxPointNumbers numbers and a mesh at
// most kMaxModelElements vertices and faces; more stops the read the same
// way. A face naming a vertex outside its mesh is dropped; an image whose
// declared size is outside 1..FileLimits::maxSide, or whose store would pass
// the open's budget, is not made.
#pragma once

#include <string>

#include "engine/base/thread.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace neet {

class CFileBudget;
class CFontList;
class CMangaLayer;
class CPackerDecode;

// The most numbers one "p" list of a vector object may hold.
inline constexpr int kVectorMaxPointNumbers = 1 << 22;

// Element form. The chunk of the image or text object of the i-th "S" (every
// "S" counts) is prefix + i in packer; without a packer no pixels are read and
// text objects are rendered from their lines. fonts may be null (text objects
// then name no installed font). The callback has one report per object
// added; its answer is not heeded. budget: what the object images may take
// (null: a budget of the call's own from FileLimits). True unless a number
// was malformed or a list too long.
bool OpenVectorLayer(CMangaLayer* layer, const tinyxml2::XMLElement* container, CPackerDecode* packer,
                     const std::string& prefix, const CFontList* fonts, TCallbackFunc callback,
                     CFileBudget* budget = nullptr);
// Document form: false for a document whose root is not "VL" (nothing
// added), else the element form's result. "w" and "h" are not read.
bool OpenVectorLayer(CMangaLayer* layer, const tinyxml2::XMLDocument& doc, const CFontList* fonts,
                     TCallbackFunc callback);
// File form: false (FileError OPEN or FORMAT) for a file that cannot be read
// or is not XML, else the document form's result.
bool OpenVectorLayer(CMangaLayer* layer, const std::wstring& path, const CFontList* fonts, TCallbackFunc callback);

}  // namespace neet
