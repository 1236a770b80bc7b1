// The brush snap over the view: the base point of the script brushes, the
// parallel, criss-cross, vanishing-point, radial and circle guides on the
// software drawing's tmp image, the base point on the rendered-tile drawing,
// and the curve guide with its editing frame on the window image.
//
// The guides are drawn from the snap record as the model keeps it: the
// vanishing point is the one CMangaAlign::UpdateVanish stored when the fourth
// point was placed (a drawing that computed it would leave the tile drawing,
// which never draws the fan, snapping to a stale point). The curve guide's
// window geometry is kept here, per view.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/line.h"
#include "engine/base/numeric.h"
#include "engine/base/spline.h"
#include "engine/base/tool_state.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/image/circle.h"
#include "engine/image/draw_line.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Every guide line uses this alpha while the brush is being set; most guides fall back to a
// fainter fixed alpha otherwise.
constexpr int kSettingAlpha = 196;
constexpr int kMarkAlpha = 128;
constexpr int kMarkHalf = 30;  // half-length of the cross marks
// Spacing in image pixels between the parallel guide lines; kCrissCrossGap plays the same role for
// the criss-cross grid.
constexpr int kParallelGap = 50;
constexpr int kCrissCrossGap = 100;
// The radial guide's 32 rays lie 11.25° apart and start kRadialInner pixels from the centre.
constexpr int kRadialLines = 32;
constexpr int kRadialInner = 25;
// For the curve frame: the margin around the curve's bounding box, the least width, the height of
// the icon bar above it, and the size of each resize handle.
constexpr int kFrameMargin = 15;
constexpr int kFrameMinWidth = 150;
constexpr int kBarHeight = 24;
constexpr int kHandle = 16;

// Clamps to 0–255 before narrowing, so out-of-range alphas saturate.
uint8_t Alpha(int a) { return static_cast<uint8_t>(std::clamp(a, 0, 255)); }

using Vec = CVector2<double>;

// x mod m in 0 … m − 1.
int Mod(int x, int m) { return ((x % m) + m) % m; }

}  // namespace

// Draws a red line with a white one beside it, one pixel lower when the line runs mostly across
// and one pixel to the right otherwise. With a clip rect, ClipLine first cuts the ends, and a
// false result draws nothing.
void CMangaViewAux::RedLine(CImage32* image, double x0, double y0, double x1, double y1, int opacity,
                            const NRECT* clip) {
    if (clip != nullptr) {
        bool swapped = false, xMajor = false;
        if (!ClipLine(x0, y0, x1, y1, clip, &swapped, &xMajor)) return;
    }
    // This is decided from the clipped ends, so the white line's offset follows the part actually
    // drawn.
    const bool across = std::fabs(x1 - x0) > std::fabs(y1 - y0);
    DrawLine(image, x0, y0, x1, y1, kRed, Alpha(opacity));
    if (across)
        DrawLine(image, x0, y0 + 1, x1, y1 + 1, kWhite, Alpha(opacity));
    else
        DrawLine(image, x0 + 1, y0, x1 + 1, y1, kWhite, Alpha(opacity));
}

// Draws a cross with arms of length half on each side, plus a 5×5 red square over a 7×7 white one,
// centred on the point truncated to whole pixels.
void CMangaViewAux::DrawMark(CImage32* image, double x, double y, double half) {
    RedLine(image, x - half, y, x + half, y, kMarkAlpha, nullptr);
    RedLine(image, x, y - half, x, y + half, kMarkAlpha, nullptr);
    image->Fill(TruncSat(x) - 3, TruncSat(y) - 3, 7, 7, kWhite, kMarkAlpha);
    image->Fill(TruncSat(x) - 2, TruncSat(y) - 2, 5, 5, kRed, kMarkAlpha);
}

// Returns true when the grid would draw under the same conditions DrawGridLines checks, leaving
// out the inch unit since it draws no lines. It also returns true, for a snappable tool, when a
// mark is set or the brush's value lies from AlignBrushParallel to AlignBrushCircle. A markX1 or
// markY1 of −1 means no mark.
bool CMangaViewAux::DrawsOnTmp() const {
    const CMangaSystem* system = System();
    const CMangaAlign* align = Align();
    if (system != nullptr && view->Core() != nullptr) {
        const CMangaGrid& grid = system->grid;
        const bool pixelGrid = view->info->zoom >= grid.PixelGridZoom() && grid.PixelGrid();
        const bool skipped = system->skipGrid && align != nullptr && align->Brush() != AlignBrushOff;
        if (!skipped && (pixelGrid || (grid.Enabled() && grid.Unit() != GRID_INCH))) return true;
    }
    const CMangaTool* tool = MangaTool();
    if (align == nullptr || tool == nullptr || !tool->BrushSnappable()) return false;
    if (view->mark && align->markX1 != -1 && align->markY1 != -1) return true;
    return align->Brush() >= AlignBrushParallel && align->Brush() <= AlignBrushCircle;
}

