// Growing and shrinking a soft 7000 × 10000 selection (a dozen ellipses with
// 24-pixel soft edges, whole tiles inside them flat): grown by 32 with the
// disc and with the square, shrunk by 100 with the square, on threads and
// serially (multithreading off), beside a plain sliding maximum (minimum)
// of the same selection as a linear image, one row and one column at a time
// through a monotone queue. Items are pixels of the selection.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/thread.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/mask_morphology.h"

namespace {

using neet::Tile8;

constexpr int kW = 7000, kH = 10000;

const std::vector<uint8_t>& SelectionPixels() {
    static const std::vector<uint8_t>* px = [] {
        auto* v = new std::vector<uint8_t>(size_t{kW} * kH, 0);
        neet::NSrand(3);
        for (int i = 0; i < 12; ++i) {
            const double cx = neet::NRand() % kW, cy = neet::NRand() % kH;
            const double rx = 300 + neet::NRand() % 1500, ry = 300 + neet::NRand() % 1500;
            for (int y = std::max(0, int(cy - ry)); y < std::min(kH, int(cy + ry)); ++y) {
                for (int x = std::max(0, int(cx - rx)); x < std::min(kW, int(cx + rx)); ++x) {
                    // Distance inside the rim, roughly in pixels.
                    const double d = (1 - std::hypot((x - cx) / rx, (y - cy) / ry)) * std::min(rx, ry);
                    const int value = static_cast<int>(std::clamp(d / 24 * 255, 0.0, 255.0));
                    uint8_t& p = (*v)[size_t(y) * kW + x];
                    p = std::max<uint8_t>(p, static_cast<uint8_t>(value));
                }
            }
        }
        return v;
    }();
    return *px;
}

const Tile8& Selection() {
    static Tile8* sel = [] {
        neet::CImage8 linear;
        linear.Resize(kW, kH);
        std::copy(SelectionPixels().begin(), SelectionPixels().end(), &linear.PixelAddress(0, 0)->value);
        auto* t = new Tile8;
        t->Copy(linear);
        for (int row = 0; row < t->Rows(); ++row)
            for (int col = 0; col < t->Cols(); ++col) t->OptimizeTile(col, row, true);
        return t;
    }();
    return *sel;
}

// The sliding maximum (or minimum) of half-width r along every row, then
// every column, with the outside counting as 0.
void SlidingExtreme(std::vector<uint8_t>& img, int r, bool max) {
    std::vector<uint8_t> line, out;
    const auto beats = [max](uint8_t a, uint8_t b) { return max ? a >= b : a <= b; };
    const auto run = [&](int n) {
        out.assign(n, 0);
        std::deque<int> q;  // positions of a monotone run of values
        const auto value = [&](int p) -> uint8_t { return p < 0 || p >= n ? 0 : line[p]; };
        for (int p = -r; p < n + r; ++p) {
            while (!q.empty() && beats(value(p), value(q.back()))) q.pop_back();
            q.push_back(p);
            const int centre = p - r;
            if (centre < 0) continue;
            while (q.front() < centre - r) q.pop_front();
            if (centre < n) out[centre] = value(q.front());
        }
    };
    line.resize(kW);
    for (int y = 0; y < kH; ++y) {
        std::copy_n(img.begin() + size_t(y) * kW, kW, line.begin());
        run(kW);
        std::copy(out.begin(), out.end(), img.begin() + size_t(y) * kW);
    }
    line.resize(kH);
    for (int x = 0; x < kW; ++x) {
        for (int y = 0; y < kH; ++y) line[y] = img[size_t(y) * kW + x];
        run(kH);
        for (int y = 0; y < kH; ++y) img[size_t(y) * kW + x] = out[y];
    }
}

// range(0): 0 grow 32 round, 1 grow 32 square, 2 shrink 100 square;
// range(1): 0 threads, 1 serial, 2 the linear reference (squares only).
void BM_MaskMorphology(benchmark::State& state) {
    static const char* const kOps[] = {"grow 32 round", "grow 32 square", "shrink 100 square"};
    static const char* const kModes[] = {"tiles, threads", "tiles, serial", "linear sliding extreme"};
    const int op = static_cast<int>(state.range(0)), mode = static_cast<int>(state.range(1));
    Selection();
    Tile8 img, tmp;
    std::vector<uint8_t> linear;
    for (auto _ : state) {
        state.PauseTiming();
        neet::NSetMultiThread(mode != 1);
        if (mode == 2)
            linear = SelectionPixels();
        else
            img.Copy(Selection());
        state.ResumeTiming();
        if (mode == 2) {
            SlidingExtreme(linear, op == 2 ? 100 : 32, op != 2);
        } else if (op == 0) {
            neet::ExtendRound(&img, 32, nullptr);
        } else if (op == 1) {
            neet::ExtendX(&img, &tmp, 32, nullptr);
            neet::ExtendY(&tmp, &img, 32, nullptr);
        } else {
            neet::ShrinkX(&img, &tmp, 100, nullptr);
            neet::ShrinkY(&tmp, &img, 100, nullptr);
        }
    }
    neet::NSetMultiThread(true);
    state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
    state.SetLabel(std::string(kOps[op]) + ", " + kModes[mode]);
}
BENCHMARK(BM_MaskMorphology)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({2, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
