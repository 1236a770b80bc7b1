/*
 * Writes the XML vocabulary of a kvi document: word tables that map enum values to attribute words
 * and back, formatters for numbers, colours and times, chunk-name builders, and one builder per
 * document element. Every word list is a CWord array that WordOf and ValueOf scan in a straight
 * line, so one row serves both directions. The element builders create elements on the caller's
 * XMLDocument and return them unattached, and the caller links them in file order.
 * NewCreateTimeElement and NewUpdateTimeElement can change the core's createTime and revision, so
 * calling the update builder twice in one save raises the revision twice.
 */
#include "engine/formats/native/kvi_xml.h"

#include <tinyxml2.h>

#include <algorithm>
#include <span>
#include <string>

#include "engine/base/date_string.h"
#include "engine/base/file.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"
#include "engine/document/align.h"
#include "engine/document/color_management.h"
#include "engine/document/core.h"
#include "engine/formats/vector/text_property.h"

namespace neet {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// One word list: each value's word, read both ways.
struct CWord {
    // Every table is an array of this one row type, whatever its enum, so WordOf and ValueOf serve
    // all of them; enum values are widened to int32_t to fit.
    int32_t value;
    const char* word;
};

// Scans in table order and returns the first row with the value. A value with no row gives null,
// which each caller either replaces with a default word or takes as a sign to write nothing.
const char* WordOf(std::span<const CWord> words, int32_t value) {
    for (const CWord& w : words)
        if (w.value == value) return w.word;
    return nullptr;
}

// Compares the word exactly, byte for byte and case-sensitively, with each row. An unknown or
// empty word gives nullopt, so each caller chooses its own fallback.
std::optional<int32_t> ValueOf(std::span<const CWord> words, std::string_view word) {
    for (const CWord& w : words)
        if (word == w.word) return w.value;
    return std::nullopt;
}

// One row per layer mode. The static_assert below ties the row count to kLayerModeCount, so a new
// mode added without a word stops the build.
constexpr CWord kModeWords[] = {
    {LayerModeThrough, "through"},
    {LayerModeNormal, "normal"},
    {LayerModeMul, "mul"},
    {LayerModeAdd, "add"},
    {LayerModeSub, "sub"},
    {LayerModeInverse, "inverse"},
    {LayerModeDiv, "div"},
    {LayerModeOverlay, "overlay"},
    {LayerModeScreen, "screen"},
    {LayerModeLight, "light"},
    {LayerModeDark, "dark"},
    {LayerModeDiff, "diff"},
    {LayerModeExclusion, "exclusion"},
    {LayerModeDodge, "dodge"},
    {LayerModeBurn, "burn"},
    {LayerModeSoftlight, "softlight"},
    {LayerModeHardlight, "hardlight"},
    {LayerModeHue, "hue"},
    {LayerModeSaturation, "saturation"},
    {LayerModeColor, "color"},
    {LayerModeLuminosity, "luminosity"},
};
static_assert(std::size(kModeWords) == kLayerModeCount);

constexpr CWord kAAWords[] = {{LayerAAEach, "each"}, {LayerAAOn, "on"}, {LayerAAOff, "off"}};

constexpr CWord kLayerTypeWords[] = {
    {LayerType1Bpp, "1bpp"},     {LayerType8Bpp, "8bpp"},     {LayerType32Bpp, "32bpp"}, {LayerType64Bpp, "64bpp"},
    {LayerTypeFolder, "folder"}, {LayerTypeVector, "vector"}, {LayerTypeText, "text"},
};

constexpr CWord kSnapWords[] = {
    {CSnapData::KindParallel, "para"}, {CSnapData::KindRadial, "radial"}, {CSnapData::KindCircle, "circle"},
    {CSnapData::KindCurve, "curve"},   {CSnapData::KindVanish, "vanish"},
};

// The same word can appear in two tables, such as "saturation" here and among the modes, or
// "circle" here and in the snap kinds, because each lookup searches only one table.
constexpr CWord kIntentWords[] = {
    {CMangaEngineCMS::IntentPerceptual, "perceptual"},
    {CMangaEngineCMS::IntentSaturation, "saturation"},
    {CMangaEngineCMS::IntentRelativeColorimetric, "relative"},
    {CMangaEngineCMS::IntentAbsoluteColorimetric, "absolute"},
};

constexpr CWord kHalftoneWords[] = {
    {HALFTONE_NONE, "none"}, {HALFTONE_CIRCLE, "circle"}, {HALFTONE_XLINE, "xline"}, {HALFTONE_YLINE, "yline"}};

constexpr CWord kEffectWords[] = {
    {CMangaLayerProp::EffectWcEdge, "wcEdge"},
    {CMangaLayerProp::EffectWcEdge2, "wcEdge2"},
};

// The one density mode the file names.
constexpr int32_t kHalftoneDensityFixed = 1;

// These setters format through the shared helpers, so every number, boolean and colour reaches the
// file in one encoding. SetInt takes int64_t, so no value passed to it is narrowed.
void SetInt(XMLElement* e, const char* name, int64_t v) { e->SetAttribute(name, std::to_string(v).c_str()); }
void SetReal(XMLElement* e, const char* name, double v) { e->SetAttribute(name, DoubleToString(v).c_str()); }
void SetBool(XMLElement* e, const char* name, bool v) { e->SetAttribute(name, BoolToString(v).c_str()); }
void SetColor(XMLElement* e, const char* name, TBpp32 v) { e->SetAttribute(name, KviColorString(v).c_str()); }

// Both attributes come from one time value: the whole seconds and a readable local clock string
// beside them.
XMLElement* NewTimeElement(XMLDocument& doc, const char* name, int64_t time) {
    XMLElement* e = doc.NewElement(name);
    e->SetAttribute("time", KviTimeString(time).c_str());
    e->SetAttribute("timeString", DayClockString(time).c_str());
    return e;
}

// Appends one point child to a Snap, in the order the caller iterates.
void AddPoint(XMLDocument& doc, XMLElement* snap, const CAlignPoint& p) {
    XMLElement* e = doc.NewElement("point");
    SetReal(e, "x", p.x);
    SetReal(e, "y", p.y);
    snap->InsertEndChild(e);
}

}  // namespace

