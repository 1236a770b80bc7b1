// Colour balance, gradient map, monochrome and line extraction.
#include "engine/processing/color_balance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <utility>

#include "engine/base/thread.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/color_model.h"
#include "tests/support/filter_reference.h"
#include "tests/support/report_clock.h"

namespace {

using namespace neet;

// ColorBalance changes its argument in place, so taking p by value leaves the caller's pixel
// untouched and hands back the result.
TBpp32 Balanced(TBpp32 p, const TColorBalance& b) {
    ColorBalance(p, b);
    return p;
}

// The pixel through HCL and back with its own luma: what the balance ends with.
TBpp32 HclRoundTrip(TBpp32 p) {
    // Hue, chroma and luma are computed and fed straight back, so any difference from p comes from
    // the rounding of the round trip. Alpha is carried over unchanged.
    double h = 0, c = 0, y = 0;
    RGB2HCL(p, h, c, y);
    int r = 0, g = 0, b = 0;
    HCL2RGB(h, c, y, r, g, b);
    return Bpp32(p.a, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

// With every weight at its strongest, pixels whose L is 0, 1, 254 or 255 still come back bit for
// bit. For example, 0xFF030001 has L (3 + 0) / 2 = 1, 0xFFFFFDFF has (255 + 253) / 2 = 254, and
// 0x80000000 adds a half-transparent black.
TEST(ColorBalance, TheDarkestAndLightestColoursStay) {
    TColorBalance strong;
    strong.red = strong.green = strong.blue = 255;
    strong.cyan = strong.magenta = strong.yellow = 255;
    // L (mean of the largest and smallest channel) 0, 1, 254 and 255.
    for (uint32_t c : {0xFF000000u, 0x80000000u, 0xFF020000u, 0xFF030001u, 0xFFFFFDFFu, 0xFFFEFEFEu, 0xFFFFFFFFu,
                       0xFFFFFFFDu})
        EXPECT_EQ(Balanced(TBpp32(c), strong).value, c) << std::hex << c;
}

TEST(ColorBalance, ZeroWeightsStillGoThroughHclWithTheOwnLuma) {
    std::mt19937 rng(113);
    for (int i = 0; i < 2000; ++i) {
        const TBpp32 p(rng());
        // Outside L 2 … 253 the pixel is returned as is. Inside that range, zero weights still
        // cost an HCL round trip, so the result may differ from p by rounding.
        const int L = ARGB2L(p);
        EXPECT_EQ(Balanced(p, TColorBalance{}).value, L < 2 || L > 253 ? p.value : HclRoundTrip(p).value)
            << std::hex << p.value;
    }
}

TEST(ColorBalance, MidGreyWithFullRedMovesAQuarterTowardRedAndKeepsItsLuma) {
    TColorBalance red;
    red.red = 255;
    const TBpp32 q = Balanced(TBpp32(0xFF808080u), red);
    // Opacity 255 × 128 / 512 = 63 gives (159, 96, 96); the luma of 128 is
    // then given back.
    EXPECT_EQ(q.value, 0xFFAC6D6Du);
    // With luma weights 0.3, 0.59 and 0.11, 0.3 × 172 + 0.59 × 109 + 0.11 × 109 ≈ 127.9, within 1
    // of the grey's 128.
    EXPECT_NEAR(0.3 * q.r + 0.59 * q.g + 0.11 * q.b, 128.0, 1.0);
    // Weights pass in the order red, yellow, green, cyan, blue, magenta, each
    // from the result of the one before; the last's opacity keeps its low 8 bits.
    TColorBalance wrap;
    wrap.magenta = 255 + 1024;  // (1279 × 128) / 512 = 319, low 8 bits 63
    TColorBalance plain;
    plain.magenta = 255;
    // 319 and 63 share their low 8 bits (319 − 256 = 63), so magenta 1279 acts like magenta 255.
    EXPECT_EQ(Balanced(TBpp32(0xFF808080u), wrap).value, Balanced(TBpp32(0xFF808080u), plain).value);

    // Several weights: red, then green, then blue.
    TColorBalance three;
    three.red = 255;
    three.green = 160;
    three.blue = 60;
    // 0xC0648CC8 has alpha 192 and R, G, B 100, 140, 200. The opacities below are 255 × 106 / 512
    // = 52, 160 × 106 / 512 = 33 and 60 × 106 / 512 = 12.
    const TBpp32 p(0xC0648CC8u);  // L = (100 + 200) / 2 = 150, w = 106
    TBpp32 want = p;
    // Each colour is laid over the result of the one before, in red, green, blue order, matching
    // the pass order of the weights.
    for (const auto& [weight, colour] : {std::pair{255, 0xFFFF0000u}, {160, 0xFF00FF00u}, {60, 0xFF0000FFu}}) {
        const TBpp32 c(colour);
        PixelSet(&want, &c, static_cast<uint8_t>(weight * 106 / 512));
    }
    // The expected pixel keeps the hue and chroma of the blended colour, but the luma y0 of the
    // original pixel and the original alpha 0xC0.
    double h = 0, c = 0, y = 0, y0 = 0;
    RGB2HCL(p, h, c, y0);
    RGB2HCL(want, h, c, y);
    int r = 0, g = 0, b = 0;
    HCL2RGB(h, c, y0, r, g, b);
    EXPECT_EQ(Balanced(p, three).value,
              Bpp32(0xC0, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)).value);
}

// --- the tiled forms against the rules, on random layers ---

TEST(ColorBalance, TiledAndLinearFormsMatchTheRules) {
    std::mt19937 rng(1130);
    for (int round = 0; round < 8; ++round) {
        TColorBalance b;
        for (int* v : {&b.red, &b.yellow, &b.green, &b.cyan, &b.blue, &b.magenta})
            *v = rng() % 3 == 0 ? 0 : static_cast<int>(rng() % 511) - 255;
        const bool masked = round % 2 == 1;
        SCOPED_TRACE(testing::Message() << "round " << round << " masked " << masked);
        kvtest::RandomCase<Tile32> random(masked, rng);
        auto& [w, h, job, img, ref] = random;
        // The colour channels move by mask × alpha, with or without a mask.
        kvtest::ForVisitedPixels(job.info, ref, false, [&](int, int, TBpp32& p, int m) {
            // Transparent pixels and mask 0 are skipped; otherwise the balanced colour is laid
            // over p with opacity m.
            if (m == 0 || p.a == 0) return;
            const TBpp32 q = Balanced(p, b);
            PixelSet(&p, &q, static_cast<uint8_t>(m));
        });
        kvtest::ExpectThreadedAndSerial(img, ref, [&](Tile32& out) { EXPECT_TRUE(FilterBalance(&job.info, &out, b)); });
    }

    // Linear: unmasked the balanced colour is stored, masked it is laid by mask × alpha.
    TColorBalance b;
    b.yellow = 200;
    b.blue = 90;
    CImage32 img(50, 30);
    CImage8 mask(50, 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 50; ++x) {
            img.PixelSet(x, y, kvtest::RandomColour(rng));
            mask.PixelSet(x, y, kvtest::RandomValue(rng));
        }
    }
    CImage32 plain(img), masked(img), refPlain(img), refMasked(img);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 50; ++x) {
            const TBpp32 p = img.PixelGet(x, y);
            if (p.a == 0) continue;
            refPlain.PixelSet(x, y, Balanced(p, b));
            // The masked reference lays the balanced colour with the mask value as opacity.
            // Transparent pixels keep their value in both references.
            refMasked.PixelSet(x, y, Balanced(p, b), mask.PixelGet(x, y).value);
        }
    }
    FilterBalance(&plain, b);
    FilterBalance(&masked, &mask, b);
    EXPECT_TRUE(kvtest::SamePixels(plain, refPlain));
    EXPECT_TRUE(kvtest::SamePixels(masked, refMasked));
}

