// kvp files: the A4 page at 600 dpi (20 layers, bench/support/a4_page.h)
// saved with SaveKVP and opened with OpenKVP, with zlib tiles and with snappy
// tiles, next to a raw write + fsync of the page's uncompressed tile bytes and
// a raw read of the saved file in the same run (the file's cached pages
// dropped before each read, as the kvi open benchmark does). Then the fast
// save after one edited layer, one autosave step of a 10,000 × 10,000 32-bit
// layer and a whole autosave run of a 50-layer page, and what OpenKVPThumb
// reads of the A4 page's file.
//
// Counters: bytes/s counts the raw tile bytes for saves and the file's bytes
// for opens; "vs_raw" is the raw write's (read's) time over the save's
// (open's), the goal at least 0.5; "packed_MB" the file's size and "ratio"
// its size over the raw tile bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/painted_layer.h"
#include "bench/support/a4_page.h"
#include "engine/base/file.h"
#include "engine/base/text.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/layer_store.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/formats/native/autosave.h"
#include "engine/formats/native/kvi_reader.h"
#include "engine/formats/native/kvp_fast.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/formats/pac/layer_binary.h"
#include "engine/image/image.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::wstring Temp(const wchar_t* name) { return neet::NTempPath() + name; }

// The uncompressed bytes of every tile the page's layers hold.
double RawPageBytes(neet::CMangaEngine& doc) {
    double raw = 0;
    for (int i = 0; i < doc.layers.Count(); ++i) {
        neet::WithKindStore(*doc.layers[i], [&](auto& store, auto&) {
            using Store = std::remove_reference_t<decltype(store)>;
            int n = 0;
            for (int r = 0; r < store.Rows(); ++r)
                for (int c = 0; c < store.Cols(); ++c)
                    n += store.Tile(c, r) || !(store.TileColor(c, r) == typename Store::PixelType{}) ? 1 : 0;
            raw += static_cast<double>(n) * Store::kSegmentBytes * neet::kTileEdge;
        });
    }
    return raw;
}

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