// --- values ---------------------------------------------------------------------------

std::string KviColorString(TBpp32 color) { return NumToHexStr(color.value, 8); }

std::string KviTimeString(int64_t time) { return std::to_string(time); }

// Sides below 1 are raised to 1 first, so the ratio never divides by zero. For example, 0 × 50
// becomes 1 × 50, giving a ratio of 0.02, so tw = 256 × 0.02 = 5.12, truncated to 5, and th stays
// 256.
void KviThumbSize(int width, int height, int* thumbWidth, int* thumbHeight) {
    const double w = std::max(width, 1), h = std::max(height, 1);
    const double ratio = w / h;
    double tw = kKviThumbSide, th = kKviThumbSide;
    // A square canvas takes the else branch, where th = 256 / 1, so both sides stay 256.
    if (w < h)
        tw = kKviThumbSide * ratio;
    else
        th = kKviThumbSide / ratio;
    // A 1 × 1000 canvas would give a side of 0, which no image has.
    *thumbWidth = std::max(1, static_cast<int>(tw));
    *thumbHeight = std::max(1, static_cast<int>(th));
}

std::wstring KviBinPath(const std::wstring& kviPath) { return ChangeFileExt(kviPath, L".kvibin"); }

// All three names share the "layer" + index stem, so a layer's chunks follow its current table
// index, not its id. The fast kvp save relies on this when it copies a chunk from its old index
// name to its new one.
std::string KviLayerChunk(int index) { return "layer" + IntToString(index) + "img"; }
std::string KviVectorChunkPrefix(int index) { return "layer" + IntToString(index) + "vector"; }
std::string KviOverlayChunkPrefix(int index) { return "layer" + IntToString(index) + "overlay"; }

// --- words ----------------------------------------------------------------------------

const char* ModeString(TLayerMode mode) {
    // A mode with no row falls back to "normal", so the mode attribute always has a word.
    const char* w = WordOf(kModeWords, mode);
    return w ? w : "normal";
}

