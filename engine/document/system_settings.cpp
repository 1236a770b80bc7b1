#include "engine/document/system_settings.h"

#include <algorithm>

#include "platform/win/system_color.h"

namespace neet {

CMangaSystem::CMangaSystem() { SetZoomConstant(); }

void CMangaSystem::SetZoomConstant() {
    zoom.clear();
    // Pairs a step apart by a factor of 1.33 up to 1/2, then the view's
    // usual 1, 1.5, 2, 3 … 64.
    for (int k = 0; k < 6; ++k) {
        const double f = static_cast<double>(1 << k);
        zoom.push_back(0.015625 * f);
        zoom.push_back(0.02078125 * f);
    }
    for (double z : {1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 12.0, 16.0, 24.0, 32.0, 48.0, 64.0}) zoom.push_back(z);
}

void CMangaSystem::SetZoomConstant2() {
    SetZoomConstant();
    std::vector<double> fine;
    fine.reserve(zoom.size() * 3 - 2);
    for (size_t i = 0; i + 1 < zoom.size(); ++i) {
        const double a = zoom[i], b = zoom[i + 1];
        fine.push_back(a);
        fine.push_back(a + 0.2 * (b - a));
        fine.push_back(a + 0.5 * (b - a));
    }
    fine.push_back(zoom.back());
    zoom = std::move(fine);
}

void CMangaSystem::SetCopyDpi(int dpi) { copyDpi = dpi == 0 ? 600 : dpi; }

void CMangaSystem::GetCopyPos(int* x, int* y, const void* source) const {
    const bool same = source == copySource;
    *x = same ? copyX : 0;
    *y = same ? copyY : 0;
}

void CMangaSystem::SetTabletAPI(int api) { tabletAPI = std::clamp(api, 0, 2); }

TBpp32 CMangaSystem::FormColor() const {
    // The system gives red in the low byte; a pixel keeps blue there.
    TBpp32 c(win::GetSysColor(win::COLOR_MENUBAR));
    RGB2BGR(c);
    c.value |= 0xFF000000u;
    return c;
}

}  // namespace neet
