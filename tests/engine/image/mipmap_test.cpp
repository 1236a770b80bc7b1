/*
 * Checks the mipmap pyramids built over an image: CMipmapTile over tiled images, CMipmapTileLoop,
 * and CMipmap over a linear image, each with ten levels of halved size above the base. The tests
 * fix each template's level sizes, the reduction of a 2 x 2 block at each depth, which level
 * pixels a rectangle update rewrites, and that flat or never-allocated tiles stay unallocated. The
 * remaining tests compare UpdateMipmapFast, with or without a CChangedRows record of the edited
 * pixels, against a pyramid built from scratch by Update() on the same base. TileDifference
 * extends that comparison to the tile pixels past each level's size. Bases are painted with random
 * dabs from fixed seeds, so every run sees the same pixels.
 */
#include "engine/image/mipmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/image/blend_pixel.h"
#include "engine/image/changed_rows.h"
#include "engine/image/circle.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace neet {
namespace {

template <class IMG>
void FillRect(IMG& img, int x, int y, int w, int h, typename IMG::PixelType v) {
    CFillInfo<typename IMG::PixelType> f;
    f.type = kFillCopy;
    f.color = v;
    img.Fill(&f, x, y, w, h);
}

template <class IMG>
void Set(IMG& img, int x, int y, typename IMG::PixelType v) {
    // Set is a 1 x 1 FillRect, so single pixels go through the image's Fill like any rectangle.
    FillRect(img, x, y, 1, 1, v);
}

// Level-k pixels whose 2^k × 2^k block of base pixels lies wholly inside the
// base: where two ways of building a level must agree.
template <class IMG>
std::vector<std::string> LevelDifferences(const IMG* a, const IMG* b, int k, int baseW, int baseH) {
    std::vector<std::string> out;
    // baseW >> k rounds down, so a level pixel whose block runs past the base edge is skipped:
    // with base 1000 at level 3, 125 pixels are compared while the tiled level holds 126.
    const int w = baseW >> k, h = baseH >> k;
    // The list stops after five differences to keep failure messages short.
    for (int y = 0; y < h && out.size() < 5; y++)
        for (int x = 0; x < w && out.size() < 5; x++)
            if (!(a->PixelGet(x, y) == b->PixelGet(x, y)))
                out.push_back("level " + std::to_string(k) + " at " + std::to_string(x) + "," + std::to_string(y));
    return out;
}

TEST(Mipmap, LevelSizesFollowEachTemplatesRounding) {
    Tile8 base;
    ASSERT_TRUE(base.Resize(1000, 100));
    CMipmapTile<CImage8, CImage8> tiled;
    tiled.SetBase(&base);
    tiled.Resize();
    CMipmapTileLoop<CImage8> loop;
    loop.SetBase(&base);
    loop.Resize();
    CImage8 linearBase(1000, 100);
    CMipmap<CImage8, TBpp8> linear;
    linear.SetBase(&linearBase);
    linear.Resize();
    // The tables encode three roundings of base >> k, each with a minimum of 1. The tiled pyramid
    // rounds an odd result up to even (1000 >> 3 = 125 gives 126), and the loop pyramid rounds it
    // down (124). The linear pyramid halves the previous level and rounds up, so 125 gives 63.
    // Heights follow the same rules from 100.
    const int tiledW[] = {500, 250, 126, 62, 32, 16, 8, 4, 2, 1};
    const int tiledH[] = {50, 26, 12, 6, 4, 2, 1, 1, 1, 1};
    const int loopW[] = {500, 250, 124, 62, 30, 14, 6, 2, 1, 1};
    const int loopH[] = {50, 24, 12, 6, 2, 1, 1, 1, 1, 1};
    const int linearW[] = {500, 250, 125, 63, 32, 16, 8, 4, 2, 1};
    const int linearH[] = {50, 25, 13, 7, 4, 2, 1, 1, 1, 1};
    for (int k = 1; k <= 10; k++) {
        EXPECT_EQ(tiled.Level(k)->Width(), tiledW[k - 1]) << k;
        EXPECT_EQ(tiled.Level(k)->Height(), tiledH[k - 1]) << k;
        EXPECT_EQ(loop.Level(k)->Width(), loopW[k - 1]) << k;
        EXPECT_EQ(loop.Level(k)->Height(), loopH[k - 1]) << k;
        EXPECT_EQ(linear.Level(k)->Width(), linearW[k - 1]) << k;
        EXPECT_EQ(linear.Level(k)->Height(), linearH[k - 1]) << k;
    }
    // Level 0 is the base object itself, and there are ten levels above it.
    EXPECT_EQ(tiled.Level(0), &base);
    EXPECT_EQ(tiled.Level(11), nullptr);

    struct Case {
        int base, level10;
    } sizes[] = {{1, 1}, {1024, 2}, {1023, 1}};
    // 1024 >> 10 = 1, rounded up to 2; 1023 >> 10 = 0, raised to the minimum of 1.
    for (const auto& c : sizes) {
        ASSERT_TRUE(base.Resize(c.base, c.base));
        // Resize is called again after the base changes size, so the levels follow the new base.
        tiled.Resize();
        EXPECT_EQ(tiled.Level(10)->Width(), c.level10) << c.base;
        EXPECT_GE(tiled.Level(9)->Height(), 1);
    }

    // Without SetBase there is no level 0, and both forms of Update report failure.
    CMipmapTile<CImage8, CImage1> oneBit;
    EXPECT_EQ(oneBit.Level(0), nullptr);
    EXPECT_FALSE(oneBit.Update());
    EXPECT_FALSE(oneBit.Update(0, 0, 10, 10, 10));
}

TEST(Mipmap, PixelReductionsPerDepth) {
    {
        struct Case {
            int p[4];
            int want;
        } cases[] = {{{1, 1, 1, 0}, 0}, {{255, 255, 255, 254}, 254}, {{10, 20, 30, 40}, 25}};
        for (const auto& c : cases) {
            Tile8 base;
            ASSERT_TRUE(base.Resize(2, 2));
            // i & 1 and i >> 1 place the four values at (0, 0), (1, 0), (0, 1) and (1, 1).
            for (int i = 0; i < 4; i++) Set(base, i & 1, i >> 1, TBpp8(static_cast<uint8_t>(c.p[i])));
            CMipmapTile<CImage8, CImage8> m;
            m.SetBase(&base);
            m.Resize();
            ASSERT_TRUE(m.Update());
            EXPECT_EQ(m.Level(1)->PixelGet(0, 0).value, c.want);
        }
    }
    {
        struct Case {
            int set;
            int want;
        } cases[] = {{0, 0}, {1, 64}, {3, 192}, {4, 255}};
        for (const auto& c : cases) {
            Tile1 base;
            ASSERT_TRUE(base.Resize(2, 2));
            for (int i = 0; i < c.set; i++) Set(base, i & 1, i >> 1, TBpp1(1));
            CMipmapTile<CImage8, CImage1> m;
            m.SetBase(&base);
            m.Resize();
            ASSERT_TRUE(m.Update());
            EXPECT_EQ(m.Level(1)->PixelGet(0, 0).value, c.want) << c.set;
            // The fast path must reach the same value as Update for a 1-bit base.
            UpdateMipmapFast(&m);
            EXPECT_EQ(m.Level(1)->PixelGet(0, 0).value, c.want) << c.set;
        }
    }
    {
        struct Case {
            uint32_t p[4];
            uint32_t want;
        } cases[] = {
            {{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0}, 0x7FFFFFFFu},
            {{0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00123456u}, 0},
            {{0xFF102030u, 0, 0, 0}, 0x3F102030u},
        };
        for (const auto& c : cases) {
            Tile32 base;
            ASSERT_TRUE(base.Resize(2, 2));
            for (int i = 0; i < 4; i++) Set(base, i & 1, i >> 1, TBpp32(c.p[i]));
            CMipmapTile<CImage32, CImage32> m;
            m.SetBase(&base);
            m.Resize();
            ASSERT_TRUE(m.Update());
            EXPECT_EQ(m.Level(1)->PixelGet(0, 0).value, c.want);
        }
    }
    // Up to three pixels carry a first component of 1, keeping the loop's alphaSum under 4, and
    // the averaged pixel is expected to be 0 in every channel despite its bright colour.
    for (int alphaSum = 1; alphaSum <= 3; alphaSum++) {
        Tile64 base;
        ASSERT_TRUE(base.Resize(2, 2));
        for (int i = 0; i < alphaSum; i++) Set(base, i & 1, i >> 1, Bpp64(1, 60000, 60000, 60000));
        CMipmapTile<CImage64, CImage64> m;
        m.SetBase(&base);
        m.Resize();
        ASSERT_TRUE(m.Update());
        EXPECT_EQ(m.Level(1)->PixelGet(0, 0).value, 0u) << alphaSum;
    }
}

TEST(Mipmap, EmptyLayerAllocatesNothingAndFlatTilesBecomeFlatAgain) {
    Tile8 base;
    ASSERT_TRUE(base.Resize(1000, 700));
    CMipmapTile<CImage8, CImage8> m;
    m.SetBase(&base);
    m.Resize();
    ASSERT_TRUE(m.Update());
    // A base with no allocated tiles yields levels that have none either.
    for (int k = 1; k <= 10; k++) EXPECT_EQ(m.Level(k)->AllocatedTileCount(), 0) << k;

    // Base tiles (0, 0), (1, 0), (0, 1), (1, 1) flat 200 (never allocated):
    // level-1 tile (0, 0) gets four quadrants of 200 and can be freed.
    FillRect(base, 0, 0, 256, 256, TBpp8(200));
    NRECT all(0, 0, 1000, 700);
    // Optimize frees the four base tiles because each holds one colour, so the update has to read
    // their flat colour.
    base.Optimize(&all);
    ASSERT_EQ(base.AllocatedTileCount(), 0);
    ASSERT_TRUE(m.Update());
    EXPECT_EQ(m.Level(1)->PixelGet(0, 0).value, 200);
    EXPECT_EQ(m.Level(1)->PixelGet(127, 127).value, 200);
    // Level-1 pixel x 128 stands for base x 256 and beyond, outside the filled square.
    EXPECT_EQ(m.Level(1)->PixelGet(128, 0).value, 0);
    // The level keeps its allocated tile until Optimize turns it back into a flat colour.
    m.Optimize(0, 0, 1000, 700);
    EXPECT_EQ(m.Level(1)->Tile(0, 0), nullptr);
    EXPECT_EQ(m.Level(1)->TileColor(0, 0).value, 200);
}

TEST(Mipmap, RectangleUpdateRewritesOnlyTheBlocksUnderIt) {
    Tile8 base;
    ASSERT_TRUE(base.Resize(64, 64));
    CMipmapTile<CImage8, CImage8> m;
    m.SetBase(&base);
    m.Resize();
    // Every level starts at 77, so any pixel the update writes shows up against the all-zero base.
    for (int k = 1; k <= 10; k++) FillRect(*m.Level(k), 0, 0, 64, 64, TBpp8(77));  // a marker
    // Base pixels 5..7 lie under level-1 pixels 2..3, level-2 pixel 1 and level-3 pixel 0. Only
    // levels 1 to 3 are checked.
    ASSERT_TRUE(m.Update(5, 5, 3, 3, 10));
    for (int k = 1; k <= 3; k++) {
        const Tile8* l = m.Level(k);
        for (int y = 0; y < l->Height(); y++)
            for (int x = 0; x < l->Width(); x++) {
                const bool rewritten = k == 1 ? (x >= 2 && x <= 3 && y >= 2 && y <= 3)
                                     : k == 2 ? (x == 1 && y == 1)
                                              : (x == 0 && y == 0);
                // Level 3 averages level-2 pixel (1, 1), now 0, with three markers.
                const int want = !rewritten ? 77 : k == 3 ? (77 * 3) / 4 : 0;
                EXPECT_EQ(l->PixelGet(x, y).value, want) << k << ": " << x << "," << y;
            }
    }
    // A rectangle starting at x 64 lies wholly right of the 64-wide base.
    EXPECT_FALSE(m.Update(64, 0, 5, 5, 10));  // misses the base
    // With 0 as the last argument, the call still succeeds for a rectangle inside the base.
    EXPECT_TRUE(m.Update(0, 0, 5, 5, 0));
}

TEST(Mipmap, LargeRectanglesRebuildWholeSourceTiles) {
    // A rectangle with w + h >= 256 takes every touched source tile whole.
    struct Case {
        int x, w, h;
        bool leftQuadrantRewritten;
    } cases[] = {{64, 126, 128, false}, {64, 128, 128, true}};
    for (const auto& c : cases) {
        Tile8 base;
        ASSERT_TRUE(base.Resize(512, 256));
        CMipmapTile<CImage8, CImage8> m;
        m.SetBase(&base);
        m.Resize();
        FillRect(*m.Level(1), 0, 0, 256, 128, TBpp8(77));
        // CreateMipmapFirst builds level 1 straight from the base, over the given base rectangle.
        m.CreateMipmapFirst(m.Level(1), &base, c.x, 0, c.w, c.h);
        EXPECT_EQ(m.Level(1)->PixelGet(0, 0).value, c.leftQuadrantRewritten ? 0 : 77) << c.w;
        EXPECT_EQ(m.Level(1)->PixelGet(40, 10).value, 0) << c.w;
        EXPECT_EQ(m.Level(1)->PixelGet(200, 10).value, 77) << c.w;
    }
}

// A rectangle of odd position rebuilds the level pixels it touches from the
// blocks they stand for, also at the last row and column of a source tile.
TEST(Mipmap, OddRectangleRebuildsTheBlocksOfItsLevelPixels) {
    struct Case {
        int x, y, w, h;
    } cases[] = {{5, 5, 1, 1}, {5, 4, 3, 2}, {127, 127, 1, 1}, {127, 3, 2, 5}};
    for (const auto& c : cases) {
        Tile8 base;
        ASSERT_TRUE(base.Resize(256, 256));
        // A lit 2 x 2 block holds 40, 140, 100 and 200, four different values, so a block read
        // from the wrong place shows up; the other blocks stay 0.
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x++)
                if ((x / 2 + y / 2) % 3 == 0)
                    Set(base, x, y, TBpp8(static_cast<uint8_t>(40 + x % 2 * 100 + y % 2 * 60)));
        CMipmapTile<CImage8, CImage8> built, rebuilt;
        for (auto* m : {&built, &rebuilt}) {
            m->SetBase(&base);
            m->Resize();
        }
        ASSERT_TRUE(built.Update());
        rebuilt.CreateMipmapFirst(rebuilt.Level(1), &base, c.x, c.y, c.w, c.h);
        // The loops cover level pixels from c.x / 2 through (c.x + c.w - 1) / 2; for (5, 4, 3, 2)
        // that is x 2..3 on row 2. Pixels outside the rectangle are left as Resize made them and
        // are not compared.
        for (int y = c.y / 2; y <= (c.y + c.h - 1) / 2; y++)
            for (int x = c.x / 2; x <= (c.x + c.w - 1) / 2; x++)
                EXPECT_EQ(rebuilt.Level(1)->PixelGet(x, y).value, built.Level(1)->PixelGet(x, y).value)
                    << c.x << "," << c.y << " at " << x << "," << y;
    }
}

