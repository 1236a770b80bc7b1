// The path tool on a raster layer's materials: the handle under the pointer,
// the press that starts a stretch, move or rotation (each one undo record of
// the layer's materials) or runs a button of the view's material strip, the
// drag steps and the release that aligns and redraws. Runs on the thread
// that drives the canvas, under the document lock.
#pragma once

#include <cstdint>

#include "engine/base/system.h"

namespace neet {

class CMangaEvent;

// The handle of the active layer's current material within reach of the
// window point (x, y): 0 … 7 round an image or rectangle, the vertices and
// then the edge middles (n + j) of a polygon; the first in reach wins. −1
// when none.
int OnAnchorMaterial(const CMangaEvent* e, int x, int y);
// The press at the mouse handler's press point; the update word.
uint32_t MaterialPress(CMangaEvent* e);
// One drag step of a running material operation; (dx, dy) is the window
// movement from (px, py).
void MaterialDrag(CMangaEvent* e, win::HWND wnd, double px, double py, double dx, double dy);
// The release of a material operation; the update word (0 when none ran).
uint32_t MaterialRelease(CMangaEvent* e, win::HWND wnd);

}  // namespace neet
