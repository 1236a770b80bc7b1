// The buttons a canvas view lays over its window image (the overlay buttons
// of the document window). The view draws the visible ones after each
// update; the document window adds them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/rect.h"
#include "engine/image/image.h"

namespace neet {

struct CMangaViewOverlayButton {
    void (*buttonCallback)(CMangaViewOverlayButton*) = nullptr;
    void (*callback)(void*) = nullptr;
    void* userData = nullptr;
    CImage32 image;
    NRECT rect;  // window pixels
    bool visible = false;
    int32_t tag = 0;
};

class CMangaViewOverlayButtonList {
public:
    // Each visible button's image over dest at its rectangle.
    void Draw(CImage32* dest) const;

    std::vector<std::unique_ptr<CMangaViewOverlayButton>> buttons;
};

}  // namespace neet
