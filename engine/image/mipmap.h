// Mipmaps: ten reduced copies of an image, level k at scale 2^-k, from which
// the canvas view draws at zoomed-out scales. Level k+1 pixel (x, y) is the
// reduction of the 2 × 2 block of level k at (2x, 2y); so level k+1 tile
// (c, r) is made of four 64 × 64 quadrants, one from each level-k tile
// (2c + dx, 2r + dy). Level 0 is the full-size base, which the pyramid does not own.
//
// Reductions per pixel type: 8 and 16 bits the floored mean; 1 bit into 8 bits
// 64 × set pixels (255 for four); 32 and 64 bits the alpha-weighted mean of
// PixelGetAverage2x2 (0 when all four are transparent).
//
// Every edit of a base must bring its levels up to date: a brush dab through
// UpdateMipmapFast with its rectangle (and, when the brush knows them, the
// pixels it wrote), other rectangle edits through Update(x, y, w, h, 10) and
// then Optimize, whole-image changes through Update() or the fast full rebuild
// and then Optimize. Everything runs on the caller's thread; the pyramid holds
// no lock.
#pragma once

#include <memory>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/image/image_fwd.h"

namespace neet {

class CChangedRows;
struct CMipmapFastUpdate;

// The pyramid of a tiled image. TL is the level tile type, TB the base's;
// instances: <CImage8, CImage1>, <CImage8, CImage8>, <CImage16, CImage16>,
// <CImage32, CImage32>, <CImage64, CImage64>.
//
// Level sizes come from the base size for every k: t = trunc(w × 0.5^k), made
// even upward, at least 1 (base 1000: 500, 250, 126, 62, 32, 16, 8, 4, 2, 1).
// Pixels of edge tiles beyond a level's size hold what their tile was filled
// with, and the next level reads them like any other.
template <class TL, class TB, int N = 10>
class CMipmapTile {
public:
    using LevelImage = CImageTile<TL>;
    using BaseImage = CImageTile<TB>;
    static constexpr int kLevels = N;

    CMipmapTile();
    ~CMipmapTile();
    CMipmapTile(const CMipmapTile&) = delete;
    CMipmapTile& operator=(const CMipmapTile&) = delete;

    // The base is not owned; the owner points it at its full-size image.
    void SetBase(BaseImage* base) { base_ = base; }
    BaseImage* Base() const { return base_; }
    // 1..N: the level; 0: the base when it has the level type; else null.
    LevelImage* Level(int k) const;

    // Sizes the levels from the base and empties them; nothing without a base.
    void Resize();
    // Every level from the one above, level 1 from the base. False without a base.
    bool Update();
    // Level k + 1 from level k (level 1 from the base for k = 0).
    bool Update(int k);
    // Carries a changed base rectangle down count levels (callers pass 10).
    // False without a base or when the rectangle misses the base.
    bool Update(int x, int y, int w, int h, int count);

    // Full build of one level from the one above (the first from the base).
    void CreateMipmapFirst(LevelImage* level, BaseImage* base);
    void CreateMipmap(LevelImage* level, LevelImage* upper);
    // Rebuild of the part of one level under a rectangle of the level above
    // (even position and size): pixel by pixel when w + h < 256, else by
    // whole source tiles.
    void CreateMipmapFirst(LevelImage* level, BaseImage* base, int x, int y, int w, int h);
    void CreateMipmap(LevelImage* level, LevelImage* upper, int x, int y, int w, int h);

    // Frees the level tiles under a base rectangle that hold one colour.
    void Optimize(int x, int y, int w, int h);
    // Each level becomes a copy of other's same level; the base is untouched.
    bool Copy(const CMipmapTile& other);
    // Empties every level at its present size (with a base set).
    void Clear();
    // Destroys the levels.
    void FreeMipmap();

private:
    friend struct CMipmapFastUpdate;
    // Forgets which quadrants the fast update reduced whole; every member
    // that writes the levels by another rule calls it.
    void ForgetReduced();

