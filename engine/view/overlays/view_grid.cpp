// The document grid in both drawings of the view (the software drawing's
// unrotated tmp image and the rendered-tile drawing's window image) and the
// document's guide lines over the window image.
#include <algorithm>
#include <cmath>

#include "engine/base/numeric.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/image/draw_line.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet {

namespace {

constexpr int kMajorAlpha = 80;  // software drawing: whole cells
constexpr int kMinorAlpha = 24;  // software drawing: subdivisions
constexpr int kTenthAlpha = 64;  // tile drawing: every tenth line
// In the tile drawing, every line except each tenth one uses this alpha.
constexpr int kTileAlpha = 32;
// In the centimetre unit, the whole-cell lines use this alpha; they are drawn after the millimetre
// lines and over them.
constexpr int kCmAlpha = 64;
constexpr int kHalfCmAlpha = 48;  // the fifth millimetre
// Millimetre lines other than the fifth use this alpha. The tenth ones use it too and are then
// covered by the centimetre lines.
constexpr int kMmAlpha = 32;
constexpr double kMmGridPixels = 100.0;  // a centimetre this wide on screen shows millimetres

// Clamping before the narrowing cast keeps an out-of-range alpha from wrapping, so 300 becomes 255
// rather than 44.
uint8_t Alpha(int a) { return static_cast<uint8_t>(std::clamp(a, 0, 255)); }

// Rounds up for a positive b, so a partial last cell still gets its closing line: CeilDiv(1000,
// 64) = 16. A b of zero or less gives 0 without dividing.
int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

// One family of lines (columns or rows) of one drawing.
struct Lines {
    CImage32* image;
    NRECT rect;
    bool tiles;      // rendered-tile drawing: spans clipped to the document and rect
    bool vertical;   // columns
    int from, to;    // the span across: document extent in the image
    int imageLimit;  // image width (columns) or height (rows)

    // Accepts a position only if it lies within the rect's span on this family's axis and between
    // 0 and imageLimit, both ends included. Callers skip lines that fail rather than clip them.
    bool Inside(int at) const {
        const int lo = vertical ? rect.x : rect.y, len = vertical ? rect.w : rect.h;
        return at >= lo && at < lo + len && at >= 0 && at <= imageLimit;
    }
    // The tile drawing goes through GPU_XLine and GPU_YLine, which cut the span to rect. The
    // software drawing draws the whole from…to span directly.
    void Draw(int at, TBpp32 c, int alpha) const {
        if (tiles) {
            if (vertical)
                CMangaViewAux::GPU_YLine(image, at, from, to, c, alpha, rect);
            else
                CMangaViewAux::GPU_XLine(image, from, to, at, c, alpha, rect);
        } else if (vertical) {
            image->DrawYLine(at, from, to, c, Alpha(alpha));
        } else {
            image->DrawXLine(from, to, at, c, Alpha(alpha));
        }
    }
    // A pixel-grid line: black, and white beside it.
    void DrawPixel(int at, int alpha) const {
        // Each pixel-grid line is two image lines, at and at + 1, both with the same alpha.
        Draw(at, CMangaViewAux::kBlack, alpha);
        Draw(at + 1, CMangaViewAux::kWhite, alpha);
    }
};

}  // namespace

// Works out the pixel-grid alpha from the line index: 32 by default, 64 on each u-th line, plus 48
// on each u·u-th line. With u = 4, i = 3 gives 32, i = 4 gives 64 and i = 16 gives 112. A u of
// zero or less returns 32 before the modulo could divide by zero.
int CMangaViewAux::PixelGridAlpha(int i, int u) {
    if (u <= 0) return 32;
    int a = i % u == 0 ? 64 : 32;
    if (i % (u * u) == 0) a += 48;
    return a;
}

// Cuts the span to [rect.x, rect.x + rect.w], end included. When they don't overlap, a > b and
// nothing is drawn: x0 = 10 and x1 = 40 against rect.x = 50 give a = 50 and b = 40.
void CMangaViewAux::GPU_XLine(CImage32* image, int x0, int x1, int y, TBpp32 c, int opacity, const NRECT& rect) {
    if (image == nullptr) return;
    const int a = std::max(x0, rect.x), b = std::min(x1, rect.x + rect.w);
    if (a > b) return;
    image->DrawXLine(a, b, y, c, Alpha(opacity));
}

