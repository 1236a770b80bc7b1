#include "engine/image/mipmap.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "engine/base/bits.h"
#include "engine/base/rect.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/changed_rows.h"
#include "engine/image/clip.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace neet {
namespace {

constexpr int kHalf = kTileEdge / 2;

enum class TRounding { EvenUp, EvenDown, Ceil };

// Level k's size from the base size; the factor is formed by repeated
// halving, never from the level above.
int LevelSize(int base, int k, TRounding rounding) {
    double f = 1.0;
    for (int i = 0; i < k; i++) f *= 0.5;
    const double v = base * f;
    int t;
    if (rounding == TRounding::Ceil) {
        t = static_cast<int>(v);
        if (t < v) t++;
    } else {
        t = static_cast<int>(v);
        if (t & 1) t += rounding == TRounding::EvenUp ? 1 : -1;
    }
    return t < 1 ? 1 : t;
}

// ---- Pixel reductions -------------------------------------------------------

// The level value of a flat source colour: a 1-bit flat v stands for 255 × v.
inline TBpp8 LevelValue(TBpp1 v) { return TBpp8(v.value & 1 ? 255 : 0); }
template <class P>
inline P LevelValue(P v) {
    return v;
}

// 64 × the set pixels among pixels x, x + 1 of two 1-bit rows; four give 255.
inline TBpp8 Reduce1(const uint8_t* row0, const uint8_t* row1, int x) {
    const uint32_t* flags = BitFlags();
    const int shift = x & 7;
    const uint32_t n = flags[304 + ((row0[x >> 3] >> shift) & 3)] + flags[304 + ((row1[x >> 3] >> shift) & 3)];
    return TBpp8(n == 4 ? 255 : static_cast<uint8_t>(n * 64));
}

// The reduction of the block at (x, y) of a tile whose pixels start at p.
template <class TS>
inline auto ReduceTile(const TS* tile, const typename TS::PixelType* p, int x, int y) {
    if constexpr (std::is_same_v<TS, CImage1>) {
        const int stride = tile->Stride();
        const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
        return Reduce1(b + y * stride, b + (y + 1) * stride, x);
    } else {
        (void)tile;
        return PixelGetAverage2x2(p + y * kTileEdge + x, kTileEdge);
    }
}

template <class TS>
inline const typename TS::PixelType* TilePixels(const TS* t) {
    return const_cast<TS*>(t)->PixelAddress(0, 0);
}

template <class P>
inline bool IsZero(P v) {
    return v.value == 0;
}

// Writes level pixels into one destination tile, creating it only when a
// value differs from its flat colour.
template <class TL>
class CTileWriter {
public:
    using P = typename TL::PixelType;
    CTileWriter(CImageTile<TL>* level, int col, int row) : level_(level), col_(col), row_(row) {
        tile_ = level->Tile(col, row);
        flat_ = level->TileColor(col, row);
        if (tile_) pixels_ = tile_->PixelAddress(0, 0);
    }
    // (x, y) inside the tile.
    void Put(int x, int y, P v) {
        if (!pixels_) {
            if (v == flat_) return;
            tile_ = level_->TileAlloc(col_, row_);
            if (!tile_) return;
            pixels_ = tile_->PixelAddress(0, 0);
            if (!pixels_) return;
        }
        pixels_[y * kTileEdge + x] = v;
    }

private:
    CImageTile<TL>* level_;
    int col_, row_;
    TL* tile_ = nullptr;
    P* pixels_ = nullptr;
    P flat_{};
};

template <class TL>
void FillQuadrant(CImageTile<TL>* level, int c, int r, typename TL::PixelType v) {
    CFillInfo<typename TL::PixelType> fill;
    fill.type = kFillCopy;
    fill.color = v;
    level->Fill(&fill, c * kHalf, r * kHalf, kHalf, kHalf);
}

// Source tile (c, r) into its quadrant of the level below, over the whole
// tile. `rebuild` marks the rectangle rebuild, which writes zeros and fills
// the quadrant of a flat tile whatever its colour.
template <class TL, class TS>
void ReduceTileInto(CImageTile<TL>* level, CImageTile<TS>* upper, int c, int r, bool rebuild) {
    using P = typename TL::PixelType;
    const TS* t = upper->Tile(c, r);
    if (!t) {
        const P v = LevelValue(upper->TileColor(c, r));
        if (rebuild || !IsZero(v)) FillQuadrant(level, c, r, v);
        return;
    }
    typename TS::PixelType one;
    if (const_cast<TS*>(t)->IsFlat(&one)) {
        FillQuadrant(level, c, r, LevelValue(one));
        return;
    }
    const auto* p = TilePixels(t);
    const int ox = c * kHalf, oy = r * kHalf;
    const int w = level->Width(), h = level->Height();
    CTileWriter<TL> out(level, ox >> kTileShift, oy >> kTileShift);
    const int qx = ox & kTileMask, qy = oy & kTileMask;
    for (int y = 0; y < kTileEdge; y += 2) {
        if (oy + y / 2 >= h) break;
        for (int x = 0; x < kTileEdge; x += 2) {
            if (ox + x / 2 >= w) break;
            const P v = ReduceTile(t, p, x, y);
            if (!rebuild && IsZero(v)) continue;
            out.Put(qx + x / 2, qy + y / 2, v);
        }
    }
}

// Full build of one level (A): empty it, then one quadrant per source tile.
template <class TL, class TS>
void BuildLevel(CImageTile<TL>* level, CImageTile<TS>* upper) {
    if (!level || !upper) return;
    level->Clear();
    for (int r = 0; r < upper->Rows(); r++)
        for (int c = 0; c < upper->Cols(); c++) ReduceTileInto(level, upper, c, r, false);
}

// The value of the source block at (x, y) of a level: from its tile's
// pixels, or the tile's flat colour; 0 outside the level.
template <class TL, class TS>
typename TL::PixelType BlockValue(CImageTile<TS>* upper, int x, int y) {
    using P = typename TL::PixelType;
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(upper->Width()) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(upper->Height()))
        return P{};
    const TS* t = upper->Tile(x >> kTileShift, y >> kTileShift);
    if (!t) return LevelValue(upper->TileColor(x >> kTileShift, y >> kTileShift));
    return ReduceTile(t, TilePixels(t), x & kTileMask, y & kTileMask);
}

