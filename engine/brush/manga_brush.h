// The dab engine. One CMangaBrush per canvas turns a growing pen stroke into
// pixels on one layer of 64, 32, 8 or 1 bits.
//
// For every new pen sample the input handler binds the brush to the layer
// (Set64 … Set1: the layer's tiles, the document's pre-stroke copy of that
// depth, the document's work images and the selection mask) and calls
// UpdateAll. The brush walks the segments that the new samples made final,
// places dabs with the spacing of its type, lets the renderer of the type draw
// each dab into the canvas-sized work images (the pen-like renderers keep the
// maximum, so overlapping dabs never exceed the dab's opacity), and finally
// writes the layer back over the changed rectangle: the layer is restored from
// its copy there and the whole stroke's work images are composited once more,
// so the result never depends on how often a region was redrawn. The returned
// rectangle is in layer coordinates.
//
// Only what an update can have changed is composited again: the renderers of
// the pen, eraser and edge pens note the work-image pixels their dabs
// changed, and the brush remembers, row by row, which layer pixels already
// hold the stroke's composite since the stroke (re)started. Inside the
// rectangle the write-back then covers the noted pixels and those not
// composited yet, which gives the same pixels as compositing the whole
// rectangle, as long as nothing but the brush writes the layer, its copy and
// the work images between the updates of a stroke (the document's lock
// ensures that) and the stroke's colours and binding stay (a change of either
// starts the memory afresh). LastWritten tells the mipmap update which layer
// pixels were written.
//
// Coordinates: the stroke, the layer and its copy are in layer coordinates;
// the work images and the selection mask are canvas-sized and in canvas
// coordinates, canvas = layer + mask offset (the layer's offset).
//
// Threads: one thread uses a brush at a time. The thread that draws a stroke
// holds the document's lock for the whole stroke, and the user-interface
// thread takes that lock before it touches the document. Large dabs and large
// write-backs fan out over NRun internally (tile-row bands, worker k through
// row cache k) and are equal to the serial result.
//
// Randomness: the random table and the stroke seed come from the brush's tick
// source (NTick unless SetTickSource changed it); every reseed seeds the
// thread's generator with NSrand, so a fixed tick repeats a stroke exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/bezier.h"
#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/base/vector2.h"
#include "engine/brush/brush_info.h"
#include "engine/image/image_fwd.h"

struct lua_State;

namespace neet {

class CMangaDensity;
class CChangedRows;
class CStrokeMaterial;
struct CScriptContext;

// The per-stroke inputs the caller fills before each update.
struct CMangaBrushUpdateInfo {
    TBpp32 color{0xFF000000u};    // foreground colour
    TBpp32 bgColor{0xFFFFFFFFu};  // background colour (the inside of edge pens)
    bool AA = true;
    bool dither = false;
    double pressureExponent = 1.0;  // pressure is raised to it when it is not 1
    double size = 1.0;              // brush diameter at full pressure
    double opacity = 1.0;           // the brush's alpha; the roller's write-back applies it
    bool showBrushSize = false;     // the view draws the size circle: widen the first dab's rectangle
    bool wholeRedraw = false;       // a finished stroke drawn again whole, at the finest step

    TBpp64 Color64() const { return Bpp64(color); }
};

// The rectangle [x0, x1) × [y0, y1) with its edges kept within ±2^29, so
// that no sum of them overflows; null when nothing of it is left.
NRECT LimitedRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
// The bounding box of the truncated points moved by (dx, dy), grown by 2 on
// every side, as a LimitedRect; null for no points.
NRECT PointsBounds(const std::vector<CVector2<double>>& points, int dx, int dy);

// The per-dab record the update loop fills and hands to the renderers.
struct CMangaBrushParam {
    NRECT rect;  // the update rectangle accumulated in this update (layer coordinates)
    CBrushStroke* stroke = nullptr;
    CMangaBrushUpdateInfo* info = nullptr;
    int32_t aaRes = 5;  // sub-pixel resolution of the circle kernels
    int32_t aaStepX = 1;
    int32_t aaStepY = 1;
    double maxRadius = 0.0;  // dab radius at full and at zero pressure
    double minRadius = 0.0;
    double x = 0.0;  // dab centre, layer coordinates
    double y = 0.0;
    double radius = 1.0;
    double distance = 0.0;        // from the previous dab
    double fastRadius = 10.0;     // radius above which the pen may use the solid circle
    int32_t opacity = 255;        // 0 … 255
    int32_t pressureAlpha = 255;  // the pressure as an opacity
    double scale = 1.0;           // radius scale of the brush-size widening
    // Where a renderer notes the work-image pixels its dab changed (canvas
    // coordinates), and sets noted when it did; a dab that is drawn or widens
    // the rectangle without noting makes the update composite its whole
    // rectangle. Null when no notes are kept.
    CChangedRows* changes = nullptr;
    bool noted = false;

