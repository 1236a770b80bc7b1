// Cutting comic panels: a frame rectangle split at a point into rows or
// columns, a panel cut into a grid, every panel a dragged line crosses cut in
// two, and the path tool's click and rubber-band pick of vector objects.
//
// A panel is a frame object of a vector layer (rectangle or polygon) or a
// frame material of a layer (rectangle or polygon). Each division pushes one
// undo record of the whole active layer ("Div Frame", "Div Frame (Vector)",
// "Div Frame (Material)") and notifies the whole layer; a refused division
// changes nothing and pushes nothing. The hit test and the path pick push no
// record. Coordinates are canvas pixels, except the path pick's window client
// pixels. Every command does nothing while the event lock is held.
#pragma once

namespace neet {

class CMangaEngine;
class CMangaEvent;

// The gaps (pixels) between columns (gx) and rows (gy) and whether each is
// counted in pixels. Row or column division and the object drag use the
// system frame margins, or the tool's division spacing when the tool says
// not to use the preferences; materials always use the tool's spacing.
struct TFrameGaps {
    int gx = 0;
    int gy = 0;
    bool pixelX = true;
    bool pixelY = true;
};
TFrameGaps FrameGapsObjects(CMangaEvent* event);
TFrameGaps FrameGapsMaterials(CMangaEvent* event);
// A millimetre length in whole pixels at a resolution (truncated).
int FrameGapMm(int mm, int dpi);

// Whether a frame rectangle object of the active vector layer holds (x, y):
// the first from index 0 up; its index in *index (−1 when none).
bool CanEventDivFrameRect(CMangaEvent* event, int x, int y, int* index);
// Cuts the frame rectangle under (x, y) by a horizontal cut at y (row) or a
// vertical cut at x (column); the new piece takes the old index, the old
// object (top or left piece) follows it.
void EventDivFrameRect(CMangaEvent* event, int x, int y, bool row);
// Cuts a panel into rows × columns: the frame rectangle under (x, y) on a
// vector layer with the given margins (unit 0 millimetres, 1 pixels), the
// current rectangle material on any other layer with the tool's spacing.
void EventDivFrameRectN(CMangaEvent* event, int x, int y, int rows, int columns, int marginX, int marginY, int unit);
void EventDivFrameRectN_Vector(CMangaEvent* event, int x, int y, int rows, int columns, int marginX, int marginY,
                               int unit);
void EventDivFrameRectN_Layer(CMangaEvent* event, int rows, int columns);
// Cuts every panel the line (x0, y0)–(x1, y1) crosses exactly twice; with
// noGap the pieces meet at the cut (frame objects only).
void EventDivFrame(CMangaEvent* event, int x0, int y0, int x1, int y1, bool noGap);
void EventDivFrameVector(CMangaEvent* event, int x0, int y0, int x1, int y1, bool noGap);
void EventDivFrameLayer(CMangaEvent* event, int x0, int y0, int x1, int y1, bool noGap);
// The path tool's pick in client pixels: mode 0 a new selection, 2 toggles,
// any other adds.
void EventPathRect(CMangaEvent* event, int x, int y, int width, int height, int mode);

// Puts the comic commands the pointer reaches into the command table: the
// split drag and the path pick (their rows report no update flags: the
// release returns its own).
void RegisterComicHooks();

}  // namespace neet
