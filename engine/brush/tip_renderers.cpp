// The renderers that draw with tip images: the bitmap brush (one tip per dab,
// the tips in turn), the scatter brush (particles strewn around the dab) and
// their watercolour forms, and the roller (a strip of tips rolled along the
// stroke). A tip is drawn from the halved copy whose scale fits the dab,
// turned and scaled into a scratch image of the brush, masked by the
// selection and blitted: the bitmap and the scatter straight onto the layer
// (their dabs pile up there, so the write-back has nothing to do for them),
// the watercolour forms into color64 on 32-bit layers (the write-back lays
// it over the layer) and into the layer on 8-bit ones. The roller maps its
// strip into the work image the write-back composites.
//
// Random choices (tips, turns, particle places, colour jitter) come from the
// thread's generator, which the brush reseeds from its tick source at every
// stroke start.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/rect.h"
#include "engine/brush/kernels/brush_rows.h"
#include "engine/brush/manga_brush.h"
#include "engine/brush/stroke_material.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/blt.h"
#include "engine/image/blt_rot.h"
#include "engine/image/color_model.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"
#include "engine/image/texmap.h"

namespace neet {

struct CMangaBrush::TTurnedTip {
    bool grey;  // the coverage in tip8_; else the colour in tip32_
    int x, y;   // top-left on the layer
    int w, h;
};

namespace {

constexpr double kPi = std::numbers::pi;
// A turned tip reaches past the dab's circle; the brush-size circle of the
// view is widened by this.
constexpr double kTurnedScale = 1.42;
// The watercolour tips pick up the canvas at r / 1.4 from the dab centre.
constexpr double kPickUpRatio = 1.4;
// Mixability and refill of the watercolour tips, from their percent slots.
constexpr double kMixPerPercent = 0.2 / 100;
constexpr double kRefillPerPercent = 0.15 / 100;

bool Checked(const CBrushProperty& prop, int i) { return prop.value[i] == 1; }

template <class I>
I& Scratch(std::unique_ptr<I>& image) {
    if (!image) image = std::make_unique<I>();
    return *image;
}

template <class P>
CBltInfo<P> BltOf(TBltType type, int opacity, P colour) {
    CBltInfo<P> b;
    b.type = type;
    b.opacity = static_cast<TOpacity<P>>(std::clamp(opacity, 0, ChannelMax(P{})));
    b.color = colour;
    return b;
}

// The level of a tip whose scale e fits a dab: the tip itself above 0.5, else
// the first halved copy at which the scale, doubled per level, passes 0.5
// (the tenth at most), with the zoom at that level. False for a scale that is
// not a positive number (a tip without size).
bool FitLevel(double e, int* level, double* zoom) {
    if (!(e > 0) || !std::isfinite(e)) return false;
    *level = 0;
    *zoom = e;
    while (*zoom <= 0.5 && *level < CStrokeMaterial::kLevels) *zoom = std::ldexp(e, ++*level);
    return true;
}

// Whether the binding has what a tip type draws into: the layer at 32, 8 or
// 1 bits; the watercolour forms color64 at 32 bits or the layer at 8 bits.
bool TipTarget(const CMangaBrush& b, bool watercolour) {
    switch (b.depth) {
    case 32: return b.buffer32.layer != nullptr && (!watercolour || b.buffer32.color64 != nullptr);
    case 8: return b.buffer8.layer != nullptr;
    case 1: return !watercolour && b.buffer1.layer != nullptr;
    default: return false;
    }
}

Tile8* SetMask(const CMangaBrush& b) {
    return b.depth == 32 ? b.buffer32.mask : b.depth == 8 ? b.buffer8.mask : b.depth == 1 ? b.buffer1.mask : nullptr;
}

// Caps color64's alpha at the selection over r (canvas coordinates). Every
// row runs, also rows whose mask tiles are all empty, which a rectangle blit
// would skip for this code: there the paint is taken out entirely.
void ClampToMask(Tile64* color64, Tile8* mask, const NRECT& r) {
    const auto cap = BltOf(TBltType::MaxAlpha, 65535, TBpp64(0));
    brush_rows::ForLayerRows(color64, static_cast<Tile64*>(nullptr), &r,
                             [&](TBpp64* row, int y, int x, int w, int slot) {
                                 const auto m = brush_rows::ReadRow(mask, slot, x, y, w, 0, 0, false);
                                 if (m) Blt(&cap, m.row, m.x0, row, m.x0, m.x1 - m.x0);
                             });
}

// Entry j of the random table, counted round.
int TableAt(const std::vector<int32_t>& table, int j) {
    return table.empty() ? 0 : table[IMod(j, static_cast<uint32_t>(table.size()))];
}

CVector2<double> Unit(CVector2<double> v) {
    const double d = std::hypot(v.x, v.y);
    return d > 0 ? v / d : CVector2<double>();
}

}  // namespace

// ---- shared steps ---------------------------------------------------------------

bool CMangaBrush::GetXY(const CMangaBrushParam& param, int u, double t, CVector2<double>* a,
                        CVector2<double>* b) const {
    if (param.stroke == nullptr) return false;
    double p, length;
    if (!param.stroke->GetInterpolate(u, t - u, &a->x, &a->y, &p, &length)) return false;
    const double ahead = t + 0.01;
    const int v = ahead >= u + 1 ? u + 1 : u;
    return param.stroke->GetInterpolate(v, ahead - v, &b->x, &b->y, &p, &length);
}

double CMangaBrush::ApplyRotParam2(const CMangaBrushParam& param, int u, double t, int follow, int angle,
                                   int jitter) const {
    const CBrushProperty& prop = param.stroke->info->prop;
    double a = 0.0;
    CVector2<double> p, q;
    if (Checked(prop, follow) && GetXY(param, u, t, &p, &q)) a = -Atan3(q.y - p.y, q.x - p.x);
    a += (prop.value[angle] - 50) / -50.0 * kPi;
    if (const int j = prop.value[jitter]; j > 0) {
        const double turn = Frand() * j / 100.0 * kPi;
        a += NRand() % 2 != 0 ? turn : -turn;
    }
    return a;
}

void CMangaBrush::MwMh(int w, int h, double angle, double zoom, int* mw, int* mh) {
    const NRECT box(0, 0, w, h);
    double bw, bh;
    MinRotRect(&box, angle, &bw, &bh);
    // Tips are at most a few thousand pixels; the limit only keeps a damaged
    // zoom from overflowing.
    auto side = [zoom](double s) {
        int v = CeilSat(s * zoom, 0x1p20);
        return v + (v & 1) + 2;
    };
    *mw = side(bw);
    *mh = side(bh);
}

double CMangaBrush::ScatterStrong(const CBrushProperty& prop, int index) {
    const int v = prop.value[index];
    double s = v / 100.0;
    if (v >= 40) s += (v - 40) / 4;
    if (v >= 70) s += v - 70;
    if (v >= 85) s += 5 * v - 425;
    return s;
}

bool CMangaBrush::TurnTip(CStrokeMaterial* tip, double ratio, double size, double angle, bool grey, double cx,
                          double cy, bool aa, TTurnedTip* out) {
    if (tip == nullptr || tip->Empty()) return false;
    int level;
    double zoom;
    if (!FitLevel(size / tip->Extent() * ratio, &level, &zoom)) return false;
    auto turn = [&](auto* source, auto& work) {
        using P = typename std::remove_reference_t<decltype(work)>::PixelType;
        MwMh(source->Width(), source->Height(), angle, zoom, &out->w, &out->h);
        if (!work.Resize(out->w, out->h)) return false;
        work.Fill(P(0));
        BltRot(&work, source, angle, zoom, aa, nullptr, 0, 0, out->w, out->h, source->Width() / 2,
               source->Height() / 2);
        return true;
    };
    if (!(grey ? turn(tip->GrayLevel(level), Scratch(tip8_)) : turn(tip->Level(level), Scratch(tip32_)))) return false;
    out->grey = grey;
    out->x = TruncSat(cx - out->w * 0.5);
    out->y = TruncSat(cy - out->h * 0.5);
    return true;
}

void CMangaBrush::MaskTip(const TTurnedTip& tip, Tile8* mask) {
    if (mask == nullptr) return;
    const int sx = tip.x + maskOffsetX, sy = tip.y + maskOffsetY;
    if (tip.grey) {
        auto b = BltOf(TBltType::Sub_I, 255, TBpp8(0));
        BltRect(&b, tip8_.get(), 0, 0, mask, sx, sy, tip.w, tip.h);
    } else {
        auto b = BltOf(TBltType::SubAlpha_I, 255, TBpp32(0u));
        BltRect(&b, tip32_.get(), 0, 0, mask, sx, sy, tip.w, tip.h);
    }
}

void CMangaBrush::BlitTip(const CMangaBrushParam& param, const TTurnedTip& tip, TBpp32 colour) {
    auto blit = [&](auto* layer, auto info) {
        if (tip.grey)
            BltRect(&info, layer, tip.x, tip.y, tip8_.get(), 0, 0, tip.w, tip.h);
        else
            BltRect(&info, layer, tip.x, tip.y, tip32_.get(), 0, 0, tip.w, tip.h);
    };
    const int op = param.opacity;
    switch (depth) {
    case 32: {
        const TBltType type = tmpEraser ? TBltType::SubAlpha : protectAlpha ? TBltType::Normal : TBltType::NormalDA;
        blit(buffer32.layer, BltOf(type, op, colour));
        break;
    }
    case 8: {
        // A coverage tip paints the darkness of the colour; a colour tip
        // paints its own.
        const TBltType type = tmpEraser ? TBltType::Sub : tip.grey ? TBltType::Color : TBltType::Normal;
        blit(buffer8.layer, BltOf(type, op, TBpp8(static_cast<uint8_t>(255 - ARGB2Y(colour)))));
        break;
    }
    case 1: {
        // A light colour clears the bits it covers.
        const bool light = ARGB2Y(param.info->color) > 127;
        const TBltType type = tmpEraser   ? TBltType::Sub
                              : !tip.grey ? TBltType::Normal
                              : light     ? TBltType::Sub
                                          : TBltType::Or;
        blit(buffer1.layer, BltOf(type, op, TBpp1(1)));
        break;
    }
    default: break;
    }
}

void CMangaBrush::LayWaterColourTip(const CMangaBrushParam& param, const TTurnedTip& tip, const CWaterColor& paint,
                                    bool throughColour) {
    if (depth == 32) {
        const NRECT canvas(tip.x + maskOffsetX, tip.y + maskOffsetY, tip.w, tip.h);
        const int op = param.opacity * 256;
        if (throughColour) {
            // The coverage becomes a colour tip first, then goes on as one.
            CImage32& work = Scratch(tip32_);
            if (!work.Resize(tip.w, tip.h)) return;
            work.Fill(TBpp32(0u));
            auto colour = BltOf(TBltType::NormalDA, 255, paint.Color32());
            BltRect(&colour, &work, 0, 0, tip8_.get(), 0, 0, tip.w, tip.h);
            auto lay = BltOf(TBltType::NormalDA, op, TBpp64(0));
            BltRect(&lay, buffer32.color64, canvas.x, canvas.y, &work, 0, 0, tip.w, tip.h);
        } else {
            auto lay = BltOf(TBltType::NormalDA, op, Bpp64(paint.Color32()));
            BltRect(&lay, buffer32.color64, canvas.x, canvas.y, tip8_.get(), 0, 0, tip.w, tip.h);
        }
        if (buffer32.mask != nullptr) ClampToMask(buffer32.color64, buffer32.mask, canvas);
    } else if (depth == 8) {
        MaskTip(tip, buffer8.mask);
        const TBltType type = tmpEraser ? TBltType::Sub : TBltType::Color;
        auto lay = BltOf(type, param.opacity, TBpp8(static_cast<uint8_t>(std::clamp(paint.Color8(), 0, 255))));
        BltRect(&lay, buffer8.layer, tip.x, tip.y, tip8_.get(), 0, 0, tip.w, tip.h);
    }
}

TBpp32 CMangaBrush::TipColour(const CMangaBrushParam& param, int colourJitter, int hueJitter) const {
    const CBrushProperty& prop = param.stroke->info->prop;
    TBpp32 c = param.info->color;
    if (const int j = prop.value[colourJitter]; j > 0 && (depth == 32 || depth == 8)) {
        const TBpp32 background = param.info->bgColor;
        PixelSet(&c, &background, static_cast<uint8_t>(std::clamp(TruncSat(Frand() * j * 255 / 100), 0, 255)));
    }
    double h, s, v;
    if (const int k = prop.value[hueJitter]; k > 0 && depth == 32 && RGB2HSV(c, h, s, v)) {
        h += TruncSat(Frand() * (k * 360 / 100)) - k * 360 / 200;
        if (h > 360)
            h -= 360;
        else if (h < 0)
            h += 360;
        HSV2RGB(h, s, v, c);
    }
    return c;
}

// ---- bitmap and scatter --------------------------------------------------------------

void CMangaBrush::DrawBitmap(CMangaBrushParam& param, int u, double t, bool& placed) {
    if (!TipTarget(*this, false)) return;
    const CBrushInfo& brush = *param.stroke->info;
    double ratio;
    CStrokeMaterial* tip = brush.OrderMaterial(&ratio);
    if (tip == nullptr || tip->Empty()) return;
    const double angle = ApplyRotParam2(param, u, t, 1, 2, 3);
    // Applying the foreground colour paints through the tip's coverage.
    const bool grey = Checked(brush.prop, 4);
    TTurnedTip turned;
    if (!TurnTip(tip, ratio, 2 * param.radius, angle, grey, param.x, param.y, param.info->AA, &turned)) return;
    param.Update(turned.x, turned.y, turned.w, turned.h);
    if (angle != 0) param.scale = kTurnedScale;
    const TBpp32 colour = grey ? TipColour(param, 5, 6) : param.info->color;
    MaskTip(turned, SetMask(*this));
    BlitTip(param, turned, colour);
    placed = true;
}

void CMangaBrush::DrawBitmapWC(CMangaBrushParam& param, int u, double t, bool& placed) {
    if (!TipTarget(*this, true)) return;
    CBrushInfo& brush = *param.stroke->info;
    double ratio;
    CStrokeMaterial* tip = brush.OrderMaterial(&ratio);
    if (tip == nullptr || tip->Empty()) return;
    const double angle = ApplyRotParam2(param, u, t, 1, 2, 3);
    const double d = param.radius / kPickUpRatio;
    const double mix = brush.prop.value[4] * kMixPerPercent, refill = brush.prop.value[5] * kRefillPerPercent;
    if (depth == 32)
        MixWC32(param, &brush.waterColor, d, mix, refill);
    else
        MixWC8(param, &brush.waterColor, d, mix, refill);
    TTurnedTip turned;
    if (!TurnTip(tip, ratio, 2 * param.radius, angle, true, param.x, param.y, param.info->AA, &turned)) return;
    param.Update(turned.x, turned.y, turned.w, turned.h);
    LayWaterColourTip(param, turned, brush.waterColor, false);
    if (angle != 0) param.scale = kTurnedScale;
    placed = true;
}

void CMangaBrush::ScatterDab(CMangaBrushParam& param, int u, double t, bool watercolour, bool& placed) {
    if (!TipTarget(*this, watercolour)) return;
    CBrushInfo& brush = *param.stroke->info;
    // Without a tip set yet (only the holder's empty slot 0) there is
    // nothing to scatter.
    double unused;
    const CStrokeMaterial* first = brush.FirstMaterial(&unused);
    if (first == nullptr || (brush.MaterialNum() == 1 && first->Empty())) return;
    const CBrushProperty& prop = brush.prop;
    const double r = param.radius;
    brush.scatterCarry += param.distance / (2 * r) * ScatterStrong(prop, 0);
    // A damaged carry starts over instead of asking for no or endless particles.
    if (!std::isfinite(brush.scatterCarry) || brush.scatterCarry < 0) brush.scatterCarry = 0;
    double size = 2 * r * prop.value[1] / 100.0;
    if (prop.value[2] > 0) size *= 1 - Frand() * prop.value[2] / 100.0;
    const int n = TruncSat(brush.scatterCarry);
    const bool grey = watercolour || Checked(prop, 6);
    const double mix = prop.value[6] * kMixPerPercent, refill = prop.value[7] * kRefillPerPercent;
    for (int i = 0; i < n; ++i) {
        double ratio;
        CStrokeMaterial* tip = brush.RandomMaterial(&ratio);
        const double angle = ApplyRotParam2(param, u, t, 3, 4, 5);
        const double rho = Frand() * r, phi = 2 * kPi * Frand();
        TTurnedTip turned;
        if (!TurnTip(tip, ratio, size, angle, grey, param.x + rho * std::cos(phi), param.y + rho * std::sin(phi),
                     param.info->AA, &turned))
            continue;
        param.Update(turned.x, turned.y, turned.w, turned.h);
        if (angle != 0) param.scale = kTurnedScale;
        if (watercolour) {
            // The paint is picked up at the dab for every particle.
            if (depth == 32)
                MixWC32(param, &brush.waterColor, r / kPickUpRatio, mix, refill);
            else
                MixWC8(param, &brush.waterColor, r / kPickUpRatio, mix, refill);
            LayWaterColourTip(param, turned, brush.waterColor, true);
        } else {
            const TBpp32 colour = grey ? TipColour(param, 7, 8) : param.info->color;
            MaskTip(turned, SetMask(*this));
            BlitTip(param, turned, colour);
        }
    }
    brush.scatterCarry -= n;
    // The dab has taken its distance into the carry even when no particle was
    // due yet: the next one measures from here.
    placed = true;
}

void CMangaBrush::DrawScatter(CMangaBrushParam& param, int u, double t, bool& placed) {
    ScatterDab(param, u, t, false, placed);
}

void CMangaBrush::DrawScatterWC(CMangaBrushParam& param, int u, double t, bool& placed) {
    ScatterDab(param, u, t, true, placed);
}

// ---- roller ---------------------------------------------------------------------

void CMangaBrush::InitRoller() {
    rollerLength = 0.0;
    rollerPoints.clear();
    InitRandomTable();
}

CStrokeMaterial* CMangaBrush::RollerMaterial(const CBrushInfo& brush, int j, double* ratio) const {
    const CBrushProperty& prop = brush.prop;
    const int last = brush.MaterialNum() - 1;
    if (!Checked(prop, 4) && j >= last) j = last;
    const int idx = Checked(prop, 5) ? TableAt(randomTable, j) : j;
    return brush.IndexMaterial(idx, ratio);
}

void CMangaBrush::RollerApplyColor(int j, CImage32* tile, const CMangaBrushParam& param) const {
    const CBrushProperty& prop = param.stroke->info->prop;
    const TBpp32 fore = param.info->color, back = param.info->bgColor;
    const bool colour = Checked(prop, 0);
    const int hue = prop.value[1], jitter = prop.value[2];
    const int q = TableAt(randomTable, j);
    const int turn = hue * 3600 / 100 + jitter * (q % 1800 - 3600) / 100;
    for (int y = 0; y < tile->Height(); ++y) {
        TBpp32* row = tile->PixelAddress(0, y);
        for (int x = 0; x < tile->Width(); ++x) {
            TBpp32& p = row[x];
            if (colour) {
                // Grey 0 takes the foreground colour, grey 255 the background.
                const uint32_t g = (uint32_t{p.r} + p.g + p.b) / 3;
                auto mix = [g](uint32_t f, uint32_t b) {
                    const uint32_t v = g * b + (255 - g) * f;
                    return static_cast<uint8_t>((v + (v >> 8) + 1) >> 8);
                };
                p.r = mix(fore.r, back.r);
                p.g = mix(fore.g, back.g);
                p.b = mix(fore.b, back.b);
            }
            int h, s, v;
            if ((hue != 0 || jitter != 0) && !(p.r == p.g && p.g == p.b) && RGB2HSV_INT(p, h, s, v))
                HSV2RGB_INT(IMod(h + turn, 3600u), s, v, p);
        }
    }
}

void CMangaBrush::DrawRoller(CMangaBrushParam& param, bool& placed) {
    const CBrushInfo& brush = *param.stroke->info;
    const int n = brush.MaterialNum();
    if (n == 0) return;
    Tile32* colour = depth == 32 ? buffer32.color32 : nullptr;
    Tile8* density = depth == 8 ? buffer8.density8 : depth == 1 ? buffer1.density8 : nullptr;
    if (colour == nullptr && density == nullptr) return;

    rollerPoints.emplace_back(param.x + maskOffsetX, param.y + maskOffsetY);
    if (rollerPoints.size() < 3) return;
    if (rollerPoints.size() > 4) rollerPoints.erase(rollerPoints.begin());
    // The segment between the first two centres widened to 2r, its far edge
    // turned to the next segment's direction so that the quads join.
    const CVector2<double> p0 = rollerPoints[0], p1 = rollerPoints[1], p2 = rollerPoints[2];
    const double r = param.radius;
    const double len = std::hypot(p1.x - p0.x, p1.y - p0.y);
    const CVector2<double> d1 = Unit(p1 - p0), d2 = Unit(p2 - p1);
    const CVector2<double> n1(d1.y * r, -d1.x * r), n2(d2.y * r, -d2.x * r);
    const std::vector<CVector2<double>> quad{p0 + n1, p1 + n2, p1 - n2, p0 - n1};
    param.UpdatePoints(quad, -maskOffsetX, -maskOffsetY);

    const CBrushProperty& prop = brush.prop;
    const bool oneCycle = Checked(prop, 3);
    const int k = TruncSat(rollerLength);
    const double f = rollerLength - k;
    const int last = n - 1;
    if (oneCycle && k >= n) return;
    double ratio;
    CStrokeMaterial* first = RollerMaterial(brush, k, &ratio);
    if (first == nullptr || first->Empty()) return;

    // The halved copy whose height comes nearest the roll's width from above.
    int level = 0;
    if (const double z = 2 * r / first->Height(); z <= 0.5) {
        level = 1;
        while (level < CStrokeMaterial::kLevels && !(std::ldexp(0.5, -level) < z)) ++level;
    }
    const bool recolour = depth == 32 && (Checked(prop, 0) || prop.value[1] != 0 || prop.value[2] != 0);
    auto roll = [&](auto& strip, auto tileOf, auto* target, Tile8* mask) {
        using P = typename std::remove_reference_t<decltype(strip)>::PixelType;
        const auto* tile = tileOf(first);
        const int w = tile->Width(), h = tile->Height();
        // A strip of the tile at k and, with several tips, the ones after it.
        const int width = n > 1 ? 2 * std::max(w, h) : w;
        if (!strip.Resize(width, h + 2)) return;
        strip.Fill(P(0));
        for (int x = 0, j = k; x < width; x += w, ++j) {
            double unused;
            CStrokeMaterial* m = j == k ? first : RollerMaterial(brush, j, &unused);
            if (m == nullptr || m->Empty()) continue;
            auto* source = tileOf(m);
            if constexpr (std::is_same_v<P, TBpp32>) {
                if (recolour) {
                    CImage32& recoloured = Scratch(tile32_);
                    if (!recoloured.Copy(source)) continue;
                    RollerApplyColor(j, &recoloured, param);
                    source = &recoloured;
                }
            }
            strip.Blt(x, 1, source);
        }
        const double advance = static_cast<double>(h) / w * len / (2 * r);
        rollerLength += advance;
        if (oneCycle && n >= 2 && k >= last) strip.Fill(w, 0, w, h + 2, P(0));

        CTexmapVertex corners;
        const double stripH = h + 2;
        corners.Add(quad[0].x, quad[0].y, f * w, 0);
        corners.Add(quad[1].x, quad[1].y, (f + advance) * w, 0);
        corners.Add(quad[2].x, quad[2].y, (f + advance) * w, stripH);
        corners.Add(quad[3].x, quad[3].y, f * w, stripH);
        CTexmapInfo info;
        info.color = TBpp32(0xFF000000u);
        info.sampling = param.info->AA ? 1 : 0;
        info.wrap = !(oneCycle && n < 2);
        info.opacity = param.pressureAlpha;
        Texmap(&info, target, &strip, mask, &corners);
        placed = true;
    };
    if (colour != nullptr)
        roll(
            Scratch(strip32_), [&](CStrokeMaterial* m) { return m->Level(level); }, colour, buffer32.mask);
    else
        roll(
            Scratch(strip8_), [&](CStrokeMaterial* m) { return m->GrayLevel(level); }, density,
            depth == 8 ? buffer8.mask : buffer1.mask);
}

}  // namespace neet
