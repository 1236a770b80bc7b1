/*
 * Tests the texture fill, which paints a texture over the tiles a rectangle touches on a 32-bit,
 * 8-bit or 1-bit tiled target. Three Fill overloads pick FilterTexture32, FilterTexture8 or
 * FilterTexture1 by the texture's pixel type. The first tests check single rules on small flat
 * images: placement, turn and zoom, refused settings, empty texels, 1-bit and 8-bit writes, hue
 * shift and its cache, tone, protected alpha and mask offset. The rest rebuild the rules per
 * pixel. Place derives a 16.16 start and steps in 64 bits, Sample picks each pixel's texel,
 * RefWrite and RefInk apply it to plain images, and Reference walks the touched tiles, so random
 * cases can be compared pixel for pixel, threaded and serial.
 */
#include "engine/image/texture_fill.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <variant>

#include "engine/base/pixel.h"
#include "engine/base/thread.h"
#include "engine/image/color_model.h"
#include "engine/image/halftone.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/resample.h"

namespace {

using neet::CDither;
using neet::CFilterTextureInfo;
using neet::CImage1;
using neet::CImage32;
using neet::CImage8;
using neet::NRECT;
using neet::TBpp1;
using neet::TBpp32;
using neet::TBpp8;
using neet::Tile1;
using neet::Tile32;
using neet::Tile8;

constexpr double kPi = std::numbers::pi;

// A texel colour that differs for every position of a small texture.
TBpp32 Texel(int x, int y) {
    // Red rises by 40 per column and green by 40 per row, each plus 1 so no texel is black, with
    // full alpha. A texture up to 7 x 5 keeps every channel below 256.
    return TBpp32(0xFF000000u | static_cast<uint32_t>(x * 40 + 1) << 16 | static_cast<uint32_t>(y * 40 + 1) << 8 | 7u);
}

template <class Tile>
void MakeImage(Tile& tile, int w, int h, const std::function<typename Tile::PixelType(int, int)>& f) {
    // Pixels are set in a plain image first, and the tiled image copies it, taking its w x h size
    // from it.
    typename Tile::TileType linear(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) linear.PixelSet(x, y, f(x, y));
    tile.Copy(linear);
}

template <class Tile>
void Flat(Tile& tile, int w, int h, typename Tile::PixelType v) {
    // Every tile gets one colour through SetTileColor, with no pixel storage, so the code under
    // test must read flat tiles as well as stored ones.
    tile.Resize(w, h);
    for (int r = 0; r < tile.Rows(); ++r)
        for (int c = 0; c < tile.Cols(); ++c) tile.SetTileColor(c, r, v);
}

bool Fill(Tile32* t32, Tile8* t8, Tile1* t1, const NRECT& rect, const Tile8* mask, const Tile32& tex,
          const CFilterTextureInfo& info, const CDither* dither = nullptr) {
    // The texture's own width and height are passed as the texture size.
    return neet::FilterTexture32(t32, t8, t1, &rect, mask, &tex, tex.Width(), tex.Height(), &info, dither);
}
bool Fill(Tile32* t32, Tile8* t8, Tile1* t1, const NRECT& rect, const Tile8* mask, const Tile8& tex,
          const CFilterTextureInfo& info, const CDither* dither = nullptr) {
    return neet::FilterTexture8(t32, t8, t1, &rect, mask, &tex, tex.Width(), tex.Height(), &info, dither);
}
bool Fill(Tile32* t32, Tile8* t8, Tile1* t1, const NRECT& rect, const Tile8* mask, const Tile1& tex,
          const CFilterTextureInfo& info, const CDither* dither = nullptr) {
    return neet::FilterTexture1(t32, t8, t1, &rect, mask, &tex, tex.Width(), tex.Height(), &info, dither);
}

TEST(TextureFill, PlacesTurnsAndZoomsTheTexture) {
    // A 4 x 4 texture onto a transparent 20 x 20 layer; (tx, ty) = (-1, -1)
    // means the pixel is left alone.
    struct Case {
        const char* name;
        std::function<void(CFilterTextureInfo&)> set;
        int x, y, tx, ty;
    } const cases[] = {
        {"defaults: centre texel on (0, 0)", [](CFilterTextureInfo&) {}, 0, 0, 2, 2},
        {"defaults: whole texels", [](CFilterTextureInfo&) {}, 1, 0, 3, 2},
        {"defaults: repeats", [](CFilterTextureInfo&) {}, 2, 0, 0, 2},
        {"defaults: repeats down", [](CFilterTextureInfo&) {}, 0, 3, 2, 1},
        {"centre", [](CFilterTextureInfo& s) { s.centerX = 10, s.centerY = 5; }, 10, 5, 2, 2},
        {"centre, left of it", [](CFilterTextureInfo& s) { s.centerX = 10, s.centerY = 5; }, 9, 5, 1, 2},
        {"zoom 2", [](CFilterTextureInfo& s) { s.zoom = 2; }, 1, 1, 2, 2},
        {"zoom 2, next texel", [](CFilterTextureInfo& s) { s.zoom = 2; }, 2, 1, 3, 2},
        {"zoom 2, wrapped", [](CFilterTextureInfo& s) { s.zoom = 2; }, 4, 3, 0, 3},
        {"quarter turn", [](CFilterTextureInfo& s) { s.angle = kPi / 2; }, 1, 0, 2, 1},
        {"quarter turn, down", [](CFilterTextureInfo& s) { s.angle = kPi / 2; }, 0, 1, 3, 2},
        {"texture offset", [](CFilterTextureInfo& s) { s.textureOffsetX = 1; }, 0, 0, 3, 2},
        {"texture offset turns with it", [](CFilterTextureInfo& s) { s.textureOffsetX = 1, s.angle = kPi / 2; }, 0, 0,
         2, 1},
        {"scale below 1 scales centre and offset",
         [](CFilterTextureInfo& s) { s.scale = 0.5, s.centerX = 8, s.textureOffsetX = 2; }, 4, 0, 3, 2},
        {"scale above 1 keeps the centre", [](CFilterTextureInfo& s) { s.scale = 2, s.centerX = 8; }, 8, 0, 2, 2},
        {"one copy", [](CFilterTextureInfo& s) { s.repeat = false, s.centerX = s.centerY = 2; }, 3, 3, 3, 3},
        {"one copy, beyond it", [](CFilterTextureInfo& s) { s.repeat = false, s.centerX = s.centerY = 2; }, 4, 0, -1,
         -1},
        {"one copy, below it", [](CFilterTextureInfo& s) { s.repeat = false, s.centerX = s.centerY = 2; }, 0, 4, -1,
         -1},
        {"one copy, left of it", [](CFilterTextureInfo& s) { s.repeat = false, s.centerX = 6; }, 3, 0, -1, -1},
    };
    Tile32 tex;
    MakeImage(tex, 4, 4, Texel);
    // Traced with Place for the 4 x 4 texture, start u = 4 * 0.5 - centre / zoom texels. With the
    // defaults, pixel 0 reads column 2, and pixel 2 reads column 4, which wraps to 0. With centre
    // 10, u starts at -8 and pixel 10 reads column 2. A quarter turn makes u follow y and v fall
    // with x, so pixel (1, 0) reads (2, 1). Without repeat and with centre 6, pixel 3 reads column
    // -1 and stays transparent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFilterTextureInfo info;
        c.set(info);
        Tile32 layer;
        layer.Resize(20, 20);
        ASSERT_TRUE(Fill(&layer, nullptr, nullptr, NRECT(0, 0, 20, 20), nullptr, tex, info));
        EXPECT_EQ(layer.PixelGet(c.x, c.y), c.tx < 0 ? TBpp32(0u) : Texel(c.tx, c.ty));
    }
}

