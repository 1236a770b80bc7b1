// The parallel drivers: one tile row per worker gives the same pixels as the
// serial fan-out and the serial tiled driver, on the fixture and on random
// documents; the rows they run; a cancel that stops them is reported.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/document/compositor.h"
#include "engine/document/engine.h"
#include "tests/engine/document/compositor_test_support.h"
#include "tests/engine/document/document_test_support.h"
#include "tests/support/report_clock.h"

namespace neet {
namespace {

using kvtest::CompositeDoc;
using kvtest::CompositeFixture;
using kvtest::FillRect;
using kvtest::SamePixels;

// Sets the multithreading switch for one scope.
class MultiThread {
public:
    explicit MultiThread(bool on) : saved_(NMultiThread()) { NSetMultiThread(on); }
    ~MultiThread() { NSetMultiThread(saved_); }
    MultiThread(const MultiThread&) = delete;
    MultiThread& operator=(const MultiThread&) = delete;

private:
    bool saved_;
};

void Fast(Tile32& out, CMangaEngine& doc, const CRasterizeOption& option, bool threads) {
    MultiThread mt(threads);
    out.Resize(doc.width, doc.height);
    EXPECT_TRUE(RasterizeFast(&out, nullptr, &doc, option, nullptr));
}

// Equal pixels, where a fully transparent pixel equals 0: the serial tiled
// driver optimises its tiles, which zeroes the colour of such pixels.
::testing::AssertionResult SameShownPixels(const Tile32& a, const Tile32& b) {
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const TBpp32 p = a.PixelGet(x, y), q = b.PixelGet(x, y);
            if (p.value != q.value && (p.a != 0 || q.a != 0))
                return ::testing::AssertionFailure()
                       << std::hex << "pixel " << x << "," << y << ": " << p.value << " vs " << q.value;
        }
    }
    return ::testing::AssertionSuccess();
}

// The document on 12 workers, on one, and through the serial tiled driver.
void ExpectSameEveryWay(CMangaEngine& doc, const CRasterizeOption& option) {
    Tile32 threaded, serial, tiled;
    Fast(threaded, doc, option, true);
    Fast(serial, doc, option, false);
    tiled.Resize(doc.width, doc.height);
    doc.raster->Rasterize(&tiled, option);
    EXPECT_TRUE(SamePixels(threaded, serial));
    EXPECT_TRUE(SameShownPixels(threaded, tiled));
}

TEST(CompositorParallel, TheFixtureIsTheSameOnTwelveWorkersOnOneAndTiled) {
    CompositeFixture f;
    CRasterizeOption option;
    ExpectSameEveryWay(f.doc, option);
    Tile32 threaded;
    Fast(threaded, f.doc, option, true);
    EXPECT_TRUE(SamePixels(threaded, kvtest::CompositeReference(f.doc, option).Image()));
    option.includeDraft = true;
    option.halftoneGray = true;
    ExpectSameEveryWay(f.doc, option);
}

// 20 layers of every depth in nested normal and pass-through folders, with
// clipping groups, masks, stencils, screens, offsets, hidden and draft
// layers, 13 tile rows high so that the rows take two batches of workers.
struct RandomDoc : CompositeDoc {
    explicit RandomDoc(unsigned seed) : CompositeDoc(300, 1650), rng(seed) {
        // A painted bottom layer, so that the blend modes have colours to work on.
        kvtest::Paint(Add(LayerType32Bpp, nextId++)->image32, 0, 0, doc.width, doc.height, 0);
        Emit(-1, 0, 19);
    }