// A ramp from a dark red to a half-transparent green.
CGradMapMaker32 Ramp() {
    CGradMapMaker32 maker;
    maker.AddAnchor(Bpp32(255, 200, 0, 0), 1.0, 1, 0.0);
    maker.AddAnchor(Bpp32(255, 0, 255, 0), 0.5, 1, 1.0);
    return maker;
}

// Luma 0 … 255 times 255 indexes entries 0 … 65025 of a table reaching at least entry 65535, so
// white must land on 65025, not on the last entry.
TEST(GradientMap, LuminanceIndexesEveryTwoHundredFiftyFifthEntry) {
    const CGradMapMaker32 maker = Ramp();
    CGradMap<TBpp32> map;
    ASSERT_TRUE(maker.Make(&map, TBpp32(0), TBpp32(0)));
    const TBpp32 first = map.table[0], last = map.table[65025];
    // If entries 65025 and 65535 held the same colour, an index scaled to the table's end would
    // pass unnoticed.
    ASSERT_NE(last.value, map.table[65535].value) << "entry 65025 must be told from the end";
    // An alpha below 200 at entry 65025 makes the alpha product on pixels 1 and 2 visible.
    ASSERT_LT(last.a, 200);

    Tile32 img;
    ASSERT_TRUE(img.Resize(4, 1));
    CImage32* t = img.TileAlloc(0, 0);
    t->PixelSet(0, 0, TBpp32(0xFF000000u));  // black: entry 0
    t->PixelSet(1, 0, TBpp32(0xFFFFFFFFu));  // white: entry 65025
    t->PixelSet(2, 0, TBpp32(0x80FFFFFFu));  // half transparent white
    t->PixelSet(3, 0, TBpp32(0xFF336699u));  // under a mask of 128
    Tile8 mask;
    ASSERT_TRUE(mask.Resize(4, 1));
    mask.TileAlloc(0, 0)->Fill(TBpp8(255));
    mask.TileAlloc(0, 0)->PixelSet(3, 0, TBpp8(128));
    CFilterInfo info = kvtest::WholeJob(img);
    info.mask = &mask;
    // The expectations below read map, built here from the same maker and the same fore and back
    // colours.
    ASSERT_TRUE(FilterGradmap(&info, &img, &maker, TBpp32(0), TBpp32(0)));

    EXPECT_EQ(img.PixelGet(0, 0).value, first.value);
    EXPECT_EQ(img.PixelGet(1, 0).value, last.value);
    // Pixel 2's alpha 128 is scaled by the gradient's: 128 × last.a / 255.
    EXPECT_EQ(img.PixelGet(2, 0).a, 128 * last.a / 255);
    // Pixel 3's luma times 255 picks its entry. R, G and B move by mask 128, while alpha is 255 ×
    // g.a / 255 = g.a.
    const TBpp32 g = map.table[ARGB2Y(TBpp32(0xFF336699u)) * 255];
    const TBpp32 p(0xFF336699u), q = img.PixelGet(3, 0);
    EXPECT_EQ(q.r, (g.r * 128 + p.r * 127) / 255);
    EXPECT_EQ(q.g, (g.g * 128 + p.g * 127) / 255);
    EXPECT_EQ(q.b, (g.b * 128 + p.b * 127) / 255);
    EXPECT_EQ(q.a, g.a) << "the alpha takes the full product under a partial mask";
}