TEST(TextureFill, PaintsEveryPixelOfTheTilesTheRectangleTouches) {
    Tile32 tex;
    Flat(tex, 8, 8, TBpp32(0xFF112233u));
    Tile32 layer;
    layer.Resize(300, 300);
    // The 5 x 5 rectangle lies inside tile (0, 0). That whole 128 x 128 tile is painted, but no
    // neighbouring tile is allocated.
    ASSERT_TRUE(Fill(&layer, nullptr, nullptr, NRECT(10, 10, 5, 5), nullptr, tex, CFilterTextureInfo{}));
    EXPECT_EQ(layer.PixelGet(0, 0), TBpp32(0xFF112233u));
    EXPECT_EQ(layer.PixelGet(127, 127), TBpp32(0xFF112233u));
    EXPECT_EQ(layer.PixelGet(128, 0), TBpp32(0u));
    EXPECT_EQ(layer.AllocatedTileCount(), 1);
}

TEST(TextureFill, RefusesSettingsThatCannotPlaceATexture) {
    struct Case {
        const char* name;
        std::function<void(CFilterTextureInfo&)> set;
    } const cases[] = {
        {"zoom 0", [](CFilterTextureInfo& s) { s.zoom = 0; }},
        {"negative zoom", [](CFilterTextureInfo& s) { s.zoom = -1; }},
        {"zoom NaN", [](CFilterTextureInfo& s) { s.zoom = std::nan(""); }},
        {"infinite zoom", [](CFilterTextureInfo& s) { s.zoom = INFINITY; }},
        {"angle NaN", [](CFilterTextureInfo& s) { s.angle = std::nan(""); }},
        {"infinite scale", [](CFilterTextureInfo& s) { s.scale = -INFINITY; }},
    };
    Tile32 tex;
    Flat(tex, 8, 8, TBpp32(0xFF112233u));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFilterTextureInfo info;
        c.set(info);
        int tx = 1, ty = 1;
        int64_t v[6] = {1, 1, 1, 1, 1, 1};
        // GetFillTextureVar rejects each setting the fill rejects. A refused fill allocates no
        // tile.
        EXPECT_FALSE(neet::GetFillTextureVar(&info, 8, 8, &tx, &ty, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]));
        Tile32 layer;
        layer.Resize(20, 20);
        EXPECT_FALSE(Fill(&layer, nullptr, nullptr, NRECT(0, 0, 20, 20), nullptr, tex, info));
        EXPECT_EQ(layer.AllocatedTileCount(), 0);
    }
    // A 1-bit target needs the dither setting.
    Tile1 bits;
    bits.Resize(8, 8);
    EXPECT_FALSE(Fill(nullptr, nullptr, &bits, NRECT(0, 0, 8, 8), nullptr, tex, CFilterTextureInfo{}));
}

