/*
 * Places, hit-tests and draws overlay buttons. A button's image and its rectangle are set
 * together, centred on a point. The list hit-tests and draws only visible buttons, in list order,
 * and a button that is hit runs whichever callback it holds.
 */
#include "engine/view/overlay_button.h"

#include "engine/image/blt.h"

namespace neet {

void CMangaViewOverlayButton::SetImageWithRect(int cx, int cy, const CImage32& picture) {
    image.Copy(&picture);
    // For a 31 × 20 image centred at (100, 50), the rectangle starts at (85, 40).
    rect.Set(cx - image.Width() / 2, cy - image.Height() / 2, image.Width(), image.Height());
}

void CMangaViewOverlayButton::DoCallback() {
    if (buttonCallback)
        buttonCallback(this);
    else if (callback)
        callback(userData);
}

CMangaViewOverlayButton* CMangaViewOverlayButtonList::Inside(int x, int y) const {
    for (const auto& b : buttons)
        if (b != nullptr && b->visible && b->rect.Inside(x, y)) return b.get();
    return nullptr;
}

void CMangaViewOverlayButtonList::Draw(CImage32* dest) const {
    if (dest == nullptr) return;
    for (const auto& b : buttons) {
        if (b == nullptr || !b->visible) continue;
        CBltInfo<TBpp32> info;
        info.type = TBltType::Normal;
        dest->Blt(&info, b->rect.x, b->rect.y, &b->image);
    }
}

}  // namespace neet