TEST(GradientMap, TheTiledFormMatchesTheRules) {
    std::mt19937 rng(9);
    CGradMapMaker32 maker = Ramp();
    maker.AddAnchor(0, 1.0, 1, 0.5);  // the fore colour in the middle
    const TBpp32 fore(0xFF4080C0u);
    CGradMap<TBpp32> map;
    ASSERT_TRUE(maker.Make(&map, fore, TBpp32(0)));
    for (int round = 0; round < 6; ++round) {
        const bool masked = round % 2 == 1;
        SCOPED_TRACE(testing::Message() << "round " << round << " masked " << masked);
        kvtest::RandomCase<Tile32> random(masked, rng);
        auto& [w, h, job, img, ref] = random;
        kvtest::ForVisitedPixels(job.info, ref, false, [&](int, int, TBpp32& p, int m) {
            if (m == 0 || p.a == 0) return;
            const TBpp32 g = map.table[ARGB2Y(p) * 255];
            const auto mix = [m](int a, int b) { return static_cast<uint8_t>((a * m + b * (255 - m)) / 255); };
            // Alpha is the product p.a × g.a / 255, unaffected by m; only R, G and B are mixed by
            // the mask.
            p = Bpp32(static_cast<uint8_t>(p.a * g.a / 255), mix(g.r, p.r), mix(g.g, p.g), mix(g.b, p.b));
        });
        kvtest::ExpectThreadedAndSerial(img, ref, [&](Tile32& out) {
            EXPECT_TRUE(FilterGradmap(&job.info, &out, &maker, fore, TBpp32(0)));
        });
    }
    CFilterInfo info;
    Tile32 img;
    // A null maker makes the filter return false, even with an empty layer and a default job.
    EXPECT_FALSE(FilterGradmap(&info, &img, nullptr, fore, fore));
}

