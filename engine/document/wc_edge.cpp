#include "engine/document/wc_edge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/bench_timer.h"
#include "engine/base/numeric.h"
#include "engine/document/layer.h"
#include "engine/image/blend_pixel_inline.h"
#include "engine/image/blt.h"
#include "engine/image/color_model.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/mipmap.h"
#include "engine/image/point_access.h"
#include "engine/image/tile_jobs.h"

namespace neet {

namespace {

// The weight of the widening at distance d from an edge pixel, per radius:
// the near half keeps the full strength, the far half fades out.
constexpr uint8_t kTaper[kWcEdgeMaxRadius + 1][kWcEdgeMaxRadius + 1] = {
    {255},
    {255, 128},
    {255, 255, 127},
    {255, 255, 170, 85},
    {255, 255, 255, 170, 85},
    {255, 255, 255, 189, 126, 63},
    {255, 255, 255, 255, 189, 126, 63},
    {255, 255, 255, 255, 204, 153, 102, 51},
    {255, 255, 255, 255, 255, 204, 153, 102, 51},
    {255, 255, 255, 255, 255, 210, 168, 126, 84, 42},
    {255, 255, 255, 255, 255, 255, 210, 168, 126, 84, 42},
};

// Slots of the edge stages in the developer timing table.
enum TWcBench : int { BenchGet = 30, BenchExtend = 31, BenchCopy = 32, BenchApply = 33, BenchMipmap = 34 };

inline int EdgeStrength(int a, int left, int right, int up, int down, const int32_t* response) {
    if (a == 0) return 0;
    int d = std::abs(left - right) + std::abs(up - down);
    if (d == 0) return 0;
    if (left == 0 || right == 0 || up == 0 || down == 0) d += 255;
    return response[std::min(d, 255)];
}

// The rectangle clipped to a w × h image (the whole image for null); null
// when nothing is left.
NRECT ClipOrAll(const NRECT* rect, int w, int h) {
    NRECT r = rect != nullptr ? *rect : NRECT(0, 0, w, h);
    r.Clip(w, h);
    return r.w > 0 && r.h > 0 ? r : NRECT();
}

// One row of the widening: out[i] = max over |l| <= r of v[i - l] scaled by
// the weight of |l|. in holds n + 2r values, in[r] lining up with out[0].
void DilateRow(const uint8_t* in, uint8_t* out, int n, int r, const uint8_t* weight) {
    std::memcpy(out, in + r, static_cast<size_t>(n));
    for (int l = 1; l <= r; ++l) {
        const uint8_t* a = in + r - l;
        const uint8_t* b = in + r + l;
        const uint32_t w = weight[l];
        for (int i = 0; i < n; ++i)
            out[i] = std::max(out[i], static_cast<uint8_t>(blend::Scale(std::max(a[i], b[i]), w)));
    }
}

// acc[i] = max(acc[i], v[i] scaled by w).
void MaxScaled(uint8_t* acc, const uint8_t* v, int n, uint32_t w) {
    for (int i = 0; i < n; ++i) acc[i] = std::max(acc[i], static_cast<uint8_t>(blend::Scale(v[i], w)));
}

bool AnyNonZero(const uint8_t* p, int n) {
    uint8_t any = 0;
    for (int i = 0; i < n; ++i) any |= p[i];
    return any != 0;
}

// The columns [x0, x1) of row y of the allocated tiles of img; flat tiles
// read 0, so they are not spread.
void GatherAllocated(const Tile8* img, int y, int x0, int x1, uint8_t* out) {
    std::memset(out, 0, static_cast<size_t>(x1 - x0));
    const int row = y / kTileEdge, yy = y % kTileEdge;
    for (int col = x0 / kTileEdge; col * kTileEdge < x1; ++col) {
        const CImage8* t = img->Tile(col, row);
        if (t == nullptr) continue;
        const int a = std::max(x0, col * kTileEdge), b = std::min(x1, (col + 1) * kTileEdge);
        std::memcpy(out + (a - x0), &t->PixelAddress(a - col * kTileEdge, yy)->value, static_cast<size_t>(b - a));
    }
}

// The darkening mode of an effect type: C / 10 for the edge, C / 3 for the
// dull edge.
int WcMode(CMangaLayerProp::TEffectType t) {
    switch (t) {
    case CMangaLayerProp::EffectWcEdge: return 0;
    case CMangaLayerProp::EffectWcEdge2: return 1;
    default: return -1;
    }
}

void CopyRect(Tile8* dst, Tile8* src, const NRECT& r) {
    CBltInfo<TBpp8> info;
    dst->Blt(&info, r.x, r.y, src, r.x, r.y, r.w, r.h);
}

void CopyRect(Tile32* dst, Tile32* src, const NRECT& r) {
    CBltInfo<TBpp32> info;
    dst->Blt(&info, r.x, r.y, src, r.x, r.y, r.w, r.h);
}

}  // namespace

const int32_t* WcEdgeResponse() {
    static const auto table = [] {
        std::vector<int32_t> t(256);
        for (int i = 0; i < 256; ++i) t[i] = static_cast<int32_t>(std::pow(i / 255.0, 2.5) * 255.0);
        return t;
    }();
    return table.data();
}

int DetectWcEdge(const Tile32* img, int x, int y, const int32_t* response) {
    const auto alpha = [img](int px, int py) { return static_cast<int>(A32(img->PixelGet(px, py))); };
    return EdgeStrength(alpha(x, y), alpha(x - 1, y), alpha(x + 1, y), alpha(x, y - 1), alpha(x, y + 1), response);
}

int DetectWcEdgeFast(const CImage32* tile, int x, int y, const int32_t* response) {
    const TBpp32* p = tile->PixelAddressNC(x, y);
    const int stride = tile->Stride() / static_cast<int>(sizeof(TBpp32));
    return EdgeStrength(p->a, p[-1].a, p[1].a, p[-stride].a, p[stride].a, response);
}

namespace {

constexpr int kApron = kTileEdge + 2;  // a tile with a ring of its neighbours' pixels

// The strengths above threshold of tile (col, row) of src inside r into
// block; false when there are none. The tile's alphas are read with a ring
// of one pixel from its neighbours (0 outside the image), so every pixel
// takes the same check-free rule.
bool EdgeTile(const Tile32* src, const NRECT& r, int col, int row, int threshold, uint8_t* block) {
    const int ox = col * kTileEdge, oy = row * kTileEdge;
    const int x0 = std::max(r.x, ox) - ox, x1 = std::min(r.Right(), ox + kTileEdge) - ox;
    const int y0 = std::max(r.y, oy) - oy, y1 = std::min(r.Bottom(), oy + kTileEdge) - oy;
    // Only the part under r and its ring is read: a dab's rectangle often
    // takes a sliver of a tile.
    uint8_t alpha[kApron * kApron];
    for (int j = y0; j <= y1 + 1; ++j) {
        uint8_t* a = alpha + j * kApron;
        ForEachInRow(src, oy - 1 + j, ox - 1 + x0, ox + x1, [a, ox](int64_t x, TBpp32 p) { a[x - ox + 1] = p.a; });
    }
    const int32_t* response = WcEdgeResponse();
    bool any = false;
    for (int j = y0; j < y1; ++j) {
        const uint8_t* a = alpha + (j + 1) * kApron + 1;
        uint8_t* out = block + j * kTileEdge;
        for (int i = x0; i < x1; ++i) {
            const int v = EdgeStrength(a[i], a[i - 1], a[i + 1], a[i - kApron], a[i + kApron], response);
            const bool strong = v > threshold;
            out[i] = strong ? static_cast<uint8_t>(v) : 0;
            any |= strong;
        }
    }
    return any;
}

// Writes the non-zero values of block inside r into tile (col, row) of dst.
void StoreEdgeTile(Tile8* dst, const NRECT& r, int col, int row, const uint8_t* block) {
    const int ox = col * kTileEdge, oy = row * kTileEdge;
    const int x0 = std::max(r.x, ox) - ox, x1 = std::min(r.Right(), ox + kTileEdge) - ox;
    const int y0 = std::max(r.y, oy) - oy, y1 = std::min(r.Bottom(), oy + kTileEdge) - oy;
    CImage8* d = dst->Tile(col, row);
    if (d == nullptr) {
        // A flat tile that already holds every value being written stays flat.
        const uint8_t flat = dst->TileColor(col, row).value;
        bool differs = false;
        for (int j = y0; j < y1 && !differs; ++j)
            for (int i = x0; i < x1; ++i)
                if (block[j * kTileEdge + i] != 0 && block[j * kTileEdge + i] != flat) differs = true;
        if (!differs || (d = dst->TileAlloc(col, row)) == nullptr) return;
    }
    for (int j = y0; j < y1; ++j) {
        uint8_t* q = &d->PixelAddress(0, j)->value;
        const uint8_t* b = block + j * kTileEdge;
        for (int i = x0; i < x1; ++i)
            if (b[i] != 0) q[i] = b[i];
    }
}

}  // namespace

void GetWcEdge(const Tile32* src, Tile8* dst, const NRECT* rect, int threshold) {
    if (src == nullptr || dst == nullptr) return;
    const NRECT r = ClipOrAll(rect, std::min(src->Width(), dst->Width()), std::min(src->Height(), dst->Height()));
    if (r.IsNull()) return;
    threshold = std::max(threshold, 0);
    RunTileRows(r.y / kTileEdge, (r.Bottom() - 1) / kTileEdge, [&](int row, int) {
        uint8_t block[kTileEdge * kTileEdge];
        for (int col = r.x / kTileEdge; col * kTileEdge < r.Right(); ++col) {
            // A flat transparent tile has no edge: its own pixels are all transparent.
            if (src->Tile(col, row) == nullptr && A32(src->TileColor(col, row)) == 0) continue;
            if (EdgeTile(src, r, col, row, threshold, block)) StoreEdgeTile(dst, r, col, row, block);
        }
    });
}

bool ExtendBlur8(Tile8* img, int radius, bool taper, const NRECT* rect) {
    if (img == nullptr || radius < 0 || radius > kWcEdgeMaxRadius) return false;
    if (radius == 0) return true;
    const int W = img->Width(), H = img->Height();
    const NRECT r = ClipOrAll(rect, W, H);
    if (r.IsNull()) return true;
    uint8_t weight[kWcEdgeMaxRadius + 1];
    for (int d = 0; d <= radius; ++d) weight[d] = taper ? kTaper[radius][d] : 255;

    // Only rows and columns within reach of painted tiles can change.
    NRECT reach(r.x - radius, r.y, r.w + 2 * radius, r.h);
    reach.Align(kTileEdge);
    const NRECT painted = img->AllocatedRect();
    NRECT tiles;
    tiles.GetAnd(&painted, &reach);
    if (tiles.IsNull()) return true;
    const int sx0 = std::max({r.x - radius, tiles.x, 0});
    const int sx1 = std::min({r.Right() + radius, tiles.Right(), W});
    const int ox0 = std::max(r.x, sx0 - radius), ox1 = std::min(r.Right(), sx1 + radius);
    const int ty0 = std::max(r.y, tiles.y), ty1 = std::min(r.Bottom(), tiles.Bottom());
    if (ox1 <= ox0 || ty1 <= ty0) return true;
    const int n = ox1 - ox0;

    // Horizontal pass into T, which holds rows [ty0, ty1) and columns
    // [ox0, ox1) of img, from (0, 0).
    Tile8 t;
    if (!t.Resize(n, ty1 - ty0)) return false;
    // in[k] is column ox0 - radius + k; only [sx0, sx1) is read from img.
    const int inX0 = ox0 - radius;
    const int a = std::max(sx0, inX0), b = std::min(sx1, ox1 + radius);
    if (a < b) {
        RunTileRows(0, (ty1 - ty0 - 1) / kTileEdge, [&](int band, int slot) {
            std::vector<uint8_t> in(static_cast<size_t>(n + 2 * radius));
            const int end = std::min(ty1, ty0 + (band + 1) * kTileEdge);
            for (int y = ty0 + band * kTileEdge; y < end; ++y) {
                std::fill(in.begin(), in.end(), 0);
                GatherAllocated(img, y, a, b, in.data() + (a - inX0));
                if (!AnyNonZero(in.data() + (a - inX0), b - a)) continue;
                TBpp8* line = t.CachePush(t.CacheMT(slot, 0), 0, y - ty0, n);
                if (line == nullptr) continue;
                DilateRow(in.data(), &line->value, n, radius, weight);
                t.CachePop(line, 0, y - ty0, n);
            }
        });
    }

    // Vertical pass from T into img: each row takes the scaled maximum of the
    // T rows within reach, kept in a ring of 2 × radius + 1 rows. Each band
    // is one tile row of img.
    const int y0 = std::max(ty0 - radius, 0), y1 = std::min(ty1 + radius, H);
    RunTileRows(y0 / kTileEdge, (y1 - 1) / kTileEdge, [&](int band, int slot) {
        const int ringSize = 2 * radius + 1;
        std::vector<uint8_t> ring(static_cast<size_t>(ringSize) * n);
        std::vector<char> ringFull(static_cast<size_t>(ringSize), 0);
        std::vector<uint8_t> acc(static_cast<size_t>(n));
        const auto load = [&](int y) {
            const int at = IMod(y, ringSize);
            ringFull[at] = 0;
            if (y < ty0 || y >= ty1 || !t.IsLineColored(0, y - ty0, n)) return;
            const TBpp8* line = t.CachePush(t.CacheMT(slot, 0), 0, y - ty0, n);
            if (line == nullptr) return;
            uint8_t* dst = &ring[static_cast<size_t>(at) * n];
            std::memcpy(dst, &line->value, static_cast<size_t>(n));
            ringFull[at] = AnyNonZero(dst, n);
        };
        const int first = std::max(y0, band * kTileEdge), last = std::min(y1, (band + 1) * kTileEdge);
        for (int y = first - radius; y < first + radius; ++y) load(y);
        for (int y = first; y < last; ++y) {
            load(y + radius);
            bool any = false;
            for (int l = -radius; l <= radius; ++l) {
                const int at = IMod(y - l, ringSize);
                if (!ringFull[at]) continue;
                if (!any) std::fill(acc.begin(), acc.end(), 0);
                any = true;
                MaxScaled(acc.data(), &ring[static_cast<size_t>(at) * n], n, weight[std::abs(l)]);
            }
            if (!any) continue;
            TBpp8* line = img->CachePush(img->CacheMT(slot, y), ox0, y, n);
            if (line == nullptr) continue;
            MaxScaled(&line[ox0].value, acc.data(), n, 255);
            img->CachePop(line, ox0, y, n);
        }
    });
    return true;
}

void ApplyWcEdgeTile(const CImage8* edge, Tile32* dst, int tileX, int tileY, int x0, int y0, int x1, int y1, int mode,
                     int strength) {
    if (edge == nullptr || dst == nullptr) return;
    const int col = tileX / kTileEdge, row = tileY / kTileEdge;
    const int i0 = std::max(x0, tileX) - tileX, i1 = std::min({x1, tileX + kTileEdge, dst->Width()}) - tileX;
    const int j0 = std::max(y0, tileY) - tileY, j1 = std::min({y1, tileY + kTileEdge, dst->Height()}) - tileY;
    if (i1 <= i0 || j1 <= j0) return;
    CImage32* d = dst->Tile(col, row);
    if (d == nullptr) {
        // A flat tile under an edge gets its pixels, so that the rim of a
        // flat area darkens as it does everywhere else; a transparent one has
        // nothing to show.
        if (A32(dst->TileColor(col, row)) == 0) return;
        bool any = false;
        for (int j = j0; j < j1 && !any; ++j)
            for (int i = i0; i < i1; ++i)
                if (edge->PixelGet(i, j).value != 0) {
                    any = true;
                    break;
                }
        if (!any || (d = dst->TileAlloc(col, row)) == nullptr) return;
    }
    const int s = std::clamp(strength, 0, 255);
    constexpr uint32_t kBlack = 0xFF000000u;
    for (int j = j0; j < j1; ++j) {
        const uint8_t* e = &edge->PixelAddress(0, j)->value;
        TBpp32* p = d->PixelAddressNC(0, j);
        for (int i = i0; i < i1; ++i) {
            const int a = e[i];
            if (a == 0 || p[i].a == 0) continue;
            const int c = static_cast<int>(blend::Scale(static_cast<uint32_t>(a), static_cast<uint32_t>(s)));
            if (c == 0) continue;
            double h, sat, v;
            RGB2HSV(p[i], h, sat, v);
            if (sat != 0.0) HSV2RGB(h, std::min(1.0, sat + c / 255.0 * 0.25), v, p[i]);
            if (mode == 1)
                p[i].value = blend::Normal(p[i].value, kBlack, static_cast<uint32_t>(c / 3));
            else if (mode == 0)
                p[i].value = blend::Normal(p[i].value, kBlack, static_cast<uint32_t>(c / 10));
        }
    }
}

void ApplyWcEdge(const Tile8* edge, Tile32* dst, int mode, int strength, const NRECT* rect) {
    if (edge == nullptr || dst == nullptr) return;
    const NRECT r = ClipOrAll(rect, std::min(edge->Width(), dst->Width()), std::min(edge->Height(), dst->Height()));
    if (r.IsNull()) return;
    RunTileRows(r.y / kTileEdge, (r.Bottom() - 1) / kTileEdge, [&](int row, int) {
        for (int col = r.x / kTileEdge; col * kTileEdge < r.Right(); ++col)
            if (const CImage8* e = edge->Tile(col, row))
                ApplyWcEdgeTile(e, dst, col * kTileEdge, row * kTileEdge, r.x, r.y, r.Right(), r.Bottom(), mode,
                                strength);
    });
}

void CMangaLayer::UpdateWcEdge(const NRECT* rect) {
    if (kind != LayerType32Bpp || prop.effectType == CMangaLayerProp::EffectNone) {
        edgeMap.Clear();
        edgeWork.Clear();
        effectImage.Clear();
        effectMip.Clear();
        return;
    }
    const int w = prop.effectWcPixel, s = prop.effectWcAlpha, mode = WcMode(prop.effectType);
    const int W = image32.Width(), H = image32.Height();
    if (edgeMap.Width() != W || edgeMap.Height() != H) {
        // The buffers follow the store even when a caller resized it alone.
        edgeMap.Resize(W, H);
        edgeWork.Resize(W, H);
    }
    if (rect == nullptr || effectImage.Width() != W || effectImage.Height() != H) {
        edgeMap.Clear();
        GetWcEdge(&image32, &edgeMap, nullptr, kWcEdgeThreshold);
        if (w >= 2) ExtendBlur8(&edgeMap, w - 1, true, nullptr);
        effectImage.Resize(W, H);
        effectMip.Resize();
        for (int row = 0; row < image32.Rows(); ++row)
            for (int col = 0; col < image32.Cols(); ++col) effectImage.CopyTile(col, row, image32);
        ApplyWcEdge(&edgeMap, &effectImage, mode, s, nullptr);
        effectMip.Update();
        return;
    }
    const NRECT r = ClipOrAll(rect, W, H);
    if (r.IsNull()) return;
    NRECT reach(r);
    reach.Extend(w + 1, w + 1);
    {
        CBenchStage stage(BenchGet);
        edgeWork.Clear();
        GetWcEdge(&image32, &edgeWork, &reach, kWcEdgeThreshold);
    }
    if (w >= 2) {
        CBenchStage stage(BenchExtend);
        ExtendBlur8(&edgeWork, w - 1, true, &reach);
    }
    {
        CBenchStage stage(BenchCopy);
        CopyRect(&edgeMap, &edgeWork, r);
        CopyRect(&effectImage, &image32, r);
    }
    {
        CBenchStage stage(BenchApply);
        ApplyWcEdge(&edgeMap, &effectImage, mode, s, &r);
    }
    CBenchStage stage(BenchMipmap);
    UpdateMipmapFast(&effectMip, r.x, r.y, r.w, r.h);
}

}  // namespace neet