    CMangaBrushParam() = default;
    CMangaBrushParam(CBrushStroke* s, CMangaBrushUpdateInfo* i, double maxR, double minR)
        : stroke(s), info(i), maxRadius(maxR), minRadius(minR) {}

    // Adds the dab square (trunc(x - r - 2), trunc(y - r - 2)) of side
    // trunc(2r + 4); the conversions saturate.
    void Update(double cx, double cy, double r);
    void Update(double r) { Update(x, y, r); }
    void UpdateNormal() { Update(x, y, radius); }
    void Update(int rx, int ry, int rw, int rh) {
        const NRECT r(rx, ry, rw, rh);
        rect.Add(&r);
    }
    void Update(const NRECT* r) { rect.Add(r); }
    // The bounding box of the truncated points moved by (dx, dy), grown by 2.
    void UpdatePoints(const std::vector<CVector2<double>>& points, int dx, int dy);
    void Extend(int dx, int dy) { rect.Extend(dx, dy); }
    void GetUpdate(NRECT* out) const { *out = rect; }
    // The opacity on the 16-bit scale.
    int Trans16() const { return static_cast<int>(opacity / 255.0 * 65535.0); }
};

// The binding sets: non-owning pointers, null until bound. Only the set of the
// bound depth is filled.
struct CMangaBrushBuffer64 {
    Tile64* layer = nullptr;
    Tile64* copy = nullptr;  // the layer before the stroke
    Tile8* mask = nullptr;   // selection, null for none
    Tile16* density16 = nullptr;
    Tile64* color64 = nullptr;

    bool operator==(const CMangaBrushBuffer64&) const = default;
};
struct CMangaBrushBuffer32 {
    Tile32* layer = nullptr;
    Tile32* copy = nullptr;
    Tile8* mask = nullptr;
    Tile8* density8 = nullptr;
    Tile16* density16 = nullptr;
    Tile32* color32 = nullptr;
    Tile64* color64 = nullptr;
    Tile8* edgeA = nullptr;
    Tile8* edgeB = nullptr;
    Tile32* gauss32 = nullptr;

    bool operator==(const CMangaBrushBuffer32&) const = default;
};
struct CMangaBrushBuffer8 {
    Tile8* layer = nullptr;
    Tile8* copy = nullptr;
    Tile8* mask = nullptr;
    Tile8* density8 = nullptr;
    Tile16* density16 = nullptr;
    Tile8* edgeA = nullptr;
    Tile8* edgeB = nullptr;
    Tile8* gauss8 = nullptr;

    bool operator==(const CMangaBrushBuffer8&) const = default;
};
struct CMangaBrushBuffer1 {
    Tile1* layer = nullptr;
    Tile1* copy = nullptr;
    Tile8* mask = nullptr;
    Tile8* density8 = nullptr;
    Tile16* density16 = nullptr;
    Tile8* edgeA = nullptr;
    Tile8* edgeB = nullptr;