TEST(Mipmap, LinearPyramidTakesTheLoneEdgePixel) {
    CImage8 base(3, 3);
    // The values are row-major over 3 x 3: 10, 20, 200 / 30, 40, 0 / 0, 0, 0.
    const int px[9] = {10, 20, 200, 30, 40, 0, 0, 0, 0};
    for (int i = 0; i < 9; i++) base.PixelSet(i % 3, i / 3, TBpp8(static_cast<uint8_t>(px[i])));
    CMipmap<CImage8, TBpp8> m;
    m.SetBase(&base);
    ASSERT_TRUE(m.Resize());
    // CMipmap is filled level by level here, each level from the one below it.
    for (int k = 1; k <= 10; k++) m.CreateMipmap(m.Level(k), m.Level(k - 1));
    ASSERT_EQ(m.Level(1)->Width(), 2);
    EXPECT_EQ(m.Level(1)->PixelGet(0, 0).value, 25);
    // Level 1 is 2 wide, and its second pixel's block has only base column 2. The expected 200 is
    // not the mean of 200 and the 0 below it.
    EXPECT_EQ(m.Level(1)->PixelGet(1, 0).value, 200);
    // Level 2 averages 25, 200 and two level-1 pixels from the all-zero bottom row: 225 / 4 = 56.
    EXPECT_EQ(m.Level(2)->PixelGet(0, 0).value, (25 + 200) / 4);
}

