// Concentration lines, urchin flash and stream lines.
#include "engine/processing/speed_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <thread>
#include <type_traits>

#include "engine/base/numeric.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "tests/support/golden_image.h"
#include "tests/support/image_test_support.h"
#include "tests/support/random_draws.h"
#include "tests/support/report_clock.h"

namespace {

using namespace neet;
using kvtest::DrewExactly;
using kvtest::SamePixels;

// The seed each test reseeds with before drawing, so the runs it compares take the same numbers.
constexpr uint32_t kSeed = 4321;

// Lines at their nominal places: no jitter of spacing, length or width.
template <class Lines>
Lines Steady() {
    // Zeroing the three random amounts places each line at its nominal spacing, length and width.
    Lines lines;
    lines.densityRandom = 0.0;
    lines.lenRandom = 0.0;
    lines.widthRandom = 0.0;
    return lines;
}

// An empty 8-bit coverage of w × h.
struct Coverage : Tile8 {
    // The tile is resized on construction; a failure is reported, but the object is still built.
    Coverage(int w, int h) { EXPECT_TRUE(Resize(w, h)); }
};

// The box of the non-zero pixels: left, top, right, bottom (inclusive).
struct Box {
    // Starts inverted so the first non-zero pixel sets all four sides; an image with none comes
    // back with left greater than right.
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
};
Box Drawn(const Tile8& img) {
    Box b;
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            if (PointGet(&img, x, y).value == 0) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

// Counts the pixels with any coverage, whatever their strength.
int NonZero(const Tile8& img) {
    int n = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) n += PointGet(&img, x, y).value != 0;
    return n;
}

// Each line draws its numbers (three, four for the urchin) whether or not it
// is drawn; no target is set here.
TEST(SpeedLines, TheLineCountFollowsTheAreaAndIsAtLeastOne) {
    struct Case {
        const char* name;
        int kind;  // 0 radial, 1 urchin, 2 parallel
        NRECT area;
        double width, density;
        int64_t draws;
    };
    // Counts are truncated, so 20.1 lines give 20 × 3 draws. Moving the corners twice as far from
    // the centre (50, 40) doubles the radius to 128.1 and the count to 40; 2π × 64 / 1000 × 0.01
    // is near 0 and is raised to one line. For the stream, 70.7 is half the diagonal of the 100 ×
    // 100 area.
    const Case cases[] = {
        // 2π × 64.03 / 10 × 0.5 = 20.1 lines.
        {"concentration", 0, {0, 0, 100, 80}, 10, 0.5, 3 * 20},
        {"concentration with every corner twice as far", 0, {-50, -40, 200, 160}, 10, 0.5, 3 * 40},
        {"concentration too thin to count", 0, {0, 0, 100, 80}, 1000, 0.01, 3},
        // Semi-axes 50 and 30: 2π × 58.3 / 10 × 0.5 = 18.3.
        {"urchin", 1, {0, 0, 100, 60}, 10, 0.5, 4 * 18},
        {"urchin too thin to count", 1, {0, 0, 100, 60}, 1000, 0.01, 4},
        // 2 × 70.7 / 10 × 0.5 = 7.07.
        {"stream", 2, {0, 0, 100, 100}, 10, 0.5, 3 * 7},
        {"stream too thin to count", 2, {0, 0, 100, 100}, 1000, 0.01, 3},
    };
    for (const Case& c : cases) {
        NRECT area = c.area;
        // Each case reseeds and draws into no target, so only the numbers taken are checked.
        NSrand(kSeed);
        if (c.kind == 0) {
            CFilterLineRadial lines;
            lines.width = c.width;
            lines.density = c.density;
            lines.Rasterlize(&area, 1.0, 50, 40);
        } else if (c.kind == 1) {
            CFilterLineUrchin lines;
            lines.width = c.width;
            lines.density = c.density;
            lines.Rasterlize(&area, 1.0, 50, 30);
        } else {
            CFilterLineParallel lines;
            lines.width = c.width;
            lines.density = c.density;
            lines.Rasterlize(&area, 1.0);
        }
        EXPECT_TRUE(DrewExactly(kSeed, c.draws)) << c.name;
    }
}

TEST(SpeedLines, TheLengthRunsFromTheEdgeOfTheCircleTowardTheCentre) {
    const double r0 = 100 * std::numbers::sqrt2;  // the centre to a corner
    for (double len : {1.0, 0.04}) {
        auto lines = Steady<CFilterLineRadial>();
        lines.len = len;
        lines.width = 4;
        lines.lineMode = true;
        Coverage img(200, 200);
        NRECT area(0, 0, 200, 200);
        NSrand(kSeed);
        // Lines of width 4 radiate from the centre (100, 100) of the 200 × 200 area.
        lines.Rasterlize(img, &area, 1.0, 100, 100, TBpp8(255));
        double nearest = 1e9;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (PointGet(&img, x, y).value != 0)
                    nearest = std::min(nearest, std::hypot(x + 0.5 - 100, y + 0.5 - 100));
        // Full length reaches the centre; length 0.04 keeps only the outer 4%, so the nearest
        // pixel lies near 0.96 × 141.4 = 135.8.
        if (len == 1.0) {
            EXPECT_LT(nearest, 1.5);
        } else {
            EXPECT_NEAR(nearest, 0.96 * r0, 1.5);
        }
    }
}

TEST(SpeedLines, WavesOnlyLengthenLines) {
    auto draw = [](Tile8& img, int waves) {
        auto lines = Steady<CFilterLineRadial>();
        // Without antialiasing, coverage is plainly on or off, so the two drawings compare pixel
        // by pixel.
        lines.antialias = false;
        lines.len = 0.3;
        lines.waveNum = waves;
        lines.wavePower = 0.5;
        lines.wavePhase = 0.3;
        NRECT area(0, 0, 240, 200);
        NSrand(kSeed);
        lines.Rasterlize(img, &area, 1.0, 120, 100, TBpp8(255));
    };
    Coverage plain(240, 200), waved(240, 200);
    draw(plain, 0);
    draw(waved, 6);
    int gained = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 240; ++x) {
            const bool p = PointGet(&plain, x, y).value != 0, w = PointGet(&waved, x, y).value != 0;
            // Every pixel of the plain lines must also be set with waves: waves may add length but
            // never remove any.
            ASSERT_TRUE(!p || w) << x << ", " << y;
            gained += w && !p;
        }
    }
    // The six waves must add more than 1,000 pixels in all.
    EXPECT_GT(gained, 1000);
}

