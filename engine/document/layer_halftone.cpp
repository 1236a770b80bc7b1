// The halftone screen of an 8-bit layer: a 1-bit image (image1 and its chain)
// derived from the grey pixels, rebuilt per tile on the thread fan-out.
#include <algorithm>

#include "engine/document/layer.h"
#include "engine/image/halftone.h"

namespace neet {

namespace {

// Floor for the screen's line count: SetHalftone raises any smaller request to it, so asking for 2
// lines stores 5.
constexpr int kMinHalftoneLines = 5;

}  // namespace

void CMangaLayer::SetHalftone(THalftoneType type, int lines, bool resize) {
    // Only 8-bit layers carry a screen. Type and line count go into prop first, so the
    // parameterless overload can replay them.
    if (kind != LayerType8Bpp) return;
    prop.halftoneType = type;
    prop.halftoneLine = std::max(lines, kMinHalftoneLines);
    // With no screen type, the screen data is cleared and image1 and mip1 keep their size and
    // content.
    if (type == HALFTONE_NONE) {
        halftone.Clear();
        return;
    }
    halftone.Create(type, prop.halftoneLine, Dpi());
    // image1 follows image8's size, and mip1 is resized after it to match.
    if (resize) {
        image1.Resize(image8.Width(), image8.Height());
        mip1.Resize();
    }
}

void CMangaLayer::SetHalftone() { SetHalftone(prop.halftoneType, prop.halftoneLine, true); }

void CMangaLayer::UpdateHalftone() {
    if (kind != LayerType8Bpp) return;
    // Full rebuild: image1 and mip1 are emptied first, so a layer without a screen ends up blank
    // and only image8's allocated area is recomputed.
    image1.Clear();
    mip1.Clear();
    if (prop.halftoneType == HALFTONE_NONE) return;
    const NRECT r = image8.AllocatedRect();
    if (!r.IsNull()) UpdateHalftone(r);
}

void CMangaLayer::UpdateHalftone(int x, int y, int w, int h) {
    if (kind != LayerType8Bpp || prop.halftoneType == HALFTONE_NONE) return;
    UpdateHalftone(halftone, image1, image8, x, y, w, h, prop.ofsX, prop.ofsY);
    // mip1 is refreshed only after image1 is written, over the same rectangle and all its levels.
    mip1.Update(x, y, w, h, Mip1::kLevels);
    mip1.Optimize(x, y, w, h);
}

void CMangaLayer::UpdateHalftone(const NRECT& r) { UpdateHalftone(r.x, r.y, r.w, r.h); }

void CMangaLayer::UpdateHalftone(CHalftoneData& data, Tile1& screen, Tile8& grey, int x, int y, int w, int h,
                                 int offsetX, int offsetY) {
    const NRECT r(x, y, w, h);
    UpdateHalftoneScreen(data, screen, grey, &r, offsetX, offsetY);
}

void CMangaLayer::UpdateHalftone_Tile(CHalftoneData& data, CHalftoneScreen& screen, CImage8* grey, TBpp8 flat,
                                      int column, int row, int offsetX, int offsetY) {
    RenderHalftoneTile(data, screen, grey, flat, column, row, offsetX, offsetY);
}

void CMangaLayer::GetHalftoneOffset(const CHalftoneData& data, int offsetX, int offsetY, int* px, int* py) {
    GetHalftonePhase(data, offsetX, offsetY, px, py);
}

}  // namespace neet
