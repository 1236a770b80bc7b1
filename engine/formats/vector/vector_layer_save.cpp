/*
 * Writes a vector layer's objects as "S" elements and, for image and text objects, their pixels as
 * packed chunks. The element pass (SaveVectorLayerElements) and the chunk pass
 * (SaveVectorLayerChunks) each name a chunk as the prefix plus the object's list index. This makes
 * the "bin" attribute from the first pass match the chunk written by the second. SaveVectorLayer
 * with a packer runs the two passes in that order. Each element gets the common attributes from
 * SetCommon, then its kind's own from SetKindAttributes. The rvl forms wrap the elements in a "VL"
 * root with no packer, and the path form writes the printed document.
 */
#include "engine/formats/vector/vector_layer_save.h"

#include <tinyxml2.h>

#include <cmath>

#include "engine/base/bits.h"
#include "engine/base/file.h"
#include "engine/base/file_error.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"
#include "engine/document/layer.h"
#include "engine/document/vector_object.h"
#include "engine/formats/pac/pac.h"
#include "engine/formats/pac/tile_stream.h"
#include "engine/formats/vector/text_property.h"
#include "engine/formats/vector/vector_3d_save.h"
#include "engine/formats/vector/vector_xml_values.h"

namespace neet {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// The growth step of an object's packed pixels.
constexpr int kPackStep = 1 << 20;

// The kinds whose "S" says its kind with a word; a stroke has none.
const char* VectorTypeWord(int32_t kind) {
    // Only the kinds listed here get a word; stroke, text and 3D return null. None of the cases
    // that pass this result to SetAttribute use those kinds.
    switch (kind) {
    case VectorRect: return "rect";
    case VectorPolygon: return "poly";
    case VectorEllipse: return "ellipse";
    case VectorFrame: return "frame";
    case VectorFrameRect: return "frect";
    case VectorImage: return "img";
    case VectorLine: return "line";
    case VectorComic: return "comic";
    default: return nullptr;
    }
}

void SetCompact(XMLElement* e, const char* name, double v) { e->SetAttribute(name, ToString(v).c_str()); }

// Flattened as x,y,x,y: {(1, 2), (0.5, 3)} becomes "1,2,0.5,3", which the reader splits on commas
// and pairs again.
std::string PointList(const std::vector<CVector2<double>>& points) {
    std::string s;
    for (const CVector2<double>& p : points) {
        if (!s.empty()) s += ',';
        s += ToString(p.x);
        s += ',';
        s += ToString(p.y);
    }
    return s;
}

// The same flat form with three numbers per point: x,y,p.
std::string StrokeList(const std::vector<CVectorStrokePoint>& points) {
    std::string s;
    for (const CVectorStrokePoint& p : points) {
        if (!s.empty()) s += ',';
        s += ToString(p.x);
        s += ',';
        s += ToString(p.y);
        s += ',';
        s += ToString(p.p);
    }
    return s;
}

void SetCommon(XMLElement* e, const CMangaVectorProp& p) {
    // Opaque black is left out because the reader's default for an absent "c" is that same value,
    // so it reads back unchanged.
    if (p.color.value != 0xFF000000u) SetVectorColor(e, "c", p.color);
    SetVectorBool(e, "aa", p.aa);
    SetAttributeNstring(e, "name", p.name);
    SetVectorBool(e, "visible", p.visible);
    SetVectorInt(e, "alpha", p.alpha);
}

// The size of the store an image or text object keeps at its depth; 1 × 1
// for any other depth.
void StoreSize(const CMangaVector& v, int* w, int* h) {
    switch (v.bpp) {
    case 32: *w = v.image32.Width(), *h = v.image32.Height(); return;
    case 8: *w = v.image8.Width(), *h = v.image8.Height(); return;
    case 1: *w = v.image1.Width(), *h = v.image1.Height(); return;
    default: *w = *h = 1;
    }
}

// The reader sizes the store of the chunk's pixels from these width, height and bpp attributes.
void SetStoreAttributes(XMLElement* e, const CMangaVector& v) {
    int w = 1, h = 1;
    StoreSize(v, &w, &h);
    SetVectorInt(e, "width", w);
    SetVectorInt(e, "height", h);
    SetVectorInt(e, "bpp", v.bpp);
}

// For example, prefix "v" and index 4 give "v4". The reader builds the same name from the "S"
// element's position.
std::string ChunkName(std::string_view prefix, int index) { return std::string(prefix) + IntToString(index); }

bool HasPixelChunk(const CMangaVector& v) { return v.prop.type == VectorImage || v.prop.type == VectorText; }

// The object's pixels as a row stream (no bytes for a store of another
// depth), as one zlib chunk. False when packing or adding failed.
bool SaveObjectPixels(CMangaVector& v, CPackerEncode& packer, const std::string& name) {
    CBitBuffer buffer(kPackStep);
    switch (v.bpp) {
    case 32: GetPackedTile(v.image32, buffer); break;
    case 8: GetPackedTile(v.image8, buffer); break;
    case 1: GetPackedTile(v.image1, buffer); break;
    default: break;
    }
    // An allocation failure while packing is reported as a memory error before anything is added.
    if (buffer.OutOfMemory()) return FileFail(FILE_MEMORY);
    return packer.AddData(buffer.Data(), static_cast<uint64_t>(buffer.BytePos()), name, 1);
}

// The attributes (and children) of one object after the common ones; bin is
// the name of its pixel chunk, or null for none.
void SetKindAttributes(XMLDocument& doc, XMLElement* e, const CMangaVector& v, const char* bin) {
    const CMangaVectorProp& p = v.prop;
    switch (p.type) {
    case VectorStroke:
        SetVectorInt(e, "r", p.lineWidth);
        // "m" is left out when zero and "a" when fully opaque; the reader's default for an absent
        // "m" is 0.
        if (p.m != 0.0) SetCompact(e, "m", p.m);
        if (p.alpha != 255) SetVectorInt(e, "a", p.alpha);
        e->SetAttribute("p", StrokeList(v.strokePoints).c_str());
        return;
    case VectorRect:
    case VectorEllipse:
    case VectorFrameRect:
        e->SetAttribute("type", VectorTypeWord(p.type));
        if (p.type == VectorFrameRect) SetVectorInt(e, "r", p.lineWidth);
        SetVectorInt(e, "x", v.rect.x);
        SetVectorInt(e, "y", v.rect.y);
        SetVectorInt(e, "w", v.rect.w);
        SetVectorInt(e, "h", v.rect.h);
        if (p.type == VectorRect && p.round) {
            SetVectorBool(e, "round", true);
            SetVectorReal(e, "roundRate", p.roundRate);
        }
        // A turn read from a file is kept for the next save.
        if (p.type != VectorFrameRect && v.rot != 0.0) SetVectorReal(e, "rot", v.rot);
        return;
    case VectorLine:
    case VectorFrame:
        e->SetAttribute("type", VectorTypeWord(p.type));
        SetVectorInt(e, "r", p.lineWidth);
        e->SetAttribute("p", PointList(v.vertices).c_str());
        return;
    case VectorPolygon:
        e->SetAttribute("type", "poly");
        if (p.round) {
            SetVectorBool(e, "round", true);
            SetVectorReal(e, "roundRate", p.roundRate);
        }
        SetVectorBool(e, "oddEven", p.oddEven);
        e->SetAttribute("p", PointList(v.vertices).c_str());
        return;
    case VectorImage:
        e->SetAttribute("type", "img");
        SetVectorInt(e, "x", v.rect.x);
        SetVectorInt(e, "y", v.rect.y);
        SetStoreAttributes(e, v);
        SetVectorInt(e, "dpi", p.dpi);
        SetCompact(e, "zoomx", p.zoomx);
        SetCompact(e, "zoomy", p.zoomy);
        SetVectorInt(e, "repeatx", p.repeatx);
        SetVectorInt(e, "repeaty", p.repeaty);
        if (bin) e->SetAttribute("bin", bin);
        return;
    case VectorText:
        // Text writes no "type" of its own here: SetTextProperty sets it to "text".
        SetTextProperty(*e, v.balloon);
        SetVectorInt(e, "ofsx", v.OfsX());
        SetVectorInt(e, "ofsy", v.OfsY());
        SetStoreAttributes(e, v);
        if (bin) e->SetAttribute("bin", bin);
        return;
    case VectorComic:
        e->SetAttribute("type", "comic");
        SetVectorReal(e, "innerWidth", p.innerWidth);
        SetVectorReal(e, "innerHeight", p.innerHeight);
        SetVectorReal(e, "outerWidth", p.outerWidth);
        SetVectorReal(e, "outerHeight", p.outerHeight);
        SetVectorReal(e, "cutSize", p.cutSize);
        SetVectorBool(e, "open", p.open);
        SetVectorReal(e, "openOffset", p.openOffset);
        return;
    case Vector3D: Save3DScene(doc, e, v); return;
    default: return;
    }
}

}  // namespace

