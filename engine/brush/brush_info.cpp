/*
 * Implements brush settings. One table row per brush type drives the name lookups and the
 * capability predicates of CBrushInfo, and SetPreset fills the property slots when ApplyType moves
 * a brush to a new type. CBrushProperty keeps parallel per-slot arrays (label, range, default,
 * value, offset, enabling slot, multi-tip flag), which Init and the SetDefaultProp helpers fill in
 * groups. The version-0 converters move old slot values into the current slot layout. The tip
 * accessors forward to the materials list and return null when a brush has none.
 */
#include "engine/brush/brush_info.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/base/numeric.h"
#include "engine/brush/stroke_material.h"

namespace neet {

namespace {

// ---------------------------------------------------------------------------
// The brush types: file name and what each supports. The predicates of
// CBrushInfo and the file-name lookups are all read from this one table.

enum TSoftRule : uint8_t {
    NEVER,
    ALWAYS,
    WITH_SOFT_EDGE,  // only when the brush's softEdge is set
};

// One capability row: the bool columns feed the predicates directly, while fading and extend can
// depend on the brush's own softEdge through Applies.
struct TBrushTypeRow {
    const char* name;  // null: not stored in brushes
    bool tipFiles, softEdge, redraw, dither, watercolour, edge;
    TSoftRule fading, extend;
};

// Indexed by TBrushType value, so the row order must follow the enum; the static_assert below
// checks only the count.
constexpr TBrushTypeRow kTypes[] = {
    //  name         tips   soft   redraw dither wc     edge   fading          extend
    {"pen",        false, false, true,  true,  false, false, NEVER,          NEVER},
    {"air",        false, false, true,  true,  false, false, ALWAYS,         ALWAYS},
    {"wc",         false, true,  true,  true,  true,  false, ALWAYS,         WITH_SOFT_EDGE},
    {"erase",      false, true,  true,  true,  false, false, WITH_SOFT_EDGE, WITH_SOFT_EDGE},
    {"edge",       false, false, true,  true,  false, true,  NEVER,          NEVER},
    {"edge2",      false, false, true,  true,  false, true,  NEVER,          NEVER},
    {"blur",       false, false, false, false, false, false, NEVER,          ALWAYS},
    {"finger",     false, false, false, false, false, false, NEVER,          ALWAYS},
    {"mix",        false, false, false, true,  false, false, NEVER,          NEVER},
    {"program",    false, false, false, false, false, false, NEVER,          NEVER},
    {"bitmap",     true,  false, true,  false, false, false, NEVER,          NEVER},
    {"bitmapwc",   true,  false, true,  false, true,  false, NEVER,          NEVER},
    {"scatter",    true,  false, false, false, false, false, NEVER,          NEVER},
    {"scatterwc",  true,  false, false, false, true,  false, NEVER,          NEVER},
    {"pattern",    true,  true,  false, false, false, false, NEVER,          WITH_SOFT_EDGE},
    {"roller",     true,  false, false, false, false, false, NEVER,          NEVER},
    {nullptr,      false, false, false, false, false, false, NEVER,          NEVER},  // stamp
    {nullptr,      false, false, false, false, false, false, NEVER,          NEVER},  // dot line
    {nullptr,      false, false, false, false, false, false, NEVER,          NEVER},  // dot eraser
};
// A row count that differs from BRUSH_DOT_ERASER + 1 fails to compile.
static_assert(std::size(kTypes) == BRUSH_DOT_ERASER + 1);

const TBrushTypeRow* Row(int type) {
    // The unsigned cast folds the negative check into one comparison: type -1 becomes a huge value
    // and yields null.
    return static_cast<unsigned>(type) < std::size(kTypes) ? &kTypes[type] : nullptr;
}

// Under WITH_SOFT_EDGE the result follows the brush's softEdge; ALWAYS ignores the flag.
bool Applies(TSoftRule rule, bool softEdge) { return rule == ALWAYS || (rule == WITH_SOFT_EDGE && softEdge); }

// ---------------------------------------------------------------------------
// Property labels, as the brush editor shows them.

constexpr const wchar_t* kMixability = L"混ざりやすさ";
constexpr const wchar_t* kRefill = L"色補充";
constexpr const wchar_t* kEdgePercent = L"ふち幅 (%)";
constexpr const wchar_t* kEdgePixels = L"ふち幅 (px)";
constexpr const wchar_t* kBlurAmount = L"ぼかし量";
constexpr const wchar_t* kInterval = L"描画間隔";
constexpr const wchar_t* kRotateAlong = L"沿って回転";
constexpr const wchar_t* kAngle = L"回転角";
constexpr const wchar_t* kRandomRotation = L"ランダム回転";
constexpr const wchar_t* kForegroundColour = L"前景色の適用";
constexpr const wchar_t* kColourJitter = L"色ジッター";
constexpr const wchar_t* kHueJitter = L"色相ジッター";
constexpr const wchar_t* kScatterStrength = L"散布強さ";
constexpr const wchar_t* kParticleSize = L"粒子サイズ";
constexpr const wchar_t* kParticleRandom = L"粒子ランダム";
constexpr const wchar_t* kApplyColour = L"カラーを適用";
constexpr const wchar_t* kHue = L"色相";
constexpr const wchar_t* kOneCycle = L"一巡だけ描画";
constexpr const wchar_t* kRepeat = L"繰り返し描画";
constexpr const wchar_t* kRandomOrder = L"ランダム描画";

// The midpoint of the 0..100 angle slot. SetDefaultPropRot gives that slot an offset of
// -kAngleCentre, so at the default value plus offset is 0.
constexpr int kAngleCentre = 50;

// Slot values of damaged files must not overflow when scaled.
int32_t Saturate(int64_t v) {
    // Clamps through int64_t, so a scaled slot value saturates: 30000000 * 100 gives INT32_MAX
    // instead of wrapping.
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The unsigned comparison rejects negative indices, and any index from kSlots up, in one test.
bool SlotIndex(int i) { return static_cast<unsigned>(i) < static_cast<unsigned>(CBrushProperty::kSlots); }

// The property preset of a type: count and the first count slots.
void SetPreset(CBrushProperty& p, TBrushType type) {
    // Only count and the first count slots are written; slots beyond count keep whatever they held
    // before.
    switch (type) {
    case BRUSH_WC:
        p.count = 2;
        p.SetDefaultPropWc(0, 1);
        break;
    case BRUSH_EDGE:
        p.count = 1;
        p.Init(0, kEdgePercent, 5, 80, 25);
        break;
    case BRUSH_EDGE2:
        p.count = 1;
        p.Init(0, kEdgePixels, 1, 100, 2);
        break;
    case BRUSH_BLUR:
        p.count = 1;
        p.Init(0, kBlurAmount, 0, 100, 40);
        break;
    case BRUSH_BITMAP:
        p.count = 7;
        p.Init(0, kInterval, 2, 100, 50);
        p.SetDefaultPropRot(1, 2, 3, false);
        p.Init(4, kForegroundColour, 0, 1, 1);
        p.SetDefaultPropJitter(5, 6, false);
        break;
    case BRUSH_BITMAP_WC:
        p.count = 6;
        p.Init(0, kInterval, 2, 100, 25);
        p.SetDefaultPropRot(1, 2, 3, false);
        p.SetDefaultPropWc(4, 5);
        break;
    case BRUSH_SCATTER:
        p.count = 9;
        p.SetDefaultPropParticle(0, 1, 2, false);
        p.SetDefaultPropRot(3, 4, 5, true);
        p.Init(6, kForegroundColour, 0, 1, 1);
        p.SetDefaultPropJitter(7, 8, true);
        break;
    case BRUSH_SCATTER_WC:
        p.count = 8;
        p.SetDefaultPropParticle(0, 1, 2, true);
        p.SetDefaultPropRot(3, 4, 5, true);
        p.SetDefaultPropWc(6, 7);
        break;
    case BRUSH_PATTERN:
        p.count = 1;
        p.Init(0, kForegroundColour, 0, 1, 0);
        break;
    case BRUSH_ROLLER:
        p.count = 6;
        p.Init(0, kApplyColour, 0, 1, 1);
        p.Init(1, kHue, 0, 100, 0);
        p.Init(2, kHueJitter, 0, 100, 0);
        p.Init(3, kOneCycle, 0, 1, 0);
        p.Init(4, kRepeat, 0, 1, 1);
        p.Init(5, kRandomOrder, 0, 1, 0);
        // Sets the multi-tip flag on slots 4 and 5 (repeat and random order) after Init has reset
        // it, so this line must follow those Init calls.
        p.multiTip[4] = p.multiTip[5] = true;
        break;
    default:
        // Pen, airbrush, eraser, finger and mix have no properties; a script
        // brush gets its slots from the script.
        p.count = 0;
        break;
    }
}

// Double checks that let NaN through to the default.
double ClampOr(double v, double lo, double hi, double fallback) {
    // NaN fails every comparison and would pass std::clamp unchanged, so it is mapped to fallback;
    // infinities clamp to the nearest bound.
    return std::isnan(v) ? fallback : std::clamp(v, lo, hi);
}

}  // namespace

const char* BrushTypeName(TBrushType type) {
    const TBrushTypeRow* row = Row(type);
    return row != nullptr ? row->name : nullptr;
}

bool BrushTypeFromName(std::string_view name, TBrushType* type) {
    // Searches the rows below kStoredBrushTypes in order; a name matching none leaves *type
    // untouched and returns false.
    for (int t = 0; t < kStoredBrushTypes; ++t) {
        if (name == kTypes[t].name) {
            if (type != nullptr) *type = static_cast<TBrushType>(t);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// CBrushProperty

void CBrushProperty::Clear() {
    // Resets every slot, not only the first count, to the placeholder label and hint, range 0..100
    // and value 50.
    count = 0;
    for (int i = 0; i < kSlots; ++i) Clear(i);
}

void CBrushProperty::Clear(int i) {
    if (!SlotIndex(i)) return;
    name[i] = L"name";
    hint[i] = L"hint";
    value[i] = 50;
    min[i] = 0;
    max[i] = 100;
    def[i] = 50;
    offset[i] = 0;
    // -1 means the slot has no enabling slot; SetDefaultPropJitter is what points a slot at
    // another one.
    enabler[i] = -1;
    multiTip[i] = false;
}

void CBrushProperty::Init(int i, int32_t minimum, int32_t maximum, int32_t defaultValue) {
    if (!SlotIndex(i)) return;
    min[i] = minimum;
    max[i] = maximum;
    def[i] = defaultValue;
    // The value is reset to the default together with the range, so re-initialising a slot
    // discards the user's setting.
    value[i] = defaultValue;
    offset[i] = 0;
    enabler[i] = -1;
    multiTip[i] = false;
}

// Delegates the range and default to the other overload and then sets the label; the hint keeps
// its previous text.
void CBrushProperty::Init(int i, const wchar_t* label, int32_t minimum, int32_t maximum, int32_t defaultValue) {
    if (!SlotIndex(i)) return;
    Init(i, minimum, maximum, defaultValue);
    name[i] = label;
}

void CBrushProperty::ForceValue() {
    // Clamps each value into its own range; if min is above max, std::min wins and the value ends
    // at max.
    for (int i = 0; i < kSlots; ++i) value[i] = std::min(std::max(value[i], min[i]), max[i]);
}

// A slot is a check box exactly when its range is 0..1; IsChecked requires that and a value of 1.
bool CBrushProperty::TypeCheck(int i) const { return SlotIndex(i) && min[i] == 0 && max[i] == 1; }

bool CBrushProperty::IsChecked(int i) const { return TypeCheck(i) && value[i] == 1; }

void CBrushProperty::SetDefaultPropRot(int i, int j, int k, bool random) {
    Init(i, kRotateAlong, 0, 1, 1);
    Init(j, kAngle, 0, 100, kAngleCentre);
    // Guarded separately, because Init silently ignores a bad index but writing offset[j] would
    // not.
    if (SlotIndex(j)) offset[j] = -kAngleCentre;
    Init(k, kRandomRotation, 0, 100, random ? 100 : 0);
}

void CBrushProperty::SetDefaultPropJitter(int i, int j, bool on) {
    Init(i, kColourJitter, 0, 100, on ? 40 : 0);
    Init(j, kHueJitter, 0, 100, 0);
    // Both jitter slots are enabled by the slot just before i, which the presets fill with the
    // foreground-colour check box: BRUSH_BITMAP calls this with i = 5, so slot 4 enables slots 5
    // and 6.
    if (SlotIndex(i)) enabler[i] = i - 1;
    if (SlotIndex(j)) enabler[j] = i - 1;
}

void CBrushProperty::SetDefaultPropParticle(int i, int j, int k, bool dense) {
    // dense raises the strength default from 20 to 80 and the particle size default from 30 to 50;
    // strength starts at 1 and size at 5.
    Init(i, kScatterStrength, 1, 100, dense ? 80 : 20);
    Init(j, kParticleSize, 5, 100, dense ? 50 : 30);
    Init(k, kParticleRandom, 0, 100, 20);
}

void CBrushProperty::SetDefaultPropWc(int i, int j) {
    Init(i, kMixability, 0, 100, 70);
    Init(j, kRefill, 0, 100, 30);
}

// ---------------------------------------------------------------------------
// Version-0 conversions. The old random-rotation check box (0/1) becomes the
// 0..100 amount, the centred rotation angle is inserted before it, and the
// scatter types gain the rotate-along-the-stroke check box, switched off.

void ConvertBrushPropBitmap(CBrushProperty* prop) {
    if (prop == nullptr) return;
    int32_t* v = prop->value;
    // Taken as a snapshot because the shifts overwrite slots that are still to be read. Slot 2
    // becomes the centred angle 50, slot 3 takes the old check box in slot 2 times 100 (1 gives
    // 100), old slots 3..5 move to 4..6, and slots 0 and 1 stay.
    const int32_t old[6] = {v[0], v[1], v[2], v[3], v[4], v[5]};
    v[2] = kAngleCentre;
    v[3] = Saturate(int64_t{old[2]} * 100);
    v[4] = old[3];
    v[5] = old[4];
    v[6] = old[5];
}

// The same shift as the bitmap conversion with one fewer trailing slot: old slots 3 and 4 move to
// 4 and 5.
void ConvertBrushPropBitmapWc(CBrushProperty* prop) {
    if (prop == nullptr) return;
    int32_t* v = prop->value;
    const int32_t old[5] = {v[0], v[1], v[2], v[3], v[4]};
    v[2] = kAngleCentre;
    v[3] = Saturate(int64_t{old[2]} * 100);
    v[4] = old[3];
    v[5] = old[4];
}

void ConvertBrushPropScatter(CBrushProperty* prop) {
    if (prop == nullptr) return;
    int32_t* v = prop->value;
    const int32_t old[7] = {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
    // The particle slots 0..2 stay. Slot 3, the new rotate-along check box, is off; slot 4 is the
    // centred angle; slot 5 is the old check box in slot 3 times 100; and old slots 4..6 move to
    // 6..8, filling the nine slots of the scatter preset.
    v[3] = 0;
    v[4] = kAngleCentre;
    v[5] = Saturate(int64_t{old[3]} * 100);
    v[6] = old[4];
    v[7] = old[5];
    v[8] = old[6];
}

void ConvertBrushPropScatterWc(CBrushProperty* prop) {
    if (prop == nullptr) return;
    int32_t* v = prop->value;
    const int32_t old[6] = {v[0], v[1], v[2], v[3], v[4], v[5]};
    // As in the scatter conversion, but ending at slot 7 to fill the eight slots of the
    // watercolour scatter preset.
    v[3] = 0;
    v[4] = kAngleCentre;
    v[5] = Saturate(int64_t{old[3]} * 100);
    v[6] = old[4];
    v[7] = old[5];
}

// ---------------------------------------------------------------------------
// CBrushInfo

void CBrushInfo::Copy(const CBrushInfo& o) {
    // A self-copy returns at once; otherwise each listed field is assigned member by member.
    if (&o == this) return;
    type = o.type;
    materials = o.materials;
    name = o.name;
    group = o.group;
    size = o.size;
    R = o.R;
    minR = o.minR;
    alpha = o.alpha;
    pressWidth = o.pressWidth;
    pressTrans = o.pressTrans;
    softEdge = o.softEdge;
    iriNuki = o.iriNuki;
    control = o.control;
    correction = o.correction;
    stampOffsetX = o.stampOffsetX;
    stampOffsetY = o.stampOffsetY;
    dotSize = o.dotSize;
    dotValue = o.dotValue;
    scatterCarry = o.scatterCarry;
    bitmapFile = o.bitmapFile;
    prop = o.prop;
    scriptFile = o.scriptFile;
    useBase = o.useBase;
}

void CBrushInfo::ApplyType(TBrushType t) {
    // Re-selecting the current type returns early and keeps the user's slot values; a real change
    // reinstalls the preset, which overwrites them.
    if (type == t) return;
    type = t;
    SetPreset(prop, t);
    // The watercolour bitmap type and both scatter types switch pressure-to-opacity on; moving to
    // another type never switches it off.
    if (t == BRUSH_BITMAP_WC || t == BRUSH_SCATTER || t == BRUSH_SCATTER_WC) pressTrans = true;
}

void CBrushInfo::SetType(int t) {
    // A number outside 0..kStoredBrushTypes - 1 is ignored, leaving the type and the slots as they
    // were.
    if (t >= 0 && t < kStoredBrushTypes) ApplyType(static_cast<TBrushType>(t));
}

void CBrushInfo::SetSize(double s, bool stored) {
    size = ClampOr(s, kMinSize, kMaxSize, kDefaultSize);
    // When stored is set, the clamped size is also copied into R; otherwise only the working size
    // changes, as with SetSizeTemp.
    if (stored) R = size;
}

void CBrushInfo::SetSizeTemp(double s) { size = ClampOr(s, kMinSize, kMaxSize, kDefaultSize); }

void CBrushInfo::SetSizeMin(double m) { minR = ClampOr(m, 0.0, 1.0, 0.0); }

void CBrushInfo::SetStatus(double s, bool pressureToWidth, bool pressureToOpacity, double m) {
    // Stores the values as given with no clamping, unlike SetSize and SetSizeMin; ForceSize can
    // bring size and R back into range later.
    size = R = s;
    pressWidth = pressureToWidth;
    pressTrans = pressureToOpacity;
    minR = m;
}

void CBrushInfo::ForceSize() {
    // Clamps both the working size and R, and replaces a NaN in either with kDefaultSize.
    size = ClampOr(size, kMinSize, kMaxSize, kDefaultSize);
    R = ClampOr(R, kMinSize, kMaxSize, kDefaultSize);
}

// Pressure curve p to the power control: with control 2, p = 0.5 gives 0.25. Negative pressure
// gives 0, so pow never gets a negative base.
double CBrushInfo::Control(double p) const { return p < 0.0 ? 0.0 : std::pow(p, control); }

// 255 minus ARGB2Y2 of the colour, so an ARGB2Y2 result of 0 gives 255.
int CBrushInfo::Color8(TBpp32 c) { return 255 - ARGB2Y2(c); }

int CBrushInfo::Color1(TBpp32 c) { return ARGB2Y2(c) < 128 ? 1 : 0; }

// Each predicate reads one column of the type's row; a type outside the table answers false.
bool CBrushInfo::SoftEdgeEnabled() const { return Row(type) != nullptr && Row(type)->softEdge; }
bool CBrushInfo::RedrawEnabled() const { return Row(type) != nullptr && Row(type)->redraw; }
bool CBrushInfo::DitherEnabled() const { return Row(type) != nullptr && Row(type)->dither; }
bool CBrushInfo::UseBitmapFile() const { return Row(type) != nullptr && Row(type)->tipFiles; }
bool CBrushInfo::UseWC() const { return Row(type) != nullptr && Row(type)->watercolour; }
bool CBrushInfo::TypeEdge() const { return Row(type) != nullptr && Row(type)->edge; }
// Fading and ExtendType also weigh the brush's own softEdge: an eraser with softEdge off neither
// fades nor extends, while an airbrush always does both.
bool CBrushInfo::Fading() const { return Row(type) != nullptr && Applies(Row(type)->fading, softEdge); }
bool CBrushInfo::ExtendType() const { return Row(type) != nullptr && Applies(Row(type)->extend, softEdge); }

// ---- tips ----

int CBrushInfo::MaterialNum() const { return materials != nullptr ? materials->Num() : 0; }

CStrokeMaterial* CBrushInfo::FirstMaterial(double* ratio) const {
    // When a brush has no materials, every tip accessor returns null and MaterialNum returns 0.
    return materials != nullptr ? materials->SafeSM(0, ratio) : nullptr;
}

CStrokeMaterial* CBrushInfo::IndexMaterial(int i, double* ratio) const {
    return materials != nullptr ? materials->IndexSM(i, ratio) : nullptr;
}

CStrokeMaterial* CBrushInfo::OrderMaterial(double* ratio) const {
    return materials != nullptr ? materials->OrderSM(ratio) : nullptr;
}

CStrokeMaterial* CBrushInfo::RandomMaterial(double* ratio) const {
    return materials != nullptr ? materials->RandomSM(ratio) : nullptr;
}

CStrokeMaterial* CBrushInfo::RandomIndexMaterial(int a, int b, double* ratio) const {
    if (materials == nullptr) return nullptr;
    // The seed is the unsigned sum of a and b, so it wraps instead of overflowing, and the pairs
    // (1, 2), (2, 1) and (0, 3) all seed with 3.
    NSrand(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    return materials->RandomSM(ratio);
}

}  // namespace neet
