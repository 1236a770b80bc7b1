// The hot blend kernels beside pixman's nearest operations, in one process.
//
// Machines that run this are shared and their load moves, so each benchmark
// interleaves the two: every iteration restores the destination, times our
// kernel over it, restores it again and times pixman's composite over the same
// pixels (pixman reads them as premultiplied; only the speed matters here).
// The counters give both rates and "x_pixman", our speed over pixman's, which
// the load barely moves. The last argument picks the row set (0 portable, 1
// AVX2, 2 AVX-512); a set the processor lacks is skipped.
//
// Cases: 32 <- 32 Normal and NormalDA (pixman: OVER of a8r8g8b8), and the brush
// path 32 <- 8 NormalDA (pixman: OVER of a solid colour through an a8 mask), onto
// opaque, mixed and transparent destinations, with coverage in bands (runs of 0,
// 255 and graded values, as a dab has) or random; on 64 rows of 4096 pixels
// (they stay in cache) and on a 4096 x 4096 image (memory).
//
// BM_Layers is the all-core composite: 20 layers of 4000 x 4000 onto a
// transparent image with NormalDA, one band of rows per thread, row by row
// through all layers; beside it the same loop with pixman, and with memcpy in
// place of the blend (the memory bound).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "engine/image/blt.h"

namespace {

using namespace neet;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 4096;

enum Kind { kNormal, kNormalDA, kBrush };
enum Dest { kOpaque, kMixed, kClear };
enum Cover { kBands, kRandom };

uint32_t Alpha(std::mt19937& rng, Dest d) {
    if (d == kOpaque) return 255;
    if (d == kClear) return 0;
    const uint32_t k = rng() % 4;
    return k == 0 ? 0u : k == 1 ? 255u : rng() % 256;
}

// A painted layer: per pixel empty, opaque or anything.
void FillPixels(std::vector<uint32_t>& p, uint32_t seed, Dest d) {
    std::mt19937 rng(seed);
    for (uint32_t& v : p) v = Alpha(rng, d) << 24 | (rng() & 0xFFFFFFu);
}

// Coverage in 256-pixel bands of 0, 255 and graded values, or random.
void FillCoverage(std::vector<uint8_t>& p, Cover c) {
    std::mt19937 rng(3);
    for (size_t i = 0; i < p.size(); ++i) {
        const size_t band = (i / 256 + i / kWidth) % 4;
        const uint32_t graded = rng() % 256;
        p[i] = static_cast<uint8_t>(c == kRandom ? graded : band == 0 ? 0 : band == 1 ? 255 : graded);
    }
}

bool UseVariant(benchmark::State& state, int64_t v) {
    if (SetBltVariant(static_cast<TBltVariant>(v))) return true;
    state.SkipWithError("row set not supported here");
    return false;
}

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// args: kind, destination, coverage, rows (64: in cache, 4096: in memory), row set.
void BM_Compare(benchmark::State& state) {
    const Kind kind = static_cast<Kind>(state.range(0));
    const Dest dest = static_cast<Dest>(state.range(1));
    const Cover cover = static_cast<Cover>(state.range(2));
    const int rows = static_cast<int>(state.range(3));
    if (!UseVariant(state, state.range(4))) return;
    const size_t n = static_cast<size_t>(kWidth) * rows;

    std::vector<uint32_t> src(n), base(n), dst(n);
    std::vector<uint8_t> cov(n);
    FillPixels(src, 1, kMixed);
    FillPixels(base, 2, dest);
    FillCoverage(cov, cover);

    CBltInfo<TBpp32> info;
    info.type = kind == kNormal ? TBltType::Normal : TBltType::NormalDA;
    info.opacity = 255;
    info.color = TBpp32(0xFF3060C0u);
    const auto* s32 = reinterpret_cast<const TBpp32*>(src.data());
    const auto* s8 = reinterpret_cast<const TBpp8*>(cov.data());
    auto* d32 = reinterpret_cast<TBpp32*>(dst.data());
    const auto k32 = GetBltFunc(&info, s32);
    const auto k8 = GetBltFunc(&info, s8);

    const int stride = kWidth * 4;
    pixman_image_t* pd = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, rows, dst.data(), stride);
    pixman_image_t* ps = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, rows, src.data(), stride);
    pixman_image_t* pm = pixman_image_create_bits(PIXMAN_a8, kWidth, rows, reinterpret_cast<uint32_t*>(cov.data()),
                                                  kWidth);
    const pixman_color_t colour = {0x3030, 0x6060, 0xC0C0, 0xFFFF};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);

    double ours = 0, theirs = 0;
    for (auto _ : state) {
        std::memcpy(dst.data(), base.data(), n * 4);
        auto t0 = Clock::now();
        for (int y = 0; y < rows; ++y) {
            const size_t o = static_cast<size_t>(y) * kWidth;
            if (kind == kBrush) {
                Blt(&info, k8, s8 + o, 0, d32 + o, 0, kWidth);
            } else {
                Blt(&info, k32, s32 + o, 0, d32 + o, 0, kWidth);
            }
        }
        ours += Seconds(t0);
        benchmark::DoNotOptimize(dst.data());
        std::memcpy(dst.data(), base.data(), n * 4);
        t0 = Clock::now();
        if (kind == kBrush) {
            pixman_image_composite32(PIXMAN_OP_OVER, solid, pm, pd, 0, 0, 0, 0, 0, 0, kWidth, rows);
        } else {
            pixman_image_composite32(PIXMAN_OP_OVER, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, kWidth, rows);
        }
        theirs += Seconds(t0);
        benchmark::DoNotOptimize(dst.data());
    }
    const double pixels = static_cast<double>(n) * static_cast<double>(state.iterations());
    state.counters["MPix/s"] = pixels / ours / 1e6;
    state.counters["pixman_MPix/s"] = pixels / theirs / 1e6;
    state.counters["x_pixman"] = theirs / ours;
    for (pixman_image_t* p : {pd, ps, pm, solid}) pixman_image_unref(p);
}

void CompareArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "dst", "cover", "rows", "set"});
    const struct {
        Kind kind;
        Dest dest;
        Cover cover;
    } cases[] = {
        {kNormal, kOpaque, kBands},  {kNormalDA, kOpaque, kBands}, {kNormalDA, kMixed, kBands},
        {kNormalDA, kClear, kBands}, {kBrush, kOpaque, kBands},    {kBrush, kMixed, kBands},
        {kBrush, kClear, kBands},    {kBrush, kMixed, kRandom},
    };
    for (int rows : {64, kWidth}) {
        for (const auto& c : cases) {
            for (int set = 0; set < 3; ++set) b->Args({c.kind, c.dest, c.cover, rows, set});
        }
    }
}
BENCHMARK(BM_Compare)->Apply(CompareArgs)->Unit(benchmark::kMillisecond)->MinTime(0.3);

// ---- all cores ------------------------------------------------------------------

constexpr int kLayerEdge = 4000;
constexpr int kLayers = 20;

// The layers and the image, filled once: rows are copied from a few random
// rows, so filling 1.3 GB stays quick while every byte is its own memory.
struct CLayers {
    std::vector<std::vector<uint32_t>> layers;
    std::vector<uint32_t> image;
    CLayers() : layers(kLayers), image(static_cast<size_t>(kLayerEdge) * kLayerEdge) {
        std::mt19937 rng(5);
        std::vector<std::vector<uint32_t>> patterns(61, std::vector<uint32_t>(kLayerEdge));
        for (std::vector<uint32_t>& row : patterns) {
            // Blocks of 64 pixels: half empty, a quarter opaque, a quarter any alpha.
            for (int x0 = 0; x0 < kLayerEdge; x0 += 64) {
                const uint32_t k = rng() % 4;
                for (int x = x0; x < std::min(kLayerEdge, x0 + 64); ++x) {
                    const uint32_t a = k <= 1 ? 0u : k == 2 ? 255u : rng() % 256;
                    row[x] = a << 24 | (rng() & 0xFFFFFFu);
                }
            }
        }
        for (int l = 0; l < kLayers; ++l) {
            layers[l].resize(image.size());
            for (int y = 0; y < kLayerEdge; ++y) {
                std::memcpy(&layers[l][static_cast<size_t>(y) * kLayerEdge], patterns[(y * 7 + l * 13) % 61].data(),
                            kLayerEdge * 4);
            }
        }
    }
};

CLayers& Layers() {
    static CLayers layers;
    return layers;
}

// One composite of all layers on every core: 0 our NormalDA, 1 pixman OVER,
// 2 memcpy; the seconds it took.
double Composite(int how) {
    CLayers& L = Layers();
    const int threads = static_cast<int>(std::thread::hardware_concurrency());
    CBltInfo<TBpp32> info;
    info.type = TBltType::NormalDA;
    const auto kernel = GetBltFunc(&info, static_cast<const TBpp32*>(nullptr));
    auto band = [&](int t) {
        const int y0 = kLayerEdge * t / threads, y1 = kLayerEdge * (t + 1) / threads;
        for (int y = y0; y < y1; ++y) {
            const size_t o = static_cast<size_t>(y) * kLayerEdge;
            uint32_t* d = &L.image[o];
            std::memset(d, 0, kLayerEdge * 4);
            pixman_image_t* dstRow = how == 1
                                         ? pixman_image_create_bits(PIXMAN_a8r8g8b8, kLayerEdge, 1, d, kLayerEdge * 4)
                                         : nullptr;
            for (int l = 0; l < kLayers; ++l) {
                const uint32_t* s = &L.layers[l][o];
                if (how == 0) {
                    Blt(&info, kernel, reinterpret_cast<const TBpp32*>(s), 0, reinterpret_cast<TBpp32*>(d), 0,
                        kLayerEdge);
                } else if (how == 1) {
                    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kLayerEdge, 1,
                                                                   const_cast<uint32_t*>(s), kLayerEdge * 4);
                    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dstRow, 0, 0, 0, 0, 0, 0, kLayerEdge, 1);
                    pixman_image_unref(src);
                } else {
                    std::memcpy(d, s, kLayerEdge * 4);
                }
            }
            if (dstRow != nullptr) pixman_image_unref(dstRow);
        }
    };
    const auto t0 = Clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(band, t);
    for (std::thread& t : pool) t.join();
    benchmark::DoNotOptimize(L.image.data());
    return Seconds(t0);
}

// The three composites interleaved; the argument is our row set.
void BM_Layers(benchmark::State& state) {
    if (!UseVariant(state, state.range(0))) return;
    Layers();
    double secs[3] = {0, 0, 0};
    for (auto _ : state) {
        for (int how = 0; how < 3; ++how) secs[how] += Composite(how);
    }
    const double pixels = double{kLayerEdge} * kLayerEdge * kLayers * static_cast<double>(state.iterations());
    state.counters["MPix/s"] = pixels / secs[0] / 1e6;
    state.counters["pixman_MPix/s"] = pixels / secs[1] / 1e6;
    state.counters["memcpy_MPix/s"] = pixels / secs[2] / 1e6;
    state.counters["x_pixman"] = secs[1] / secs[0];
    state.counters["of_memcpy"] = secs[2] / secs[0];
    state.counters["threads"] = std::thread::hardware_concurrency();
}
BENCHMARK(BM_Layers)->ArgName("set")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