TEST(Monochrome, GreysByLuminanceOrByTheMeanAndLeavesTransparentPixels) {
    Tile32 img;
    ASSERT_TRUE(img.Resize(3, 1));
    CImage32* t = img.TileAlloc(0, 0);
    t->PixelSet(0, 0, TBpp32(0xFFFF0000u));
    t->PixelSet(1, 0, TBpp32(0x00FF0000u));
    t->PixelSet(2, 0, TBpp32(0x40336699u));
    Tile32 y;
    ASSERT_TRUE(CopyTiles(y, img));
    const CFilterInfo info = kvtest::WholeJob(img);
    FilterMonoRGB(&info, &img);
    FilterMonoY(&info, &y);
    // The mean of 255, 0, 0 is 85 = 0x55, while the luminance form gives 0x4C = 76 for pure red.
    EXPECT_EQ(img.PixelGet(0, 0).value, 0xFF555555u);
    EXPECT_EQ(y.PixelGet(0, 0).value, 0xFF4C4C4Cu);
    // Alpha-0 pixels keep their colour in both forms.
    EXPECT_EQ(img.PixelGet(1, 0).value, 0x00FF0000u);
    EXPECT_EQ(y.PixelGet(1, 0).value, 0x00FF0000u);
    // (0x33 + 0x66 + 0x99) / 3 = 306 / 3 = 102 = 0x66. Alpha 0x40 stays, and without a mask the
    // partial alpha does not weaken the change.
    EXPECT_EQ(img.PixelGet(2, 0).value, 0x40666666u);
}

TEST(Monochrome, FlatSelectedTilesInsideASelectionTurnGreyAtAnyOffset) {
    // A 640 × 640 selection: its interior tiles flat 255, the ring around
    // them holding pixels (255 as well, with one soft pixel).
    Tile8 mask;
    // Five by five tiles cover 640 pixels a side. The border tiles hold real pixels and the inner
    // nine are flat tiles with no pixels.
    ASSERT_TRUE(mask.Resize(640, 640));
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 5; ++col) {
            if (row == 0 || col == 0 || row == 4 || col == 4) {
                mask.TileAlloc(col, row)->Fill(TBpp8(255));
            } else {
                mask.SetTileColor(col, row, TBpp8(255));
            }
        }
    }
    mask.TileAlloc(0, 0)->PixelSet(5, 5, TBpp8(100));
    // Offsets 128 and 256 keep mask and layer tiles aligned, and 40 shifts them by part of a tile.
    // With −128, layer pixels below 128 map to mask points off its top-left edge.
    for (int ofs : {0, 128, 256, 40, -128}) {
        Tile32 img;
        ASSERT_TRUE(img.Resize(640, 640));
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 5; ++col) img.SetTileColor(col, row, TBpp32(0xFFFF0000u));
        CFilterInfo info;
        info.Set(img, ofs, ofs, mask, nullptr);
        ASSERT_EQ(info.mask, &mask);
        FilterMonoRGB(&info, &img);
        for (int y = 0; y < 640; y += 7) {
            for (int x = 0; x < 640; x += 7) {
                // Layer pixel (x, y) reads mask point (x + ofs, y + ofs), and points off the mask
                // count as unselected.
                const int64_t mx = int64_t{x} + ofs, my = int64_t{y} + ofs;
                const bool inside = mx >= 0 && my >= 0 && mx < 640 && my < 640;
                const int m = inside ? mask.PixelGet(static_cast<int>(mx), static_cast<int>(my)).value : 0;
                // For the soft pixel, m = 100 gives red (85 × 100 + 255 × 155) / 255 = 188, and
                // green and blue 85 × 100 / 255 = 33.
                const uint32_t want = m == 255  ? 0xFF555555u
                                      : m == 0 ? 0xFFFF0000u
                                               : Bpp32(255, static_cast<uint8_t>((85 * m + 255 * (255 - m)) / 255),
                                                       static_cast<uint8_t>(85 * m / 255),
                                                       static_cast<uint8_t>(85 * m / 255))
                                                     .value;
                // A stride of 7 samples every tile, crossing tile boundaries at varying positions.
                ASSERT_EQ(img.PixelGet(x, y).value, want) << "offset " << ofs << " at " << x << ", " << y;
            }
        }
    }
}

