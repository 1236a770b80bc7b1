#include "engine/image/texture_fill.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/pixel.h"
#include "engine/base/thread.h"
#include "engine/image/blend_pixel_inline.h"
#include "engine/image/color_model.h"
#include "engine/image/halftone.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/resample.h"
#include "engine/image/rot_fixed.h"
#include "engine/image/tile_jobs.h"

namespace neet {
namespace {

using blend::Div255;
using rot_detail::Sat32;
using rot_detail::ToFixed;

// The samplers take 16.16 positions in an int, so a texture side must stay
// below 32768 texels for its wrapped positions to fit.
constexpr int kMaxTextureSide = 32767;

bool ShiftsHue(const CFilterTextureInfo* info) { return info->hue != 0.0 && std::isfinite(info->hue); }

// The colour with its hue turned by `hue` degrees; alpha, lightness and
// saturation stay, so a grey stays the same grey.
TBpp32 ShiftHue(TBpp32 c, double hue) {
    double h = 0.0, l = 0.0, s = 0.0;
    RGB2HLS(c, h, l, s);
    // The inverse wraps a hue by one turn only; a shift of several turns or
    // a large negative one is brought into [0, 360) first.
    h = std::fmod(h + hue, 360.0);
    if (h < 0.0) h += 360.0;
    HLS2RGB(h, l, s, c);
    return c;
}

// a + b * c + d * e + f without overflow, saturated to +-2^62: a position that
// far out lies outside every texture, and 128 further steps of at most 2^46
// cannot overflow it.
int64_t Origin(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f) {
    constexpr __int128 kLimit = __int128{1} << 62;
    __int128 v = __int128{a} + __int128{b} * c + __int128{d} * e + f;
    v = std::clamp(v, -kLimit, kLimit);
    return static_cast<int64_t>(v);
}

uint32_t Scaled(uint32_t o, uint32_t by) { return by == 255 ? o : Div255(o * by); }

// The 8-bit targets' two-level mode.
void Bilevel(const CFilterTextureInfo& info, uint32_t& v, uint32_t& o) {
    if (!info.bilevel) return;
    v = v >= 128 ? 255 : 0;
    o = o >= 128 ? 255 : 0;
}

// Visits every pixel of the record's tile that the mask lets through and that
// samples a texel, calling paint(i, j, X, Y, o, texel) with the tile-local
// (i, j), the target position (X, Y) and the mask weight o.
template <bool kBilinear, bool kRepeat, class TTexture, class Paint>
void Walk(const typename CFilterTextureThread<TTexture>::Param& p, Paint&& paint) {
    using P = typename TTexture::PixelType;
    const TTexture* tex = p.texture;
    const CFilterTextureInfo& info = *p.info;
    const int64_t periodU = int64_t{p.textureWidth} << 16;
    const int64_t periodV = int64_t{p.textureHeight} << 16;
    int64_t rowU = Origin(p.startU, p.tileX, p.stepUX, p.tileY, p.stepUY, int64_t{p.texelX} << 16);
    int64_t rowV = Origin(p.startV, p.tileX, p.stepVX, p.tileY, p.stepVY, int64_t{p.texelY} << 16);
    int64_t stepUX = p.stepUX, stepVX = p.stepVX, stepUY = p.stepUY, stepVY = p.stepVY;
    if constexpr (kRepeat) {
        // Whole periods change nothing in a repeating texture; stepping
        // inside one period needs one subtraction per step instead of a
        // division per texel.
        const auto inU = [&](int64_t a) { return IMod(a, static_cast<uint64_t>(periodU)); };
        const auto inV = [&](int64_t a) { return IMod(a, static_cast<uint64_t>(periodV)); };
        rowU = inU(rowU);
        rowV = inV(rowV);
        stepUX = inU(stepUX);
        stepVX = inV(stepVX);
        stepUY = inU(stepUY);
        stepVY = inV(stepVY);
    }
    const int64_t maskX = int64_t{p.tileX} + info.maskOffsetX;
    const int64_t maskY = int64_t{p.tileY} + info.maskOffsetY;
    const int64_t maskW = p.mask ? p.mask->Width() : 0;
    const int64_t maskH = p.mask ? p.mask->Height() : 0;

    for (int j = 0; j < p.height; ++j) {
        int64_t u = rowU, v = rowV;
        const int64_t my = maskY + j;
        const bool maskRow = p.mask && my >= 0 && my < maskH;
        for (int i = 0; i < p.width; ++i) {
            uint32_t o = 255;
            if (p.mask) {
                const int64_t mx = maskX + i;
                o = maskRow && mx >= 0 && mx < maskW
                        ? p.mask->PixelGet(static_cast<int>(mx), static_cast<int>(my)).value
                        : 0;
            }
            if (o != 0) {
                P texel(0);
                bool hit = true;
                if constexpr (kBilinear) {
                    if constexpr (kRepeat)
                        PixelGetAALoop(tex, static_cast<int>(u), static_cast<int>(v), texel);
                    else
                        hit = PixelGetAA(tex, Sat32(u), Sat32(v), texel);
                } else {
                    const int64_t tu = u >> 16, tv = v >> 16;  // towards minus infinity
                    if constexpr (!kRepeat)
                        hit = static_cast<uint64_t>(tu) < static_cast<uint64_t>(p.textureWidth) &&
                              static_cast<uint64_t>(tv) < static_cast<uint64_t>(p.textureHeight);
                    if (hit) texel = tex->PixelGet(static_cast<int>(tu), static_cast<int>(tv));
                }
                if (hit) paint(i, j, p.tileX + i, p.tileY + j, o, texel);
            }
            u += stepUX;
            v += stepVX;
            if constexpr (kRepeat) {
                if (u >= periodU) u -= periodU;
                if (v >= periodV) v -= periodV;
            }
        }
        rowU += stepUY;
        rowV += stepVY;
        if constexpr (kRepeat) {
            if (rowU >= periodU) rowU -= periodU;
            if (rowV >= periodV) rowV -= periodV;
        }
    }
}

// The write of one pixel by texture kind and target. o arrives as the mask
// weight; the texel's own weight and the overall opacity are multiplied in
// here, in the order the stored results were made with.
template <class TTexture>
struct CTexelPaint;

template <>
struct CTexelPaint<Tile32> {
    using Param = CFilterTextureThread<Tile32>::Param;

