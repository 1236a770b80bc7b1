// The kvi reader: a 32-bit little-endian length splits the bytes into the
// XML and the container, each a memory file; byte 4 picks the mode (new
// document, import, update by id) and the options. The document is fresh,
// the limits small, so no declared size makes a run slow.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/file_error.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/formats/native/kvi_reader.h"
#include "fuzz/targets.h"

namespace kvfuzz {

namespace {

// Every folder holds exactly the block of layers directly below it: walking
// down from the top, each layer's parent is one of the folders whose block
// the walk is in.
bool FoldersHoldTheirBlocks(const neet::CMangaEngine& doc) {
    std::vector<int> open;
    for (int i = doc.layers.Count() - 1; i >= 0; --i) {
        const neet::CMangaLayer* l = doc.layers.Item(i);
        while (!open.empty() && open.back() != l->parentId) open.pop_back();
        if (l->parentId != -1 && open.empty()) return false;
        if (l->IsFolder()) open.push_back(l->id);
    }
    return true;
}

bool IdsUnique(const neet::CMangaEngine& doc) {
    std::vector<int> ids;
    for (int i = 0; i < doc.layers.Count(); ++i) ids.push_back(doc.layers.Item(i)->id);
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

}  // namespace

int FuzzKviOpen(const uint8_t* data, size_t size) {
    if (size < 5 || size > (1u << 20)) return -1;
    uint32_t xmlSize = 0;
    std::memcpy(&xmlSize, data, 4);
    const uint8_t mode = data[4];
    data += 5;
    size -= 5;
    if (xmlSize > size) xmlSize = static_cast<uint32_t>(size);
    neet::SetFileLimits({uint64_t{32} << 20, uint64_t{4} << 20, 512});
    CMemoryFile xml(data, xmlSize);
    CMemoryFile bin(data + xmlSize, size - xmlSize);

    neet::CMangaSystem system;
    neet::CMangaEngine doc(nullptr, &system);
    doc.Initialize(40, 30, neet::LayerType32Bpp);
    doc.LayerAt(0)->id = 3;
    neet::CKVIOpenInfo info;
    info.importMode = (mode & 3) == 1;
    info.updateByID = (mode & 3) == 2;
    info.skipHidden = (mode & 4) != 0;
    info.readPixels = (mode & 8) == 0;
    info.refreshLayers = (mode & 16) == 0;
    const bool opened = neet::OpenKVI(&doc, xml.Path(), bin.Path(), 0, static_cast<uint64_t>(bin.Size()), nullptr,
                                      &info, nullptr);
    if (!opened) {
        FuzzCheck(neet::FileError() != neet::FILE_OK, "a refusal gives its reason");
        FuzzCheck(doc.layers.Count() == 1 && doc.width == 40 && doc.LayerAt(0)->id == 3,
                  "a refusal leaves the document");
        FuzzCheck(info.layerNames.empty() && info.missingLayers.empty(), "and the lists");
    } else {
        FuzzCheck(doc.layers.Count() >= 1 && doc.layers.Count() <= neet::CMangaEngine::kMaxLayers, "a usable table");
        FuzzCheck(doc.layers.Current() >= 0 && doc.layers.Current() < doc.layers.Count(), "an active layer in it");
        FuzzCheck(IdsUnique(doc), "unique ids");
        FuzzCheck(FoldersHoldTheirBlocks(doc), "folders hold the blocks below them");
        FuzzCheck(info.loadTimes.size() == info.layerNames.size(), "a time per name");
        for (int i = 0; i < doc.layers.Count(); ++i) {
            const neet::CMangaLayer* l = doc.layers.Item(i);
            FuzzCheck(l->Width() <= std::max(512, doc.width) && l->Height() <= std::max(512, doc.height),
                      "sides within the limit or the canvas");
        }
        if (info.updateByID) FuzzCheck(doc.layers.Count() == 1, "update by id adds nothing");
    }
    neet::SetFileLimits({});
    return 0;
}

}  // namespace kvfuzz
