// Clouds and sand.
#include "engine/processing/value_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "tests/support/filter_reference.h"
#include "tests/support/golden_image.h"
#include "tests/support/image_test_support.h"
#include "tests/support/random_draws.h"
#include "tests/support/report_clock.h"

namespace {

using namespace neet;
using kvtest::SamePixels;

CValueNoiseInfo Settings(bool sand, uint64_t seed, bool bicubic) {
    CValueNoiseInfo s;
    if (sand) s.SetSand();
    s.seed = seed;
    s.bicubic = bicubic;
    return s;
}
CValueNoiseInfo Clouds(uint64_t seed, bool bicubic = false) { return Settings(false, seed, bicubic); }
CValueNoiseInfo Sand(uint64_t seed, bool bicubic = false) { return Settings(true, seed, bicubic); }

CFilterInfo Job(int x, int y, int w, int h) {
    CFilterInfo info;
    info.rect.Set(x, y, w, h);
    return info;
}

// Density 0 to 255 along the ramp: the pixel is its ramp entry.
struct Entries : Tile8 {
    Entries(int w, int h, const CFilterInfo& info, const CValueNoiseInfo& s) {
        EXPECT_TRUE(Resize(w, h));
        EXPECT_TRUE(ValueNoise8(&info, this, TBpp8(255), TBpp8(0), &s));
    }
};

TEST(ValueNoise, TheLowestPixelIsTheSecondColourAndTheHighestTheFirst) {
    // Red runs 0 to 255 along the ramp, one step per entry.
    constexpr TBpp32 kFirst(0x40FFA020), kSecond(0x80002030);
    struct Case {
        const char* name;
        CValueNoiseInfo settings;
        int w, h;
    };
    // With no octaves the test expects a single value everywhere, so the lowest and the highest
    // pixel both come out as the second colour.
    CValueNoiseInfo none = Clouds(5);
    none.octaves = 0;
    const Case cases[] = {
        {"clouds", Clouds(1), 64, 48},
        {"sand", Sand(2), 64, 48},
        {"bicubic clouds", Clouds(3, true), 100, 30},
        {"bicubic sand", Sand(4, true), 33, 70},
        {"no octaves: one value, the second colour", none, 20, 10},
        {"one pixel: the second colour", Clouds(6), 1, 1},
    };
    for (const Case& c : cases) {
        Tile32 img;
        ASSERT_TRUE(img.Resize(c.w, c.h));
        const CFilterInfo info = Job(0, 0, c.w, c.h);
        ASSERT_TRUE(ValueNoise32(&info, &img, kFirst, kSecond, &c.settings));
        // Both trackers start at the first pixel, and the strict comparisons keep the first pixel
        // found at each extreme red. Both colours carry alpha below 255 (0x40 and 0x80), yet the
        // test expects 0xFF in the output, so an unmasked ramp is drawn opaque.
        TBpp32 low = PointGet(&img, 0, 0), high = low;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const TBpp32 p = PointGet(&img, x, y);
                if (p.r < low.r) low = p;
                if (p.r > high.r) high = p;
            }
        }
        EXPECT_EQ(low.value, 0xFF002030u) << c.name;
        // In a flat image the highest pixel equals the lowest, so only there is the second colour
        // expected at both ends.
        const bool flat = c.w * c.h == 1 || c.settings.octaves == 0;
        EXPECT_EQ(high.value, flat ? 0xFF002030u : 0xFFFFA020u) << c.name;
    }
}

// The lattices are seen in the numbers drawn: (2m)² per octave, m doubling,
// from m = e / GetTileSize(e).
TEST(ValueNoise, TheLatticesFollowTheSpan) {
    struct Case {
        const char* name;
        CValueNoiseInfo settings;
        int w, h;
        int64_t draws;
    };
    // Each count sums (2m)² over the octaves. For example, the 512 clouds case has sides 2, 4, 8,
    // 16, 32 and 64, which give 4 + 16 + 64 + 256 + 1024 + 4096 = 5460. Sand adds sides 128 and
    // 256 for 87380, and 4 × 2 sand gives 4 + 16 + 64 = 84.
    const Case cases[] = {
        {"512 square clouds: 2 to 64 points a side", Clouds(1), 512, 512, 5460},
        {"512 square sand: 2 to 256", Sand(1), 512, 512, 87380},
        {"100 square clouds: 6 of the 8 octaves", Clouds(1), 100, 100, 5460},
        {"100 square sand: all 8", Sand(1), 100, 100, 87380},
        {"1000 wide clouds: 4 to 128", Clouds(1), 1000, 1, 21840},
        {"1500 high clouds: 8 to 256", Clouds(1), 10, 1500, 87360},
        {"4 x 2 sand: only 3 octaves fit", Sand(1), 4, 2, 84},
        {"one pixel: one 2 x 2 lattice", Clouds(1), 1, 1, 4},
    };
    for (const Case& c : cases) {
        Tile32 layer;
        ASSERT_TRUE(layer.Resize(1, 1));  // the rest of the area lies outside and is skipped
        const CFilterInfo info = Job(0, 0, c.w, c.h);
        ASSERT_TRUE(ValueNoise32(&info, &layer, TBpp32(0xFFFFFFFF), TBpp32(0xFF000000), &c.settings));
        EXPECT_TRUE(kvtest::DrewExactly(1, c.draws)) << c.name;
    }
}

