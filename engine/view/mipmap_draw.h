// Small pictures of a document drawn straight from the layers' mipmap
// pyramids, one mip pixel to one picture pixel, so that a canvas of any size
// costs what the small picture costs: the navigator's picture, thumbnails
// written with saved files, a layer's preview box. The walk is the view's
// layer walk, without anything that belongs to live editing (onion skins,
// filter and floating previews, halftone screens, checkerboard, selection
// tint, colour management, overlays).
//
// Threads: every function reads the document; the caller holds it.
// DrawMipmapLayer switches the target's clipping and masking flags off and
// back on while it draws.
#pragma once

#include "engine/base/pixel.h"
#include "engine/image/image.h"
#include "engine/image/image_view.h"

namespace neet {

class CMangaEngine;
class CMangaView;

// The whole document into dest (sized by the caller to the canvas × scale)
// at scale, 1 or 0.5^k: raster layers draw only at those scales, vector
// layers at any. A transparent document ends merged over bg.
void DrawMipmap(CMangaView* view, CImage32* dest, double scale, TBpp32 bg);
// The layer or folder at index alone, shown even when hidden and drawn
// unclipped, into dest at scale.
void DrawMipmapLayer(CMangaView* view, CImage32* dest, int index, double scale, TBpp32 bg);
// The same fitted into dest at any size, on white.
void DrawMipmapLayer(CMangaView* view, CImage32* dest, int index);
// The whole document into dest at dest's size, drawn one power of two above
// the fitting scale and area-averaged down.
void DrawThumbnail(CMangaEngine* engine, CImage32* dest);
// The whole document into dest at the largest power-of-two scale that fits
// w × h; the scale comes back in *zoom. Nothing is drawn below 2 × 2.
void GetViewCache(CMangaView* view, CImage32& dest, int w, int h, double* zoom);
// One power of two above the largest scale at which the canvas fits w × h,
// at most 1. A target without area gives kNoMipmapZoom.
double GetSuitableMipmapZoom(CMangaView* view, int w, int h);
inline constexpr double kNoMipmapZoom = 1.0 / 1024;
// The view with a box over it showing one layer at percent of the window
// (10 … 100) at one of nine places (0 top left … 8 bottom right).
void DisplayLayerPreview(win::HWND wnd, CMangaView* view, int index, int position, int percent);

}  // namespace neet