    int R(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    // Up to `budget` entries into folder `parent`, members before their
    // folder; the number emitted.
    int Emit(int parent, int depth, int budget) {
        int used = 0;
        while (used < budget) {
            if (depth < 2 && budget - used >= 3 && R(3) == 0) {
                const int id = nextId++;
                const int members = Emit(id, depth + 1, std::min(budget - used - 1, 1 + R(5)));
                CMangaLayer* f = Add(LayerTypeFolder, id, parent);
                f->SetMode(R(3) == 0 ? LayerModeThrough : static_cast<TLayerMode>(1 + R(20)));
                Flags(f);
                used += members + 1;
                continue;
            }
            static constexpr TLayerType kKinds[] = {LayerType1Bpp,  LayerType8Bpp,  LayerType32Bpp, LayerType32Bpp,
                                                    LayerType64Bpp, LayerType32Bpp, LayerTypeVector};
            CMangaLayer* l = Add(kKinds[R(7)], nextId++, parent);
            l->SetMode(R(2) == 0 ? LayerModeNormal : static_cast<TLayerMode>(1 + R(20)));
            l->SetColor(TBpp32(0xFF000000u | static_cast<uint32_t>(rng() & 0xFFFFFF)));
            Flags(l);
            l->SetClipping(R(3) == 0);
            l->SetMasking(R(6) == 0);
            l->SetMaskingType(R(2));
            const int x = R(250) - 20, y = R(1500) - 20, w = 20 + R(250), h = 20 + R(900), seed = R(1000);
            switch (l->kind) {
            case LayerType1Bpp: kvtest::Paint(l->image1, x, y, w, h, seed); break;
            case LayerType8Bpp:
                kvtest::Paint(l->image8, x, y, w, h, seed);
                if (R(2) == 0) {
                    l->SetHalftone(HALFTONE_CIRCLE, 30 + R(40), true);
                    l->UpdateHalftone();
                }
                break;
            case LayerType32Bpp:
                if (R(3) == 0) {
                    l->image32.Resize(doc.width + kTileEdge, doc.height);
                    l->SetOffset(-kTileEdge, 0);
                }
                kvtest::Paint(l->image32, x, y, w, h, seed);
                break;
            case LayerType64Bpp: kvtest::Paint(l->image64, x, y, w, h, seed); break;
            case LayerTypeVector: {
                // Soft and sharp shapes across tile rows, drawn by each worker
                // into its own rows.
                CMangaVector* e = l->objects.add(nullptr);
                e->SetEllipse(x, y, w, h);
                e->prop.aa = true;
                e->prop.alpha = 200;
                CMangaVector* f = l->objects.add(nullptr);
                f->SetFrame(
                    {{x + 5.5, y + 3.0}, {x + w + 0.0, y + 20.0}, {x + w - 10.0, y + h + 0.0}, {x + 0.0, y + h - 7.5}},
                    6);
                f->prop.aa = true;
                CMangaVector* r = l->objects.add(nullptr);
                r->SetRect(x + w / 4, y + h / 4, w / 2, h / 2);
                r->rot = 0.4;
                r->prop.color = TBpp32(0xFF3080C0u);
                break;
            }
            default: break;
            }
            ++used;
        }
        return used;
    }
    void Flags(CMangaLayer* l) {
        l->SetAlpha(static_cast<uint8_t>(R(4) == 0 ? 255 : R(256)));
        l->SetVisible(R(10) != 0);
        l->SetDraft(R(8) == 0);
    }

    std::mt19937 rng;
    int nextId = 1;
};

TEST(CompositorParallel, RandomDocumentsAreTheSameOnTwelveWorkersOnOneAndTiled) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        RandomDoc d(seed);
        ASSERT_EQ(d.doc.layers.Count(), 20);
        CRasterizeOption option;
        ExpectSameEveryWay(d.doc, option);
        option.bgColor = TBpp32(0);
        option.includeDraft = true;
        ExpectSameEveryWay(d.doc, option);
    }
}

TEST(CompositorParallel, TheEightBitDestinationTakesTheDarknessAndTheOtherStaysUnwritten) {
    CompositeFixture f;
    Tile32 colour;
    Fast(colour, f.doc, CRasterizeOption(), true);
    Tile8 dark;
    dark.Resize(f.doc.width, f.doc.height);
    EXPECT_TRUE(RasterizeFast(nullptr, &dark, &f.doc, CRasterizeOption(), nullptr));
    for (int y = 0; y < f.doc.height; y += 7) {
        for (int x = 0; x < f.doc.width; x += 5) {
            TBpp8 expected(0);
            CBltInfo<TBpp8> info;
            const TBpp32 p = colour.PixelGet(x, y);
            Blt(&info, &p, 0, &expected, 0, 1);
            ASSERT_EQ(dark.PixelGet(x, y).value, expected.value) << x << "," << y;
        }
    }
}

// Cancelled at the first report, after the first batch of 12 rows: the
// 13th row stays as it was and the driver says so.
TEST(CompositorParallel, ACancelledRunLeavesTheLaterRowsAndReportsFalse) {
    kvtest::EveryReportPasses clock;
    RandomDoc d(4);
    const auto cancel = [](CCallbackInfo) { return false; };
    Tile32 out;
    out.Resize(d.doc.width, d.doc.height);
    EXPECT_FALSE(RasterizeFast(&out, nullptr, &d.doc, CRasterizeOption(), cancel));
    EXPECT_EQ(out.PixelGet(10, 12 * kTileEdge - 1).value >> 24, 0xFFu);
    EXPECT_EQ(out.PixelGet(10, 12 * kTileEdge).value, 0u);
    Tile8 bucket;
    bucket.Resize(d.doc.width, d.doc.height);
    EXPECT_FALSE(RasterizeBucketFast(&bucket, &d.doc, CRasterizeOption(), TBpp32(0), nullptr, cancel));
    EXPECT_TRUE(RasterizeBucketFast(&bucket, &d.doc, CRasterizeOption(), TBpp32(0), nullptr, nullptr));
}

TEST(CompositorParallel, TheBucketDriverRunsTheRowsItsRectangleTouches) {
    CompositeDoc d(20, 512);
    FillRect(d.Add(LayerType32Bpp, 1)->image32, 0, 0, 20, 512, TBpp32(0xFF102030u));
    Tile8 out;
    out.Resize(20, 512);
    FillRect(out, 0, 0, 20, 512, TBpp8(7));
    const NRECT rows(0, 200, 10, 56);  // ends on row 2's first line
    EXPECT_TRUE(RasterizeBucketFast(&out, &d.doc, CRasterizeOption(), TBpp32(0), &rows, nullptr));
    for (int r = 0; r < 4; ++r) EXPECT_EQ(out.PixelGet(3, r * kTileEdge + 5).value, r == 1 || r == 2 ? 255 : 7) << r;
}

}  // namespace
}  // namespace neet