TEST(SpeedLines, TheAspectSquashesTheCircleIntoAnEllipse) {
    const double r0 = 20 * std::numbers::sqrt2;
    struct Case {
        double aspect, halfX, halfY;
    };
    // Aspect 0.5 gives half-widths of 1.25 × 28.3 = 35.4 across and 0.9375 × 28.3 = 26.5 down;
    // aspect −1 swaps the stretch of aspect 1 between the axes.
    for (const Case& c : {Case{0, r0, r0}, Case{1, 1.5 * r0, 0.75 * r0}, Case{-1, 0.75 * r0, 1.5 * r0},
                          Case{0.5, 1.25 * r0, 1.25 * 0.75 * r0}}) {
        auto lines = Steady<CFilterLineRadial>();
        lines.aspect = c.aspect;
        // Length 0.04 keeps only the outer ends, so the drawn box measures the ellipse itself.
        lines.len = 0.04;
        lines.width = 2;
        lines.lineMode = true;
        Coverage img(400, 400);
        NRECT area(180, 180, 40, 40);
        NSrand(kSeed);
        lines.Rasterlize(img, &area, 1.0, 200, 200, TBpp8(255));
        const Box b = Drawn(img);
        // right and bottom are inclusive, hence + 1 to reach the far edge of the last pixel.
        EXPECT_NEAR(b.right + 1 - 200, c.halfX, 1.5) << c.aspect;
        EXPECT_NEAR(200 - b.left, c.halfX, 1.5) << c.aspect;
        EXPECT_NEAR(b.bottom + 1 - 200, c.halfY, 1.5) << c.aspect;
        EXPECT_NEAR(200 - b.top, c.halfY, 1.5) << c.aspect;
    }
}