// Works like GPU_XLine, but along y with rect.y and rect.h.
void CMangaViewAux::GPU_YLine(CImage32* image, int x, int y0, int y1, TBpp32 c, int opacity, const NRECT& rect) {
    if (image == nullptr) return;
    const int a = std::max(y0, rect.y), b = std::min(y1, rect.y + rect.h);
    if (a > b) return;
    image->DrawYLine(x, a, b, c, Alpha(opacity));
}

// The two entry points differ only in the tiles flag, which picks the origin, the clipping of the
// spans, and the line counts and alphas below.
void CMangaViewAux::DrawGrid(CImage32* image, const NRECT& rect) { DrawGridLines(image, rect, false); }

void CMangaViewAux::DrawGridGPU(CImage32* image, const NRECT& rect) { DrawGridLines(image, rect, true); }

// The checks run in order. Nothing is drawn while skipGrid is set and a snap brush is on. Once
// zoom reaches its threshold, the pixel grid takes precedence over the set unit. Otherwise the
// centimetre unit goes to DrawGridCm, and only the pixel unit continues here.
void CMangaViewAux::DrawGridLines(CImage32* image, const NRECT& rect, bool tiles) {
    const CMangaSystem* system = System();
    const CMangaEngine* doc = view->Core();
    if (image == nullptr || system == nullptr || doc == nullptr) return;
    const CMangaAlign* align = Align();
    if (system->skipGrid && align != nullptr && align->Brush() != AlignBrushOff) return;
    const CMangaGrid& grid = system->grid;
    const double zoom = view->info->zoom;
    const bool pixelGrid = zoom >= grid.PixelGridZoom() && grid.PixelGrid();
    if (!grid.Enabled() && !pixelGrid) return;
    // Each drawing has its own origin, which is the image position of the document's top left.
    const double ox = tiles ? view->tileOriginX : view->overlayOriginX;
    const double oy = tiles ? view->tileOriginY : view->overlayOriginY;
    if (!pixelGrid && grid.Unit() == GRID_CM) {
        DrawGridCm(image, rect, tiles, ox, oy);
        return;
    }
    if (!pixelGrid && grid.Unit() != GRID_PIXEL) return;  // the inch unit draws no lines

    const double scale = view->drawScale;
    const int W = doc->width, H = doc->height;
    // The pixel grid puts a line on every document pixel; a set cell size below 1 is raised to 1.
    const int cx = pixelGrid ? 1 : std::max(grid.PixelX(), 1), cy = pixelGrid ? 1 : std::max(grid.PixelY(), 1);
    // The tile drawing keeps no subdivisions and counts whole cells only.
    const int s = pixelGrid || tiles ? 1 : std::max(grid.Subdiv(), 1);
    // Tile lines count whole cells only, W / cx rounded down. Software lines count rounded-up
    // cells times subdivisions: W = 1000, cx = 64 and s = 4 give 16 · 4 = 64 columns, each stepX =
    // 16 · scale image pixels apart.
    const int n = tiles ? W / cx : CeilDiv(W, cx) * s, m = tiles ? H / cy : CeilDiv(H, cy) * s;
    const double stepX = cx * scale / s, stepY = cy * scale / s;
    const int u = grid.PixelGridUnit();
    // In the software drawing each s-th line is a cell edge and gets the major alpha; in the tile
    // drawing each tenth line gets the stronger alpha.
    const auto alpha = [&](int i) {
        if (tiles) return i % 10 == 0 ? kTenthAlpha : kTileAlpha;
        return i % s == 0 ? kMajorAlpha : kMinorAlpha;
    };

    // Columns run down the document's height in image coordinates. Index 0, the left edge, is
    // never drawn because the loop starts at 1.
    const Lines columns{image, rect, tiles, true, TruncSat(oy), TruncSat(TruncSat(H * scale) + oy), image->Width()};
    for (int i = 1; i <= n; ++i) {
        // Flooring before the cast rounds negative positions down, so −0.5 becomes −1 rather than
        // 0.
        const int x = TruncSat(std::floor(stepX * i + ox));
        if (!columns.Inside(x)) continue;
        if (pixelGrid)
            columns.DrawPixel(x, PixelGridAlpha(i, u));
        else
            columns.Draw(x, kGridColor, alpha(i));
    }
    // Rows mirror the columns and span the document's width.
    const Lines rows{image, rect, tiles, false, TruncSat(ox), TruncSat(TruncSat(W * scale) + ox), image->Height()};
    for (int i = 1; i <= m; ++i) {
        const int y = TruncSat(std::floor(stepY * i + oy));
        if (!rows.Inside(y)) continue;
        if (pixelGrid)
            rows.DrawPixel(y, PixelGridAlpha(i, u));
        else
            rows.Draw(y, kGridColor, alpha(i));
    }
}