// Texels of alpha 0, value 0 or bit 0 leave the pixel alone under a full
// selection, on every target.
TEST(TextureFill, EmptyTexelsSkipThePixel) {
    Tile8 mask;
    Flat(mask, 4, 4, TBpp8(255));
    CDither dither;
    dither.SetType(neet::DITHER_THRESHOLD);
    Tile32 tex32;
    Flat(tex32, 2, 2, TBpp32(0x00FF0000u));
    Tile8 tex8;
    Flat(tex8, 2, 2, TBpp8(0));
    Tile1 tex1;
    Flat(tex1, 2, 2, TBpp1(0));
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        Tile32 l32;
        Flat(l32, 4, 4, TBpp32(0xFF808080u));
        Tile8 l8;
        Flat(l8, 4, 4, TBpp8(77));
        Tile1 l1;
        Flat(l1, 4, 4, TBpp1(1));
        const NRECT r(0, 0, 4, 4);
        CFilterTextureInfo info;
        if (kind == 0) {
            // All three targets are passed at once under a full mask; none of them may change.
            Fill(&l32, &l8, &l1, r, &mask, tex32, info, &dither);
        } else if (kind == 1) {
            Fill(&l32, &l8, &l1, r, &mask, tex8, info, &dither);
        } else {
            Fill(&l32, &l8, &l1, r, &mask, tex1, info, &dither);
        }
        EXPECT_EQ(l32.PixelGet(1, 1), TBpp32(0xFF808080u));
        EXPECT_EQ(l8.PixelGet(1, 1), TBpp8(77));
        EXPECT_EQ(l1.PixelGet(1, 1), TBpp1(1));
    }
}