TLayerMode StringMode(std::string_view word) {
    // The fallback is cast back to TLayerMode, so any word outside the table reads as
    // LayerModeNormal, the same fallback the writer uses.
    return static_cast<TLayerMode>(ValueOf(kModeWords, word).value_or(LayerModeNormal));
}

const char* AAString(TLayerAA aa) {
    // This is the same "each" that StringAA gives for unknown words, so an unknown value reads
    // back as LayerAAEach.
    const char* w = WordOf(kAAWords, aa);
    return w ? w : "each";
}

TLayerAA StringAA(std::string_view word) {
    return static_cast<TLayerAA>(ValueOf(kAAWords, word).value_or(LayerAAEach));
}

// There is no fallback here: null tells SetLayerTypeAttribute to leave the type attribute out.
const char* LayerTypeString(TLayerType kind) { return WordOf(kLayerTypeWords, kind); }

std::optional<TLayerType> StringLayerType(std::string_view word) {
    // Rewraps the int32_t result as the layer-type enum and keeps nullopt for an unknown word, so
    // a caller can tell it apart from a real kind.
    const auto v = ValueOf(kLayerTypeWords, word);
    return v ? std::optional<TLayerType>(static_cast<TLayerType>(*v)) : std::nullopt;
}

const char* SnapTypeString(int32_t kind) { return WordOf(kSnapWords, kind); }
std::optional<int32_t> StringSnapType(std::string_view word) { return ValueOf(kSnapWords, word); }

const char* IntentString(int32_t intent) {
    // An unknown intent is written as "perceptual", but StringIntent gives nullopt for an unknown
    // word, so the reader chooses its own fallback.
    const char* w = WordOf(kIntentWords, intent);
    return w ? w : "perceptual";
}
std::optional<int32_t> StringIntent(std::string_view word) { return ValueOf(kIntentWords, word); }

const char* HalftoneString(int32_t type) { return WordOf(kHalftoneWords, type); }
std::optional<int32_t> StringHalftone(std::string_view word) { return ValueOf(kHalftoneWords, word); }

const char* EffectString(int32_t effect) { return WordOf(kEffectWords, effect); }
std::optional<int32_t> StringEffect(std::string_view word) { return ValueOf(kEffectWords, word); }

// --- elements -------------------------------------------------------------------------

XMLElement* NewKovrinElement(XMLDocument& doc, const CMangaCore& core) {
    // The background colour is stored as three separate integer channels, not as one hex colour,
    // and its alpha is not written.
    XMLElement* e = doc.NewElement("Kovrin");
    SetInt(e, "width", core.width);
    SetInt(e, "height", core.height);
    SetInt(e, "dpi", core.dpi);
    SetBool(e, "checkerBG", core.checkerBG);
    SetInt(e, "bgColorR", core.bgColor.r);
    SetInt(e, "bgColorG", core.bgColor.g);
    SetInt(e, "bgColorB", core.bgColor.b);
    return e;
}

XMLElement* NewCreateTimeElement(XMLDocument& doc, CMangaCore& core, bool keep) {
    // With keep set and no creation time, the element gets now but core.createTime stays 0, so a
    // later save without keep sets a fresh time of its own.
    if (core.createTime == 0 && keep) return NewTimeElement(doc, "CreateTime", NowSeconds());
    // Without keep, the time is set once here and every later save reuses it.
    if (core.createTime == 0) core.createTime = NowSeconds();
    return NewTimeElement(doc, "CreateTime", core.createTime);
}

XMLElement* NewUpdateTimeElement(XMLDocument& doc, CMangaCore& core, bool keep) {
    XMLElement* e = NewTimeElement(doc, "UpdateTime", NowSeconds());
    // This is a pre-increment, so without keep the written rev is the new count. For example,
    // revision 4 writes rev 5 and leaves 5 in the core.
    SetInt(e, "rev", keep ? core.revision : ++core.revision);
    return e;
}