// Rebuild of one level under a rectangle of the level above (B).
template <class TL, class TS>
void RebuildLevel(CImageTile<TL>* level, CImageTile<TS>* upper, int x, int y, int w, int h) {
    if (!level || !upper) return;
    TClipFillInfo clip{x, y, w, h};
    if (!ClipFillInfo(upper->ClipSize(), &clip)) return;
    // Whole 2 × 2 blocks, so that each level pixel under an odd rectangle is
    // rebuilt from the block it stands for and no block reaches past a tile.
    const int right = clip.x + clip.w, bottom = clip.y + clip.h;
    clip.x &= ~1;
    clip.y &= ~1;
    clip.w = ((right + 1) & ~1) - clip.x;
    clip.h = ((bottom + 1) & ~1) - clip.y;
    const int w2 = clip.w < 2 ? 2 : clip.w, h2 = clip.h < 2 ? 2 : clip.h;
    if (w2 + h2 < 256) {
        const int lw = level->Width(), lh = level->Height();
        for (int yy = clip.y; yy < clip.y + h2; yy += 2) {
            if (yy / 2 >= lh) break;
            for (int xx = clip.x; xx < clip.x + w2; xx += 2) {
                if (xx / 2 >= lw) break;
                const auto v = BlockValue<TL>(upper, xx, yy);
                const int dx = xx / 2, dy = yy / 2;
                CTileWriter<TL>(level, dx >> kTileShift, dy >> kTileShift).Put(dx & kTileMask, dy & kTileMask, v);
            }
        }
        return;
    }
    NRECT tiles(clip.x, clip.y, w2, h2);
    tiles.Align(kTileEdge);
    tiles.Div(kTileEdge);
    for (int r = tiles.y; r < tiles.y + tiles.h; r++)
        for (int c = tiles.x; c < tiles.x + tiles.w; c++)
            if (c < upper->Cols() && r < upper->Rows()) ReduceTileInto(level, upper, c, r, true);
}