void DropCache(const std::wstring& path) {
    const int fd = ::open(neet::unicode_to_utf8(path).c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

double RawReadSeconds(const std::wstring& path) {
    static std::vector<char> buffer(1 << 20);
    DropCache(path);
    const Clock::time_point t0 = Clock::now();
    const int fd = ::open(neet::unicode_to_utf8(path).c_str(), O_RDONLY);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
    return Seconds(t0, Clock::now());
}

// Bytes this process has read through system calls so far.
uint64_t ReadBytes() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

const std::wstring& SavedPage(bool zlib) {
    static std::wstring paths[2];
    std::wstring& p = paths[zlib];
    if (p.empty()) {
        p = Temp(zlib ? L"kv-bench-kvp-zlib.kvp" : L"kv-bench-kvp-snappy.kvp");
        neet::CKVISaveInfo info(zlib, nullptr);
        neet::SaveKVP(&kvbench::A4Page().Doc(), p, &info);
    }
    return p;
}

void BM_SaveKvp(benchmark::State& state) {
    const bool zlib = state.range(0) != 0;
    neet::CMangaEngine& doc = kvbench::A4Page().Doc();
    const std::wstring path = Temp(L"kv-bench-kvp-save.kvp");
    const double raw = RawPageBytes(doc);
    double save = 0, rawWrite = 0;
    for (auto _ : state) {
        neet::CKVISaveInfo info(zlib, nullptr);
        const Clock::time_point t0 = Clock::now();
        if (!neet::SaveKVP(&doc, path, &info)) state.SkipWithError("save failed");
        save += Seconds(t0, Clock::now());
        state.PauseTiming();
        rawWrite += RawWriteSeconds(Temp(L"kv-bench-kvp-raw"), static_cast<size_t>(raw));
        state.ResumeTiming();
    }
    const double packed = static_cast<double>(neet::GetFileSize(path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw));
    state.counters["vs_raw"] = rawWrite / save;
    state.counters["packed_MB"] = packed / 1e6;
    state.counters["ratio"] = packed / raw;
    neet::NRemoveFile(path);
    neet::NRemoveFile(Temp(L"kv-bench-kvp-raw"));
}
BENCHMARK(BM_SaveKvp)->ArgName("zlib")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenKvp(benchmark::State& state) {
    const std::wstring& path = SavedPage(state.range(0) != 0);
    const double bytes = static_cast<double>(neet::GetFileSize(path));
    neet::CMangaSystem system;
    double open = 0, rawRead = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rawRead += RawReadSeconds(path);
        DropCache(path);
        auto doc = std::make_unique<neet::CMangaEngine>(nullptr, &system);
        neet::CKVIOpenInfo info;
        state.ResumeTiming();
        const Clock::time_point t0 = Clock::now();
        if (!neet::OpenKVP(doc.get(), path, nullptr, &info, nullptr)) state.SkipWithError("open failed");
        open += Seconds(t0, Clock::now());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["vs_raw"] = rawRead / open;
    state.counters["file_MB"] = bytes / 1e6;
}
BENCHMARK(BM_OpenKvp)->ArgName("zlib")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fast save after one edited layer (zlib), next to SaveKVP of the page.
void BM_FastSaveOneLayer(benchmark::State& state) {
    neet::CMangaEngine& doc = kvbench::A4Page().Doc();
    const std::wstring previous = SavedPage(true);
    const std::wstring xml = Temp(L"kv-bench-kvp_tmp_tmp_.kvi"), bin = Temp(L"kv-bench-kvp_tmp_tmp_.kvibin");
    const std::wstring target = Temp(L"kv-bench-kvp_tmp_tmp_.kvp");
    double steps[4] = {};
    for (auto _ : state) {
        state.PauseTiming();
        doc.ClearLayerEdited();
        doc.LayerAt(doc.layers.Count() / 2)->SetEdited(true);
        neet::CKVISaveFastInfo info;
        state.ResumeTiming();
        if (!neet::SaveKVPFast(&doc, &info, previous, xml, bin, target)) state.SkipWithError("fast save failed");
        for (size_t i = 0; i < info.stepTimes.size() && i < 4; ++i) steps[i] += static_cast<double>(info.stepTimes[i]);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["kvi_ms"] = steps[0] / n;
    state.counters["read_ms"] = steps[1] / n;
    state.counters["merge_ms"] = steps[2] / n;
    state.counters["check_ms"] = steps[3] / n;
    neet::NRemoveFile(target);
}
BENCHMARK(BM_FastSaveOneLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

// What OpenKVPThumb reads of the A4 page's file.
void BM_ThumbKvp(benchmark::State& state) {
    const std::wstring& path = SavedPage(true);
    neet::CImage32 thumb;
    uint64_t read = 0;
    for (auto _ : state) {
        int w = 0, h = 0;
        const uint64_t before = ReadBytes();
        if (!neet::OpenKVPThumb(&thumb, path, &w, &h)) state.SkipWithError("no thumbnail");
        read += ReadBytes() - before;
    }
    state.counters["read_KB"] = static_cast<double>(read) / static_cast<double>(state.iterations()) / 1024.0;
    state.counters["file_MB"] = static_cast<double>(neet::GetFileSize(path)) / 1e6;
}
BENCHMARK(BM_ThumbKvp)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- autosave ---

uint64_t gNow = 0;
uint64_t Tick() { return gNow; }

// A saver whose run has begun (code 0 given) on the edited document.
std::unique_ptr<neet::CMangaAutoSave> Begun(neet::CMangaEngine& doc, neet::CMangaUndo& undo, const std::wstring& kvi,
                                            const std::wstring& bin) {
    auto saver = std::make_unique<neet::CMangaAutoSave>(Tick);
    undo.PushUndoLayerProp(0, doc.LayerAt(0)->prop, "Prop");
    doc.Edit();
    saver->NeedProcess(&doc, &undo);
    gNow += 60000;
    saver->Process(&doc, &undo, kvi, bin, false);
    return saver;
}

void BM_AutoSaveLayerStep(benchmark::State& state) {
    static neet::CMangaSystem system;
    static std::unique_ptr<neet::CMangaEngine> doc = kvbench::BandedDocument(system, 10000, 10000, 1, 10000);
    neet::CMangaUndo undo(doc.get());
    const std::wstring kvi = Temp(L"kv-bench-auto.kvi"), bin = Temp(L"kv-bench-auto.kvibin");
    for (auto _ : state) {
        state.PauseTiming();
        auto saver = Begun(*doc, undo, kvi, bin);
        state.ResumeTiming();
        if (saver->Process(doc.get(), &undo, kvi, bin, false) != neet::CMangaAutoSave::kLayer)
            state.SkipWithError("no layer step");
        state.PauseTiming();
        saver.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 10000.0 * 10000.0 * 4));
}
BENCHMARK(BM_AutoSaveLayerStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AutoSaveRun50Layers(benchmark::State& state) {
    static neet::CMangaSystem system;
    static std::unique_ptr<neet::CMangaEngine> doc = kvbench::BandedDocument(system, 2480, 3508, 50, 700);
    neet::CMangaUndo undo(doc.get());
    const std::wstring kvi = Temp(L"kv-bench-auto50.kvi"), bin = Temp(L"kv-bench-auto50.kvibin");
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto saver = Begun(*doc, undo, kvi, bin);
        state.ResumeTiming();
        int code = neet::CMangaAutoSave::kLayer;
        while (code == neet::CMangaAutoSave::kLayer) {
            const Clock::time_point t0 = Clock::now();
            code = saver->Process(doc.get(), &undo, kvi, bin, false);
            longest = std::max(longest, Seconds(t0, Clock::now()));
        }
        if (code != neet::CMangaAutoSave::kDone) state.SkipWithError("run failed");
    }
    state.counters["longest_step_ms"] = longest * 1000;
    state.counters["kvibin_MB"] = static_cast<double>(neet::GetFileSize(bin)) / 1e6;
    neet::NRemoveFile(kvi);
    neet::NRemoveFile(bin);
}
BENCHMARK(BM_AutoSaveRun50Layers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