// Whether the pixels of b rise wherever those of a strictly rise: one pattern
// under two normalisations.
bool SameOrder(std::vector<std::pair<int, int>> ab) {
    // Sorting by (a, b) leaves b non-decreasing within equal a. So checking neighbours is enough:
    // if no strict rise of a ever meets a fall of b, b never falls along the whole list.
    std::sort(ab.begin(), ab.end());
    for (size_t i = 0; i + 1 < ab.size(); ++i)
        if (ab[i].first < ab[i + 1].first && ab[i].second > ab[i + 1].second) return false;
    return true;
}

TEST(ValueNoise, ASmallerAreaOfTheSameSpanIsACutOfTheLargerOne) {
    const CValueNoiseInfo s = Clouds(77);
    const Entries whole(500, 300, Job(20, 10, 480, 290), s);  // e = 512
    // Both tiles are read over the smaller area only, starting at the shared corner (20, 10), and
    // each pair is (larger image, smaller image).
    auto pairs = [&](const Tile8& part, int w, int h) {
        std::vector<std::pair<int, int>> out;
        for (int y = 10; y < 10 + h; ++y)
            for (int x = 20; x < 20 + w; ++x)
                out.emplace_back(PointGet(&whole, x, y).value, PointGet(&part, x, y).value);
        return out;
    };
    EXPECT_TRUE(SameOrder(pairs(Entries(500, 300, Job(20, 10, 300, 200), s), 300, 200)));   // e = 512
    EXPECT_FALSE(SameOrder(pairs(Entries(500, 300, Job(20, 10, 200, 200), s), 200, 200)));  // e = 256
}

TEST(ValueNoise, PixelsOutsideTheLayerAreSkippedAndThePatternStaysAtTheCorner) {
    const CValueNoiseInfo s = Sand(12);
    // The small layer sees the area from its offset (-10, -5), and the large one places it at (10,
    // 15). Large pixel (20, 20) and small pixel (0, 0) therefore both lie at area position (10,
    // 5), which is why the comparison below subtracts 20.
    const Entries small(20, 20, Job(-10, -5, 40, 30), s);
    const Entries large(60, 60, Job(10, 15, 40, 30), s);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            const bool inArea = x >= 10 && x < 50 && y >= 15 && y < 45;
            if (!inArea) {
                // Pixels of the large layer outside the area must keep the zero they were resized
                // with.
                ASSERT_EQ(PointGet(&large, x, y).value, 0) << x << ", " << y;
            } else if (x >= 20 && x < 40 && y >= 20 && y < 40) {
                ASSERT_EQ(PointGet(&small, x - 20, y - 20).value, PointGet(&large, x, y).value) << x << ", " << y;
            }
        }
    }
}

TEST(ValueNoise, WithoutAMaskTheRampIsOpaqueWithOneTheMaskIsTheOpacity) {
    const CValueNoiseInfo s = Clouds(40);
    const TBpp32 first(0x00FF8000), second(0x000000FF);  // both transparent
    Tile32 plain;
    ASSERT_TRUE(plain.Resize(50, 40));
    const CFilterInfo info = Job(0, 0, 50, 40);
    ASSERT_TRUE(ValueNoise32(&info, &plain, first, second, &s));

    Tile8 mask;
    ASSERT_TRUE(mask.Resize(60, 60));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) PointSet(&mask, x, y, TBpp8(static_cast<uint8_t>(x * 9 + y * 5)));
    CFilterInfo masked = info;
    masked.mask = &mask;
    masked.ofsX = 7;
    masked.ofsY = -3;
    Tile32 layer;
    ASSERT_TRUE(layer.Resize(50, 40));
    ASSERT_TRUE(ValueNoise32(&masked, &layer, first, second, &s));

    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 50; ++x) {
            const TBpp32 p = PointGet(&plain, x, y), q = PointGet(&layer, x, y);
            // The unmasked ramp is opaque even though both colours have alpha 0.
            ASSERT_EQ(p.a, 255) << x << ", " << y;
            const int w = kvtest::MaskWeight(masked, x, y);
            // Over a transparent pixel the colour keeps its channels and takes
            // the opacity as alpha.
            ASSERT_EQ(q.value, w == 0 ? 0u : (p.value & 0xFFFFFF) | uint32_t(w) << 24) << x << ", " << y;
        }
    }

    // 8 bits: (ramp × w + old × (255 − w)) / 255.
    Tile8 ramp8, under, over;
    ASSERT_TRUE(ramp8.Resize(50, 40));
    ASSERT_TRUE(ValueNoise8(&info, &ramp8, TBpp8(230), TBpp8(20), &s));
    ASSERT_TRUE(under.Resize(50, 40));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) PointSet(&under, x, y, TBpp8(static_cast<uint8_t>(x * 5 + y)));
    // The untouched copy stays in under, so the expected blend can use the old value after over is
    // drawn.
    ASSERT_TRUE(CopyTiles(over, under));
    ASSERT_TRUE(ValueNoise8(&masked, &over, TBpp8(230), TBpp8(20), &s));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 50; ++x) {
            const int w = kvtest::MaskWeight(masked, x, y);
            // Integer division truncates. For example, ramp 230, weight 128 and old 50 give (29440
            // + 6350) / 255 = 140.
            const int expected = (PointGet(&ramp8, x, y).value * w + PointGet(&under, x, y).value * (255 - w)) / 255;
            ASSERT_EQ(PointGet(&over, x, y).value, expected) << x << ", " << y;
        }
    }
}