    static bool Colour(const Param& p, TBpp32& c) {
        if (c.a == 0) return false;
        // The hue turns before the tone, as the cached texture does, so the
        // cached and the per-pixel fill agree.
        if (p.hueEachPixel) c = ShiftHue(c, p.info->hue);
        if (p.info->tone) c = TBpp32(Div255(c.a * (255u - ARGB2Y(c))) << 24);
        return true;
    }
    static void To32(const Param& p, int i, int j, uint32_t o, TBpp32 c) {
        if (!Colour(p, c)) return;
        o = Scaled(o, p.info->opacity);
        if (p.info->protectAlpha)
            p.tile32->PixelSet(i, j, c, static_cast<uint8_t>(o));
        else
            p.tile32->PixelSetDA(i, j, c, static_cast<uint8_t>(o));
    }
    // Density 255 - Y at the opacity scaled by the texel's alpha.
    static bool Density(const Param& p, uint32_t o, TBpp32 c, uint32_t& v, uint32_t& out) {
        if (!Colour(p, c)) return false;
        v = 255u - ARGB2Y(c);
        out = Scaled(Scaled(o, c.a), p.info->opacity);
        return true;
    }
    static void To8(const Param& p, int i, int j, uint32_t o, TBpp32 c) {
        uint32_t v = 0;
        if (!Density(p, o, c, v, o)) return;
        Bilevel(*p.info, v, o);
        p.tile8->PixelSet(i, j, TBpp8(static_cast<uint8_t>(v)), static_cast<uint8_t>(o));
    }
    static void To1(const Param& p, int i, int j, int X, int Y, uint32_t o, TBpp32 c) {
        uint32_t v = 0;
        if (!Density(p, o, c, v, o) || o < 128) return;
        p.tile1->PixelSet(i, j, TBpp1(p.dither->Exists(X, Y, static_cast<uint8_t>(v)) ? 1 : 0));
    }
};

// Single-channel textures paint black (32-bit), full density (8-bit) or
// dither dots (1-bit) at the texel's weight, and never clear a 1-bit pixel.
template <class TTexture>
struct CInkPaint {
    using Param = typename CFilterTextureThread<TTexture>::Param;

