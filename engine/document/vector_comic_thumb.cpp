// The comic page template (the printer's frames and trim marks of the whole
// canvas) and the two thumbnails every object keeps for the object list.
#include <vector>

#include "engine/base/numeric.h"
#include "engine/document/vector_object.h"
#include "engine/image/draw_line.h"
#include "engine/image/resample.h"

namespace neet {

namespace {

constexpr TBpp32 kBlack{0xFF000000u};

// The outline of the pixels (x0, y0) … (x1, y1): the top and bottom lines and
// the two sides between them, so that no corner is blended twice.
void DrawBox(CImage32* image, int x0, int y0, int x1, int y1, TBpp32 colour, unsigned char opacity) {
    DrawLine(image, x0, y0, x1, y0, colour, opacity);
    if (y1 != y0) DrawLine(image, x0, y1, x1, y1, colour, opacity);
    if (y1 - y0 < 2) return;
    DrawLine(image, x0, y0 + 1.0, x0, y1 - 1.0, colour, opacity);
    if (x1 != x0) DrawLine(image, x1, y0 + 1.0, x1, y1 - 1.0, colour, opacity);
}

}  // namespace

void CMangaVector::DrawComicTemplate(CImage32* image, const CRenderVectorInfo* info) const {
    const int dpi = CanvasDpi();
    const auto P = [dpi](double cm) { return Cm2Pixel(cm, dpi); };
    const double s = info->sx, t = info->sy;
    const double cx = CanvasWidth() * s * 0.5 + info->ox, cy = CanvasHeight() * t * 0.5 + info->oy;
    const double L = P(2.0) * s;  // length of a trim mark
    const double cut = P(prop.cutSize) * s;
    const double hw = P(prop.outerWidth) * 0.5 * s, hh = P(prop.outerHeight) * 0.5 * t;
    const double off = P(prop.openOffset) * s;
    std::vector<double> pages{cx};
    if (prop.open) pages = {cx - hw - off, cx + hw + off};

    if (!info->hideGuides) {
        constexpr TBpp32 kGuide{0xFF0040FFu};
        constexpr unsigned char kGuideOpacity = 96;
        // The drawing area, the trim and the bleed frames, each two pixels
        // thick (its pixels' outline and the outline just outside).
        const double frames[3][2] = {{P(prop.innerWidth) * s, P(prop.innerHeight) * t},
                                     {P(prop.outerWidth) * s, P(prop.outerHeight) * t},
                                     {P(prop.outerWidth + 2 * prop.cutSize) * s, P(prop.outerHeight + 2 * prop.cutSize) * t}};
        const double c1 = P(1.0) * s;  // half the centre cross
        for (double px : pages) {
            for (const auto& f : frames) {
                const int x0 = TruncSat(px - f[0] * 0.5), y0 = TruncSat(cy - f[1] * 0.5);
                const int iw = TruncSat(f[0]), ih = TruncSat(f[1]);
                DrawBox(image, x0, y0, x0 + std::max(1, iw - 1), y0 + std::max(1, ih - 1), kGuide, kGuideOpacity);
                DrawBox(image, x0 - 1, y0 - 1, x0 + iw, y0 + ih, kGuide, kGuideOpacity);
            }
            const int row = TruncSat(cy), column = TruncSat(px);
            for (int y : {row, row - 1})
                DrawLine(image, TruncSat(px - c1), y, TruncSat(px + c1), y, kGuide, kGuideOpacity);
            for (int x : {column, column - 1})
                DrawLine(image, x, TruncSat(cy - c1), x, TruncSat(cy + c1), kGuide, kGuideOpacity);
        }
    }

    // Trim marks, three pixels thick, pointing away from the page: at each
    // corner of the bleed box the bleed line and the trim line a bleed
    // further in, and centre marks on every side (on a spread, above and
    // below each page's centre, none at the spine).
    const double span = prop.open ? 2 * hw + off : hw;
    const double bx0 = cx - span - cut, bx1 = cx + span + cut;
    const double by0 = cy - hh - cut, by1 = cy + hh + cut;
    const auto across = [&](double x0, double x1, double y) {  // a horizontal mark
        DrawLineX3(image, TruncSat(x0), TruncSat(y), TruncSat(x1), TruncSat(y), kBlack, 255);
    };
    const auto down = [&](double x, double y0, double y1) {  // a vertical mark
        DrawLineY3(image, TruncSat(x), TruncSat(y0), TruncSat(x), TruncSat(y1), kBlack, 255);
    };
    // Corners: the side (−1 left or top, +1 right or bottom) sets where the
    // marks point and on which side of the bleed line the trim line lies.
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
            const double bx = sx < 0 ? bx0 : bx1, by = sy < 0 ? by0 : by1;
            for (double x : {bx, bx - sx * cut}) down(x, by, by + sy * L);
            for (double y : {by, by - sy * cut}) across(bx, bx + sx * L, y);
        }
    }
    across(bx0 - L, bx0, cy);
    across(bx1, bx1 + L, cy);
    for (double px : pages) {
        down(px, by0 - L, by0);
        down(px, by1, by1 + L);
    }
}

