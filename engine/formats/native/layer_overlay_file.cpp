/*
 * Writes a layer's materials as "Material" elements of an XML document and their image pixels as
 * zlib chunks of a PAC container, and reads both back into the layer's overlay list. Elements and
 * chunks are tied by position: the chunk of the material at list index i is named prefix + i. To
 * keep that tie, the save emits one element for every list entry, even for a kind it cannot
 * describe, and the open counts every "Material" child. Numbers are read through CNumbers, whose
 * first malformed attribute ends the read. Images are checked against the file limits and a shared
 * budget before any pixels are allocated.
 */
#include "engine/formats/native/layer_overlay_file.h"

#include <tinyxml2.h>

#include <string>

#include "engine/base/bits.h"
#include "engine/base/numeric.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"
#include "engine/document/layer.h"
#include "engine/formats/pac/pac.h"
#include "engine/formats/pac/tile_stream.h"

namespace neet {

using tinyxml2::XMLElement;

namespace {

using Data = CMangaLayerOverlayData;

// The size handed to each image's CBitBuffer: 1 MiB, as for a layer's row stream.
constexpr int kPackStep = 1 << 20;

void SetInt(XMLElement* e, const char* name, int32_t v) { e->SetAttribute(name, IntToString(v).c_str()); }
void SetReal(XMLElement* e, const char* name, double v) { e->SetAttribute(name, DoubleToString(v).c_str()); }

// Attribute names of polygon points: IndexedName("x", 2) gives "x2".
std::string IndexedName(const char* base, int i) { return base + IntToString(i); }
// Chunk name of material i: prefix followed by the decimal index, so index 3 gives prefix + "3".
// OpenLayerOverlay builds the same name from the element's position.
std::string ChunkName(std::string_view prefix, int i) { return std::string(prefix) + IntToString(i); }

// Both frame kinds end with the line width and the red, green and blue channels. Alpha is not
// written, and ReadFrameTail sets it opaque.
void SetFrameTail(XMLElement* e, const Data& m) {
    SetInt(e, "fw", m.fw);
    SetInt(e, "red", m.color.r);
    SetInt(e, "green", m.color.g);
    SetInt(e, "blue", m.color.b);
}

// Reads the numbers of one material; the first malformed one sticks, and
// every later read leaves its field alone.
class CNumbers {
public:
    explicit CNumbers(const XMLElement* e) : e_(e) {}
    // AttributeInt has three outcomes: empty gives the default absent, a number is stored, and
    // anything else sets the sticky failure.
    void Int(const char* name, int32_t& field, int32_t absent) {
        if (!ok_) return;
        int v = 0;
        switch (AttributeInt(e_, name, v)) {
        case kAttrEmpty: field = absent; break;
        case kAttrNumber: field = v; break;
        default: ok_ = false;
        }
    }
    void Real(const char* name, double& field, double absent) {
        if (!ok_) return;
        double v = 0;
        switch (AttributeReal(e_, name, v)) {
        case kAttrEmpty: field = absent; break;
        case kAttrNumber: field = v; break;
        default: ok_ = false;
        }
    }
    // Lets a caller count a value as malformed that parses but is out of bounds, such as a polygon
    // "num" above kOverlayPointsMax.
    void Fail() { ok_ = false; }
    bool Ok() const { return ok_; }

private:
    const XMLElement* e_;
    bool ok_ = true;
};

// Channels are masked to their low 8 bits and alpha is forced to 0xFF. Red 300 becomes 300 & 255 =
// 44, and -1 becomes 255; missing channels give opaque black.
void ReadFrameTail(CNumbers& n, CMangaLayerOverlayProp& prop) {
    int32_t r = 0, g = 0, b = 0;
    n.Int("fw", prop.fw, 4);
    n.Int("red", r, 0);
    n.Int("green", g, 0);
    n.Int("blue", b, 0);
    prop.color = TBpp32(0xFF000000u | (static_cast<uint32_t>(r & 255) << 16) | (static_cast<uint32_t>(g & 255) << 8) |
                        static_cast<uint32_t>(b & 255));
}

// The image of a "bitmap" from its chunk; stays empty when there is none or
// the size it declares is refused. False for a damaged row stream.
bool ReadImage(Tile32& image, int32_t width, int32_t height, CPackerDecode* decoder, const std::string& name,
               CFileBudget& budget) {
    // Without a decoder only the XML is read, and the image stays empty.
    if (!decoder) return true;
    const int32_t side = GetFileLimits().maxSide;
    // An out-of-range size, including a negative one from a damaged file, gives an empty image,
    // not an error.
    if (width < 1 || height < 1 || width > side || height > side) return true;
    // Computed in 64 bits because two int32 sides times 4 can pass 32 bits: 40000 × 40000 × 4 is
    // 6.4 billion.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    if (!budget.Fits(bytes)) return true;
    TPackerHeader header{};
    void* raw = nullptr;
    // A missing chunk is not an error here. OpenLayerOverlay clears the FileError that Get set,
    // provided nothing else failed.
    if (!decoder->Get(name, &header, &raw)) return true;
    const MallocBytes data(static_cast<uint8_t*>(raw));
    // A chunk without rows is a transparent image of its size.
    if (!image.Resize(width, height)) return FileFail(FILE_MEMORY);
    // The budget is charged only once the pixels are allocated, so a refused or failed image costs
    // nothing.
    budget.Take(bytes);
    return ExtractPackedTile(image, data.get(), header.decompressedSize);
}

}  // namespace

// Elements are appended in list order. The prefix enters only the bitmap's "bin" attribute, which
// the reader never consults.
void SaveLayerOverlayElements(CMangaLayer* layer, XMLElement& element, std::string_view prefix) {
    tinyxml2::XMLDocument& doc = *element.GetDocument();
    const CMangaLayerOverlay& overlay = layer->overlay;
    for (int i = 0; i < overlay.list.Count(); ++i) {
        const Data& m = *overlay.list[i];
        XMLElement* e = doc.NewElement("Material");
        // Any other kind still gets an element, with no attributes, so element positions stay
        // equal to list indices for the chunk names.
        switch (m.kind) {
        case Data::KindImage:
            e->SetAttribute("type", "bitmap");
            SetInt(e, "width", m.image.Width());
            SetInt(e, "height", m.image.Height());
            e->SetAttribute("bpp", "32");
            SetInt(e, "x", TruncSat(m.x));
            SetInt(e, "y", TruncSat(m.y));
            SetReal(e, "mulx", m.mulx);
            SetReal(e, "muly", m.muly);
            SetReal(e, "rot", m.rot);
            e->SetAttribute("bin", ChunkName(prefix, i).c_str());
            break;
        case Data::KindFrameRect:
            e->SetAttribute("type", "frameRect");
            SetReal(e, "x0", m.x0);
            SetReal(e, "y0", m.y0);
            SetReal(e, "x1", m.x1);
            SetReal(e, "y1", m.y1);
            SetFrameTail(e, m);
            break;
        case Data::KindFramePolygon:
            e->SetAttribute("type", "framePoly");
            // The count comes before the points; the reader sizes its list from it, up to
            // kOverlayPointsMax.
            SetInt(e, "num", static_cast<int32_t>(m.points.size()));
            for (size_t k = 0; k < m.points.size(); ++k) {
                SetReal(e, IndexedName("x", static_cast<int>(k)).c_str(), m.points[k].x);
                SetReal(e, IndexedName("y", static_cast<int>(k)).c_str(), m.points[k].y);
            }
            SetFrameTail(e, m);
            break;
        default: break;
        }
        element.InsertEndChild(e);
    }
}

// Each image material gets one zlib chunk named by its list index, so frames leave gaps. Images at
// 0 and 2 with a frame at 1 give chunks prefix + 0 and prefix + 2.
bool SaveLayerOverlayChunks(CMangaLayer* layer, CPackerEncode& packer, std::string_view prefix) {
    bool ok = true;
    TFileError why = FILE_OK;
    const CMangaLayerOverlay& overlay = layer->overlay;
    for (int i = 0; i < overlay.list.Count(); ++i) {
        Data& m = *overlay.list[i];
        if (m.kind != Data::KindImage) continue;
        CBitBuffer buffer(kPackStep);
        GetPackedTile(m.image, buffer);
        const bool added = !buffer.OutOfMemory()
                               ? packer.AddData(buffer.Data(), static_cast<uint64_t>(buffer.BytePos()),
                                                ChunkName(prefix, i), 1)
                               : FileFail(FILE_MEMORY);
        // A failure does not stop the loop: the remaining images are still added, and the latest
        // failure's error is kept in why.
        if (!added) {
            ok = false;
            why = FileError();
        }
    }
    // Each later AddData resets FileError to FILE_OK, so the kept error is set again here.
    return ok ? true : FileFail(why);
}

bool SaveLayerOverlay(CMangaLayer* layer, XMLElement& element, CPackerEncode* packer, std::string_view prefix) {
    SaveLayerOverlayElements(layer, element, prefix);
    // Without a packer only the elements are written, and the result is true.
    return !packer || SaveLayerOverlayChunks(layer, *packer, prefix);
}

bool OpenLayerOverlay(CMangaLayer* layer, const XMLElement* element, CPackerDecode* decoder, std::string_view prefix,
                      CFileBudget* budget) {
    CFileBudget own;
    CFileBudget& spend = budget ? *budget : own;
    CMangaLayerOverlay& overlay = layer->overlay;
    bool ok = true;
    TFileError why = FILE_OK;
    // Counts every Material child, whatever its type, to match the save's one element per list
    // entry.
    int index = 0;
    for (const XMLElement* e : TiChildren(element, "Material")) {
        const int i = index++;
        const std::string type = Attribute(e, "type");
        CMangaLayerOverlayProp prop;
        CNumbers n(e);
        if (type == "bitmap") {
            int32_t width = 0, height = 0;
            n.Int("width", width, 0);
            n.Int("height", height, 0);
            Tile32 image;
            // A damaged row stream marks the result false but reading goes on, and the material is
            // still added.
            if (n.Ok() && !ReadImage(image, width, height, decoder, ChunkName(prefix, i), spend)) {
                ok = false;
                why = FileError();
            }
            n.Real("x", prop.x, 0);
            n.Real("y", prop.y, 0);
            n.Real("mulx", prop.mulx, 1.0);
            n.Real("muly", prop.muly, 1.0);
            n.Real("rot", prop.rot, 0);
            if (n.Ok()) overlay.AddImg(image, prop, false);
        } else if (type == "frameRect") {
            n.Real("x0", prop.x0, 0);
            n.Real("y0", prop.y0, 0);
            n.Real("x1", prop.x1, 100.0);
            n.Real("y1", prop.y1, 100.0);
            ReadFrameTail(n, prop);
            if (n.Ok()) overlay.AddFrame(prop, true, false);
        } else if (type == "framePoly") {
            int32_t num = 0;
            n.Int("num", num, 0);
            // A count no panel has: the list is not sized by it.
            if (num > kOverlayPointsMax) n.Fail();
            // A zero or negative num leaves the point list empty, and the loop below does not run.
            if (n.Ok() && num > 0) prop.points.resize(static_cast<size_t>(num));
            for (int32_t k = 0; n.Ok() && k < num; ++k) {
                n.Real(IndexedName("x", k).c_str(), prop.points[k].x, 0);
                n.Real(IndexedName("y", k).c_str(), prop.points[k].y, 0);
            }
            ReadFrameTail(n, prop);
            if (n.Ok()) overlay.AddFrame(prop, false, false);
        }
        // A malformed number ends the whole list, not only this material; materials read earlier
        // stay.
        if (!n.Ok()) {
            ok = false;
            why = FILE_CORRUPT;
            break;
        }
    }
    overlay.Update();
    // Clears the FILE_CORRUPT that a missing image chunk leaves behind from the decoder's Get.
    if (ok) SetFileError(FILE_OK);
    // why is set again because later reads may have changed FileError.
    return ok ? true : FileFail(why);
}

}  // namespace neet
