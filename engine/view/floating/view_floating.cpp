#include "engine/view/floating/view_floating.h"

#include "engine/document/layer.h"

namespace neet {

CMangaViewFloating::CMangaViewFloating(CMangaView* owner) : view(owner), mesh(25) {
    pyramid64.SetBase(&floating64);
    pyramid32.SetBase(&floating32);
    pyramid8.SetBase(&floating8);
    pyramid1.SetBase(&floating1);
}

CMangaViewFloating::~CMangaViewFloating() = default;

}  // namespace neet
