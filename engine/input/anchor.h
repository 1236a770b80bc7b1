// The path tool's editing of the active vector layer's objects on the
// canvas: the hover test that finds the handle, vertex, edge middle, stroke
// point or object under the pointer, and what a press, a drag and the
// release do with it. Runs on the thread that drives the canvas, under the
// document lock.
#pragma once

#include <cstdint>

#include "engine/base/system.h"

namespace neet {

class CMangaEvent;
struct CAnchorInfo;

// Whether the image point (ax, ay) lies within reach of the window point
// (mx, my); *distance takes their window distance.
bool NearToAnchor(const CMangaEvent* e, double mx, double my, double ax, double ay, double* distance);
void SetAnchorInfo(CAnchorInfo* info, int layer, int object, int anchor);
// The hover test at the window point (x, y): true when an anchor lies within
// reach or a selected object lies under the pointer.
bool OnAnchor(CMangaEvent* e, int x, int y, CAnchorInfo* info);
// The press on what the hover found: insert, vertex move, removal or the
// start of a pick, each after one undo record of the object.
void AnchorPress(CMangaEvent* e, win::HWND wnd);
// One drag step of a running vertex move or pick.
void AnchorDrag(CMangaEvent* e, win::HWND wnd);
// The release of a vertex move or pick: announces the edit. Returns the
// update word (0 when nothing was running).
uint32_t AnchorRelease(CMangaEvent* e, win::HWND wnd);

}  // namespace neet
