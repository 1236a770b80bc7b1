/*
 * Tests CMangaSelect, a selection made of an 8-bit tiled mask, ten mip levels built from the mask,
 * a thumbnail, an ants outline and a selection type. The helpers fill the mask either as whole
 * flat tiles (SelectAll) or pixel by pixel (Rect), and Selected counts the result. The tests cover
 * resizing by Resample or Trim, Clear, Copy, the OnUpdate family that refreshes levels and
 * thumbnail, and Size. The mask is filled first, and OnUpdate refreshes the levels before they are
 * read or the mask is resized.
 */
#include "engine/document/select.h"

#include <gtest/gtest.h>

#include <string>

#include "document_test_support.h"

namespace neet {
namespace {

using kvtest::SameStoreAndLevels;

// Every tile of the mask flat 255: what select all leaves.
void SelectAll(CMangaSelect& s) {
    // Each tile is set to a flat 255 rather than pixel by pixel, so no pixel tiles are allocated.
    // This is why Size stays 0 after a select all.
    for (int r = 0; r < s.mask.Rows(); ++r)
        for (int c = 0; c < s.mask.Cols(); ++c) s.mask.SetTileColor(c, r, TBpp8(255));
    s.type = SelectTypeAll;
}

void Rect(CMangaSelect& s, int x, int y, int w, int h) {
    // Marks the half-open area [x, x + w) × [y, y + h) with 255 through PointSet.
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) PointSet(&s.mask, xx, yy, TBpp8(255));
    s.type = SelectTypeRect;
}

// The number of mask pixels that are 255, and whether all others are 0.
int Selected(const CMangaSelect& s, bool* rest0) {
    // Counts the pixels that are exactly 255. `rest0` turns false at the first pixel that is
    // neither 0 nor 255, which would be a partial selection value.
    int n = 0;
    *rest0 = true;
    for (int y = 0; y < s.mask.Height(); ++y)
        for (int x = 0; x < s.mask.Width(); ++x) {
            const int v = s.mask.PixelGet(x, y).value;
            n += v == 255;
            if (v != 255 && v != 0) *rest0 = false;
        }
    return n;
}

// A default selection has no engine, no type and an empty mask. The mipmap's base is the mask
// itself, every level from 1 to 10 is 1 × 1, and Size reports 0.
TEST(CMangaSelect, ANewSelection) {
    CMangaSelect s;
    EXPECT_EQ(s.core, nullptr);
    EXPECT_EQ(s.type, SelectTypeNone);
    EXPECT_EQ(s.mask.Width(), 0);
    EXPECT_EQ(s.mipmap.Base(), &s.mask);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(s.mipmap.Level(k)->Width(), 1) << k;
        EXPECT_EQ(s.mipmap.Level(k)->Height(), 1) << k;
    }
    EXPECT_EQ(s.thumb.Width(), CImage8().Width());  // empty
    EXPECT_TRUE(s.ants.Edges().empty());
    EXPECT_EQ(s.Size(), 0);
}

