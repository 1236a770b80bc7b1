// The settings store: the bytes are a config.xml. Opening must never fail
// other than by its result, and whatever it read must come back unchanged
// from a save and a second open.
#include <bit>
#include <cmath>
#include <fstream>
#include <string>

#include "engine/base/config_file.h"
#include "engine/base/text.h"
#include "fuzz/targets.h"

namespace kvfuzz {

namespace {

bool SameValue(const neet::CConfigValue& a, const neet::CConfigValue& b) {
    if (a.name != b.name || a.type != b.type) return false;
    switch (a.type) {
        case neet::CConfigValue::kBool: return a.b == b.b;
        case neet::CConfigValue::kStr: return a.str == b.str;
        case neet::CConfigValue::kNum: return a.num == b.num;
        case neet::CConfigValue::kReal:
            // Decimal text names no NaN payload; every other double comes back bit for bit.
            if (std::isnan(a.real)) return std::isnan(b.real) && std::signbit(a.real) == std::signbit(b.real);
            return std::bit_cast<uint64_t>(a.real) == std::bit_cast<uint64_t>(b.real);
    }
    return true;
}

bool SameTree(const neet::CConfigFile& a, const neet::CConfigFile& b) {
    if (a.FolderNames() != b.FolderNames()) return false;
    for (size_t f = 0; f < a.FolderNames().size(); ++f) {
        const auto& va = a.FolderValues(f);
        const auto& vb = b.FolderValues(f);
        if (va.size() != vb.size()) return false;
        for (size_t i = 0; i < va.size(); ++i)
            if (!SameValue(va[i], vb[i])) return false;
    }
    return true;
}

}  // namespace

int FuzzConfigFile(const uint8_t* data, size_t size) {
    const std::string input = FuzzWorkDir() + "/input.xml";
    const std::string saved = FuzzWorkDir() + "/config.xml";
    std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    // The program's defaults are in the store before its file is merged.
    neet::CConfigFile store;
    neet::ConfigSetNum(store, "MainWindow", "JpegQuality", 80);
    neet::ConfigSetStr(store, "MainWindow", "LastFolder", "/home");
    store.Open(neet::utf8_to_unicode(input));
    // Merging removes nothing and moves nothing (a key may change its value and type).
    FuzzCheck(!store.FolderNames().empty() && store.FolderNames()[0] == "MainWindow" &&
                  store.FolderValues(0).size() >= 2 && store.FolderValues(0)[0].name == "JpegQuality" &&
                  store.FolderValues(0)[1].name == "LastFolder",
              "the defaults keep their places");

    if (!store.Save(neet::utf8_to_unicode(saved))) return 0;  // names that are no XML names
    neet::CConfigFile back;
    FuzzCheck(back.Open(neet::utf8_to_unicode(saved)), "a saved file reopens");
    FuzzCheck(SameTree(store, back), "a saved file reads back as it was");
    return 0;
}

}  // namespace kvfuzz
