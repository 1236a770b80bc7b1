// Autosave's pacing on the user-interface thread: a painted 50-layer
// 6000 × 8000 document copied slice by slice as the main window's drawing
// ticks do (AutoSaveSlice, about 100 ms of layer steps a slice), beside the
// one-go kvi save of the same document in the same run.
//
// Counters: "longest_slice_ms" the longest slice (the longest the window
// stays unresponsive), "ticks" the slices of one run, "run_ms" the run's
// time over all its slices, "merge_ms" the join of the pair into one kvp,
// "kvi_save_ms" the one-go save of the same document.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "app/shell/main_form.h"
#include "bench/painted_layer.h"
#include "engine/base/file.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/formats/native/autosave.h"
#include "engine/formats/native/kvi_save.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The saver's own waits (60 s, 5 s) pass on this clock at once.
uint64_t gNow = 0;
uint64_t Tick() { return gNow; }

void BM_AutoSavePacing50Layers(benchmark::State& state) {
    static neet::CMangaSystem system;
    static std::unique_ptr<neet::CMangaEngine> doc = kvbench::BandedDocument(system, 6000, 8000, 50, 700);
    neet::CMangaUndo undo(doc.get());
    const std::wstring dir = neet::NTempPath();
    const std::wstring kvi = dir + L"kv-bench-pacing.kvi", bin = dir + L"kv-bench-pacing.kvibin",
                       kvp = dir + L"kv-bench-pacing.kvp";
    double longest = 0, run = 0, merge = 0, save = 0;
    int ticks = 0;
    for (auto _ : state) {
        neet::CMangaAutoSave saver(Tick);
        undo.PushUndoLayerProp(0, doc->LayerAt(0)->prop, "Prop");
        doc->Edit();
        saver.NeedProcess(doc.get(), &undo);
        gNow += 60000;
        ticks = 0;
        run = 0;
        int code = neet::CMangaAutoSave::kNothing;
        while (code != neet::CMangaAutoSave::kDone && code != neet::CMangaAutoSave::kFailed) {
            if (!saver.NeedProcess(doc.get(), &undo)) break;
            const Clock::time_point t0 = Clock::now();
            code = AutoSaveSlice([&] { return saver.Process(doc.get(), &undo, kvi, bin, false); },
                                 [&] { return saver.layerIndex; })
                       .code;
            const double ms = Ms(t0, Clock::now());
            longest = std::max(longest, ms);
            run += ms;
            ++ticks;
        }
        if (code != neet::CMangaAutoSave::kDone) state.SkipWithError("run did not finish");
        Clock::time_point t0 = Clock::now();
        saver.Merge(kvi, bin, kvp);
        merge = Ms(t0, Clock::now());
        t0 = Clock::now();
        neet::SaveKVI(doc.get(), dir + L"kv-bench-pacing-save.kvi", nullptr);
        save = Ms(t0, Clock::now());
    }
    state.counters["longest_slice_ms"] = longest;
    state.counters["ticks"] = ticks;
    state.counters["run_ms"] = run;
    state.counters["merge_ms"] = merge;
    state.counters["kvi_save_ms"] = save;
    for (const std::wstring& f :
         {kvi, bin, kvp, dir + L"kv-bench-pacing-save.kvi", dir + L"kv-bench-pacing-save.kvibin"})
        neet::NRemoveFile(f);
}
BENCHMARK(BM_AutoSavePacing50Layers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