TEST(TextureFill, OneBitTargetsFromColourSetAndClearFromInkOnlySet) {
    // Threshold dither: a level of 128 or more is a dot.
    CDither dither;
    dither.SetType(neet::DITHER_THRESHOLD);
    using Texture = std::variant<TBpp32, TBpp8, TBpp1>;
    // Per RefWrite, a colour texel becomes level 255 - Y (black 255, white 0). It is written only
    // when the mask weight, times alpha and opacity, reaches 128, so mask 127, alpha 127 (255 *
    // 127 / 255 = 127) or opacity 100 leave the bit. An 8-bit or 1-bit texel only sets bits, where
    // ink times mask and opacity is a dot: ink 200 gives 200, ink 100 gives 100.
    struct Case {
        const char* name;
        Texture texel;
        int mask;
        int opacity;
        int before;
        int after;
    } const cases[] = {
        {"black sets", TBpp32(0xFF000000u), 255, 255, 0, 1},
        {"white clears", TBpp32(0xFFFFFFFFu), 255, 255, 1, 0},
        {"white under mask 127 leaves", TBpp32(0xFFFFFFFFu), 127, 255, 1, 1},
        {"black under mask 128 sets", TBpp32(0xFF000000u), 128, 255, 0, 1},
        {"black of alpha 128 sets", TBpp32(0x80000000u), 255, 255, 0, 1},
        {"black of alpha 127 leaves", TBpp32(0x7F000000u), 255, 255, 0, 0},
        {"white at opacity 100 leaves", TBpp32(0xFFFFFFFFu), 255, 100, 1, 1},
        {"ink 200 sets", TBpp8(200), 255, 255, 0, 1},
        {"ink 100 does not clear", TBpp8(100), 255, 255, 1, 1},
        {"ink 100 does not set", TBpp8(100), 255, 255, 0, 0},
        {"ink 255 under mask 100 leaves", TBpp8(255), 100, 255, 0, 0},
        {"bit sets", TBpp1(1), 255, 255, 0, 1},
        {"bit at opacity 100 does not clear", TBpp1(1), 255, 100, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tile8 mask;
        Flat(mask, 2, 2, TBpp8(static_cast<uint8_t>(c.mask)));
        Tile1 layer;
        Flat(layer, 2, 2, TBpp1(static_cast<uint8_t>(c.before)));
        CFilterTextureInfo info;
        info.opacity = c.opacity;
        const NRECT r(0, 0, 2, 2);
        std::visit(
            [&](auto t) {
                if constexpr (std::is_same_v<decltype(t), TBpp32>) {
                    Tile32 tex;
                    Flat(tex, 2, 2, t);
                    Fill(nullptr, nullptr, &layer, r, &mask, tex, info, &dither);
                } else if constexpr (std::is_same_v<decltype(t), TBpp8>) {
                    Tile8 tex;
                    Flat(tex, 2, 2, t);
                    Fill(nullptr, nullptr, &layer, r, &mask, tex, info, &dither);
                } else {
                    Tile1 tex;
                    Flat(tex, 2, 2, t);
                    Fill(nullptr, nullptr, &layer, r, &mask, tex, info, &dither);
                }
            },
            c.texel);
        EXPECT_EQ(layer.PixelGet(1, 1).value, c.after);
    }
}

TEST(TextureFill, HueShiftTurnsColoursAndKeepsGreys) {
    // Shifts are taken modulo a full turn: 480 is 360 + 120, and -240 and -600 also land on 120,
    // so each red case ends green.
    struct Case {
        const char* name;
        uint32_t texel;
        double hue;
        uint32_t expected;
    } const cases[] = {
        {"grey stays grey", 0xFF808080u, 90, 0xFF808080u},
        {"dark grey stays", 0x80303030u, 200, 0x80303030u},
        {"red to green", 0xFFFF0000u, 120, 0xFF00FF00u},
        {"alpha kept", 0x40FF0000u, 120, 0x4000FF00u},
        {"more than a turn", 0xFFFF0000u, 480, 0xFF00FF00u},
        {"backwards", 0xFFFF0000u, -240, 0xFF00FF00u},
        {"far backwards", 0xFFFF0000u, -600, 0xFF00FF00u},
        {"not a number shifts nothing", 0xFFFF0000u, std::nan(""), 0xFFFF0000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tile32 tex;
        Flat(tex, 3, 3, TBpp32(c.texel));
        CFilterTextureInfo info;
        info.hue = c.hue;
        Tile32 layer;
        layer.Resize(3, 3);
        ASSERT_TRUE(Fill(&layer, nullptr, nullptr, NRECT(0, 0, 3, 3), nullptr, tex, info));
        EXPECT_EQ(layer.PixelGet(1, 1), TBpp32(c.expected));
    }
}

// Textures of up to 65,535 texels are shifted once in a cache, larger ones per
// pixel; both give the pixels of the texture shifted beforehand.
TEST(TextureFill, HueCacheStopsAt65535TexelsWithTheSamePixels) {
    // Sizes around the 65,535-texel limit. 256 x 256 = 65,536 and 3 x 21,846 = 65,538 are slow,
    // while 255 x 256 = 65,280 and 3 x 21,845 = 65,535 fit.
    struct Case {
        int w, h;
        bool slow;
    } const cases[] = {{256, 256, true}, {255, 256, false}, {3, 21845, false}, {3, 21846, true}};
    const double hue = 77.5;
    auto colour = [](int x, int y) {
        // Alpha alternates between 0x80 and 0xFF by column, so the shift must keep alpha while
        // turning the colour.
        return TBpp32(static_cast<uint32_t>(0x80 + (x % 2) * 0x7F) << 24 | static_cast<uint32_t>(x * 37 % 256) << 16 |
                      static_cast<uint32_t>(y * 11 % 256) << 8 | static_cast<uint32_t>((x + y) % 256));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Tile32 tex, shifted;
        MakeImage(tex, c.w, c.h, colour);
        MakeImage(shifted, c.w, c.h, std::function<TBpp32(int, int)>([&](int x, int y) {
                      TBpp32 p = colour(x, y);
                      double hh, l, s;
                      neet::RGB2HLS(p, hh, l, s);
                      // fmod keeps the prepared hue below 360 for positive shifts such as this
                      // one.
                      neet::HLS2RGB(std::fmod(hh + hue, 360.0), l, s, p);
                      return p;
                  }));
        CFilterTextureInfo info;
        info.hue = hue;
        info.zoom = 0.5;  // reaches far into the texture
        EXPECT_EQ(neet::IsFillTextureSlow(&tex, &info), c.slow);
        Tile32 cache;
        // A cache is built only when the texture is small enough; the fills below must give the
        // same pixels either way.
        EXPECT_EQ(neet::CreateFilterTextureCache(&cache, &tex, &info), !c.slow);
        const NRECT r(0, 0, 150, 150);
        Tile32 a, b;
        a.Resize(150, 150);
        b.Resize(150, 150);
        ASSERT_TRUE(Fill(&a, nullptr, nullptr, r, nullptr, tex, info));
        // The second fill reads the texture shifted in advance, with no hue shift of its own.
        info.hue = 0;
        ASSERT_TRUE(Fill(&b, nullptr, nullptr, r, nullptr, shifted, info));
        int differ = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 150; ++x) differ += a.PixelGet(x, y) != b.PixelGet(x, y);
        EXPECT_EQ(differ, 0);
    }
}

TEST(TextureFill, ToneMakesDarknessTheAlphaOfBlack) {
    // With tone on, a texel becomes black whose alpha is its alpha times its darkness (255 - Y) /
    // 255. White adds nothing, black covers fully, and the layer's colour shows through the rest.
    struct Case {
        const char* name;
        uint32_t ground;
        uint32_t texel;
        uint32_t expected;
    } const cases[] = {
        {"white over red leaves red", 0xFFFF0000u, 0xFFFFFFFFu, 0xFFFF0000u},
        {"black over red is black", 0xFFFF0000u, 0xFF000000u, 0xFF000000u},
        // Y 128: alpha 255 * 127 / 255 = 127 of black over red.
        {"grey over red darkens", 0xFFFF0000u, 0xFF808080u, 0xFF800000u},
        {"white over nothing stays transparent", 0x00000000u, 0xFFFFFFFFu, 0x00000000u},
        {"black over nothing is opaque black", 0x00000000u, 0xFF000000u, 0xFF000000u},
        {"red over nothing is black of its darkness", 0x00000000u, 0xFFFF0000u, 0xB3000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tile32 tex;
        Flat(tex, 2, 2, TBpp32(c.texel));
        Tile32 layer;
        Flat(layer, 2, 2, TBpp32(c.ground));
        CFilterTextureInfo info;
        info.tone = true;
        ASSERT_TRUE(Fill(&layer, nullptr, nullptr, NRECT(0, 0, 2, 2), nullptr, tex, info));
        EXPECT_EQ(layer.PixelGet(1, 1), TBpp32(c.expected));
    }
}

TEST(TextureFill, ProtectAlphaMovesOnlyTheColour) {
    // The layer starts at alpha 0x64, which is 100. With protectAlpha only its colour is replaced
    // and the 100 stays; without it, the opaque texel takes over. An 8-bit texture of 255 paints
    // black.
    struct Case {
        bool protect;
        bool ink;  // an 8-bit texture of 255 instead of opaque blue
        uint32_t expected;
    } const cases[] = {
        {false, false, 0xFF0000FFu},
        {true, false, 0x640000FFu},
        {false, true, 0xFF000000u},
        {true, true, 0x64000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "protect " << c.protect << " ink " << c.ink);
        Tile32 layer;
        Flat(layer, 2, 2, TBpp32(0x64FF0000u));
        CFilterTextureInfo info;
        info.protectAlpha = c.protect;
        if (c.ink) {
            Tile8 tex;
            Flat(tex, 2, 2, TBpp8(255));
            Fill(&layer, nullptr, nullptr, NRECT(0, 0, 2, 2), nullptr, tex, info);
        } else {
            Tile32 tex;
            Flat(tex, 2, 2, TBpp32(0xFF0000FFu));
            Fill(&layer, nullptr, nullptr, NRECT(0, 0, 2, 2), nullptr, tex, info);
        }
        EXPECT_EQ(layer.PixelGet(0, 1), TBpp32(c.expected));
    }
}

TEST(TextureFill, EightBitTargetsTakeDensityWeightedByAlphaOpacityAndMask) {
    // Traced with RefWrite, 0x373737 has Y 55, so density 200. Alpha 128 halves that to 100.
    // Opacity 128 then gives o = 128 * 128 / 255 = 64 and 200 * 64 / 255 = 50. Mask 128 over 255
    // gives 255 - 55 * 128 / 255 = 227. Bilevel snaps the value and the weight at 128, so mask 100
    // becomes weight 0 and leaves 77.
    struct Case {
        const char* name;
        uint32_t texel;  // a colour texel, or (with ink) an 8-bit one
        bool ink;
        int opacity;
        int mask;
        bool bilevel;
        int before;
        int after;
    } const cases[] = {
        {"density is 255 - Y", 0xFF373737u, false, 255, 255, false, 0, 200},
        {"alpha weighs", 0x80373737u, false, 255, 255, false, 0, 100},
        {"alpha then opacity", 0x80373737u, false, 128, 255, false, 0, 50},  // o = 64
        {"mask blends with the old value", 0xFF373737u, false, 255, 128, false, 255, 227},
        {"bilevel lifts both", 0xFF373737u, false, 255, 200, true, 0, 255},
        {"bilevel drops a light texel to 0", 0xFFC8C8C8u, false, 255, 255, true, 77, 0},
        {"bilevel drops a weak opacity", 0xFF373737u, false, 255, 100, true, 77, 77},
        // Products of two 0-255 factors truncate: 200 * 200 / 255 = 156.86.
        {"product truncates", 200, true, 255, 200, false, 0, 156},
        {"opacity then texel", 255, true, 200, 200, false, 0, 156},
        {"ink 1", 1, true, 255, 255, false, 0, 1},
        {"128 * 128", 128, true, 128, 255, false, 0, 64},
        // Opacities outside 0 to 255 are held to that range.
        {"opacity above 255 is full", 0xFF373737u, false, 300, 255, false, 0, 200},
        {"negative opacity paints nothing", 0xFF373737u, false, -5, 255, false, 77, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tile8 mask;
        Flat(mask, 2, 2, TBpp8(static_cast<uint8_t>(c.mask)));
        Tile8 layer;
        Flat(layer, 2, 2, TBpp8(static_cast<uint8_t>(c.before)));
        CFilterTextureInfo info;
        info.opacity = c.opacity;
        info.bilevel = c.bilevel;
        const NRECT r(0, 0, 2, 2);
        if (c.ink) {
            Tile8 tex;
            Flat(tex, 2, 2, TBpp8(static_cast<uint8_t>(c.texel)));
            Fill(nullptr, &layer, nullptr, r, &mask, tex, info);
        } else {
            Tile32 tex;
            Flat(tex, 2, 2, TBpp32(c.texel));
            Fill(nullptr, &layer, nullptr, r, &mask, tex, info);
        }
        EXPECT_EQ(layer.PixelGet(1, 0).value, c.after);
    }
}

TEST(TextureFill, MaskIsReadAtThePixelPlusTheMaskOffset) {
    // With offset (3, 4), layer pixel (2, 2) reads mask pixel (5, 6). With (-1, -1), pixel (1, 1)
    // reads (0, 0).
    struct Case {
        int mx, my;  // the one selected mask pixel
        int ox, oy;  // mask offset
        int px, py;  // the one painted layer pixel
    } const cases[] = {{5, 6, 3, 4, 2, 2}, {0, 0, -1, -1, 1, 1}, {9, 0, 0, 0, 9, 0}};
    Tile32 tex;
    Flat(tex, 2, 2, TBpp32(0xFF0000FFu));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ox << ", " << c.oy);
        Tile8 mask;
        MakeImage(mask, 10, 10, std::function<TBpp8(int, int)>([&](int x, int y) {
                      return TBpp8(x == c.mx && y == c.my ? 255 : 0);
                  }));
        Tile32 layer;
        layer.Resize(10, 10);
        CFilterTextureInfo info;
        info.maskOffsetX = c.ox;
        info.maskOffsetY = c.oy;
        ASSERT_TRUE(Fill(&layer, nullptr, nullptr, NRECT(0, 0, 10, 10), &mask, tex, info));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(layer.PixelGet(x, y).a, x == c.px && y == c.py ? 255 : 0) << x << ", " << y;
    }
}

// ---- the fill against a per-pixel reference --------------------------------

struct Placement {
    // startU and startV are the texture position of pixel (0, 0), and the step fields are the
    // change per pixel along x and y, all in 16.16 fixed point (65536 per texel). texelX and
    // texelY are whole-texel offsets added at every pixel.
    int64_t startU, startV, stepUX, stepVX, stepUY, stepVY;
    int texelX, texelY;
};

// The placement as the fill's rules give it, in 64 bits.
Placement Place(const CFilterTextureInfo& s, int w, int h) {
    // k is texels per pixel; c and sn turn target axes into texture axes.
    const double k = 1.0 / s.zoom, c = std::cos(s.angle), sn = std::sin(s.angle);
    Placement p;
    // The texture offset is turned by the angle, multiplied by scale, and truncated to whole
    // texels.
    p.texelX = static_cast<int>((s.textureOffsetX * c + s.textureOffsetY * sn) * s.scale);
    p.texelY = static_cast<int>((-s.textureOffsetX * sn + s.textureOffsetY * c) * s.scale);
    double pu = s.centerX * c + s.centerY * sn, pv = -s.centerX * sn + s.centerY * c;
    // A scale below 1 shrinks the centre; a scale above 1 leaves it unchanged.
    if (s.scale < 1) pu *= s.scale, pv *= s.scale;
    // The centre term is truncated to whole texels before the start is built: centre 10 at zoom 1
    // on a 4-wide texture gives (2 - 10) * 65536.
    p.startU = static_cast<int64_t>((w * 0.5 - static_cast<int64_t>(pu * k)) * 65536);
    p.startV = static_cast<int64_t>((h * 0.5 - static_cast<int64_t>(pv * k)) * 65536);
    // Each step is truncated to a whole 16.16 unit. At zoom 0.6, k = 1.666... gives 109,226 per
    // pixel.
    p.stepUX = static_cast<int64_t>(k * c * 65536);
    p.stepVX = static_cast<int64_t>(-k * sn * 65536);
    p.stepUY = static_cast<int64_t>(k * sn * 65536);
    p.stepVY = static_cast<int64_t>(k * c * 65536);
    return p;
}

// A remainder that is never negative: PosMod(-1, 4) is 3, where % alone gives -1.
int64_t PosMod(int64_t a, int64_t m) { return ((a % m) + m) % m; }

// The texel that target pixel (x, y) samples; false when it samples none.
template <class Tex>
bool Sample(const Tex& tex, const CFilterTextureInfo& s, const Placement& p, int x, int y,
            typename Tex::PixelType& out) {
    // The positions stay in 64 bits, so rows thousands of pixels wide do not overflow.
    const int64_t u = p.startU + x * p.stepUX + y * p.stepUY + int64_t{p.texelX} * 65536;
    const int64_t v = p.startV + x * p.stepVX + y * p.stepVY + int64_t{p.texelY} * 65536;
    const int w = tex.Width(), h = tex.Height();
    // 1-bit textures always take the nearest texel, and the if constexpr keeps the filtered reads
    // from being instantiated for Tile1.
    if (s.bilinear && !std::is_same_v<Tex, Tile1>) {
        if constexpr (!std::is_same_v<Tex, Tile1>) {
            if (s.repeat) {
                // With repeat, the 16.16 position is wrapped into [0, w << 16) before the looping
                // filtered read. Without repeat, the filtered read's own result decides whether
                // the pixel is painted.
                neet::PixelGetAALoop(&tex, static_cast<int>(PosMod(u, int64_t{w} << 16)),
                                     static_cast<int>(PosMod(v, int64_t{h} << 16)), out);
                return true;
            }
            return neet::PixelGetAA(&tex, static_cast<int>(u), static_cast<int>(v), out);
        }
    }
    // floor rather than truncation, so a position just left of 0 lands on texel -1, and with
    // repeat on texel w - 1.
    int64_t tu = static_cast<int64_t>(std::floor(u / 65536.0)), tv = static_cast<int64_t>(std::floor(v / 65536.0));
    if (s.repeat) {
        tu = PosMod(tu, w);
        tv = PosMod(tv, h);
    } else if (tu < 0 || tv < 0 || tu >= w || tv >= h) {
        return false;
    }
    out = tex.PixelGet(static_cast<int>(tu), static_cast<int>(tv));
    return true;
}

int Y(TBpp32 c) { return neet::ARGB2Y(c); }

// The reference writes of one pixel into linear copies of the targets.
struct RefTargets {
    // Exactly one target is set, and which one is non-null chooses the branch RefWrite and RefInk
    // take.
    CImage32* l32 = nullptr;
    CImage8* l8 = nullptr;
    CImage1* l1 = nullptr;
};

void RefBilevel(const CFilterTextureInfo& s, int& v, int& o) {
    // The value and the weight each snap to 0 or 255 at 128.
    if (s.bilevel) v = v >= 128 ? 255 : 0, o = o >= 128 ? 255 : 0;
}

void RefWrite(const RefTargets& t, const CFilterTextureInfo& s, const CDither& d, int x, int y, int o, TBpp32 c) {
    // A clear texel leaves the pixel untouched; this check runs before tone can turn the texel
    // black.
    if (c.a == 0) return;
    if (s.tone) c = TBpp32(static_cast<uint32_t>(c.a * (255 - Y(c)) / 255) << 24);
    if (t.l32) {
        // On a 32-bit target the weight is mask times opacity, and the texel goes in with its own
        // alpha. protectAlpha picks PixelSet, otherwise PixelSetDA.
        if (s.opacity != 255) o = o * s.opacity / 255;
        if (s.protectAlpha)
            t.l32->PixelSet(x, y, c, static_cast<uint8_t>(o));
        else
            t.l32->PixelSetDA(x, y, c, static_cast<uint8_t>(o));
        return;
    }
    // 8-bit and 1-bit targets take density 255 - Y and fold the texel's alpha into the weight.
    int v = 255 - Y(c);
    if (c.a != 255) o = o * c.a / 255;
    if (s.opacity != 255) o = o * s.opacity / 255;
    if (t.l8) {
        RefBilevel(s, v, o);
        t.l8->PixelSet(x, y, TBpp8(static_cast<uint8_t>(v)), static_cast<uint8_t>(o));
    } else if (o >= 128) {
        // A 1-bit pixel is rewritten only at weight 128 or more, and then set or cleared by the
        // dither at level v.
        t.l1->PixelSet(x, y, TBpp1(d.Exists(x, y, static_cast<uint8_t>(v)) ? 1 : 0));
    }
}

void RefInk(const RefTargets& t, const CFilterTextureInfo& s, const CDither& d, int x, int y, int o, int ink) {
    // Ink 0 skips the pixel; otherwise the ink weighs the write like an alpha and paints black, or
    // full density on 8-bit targets.
    if (ink == 0) return;
    if (s.opacity != 255) o = o * s.opacity / 255;
    if (ink != 255) o = o * ink / 255;
    if (t.l32) {
        if (s.protectAlpha)
            t.l32->PixelSet(x, y, TBpp32(0xFF000000u), static_cast<uint8_t>(o));
        else
            t.l32->PixelSetDA(x, y, TBpp32(0xFF000000u), static_cast<uint8_t>(o));
    } else if (t.l8) {
        int v = 255;
        RefBilevel(s, v, o);
        t.l8->PixelSet(x, y, TBpp8(static_cast<uint8_t>(v)), static_cast<uint8_t>(o));
    } else if (d.Exists(x, y, static_cast<uint8_t>(o))) {
        t.l1->PixelSet(x, y, TBpp1(1));
    }
}

void RefPixel(const RefTargets& t, const CFilterTextureInfo& s, const CDither& d, int x, int y, int o, TBpp32 c) {
    RefWrite(t, s, d, x, y, o, c);
}
void RefPixel(const RefTargets& t, const CFilterTextureInfo& s, const CDither& d, int x, int y, int o, TBpp8 c) {
    RefInk(t, s, d, x, y, o, c.value);
}
void RefPixel(const RefTargets& t, const CFilterTextureInfo& s, const CDither& d, int x, int y, int o, TBpp1 c) {
    // A set bit counts as full ink, 255.
    RefInk(t, s, d, x, y, o, c.value ? 255 : 0);
}

// Paints the reference over every pixel of the tiles that rect touches.
template <class Tex>
void Reference(const RefTargets& t, int width, int height, const NRECT& rect, const Tile8* mask, const Tex& tex,
               const CFilterTextureInfo& s, const CDither& d) {
    const Placement p = Place(s, tex.Width(), tex.Height());
    // The bounds snap outward to 128-pixel tiles and are clamped to the layer. Rect (10, 10, 5, 5)
    // gives 0 to 128, and a start of -30 divides to 0.
    const int x0 = std::max(0, rect.x / 128 * 128), y0 = std::max(0, rect.y / 128 * 128);
    const int x1 = std::min(width, (rect.x + rect.w + 127) / 128 * 128);
    const int y1 = std::min(height, (rect.y + rect.h + 127) / 128 * 128);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int o = 255;
            // The mask is read at the pixel plus the mask offset, and a 0 skips the pixel.
            if (mask) o = mask->PixelGet(x + s.maskOffsetX, y + s.maskOffsetY).value;
            if (o == 0) continue;
            typename Tex::PixelType texel;
            if (!Sample(tex, s, p, x, y, texel)) continue;
            RefPixel(t, s, d, x, y, o, texel);
        }
    }
}