// Canvas resizes of masks of each kind: the pixels that stay selected and the
// type afterwards.
TEST(CMangaSelect, ResampleAndTrim) {
    // `r` serves two uses: for a trim it is the new canvas in old coordinates, and for a resample
    // only its w and h are read.
    struct Case {
        std::string name;
        void (*fill)(CMangaSelect&);
        bool trim;
        NRECT r;  // trim: the new canvas; resample: w, h
        int selected;
        TSelectType type;
    };
    // Worked cases on the 300 × 200 mask. Resampling to 150 × 100 halves a 100 × 60 rectangle to
    // 50 × 30. A crop at (−10, −20, 320, 240) keeps all 300 × 200 old pixels but adds unselected
    // border, so select all becomes a shape. A crop at x = 5 drops five columns, leaving 295 ×
    // 200.
    const Case cases[] = {
        {"select all survives a resample", SelectAll, false, {0, 0, 150, 100}, 150 * 100, SelectTypeAll},
        {"select all survives an enlarging resample", SelectAll, false, {0, 0, 450, 333}, 450 * 333, SelectTypeAll},
        {"an empty mask is only resized", [](CMangaSelect&) {}, false, {0, 0, 150, 100}, 0, SelectTypeNone},
        {"a rectangle halves", [](CMangaSelect& s) { Rect(s, 20, 40, 100, 60); }, false, {0, 0, 150, 100},
         50 * 30, SelectTypeRect},
        {"select all survives a crop inside the canvas", SelectAll, true, {10, 20, 200, 100}, 200 * 100,
         SelectTypeAll},
        {"a crop that uncovers canvas ends select all", SelectAll, true, {-10, -20, 320, 240}, 300 * 200,
         SelectTypeShape},
        {"a crop past the right edge too", SelectAll, true, {5, 0, 300, 200}, 295 * 200, SelectTypeShape},
        {"a rectangle moves with the crop", [](CMangaSelect& s) { Rect(s, 130, 10, 20, 30); }, true,
         {100, 0, 100, 100}, 20 * 30, SelectTypeRect},
        {"an empty mask is only cropped", [](CMangaSelect&) {}, true, {-5, -5, 50, 50}, 0, SelectTypeNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMangaSelect s;
        s.mask.Resize(300, 200);
        c.fill(s);
        // The levels are refreshed from the filled mask before the resize, as a real edit would
        // leave them.
        s.OnUpdate();
        // Either path must report success. Both then rebuild the mask, ants and levels at the new
        // size.
        EXPECT_TRUE(c.trim ? s.Trim(&c.r) : s.Resample(c.r.w, c.r.h, nullptr));
        EXPECT_EQ(s.mask.Width(), c.r.w);
        EXPECT_EQ(s.mask.Height(), c.r.h);
        bool rest0 = false;
        EXPECT_EQ(Selected(s, &rest0), c.selected);
        EXPECT_TRUE(rest0);
        EXPECT_EQ(s.type, c.type);
        // Level 1 is half the mask, so its pixel at (w/4, h/4) should equal the mask pixel at
        // twice those coordinates.
        EXPECT_EQ(s.ants.Width(), c.r.w);
        // The levels follow the new size and show the new mask.
        EXPECT_EQ(s.mipmap.Level(1)->PixelGet(c.r.w / 4, c.r.h / 4).value,
                  s.mask.PixelGet(c.r.w / 4 * 2, c.r.h / 4 * 2).value);
    }
}

// With the crop origin at (100, 5), the rectangle's columns 130–149 and rows 10–39 move to 30–49
// and 5–34. The checks test both inner corners and the pixel just outside each. The outline is
// rebuilt too.
TEST(CMangaSelect, ATrimmedRectangleLandsAtItsNewPlace) {
    CMangaSelect s;
    s.mask.Resize(300, 200);
    Rect(s, 130, 10, 20, 30);
    const NRECT r(100, 5, 100, 100);
    s.Trim(&r);
    EXPECT_EQ(s.mask.PixelGet(30, 5).value, 255);
    EXPECT_EQ(s.mask.PixelGet(49, 34).value, 255);
    EXPECT_EQ(s.mask.PixelGet(29, 5).value, 0);
    EXPECT_EQ(s.mask.PixelGet(50, 34).value, 0);
    EXPECT_FALSE(s.ants.Edges().empty());
}

// The level sizes follow the mask after the resample to 1000 × 999. At level 2 both sides are 250,
// yet at level 3 the width is 126 and the height 124, so each level is sized from the mask and not
// from the level above it.
TEST(CMangaSelect, LevelSizesFollowTheMask) {
    CMangaSelect s;
    s.mask.Resize(10, 10);
    s.Resample(1000, 999, nullptr);
    const int widths[] = {500, 250, 126, 62, 32, 16, 8, 4, 2, 1};
    const int heights[] = {500, 250, 124, 62, 32, 16, 8, 4, 2, 1};
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(s.mipmap.Level(k)->Width(), widths[k - 1]) << k;
        EXPECT_EQ(s.mipmap.Level(k)->Height(), heights[k - 1]) << k;
    }
}

// Clear keeps the 300-pixel width but frees every mask and level tile, empties the outline, resets
// the type and brings Size to 0.
TEST(CMangaSelect, ClearKeepsTheSize) {
    CMangaSelect s;
    s.mask.Resize(300, 200);
    Rect(s, 0, 0, 140, 10);
    s.OnUpdate();
    // Builds an outline so that Clear has edges to remove.
    s.ants.GetRegion(&s.mask);
    s.Clear();
    EXPECT_EQ(s.mask.Width(), 300);
    EXPECT_EQ(s.mask.AllocatedTileCount(), 0);
    EXPECT_EQ(s.mask.PixelGet(5, 5).value, 0);
    EXPECT_EQ(s.mipmap.Level(1)->AllocatedTileCount(), 0);
    EXPECT_TRUE(s.ants.Edges().empty());
    EXPECT_EQ(s.type, SelectTypeNone);
    EXPECT_EQ(s.Size(), 0);
}

