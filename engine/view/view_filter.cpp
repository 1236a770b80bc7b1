#include "engine/view/view_filter.h"

namespace neet {

void CMangaViewFilter::WorkClear() {
    active = false;
    work64.Resize(work64.Width(), work64.Height());
    work32.Resize(work32.Width(), work32.Height());
    work8.Resize(work8.Width(), work8.Height());
    work1.Resize(work1.Width(), work1.Height());
}

}  // namespace neet
