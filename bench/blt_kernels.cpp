// Row-kernel throughput on 4096-pixel rows, in megapixels per second.
//
// Sources mix fully transparent, opaque and partly transparent pixels (as a
// painted layer does); destinations are either opaque (a filled layer) or a
// mix of alphas (a layer being painted on).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/image/blt.h"

namespace {

using namespace neet;

constexpr int kRow = 4096;

uint32_t MixedAlpha(std::mt19937& rng) {
    const int k = static_cast<int>(rng() % 4);
    return k == 0 ? 0u : k == 1 ? 255u : rng() % 256;
}

std::vector<TBpp32> Row32(uint32_t seed, bool opaque) {
    std::mt19937 rng(seed);
    std::vector<TBpp32> row(kRow);
    for (TBpp32& p : row) p = TBpp32((opaque ? 255u : MixedAlpha(rng)) << 24 | (rng() & 0xFFFFFFu));
    return row;
}

void SetRate(benchmark::State& state) {
    state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRow / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// 32 <- 32 with the kernel of the given code; range(0) = 1 for an opaque
// destination, 0 for mixed alphas.
void Blt32(benchmark::State& state, TBltType type) {
    const std::vector<TBpp32> src = Row32(1, false);
    const std::vector<TBpp32> base = Row32(2, state.range(0) != 0);
    std::vector<TBpp32> dst = base;
    CBltInfo<TBpp32> info;
    info.type = type;
    info.opacity = 200;
    const auto kernel = GetBltFunc(&info, src.data());
    for (auto _ : state) {
        // Restore now and then so repeated blending does not settle into one case.
        if ((state.iterations() & 63) == 0) dst = base;
        Blt(&info, kernel, src.data(), 0, dst.data(), 0, kRow);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    SetRate(state);
}

void BM_Normal(benchmark::State& s) { Blt32(s, TBltType::Normal); }
void BM_NormalDA(benchmark::State& s) { Blt32(s, TBltType::NormalDA); }
void BM_Mul(benchmark::State& s) { Blt32(s, TBltType::Mul); }
void BM_Overlay(benchmark::State& s) { Blt32(s, TBltType::Overlay); }
void BM_Div(benchmark::State& s) { Blt32(s, TBltType::Div); }
void BM_MulDA(benchmark::State& s) { Blt32(s, TBltType::MulDA); }
void BM_HslColor(benchmark::State& s) { Blt32(s, TBltType::HslColor); }
BENCHMARK(BM_Normal)->Arg(1)->Arg(0);
BENCHMARK(BM_NormalDA)->Arg(1)->Arg(0);
BENCHMARK(BM_Mul)->Arg(1);
BENCHMARK(BM_Overlay)->Arg(1);
BENCHMARK(BM_Div)->Arg(1);
BENCHMARK(BM_MulDA)->Arg(0);
BENCHMARK(BM_HslColor)->Arg(1);

// The brush paths: a dab's coverage (16-bit density or 8-bit) painted in one
// colour onto a colour layer with NormalDA. Coverage is 0 outside the dab,
// full in its core and graded on its rim.
template <class S> std::vector<S> Coverage(int max) {
    std::mt19937 rng(3);
    std::vector<S> row(kRow);
    for (int i = 0; i < kRow; ++i) {
        const int band = (i / 256) % 4;
        const int v = band == 0 ? 0 : band == 1 ? max : static_cast<int>(rng() % (max + 1));
        row[i] = S(static_cast<decltype(S::value)>(v));
    }
    return row;
}

template <class S> void BrushNormalDA(benchmark::State& state, int max) {
    const std::vector<S> src = Coverage<S>(max);
    const std::vector<TBpp32> base = Row32(4, state.range(0) != 0);
    std::vector<TBpp32> dst = base;
    CBltInfo<TBpp32> info;
    info.type = TBltType::NormalDA;
    info.color = TBpp32(0xFF3060C0u);
    info.opacity = 230;
    const auto kernel = GetBltFunc(&info, src.data());
    for (auto _ : state) {
        if ((state.iterations() & 63) == 0) dst = base;
        Blt(&info, kernel, src.data(), 0, dst.data(), 0, kRow);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    SetRate(state);
}

void BM_Brush16NormalDA(benchmark::State& s) { BrushNormalDA<TBpp16>(s, 65535); }
void BM_Brush8NormalDA(benchmark::State& s) { BrushNormalDA<TBpp8>(s, 255); }
BENCHMARK(BM_Brush16NormalDA)->Arg(1)->Arg(0);
BENCHMARK(BM_Brush8NormalDA)->Arg(1)->Arg(0);

}  // namespace
