// The filter preview of one canvas view: while a filter dialog is open the
// view shows a work image of the active layer's depth in place of the layer,
// filled only over the visible part at the view's mipmap level. The layer
// drawing reads `active` and the work images; the dialogs that fill them come
// with the filter dialogs, so until then the preview is never active.
#pragma once

#include <cstdint>

#include "engine/image/image_tile.h"

namespace neet {

class CMangaView;

class CMangaViewFilter {
public:
    explicit CMangaViewFilter(CMangaView* owner) : view(owner) {}
    CMangaViewFilter(const CMangaViewFilter&) = delete;
    CMangaViewFilter& operator=(const CMangaViewFilter&) = delete;

    bool Active() const { return active; }
    // Ends a preview: not active, every work tile released.
    void WorkClear();

    CMangaView* view;
    Tile64 work64;
    Tile32 work32;
    Tile8 work8;                   // an 8-bit layer, and a 1-bit layer below full size
    Tile1 work1;                   // a 1-bit layer at full size
    Tile8* previewMask = nullptr;  // the selection at the preview level, not owned
    int32_t maskOffsetX = 0, maskOffsetY = 0;
    double previewScale = 1.0;
    bool active = false;
};

}  // namespace neet
