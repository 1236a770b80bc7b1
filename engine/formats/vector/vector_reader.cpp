/*
 * Reads the "S" elements of a vector layer back into objects. OpenVectorLayer takes a file, a
 * parsed document with a "VL" root, or a container element with a chunk packer. Each "S" becomes a
 * new object filled by ReadObject, which dispatches on "type" to shape setters, to the comic
 * template reader, or to Read3D for a scene. Image and text go to ReadImage and ReadText, which
 * take pixels through ReadChunkImage from the chunk named by the prefix plus the element's
 * position. One budget covers every store a call sizes. The first malformed number ends the load
 * with FILE_CORRUPT. The objects already added stay in the layer, the failing one included.
 */
#include "engine/formats/vector/vector_reader.h"

#include <tinyxml2.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/file_error.h"
#include "engine/base/numeric.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"
#include "engine/base/xml_limits.h"
#include "engine/document/layer.h"
#include "engine/document/vector_object.h"
#include "engine/formats/pac/pac.h"
#include "engine/formats/pac/tile_stream.h"
#include "engine/formats/vector/comic_template.h"
#include "engine/formats/vector/text_property.h"
#include "engine/scene3d/model_file.h"

namespace neet {

namespace {

using tinyxml2::XMLElement;

// The reads of one element. Each number read answers false for a malformed
// text; the caller stops there.
struct CAttrs {
    // Not owned; every read goes to this element.
    const XMLElement* e;

