// Tone tables and the table filters of 32- and 8-bit layers.
#include "engine/image/tone_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/image/blend_pixel.h"
#include "tests/support/filter_reference.h"
#include "tests/support/image_test_support.h"

namespace {

using namespace neet;

using Table = std::vector<uint8_t>;

// Outputs are bytes from 0 to 255, so -1 cannot collide with a real value; the check below then
// expects entry i to equal i itself.
constexpr int kSame = -1;  // the expected output is the input

// An inclusive run of table inputs [from, to] that must all map to out; out may be kSame.
struct Span {
    int from, to, out;
};

// Only the entries covered by expect are checked, and name is printed with each failure.
struct TableRow {
    std::string name;
    std::function<void(uint8_t*)> make;
    std::vector<Span> expect;
};

// Starts from a default-built record and overwrites all five fields, so only gamma has a default
// here (1.0, a straight line).
TLevelTableInfo Levels(int inLow, int inHigh, int outLow, int outHigh, double gamma = 1.0) {
    TLevelTableInfo l;
    l.inLow = inLow;
    l.inHigh = inHigh;
    l.outLow = outLow;
    l.outHigh = outHigh;
    l.gamma = gamma;
    return l;
}

// The record is captured by value, so the maker owns its copy and passes the address of that copy,
// which stays valid after the row list is built.
std::function<void(uint8_t*)> LevelMaker(TLevelTableInfo l) {
    return [l](uint8_t* t) { MakeLevelTable(t, &l); };
}

// A curve of one value everywhere.
std::function<void(uint8_t*)> FlatCurve(double v) {
    // Every entry of the curve holds v, so each row checks how MakeCurveTable turns one double
    // into a byte, for example 300.7 keeping the low 8 bits of 300 (300 − 256 = 44).
    return [v](uint8_t* t) {
        std::vector<double> curve(kToneTableSize, v);
        MakeCurveTable(t, curve.data());
    };
}

// The expectations fix the rounding of each maker: levels 50-200 gives (51 − 50) × 255 / 150 =
// 1.7, stored as 1, and gamma 2 on input 1 gives 255 × √(1/255) ≈ 15.97, stored as 15, so level
// tables truncate; the gamma table stores 16 and 128 (from 127.75) for inputs 1 and 64, so it
// rounds.
TEST(ToneTable, MakersGiveTheirTables) {
    const double inf = std::numeric_limits<double>::infinity();
    const TableRow rows[] = {
        {"identity record", LevelMaker(TLevelTableInfo{}), {{0, 255, kSame}}},
        {"levels 50-200", LevelMaker(Levels(50, 200, 0, 255)), {{0, 50, 0}, {51, 51, 1}, {52, 52, 3}, {200, 255, 255}}},
        {"inverted output", LevelMaker(Levels(0, 255, 255, 0)), {{0, 0, 255}, {255, 255, 0}}},
        {"gamma 2", LevelMaker(Levels(0, 255, 0, 255, 2.0)), {{0, 0, 0}, {1, 1, 15}, {128, 128, 180}, {255, 255, 255}}},
        {"gamma 0", LevelMaker(Levels(0, 255, 10, 240, 0.0)), {{0, 254, 10}, {255, 255, 240}}},
        {"equal points: a threshold", LevelMaker(Levels(100, 100, 20, 230)), {{0, 99, 20}, {100, 255, 230}}},
        {"equal points at 0", LevelMaker(Levels(0, 0, 20, 230)), {{0, 255, 230}}},
        {"equal points at 255", LevelMaker(Levels(255, 255, 20, 230)), {{0, 254, 20}, {255, 255, 230}}},
        {"gamma no number", LevelMaker(Levels(0, 255, 0, 255, std::nan(""))), {{0, 254, 0}, {255, 255, 255}}},
        {"outputs beyond a byte keep the low 8 bits", LevelMaker(Levels(0, 255, 256, 511)),
         {{0, 255, kSame}}},
        {"outputs beyond the int range are held to it", LevelMaker(Levels(0, 255, INT32_MIN, INT32_MAX)),
         {{0, 0, 0}, {255, 255, 255}}},
        {"gamma table 1", [](uint8_t* t) { MakeGammaTable(t, 1.0); }, {{0, 255, kSame}}},
        {"gamma table 2", [](uint8_t* t) { MakeGammaTable(t, 2.0); },
         {{0, 0, 0}, {1, 1, 16}, {64, 64, 128}, {255, 255, 255}}},
        {"gamma table 0 leaves the table", [](uint8_t* t) { MakeGammaTable(t, 0.0); }, {{0, 255, 7}}},
        {"posterise 2", [](uint8_t* t) { MakePosterTable(t, 2); }, {{0, 127, 0}, {128, 255, 255}}},
        {"posterise 3", [](uint8_t* t) { MakePosterTable(t, 3); }, {{0, 84, 0}, {85, 169, 127}, {170, 255, 255}}},
        {"posterise 4", [](uint8_t* t) { MakePosterTable(t, 4); },
         {{0, 63, 0}, {64, 127, 85}, {128, 191, 170}, {192, 255, 255}}},
        {"posterise 256", [](uint8_t* t) { MakePosterTable(t, 256); }, {{0, 255, kSame}}},
        {"posterise 1 acts as 2", [](uint8_t* t) { MakePosterTable(t, 1); }, {{0, 127, 0}, {128, 255, 255}}},
        {"posterise -5 acts as 2", [](uint8_t* t) { MakePosterTable(t, -5); }, {{0, 127, 0}, {128, 255, 255}}},
        {"gain 150", [](uint8_t* t) { MakeMulTable(t, 150); }, {{7, 7, 10}, {170, 255, 255}}},
        {"gain 0", [](uint8_t* t) { MakeMulTable(t, 0); }, {{0, 255, 0}}},
        {"gain 100", [](uint8_t* t) { MakeMulTable(t, 100); }, {{0, 255, kSame}}},
        {"gain 300", [](uint8_t* t) { MakeMulTable(t, 300); }, {{84, 84, 252}, {85, 255, 255}}},
        {"curve 300 keeps the low 8 bits", FlatCurve(300.7), {{0, 255, 44}}},
        {"curve -1", FlatCurve(-1.0), {{0, 255, 255}}},
        {"curve no number", FlatCurve(std::nan("")), {{0, 255, 0}}},
        {"curve infinite", FlatCurve(inf), {{0, 255, 255}}},
        {"curve minus infinite", FlatCurve(-inf), {{0, 255, 0}}},
        {"curve 1e300", FlatCurve(1e300), {{0, 255, 255}}},
    };
    // Each table starts filled with 7, so an entry a maker leaves untouched reads 7; the "gamma
    // table 0" row depends on this.
    for (const TableRow& row : rows) {
        Table t(kToneTableSize, 7);
        row.make(t.data());
        for (const Span& s : row.expect)
            for (int i = s.from; i <= s.to; ++i)
                EXPECT_EQ(t[i], s.out == kSame ? i : s.out) << row.name << ", input " << i;
    }
}

// Each entry lies 0.99 above a whole number, for example 255.99 at input 0, so only truncation
// yields 255 − i; rounding would give one more.
TEST(ToneTable, TheCurveTableTruncatesEachEntry) {
    std::vector<double> curve(kToneTableSize);
    for (int i = 0; i < kToneTableSize; ++i) curve[i] = 255.0 - i + 0.99;
    Table t(kToneTableSize);
    MakeCurveTable(t.data(), curve.data());
    for (int i = 0; i < kToneTableSize; ++i) EXPECT_EQ(t[i], 255 - i);
}

// --- the table filters ---

// A 200 × 150 layer whose one tile holds pixels.
void OneTile32(Tile32& img, TBpp32 fill) {
    // Only tile (0, 0) is allocated; the rest of the layer keeps whatever flat tiles Resize
    // leaves.
    ASSERT_TRUE(img.Resize(200, 150));
    img.TileAlloc(0, 0)->Fill(fill);
}

// Unmasked, even a pixel of alpha 0 has its colour mapped; masked, it is skipped, and a
// semi-transparent pixel is blended rather than replaced.
TEST(ToneTable, TransparentPixelsAreMappedUnmaskedAndLeftAloneMasked) {
    const TLevelTableInfo invert = Levels(0, 255, 255, 0);
    // Tile (0, 0) is allocated and filled, and the other three tiles the test sets are flat 255,
    // so every pixel of the 200 × 150 layer has weight 255.
    Tile8 full;  // a selection of every pixel, held in a tile so that the job is masked
    ASSERT_TRUE(full.Resize(200, 150));
    full.TileAlloc(0, 0)->Fill(TBpp8(255));
    full.SetTileColor(1, 0, TBpp8(255));
    full.SetTileColor(0, 1, TBpp8(255));
    full.SetTileColor(1, 1, TBpp8(255));
    for (bool masked : {false, true}) {
        Tile32 img;
        OneTile32(img, TBpp32(0x00102030u));
        img.TileAlloc(0, 0)->PixelSet(1, 0, TBpp32(0xFF102030u));
        img.TileAlloc(0, 0)->PixelSet(2, 0, TBpp32(0x80102030u));
        CFilterInfo info = kvtest::WholeJob(img);
        if (masked) info.mask = &full;
        FilterLevel(&info, &img, &invert, &invert, &invert);
        // Inverting 0x10, 0x20 and 0x30 gives 255 − 16 = 0xEF, 223 = 0xDF and 207 = 0xCF, while
        // alpha is kept.
        EXPECT_EQ(img.PixelGet(0, 0).value, masked ? 0x00102030u : 0x00EFDFCFu) << masked;
        EXPECT_EQ(img.PixelGet(1, 0).value, 0xFFEFDFCFu) << masked;
        // Masked, the colour moves toward the table's by mask × alpha.
        TBpp32 half(0x80102030u);
        const TBpp32 q(0x80EFDFCFu);
        // The expected value comes from the same PixelSet blend at weight 255, so the test follows
        // that routine's rounding rather than a fixed constant.
        PixelSet(&half, &q, 255);
        EXPECT_EQ(img.PixelGet(2, 0).value, masked ? half.value : 0x80EFDFCFu) << masked;
    }
}

// Layer b is a tile-for-tile copy of a, so any difference after filtering can only come from the
// offsets.
TEST(ToneTable, ALayerOffsetWithoutAMaskChangesNothing) {
    // The offsets alone limit nothing: a semi-transparent or transparent
    // pixel is filtered alike whatever offset the layer has.
    const TLevelTableInfo invert = Levels(0, 255, 255, 0);
    Tile32 a;
    OneTile32(a, TBpp32(0x80102030u));
    a.TileAlloc(0, 0)->PixelSet(5, 5, TBpp32(0x00405060u));
    Tile32 b;
    ASSERT_TRUE(CopyTiles(b, a));
    CFilterInfo plain = kvtest::WholeJob(a), shifted = kvtest::WholeJob(b);
    shifted.ofsX = 128;
    shifted.ofsY = -40;
    FilterLevel(&plain, &a, &invert, &invert, &invert);
    FilterLevel(&shifted, &b, &invert, &invert, &invert);
    EXPECT_TRUE(kvtest::SamePixels(a, b));
    EXPECT_EQ(b.PixelGet(0, 0).value, 0x80EFDFCFu);
}

// The mask is 4 × 1 and the job is shifted by ofsX = 2, so layer x = 0 reads weight 128, x = 1
// reads weight 0, and x = 2 or row 1 fall outside the mask and stay untouched.
TEST(ToneTable, MaskWeightsBlendOpaquePixels) {
    // Layer pixel x is governed by mask pixel x + 2 of a 4-pixel mask.
    const TLevelTableInfo invert = Levels(0, 255, 255, 0);
    Tile32 img;
    OneTile32(img, TBpp32(0xFF000000u));
    Tile8 mask;
    ASSERT_TRUE(mask.Resize(4, 1));
    const uint8_t weights[4] = {255, 255, 128, 0};
    for (int x = 0; x < 4; ++x) mask.TileAlloc(0, 0)->PixelSet(x, 0, TBpp8(weights[x]));
    CFilterInfo info = kvtest::WholeJob(img);
    info.mask = &mask;
    info.ofsX = 2;
    FilterLevel(&info, &img, &invert, &invert, &invert);
    // Inverting black gives 255, and weight 128 moves it to 255 × 128 / 255 = 128 = 0x80.
    EXPECT_EQ(img.PixelGet(0, 0).value, 0xFF808080u);  // 128: about halfway
    EXPECT_EQ(img.PixelGet(1, 0).value, 0xFF000000u);  // 0
    EXPECT_EQ(img.PixelGet(2, 0).value, 0xFF000000u);  // outside the mask
    EXPECT_EQ(img.PixelGet(0, 1).value, 0xFF000000u);
}

// The layer has no allocated tiles. Flat tiles inside the job's range take the table's value for
// 0; all others stay 0, and no tile is given pixels.
TEST(ToneTable, AnEmptyEightBitLayerTakesTheBlackOutputInTheRangeOnly) {
    // 600 × 500: the range of (0, 0, 200, 100) is columns 0 to 3 and rows 0 to 2.
    Tile8 img;
    ASSERT_TRUE(img.Resize(600, 500));
    CFilterInfo info;
    info.rect.Set(0, 0, 200, 100);
    // The only table is used for the 8-bit layer, so the green and blue arguments can be null;
    // outLow 20 maps input 0 to 20.
    const TLevelTableInfo lift = Levels(0, 255, 20, 255);
    FilterLevel(&info, &img, &lift, nullptr, nullptr);
    for (int row = 0; row < img.Rows(); ++row) {
        for (int col = 0; col < img.Cols(); ++col) {
            EXPECT_EQ(img.Tile(col, row), nullptr) << col << ", " << row;
            EXPECT_EQ(img.TileColor(col, row).value, col <= 3 && row <= 2 ? 20 : 0) << col << ", " << row;
        }
    }
}

// Homogenise keeps 0 at 0 and sends every nonzero value to the given density, including the flat
// tile of 9.
TEST(ToneTable, HomogeniseGivesEveryPaintedPixelOneDensity) {
    Tile8 img;
    ASSERT_TRUE(img.Resize(256, 128));
    const uint8_t values[4] = {0, 1, 255, 77};
    for (int x = 0; x < 4; ++x) img.TileAlloc(0, 0)->PixelSet(x, 0, TBpp8(values[x]));
    img.SetTileColor(1, 0, TBpp8(9));
    Tile8 mask;  // the third pixel half selected
    ASSERT_TRUE(mask.Resize(256, 128));
    mask.TileAlloc(0, 0)->Fill(TBpp8(255));
    // At weight 128 the third pixel becomes (200 × 128 + 255 × 127) / 255 = 57985 / 255, which
    // truncates to 227.
    mask.TileAlloc(0, 0)->PixelSet(2, 0, TBpp8(128));
    mask.SetTileColor(1, 0, TBpp8(255));
    for (bool masked : {false, true}) {
        Tile8 layer;
        // The layer is copied afresh each pass, so the masked run starts from the same pixels as
        // the unmasked one.
        ASSERT_TRUE(CopyTiles(layer, img));
        CFilterInfo info;
        info.rect.Set(0, 0, 256, 128);
        if (masked) info.mask = &mask;
        FilterHomogen(&info, &layer, 200);
        EXPECT_EQ(layer.PixelGet(0, 0).value, 0);
        EXPECT_EQ(layer.PixelGet(1, 0).value, 200);
        EXPECT_EQ(layer.PixelGet(2, 0).value, masked ? (200 * 128 + 255 * 127) / 255 : 200);
        EXPECT_EQ(layer.PixelGet(3, 0).value, 200);
        EXPECT_EQ(layer.Tile(1, 0), nullptr) << "a tile that ends in one value is flat again";
        EXPECT_EQ(layer.TileColor(1, 0).value, 200);
    }
}

// The table changes only 60 (to 61). The flat 50 tile stays flat, and the flat 60 tile becomes an
// allocated tile reading 61.
TEST(ToneTable, TheTiledFormGivesAFlatTilePixelsOnlyWhenItsValueChanges) {
    Tile8 img;
    ASSERT_TRUE(img.Resize(256, 128));
    img.SetTileColor(0, 0, TBpp8(50));
    img.SetTileColor(1, 0, TBpp8(60));
    Table t(kToneTableSize);
    for (int i = 0; i < kToneTableSize; ++i) t[i] = static_cast<uint8_t>(i == 60 ? 61 : i);
    // The tiled form takes the layer, the rectangle, an optional mask with its offsets, and the
    // tables.
    TableTransform(&img, 0, 0, 256, 128, nullptr, 0, 0, t.data());
    EXPECT_EQ(img.Tile(0, 0), nullptr);
    ASSERT_NE(img.Tile(1, 0), nullptr);
    EXPECT_EQ(img.PixelGet(200, 100).value, 61);

    // The inverted table would change every channel, yet the tile stays flat because its alpha is
    // 0.
    Tile32 colour;  // a transparent flat tile is never given pixels
    ASSERT_TRUE(colour.Resize(128, 128));
    colour.SetTileColor(0, 0, TBpp32(0x00FFFFFFu));
    Table inv(kToneTableSize);
    for (int i = 0; i < kToneTableSize; ++i) inv[i] = static_cast<uint8_t>(255 - i);
    TableTransform(&colour, 0, 0, 128, 128, nullptr, 0, 0, inv.data(), inv.data(), inv.data());
    EXPECT_EQ(colour.Tile(0, 0), nullptr);
}

// The forms for plain images take an optional mask of the same size, and weight 0, 128 and 255
// give untouched, blended and fully mapped pixels.
TEST(ToneTable, LinearFormsFollowTheirMasks) {
    Table inv(kToneTableSize);
    for (int i = 0; i < kToneTableSize; ++i) inv[i] = static_cast<uint8_t>(255 - i);
    CImage8 mask(3, 1);
    mask.PixelSet(0, 0, TBpp8(0));
    mask.PixelSet(1, 0, TBpp8(128));
    mask.PixelSet(2, 0, TBpp8(255));

    CImage8 grey(3, 1);
    grey.Fill(TBpp8(10));
    TableTransform(&grey, &mask, inv.data());
    EXPECT_EQ(grey.PixelGet(0, 0).value, 10);
    // 10 inverts to 245, and weight 128 gives (31360 + 1270) / 255 = 127.96, stored as 127.
    EXPECT_EQ(grey.PixelGet(1, 0).value, (245 * 128 + 10 * 127) / 255);
    EXPECT_EQ(grey.PixelGet(2, 0).value, 245);

    CImage32 colour(3, 1);
    colour.Fill(TBpp32(0x80102030u));
    TableTransform(&colour, &mask, inv.data(), inv.data(), inv.data());
    TBpp32 want(0x80102030u);
    const TBpp32 q(0x80EFDFCFu);
    // As above, the expected colour is built with PixelSet at the mask weight, not written as a
    // literal.
    PixelSet(&want, &q, 128);
    EXPECT_EQ(colour.PixelGet(0, 0).value, 0x80102030u);
    EXPECT_EQ(colour.PixelGet(1, 0).value, want.value);

    colour.Fill(TBpp32(0x00102030u));
    // The form without a mask maps colour even where alpha is 0, as the unmasked layer filter
    // does.
    TableTransform(&colour, inv.data(), inv.data(), inv.data());
    EXPECT_EQ(colour.PixelGet(2, 0).value, 0x00EFDFCFu);
}

// FilterTable on random layers and jobs against the rules written pixel by pixel.
TEST(ToneTable, TableFiltersMatchTheReferenceOnRandomLayers) {
    // A fixed seed makes every round, and any failure, repeat exactly.
    std::mt19937 rng(37);
    Table r(kToneTableSize), g(kToneTableSize), b(kToneTableSize);
    for (int i = 0; i < kToneTableSize; ++i) {
        r[i] = static_cast<uint8_t>(rng());
        g[i] = static_cast<uint8_t>(rng());
        // Forcing b[0] away from 0 means zero values, such as empty parts of the 8-bit layers,
        // always change when mapped, so a wrongly skipped area shows up.
        b[i] = static_cast<uint8_t>(i == 0 ? 33 : rng());  // maps 0 elsewhere
    }
    for (int round = 0; round < 24; ++round) {
        // Rounds 0, 3, …, 21 run unmasked: 8 unmasked rounds and 16 masked.
        const bool masked = round % 3 != 0;
        SCOPED_TRACE(testing::Message() << "round " << round << " masked " << masked);
        kvtest::RandomCase<Tile32> random(masked, rng);
        auto& [w, h, job, img, ref] = random;
        // Unmasked, whole tiles are mapped, their pixels beyond the image too.
        kvtest::ForVisitedPixels(
            job.info, ref, false,
            [&](int, int, TBpp32& p, int m) {
                // This is the 32-bit reference rule. Masked, weight 0 and alpha 0 are skipped and
                // other pixels are blended by weight; unmasked, every visited pixel is replaced,
                // and alpha is always kept.
                if (masked && (m == 0 || p.a == 0)) return;
                const TBpp32 q = Bpp32(p.a, r[p.r], g[p.g], b[p.b]);
                if (masked)
                    PixelSet(&p, &q, static_cast<uint8_t>(m));
                else
                    p = q;
            },
            !masked);
        FilterTable(&job.info, &img, r.data(), g.data(), b.data());
        EXPECT_TRUE(kvtest::SamePixels(img, ref));
        EXPECT_TRUE(kvtest::SameTileKinds(img, ref));

        Tile8 img8, ref8;
        kvtest::RandomTiles(img8, w, h, rng);
        ASSERT_TRUE(CopyTiles(ref8, img8));
        kvtest::ForVisitedPixels(
            job.info, ref8, true,
            [&](int, int, TBpp8& v, int m) {
                // The 8-bit reference uses only the blue table, blended with truncation; at weight
                // 255 it reduces to (b[v] × 255) / 255 = b[v].
                if (m == 0) return;
                v.value = static_cast<uint8_t>((b[v.value] * m + v.value * (255 - m)) / 255);
            },
            !masked);
        // Tiles that end in one value are collapsed to flat tiles in the reference, so that
        // SameTileKinds can compare them with the tiles the filter itself flattens.
        for (int row = 0; row < ref8.Rows(); ++row)
            for (int col = 0; col < ref8.Cols(); ++col) ref8.OptimizeTile(col, row, true);
        // The 8-bit FilterTable takes a single table, here the same blue table as in the
        // reference.
        FilterTable(&job.info, &img8, b.data());
        EXPECT_TRUE(kvtest::SamePixels(img8, ref8));
        EXPECT_TRUE(kvtest::SameTileKinds(img8, ref8));
    }
}

}  // namespace