XMLElement* NewThumbElement(XMLDocument& doc, int width, int height) {
    XMLElement* e = doc.NewElement("Thumb");
    SetInt(e, "width", width);
    SetInt(e, "height", height);
    // The chunk name is the fixed kKviThumbChunk and does not depend on any index.
    e->SetAttribute("bin", kKviThumbChunk);
    return e;
}

XMLElement* NewSnapsElement(XMLDocument& doc, const std::vector<CSnapData>& snaps) {
    XMLElement* list = doc.NewElement("Snaps");
    for (const CSnapData& s : snaps) {
        XMLElement* e = doc.NewElement("Snap");
        SetAttributeNstring(e, "name", s.name);
        // A kind with no word also skips the switch, so such a Snap carries only its name.
        if (const char* type = SnapTypeString(s.kind)) {
            e->SetAttribute("type", type);
            // Each kind writes only the fields it uses: an angle, a centre, or a point list. A
            // curve's closed flag is written under the name ellipse.
            switch (s.kind) {
            case CSnapData::KindParallel: SetReal(e, "rad", s.angle); break;
            case CSnapData::KindRadial:
            case CSnapData::KindCircle:
                SetInt(e, "x", s.centerX);
                SetInt(e, "y", s.centerY);
                break;
            case CSnapData::KindCurve:
                SetBool(e, "ellipse", s.closed);
                for (const CAlignPoint& p : s.curve) AddPoint(doc, e, p);
                break;
            case CSnapData::KindVanish:
                for (const CAlignPoint& p : s.setPoints) AddPoint(doc, e, p);
                break;
            default: break;
            }
        }
        list->InsertEndChild(e);
    }
    return list;
}

XMLElement* NewGuidesElement(XMLDocument& doc, const std::vector<CMangaGuideData>& guides) {
    XMLElement* list = doc.NewElement("Guides");
    for (const CMangaGuideData& g : guides) {
        XMLElement* e = doc.NewElement("Guide");
        SetInt(e, "dir", g.dir);
        SetReal(e, "pos", g.pos);
        list->InsertEndChild(e);
    }
    return list;
}

XMLElement* NewICCProfilesElement(XMLDocument& doc, const CMangaEngineCMS& cms) {
    XMLElement* e = doc.NewElement("ICCProfiles");
    SetBool(e, "enabled", cms.Enabled());
    SetBool(e, "cmykView", cms.CMYKSoftProof());
    SetBool(e, "blackPoint", cms.BlackPoint());
    e->SetAttribute("renderingIntent", IntentString(cms.Intent()));
    // The lambda skips a profile that is not loaded or has empty data, so an ICCProfile element
    // appears only when there are bytes for its chunk. RGB is added before CMYK.
    const auto profile = [&](bool has, const std::vector<uint8_t>& data, const char* type, const char* bin) {
        if (!has || data.empty()) return;
        XMLElement* p = doc.NewElement("ICCProfile");
        p->SetAttribute("type", type);
        p->SetAttribute("bin", bin);
        e->InsertEndChild(p);
    };
    profile(cms.HasProfileRGB(), cms.ProfileDataRGB(), "rgb", kKviIccRgbChunk);
    profile(cms.HasProfileCMYK(), cms.ProfileDataCMYK(), "cmyk", kKviIccCmykChunk);
    return e;
}

XMLElement* NewComicGuideElement(XMLDocument& doc, const CMangaComicGuide& guide) {
    // For a disabled guide it returns null, and the caller must not insert that.
    if (!guide.enabled) return nullptr;
    XMLElement* e = doc.NewElement("ComicGuide");
    SetBool(e, "visible", guide.visible);
    SetBool(e, "spread", guide.spread);
    SetReal(e, "outerWidth", guide.outerWidth);
    SetReal(e, "outerHeight", guide.outerHeight);
    SetReal(e, "innerWidth", guide.innerWidth);
    SetReal(e, "innerHeight", guide.innerHeight);
    SetReal(e, "nuritashi", guide.nuritashi);
    SetReal(e, "spineWidth", guide.spineWidth);
    return e;
}