    bool operator==(const CMangaBrushBuffer1&) const = default;
};

// A script brush's per-dab inputs and state.
struct CMangaBrushProgramParam {
    CVector2<double> direction;  // unit stroke direction at the dab
    CVector2<double> normal;     // the direction turned a quarter
    std::vector<CVector2<double>> polygon;
    CBezierPath path;
    TBpp32 foreColor{0xFF000000u};
    TBpp32 backColor{0xFFFFFFFFu};
    int32_t canvasWidth = 1;
    int32_t canvasHeight = 1;
    int32_t canvasDpi = 600;
    double canvasAngle = 0.0;  // view rotation, radians
    double width = 1.0;        // dab diameter now, at full and at zero pressure
    double widthMax = 1.0;
    double widthMin = 0.5;
    double brushOpacity = 1.0;  // 0 … 1
    int32_t params[10] = {};
    double baseX = -1.0;  // the base point, canvas coordinates; -1, -1 none
    double baseY = -1.0;
    int32_t offsetX = 0;  // the layer's offset on the canvas at the dab
    int32_t offsetY = 0;
    std::unique_ptr<Tile32> scratch32;  // layer-sized scratch images of the primitives
    std::unique_ptr<Tile8> scratch8;
    std::unique_ptr<Tile1> scratch1;
    std::string errorText;  // the script's last error

    CMangaBrushProgramParam();
    ~CMangaBrushProgramParam();
    CMangaBrushProgramParam(const CMangaBrushProgramParam&) = delete;
    CMangaBrushProgramParam& operator=(const CMangaBrushProgramParam&) = delete;
};

class CMangaBrush {
public:
    // Renderer types beyond the stored brush types: set by the input handler only.
    static constexpr int kTypeCount = 19;  // 0 … 18
    static constexpr int kNoType = 19;     // after construction: nothing is drawn
    static constexpr int kRandomTableSize = 1024;

    using TTickSource = uint64_t (*)();
    // One dab of a type: draws the dab of param (and for the dot line, the
    // segment `index`) and sets placed when it drew. t is the stroke parameter.
    using TRenderer = void (*)(CMangaBrush& brush, CMangaBrushParam& param, int index, double t, bool& placed);

    CMangaBrush();
    ~CMangaBrush();
    CMangaBrush(const CMangaBrush&) = delete;
    CMangaBrush& operator=(const CMangaBrush&) = delete;

    // ---- settings of a stroke ----
    void SetType(TBrushType t) { type = t; }
    int Type() const { return type; }
    void SetProtectAlpha(bool v) { protectAlpha = v; }
    void SetFirstPut(bool v) { firstPut = v; }
    void SetTmpEraser(bool v) { tmpEraser = v; }
    bool TmpEraser() const { return tmpEraser; }
    void SetMaskOffset(int x, int y) {
        maskOffsetX = x;
        maskOffsetY = y;
    }
    // The pattern type's textures; any may be null.
    void SetTexture(CImage32* t32, CImage8* t8, CImage1* t1) {
        texture32 = t32;
        texture8 = t8;
        texture1 = t1;
    }
    void SetSeed(uint64_t s) { seed = s; }
    // The stroke seed from the tick source, at the first point of every stroke.
    // It also ends a script stopped by its time or memory limit: every caller
    // that starts a stroke calls it.
    void UpdateSeed() {
        seed = tick_();
        scriptStopped = false;
    }
    // The clock of the seed and the reseeds; null restores NTick. Tests and
    // the preview fix it so that a stroke repeats.
    void SetTickSource(TTickSource tick);
    // Replaces the renderer of one type for this brush (null: the type draws
    // nothing); the tests record the dab walk through it.
    void SetRenderer(int t, TRenderer renderer);

    // ---- binding ----
    // Sets depth and nulls every binding set.
    void ClearSet(int d);
    void Set64(Tile64* layer, Tile64* copy, CMangaDensity* density, Tile8* mask);
    void Set32(Tile32* layer, Tile32* copy, CMangaDensity* density, Tile8* mask);
    void Set8(Tile8* layer, Tile8* copy, CMangaDensity* density, Tile8* mask);
    void Set1(Tile1* layer, Tile1* copy, CMangaDensity* density, Tile8* mask);
    // Whether a type draws anything on a layer of that depth. False on 1-bit
    // layers for the watercolour, blur, finger and mix types, and on 64-bit
    // layers for every type but the pen, the airbrush and the eraser.
    static bool Drawable(TBrushType t, int d);