// The owned levels of the three pyramids.
template <class L, int N>
void NewLevels(L* (&levels)[N]) {
    for (auto& l : levels) l = new L();
}
template <class L, int N>
void DeleteLevels(L* (&levels)[N]) {
    for (auto*& l : levels) {
        delete l;
        l = nullptr;
    }
}
template <class L, int N>
void ClearLevels(L* (&levels)[N]) {
    for (auto* l : levels)
        if (l) l->Clear();
}

}  // namespace

// ---- CMipmapTile ------------------------------------------------------------

template <class TL, class TB, int N>
CMipmapTile<TL, TB, N>::CMipmapTile() {
    NewLevels(levels_);
}

template <class TL, class TB, int N>
CMipmapTile<TL, TB, N>::~CMipmapTile() {
    FreeMipmap();
}

template <class TL, class TB, int N>
typename CMipmapTile<TL, TB, N>::LevelImage* CMipmapTile<TL, TB, N>::Level(int k) const {
    if (k >= 1 && k <= N) return levels_[k - 1];
    if constexpr (std::is_same_v<TL, TB>)
        if (k == 0) return base_;
    return nullptr;
}

template <class TL, class TB, int N>
void CMipmapTile<TL, TB, N>::ForgetReduced() {
    for (auto& tiles : reduced_) std::fill(tiles.begin(), tiles.end(), nullptr);
}

template <class TL, class TB, int N>
void CMipmapTile<TL, TB, N>::Resize() {
    if (!base_) return;
    ForgetReduced();
    for (int k = 1; k <= N; k++)
        if (levels_[k - 1])
            levels_[k - 1]->Resize(LevelSize(base_->Width(), k, TRounding::EvenUp),
                                   LevelSize(base_->Height(), k, TRounding::EvenUp));
}

template <class TL, class TB, int N>
bool CMipmapTile<TL, TB, N>::Update() {
    if (!base_) return false;
    for (int k = 0; k < N; k++) Update(k);
    return true;
}

template <class TL, class TB, int N>
bool CMipmapTile<TL, TB, N>::Update(int k) {
    if (!base_ || k < 0) return false;
    ForgetReduced();
    if (k == 0)
        CreateMipmapFirst(levels_[0], base_);
    else if (k + 1 <= N)
        CreateMipmap(levels_[k], levels_[k - 1]);
    return true;
}

template <class TL, class TB, int N>
bool CMipmapTile<TL, TB, N>::Update(int x, int y, int w, int h, int count) {
    if (!base_) return false;
    ForgetReduced();
    TClipFillInfo clip{x, y, w, h};
    if (!ClipFillInfo(base_->ClipSize(), &clip)) return false;
    for (int k = 0; k < count && k < N; k++) {
        NRECT r(clip.x, clip.y, clip.w, clip.h);
        r.Align(2 << k);
        r.Div(1 << k);
        if (k == 0)
            CreateMipmapFirst(levels_[0], base_, r.x, r.y, r.w, r.h);
        else
            CreateMipmap(levels_[k], levels_[k - 1], r.x, r.y, r.w, r.h);
    }
    return true;
}

template <class TL, class TB, int N>
void CMipmapTile<TL, TB, N>::CreateMipmapFirst(LevelImage* level, BaseImage* base) {
    ForgetReduced();
    BuildLevel(level, base);
}

template <class TL, class TB, int N>
void CMipmapTile<TL, TB, N>::CreateMipmap(LevelImage* level, LevelImage* upper) {
    ForgetReduced();
    BuildLevel(level, upper);
}

template <class TL, class TB, int N>
void CMipmapTile<TL, TB, N>::CreateMipmapFirst(LevelImage* level, BaseImage* base, int x, int y, int w, int h) {
    ForgetReduced();
    RebuildLevel(level, base, x, y, w, h);
}

template <class TL, class TB, int N>
void CMipmapTile<TL, TB, N>::CreateMipmap(LevelImage* level, LevelImage* upper, int x, int y, int w, int h) {
    ForgetReduced();
    RebuildLevel(level, upper, x, y, w, h);
}

template <class TL, class TB, int N>
void CMipmapTile<TL, TB, N>::Optimize(int x, int y, int w, int h) {
    for (int k = 1; k <= N; k++) {
        if (!levels_[k - 1]) continue;
        NRECT r(x, y, w, h);
        r.Align(1 << k);
        r.Div(1 << k);
        levels_[k - 1]->Optimize(&r);
    }
}

