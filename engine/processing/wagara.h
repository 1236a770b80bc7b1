// Traditional Japanese repeat patterns. Each pattern function sizes the image
// to one repeat tile from its size argument, fills it with the ground colour
// and draws the motif in the pattern colour, so that copies laid edge to edge
// continue without a seam; the pattern dialog copies the tile into a tiled
// image and lays it over the layer with the texture fill.
//
// Shapes are given in pixel coordinates of the tile (pixel (i, j) covers
// [i, i + 1) x [j, j + 1)) and may reach past its edges, where the fillers
// clip them: a motif cut at one edge is completed by the part drawn at the
// opposite edge. Over a transparent ground (colour 0) a pixel keeps the
// pattern colour with its coverage as alpha.
//
// The class holds nothing: every function is static and touches only the
// image it is given.
#pragma once

#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/vector2.h"
#include "engine/image/image_fwd.h"

namespace neet {

class CWagara {
public:
    using Points = std::vector<CVector2<double>>;

    // The dialog's patterns, by its type list: 0 Seigaiha, 1 HishiSeigaiha,
    // 2 Sippou, 3 Sangi, 4 and 5 Yagasuri (short and long arrows, size / 2),
    // 6 Uroko, 7 Chidori, 8 Mizutama, 9 Suribitta, 10 Kikkou (size / 2),
    // 11 Ichimatsu, 12 Asanoha, 13 Tatewaku, 14 Hundou, 15 Sayagata.

    // Waves: rows of overlapping concentric scallops; tile 2s x s.
    static void Seigaiha(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias);
    // Diamond waves; tile 2s x s.
    static void HishiSeigaiha(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias);
    // Interlocking circles, the petals where they overlap; tile s x s.
    static void Sippou(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias);
    // Interlocking circle outlines; tile s x s.
    static void Sippou2(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias);
    // Counting rods: blocks of four bars turning by a quarter; tile 2s x 2s.
    static void Sangi(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias);
    // Arrow fletchings; f is half the dialog's size; tile (4f + 2(f / 5)) x
    // (6f) for short arrows, (8f) for long ones.
    static void Yagasuri(CImage32& image, int f, TBpp32 pattern, TBpp32 ground, bool longArrows, bool antialias);
    // Scales: rows of triangles; tile s x trunc(sqrt(3) s).
    static void Uroko(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias);
    // Hound's tooth; tile 2s x 2s.
    static void Chidori(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias);
    // Polka dots whose diameter is density percent of the side (5 to 100);
    // tile s x s.
    static void Mizutama(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, int density, bool antialias);
    // Stencilled dots: a half-transparent rounded square with an opaque dot;
    // tile s x s.
    static void Suribitta(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias);
    // Tortoise shell: hexagon rings; s is half the dialog's size; tile
    // 2 trunc(sqrt(3) s) x 6s.
    static void Kikkou(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias);
    // Checkerboard, always with whole-pixel edges; tile 2s x 2s.
    static void Ichimatsu(CImage32& image, int s, TBpp32 pattern, TBpp32 ground);
    // Hemp leaf; tile trunc(2 sqrt(3) s) x 2s.
    static void Asanoha(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias);
    // Rising steam: two mirrored waves; tile s x trunc(2.5 s).
    static void Tatewaku(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias);
    // Linked weights: a disc with two opposite corners cut; tile s x s.
    static void Hundou(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias);
    // Cypress fence: a diagonal lattice; tile trunc(2.1 s) x s.
    static void Higaki(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias);
    // Key fret; tile round(5 sqrt(3) s / 4) x trunc(2.5 s).
    static void Sayagata(CImage32& image, int s, TBpp32 pattern, TBpp32 ground, bool antialias);

    // One scallop: six concentric discs, outermost in the pattern colour,
    // alternating with the ground colour down to the centre disc.
    static void DrawSeigaiha(CImage32& image, double cx, double cy, double r, TBpp32 pattern, TBpp32 ground,
                             bool antialias);
    // The same into a coverage mask: 255, 0, 255, 0, 255, 0.
    static void DrawSeigaiha(CImage8& mask, double cx, double cy, double r, bool antialias);

    // The list becomes the ring outline (width w) of the pointed-top hexagon
    // centred at (cx, cy) with half width p and half side q.
    static void SetKikkou(Points& list, double cx, double cy, double p, double q, double w);

    // The four key-fret steps of length L at 30 degrees to the horizontal:
    // d0 right and up, d1 right and down, d2 left and down, d3 left and up.
    static void SayagataUnit(double L, CVector2<double>* d0, CVector2<double>* d1, CVector2<double>* d2,
                             CVector2<double>* d3);
    // Moves pos by n steps in direction index (0 to 3; another index moves
    // nothing).
    static void GetSayagata(double L, CVector2<double>& pos, int index, int n);
    // GetSayagata, then appends the new position to the list (nothing for an
    // index outside 0 to 3).
    static void PushSayagata(double L, Points& list, CVector2<double>& pos, int index, int n);
    // Fills one key-fret motif whose first vertex is (x, y).
    static void DrawSayagata(double L, CImage32& image, double x, double y, TBpp32 pattern, bool antialias);
};

}  // namespace neet