    // ---- the stroke ----
    // Renders what the points added since index `from` make final (drawing
    // lags two points, three with Bezier segments, behind the input).
    bool UpdateAll(CBrushStroke* stroke, CMangaBrushUpdateInfo* info, int from, bool smooth, NRECT* out);
    // Renders the stroke parameter range [start, end) and writes the layer
    // back; true when a dab was placed. *out receives the update rectangle in
    // layer coordinates (null when nothing changed).
    bool Update(CBrushStroke* stroke, CMangaBrushUpdateInfo* info, int start, int end, NRECT* out);
    // The layer pixels the last Update wrote back, all inside its rectangle:
    // pixels outside them kept their values. Null when that update wrote
    // nothing or its notes could not be kept; then the whole rectangle counts.
    const CChangedRows* LastWritten() const;
    // Update with each segment started exactly at its vertex: the shape tools.
    bool UpdateShape(CBrushStroke* stroke, CMangaBrushUpdateInfo* info, int start, int end, NRECT* out);
    // Position, radius and opacity of the sample at fraction frac of segment
    // index into param. False for a sample that cannot be a dab (an empty
    // stroke, or a position, radius or opacity that is not a finite number).
    bool GetUpdatePos(CMangaBrushParam& param, int index, double frac, double* segment, double* radius, double* ratio);
    // The start of a stroke or a restart: watercolour paint, script count,
    // last dab position.
    void UpdateInit(CBrushStroke* stroke, CMangaBrushUpdateInfo* info);
    // The dab spacing of the current type, as a fraction of the radius.
    double GetUpdateStep(const CBrushInfo* brush) const;
    // The render index of a newly added point, smoothing its predecessor as
    // UpdateAll does.
    int GetUpdateIndex(CBrushStroke* stroke, int index, bool smooth) const;
    // The tip and script types, which need the difference of the segment.
    bool NeedDiff() const { return type == BRUSH_PROGRAM || type == BRUSH_BITMAP || type == BRUSH_BITMAP_WC; }
    NRECT LuaRect() const { return luaRect; }
    bool LuaMouseEvent() const { return luaMouseEvent; }

    // ---- brush scripts (script/script_host.cpp) ----
    // A fresh sandboxed interpreter with the stroke's script loaded and its
    // chunk run; luaLoaded tells success, program.errorText the failure.
    void InitLua(CBrushStroke* stroke);
    // Closes the interpreter and frees the script's scratch images.
    void FreeLua();
    // Loads the script and calls main(0, 0, 1.0); true when both succeed.
    bool CheckProgram(CBrushStroke* stroke);
    // What the script's param<index + 1> says: name, range (swapped when
    // reversed, clamped to 0..100) and default (not clamped).
    bool GetProgramParam(CBrushStroke* stroke, int index, std::wstring* name, int* minimum, int* maximum, int* value);
    // The script's use_base() answer.
    bool GetProgramMark(CBrushStroke* stroke, bool* useBase);
    // The script's default_size() answer (size, minimum-size ratio) into the
    // out values, which keep theirs when it has none. Always false: callers
    // read the values.
    bool GetProgramDefault(CBrushStroke* stroke, double* size, double* ratio);
    // The document's size and resolution and the view's rotation (kept in
    // [0, 2 pi)) for the bs_canvas_ functions.
    void SetProgCanvas(int width, int height, int dpi, double angle);
    // The dab renderer of the script type: main(x, y, pressure) at the dab.
    void DrawProgram(CMangaBrushParam* param, int index, double t, bool& drawn);
    // The end of a script stroke: last(x, y, pressure), and in blit mode the
    // script's density composited into the layer.
    void LastProgram(CBrushStroke* stroke, CMangaBrushUpdateInfo* info, double x, double y, double pressure);