std::string ToString(double value) {
    if (std::isnan(value)) return "nan";
    // The bounds are exclusive so that truncating any value inside them fits an int. For example,
    // −2147483648.5 truncates to −2147483648. Values outside the bounds, and infinities, go to
    // DoubleToString.
    if (value > -2147483649.0 && value < 2147483648.0) {
        const int t = static_cast<int>(value);
        // A zero remainder means the value is whole: 7.0 gives "7", while 7.25 falls through to
        // DoubleToString with three decimals.
        if (value - t == 0.0) return IntToString(t);
    }
    return DoubleToString(value, 3);
}

void SaveVectorLayerElements(CMangaLayer* layer, XMLElement& parent, std::string_view prefix, bool bins) {
    XMLDocument& doc = *parent.GetDocument();
    const int count = layer->objects.Count();
    for (int i = 0; i < count; ++i) {
        const CMangaVector* v = layer->objects[i];
        XMLElement* e = doc.NewElement("S");
        SetCommon(e, v->prop);
        // A name is made only when chunks are written and the object has pixels; otherwise bin is
        // empty and no "bin" is set. Since i counts every object, with or without pixels, names
        // can skip numbers.
        const std::string bin = bins && HasPixelChunk(*v) ? ChunkName(prefix, i) : std::string();
        SetKindAttributes(doc, e, *v, bin.empty() ? nullptr : bin.c_str());
        parent.InsertEndChild(e);
    }
}

