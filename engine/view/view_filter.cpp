/*
 * Builds the filter preview of a canvas view. ShownClientFilter maps the visible window rectangle
 * into the active layer's coordinates at the mipmap level the zoom reads, and records the matching
 * selection level, scale and mask offset. WorkUpdate copies that part of the layer's image, at
 * that level, into the work image of the layer's depth. FilterRect and SetFilterInfoPreview hand
 * the rectangle and mask to a filter job. previewMask, previewScale and the mask offset only hold
 * current values after ShownClientFilter has run, because it is the only code here that sets them.
 */
#include "engine/view/view_filter.h"

#include <cmath>

#include "engine/base/numeric.h"
#include "engine/document/engine.h"
#include "engine/document/select.h"
#include "engine/image/blt.h"
#include "engine/image/filter_job.h"
#include "engine/view/view.h"

namespace neet {

namespace {

// Empties work, sizes it as src and copies src's rectangle r into it. The Or
// blend onto the emptied image copies and skips the source's empty rows.
template <class T>
void CopyPart(CImageTile<T>& work, CImageTile<T>* src, const NRECT& r) {
    // With no source (a level past the chain, or level −1), work keeps its size but is emptied, so
    // no layer pixels are shown.
    if (src == nullptr) {
        work.Resize(work.Width(), work.Height());
        return;
    }
    work.Resize(src->Width(), src->Height());
    CBltInfo<typename T::PixelType> info;
    info.type = TBltType::Or;
    // Source and destination share coordinates, so r lands at the same position in work as in src.
    work.Blt(&info, r.x, r.y, src, r.x, r.y, r.w, r.h);
}

}  // namespace

CMangaViewFilter::Level CMangaViewFilter::PreviewLevel(double zoom) {
    if (zoom > 0.5) return {0, 1.0};
    for (int i = 1; i <= 9; ++i) {
        const double scale = std::ldexp(1.0, -i);
        if (zoom > scale * 0.5) return {i, scale};
    }
    return {-1, 1.0};
}

// The offset is subtracted before scaling. For example, r = (100, 50, 400, 300), offset (20, 10)
// and s = 0.5 give (40, 20, 264, 214).
NRECT CMangaViewFilter::LayerRect(const NRECT& r, int ofsX, int ofsY, double s) {
    return NRECT(TruncSat((r.x - static_cast<double>(ofsX)) * s), TruncSat((r.y - static_cast<double>(ofsY)) * s),
                 TruncSat((r.w + 128.0) * s), TruncSat((r.h + 128.0) * s));
}

// Walks from the view to the document to the active selection. A null at any step, or a selection
// without pixels, gives null.
const CMangaSelect* CMangaViewFilter::SelectInUse() const {
    const CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    const CMangaSelect* select = doc != nullptr ? doc->ActiveSelect() : nullptr;
    return select != nullptr && select->HasPixels() ? select : nullptr;
}

// Without a document it returns an empty rectangle and leaves previewMask, previewScale and the
// offsets as they were.
NRECT CMangaViewFilter::ShownClientFilter() {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (doc == nullptr) return NRECT();
    const NRECT r = view->ShownClient();
    const Level lv = PreviewLevel(view->info->zoom);
    const CMangaLayer* layer = doc->ActiveLayer();
    const int ofsX = layer != nullptr ? layer->OfsX() : 0, ofsY = layer != nullptr ? layer->OfsY() : 0;

    // Reset first, so that no active selection, or a zoom below every level (−1), leaves no mask
    // from an earlier pass.
    previewMask = nullptr;
    if (CMangaSelect* select = doc->ActiveSelect(); select != nullptr && lv.level >= 0)
        previewMask = lv.level == 0 ? &select->mask : select->mipmap.Level(lv.level);
    previewScale = lv.scale;
    // The offset is scaled and truncated like the rectangle's origin; for example, offset 21 at
    // scale 0.5 gives 10.
    maskOffsetX = TruncSat(ofsX * lv.scale);
    maskOffsetY = TruncSat(ofsY * lv.scale);
    return LayerRect(r, ofsX, ofsY, lv.scale);
}

// active is set before the early return below, so it is true even when there is no layer to copy.
void CMangaViewFilter::WorkUpdate(int margin) {
    active = true;
    NRECT r = ShownClientFilter();
    r.Extend(margin, margin);
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    CMangaLayer* layer = doc != nullptr ? doc->ActiveLayer() : nullptr;
    if (layer == nullptr) return;
    const int level = PreviewLevel(view->info->zoom).level;
    // Chooses the image to copy: the base image at level 0, the chain's level above that, and null
    // at −1, in which case CopyPart only empties the work image.
    const auto levelOf = [level](auto& base, auto& chain) -> decltype(chain.Level(1)) {
        if (level == 0) return &base;
        return level > 0 ? chain.Level(level) : nullptr;
    };
    switch (layer->kind) {
    case LayerType64Bpp: CopyPart(work64, levelOf(layer->image64, layer->mip64), r); break;
    case LayerType32Bpp:
    case LayerTypeText: CopyPart(work32, levelOf(layer->image32, layer->mip32), r); break;
    case LayerType8Bpp: CopyPart(work8, levelOf(layer->image8, layer->mip8), r); break;
    // A 1-bit layer's mip levels are 8-bit images, so below full size they are copied into work8
    // rather than work1.
    case LayerType1Bpp:
        if (level == 0)
            CopyPart(work1, &layer->image1, r);
        else
            CopyPart(work8, level > 0 ? layer->mip1.Level(level) : nullptr, r);
        break;
    // For any other layer kind nothing is copied, and each work image keeps what it held.
    default: break;
    }
}

void CMangaViewFilter::WorkClear() {
    active = false;
    work64.Resize(work64.Width(), work64.Height());
    work32.Resize(work32.Width(), work32.Height());
    work8.Resize(work8.Width(), work8.Height());
    work1.Resize(work1.Width(), work1.Height());
}

void CMangaViewFilter::MaskOfs(int* x, int* y) const {
    if (x != nullptr) *x = maskOffsetX;
    if (y != nullptr) *y = maskOffsetY;
}

// Unlike ShownClientFilter, this changes no preview field.
NRECT CMangaViewFilter::FilterRect() {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (doc == nullptr) return NRECT();
    NRECT r = view->ShownClient();
    if (const CMangaSelect* select = SelectInUse()) {
        const NRECT shown = r, selected = select->mask.AllocatedRect();
        // The selection's allocated area is compared in canvas coordinates, before the layer
        // offset and scale are applied.
        r.GetAnd(&shown, &selected);
        // Nothing of the selection is visible: nothing to filter.
        if (r.IsNull()) return r;
    }
    const CMangaLayer* layer = doc->ActiveLayer();
    return LayerRect(r, layer != nullptr ? layer->OfsX() : 0, layer != nullptr ? layer->OfsY() : 0,
                     PreviewLevel(view->info->zoom).scale);
}

// ShownClientFilter runs first because it sets previewMask and the offsets read below. The mask is
// passed only when SelectInUse finds pixels, even if previewMask was set for an empty selection.
void SetFilterInfoPreview(CMangaView* view, CFilterInfo* info) {
    if (view == nullptr || info == nullptr) return;
    CMangaViewFilter& f = *view->filter;
    info->rect = f.ShownClientFilter();
    info->mask = f.SelectInUse() != nullptr ? f.previewMask : nullptr;
    info->ofsX = f.maskOffsetX;
    info->ofsY = f.maskOffsetY;
}

}  // namespace neet