// Draws in tmp-image coordinates: map turns document points into image pixels using drawScale and
// the overlay origin.
void CMangaViewAux::DrawBrushSnap(CImage32* image, const NRECT& rect, bool skip) {
    const CMangaAlign* align = Align();
    const CMangaEngine* doc = view->Core();
    const CMangaTool* tool = MangaTool();
    if (skip || image == nullptr || align == nullptr || doc == nullptr || tool == nullptr || !tool->BrushSnappable())
        return;
    const double scale = view->drawScale, ox = view->overlayOriginX, oy = view->overlayOriginY;
    const auto map = [&](double x, double y) { return Vec(x * scale + ox, y * scale + oy); };
    const double zoom = view->info->zoom;
    const int W = doc->width, H = doc->height;

    if (view->mark && align->markX1 != -1 && align->markY1 != -1) {
        const Vec m = map(align->markX1, align->markY1);
        DrawMark(image, m.x, m.y, kMarkHalf);
    }

    const bool setting = align->setting;
    switch (align->Brush()) {
    case AlignBrushParallel: {
        double vx = 0, vy = 0;
        view->GetViewCenter(&vx, &vy);
        const Vec c = map(vx, vy);
        // Each line has this half-length in image pixels, 2 · zoom · (W + H), on either side of
        // the view centre.
        const double L = TruncSat(2 * zoom * (W + H));
        const Vec d(L * std::cos(align->angle), L * std::sin(align->angle));
        const int alpha = setting ? kSettingAlpha : 64;
        // Lines running mostly across are stacked downward, and the others sideways. n per side
        // comes from the client size: a client height of 600 gives n = 12 and offsets from −600 to
        // 550 in steps of 50.
        const bool across = std::fabs(d.x) > std::fabs(d.y);
        const int n = (across ? view->ClientHeight() : view->ClientWidth()) / kParallelGap;
        for (int k = -n; k <= n - 1; ++k) {
            const Vec shift = across ? Vec(0, k * kParallelGap) : Vec(k * kParallelGap, 0);
            const Vec a = c + d + shift, b = c - d + shift;
            RedLine(image, a.x, a.y, b.x, b.y, alpha, nullptr);
        }
        // While setting, a 6×6 square marks the ruler point.
        if (setting)
            image->Fill(TruncSat(align->rulerX * scale + ox) - 3, TruncSat(align->rulerY * scale + oy) - 3, 6, 6, kRed,
                        kSettingAlpha);
        break;
    }
    case AlignBrushCrisscross: {
        // Fixed to the tmp image, not to the document: the lines stay put
        // while the document scrolls under them.
        const int a = -Mod(view->pieceX, kCrissCrossGap), b = -Mod(view->pieceY, kCrissCrossGap);
        const int iw = image->Width(), ih = image->Height();
        for (int k = -1; k <= ih / kCrissCrossGap + 1; ++k) {
            const double y = b + kCrissCrossGap * k;
            // Each line runs from its offset start to one gap past the image's far edge and is
            // clipped to rect.
            RedLine(image, a, y, iw + kCrissCrossGap + a, y, 64, &rect);
        }
        for (int k = -1; k <= iw / kCrissCrossGap + 1; ++k) {
            const double x = a + kCrissCrossGap * k;
            RedLine(image, x, b, x, ih + kCrissCrossGap + b, 64, &rect);
        }
        break;
    }
    case AlignBrushVanish: {
        // While fewer than four points are set: at 0 or 2 points a cross marks where the next line
        // starts, at 1 or 3 a line joins the last point to the cursor, and from 2 on the first
        // finished line stays shown. Points and cursor are in document coordinates.
        const int count = align->setCount;
        const Vec* s = align->setPoints;
        if (count < 4) {
            const Vec cursor = map(align->cursorX, align->cursorY);
            if (setting && (count == 0 || count == 2)) {
                RedLine(image, cursor.x - kMarkHalf, cursor.y, cursor.x + kMarkHalf, cursor.y, kSettingAlpha, nullptr);
                RedLine(image, cursor.x, cursor.y - kMarkHalf, cursor.x, cursor.y + kMarkHalf, kSettingAlpha, nullptr);
            }
            if (count == 1 || count == 3) {
                const Vec last = map(s[count - 1].x, s[count - 1].y);
                RedLine(image, cursor.x, cursor.y, last.x, last.y, kSettingAlpha, nullptr);
            }
            if (count >= 2) {
                const Vec a = map(s[0].x, s[0].y), b = map(s[1].x, s[1].y);
                RedLine(image, a.x, a.y, b.x, b.y, kSettingAlpha, nullptr);
            }
            break;
        }
        // Parallel lines have no vanishing point: the model resets the
        // clicks (UpdateVanish); until it has, nothing is drawn.
        const CLine l1(&s[0], &s[1]), l2(&s[2], &s[3]);
        Vec cross;
        if (!l1.GetCrossPoint(&l2, &cross)) break;
        // The fan is centred on the stored vanishing point, not on the crossing just computed.
        const Vec p(align->vanishX, align->vanishY);
        // m1 and m2 point from the vanishing point to each line's midpoint, and v is their mean.
        // Rotating v by i · (a1 − a2) / 2 for i = −4…4 gives nine rays, each ten times v's length.
        // The i = ±2 rays lie one full a1 − a2 from the middle one and are drawn at 128 instead of
        // 64.
        const Vec m1 = (s[0] + s[1]) * 0.5 - p, m2 = (s[2] + s[3]) * 0.5 - p;
        const Vec v = (m1 + m2) * 0.5;
        const double a1 = Atan3(m1.y, m1.x), a2 = Atan3(v.y, v.x);
        const Vec from = map(p.x, p.y);
        for (int i = -4; i <= 4; ++i) {
            const Vec r = RotateVector(v, i * (a1 - a2) * 0.5) * 10.0;
            const Vec to = map(p.x + r.x, p.y + r.y);
            RedLine(image, from.x, from.y, to.x, to.y, std::abs(i) == 2 ? 128 : 64, nullptr);
        }
        break;
    }
    case AlignBrushRadial: {
        // The centre and rays are in image pixels, and the rays' outer end uses the same 2 · zoom
        // · (W + H) reach as the parallel lines.
        const Vec c = map(align->centerX, align->centerY);
        const int alpha = setting ? kSettingAlpha : 96;
        const double outer = TruncSat(2 * zoom * (W + H));
        for (int k = 0; k < kRadialLines; ++k) {
            const double t = k * kTwoPi / kRadialLines;
            const Vec u(std::cos(t), std::sin(t));
            const Vec a = c + u * static_cast<double>(kRadialInner), b = c + u * outer;
            RedLine(image, a.x, a.y, b.x, b.y, alpha, nullptr);
        }
        // A 10-pixel cross marks the centre inside the inner gap.
        RedLine(image, c.x - 5, c.y, c.x + 5, c.y, alpha, nullptr);
        RedLine(image, c.x, c.y - 5, c.x, c.y + 5, alpha, nullptr);
        break;
    }
    case AlignBrushCircle: {
        // Rings are spaced in document pixels: 30 for documents with W + H under 1000, otherwise
        // 100, with 2 · (W + H) / step rings. W + H = 3000 gives 60 rings 100 pixels apart, and an
        // n of 0 draws nothing.
        const int step = W + H < 1000 ? 30 : 100;
        const int n = 2 * (W + H) / step;
        if (n < 1) break;
        const Vec c = map(align->centerX, align->centerY);
        const int alpha = setting ? kSettingAlpha : 128;
        for (int i = 0; i < n; ++i) {
            // Each ring is drawn as tangent ticks clipped to rect. Under 768 image pixels around,
            // there is one tick per 10 pixels (at least 4), each 8 pixels long; otherwise there
            // are 48 ticks, each 14 long.
            const double r = i * step * zoom;
            const double around = r * kTwoPi;
            const int count = around < 768 ? std::max(4, TruncSat(around / 10)) : 48;
            const double half = around < 768 ? 4 : 7;
            for (int j = 0; j < count; ++j) {
                // Ring 0 is a small cross at the centre.
                if (i == 0 && j != 0 && j != count / 4) continue;
                // For ring 0, r is 0, so count is 4, and ticks j = 0 and j = 1 form the vertical
                // and horizontal arms of that cross.
                const double t = static_cast<double>(j) / count * kTwoPi;
                const Vec at = c + Vec(std::cos(t), std::sin(t)) * r;
                const Vec along = Vec(-std::sin(t), std::cos(t)) * half;
                const Vec a = at + along, b = at - along;
                RedLine(image, a.x, a.y, b.x, b.y, alpha, &rect);
            }
        }
        break;
    }
    default: break;
    }
}