// One spike along +x from (10, 130), 1000 long, base width 200: its
// thickness at the fraction f of the way from the outer end.
TEST(SpeedLines, UrchinSpikesTakeTheShapeOfTheirFlags) {
    struct Case {
        const char* name;
        bool outside, inside;
        double center, f, thickness;
    };
    // A band keeps the full 200. Pointed inside narrows toward the centre, to 200 × (1 − 0.9) = 20
    // at f = 0.9, and pointed outside mirrors it. Pointed both ways with centre 0.5 falls to 200 ×
    // 0.1 / 0.475 ≈ 42 at f = 0.1.
    const Case cases[] = {
        {"band", false, false, 0.5, 0.1, 200},
        {"band", false, false, 0.5, 0.9, 200},
        {"pointed inside", false, true, 0.5, 0.1, 180},
        {"pointed inside", false, true, 0.5, 0.9, 20},
        {"pointed outside", true, false, 0.5, 0.1, 20},
        {"pointed outside", true, false, 0.5, 0.9, 180},
        {"both, widest in the middle", true, true, 0.5, 0.1, 200 * 0.1 / 0.475},
        {"both, widest in the middle", true, true, 0.5, 0.5, 200},
        {"both, widest in the middle", true, true, 0.5, 0.9, 200 * 0.1 / 0.475},
        {"both, centre 0: widest within 0.05 of the outer end", true, true, 0.0, 0.04, 200},
        {"both, centre 0: widest within 0.05 of the outer end", true, true, 0.0, 0.5, 200 * 0.5 / 0.95},
    };
    for (const Case& c : cases) {
        auto lines = Steady<CFilterLineUrchin>();
        lines.antialias = false;
        lines.len = 1.0;
        lines.width = 100;
        // Width 100 at density 0.01 gives a count below one, which is raised to a single spike.
        lines.density = 0.01;
        lines.outside = c.outside;
        lines.inside = c.inside;
        lines.center = c.center;
        Coverage img(1100, 260);
        NRECT area(0, 0, 2000, 2);
        NSrand(kSeed);
        lines.Rasterlize(img, &area, 1.0, 10, 130, TBpp8(255));
        // The fraction f is measured from the outer end at x = 1010, so f = 0.1 samples column
        // 910.
        const int x = static_cast<int>(1010 - 1000 * c.f);
        int thickness = 0;
        // The spike's thickness is the count of covered pixels in that column.
        for (int y = 0; y < 260; ++y) thickness += PointGet(&img, x, y).value != 0;
        EXPECT_NEAR(thickness, c.thickness, 2.0) << c.name << " at " << c.f;
    }
}

TEST(SpeedLines, StreamLinesAtNinetyDegreesRunDownFromAboveTheArea) {
    auto lines = Steady<CFilterLineParallel>();
    lines.angle = Rad(90);
    lines.len = 0.75;
    lines.lineMode = true;
    lines.offsetY = -100;  // the target's origin lies 100 above the document's
    Coverage img(100, 300);
    NRECT area(0, 0, 100, 100);
    NSrand(kSeed);
    lines.Rasterlize(img, &area, 1.0, TBpp8(255));
    // c = (50, 150) in the target, R = 70.7: from 79.3 down to 185.4.
    const double r = 50 * std::numbers::sqrt2;
    const Box b = Drawn(img);
    EXPECT_NEAR(b.top, 150 - r, 1.0);
    // Length 0.75 of the span 2R, starting at the far end, stops the stroke R / 2 past the centre.
    EXPECT_NEAR(b.bottom, 150 + r / 2, 1.0);
}