template <class TL, class TB, int N>
bool CMipmapTile<TL, TB, N>::Copy(const CMipmapTile& other) {
    ForgetReduced();
    for (int k = 0; k < N; k++)
        if (levels_[k] && other.levels_[k]) levels_[k]->Copy(*other.levels_[k]);
    return true;
}

template <class TL, class TB, int N>
void CMipmapTile<TL, TB, N>::Clear() {
    ForgetReduced();
    if (base_) ClearLevels(levels_);
}

template <class TL, class TB, int N>
void CMipmapTile<TL, TB, N>::FreeMipmap() {
    ForgetReduced();
    DeleteLevels(levels_);
}

template class CMipmapTile<CImage8, CImage1>;
template class CMipmapTile<CImage8, CImage8>;
template class CMipmapTile<CImage16, CImage16>;
template class CMipmapTile<CImage32, CImage32>;
template class CMipmapTile<CImage64, CImage64>;

// ---- CMipmapTileLoop --------------------------------------------------------

template <class T, int N>
CMipmapTileLoop<T, N>::CMipmapTileLoop() {
    NewLevels(levels_);
}

template <class T, int N>
CMipmapTileLoop<T, N>::~CMipmapTileLoop() {
    FreeMipmap();
}

template <class T, int N>
typename CMipmapTileLoop<T, N>::LevelImage* CMipmapTileLoop<T, N>::Level(int k) const {
    return k >= 1 && k <= N ? levels_[k - 1] : k == 0 ? base_ : nullptr;
}

template <class T, int N>
bool CMipmapTileLoop<T, N>::Resize() {
    if (base_)
        for (int k = 1; k <= N; k++)
            if (levels_[k - 1])
                levels_[k - 1]->Resize(LevelSize(base_->Width(), k, TRounding::EvenDown),
                                       LevelSize(base_->Height(), k, TRounding::EvenDown));
    return true;
}

template <class T, int N>
void CMipmapTileLoop<T, N>::CreateMipmap(LevelImage* level, LevelImage* upper) {
    BuildLevel(level, upper);
}

template <class T, int N>
void CMipmapTileLoop<T, N>::Clear() {
    if (base_) ClearLevels(levels_);
}

template <class T, int N>
void CMipmapTileLoop<T, N>::FreeMipmap() {
    DeleteLevels(levels_);
}

template class CMipmapTileLoop<CImage8>;
template class CMipmapTileLoop<CImage32>;

// ---- CMipmap (linear) -------------------------------------------------------

template <class IMAGE, class PIXEL, int N>
CMipmap<IMAGE, PIXEL, N>::CMipmap() {
    NewLevels(levels_);
}

template <class IMAGE, class PIXEL, int N>
CMipmap<IMAGE, PIXEL, N>::~CMipmap() {
    FreeMipmap();
}

template <class IMAGE, class PIXEL, int N>
bool CMipmap<IMAGE, PIXEL, N>::Resize() {
    if (base_) {
        for (int k = 1; k <= N; k++) {
            IMAGE* l = levels_[k - 1];
            if (!l) continue;
            l->Resize(LevelSize(base_->Width(), k, TRounding::Ceil), LevelSize(base_->Height(), k, TRounding::Ceil));
            l->Fill(PIXEL(0));
        }
    }
    return true;
}

template <class IMAGE, class PIXEL, int N>
void CMipmap<IMAGE, PIXEL, N>::CreateMipmap(IMAGE* level, IMAGE* upper) {
    if (!level || !upper) return;
    level->Fill(PIXEL(0));
    const int w = upper->Width(), h = upper->Height();
    for (int y = 0; y < h; y += 2) {
        for (int x = 0; x < w; x += 2) {
            // The last column or row of an odd size has no partner to average with.
            const PIXEL v = x + 1 < w && y + 1 < h ? upper->PixelGetAverage2x2NC(x, y) : upper->PixelGet(x, y);
            if (v.value != 0) level->PixelSet(x / 2, y / 2, v);
        }
    }
}

template <class IMAGE, class PIXEL, int N>
void CMipmap<IMAGE, PIXEL, N>::FreeMipmap() {
    DeleteLevels(levels_);
}