// Draws lines every CmX by CmY centimetres, converted to document pixels with the document's dpi
// and then to image pixels with drawScale.
void CMangaViewAux::DrawGridCm(CImage32* image, const NRECT& rect, bool tiles, double ox, double oy) {
    const CMangaEngine* doc = view->Core();
    const CMangaGrid& grid = System()->grid;
    const double scale = view->drawScale, zoom = view->info->zoom;
    const int W = doc->width, H = doc->height, dpi = doc->Dpi();
    // A zero or negative cell size would divide by zero in the counts below, so nothing is drawn.
    if (grid.CmX() <= 0 || grid.CmY() <= 0) return;
    // nx and ny count the whole cells that fit in the document; a partial last cell gets no
    // closing centimetre line.
    const int nx = TruncSat(Pixel2Cm(W, dpi) / grid.CmX()), ny = TruncSat(Pixel2Cm(H, dpi) / grid.CmY());
    const double cellX = Cm2Pixel(grid.CmX(), dpi), cellY = Cm2Pixel(grid.CmY(), dpi);
    const double stepX = cellX * scale, stepY = cellY * scale;
    const Lines columns{image, rect, tiles, true, TruncSat(oy), TruncSat(scale * H + oy), image->Width()};
    const Lines rows{image, rect, tiles, false, TruncSat(ox), TruncSat(scale * W + ox), image->Height()};

    // The tile drawing asks the grid whether to show millimetre lines. The software drawing shows
    // them only for 1 cm cells that appear wider than kMmGridPixels at the current zoom.
    const bool mm = tiles ? grid.ShowMiliGrid(scale, dpi)
                          : zoom * cellX > kMmGridPixels && grid.CmX() == 1.0 && grid.CmY() == 1.0;
    if (mm) {
        // Within each ten tenth-lines, the fifth gets the half-centimetre alpha and the rest, the
        // tenth included, get the millimetre alpha.
        const auto alpha = [](int i) { return i % 5 == 0 && i % 10 != 0 ? kHalfCmAlpha : kMmAlpha; };
        // The loop runs ten lines past the last whole cell, so millimetres also cross the partial
        // cell at the edge: nx = 21 gives 220 lines.
        for (int i = 1; i <= nx * 10 + 10; ++i) {
            const int x = TruncSat(std::floor(stepX * i / 10 + ox));
            if (columns.Inside(x)) columns.Draw(x, kGridColor, alpha(i));
        }
        for (int i = 1; i <= ny * 10 + 10; ++i) {
            const int y = TruncSat(std::floor(stepY * i / 10 + oy));
            if (rows.Inside(y)) rows.Draw(y, kGridColor, alpha(i));
        }
    }
    // These are drawn after the millimetre lines, so on each tenth line the centimetre alpha goes
    // over the millimetre one.
    for (int i = 1; i <= nx; ++i) {
        const int x = TruncSat(std::floor(stepX * i + ox));
        if (columns.Inside(x)) columns.Draw(x, kGridColor, kCmAlpha);
    }
    for (int i = 1; i <= ny; ++i) {
        const int y = TruncSat(std::floor(stepY * i + oy));
        if (rows.Inside(y)) rows.Draw(y, kGridColor, kCmAlpha);
    }
}

// Draws each guide as a full line across the window image. Dir 0 is a vertical guide at x = pos
// running from y = −H to 2H in document units; any other dir is a horizontal guide from x = −W to
// 2W. ToClient maps both ends to the window.
void CMangaViewAux::DrawGuide(CImage32* image, const NRECT&, bool skip) {
    const CMangaSystem* system = System();
    const CMangaEngine* doc = view->Core();
    if (skip || image == nullptr || system == nullptr || doc == nullptr || !system->guideShow || doc->guides.empty())
        return;
    const double W = doc->width, H = doc->height;
    for (const CMangaGuideData& g : doc->guides) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (g.dir == 0) {
            ToClient(g.pos, -H, &x0, &y0);
            ToClient(g.pos, 2 * H, &x1, &y1);
        } else {
            ToClient(-W, g.pos, &x0, &y0);
            ToClient(2 * W, g.pos, &x1, &y1);
        }
        DrawLine(image, x0, y0, x1, y1, kGuideColor, 255);
    }
}

}  // namespace neet