TEST(Monochrome, TiledAndLinearFormsMatchTheRules) {
    std::mt19937 rng(3);
    for (int round = 0; round < 8; ++round) {
        // Even rounds grey by the mean, odd rounds by luminance. Rounds 2, 3, 6 and 7 are masked,
        // so each pairing runs twice.
        const bool byMean = round % 2 == 0, masked = round % 4 >= 2;
        SCOPED_TRACE(testing::Message() << "round " << round << " mean " << byMean << " masked " << masked);
        kvtest::RandomCase<Tile32> random(masked, rng);
        auto& [w, h, job, img, ref] = random;
        kvtest::ForVisitedPixels(job.info, ref, false, [&](int, int, TBpp32& p, int m) {
            if (m == 0 || p.a == 0) return;
            const int grey = byMean ? (p.r + p.g + p.b) / 3 : ARGB2Y(p);
            // Grey is mixed into R, G and B by m while alpha is untouched. Transparent pixels and
            // mask 0 are skipped.
            for (uint8_t* c : {&p.r, &p.g, &p.b}) *c = static_cast<uint8_t>((grey * m + *c * (255 - m)) / 255);
        });
        byMean ? FilterMonoRGB(&job.info, &img) : FilterMonoY(&job.info, &img);
        EXPECT_TRUE(kvtest::SamePixels(img, ref));
    }

    // Unmasked, the linear forms set R, G and B to grey; masked, they mix by the mask value alone.
    // Alpha only decides whether a pixel is skipped.
    CImage32 img(40, 20);
    CImage8 mask(40, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            img.PixelSet(x, y, kvtest::RandomColour(rng));
            mask.PixelSet(x, y, kvtest::RandomValue(rng));
        }
    }
    for (bool byMean : {false, true}) {
        CImage32 plain(img), masked(img), refPlain(img), refMasked(img);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                const TBpp32 p = img.PixelGet(x, y);
                const int m = mask.PixelGet(x, y).value;
                if (p.a == 0) continue;
                const int grey = byMean ? (p.r + p.g + p.b) / 3 : ARGB2Y(p);
                const auto mix = [&](int c) { return static_cast<uint8_t>((grey * m + c * (255 - m)) / 255); };
                refPlain.PixelSet(x, y, Bpp32(p.a, static_cast<uint8_t>(grey), static_cast<uint8_t>(grey),
                                              static_cast<uint8_t>(grey)));
                refMasked.PixelSet(x, y, Bpp32(p.a, mix(p.r), mix(p.g), mix(p.b)));
            }
        }
        byMean ? FilterMonoRGB(&plain) : FilterMonoY(&plain);
        byMean ? FilterMonoRGB(&masked, &mask) : FilterMonoY(&masked, &mask);
        EXPECT_TRUE(kvtest::SamePixels(plain, refPlain)) << byMean;
        EXPECT_TRUE(kvtest::SamePixels(masked, refMasked)) << byMean;
    }
}

