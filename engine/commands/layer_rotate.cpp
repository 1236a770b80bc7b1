// The vector object rotation and centring commands.
#include "engine/commands/layer_rotate.h"

#include <cmath>
#include <vector>

#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace neet {

namespace {

constexpr uint32_t kResult = 0x123;

// The checks both commands share: a visible, unlocked vector layer with an
// active object. *result is what to return when false.
bool Targets(CMangaEvent* event, CMangaEngine** doc, CMangaLayer** layer, CMangaVector** active, uint32_t* result) {
    *result = 0;
    *doc = event != nullptr ? event->Core() : nullptr;
    *layer = *doc != nullptr ? CMangaAct::ActiveLayer(*doc) : nullptr;
    if (*layer == nullptr || !(*layer)->Visible() || (*layer)->Locked()) return false;
    *result = kResult;
    if (!(*layer)->IsVector()) return false;
    *active = (*layer)->objects.Item((*layer)->objects.Current());
    return *active != nullptr;
}

std::vector<CMangaVector*> SelectedObjects(const CMangaLayer* layer) {
    std::vector<CMangaVector*> out;
    for (int i = 0; i < layer->objects.Count(); ++i)
        if (layer->objects.Selected(i))
            if (CMangaVector* v = layer->objects.Item(i)) out.push_back(v);
    return out;
}

}  // namespace

uint32_t EventLayerRotate(CMangaEvent* event, double cx, double cy) {
    CMangaEngine* doc = nullptr;
    CMangaLayer* layer = nullptr;
    CMangaVector* active = nullptr;
    uint32_t result = 0;
    if (!Targets(event, &doc, &layer, &active, &result)) return result;

    // Every selected object turned by the same angle during the drag; the
    // active one need not be among them, so the angle is read from the first
    // selected object that may turn, and every total is cleared so that none
    // goes stale.
    const std::vector<CMangaVector*> selected = SelectedObjects(layer);
    double angle = selected.empty() ? active->pendingRotation : 0.0;
    bool rotatable = false;
    for (CMangaVector* v : selected)
        if (v->prop.Rotable()) {
            angle = v->pendingRotation;
            rotatable = true;
            break;
        }
    active->pendingRotation = 0;
    for (CMangaVector* v : selected) v->pendingRotation = 0;
    if (angle == 0) return 0;

    if (!selected.empty()) {
        if (!rotatable) return 0;
        if (event->Undo() != nullptr)
            event->Undo()->PushUndoVectorRotates(layer, CMangaAct::UndoLayerIndex(doc), angle, cx, cy, "Rotate Layer");
        const CMangaGrid* grid = doc->system != nullptr ? &doc->system->grid : nullptr;
        const CMangaView* view = event->View();
        const double zoom = view != nullptr && view->info != nullptr ? view->info->Zoom() : 1.0;
        for (CMangaVector* v : selected) {
            v->SnapOffset(doc->align, grid, zoom, doc->Dpi());
            v->UpdateThumb();
        }
    }
    CMangaAct::VectorEdit(event, layer, active);
    return kResult;
}

uint32_t EventLayerCenter(CMangaEvent* event) {
    CMangaEngine* doc = nullptr;
    CMangaLayer* layer = nullptr;
    CMangaVector* active = nullptr;
    uint32_t result = 0;
    if (!Targets(event, &doc, &layer, &active, &result)) return result;

    const std::vector<CMangaVector*> selected = SelectedObjects(layer);
    if (!selected.empty()) {
        double sx = 0, sy = 0;
        for (const CMangaVector* v : selected) {
            double x = 0, y = 0;
            v->RegionCenter(&x, &y);
            sx += x;
            sy += y;
        }
        const double n = static_cast<double>(selected.size());
        const double dx = doc->width / 2 - sx / n, dy = doc->height / 2 - sy / n;
        if (event->Undo() != nullptr)
            event->Undo()->PushUndoVectorMoves(layer, CMangaAct::UndoLayerIndex(doc), dx, dy, "Vector Centering");
        // The record keeps the exact movement; the objects move by whole
        // pixels, truncated the way undo truncates it back.
        const int mx = static_cast<int>(std::trunc(dx)), my = static_cast<int>(std::trunc(dy));
        for (CMangaVector* v : selected) {
            v->MoveOffset(mx, my);
            v->UpdateThumb();
        }
    }
    CMangaAct::VectorEdit(event, layer, active);
    return kResult;
}

}  // namespace neet
