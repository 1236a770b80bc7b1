// A layer's materials: the bytes up to the first NUL are a "Layer" element
// with "Material" children, the rest a chunk container holding the images'
// row streams (chunks "m0", "m1", …). They are read into a 64 × 64 layer on
// a 16 MB budget, then written into a container and read back.
#include <tinyxml2.h>

#include <algorithm>
#include <string>

#include "engine/base/file_error.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"
#include "engine/document/layer.h"
#include "engine/formats/native/layer_overlay_file.h"
#include "engine/formats/pac/pac.h"
#include "fuzz/targets.h"

namespace kvfuzz {

namespace {

constexpr int kSide = 64;
// Polygons of more points (up to the reader's limit) are read in tests; here
// they would only make a run slow to draw. Counts beyond the limit are refused
// by the reader at once and stay in.
constexpr int kPointsMax = 4096;

bool Same(const neet::CMangaLayerOverlayData& a, const neet::CMangaLayerOverlayData& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == neet::CMangaLayerOverlayData::KindImage) {
        if (a.image.Width() != b.image.Width() || a.image.Height() != b.image.Height()) return false;
        for (int y = 0; y < a.image.Height(); ++y)
            for (int x = 0; x < a.image.Width(); ++x)
                if (!(a.image.PixelGet(x, y) == b.image.PixelGet(x, y))) return false;
        return true;
    }
    return a.fw == b.fw && a.color.value == b.color.value && a.points.size() == b.points.size();
}

}  // namespace

int FuzzLayerOverlay(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return -1;
    const auto* end = data + size;
    const auto* nul = std::find(data, end, uint8_t{0});
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(data), static_cast<size_t>(nul - data)) != tinyxml2::XML_SUCCESS ||
        !doc.RootElement())
        return 0;
    for (const tinyxml2::XMLElement* m : neet::TiChildren(doc.RootElement(), "Material")) {
        int num = 0;
        if (neet::AttributeInt(m, "num", num) == neet::kAttrNumber && num > kPointsMax &&
            num <= neet::kOverlayPointsMax)
            return -1;
    }
    const uint8_t* container = nul < end ? nul + 1 : end;
    CMemoryFile file(container, static_cast<size_t>(end - container));
    neet::CPackerDecode decoder;
    const bool hasContainer = decoder.Open(file.Path());

    neet::CMangaLayer layer;
    layer.Initialize(kSide, kSide);
    neet::CFileBudget budget(16u << 20);
    const bool ok = neet::OpenLayerOverlay(&layer, doc.RootElement(), hasContainer ? &decoder : nullptr, "m", &budget);
    FuzzCheck(ok == (neet::FileError() == neet::FILE_OK), "a result with its reason");
    const neet::CMangaLayerOverlay& read = layer.overlay;
    FuzzCheck(read.list.Count() <= neet::CMangaLayerOverlay::kCapacity, "the list's capacity kept");
    for (int i = 0; i < read.list.Count(); ++i) {
        const neet::CMangaLayerOverlayData& m = *read.list[i];
        FuzzCheck(m.image.Width() <= neet::GetFileLimits().maxSide && m.image.Height() <= neet::GetFileLimits().maxSide,
                  "images within the side limit");
        FuzzCheck(m.points.size() <= static_cast<size_t>(kPointsMax), "no more points than declared");
    }

    // What was read writes and reads back to the same materials.
    const std::wstring path = neet::utf8_to_unicode(FuzzWorkDir() + "/layer_overlay.pac");
    tinyxml2::XMLDocument out;
    tinyxml2::XMLElement* element = out.NewElement("Layer");
    {
        neet::CPackerEncode packer;
        FuzzCheck(packer.Open(path), "the container opens");
        FuzzCheck(neet::SaveLayerOverlay(&layer, *element, &packer, "m"), "what was read is written");
        FuzzCheck(packer.Save(), "the container is saved");
    }
    neet::CPackerDecode again;
    FuzzCheck(again.Open(path), "the written container opens");
    neet::CMangaLayer back;
    back.Initialize(kSide, kSide);
    FuzzCheck(neet::OpenLayerOverlay(&back, element, &again, "m"), "what was written reads back");
    FuzzCheck(back.overlay.list.Count() == read.list.Count(), "as many materials");
    for (int i = 0; i < read.list.Count(); ++i)
        FuzzCheck(Same(*read.list[i], *back.overlay.list[i]), "the same materials");
    return 0;
}

}  // namespace kvfuzz
