// The lens blur against a reference that sums every disc pixel directly (no
// sliding sums), and the engine's slices: rows per call, cancel, the rows
// kept, and the copies it refuses to make.
#include "engine/processing/lens_blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "engine/base/distance_table.h"
#include "engine/image/image_tile.h"
#include "tests/support/filter_reference.h"
#include "tests/support/image_test_support.h"
#include "tests/support/report_clock.h"

namespace {

using namespace neet;
using kvtest::RandomJob;
using kvtest::RandomTiles;

// The power mean of the disc of radius r around (x, y), every pixel read on
// its own with the edge pixels repeated outward.
TBpp32 LensPixel(const Tile32& src, int x, int y, int r, double p) {
    double a = 0, c[3] = {0, 0, 0};
    int n = 0;
    for (int dy = -r; dy <= r; ++dy) {
        const int w = CCircleMisc::SpanHalfWidth(r, dy);
        for (int dx = -w; dx <= w; ++dx) {
            const TBpp32 s = src.PixelGet(std::clamp(x + dx, 0, src.Width() - 1), std::clamp(y + dy, 0, src.Height() - 1));
            ++n;
            a += s.a;
            c[0] += s.a * std::pow(double(s.r), p);
            c[1] += s.a * std::pow(double(s.g), p);
            c[2] += s.a * std::pow(double(s.b), p);
        }
    }
    if (a == 0) return TBpp32(0);
    uint32_t v = static_cast<uint32_t>(a / n) << 24;
    for (int i = 0; i < 3; ++i) {
        const double q = c[i] / a;
        // Truncated, allowing for the root's rounding error.
        v |= (q > 0 ? static_cast<uint32_t>(static_cast<int64_t>(std::pow(q, 1.0 / p) + 1e-7) & 0xFF) : 0u)
             << (16 - 8 * i);
    }
    return TBpp32(v);
}

// One slice: ProcessMT when threaded, else Process.
void Slice(CLensBlur& lens, bool threaded, uint64_t budget) {
    if (threaded) {
        lens.ProcessMT(budget);
    } else {
        lens.Process(budget);
    }
}

// Runs the engine to the end in slices.
void RunToEnd(CLensBlur& lens, bool threaded) {
    while (!lens.Finished() && !lens.Cancelled()) Slice(lens, threaded, 50);
}

// A layer of whole flat tiles of one colour.
void Uniform(Tile32& img, int w, int h, TBpp32 c) {
    ASSERT_TRUE(img.Resize(w, h));
    for (int col = 0; col < img.Cols(); ++col)
        for (int row = 0; row < img.Rows(); ++row) img.SetTileColor(col, row, c);
}

TEST(LensBlurTest, RadiusZeroLeavesPixelsAndClearsTransparentOnes) {
    std::mt19937 rng(1);
    Tile32 img;
    RandomTiles(img, 200, 150, rng);
    CLensBlur lens;
    const CFilterInfo info = kvtest::WholeJob(img);
    ASSERT_TRUE(lens.Init(&info, img, 0, 2.0));
    RunToEnd(lens, true);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x) {
            const TBpp32 p = img.PixelGet(x, y);
            ASSERT_EQ(lens.Work().PixelGet(x, y).value, p.a == 0 ? 0u : p.value) << x << ", " << y;
        }
    }
}

TEST(LensBlurTest, AUniformLayerKeepsItsColourUpToItsEdges) {
    // The edge pixels repeat outward, so nothing transparent comes in; the
    // root of c^p gives c back at every power of the dialog's range.
    for (double power : {2.0, 2.7, 3.0, 3.3, 4.0}) {
        Tile32 img;
        Uniform(img, 200, 150, TBpp32(0xFF4080C0u));
        CLensBlur lens;
        const CFilterInfo info = kvtest::WholeJob(img);
        ASSERT_TRUE(lens.Init(&info, img, 12, power));
        RunToEnd(lens, true);
        for (const auto& [x, y] : {std::pair{0, 0}, {199, 0}, {0, 149}, {199, 149}, {100, 75}})
            EXPECT_EQ(lens.Work().PixelGet(x, y).value, 0xFF4080C0u) << x << ", " << y << " power " << power;
    }
}

TEST(LensBlurTest, AHigherPowerMakesHighlightsBrighterAtTheSameAlpha) {
    Tile32 img;
    Uniform(img, 64, 64, TBpp32(0xFF000000u));
    img.TileAlloc(0, 0)->PixelSet(32, 32, TBpp32(0xFFC8C8C8u));
    TBpp32 at[2];
    for (int i = 0; i < 2; ++i) {
        CLensBlur lens;
        const CFilterInfo info = kvtest::WholeJob(img);
        ASSERT_TRUE(lens.Init(&info, img, 6, i == 0 ? 2.0 : 4.0));
        RunToEnd(lens, false);
        at[i] = lens.Work().PixelGet(35, 30);
    }
    EXPECT_GT(at[0].r, 0);
    EXPECT_GT(at[1].r, at[0].r);
    EXPECT_EQ(at[0].a, 255);
    EXPECT_EQ(at[1].a, 255);
}

