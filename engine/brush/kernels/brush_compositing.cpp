// How the write-back composes work images into a layer beyond a plain blend:
// the clone stamp, the soft-edge mix, the colour-only copy of the smudging
// brushes on a locked layer, the pattern brush, the script brush's
// write-back rules, and the shape tools' entry.
#include <algorithm>

#include "engine/base/numeric.h"
#include "engine/base/tool_state.h"
#include "engine/brush/kernels/brush_rows.h"
#include "engine/brush/manga_brush.h"
#include "engine/brush/stroke_material.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/blend_pixel_inline.h"

namespace neet {

using blend::Div255;

namespace brush_rows {

// Coverage is read at the mask offset and skips empty rows, so a row with no coverage leaves the
// span untouched; the source is read at (sx, sy) without skipping, and columns beyond it read as
// 0.
void CStampStep::operator()(TBpp32* row, int y, int x, int w, int slot) const {
    const auto cover = ReadRow(coverage, slot, x, y, w, mx, my, true);
    if (!cover) return;
    const auto from = ReadRow(src, slot, x, y, w, sx, sy, false);
    for (int i = cover.x0; i < cover.x1; ++i) {
        // The coverage byte is the strength of the stamp; pixels with no coverage keep the
        // destination as it is.
        const uint8_t m = cover.row[i + mx].value;
        if (m == 0) continue;
        const TBpp32 c = from.At(i);
        if (keepAlpha)
            PixelSet(&row[i], &c, m);
        else
            PixelSetDA(&row[i], &c, m);
    }
}

// Weight is read at the mask offset, and any column outside it reads 0, which leaves base there.
// For example, with weight 64, base red 200 and over red 0, red becomes Div255(200 × 191), about
// 150.
void CBlendStep32::operator()(TBpp32* row, int y, int x, int w, int slot) const {
    const auto a = ReadRow(base, slot, x, y, w, 0, 0, false);
    const auto b = ReadRow(over, slot, x, y, w, 0, 0, false);
    const auto l = ReadRow(weight, slot, x, y, w, mx, my, true);
    for (int i = x; i < x + w; ++i) {
        const TBpp32 pa = a.At(i), pb = b.At(i);
        const uint32_t wl = l.At(i).value, wa = 255 - wl;
        // A fully transparent base pixel has no colour worth mixing, so its colour comes from over
        // unchanged; alpha is still mixed below.
        TBpp32 out = pb;
        if (pa.a != 0) {
            out.r = static_cast<uint8_t>(Div255(pa.r * wa + pb.r * wl));
            out.g = static_cast<uint8_t>(Div255(pa.g * wa + pb.g * wl));
            out.b = static_cast<uint8_t>(Div255(pa.b * wa + pb.b * wl));
        }
        // With keepAlpha the base alpha is kept as it is, whatever the weight.
        out.a = keepAlpha ? pa.a : static_cast<uint8_t>(Div255(pa.a * wa + pb.a * wl));
        row[i] = out;
    }
}

// The single-channel form of the same mix: weight 0 gives base, 255 gives over, and absent images
// read as 0.
void CBlendStep8::operator()(TBpp8* row, int y, int x, int w, int slot) const {
    const auto a = ReadRow(base, slot, x, y, w, 0, 0, false);
    const auto b = ReadRow(over, slot, x, y, w, 0, 0, false);
    const auto l = ReadRow(weight, slot, x, y, w, mx, my, true);
    for (int i = x; i < x + w; ++i) {
        const uint32_t wl = l.At(i).value;
        row[i].value = static_cast<uint8_t>(Div255(b.At(i).value * wl + a.At(i).value * (255 - wl)));
    }
}

// Every column the work image covers is copied, even when its colour is 0. The mask keeps the
// layer's top byte and replaces the lower three bytes with the narrowed work colour.
void CColourCopyStep::operator()(TBpp32* row, int y, int x, int w, int slot) const {
    const auto s = ReadRow(work, slot, x, y, w, mx, my, false);
    for (int i = s.x0; i < s.x1; ++i) {
        const uint32_t colour = Bpp32(s.row[i + mx]).value & 0x00FFFFFFu;
        row[i].value = (row[i].value & 0xFF000000u) | colour;
    }
}

namespace {

// A texture pixel laid over white, as a sheet of paper shows it.
TBpp32 OverWhite(TBpp32 p) {
    // Painting p at full strength onto opaque white gives the colour a translucent texel shows on
    // paper.
    TBpp32 white(0xFFFFFFFFu);
    PixelSet(&white, &p, 255);
    return white;
}

// Ranges from 0 to 765. Divided by 3 it is the mean brightness, and the test "< 384" splits that
// range at about half.
int Sum3(TBpp32 p) { return p.r + p.g + p.b; }

}  // namespace

// The sources are tried in a fixed order (material, t32, t8, t1), and each later one overwrites f
// or its alpha. In colour mode the alpha is darkness: a grey texel (128,128,128,255) sums to 384,
// which gives alpha 255 − 128 = 127.
void CPatternStep32::operator()(TBpp32* row, int y, int x, int w, int slot) const {
    if (source.missing) return;
    const auto d = ReadRow(density, slot, x, y, w, mx, my, true);
    if (!d) return;
    TBpp32 f = base;  // a source that does not set f leaves the previous pixel's
    for (int i = d.x0; i < d.x1; ++i) {
        const uint32_t l = d.row[i + mx].value;
        if (l == 0) continue;
        if (source.material != nullptr) {
            if (colourMode)
                f.a = source.material->gray.PixelGetLoop(i, y).value;
            else
                f = source.material->PixelGetLoop(i, y);
        }
        if (source.t32 != nullptr) {
            const TBpp32 p = source.t32->PixelGetLoop(i, y);
            if (colourMode)
                f.a = static_cast<uint8_t>(255 - Sum3(OverWhite(p)) / 3);
            else
                f = p;
        }
        if (source.t8 != nullptr) f.a = source.t8->PixelGetLoop(i, y).value;
        if (source.t1 != nullptr) f.a = source.t1->PixelGetLoop(i, y).value != 0 ? 255 : 0;
        TBpp32& px = row[i];
        // Erasing lowers alpha by f.a × l / 255, floored at 0. For example, f.a 255 and l 128 give
        // 128, so alpha 200 becomes 72; products below 255 change nothing.
        if (erase) {
            const uint32_t o = f.a * l;
            if (o >= 255) px.a = static_cast<uint8_t>(px.a > o / 255 ? px.a - o / 255 : 0);
        } else if (keepAlpha) {
            PixelSet(&px, &f, static_cast<uint8_t>(l));
        } else {
            PixelSetDA(&px, &f, static_cast<uint8_t>(l));
        }
    }
}

// Computes a darkness h and may scale the density l. Skipping when no source is set keeps h from
// being written as 0.
void CPatternStep8::operator()(TBpp8* row, int y, int x, int w, int slot) const {
    if (source.missing || !source.Any()) return;
    const auto d = ReadRow(density, slot, x, y, w, mx, my, true);
    if (!d) return;
    for (int i = d.x0; i < d.x1; ++i) {
        uint32_t l = d.row[i + mx].value;
        if (l == 0) continue;
        uint32_t h = 0;
        if (source.material != nullptr) {
            if (source.material->translucent) {
                const TBpp32 p = source.material->PixelGetLoop(i, y);
                h = static_cast<uint32_t>(255 - Sum3(p) / 3);
                if (p.a != 255) l = p.a * l / 255;
            } else {
                h = source.material->gray.PixelGetLoop(i, y).value;
            }
        }
        // A partly transparent texel is judged over white and scales the density. For example, p.a
        // 128 and l 200 give l = 128 × 200 / 255 = 100. Fully transparent texels leave the pixel
        // alone.
        if (source.t32 != nullptr) {
            const TBpp32 p = source.t32->PixelGetLoop(i, y);
            if (p.a == 0) continue;
            int s = Sum3(p);
            if (p.a != 255) {
                s = Sum3(OverWhite(p));
                l = p.a * l / 255;
            }
            h = static_cast<uint32_t>(255 - s / 3);
        }
        if (source.t8 != nullptr) h = source.t8->PixelGetLoop(i, y).value;
        if (source.t1 != nullptr) h = source.t1->PixelGetLoop(i, y).value != 0 ? 255 : 0;
        const uint32_t v = row[i].value;
        if (erase) {
            if (l * h >= 255) row[i].value = static_cast<uint8_t>(v > l * h / 255 ? v - l * h / 255 : 0);
        } else {
            // At full density the darkness is written directly; otherwise it is mixed with the old
            // value, l/255 of h.
            row[i].value = static_cast<uint8_t>(l == 255 ? h : (h * l + v * (255 - l)) / 255);
        }
    }
}

// A pattern pixel is set when it is dark (sum below 384) or its grey value is at least 128;
// transparent material texels are holes.
void CPatternStep1::operator()(TBpp1* row, int y, int x, int w, int slot) const {
    if (source.missing || !source.Any()) return;
    const auto d = ReadRow(density, slot, x, y, w, mx, my, true);
    if (!d) return;
    for (int i = d.x0; i < d.x1; ++i) {
        const uint32_t l = d.row[i + mx].value;
        if (l == 0) continue;
        bool bit = false;
        if (source.material != nullptr) {
            if (source.material->translucent) {
                const TBpp32 p = source.material->PixelGetLoop(i, y);
                if (p.a < 128) continue;
                bit = Sum3(p) < 384;
            } else {
                bit = source.material->gray.PixelGetLoop(i, y).value >= 128;
            }
        }
        if (source.t32 != nullptr) {
            const TBpp32 p = source.t32->PixelGetLoop(i, y);
            // Mostly transparent texture pixels are holes, as the tip
            // material's are.
            if (p.a < 128) continue;
            bit = Sum3(p) < 384;
        }
        if (source.t8 != nullptr) bit = source.t8->PixelGetLoop(i, y).value >= 128;
        if (source.t1 != nullptr) bit = source.t1->PixelGetLoop(i, y).value != 0;
        // Pixel i lives in byte i / 8, at bit i mod 8 counted from the low bit.
        uint8_t& byte = row[i >> 3].value;
        const uint8_t mask = static_cast<uint8_t>(1u << (i & 7));
        if (erase) {
            // Erasing clears only where the pattern is set and density is at least half. Painting
            // writes the pattern bit, set or clear, at any nonzero density.
            if (bit && l >= 128) byte = static_cast<uint8_t>(byte & ~mask);
        } else {
            byte = static_cast<uint8_t>(bit ? byte | mask : byte & ~mask);
        }
    }
}

namespace {

// While the brush pen, the selection pen or the preview draws, the brush's first tip is used, and
// a null or empty tip marks the source missing. Otherwise the brush's three textures are used, and
// any of them may be null.
CPatternSource PatternSource(const CMangaBrush& brush, const CBrushInfo* info) {
    CPatternSource s;
    const CMangaTool* tool = MangaTool();
    if (tool->IsBrushPen() || tool->IsSelectPen() || brush.drawingPreview) {
        double ratio;
        CStrokeMaterial* tip = info != nullptr ? info->FirstMaterial(&ratio) : nullptr;
        if (tip == nullptr || tip->Empty())
            s.missing = true;
        else
            s.material = tip;
        return s;
    }
    s.t32 = brush.texture32;
    s.t8 = brush.texture8;
    s.t1 = brush.texture1;
    return s;
}

}  // namespace

CPatternStep32 PatternStep32(const CMangaBrush& brush, const CBrushInfo* info, const CMangaBrushUpdateInfo* update) {
    // Colour mode is property 0 equal to 1. Only then does the update colour become the base;
    // otherwise the base is the fixed value 0xFF000000u.
    const bool colourMode = info != nullptr && info->prop.value[0] == 1;
    const TBpp32 base = colourMode && update != nullptr ? update->color : TBpp32(0xFF000000u);
    return {PatternSource(brush, info), brush.buffer32.density8, brush.maskOffsetX, brush.maskOffsetY, colourMode, base,
            brush.tmpEraser,      brush.protectAlpha};
}

CPatternStep8 PatternStep8(const CMangaBrush& brush, const CBrushInfo* info) {
    return {PatternSource(brush, info), brush.buffer8.density8, brush.maskOffsetX, brush.maskOffsetY, brush.tmpEraser};
}

CPatternStep1 PatternStep1(const CMangaBrush& brush, const CBrushInfo* info) {
    return {PatternSource(brush, info), brush.buffer1.density8, brush.maskOffsetX, brush.maskOffsetY, brush.tmpEraser};
}

}  // namespace brush_rows

using namespace brush_rows;

// shapeMode is set only for the duration of this one Update and cleared afterwards, so later plain
// updates run without it.
bool CMangaBrush::UpdateShape(CBrushStroke* stroke, CMangaBrushUpdateInfo* info, int start, int end, NRECT* out) {
    shapeMode = true;
    const bool placed = Update(stroke, info, start, end, out);
    shapeMode = false;
    return placed;
}

void CMangaBrush::BltParam(const CBrushInfo* brush, double w, double* radius, int* count, bool* pen,
                           bool* eraser) const {
    const double p = brush != nullptr ? brush->prop.value[0] : 0.0;
    // The radius runs from w/32 at property 0 to w/6 at property 100. For example, w 96 and
    // property 50 give 3 + 13 × 0.5 = 9.5, and the count comes from 9.5 × 3 + 2 = 30.5.
    const double r = (w / 6 - w * 0.03125) * p / 100 + w * 0.03125;
    *radius = r;
    *count = TruncSat(r * 3.0 + 2.0);
    // Pen or eraser is reported only for a script brush in script mode 1, and tmpEraser chooses
    // which of the two.
    const bool blit = type == BRUSH_PROGRAM && scriptMode == 1;
    *pen = blit && !tmpEraser;
    *eraser = blit && tmpEraser;
}

// True only when at least one flag is set and the dirty rectangle of scriptDirty is wider or
// taller than 1000.
bool CMangaBrush::UseDirty(bool a, bool b) const {
    if (!a && !b) return false;
    NRECT cells;
    scriptDirty.GetRect(&cells);
    return cells.w > 1000 || cells.h > 1000;
}

void CMangaBrush::BltStamp(Tile32* dst, Tile32* src, int x, int y, int w, int h, Tile8* coverage, int sx, int sy,
                           int mx, int my) {
    // A null image or a source that is also the destination does nothing; no restore copy is
    // passed, so the stamp paints over the current pixels.
    if (dst == nullptr || src == nullptr || src == dst) return;
    const NRECT r(x, y, w, h);
    ForLayerRows(dst, static_cast<Tile32*>(nullptr), &r, CStampStep{src, coverage, sx, sy, mx, my, protectAlpha});
}

void CMangaBrush::Blend(const NRECT* rect, Tile32* dst, Tile32* over, Tile32* base, Tile8* weight) {
    // A destination that is also an input is refused, because each row of dst is written while
    // over and base are read at that same row.
    if (dst == nullptr || dst == over || dst == base) return;
    ForLayerRows(dst, static_cast<Tile32*>(nullptr), rect,
                 CBlendStep32{over, base, weight, maskOffsetX, maskOffsetY, protectAlpha});
}

void CMangaBrush::Blend(const NRECT* rect, Tile8* dst, Tile8* over, Tile8* base, Tile8* weight) {
    if (dst == nullptr || dst == over || dst == base) return;
    ForLayerRows(dst, static_cast<Tile8*>(nullptr), rect, CBlendStep8{over, base, weight, maskOffsetX, maskOffsetY});
}

void CMangaBrush::PatternBlt32(const CBrushInfo* brush, const CMangaBrushUpdateInfo* info, const NRECT* rect) {
    // No restore copy is passed, so the pattern lands on whatever buffer32.layer already holds
    // within rect.
    ForLayerRows(buffer32.layer, static_cast<Tile32*>(nullptr), rect, PatternStep32(*this, brush, info));
}

void CMangaBrush::PatternBlt8(const CBrushInfo* brush, const NRECT* rect) {
    ForLayerRows(buffer8.layer, static_cast<Tile8*>(nullptr), rect, PatternStep8(*this, brush));
}

void CMangaBrush::PatternBlt1(const CBrushInfo* brush, const NRECT* rect) {
    ForLayerRows(buffer1.layer, static_cast<Tile1*>(nullptr), rect, PatternStep1(*this, brush));
}

}  // namespace neet