int CMangaVector::ThumbBpp() const {
    const bool pixels = prop.type == VectorImage || prop.type == VectorText;
    return pixels && (bpp == 8 || bpp == 1) ? 8 : 32;
}

void CMangaVector::ResizeThumb() {
    NRECT size(0, 0, kThumbSize, kThumbSize);
    const auto fit = [&size](int w, int h) { FitRect(kThumbSize, kThumbSize, w, h, &size); };
    if (prop.type == VectorComic) {
        const int shortSide = kThumbSize * 7 / 10;  // a page lies upright, a spread on its side
        size = prop.open ? NRECT(0, 0, kThumbSize, shortSide) : NRECT(0, 0, shortSide, kThumbSize);
    } else if (prop.type == VectorImage || prop.type == VectorText) {
        if (bpp == 32) fit(image32.Width(), image32.Height());
        if (bpp == 8) fit(image8.Width(), image8.Height());
        if (bpp == 1) fit(image1.Width(), image1.Height());
    } else {
        const NRECT r = RegionRect();
        fit(r.w, r.h);
    }
    thumb32.Resize(size.w, size.h);
    thumb8.Resize(size.w, size.h);
    thumb32.Fill(TBpp32(0xFFFFFFFFu));
    thumb8.Fill(TBpp8(0));
}

bool CMangaVector::UpdateThumb(CImage32* t32, CImage8* t8) {
    if (t32 == nullptr || t8 == nullptr) return false;
    const int tw = t32->Width(), th = t32->Height();
    if (prop.type == VectorComic) {
        // A page icon, or two side by side for a spread.
        constexpr unsigned char kIcon = 64;
        t32->Fill(TBpp32(0xFFFFFFFFu));
        if (!prop.open) {
            DrawBox(t32, 4, 4, tw > 9 ? tw - 5 : 5, th > 9 ? th - 5 : 5, kBlack, kIcon);
            DrawBox(t32, 8, 8, tw > 17 ? tw - 9 : 9, th > 17 ? th - 9 : 9, kBlack, kIcon);
        } else {
            const int half = tw / 2;
            for (int p = 0; p < 2; ++p) {
                const int o = p * half;
                DrawBox(t32, o + 3, 3, o + 3 + std::max(1, half - 7), th > 7 ? th - 4 : 4, kBlack, kIcon);
                DrawBox(t32, o + 6, 6, o + 6 + std::max(1, half - 13), th > 13 ? th - 7 : 7, kBlack, kIcon);
            }
        }
        return true;
    }
    if (prop.type == VectorImage || prop.type == VectorText) {
        if (bpp == 32) Stretch32(t32, &image32, 0, 0, tw, th, StretchAreaAverage, nullptr);
        if (bpp == 8) Stretch8(t8, &image8, 0, 0, tw, th, StretchAreaAverage, nullptr);
        if (bpp == 1) Stretch1to8(t8, &image1, 0, 0, tw, th, StretchAreaAverage, nullptr);
        return true;
    }
    // Shapes rendered over their area with a margin of an eighth (3D scenes
    // fill theirs), always anti-aliased.
    NRECT r = RegionRect();
    if (prop.type != Vector3D) r.Extend(r.w / 8, r.h / 8);
    t32->Fill(TBpp32(0u));
    CRenderVectorInfo info;
    info.sx = static_cast<double>(tw) / r.w;
    info.sy = static_cast<double>(th) / r.h;
    info.ox = -r.x * info.sx;
    info.oy = -r.y * info.sy;
    info.aaMode = 1;
    RenderObject(t32, &info);
    return true;
}

}  // namespace neet
