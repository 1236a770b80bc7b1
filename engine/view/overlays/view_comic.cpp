// The comic page guide over the window image: the bleed, trim and inner
// boxes of a single page or a two-page spread, their centre crosses and the
// double trim marks, all turned with the view about the document centre; and
// the two rulers along the window's top and left edges.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/base/numeric.h"
#include "engine/document/engine.h"
#include "engine/image/draw_line.h"
#include "engine/image/text_render.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet {

namespace {

constexpr int kTomboAlpha = 255;
// Trim marks are at most 2 cm long; smaller documents get shorter ones.
constexpr double kTomboMaxCm = 2.0;
constexpr double kCrossCm = 0.5;
constexpr int kRulerTextSize = 12;
// Means no tick or label yet. It is far enough away that any first position passes the distance
// tests.
constexpr int kRulerNoLabel = -9999999;
constexpr int kRulerLabelGap = 20;
constexpr int kRulerTickGap = 4;
constexpr double kRulerLabelMin = 12.0;  // window pixels per centimetre for any label
constexpr double kRulerTickMin = 50.0;   // ... for millimetre ticks
constexpr int kMarkerAlpha = 128;
constexpr int kCornerAlpha = 127;

uint8_t Alpha(int a) { return static_cast<uint8_t>(std::clamp(a, 0, 255)); }

}  // namespace

void CMangaViewAux::GetCenter(double* x, double* y) const {
    const CMangaEngine* doc = view->Core();
    // With no document, the centre falls on the window position of the document origin.
    const double W = doc != nullptr ? doc->width : 0, H = doc != nullptr ? doc->height : 0;
    ToClient(W * 0.5, H * 0.5, x, y);
}

void CMangaViewAux::DrawRotLine(CImage32* image, double x1, double y1, double x2, double y2, TBpp32 c, int opacity,
                                bool twice) {
    if (image == nullptr) return;
    double cx = 0, cy = 0;
    GetCenter(&cx, &cy);
    const CMangaViewInfo& v = *view->info;
    // Mirroring flips the sign: the guide turns by +rotation when mirrored and by −rotation
    // otherwise.
    const double a = v.UseMirror() ? v.rotation : -v.rotation;
    const double ca = std::cos(a), sa = std::sin(a);
    // Rotates a window point about the document centre, then rounds up and steps back one pixel.
    // So 10.0 becomes 9 and 10.2 becomes 10.
    const auto turn = [&](double x, double y, int* ox, int* oy) {
        *ox = TruncSat(std::ceil((x - cx) * ca - (y - cy) * sa + cx)) - 1;
        *oy = TruncSat(std::ceil((x - cx) * sa + (y - cy) * ca + cy)) - 1;
    };
    int ax = 0, ay = 0, bx = 0, by = 0;
    turn(x1, y1, &ax, &ay);
    turn(x2, y2, &bx, &by);
    const NRECT& r = comicTemplateRect;
    // With a clip rectangle set, a line is skipped only when both ends lie past the same edge. A
    // line crossing the rectangle is drawn whole.
    if (r.w > 0 && r.h > 0) {
        if ((ax < r.x && bx < r.x) || (ay < r.y && by < r.y) || (ax >= r.Right() && bx >= r.Right()) ||
            (ay >= r.Bottom() && by >= r.Bottom()))
            return;
    }
    DrawLine(image, ax, ay, bx, by, c, Alpha(opacity));
    if (!twice) return;
    // The partner goes one pixel below a mostly horizontal line, otherwise one pixel to the right.
    if (std::abs(bx - ax) > std::abs(by - ay))
        DrawLine(image, ax, ay + 1, bx, by + 1, c, Alpha(opacity));
    else
        DrawLine(image, ax + 1, ay, bx + 1, by, c, Alpha(opacity));
}

namespace {

// A length in centimetres as window pixels.
double Px(const CMangaView* view, double cm) {
    const CMangaEngine* doc = view->Core();
    // Converts centimetres to document pixels at the document's resolution (or the default one
    // without a document), then scales by the zoom.
    return Cm2Pixel(cm, doc != nullptr ? doc->Dpi() : CMangaCore::kDefaultDpi) * view->info->zoom;
}

}  // namespace

