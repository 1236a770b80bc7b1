// The drawing primitives behind the bs_ functions: polygons, rectangles,
// circles and single pixels onto the bound layer, in layer coordinates.
//
// Direct mode (0) paints the layer itself. Where a selection, protect-alpha or
// the eraser is in play, the shape is first drawn into a layer-sized scratch
// image (made the first time a primitive needs it, since the state may change
// within a stroke), cut by the selection there and then blended into the
// layer with the operation the state asks for; the scratch is emptied again
// afterwards. Blit mode (1) only raises the stroke density of 32- and 8-bit
// layers, keeping the maximum, and the write-back composites it like a pen.
// 1-bit layers are always painted directly; 64-bit layers are not served.
// Every primitive records its bounds, drawn or not.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/base/numeric.h"
#include "engine/brush/brush_script.h"
#include "engine/brush/manga_brush.h"
#include "engine/image/blt.h"
#include "engine/image/circle.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/image/polygon.h"
#include "engine/image/rect_blt.h"

namespace neet {

namespace {

// Each bs_ primitive works out its bounds in layer coordinates, hands DrawShape a fill callback
// that draws the shape into whatever image it is given, and then records the bounds through
// AddLuaRect. Circles go through DrawCircle or the circle fills directly instead, because those
// fills apply the selection per pixel. DrawShape and DrawCircle pick the buffer set by layer
// depth, clip with DrawArea and borrow the scratch images kept in program, which persist between
// calls and must be cleared after each use. The pixel functions read and write single points the
// same way, scaling by the selection at that point.
constexpr int kDirect = 0;
constexpr int kBlit = 1;

// The scratch image of the layer's size, empty (made or resized on demand).
template <class TI>
CImageTile<TI>* Scratch(std::unique_ptr<CImageTile<TI>>& s, int w, int h) {
    // The scratch is made on first use; a failed resize drops it and returns null, and every
    // caller then draws nothing.
    if (!s) s = std::make_unique<CImageTile<TI>>();
    if ((s->Width() != w || s->Height() != h) && !s->Resize(w, h)) {
        s.reset();
        return nullptr;
    }
    return s.get();
}

// Copies r from src (same coordinates) onto dst at dx,dy; callers shift dx,dy by the mask offset
// when dst is the density, which lies in canvas coordinates.
template <class D, class S>
void BlendRect(TBltType type, D* dst, int dx, int dy, S* src, const NRECT& r, typename D::PixelType colour,
               uint8_t opacity = 255) {
    CBltInfo<typename D::PixelType> info;
    info.type = type;
    info.color = colour;
    info.opacity = opacity;
    BltRect(&info, dst, dx, dy, src, r.x, r.y, r.w, r.h);
}

template <class D, class S>
void BlendRect(TBltType type, D* dst, int dx, int dy, S* src, const NRECT& r) {
    // Blends that take no explicit colour use the pixel type's default fill colour.
    typename D::PixelType colour;
    SetDefaultFillColor(colour);
    BlendRect(type, dst, dx, dy, src, r, colour);
}

// Where a shape may change the layer: its bounds on the layer and, with a
// selection, inside the selection (pixels outside it count as unselected).
template <class TI>
NRECT DrawArea(const NRECT& bounds, const CImageTile<TI>* layer, const Tile8* mask, int mx, int my) {
    // Clipping to the layer first matters because an empty rectangle skips the selection test.
    NRECT r(bounds);
    r.Clip(layer->Width(), layer->Height());
    if (mask != nullptr && r.w > 0 && r.h > 0) {
        // The mask's rectangle placed in layer coordinates: a layer point x reads mask x+mx, so
        // with mx=10 and a 100-wide mask the layer span is -10..89.
        NRECT m(-mx, -my, mask->Width(), mask->Height());
        NRECT both;
        both.GetAnd(&r, &m);
        r = both;
    }
    return r;
}

// A shape fill into any image: fill(image, colour, opacity) draws the shape.
template <class Fill>
void DrawShape(CMangaBrush& b, const NRECT& bounds, TBpp32 colour, uint8_t opacity, Fill fill) {
    CMangaBrushProgramParam& p = b.program;
    const int mode = b.scriptMode;
    const int mx = b.maskOffsetX, my = b.maskOffsetY;
    // Other script modes draw nothing here, though the callers still record bounds.
    if (mode != kDirect && mode != kBlit) return;
    switch (b.depth) {
    case 32: {
        Tile32* layer = b.buffer32.layer;
        Tile8* mask = b.buffer32.mask;
        if (layer == nullptr) return;
        const NRECT r = DrawArea(bounds, layer, mask, mx, my);
        if (r.w <= 0 || r.h <= 0) return;
        const int w = layer->Width(), h = layer->Height();
        if (mode == kBlit) {
            // Blit mode needs both the density and an 8-bit scratch; without either the shape is
            // dropped.
            Tile8* density = b.buffer32.density8;
            Tile8* s = density != nullptr ? Scratch(p.scratch8, w, h) : nullptr;
            if (s == nullptr) return;
            // The shape is drawn as full coverage at the given opacity, so the density receives
            // coverage, not colour.
            fill(s, TBpp8(255), opacity);
            // The selection is taken out of the scratch over r, reading the mask at the canvas
            // position of each point.
            if (mask != nullptr) BlendRect(TBltType::Sub_I, s, r.x, r.y, mask, NRECT(r.x + mx, r.y + my, r.w, r.h));
            BlendRect(TBltType::Above, density, r.x + mx, r.y + my, s, r);
            // Clearing keeps the scratch empty for the next primitive, which only draws on top of
            // it.
            s->Clear();
            return;
        }
        // Only with no selection, no protect-alpha and no eraser can the shape go onto the layer
        // without a scratch.
        if (mask == nullptr && !b.protectAlpha && !b.tmpEraser) {
            fill(layer, colour, opacity);
            return;
        }
        Tile32* s = Scratch(p.scratch32, w, h);
        if (s == nullptr) return;
        fill(s, colour, opacity);
        if (mask != nullptr) BlendRect(TBltType::SubAlpha_I, s, r.x, r.y, mask, NRECT(r.x + mx, r.y + my, r.w, r.h));
        // Erasing removes coverage, protect-alpha blends with Normal, and otherwise NormalDA is
        // used.
        const TBltType type = b.tmpEraser ? TBltType::SubAlpha : b.protectAlpha ? TBltType::Normal : TBltType::NormalDA;
        BlendRect(type, layer, r.x, r.y, s, r);
        s->Clear();
        return;
    }
    case 8: {
        Tile8* layer = b.buffer8.layer;
        Tile8* mask = b.buffer8.mask;
        if (layer == nullptr) return;
        const NRECT r = DrawArea(bounds, layer, mask, mx, my);
        if (r.w <= 0 || r.h <= 0) return;
        const TBpp8 ink(static_cast<uint8_t>(CBrushInfo::Color8(colour)));
        // Unlike 32-bit, protect-alpha does not force the scratch path on 8-bit layers.
        if (mode == kDirect && mask == nullptr && !b.tmpEraser) {
            fill(layer, ink, opacity);
            return;
        }
        Tile8* density = b.buffer8.density8;
        // Direct-mode erasing or selection still works without a density; only blit mode needs it.
        if (mode == kBlit && density == nullptr) return;
        Tile8* s = Scratch(p.scratch8, layer->Width(), layer->Height());
        if (s == nullptr) return;
        // In direct mode the scratch holds full coverage and opacity is applied once in the Color
        // blend below; in blit mode it is baked into the scratch.
        fill(s, TBpp8(255), mode == kBlit ? opacity : uint8_t{255});
        if (mask != nullptr) BlendRect(TBltType::Sub_I, s, r.x, r.y, mask, NRECT(r.x + mx, r.y + my, r.w, r.h));
        if (mode == kBlit)
            BlendRect(TBltType::Above, density, r.x + mx, r.y + my, s, r);
        else if (b.tmpEraser)
            BlendRect(TBltType::Sub, layer, r.x, r.y, s, r);
        else
            BlendRect(TBltType::Color, layer, r.x, r.y, s, r, ink, opacity);
        s->Clear();
        return;
    }
    case 1: {
        Tile1* layer = b.buffer1.layer;
        Tile8* mask = b.buffer1.mask;
        if (layer == nullptr) return;
        const NRECT r = DrawArea(bounds, layer, mask, mx, my);
        if (r.w <= 0 || r.h <= 0) return;
        // The ink bit comes from Color1; drawing with bit 0 clears pixels, just as the eraser
        // does.
        const uint8_t bit = static_cast<uint8_t>(CBrushInfo::Color1(colour));
        // 1-bit layers ignore blit mode and protect-alpha: they are painted directly unless a
        // selection or the eraser needs the scratch.
        if (mask == nullptr && !b.tmpEraser) {
            fill(layer, TBpp1(bit), opacity);
            return;
        }
        Tile1* s = Scratch(p.scratch1, layer->Width(), layer->Height());
        if (s == nullptr) return;
        fill(s, TBpp1(1), opacity);
        if (mask != nullptr) BlendRect(TBltType::Sub_I, s, r.x, r.y, mask, NRECT(r.x + mx, r.y + my, r.w, r.h));
        // With ink bit 1 the covered pixels are set with Or; with bit 0 or the eraser they are
        // cleared with Sub.
        BlendRect(bit == 1 && !b.tmpEraser ? TBltType::Or : TBltType::Sub, layer, r.x, r.y, s, r);
        s->Clear();
        return;
    }
    default: return;  // 64-bit layers and no layer
    }
}

CPolygonInfo PolygonInfo(const CMangaBrush& b) {
    CPolygonInfo info;
    // One luaAA flag switches both antialiasing and oversampling on or off together, always at
    // magnification 1.
    info.antiAlias = b.luaAA;
    info.osaa = b.luaAA;
    info.SetOSAA_Mag(1);
    return info;
}

template <class Image>
typename Image::PixelType LayerPixel(const Image* layer, int x, int y) {
    return PointGet(layer, x, y);
}

// The mask value at a layer point (0 outside the mask), 255 without a mask.
int MaskAt(const Tile8* mask, int x, int y, int mx, int my) {
    // Widening to int64 keeps coordinate plus offset from overflowing int.
    if (mask == nullptr) return 255;
    return PointGet(mask, int64_t{x} + mx, int64_t{y} + my).value;
}

// A circle on a 32- or 8-bit layer: into the density (blit mode, the centre
// moved to the canvas), straight into the layer, or, erasing, into the
// scratch image that then takes its coverage out of the layer with erase.
template <class TI>
void DrawCircle(CMangaBrush& b, CImageTile<TI>* layer, Tile8* density, Tile8* mask,
                std::unique_ptr<CImageTile<TI>>& scratch, TBltType erase, const CCircleInfo<typename TI::PixelType>& c,
                const CCircleInfo<TBpp8>& blit, const CCirclePos& pos, const NRECT& bounds) {
    if (layer == nullptr) return;
    const int mx = b.maskOffsetX, my = b.maskOffsetY;
    // In blit mode the centre moves to canvas coordinates, so the mask is read with offset 0,0
    // against the density.
    if (b.scriptMode == kBlit) {
        if (density != nullptr) FillCircleTile(&blit, density, CCirclePos{pos.x + mx, pos.y + my, pos.r}, mask, 0, 0);
        return;
    }
    if (!b.tmpEraser) {
        FillCircleTile(&c, layer, pos, mask, mx, my);
        return;
    }
    // Erasing goes through the scratch; the selection is already applied while the circle is
    // filled, so the write-back uses only the clipped bounds.
    CImageTile<TI>* s = Scratch(scratch, layer->Width(), layer->Height());
    if (s == nullptr) return;
    FillCircleTile(&c, s, pos, mask, mx, my);
    NRECT area(bounds);
    area.Clip(layer->Width(), layer->Height());
    if (area.w > 0 && area.h > 0) BlendRect(erase, layer, area.x, area.y, s, area);
    s->Clear();
}

}  // namespace

// ---- bookkeeping ------------------------------------------------------------------

void CMangaBrush::AddLuaRect(const NRECT* r) {
    // Empty or negative rectangles are never recorded.
    if (r == nullptr || r->w <= 0 || r->h <= 0) return;
    // The right and bottom edges are computed in int64 so x+w cannot overflow before LimitedRect
    // cuts the rectangle down.
    const NRECT kept = LimitedRect(r->x, r->y, int64_t{r->x} + r->w, int64_t{r->y} + r->h);
    if (kept.w <= 0) return;
    // The same rectangle goes into both luaRect and scriptDirty.
    luaRect.Add(&kept);
    scriptDirty.Add(&kept);
}

void CMangaBrush::AddLuaRect(int x, int y) {
    const NRECT r(x, y, 1, 1);
    AddLuaRect(&r);
}

// ---- shapes -------------------------------------------------------------------------

void CMangaBrush::ProgPolygon(const std::vector<CVector2<double>>& points, TBpp32 colour, uint8_t opacity) {
    // An empty list records nothing; one or two points record their bounds but fill nothing.
    if (points.empty()) return;
    const NRECT bounds = PointsBounds(points, 0, 0);
    if (points.size() >= 3) {
        DrawShape(*this, bounds, colour, opacity, [&](auto* image, auto c, uint8_t o) {
            CPolygonInfo info = PolygonInfo(*this);
            FillPolygonNZ(&info, image, points, c, o);
        });
    }
    AddLuaRect(&bounds);
}

void CMangaBrush::ProgPolygons(const std::vector<std::vector<CVector2<double>>>& lists, TBpp32 colour,
                               uint8_t opacity) {
    NRECT bounds;
    bool any = false;
    for (const auto& list : lists) {
        if (list.empty()) continue;
        const NRECT b = PointsBounds(list, 0, 0);
        // The first non-empty list seeds bounds, so the default rectangle never joins the union;
        // empty lists are skipped.
        if (!any) bounds = b;
        bounds.Add(&b);
        any = true;
    }
    if (!any) return;
    DrawShape(*this, bounds, colour, opacity, [&](auto* image, auto c, uint8_t o) {
        CPolygonInfo info = PolygonInfo(*this);
        FillPolygon(&info, image, lists, c, o);
    });
    AddLuaRect(&bounds);
}

void CMangaBrush::ProgRect(int x, int y, int w, int h, TBpp32 colour, uint8_t opacity) {
    // Non-positive sizes skip drawing, and AddLuaRect then drops them too.
    const NRECT bounds(x, y, w, h);
    if (w > 0 && h > 0) {
        DrawShape(*this, bounds, colour, opacity, [&](auto* image, auto c, uint8_t o) {
            using P = typename std::remove_pointer_t<decltype(image)>::PixelType;
            NRECT r(bounds);
            // Callers pass either the layer or a scratch of the same size, so clipping to the
            // image clips to the layer.
            r.Clip(image->Width(), image->Height());
            if (r.w <= 0 || r.h <= 0) return;
            CFillInfo<P> info;
            // 1-bit images take a plain copy without opacity; the other depths blend with
            // destination alpha at the given opacity.
            if constexpr (std::is_same_v<P, TBpp1>) {
                info.type = kFillCopy;
            } else {
                info.type = kFillBlendDA;
                info.opacity = o;
            }
            info.color = c;
            image->Fill(&info, r.x, r.y, r.w, r.h);
        });
    }
    AddLuaRect(&bounds);
}

void CMangaBrush::ProgCircle(double cx, double cy, double r, TBpp32 colour, uint8_t opacity, bool solid,
                             double softness) {
    // One pixel of margin on every side, saturated to int: cx=10, cy=20, r=3 gives (6,16,8,8).
    const NRECT bounds(TruncSat(cx - r - 1), TruncSat(cy - r - 1), TruncSat(2 * r + 2), TruncSat(2 * r + 2));
    const int mode = scriptMode;
    // A NaN or non-positive radius fails r > 0, so only finite centres with radius in (0,2000] are
    // drawn, though the bounds are recorded anyway.
    const bool drawable = (mode == kDirect || mode == kBlit) && r > 0 && r <= 2000 && std::isfinite(cx) &&
                          std::isfinite(cy);
    if (drawable) {
        // Smaller circles get a finer sampling scale: r=1.5 gives 9, r=2.5 gives 7, r=4 gives 5,
        // and r of 5 or more gives 4.
        const int res = r < 2 ? 9 : r < 3 ? 7 : r < 5 ? 5 : 4;
        const int mx = maskOffsetX, my = maskOffsetY;
        auto info = [&](auto c, auto o, bool aa, bool destAlpha, bool fade, bool above) {
            CCircleInfo<decltype(c)> i{};
            i.color = c;
            i.opacity = o;
            i.antialias = aa;
            i.scale = res;
            i.stepX = 1;
            i.stepY = 1;
            i.destAlpha = destAlpha;
            i.unionBlend = false;
            i.fade = fade;
            // Softness is used only for non-solid circles; solid ones stay at hardness 1.
            i.hardness = fade ? softness : 1.0;
            i.dither = false;
            i.above = above;
            return i;
        };
        const CCirclePos pos{cx, cy, r};
        switch (depth) {
        case 32: {
            // Destination alpha is off under protect-alpha; non-solid circles fade.
            const auto c = info(colour, opacity, luaAA, !protectAlpha, !solid, false);
            // The blit variant writes coverage 255 with above set, for raising the density.
            const auto blit = info(TBpp8(255), opacity, luaAA, !protectAlpha, !solid, true);
            DrawCircle(*this, buffer32.layer, buffer32.density8, buffer32.mask, program.scratch32, TBltType::SubAlpha,
                       c, blit, pos, bounds);
            break;
        }
        case 8: {
            const TBpp8 ink(static_cast<uint8_t>(CBrushInfo::Color8(colour)));
            // 8-bit circles always use destination alpha, whatever protect-alpha says.
            const auto c = info(ink, opacity, luaAA, true, !solid, false);
            const auto blit = info(TBpp8(255), opacity, luaAA, true, !solid, true);
            DrawCircle(*this, buffer8.layer, buffer8.density8, buffer8.mask, program.scratch8, TBltType::Sub, c, blit,
                       pos, bounds);
            break;
        }
        case 1: {
            Tile1* layer = buffer1.layer;
            if (layer == nullptr) break;
            // 1-bit circles write the ink bit, or 0 when erasing, at full opacity with no fade,
            // and ignore blit mode.
            const uint8_t bit = tmpEraser ? 0 : static_cast<uint8_t>(CBrushInfo::Color1(colour));
            const auto c = info(TBpp1(bit), uint8_t{255}, true, true, false, false);
            // FillCircleFast serves only large circles with no selection; all others go through
            // the mask-aware fill.
            if (r > 10.0 && buffer1.mask == nullptr)
                FillCircleFast(&c, layer, pos);
            else
                FillCircleTile(&c, layer, pos, buffer1.mask, mx, my);
            break;
        }
        default: break;
        }
    }
    AddLuaRect(&bounds);
}

// ---- pixels --------------------------------------------------------------------------

TBpp32 CMangaBrush::ProgPixelGet(int x, int y) const {
    switch (depth) {
    case 32: return buffer32.layer != nullptr ? LayerPixel(buffer32.layer, x, y) : TBpp32(0u);
    case 8: {
        if (buffer8.layer == nullptr) return TBpp32(0u);
        // An 8-bit value is ink density, shown as opaque grey: 0 gives white, 255 black, and 64
        // gives 0xFFBFBFBF.
        const uint32_t v = LayerPixel(buffer8.layer, x, y).value;
        return TBpp32(0xFF000000u + (255u - v) * 0x010101u);
    }
    case 1:
        if (buffer1.layer == nullptr) return TBpp32(0u);
        // Set bits read as opaque black and clear bits as opaque white.
        return LayerPixel(buffer1.layer, x, y).value != 0 ? TBpp32(0xFF000000u) : TBpp32(0xFFFFFFFFu);
    default: return TBpp32(0u);
    }
}

int CMangaBrush::ProgPixelGetAlpha(int x, int y) const {
    switch (depth) {
    case 32: return buffer32.layer != nullptr ? A32(LayerPixel(buffer32.layer, x, y)) : 0;
    // The 8-bit density itself serves as the alpha.
    case 8: return buffer8.layer != nullptr ? LayerPixel(buffer8.layer, x, y).value : 0;
    case 1: return buffer1.layer != nullptr && LayerPixel(buffer1.layer, x, y).value != 0 ? 255 : 0;
    default: return 0;
    }
}

void CMangaBrush::ProgPixelSet(int x, int y, int r, int g, int b, int a) {
    // The colour is always opaque and each channel keeps only its low 8 bits, so r=300 becomes 44.
    const TBpp32 colour(0xFF000000u | (static_cast<uint32_t>(r) & 255u) << 16 | (static_cast<uint32_t>(g) & 255u) << 8 |
                        (static_cast<uint32_t>(b) & 255u));
    const int mode = scriptMode;
    const int mx = maskOffsetX, my = maskOffsetY;
    auto scaled = [&](const Tile8* mask) {
        int o = a;
        // The opacity is scaled by the mask at the point, rounding down: a=200 with mask 128 gives
        // 100.
        if (mask != nullptr) o = static_cast<int>(int64_t{o} * MaskAt(mask, x, y, mx, my) / 255);
        return o;
    };
    // Blit mode raises the density at the canvas point to the opacity.
    auto raise = [&](Tile8* density, int o) {
        if (density == nullptr || o <= 0) return;
        const int64_t dx = int64_t{x} + mx, dy = int64_t{y} + my;
        if (!PointInside(density, dx, dy)) return;
        // The density is only ever raised, never lowered, and the written value is the scaled
        // opacity.
        if (PointGet(density, dx, dy).value < o) PointSet(density, dx, dy, TBpp8(static_cast<uint8_t>(o & 255)));
    };
    if (mode == kDirect || mode == kBlit) {
        switch (depth) {
        case 32: {
            Tile32* layer = buffer32.layer;
            if (layer == nullptr) break;
            const int o = scaled(buffer32.mask);
            if (mode == kBlit) {
                raise(buffer32.density8, o);
                break;
            }
            // A fully masked point or zero opacity writes nothing.
            if (o <= 0 || !PointInside(layer, x, y)) break;
            if (tmpEraser) {
                // Erasing clears the pixel completely whatever the opacity, once it is positive.
                PointSet(layer, x, y, TBpp32(0u));
            } else if (auto* tile = TileForWrite(layer, x, y, colour)) {
                if (protectAlpha)
                    tile->PixelSet(x & kTileMask, y & kTileMask, colour, static_cast<uint8_t>(o & 255));
                else
                    tile->PixelSetDA(x & kTileMask, y & kTileMask, colour, static_cast<uint8_t>(o & 255));
            }
            break;
        }
        case 8: {
            Tile8* layer = buffer8.layer;
            if (layer == nullptr) break;
            const int o = scaled(buffer8.mask);
            if (mode == kBlit) {
                raise(buffer8.density8, o);
                break;
            }
            if (o <= 0 || !PointInside(layer, x, y)) break;
            if (tmpEraser) {
                PointSet(layer, x, y, TBpp8(0));
            } else {
                // Density is the inverse of the colour's luma, so black ink gives 255.
                const TBpp8 v(static_cast<uint8_t>(255 - std::min(ARGB2Y(colour), 255)));
                if (auto* tile = TileForWrite(layer, x, y, v))
                    tile->PixelSet(x & kTileMask, y & kTileMask, v, static_cast<uint8_t>(o & 255));
            }
            break;
        }
        case 1: {
            Tile1* layer = buffer1.layer;
            if (layer == nullptr) break;
            // On 1-bit layers the selection acts as a threshold: mask values below 128 block the
            // write.
            if (buffer1.mask != nullptr && MaskAt(buffer1.mask, x, y, mx, my) < 128) break;
            // Dark colours (luma below 128) set the bit; light colours and the eraser clear it.
            const uint8_t bit = tmpEraser ? 0 : ARGB2Y(colour) < 128 ? 1 : 0;
            PointSet(layer, x, y, TBpp1(bit));
            break;
        }
        default: break;
        }
    }
    // The point is recorded even when nothing was written.
    AddLuaRect(x, y);
}

}  // namespace neet
