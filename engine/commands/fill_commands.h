// The shape fill commands and the brush shape stroke: each fills one shape
// (rectangle, ellipse, frame rectangle, polygon, thick line, frame along a
// polygon) with one colour into the active raster layer, or adds it as a
// vector object on a vector layer; or strokes the current brush along a
// polyline in one step. Each leaves at most one undo entry and returns
// nothing: the callers pass their own update flags.
//
// Colour 0 erases (the fill core lowers alpha or density by the coverage).
// The opacity (0 … 255) is the value the shape is drawn with into its
// coverage mask.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/vector2.h"

namespace neet {

class CMangaEvent;

using TFillPoints = std::vector<CVector2<double>>;

// The fill tools are always available.
bool FillAvailable(CMangaEvent* e);

// (x, y, w, h): the dragged rectangle in canvas coordinates; rw × rh: the
// shape's own size before the view rotation. EventFillRect and
// EventFillEllipse normalise a negative width or height; the frame
// rectangle takes the rectangle as given.
void EventFillRect(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh, TBpp32 color,
                   uint8_t alpha);
void EventFillEllipse(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh, TBpp32 color,
                      uint8_t alpha);
void EventFillFrameRect(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh, TBpp32 color,
                        uint8_t alpha);

// The point commands empty the caller's list once they have used it, also
// after a refusal (too few points, a hidden or locked layer); a list is left
// as it was only while another command holds the event lock. A polygon or
// frame whose last point repeats the first loses the repeat.
void EventFillPolygon(CMangaEvent* e, TFillPoints& points, TBpp32 color, uint8_t alpha);
void EventFillLine(CMangaEvent* e, TFillPoints& points, TBpp32 color, uint8_t alpha);
void EventFillFrame(CMangaEvent* e, TFillPoints& points, TBpp32 color, uint8_t alpha);

// One stroke of the current brush along the polyline (canvas coordinates),
// "Brush (Shape)" in the history. taper: pressure fades in over the first
// 40 % of the points and out over the last 40 %; smooth: a Catmull-Rom curve
// through the points is stroked instead. The list is not changed.
void EventFillBrush(CMangaEvent* e, const TFillPoints& points, bool taper, bool smooth);
// Plots the smoothed points of the polyline as opaque black pixels on a
// 32-bit active layer (layer coordinates as given), without undo.
void EventFillBrush_Debug(CMangaEvent* e, const TFillPoints& points);

// Puts these commands into the input's command table.
void RegisterFillHooks();

}  // namespace neet