XMLElement* NewLayersElement(XMLDocument& doc, int active) {
    XMLElement* e = doc.NewElement("Layers");
    SetInt(e, "active", active);
    return e;
}

void SetLayerAttributes(XMLElement& e, const CMangaLayer& layer, int index) {
    SetInt(&e, "ofsx", layer.OfsX());
    SetInt(&e, "ofsy", layer.OfsY());
    SetInt(&e, "width", layer.Width());
    SetInt(&e, "height", layer.Height());
    e.SetAttribute("mode", ModeString(layer.Mode()));
    SetInt(&e, "alpha", layer.Alpha());
    SetBool(&e, "visible", layer.Visible());
    SetBool(&e, "protectAlpha", layer.ProtectAlpha());
    SetBool(&e, "locked", layer.Locked());
    SetBool(&e, "clipping", layer.Clipping());
    SetBool(&e, "masking", layer.Masking());
    SetInt(&e, "maskingType", layer.MaskingType());
    SetInt(&e, "group", layer.group);
    SetInt(&e, "id", layer.id);
    SetBool(&e, "draft", layer.Draft());
    SetInt(&e, "parentId", layer.parentId);
    SetAttributeNstring(&e, "name", layer.Name());
    // folderOpen is written only for folders, the effect trio only when EffectString knows the
    // effect type, and vectorCount with aa only for vector layers. Other layers leave these
    // attributes out.
    if (layer.IsFolder()) SetBool(&e, "folderOpen", layer.OpenFolder());
    if (const char* effect = EffectString(layer.EffectType())) {
        e.SetAttribute("effect", effect);
        SetInt(&e, "wcEdgePx", layer.EffectWcPixel());
        SetInt(&e, "wcEdgeAlpha", layer.EffectWcAlpha());
    }
    if (layer.IsVector()) {
        SetInt(&e, "vectorCount", layer.vectorCount);
        e.SetAttribute("aa", AAString(layer.AA()));
    }
    // Every layer gets binType 2 and a bin naming its index chunk, whatever its kind.
    SetInt(&e, "binType", 2);
    e.SetAttribute("bin", KviLayerChunk(index).c_str());
}

void SetLayerKindAttributes(XMLElement& e, const CMangaLayer& layer) {
    // Exactly one branch runs per layer. A layer that is none of these three kinds gets no
    // attributes from this step.
    if (layer.Is8Bpp()) {
        const CMangaLayerProp& p = *layer.Prop();
        SetColor(&e, "color", layer.Color());
        if (const char* type = HalftoneString(p.halftoneType)) e.SetAttribute("halftoneType", type);
        SetInt(&e, "halftoneLine", p.halftoneLine);
        // The density pair is written only for the fixed mode; any other density type leaves both
        // out. halftoneLine is written even when the halftone type has no word.
        if (p.halftoneDensityType == kHalftoneDensityFixed) {
            e.SetAttribute("halftoneDensityType", "fixed");
            SetInt(&e, "halftoneDensityValue", p.halftoneDensityValue);
        }
    } else if (layer.Is1Bpp()) {
        SetColor(&e, "color", layer.Color());
    } else if (layer.IsText()) {
        SetTextProperty(e, layer.textBalloon);
        SetInt(&e, "tofsx", layer.textOffsetX);
        SetInt(&e, "tofsy", layer.textOffsetY);
        SetBool(&e, "taa", layer.textBalloon.antiAlias);
        SetColor(&e, "color", layer.textBalloon.textColor);
    }
}

void SetLayerTypeAttribute(XMLElement& e, const CMangaLayer& layer) {
    // Writes nothing for a kind without a word.
    if (const char* type = LayerTypeString(layer.kind)) e.SetAttribute("type", type);
}

XMLElement* NewLayerElement(XMLDocument& doc, const CMangaLayer& layer, int index) {
    XMLElement* e = doc.NewElement("Layer");
    // The calls run in file order, so the attributes appear as common ones, then kind ones, then
    // type.
    SetLayerAttributes(*e, layer, index);
    SetLayerKindAttributes(*e, layer);
    SetLayerTypeAttribute(*e, layer);
    return e;
}

}  // namespace neet