    // Written whether or not the attribute is there.
    bool Real(const char* name, double& field, double absent) const {
        const TAttrRead r = AttributeReal(e, name, field);
        // Absent and empty both take the caller's default. For example, Real("x", x, 0) on an
        // element without "x" sets x to 0 and answers true, while "abc" answers false.
        if (r == kAttrEmpty) field = absent;
        return r != kAttrMalformed;
    }
    bool Int(const char* name, int& field, int absent) const {
        const TAttrRead r = AttributeInt(e, name, field);
        if (r == kAttrEmpty) field = absent;
        return r != kAttrMalformed;
    }
    // Written only when the attribute is there.
    bool RealIf(const char* name, double& field) const { return AttributeReal(e, name, field) != kAttrMalformed; }
    bool IntIf(const char* name, int& field) const { return AttributeInt(e, name, field) != kAttrMalformed; }
    // Flag always returns a value, false for an absent attribute, while FlagIf below keeps the
    // field instead.
    bool Flag(const char* name) const { return ToBool(Attribute(e, name)); }
    void FlagIf(const char* name, bool& field) const {
        const std::string v = Attribute(e, name);
        if (!v.empty()) field = ToBool(v);
    }
    // RRGGBB, made opaque.
    TBpp32 Color(const char* name, TBpp32 absent) const {
        const std::string v = Attribute(e, name);
        // For example, "FF0000" becomes 0xFFFF0000; any alpha in the text is overwritten.
        return v.empty() ? absent : TBpp32(HexStrToNum(v) | 0xFF000000u);
    }
};

// The numbers of a point list: pieces between commas, empty ones dropped.
// False for a piece that is not a number or a list past the cap.
bool ReadNumberList(const XMLElement* e, const char* name, std::vector<double>& out) {
    const char* text = e->Attribute(name);
    // No attribute means no points, which is not an error; out is left as it was.
    if (text == nullptr) return true;
    std::string_view rest(text);
    // Counted before anything is converted or allocated.
    size_t pieces = 0;
    // A piece starts at a non-comma character at the front or right after a comma. This counts
    // exactly the non-empty pieces the loop below keeps: "1,,2," has 2.
    for (size_t i = 0; i < rest.size(); ++i)
        if (rest[i] != ',' && (i == 0 || rest[i - 1] == ',')) ++pieces;
    // The cap is checked before the reserve, so a huge list fails without allocating for it.
    if (pieces > static_cast<size_t>(kVectorMaxPointNumbers)) return false;
    out.reserve(pieces);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view piece = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (piece.empty()) continue;
        double d = 0;
        // Infinity and NaN fail as well as text that is not a number, so no non-finite coordinate
        // reaches an object.
        if (!StringToDouble(piece, d) || !std::isfinite(d)) return false;
        out.push_back(d);
    }
    return true;
}

// Pairs (x, y); an incomplete last pair gets y 0.
bool ReadPairs(const XMLElement* e, std::vector<CVector2<double>>& out) {
    std::vector<double> n;
    if (!ReadNumberList(e, "p", n)) return false;
    // With [1, 2, 3] this reserves 2 and yields (1, 2), (3, 0).
    out.reserve((n.size() + 1) / 2);
    for (size_t i = 0; i < n.size(); i += 2) out.emplace_back(n[i], i + 1 < n.size() ? n[i + 1] : 0.0);
    return true;
}

// Triples (x, y, p); the missing values of an incomplete last one are 0.
bool ReadTriples(const XMLElement* e, std::vector<CVectorStrokePoint>& out) {
    std::vector<double> n;
    if (!ReadNumberList(e, "p", n)) return false;
    // With [1, 2, 3, 4] this reserves 2 and yields (1, 2, 3), (4, 0, 0).
    out.reserve((n.size() + 2) / 3);
    for (size_t i = 0; i < n.size(); i += 3) {
        CVectorStrokePoint p;
        p.x = n[i];
        p.y = i + 1 < n.size() ? n[i + 1] : 0.0;
        p.p = i + 2 < n.size() ? n[i + 2] : 0.0;
        out.push_back(p);
    }
    return true;
}

// --- 3D scenes ---

// A camera's values as the scene camera and camera objects store them.
bool ReadCamera(const CAttrs& a, CCamera3D& c) {
    double ax = 0, ay = 0, az = 0;
    // The aim goes through locals and is stored only when all three read, so a malformed aim
    // leaves c.aim untouched.
    if (!a.Real("ax", ax, 0.0) || !a.Real("ay", ay, 0.0) || !a.Real("az", az, 0.0)) return false;
    c.aim = CVector3{ax, ay, az};
    // rz alone keeps its previous value when absent; every other field falls back to 0.
    return a.Real("distance", c.distance, 0.0) && a.Real("rx", c.rx, 0.0) && a.Real("ry", c.ry, 0.0) &&
           a.RealIf("rz", c.rz) && a.Real("angle", c.angle, 0.0);
}

// An imported mesh's lists; false past the cap or for a malformed number.
bool ReadMesh(const XMLElement* object, CVertices3D& vertices, CMesh3D& faces) {
    int count = 0;
    for (const XMLElement* v : TiChildren(object->FirstChildElement("Vertices"), "Vertex")) {
        // Each list has its own cap, and the count is taken before the element is read.
        if (++count > kMaxModelElements) return false;
        const CAttrs a{v};
        double x = 0, y = 0, z = 0;
        if (!a.Real("x", x, 0) || !a.Real("y", y, 0) || !a.Real("z", z, 0)) return false;
        vertices.Add(x, y, z);
    }
    count = 0;
    // Vertices are read first because the face check needs their final count.
    const int n = vertices.Num();
    const auto inside = [n](int i) { return i >= 0 && i < n; };
    for (const XMLElement* f : TiChildren(object->FirstChildElement("Mesh"), "Face")) {
        if (++count > kMaxModelElements) return false;
        const CAttrs a{f};
        int num = 0, i0 = 0, i1 = 0, i2 = 0, i3 = 0;
        if (!a.Int("num", num, 0) || !a.Int("idx0", i0, 0) || !a.Int("idx1", i1, 0) || !a.Int("idx2", i2, 0))
            return false;
        if (num == 4 && !a.Int("idx3", i3, 0)) return false;
        // A face that names a vertex the mesh does not have would be read past
        // the list wherever it is drawn or picked: dropped here.
        if (!inside(i0) || !inside(i1) || !inside(i2)) continue;
        // A face with any other "num", or a quad whose fourth index is out of range, is dropped
        // too.
        if (num == 3)
            faces.Add(i0, i1, i2);
        else if (num == 4 && inside(i3))
            faces.Add(i0, i1, i2, i3);
    }
    return true;
}

// One "Object" of a scene into obj.
bool Read3DObject(const XMLElement* e, CObject3D& obj) {
    const CAttrs a{e};
    // The colour is assigned only once every pose read has succeeded, so a failure leaves the
    // object's colour as it was.
    const TBpp32 color = a.Color("color", TBpp32(0xFF000000u));
    obj.name = AttributeNstring(e, "name");
    a.FlagIf("visible", obj.visible);
    a.FlagIf("billboard", obj.billboard);
    const std::string type = Attribute(e, "type");
    if (type == "camera") {
        CCamera3D camera;
        if (!ReadCamera(a, camera)) return false;
        // The camera's values are read into a local, finished with SetAim, then handed to the
        // object. A camera has no pose, so this branch returns before the pose reads.
        camera.SetAim();
        obj.SetCamera(&camera);
        obj.defaultCamera = a.Flag("defaultCamera");
        return true;
    }
    double x = 0, y = 0, z = 0;
    if (type == "box") {
        if (!a.Real("x", x, 0) || !a.Real("y", y, 0) || !a.Real("z", z, 0)) return false;
        obj.SetBox(x, y, z);
    } else if (type == "roof") {
        double m = 0;
        if (!a.Real("x", x, 0) || !a.Real("y", y, 0) || !a.Real("z", z, 0) || !a.Real("m", m, 0)) return false;
        obj.SetRoof(x, y, z, m);
    } else if (type == "stairway") {
        int n = 0;
        if (!a.Real("x", x, 0) || !a.Real("y", y, 0) || !a.Real("z", z, 0) || !a.Int("n", n, 0)) return false;
        obj.SetStairway(x, y, z, n);
    } else if (type == "plane_xz") {
        if (!a.Real("x", x, 0) || !a.Real("z", z, 0)) return false;
        obj.SetPlaneXZ(x, z, 1, 1);
        a.FlagIf("stage", obj.stage);
    } else if (type == "obj") {
        if (!a.Real("x", x, 0) || !a.Real("y", y, 0) || !a.Real("z", z, 0)) return false;
        CVertices3D vertices;
        CMesh3D faces;
        if (!ReadMesh(e, vertices, faces)) return false;
        obj.SetObj(&vertices, &faces, x, y, z);
    }
    if (!a.Real("px", obj.px, 0) || !a.Real("py", obj.py, 0) || !a.Real("pz", obj.pz, 0) || !a.Real("rx", obj.rx, 0) ||
        !a.Real("ry", obj.ry, 0) || !a.Real("rz", obj.rz, 0) || !a.Int("divlong", obj.divlong, 0) ||
        !a.Int("divshort", obj.divshort, 0))
        return false;
    obj.color = color;
    return true;
}

// The scene of a "3d" object, after Set3D.
bool Read3D(const XMLElement* e, CMangaVector& v) {
    const CAttrs a{e};
    double x = 0, y = 0, w = 0, h = 0;
    if (!a.Real("x", x, 0) || !a.Real("y", y, 0) || !a.Real("w", w, 0) || !a.Real("h", h, 0)) return false;
    // The placement is read as reals and converted with TruncSat.
    v.rect.Set(TruncSat(x), TruncSat(y), TruncSat(w), TruncSat(h));
    v.scene.culling = a.Flag("culling");
    v.scene.shadow = a.Flag("shadowing");
    // This is dereferenced without a check; the only caller calls Set3D just before.
    CObjects3DList& list = *v.objects3D;
    // Without "ObjectCount" the counters keep their values; likewise the view camera without
    // "Camera".
    if (const XMLElement* count = e->FirstChildElement("ObjectCount")) {
        const CAttrs c{count};
        if (!c.Int("camera", list.countCamera, 0) || !c.Int("box", list.countBox, 0) ||
            !c.Int("plane", list.countPlane, 0) || !c.Int("roof", list.countRoof, 0) ||
            !c.Int("stairway", list.countStairway, 0))
            return false;
    }
    if (const XMLElement* camera = e->FirstChildElement("Camera")) {
        if (!ReadCamera(CAttrs{camera}, v.scene)) return false;
        v.scene.SetAim();
    }
    for (const XMLElement* o : TiChildren(e->FirstChildElement("Objects"), "Object")) {
        CObject3D* obj = list.Add(nullptr);
        // An object the list cannot add is skipped; the rest are still read.
        if (obj == nullptr) continue;
        // A malformed object returns before AfterEdit and stays in the list.
        if (!Read3DObject(o, *obj)) return false;
    }
    list.AfterEdit();
    return true;
}

// --- image and text objects ---

// The pixels of an image or text object from its chunk, as the depth "bpp"
// names, set with the kind. Answers whether the chunk held bytes; *found
// whether the lookup found the chunk at all. False in *ok for a malformed
// size.
struct CChunkImage {
    bool found = false;  // the chunk exists
    bool data = false;   // and holds bytes
};

template <class Image, class Set>
void SetFromRows(const void* bytes, uint64_t size, int w, int h, Set set) {
    Image img;
    // When the store cannot be sized, nothing is set and the object keeps whatever store it had.
    if (!img.Resize(w, h)) return;
    ExtractPackedTile(img, bytes, size);  // a short stream keeps the rows before
    set(img);
}

// False only for a malformed "width" or "height".
bool ReadChunkImage(const CAttrs& a, CMangaVector& v, CPackerDecode* packer, const std::string& name, TVectorType kind,
                    CFileBudget& budget, CChunkImage* result) {
    TPackerHeader header{};
    void* raw = nullptr;
    // A missing chunk is not an error: result->found stays false and the caller decides what
    // follows.
    if (!packer->Get(name, &header, &raw)) return true;
    const MallocBytes hold(static_cast<uint8_t*>(raw));
    result->found = true;
    // An existing chunk with no bytes counts as found but leaves the object's pixels alone.
    if (raw == nullptr || header.decompressedSize == 0) return true;
    result->data = true;
    int w = 0, h = 0;
    if (!a.Int("width", w, 0) || !a.Int("height", h, 0)) return false;
    const std::string bpp = Attribute(a.e, "bpp");
    const int depth = bpp == "32" ? 32 : bpp == "8" ? 8 : bpp == "1" ? 1 : 0;
    // A depth other than 32, 8 or 1 is not an error; nothing is set.
    if (depth == 0) return true;
    // A size the file merely declares must not size the store.
    const int maxSide = GetFileLimits().maxSide;
    if (w < 1 || h < 1 || w > maxSide || h > maxSide) return true;
    // The store's size in bytes, rounded up from bits in 64-bit arithmetic. For example, 100 × 3
    // at depth 1 is 300 bits, and (300 + 7) / 8 = 38 bytes.
    const uint64_t bytes = (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * static_cast<uint64_t>(depth) + 7) / 8;
    // The budget is shared by every store one load sizes; a store it does not fit is left unread.
    if (!budget.Fits(bytes)) return true;
    const uint64_t size = header.decompressedSize;
    if (depth == 32)
        SetFromRows<Tile32>(raw, size, w, h, [&](const Tile32& img) { v.SetImg32(&img, kind); });
    else if (depth == 8)
        SetFromRows<Tile8>(raw, size, w, h, [&](const Tile8& img) { v.SetImg8(&img, kind); });
    else
        SetFromRows<Tile1>(raw, size, w, h, [&](const Tile1& img) { v.SetImg1(&img, kind); });
    return true;
}

bool ReadImage(const CAttrs& a, CMangaVector& v, CPackerDecode* packer, const std::string& name, CFileBudget& budget) {
    double x = 0, y = 0;
    if (!a.Real("x", x, 0) || !a.Real("y", y, 0)) return false;
    CChunkImage chunk;
    // Without a packer, as for an rvl file, no pixels are read.
    if (packer != nullptr && !ReadChunkImage(a, v, packer, name, VectorImage, budget, &chunk)) return false;
    // The offset is set after the store, so it applies to the image the chunk just set.
    v.SetOffset(TruncSat(x), TruncSat(y));
    return a.Real("zoomx", v.prop.zoomx, 0.0) && a.Real("zoomy", v.prop.zoomy, 0.0) && a.Int("dpi", v.prop.dpi, 0) &&
           a.IntIf("repeatx", v.prop.repeatx) && a.IntIf("repeaty", v.prop.repeaty);
}

bool ReadText(const CAttrs& a, CMangaVector& v, CPackerDecode* packer, const std::string& name, const CFontList* fonts,
              CFileBudget& budget) {
    v.SetText(std::wstring());
    // A malformed balloon number ends the balloon's own numeric step only.
    GetTextProperty(a.e, v.balloon, fonts);
    // The object's name becomes the balloon's first line, replacing any "name" read earlier.
    v.prop.name = v.balloon.FirstLine();
    // A position that is not a number is passed over.
    double fx = 0, fy = 0;
    const bool place = AttributeReal(a.e, "ofsx", fx) != kAttrMalformed &&
                       AttributeReal(a.e, "ofsy", fy) != kAttrMalformed;
    const int x = TruncSat(fx), y = TruncSat(fy);
    if (place) v.SetOffset(x, y);
    // With no packer or no "bpp", the pixels are rendered from the balloon instead of loaded.
    if (packer == nullptr || Attribute(a.e, "bpp").empty()) {
        UpdateText(&v, &v.balloon);
        return true;
    }
    CChunkImage chunk;
    if (!ReadChunkImage(a, v, packer, name, VectorText, budget, &chunk)) return false;
    // Only a missing chunk falls back to rendering. A chunk that exists skips the render, even
    // when its pixels were not set from it.
    if (!chunk.found) {
        UpdateText(&v, &v.balloon);
        return true;
    }
    // The offset is set again now that the chunk's pixels are in place, so the saved offset holds
    // for them.
    if (place) v.SetOffset(x, y);
    return true;
}

// One "S" into the new object v. False at a malformed number.
bool ReadObject(const XMLElement* e, CMangaVector& v, CPackerDecode* packer, const std::string& chunkName,
                const CFontList* fonts, CFileBudget& budget) {
    const CAttrs a{e};
    // Opaque black is the default because the writer omits "c" for exactly that colour.
    v.prop.color = a.Color("c", TBpp32(0xFF000000u));
    // rot is read for every kind; an absent one keeps the object's value.
    if (!a.RealIf("rot", v.rot)) return false;
    v.prop.aa = a.Flag("aa");
    v.prop.name = AttributeNstring(e, "name");
    a.FlagIf("visible", v.prop.visible);
    int alpha = 0;
    // Only a well-formed number is taken, cast to 8 bits, so 300 becomes 44. An empty or malformed
    // one is ignored without failing.
    if (AttributeInt(e, "alpha", alpha) == kAttrNumber) v.prop.alpha = static_cast<uint8_t>(alpha);
    // Rounding, for the kinds that take it.
    const auto rounding = [&a, &v] {
        a.FlagIf("round", v.prop.round);
        // The result is that of the roundRate read; "round" is a flag and cannot fail.
        return a.RealIf("roundRate", v.prop.roundRate);
    };
    const std::string type = Attribute(e, "type");
    double x = 0, y = 0, w = 0, h = 0, r = 0;
    // A stroke is the only kind written without "type".
    if (type.empty()) {
        double m = 0;
        std::vector<CVectorStrokePoint> points;
        if (!a.Real("r", r, 0) || !a.Real("m", m, 0) || !ReadTriples(e, points)) return false;
        v.SetStroke(points, r, m, true);
    } else if (type == "rect" || type == "ellipse") {
        if (!a.Real("x", x, 0) || !a.Real("y", y, 0) || !a.Real("w", w, 0) || !a.Real("h", h, 0)) return false;
        if (type == "rect")
            v.SetRect(x, y, w, h);
        else
            v.SetEllipse(x, y, w, h);
        return rounding();
    } else if (type == "frect") {
        if (!a.Real("x", x, 0) || !a.Real("y", y, 0) || !a.Real("w", w, 0) || !a.Real("h", h, 0) || !a.Real("r", r, 0))
            return false;
        v.SetFrameRect(x, y, w, h, r);
        return rounding();
    } else if (type == "poly") {
        std::vector<CVector2<double>> points;
        if (!ReadPairs(e, points)) return false;
        v.SetPolygon(points, false, 1.0);
        if (!rounding()) return false;
        a.FlagIf("oddEven", v.prop.oddEven);
    } else if (type == "frame" || type == "line") {
        std::vector<CVector2<double>> points;
        if (!ReadPairs(e, points) || !a.Real("r", r, 0)) return false;
        if (type == "frame")
            v.SetFrame(points, r);
        else
            v.SetLine(points, false, 0.5, r);
    } else if (type == "img") {
        return ReadImage(a, v, packer, chunkName, budget);
    } else if (type == "text") {
        return ReadText(a, v, packer, chunkName, fonts, budget);
    } else if (type == "comic") {
        // SetComic comes first. The template is then seeded from the props, so a field after a
        // malformed number keeps the value SetComic left.
        v.SetComic(v.prop.name);
        CMangaVectorProp& p = v.prop;
        TComicTemplate t{p.innerWidth, p.innerHeight, p.outerWidth, p.outerHeight, p.cutSize, p.open, p.openOffset};
        const bool ok = GetComicTemplateInfo(e, t);
        // These are copied back whether or not the read succeeded, so fields read before a
        // malformed one keep their file values.
        p.innerWidth = t.innerWidth;
        p.innerHeight = t.innerHeight;
        p.outerWidth = t.outerWidth;
        p.outerHeight = t.outerHeight;
        p.cutSize = t.cutSize;
        p.open = t.open;
        p.openOffset = t.openOffset;
        return ok;
    } else if (type == "3d") {
        // Set3D must precede Read3D, which uses the scene list without a check.
        v.Set3D(v.prop.name);
        return Read3D(e, v);
    }
    // An unrecognised "type" is not an error: the object keeps only the common attributes.
    return true;
}

}  // namespace

