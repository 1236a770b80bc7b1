// One brush: its type, name and list group, size and opacity with their
// pressure controls, stroke averaging and tapering, the tip file or script it
// draws with, up to ten type-specific properties and the tip images it points
// to. Brush lists, the tool state, strokes, scripts and the preview copy these
// records whole; the engine reads one for every dab.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/pixel.h"
#include "engine/brush/stroke.h"
#include "engine/brush/water_color.h"

namespace neet {

// The tip images a brush draws with; the brush panel owns the one holder.
class CStrokeMaterial;
class CStrokeMaterialMulti;

// Brush types. 0..15 are stored in brushes and brush files (by the names of
// BrushTypeName); the input handler sets 16..18 on the engine only.
enum TBrushType : int32_t {
    BRUSH_PEN = 0,
    BRUSH_AIR = 1,
    BRUSH_WC = 2,  // watercolour
    BRUSH_ERASER = 3,
    BRUSH_EDGE = 4,   // edge pen, edge width in percent of the size
    BRUSH_EDGE2 = 5,  // edge pen, edge width in pixels
    BRUSH_BLUR = 6,
    BRUSH_FINGER = 7,   // smudge
    BRUSH_MIX = 8,      // colour mix
    BRUSH_PROGRAM = 9,  // brush script
    BRUSH_BITMAP = 10,  // tip image stamped along the stroke
    BRUSH_BITMAP_WC = 11,
    BRUSH_SCATTER = 12,  // scattered tip images
    BRUSH_SCATTER_WC = 13,
    BRUSH_PATTERN = 14,
    BRUSH_ROLLER = 15,  // tip images laid along the stroke
    BRUSH_STAMP = 16,
    BRUSH_DOT_LINE = 17,
    BRUSH_DOT_ERASER = 18,
};
inline constexpr int kStoredBrushTypes = 16;

// The file name of a stored type ("pen" … "roller"); null for any other value.
const char* BrushTypeName(TBrushType type);
// The stored type of a file name; false, type unchanged, for an unknown name.
bool BrushTypeFromName(std::string_view name, TBrushType* type);

// The type-specific properties: up to ten sliders or check boxes of the brush
// editor. A slot whose range is 0..1 is a check box, on at value 1.
class CBrushProperty {
public:
    static constexpr int kSlots = 10;

    int32_t count = 0;          // slots in use; slots at and beyond it are ignored
    std::wstring name[kSlots];  // label
    std::wstring hint[kSlots];
    int32_t value[kSlots];
    int32_t min[kSlots];
    int32_t max[kSlots];
    int32_t def[kSlots];
    int32_t offset[kSlots];   // the editor shows value + offset
    int32_t enabler[kSlots];  // a check-box slot that must be on for this one to apply; -1 always applies
    bool multiTip[kSlots];    // only matters with two or more tips

    CBrushProperty() { Clear(); }

    // count 0 and every slot back to its defaults; Clear(i) one slot (other
    // indexes are ignored, as in every slot operation).
    void Clear();
    void Clear(int i);
    // Range and default of slot i; value = default, offset 0, no enabler, not multiTip.
    void Init(int i, int32_t minimum, int32_t maximum, int32_t defaultValue);
    // Init with a label.
    void Init(int i, const wchar_t* label, int32_t minimum, int32_t maximum, int32_t defaultValue);
    // Clamps every slot's value into its range (raised to the minimum first).
    void ForceValue();
    bool TypeCheck(int i) const;  // slot i is a check box
    bool IsChecked(int i) const;  // a check box that is on

    // The slot groups the tip types share. Rot: rotate along the stroke (check,
    // on), rotation angle (shown -50..50), random rotation (100 when random,
    // else 0). Jitter: colour jitter (40 when on, else 0) and hue jitter, both
    // enabled by slot i - 1. Particle: scatter strength (80 dense, else 20),
    // particle size (50 dense, else 30), particle randomness. Wc: mixability
    // and colour refill.
    void SetDefaultPropRot(int i, int j, int k, bool random);
    void SetDefaultPropJitter(int i, int j, bool on);
    void SetDefaultPropParticle(int i, int j, int k, bool dense);
    void SetDefaultPropWc(int i, int j);
};

// Rewrite the values of a tip brush read from a brush list of version 0 into
// the current slot layout (the old layout had a random-rotation check box and
// no rotation angle). Null is ignored.
void ConvertBrushPropBitmap(CBrushProperty* prop);
void ConvertBrushPropBitmapWc(CBrushProperty* prop);
void ConvertBrushPropScatter(CBrushProperty* prop);
void ConvertBrushPropScatterWc(CBrushProperty* prop);

class CBrushInfo {
public:
    static constexpr double kMinSize = 0.1;
    static constexpr double kMaxSize = 2000.0;
    static constexpr double kDefaultSize = 10.0;

