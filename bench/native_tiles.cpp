// Packing and unpacking the layer tiles of an A4 page at 600 dpi (20 layers,
// bench/support/a4_page.h), with zlib as a document save does and with snappy
// as autosave does, on all cores and with the multithreading switch off.
// Throughput counts the raw bytes of the tiles written (flat tiles of 0 are
// not); "ratio" is compressed / raw.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/a4_page.h"
#include "engine/base/file.h"
#include "engine/base/text.h"
#include "engine/base/thread.h"
#include "engine/document/layer_store.h"
#include "engine/formats/pac/tile_stream.h"
#include "engine/image/image_tile.h"

namespace {

using neet::CMangaLayer;

// The tile streams of every raster layer of the page, and their raw size.
struct Streams {
    std::vector<std::string> bytes;
    double raw = 0;
    double packed = 0;
};

// Packs every layer's store into the file; returns the raw bytes written.
double PackPage(neet::CFileSeek& file, bool zlib, std::vector<std::string>* keep) {
    double raw = 0;
    neet::CMangaEngine& doc = kvbench::A4Page().Doc();
    for (int i = 0; i < doc.layers.Count(); ++i) {
        neet::WithKindStore(*doc.layers[i], [&](auto& store, auto&) {
            using Store = std::remove_reference_t<decltype(store)>;
            const uint64_t start = file.Position();
            neet::GetPackedTile2(store, file, zlib);
            int n = 0;
            for (int r = 0; r < store.Rows(); ++r)
                for (int c = 0; c < store.Cols(); ++c)
                    n += store.Tile(c, r) || !(store.TileColor(c, r) == typename Store::PixelType{}) ? 1 : 0;
            raw += static_cast<double>(n) * Store::kSegmentBytes * neet::kTileEdge;
            if (keep) {
                keep->emplace_back();
                keep->back().resize(file.Position() - start);
            }
        });
    }
    return raw;
}

// The streams themselves, written to a file and read back once per zlib flag.
const Streams& PageStreams(bool zlib) {
    static Streams cache[2];
    Streams& s = cache[zlib];
    if (s.bytes.empty()) {
        const std::wstring path = neet::NTempPath() + L"kv-bench-tiles";
        neet::CFileSeek out;
        out.OpenWrite(path);
        s.raw = PackPage(out, zlib, &s.bytes);
        out.Close();
        neet::CFileSeek in;
        in.OpenRead(path);
        for (std::string& b : s.bytes) {
            in.ReadAll(b.data(), b.size());
            s.packed += static_cast<double>(b.size());
        }
        in.Close();
        neet::NRemoveFile(path);
    }
    return s;
}

void BM_Pack(benchmark::State& state) {
    const bool zlib = state.range(0) != 0;
    neet::NSetMultiThread(state.range(1) != 0);
    const Streams& s = PageStreams(zlib);
    neet::CFileSeek sink;
    sink.OpenWrite(L"/dev/null");
    for (auto _ : state) PackPage(sink, zlib, nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.raw));
    state.counters["ratio"] = s.packed / s.raw;
    neet::NSetMultiThread(true);
}

void BM_Unpack(benchmark::State& state) {
    const bool zlib = state.range(0) != 0;
    neet::NSetMultiThread(state.range(1) != 0);
    const Streams& s = PageStreams(zlib);
    neet::CMangaEngine& doc = kvbench::A4Page().Doc();
    CMangaLayer layer;
    for (auto _ : state) {
        size_t next = 0;
        for (int i = 0; i < doc.layers.Count(); ++i) {
            const CMangaLayer& src = *doc.layers[i];
            layer.kind = src.kind;
            neet::WithKindStore(layer, [&](auto& store, auto&) {
                state.PauseTiming();
                store.Resize(src.Width(), src.Height());  // every tile flat, as an open prepares it
                state.ResumeTiming();
                const std::string& b = s.bytes[next++];
                neet::ExtractPackedTile2(store, b.data(), b.size());
            });
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.raw));
    state.counters["ratio"] = s.packed / s.raw;
    neet::NSetMultiThread(true);
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"zlib", "threads"});
    for (int zlib : {1, 0})
        for (int threads : {1, 0}) b->Args({zlib, threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_Pack)->Apply(Args);
BENCHMARK(BM_Unpack)->Apply(Args);

}  // namespace
