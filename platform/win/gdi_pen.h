// Pens and line drawing on device contexts: solid pens one or more pixels
// wide, the current position with MoveToEx and LineTo, and Arc, whose equal
// start and end points draw the whole ellipse outline. On a window's context
// the lines go into its backing image with a painter and the window shows
// them again; on a memory context into the bitmap selected there.
#pragma once

#include "platform/win/dib.h"
#include "platform/win/messages.h"      // POINT
#include "platform/win/system_color.h"  // COLORREF (red in the low byte), RGB

namespace win {

using HPEN = HGDIOBJ;

constexpr int PS_SOLID = 0;

// A solid pen (other styles draw solid too); width below 1 is 1. SelectObject
// puts it into a context and returns the pen held before (0: the default black
// pen); DeleteObject releases it.
HPEN CreatePen(int style, int width, COLORREF color);
// Sets the context's current position; *previous (when given) receives the old.
bool MoveToEx(HDC dc, int x, int y, POINT* previous);
// A line from the current position to (x, y) in the selected pen; (x, y) becomes the current position.
bool LineTo(HDC dc, int x, int y);
// The part of the outline of the ellipse in the box (left, top)-(right, bottom)
// from the start point's angle counter-clockwise to the end point's; equal
// points give the whole outline.
bool Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);

}  // namespace win