// Paints a few soft and hard dabs, as a stroke would.
template <class IMG>
NRECT PaintDabs(IMG& img, typename IMG::PixelType color, uint32_t seed) {
    // A fixed seed gives the same dabs every run; the callers use different seeds for a base and
    // for its changes.
    std::mt19937 gen(seed);
    NRECT touched;
    for (int i = 0; i < 4; i++) {
        CCircleInfo<typename IMG::PixelType> info{};
        info.color = color;
        info.opacity = (TOpacity<typename IMG::PixelType>)ChannelMax(color);
        info.antialias = true;
        info.scale = 5;
        info.stepX = info.stepY = 1;
        info.destAlpha = true;
        // Odd-numbered dabs set fade and even ones do not.
        info.fade = i & 1;
        info.hardness = 1.5;
        // Centres fall inside the image and radii run from 3 to 92, so dabs can reach past any
        // edge.
        const double x = gen() % img.Width(), y = gen() % img.Height(), r = 3 + gen() % 90;
        FillCircleTile(&info, &img, CCirclePos{x, y, r}, nullptr, 0, 0);
        // The box widens the dab's bounds by a pixel on each side plus some slack for rounding;
        // the union is returned, though the callers here ignore it.
        NRECT box(static_cast<int>(x - r) - 1, static_cast<int>(y - r) - 1, static_cast<int>(2 * r) + 4,
                  static_cast<int>(2 * r) + 4);
        touched.Add(&box);
    }
    return touched;
}