// Copy takes the engine pointer, the mask with its levels, the thumbnail, the outline edges and
// the type. The engine address here is only compared, never used.
TEST(CMangaSelect, CopyTakesMaskLevelsThumbnailOutlineAndType) {
    CMangaSelect src;
    src.core = reinterpret_cast<CMangaEngine*>(0x40);
    src.mask.Resize(300, 200);
    src.mipmap.Resize();
    Rect(src, 3, 4, 150, 20);
    // A flat tile is added beside the pixel tiles, so the copy must carry both kinds of tile.
    src.mask.SetTileColor(2, 1, TBpp8(255));
    src.type = SelectTypeShape;
    src.OnUpdate();
    src.ants.GetRegion(&src.mask);
    src.ResizeThumb();
    src.thumb.Fill(TBpp8(9));
    CMangaSelect dst;
    dst.Copy(&src);
    EXPECT_EQ(dst.core, src.core);
    EXPECT_TRUE(SameStoreAndLevels(dst.mask, dst.mipmap, src.mask, src.mipmap));
    EXPECT_EQ(dst.thumb.Width(), src.thumb.Width());
    EXPECT_EQ(dst.thumb.PixelGet(0, 0).value, 9);
    EXPECT_EQ(dst.ants.Edges(), src.ants.Edges());
    EXPECT_EQ(dst.type, SelectTypeShape);
}

// The thumbnail keeps the mask's proportions: 200 × 50 / 300 = 33.3, which truncates to 33.
TEST(CMangaSelect, UpdateFamily) {
    CMangaSelect s;
    s.mask.Resize(300, 200);
    s.mipmap.Resize();
    s.ResizeThumb();
    EXPECT_EQ(s.thumb.Width(), 50);
    EXPECT_EQ(s.thumb.Height(), 33);

    // A rectangle update reaches only the tiles under it.
    Rect(s, 0, 0, 10, 10);
    Rect(s, 200, 150, 10, 10);
    // Only the first rectangle is refreshed, so level 1 at (102, 77), inside the halved second
    // rectangle at 100–104 by 75–79, is still 0. The full OnUpdate that follows fills it in.
    s.OnUpdate(0, 0, 10, 10);
    EXPECT_EQ(s.mipmap.Level(1)->PixelGet(2, 2).value, 255);
    EXPECT_EQ(s.mipmap.Level(1)->PixelGet(102, 77).value, 0);
    s.OnUpdate();
    EXPECT_EQ(s.mipmap.Level(1)->PixelGet(102, 77).value, 255);

    // OnUpdateFill makes every level and the thumbnail a flat 255 without looking at the mask,
    // leaving no pixel tiles.
    s.OnUpdateFill();
    for (int k = 1; k <= 10; ++k) {
        const Tile8* l = s.mipmap.Level(k);
        EXPECT_EQ(l->AllocatedTileCount(), 0) << k;
        EXPECT_EQ(l->PixelGet(l->Width() - 1, l->Height() - 1).value, 255) << k;
    }
    EXPECT_EQ(s.thumb.PixelGet(49, 32).value, 255);

    // OnUpdateNew rebuilds the levels from only the given area: the second rectangle, still in the
    // mask, reads 0 again, and the thumbnail is zeroed.
    s.OnUpdateNew(0, 0, 10, 10);
    EXPECT_EQ(s.mipmap.Level(1)->PixelGet(2, 2).value, 255);
    EXPECT_EQ(s.mipmap.Level(1)->PixelGet(102, 77).value, 0);
    EXPECT_EQ(s.thumb.PixelGet(0, 0).value, 0);

    s.thumb.Fill(TBpp8(7));
    // OnUpdateClear zeroes the levels and the thumbnail even though the mask still holds the
    // rectangle at the origin.
    s.OnUpdateClear();
    EXPECT_EQ(s.mipmap.Level(1)->PixelGet(2, 2).value, 0);
    EXPECT_EQ(s.thumb.PixelGet(0, 0).value, 0);
}

// Flat tiles cost nothing in Size. A single pixel of value 1 turns one mask tile into a pixel
// tile, and refreshing that pixel allocates level tiles under it. Size then counts 16384 for each
// allocated tile, mask and levels together.
TEST(CMangaSelect, SizeCountsPixelTilesOfTheMaskAndLevels) {
    CMangaSelect s;
    s.mask.Resize(300, 200);
    s.mipmap.Resize();
    SelectAll(s);
    s.OnUpdateFill();
    EXPECT_EQ(s.Size(), 0);  // all flat
    PointSet(&s.mask, 0, 0, TBpp8(1));
    s.OnUpdate(0, 0, 1, 1);
    // The mask's tile and the level tiles under it hold pixels.
    EXPECT_EQ(s.mask.AllocatedTileCount(), 1);
    int64_t tiles = 1;
    for (int k = 1; k <= 10; ++k) tiles += s.mipmap.Level(k)->AllocatedTileCount();
    EXPECT_EQ(s.Size(), tiles * 16384);
    EXPECT_GE(tiles, 2);
}

}  // namespace
}  // namespace neet