    // ---- the scripts' drawing primitives (script/program_primitives.cpp) ----
    // In layer coordinates onto the bound layer, honouring its selection,
    // protect-alpha and the eraser, directly (scriptMode 0) or into the
    // stroke density (1, 32- and 8-bit layers); nothing on 64-bit layers.
    void ProgPolygon(const std::vector<CVector2<double>>& points, TBpp32 colour, uint8_t opacity);
    void ProgPolygons(const std::vector<std::vector<CVector2<double>>>& lists, TBpp32 colour, uint8_t opacity);
    void ProgRect(int x, int y, int w, int h, TBpp32 colour, uint8_t opacity);
    void ProgCircle(double cx, double cy, double r, TBpp32 colour, uint8_t opacity, bool solid, double softness);
    TBpp32 ProgPixelGet(int x, int y) const;
    int ProgPixelGetAlpha(int x, int y) const;
    void ProgPixelSet(int x, int y, int r, int g, int b, int a);
    // What a primitive touched, into luaRect and scriptDirty.
    void AddLuaRect(const NRECT* r);
    void AddLuaRect(int x, int y);

    // The alpha-weighted mean of the pixels under the points (outside: 0).
    static TBpp32 PixelGetAverage(const Tile32* image, const std::vector<CVector2<double>>& points);
    static TBpp8 PixelGetAverage(const Tile8* image, const std::vector<CVector2<double>>& points);
    // Appends the 17 × 17 grid of step size / 16 from (x - size/2, y - size/2).
    static void SetAveragePos(std::vector<CVector2<double>>& points, double x, double y, double size);

    // Reseeds the thread's generator from the tick source and refills the
    // random table; at construction, at every restart and for the roller.
    void InitRandomTable();

    // ---- renderers ----
    void DrawPen(CMangaBrushParam& param, bool& placed);
    void DrawErase(CMangaBrushParam& param, bool& placed);
    void DrawEdge(CMangaBrushParam& param, bool& placed);
    void DrawEdge2(CMangaBrushParam& param, bool& placed);
    void DrawDotLine(CMangaBrushParam& param, int index, bool& placed);

    // ---- soft and mixing renderers (soft_renderers.cpp) ----
    // Radial soft dabs: the airbrush builds up density16 by union (on 1-bit
    // layers a dithered dab into the layer), the blur marks density8 with how
    // much of the blurred copy the write-back lays over the layer.
    void DrawAir(CMangaBrushParam& param, bool& placed);
    void DrawBlur(CMangaBrushParam& param, bool& placed);
    // The finger smears the 16-bit-per-channel copy of the layer (color64 on
    // 32-bit layers, density16 on 8-bit ones) from the previous dab towards
    // this one; the mix pulls it towards its local mean. 32 and 8 bits only.
    void DrawFinger(CMangaBrushParam& param, bool& placed);
    void DrawMix(CMangaBrushParam& param, bool& placed);
    // Copies the layer into that work image over the 128-pixel cells of
    // mixDirty that rect (canvas coordinates) touches and that no earlier
    // call of the stroke copied.
    void AddDirty32(const NRECT* rect);
    void AddDirty8(const NRECT* rect);
    // The watercolour: the paint picks up the canvas at the four corners
    // (x ± d, y ± d) of the dab (the layer with the stroke's paint over it),
    // then the dab is laid with the paint's colour: into color64 on 32-bit
    // layers, straight into the layer on 8-bit ones.
    void MixWC32(const CMangaBrushParam& param, CWaterColor* paint, double d, double mix, double refill);
    void MixWC8(const CMangaBrushParam& param, CWaterColor* paint, double d, double mix, double refill);
    void DrawWC(CMangaBrushParam& param, bool& placed);