class TextureFillReference : public testing::Test {
protected:
    // The tests switch threading on and off, so it is switched back on after each test.
    void TearDown() override { neet::NSetMultiThread(true); }
};

template <class Tile>
void RandomImage(Tile& tile, int w, int h, std::mt19937& rng) {
    using P = typename Tile::PixelType;
    MakeImage(tile, w, h, std::function<P(int, int)>([&](int, int) {
                  const uint32_t r = static_cast<uint32_t>(rng());
                  if constexpr (std::is_same_v<P, TBpp32>) {
                      // One in eight transparent, one in four half transparent.
                      const uint32_t a = r % 8 == 0 ? 0 : r % 4 == 1 ? (r >> 8) & 255 : 255;
                      return TBpp32(a << 24 | (static_cast<uint32_t>(rng()) & 0xFFFFFF));
                  } else if constexpr (std::is_same_v<P, TBpp8>) {
                      // 8-bit texels are a quarter 0, a quarter 255, and the rest random.
                      return TBpp8(static_cast<uint8_t>(r % 4 == 0 ? 0 : r % 4 == 1 ? 255 : (r >> 8) & 255));
                  } else {
                      return TBpp1(static_cast<uint8_t>(r & 1));
                  }
              }));
}

// Random placements, samplings, masks and targets against the reference; the
// threaded and the serial run both match it.
TEST_F(TextureFillReference, MatchesTheRulesPixelForPixel) {
    std::mt19937 rng(40);
    CDither dither;
    dither.SetType(neet::DITHER_ORDERED);
    const int W = 300, H = 200;
    // 36 cases. textureKind = n % 3 and targetKind = (n / 3) % 3 cover all nine pairs within the
    // first nine cases. Every sixth case has no turn, and every fifth has scale 0.5.
    for (int n = 0; n < 36; ++n) {
        std::uniform_real_distribution<double> zoom(0.3, 3.0), angle(-kPi, kPi);
        std::uniform_int_distribution<int> centre(-50, 320), offset(-20, 20), side(3, 40), byte(0, 255);
        CFilterTextureInfo s;
        s.zoom = zoom(rng);
        s.angle = n % 6 == 0 ? 0.0 : angle(rng);
        s.centerX = centre(rng);
        s.centerY = centre(rng);
        s.textureOffsetX = offset(rng);
        s.textureOffsetY = offset(rng);
        s.scale = n % 5 == 0 ? 0.5 : 1.0;
        s.bilinear = rng() % 2;
        s.repeat = rng() % 3 != 0;
        s.opacity = n % 4 == 0 ? byte(rng) : 255;
        s.protectAlpha = rng() % 4 == 0;
        s.bilevel = rng() % 4 == 0;
        s.tone = rng() % 5 == 0;
        const int textureKind = n % 3, targetKind = (n / 3) % 3;
        SCOPED_TRACE(testing::Message() << "case " << n << " texture " << textureKind << " target " << targetKind
                                        << " zoom " << s.zoom << " angle " << s.angle << " bilinear " << s.bilinear
                                        << " repeat " << s.repeat);
        Tile32 tex32;
        Tile8 tex8, mask;
        Tile1 tex1;
        const int tw = side(rng), th = side(rng);
        RandomImage(tex32, tw, th, rng);
        RandomImage(tex8, tw, th, rng);
        RandomImage(tex1, tw, th, rng);
        const bool masked = rng() % 2;
        if (masked) {
            // The mask is 20 pixels larger than the layer in each direction.
            RandomImage(mask, W + 20, H + 20, rng);
            s.maskOffsetX = offset(rng);
            s.maskOffsetY = offset(rng);
        }
        // Rectangles may start left of or above the layer and reach past its right or bottom edge.
        const NRECT rect(
            std::uniform_int_distribution<int>(-30, 200)(rng), std::uniform_int_distribution<int>(-30, 150)(rng),
            std::uniform_int_distribution<int>(1, 200)(rng), std::uniform_int_distribution<int>(1, 120)(rng));

        // The ground: random pixels in every target kind.
        CImage32 g32(W, H);
        CImage8 g8(W, H);
        CImage1 g1(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                g32.PixelSet(x, y, TBpp32(static_cast<uint32_t>(rng())));
                g8.PixelSet(x, y, TBpp8(static_cast<uint8_t>(rng())));
                g1.PixelSet(x, y, TBpp1(static_cast<uint8_t>(rng() & 1)));
            }
        RefTargets ref;
        CImage32 r32;
        CImage8 r8;
        CImage1 r1;
        // Only the chosen target gets a reference copy of the ground.
        if (targetKind == 0) r32.Copy(g32), ref.l32 = &r32;
        if (targetKind == 1) r8.Copy(g8), ref.l8 = &r8;
        if (targetKind == 2) r1.Copy(g1), ref.l1 = &r1;
        const Tile8* m = masked ? &mask : nullptr;
        if (textureKind == 0) Reference(ref, W, H, rect, m, tex32, s, dither);
        if (textureKind == 1) Reference(ref, W, H, rect, m, tex8, s, dither);
        if (textureKind == 2) Reference(ref, W, H, rect, m, tex1, s, dither);

        for (bool threaded : {true, false}) {
            SCOPED_TRACE(threaded ? "threaded" : "serial");
            neet::NSetMultiThread(threaded);
            Tile32 t32;
            Tile8 t8;
            Tile1 t1;
            t32.Copy(g32);
            t8.Copy(g8);
            t1.Copy(g1);
            Tile32* a = targetKind == 0 ? &t32 : nullptr;
            Tile8* b = targetKind == 1 ? &t8 : nullptr;
            Tile1* c = targetKind == 2 ? &t1 : nullptr;
            // The fill gets the same single target as the reference, with the other two null.
            const bool filled = textureKind == 0   ? Fill(a, b, c, rect, m, tex32, s, &dither)
                                : textureKind == 1 ? Fill(a, b, c, rect, m, tex8, s, &dither)
                                                   : Fill(a, b, c, rect, m, tex1, s, &dither);
            ASSERT_TRUE(filled);
            int differ = 0;
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    bool same = true;
                    if (a) same = t32.PixelGet(x, y) == r32.PixelGet(x, y);
                    if (b) same = t8.PixelGet(x, y) == r8.PixelGet(x, y);
                    if (c) same = t1.PixelGet(x, y) == r1.PixelGet(x, y);
                    // Only the first three differing pixels are reported, while differ still
                    // counts all of them.
                    if (!same && differ++ < 3) ADD_FAILURE() << "pixel " << x << ", " << y;
                }
            }
            EXPECT_EQ(differ, 0);
        }
    }
}

