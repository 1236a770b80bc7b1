// The soft and mixing renderers: airbrush, blur, finger, colour mix and
// watercolour. Their dabs fall off radially (the fade table) instead of
// keeping the maximum. The airbrush and the blur mark work images that the
// write-back composites; the finger and the mix work on a 16-bit-per-channel
// copy of the layer that they smear or average in place (filled lazily, one
// 128-pixel cell at a time, the first time a dab comes near it); the
// watercolour carries paint that it mixes with the canvas before every dab.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/bench_timer.h"
#include "engine/base/numeric.h"
#include "engine/brush/manga_brush.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/blt.h"
#include "engine/image/circle.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/image/rect_blt.h"

namespace neet {

namespace {

// The soft dab: fall-off from the fade table at fade value 1.0, no keeping of
// the maximum, no union, sub-sampled on a grid of res × res with steps 1.
template <class T>
CCircleInfo<T> SoftDab(T color, int opacity, bool antialias, int res, bool dither) {
    CCircleInfo<T> c{};
    c.color = color;
    c.opacity = static_cast<TOpacity<T>>(std::clamp(opacity, 0, ChannelMax(T{})));
    c.antialias = antialias;
    c.scale = res;
    c.stepX = 1;
    c.stepY = 1;
    c.destAlpha = false;
    c.unionBlend = false;
    c.fade = true;
    c.hardness = 1.0;
    c.dither = dither;
    c.above = false;
    return c;
}

// The finger's cap: a smudge never wholly replaces a pixel.
constexpr int kFingerOpacity = 250;

// The finger's kept snapshot of its work image, made at the first dab of a
// stroke at the work image's size; null when it cannot be.
template <class TI>
CImageTile<TI>* Snapshot(std::unique_ptr<CImageTile<TI>>& scratch, const CImageTile<TI>& work) {
    if (!scratch || scratch->Width() != work.Width() || scratch->Height() != work.Height()) {
        if (!scratch) scratch = std::make_unique<CImageTile<TI>>();
        if (!scratch->Resize(work.Width(), work.Height())) {
            scratch.reset();
            return nullptr;
        }
    }
    return scratch.get();
}

// Marks the cells rect touches and copies the layer (at the mask offset) into
// the work image over the cells no earlier call of the stroke copied; a grid
// that does not fit the work image starts afresh.
template <class TL, class TW>
void CopyDirtyCells(CDirtyRect& dirty, const NRECT* rect, CImageTile<TL>* layer, CImageTile<TW>* work, int mx,
                    int my) {
    if (rect == nullptr || layer == nullptr || work == nullptr) return;
    if (dirty.Width() != work->Width() || dirty.Height() != work->Height() || dirty.CellSize() != kTileEdge)
        dirty.Resize(work->Width(), work->Height(), kTileEdge);
    dirty.Add(rect);
    std::vector<NRECT> cells;
    dirty.GetRectsOnce(cells);
    CBltInfo<typename TW::PixelType> copy;
    copy.type = TBltType::Copy;
    for (const NRECT& c : cells) BltRect(&copy, work, c.x, c.y, layer, c.x - mx, c.y - my, c.w, c.h);
}

// Sample point i of the watercolour's pick-up, clockwise from (x - d, y - d),
// truncated.
NPOS Corner(const CMangaBrushParam& param, double d, int i) {
    const double x = i == 0 || i == 3 ? param.x - d : param.x + d;
    const double y = i < 2 ? param.y - d : param.y + d;
    return NPOS(TruncSat(x), TruncSat(y));
}

}  // namespace

// ---- airbrush and blur ----------------------------------------------------------

void CMangaBrush::DrawAir(CMangaBrushParam& param, bool& placed) {
    if (depth == 0) return;  // not bound
    const CMangaBrushUpdateInfo& info = *param.info;
    param.UpdateNormal();
    if (depth == 1) {
        // Dithered soft dots straight into the layer: a 1-bit layer has no
        // other way to show a fall-off.
        if (buffer1.layer == nullptr) return;
        const int bit = tmpEraser ? 0 : CBrushInfo::Color1(info.color);
        auto c = SoftDab(TBpp1(static_cast<uint8_t>(bit)), param.opacity, true, 5, true);
        FillCircle_Auto(&c, buffer1.layer, CCirclePos{param.x, param.y, param.radius}, buffer1.mask, maskOffsetX,
                        maskOffsetY);
        placed = true;
        return;
    }
    Tile16* density = depth == 64 ? buffer64.density16 : depth == 32 ? buffer32.density16 : buffer8.density16;
    Tile8* mask = depth == 64 ? buffer64.mask : depth == 32 ? buffer32.mask : buffer8.mask;
    if (density == nullptr) return;
    // Union: each dab adds to what is there, so the spray builds up softly.
    auto c = SoftDab(TBpp16(65535), param.Trans16(), info.AA, 5, info.dither);
    c.unionBlend = true;
    FillCircle_Auto(&c, density, CCirclePos{param.x + maskOffsetX, param.y + maskOffsetY, param.radius}, mask, 0, 0);
    placed = true;
}

void CMangaBrush::DrawBlur(CMangaBrushParam& param, bool& placed) {
    if (depth == 0) return;
    param.UpdateNormal();
    if (depth != 32 && depth != 8) return;
    Tile8* density = depth == 32 ? buffer32.density8 : buffer8.density8;
    Tile8* mask = depth == 32 ? buffer32.mask : buffer8.mask;
    if (density == nullptr) return;
    // How much of the blurred copy the write-back lays over the layer.
    auto c = SoftDab(TBpp8(255), param.opacity, param.info->AA, 3, false);
    FillCircleTile(&c, density, CCirclePos{param.x + maskOffsetX, param.y + maskOffsetY, param.radius}, mask, 0, 0);
    placed = true;
}

// ---- finger and mix ---------------------------------------------------------------

NRECT CMangaBrush::MixRegion(const CMangaBrushParam& param) const {
    // Radii past any dab (the kernels refuse them) are held where the square
    // still fits an int.
    const int reach = TruncSat(2 * param.radius + 1, 0x1p24);
    NRECT r(TruncSat(lastX) + maskOffsetX, TruncSat(lastY) + maskOffsetY, 1, 1);
    r.Extend(reach, reach);
    return r;
}

void CMangaBrush::AddDirty32(const NRECT* rect) {
    CopyDirtyCells(mixDirty, rect, buffer32.layer, buffer32.color64, maskOffsetX, maskOffsetY);
}

void CMangaBrush::AddDirty8(const NRECT* rect) {
    CopyDirtyCells(mixDirty, rect, buffer8.layer, buffer8.density16, maskOffsetX, maskOffsetY);
}

bool CMangaBrush::StartMixDab(CMangaBrushParam& param, Tile64** work64, Tile16** work16) {
    if (depth == 0) return false;
    param.UpdateNormal();
    *work64 = depth == 32 ? buffer32.color64 : nullptr;
    *work16 = depth == 8 ? buffer8.density16 : nullptr;
    if (*work64 == nullptr && *work16 == nullptr) return false;  // 64 and 1 bits, or no work images
    // A stroke starts with no cell copied.
    if (firstPut) {
        if (*work64 != nullptr)
            mixDirty.Resize((*work64)->Width(), (*work64)->Height(), kTileEdge);
        else
            mixDirty.Resize((*work16)->Width(), (*work16)->Height(), kTileEdge);
    }
    const NRECT region = MixRegion(param);
    if (*work64 != nullptr)
        AddDirty32(&region);
    else
        AddDirty8(&region);
    return true;
}

void CMangaBrush::DrawFinger(CMangaBrushParam& param, bool& placed) {
    Tile64* work64;
    Tile16* work16;
    if (!StartMixDab(param, &work64, &work16)) return;
    const NRECT region = MixRegion(param);
    const CCirclePos pos{param.x + maskOffsetX, param.y + maskOffsetY, param.radius};
    // The pixels move towards what lay at the same offset from the previous
    // dab before this one: a snapshot of the work image around it.
    const int sx = TruncSat(lastX) + maskOffsetX, sy = TruncSat(lastY) + maskOffsetY;
    const int opacity = std::min(param.opacity, kFingerOpacity) * 256;
    if (work64 != nullptr) {
        Tile64* snapshot = Snapshot(snapshot64_, *work64);
        if (snapshot == nullptr) return;
        snapshot->Sync(*work64, &region);
        auto c = SoftDab(TBpp64(0), opacity, param.info->AA, 3, false);
        c.destAlpha = true;
        FillCircleFinger(&c, work64, pos, buffer32.mask, snapshot, sx, sy, 0, 0, protectAlpha);
    } else {
        Tile16* snapshot = Snapshot(snapshot16_, *work16);
        if (snapshot == nullptr) return;
        snapshot->Sync(*work16, &region);
        auto c = SoftDab(TBpp16(0), opacity, param.info->AA, 3, false);
        FillCircleFinger(&c, work16, pos, buffer8.mask, snapshot, sx, sy, 0, 0);
    }
    placed = true;
}

void CMangaBrush::DrawMix(CMangaBrushParam& param, bool& placed) {
    Tile64* work64;
    Tile16* work16;
    if (!StartMixDab(param, &work64, &work16)) return;
    const CCirclePos pos{param.x + maskOffsetX, param.y + maskOffsetY, param.radius};
    // The colour under the inner part of the dab, without its soft rim.
    const int radius = std::max(1, TruncSat(param.radius / extendScale + 0.5));
    const int cx = TruncSat(pos.x), cy = TruncSat(pos.y);
    const int opacity = param.opacity * 256;
    if (work64 != nullptr) {
        MangaBench()->Begin(22);
        const TBpp64 average = GetCircleAverage(work64, cx, cy, radius);
        MangaBench()->End(22);
        // Over transparent pixels there is nothing to mix.
        if (A64(average) != 0) {
            auto c = SoftDab(average, opacity, param.info->AA, 3, false);
            FillCircleMix_Auto(&c, work64, pos, buffer32.mask, 0, 0);
        }
    } else {
        MangaBench()->Begin(22);
        const TBpp16 average = GetCircleAverage(work16, cx, cy, radius);
        MangaBench()->End(22);
        if (average.value != 0) {
            auto c = SoftDab(average, opacity, param.info->AA, 3, false);
            FillCircle_Auto(&c, work16, pos, buffer8.mask, 0, 0);
        }
    }
    placed = true;
}

// ---- watercolour -------------------------------------------------------------------

void CMangaBrush::MixWC32(const CMangaBrushParam& param, CWaterColor* paint, double d, double mix, double refill) {
    const CMangaBrushBuffer32& b = buffer32;
    if (paint == nullptr || b.layer == nullptr) return;
    TBpp32 samples[4];
    for (int i = 0; i < 4; ++i) {
        const auto [x, y] = Corner(param, d, i);
        // What the canvas shows there: the paint of this stroke over the layer.
        TBpp32 shown = PointGet(b.layer, x, y);
        if (b.color64 != nullptr) {
            const TBpp32 laid = Bpp32(PointGet(b.color64, int64_t{x} + maskOffsetX, int64_t{y} + maskOffsetY));
            PixelSetDA(&shown, &laid, 255);
        }
        samples[i] = shown;
    }
    paint->Mix32(samples, mix, refill);
}

void CMangaBrush::MixWC8(const CMangaBrushParam& param, CWaterColor* paint, double d, double mix, double refill) {
    const CMangaBrushBuffer8& b = buffer8;
    if (paint == nullptr || b.layer == nullptr) return;
    TBpp32 samples[4];
    for (int i = 0; i < 4; ++i) {
        // The 8-bit watercolour paints into the layer, which shows its paint.
        const auto [x, y] = Corner(param, d, i);
        const uint32_t v = PointGet(b.layer, x, y).value;
        samples[i] = TBpp32(v << 16);
    }
    paint->Mix8(samples, mix, refill);
}

void CMangaBrush::DrawWC(CMangaBrushParam& param, bool& placed) {
    if (depth == 0) return;
    CBrushInfo& brush = *param.stroke->info;
    const CMangaBrushUpdateInfo& info = *param.info;
    param.UpdateNormal();
    const double mix = brush.prop.value[0] / 100.0 * 0.2;
    const double refill = brush.prop.value[1] / 100.0 * 0.15;
    const double d = param.radius / extendScale;
    // A steeper fall-off than the other soft dabs, and only with a soft edge.
    auto soften = [&](auto& c) {
        c.fade = brush.softEdge;
        c.hardness = 2.5;
    };
    if (depth == 32) {
        Tile64* work = buffer32.color64;
        if (work == nullptr) return;
        MixWC32(param, &brush.waterColor, d, mix, refill);
        auto c = SoftDab(Bpp64(brush.waterColor.Color32()), param.Trans16(), info.AA, 5, info.dither);
        soften(c);
        c.destAlpha = true;  // the paint builds up on the transparent work image
        FillCircle_Auto(&c, work, CCirclePos{param.x + maskOffsetX, param.y + maskOffsetY, param.radius},
                        buffer32.mask, 0, 0);
    } else if (depth == 8) {
        if (buffer8.layer == nullptr) return;
        MixWC8(param, &brush.waterColor, d, mix, refill);
        const int value = tmpEraser ? 0 : brush.waterColor.Color8();
        auto c = SoftDab(TBpp8(static_cast<uint8_t>(value)), param.opacity, info.AA, 5, info.dither);
        soften(c);
        FillCircle_Auto(&c, buffer8.layer, CCirclePos{param.x, param.y, param.radius}, buffer8.mask, maskOffsetX,
                        maskOffsetY);
    } else {
        return;  // no watercolour on 64- and 1-bit layers
    }
    placed = true;
}

}  // namespace neet