    // ---- tip renderers (tip_renderers.cpp) ----
    // Tip images from the brush's holder instead of circles, turned and
    // scaled (from the halved copy that fits the size) and laid at the dab:
    // the bitmap one tip per dab in turn, the scatter particles around the
    // dab (scatterCarry collects the fractional ones), both straight onto
    // the layer; their watercolour forms lay the paint's colour through the
    // tip's coverage into color64 on 32-bit layers (written back like the
    // watercolour) and into the layer on 8-bit ones. u and t are the dab's
    // segment and stroke parameter. Nothing on 64-bit layers (the watercolour
    // forms: nor on 1-bit ones), without tips, or from an empty tip.
    void DrawBitmap(CMangaBrushParam& param, int u, double t, bool& placed);
    void DrawBitmapWC(CMangaBrushParam& param, int u, double t, bool& placed);
    void DrawScatter(CMangaBrushParam& param, int u, double t, bool& placed);
    void DrawScatterWC(CMangaBrushParam& param, int u, double t, bool& placed);
    // The stroke's positions at t (on segment u) and 0.01 further (on segment
    // u + 1 when that crosses into it), which give the stroke's direction.
    bool GetXY(const CMangaBrushParam& param, int u, double t, CVector2<double>* a, CVector2<double>* b) const;
    // A tip's rotation from the brush's property slots: against the stroke's
    // direction when `follow` is checked, the angle slot ((v - 50) / -50 × pi)
    // and a random turn of up to ±jitter percent of pi; draws from the
    // thread's generator when the jitter is above 0.
    double ApplyRotParam2(const CMangaBrushParam& param, int u, double t, int follow, int angle, int jitter) const;
    // The work-image size of a w × h image turned by angle and scaled by zoom:
    // each side of the turned box scaled, rounded up to even, plus 2.
    static void MwMh(int w, int h, double angle, double zoom, int* mw, int* mh);
    // Particles per dab diameter travelled of the scatter-strength slot
    // `index`: rises steeply above 40, 70 and 85 (121 at 100).
    static double ScatterStrong(const CBrushProperty& prop, int index);

    // ---- stamp, pattern and roller ----
    // The clone stamp: on 32-bit layers a circle into density8, through which
    // the write-back copies the pre-stroke layer from the stamp offset; on 8-
    // and 1-bit layers the layer copied onto itself from the offset straight
    // away. The pattern: a circle into density8 through which the write-back
    // paints the texture (or the first tip). Nothing on 64-bit layers.
    void DrawStamp(CMangaBrushParam& param, bool& placed);
    void DrawPattern(CMangaBrushParam& param, bool& placed);
    // The roller: a strip of tips mapped onto the quad between the last dab
    // centres (color32 on 32-bit layers, density8 on 8- and 1-bit ones);
    // rollerLength counts the tips rolled so far.
    void DrawRoller(CMangaBrushParam& param, bool& placed);
    // The tip at roll position j: j itself or the random table's entry,
    // held at the last tip when repeating is off.
    CStrokeMaterial* RollerMaterial(const CBrushInfo& brush, int j, double* ratio) const;
    // A 32-bit roller tile recoloured: the gradient from the foreground to
    // the background colour by each pixel's grey, then the hue of coloured
    // pixels turned by the hue slot and a jitter from the random table.
    void RollerApplyColor(int j, CImage32* tile, const CMangaBrushParam& param) const;
    // A new roll: no points, no length, a fresh random table.
    void InitRoller();

    // ---- write-back, rectangle in layer coordinates ----
    void UpdateBlt64(const CBrushInfo* brush, const CMangaBrushUpdateInfo* info, const NRECT* rect);
    void UpdateBlt32(const CBrushInfo* brush, const CMangaBrushUpdateInfo* info, const NRECT* rect);
    void UpdateBlt8(const CBrushInfo* brush, const CMangaBrushUpdateInfo* info, const NRECT* rect);
    void UpdateBlt1(const CBrushInfo* brush, const NRECT* rect);

    // ---- compositing ----
    // The blur size of width w (radius from w/32 to w/6 by property 0, and
    // the sample count), and whether a script brush in blit mode paints (pen)
    // or erases (eraser).
    void BltParam(const CBrushInfo* brush, double w, double* radius, int* count, bool* pen, bool* eraser) const;
    // Whether a script's write-back goes cell by cell: a or b set and the
    // script's dirty cells spanning more than 1000 pixels either way.
    bool UseDirty(bool a, bool b) const;
    // The clone stamp: src at (x + sx, y + sy) painted onto dst at (x, y)
    // through coverage at (x + mx, y + my); with protect-alpha it keeps the
    // destination's alpha.
    void BltStamp(Tile32* dst, Tile32* src, int x, int y, int w, int h, Tile8* coverage, int sx, int sy, int mx,
                  int my);
    // The soft-edge mix: dst = base moved towards over by weight (read at the
    // mask offset).
    void Blend(const NRECT* rect, Tile32* dst, Tile32* over, Tile32* base, Tile8* weight);
    void Blend(const NRECT* rect, Tile8* dst, Tile8* over, Tile8* base, Tile8* weight);
    // The pattern brush: its source painted through density8 onto the layer.
    void PatternBlt32(const CBrushInfo* brush, const CMangaBrushUpdateInfo* info, const NRECT* rect);
    void PatternBlt8(const CBrushInfo* brush, const NRECT* rect);
    void PatternBlt1(const CBrushInfo* brush, const NRECT* rect);

