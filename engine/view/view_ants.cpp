// The marching ants of the active selection over the finished view image:
// drawn on the view cache image, so that the view image stays clean and the
// next phase starts from the same picture. The caller (the ants timer)
// holds the document.
#include <cmath>

#include "engine/document/engine.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"
#include "engine/view/view_info.h"

namespace neet {

bool CMangaViewEvent::OnAnts(win::HWND wnd, int phase, int x, int y, bool force) {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (doc == nullptr) return false;
    CMangaSelect* sel = doc->ActiveSelect();
    if (sel == nullptr) return false;
    const CMangaSystem* sys = doc->system;
    if (sys == nullptr || !sys->antsEnabled || sel->ants.Edges().empty() || sys->selectPen) return false;
    if (view->floating != nullptr && view->floating->TransformMode()) return false;
    if (!(sys->selectDisplay == 1 || sys->selectDisplay == 3 || force)) return false;

    double cx = 0.0, cy = 0.0;
    view->ImageToClient(x, y, &cx, &cy);
    const int w = view->ClientWidth(), h = view->ClientHeight();
    CAnts& ants = sel->ants;
    if (view->ShowRuler()) {
        constexpr int band = CMangaViewAux::kRulerBand;
        ants.clipX = band;
        ants.clipY = band;
        ants.clipW = w - band;
        ants.clipH = h - band;
    } else {
        ants.clipX = ants.clipY = 0;
        ants.clipW = w;
        ants.clipH = h;
    }
    ants.offsetX = ants.offsetY = 0;
    ants.angle = -view->info->rotation;
    ants.zoom = view->info->zoom;
    ants.mirrored = view->info->scaleX != 1.0;

    const std::lock_guard<std::mutex> lock(view->ViewImageLock());
    CImageViewWin32* cache = view->ViewCache();
    const CImageViewWin32* shown = view->View();
    if (cache->Width() != shown->Width() || cache->Height() != shown->Height())
        cache->Resize(shown->Width(), shown->Height());
    cache->Blt(0, 0, shown);
    ants.PutRegionFast(cache, static_cast<unsigned long>(phase), TBpp32(0xFFFFFFFFu), TBpp32(0xFF000000u),
                       static_cast<int>(std::floor(cx)), static_cast<int>(std::floor(cy)));
    view->PushDisplay(wnd, cache);
    return true;
}

}  // namespace neet