// A clipped line still draws its numbers, so the lines inside the clip
// rectangle are the lines of an unclipped run.
TEST(SpeedLines, AClipRectangleSkipsLinesButNotTheirNumbers) {
    // Each drawer keeps its other settings at their defaults, so only the clip rectangle differs
    // between the two runs.
    auto radial = [](Tile8& img, const NRECT& clip) {
        CFilterLineRadial lines;
        lines.clipRect = clip;
        NRECT area(0, 0, 300, 200);
        lines.Rasterlize(img, &area, 1.0, 130, 90, TBpp8(255));
    };
    auto urchin = [](Tile8& img, const NRECT& clip) {
        CFilterLineUrchin lines;
        lines.clipRect = clip;
        NRECT area(0, 0, 300, 200);
        lines.Rasterlize(img, &area, 1.0, 130, 90, TBpp8(255));
    };
    // Level strokes 20 apart, at y = −80.3 + 20 i: the one at 19.9 lies
    // wholly above the clip rectangle, yet reaches into it.
    auto stream = [](Tile8& img, const NRECT& clip) {
        CFilterLineParallel lines;
        lines.clipRect = clip;
        lines.densityRandom = 0;
        NRECT area(0, 0, 300, 200);
        lines.Rasterlize(img, &area, 1.0, TBpp8(255));
    };
    const NRECT clip(20, 22, 70, 50);
    struct Case {
        void (*draw)(Tile8&, const NRECT&);
        int margin;  // where the pixels must agree: inside the clip rectangle by this much
    };
    // The wedges have no margin: a wedge whose ends lie beyond one side is
    // skipped although its width may reach in. The stream lines' test widens
    // the rectangle by two spacings, which holds any stroke that reaches in.
    for (const Case& c : {Case{radial, 12}, Case{urchin, 12}, Case{stream, 0}}) {
        Coverage whole(300, 200), clipped(300, 200);
        NSrand(kSeed);
        // An empty rectangle gives the unclipped reference drawing.
        c.draw(whole, NRECT());
        // The next number after the whole run marks where the generator stopped; the clipped run
        // must stop at the same place.
        const int next = NRand();
        NSrand(kSeed);
        c.draw(clipped, clip);
        EXPECT_EQ(NRand(), next);
        // Pixels are compared only inside the clip rectangle shrunk by the margin.
        for (int y = clip.y + c.margin; y < clip.Bottom() - c.margin; ++y)
            for (int x = clip.x + c.margin; x < clip.Right() - c.margin; ++x)
                ASSERT_EQ(PointGet(&clipped, x, y).value, PointGet(&whole, x, y).value) << x << ", " << y;
        // Clipping must still have left some lines undrawn.
        EXPECT_LT(NonZero(clipped), NonZero(whole));
    }
}

TEST(SpeedLines, AMaskMakesItsBoxTheAreaAndEveryCallMovesTheClipRectangle) {
    Coverage mask(300, 200);
    // The mask's weights run 1..200 and are never zero inside 60..159 × 40..119, the extent of
    // box.
    for (int y = 40; y < 120; ++y)
        for (int x = 60; x < 160; ++x) PointSet(&mask, x, y, TBpp8(static_cast<uint8_t>(1 + (x + y) % 200)));
    const NRECT box(60, 40, 100, 80);
    // Stream lines take no centre; the other kinds are centred on (110, 80).
    auto run = [&](auto& lines, NRECT& area, Tile8& img) {
        using Lines = std::decay_t<decltype(lines)>;
        if constexpr (std::is_same_v<Lines, CFilterLineParallel>) {
            lines.Rasterlize(img, &area, 1.0, TBpp8(255));
        } else {
            lines.Rasterlize(img, &area, 1.0, 110, 80, TBpp8(255));
        }
    };
    // lines is taken by value, so each kind starts from its defaults and both copies share them.
    auto check = [&](auto lines) {
        NRECT area(0, 0, 300, 200), boxArea = box;
        Coverage masked(300, 200), plain = Coverage(300, 200);
        auto withMask = lines;
        withMask.mask = &mask;
        withMask.offsetX = 3;
        withMask.offsetY = 4;
        // Both runs get the same offsets and clip rectangle, so only the mask tells them apart.
        withMask.clipRect = NRECT(-100, -100, 600, 500);
        lines.offsetX = 3;
        lines.offsetY = 4;
        lines.clipRect = NRECT(-100, -100, 600, 500);
        NSrand(kSeed);
        run(withMask, area, masked);
        NSrand(kSeed);
        run(lines, boxArea, plain);
        // The masked run rewrites area to the box of the mask's non-zero pixels, then draws just
        // as the plain run given that box.
        EXPECT_EQ(area, box);
        EXPECT_TRUE(SamePixels(masked, plain));
        // Each call shifts the clip rectangle by minus the offsets: (−100, −100) becomes (−103,
        // −104), then (−106, −108) on the next call.
        EXPECT_EQ(withMask.clipRect, NRECT(-103, -104, 600, 500));
        run(withMask, area, masked);
        EXPECT_EQ(withMask.clipRect, NRECT(-106, -108, 600, 500));
    };
    check(CFilterLineRadial());
    check(CFilterLineUrchin());
    check(CFilterLineParallel());
}

