#include "engine/processing/wagara.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/numeric.h"
#include "engine/base/shape.h"
#include "engine/image/blt.h"
#include "engine/image/circle.h"
#include "engine/image/image.h"
#include "engine/image/polygon.h"
#include "engine/image/rect_blt.h"

namespace neet {
namespace {

using Vec = CVector2<double>;
using Points = CWagara::Points;

// The factors enter as these doubles and multiply the size before the
// product is truncated, which every stored tile size depends on (for every
// size up to 2000 the truncated product of sqrt(3) is the exact floor).
constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kTan30 = 0.5773502691896258;

// s / 2 in integers, as the patterns that want a whole-pixel half take it.
double Half(int s) { return static_cast<double>(s / 2); }

// Sizes the tile and fills it with the ground colour (plain replacement).
void SetUp(CImage32& image, int w, int h, TBpp32 ground) {
    image.Resize(w, h);
    image.Fill(ground);
}

// A fresh coverage mask of the tile's size, all 0.
void SetUpMask(CImage8& mask, const CImage32& image) {
    mask.Resize(image.Width(), image.Height());
    mask.Fill(TBpp8(0));
}

// Every disc: full opacity, 5 x 5 sub-samples on edge pixels, onto the
// destination alpha.
template <class T>
CCircleInfo<T> DiscSettings(T value, bool antialias) {
    CCircleInfo<T> info{};
    info.color = value;
    info.opacity = 255;
    info.antialias = antialias;
    info.scale = 5;
    info.stepX = 1;
    info.stepY = 1;
    info.destAlpha = true;
    info.hardness = 1.0;
    return info;
}

void Disc(CImage32& image, double x, double y, double r, TBpp32 colour, bool antialias) {
    const CCircleInfo<TBpp32> info = DiscSettings(colour, antialias);
    FillCircle(&info, &image, CCirclePos{x, y, r});
}

void Disc(CImage8& mask, double x, double y, double r, uint8_t value, bool antialias) {
    const CCircleInfo<TBpp8> info = DiscSettings(TBpp8(value), antialias);
    FillCircle(&info, &mask, CCirclePos{x, y, r});
}

// Blends a mask into another with one of the mask operations.
void BltMask(CImage8& dst, CImage8& src, TBltType type) {
    CBltInfo<TBpp8> info;
    info.type = type;
    BltRect(&info, &dst, 0, 0, &src, 0, 0, src.Width(), src.Height());
}

// The pattern colour laid through the whole mask onto the tile.
void ComposeMask(CImage32& image, CImage8& mask, TBpp32 pattern) {
    CBltInfo<TBpp32> info;
    info.type = TBltType::NormalDA;
    info.color = pattern;
    BltRect(&info, &image, 0, 0, &mask, 0, 0, mask.Width(), mask.Height());
}

// Polygon settings: span ends anti-aliased and rows over-sampled, or (sub-row
// only) smoothed by the four sub-rows alone, which keeps every span end on a
// whole pixel.
CPolygonInfo PolygonSettings(bool antialias, bool subRowOnly = false) {
    CPolygonInfo info;
    info.antiAlias = antialias && !subRowOnly;
    info.osaa = antialias;
    return info;
}

void Polygon(CImage32& image, CPolygonInfo& info, const Points& points, TBpp32 colour, uint8_t opacity = 255) {
    FillPolygon(&info, &image, points, colour, opacity);
}

void PolygonNZ(CImage32& image, CPolygonInfo& info, const Points& points, TBpp32 colour) {
    FillPolygonNZ(&info, &image, points, colour, 255);
}

// Strokes of constant width: a straight one (half width h at both ends), an
// open polyline, a closed ring.
void Stroke(CImage32& image, CPolygonInfo& info, Vec a, Vec b, double h, TBpp32 colour) {
    CShape shape;
    shape.NLine(a.x, a.y, h, b.x, b.y, h);
    PolygonNZ(image, info, shape.vertex, colour);
}

void Polyline(CImage32& image, CPolygonInfo& info, const Points& points, double width, TBpp32 colour) {
    CShape shape;
    shape.NLine(points, width);
    PolygonNZ(image, info, shape.vertex, colour);
}

void Ring(CImage32& image, CPolygonInfo& info, const Points& closed, double width, TBpp32 colour) {
    CShape shape;
    shape.NFrame(closed, width);
    PolygonNZ(image, info, shape.vertex, colour);
}

// The 27 steps of the key-fret motif: direction and count.
struct SayagataStep {
    int index;
    int count;
};
constexpr SayagataStep kSayagataSteps[27] = {
    {1, 7}, {2, 1}, {3, 1}, {2, 1}, {3, 1}, {0, 1}, {3, 1},  // 1 to 7
    {2, 7}, {1, 1}, {0, 1}, {1, 1}, {2, 1}, {1, 1}, {2, 1},  // 8 to 14
    {3, 7}, {0, 1}, {1, 1}, {0, 1}, {1, 1}, {2, 1}, {1, 1},  // 15 to 21
    {0, 7}, {3, 1}, {2, 1}, {3, 1}, {0, 1}, {3, 1},          // 22 to 27
};

// d[0..3] of CWagara::SayagataUnit.
struct SayagataSteps {
    Vec d[4];
    explicit SayagataSteps(double L) { CWagara::SayagataUnit(L, &d[0], &d[1], &d[2], &d[3]); }
    bool Move(Vec& pos, int index, int n) const {
        if (index < 0 || index > 3) return false;
        pos.x += n * d[index].x;
        pos.y += n * d[index].y;
        return true;
    }
};

void DrawSayagataWith(const SayagataSteps& steps, CImage32& image, double x, double y, TBpp32 pattern, bool antialias) {
    Points points{Vec(x, y)};
    Vec pos(x, y);
    for (const SayagataStep& step : kSayagataSteps) {
        steps.Move(pos, step.index, step.count);
        points.push_back(pos);
    }
    CPolygonInfo info = PolygonSettings(antialias, true);
    PolygonNZ(image, info, points, pattern);
}

}  // namespace

// ---- scallops, discs and masks -----------------------------------------------

void CWagara::DrawSeigaiha(CImage32& image, double cx, double cy, double r, TBpp32 pattern, TBpp32 ground,
                           bool antialias) {
    const double u = r / 6.0;
    const double radii[6] = {r, 5 * u, 4 * u, 3 * u, 2 * u, u};
    for (int i = 0; i < 6; ++i) Disc(image, cx, cy, radii[i], i % 2 == 0 ? pattern : ground, antialias);
}

void CWagara::DrawSeigaiha(CImage8& mask, double cx, double cy, double r, bool antialias) {
    const double u = r / 6.0;
    const double radii[6] = {r, 5 * u, 4 * u, 3 * u, 2 * u, u};
    for (int i = 0; i < 6; ++i) Disc(mask, cx, cy, radii[i], i % 2 == 0 ? 255 : 0, antialias);
}

void CWagara::Seigaiha(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias) {
    SetUp(image, 2 * s, s, ground);
    const double S = s, h = Half(s);
    CImage8 mask;
    SetUpMask(mask, image);
    // Each later scallop covers the earlier ones: the rows overlap downwards.
    DrawSeigaiha(mask, S, h, S, antialias);
    DrawSeigaiha(mask, 0, 2 * h, S, antialias);
    DrawSeigaiha(mask, 2 * S, 2 * h, S, antialias);
    DrawSeigaiha(mask, S, S + h, S, antialias);
    ComposeMask(image, mask, pattern);
}

void CWagara::Sippou(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias) {
    SetUp(image, s, s, ground);
    const double S = s, r = Half(s);
    CImage8 corners, centre;
    SetUpMask(corners, image);
    SetUpMask(centre, image);
    for (const Vec& c : {Vec(0, 0), Vec(S, 0), Vec(0, S), Vec(S, S)}) Disc(corners, c.x, c.y, r, 255, antialias);
    Disc(centre, r, r, r, 255, antialias);
    // Only the petals where the centre circle overlaps a corner circle remain.
    BltMask(corners, centre, TBltType::Mul);
    ComposeMask(image, corners, pattern);
}

void CWagara::Sippou2(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias) {
    SetUp(image, s, s, ground);
    const double S = s, r = Half(s);
    CImage8 result, outer, inner;
    SetUpMask(result, image);
    for (const Vec& c : {Vec(r, r), Vec(0, 0), Vec(S, 0), Vec(0, S), Vec(S, S)}) {
        SetUpMask(outer, image);
        SetUpMask(inner, image);
        Disc(outer, c.x, c.y, 1.07 * r, 255, antialias);
        Disc(inner, c.x, c.y, 0.93 * r, 255, antialias);
        BltMask(outer, inner, TBltType::Sub);
        BltMask(result, outer, TBltType::Add);
    }
    ComposeMask(image, result, pattern);
}

void CWagara::Mizutama(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, int density, bool antialias) {
    SetUp(image, s, s, ground);
    const double S = s;
    const double d = std::clamp(static_cast<double>(density), 5.0, 100.0);
    const double r = d / 200.0 * S;
    for (const Vec& c : {Vec(0, 0), Vec(S, 0), Vec(0, S), Vec(S, S), Vec(S / 2, S / 2)})
        Disc(image, c.x, c.y, r, pattern, antialias);
}

void CWagara::Suribitta(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias) {
    SetUp(image, s, s, ground);
    const double S = s;
    CShape shape;
    shape.RoundRect(S / 2, S / 2, 0.85 * S, 0.85 * S, 0.0, 0.4);
    CPolygonInfo info = PolygonSettings(antialias);
    // The square is stencilled at half strength; the dot over it is full.
    Polygon(image, info, shape.vertex, pattern, 128);
    Disc(image, S / 2, S / 2, 0.15 * S, pattern, antialias);
}

void CWagara::Hundou(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias) {
    SetUp(image, s, s, ground);
    const double S = s, r = S / 2;
    CImage8 mask;
    SetUpMask(mask, image);
    Disc(mask, r, r, r, 255, antialias);
    // Only two opposite corners are cut, which links the weights diagonally.
    Disc(mask, 0, 0, r, 0, antialias);
    Disc(mask, S, S, r, 0, antialias);
    ComposeMask(image, mask, pattern);
}

// ---- polygons and rectangles -------------------------------------------------

void CWagara::Sangi(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias) {
    const double S = s;
    CImage32 across, down;
    SetUp(across, s, s, ground);
    SetUp(down, s, s, ground);
    if (antialias && s % 8 != 0) {
        CPolygonInfo info = PolygonSettings(true);
        for (int i = 0; i < 4; ++i) {
            const double a = S / 16, b = 15 * S / 16;
            const double c = S / 16 + i * S / 4, d = c + S / 8;
            Polygon(across, info, {Vec(a, c), Vec(b, c), Vec(b, d), Vec(a, d)}, pattern);
            Polygon(down, info, {Vec(c, a), Vec(d, a), Vec(d, b), Vec(c, b)}, pattern);
        }
    } else {
        const int g = s / 16, e = s / 8;
        for (int i = 0; i < 4; ++i) {
            across.Fill(g, g + 2 * e * i, s - e, e, pattern);
            down.Fill(g + 2 * e * i, g, e, s - e, pattern);
        }
    }
    // The four blocks cover the whole tile, so it needs no ground.
    image.Resize(2 * s, 2 * s);
    image.Blt(0, 0, &across);
    image.Blt(s, s, &across);
    image.Blt(s, 0, &down);
    image.Blt(0, s, &down);
}

void CWagara::Yagasuri(CImage32& image, int f, TBpp32 pattern, TBpp32 ground, bool longArrows, bool antialias) {
    const int m = f / 5, L = longArrows ? 3 * f : 2 * f;
    const int W = 4 * f + 2 * m;
    SetUp(image, W, 2 * f + 2 * L, ground);
    CPolygonInfo info = PolygonSettings(antialias);
    const double F = f, M = m, LL = L, WW = W;
    // The left column spans 0 to 2f + m; the right one, shifted down by
    // f + L, spans 2f + m to W.
    Polygon(image, info, {Vec(0, 0), Vec(F, 0), Vec(F, F)}, pattern);
    Polygon(image, info, {Vec(F + M, 0), Vec(2 * F + M, 0), Vec(F + M, F)}, pattern);
    image.Fill(f, f, m, L + f, pattern, 255);
    Polygon(image, info, {Vec(0, F + LL), Vec(F, 2 * F + LL), Vec(F, 2 * F + 2 * LL), Vec(0, 2 * F + 2 * LL)}, pattern);
    Polygon(
        image, info,
        {Vec(2 * F + M, F + LL), Vec(2 * F + M, 2 * F + 2 * LL), Vec(F + M, 2 * F + 2 * LL), Vec(F + M, 2 * F + LL)},
        pattern);
    Polygon(image, info, {Vec(2 * F + M, 0), Vec(3 * F + M, F), Vec(3 * F + M, 2 * F + LL), Vec(2 * F + M, F + LL)},
            pattern);
    Polygon(image, info, {Vec(WW, 0), Vec(WW, F + LL), Vec(WW - F, 2 * F + LL), Vec(WW - F, F)}, pattern);
    image.Fill(3 * f + m, 0, m, f, pattern, 255);
    image.Fill(3 * f + m, 2 * f + L, m, L, pattern, 255);
}

void CWagara::Uroko(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias) {
    const int t = static_cast<int>(kSqrt3 * s);
    SetUp(image, s, t, ground);
    const double S = s, T = t, h = Half(s), k = Half(t);
    CPolygonInfo info = PolygonSettings(antialias);
    // One triangle up from the top edge; the next row's, offset by half a
    // tile, in two halves at the sides.
    Polygon(image, info, {Vec(h, 0), Vec(S, k), Vec(0, k)}, pattern);
    Polygon(image, info, {Vec(0, k), Vec(h, T), Vec(0, T)}, pattern);
    Polygon(image, info, {Vec(S, k), Vec(S, T), Vec(h, T)}, pattern);
}

void CWagara::Chidori(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias) {
    SetUp(image, 2 * s, 2 * s, ground);
    const double S = s, h = Half(s);
    image.Fill(0, s, s, s, pattern);
    CPolygonInfo info = PolygonSettings(antialias);
    Polygon(image, info, {Vec(h, 0), Vec(S, 0), Vec(0, S), Vec(0, h)}, pattern);
    Polygon(image, info, {Vec(S, h), Vec(S, S), Vec(h, S)}, pattern);
    Polygon(image, info, {Vec(S, S), Vec(S + h, S), Vec(S, S + h)}, pattern);
    Polygon(image, info, {Vec(2 * S, S), Vec(2 * S, S + h), Vec(S + h, 2 * S), Vec(S, 2 * S)}, pattern);
}

void CWagara::Ichimatsu(CImage32& image, int s, TBpp32 pattern, TBpp32 ground) {
    SetUp(image, 2 * s, 2 * s, ground);
    image.Fill(0, 0, s, s, pattern);
    image.Fill(s, s, s, s, pattern);
}

// ---- strokes -----------------------------------------------------------------

void CWagara::HishiSeigaiha(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias) {
    SetUp(image, 2 * s, s, ground);
    const double S = s, w = S / 15, h = w / 2;
    CPolygonInfo info = PolygonSettings(antialias);
    // The diamond touches the four edges at their midpoints.
    Ring(image, info, {Vec(S, 0), Vec(2 * S, S / 2), Vec(S, S), Vec(0, S / 2), Vec(S, 0)}, w, pattern);
    for (int i = 0; i < 2; ++i) {
        const double y = S / 2 + i * S / 4;
        Stroke(image, info, Vec(-S / 2, y), Vec(S, 5 * S / 4 + i * S / 4), h, pattern);
        Stroke(image, info, Vec(5 * S / 2, y), Vec(S, 5 * S / 4 + i * S / 4), h, pattern);
    }
    Polyline(image, info, {Vec(S / 4, 5 * S / 8), Vec(S, S / 4), Vec(7 * S / 4, 5 * S / 8)}, w, pattern);
    Polyline(image, info, {Vec(S / 2, 3 * S / 4), Vec(S, S / 2), Vec(3 * S / 2, 3 * S / 4)}, w, pattern);
    Polyline(image, info, {Vec(3 * S / 4, 7 * S / 8), Vec(S, 3 * S / 4), Vec(5 * S / 4, 7 * S / 8)}, w, pattern);
    for (int i = 1; i <= 3; ++i) {
        Stroke(image, info, Vec(i * S / 4, S / 2 - i * S / 8), Vec(i * S / 4 - 2 * S, -S / 2 - i * S / 8), h, pattern);
        Stroke(image, info, Vec(S + i * S / 4, i * S / 8), Vec(3 * S + i * S / 4, i * S / 8 - S), h, pattern);
    }
}

void CWagara::SetKikkou(Points& list, double cx, double cy, double p, double q, double w) {
    const Points hexagon{Vec(cx - p, cy - q), Vec(cx, cy - 2 * q), Vec(cx + p, cy - q), Vec(cx + p, cy + q),
                         Vec(cx, cy + 2 * q), Vec(cx - p, cy + q), Vec(cx - p, cy - q)};
    CShape shape;
    shape.NFrame(hexagon, w);
    list = shape.vertex;
}

void CWagara::Kikkou(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias) {
    const double S = s;
    const int k = static_cast<int>(kSqrt3 * S);
    SetUp(image, 2 * k, 6 * s, ground);
    const double cx = 0.5 * image.Width(), cy = 0.5 * image.Height();
    // Truncated double products: 0.7 x 90 is 62, not 63.
    const double e = static_cast<int>(0.2 * S);
    const double k7 = static_cast<int>(0.7 * k), s7 = static_cast<int>(0.7 * S);
    CPolygonInfo info = PolygonSettings(antialias, true);
    Points ring;
    // The outer hexagon spans the tile's width; its slanted edges are shared
    // with the cells at the corners.
    SetKikkou(ring, cx, cy, k, S, 3 * e);
    PolygonNZ(image, info, ring, pattern);
    for (const Vec& c : {Vec(cx, cy), Vec(0, 0), Vec(2 * cx, 0), Vec(0, 2 * cy), Vec(2 * cx, 2 * cy)}) {
        SetKikkou(ring, c.x, c.y, k7, s7, e);
        PolygonNZ(image, info, ring, pattern);
    }
    // The vertical edge that the corner cells share, through the tile edges.
    Polyline(image, info, {Vec(cx, cy - 2 * S), Vec(cx, cy - 4 * S)}, 3 * e, pattern);
    Polyline(image, info, {Vec(cx, cy + 2 * S), Vec(cx, cy + 4 * S)}, 3 * e, pattern);
}

void CWagara::Asanoha(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias) {
    const double S = s;
    const int k = static_cast<int>((S + S) * kSqrt3);
    SetUp(image, k, 2 * s, ground);
    const double K = k, cx = K / 2, h = S / 30;
    CPolygonInfo info = PolygonSettings(antialias, true);
    Stroke(image, info, Vec(cx, 0), Vec(cx, 3 * S), h, pattern);
    Stroke(image, info, Vec(0, 0), Vec(0, 3 * S), h, pattern);
    Stroke(image, info, Vec(K, 0), Vec(K, 3 * S), h, pattern);
    Stroke(image, info, Vec(0, 0), Vec(K, 2 * S), h, pattern);
    Stroke(image, info, Vec(0, 2 * S), Vec(K, 0), h, pattern);
    const double t = S * kTan30 * 0.5, q = cx / 2, r = cx / 2 + cx;
    const Vec centre(cx, S);
    Ring(image, info, {centre, Vec(q - t, S), Vec(0, 0), Vec(q + t, 0), centre}, 2 * h, pattern);
    Ring(image, info, {centre, Vec(r + t, S), Vec(K, 0), Vec(r - t, 0), centre}, 2 * h, pattern);
    Ring(image, info, {centre, Vec(q - t, S), Vec(0, 2 * S), Vec(q + t, 2 * S), centre}, 2 * h, pattern);
    Ring(image, info, {centre, Vec(r + t, S), Vec(K, 2 * S), Vec(r - t, 2 * S), centre}, 2 * h, pattern);
}

void CWagara::Tatewaku(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias) {
    const double S = s;
    const int n = static_cast<int>(2.5 * S);
    SetUp(image, s, n, ground);
    if (n < 1) return;
    const double hw = S / 16;
    for (int i = 0; i < n; ++i) {
        // Two waves mirrored about the centre line, closest on row 0, one
        // period per tile height.
        const double d = std::cos((static_cast<double>(i) / n) * 2 * std::numbers::pi) * S / 7;
        for (const double x : {d + 0.25 * S, 0.75 * S - d}) {
            if (antialias)
                image.DrawXLineAA(x - hw, x + hw, i, pattern, 255);
            else
                image.DrawXLine(static_cast<int>(x - hw), static_cast<int>(x + hw), i, pattern, 255);
        }
    }
}

void CWagara::Higaki(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias) {
    const double S = s;
    const int w = static_cast<int>(2.1 * S);
    SetUp(image, w, s, ground);
    const double E = w, h = S / 24;
    CPolygonInfo info = PolygonSettings(antialias, true);
    Stroke(image, info, Vec(E / 2, S), Vec(E, 0), h, pattern);
    Stroke(image, info, Vec(E / 2, S), Vec(0, 0), h, pattern);
    Stroke(image, info, Vec(3 * E / 4, S / 2), Vec(E / 4, -S / 2), h, pattern);
    Stroke(image, info, Vec(E / 4, S / 2), Vec(-E / 4, 3 * S / 2), h, pattern);
    Stroke(image, info, Vec(E / 2, 2 * S), Vec(3 * E / 2, 0), h, pattern);
}

// ---- the key fret ------------------------------------------------------------

void CWagara::SayagataUnit(double L, CVector2<double>* d0, CVector2<double>* d1, CVector2<double>* d2,
                           CVector2<double>* d3) {
    auto turn = [](Vec v, double degrees) {
        const double a = Rad(degrees), c = std::cos(a), s = std::sin(a);
        return Vec(v.x * c - v.y * s, v.x * s + v.y * c);
    };
    *d0 = turn(Vec(0, -L), 60);
    *d1 = turn(*d0, 60);
    *d2 = turn(*d1, 120);
    *d3 = turn(*d2, 60);
}

void CWagara::GetSayagata(double L, CVector2<double>& pos, int index, int n) { SayagataSteps(L).Move(pos, index, n); }

void CWagara::PushSayagata(double L, Points& list, CVector2<double>& pos, int index, int n) {
    if (SayagataSteps(L).Move(pos, index, n)) list.push_back(pos);
}

void CWagara::DrawSayagata(double L, CImage32& image, double x, double y, TBpp32 pattern, bool antialias) {
    DrawSayagataWith(SayagataSteps(L), image, x, y, pattern, antialias);
}

void CWagara::Sayagata(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias) {
    const double L = 0.25 * s;
    const SayagataSteps steps(L);
    const Vec* d = steps.d;
    // The period rounded to whole pixels: copies of the tile meet up to half
    // a pixel off the motif's exact period.
    const int w = std::max(1, RoundHalfAway(10 * d[0].x));
    const int h = std::max(1, RoundHalfAway(20 * d[1].y));
    SetUp(image, w, h, ground);
    // Every copy of the motif that reaches into the tile, its origin summed
    // step by step as the period is.
    Vec origins[5];
    origins[1] = d[0] * 10.0;
    origins[2] = d[1] * 5.0 + d[0] * 5.0;
    origins[3] = d[1] * 5.0 + d[0] * 5.0 + d[0] * 10.0 + d[2] * 20.0;
    origins[4] = d[1] * 10.0 + d[0] * 10.0 + d[2] * 10.0;
    for (const Vec& o : origins) DrawSayagataWith(steps, image, o.x, o.y, pattern, antialias);
}

}  // namespace neet