template <class TI>
void ExpectFastRectMatchesFullUpdate(typename TI::PixelType color) {
    using IMG = CImageTile<TI>;
    struct Case {
        int w, h;
        NRECT rect;
    } cases[] = {
        {1000, 700, NRECT(511, 0, 2, 1)},      // crosses level-1 tiles 1 | 2 and level-2 tiles 0 | 1
        {1000, 700, NRECT(-50, -50, 300, 260)},  // partly left of and above the base
        {1000, 700, NRECT(600, 400, 600, 600)},  // past the right and bottom edges
        {300, 130, NRECT(0, 0, 300, 130)},
    };
    for (const auto& c : cases) {
        IMG base;
        ASSERT_TRUE(base.Resize(c.w, c.h));
        // fast is built from this first painting, before the change.
        PaintDabs(base, color, 1);
        CMipmapTile<TI, TI> fast, full;
        fast.SetBase(&base);
        fast.Resize();
        ASSERT_TRUE(fast.Update());
        // Change the base inside the rectangle only, then bring each pyramid up to date.
        IMG change;
        ASSERT_TRUE(change.Resize(c.w, c.h));
        PaintDabs(change, color, 7);
        for (int y = std::max(c.rect.y, 0); y < std::min(c.rect.y + c.rect.h, c.h); y++)
            for (int x = std::max(c.rect.x, 0); x < std::min(c.rect.x + c.rect.w, c.w); x++)
                Set(base, x, y, change.PixelGet(x, y));
        // Painting the rectangle's first in-base pixel keeps at least one painted pixel inside it,
        // even where the second dabs miss.
        Set(base, std::max(c.rect.x, 0), std::max(c.rect.y, 0), color);
        // The rectangle goes to UpdateMipmapFast unclipped, so the update itself has to cope with
        // the parts outside the base.
        UpdateMipmapFast(&fast, c.rect.x, c.rect.y, c.rect.w, c.rect.h);
        // full is built afresh on the changed base and serves as the reference.
        full.SetBase(&base);
        full.Resize();
        ASSERT_TRUE(full.Update());
        for (int k = 1; k <= 10; k++)
            EXPECT_EQ(LevelDifferences(fast.Level(k), full.Level(k), k, c.w, c.h), std::vector<std::string>{})
                << c.rect.x << "," << c.rect.y;
    }
}

