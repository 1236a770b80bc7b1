// Single properties of the active layer or of every marked layer, each with
// one undo entry, and the record of every layer's visibility that the layer
// panel takes before it changes eyes.
#include <string>
#include <vector>

#include "engine/commands/layer_stack.h"
#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/undo.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace neet {

namespace {

// The marked indices, ascending.
std::vector<int> MarkedIndices(const CMangaEngine* doc) {
    std::vector<int> out;
    for (int i = 0; i < doc->layers.Count(); ++i)
        if (doc->layers.Selected(i)) out.push_back(i);
    return out;
}

// One mark: the active layer under the label. Otherwise every marked layer
// under the label with "2" (with none marked, only the record), each changed
// when `changes` allows it. Every listed layer is recorded either way.
template <class Set, class Changes>
void SetMarked(CMangaEvent* e, CMangaEngine* doc, const std::string& label, Set set, Changes changes) {
    CMangaLayer* active = doc->ActiveLayer();
    if (doc->layers.SelectedCount() == 1) {
        e->undo->PushUndoLayerProp(CMangaAct::UndoLayerIndex(doc), active->prop, label);
        set(active);
        return;
    }
    const std::vector<int> list = MarkedIndices(doc);
    e->undo->PushUndoLayerProps(*doc, list, label + "2");
    for (int i : list)
        if (changes(i)) set(doc->LayerAt(i));
}

CMangaEngine* Ready(CMangaEvent* e) {
    CMangaEngine* doc = e != nullptr ? e->Core() : nullptr;
    if (doc == nullptr || e->undo == nullptr || doc->ActiveLayer() == nullptr) return nullptr;
    return doc;
}

bool Every(int) { return true; }

}  // namespace

void EventLayerClipping(CMangaEvent* e) {
    CMangaEngine* doc = Ready(e);
    if (doc == nullptr) return;
    CMangaCoreLock lock(doc);
    CWaitCursorScope wait;
    const bool v = !doc->ActiveLayer()->Clipping();
    // A layer in a closed folder is recorded but keeps its flag.
    SetMarked(
        e, doc, "Clipping", [v](CMangaLayer* l) { l->SetClipping(v); },
        [doc](int i) { return doc->LayerVisibleUI(i); });
    e->view->AddDirty();
    doc->Edit();
}

void EventLayerProtectAlpha(CMangaEvent* e) {
    CMangaEngine* doc = Ready(e);
    if (doc == nullptr) return;
    CMangaCoreLock lock(doc);
    const bool v = !doc->ActiveLayer()->ProtectAlpha();
    SetMarked(
        e, doc, "ProtectAlpha", [v](CMangaLayer* l) { l->SetProtectAlpha(v); }, Every);
    // Saved with the document: a close must ask.
    doc->Edit();
}

void EventLayerLocked(CMangaEvent* e) {
    CMangaEngine* doc = Ready(e);
    if (doc == nullptr) return;
    CMangaCoreLock lock(doc);
    const bool v = !doc->ActiveLayer()->Locked();
    SetMarked(
        e, doc, "Locked", [v](CMangaLayer* l) { l->SetLocked(v); }, Every);
    doc->Edit();
}

void EventLayerAlpha(CMangaEvent* e, int opacity) {
    CMangaEngine* doc = Ready(e);
    if (doc == nullptr) return;
    CMangaCoreLock lock(doc);
    const auto v = static_cast<uint8_t>(opacity & 0xFF);
    SetMarked(
        e, doc, "Opacity", [v](CMangaLayer* l) { l->SetAlpha(v); }, Every);
    // The picture changes: the view must draw it again.
    e->view->AddDirty();
    doc->Edit();
}

void EventLayerBlend(CMangaEvent* e, TLayerMode mode) {
    CMangaEngine* doc = Ready(e);
    if (doc == nullptr) return;
    CMangaCoreLock lock(doc);
    CWaitCursorScope wait;
    CMangaLayer* active = doc->ActiveLayer();
    e->undo->PushUndoLayerProp(CMangaAct::UndoLayerIndex(doc), active->prop, "Layer Property (Blend)");
    active->SetMode(mode);
    e->view->AddDirty();
    doc->Edit();
}

void EventBeforeChangeLayerVisible(CMangaEngine* doc, CMangaUndo* undo) {
    if (doc == nullptr || undo == nullptr) return;
    CMangaCoreLock lock(doc);
    undo->PushUndoLayerVisibles(*doc, "Layer Visible");
}

}  // namespace neet