bool SaveVectorLayerChunks(CMangaLayer* layer, CPackerEncode& packer, std::string_view prefix) {
    bool ok = true;
    TFileError why = FILE_OK;
    // A failure does not stop the loop: every later object's chunk is still tried. The error
    // recorded for the last failing object is the one reported.
    for (int i = 0; i < layer->objects.Count(); ++i) {
        CMangaVector* v = layer->objects[i];
        if (HasPixelChunk(*v) && !SaveObjectPixels(*v, packer, ChunkName(prefix, i))) {
            ok = false;
            why = FileError();
        }
    }
    return ok ? true : FileFail(why);
}

bool SaveVectorLayer(CMangaLayer* layer, XMLElement& parent, bool /*flag*/, CPackerEncode* packer,
                     std::string_view prefix) {
    // Elements are written before chunks. Bins is tied to having a packer, so "bin" never names a
    // chunk that is not written.
    SaveVectorLayerElements(layer, parent, prefix, packer != nullptr);
    return !packer || SaveVectorLayerChunks(layer, *packer, prefix);
}

bool SaveVectorLayer(int width, int height, CMangaLayer* layer, XMLDocument& doc, bool flag) {
    doc.InsertEndChild(doc.NewDeclaration());
    XMLElement* root = doc.NewElement("VL");
    SetVectorInt(root, "w", width);
    SetVectorInt(root, "h", height);
    // Its result is ignored; with no packer it is always true.
    SaveVectorLayer(layer, *root, flag, nullptr, "");
    doc.InsertEndChild(root);
    return true;
}

bool SaveVectorLayer(int width, int height, CMangaLayer* layer, const std::wstring& path, bool flag) {
    XMLDocument doc;
    SaveVectorLayer(width, height, layer, doc, flag);
    const std::string text = PrintXml(doc);
    // A failed write reports FILE_WRITE; a successful one resets the file error to OK.
    if (!NWriteFileReplacing(path, text.data(), text.size())) return FileFail(FILE_WRITE);
    SetFileError(FILE_OK);
    return true;
}

}  // namespace neet
