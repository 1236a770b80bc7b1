// The filter preview of one canvas view. While a filter dialog is open the
// view shows a work image of the active layer's depth in place of the layer
// (view_draw.cpp reads `active` and the work images). Only the visible part
// plus a margin is copied, at the mipmap level the view reads anyway, so a
// preview pass costs what the window shows, not what the document holds; the
// dialog filters the work image with its distances times previewScale and
// redraws the view. The layer itself is never touched.
//
// Threads: a preview pass runs on the user-interface thread under the
// document's lock, like any update of the view.
#pragma once

#include <cstdint>

#include "engine/base/rect.h"
#include "engine/image/image_tile.h"

namespace neet {

class CMangaView;
class CMangaSelect;
struct CFilterInfo;

class CMangaViewFilter {
public:
    // The level a zoom previews at and its scale 0.5^level: the view's own
    // mipmap rule (level 0 above zoom 0.5; −1 with scale 1 below level 9's
    // range).
    struct Level {
        int level = 0;
        double scale = 1.0;
    };
    static Level PreviewLevel(double zoom);
    // A canvas rectangle in the coordinates of a layer at offset (ofsX, ofsY)
    // at scale s; the size grows by 128 canvas pixels before scaling.
    static NRECT LayerRect(const NRECT& r, int ofsX, int ofsY, double s);

    explicit CMangaViewFilter(CMangaView* owner) : view(owner) {}
    CMangaViewFilter(const CMangaViewFilter&) = delete;
    CMangaViewFilter& operator=(const CMangaViewFilter&) = delete;

    bool Active() const { return active; }
    // The visible part of the active layer at the preview level; also sets
    // the preview mask, the preview scale and the mask offset.
    NRECT ShownClientFilter();
    // Starts or refreshes a preview: the work image of the active layer's
    // depth is emptied, sized as the layer's image at the preview level and
    // given the level image's pixels over the visible part grown by margin
    // (callers pass 32).
    void WorkUpdate(int margin);
    // Ends a preview: not active, every work tile released.
    void WorkClear();
    void MaskOfs(int* x, int* y) const;
    // The rectangle a preview pass covers: the visible part, limited to the
    // selection when one is in use, at the preview level. Empty when the
    // selection lies outside the visible part.
    NRECT FilterRect();

    CMangaView* view;
    Tile64 work64;
    Tile32 work32;
    Tile8 work8;                   // an 8-bit layer, and a 1-bit layer below full size
    Tile1 work1;                   // a 1-bit layer at full size
    Tile8* previewMask = nullptr;  // the selection at the preview level, not owned
    int32_t maskOffsetX = 0, maskOffsetY = 0;
    double previewScale = 1.0;
    bool active = false;

    // The selection in use (CMangaSelect::HasPixels, the commands' rule), or null.
    const CMangaSelect* SelectInUse() const;
};

// A filter job for one preview pass: the visible part at the preview level,
// the preview mask when a selection is in use (else none), the mask offset.
void SetFilterInfoPreview(CMangaView* view, CFilterInfo* info);

}  // namespace neet