void CMangaViewAux::DrawCenterBox(CImage32* image, double x, double y, double widthCm, double heightCm) {
    // The box is laid out unrotated around (x, y), and each side is turned about the document
    // centre. So an off-centre box orbits the centre with the view instead of turning in place.
    const double hx = Px(view, widthCm) * 0.5, hy = Px(view, heightCm) * 0.5;
    const TBpp32 c = ComicColor();
    const int a = ComicAlpha();
    DrawRotLine(image, x - hx, y - hy, x + hx, y - hy, c, a, false);
    DrawRotLine(image, x - hx, y + hy, x + hx, y + hy, c, a, false);
    DrawRotLine(image, x - hx, y - hy, x - hx, y + hy, c, a, false);
    DrawRotLine(image, x + hx, y - hy, x + hx, y + hy, c, a, false);
}

void CMangaViewAux::DrawCenterBox(CImage32* image, double widthCm, double heightCm) {
    double cx = 0, cy = 0;
    GetCenter(&cx, &cy);
    DrawCenterBox(image, cx, cy, widthCm, heightCm);
}

void CMangaViewAux::CentreCross(CImage32* image, double x, double y) {
    const double c = Px(view, kCrossCm);
    DrawRotLine(image, x - c, y, x + c, y, ComicColor(), ComicAlpha(), false);
    DrawRotLine(image, x, y - c, x, y + c, ComicColor(), ComicAlpha(), false);
}

void CMangaViewAux::DrawComicTemplate(CImage32* image) {
    const CMangaEngine* doc = view->Core();
    if (image == nullptr || doc == nullptr) return;
    const CMangaComicGuide& g = doc->comicGuide;
    const double b = g.nuritashi, Wo = g.outerWidth, Ho = g.outerHeight, Wi = g.innerWidth, Hi = g.innerHeight;
    const double gap = g.spineWidth;
    double cx = 0, cy = 0;
    GetCenter(&cx, &cy);
    const bool inner = Wi > 0 && Hi > 0;
    if (!g.spread) {
        // Single page: the bleed box (trim size plus bleed on every side), the trim box, the
        // optional inner box, then a centre cross.
        DrawCenterBox(image, cx, cy, Wo + 2 * b, Ho + 2 * b);
        DrawCenterBox(image, cx, cy, Wo, Ho);
        if (inner) DrawCenterBox(image, cx, cy, Wi, Hi);
        CentreCross(image, cx, cy);
    } else {
        if (gap > 0) {
            DrawCenterBox(image, cx, cy, gap, Ho);
            // Compares centimetres with the zoom factor, as the guide always has.
            if (gap > view->info->zoom) CentreCross(image, cx, cy);
        }
        // The left page centre lies half a page plus half the spine left of the centre. Its bleed
        // box adds bleed only outward. With an 18 cm page, 0.3 cm bleed and no spine, the box is
        // 18.3 cm wide and centred 0.15 cm further left, so its right edge stays on the spine.
        const double L = cx - Px(view, (Wo + gap) * 0.5);
        DrawCenterBox(image, L - Px(view, b) * 0.5, cy, Wo + b, Ho + 2 * b);
        DrawCenterBox(image, L, cy, Wo, Ho);
        if (inner) DrawCenterBox(image, L, cy, Wi, Hi);
        CentreCross(image, L, cy);
        // The right page mirrors the left, one page width plus the spine further right.
        const double R = L + Px(view, Wo + gap);
        DrawCenterBox(image, R + Px(view, b) * 0.5, cy, Wo + b, Ho + 2 * b);
        DrawCenterBox(image, R, cy, Wo, Ho);
        if (inner) DrawCenterBox(image, R, cy, Wi, Hi);
        CentreCross(image, R, cy);
    }
    DrawTombo(image);
}

void CMangaViewAux::CornerMark(CImage32* image, double x, double y, int sx, int sy, double m, double d) {
    // (x, y) is a bleed-box corner, and sx, sy point outward. Each axis gets two outward marks of
    // length m, each with a partner line. One lies on the bleed edge, the other moved d inward
    // onto the trim edge.
    DrawRotLine(image, x, y, x, y + sy * m, kBlack, kTomboAlpha, true);
    DrawRotLine(image, x - sx * d, y, x - sx * d, y + sy * m, kBlack, kTomboAlpha, true);
    DrawRotLine(image, x, y, x + sx * m, y, kBlack, kTomboAlpha, true);
    DrawRotLine(image, x, y - sy * d, x + sx * m, y - sy * d, kBlack, kTomboAlpha, true);
}

void CMangaViewAux::CentreMarks(CImage32* image, double u, double cy, double hh, double m) {
    DrawRotLine(image, u, cy - hh, u, cy - hh - m, kBlack, kTomboAlpha, true);
    DrawRotLine(image, u, cy + hh, u, cy + hh + m, kBlack, kTomboAlpha, true);
}

