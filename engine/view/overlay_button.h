// The buttons a canvas view lays over its window image: an image at a fixed
// window rectangle with a callback that the input dispatcher runs when a
// press lands on a visible button. The view blends the visible ones onto its
// window image as the last step of every update; the document window adds
// them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/rect.h"
#include "engine/image/image.h"

namespace neet {

struct CMangaViewOverlayButton {
    // Centres the rectangle on (cx, cy) (integer halves of the size) and
    // takes a copy of the image.
    void SetImageWithRect(int cx, int cy, const CImage32& picture);
    bool HasCallback() const { return buttonCallback != nullptr || callback != nullptr; }
    // The button callback with this button when it is set, else the plain
    // callback with the user data when that is set, else nothing.
    void DoCallback();

    std::function<void(CMangaViewOverlayButton*)> buttonCallback;
    std::function<void(void*)> callback;
    void* userData = nullptr;
    CImage32 image;
    NRECT rect;  // window pixels
    bool visible = false;
    int32_t tag = 0;
};

class CMangaViewOverlayButtonList {
public:
    // The first visible button, in list order, whose rectangle holds the
    // window point; null when none does.
    CMangaViewOverlayButton* Inside(int x, int y) const;
    // Each visible button's image over dest at its rectangle's top left, in
    // list order, with the normal blend at full opacity.
    void Draw(CImage32* dest) const;

    std::vector<std::unique_ptr<CMangaViewOverlayButton>> buttons;
};

}  // namespace neet