    // ---- fields ----
    int32_t type = kNoType;
    int32_t depth = 0;  // 64, 32, 8 or 1; 0 until bound
    bool shapeMode = false;
    double extendScale = 1.4;  // radius factor of the brushes whose soft edge extends the dab
    CMangaBrushBuffer64 buffer64;
    CMangaBrushBuffer32 buffer32;
    CMangaBrushBuffer8 buffer8;
    CMangaBrushBuffer1 buffer1;
    bool protectAlpha = false;
    int32_t maskOffsetX = 0;
    int32_t maskOffsetY = 0;
    uint64_t seed = 0;
    bool tmpEraser = false;
    CImage32* texture32 = nullptr;
    CImage8* texture8 = nullptr;
    CImage1* texture1 = nullptr;
    double lastX = 0.0;  // the last dab placed, layer coordinates
    double lastY = 0.0;
    NRECT lastUpdate;
    std::vector<CVector2<double>> rollerPoints;
    double rollerLength = 0.0;
    std::vector<int32_t> randomTable;
    CDirtyRect mixDirty;
    int32_t lastEnd = 0;
    bool firstPut = true;
    lua_State* lua = nullptr;
    bool luaLoaded = false;
    bool luaAA = false;
    NRECT luaRect;
    CDirtyRect scriptDirty;  // layer coordinates, 128-pixel cells
    bool luaMouseEvent = false;
    CMangaBrushProgramParam program;
    // The script state of this brush: drawing mode (0 direct into the layer,
    // 1 blit into the density), the script's guide value, and the preview
    // flags (a preview stroke, and its dab loop).
    int32_t scriptMode = 0;
    int32_t scriptGuide = 0;
    bool scriptPreview = false;
    bool drawingPreview = false;
    // A script call ran past its time or memory limit: nothing of the script
    // draws until the next stroke begins (UpdateSeed).
    bool scriptStopped = false;
    // The interpreter's bookkeeping (memory, deadline), owned while lua is open.
    CScriptContext* luaContext = nullptr;

private:
    // The renderer of a type in the dispatch table; null while a type has none.
    static TRenderer DefaultRenderer(int t);
    // The standard dab of the pen-like renderers at the bound depth.
    void SolidDab(CMangaBrushParam& param, bool erase, bool& placed);
    // The outer circle and, when inner > 0, the inner one of an edge pen.
    void EdgeDab(CMangaBrushParam& param, double inner, bool& placed);
    // Writes back the current type at the bound depth.
    void WriteBack(CBrushStroke* stroke, CMangaBrushUpdateInfo* info, const NRECT* rect);
    // The square the finger and the mix work in: the previous dab's pixel
    // grown by (int)(2r + 1), in canvas coordinates.
    NRECT MixRegion(const CMangaBrushParam& param) const;
    // The start of a finger or mix dab: adds its rectangle, finds the work
    // image of the bound depth (32 bits: *work64, 8 bits: *work16, the other
    // null), clears mixDirty at a stroke's first dab and copies the layer's
    // cells under the dab region. False when there is nothing to draw on.
    bool StartMixDab(CMangaBrushParam& param, Tile64** work64, Tile16** work16);
    // Frees the scratch images of the last stroke (at every restart).
    void FreeScratch();
    // A tip turned and scaled into the tip scratch (tip_renderers.cpp).
    struct TTurnedTip;
    // Turns a tip for a size of `size` pixels (the tip's size ratio applied)
    // by angle into the scratch image of the coverage (grey) or the colour,
    // centred on (cx, cy) in layer coordinates. False for an empty tip or a
    // size that gives no image.
    bool TurnTip(CStrokeMaterial* tip, double ratio, double size, double angle, bool grey, double cx, double cy,
                 bool aa, TTurnedTip* out);
    // The selection taken out of a turned tip: its coverage or its alpha.
    void MaskTip(const TTurnedTip& tip, Tile8* mask);
    // A turned tip onto the bound layer (bitmap and scatter): through the
    // paint colour when grey, with its own colours otherwise.
    void BlitTip(const CMangaBrushParam& param, const TTurnedTip& tip, TBpp32 colour);
    // A turned coverage tip laid with the watercolour's paint (the scatter
    // form makes it a colour tip first).
    void LayWaterColourTip(const CMangaBrushParam& param, const TTurnedTip& tip, const CWaterColor& paint,
                           bool throughColour);
    // The foreground colour with the colour and hue jitter of the slots.
    TBpp32 TipColour(const CMangaBrushParam& param, int colourJitter, int hueJitter) const;
    // The scatter dab of both scatter types.
    void ScatterDab(CMangaBrushParam& param, int u, double t, bool watercolour, bool& placed);

