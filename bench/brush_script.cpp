// Script brushes: a script that fills a 64-point polygon per dab along a
// 2,000-pixel stroke on a 6000 × 8500 32-bit layer, drawing directly into the
// layer (mode 0) or into the stroke density that the write-back composites
// (mode 1), reported as dabs/s; the host's own cost per dab (interpolation,
// the protected call, the bookkeeping) with an empty main; and the brush
// preview of 200 × 60 per brush type, in milliseconds.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/base/text.h"
#include "engine/brush/brush_preview.h"
#include "engine/brush/manga_brush.h"
#include "engine/document/density.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace {

using namespace neet;

// Layer size of the canvas shared by every benchmark in this file; the stroke below runs from x
// 2000 to 4000 at y 4000, well inside it.
constexpr int kW = 6000, kH = 8500;

// Dabs reported placed by CountingScript; BM_ScriptPolygonStroke zeroes it before its timing loop
// and reads it after, so the counters cover all iterations together.
int64_t g_dabs = 0;

// A script file in a folder of its own; returns its absolute path.
std::wstring ScriptFile(const std::string& name, const std::string& text) {
    // The folder is created once, on the first call; if mkdtemp fails, files go straight into
    // /tmp. Later calls write into the same folder and overwrite a file of the same name.
    static const std::string folder = [] {
        char pattern[] = "/tmp/kv_bench_script_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    const std::string path = folder + "/" + name;
    // The temporary stream is flushed and closed at the end of this statement, so the script is
    // complete on disk before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return utf8_to_unicode(path);
}

// Stands in for the program renderer: forwards each dab to DrawProgram and counts only those it
// reports as placed.
void CountingScript(CMangaBrush& brush, CMangaBrushParam& param, int u, double t, bool& placed) {
    brush.DrawProgram(&param, u, t, placed);
    if (placed) ++g_dabs;
}

// Bands of 2500 × 250 every 400 rows, shifted by (y * 7) % 3000 (at y = 400, x starts at 2800);
// copy snapshots the painted layer and density matches its size.
struct Canvas {
    Tile32 layer, copy;
    CMangaDensity density;
    Canvas() {
        layer.Resize(kW, kH);
        CFillInfo<TBpp32> f;
        f.type = kFillCopy;
        f.color = TBpp32(0xFF80A0C0u);
        for (int y = 0; y < kH; y += 400) layer.Fill(&f, (y * 7) % 3000, y, 2500, 250);
        copy.Copy(layer);
        density.ResizeDensity(kW, kH);
    }
};

// Built on first use and never freed; nothing here restores it between benchmarks, so each run
// starts from whatever the previous one left.
Canvas& SharedCanvas() {
    static Canvas* canvas = new Canvas;
    return *canvas;
}

// range(0): the drawing mode.
void BM_ScriptPolygonStroke(benchmark::State& state) {
    // The mode is baked into the script text through bs_setmode, so each argument rewrites
    // polygon.bs before the brush loads it.
    const int mode = static_cast<int>(state.range(0));
    const std::wstring file = ScriptFile("polygon.bs",
                                         "function main(x, y, p)\n"
                                         "  bs_setmode(" +
                                             std::to_string(mode) +
                                             ")\n"
                                             "  local r = bs_width() / 2\n"
                                             "  for i = 0, 63 do\n"
                                             "    local a = i * math.pi / 32\n"
                                             "    bs_polygon(x + r * math.cos(a), y + r * math.sin(a))\n"
                                             "  end\n"
                                             "  bs_fill(20, 40, 80, 255)\n"
                                             "end\n");
    Canvas& canvas = SharedCanvas();
    CBrushInfo info;
    info.SetProgram();
    info.scriptFile = file;
    info.pressWidth = false;
    info.SetSize(20, true);
    CBrushStroke stroke;
    stroke.SetInfo(&info);
    stroke.average3 = false;
    // 101 samples 20 px apart, x 2000 to 4000 (2000 + 20 × 100), y alternating between 4000 and
    // 4001.
    for (int i = 0; i <= 100; ++i) stroke.points.emplace_back(2000 + 20.0 * i, 4000 + (i % 2), 1.0, 0.0, 0);
    CMangaBrushUpdateInfo update;
    update.size = 20;
    CMangaBrush brush;
    brush.SetType(BRUSH_PROGRAM);
    brush.SetRenderer(BRUSH_PROGRAM, CountingScript);
    brush.Set32(&canvas.layer, &canvas.copy, &canvas.density, nullptr);
    // Reset here rather than per iteration: dabs/s divides the total by the whole timed run.
    g_dabs = 0;
    for (auto _ : state) {
        brush.UpdateSeed();
        NRECT out;
        // Each iteration redraws the full stroke from its first to its last sample, then
        // LastProgram finishes it at the last point.
        brush.Update(&stroke, &update, 0, stroke.Count() - 1, &out);
        const CStrokePoint& last = stroke.points.back();
        brush.LastProgram(&stroke, &update, last.x, last.y, last.pressure);
        benchmark::DoNotOptimize(out);
    }
    // A script error marks the run as skipped with the script's own message.
    if (!brush.program.errorText.empty()) state.SkipWithError(brush.program.errorText.c_str());
    state.counters["dabs/s"] = benchmark::Counter(static_cast<double>(g_dabs), benchmark::Counter::kIsRate);
    // With 101 dabs per stroke over 5 iterations, g_dabs is 505 and this gives 101.
    state.counters["dabs/stroke"] = static_cast<double>(g_dabs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScriptPolygonStroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One dab of a script whose main does nothing, the stroke already loaded.
void BM_ScriptEmptyMain(benchmark::State& state) {
    const std::wstring file = ScriptFile("empty.bs", "function main(x, y, p) end\n");
    Canvas& canvas = SharedCanvas();
    CBrushInfo info;
    info.SetProgram();
    info.scriptFile = file;
    CBrushStroke stroke;
    stroke.SetInfo(&info);
    stroke.points = {CStrokePoint(100, 100, 1, 0, 0), CStrokePoint(140, 100, 1, 0, 0)};
    CMangaBrushUpdateInfo update;
    CMangaBrush brush;
    brush.SetType(BRUSH_PROGRAM);
    brush.Set32(&canvas.layer, &canvas.copy, &canvas.density, nullptr);
    CMangaBrushParam param(&stroke, &update, 5, 2.5);
    bool drawn = false;
    // The first put is drawn once before timing, so the loop measures only the dabs that follow
    // it.
    brush.SetFirstPut(true);
    brush.DrawProgram(&param, 0, 0.0, drawn);
    brush.SetFirstPut(false);
    double t = 0;
    for (auto _ : state) {
        // Each dab starts from an empty rectangle rather than one grown by earlier calls.
        param.rect.SetNull();
        brush.DrawProgram(&param, 0, t, drawn);
        // t climbs by 0.01 from 0 to about 0.9, then wraps to 0.
        t = t < 0.9 ? t + 0.01 : 0.0;
    }
    if (!brush.program.errorText.empty()) state.SkipWithError(brush.program.errorText.c_str());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptEmptyMain);

// range(0): the brush type (9: a script drawing a circle per dab).
void BM_BrushPreview(benchmark::State& state) {
    CBrushInfo brush;
    brush.SetType(static_cast<int>(state.range(0)));
    brush.SetSize(20, true);
    // Only the script type needs a file: one ellipse of the brush width per dab.
    if (brush.type == BRUSH_PROGRAM)
        brush.scriptFile = ScriptFile("preview.bs",
                                      "function main(x, y, p) bs_ellipse(x, y, bs_width(), bs_width(), "
                                      "0, 0, 0, 0, 255) end\n");
    CImage32 image(200, 60);
    int seed = 1;
    // A new seed per call, so each preview is drawn from a different seed.
    for (auto _ : state) benchmark::DoNotOptimize(BrushPreview(&brush, &image, seed++, true, 0));
}
// Types 0 to 9, plus 14 and 16.
BENCHMARK(BM_BrushPreview)->DenseRange(0, 9)->Arg(14)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
