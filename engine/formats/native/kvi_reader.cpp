/*
 * Reads a kvi document: an XML tree plus a container of binary chunks that the XML names. The
 * OpenKVI forms check the container's length against its expected end before parsing the XML, then
 * hand both to OpenParsed. OpenParsed reads the document-level elements only for a new document,
 * then each Layer element through ReadLayer, which makes or finds a layer, fills its kind's data
 * (FillLayer) and then the shared attributes and ids. A budget shared through CLayerRead bounds
 * what all layers may decode. A missing or damaged chunk names its layer in the info's missing
 * list instead of failing the read. At the end the ids are made unique, folder parents repaired
 * and the active layer set.
 */
#include "engine/formats/native/kvi_reader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>

#include "engine/base/bench_timer.h"
#include "engine/base/file.h"
#include "engine/base/file_error.h"
#include "engine/base/system.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"
#include "engine/base/xml_limits.h"
#include "engine/document/engine.h"
#include "engine/document/layer_store.h"
#include "engine/formats/native/kvi_save.h"
#include "engine/formats/native/kvi_xml.h"
#include "engine/formats/native/layer_overlay_file.h"
#include "engine/formats/pac/pac.h"
#include "engine/formats/pac/tile_stream.h"
#include "engine/formats/vector/text_property.h"
#include "engine/formats/vector/vector_reader.h"