void CMangaViewAux::DrawTombo(CImage32* image) {
    const CMangaEngine* doc = view->Core();
    if (image == nullptr || doc == nullptr) return;
    const CMangaComicGuide& g = doc->comicGuide;
    const double b = g.nuritashi, Wo = g.outerWidth, Ho = g.outerHeight, gap = g.spineWidth;
    const double zoom = view->info->zoom;
    // The mark length is a tenth of the mean zoomed document side, capped at 2 cm. A 2000 × 3000
    // document at zoom 0.5 gives 125 pixels unless 2 cm is shorter.
    const double m = std::min((doc->width + doc->height) * zoom * 0.5 / 10, Px(view, kTomboMaxCm));
    const double hw = Px(view, Wo + 2 * b) * 0.5, hh = Px(view, Ho + 2 * b) * 0.5, d = Px(view, b);
    double cx = 0, cy = 0;
    GetCenter(&cx, &cy);
    if (!g.spread) {
        CornerMark(image, cx - hw, cy - hh, -1, -1, m, d);
        CornerMark(image, cx + hw, cy - hh, 1, -1, m, d);
        CornerMark(image, cx - hw, cy + hh, -1, 1, m, d);
        CornerMark(image, cx + hw, cy + hh, 1, 1, m, d);
        CentreMarks(image, cx, cy, hh, m);
        DrawRotLine(image, cx - hw, cy, cx - hw - m, cy, kBlack, kTomboAlpha, true);
        DrawRotLine(image, cx + hw, cy, cx + hw + m, cy, kBlack, kTomboAlpha, true);
        return;
    }
    // Spread: centre marks go at the spine centre and, with a spine, at both spine edges. Corner
    // and side marks go only on the two pages' outer sides.
    CentreMarks(image, cx, cy, hh, m);
    if (gap > 0) {
        CentreMarks(image, cx + Px(view, gap * 0.5), cy, hh, m);
        CentreMarks(image, cx - Px(view, gap * 0.5), cy, hh, m);
    }
    // These are the same page centres as DrawComicTemplate uses: the centre minus half the spine
    // minus half a page.
    const double L = (gap > 0 ? cx - Px(view, gap * 0.5) : cx) - Px(view, Wo * 0.5);
    CornerMark(image, L - hw, cy - hh, -1, -1, m, d);
    CornerMark(image, L - hw, cy + hh, -1, 1, m, d);
    CentreMarks(image, L, cy, hh, m);
    DrawRotLine(image, L - hw, cy, L - hw - m, cy, kBlack, kTomboAlpha, true);
    const double R = L + Px(view, Wo + gap);
    CornerMark(image, R + hw, cy - hh, 1, -1, m, d);
    CornerMark(image, R + hw, cy + hh, 1, 1, m, d);
    CentreMarks(image, R, cy, hh, m);
    DrawRotLine(image, R + hw, cy, R + hw + m, cy, kBlack, kTomboAlpha, true);
}

void CMangaViewAux::UpdateRuler() {
    // Both rulers need the document's size and resolution, so nothing is redrawn without a
    // document; DrawRuler itself does not check.
    if (view->Core() == nullptr) return;
    DrawRuler(rulerH.get(), true);
    DrawRuler(rulerV.get(), false);
}