    static uint32_t Weight(typename TTexture::PixelType t) {
        if constexpr (std::is_same_v<TTexture, Tile1>)
            return t.value ? 255u : 0u;
        else
            return t.value;
    }
    static uint32_t Opacity(const Param& p, uint32_t o, typename TTexture::PixelType t) {
        return Scaled(Scaled(o, p.info->opacity), Weight(t));
    }
    static void To32(const Param& p, int i, int j, uint32_t o, typename TTexture::PixelType t) {
        if (Weight(t) == 0) return;
        o = Opacity(p, o, t);
        const TBpp32 black(0xFF000000u);
        if (p.info->protectAlpha)
            p.tile32->PixelSet(i, j, black, static_cast<uint8_t>(o));
        else
            p.tile32->PixelSetDA(i, j, black, static_cast<uint8_t>(o));
    }
    static void To8(const Param& p, int i, int j, uint32_t o, typename TTexture::PixelType t) {
        if (Weight(t) == 0) return;
        o = Opacity(p, o, t);
        uint32_t v = 255;
        Bilevel(*p.info, v, o);
        p.tile8->PixelSet(i, j, TBpp8(static_cast<uint8_t>(v)), static_cast<uint8_t>(o));
    }
    static void To1(const Param& p, int i, int j, int X, int Y, uint32_t o, typename TTexture::PixelType t) {
        if (Weight(t) == 0) return;
        o = Opacity(p, o, t);
        if (p.dither->Exists(X, Y, static_cast<uint8_t>(o))) p.tile1->PixelSet(i, j, TBpp1(1));
    }
};
template <>
struct CTexelPaint<Tile8> : CInkPaint<Tile8> {};
template <>
struct CTexelPaint<Tile1> : CInkPaint<Tile1> {};

template <bool kBilinear, bool kRepeat, class TTexture>
void PaintTile(const typename CFilterTextureThread<TTexture>::Param& p) {
    using Paint = CTexelPaint<TTexture>;
    using P = typename TTexture::PixelType;
    if (p.tile32) {
        Walk<kBilinear, kRepeat, TTexture>(
            p, [&](int i, int j, int, int, uint32_t o, P t) { Paint::To32(p, i, j, o, t); });
    } else if (p.tile8) {
        Walk<kBilinear, kRepeat, TTexture>(p,
                                           [&](int i, int j, int, int, uint32_t o, P t) { Paint::To8(p, i, j, o, t); });
    } else if (p.tile1) {
        Walk<kBilinear, kRepeat, TTexture>(
            p, [&](int i, int j, int X, int Y, uint32_t o, P t) { Paint::To1(p, i, j, X, Y, o, t); });
    }
}

// One target: its tiles under the rectangle (clipped to the image, since
// tiles outside it are skipped anyway) are created here, then painted one
// job per tile.
template <class TTexture, class TTarget>
bool PaintTarget(TTarget* target, const NRECT* rect, const typename CFilterTextureThread<TTexture>::Param& base) {
    using Thread = CFilterTextureThread<TTexture>;
    if (!target) return true;
    NRECT r;
    const NRECT all(0, 0, target->Width(), target->Height());
    r.GetAnd(rect, &all);
    std::vector<typename Thread::Param> params;
    for (const auto& t : AllocTileJobs(*target, &r, false)) {
        typename Thread::Param p = base;
        if constexpr (std::is_same_v<TTarget, Tile32>) p.tile32 = t.tile;
        if constexpr (std::is_same_v<TTarget, Tile8>) p.tile8 = t.tile;
        if constexpr (std::is_same_v<TTarget, Tile1>) p.tile1 = t.tile;
        p.tileX = t.x;
        p.tileY = t.y;
        p.width = std::min(kTileEdge, target->Width() - t.x);
        p.height = std::min(kTileEdge, target->Height() - t.y);
        params.push_back(p);
    }
    return RunTileJobs<typename Thread::Param, &Thread::Func>(params, base.info->callback);
}

template <class TTexture>
bool FilterTexture(Tile32* target32, Tile8* target8, Tile1* target1, const NRECT* rect, const Tile8* mask,
                   const TTexture* texture, const CFilterTextureInfo* info, const CDither* dither) {
    if (!rect || !texture || !info || (target1 && !dither)) return false;
    if (texture->Width() > kMaxTextureSide || texture->Height() > kMaxTextureSide) return false;

    typename CFilterTextureThread<TTexture>::Param base{};
    base.texture = texture;
    Tile32 cache;
    if constexpr (std::is_same_v<TTexture, Tile32>) {
        if (CreateFilterTextureCache(&cache, texture, info))
            base.texture = &cache;
        else
            base.hueEachPixel = ShiftsHue(info);
    }
    base.textureWidth = std::max(texture->Width(), 1);
    base.textureHeight = std::max(texture->Height(), 1);
    if (!GetFillTextureVar(info, base.textureWidth, base.textureHeight, &base.texelX, &base.texelY, &base.startU,
                           &base.startV, &base.stepUX, &base.stepVX, &base.stepUY, &base.stepVY))
        return false;
    base.mask = mask;
    base.dither = dither;
    // The record keeps its own copy of the settings with the opacity in range.
    CFilterTextureInfo settings = *info;
    settings.opacity = std::clamp(settings.opacity, 0, 255);
    base.info = &settings;

    bool ok = PaintTarget<TTexture>(target32, rect, base);
    ok = PaintTarget<TTexture>(target8, rect, base) && ok;
    ok = PaintTarget<TTexture>(target1, rect, base) && ok;
    return ok;
}

}  // namespace

bool GetFillTextureVar(const CFilterTextureInfo* info, double w, double h, int* texelX, int* texelY, int64_t* startU,
                       int64_t* startV, int64_t* stepUX, int64_t* stepVX, int64_t* stepUY, int64_t* stepVY) {
    *texelX = *texelY = 0;
    *startU = *startV = *stepUX = *stepVX = *stepUY = *stepVY = 0;
    if (!info) return false;
    const double zoom = info->zoom, angle = info->angle, s = info->scale;
    if (!(zoom > 0.0) || !std::isfinite(zoom) || !std::isfinite(angle) || !std::isfinite(s)) return false;
    if (!(w >= 1.0)) w = 1.0;
    if (!(h >= 1.0)) h = 1.0;
    const double k = 1.0 / zoom;
    const double c = std::cos(angle), sn = std::sin(angle);
    *texelX = TruncSat((info->textureOffsetX * c + info->textureOffsetY * sn) * s);
    *texelY = TruncSat((-info->textureOffsetX * sn + info->textureOffsetY * c) * s);
    double pu = info->centerX * c + info->centerY * sn;
    double pv = -info->centerX * sn + info->centerY * c;
    if (s < 1.0) {
        pu *= s;
        pv *= s;
    }
    *startU = ToFixed(w * 0.5 - std::trunc(pu * k));
    *startV = ToFixed(h * 0.5 - std::trunc(pv * k));
    *stepUX = ToFixed(k * c);
    *stepVX = ToFixed(-k * sn);
    *stepUY = ToFixed(k * sn);
    *stepVY = ToFixed(k * c);
    return true;
}

bool IsFillTextureSlow(const Tile32* texture, const CFilterTextureInfo* info) {
    if (!texture || !info || !ShiftsHue(info)) return false;
    return int64_t{texture->Width()} * texture->Height() > kTextureHueCacheLimit;
}

bool CreateFilterTextureCache(Tile32* cache, const Tile32* texture, const CFilterTextureInfo* info) {
    if (!cache || !texture || !info || !ShiftsHue(info)) return false;
    if (int64_t{texture->Width()} * texture->Height() > kTextureHueCacheLimit) return false;
    cache->Copy(*texture);
    if (cache->Width() != texture->Width() || cache->Height() != texture->Height()) return false;
    const double hue = info->hue;
    for (int row = 0; row < cache->Rows(); ++row) {
        for (int col = 0; col < cache->Cols(); ++col) {
            CImage32* tile = cache->Tile(col, row);
            if (!tile) {
                cache->SetTileColor(col, row, ShiftHue(cache->TileColor(col, row), hue));
                continue;
            }
            for (int y = 0; y < tile->Height(); ++y) {
                TBpp32* px = tile->PixelAddress(0, y);
                for (int x = 0; x < tile->Width(); ++x) px[x] = ShiftHue(px[x], hue);
            }
        }
    }
    return true;
}

bool FilterTexture32(Tile32* target32, Tile8* target8, Tile1* target1, const NRECT* rect, const Tile8* mask,
                     const Tile32* texture, double, double, const CFilterTextureInfo* info, const CDither* dither) {
    return FilterTexture(target32, target8, target1, rect, mask, texture, info, dither);
}

bool FilterTexture8(Tile32* target32, Tile8* target8, Tile1* target1, const NRECT* rect, const Tile8* mask,
                    const Tile8* texture, double, double, const CFilterTextureInfo* info, const CDither* dither) {
    return FilterTexture(target32, target8, target1, rect, mask, texture, info, dither);
}

bool FilterTexture1(Tile32* target32, Tile8* target8, Tile1* target1, const NRECT* rect, const Tile8* mask,
                    const Tile1* texture, double, double, const CFilterTextureInfo* info, const CDither* dither) {
    return FilterTexture(target32, target8, target1, rect, mask, texture, info, dither);
}

template <class TTexture>
void CFilterTextureThread<TTexture>::Func(const Param& p) {
    // 1-bit textures are always sampled by the nearest texel.
    const bool bilinear = p.info->bilinear && !std::is_same_v<TTexture, Tile1>;
    if (bilinear) {
        if constexpr (!std::is_same_v<TTexture, Tile1>) {
            if (p.info->repeat)
                PaintTile<true, true, TTexture>(p);
            else
                PaintTile<true, false, TTexture>(p);
        }
    } else if (p.info->repeat) {
        PaintTile<false, true, TTexture>(p);
    } else {
        PaintTile<false, false, TTexture>(p);
    }
}

template class CFilterTextureThread<Tile32>;
template class CFilterTextureThread<Tile8>;
template class CFilterTextureThread<Tile1>;

}  // namespace neet