namespace neet {

namespace {

using tinyxml2::XMLElement;

// Ids a file may give a layer: new ids are the largest plus one, so a larger
// one (or a negative one) would overflow the next layer's id.
constexpr int kMaxFileLayerID = (1 << 30) - 1;
// How many snap records a document keeps.
constexpr int kMaxSnaps = 10;
// How many points a vanishing-point snap has.
constexpr int kVanishPoints = 4;

// --- attribute values, malformed ones taking the absent value ---

int IntOr(const XMLElement* e, const char* name, int absent) {
    // Empty and malformed attributes both give the absent value.
    int v = absent;
    return AttributeInt(e, name, v) == kAttrNumber ? v : absent;
}

double RealOr(const XMLElement* e, const char* name, double absent) {
    double v = absent;
    return AttributeReal(e, name, v) == kAttrNumber ? v : absent;
}

// A whole 64-bit decimal (times are written whole since 2038 came near).
int64_t Int64Or(const XMLElement* e, const char* name, int64_t absent) {
    const std::string text = Attribute(e, name);
    std::string_view t = text;
    // from_chars rejects a leading '+', so exactly one is stripped: "+42" gives 42, while "++42",
    // "" and "42x" give the absent value, the last because parsing must reach the end.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty() || t.front() == '+') return absent;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && end == t.data() + t.size() ? v : absent;
}

// IsTrue needs exactly "true"; NotFalse is true when the attribute is absent.
bool IsTrue(const XMLElement* e, const char* name) { return Attribute(e, name) == "true"; }
bool NotFalse(const XMLElement* e, const char* name) { return Attribute(e, name) != "false"; }

// --- document-level elements ---

void ReadRoot(const XMLElement* root, CMangaEngine* doc) {
    doc->Initialize(IntOr(root, "width", 0), IntOr(root, "height", 0));
    doc->SetDpi(IntOr(root, "dpi", 0));
    doc->checkerBG = NotFalse(root, "checkerBG");
    // Each attribute replaces only its own byte, keeping the low 8 bits: bgColorR = 0x1FF sets
    // bits 16 to 23 to 0xFF. A missing or malformed one keeps the document's current byte.
    const auto component = [root](const char* name, int shift, uint32_t& color) {
        int v = 0;
        if (AttributeInt(root, name, v) != kAttrNumber) return;
        color = (color & ~(0xFFu << shift)) | (static_cast<uint32_t>(v & 0xFF) << shift);
    };
    uint32_t bg = doc->bgColor.value;
    component("bgColorR", 16, bg);
    component("bgColorG", 8, bg);
    component("bgColorB", 0, bg);
    doc->bgColor = TBpp32(bg);
}

void ReadSnaps(const XMLElement* root, CMangaEngine* doc) {
    doc->snaps.clear();
    for (const XMLElement* e : TiChildren(root->FirstChildElement("Snaps"), "Snap")) {
        // Only the first kMaxSnaps elements are kept.
        if (static_cast<int>(doc->snaps.size()) >= kMaxSnaps) break;
        CSnapData s;
        s.name = AttributeNstring(e, "name");
        // An unknown or absent type reads as a parallel snap.
        s.kind = StringSnapType(Attribute(e, "type")).value_or(CSnapData::KindParallel);
        switch (s.kind) {
        case CSnapData::KindParallel: s.angle = RealOr(e, "rad", 0.0); break;
        case CSnapData::KindRadial:
        case CSnapData::KindCircle:
            s.centerX = TruncSat(RealOr(e, "x", 0.0), INT_MAX);
            s.centerY = TruncSat(RealOr(e, "y", 0.0), INT_MAX);
            break;
        case CSnapData::KindCurve:
            s.closed = IsTrue(e, "ellipse");
            for (const XMLElement* p : TiChildren(e, "point"))
                s.curve.push_back(CAlignPoint{RealOr(p, "x", 0.0), RealOr(p, "y", 0.0)});
            break;
        case CSnapData::KindVanish:
            for (const XMLElement* p : TiChildren(e, "point")) {
                // Points past the fourth are ignored; setCount counts those kept.
                if (s.setCount >= kVanishPoints) break;
                s.setPoints[s.setCount++] = CAlignPoint{RealOr(p, "x", 0.0), RealOr(p, "y", 0.0)};
            }
            break;
        default: break;
        }
        // Every Snap element that is read gives an entry, even one of a kind with no fields read.
        doc->snaps.push_back(std::move(s));
    }
}

void ReadGuides(const XMLElement* root, CMangaEngine* doc) {
    doc->guides.clear();
    for (const XMLElement* e : TiChildren(root->FirstChildElement("Guides"), "Guide"))
        doc->guides.push_back(CMangaGuideData{IntOr(e, "dir", 0), RealOr(e, "pos", 0.0)});
}

void ReadProfiles(const XMLElement* root, CMangaEngine* doc, CPackerDecode& packer) {
    const XMLElement* icc = root->FirstChildElement("ICCProfiles");
    // Without the element the colour settings stay as they were.
    if (icc == nullptr) return;
    CMangaEngineCMS& cms = *doc->cms;
    cms.SetEnabled(IsTrue(icc, "enabled"));
    cms.SetCMYKSoftProof(IsTrue(icc, "cmykView"));
    cms.SetBlackPoint(NotFalse(icc, "blackPoint"));
    if (const auto intent = StringIntent(Attribute(icc, "renderingIntent"))) cms.SetIntent(*intent);
    for (const XMLElement* e : TiChildren(icc, "ICCProfile")) {
        TPackerHeader header{};
        void* raw = nullptr;
        // A profile that is missing or damaged is passed over silently.
        if (!packer.Get(Attribute(e, "bin"), &header, &raw)) continue;
        // The hold frees the payload on every path that follows.
        const MallocBytes hold(static_cast<uint8_t*>(raw));
        if (raw == nullptr) continue;
        const std::string type = Attribute(e, "type");
        // Profiles of any other type are dropped.
        if (type == "rgb")
            cms.OpenProfileRGB(raw, header.decompressedSize);
        else if (type == "cmyk")
            cms.OpenProfileCMYK(raw, header.decompressedSize);
    }
}

void ReadComicGuide(const XMLElement* root, CMangaEngine* doc) {
    const XMLElement* e = root->FirstChildElement("ComicGuide");
    if (e == nullptr) return;
    CMangaComicGuide& g = doc->comicGuide;
    // The element's presence alone enables the guide; each absent size takes the default given
    // here.
    g.enabled = true;
    g.visible = IsTrue(e, "visible");
    g.spread = IsTrue(e, "spread");
    g.outerWidth = RealOr(e, "outerWidth", 2.0);
    g.outerHeight = RealOr(e, "outerHeight", 2.0);
    g.innerWidth = RealOr(e, "innerWidth", 1.0);
    g.innerHeight = RealOr(e, "innerHeight", 1.0);
    g.nuritashi = RealOr(e, "nuritashi", 0.3);
    g.spineWidth = RealOr(e, "spineWidth", 0.0);
}

void ReadDocument(const XMLElement* root, CMangaEngine* doc, CPackerDecode& packer) {
    ReadRoot(root, doc);
    // Times are set only when their element exists; a malformed value gives 0.
    if (const XMLElement* e = root->FirstChildElement("CreateTime")) doc->createTime = Int64Or(e, "time", 0);
    if (const XMLElement* e = root->FirstChildElement("UpdateTime")) doc->revision = Int64Or(e, "rev", 0);
    ReadSnaps(root, doc);
    ReadGuides(root, doc);
    ReadProfiles(root, doc, packer);
    ReadComicGuide(root, doc);
}

// --- layers ---

// One read's shared state.
struct CLayerRead {
    CMangaEngine* doc;
    CPackerDecode& packer;
    CFileBudget& budget;
    const CFontList* fonts;
    CKVIOpenInfo* info;
    // Added to file ids in import mode so that they land above the document's existing ones.
    int importBase;
    // The rebased id of the last layer imported, which becomes active.
    int lastImported = -1;
    bool hasLastImported = false;
};

// What the loop keeps of one element.
struct CElement {
    const XMLElement* e;
    int index;
    int id;
    int parentId;
    bool visible;
    bool pixels;
    bool update;
    int width;
    int height;
    bool tileStream;  // binType 2; else the older row stream
    std::wstring name;
    bool damaged = false;  // named in the missing list already
};

void Missing(CLayerRead& r, CElement& el) {
    // Each element is named at most once however many of its parts fail.
    if (el.damaged) return;
    el.damaged = true;
    r.info->missingLayers.push_back(el.name);
}

// The element's pixel chunk into the store (steps 1 to 3 of the filling);
// with timing for the raster kinds. The payload is released at once.
template <class Store>
void DecodeChunk(CLayerRead& r, CElement& el, CMangaLayer* layer, Store& store, bool timed) {
    TPackerHeader header{};
    void* raw = nullptr;
    const bool found = r.packer.Get(Attribute(el.e, "bin"), &header, &raw);
    const MallocBytes hold(static_cast<uint8_t*>(raw));
    // A chunk that is absent, null or empty leaves the store as it was.
    if (!found || raw == nullptr || header.decompressedSize == 0) {
        Missing(r, el);
        return;
    }
    // Under update by id FillLayer does not resize, so a found layer is resized only once its
    // chunk is known to be present.
    if (r.info->updateByID && timed) layer->Initialize(el.width, el.height);
    if (timed) MangaBench()->Begin(50);
    // Only the tile stream is checked against the budget.
    const bool whole = el.tileStream ? ExtractPackedTile2(store, raw, header.decompressedSize, &r.budget)
                                     : ExtractPackedTile(store, raw, header.decompressedSize);
    if (timed) MangaBench()->End(50);
    // A damaged stream keeps the tiles before the damage, and says so.
    if (!whole) Missing(r, el);
}

// The whole pixel filling of a raster layer of the kind.
void FillPixels(CLayerRead& r, CElement& el, CMangaLayer* layer, TLayerType kind) {
    // WithStore hands over the store and mip of the layer's kind; the mip is resized after the
    // pixels arrive.
    WithStore(*layer, kind, [&](auto& store, auto& mip) {
        DecodeChunk(r, el, layer, store, true);
        mip.Resize();
    });
    layer->ResizeThumb();
    MangaBench()->Begin(51);
    // OnUpdate runs only when the read asks for refreshed layers or an effect was set.
    if (el.update) layer->OnUpdate();
    // 1-bit layers get no histogram.
    if (kind != LayerType1Bpp) layer->UpdateHistogram();
    MangaBench()->End(51);
}

// The layer kinds' sizes in bytes per pixel (1 bit rounds up to 1), for
// checking a declared store against the budget.
uint64_t StoreBytes(TLayerType kind, int w, int h) {
    // Widened before multiplying, so two sides of 2^30 cannot overflow. 1000 by 1000 gives 125000
    // bytes at 1 bit and 8000000 at 64 bits; the default covers every other kind at 4 bytes.
    const uint64_t pixels = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    switch (kind) {
    case LayerType1Bpp: return (pixels + 7) / 8;
    case LayerType8Bpp: return pixels;
    case LayerType64Bpp: return pixels * 8;
    default: return pixels * 4;
    }
}

// Folders and vector layers hold no raster store, so they skip the size check.
bool SizedKind(TLayerType kind) { return kind != LayerTypeFolder && kind != LayerTypeVector; }

CMangaLayer* AddLayerOfKind(CMangaEngine* doc, TLayerType kind) {
    int index = 0;
    switch (kind) {
    case LayerType64Bpp: return doc->AddLayer64(&index, false, false);
    case LayerType32Bpp: return doc->AddLayer32(&index, false, false);
    case LayerType8Bpp: return doc->AddLayer8(&index, false, 0);
    case LayerType1Bpp: return doc->AddLayer1(&index, false);
    case LayerTypeText: return doc->AddLayerText(&index, false);
    case LayerTypeVector: return doc->AddLayerVector(&index, false);
    case LayerTypeFolder: return doc->AddLayerFolder(&index, false);
    // An unlisted kind gives null, and ReadLayer then skips the element.
    default: return nullptr;
    }
}

void ReadEffect(CElement& el, CMangaLayer* layer) {
    const auto effect = StringEffect(Attribute(el.e, "effect"));
    // An absent or unknown effect leaves the layer's effect untouched and reads no edge values.
    if (!effect) return;
    layer->SetEffectType(static_cast<CMangaLayerProp::TEffectType>(*effect));
    el.update = true;
    int v = 0;
    TAttrRead read = AttributeInt(el.e, "wcEdgePx", v);
    // A malformed pixel width skips the alpha too; an absent one still lets the alpha be read.
    if (read == kAttrMalformed) return;
    if (read == kAttrNumber) layer->SetEffectWcPixel(v);
    read = AttributeInt(el.e, "wcEdgeAlpha", v);
    if (read == kAttrNumber) layer->SetEffectWcAlpha(v);
}

void ReadHalftone(CElement& el, CMangaLayer* layer) {
    const XMLElement* e = el.e;
    layer->SetColor(TBpp32(HexStrToNum(Attribute(e, "color"))));
    int lines = 0;
    // An absent line count stays 0, while a malformed one becomes 60.
    if (AttributeInt(e, "halftoneLine", lines) == kAttrMalformed) lines = 60;
    if (const auto type = StringHalftone(Attribute(e, "halftoneType")))
        layer->SetHalftone(static_cast<THalftoneType>(*type), lines, true);
    const std::string density = Attribute(e, "halftoneDensityType");
    // Any other density type leaves both density fields as they were.
    if (density == "fixed" || density == "step") {
        int value = 0;
        if (AttributeInt(e, "halftoneDensityValue", value) == kAttrMalformed) value = 10;
        layer->prop.halftoneDensityType = 1;
        layer->prop.halftoneDensityValue = value;
    }
    int x = 0, y = 0;
    // An absent offset reads as 0; ReadCommon sets the offset again afterwards.
    if (AttributeInt(e, "ofsx", x) != kAttrMalformed && AttributeInt(e, "ofsy", y) != kAttrMalformed)
        layer->SetOffset(x, y);
    layer->UpdateHalftone();
}

// Fills the layer by its kind; materials and objects too.
void FillLayer(CLayerRead& r, CElement& el, CMangaLayer* layer, TLayerType kind) {
    const bool update = r.info->updateByID;
    // Kinds ordered at or below LayerType64Bpp are treated as raster here and in the overlay step
    // below.
    if (kind <= LayerType64Bpp && !update) layer->Initialize(el.width, el.height);
    switch (kind) {
    case LayerType64Bpp:
        if (el.pixels) FillPixels(r, el, layer, kind);
        break;
    case LayerType32Bpp:
        // The edge effect is read between the pixels and their derived
        // images, which it changes.
        if (el.pixels) DecodeChunk(r, el, layer, layer->image32, true);
        ReadEffect(el, layer);
        if (el.pixels) {
            layer->mip32.Resize();
            layer->ResizeThumb();
            MangaBench()->Begin(51);
            if (el.update) layer->OnUpdate();
            layer->UpdateHistogram();
            MangaBench()->End(51);
        }
        break;
    case LayerType8Bpp:
        if (el.pixels) FillPixels(r, el, layer, kind);
        ReadHalftone(el, layer);
        break;
    case LayerType1Bpp:
        if (el.pixels) FillPixels(r, el, layer, kind);
        layer->SetColor(TBpp32(HexStrToNum(Attribute(el.e, "color"))));
        break;
    case LayerTypeText:
        if (el.pixels) {
            // The text image is sized from the element and decoded without timing.
            layer->image32.Resize(el.width, el.height);
            DecodeChunk(r, el, layer, layer->image32, false);
            layer->mip32.Resize();
            layer->ResizeThumb();
            if (el.update) layer->OnUpdate();
        }
        if (update) layer->textBalloon.lines.clear();
        GetTextProperty(el.e, layer->textBalloon, r.fonts);
        layer->textBalloon.textColor = TBpp32(HexStrToNum(Attribute(el.e, "color")));
        break;
    case LayerTypeVector: {
        if (update) layer->objects.clear();
        const std::string prefix = KviVectorChunkPrefix(el.index);
        // Vector chunks are found by the element's index; a failure names the layer but keeps what
        // was read.
        if (!OpenVectorLayer(layer, el.e, &r.packer, prefix, r.fonts, nullptr, &r.budget)) Missing(r, el);
        int count = 0;
        // An absent or malformed count falls back to the number of objects read.
        if (AttributeInt(el.e, "vectorCount", count) != kAttrNumber) count = layer->objects.Count();
        layer->SetVectorCount(count);
        layer->OnUpdate();
        break;
    }
    case LayerTypeFolder: layer->SetOpenFolder(NotFalse(el.e, "folderOpen")); break;
    default: break;
    }
    if (kind <= LayerType64Bpp) {
        // Every raster kind reads its overlay, cleared first when updating an existing layer.
        if (update) layer->overlay.Clear();
        if (!OpenLayerOverlay(layer, el.e, &r.packer, KviOverlayChunkPrefix(el.index), &r.budget)) Missing(r, el);
    }
}

// The attributes every kind shares, as one unit: false when a number in it
// was malformed, which leaves the later ones and the ids unapplied.
bool ReadCommon(CLayerRead& r, CElement& el, CMangaLayer* layer) {
    const XMLElement* e = el.e;
    // An empty attribute takes the given absent value and a malformed one stops the unit: an
    // absent alpha reads 255.
    const auto number = [e](const char* name, int& v, int absent) {
        const TAttrRead read = AttributeInt(e, name, v);
        if (read == kAttrEmpty) v = absent;
        return read != kAttrMalformed;
    };
    int x = 0, y = 0;
    if (!number("ofsx", x, 0) || !number("ofsy", y, 0)) return false;
    layer->SetOffset(x, y);
    if (!layer->IsOffsetAligned()) layer->Move(0, 0);
    layer->SetName(el.name);
    layer->SetMode(StringMode(Attribute(e, "mode")));
    int alpha = 0;
    if (!number("alpha", alpha, 255)) return false;
    // Only the low byte is kept, so an alpha of 300 becomes 44.
    layer->SetAlpha(static_cast<uint8_t>(alpha));
    layer->SetVisible(el.visible);
    layer->SetProtectAlpha(IsTrue(e, "protectAlpha"));
    layer->SetLocked(IsTrue(e, "locked"));
    layer->SetAA(StringAA(Attribute(e, "aa")));
    layer->SetClipping(IsTrue(e, "clipping"));
    layer->SetMasking(IsTrue(e, "masking"));
    int masking = 0, group = 0;
    if (!number("maskingType", masking, 0)) return false;
    layer->SetMaskingType(masking);
    if (!number("group", group, -1)) return false;
    layer->group = group;
    layer->SetDraft(IsTrue(e, "draft"));
    if (layer->IsText()) {
        int tx = 0, ty = 0;
        if (!number("tofsx", tx, 0) || !number("tofsy", ty, 0)) return false;
        layer->textOffsetX = tx;
        layer->textOffsetY = ty;
        layer->textBalloon.antiAlias = NotFalse(e, "taa");
        layer->textBalloon.textColor = TBpp32(HexStrToNum(Attribute(e, "color")));
    }
    // An imported layer is fitted to the receiving document's size.
    if (r.info->importMode) layer->AdjustSize(r.doc->width, r.doc->height);
    return true;
}

void SetIDs(CLayerRead& r, const CElement& el, CMangaLayer* layer) {
    // Outside import mode file ids are kept as read; duplicates are resolved by SanitizeLayerID in
    // OpenParsed.
    if (!r.info->importMode) {
        layer->id = el.id;
        layer->parentId = el.parentId;
        return;
    }
    // Both stay within the file's id range: colliding ones are made unique
    // at the end of the read.
    const auto rebase = [&r](int id) { return std::min(id + r.importBase, kMaxFileLayerID); };
    layer->id = rebase(el.id);
    layer->parentId = el.parentId == -1 ? -1 : rebase(el.parentId);
    // The last layer read wins, whatever its place in the file.
    r.lastImported = layer->id;
    r.hasLastImported = true;
}

// A file id, or the absent value for one outside the range ids may take.
int FileID(const XMLElement* e, const char* name, int absent) {
    // Negative, too large and malformed ids all give the absent value: 0 for an id, -1 for a
    // parent.
    const int v = IntOr(e, name, absent);
    return v >= 0 && v <= kMaxFileLayerID ? v : absent;
}

void ReadLayer(CLayerRead& r, const XMLElement* e, int index) {
    CElement el{};
    el.e = e;
    el.index = index;
    el.name = AttributeNstring(e, "name");
    const uint64_t start = NTick();
    el.id = FileID(e, "id", 0);
    el.parentId = FileID(e, "parentId", -1);
    el.update = r.info->refreshLayers;
    el.visible = NotFalse(e, "visible");
    // Pixels are read only when asked for, and hidden layers are skipped when skipHidden is set.
    el.pixels = r.info->readPixels && !(r.info->skipHidden && !el.visible);
    // A size that is absent, 0, negative or not a number skips the element
    // without a trace.
    el.width = IntOr(e, "width", 0);
    el.height = IntOr(e, "height", 0);
    if (el.width <= 0 || el.height <= 0) return;
    el.tileStream = Attribute(e, "binType") == "2";
    // An unknown type makes no layer, yet its time and name are still recorded.
    const auto kind = StringLayerType(Attribute(e, "type"));
    if (kind) {
        // A store too large to hold is named, not made.
        const int maxSide = GetFileLimits().maxSide;
        // The budget is one per read, so every accepted store reduces what later layers may take.
        if (SizedKind(*kind) &&
            (el.width > maxSide || el.height > maxSide || !r.budget.Fits(StoreBytes(*kind, el.width, el.height)))) {
            Missing(r, el);
            return;
        }
        CMangaLayer* layer = nullptr;
        if (r.info->updateByID) {
            layer = r.doc->FindLayerByID(el.id);
            // Data of another kind has no place in the layer found.
            if (layer != nullptr && layer->kind != *kind) layer = nullptr;
        } else {
            layer = AddLayerOfKind(r.doc, *kind);
        }
        // A layer that cannot be made, or a found one of another kind, returns before its time and
        // name are recorded.
        if (layer == nullptr) return;
        FillLayer(r, el, layer, *kind);
        // When a shared number is malformed the layer keeps the id it was created with or already
        // had.
        if (ReadCommon(r, el, layer)) SetIDs(r, el, layer);
    }
    r.info->loadTimes.push_back(NTick() - start);
    r.info->layerNames.push_back(el.name);
}

// After the ids are unique: a layer whose parent is not a folder whose block
// it lies in (a loop of parents, a parent above... below it, a parent that
// is no folder or names nothing) moves to the top level, so that every
// folder holds exactly the block of layers directly below it.
void RepairFolders(CMangaEngine* doc) {
    // The walk runs from the last index to the first and keeps the open folders innermost last.
    // Each layer pops folders until its parent is on top; with none left it goes to the top level.
    // A folder is pushed after its own check, so it cannot parent itself. Example: folder id 7,
    // then a child of 7, then a layer naming 9: the third empties the stack and gets -1, and
    // folder 7 is closed for every later layer.
    std::vector<const CMangaLayer*> open;  // the folders whose block the walk is in, innermost last
    for (int i = doc->layers.Count() - 1; i >= 0; --i) {
        CMangaLayer* layer = doc->layers.Item(i);
        while (!open.empty() && open.back()->id != layer->parentId) open.pop_back();
        if (open.empty()) layer->parentId = -1;
        if (layer->IsFolder()) open.push_back(layer);
    }
}

bool OpenParsed(CMangaEngine* doc, const tinyxml2::XMLDocument& xml, CPackerDecode& packer, uint64_t offset,
                const CFontList* fonts, CKVIOpenInfo* info, TCallbackFunc callback) {
    CFileBudget budget;
    // The container may start inside a larger file; chunk lookups are taken from this offset.
    packer.SetOffset(offset);
    packer.SetBudget(&budget);
    // The base is clamped like the ids it shifts.
    CLayerRead r{doc, packer, budget, fonts, info, std::min(doc->NextLayerID(), kMaxFileLayerID)};
    int active = 0;
    // Import and update keep the receiving document's size, dpi, snaps, guides and profiles.
    const bool newDocument = !info->importMode && !info->updateByID;
    if (const XMLElement* root = xml.FirstChildElement("Kovrin")) {
        if (newDocument) ReadDocument(root, doc, packer);
        if (const XMLElement* layers = root->FirstChildElement("Layers")) {
            // The file's active index, replaced in import mode by the last imported layer.
            active = IntOr(layers, "active", 0);
            const int n = TiChildNum(layers, "Layer");
            int i = 0;
            for (const XMLElement* e : TiChildren(layers, "Layer")) {
                CallbackStep(callback, i, n);
                ReadLayer(r, e, i++);
            }
        }
    }
    // A document always ends with at least one layer.
    if (doc->layers.Count() == 0) {
        int index = 0;
        doc->AddLayer32(&index, false, false);
    }
    if (info->importMode && r.hasLastImported) active = doc->FindLayerIndexByID(r.lastImported);
    // Ids are made unique before the repair, which matches parents by id.
    doc->SanitizeLayerID();
    RepairFolders(doc);
    doc->SetActive(active);
    doc->merged->AddDirty();
    // Once the XML parsed, the read succeeds; damage shows only in the missing list.
    SetFileError(FILE_OK);
    return true;
}

// Opens the container and checks it against its end before anything is read.
bool OpenContainer(CPackerDecode& packer, const std::wstring& path, uint64_t offset, uint64_t end) {
    if (!packer.Open(path)) return FileFail(FILE_OPEN);
    // The length must equal the end exactly: with end 1000 a length of 900 is truncated and 1100
    // corrupt.
    if (packer.Length() != end) return FileFail(packer.Length() < end ? FILE_TRUNCATED : FILE_CORRUPT);
    if (offset > end) return FileFail(FILE_CORRUPT);
    return true;
}

}  // namespace

bool OpenKVI(CMangaEngine* doc, const void* xml, size_t xmlSize, const std::wstring& containerPath,
             uint64_t containerOffset, uint64_t containerEnd, const CFontList* fonts, CKVIOpenInfo* info,
             TCallbackFunc callback) {
    // Null arguments fail before any file is touched.
    if (doc == nullptr || info == nullptr) return FileFail(FILE_FORMAT);
    CPackerDecode packer;
    if (!OpenContainer(packer, containerPath, containerOffset, containerEnd)) return false;
    tinyxml2::XMLDocument parsed;
    if (!ParseXmlBytes(parsed, xml, xmlSize)) return false;
    return OpenParsed(doc, parsed, packer, containerOffset, fonts, info, callback);
}

bool OpenKVI(CMangaEngine* doc, const std::wstring& xmlPath, const std::wstring& containerPath,
             uint64_t containerOffset, uint64_t containerEnd, const CFontList* fonts, CKVIOpenInfo* info,
             TCallbackFunc callback) {
    if (doc == nullptr || info == nullptr) return FileFail(FILE_FORMAT);
    CPackerDecode packer;
    if (!OpenContainer(packer, containerPath, containerOffset, containerEnd)) return false;
    CFileRead file;
    // The XML read is capped at XmlByteLimit.
    if (!file.Open(xmlPath, XmlByteLimit())) return FileFail(FILE_OPEN);
    tinyxml2::XMLDocument parsed;
    if (!ParseXmlBytes(parsed, file.Data(), file.Size())) return false;
    return OpenParsed(doc, parsed, packer, containerOffset, fonts, info, callback);
}

bool OpenKVIFile(CMangaEngine* doc, const std::wstring& path, const CFontList* fonts, CKVIOpenInfo* info,
                 TCallbackFunc callback) {
    RecoverKVIPair(path);  // what it cannot mend, the open below finds
    const std::wstring bin = KviBinPath(path);
    if (!IsFileExists(bin)) return FileFail(FILE_OPEN);
    // A separate bin file is the whole container, from 0 to its size.
    return OpenKVI(doc, path, bin, 0, GetFileSize(bin), fonts, info, callback);
}

}  // namespace neet
