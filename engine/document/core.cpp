#include "engine/document/core.h"

#include "engine/base/system.h"

namespace neet {

CMangaCore::CMangaCore(CMangaAlign* align_, CMangaSystem* system_)
    : align(align_),
      system(system_),
      preview(std::make_unique<CImage32>()),
      previewScaled(std::make_unique<CImage32>()) {}

CMangaCore::~CMangaCore() = default;

void CMangaCore::Copy(const CMangaCore* src) {
    // A null source or a copy onto itself changes nothing.
    if (src == nullptr || src == this) return;
    edited = src->edited;
    editId = src->editId;
    path = src->path;
    comicGuide = src->comicGuide;
    guides = src->guides;
    createTime = src->createTime;
    revision = src->revision;
    width = src->width;
    height = src->height;
    dpi = src->dpi;
    checkerBG = src->checkerBG;
    bgColor = src->bgColor;
}

bool CMangaCore::StorePreviewCache(CImage32& a, CImage32& b, double& scale) const {
    a.Copy(preview.get());
    const bool ok = b.Copy(previewScaled.get());
    scale = previewScale;
    return ok;
}

void CMangaCore::RestorePreviewCache(const CImage32& a, const CImage32& b, const double& scale) {
    preview->Copy(&a);
    previewScaled->Copy(&b);
    previewScale = scale;
}

void CMangaCore::ClearBrushTmp() {
    density.ClearDensity();
    density.ClearGauss();
}

void CMangaCore::UpdateKeyState() {
    shiftDown = IsKeydown(MODKEY_SHIFT);
    ctrlDown = IsKeydown(MODKEY_CONTROL);
}

}  // namespace neet