    BaseImage* base_ = nullptr;
    LevelImage* levels_[N] = {};
    // Kept by the fast rectangle update: per level k < N and tile of level k,
    // the tile that was last reduced whole into its quadrant of level k + 1
    // (null: none since the levels were last written by another rule); and
    // the changes it carries down into levels 1 .. N - 1.
    std::vector<const void*> reduced_[N];
    std::unique_ptr<CChangedRows> changes_[N];
};

// The pyramid of a brush texture repeated across the canvas: level sizes are
// made even downward (base 1000: 500, 250, 124, 62, 30, 14, 6, 2, 1, 1) so
// that every level pixel reads a block inside the level above.
// Instances: CImage8, CImage32.
template <class T, int N = 10>
class CMipmapTileLoop {
public:
    using LevelImage = CImageTile<T>;
    static constexpr int kLevels = N;

    CMipmapTileLoop();
    ~CMipmapTileLoop();
    CMipmapTileLoop(const CMipmapTileLoop&) = delete;
    CMipmapTileLoop& operator=(const CMipmapTileLoop&) = delete;

    void SetBase(LevelImage* base) { base_ = base; }
    LevelImage* Base() const { return base_; }
    LevelImage* Level(int k) const;

    // Sizes and empties the levels when a base is set.
    bool Resize();
    // Full build of one level from the one above (level 1 from the base).
    void CreateMipmap(LevelImage* level, LevelImage* upper);
    void Clear();
    void FreeMipmap();

private:
    LevelImage* base_ = nullptr;
    LevelImage* levels_[N] = {};
};

// The pyramid of a linear image (brush tips): level sizes ceil(w × 0.5^k),
// at least 1; a block missing its right or bottom neighbour takes its one
// pixel unaveraged. Instances: <CImage32, TBpp32>, <CImage8, TBpp8>.
template <class IMAGE, class PIXEL, int N = 10>
class CMipmap {
public:
    static constexpr int kLevels = N;

    CMipmap();
    ~CMipmap();
    CMipmap(const CMipmap&) = delete;
    CMipmap& operator=(const CMipmap&) = delete;

    void SetBase(IMAGE* base) { base_ = base; }
    IMAGE* Base() const { return base_; }
    IMAGE* Level(int k) const { return k >= 1 && k <= N ? levels_[k - 1] : k == 0 ? base_ : nullptr; }

    // Sizes the levels from the base and fills them with 0.
    bool Resize();
    void CreateMipmap(IMAGE* level, IMAGE* upper);
    void FreeMipmap();

private:
    IMAGE* base_ = nullptr;
    IMAGE* levels_[N] = {};
};

// Fast full rebuild: sizes all ten levels and refills them by whole tiles.
// Tiles of one colour may stay allocated; follow it with Optimize.
void UpdateMipmapFast(CMipmapTile<CImage8, CImage1>* mipmap);
void UpdateMipmapFast(CMipmapTile<CImage8, CImage8>* mipmap);
void UpdateMipmapFast(CMipmapTileLoop<CImage8>* mipmap);

// Fast rectangle update after a brush dab: every level under a changed base
// rectangle, by whole tiles. The rectangle is not clipped.
//
// With `changed` (a record of the base's size marking every base pixel that
// changed, all inside the rectangle), the levels are brought to the same
// pixels with less work: a quadrant reduced whole from a tile that has stayed
// allocated since is reduced again only under the changes; the others whole,
// as without the record. Every level pixel the update changes is carried down
// that way. A record of another size, or one that lost notes, counts as none.
void UpdateMipmapFast(CMipmapTile<CImage8, CImage8>* mipmap, int x, int y, int w, int h,
                      const CChangedRows* changed = nullptr);
void UpdateMipmapFast(CMipmapTile<CImage32, CImage32>* mipmap, int x, int y, int w, int h,
                      const CChangedRows* changed = nullptr);
void UpdateMipmapFast(CMipmapTile<CImage64, CImage64>* mipmap, int x, int y, int w, int h);

// Reduces one 128 × 128 tile (rows 128 pixels apart) into the 64 × 64
// quadrant at dst (rows 128 pixels apart); a null source fills the quadrant
// with the flat colour.
void BltMipmap8(const TBpp8* src, TBpp8* dst, TBpp8 flat);
void BltMipmap32(const TBpp32* src, TBpp32* dst, TBpp32 flat);

}  // namespace neet