    TBrushType type = BRUSH_PEN;
    // The tip images; not owned, shared by every brush that draws with tips.
    CStrokeMaterialMulti* materials = nullptr;
    std::wstring name = L"NONAME";
    int32_t group = -1;          // brush list group, -1 none
    double size = kDefaultSize;  // diameter in use, 0.1..2000
    double R = kDefaultSize;     // stored diameter, which size returns to
    double minR = 0.0;           // size ratio at zero pressure, 0..1
    double alpha = 1.0;          // opacity, 0..1
    bool pressWidth = true;      // pressure changes the size
    bool pressTrans = false;     // pressure changes the opacity
    bool softEdge = false;
    bool iriNuki = false;      // taper the finished stroke
    double control = 1.0;      // exponent of the pressure response
    int32_t correction = -1;   // stroke averaging; -1 uses the tool's value
    int32_t stampOffsetX = 0;  // clone-stamp source minus first press point
    int32_t stampOffsetY = 0;
    int32_t dotSize = 1;  // dot tools
    int32_t dotValue = 255;
    double scatterCarry = 0.0;  // fractional particles carried to the next scatter dab
    std::wstring bitmapFile;    // tip image file (tip types)
    CWaterColor waterColor;     // paint state of the watercolour types; not copied
    CBrushProperty prop;
    std::wstring scriptFile;  // brush script (type 9)
    bool useBase = false;     // the script's answer to use_base()

    CBrushInfo() = default;
    // Copies are Copy: every field but waterColor, which each brush keeps.
    CBrushInfo(const CBrushInfo& other) { Copy(other); }
    CBrushInfo& operator=(const CBrushInfo& other) {
        Copy(other);
        return *this;
    }
    void Copy(const CBrushInfo& other);

    // Type setters: nothing when the brush already has that type; otherwise the
    // type and its property preset (slots beyond the preset's count keep their
    // contents). SetBitmapWC, SetScatter and SetScatterWC also switch pressTrans on.
    void SetPen() { ApplyType(BRUSH_PEN); }
    void SetAir() { ApplyType(BRUSH_AIR); }
    void SetWC() { ApplyType(BRUSH_WC); }
    void SetEraser() { ApplyType(BRUSH_ERASER); }
    void SetEdge() { ApplyType(BRUSH_EDGE); }
    void SetEdge2() { ApplyType(BRUSH_EDGE2); }
    void SetBlur() { ApplyType(BRUSH_BLUR); }
    void SetFinger() { ApplyType(BRUSH_FINGER); }
    void SetMix() { ApplyType(BRUSH_MIX); }
    void SetProgram() { ApplyType(BRUSH_PROGRAM); }
    void SetBitmap() { ApplyType(BRUSH_BITMAP); }
    void SetBitmapWC() { ApplyType(BRUSH_BITMAP_WC); }
    void SetScatter() { ApplyType(BRUSH_SCATTER); }
    void SetScatterWC() { ApplyType(BRUSH_SCATTER_WC); }
    void SetPattern() { ApplyType(BRUSH_PATTERN); }
    void SetRoller() { ApplyType(BRUSH_ROLLER); }
    // The setter of a stored type; any other value is ignored.
    void SetType(int t);

    // Sizes are clamped to 0.1..2000 and minR to 0..1; a NaN (a damaged brush
    // file) takes the field's default instead.
    void SetSize(double s, bool stored);
    void SetSizeTemp(double s);  // size only, R unchanged (a size being dragged)
    void SetSizeMin(double m);
    // The brush panel's default brushes: no clamping, the values are in range.
    void SetStatus(double s, bool pressureToWidth, bool pressureToOpacity, double m);
    void ForceSize();

    // The diameter at pressure p.
    double Size(double p) const { return Size(size, p); }
    double Size(double s, double p) const { return pressWidth ? s * (minR + (1.0 - minR) * p) : s; }
    // The pressure response: 0 below 0, else p to the power control.
    double Control(double p) const;

    // The 8-bit layer value of a colour: 255 minus the mean of R, G and B.
    static int Color8(TBpp32 colour);
    // The 1-bit layer value: 1 when that mean is below 128.
    static int Color1(TBpp32 colour);

    // What the type supports (the type table of the brush types).
    bool SoftEdgeEnabled() const;
    bool RedrawEnabled() const;
    bool DitherEnabled() const;
    bool UseBitmapFile() const;
    bool UseWC() const;
    bool TypeEdge() const;
    // The dab fades out: airbrush, watercolour, and the eraser with soft edge.
    bool Fading() const;
    // The soft edge lies outside the size: airbrush, blur and finger, and
    // watercolour, eraser and pattern with soft edge.
    bool ExtendType() const;
    // Edge strokes may keep their edge: full opacity without pressure opacity.
    bool CanKeepEdge() const { return !pressTrans && alpha == 1.0; }

    // Tip access through the holder (stroke_material.h); without one each
    // returns null (MaterialNum 0). The others also give the tip's size ratio.
    // The pattern draws the first tip, the roller tip i modulo the count, the
    // bitmap types the holder's next tip in turn, the scatter types a tip
    // chosen by the thread's generator; RandomIndexMaterial reseeds the
    // generator with a + b first, so that equal seeds choose alike.
    int MaterialNum() const;
    CStrokeMaterial* FirstMaterial(double* ratio) const;
    CStrokeMaterial* IndexMaterial(int i, double* ratio) const;
    CStrokeMaterial* OrderMaterial(double* ratio) const;
    CStrokeMaterial* RandomMaterial(double* ratio) const;
    CStrokeMaterial* RandomIndexMaterial(int a, int b, double* ratio) const;

private:
    void ApplyType(TBrushType t);
};

// A stroke together with the brush it is drawn with (not owned).
class CBrushStroke : public CStroke {
public:
    CBrushInfo* info = nullptr;

    void SetInfo(CBrushInfo* brush) { info = brush; }
    CBrushInfo* Info() const { return info; }
};

}  // namespace neet