TEST(MipmapFast, RectangleUpdateEqualsAFullUpdate) {
    ExpectFastRectMatchesFullUpdate<CImage8>(TBpp8(230));
    ExpectFastRectMatchesFullUpdate<CImage32>(TBpp32(0xC0306090u));
    ExpectFastRectMatchesFullUpdate<CImage64>(Bpp64(50000, 3000, 40000, 65535));
}

// The fast full rebuild against the level builds of Update() (for the loop
// pyramid, CreateMipmap level by level).
template <class M, class BASE>
void ExpectFastFullMatchesLevelBuilds(BASE* base) {
    M fast, slow;
    fast.SetBase(base);
    slow.SetBase(base);
    // fast is never resized here, so UpdateMipmapFast is expected to size its own levels.
    UpdateMipmapFast(&fast);
    slow.Resize();
    // The requires-expression picks Update() when the pyramid has one; the loop pyramid is
    // otherwise built level by level.
    if constexpr (requires { slow.Update(); }) {
        ASSERT_TRUE(slow.Update());
    } else {
        for (int k = 1; k <= 10; k++) slow.CreateMipmap(slow.Level(k), slow.Level(k - 1));
    }
    for (int k = 1; k <= 10; k++)
        EXPECT_EQ(LevelDifferences(fast.Level(k), slow.Level(k), k, base->Width(), base->Height()),
                  std::vector<std::string>{})
            << base->Width() << " x " << base->Height();
}

TEST(MipmapFast, FullRebuildEqualsAFullUpdate) {
    struct Case {
        int w, h;
    } cases[] = {{1000, 700}, {100, 100}, {128, 300}, {1, 1}};
    for (const auto& c : cases) {
        Tile8 base8;
        ASSERT_TRUE(base8.Resize(c.w, c.h));
        PaintDabs(base8, TBpp8(255), 3);
        // The flat 200 corner is freed by Optimize, so the fast rebuild also meets an unallocated
        // single-colour tile next to painted ones.
        FillRect(base8, 0, 0, std::min(c.w, 128), std::min(c.h, 128), TBpp8(200));
        NRECT all(0, 0, c.w, c.h);
        base8.Optimize(&all);
        Tile1 base1;
        ASSERT_TRUE(base1.Resize(c.w, c.h));
        PaintDabs(base1, TBpp1(1), 5);

        ExpectFastFullMatchesLevelBuilds<CMipmapTile<CImage8, CImage8>>(&base8);
        ExpectFastFullMatchesLevelBuilds<CMipmapTile<CImage8, CImage1>>(&base1);
        ExpectFastFullMatchesLevelBuilds<CMipmapTileLoop<CImage8>>(&base8);
    }
}

TEST(MipmapFast, FlatTileBesideEmptyOnesFillsOneQuadrant) {
    Tile8 base;
    ASSERT_TRUE(base.Resize(512, 512));
    // The fill covers exactly base tile (0, 0), which Optimize then frees as flat 200; no other
    // base tile was ever allocated.
    FillRect(base, 0, 0, 128, 128, TBpp8(200));
    NRECT all(0, 0, 512, 512);
    base.Optimize(&all);
    ASSERT_EQ(base.Tile(0, 0), nullptr);
    CMipmapTile<CImage8, CImage8> m;
    m.SetBase(&base);
    UpdateMipmapFast(&m);
    // Level pixels 0..63 read 200 while pixel 64 on either axis reads 0: the flat tile fills one
    // quadrant of level-1 tile (0, 0), and its neighbours come from empty tiles.
    EXPECT_EQ(m.Level(1)->PixelGet(0, 0).value, 200);
    EXPECT_EQ(m.Level(1)->PixelGet(63, 63).value, 200);
    EXPECT_EQ(m.Level(1)->PixelGet(64, 0).value, 0);
    EXPECT_EQ(m.Level(1)->PixelGet(0, 64).value, 0);
    EXPECT_EQ(m.Level(1)->Tile(1, 1), nullptr);  // its four sources hold nothing
}

// Every pixel of every tile of two images, the parts past their size
// included (the next level reads those): "" when equal.
template <class IMG>
std::string TileDifference(const IMG& a, const IMG& b) {
    using P = typename IMG::PixelType;
    // The loops walk tiles by row and column, then every pixel of each tile, kTileEdge to a side,
    // whatever the image size.
    for (int r = 0; r < a.Rows(); r++)
        for (int c = 0; c < a.Cols(); c++)
            for (int y = 0; y < kTileEdge; y++)
                for (int x = 0; x < kTileEdge; x++) {
                    // An unallocated tile compares as its flat TileColor; an allocated one is read
                    // row-major from its first pixel address.
                    auto at = [&](const IMG& img) {
                        const auto* t = img.Tile(c, r);
                        return t ? const_cast<std::remove_const_t<std::remove_pointer_t<decltype(t)>>*>(t)
                                       ->PixelAddress(0, 0)[y * kTileEdge + x]
                                 : img.TileColor(c, r);
                    };
                    const P pa = at(a), pb = at(b);
                    if (!(pa == pb))
                        return "tile " + std::to_string(c) + "," + std::to_string(r) + " pixel " + std::to_string(x) +
                               "," + std::to_string(y);
                }
    return "";
}