TEST(LensBlurTest, TheMaskKeepsBlendsOrTakesTheResult) {
    // Stripes so that the blur changes every pixel; mask pixel x + 2 governs
    // layer pixel x, and the mask is 40 wide.
    Tile32 img;
    ASSERT_TRUE(img.Resize(60, 20));
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 20; ++y) img.TileAlloc(0, 0)->PixelSet(x, y, TBpp32(x % 4 < 2 ? 0xFFFFFFFFu : 0xFF000000u));
    Tile8 mask;
    ASSERT_TRUE(mask.Resize(40, 20));
    for (int y = 0; y < 20; ++y) {
        mask.DrawXLine(0, 9, y, TBpp8(0), 255);
        mask.DrawXLine(10, 19, y, TBpp8(128), 255);
        mask.DrawXLine(20, 39, y, TBpp8(255), 255);
    }
    CFilterInfo info = kvtest::WholeJob(img);
    info.mask = &mask;
    info.ofsX = 2;
    CLensBlur lens;
    ASSERT_TRUE(lens.Init(&info, img, 3, 2.0));
    RunToEnd(lens, true);
    for (int x = 0; x < 60; ++x) {
        const TBpp32 s = img.PixelGet(x, 10), v = LensPixel(img, x, 10, 3, 2.0), out = lens.Work().PixelGet(x, 10);
        const int m = x + 2 < 10 ? 0 : x + 2 < 20 ? 128 : x + 2 < 40 ? 255 : 0;
        uint32_t want = m == 0 ? s.value : v.value;
        if (m == 128) {
            want = 0;
            for (int sh = 0; sh < 32; sh += 8) {
                const uint32_t t = (v.value >> sh & 0xFF) * 128 + (s.value >> sh & 0xFF) * 127;
                want |= ((t + 1 + ((t + 1) >> 8)) >> 8) << sh;
            }
        }
        EXPECT_EQ(out.value, want) << "x " << x << " m " << m;
    }
}

TEST(LensBlurTest, EachCallDoesAtLeastOneRowOrOneBatch) {
    // Budget 0: Process finishes the rectangle's first row, ProcessMT its
    // first twelve; the rows below stay as copied.
    std::mt19937 rng(4);
    Tile32 img;
    RandomTiles(img, 150, 100, rng);
    CFilterInfo info;
    info.rect.Set(10, 20, 100, 60);
    for (bool threaded : {false, true}) {
        CLensBlur lens;
        ASSERT_TRUE(lens.Init(&info, img, 4, 2.0));
        Slice(lens, threaded, 0);
        const int done = threaded ? 12 : 1;
        for (int y = 19; y <= 20 + done; ++y) {
            for (int x = 10; x < 110; ++x) {
                const bool blurred = y >= 20 && y < 20 + done;
                const TBpp32 want = blurred ? LensPixel(img, x, y, 4, 2.0) : img.PixelGet(x, y);
                ASSERT_EQ(lens.Work().PixelGet(x, y).value, want.value) << x << ", " << y << " threaded " << threaded;
            }
        }
        EXPECT_FALSE(lens.Finished());
    }
}

TEST(LensBlurTest, ACancelKeepsTheRowsDoneAndIsNotFinished) {
    kvtest::EveryReportPasses clock;
    std::mt19937 rng(5);
    Tile32 img;
    RandomTiles(img, 150, 100, rng);
    CFilterInfo info = kvtest::WholeJob(img);
    info.callback = [](CCallbackInfo) { return false; };
    for (bool threaded : {false, true}) {
        CLensBlur lens;
        ASSERT_TRUE(lens.Init(&info, img, 4, 2.0));
        Slice(lens, threaded, 100000);
        EXPECT_TRUE(lens.Cancelled());
        EXPECT_FALSE(lens.Finished());
        const int done = threaded ? 12 : 1;
        for (int x = 0; x < 150; ++x) {
            ASSERT_EQ(lens.Work().PixelGet(x, done - 1).value, LensPixel(img, x, done - 1, 4, 2.0).value) << x;
            ASSERT_EQ(lens.Work().PixelGet(x, done).value, img.PixelGet(x, done).value) << x;
        }
        // A cancelled engine stays where it stopped.
        lens.Process(100000);
        EXPECT_EQ(lens.Work().PixelGet(7, done).value, img.PixelGet(7, done).value);
    }
}

