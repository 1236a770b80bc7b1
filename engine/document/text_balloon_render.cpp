// Drawing a text balloon. The lines are measured with the renderer first, so
// that the surface is made once at the block's size; the surface is a 32-bit
// display image (black glyphs on white, read back as coverage) for smooth
// text, or a 1-bit section (white glyphs on black) for hard text.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/utility.h"
#include "engine/document/text_balloon.h"
#include "engine/image/blt.h"
#include "engine/image/blt_rot.h"
#include "engine/image/image.h"
#include "engine/image/image_view.h"
#include "engine/image/mask_morphology.h"
#include "engine/image/memory_image.h"
#include "engine/image/rect_blt.h"
#include "engine/image/rotate90.h"
#include "engine/image/text_render.h"

namespace neet {

namespace {

// Sizes and the block of one drawing.
struct Layout {
    int charSize = 0;
    int charMargin = 0;
    int lineMargin = 0;
    int64_t blockW = 0;
    int64_t blockH = 0;
    std::vector<int> widths;  // each line's measured width, for the alignment
};

// A size in pixels. Beyond the largest canvas side nothing could hold the
// glyphs anyway, and the renderer is spared absurd fonts.
int PixelSize(const CTextBalloon& b, double size, int dpi) {
    return TruncSat(b.SizeToPixel(size, dpi), kMaxCanvasSide);
}

void ApplyStyle(const CTextBalloon& b, const Layout& l, CTextRender& text) {
    text.SetFont(b.faceName, b.charSet);
    text.SetBold(b.bold);
    text.SetItalic(b.italic);
    text.SetStrikeOut(b.strike);
    text.SetUnderline(b.under);
    text.SetCharSize(l.charSize);
    text.SetCharMargin(l.charMargin);
}

// Each line measured at (0, 0), moved below the ones before it and lengthened
// by the line margin; the block is their bounding box. Italic glyphs lean
// past their cells by about half a size; a negative margin would pull the
// last glyphs out of the image, so the block keeps their full height.
Layout Measure(const CTextBalloon& b, int dpi, CTextRender& text, win::HDC dc) {
    Layout l;
    l.charSize = PixelSize(b, b.charSize, dpi);
    l.charMargin = PixelSize(b, b.charMargin, dpi);
    l.lineMargin = PixelSize(b, b.lineMargin, dpi);
    ApplyStyle(b, l, text);
    bool any = false;
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, down = 0;
    for (const std::wstring& line : b.lines) {
        NRECT r;
        text.DrawString(dc, line, 0, 0, &r, false);
        l.widths.push_back(r.w);
        const int64_t y = r.y + down, h = int64_t{r.h} + l.lineMargin;
        down += h;
        if (r.x == 0 && y == 0 && r.w == 0 && h == 0) continue;  // an empty rectangle adds nothing
        if (!any) {
            x0 = r.x, y0 = y, x1 = int64_t{r.x} + r.w, y1 = y + h;
            any = true;
        }
        x0 = std::min<int64_t>(x0, r.x);
        y0 = std::min(y0, y);
        x1 = std::max<int64_t>(x1, int64_t{r.x} + r.w);
        y1 = std::max(y1, y + h);
    }
    l.blockW = x1 - x0;
    l.blockH = y1 - y0;
    if (b.italic) l.blockW += l.charSize / 2;
    if (l.lineMargin < 0) l.blockH += static_cast<int64_t>(b.lines.size()) * -int64_t{l.lineMargin};
    return l;
}

// Whether a surface of w × h can exist.
bool Drawable(int64_t w, int64_t h) { return w >= 1 && h >= 1 && w <= kMaxCanvasSide && h <= kMaxCanvasSide; }

// The lines drawn from (border, border) down, each placed by the alignment.
void DrawLines(const CTextBalloon& b, const Layout& l, CTextRender& text, win::HDC dc, int border) {
    const int blockW = static_cast<int>(l.blockW);
    int y = border;
    for (size_t i = 0; i < b.lines.size(); ++i) {
        const int w = l.widths[i];
        int x = border;
        if (b.align == 1) x += blockW / 2 - w / 2;
        if (b.align == 2) x += blockW - w;
        NRECT r;
        text.DrawString(dc, b.lines[i], x, y, &r, true);
        y += r.h + l.lineMargin;
    }
}

// out becomes w × h and transparent: the outline (the coverage grown by the
// edge radius) in the edge colour, and the coverage over it in the text colour.
bool Compose(const CTextBalloon& b, CImage8& coverage, int edge, CImage32* out) {
    CImage8 grown;
    if (!grown.Copy(coverage) || !out->Resize(coverage.Width(), coverage.Height())) return false;
    ExtendRound(&grown, edge);
    out->Fill(TBpp32(0));
    CBltInfo<TBpp32> info;
    info.type = TBltType::NormalDA;
    info.opacity = 255;
    info.color = b.edgeColor;
    BltRect(&info, out, 0, 0, &grown, 0, 0, grown.Width(), grown.Height());
    info.color = b.textColor;
    BltRect(&info, out, 0, 0, &coverage, 0, 0, coverage.Width(), coverage.Height());
    return true;
}

// Smooth glyphs: black on white, read back as coverage (255 − grey).
bool DrawSmooth(const CTextBalloon& b, int dpi, int edge, CImage32* out) {
    CImageViewWin32 surface;
    CTextRender text;
    text.SetColor(TBpp32(0xFF000000u));
    text.SetAA(true);
    const Layout l = Measure(b, dpi, text, surface.MemoryDC());
    const int64_t w = l.blockW + 2 * int64_t{edge}, h = l.blockH + 2 * int64_t{edge};
    if (!Drawable(w, h) || !surface.Resize(static_cast<int>(w), static_cast<int>(h))) return false;
    surface.Fill(TBpp32(0xFFFFFFFFu));
    DrawLines(b, l, text, surface.MemoryDC(), edge);
    surface.Filter(FILTER_OR, TBpp32(0xFF000000u));
    const int W = surface.Width(), H = surface.Height();
    if (edge == 0) {
        // The text colour's own alpha is not used here: the coverage is the alpha.
        if (!out->Resize(W, H)) return false;
        const uint32_t rgb = b.textColor.value & 0x00FFFFFFu;
        for (int y = 0; y < H; ++y) {
            const TBpp32* s = surface.PixelAddress(0, y);
            TBpp32* d = out->PixelAddress(0, y);
            for (int x = 0; x < W; ++x) d[x] = TBpp32(uint32_t(255 - ARGB2Y(s[x])) << 24 | rgb);
        }
        return true;
    }
    CImage8 coverage;
    if (!coverage.Resize(W, H)) return false;
    for (int y = 0; y < H; ++y) {
        const TBpp32* s = surface.PixelAddress(0, y);
        TBpp8* d = coverage.PixelAddress(0, y);
        for (int x = 0; x < W; ++x) d[x] = TBpp8(static_cast<uint8_t>(255 - ARGB2Y(s[x])));
    }
    return Compose(b, coverage, edge, out);
}

// Hard glyphs: white bits on a black section.
bool DrawBits(const CTextBalloon& b, int dpi, int border, CImage1* bits, Layout* layout) {
    CImageWin section;
    CTextRender text;
    text.SetColor(TBpp32(0xFFFFFFFFu));
    text.SetBGColor(TBpp32(0xFF000000u));
    text.SetAA(false);
    if (!section.Create1(1, 1)) return false;
    *layout = Measure(b, dpi, text, section.hDC());
    const int64_t w = layout->blockW + 2 * int64_t{border}, h = layout->blockH + 2 * int64_t{border};
    if (!Drawable(w, h) || !section.Create1(static_cast<int>(w), static_cast<int>(h))) return false;
    DrawLines(b, *layout, text, section.hDC(), border);
    return section.Paste(bits);
}

bool DrawHard(const CTextBalloon& b, int dpi, int edge, CImage32* out) {
    CImage1 bits;
    Layout l;
    if (!DrawBits(b, dpi, edge, &bits, &l)) return false;
    CImage8 coverage;
    if (!coverage.Resize(bits.Width(), bits.Height())) return false;
    coverage.Fill(TBpp8(0));
    CBltInfo<TBpp8> info;
    info.type = TBltType::Copy;
    BltRect(&info, &coverage, 0, 0, &bits, 0, 0, bits.Width(), bits.Height());
    return Compose(b, coverage, edge, out);
}

// The finished image turned by the rotation about its centre, into the
// bounding box of the turned rectangle.
bool RotateImage(const CTextBalloon& b, CImage32* out) {
    CImage32 scratch;
    if (!scratch.Copy(out)) return false;
    const NRECT r(0, 0, scratch.Width(), scratch.Height());
    double rw = 0, rh = 0;
    MinRotRect(&r, b.rotRad, &rw, &rh);
    const int64_t w = CeilSat(rw), h = CeilSat(rh);
    if (!Drawable(w, h) || !out->Resize(static_cast<int>(w), static_cast<int>(h))) return false;
    out->Fill(TBpp32(0));
    BltRot(out, &scratch, -b.rotRad, 1.0, b.antiAlias, nullptr, 0, 0, out->Width(), out->Height(), scratch.Width() / 2,
           scratch.Height() / 2);
    return true;
}

}  // namespace

bool CTextBalloon::UpdateImage(CImage32* out, int dpi) const {
    if (out == nullptr) return false;
    // A negative outline has no meaning; it would only shrink the surface
    // and cut the glyphs.
    const int edge = std::clamp(edgePixel, 0, kMaxCanvasSide);
    bool done = antiAlias ? DrawSmooth(*this, dpi, edge, out) : DrawHard(*this, dpi, edge, out);
    if (done && column) {
        CImage32 work;
        RotRight(*out, work, nullptr);
    }
    // A rotation that is no number would turn the text into nothing: such a
    // balloon is drawn unturned.
    if (done && rotRad != 0 && std::isfinite(rotRad)) done = RotateImage(*this, out);
    if (!done) {
        out->Resize(1, 1);
        out->Fill(TBpp32(0));
    }
    return done;
}

bool CTextBalloon::UpdateImage(CImage1* out, int dpi) const {
    if (out == nullptr) return false;
    CImage1 bits;
    Layout l;
    bool done = DrawBits(*this, dpi, 0, &bits, &l);
    if (done && column) {
        CImage1 work;
        RotRight(bits, work, nullptr);
    }
    if (done) done = out->Copy(bits);
    if (!done) {
        out->Resize(1, 1);
        out->Fill(TBpp1(0));
    }
    return done;
}

}  // namespace neet
