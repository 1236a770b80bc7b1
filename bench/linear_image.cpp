// Whole-image operations of a window-sized 32-bit linear image, in megapixels
// per second (the Mpx rate), with a plain memcpy of the same bytes as the
// ceiling.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/image/blt.h"
#include "engine/image/image.h"

namespace {

using namespace neet;

// 2560 × 1440 is 3,686,400 pixels, about 3.69 Mpx or 14.7 MB at 32 bits per pass.
constexpr int kW = 2560;
constexpr int kH = 1440;

// Called after the loop, when iterations() is final; kIsRate divides the total megapixels by the
// elapsed time.
void CountPixels(benchmark::State& state) {
    state.counters["Mpx"] = benchmark::Counter(static_cast<double>(state.iterations()) * kW * kH / 1e6,
                                               benchmark::Counter::kIsRate);
}

// Half-transparent pixels of varying colour, so that blending does real work.
void Translucent(CImage32& img) {
    // Each pixel's four bytes come from x * 7 + y, x, y and x ^ y, cut to 8 bits; for example, x =
    // 1, y = 0 gives 7, 1, 0, 1.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            img.PixelSetNC(x, y,
                           Bpp32(static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(x),
                                 static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y)));
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint32_t> a(size_t{kW} * kH, 0xFF102030u), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(uint32_t));
        // DoNotOptimize and ClobberMemory keep the compiler from dropping a copy whose result is
        // never read.
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_Memcpy);

void BM_Fill(benchmark::State& state) {
    CImage32 img(kW, kH);
    for (auto _ : state) {
        img.Fill(Bpp32(0xFF102030u));
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_Fill);

void BM_FillRect(benchmark::State& state) {
    CImage32 img(kW, kH);
    for (auto _ : state) {
        // The same whole-image fill through the rectangle overload, so it can be set beside Fill.
        img.Fill(0, 0, kW, kH, Bpp32(0xFF102030u));
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_FillRect);

void BM_BltCopy(benchmark::State& state) {
    CImage32 src(kW, kH), dst(kW, kH);
    Translucent(src);
    for (auto _ : state) {
        dst.Blt(0, 0, &src);
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_BltCopy);

void BM_BltNormal(benchmark::State& state) {
    CImage32 src(kW, kH), dst(kW, kH);
    Translucent(src);
    CBltInfo<TBpp32> info;
    info.type = TBltType::Normal;
    for (auto _ : state) {
        state.PauseTiming();
        // The backdrop is reset to opaque grey outside the timing, so each Normal blend starts
        // from the same pixels instead of blending onto the previous result.
        dst.Fill(Bpp32(0xFF808080u));
        state.ResumeTiming();
        dst.Blt(&info, 0, 0, &src);
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_BltNormal);

void BM_FillChecker(benchmark::State& state) {
    CImage32 img(kW, kH);
    for (auto _ : state) {
        img.FillChecker(Bpp32(0xFFFFFFFFu), Bpp32(0xFFCCCCCCu), 16, 3, 5);
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_FillChecker);

void BM_MergeChecker(benchmark::State& state) {
    CImage32 src(kW, kH), img(kW, kH);
    Translucent(src);
    for (auto _ : state) {
        state.PauseTiming();
        // MergeChecker changes img in place, so it is restored from src with timing paused.
        img.Blt(0, 0, &src);
        state.ResumeTiming();
        img.MergeChecker(Bpp32(0xFFFFFFFFu), Bpp32(0xFFCCCCCCu), 16, 3, 5);
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_MergeChecker);

}  // namespace