template class CMipmap<CImage32, TBpp32>;
template class CMipmap<CImage8, TBpp8>;

// ---- Fast updates -----------------------------------------------------------

void BltMipmap8(const TBpp8* src, TBpp8* dst, TBpp8 flat) {
    if (!src) {
        for (int y = 0; y < kHalf; y++)
            FillTileLine(reinterpret_cast<unsigned char*>(dst + y * kTileEdge), kHalf, flat);
        return;
    }
    const uint8_t* s = reinterpret_cast<const uint8_t*>(src);
    uint8_t* d = reinterpret_cast<uint8_t*>(dst);
    for (int y = 0; y < kHalf; y++) {
        const uint8_t* s0 = s + 2 * y * kTileEdge;
        const uint8_t* s1 = s0 + kTileEdge;
        uint8_t* o = d + y * kTileEdge;
        for (int x = 0; x < kHalf; x++)
            o[x] = static_cast<uint8_t>((s0[2 * x] + s0[2 * x + 1] + s1[2 * x] + s1[2 * x + 1]) >> 2);
    }
}

namespace {

// The level pixel of the 2 × 2 block at s0 (rows kTileEdge apart), as
// PixelGetAverage2x2 gives it.
inline TBpp8 Reduce2x2(const TBpp8* s0) {
    const TBpp8* s1 = s0 + kTileEdge;
    return TBpp8(static_cast<uint8_t>((s0[0].value + s0[1].value + s1[0].value + s1[1].value) >> 2));
}

inline TBpp32 Reduce2x2(const TBpp32* s0) {
    const TBpp32* s1 = s0 + kTileEdge;
    const TBpp32 p00 = s0[0], p10 = s0[1], p01 = s1[0], p11 = s1[1];
    const uint32_t a0 = p00.a, a1 = p10.a, a2 = p01.a, a3 = p11.a;
    if (a0 == 255 && p00 == p10 && p00 == p01 && p00 == p11) return p00;
    if (a0 == a1 && a0 == a2 && a0 == a3) {
        // No weight at all: nothing. Equal weights: the plain mean, as the
        // weighted one gives.
        if (a0 == 0) return TBpp32(0u);
        return Bpp32(static_cast<uint8_t>(a0), static_cast<uint8_t>((p00.r + p10.r + p01.r + p11.r) >> 2),
                     static_cast<uint8_t>((p00.g + p10.g + p01.g + p11.g) >> 2),
                     static_cast<uint8_t>((p00.b + p10.b + p01.b + p11.b) >> 2));
    }
    return PixelGetAverage2x2(s0, kTileEdge);
}

}  // namespace

void BltMipmap32(const TBpp32* src, TBpp32* dst, TBpp32 flat) {
    if (!src) {
        for (int y = 0; y < kHalf; y++)
            FillTileLine(reinterpret_cast<unsigned char*>(dst + y * kTileEdge), kHalf * 4, flat);
        return;
    }
    for (int y = 0; y < kHalf; y++) {
        const TBpp32* s0 = src + 2 * y * kTileEdge;
        TBpp32* o = dst + y * kTileEdge;
        for (int x = 0; x < kHalf; x++) o[x] = Reduce2x2(s0 + 2 * x);
    }
}

