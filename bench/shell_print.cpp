// Rasterizing the A4 page into one image, on the workers and on one thread,
// and printing it onto an image page at the page's own resolution (128-row
// bands) and at twice it (256-row strips): time, the bands sent and skipped
// as white, and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <sys/resource.h>

#include <cstdlib>

#include "app/common/print_out_info.h"
#include "app/shell/rasterize_print.h"
#include "bench/support/a4_page.h"
#include "engine/base/thread.h"
#include "engine/image/image_tile.h"
#include "platform/vcl/printer.h"

namespace {

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_RasterizePage(benchmark::State& state) {
    neet::CMangaEngine& doc = kvbench::A4Page().Doc();
    neet::NSetMultiThread(state.range(0) != 0);
    TRasterizeChoice choice;
    for (auto _ : state) {
        neet::Tile32 out32;
        neet::Tile8 out8;
        benchmark::DoNotOptimize(RasterizeDocument(&doc, choice, false, out32, out8));
    }
    neet::NSetMultiThread(true);
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_RasterizePage)->Arg(1)->Arg(0)->ArgName("mt")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrintPage(benchmark::State& state) {
    neet::CMangaEngine& doc = kvbench::A4Page().Doc();
    const int dpi = static_cast<int>(state.range(0));
    const double scale = double(dpi) / doc.Dpi();
    vcl::TPrinterPage page;
    page.dpi = dpi;
    page.printableWidth = page.paperWidth = static_cast<int>(doc.width * scale);
    page.printableHeight = page.paperHeight = static_cast<int>(doc.height * scale);
    vcl::Printer()->PrintToImage(page);
    neet::CPrintOutInfo info;
    info.GetInfo(vcl::Printer());
    for (auto _ : state) PrintDocument_Print(vcl::Printer(), &doc, info, 0);
    vcl::Printer()->PrintToDevice();
    state.counters["sent"] = LastPrintStats().sent;
    state.counters["skipped"] = LastPrintStats().skipped;
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_PrintPage)->Arg(600)->Arg(1200)->ArgName("dpi")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