TEST(SpeedLines, OneSeedGivesOneDrawingOnAnyThreadAndTheCallbackIsNotAsked) {
    kvtest::EveryReportPasses clock;
    static int calls;
    calls = 0;
    // Each drawing reseeds, so the thread it runs on and its callback are the only differences.
    auto draw = [](Tile32& img, TCallbackFunc callback) {
        CFilterLineRadial lines;
        lines.callback = callback;
        lines.waveNum = 5;
        NRECT area(0, 0, 160, 120);
        NSrand(kSeed);
        lines.Rasterlize(img, &area, 1.0, 70, 50, TBpp32(0xFF203040));
    };
    Tile32 here, there;
    ASSERT_TRUE(here.Resize(160, 120));
    ASSERT_TRUE(there.Resize(160, 120));
    draw(here, nullptr);
    std::thread([&] {
        // This callback refuses on every call, yet the lines must be drawn in full.
        draw(there, [](CCallbackInfo) {
            ++calls;
            return false;
        });
    }).join();
    EXPECT_TRUE(SamePixels(here, there));
    EXPECT_GT(calls, 1);
}

// The exact lines of one seed for each kind: the applied concentration lines
// (8-bit coverage, oversampled), an urchin flash preview on an 8-bit layer and
// stream lines on a 1-bit layer.
TEST(SpeedLines, GoldenImages) {
    {
        // Oversampled concentration lines with waves, a squashed ellipse and jittered widths,
        // drawn on 8-bit coverage.
        CFilterLineRadial lines;
        lines.oversample = true;
        lines.waveNum = 7;
        lines.aspect = 0.3;
        lines.widthRandom = 0.2;
        Tile8 img;
        ASSERT_TRUE(img.Resize(200, 150));
        NRECT area(0, 0, 200, 150);
        // Each block reseeds with the same value, so each golden depends only on its own drawing.
        NSrand(20240611);
        lines.Rasterlize(img, &area, 1.0, 90, 70, TBpp8(255));
        EXPECT_TRUE(kvtest::MatchesGolden(img, "lines_radial_8"));
    }
    {
        CFilterLineUrchin lines;
        lines.offsetRandom = 0.1;
        lines.len = 0.3;
        lines.width = 4;
        Tile8 img;
        ASSERT_TRUE(img.Resize(200, 150));
        NRECT area(10, 10, 180, 130);
        NSrand(20240611);
        lines.Rasterlize(img, &area, 1.0, 100, 75, TBpp8(200));
        EXPECT_TRUE(kvtest::MatchesGolden(img, "lines_urchin_8"));
    }
    {
        CFilterLineParallel lines;
        lines.angle = Rad(30);
        lines.len = 0.75;
        lines.antialias = false;
        Tile1 img;
        ASSERT_TRUE(img.Resize(200, 150));
        NRECT area(0, 0, 200, 150);
        NSrand(20240611);
        lines.Rasterlize(img, &area, 1.0, TBpp1(1));
        EXPECT_TRUE(kvtest::MatchesGolden(img, "lines_parallel_1"));
    }
}

}  // namespace