// The tile drawing shows only the base point. Its arms are kMarkHalf divided by restZoom (1 when
// restZoom is not positive), so restZoom = 2 gives 15-pixel arms, while the centre squares keep
// their size.
void CMangaViewAux::DrawBrushSnapGPU(CImage32* image, const NRECT&) {
    const CMangaAlign* align = Align();
    const CMangaTool* tool = MangaTool();
    if (image == nullptr || align == nullptr || tool == nullptr || !tool->BrushSnappable()) return;
    if (!view->mark || align->markX1 == -1 || align->markY1 == -1) return;
    const double scale = view->drawScale;
    const double x = align->markX1 * scale + view->tileOriginX, y = align->markY1 * scale + view->tileOriginY;
    const double rest = view->restZoom > 0 ? view->restZoom : 1.0;
    DrawMark(image, x, y, TruncSat(kMarkHalf / rest));
}

// Works in window coordinates through ToClient. Besides drawing, it refreshes this view's
// window-space state: curveScreen always, and toolBox, iconRect and handleRect when not setting.
void CMangaViewAux::DrawBrushSnapCurve(CImage32* image, const NRECT& rect, bool skip) {
    const CMangaAlign* align = Align();
    const CMangaEngine* doc = view->Core();
    if (skip || image == nullptr || align == nullptr || doc == nullptr || align->Brush() != AlignBrushCurve) return;
    const bool setting = align->setting;
    Vec cursor;
    ToClient(align->cursorX, align->cursorY, &cursor.x, &cursor.y);
    // While setting with at most one point, a cross marks the cursor.
    if (setting && align->curve.size() <= 1) {
        RedLine(image, cursor.x - kMarkHalf, cursor.y, cursor.x + kMarkHalf, cursor.y, kSettingAlpha, nullptr);
        RedLine(image, cursor.x, cursor.y - kMarkHalf, cursor.x, cursor.y + kMarkHalf, kSettingAlpha, nullptr);
    }

    // Holds the curve's points in window pixels, with repeats of the previous point dropped;
    // extend grows their bounding box.
    std::vector<Vec> points;
    double left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    const auto extend = [&](const Vec& p) {
        if (!any) {
            left = right = p.x;
            top = bottom = p.y;
            any = true;
            return;
        }
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    };
    Vec previous(-1, -1);
    for (const CAlignPoint& q : align->curve) {
        Vec p;
        ToClient(q.x, q.y, &p.x, &p.y);
        if (p == previous) continue;
        previous = p;
        points.push_back(p);
        extend(p);
    }
    // While setting, unless Ctrl is held, the cursor is added as a provisional last point. It gets
    // a marker and shapes the stroke, but it reaches the frame's box only through the stroke.
    if (setting && !doc->CtrlKeyDown()) points.push_back(cursor);
    // Each point gets a 4×4 red marker on a 6×6 white one.
    for (const Vec& p : points) {
        image->Fill(TruncSat(p.x) - 3, TruncSat(p.y) - 3, 6, 6, kWhite, kSettingAlpha);
        image->Fill(TruncSat(p.x) - 2, TruncSat(p.y) - 2, 4, 4, kRed, kSettingAlpha);
    }

    // curveScreen is cleared on every call, so it holds the polyline just drawn, or nothing when
    // there are fewer than two points.
    curveScreen.clear();
    if (points.size() >= 2) {
        std::vector<Vec> stroke;
        // The stroke also grows the box, since a Catmull-Rom spline can leave the bounds of its
        // points.
        CCatmullRom::CreateStroke(points, stroke);
        const int alpha = setting ? kSettingAlpha : 128;
        for (size_t i = 1; i < stroke.size(); ++i) {
            extend(stroke[i - 1]);
            extend(stroke[i]);
            RedLine(image, stroke[i - 1].x, stroke[i - 1].y, stroke[i].x, stroke[i].y, alpha, &rect);
        }
        curveScreen = std::move(stroke);
    }

    // The frame and its controls appear only when not setting and only once there is at least one
    // point.
    if (!setting && any) {
        int l = TruncSat(left) - kFrameMargin, t = TruncSat(top) - kFrameMargin;
        int w = TruncSat(right) - TruncSat(left) + 2 * kFrameMargin,
            h = TruncSat(bottom) - TruncSat(top) + 2 * kFrameMargin;
        // Frames narrower than kFrameMinWidth widen evenly on both sides: w = 90 gives more = 30,
        // so l moves left by 30 and w becomes 150. An odd w such as 91 ends at 149.
        if (w <= kFrameMinWidth - 1) {
            const int more = (kFrameMinWidth - w) / 2;
            l -= more;
            w += 2 * more;
        }
        const int r = l + w, b = t + h;
        RedLine(image, l, t, r, t, kSettingAlpha, nullptr);
        RedLine(image, l, b, r, b, kSettingAlpha, nullptr);
        RedLine(image, l, t, l, b, kSettingAlpha, nullptr);
        RedLine(image, r, t, r, b, kSettingAlpha, nullptr);
        // Draws a white frame one pixel inside the red one.
        DrawLine(image, l + 1, t + 1, r - 1, t + 1, kWhite, Alpha(kSettingAlpha));
        DrawLine(image, l + 1, b - 1, r - 1, b - 1, kWhite, Alpha(kSettingAlpha));
        DrawLine(image, l + 1, t + 1, l + 1, b - 1, kWhite, Alpha(kSettingAlpha));
        DrawLine(image, r - 1, t + 1, r - 1, b - 1, kWhite, Alpha(kSettingAlpha));
        // The icon bar sits directly above the frame, as wide as the frame and kBarHeight high.
        toolBox = NRECT(l, t - kBarHeight, w, kBarHeight);
        image->Fill(&toolBox, kRed, kSettingAlpha);
        // Slots: close, flip up-down, mirror, rotate.
        const int iconX[kCurveIcons] = {toolBox.Right() - 22, toolBox.x + 24, toolBox.x + 46, toolBox.x + 2};
        for (int i = 0; i < kCurveIcons; ++i) {
            // Each icon is kIconSize square, placed two pixels below the bar's top and drawn from
            // align's icon images.
            iconRect[i] = NRECT(iconX[i], toolBox.y + 2, CMangaAlign::kIconSize, CMangaAlign::kIconSize);
            image->Blt(iconRect[i].x, iconRect[i].y, &align->icon[i]);
        }
        // The handles sit at the middle of the right edge, the middle of the bottom edge and the
        // bottom right corner. Each has its top left on the frame, so it lies outside the frame.
        handleRect[0] = NRECT(r, t + h / 2 - kHandle / 2, kHandle, kHandle);
        handleRect[1] = NRECT(l + w / 2 - kHandle / 2, b, kHandle, kHandle);
        handleRect[2] = NRECT(r, b, kHandle, kHandle);
        for (const NRECT& hr : handleRect) {
            const double cx = hr.x + kHandle / 2, cy = hr.y + kHandle / 2;
            // A white disc of radius 6 over a red disc of radius 8 leaves a red ring.
            FillCircle(image, cx, cy, 8, kRed, 255, false);
            FillCircle(image, cx, cy, 6, kWhite, 255, false);
        }
    }

    // While the curve moves, or when toolBoxRight and editorFlagB are both set, a cross marks a
    // centre. Under editorFlagB that centre is the editor point, otherwise the mean of
    // curveBackup; with neither, nothing more is drawn.
    if (align->moving || (align->toolBoxRight && align->editorFlagB)) {
        Vec c;
        if (align->editorFlagB) {
            ToClient(align->editorPointX, align->editorPointY, &c.x, &c.y);
        } else if (!align->curveBackup.empty()) {
            Vec mean;
            for (const CAlignPoint& q : align->curveBackup) mean += q;
            mean = mean / static_cast<double>(align->curveBackup.size());
            ToClient(mean.x, mean.y, &c.x, &c.y);
        } else {
            return;
        }
        RedLine(image, c.x - kMarkHalf, c.y, c.x + kMarkHalf, c.y, kSettingAlpha, nullptr);
        RedLine(image, c.x, c.y - kMarkHalf, c.x, c.y + kMarkHalf, kSettingAlpha, nullptr);
    }
}

}  // namespace neet