TEST(LensBlurTest, MatchesTheReferenceThreadedAndSerial) {
    // Powers 2, 3 and 4 keep every sum an integer, so sliding sums and the
    // direct ones agree exactly.
    std::mt19937 rng(6);
    for (int round = 0; round < 6; ++round) {
        const int w = 60 + int(rng() % 200), h = 60 + int(rng() % 200);
        Tile32 img;
        RandomTiles(img, w, h, rng);
        RandomJob job(w, h, round % 2 != 0, rng);
        const int r = int(rng() % 9);
        const double p = 2.0 + round % 3;
        Tile32 ref;
        ASSERT_TRUE(CopyTiles(ref, img));
        NRECT rect = job.info.rect;
        rect.Clip(w, h);
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            for (int x = rect.x; x < rect.x + rect.w; ++x) {
                const int m = kvtest::MaskWeight(job.info, x, y);
                if (m == 0) continue;
                uint32_t v = LensPixel(img, x, y, r, p).value;
                if (m < 255) {
                    const uint32_t s = img.PixelGet(x, y).value;
                    uint32_t blended = 0;
                    for (int sh = 0; sh < 32; sh += 8) {
                        const uint32_t t = (v >> sh & 0xFF) * m + (s >> sh & 0xFF) * (255 - m);
                        blended |= ((t + 1 + ((t + 1) >> 8)) >> 8) << sh;
                    }
                    v = blended;
                }
                PointSet(&ref, x, y, TBpp32(v));
            }
        }
        SCOPED_TRACE(testing::Message() << "round " << round << " r " << r << " p " << p);
        for (int run = 0; run < 3; ++run) {
            NSetMultiThread(run != 2);  // ProcessMT on threads, Process, ProcessMT serially
            CLensBlur lens;
            ASSERT_TRUE(lens.Init(&job.info, img, r, p));
            RunToEnd(lens, run != 1);
            EXPECT_TRUE(kvtest::SamePixels(lens.Work(), ref)) << "run " << run;
        }
        NSetMultiThread(true);
    }
}

TEST(LensBlurTest, ProcessAndProcessMTAgreeAtAnyPower) {
    std::mt19937 rng(7);
    Tile32 img;
    RandomTiles(img, 180, 90, rng);
    RandomJob job(180, 90, true, rng);
    CLensBlur serial, threaded;
    ASSERT_TRUE(serial.Init(&job.info, img, 7, 2.7));
    ASSERT_TRUE(threaded.Init(&job.info, img, 7, 2.7));
    RunToEnd(serial, false);
    RunToEnd(threaded, true);
    EXPECT_TRUE(kvtest::SamePixels(serial.Work(), threaded.Work()));
}

TEST(LensBlurTest, OnlyTheTilesUnderTheRectangleGetPixels) {
    Tile32 img;
    Uniform(img, 600, 300, TBpp32(0xFF204060u));
    CFilterInfo info;
    info.rect.Set(130, 10, 100, 20);
    CLensBlur lens;
    ASSERT_TRUE(lens.Init(&info, img, 3, 2.0));
    EXPECT_EQ(lens.Work().AllocatedTileCount(), 1);
    EXPECT_NE(lens.Work().Tile(1, 0), nullptr);
    RunToEnd(lens, true);
    EXPECT_EQ(lens.Work().PixelGet(500, 200).value, 0xFF204060u);
}

TEST(LensBlurTest, AnInitThatCannotCopyLeavesTheEngineFinishedAndEmpty) {
    // Both failures: a tile of the copies cannot be allocated (the layer
    // holds pixels), and a work tile under the rectangle cannot be (the
    // layer is flat, so the copies need none).
    std::mt19937 rng(8);
    Tile32 painted;
    RandomTiles(painted, 300, 300, rng);
    Tile32 flat;
    Uniform(flat, 300, 300, TBpp32(0xFF102030u));
    for (const Tile32* img : {&painted, &flat}) {
        CLensBlur lens;
        const CFilterInfo info = kvtest::WholeJob(*img);
        bool ok = true;
        {
            kvtest::MallocLimit limit(1000);
            ok = lens.Init(&info, *img, 3, 2.0);
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(lens.Finished());
        EXPECT_EQ(lens.Work().AllocatedTileCount(), 0);
        lens.ProcessMT(0);
        EXPECT_EQ(lens.Work().AllocatedTileCount(), 0);
    }
}

TEST(LensBlurTest, RefusedSettingsAndEmptyRectangles) {
    Tile32 img;
    Uniform(img, 100, 100, TBpp32(0xFF102030u));
    CLensBlur lens;
    const CFilterInfo info = kvtest::WholeJob(img);
    EXPECT_FALSE(lens.Init(&info, img, CLensBlur::kMaxRadius + 1, 2.0));
    EXPECT_FALSE(lens.Init(&info, img, 3, 0.0));
    EXPECT_FALSE(lens.Init(&info, img, 3, std::nan("")));
    EXPECT_TRUE(lens.Finished());
    // A rectangle outside the image: finished at the first call, nothing done.
    CFilterInfo outside;
    outside.rect.Set(200, 0, 50, 50);
    ASSERT_TRUE(lens.Init(&outside, img, 3, 2.0));
    lens.Process(0);
    EXPECT_TRUE(lens.Finished());
    EXPECT_EQ(lens.Work().AllocatedTileCount(), 0);
}

}  // namespace
