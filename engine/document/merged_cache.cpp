#include "engine/document/merged_cache.h"

#include <cstddef>

namespace neet {

CMangaEngineMerged::CMangaEngineMerged(CMangaEngine* owner) : engine(owner) {
    mipmap.SetBase(&mergedImage);
    mipmap.Resize();
}

void CMangaEngineMerged::OnResize(int w, int h) {
    mergedImage.Resize(w, h);
    mipmap.Resize();
    built.assign(size_t(mergedImage.Cols()) * size_t(mergedImage.Rows()), false);
}

int64_t CMangaEngineMerged::Size() const {
    int64_t bytes = mergedImage.AllocatedBytes();
    for (int k = 1; k <= decltype(mipmap)::kLevels; ++k)
        if (const Tile32* level = mipmap.Level(k)) bytes += level->AllocatedBytes();
    return bytes;
}

}  // namespace neet