    // What the write-back of the tracked renderers depends on besides the
    // work images: a change makes the composited rows unknown.
    struct CWriteKey {
        int32_t type = -1, depth = 0;
        CMangaBrushBuffer64 b64;
        CMangaBrushBuffer32 b32;
        CMangaBrushBuffer8 b8;
        CMangaBrushBuffer1 b1;
        int32_t maskOffsetX = 0, maskOffsetY = 0;
        bool tmpEraser = false, protectAlpha = false;
        TBpp32 color, bgColor;
        bool operator==(const CWriteKey&) const = default;
    };
    CWriteKey WriteKey(const CMangaBrushUpdateInfo* info) const;
    // The dab notes of this update, sized to the bound work images; null when
    // they cannot be kept.
    CChangedRows* DabNotes();
    // Fills written_ with what the write-back of rect must cover and sets
    // writeOnly_ when that is less than the rectangle; `noted` says every dab
    // of the update noted its changes.
    void PlanWriteBack(const NRECT& rect, bool noted, const CMangaBrushUpdateInfo* info);
    // Forgets which layer rows hold the composite.
    void ForgetComposited();

    TTickSource tick_;
    TRenderer renderers_[kTypeCount];
    // Scratch images kept for a stroke: the finger's snapshot of its work
    // image (refilled around each dab), and the copy blurred part by part by
    // the blur's write-back.
    std::unique_ptr<Tile64> snapshot64_;
    std::unique_ptr<Tile16> snapshot16_;
    std::unique_ptr<Tile32> blurred32_;
    std::unique_ptr<Tile8> blurred8_;
    // Dab notes (canvas coordinates) waiting for the write-back, and the
    // layer pixels the last write-back covered.
    std::unique_ptr<CChangedRows> dabNotes_, written_;
    bool wroteLast_ = false;
    // Per layer row, the span [first, second) known to hold the composite of
    // the stroke so far, under writeKey_; rows [compositedFirst_,
    // compositedEnd_) may hold one.
    std::vector<std::pair<int32_t, int32_t>> composited_;
    int32_t compositedFirst_ = 0, compositedEnd_ = 0;
    CWriteKey writeKey_;
    // While Update writes back: the pixels to cover, null for the whole
    // rectangle. Only the write-back rows of the noting renderers read it.
    const CChangedRows* writeOnly_ = nullptr;
    // The tip renderers' scratch: the turned tip in colour and as coverage,
    // the roller's strip and the tile it recolours. The brush keeps them,
    // not the shared tips, so that two brushes may draw one tip at once.
    std::unique_ptr<CImage32> tip32_;
    std::unique_ptr<CImage8> tip8_;
    std::unique_ptr<CImage32> strip32_;
    std::unique_ptr<CImage8> strip8_;
    std::unique_ptr<CImage32> tile32_;
};

}  // namespace neet