namespace {

// Whether a level-(k+1) tile has anything to take from its four sources.
template <class TS>
bool AnySource(CImageTile<TS>* upper, int c, int r) {
    for (int dy = 0; dy < 2; dy++)
        for (int dx = 0; dx < 2; dx++)
            if (upper->Tile(2 * c + dx, 2 * r + dy) || !IsZero(upper->TileColor(2 * c + dx, 2 * r + dy))) return true;
    return false;
}

// The pixels of level tile (c, r) at d past the level's size back to the
// colour the tile was allocated with, as a level build leaves them: the
// next level reads them, and rectangle rebuilds never write them.
void KeepPastTheEdge(const Tile8* level, int c, int r, TBpp8* d, TBpp8 flat) {
    const int w = level->Width() - c * kTileEdge, h = level->Height() - r * kTileEdge;
    if (w >= kTileEdge && h >= kTileEdge) return;
    for (int y = 0; y < kTileEdge; y++)
        for (int x = y < h ? std::max(w, 0) : 0; x < kTileEdge; x++) d[y * kTileEdge + x] = flat;
}

// Level from the 8-bit level above by whole destination tiles, into a level
// that has just been emptied.
void FastLevel8(Tile8* level, Tile8* upper) {
    for (int r = 0; r < level->Rows(); r++) {
        for (int c = 0; c < level->Cols(); c++) {
            if (!AnySource(upper, c, r)) continue;
            const TBpp8 flat = level->TileColor(c, r);
            CImage8* t = level->TileAlloc(c, r);
            if (!t) continue;
            TBpp8* d = t->PixelAddress(0, 0);
            for (int q = 0; q < 4; q++) {
                const int sc = 2 * c + (q & 1), sr = 2 * r + (q >> 1);
                const CImage8* s = upper->Tile(sc, sr);
                BltMipmap8(s ? TilePixels(s) : nullptr, d + (q >> 1) * kHalf * kTileEdge + (q & 1) * kHalf,
                           upper->TileColor(sc, sr));
            }
            KeepPastTheEdge(level, c, r, d, flat);
        }
    }
}

// Level 1 from a 1-bit base by whole destination tiles, two pixels a lookup.
void FastLevel1(Tile8* level, Tile1* base) {
    for (int r = 0; r < level->Rows(); r++) {
        for (int c = 0; c < level->Cols(); c++) {
            if (!AnySource(base, c, r)) continue;
            const TBpp8 flat = level->TileColor(c, r);
            CImage8* t = level->TileAlloc(c, r);
            if (!t) continue;
            TBpp8* d = t->PixelAddress(0, 0);
            for (int q = 0; q < 4; q++) {
                const int sc = 2 * c + (q & 1), sr = 2 * r + (q >> 1);
                TBpp8* quad = d + (q >> 1) * kHalf * kTileEdge + (q & 1) * kHalf;
                const CImage1* s = base->Tile(sc, sr);
                if (!s) {
                    BltMipmap8(nullptr, quad, LevelValue(base->TileColor(sc, sr)));
                    continue;
                }
                const uint8_t* bits = reinterpret_cast<const uint8_t*>(TilePixels(s));
                const int stride = s->Stride();
                for (int y = 0; y < kHalf; y++) {
                    const uint8_t* r0 = bits + 2 * y * stride;
                    for (int x = 0; x < kHalf; x++) quad[y * kTileEdge + x] = Reduce1(r0, r0 + stride, 2 * x);
                }
            }
            KeepPastTheEdge(level, c, r, d, flat);
        }
    }
}

template <class M>
void FastFull8(M* mipmap) {
    auto* base = mipmap->Base();
    if (!base) return;
    mipmap->Resize();
    if (base->Width() >= kTileEdge && base->Height() >= kTileEdge)
        FastLevel8(mipmap->Level(1), base);
    else
        BuildLevel(mipmap->Level(1), base);
    for (int k = 2; k <= M::kLevels; k++) {
        auto* upper = mipmap->Level(k - 1);
        if (upper->Width() < kTileEdge || upper->Height() < kTileEdge)
            BuildLevel(mipmap->Level(k), upper);
        else
            FastLevel8(mipmap->Level(k), upper);
    }
}

inline int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

template <class T>
void BltMipmap(const T* src, T* dst, T flat);
template <>
void BltMipmap(const TBpp8* src, TBpp8* dst, TBpp8 flat) {
    BltMipmap8(src, dst, flat);
}
template <>
void BltMipmap(const TBpp32* src, TBpp32* dst, TBpp32 flat) {
    BltMipmap32(src, dst, flat);
}

}  // namespace

