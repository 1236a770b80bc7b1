#include "engine/view/overlay_button.h"

#include "engine/image/blt.h"

namespace neet {

void CMangaViewOverlayButtonList::Draw(CImage32* dest) const {
    if (dest == nullptr) return;
    for (const auto& b : buttons) {
        if (b == nullptr || !b->visible) continue;
        CBltInfo<TBpp32> info;
        info.type = TBltType::NormalDA;
        dest->Blt(&info, b->rect.x, b->rect.y, &b->image);
    }
}

}  // namespace neet