void CMangaViewAux::DrawRuler(CImageViewWin32* ruler, bool horizontal) {
    if (ruler == nullptr) return;
    const CMangaEngine* doc = view->Core();
    const CMangaViewInfo& v = *view->info;
    const bool mirrored = horizontal && v.UseMirror();
    // A mirrored horizontal ruler is shown in reverse, with white ink and marker on black.
    const TBpp32 bg = mirrored ? kBlack : kWhite, fg = mirrored ? kWhite : kBlack, marker = mirrored ? kWhite : kRed;
    ruler->Fill(bg);
    const int rw = ruler->Width(), rh = ruler->Height();
    const int length = horizontal ? rw : rh;
    const int dpi = doc->Dpi();
    double ox = 0, oy = 0;
    ToClient(0, 0, &ox, &oy);
    const double o = horizontal ? ox : oy;
    const double D = Cm2Pixel(1.0, dpi) * v.zoom;
    const auto line = [&](int at, int from, int to, TBpp32 c, int alpha) {
        if (horizontal)
            ruler->DrawYLine(at, from, to, c, Alpha(alpha));
        else
            ruler->DrawXLine(from, to, at, c, Alpha(alpha));
    };
    if (horizontal) {
        // A two-pixel base line runs along the band's inner edge: rows 18–19, or columns 18–19 for
        // the vertical ruler.
        ruler->DrawXLine(0, rw - 1, 18, fg, 255);
        ruler->DrawXLine(0, rw - 1, 19, fg, 255);
    } else {
        ruler->DrawYLine(19, 0, rh - 1, fg, 255);
        ruler->DrawYLine(18, 0, rh - 1, fg, 255);
    }
    // n is the document length in millimetres, made half as long again when UseRM holds.
    int n = TruncSat(Pixel2Cm((horizontal ? doc->width : doc->height) * 10.0, dpi));
    if (v.UseRM()) n = TruncSat(n * 1.5);
    // u is the label step in millimetres: every centimetre below 1 m, every 10 cm below 10 m,
    // every metre beyond. A 210 mm side gets labels 0 to 21.
    const int u = n < 1000 ? 10 : n < 10000 ? 100 : 1000;
    std::vector<CRulerLabel>& labels = rulerLabels[horizontal ? 0 : 1];
    labels.clear();
    CTextRender text;
    text.SetCharSize(kRulerTextSize);
    text.SetColor(fg);
    // Walks outward both ways from the document origin, counting millimetres; a mirrored
    // horizontal ruler swaps the directions.
    for (const int dir : {1, -1}) {
        int lastTick = kRulerNoLabel, lastLabel = kRulerNoLabel;
        const int s = mirrored ? -dir : dir;
        for (int j = 0; j <= n; ++j) {
            const int at = TruncSat(std::floor(o + s * j * D / 10));
            // A label goes at each step of u, except one within 20 pixels of the last label; the
            // origin is always labelled.
            const bool label = j % u == 0 && (j == 0 || std::abs(at - lastLabel) > kRulerLabelGap);
            // A tick is drawn at the origin. It is also drawn on a label step or more than 4
            // pixels past the last tick, but only at whole centimetres unless one centimetre spans
            // 50 pixels or more. With D = 40, ticks fall only on centimetres, 40 pixels apart.
            if (j == 0 ||
                ((j % u == 0 || std::abs(at - lastTick) > kRulerTickGap) && (j % 10 == 0 || D >= kRulerTickMin))) {
                lastTick = at;
                // Ticks reach from 4 (centimetre), 9 (half centimetre) or 14 (millimetre) down to
                // the base. Every ten label steps, a second line beside the tick thickens it.
                const int from = j % 10 == 0 ? 4 : j % 5 == 0 ? 9 : 14;
                line(at, from, 19, fg, 255);
                if (j % (10 * u) == 0) line(at + 1, from, horizontal ? 19 : 20, fg, 255);
            }
            // There are no labels below 12 pixels per centimetre. lastLabel still advances for
            // labels off the ruler, so their spacing is kept.
            if (label && D >= kRulerLabelMin) {
                lastLabel = at;
                if (at + kRulerLabelGap >= 0 && at - kRulerLabelGap <= length) {
                    text.SetBold(j == 0);
                    NRECT out;
                    const std::wstring number = std::to_wstring(j / 10);
                    if (horizontal)
                        text.DrawString(ruler, number, at + 2, 1, &out, true);
                    else
                        text.DrawString(ruler, number, 1, at + 2, &out, true);
                    labels.push_back({j / 10, out});
                }
            }
        }
    }
    if (horizontal) {
        ruler->DrawYLine(rulerMarkerX, 0, 20, marker, kMarkerAlpha);
    } else {
        ruler->DrawXLine(0, 20, rulerMarkerY, marker, kMarkerAlpha);
        // The vertical ruler's top-left corner is cleared white and framed with a faint black
        // square.
        ruler->Fill(0, 0, 19, 19, kWhite);
        CImage32* box = ruler;
        DrawLine(box, 0, 0, 17, 0, kBlack, kCornerAlpha);
        DrawLine(box, 0, 17, 17, 17, kBlack, kCornerAlpha);
        DrawLine(box, 0, 1, 0, 16, kBlack, kCornerAlpha);
        DrawLine(box, 17, 1, 17, 16, kBlack, kCornerAlpha);
    }
}

// The rulers reach the window image with the view's cursor and quick
// displays; until then they are drawn only into their own images.
void CMangaViewAux::DrawRulerToView(CImage32* image) {
    if (image == nullptr || !RulerShown()) return;
    // Redraws both rulers every time, then lays the vertical one last, so its corner box covers
    // the start of the horizontal ruler.
    UpdateRuler();
    image->Blt(0, 0, rulerH.get());
    image->Blt(0, 0, rulerV.get());
}

bool CMangaViewAux::RulerShown() const { return view != nullptr && view->ShowRuler(); }

}  // namespace neet
