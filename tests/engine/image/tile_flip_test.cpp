// Mirroring and flipping whole tiled images of every depth.
#include "engine/image/tile_flip.h"

#include <gtest/gtest.h>

#include "engine/image/image_tile.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

template <class I>
class TileFlipTest : public ::testing::Test {};
using TiledImages = ::testing::Types<Tile1, Tile8, Tile32, Tile64>;
TYPED_TEST_SUITE(TileFlipTest, TiledImages);

// A pattern over the image, a tile flat in a non-zero value and one left
// flat 0: 130 × 260 cuts the last tile column and row to 2 and 4 pixels.
template <class I>
void Fixture(I& img) {
    using P = typename I::PixelType;
    ASSERT_TRUE(img.Resize(130, 260));
    for (int y = 0; y < kTileEdge; ++y)
        for (int x = 0; x < 130; x += (y % 3) + 1)
            img.TileAlloc(x >> kTileShift, 0)->PixelSet(x & kTileMask, y, kvtest::Pix<P>(x + y * 7 + 1));
    img.SetTileColor(0, 1, kvtest::Pix<P>(1));
    img.TileAlloc(1, 2)->PixelSet(1, 3, kvtest::Pix<P>(5));  // the last pixel of the image
}

TYPED_TEST(TileFlipTest, EveryPixelLandsOnItsMirrorAndTwiceRestores) {
    using I = TypeParam;
    struct Case {
        const char* name;
        void (*flip)(I&, TCallbackFunc);
        bool mirror;
    };
    const Case cases[] = {{"mirror", &MirrorTile<I>, true}, {"upside down", &UpsideDownTile<I>, false}};
    for (const Case& c : cases) {
        I img, before;
        Fixture(img);
        before.Copy(img);
        c.flip(img, nullptr);
        ASSERT_EQ(img.Width(), 130);
        ASSERT_EQ(img.Height(), 260);
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 130; ++x) {
                const int sx = c.mirror ? 129 - x : x, sy = c.mirror ? y : 259 - y;
                ASSERT_EQ(img.PixelGet(x, y), before.PixelGet(sx, sy)) << c.name << " at " << x << ", " << y;
            }
        c.flip(img, nullptr);
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 130; ++x)
                ASSERT_EQ(img.PixelGet(x, y), before.PixelGet(x, y)) << c.name << " twice at " << x << ", " << y;
        // The flat 0 tile never gained pixels; the flat coloured one comes back
        // as pixels, to be optimised by the owner.
        EXPECT_EQ(img.Tile(1, 1), nullptr) << c.name;
        EXPECT_NE(img.Tile(0, 1), nullptr) << c.name;
    }
}

TYPED_TEST(TileFlipTest, ColumnZeroAndTheLastColumnSwap) {
    using I = TypeParam;
    using P = typename I::PixelType;
    I img;
    ASSERT_TRUE(img.Resize(130, 1));
    img.TileAlloc(0, 0)->PixelSet(0, 0, kvtest::Pix<P>(1));
    MirrorTile(img, nullptr);
    EXPECT_EQ(img.PixelGet(129, 0), kvtest::Pix<P>(1));
    EXPECT_EQ(img.PixelGet(0, 0).value, 0);
    EXPECT_EQ(img.Tile(0, 0), nullptr) << "a run equal to the flat colour allocates nothing";
}

TYPED_TEST(TileFlipTest, AnEmptyImageStaysWithoutTiles) {
    using I = TypeParam;
    I img;
    ASSERT_TRUE(img.Resize(300, 200));
    MirrorTile(img, nullptr);
    UpsideDownTile(img, nullptr);
    EXPECT_EQ(img.AllocatedTileCount(), 0);
    EXPECT_EQ(img.Width(), 300);
    EXPECT_EQ(img.Height(), 200);
}

}  // namespace
}  // namespace neet