// The rectangle update told the changed pixels against the one that reduces
// whole tiles, over random edits of an odd-sized base: dots, filled
// rectangles (in a transparent colour too), tiles made flat and allocated
// again, and now and then an edit brought down by another update rule.
template <class TI>
void ExpectChangedUpdateMatchesWholeTiles(uint32_t seed, typename TI::PixelType (*colour)(std::mt19937&)) {
    using IMG = CImageTile<TI>;
    // One generator drives the rectangles, the kinds and the colours, so a seed fixes the whole
    // sequence.
    std::mt19937 rng(seed);
    auto number = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    // 514 puts two base columns past 512, giving a narrow last column of tiles.
    for (const auto [w, h] : {std::pair{1000, 700}, std::pair{514, 300}}) {
        IMG base;
        ASSERT_TRUE(base.Resize(w, h));
        PaintDabs(base, colour(rng), 1);
        // noted gets the change record at each step and whole does not. After every step, all
        // their tile pixels must agree.
        CMipmapTile<TI, TI> noted, whole;
        for (auto* m : {&noted, &whole}) {
            m->SetBase(&base);
            m->Resize();
            ASSERT_TRUE(m->Update());
        }
        CChangedRows changes;
        ASSERT_TRUE(changes.Resize(w, h));
        for (int step = 0; step < 60; step++) {
            // The record is cleared at each step, so it holds only this step's edits.
            changes.Clear();
            // The rectangle may start up to 60 pixels left of or above the base and run past its
            // right and bottom edges; inside is the part within the base.
            const NRECT rect(number(-60, w - 40), number(-60, h - 40), number(1, 400), number(1, 300));
            NRECT inside(rect);
            inside.Clip(w, h);
            const int kind = number(0, 9);
            // Kinds 0 to 4 paint dots, 5 to 7 fill a strip, 8 only optimizes, and 9 edits whole
            // tiles.
            if (kind < 5) {
                for (int i = number(1, 40); i > 0; i--) {
                    const int x = inside.x + number(0, std::max(inside.w - 1, 0)),
                              y = inside.y + number(0, std::max(inside.h - 1, 0));
                    // An inside of zero width or height leaves no pixel to paint.
                    if (inside.w <= 0 || inside.h <= 0) break;
                    Set(base, x, y, colour(rng));
                    // Each dot is marked as the column range [x, x + 1) of row y, and its row is
                    // noted.
                    changes.Mark(y, x, x + 1);
                    changes.NoteRows(y, y + 1);
                }
            } else if (kind < 8) {
                // The strip starts a quarter of the way into inside and is w / 2 + 1 wide, so it
                // has at least one column even when inside.w is 0.
                const NRECT part(inside.x + inside.w / 4, inside.y, inside.w / 2 + 1, inside.h);
                FillRect(base, part.x, part.y, part.w, part.h, colour(rng));
                // The strip is clipped again before marking, since over an empty inside it can lie
                // outside the base.
                NRECT marked(part);
                marked.Clip(w, h);
                changes.MarkRect(marked);
            } else if (kind == 8) {
                // A representation change alone: tiles freed where uniform.
                NRECT all(0, 0, w, h);
                // No pixel changes, only which tiles are allocated, yet both pyramids are still
                // brought up to date over the rectangle below.
                base.Optimize(&all);
            } else {
                // Another edit and its own update rule: whole tiles of one
                // colour, which that rule fills flat.
                NRECT tiles(rect);
                // tiles is rect aligned to kTileEdge: the whole tiles the comment above describes.
                tiles.Align(kTileEdge);
                FillRect(base, tiles.x, tiles.y, tiles.w, tiles.h, colour(rng));
                // Both pyramids take the same Update, so they stay equal without the fast path.
                for (auto* m : {&noted, &whole}) m->Update(tiles.x, tiles.y, tiles.w, tiles.h, 10);
            }
            if (kind != 9) {
                // noted reads from the record which pixels changed, while whole reduces each
                // touched tile whole.
                UpdateMipmapFast(&noted, rect.x, rect.y, rect.w, rect.h, &changes);
                UpdateMipmapFast(&whole, rect.x, rect.y, rect.w, rect.h);
            }
            for (int k = 1; k <= 10; k++)
                ASSERT_EQ(TileDifference(*noted.Level(k), *whole.Level(k)), "")
                    << "level " << k << " step " << step << " base " << w << "x" << h;
        }
    }
}