TEST(ValueNoise, AnAllocationThatFailsDrawsNothing) {
    struct Case {
        const char* name;
        CValueNoiseInfo settings;
        NRECT rect;
        unsigned long long limit;  // bytes an image allocation may take; 0: no limit
    };
    const Case cases[] = {
        {"the per-pixel values", Clouds(1), {0, 0, 300, 300}, 300 * 300 * 4 - 1},
        // 4096 × 1 values take 16 KiB; the finest sand lattice is 2048² bytes.
        {"a lattice", Sand(1), {0, 0, 4096, 1}, 1 << 20},
        {"a lattice whose positions would not fit", Sand(1), {0, 0, 1 << 17, 1}, 0},
    };
    for (const Case& c : cases) {
        Tile32 layer, before;
        std::mt19937 rng(3);
        // A random fill makes any stray write by a failed call visible in the comparison below.
        kvtest::RandomTiles(layer, 300, 200, rng);
        ASSERT_TRUE(CopyTiles(before, layer));
        CFilterInfo info;
        info.rect = c.rect;
        bool drawn = true;
        {
            // The cap lives only in this block, so the copies and checks around it allocate
            // without a limit.
            kvtest::MallocLimit limit(c.limit);
            drawn = ValueNoise32(&info, &layer, TBpp32(0xFFFFFFFF), TBpp32(0xFF000000), &c.settings);
        }
        // The call must report failure and leave both the pixels and the tile kinds as they were.
        EXPECT_FALSE(drawn) << c.name;
        EXPECT_TRUE(SamePixels(layer, before)) << c.name;
        EXPECT_TRUE(kvtest::SameTileKinds(layer, before)) << c.name;
    }
}

TEST(ValueNoise, OneSeedGivesOnePatternOnAnyThreadAndTheCallbackIsNotAsked) {
    kvtest::EveryReportPasses clock;
    // A static counter can be touched by the lambda without a capture, so the lambda can be stored
    // as the callback. It is reset because it persists across repeated runs.
    static int calls;
    calls = 0;
    const CValueNoiseInfo s = Sand(0xABCD'0000'0042ull);
    Tile32 here, there;
    ASSERT_TRUE(here.Resize(70, 50));
    ASSERT_TRUE(there.Resize(70, 50));
    const CFilterInfo info = Job(0, 0, 70, 50);
    ASSERT_TRUE(ValueNoise32(&info, &here, TBpp32(0xFFFFFFFF), TBpp32(0xFF000000), &s));
    std::thread([&] {
        // Reseeding the shared generator on another thread must not change the image, so the
        // pattern depends on the settings' seed alone.
        NSrand(7);
        CFilterInfo cancelling = info;
        cancelling.callback = [](CCallbackInfo) {
            ++calls;
            return false;
        };
        // The callback is asked more than once and answers false every time, yet the call still
        // succeeds and the pixels still match.
        EXPECT_TRUE(ValueNoise32(&cancelling, &there, TBpp32(0xFFFFFFFF), TBpp32(0xFF000000), &s));
    }).join();
    EXPECT_TRUE(SamePixels(here, there));
    EXPECT_GT(calls, 1);
}

TEST(ValueNoise, GoldenImages) {
    // A fixed seed, fixed colours and a fixed 64 × 48 area make each image comparable with its
    // stored copy under the given name.
    const CFilterInfo info = Job(0, 0, 64, 48);
    const CValueNoiseInfo settings[] = {Clouds(20240611), Sand(20240611)};
    const char* names[] = {"clouds_32", "sand_32"};
    for (int i = 0; i < 2; ++i) {
        Tile32 img;
        ASSERT_TRUE(img.Resize(64, 48));
        ASSERT_TRUE(ValueNoise32(&info, &img, TBpp32(0xFFF4E8C0), TBpp32(0xFF203870), &settings[i]));
        EXPECT_TRUE(kvtest::MatchesGolden(img, names[i]));
    }
}

}  // namespace