// The rectangle update, with or without the base's changes.
//
// Without them every level-k tile under the rectangle is reduced whole into
// its quadrant (BltMipmap), and the quadrant of an allocated tile is
// remembered as reduced from it. With them, such a quadrant is reduced again
// only where the changes of level k reach it: the rest of it still holds what
// reducing the tile gives, since nothing else wrote the levels (that forgets)
// and the tile kept its pixels there. Quadrants of flat tiles are filled, the
// others reduced whole, as without the changes. The level pixels this
// changes are noted for the next level.
struct CMipmapFastUpdate {
    template <class TI>
    static void Rect(CMipmapTile<TI, TI>* mipmap, int x, int y, int w, int h, const CChangedRows* changed) {
        using P = typename TI::PixelType;
        constexpr int N = CMipmapTile<TI, TI>::kLevels;
        for (int k = 0; k < N; k++) {
            CImageTile<TI>* src = mipmap->Level(k);
            CImageTile<TI>* dst = mipmap->Level(k + 1);
            if (!src || !dst) return;
            // The changes of level k (the caller's for the base), and the
            // record of level k + 1's, sized to its whole tiles.
            const CChangedRows* in = k == 0 ? changed : mipmap->changes_[k - 1].get();
            CChangedRows* out = nullptr;
            if (in && k + 1 < N) {
                auto& next = mipmap->changes_[k];
                if (!next) next = std::make_unique<CChangedRows>();
                if (!next->Fits(dst->Cols() * kTileEdge, dst->Rows() * kTileEdge) &&
                    !next->Resize(dst->Cols() * kTileEdge, dst->Rows() * kTileEdge))
                    next.reset();
                if (next) {
                    next->Clear();
                    out = next.get();
                }
            }
            auto& reduced = mipmap->reduced_[k];
            if (reduced.size() != static_cast<size_t>(src->TileCount())) reduced.assign(src->TileCount(), nullptr);

            const int64_t span = static_cast<int64_t>(kTileEdge) << k;  // base pixels per level-k tile
            const int64_t c0 = FloorDiv(x, span), c1 = FloorDiv(static_cast<int64_t>(x) + w - 1, span);
            const int64_t r0 = FloorDiv(y, span), r1 = FloorDiv(static_cast<int64_t>(y) + h - 1, span);
            for (int64_t r = r0; r <= r1; r++) {
                for (int64_t c = c0; c <= c1; c++) {
                    const TI* s = src->Tile(static_cast<int>(c), static_cast<int>(r));
                    const bool inside = c >= 0 && r >= 0 && c * kTileEdge < src->Width() &&
                                        r * kTileEdge < src->Height();
                    const P flat = inside ? src->TileColor(static_cast<int>(c), static_cast<int>(r)) : P{};
                    const int64_t dx = c * kHalf, dy = r * kHalf;
                    const bool dstInside = dx >= 0 && dy >= 0 && dx < dst->Width() && dy < dst->Height();
                    if (!s && IsZero(flat) &&
                        (!dstInside ||
                         !dst->Tile(static_cast<int>(dx >> kTileShift), static_cast<int>(dy >> kTileShift))))
                        continue;
                    // Only the part of the quadrant inside level k + 1: the pixels
                    // past its size keep what their tile was filled with, as every
                    // other rule leaves them, since the next level reads them.
                    const int qw = static_cast<int>(std::min<int64_t>(kHalf, dst->Width() - dx));
                    const int qh = static_cast<int>(std::min<int64_t>(kHalf, dst->Height() - dy));
                    if (qw <= 0 || qh <= 0) continue;
                    TI* t = dst->TileAlloc(static_cast<int>(FloorDiv(c, 2)), static_cast<int>(FloorDiv(r, 2)));
                    if (!t) continue;
                    P* d = t->PixelAddress(0, 0) + (r & 1) * kHalf * kTileEdge + (c & 1) * kHalf;
                    const P* sp = s ? TilePixels(s) : nullptr;
                    const int ci = static_cast<int>(c), ri = static_cast<int>(r);
                    const size_t index = static_cast<size_t>(ci) + static_cast<size_t>(ri) * src->Cols();
                    if (!in && qw == kHalf && qh == kHalf) {
                        BltMipmap(sp, d, flat);
                        if (s) reduced[index] = s;
                        continue;
                    }
                    Quadrant<P> q{d, out, static_cast<int>(dx), static_cast<int>(dy), qw, qh};
                    if (!s) {
                        q.Fill(flat);
                    } else if (!in || reduced[index] != s) {
                        q.Reduce(sp, 0, kHalf, [](int, int* lo, int* hi) {
                            *lo = 0;
                            *hi = kHalf - 1;
                            return true;
                        });
                        reduced[index] = s;
                    } else {
                        // Level-k rows 2j and 2j + 1 of this tile reach quadrant row j.
                        q.Reduce(sp, 0, kHalf, [&](int j, int* lo, int* hi) {
                            const int row = ri * kTileEdge + 2 * j;
                            int a0, b0, a1, b1;
                            const bool first = in->Column(row, ci, &a0, &b0);
                            const bool second = in->Column(row + 1, ci, &a1, &b1);
                            if (!first && !second) return false;
                            *lo = (first && second ? std::min(a0, a1) : first ? a0 : a1) >> 1;
                            *hi = (first && second ? std::max(b0, b1) : first ? b0 : b1) >> 1;
                            return true;
                        });
                    }
                    if (out) out->NoteRows(static_cast<int>(dy), static_cast<int>(dy) + kHalf);
                }
            }
        }
    }

private:
    // One quadrant of a level tile (rows kTileEdge apart) at level pixel
    // (x, y), noting the pixels that change into a record (may be null).
    template <class P>
    struct Quadrant {
        P* d;
        CChangedRows* out;
        int x, y;
        int w, h;  // the part inside the level