TEST(MipmapFast, TheChangedPixelsGiveTheWholeTilePixels) {
    ExpectChangedUpdateMatchesWholeTiles<CImage8>(3, [](std::mt19937& g) { return TBpp8(static_cast<uint8_t>(g())); });
    ExpectChangedUpdateMatchesWholeTiles<CImage32>(4, [](std::mt19937& g) {
        // Opaque, half-transparent, and transparent with a colour left in it.
        const uint32_t rgb = g() & 0xFFFFFFu;
        const uint32_t alpha[] = {0xFF, 0x80, 0x00, 0x31};
        return TBpp32(alpha[g() % 4] << 24 | rgb);
    });
}

// A stroke reaching the base's right or bottom edge, brought down by the
// rectangle update (told the changed pixels or not), against a full build:
// every tile pixel, those past each level's size included. Base 1000 gives
// level 3 126 and level 4 62 pixels, so level 3's last columns stand past
// level 4's edge, and level 5 reads the pixels there.
template <class TI>
void ExpectEdgeStrokeLeavesNothingPastTheLevels(typename TI::PixelType color) {
    using IMG = CImageTile<TI>;
    struct Case {
        const char* name;
        int w, h;
        NRECT stroke;
        bool noted;
    } cases[] = {
        {"right edge", 1000, 300, NRECT(930, 40, 70, 200), false},
        {"right edge, changes noted", 1000, 300, NRECT(930, 40, 70, 200), true},
        {"bottom edge", 300, 1000, NRECT(40, 930, 200, 70), false},
        {"bottom edge, changes noted", 300, 1000, NRECT(40, 930, 200, 70), true},
        {"corner, odd base", 1001, 999, NRECT(900, 900, 101, 99), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IMG base;
        ASSERT_TRUE(base.Resize(c.w, c.h));
        CMipmapTile<TI, TI> fast, full;
        fast.SetBase(&base);
        fast.Resize();
        ASSERT_TRUE(fast.Update());
        CChangedRows changes;
        ASSERT_TRUE(changes.Resize(c.w, c.h));
        // Dab by dab along the stroke, as the brush brings the levels down.
        for (int i = 0; i < 4; i++) {
            changes.Clear();
            // Each of the four dabs is a quarter of the stroke plus 8 pixels long and steps a
            // quarter along. For the right edge that is x 930, 947, 965 and 982, each 25 wide, so
            // the last dab reaches 1007 and runs past the base's 1000.
            const NRECT dab(c.stroke.x + i * c.stroke.w / 4, c.stroke.y + i * c.stroke.h / 4, c.stroke.w / 4 + 8,
                            c.stroke.h / 4 + 8);
            NRECT inside(dab);
            inside.Clip(c.w, c.h);
            // Only the part inside the base is painted and marked, while the unclipped dab goes to
            // the update.
            FillRect(base, inside.x, inside.y, inside.w, inside.h, color);
            changes.MarkRect(inside);
            // The 64-bit pyramid is always updated without a change record.
            if constexpr (std::is_same_v<TI, CImage64>)
                UpdateMipmapFast(&fast, dab.x, dab.y, dab.w, dab.h);
            else
                UpdateMipmapFast(&fast, dab.x, dab.y, dab.w, dab.h, c.noted ? &changes : nullptr);
        }
        full.SetBase(&base);
        full.Resize();
        ASSERT_TRUE(full.Update());
        // TileDifference includes the tile pixels past each level's size, which level k + 1 reads.
        for (int k = 1; k <= 10; k++) EXPECT_EQ(TileDifference(*fast.Level(k), *full.Level(k)), "") << "level " << k;
    }
}

TEST(MipmapFast, AStrokeAtTheEdgeWritesNothingPastALevel) {
    ExpectEdgeStrokeLeavesNothingPastTheLevels<CImage8>(TBpp8(230));
    ExpectEdgeStrokeLeavesNothingPastTheLevels<CImage32>(TBpp32(0x19C02010u));
    ExpectEdgeStrokeLeavesNothingPastTheLevels<CImage64>(Bpp64(50000, 3000, 40000, 6500));
}

// The fast full rebuild of a base with content up to its right and bottom
// edges against Update(), every tile pixel, those past each level's size
// included: the next level reads them, and a later rectangle rebuild, which
// writes only inside the levels, would keep whatever the fast rebuild left
// there.
TEST(MipmapFast, AFullRebuildWritesNothingPastALevel) {
    struct Case {
        int w, h;
    } cases[] = {{1000, 300}, {300, 1000}, {1001, 999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        Tile8 base8;
        ASSERT_TRUE(base8.Resize(c.w, c.h));
        // A 90-wide column of 230 on the right and a 90-high band of 120 at the bottom put content
        // against both far edges; at 1001 x 999, neither of those edges is even.
        FillRect(base8, c.w - 90, 0, 90, c.h, TBpp8(230));
        FillRect(base8, 0, c.h - 90, c.w, 90, TBpp8(120));
        Tile1 base1;
        ASSERT_TRUE(base1.Resize(c.w, c.h));
        FillRect(base1, c.w - 90, 0, 90, c.h, TBpp1(1));
        FillRect(base1, 0, c.h - 90, c.w, 90, TBpp1(1));
        // The fast pyramids go through UpdateMipmapFast without Resize; the full ones are resized
        // and built by Update.
        CMipmapTile<CImage8, CImage8> fast8, full8;
        CMipmapTile<CImage8, CImage1> fast1, full1;
        fast8.SetBase(&base8);
        full8.SetBase(&base8);
        fast1.SetBase(&base1);
        full1.SetBase(&base1);
        UpdateMipmapFast(&fast8);
        UpdateMipmapFast(&fast1);
        full8.Resize();
        full1.Resize();
        ASSERT_TRUE(full8.Update());
        ASSERT_TRUE(full1.Update());
        for (int k = 1; k <= 10; k++) {
            EXPECT_EQ(TileDifference(*fast8.Level(k), *full8.Level(k)), "") << "8-bit level " << k;
            EXPECT_EQ(TileDifference(*fast1.Level(k), *full1.Level(k)), "") << "1-bit level " << k;
        }
    }
}

TEST(MipmapFast, AChangeRecordOfAnotherSizeOrWithLostNotesCountsAsNone) {
    Tile8 base;
    ASSERT_TRUE(base.Resize(300, 200));
    CMipmapTile<CImage8, CImage8> m;
    m.SetBase(&base);
    m.Resize();
    ASSERT_TRUE(m.Update());
    UpdateMipmapFast(&m, 0, 0, 300, 200);  // every quadrant reduced whole
    CChangedRows other, lost;
    // other differs from the base's 300 x 200 size; lost has the right size but has had Lose
    // called on it.
    ASSERT_TRUE(other.Resize(100, 100));
    ASSERT_TRUE(lost.Resize(300, 200));
    lost.Lose();
    FillRect(base, 10, 10, 20, 20, TBpp8(200));
    // This record marks no pixels here, so taken at face value it would leave level 1 unchanged.
    // The expected 200 at level pixel (5, 5), whose block is base (10..11, 10..11), shows the
    // tiles were reduced whole instead.
    UpdateMipmapFast(&m, 10, 10, 20, 20, &other);
    EXPECT_EQ(m.Level(1)->PixelGet(5, 5).value, 200);
    FillRect(base, 40, 10, 20, 20, TBpp8(100));
    UpdateMipmapFast(&m, 40, 10, 20, 20, &lost);
    // Level pixel (25, 5) stands for base (50..51, 10..11), inside the second fill.
    EXPECT_EQ(m.Level(1)->PixelGet(25, 5).value, 100);
}

TEST(MipmapFast, TileReducersMatchThePixelRules) {
    constexpr int kHalf = kTileEdge / 2;  // one quadrant of a tile
    std::mt19937 gen(11);
    // dst starts at a marker value so that untouched pixels can be told apart from written ones.
    std::vector<TBpp32> src32(kTileEdge * kTileEdge), dst32(kTileEdge * kTileEdge, TBpp32(0x12345678u));
    std::vector<TBpp8> src8(kTileEdge * kTileEdge), dst8(kTileEdge * kTileEdge, TBpp8(9));
    const uint32_t palette[] = {0, 0xFFFFFFFFu, 0xFF102030u, 0x80FF0000u, 0x00FFFFFFu, 0x01020304u};
    for (int i = 0; i < kTileEdge * kTileEdge; i++) {
        // Runs of equal pixels exercise the short cuts, random ones the rest.
        src32[i] = (i / 2) % 3 ? TBpp32(palette[gen() % 6]) : TBpp32(static_cast<uint32_t>(gen()));
        src8[i] = TBpp8(static_cast<uint8_t>(gen()));
    }
    // The offsets choose the quadrant written: kHalf columns in for the 32-bit reducer (top right)
    // and kHalf rows down for the 8-bit one (bottom left). Each source tile is reduced 2:1 into
    // that quadrant at the full tile stride.
    BltMipmap32(src32.data(), dst32.data() + kHalf, TBpp32(0));
    BltMipmap8(src8.data(), dst8.data() + kHalf * kTileEdge, TBpp8(0));
    for (int y = 0; y < kHalf; y++)
        for (int x = 0; x < kHalf; x++) {
            // Each destination pixel must equal the pixel rule applied to the source block at (2x,
            // 2y), with stride kTileEdge.
            ASSERT_EQ(dst32[y * kTileEdge + kHalf + x],
                      PixelGetAverage2x2(&src32[2 * y * kTileEdge + 2 * x], kTileEdge))
                << x << "," << y;
            ASSERT_EQ(dst8[(kHalf + y) * kTileEdge + x],
                      PixelGetAverage2x2(&src8[2 * y * kTileEdge + 2 * x], kTileEdge))
                << x << "," << y;
        }
    EXPECT_EQ(dst32[0].value, 0x12345678u);  // outside the quadrant
    // With no source tile, the given colour fills the quadrant: here the top-left one at dst's
    // start, checked at its last pixel.
    BltMipmap32(nullptr, dst32.data(), TBpp32(0xFF00FF00u));
    EXPECT_EQ(dst32[(kHalf - 1) * kTileEdge + kHalf - 1].value, 0xFF00FF00u);
    EXPECT_EQ(dst32[kHalf], PixelGetAverage2x2(&src32[0], kTileEdge));  // the other quadrant is kept
}

}  // namespace
}  // namespace neet
