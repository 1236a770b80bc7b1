// The shape fill and brush shape commands in the input's command table. The
// rows return no flags of their own: their callers report what to refresh.
// The point rows work on a copy, since the caller keeps and empties its list.
#include "engine/commands/fill_commands.h"
#include "engine/input/command_hooks.h"

namespace neet {

namespace {

template <void (*Command)(CMangaEvent*, double, double, double, double, double, double, TBpp32, uint8_t)>
uint32_t RectRow(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh, TBpp32 color,
                 uint8_t alpha) {
    Command(e, x, y, w, h, rw, rh, color, alpha);
    return 0;
}

template <void (*Command)(CMangaEvent*, TFillPoints&, TBpp32, uint8_t)>
uint32_t PointRow(CMangaEvent* e, const TPointList& points, TBpp32 color, uint8_t alpha) {
    TFillPoints copy = points;
    Command(e, copy, color, alpha);
    return 0;
}

uint32_t BrushRow(CMangaEvent* e, const TPointList& points, bool taper, bool curve) {
    EventFillBrush(e, points, taper, curve);
    return 0;
}

}  // namespace

void RegisterFillHooks() {
    CCommandHooks& h = CommandHooks();
    h.EventFillRect = &RectRow<&EventFillRect>;
    h.EventFillEllipse = &RectRow<&EventFillEllipse>;
    h.EventFillFrameRect = &RectRow<&EventFillFrameRect>;
    h.EventFillPolygon = &PointRow<&EventFillPolygon>;
    h.EventFillLine = &PointRow<&EventFillLine>;
    h.EventFillFrame = &PointRow<&EventFillFrame>;
    h.EventFillBrush = &BrushRow;
}

}  // namespace neet