bool OpenVectorLayer(CMangaLayer* layer, const XMLElement* container, CPackerDecode* packer, const std::string& prefix,
                     const CFontList* fonts, TCallbackFunc callback, CFileBudget* budget) {
    SetFileError(FILE_OK);
    // A null layer reads nothing and succeeds.
    if (layer == nullptr) return true;
    CFileBudget own;
    // Without a caller's budget, a local one covers this layer only. A caller's budget is shared
    // with every other call that is passed the same one.
    CFileBudget& spend = budget != nullptr ? *budget : own;
    // The total is counted up front only for the progress callback.
    const int n = TiChildNum(container, "S");
    int i = 0;
    for (const XMLElement* e : TiChildren(container, "S")) {
        // index counts every "S", even when the add below fails, so the chunk name matches the
        // writer's object index.
        const int index = i++;
        CMangaVector* v = layer->objects.add(nullptr);
        if (v == nullptr) continue;
        v->SetParent(layer->document);
        const bool ok = ReadObject(e, *v, packer, prefix + std::to_string(index), fonts, spend);
        // Thumbnails are refreshed before the failure check, so a half-read object's thumbnail
        // reflects what was read.
        v->ResizeThumb();
        v->UpdateThumb();
        if (!ok) return FileFail(FILE_CORRUPT);
        // Progress is reported after each object that was read successfully.
        CallbackStep(callback, index, n);
    }
    layer->ResizeThumb();
    layer->UpdateThumb();
    return true;
}

bool OpenVectorLayer(CMangaLayer* layer, const tinyxml2::XMLDocument& doc, const CFontList* fonts,
                     TCallbackFunc callback) {
    const XMLElement* root = doc.FirstChildElement("VL");
    // A document without a "VL" root is a format error, not a corrupt one.
    if (root == nullptr) return FileFail(FILE_FORMAT);
    // With no packer and an empty prefix, image objects get no pixels and text objects are
    // rendered from their balloons.
    return OpenVectorLayer(layer, root, nullptr, std::string(), fonts, callback);
}

bool OpenVectorLayer(CMangaLayer* layer, const std::wstring& path, const CFontList* fonts, TCallbackFunc callback) {
    CFileRead file;
    if (!file.Open(path, XmlByteLimit())) return FileFail(FILE_OPEN);
    tinyxml2::XMLDocument doc;
    if (!ParseXmlBytes(doc, file.Data(), file.Size())) return false;
    return OpenVectorLayer(layer, doc, fonts, callback);
}

}  // namespace neet
