// The rubber bands of the shape tools while they are dragged.
#include <cstdlib>

#include "engine/base/shape.h"
#include "engine/base/spline.h"
#include "engine/base/tool_state.h"
#include "engine/base/utility.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"
#include "engine/view/view_command.h"
#include "engine/view/view_info.h"

namespace neet {
namespace {

int I(double v) { return static_cast<int>(v); }

// Takes client coordinates; callers map image points through ImageToClient first. Fractions are
// truncated before drawing.
void WindowLine(double x0, double y0, double x1, double y1) { CViewDraw::Line(I(x0), I(y0), I(x1), I(y1)); }

// The box of a rectangle or ellipse rubber band from corner (ax, ay) to
// (bx, by): squared by the fixed aspect, doubled about the press point from
// the centre.
void ShapeBox(const CShapeOptions& o, double& ax, double& ay, double bx, double by, double& w, double& h) {
    // Width and height keep their signs, so a drag up or to the left gives negative values.
    w = bx - ax;
    h = by - ay;
    if (o.fixAspect) FixAspect(w, h);
    // Example from the centre: a press at (10, 10) and the pointer at (14, 13) give w = 4 and h =
    // 3. The corner moves to (6, 7) and the size becomes 8 by 6, so the box spans 6…14 and 7…13
    // around the press point.
    if (o.fromCenter) {
        ax -= w;
        ay -= h;
        w *= 2.0;
        h *= 2.0;
    }
}

}  // namespace

void CMangaEventDisplay::DisplayStraight(win::HWND wnd) {
    CMangaView* v = owner_->View();
    v->DisplayView(wnd);
    const CMangaEngine* core = v->Core();
    // While the guides are being set, only the repaint happens and no line is drawn.
    if (core != nullptr && core->align != nullptr && core->align->setting) return;
    const CMangaEventMouse* m = owner_->Mouse();
    double ax, ay, bx, by;
    // The band runs from the last brush point to the pointer, which previews a straight brush
    // segment.
    v->ImageToClient(m->lastBrushX, m->lastBrushY, &ax, &ay);
    v->ImageToClient(m->curImageX, m->curImageY, &bx, &by);
    WindowLine(ax, ay, bx, by);
}

void CMangaEventDisplay::DisplayRect(win::HWND wnd) {
    // Returns before the repaint, so the window keeps what it last showed.
    if (!owner_->RectEllipseEnabled()) return;
    CMangaView* v = owner_->View();
    v->DisplayView(wnd);
    const CMangaEventMouse* m = owner_->Mouse();
    double ax, ay, bx, by;
    // Path tools use the raw image points at full precision. Other tools use the snapped points,
    // truncated to whole image pixels before mapping.
    if (owner_->tool->IsPath()) {
        v->ImageToClient(m->downImageX, m->downImageY, &ax, &ay);
        v->ImageToClient(m->curImageX, m->curImageY, &bx, &by);
    } else {
        v->ImageToClient(I(m->downSnapImageX), I(m->downSnapImageY), &ax, &ay);
        v->ImageToClient(I(m->curSnapImageX), I(m->curSnapImageY), &bx, &by);
    }
    // A selection move ends after the repaint, so the points mapped above go unused.
    if (m->selectMove) return;
    const CShapeOptions o = ShapeOptions(owner_);
    double w, h;
    ShapeBox(o, ax, ay, bx, by, w, h);
    if (o.round) {
        CShape s;
        // RoundRect takes a centre and a positive size, and ax + w/2 is the centre for either
        // sign. For example, ax = 20 and w = -8 give centre 16 and width 8.
        s.RoundRect(ax + w * 0.5, ay + h * 0.5, std::abs(w), std::abs(h), 0.0, o.roundRatio);
        CViewDraw::Polygon(s.vertex);
    } else {
        CViewDraw::Rect(I(ax), I(ay), I(w), I(h));
    }
}

void CMangaEventDisplay::DisplayEllipse(win::HWND wnd) {
    if (!owner_->RectEllipseEnabled()) return;
    CMangaView* v = owner_->View();
    v->DisplayView(wnd);
    const CMangaEventMouse* m = owner_->Mouse();
    if (m->selectMove) return;
    double ax, ay, bx, by;
    v->ImageToClient(I(m->downSnapImageX), I(m->downSnapImageY), &ax, &ay);
    v->ImageToClient(I(m->curSnapImageX), I(m->curSnapImageY), &bx, &by);
    double w, h;
    ShapeBox(ShapeOptions(owner_), ax, ay, bx, by, w, h);
    // Ellipse takes two opposite corners rather than a width and height.
    CViewDraw::Ellipse(I(ax), I(ay), I(ax + w), I(ay + h));
}

void CMangaEventDisplay::DisplayPolygon(win::HWND wnd, bool close) {
    CMangaView* v = owner_->View();
    v->DisplayView(wnd);
    const CMangaEventMouse* m = owner_->Mouse();
    if (m->selectMove) return;
    const TPointList& points = owner_->polygon;
    // An empty list draws nothing, which also keeps window.back() and window.front() valid below.
    if (points.empty()) return;
    TPointList window(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        v->ImageToClient(points[i].x, points[i].y, &window[i].x, &window[i].y);
    for (std::size_t i = 1; i < window.size(); ++i)
        WindowLine(window[i - 1].x, window[i - 1].y, window[i].x, window[i].y);
    // curSnapX and curSnapY are already client coordinates, so the live segment to the pointer
    // needs no mapping.
    WindowLine(window.back().x, window.back().y, m->curSnapX, m->curSnapY);
    // A closing preview adds the segment from the pointer back to the first vertex.
    if (close) WindowLine(m->curSnapX, m->curSnapY, window.front().x, window.front().y);
}

void CMangaEventDisplay::DisplayLine(win::HWND wnd) {
    CMangaView* v = owner_->View();
    v->DisplayView(wnd);
    const CMangaEventMouse* m = owner_->Mouse();
    const CMangaTool* tool = owner_->tool;
    const CMangaEngine* core = v->Core();
    // The snapped press point is already in client coordinates.
    const double ax = m->downSnapX, ay = m->downSnapY;
    double bx = m->curSnapX, by = m->curSnapY;
    // The split tool snaps unless Shift is down; the others only with it.
    const bool shift = core != nullptr && core->ShiftKeyDown();
    // For example, with Shift up the split tool snaps and a plain line tool does not; with Shift
    // down the reverse holds. Either way, snapping needs UIShiftSnap to accept the current brush
    // shape.
    if (tool->UIShiftSnap(owner_->control->brushShape) && (tool->IsDiv() ? !shift : shift))
        SnapStraightClient(ax, ay, bx, by);
    WindowLine(ax, ay, bx, by);
}

void CMangaEventDisplay::DisplayCurve(win::HWND wnd) {
    CMangaView* v = owner_->View();
    v->DisplayView(wnd);
    const CMangaEventMouse* m = owner_->Mouse();
    TPointList window(owner_->polygon.size());
    for (std::size_t i = 0; i < window.size(); ++i)
        v->ImageToClient(owner_->polygon[i].x, owner_->polygon[i].y, &window[i].x, &window[i].y);
    // The unsnapped pointer becomes the last control point, so the curve's tail follows the
    // cursor.
    window.emplace_back(m->curX, m->curY);
    TPointList stroke;
    CCatmullRom::CreateStroke(window, stroke);
    // With fewer than two stroke points nothing is drawn beyond the repaint.
    for (std::size_t i = 1; i < stroke.size(); ++i)
        WindowLine(stroke[i - 1].x, stroke[i - 1].y, stroke[i].x, stroke[i].y);
}

}  // namespace neet