// At zoom 0.6 a 20,000-pixel layer reaches texture position 33,333: past the
// 32,768 texels that a 32-bit 16.16 position holds, where the texture used to
// jump. The far end of the layer matches the reference.
TEST_F(TextureFillReference, WideLayersKeepSteppingEvenly) {
    Tile32 tex;
    MakeImage(tex, 7, 5, Texel);
    CFilterTextureInfo s;
    s.zoom = 0.6;
    const int W = 20000, H = 2;
    const Placement p = Place(s, 7, 5);
    // Confirms that the far end passes INT_MAX: a start of 3.5 texels plus 19,999 steps of 109,226
    // comes to about 2.18e9.
    ASSERT_GT(p.startU + int64_t{W - 1} * p.stepUX, int64_t{INT_MAX});
    for (bool bilinear : {false, true}) {
        SCOPED_TRACE(bilinear ? "bilinear" : "nearest");
        s.bilinear = bilinear;
        // Only the last 300 pixels are filled. They lie in tiles starting at x = 19,584 (153 x
        // 128), and the comparison covers from there to the layer's end.
        const NRECT rect(19700, 0, 300, H);
        Tile32 layer;
        layer.Resize(W, H);
        ASSERT_TRUE(Fill(&layer, nullptr, nullptr, rect, nullptr, tex, s));
        CImage32 ref(W, H);
        ref.Fill(TBpp32(0u));
        CDither d;
        // A default CDither is enough here, because the 32-bit reference path never reads it.
        Reference(RefTargets{&ref, nullptr, nullptr}, W, H, rect, nullptr, tex, s, d);
        int differ = 0;
        for (int x = 19584; x < W; ++x)
            for (int y = 0; y < H; ++y) differ += layer.PixelGet(x, y) != ref.PixelGet(x, y);
        EXPECT_EQ(differ, 0);
    }
}

}  // namespace