        void Put(int j, int i, P v, int& lo, int& hi) {
            P& o = d[j * kTileEdge + i];
            if (o == v) return;
            o = v;
            if (lo < 0) lo = i;
            hi = i;
        }
        void Note(int j, int lo, int hi) {
            if (out && lo >= 0) out->MarkColumn(y + j, x >> kTileShift, (x & kTileMask) + lo, (x & kTileMask) + hi);
        }
        void Fill(P v) {
            for (int j = 0; j < h; j++) {
                int lo = -1, hi = -1;
                for (int i = 0; i < w; i++) Put(j, i, v, lo, hi);
                Note(j, lo, hi);
            }
        }
        // Rows [j0, j1) over the columns span(j, &lo, &hi) gives, from the
        // source tile's pixels.
        template <class Span>
        void Reduce(const P* src, int j0, int j1, Span span) {
            for (int j = j0; j < std::min(j1, h); j++) {
                int a, b;
                if (!span(j, &a, &b)) continue;
                b = std::min(b, w - 1);
                const P* s0 = src + 2 * j * kTileEdge;
                int lo = -1, hi = -1;
                for (int i = a; i <= b; i++) Put(j, i, Reduce2x2(s0 + 2 * i), lo, hi);
                Note(j, lo, hi);
            }
        }
    };
};

void UpdateMipmapFast(CMipmapTile<CImage8, CImage1>* mipmap) {
    if (!mipmap || !mipmap->Base()) return;
    mipmap->Resize();
    FastLevel1(mipmap->Level(1), mipmap->Base());
    for (int k = 2; k <= 10; k++) {
        auto* upper = mipmap->Level(k - 1);
        if (upper->Width() < kTileEdge || upper->Height() < kTileEdge)
            mipmap->Update(k - 1);
        else
            FastLevel8(mipmap->Level(k), upper);
    }
}

void UpdateMipmapFast(CMipmapTile<CImage8, CImage8>* mipmap) {
    if (mipmap) FastFull8(mipmap);
}

void UpdateMipmapFast(CMipmapTileLoop<CImage8>* mipmap) {
    if (mipmap) FastFull8(mipmap);
}

namespace {

// The base's changes when they can be used: sized to the base, complete.
template <class M>
const CChangedRows* UsableChanges(M* mipmap, const CChangedRows* changed) {
    const auto* base = mipmap->Base();
    if (!changed || !base || changed->Lost() || !changed->Fits(base->Width(), base->Height())) return nullptr;
    return changed;
}

}  // namespace

void UpdateMipmapFast(CMipmapTile<CImage8, CImage8>* mipmap, int x, int y, int w, int h, const CChangedRows* changed) {
    if (mipmap) CMipmapFastUpdate::Rect(mipmap, x, y, w, h, UsableChanges(mipmap, changed));
}

void UpdateMipmapFast(CMipmapTile<CImage32, CImage32>* mipmap, int x, int y, int w, int h,
                      const CChangedRows* changed) {
    if (mipmap) CMipmapFastUpdate::Rect(mipmap, x, y, w, h, UsableChanges(mipmap, changed));
}

void UpdateMipmapFast(CMipmapTile<CImage64, CImage64>* mipmap, int x, int y, int w, int h) {
    if (mipmap) mipmap->Update(x, y, w, h, 10);
}

}  // namespace neet
