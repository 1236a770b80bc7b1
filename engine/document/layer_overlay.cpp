#include "engine/document/layer_overlay.h"

#include <algorithm>
#include <cmath>

#include "engine/base/utility.h"

namespace neet {

namespace {

// A side scaled by f, halves away from zero, held inside the int range (and
// a NaN at 0) so that the conversion cannot overflow; ForceResolution then
// keeps it inside the canvas limits.
int ScaledSide(int side, double f) {
    const double v = std::round(side * f);
    return v > 0 ? static_cast<int>(std::min(v, double(kMaxCanvasSide) + 1)) : 0;
}

}  // namespace

CMangaLayerOverlayData::CMangaLayerOverlayData() {
    imageMipmap.SetBase(&image);
    imageMipmap.Resize();
}

void CMangaLayerOverlayData::Copy(const CMangaLayerOverlayData* src) {
    if (src == nullptr || src == this) return;
    image.Copy(src->image);
    imageMipmap.Copy(src->imageMipmap);
    kind = src->kind;
    static_cast<CMangaLayerOverlayProp&>(*this) = *src;
}

int64_t CMangaLayerOverlayData::Size() const {
    int64_t bytes = image.AllocatedBytes();
    for (int k = 1; k <= CMipmapTile<CImage32, CImage32>::kLevels; ++k) {
        if (const Tile32* level = imageMipmap.Level(k)) bytes += level->AllocatedBytes();
    }
    return bytes;
}

CMangaLayerOverlay::CMangaLayerOverlay() {
    overlayMipmap.SetBase(&overlay);
    overlayMipmap.Resize();
}

bool CMangaLayerOverlay::ExistsFrame() const {
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Item(i)->IsFrame()) return true;
    }
    return false;
}

void CMangaLayerOverlay::Resize(int w, int h) {
    overlay.Resize(w, h);
    overlayMipmap.Resize();
}

void CMangaLayerOverlay::Copy(const CMangaLayerOverlay* other) {
    if (other == nullptr || other == this) return;
    list.clear();
    for (int i = 0; i < other->list.Count(); ++i) {
        CMangaLayerOverlayData* d = list.add(nullptr);
        if (d != nullptr) d->Copy(other->list.Item(i));
    }
    Resize(other->overlay.Width(), other->overlay.Height());
    Update();
}

int64_t CMangaLayerOverlay::Size() const {
    int64_t bytes = 0;
    for (int i = 0; i < list.Count(); ++i) bytes += list.Item(i)->Size();
    return bytes;
}

void CMangaLayerOverlay::Trim(int dx, int dy, int w, int h) {
    MoveMaterials(dx, dy);
    Resize(w, h);
    Update();
}

void CMangaLayerOverlay::Resolution(double fx, double fy) {
    ScaleMaterials(fx, fy);
    int w = ScaledSide(overlay.Width(), fx);
    int h = ScaledSide(overlay.Height(), fy);
    ForceResolution(w, h);
    Resize(w, h);
    Update();
}

// Not built yet: they change nothing.
void CMangaLayerOverlay::Update() {}
TBpp32 CMangaLayerOverlay::GetPixel(int, int, int* index) const {
    if (index != nullptr) *index = -1;
    return TBpp32(0u);
}
void CMangaLayerOverlay::Convert1bpp() {}
void CMangaLayerOverlay::Convert8bpp() {}
void CMangaLayerOverlay::MoveMaterials(int, int) {}
void CMangaLayerOverlay::ScaleMaterials(double, double) {}

}  // namespace neet
