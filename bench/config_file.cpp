// Opening and saving a settings file of 10,000 to 1,000,000 keys, a hundred to
// a folder and all four kinds of value. Both should grow linearly with the
// keys; the save includes writing the file and syncing it to disk.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/base/config_file.h"
#include "engine/base/text.h"

namespace {

neet::CConfigFile MakeStore(int keys) {
    neet::CConfigFile store;
    for (int i = 0; i < keys; ++i) {
        const std::string folder = "Window" + std::to_string(i / 100);
        const std::string key = "Key" + std::to_string(i % 100);
        switch (i % 4) {
            case 0: neet::ConfigSetNum(store, folder, key, i); break;
            case 1: neet::ConfigSetBool(store, folder, key, i % 3 == 0); break;
            case 2: neet::ConfigSetReal(store, folder, key, i / 7.0); break;
            default: neet::ConfigSetStr(store, folder, key, "/home/user/原稿/page" + std::to_string(i) + ".png"); break;
        }
    }
    return store;
}

// A folder of its own, removed with what the benchmark wrote into it.
class TempDir {
public:
    TempDir() {
        path_ = (std::filesystem::temp_directory_path() / "kv-bench-config-XXXXXX").string();
        if (!::mkdtemp(path_.data())) path_.clear();
    }
    ~TempDir() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    std::wstring File() const { return neet::utf8_to_unicode(path_ + "/config.xml"); }

private:
    std::string path_;
};

void BM_ConfigOpen(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    TempDir dir;
    if (!MakeStore(keys).Save(dir.File())) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    for (auto _ : state) {
        neet::CConfigFile store;
        benchmark::DoNotOptimize(store.Open(dir.File()));
    }
    state.SetItemsProcessed(state.iterations() * keys);
}

void BM_ConfigSave(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    TempDir dir;
    const neet::CConfigFile store = MakeStore(keys);
    for (auto _ : state) benchmark::DoNotOptimize(store.Save(dir.File()));
    state.SetItemsProcessed(state.iterations() * keys);
}

BENCHMARK(BM_ConfigOpen)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigSave)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
