// The selection commands: whole-selection changes (all, deselect, invert,
// grow, shrink, blur, to rectangle, a layer's pixels, the foreground colour's
// pixels, move) and the shape selections (rectangle, ellipse, polygon, magic
// wand) that replace, add to or subtract from the active selection.
//
// Each pushes one selection undo record (mask and type) before it touches the
// mask, rebuilds the marching-ants outline, sets the selection type and
// tells the selection what changed through CMangaAct's notifications. They
// return 0: the caller redraws.
//
// Grow, shrink, blur, colour range and the wand hold the event lock for their
// run; the others only return at once while it is set (to rectangle and select
// pixels do not look at it).
#pragma once

#include <cstdint>

#include "engine/base/thread.h"
#include "engine/image/image_fwd.h"
#include "engine/input/command_hooks.h"

namespace neet {

class CMangaEvent;

// The operation of a shape selection: 0 replace, 1 add, 2 subtract.
enum : int32_t { kSelectNew = 0, kSelectAdd = 1, kSelectSub = 2 };

// --- whole-selection commands (select_commands.cpp) ---

// Every tile flat 255, type 3.
uint32_t EventSelectAll(CMangaEvent* e);
// The mask emptied, type 0.
uint32_t EventSelectDeselect(CMangaEvent* e);
// Every value v becomes 255 − v, type 2.
uint32_t EventSelectInverse(CMangaEvent* e);
// Dilation by pixels, with a disc (rounded) or a square; a cancelled pass
// leaves the mask as it was, yet outline, type and notification follow.
uint32_t EventSelectExtend(CMangaEvent* e, int pixels, bool rounded, TCallbackFunc callback);
// Erosion, the canvas border eroding too; notified over the rectangle held
// before, so the deselected border is redrawn.
uint32_t EventSelectShrink(CMangaEvent* e, int pixels, bool rounded, TCallbackFunc callback);
// Gaussian blur of the mask.
uint32_t EventSelectGauss(CMangaEvent* e, int radius, TCallbackFunc callback);
// The tight box of the selected pixels, fully selected, type 1.
uint32_t EventSelectRectize(CMangaEvent* e);
// The pixels of a layer or folder: alpha (32-bit, 64-bit by its alpha's high
// byte, a folder's composite), value (8-bit), 255 for set bits (1-bit), placed
// where the layer lies. Mode 1 multiplies by the darkness for folders and
// 32-bit layers. Adding keeps the larger value. A vector or missing layer
// changes nothing and pushes nothing; a text layer gives nothing.
uint32_t EventSelectImportLayer(CMangaEvent* e, int layer, int mode, bool add);
// Every composite pixel of alpha 255 whose colour is the foreground colour.
uint32_t EventSelectForeColor(CMangaEvent* e);
// The mask moved by (dx, dy); what leaves the canvas is lost; type kept.
uint32_t EventSelectMove(CMangaEvent* e, int dx, int dy);

// --- shape selections (select_shape.cpp) ---

// A drag rectangle (x, y, w, h in canvas pixels, either direction) and its
// size rw × rh in the view's own axes, turned with the view. A rectangle or
// ellipse without area deselects instead, whatever the operation.
uint32_t EventSelectRect(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh, int32_t op);
uint32_t EventSelectEllipse(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh, int32_t op);
// A closed polygon or lasso in canvas pixels, by the even-odd or non-zero rule
// of the tool state. Nothing happens for an empty list.
uint32_t EventSelectPolygon(CMangaEvent* e, const TPointList& points, int32_t op);
// The magic wand at canvas pixel (x, y): the region a bucket would fill, grown
// (amount > 0) or shrunk (amount < 0), anti-aliased as the tool state says. A
// failed fill changes nothing and pushes nothing.
uint32_t EventSelectWand(CMangaEvent* e, int x, int y, int32_t op, int amount, TCallbackFunc callback);

// --- shared by the selection and the fill commands ---

// Dilates or erodes the mask by r (r ≤ 0: unchanged) with the disc or the
// square; the square forms pass through scratch images and the mask is
// replaced only when both passes ran, so a cancel leaves it as it was. False
// when cancelled.
bool GrowMask(Tile8* mask, int r, bool rounded, TCallbackFunc callback);
bool ShrinkMask(Tile8* mask, int r, bool rounded, TCallbackFunc callback);

// Puts the selection rows into the command table.
void RegisterSelectHooks();

}  // namespace neet
