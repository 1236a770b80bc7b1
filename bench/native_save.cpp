// Saving documents as kvi pairs: the A4 page of 20 layers at 600 dpi
// (bench/support/a4_page.h) with zlib as a document save does and with
// snappy as autosave does, next to a raw write + fsync of the page's
// uncompressed tiles in the same run; and the XML of large vector layers.
//
// Counters of the page saves: bytes/s counts the raw bytes of the tiles the
// layers hold; "vs_raw" is the raw write's time over the save's (the goal is
// at least 0.5); "packed" the pair's size in MB and "ratio" its size over
// the raw bytes; "thumb_xml" the share of a save without layer chunks (the
// thumbnail, the XML and the small chunks) in a whole save.
#include <benchmark/benchmark.h>

#include <tinyxml2.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/support/a4_page.h"
#include "engine/base/file.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"
#include "engine/document/layer.h"
#include "engine/document/layer_store.h"
#include "engine/document/vector_object.h"
#include "engine/formats/native/kvi_save.h"
#include "engine/formats/native/kvi_xml.h"
#include "engine/formats/pac/layer_binary.h"
#include "engine/formats/vector/vector_layer_save.h"
#include "engine/scene3d/object3d_list.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The uncompressed bytes of every tile the page's layers hold (flat tiles
// of 0 are not written).
double RawPageBytes() {
    double raw = 0;
    neet::CMangaEngine& doc = kvbench::A4Page().Doc();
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

// Writes n bytes to a new file and syncs it, as a save without compression would.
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

void BM_SavePage(benchmark::State& state) {
    const bool zlib = state.range(0) != 0;
    neet::CMangaEngine& doc = kvbench::A4Page().Doc();
    const std::wstring kvi = neet::NTempPath() + L"kv-bench-save.kvi";
    const std::wstring kvibin = neet::KviBinPath(kvi);
    const double raw = RawPageBytes();
    double save = 0, rawWrite = 0, light = 0;
    for (auto _ : state) {
        neet::CKVISaveInfo info(zlib, nullptr);
        const Clock::time_point t0 = Clock::now();
        neet::SaveKVI(&doc, kvi, &info);
        save += Seconds(t0, Clock::now());
        state.PauseTiming();
        rawWrite += RawWriteSeconds(neet::NTempPath() + L"kv-bench-raw", static_cast<size_t>(raw));
        neet::CKVISaveInfo none(zlib, nullptr);
        none.writeLayers = false;
        const Clock::time_point t1 = Clock::now();
        neet::SaveKVI(&doc, neet::NTempPath() + L"kv-bench-light.kvi", &none);
        light += Seconds(t1, Clock::now());
        state.ResumeTiming();
    }
    const double packed = static_cast<double>(neet::GetFileSize(kvi) + neet::GetFileSize(kvibin));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw));
    state.counters["vs_raw"] = rawWrite / save;
    state.counters["packed_MB"] = packed / 1e6;
    state.counters["ratio"] = packed / raw;
    state.counters["thumb_xml"] = light / save;
    for (const wchar_t* name : {L"kv-bench-save.kvi", L"kv-bench-save.kvibin", L"kv-bench-raw", L"kv-bench-light.kvi",
                                L"kv-bench-light.kvibin"})
        neet::NRemoveFile(neet::NTempPath() + name);
}
BENCHMARK(BM_SavePage)->ArgName("zlib")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 strokes of 32 points each: ten vector layers of 1,000 (a layer
// holds at most 1,024 objects).
std::vector<neet::CMangaLayer>& StrokeLayers() {
    static std::vector<neet::CMangaLayer> layers(10);
    if (layers[0].objects.Count() == 0) {
        for (size_t l = 0; l < layers.size(); ++l) {
            layers[l].kind = neet::LayerTypeVector;
            for (int i = 0; i < 1000; ++i) {
                std::vector<neet::CVectorStrokePoint> points(32);
                for (int k = 0; k < 32; ++k) points[k] = {i * 0.37 + k * 1.25, l * 7.0 + i * 0.11 + k * 0.5, k / 31.0};
                layers[l].objects.add(nullptr)->SetStroke(points, 3, 0.0, true);
            }
        }
    }
    return layers;
}

// A vector layer holding one 3D object: a mesh of 200,000 vertices in a grid
// of quadrilaterals.
neet::CMangaLayer& MeshLayer() {
    static neet::CMangaLayer layer;
    if (layer.objects.Count() == 0) {
        layer.kind = neet::LayerTypeVector;
        neet::CMangaVector* v = layer.objects.add(nullptr);
        v->Set3D(L"mesh");
        constexpr int kSide = 400, kRows = 500;  // 200,000 vertices
        neet::CVertices3D vertices;
        neet::CMesh3D faces;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kSide; ++x) vertices.Add(x * 0.5, y * 0.25, (x * y % 97) / 7.0);
        for (int y = 0; y + 1 < kRows; ++y)
            for (int x = 0; x + 1 < kSide; ++x)
                faces.Add(y * kSide + x, y * kSide + x + 1, (y + 1) * kSide + x + 1, (y + 1) * kSide + x);
        int at = 0;
        v->objects3D->Add(&at)->SetObj(&vertices, &faces, 100, 100, 100);
    }
    return layer;
}

// The layers' XML as a kvi save builds and prints it.
void SaveLayersXml(benchmark::State& state, std::vector<neet::CMangaLayer*> layers) {
    size_t bytes = 0;
    for (auto _ : state) {
        tinyxml2::XMLDocument doc;
        for (neet::CMangaLayer* layer : layers) {
            tinyxml2::XMLElement* parent = doc.NewElement("Layer");
            doc.InsertEndChild(parent);
            neet::SaveVectorLayer(layer, *parent, true, nullptr, "layer0vector");
        }
        bytes = neet::PrintXml(doc).size();
    }
    state.counters["xml_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_StrokesXml(benchmark::State& state) {
    std::vector<neet::CMangaLayer*> layers;
    for (neet::CMangaLayer& l : StrokeLayers()) layers.push_back(&l);
    SaveLayersXml(state, layers);
}
void BM_MeshXml(benchmark::State& state) { SaveLayersXml(state, {&MeshLayer()}); }
BENCHMARK(BM_StrokesXml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeshXml)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
