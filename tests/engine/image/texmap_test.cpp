// Texture mapping: the two scan converters' pixel coverage, sampling, masks,
// texel writes per depth, wrap-around and far texture positions.
#include "engine/image/texmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/texmap_impl.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

constexpr uint32_t kBack = 0xFF123456u;

void Pattern(CImage32& img) {
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.PixelSet(x, y, TBpp32(0xFF000000u | ((x * 73 + y * 151 + 7) * 0x010307u & 0xFFFFFFu)));
}

using kvtest::Quad;

using Converter = bool (*)(const CTexmapInfo*, CImage32*, CImage32*, TTexmapMask*, CTexmapVertex*);
const Converter kNew = &Texmap<CImage32, CImage32>;
const Converter kOld = &TexmapOld<CImage32, CImage32>;

TEST(Texmap, IdentityQuadCopiesTheTextureWithEverySampler) {
    CImage32 tex(9, 7);
    Pattern(tex);
    for (Converter conv : {kNew, kOld}) {
        for (int sampling : {0, 1, 2}) {
            CImage32 dst(12, 10);
            dst.Fill(TBpp32(kBack));
            CTexmapInfo info;
            info.sampling = sampling;
            CTexmapVertex q = Quad(2, 1, 11, 8, 0, 0, 9, 7);
            ASSERT_TRUE(conv(&info, &dst, &tex, nullptr, &q));
            const std::string name = std::string(conv == kNew ? "Texmap" : "TexmapOld") + " sampling " +
                                     std::to_string(sampling);
            for (int y = 0; y < 10; ++y) {
                for (int x = 0; x < 12; ++x) {
                    const bool inside = x >= 2 && x < 11 && y >= 1 && y < 8;
                    const TBpp32 want = inside ? tex.PixelGet(x - 2, y - 1) : TBpp32(kBack);
                    ASSERT_EQ(dst.PixelGet(x, y).value, want.value) << name << " at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(Texmap, PixelCentreRulesOfTheTwoConverters) {
    CImage32 tex(16, 16);
    tex.Fill(TBpp32(0xFFFF0000u));
    struct Case {
        const char* name;
        double corners[4][2];  // destination x, y; texture u, v equal them
        int count;
        int row;
        std::set<int> exact;  // pixels Texmap draws in the row
        std::set<int> old;    // pixels TexmapOld draws
    };
    const Case cases[] = {
        // Centres 3.5, 4.5 and 5.5 lie in [2.6, 5.5]; the old rule takes
        // trunc(2.6) to trunc(5.5) - 1.
        {"span 2.6 to 5.5", {{2.6, 0}, {5.5, 0}, {5.5, 1}, {2.6, 1}}, 4, 0, {3, 4, 5}, {2, 3, 4}},
        // Corners at (10, 2.5) and (0, 2.5) lie on row 2's centre line: the
        // exact converter passes over the repeated crossing and still finds
        // both ends; the old one tests the line a hair lower.
        {"corner on the line", {{5, 0}, {10, 2.5}, {5, 5}, {0, 2.5}}, 4, 2,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"wholly left", {{-10, 0}, {-2, 0}, {-2, 3}, {-10, 3}}, 4, 1, {}, {}},
        {"wholly right", {{12, 0}, {20, 0}, {20, 3}, {12, 3}}, 4, 1, {}, {}},
        {"cut at the right edge", {{8, 0}, {20, 0}, {20, 3}, {8, 3}}, 4, 1, {8, 9, 10, 11}, {8, 9, 10, 11}},
        {"cut at the left edge", {{-3.2, 0}, {2.2, 0}, {2.2, 3}, {-3.2, 3}}, 4, 1, {0, 1}, {0, 1}},
    };
    for (const Case& c : cases) {
        for (Converter conv : {kNew, kOld}) {
            CImage32 dst(12, 6);
            dst.Fill(TBpp32(0));
            CTexmapVertex q;
            for (int i = 0; i < c.count; ++i) q.Add(c.corners[i][0], c.corners[i][1], c.corners[i][0], c.corners[i][1]);
            CTexmapInfo info;
            ASSERT_TRUE(conv(&info, &dst, &tex, nullptr, &q));
            std::set<int> drawn;
            for (int x = 0; x < 12; ++x)
                if (dst.PixelGet(x, c.row).value != 0) drawn.insert(x);
            EXPECT_EQ(drawn, conv == kNew ? c.exact : c.old) << c.name << (conv == kNew ? " Texmap" : " TexmapOld");
        }
    }
}

TEST(Texmap, CornerListLimitsAndEdgeCrossings) {
    CTexmapVertex q;
    EXPECT_TRUE(q.Add(0, 0, 0, 0));
    EXPECT_TRUE(q.Add(4, 0, 4, 0));
    CImage32 dst(4, 4), tex(4, 4);
    CTexmapInfo info;
    EXPECT_FALSE(Texmap<CImage32>(&info, &dst, &tex, nullptr, &q)) << "two corners";
    EXPECT_FALSE(TexmapOld<CImage32>(&info, &dst, &tex, nullptr, &q)) << "two corners";
    EXPECT_TRUE(q.Add(4, 4, 4, 4));
    EXPECT_TRUE(q.Add(0, 4, 0, 4));
    EXPECT_FALSE(q.Add(9, 9, 9, 9)) << "a fifth corner";
    EXPECT_EQ(q.Num(), 4);

    CTexmapSide sides;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(sides.Add(q.Vertex(i), q.Vertex((i + 1) % 4)));
    EXPECT_FALSE(sides.Add(q.Vertex(0), q.Vertex(2))) << "a fifth edge";
    double x = -1, u = -1, v = -1;
    EXPECT_FALSE(sides.Intersection2(0, 0.0, &x, &u, &v)) << "horizontal edge";
    EXPECT_TRUE(sides.Intersection2(1, 4.0, &x, &u, &v)) << "the end counts";
    EXPECT_EQ(x, 4.0);
    EXPECT_FALSE(sides.Intersection(1, 4.0, &x, &u, &v)) << "tested a hair below the end";
    EXPECT_TRUE(sides.Intersection2(3, 1.0, &x, &u, &v));
    EXPECT_EQ(v, 1.0);
}

TEST(Texmap, MaskWeightsAndPerDepthTexelWrites) {
    // Mask 0 hides, 128 halves the opacity, 255 shows fully; beyond the
    // mask's size nothing is drawn.
    CImage32 tex(4, 1);
    tex.Fill(TBpp32(0xFFFF0000u));
    Tile8 mask;
    ASSERT_TRUE(mask.Resize(3, 1));
    CImage8* m = mask.TileAlloc(0, 0);
    m->PixelSet(0, 0, TBpp8(0));
    m->PixelSet(1, 0, TBpp8(128));
    m->PixelSet(2, 0, TBpp8(255));
    CImage32 dst(4, 1);
    dst.Fill(TBpp32(0));
    CTexmapInfo info;
    CTexmapVertex q = Quad(0, 0, 4, 1, 0, 0, 4, 1);
    ASSERT_TRUE(TexmapOld<CImage32>(&info, &dst, &tex, &mask, &q));
    EXPECT_EQ(dst.PixelGet(0, 0).value, 0u);
    EXPECT_EQ(dst.PixelGet(1, 0).value, 0x80FF0000u);
    EXPECT_EQ(dst.PixelGet(2, 0).value, 0xFFFF0000u);
    EXPECT_EQ(dst.PixelGet(3, 0).value, 0u);

    // An 8-bit texture paints the info colour with the texel as alpha.
    Tile8 grey;
    ASSERT_TRUE(grey.Resize(4, 1));
    grey.TileAlloc(0, 0)->Fill(TBpp8(100));
    CImage32 painted(4, 1);
    painted.Fill(TBpp32(0));
    info.color = TBpp32(0xFF00FF00u);
    ASSERT_TRUE(TexmapOld<CImage32>(&info, &painted, &grey, nullptr, &q));
    EXPECT_EQ(painted.PixelGet(1, 0).value, 0x6400FF00u);

    // 1-bit: clear texels change nothing, set ones only set bits.
    Tile1 bits, target;
    ASSERT_TRUE(bits.Resize(4, 1));
    ASSERT_TRUE(target.Resize(4, 1));
    target.TileAlloc(0, 0)->PixelSet(0, 0, TBpp1(1));
    ASSERT_TRUE(TexmapOld<Tile1>(&info, &target, &bits, nullptr, &q));
    EXPECT_EQ(target.PixelGet(0, 0).value, 1);
    EXPECT_EQ(target.PixelGet(1, 0).value, 0);
    bits.TileAlloc(0, 0)->PixelSet(2, 0, TBpp1(1));
    ASSERT_TRUE(TexmapOld<Tile1>(&info, &target, &bits, nullptr, &q));
    EXPECT_EQ(target.PixelGet(2, 0).value, 1);
    EXPECT_EQ(target.PixelGet(0, 0).value, 1);

    // An 8-bit tile that is flat at full ink cannot get more: it stays flat.
    Tile8 ink;
    ASSERT_TRUE(ink.Resize(4, 1));
    ink.TileAlloc(0, 0)->Fill(TBpp8(255));
    ink.OptimizeTile(0, 0, false);
    ASSERT_EQ(ink.Tile(0, 0), nullptr);
    ASSERT_TRUE(TexmapOld<Tile8>(&info, &ink, &grey, nullptr, &q));
    EXPECT_EQ(ink.Tile(0, 0), nullptr);
}

// The 32-bit member over tiled textures, as the job list's tasks call it.
TEST(Texmap, OldScanRulesOverATiledTexture) {
    Tile32 tex;
    ASSERT_TRUE(tex.Resize(8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tex.TileAlloc(0, 0)->PixelSet(x, y, TBpp32(0xFF000000u | static_cast<uint32_t>(x * 16 + y)));
    struct Case {
        const char* name;
        std::vector<CTexmapVertex> quads;
        int opacity;
        // Row 0 of the destination after mapping; 0 where nothing is drawn.
        std::vector<uint32_t> row;
    };
    auto texel = [&](int x, int y) { return tex.PixelGet(x, y).value; };
    auto half = [](uint32_t c) { return (c & 0xFFFFFFu) | 0x80000000u; };  // opacity 128 on a clear pixel
    const Case cases[] = {
        // u steps 1000 texels per pixel: drawn; 1001: the row is left out
        // (pixel 0 would sample texel 0 in both).
        {"1000 texels per pixel", {Quad(0, 0, 4, 2, -500, 0, 3500, 2)}, 255, {texel(0, 0), 0, 0, 0}},
        {"1001 texels per pixel", {Quad(0, 0, 4, 2, -500.5, 0, 3503.5, 2)}, 255, {0, 0, 0, 0}},
        {"1001 texels per pixel down v",
         {[] {
             CTexmapVertex q;
             q.Add(0, 0, 0.5, -500.5);
             q.Add(4, 0, 0.5, 3503.5);
             q.Add(4, 2, 0.5, 3505.5);
             q.Add(0, 2, 0.5, -498.5);
             return q;
         }()},
         255, {0, 0, 0, 0}},
        // Left of x = 0 the texture position is carried to the first pixel:
        // pixel x shows texel x + 3.
        {"quad reaching left of 0",
         {Quad(-3, 0, 5, 2, 0, 0, 8, 2)},
         255,
         {texel(3, 0), texel(4, 0), texel(5, 0), texel(6, 0)}},
        // Two quads meeting at x = 1.7 (and slanting to 2.6 below): each pixel
        // of the row once, at half opacity.
        {"two quads sharing an edge",
         {[] {
              CTexmapVertex q;
              q.Add(0, 0, 0, 0);
              q.Add(1.7, 0, 1.7, 0);
              q.Add(2.6, 4, 2.6, 4);
              q.Add(0, 4, 0, 4);
              return q;
          }(),
          [] {
              CTexmapVertex q;
              q.Add(1.7, 0, 1.7, 0);
              q.Add(4, 0, 4, 0);
              q.Add(4, 4, 4, 4);
              q.Add(2.6, 4, 2.6, 4);
              return q;
          }()},
         128, {half(texel(0, 0)), half(texel(1, 0)), half(texel(2, 0)), half(texel(3, 0))}},
    };
    for (const Case& c : cases) {
        CImage32 dst(4, 2);
        dst.Fill(TBpp32(0));
        CTexmapInfo info;
        info.opacity = c.opacity;
        for (CTexmapVertex q : c.quads) ASSERT_TRUE(TexmapOld<CImage32>(&info, &dst, &tex, nullptr, &q)) << c.name;
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.PixelGet(x, 0).value, c.row[x]) << c.name << " pixel " << x;
    }
}

TEST(Texmap, OldMapperWithCoverageTextures) {
    // An 8-bit texel of 128 paints the info colour at half alpha.
    Tile8 grey;
    ASSERT_TRUE(grey.Resize(2, 2));
    grey.TileAlloc(0, 0)->Fill(TBpp8(128));
    CImage32 dst(2, 2);
    dst.Fill(TBpp32(0));
    CTexmapInfo info;
    info.color = TBpp32(0xFFFF0000u);
    CTexmapVertex q = Quad(0, 0, 2, 2, 0, 0, 2, 2);
    ASSERT_TRUE(TexmapOld<CImage32>(&info, &dst, &grey, nullptr, &q));
    EXPECT_EQ(dst.PixelGet(1, 1).value, 0x80FF0000u);

    // A 1-bit texture is always read by nearest texel; the filtered modes
    // still move the position back half a texel. With the texture shifted
    // 0.6 texels, pixel (1, 1) reads texel (2, 2) in mode 0 and texel (1, 1)
    // in modes 1 and 2.
    Tile1 bit;
    ASSERT_TRUE(bit.Resize(4, 4));
    bit.TileAlloc(0, 0)->PixelSet(2, 2, TBpp1(1));
    for (int sampling : {0, 1, 2}) {
        CImage32 out(4, 4);
        out.Fill(TBpp32(0));
        CTexmapInfo bits;
        bits.sampling = sampling;
        CTexmapVertex shifted = Quad(0, 0, 4, 4, 0.6, 0.6, 4.6, 4.6);
        ASSERT_TRUE(TexmapOld<CImage32>(&bits, &out, &bit, nullptr, &shifted));
        const int at = sampling == 0 ? 1 : 2;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(out.PixelGet(x, y).value, x == at && y == at ? 0xFF000000u : 0u)
                    << "sampling " << sampling << " at " << x << ", " << y;
    }

    // Under a mask a 1-bit texel is written from mask value 128, not at 127.
    Tile1 ones;
    ASSERT_TRUE(ones.Resize(2, 1));
    ones.TileAlloc(0, 0)->Fill(TBpp1(1));
    Tile8 mask;
    ASSERT_TRUE(mask.Resize(2, 1));
    mask.TileAlloc(0, 0)->PixelSet(0, 0, TBpp8(128));
    mask.TileAlloc(0, 0)->PixelSet(1, 0, TBpp8(127));
    CImage32 masked(2, 1);
    masked.Fill(TBpp32(0));
    CTexmapVertex row = Quad(0, 0, 2, 1, 0, 0, 2, 1);
    ASSERT_TRUE(TexmapOld<CImage32>(&info, &masked, &ones, &mask, &row));
    EXPECT_EQ(masked.PixelGet(0, 0).value, 0x80FF0000u);
    EXPECT_EQ(masked.PixelGet(1, 0).value, 0u);
}

TEST(Texmap, WrapRepeatsTheTexture) {
    CImage32 tex(5, 3);
    Pattern(tex);
    for (int sampling : {0, 1}) {
        CImage32 dst(10, 6);
        dst.Fill(TBpp32(0));
        CTexmapInfo info;
        info.sampling = sampling;
        info.wrap = true;
        CTexmapVertex q = Quad(0, 0, 10, 6, 0, 0, 10, 6);
        ASSERT_TRUE(Texmap<CImage32>(&info, &dst, &tex, nullptr, &q));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(dst.PixelGet(x, y).value, tex.PixelGet(x % 5, y % 3).value)
                    << "sampling " << sampling << " at " << x << ", " << y;
    }
}

TEST(Texmap, FarTexturePositionsDoNotWrapIntoTheTexture) {
    // u runs 1000 texels per pixel: by pixel 8192 the 16.16 position has
    // passed 2^37, and cut to 32 bits it would read texel 4 again.
    CImage32 tex(8, 1);
    Pattern(tex);
    for (Converter conv : {kNew, kOld}) {
        CImage32 dst(8200, 1);
        dst.Fill(TBpp32(0));
        CTexmapInfo info;
        CTexmapVertex q = Quad(0, 0, 8200, 1, -496, 0, -496 + 8200000.0, 1);
        ASSERT_TRUE(conv(&info, &dst, &tex, nullptr, &q));
        EXPECT_EQ(dst.PixelGet(0, 0).value, tex.PixelGet(4, 0).value);
        int drawn = 0;
        for (int x = 0; x < dst.Width(); ++x) drawn += dst.PixelGet(x, 0).value != 0;
        EXPECT_EQ(drawn, 1) << (conv == kNew ? "Texmap" : "TexmapOld");
    }
}

// Drawn band by band (bands of tile rows, ragged, reaching past the image, or
// missing the quad), a turned, scaled texture gives exactly the pixels of one
// whole call.
TEST(Texmap, OldMapperByRowBandsDrawsWhatTheWholeCallDraws) {
    Tile32 tex;
    ASSERT_TRUE(tex.Resize(150, 90));
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 150; ++x)
            tex.TileAlloc(x >> kTileShift, y >> kTileShift)
                ->PixelSet(x & kTileMask, y & kTileMask, TBpp32(((x * 7u + y) & 0xFFu) << 24 | (x * 0x0103u + y)));
    CTexmapVertex q;
    q.Add(40.3, -20.5, 0, 0);
    q.Add(300.8, 60.2, 150, 0);
    q.Add(250.1, 330.7, 150, 90);
    q.Add(-10.6, 250.4, 0, 90);
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> bands;
    } const cases[] = {
        {"tile rows", {{0, 127}, {128, 255}, {256, 383}}},
        {"ragged", {{-50, 3}, {4, 4}, {5, 200}, {201, 1000}}},
        {"missing and reversed bands draw nothing", {{-9, -1}, {384, 900}, {50, 10}, {0, 383}}},
    };
    for (const Case& c : cases) {
        for (int sampling : {0, 1}) {
            CTexmapInfo info;
            info.sampling = sampling;
            Tile32 whole, banded;
            ASSERT_TRUE(whole.Resize(300, 300));
            ASSERT_TRUE(banded.Resize(300, 300));
            CTexmapVertex a = q, b = q;
            ASSERT_TRUE(TexmapOld<Tile32>(&info, &whole, &tex, nullptr, &a));
            for (auto [first, last] : c.bands)
                ASSERT_TRUE(TexmapOldRows<Tile32>(&info, &banded, &tex, nullptr, &b, first, last)) << c.name;
            for (int y = 0; y < 300; ++y)
                for (int x = 0; x < 300; ++x)
                    ASSERT_EQ(banded.PixelGet(x, y).value, whole.PixelGet(x, y).value)
                        << c.name << " sampling " << sampling << " at " << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace neet
