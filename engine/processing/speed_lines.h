// Comic speed lines, each line a filled polygon: concentration lines
// (CFilterLineRadial: wedges from the edge of the area pointing at a centre),
// urchin flash (CFilterLineUrchin: spikes along the rays of an ellipse around
// a centre, reaching inwards) and stream lines (CFilterLineParallel: strokes
// that all run one way across the area).
//
// The lines draw their random numbers through Frand from the calling thread's
// generator, which the caller reseeds (NSrand) right before a rasterisation,
// so that a preview and the applied lines are the same lines. Every line
// draws its numbers before the clip test, so a clip rectangle changes which
// lines are drawn, never where they lie. One object serves one
// rasterisation: the area form moves the clip rectangle by the offset and
// overwrites the caller's area with the mask's box on every call.
//
// Points are computed in document pixels relative to the centre less the
// offset, and multiplied by the scale just before drawing, as is the width.
// Everything runs on the calling thread; nothing fails (a polygon the filler
// cannot use draws nothing) and the progress callback's answer is not asked.
#pragma once

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/base/thread.h"
#include "engine/base/vector2.h"
#include "engine/image/image_fwd.h"

namespace neet {

class CFilterLineBase {
public:
    NRECT clipRect;           // lines wholly beyond one of its sides are skipped; null: no clipping
    bool lineMode = false;    // each line a one-pixel line instead of its polygon (the quick preview)
    bool oversample = false;  // polygons filled with 4 × oversampling
    Tile32* target32 = nullptr;
    Tile8* target8 = nullptr;
    Tile1* target1 = nullptr;
    TBpp32 color32{0};
    TBpp8 value8{0};
    TBpp1 value1{0};
    const Tile8* mask = nullptr;  // the selection: when set, its box of non-zero pixels is the area
    int offsetX = 0;              // the target's origin in the document (the layer offset)
    int offsetY = 0;
    TCallbackFunc callback = nullptr;  // told after each drawn line
    bool antialias = true;
    double len = 0.5;     // line length as a fraction
    double width = 10.0;  // half the base width in pixels
    double density = 0.5;
    double lenRandom = 0.1;
    double densityRandom = 0.2;  // spacing jitter
    double widthRandom = 0.0;
    int waveNum = 0;         // waves around the circle; 0: none
    double wavePower = 0.1;  // wave amplitude as a fraction
    double wavePhase = 0.0;  // in turns

    // Raises *max to the distance between the points when that is larger.
    static void FarLength(double x0, double y0, double x1, double y1, double* max);

protected:
    using Vec = CVector2<double>;
    enum class TShape { Band, Triangle, Hexagon };

    // The common start of the area forms: the mask's box replaces the area,
    // and the clip rectangle moves by the offset.
    void Begin(NRECT* area);
    // The largest distance from (cx, cy) to a corner of the area.
    static double CornerDistance(const NRECT& area, double cx, double cy);
    // Whether the clip rectangle (grown by `grow` on each side) lets the line
    // from a to b through.
    bool Visible(Vec a, Vec b, int grow = 0) const;
    // Draws one line from a to b into every target set: its polygon (a band
    // of half-width hw, a triangle with its base at a and apex at b, or a
    // hexagon pointed at both ends, widest around `centre`), or in line mode
    // a one-pixel line from a to b. Then reports step i of n.
    void Draw(TShape shape, Vec a, Vec b, double hw, double scale, double centre, int i, int n) const;
    // The wave's lowering of the inner end at angle theta.
    double Wave(double theta) const;
    // The typed forms' target and its colour or value; other targets stay.
    void SetTarget(Tile32& target, TBpp32 colour) {
        target32 = &target;
        color32 = colour;
    }
    void SetTarget(Tile8& target, TBpp8 value) {
        target8 = &target;
        value8 = value;
    }
    void SetTarget(Tile1& target, TBpp1 value) {
        target1 = &target;
        value1 = value;
    }
};

// Concentration lines: wedges pointing at the centre from the circle (the
// ellipse, with `aspect`) through the area's farthest corner.
class CFilterLineRadial : public CFilterLineBase {
public:
    double aspect = 0.0;  // −1 … 1: positive flattens the circle vertically, negative narrows it

    void Rasterlize(NRECT* area, double scale, double cx, double cy);
    void Rasterlize(Tile32& target, NRECT* area, double scale, double cx, double cy, TBpp32 colour);
    void Rasterlize(Tile8& target, NRECT* area, double scale, double cx, double cy, TBpp8 value);
    void Rasterlize(Tile1& target, NRECT* area, double scale, double cx, double cy, TBpp1 value);
};

// Urchin flash: spikes on the rays of the ellipse inscribed in the area,
// centred on the given centre, reaching inwards from it.
class CFilterLineUrchin : public CFilterLineBase {
public:
    bool outside = true;        // the outer end is pointed
    bool inside = true;         // the inner end is pointed
    double center = 0.5;        // where a spike pointed at both ends is widest, from its outer end
    double offsetRandom = 0.0;  // random inward shift

    void Rasterlize(NRECT* area, double scale, double cx, double cy);
    void Rasterlize(Tile32& target, NRECT* area, double scale, double cx, double cy, TBpp32 colour);
    void Rasterlize(Tile8& target, NRECT* area, double scale, double cx, double cy, TBpp8 value);
    void Rasterlize(Tile1& target, NRECT* area, double scale, double cx, double cy, TBpp1 value);
};

// Stream lines across the area at `angle`, all starting on the line across
// the direction at the farthest corner's distance behind the area's middle.
// The wave fields are not used.
class CFilterLineParallel : public CFilterLineBase {
public:
    bool nuki = true;    // each stroke tapers to a point at its far end
    double angle = 0.0;  // direction in radians, y down

    void Rasterlize(NRECT* area, double scale);
    void Rasterlize(Tile32& target, NRECT* area, double scale, TBpp32 colour);
    void Rasterlize(Tile8& target, NRECT* area, double scale, TBpp8 value);
    void Rasterlize(Tile1& target, NRECT* area, double scale, TBpp1 value);
};

}  // namespace neet
