// Opening documents: the A4 page at 600 dpi (20 layers,
// bench/support/a4_page.h) saved as a kvi pair with zlib tiles and with
// snappy tiles, opened with OpenKVI, against a plain read of the same two
// files; both after the files' cached pages were dropped (fsync, then
// posix_fadvise DONTNEED: a file system that ignores the advice reads from
// the cache). Throughput counts the files' bytes; slot50 and slot51 are the
// milliseconds per open spent decoding tiles and building derived images.
// Then: chunk lookups in a container of 500 layers and 2,000 object chunks
// through one decoder's index against a fresh decoder (one header walk) per
// lookup, and reading a vector layer of 10,000 strokes and a 3D object of a
// 200,000-vertex mesh.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/support/a4_page.h"
#include "engine/base/bench_timer.h"
#include "engine/base/file.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/formats/native/kvi_reader.h"
#include "engine/formats/native/kvi_xml.h"
#include "engine/formats/pac/layer_binary.h"
#include "engine/formats/pac/pac.h"
#include "engine/formats/vector/vector_reader.h"

namespace {

// The page's pair in the temporary folder: the XML of its layers and their
// tile streams.
struct PagePair {
    std::wstring kvi;
    std::wstring bin;
    // Combined size of both files, which both BM_OpenKvi and BM_RawRead report as their bytes per
    // iteration.
    double bytes = 0;
};

// Builds each pair once per zlib flag and caches it in a static two-entry array indexed by the
// flag; later calls return the cached entry without touching disk. Each layer's XML element and
// its tile chunk share the index i, and only the encoder's Save at 333 finishes the tile file, so
// the sizes at 339 are read after both files are complete.
const PagePair& Pair(bool zlib) {
    static PagePair cache[2];
    PagePair& p = cache[zlib];
    if (!p.kvi.empty()) return p;
    p.kvi = neet::NTempPath() + (zlib ? L"kv-bench-open-zlib.kvi" : L"kv-bench-open-snappy.kvi");
    // The tile file's name comes from the XML path, and BM_OpenKvi hands the opener only p.kvi.
    p.bin = neet::KviBinPath(p.kvi);
    neet::CMangaEngine& doc = kvbench::A4Page().Doc();
    tinyxml2::XMLDocument xml;
    tinyxml2::XMLElement* root = neet::NewKovrinElement(xml, doc);
    xml.InsertEndChild(root);
    tinyxml2::XMLElement* layers = neet::NewLayersElement(xml, doc.layers.Current());
    root->InsertEndChild(layers);
    neet::CPackerEncode enc;
    enc.Open(p.bin);
    // Carries only the zlib flag, so the two cached pairs differ just in tile compression.
    const neet::CKVISaveInfo info(zlib, nullptr);
    for (int i = 0; i < doc.layers.Count(); ++i) {
        neet::CMangaLayer& layer = *doc.layers[i];
        layers->InsertEndChild(neet::NewLayerElement(xml, layer, i));
        neet::SaveKVILayerBinary(enc, 2, neet::KviLayerChunk(i), layer, info);
    }
    enc.Save();
    const std::string text = neet::PrintXml(xml);
    neet::CFileSeek out;
    out.OpenWrite(p.kvi);
    out.WriteAll(text.data(), text.size());
    out.Close();
    p.bytes = static_cast<double>(neet::GetFileSize(p.kvi) + neet::GetFileSize(p.bin));
    return p;
}

// Asks the kernel to forget the file's cached pages.
void DropCache(const std::wstring& path) {
    const int fd = ::open(neet::unicode_to_utf8(path).c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Untimed per iteration: drop both files' cached pages, make a fresh engine and clear the bench
// timer; timed: only OpenKVIFile; then, untimed again, read slots 50 and 51 and destroy the
// document, so teardown stays out of the timing.
void BM_OpenKvi(benchmark::State& state) {
    const PagePair& p = Pair(state.range(0) != 0);
    neet::CMangaSystem system;
    double slot50 = 0, slot51 = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DropCache(p.kvi);
        DropCache(p.bin);
        auto doc = std::make_unique<neet::CMangaEngine>(nullptr, &system);
        neet::CKVIOpenInfo info;
        // Cleared before each open, so slots 50 and 51 read after it hold that open's share; the
        // sums are divided by the iteration count at 372 (e.g. 300 ms over 10 iterations gives
        // 30).
        neet::MangaBench()->ClearKvp();
        state.ResumeTiming();
        if (!neet::OpenKVIFile(doc.get(), p.kvi, nullptr, &info, nullptr)) state.SkipWithError("open failed");
        state.PauseTiming();
        slot50 += neet::MangaBench()->Ms(50);
        slot51 += neet::MangaBench()->Ms(51);
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
    state.counters["slot50_ms"] = slot50 / static_cast<double>(state.iterations());
    state.counters["slot51_ms"] = slot51 / static_cast<double>(state.iterations());
}

// Baseline for BM_OpenKvi: the same cache drop, then both files read through in 1 MiB blocks with
// nothing parsed, so the two results can be set against each other per zlib flag.
void BM_RawRead(benchmark::State& state) {
    const PagePair& p = Pair(state.range(0) != 0);
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        state.PauseTiming();
        DropCache(p.kvi);
        DropCache(p.bin);
        state.ResumeTiming();
        for (const std::wstring& path : {p.kvi, p.bin}) {
            const int fd = ::open(neet::unicode_to_utf8(path).c_str(), O_RDONLY);
            // Ends when read returns 0 at end of file or -1 on error.
            while (::read(fd, buffer.data(), buffer.size()) > 0) {
            }
            ::close(fd);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
}

// Arg(1) runs the zlib pair first, Arg(0) the snappy pair.
BENCHMARK(BM_OpenKvi)->ArgName("zlib")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawRead)->ArgName("zlib")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- lookups ---

constexpr int kLookupLayers = 500;
// With 500 layer chunks this gives 2,500 names in the container.
constexpr int kLookupObjects = 2000;

// Writes the container once, kept in statics; each call copies all 2,500 names out. Object i lands
// under layer i % 500 with suffix i / 500, so each layer gets suffixes 0 to 3 (e.g. i = 1203 gives
// layer 203, suffix "2"). Every chunk holds the same 256-byte payload.
const std::wstring& LookupContainer(std::vector<std::string>* names) {
    static std::wstring path;
    static std::vector<std::string> all;
    if (path.empty()) {
        path = neet::NTempPath() + L"kv-bench-lookups.kvibin";
        neet::CPackerEncode enc;
        enc.Open(path);
        const std::string payload(256, 'x');
        for (int i = 0; i < kLookupLayers; ++i) all.push_back(neet::KviLayerChunk(i));
        for (int i = 0; i < kLookupObjects; ++i)
            all.push_back(neet::KviVectorChunkPrefix(i % kLookupLayers) + std::to_string(i / kLookupLayers));
        for (const std::string& n : all) enc.AddData(payload.data(), payload.size(), n, 0);
        enc.Save();
    }
    *names = all;
    return path;
}

// With index=1 one decoder is opened per iteration and answers all 2,500 lookups; with index=0 a
// new decoder is opened for each name, so every lookup pays its own Open.
void BM_Lookups(benchmark::State& state) {
    std::vector<std::string> names;
    const std::wstring& path = LookupContainer(&names);
    const bool indexed = state.range(0) != 0;
    for (auto _ : state) {
        neet::CPackerDecode shared;
        if (indexed) shared.Open(path);
        for (const std::string& n : names) {
            neet::CPackerDecode own;
            neet::CPackerDecode& d = indexed ? shared : own;
            if (!indexed) d.Open(path);
            neet::TPackerHeader h{};
            void* data = nullptr;
            // Each found chunk's data is released right after, so only the lookup is measured, not
            // a growing set of buffers.
            d.Get(n, &h, &data);
            std::free(data);
        }
    }
    // Items are lookups: iterations × 2,500.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_Lookups)->ArgName("index")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- vector layers ---

// Ten vector layers of 1,000 strokes of 32 points each, one "G" element a layer.
constexpr int kStrokeLayers = 10;
// Each S holds 32 comma-joined triples; for stroke i = 2 and point k = 3 the triple is
// "8.3,21.25,0.5" (i*4 = 8, k%10 = 3, k*7 = 21).
std::string StrokesXml() {
    std::string s = "<VL>";
    for (int g = 0; g < kStrokeLayers; ++g) {
        s += "<G>";
        for (int i = 0; i < 1000; ++i) {
            s += "<S r=\"3\" p=\"";
            for (int k = 0; k < 32; ++k) {
                // The comma goes only between triples, never before the first.
                if (k > 0) s += ',';
                s += std::to_string(i * 4) + "." + std::to_string(k % 10) + "," + std::to_string(k * 7) + ".25,0.5";
            }
            s += "\"/>";
        }
        s += "</G>";
    }
    return s + "</VL>";
}

// Vertex i gets x = (i % 1000) + .5 and y = i / 1000 (i = 1234 gives "234.5" and "1"); faces are
// triangles (i, i+1, i+2) for even i up to 199,996, which makes 99,999 faces.
std::string MeshXml() {
    std::string s = "<VL><S type=\"3d\"><Objects><Object type=\"obj\" x=\"100\" y=\"100\" z=\"100\"><Vertices>";
    for (int i = 0; i < 200000; ++i)
        s += "<Vertex x=\"" + std::to_string(i % 1000) + ".5\" y=\"" + std::to_string(i / 1000) + "\" z=\"0.125\"/>";
    s += "</Vertices><Mesh>";
    for (int i = 0; i + 2 < 200000; i += 2)
        s += "<Face num=\"3\" idx0=\"" + std::to_string(i) + "\" idx1=\"" + std::to_string(i + 1) + "\" idx2=\"" +
             std::to_string(i + 2) + "\"/>";
    return s + "</Mesh></Object></Objects></S></VL>";
}

// Ten fresh vector layers are built untimed each iteration and point at a core sized like the A4
// page; the timed part is the tinyxml2 parse plus OpenVectorLayer, so throughput over the text's
// bytes includes parsing.
void BM_ReadVector(benchmark::State& state) {
    const bool mesh = state.range(0) != 0;
    const std::string text = mesh ? MeshXml() : StrokesXml();
    neet::CMangaSystem system;
    neet::CMangaCore core(nullptr, &system);
    core.width = kvbench::kA4Width;
    core.height = kvbench::kA4Height;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<neet::CMangaLayer>> layers;
        for (int i = 0; i < kStrokeLayers; ++i) {
            layers.push_back(std::make_unique<neet::CMangaLayer>());
            layers.back()->document = &core;
            layers.back()->kind = neet::LayerTypeVector;
        }
        state.ResumeTiming();
        tinyxml2::XMLDocument xml;
        xml.Parse(text.data(), text.size());
        const tinyxml2::XMLElement* root = xml.FirstChildElement("VL");
        if (mesh) {
            neet::OpenVectorLayer(layers[0].get(), root, nullptr, "", nullptr, nullptr);
        } else {
            int i = 0;
            // There are exactly kStrokeLayers G elements, matching the ten layers, so i stays in
            // range.
            for (const tinyxml2::XMLElement* g : neet::TiChildren(root, "G"))
                neet::OpenVectorLayer(layers[i++].get(), g, nullptr, "", nullptr, nullptr);
        }
        state.PauseTiming();
        // Freed while paused, so destroying the read strokes or mesh is not counted.
        layers.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// Strokes (mesh=0) run first, then the 200,000-vertex mesh.
BENCHMARK(BM_ReadVector)->ArgName("mesh")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
