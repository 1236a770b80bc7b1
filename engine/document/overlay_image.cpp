/*
 * Keeps each overlay's pixel image and its reduced levels in step, and fills the document's fixed
 * array of overlays in insertion order. The constructor binds the levels to the image. Set and
 * Copy replace the pixels first and rebuild the levels after, so the levels never describe old
 * pixels.
 */
#include "engine/document/overlay_image.h"

namespace neet {

COverlayImage::COverlayImage() {
    mipmap.SetBase(&image);
    mipmap.Resize();
}

void COverlayImage::RebuildLevels() {
    mipmap.Resize();
    mipmap.Update();
    mipmap.Optimize(0, 0, image.Width(), image.Height());
}

void COverlayImage::Set(const CImage32* src) {
    if (src == nullptr) return;
    image.Copy(*src);
    RebuildLevels();
}

void COverlayImage::Copy(const COverlayImage* other) {
    if (other == nullptr || other == this) return;
    image.Copy(other->image);
    RebuildLevels();
    x = other->x;
    y = other->y;
}

void CMangaEngineOverlay::ClearOverlay() {
    // Every slot is reset, not only those below count, so no overlay outlives the clear.
    for (auto& o : overlays) o.reset();
    count = 0;
}

COverlayImage* CMangaEngineOverlay::AddOverlay() {
    // With the array full the call returns null and no slot is touched.
    if (count >= kMaxOverlays) return nullptr;
    overlays[count] = std::make_unique<COverlayImage>();
    return overlays[count++].get();
}

COverlayImage* CMangaEngineOverlay::AddOverlay(const CImage32* image) {
    COverlayImage* o = AddOverlay();
    if (o != nullptr) o->Set(image);
    return o;
}

}  // namespace neet