// Opaque pixels become black with alpha 255 minus their luma, so grey 0x80 ends at 0x7F. A pixel
// whose alpha is not 255 is left alone, and the mask acts as a switch at 128, not as a blend.
TEST(LineExtraction, OpaquePixelsBecomeBlackOfTheirDarkness) {
    struct Row {
        uint32_t in;
        int mask;
        uint32_t out;
    } rows[] = {
        {0xFFFFFFFFu, 255, 0x00000000u},  // white paper: transparent
        {0xFF000000u, 255, 0xFF000000u},  // black line: opaque black
        {0xFF808080u, 255, 0x7F000000u},
        {0xFEFFFFFFu, 255, 0xFEFFFFFFu},  // not opaque: left alone
        {0xFFFFFFFFu, 127, 0xFFFFFFFFu},  // the mask switches pixels off below 128
        {0xFFFFFFFFu, 128, 0x00000000u},  // and fully on from 128
    };
    const int n = static_cast<int>(std::size(rows));
    Tile32 img;
    ASSERT_TRUE(img.Resize(n, 1));
    Tile8 mask;
    ASSERT_TRUE(mask.Resize(n, 1));
    for (int i = 0; i < n; ++i) {
        img.TileAlloc(0, 0)->PixelSet(i, 0, TBpp32(rows[i].in));
        mask.TileAlloc(0, 0)->PixelSet(i, 0, TBpp8(static_cast<uint8_t>(rows[i].mask)));
    }
    CFilterInfo info = kvtest::WholeJob(img);
    info.mask = &mask;
    // Through this default TLevelTableInfo, the rows expect white to reach alpha 0 and black alpha
    // 255.
    const TLevelTableInfo level;
    FilterExtractingLines(&info, &level, &img);
    for (int i = 0; i < n; ++i) EXPECT_EQ(img.PixelGet(i, 0).value, rows[i].out) << "row " << i;
}

TEST(LineExtraction, MatchesTheRulesOnRandomLayers) {
    std::mt19937 rng(1134);
    TLevelTableInfo level;
    level.inLow = 40;
    level.inHigh = 220;
    level.gamma = 1.4;
    uint8_t table[kToneTableSize];
    // The table MakeLevelTable builds from level maps each channel before the luma is taken.
    MakeLevelTable(table, &level);
    for (int round = 0; round < 6; ++round) {
        const bool masked = round % 2 == 1;
        SCOPED_TRACE(testing::Message() << "round " << round << " masked " << masked);
        kvtest::RandomCase<Tile32> random(masked, rng);
        auto& [w, h, job, img, ref] = random;
        kvtest::ForVisitedPixels(job.info, ref, false, [&](int, int, TBpp32& p, int m) {
            // Only opaque pixels under a mask of at least 128 change; the rest stay exactly as
            // they were.
            if (p.a != 255 || m < 128) return;
            const int y = ARGB2Y(Bpp32(255, table[p.r], table[p.g], table[p.b]));
            // Colour drops to black and darkness becomes alpha, so a mapped luma of 40 gives alpha
            // 215.
            p = Bpp32(static_cast<uint8_t>(255 - y), 0, 0, 0);
        });
        FilterExtractingLines(&job.info, &level, &img);
        EXPECT_TRUE(kvtest::SamePixels(img, ref));
    }
}

TEST(ColorBalance, ACancelledRunReturnsFalse) {
    kvtest::EveryReportPasses clock;
    kvtest::CancelledRow row(TBpp32(0xFF336699u));
    TColorBalance b;
    b.red = 100;
    // A cancelled colour balance must report false.
    EXPECT_FALSE(FilterBalance(&row.info, &row.img, b));
    const CGradMapMaker32 maker = Ramp();
    EXPECT_FALSE(FilterGradmap(&row.info, &row.img, &maker, TBpp32(0), TBpp32(0)));
    // The gradient map must also report false, and the checked pixel keeps its colour through both
    // runs.
    EXPECT_EQ(row.Last().value, 0xFF336699u);
}

}  // namespace
