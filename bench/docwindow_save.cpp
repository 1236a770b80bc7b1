// Saving from a document window: the A4 page of 20 layers at 600 dpi
// (bench/support/a4_page.h) saved as kvp through the window's dispatcher
// with the thumbnail and text files on, next to the kvp writer alone and a
// raw write + fsync of as many bytes as the file holds, in the same run;
// and exports to PNG and JPEG next to compositing the page alone.
//
// Counters: "vs_raw" is the raw write's time over the save's (the goal is
// at least 0.5 for the dispatcher's kvp save); "vs_raster" is compositing's
// time over the export's.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/form_export.h"
#include "app/shell/main_form.h"
#include "bench/support/a4_page.h"
#include "engine/base/file.h"
#include "engine/base/text.h"
#include "engine/document/compositor.h"
#include "engine/document/engine.h"
#include "engine/formats/native/kvi_reader.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/formats/pac/layer_binary.h"
#include "engine/image/image_tile.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "platform/vcl/testing.h"
#include "platform/win/message_box.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::wstring Temp(const wchar_t* name) { return neet::NTempPath() + name; }

double RawWriteSeconds(const std::wstring& path, size_t n) {
    static std::vector<char> block(1 << 20, 'x');
    const Clock::time_point t0 = Clock::now();
    neet::CFileReplace f;
    f.Open(path);
    for (size_t done = 0; done < n; done += block.size())
        f.Write(block.data(), static_cast<int>(std::min(block.size(), n - done)));
    f.Commit();
    return Seconds(t0, Clock::now());
}

// A document window holding a copy of the A4 page, with thumbnails and text
// files on.
TMDIChild* PageWindow() {
    static TMDIChild* child = nullptr;
    if (child != nullptr) return child;
    vcl::Application().CreateForm(MainForm, [] { return new TMainForm(&vcl::Application()); });
    vcl::Application().CreateForm(FormExport);
    MainForm->MainConfig.ThumbSave = true;
    MainForm->MainConfig.ThumbFolder = false;
    MainForm->MainConfig.TextSave = true;
    const std::wstring source = Temp(L"kv-bench-page-source.kvp");
    neet::SaveKVP(&kvbench::A4Page().Doc(), source, nullptr);
    neet::CMangaEngine* core = neet::AM()->CreateCore();
    neet::CKVIOpenInfo info;
    neet::OpenKVP(core, source, nullptr, &info, nullptr);
    neet::NRemoveFile(source);
    child = MainForm->CreateMDIChild(nullptr);
    child->SetCore(core);
    MainForm->InitChild(child);
    return child;
}

void BM_SaveKvp(benchmark::State& state) {
    const bool dispatcher = state.range(0) != 0;
    TMDIChild* child = PageWindow();
    neet::CMangaEngine* core = child->DocCanvas()->Core();
    const std::wstring path = Temp(L"kv-bench-window.kvp");
    double save = 0, raw = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        bool handled = false;
        if (dispatcher) {
            child->SaveCanvasExt(path, L".kvp", handled, false);
        } else {
            neet::CKVISaveInfo info(nullptr);
            neet::SaveKVP(core, path, &info);
        }
        save += Seconds(t0, Clock::now());
        state.PauseTiming();
        raw += RawWriteSeconds(Temp(L"kv-bench-window-raw"), neet::GetFileSize(path));
        state.ResumeTiming();
    }
    state.counters["vs_raw"] = raw / save;
    state.counters["file_MB"] = static_cast<double>(neet::GetFileSize(path)) / 1e6;
    for (const wchar_t* name :
         {L"kv-bench-window.kvp", L"kv-bench-window_t.png", L"kv-bench-window_t.txt", L"kv-bench-window-raw"})
        neet::NRemoveFile(Temp(name));
}
BENCHMARK(BM_SaveKvp)
    ->ArgName("dispatcher")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

void BM_Export(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));  // 0 composite alone, 1 PNG, 2 JPEG
    TMDIChild* child = PageWindow();
    neet::CMangaEngine* core = child->DocCanvas()->Core();
    const std::wstring path = Temp(kind == 2 ? L"kv-bench-export.jpg" : L"kv-bench-export.png");
    for (auto _ : state) {
        if (kind == 0) {
            neet::Tile32 image;
            image.Resize(core->width, core->height);
            neet::CRasterizeOption option;
            option.SetBGColor(core);
            option.colorManage = true;
            core->raster->Rasterize(&image, option, 0, core->height, nullptr);
            continue;
        }
        vcl::testing::ExpectBox(L"merged layers", win::IDOK);
        if (kind == 2 || core->checkerBG)
            vcl::testing::ExpectModal("TFormExport", [](vcl::TForm& f) { f.SetModalResult(vcl::mrOk); });
        bool handled = false;
        child->SaveCanvasExt(path, kind == 2 ? L".jpg" : L".png", handled, false);
    }
    neet::NRemoveFile(path);
}
BENCHMARK(BM_Export)
    ->ArgName("kind")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string config = neet::unicode_to_utf8(neet::NTempPath()) + "kv-bench-docwindow-config";
    std::filesystem::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    QApplication app(argc, argv);
    vcl::testing::Enable([](const std::string& fault) { std::fprintf(stderr, "%s\n", fault.c_str()); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
