// The targets every command looks up and the update notifications.
#include "engine/commands/manga_act.h"

#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/vector_object.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace neet {

// The constructor makes one call that tests and sets the event lock together. held_ records
// whether this object took the lock, so the destructor frees only a lock it owns.
CCommandLock::CCommandLock() : held_(TrySetEventLocked()) {}

CCommandLock::~CCommandLock() {
    // A command that lost the race has held_ false and must not clear the flag, because another
    // command is still running under it.
    if (held_) SetEventLocked(false);
}

namespace {

// The notifications reach the document only through the view. With a null view there is no copy
// buffer update and no edit mark on the document.
CMangaEngine* DocOf(const CMangaView* view) { return view != nullptr ? view->Core() : nullptr; }

// Turns every mask tile that has become one value into a flat tile, so that
// a cleared or filled area costs no memory and "in use" sees the values.
void FlattenMask(CMangaSelect* select) {
    // Every tile of the mask is passed to OptimizeTile, not only the edited rectangle. A tile made
    // uniform by an earlier edit is therefore flattened too.
    Tile8& mask = select->mask;
    for (int row = 0; row < mask.Rows(); ++row) {
        for (int col = 0; col < mask.Cols(); ++col) mask.OptimizeTile(col, row, true);
    }
}

}  // namespace

// --- targets -------------------------------------------------------------------

CMangaLayer* CMangaAct::ActiveLayer(const CMangaEngine* doc) { return doc != nullptr ? doc->ActiveLayer() : nullptr; }

int CMangaAct::UndoLayerIndex(const CMangaEngine* doc) {
    // A null document is treated like an empty layer table, so both give −1 instead of calling
    // Current().
    if (doc == nullptr || doc->layers.Count() == 0) return -1;
    return doc->layers.Current();
}

CMangaSelect* CMangaAct::ActiveSelect(const CMangaEngine* doc) {
    return doc != nullptr ? doc->ActiveSelect() : nullptr;
}

// HasPixels alone decides. A null selection counts as not in use, so the result of ActiveSelect
// can be passed straight in.
bool CMangaAct::InUse(const CMangaSelect* select) { return select != nullptr && select->HasPixels(); }

CMangaSelect* CMangaAct::SelectInUse(const CMangaEngine* doc) {
    CMangaSelect* s = ActiveSelect(doc);
    // Null stands both for no selection and for an empty one, so callers test one pointer before
    // masking.
    return InUse(s) ? s : nullptr;
}

// --- layers ----------------------------------------------------------------------

void CMangaAct::LayerEdit(CMangaView* view, CMangaLayer* layer, int x, int y, int w, int h) {
    if (layer == nullptr) return;
    CMangaEngine* doc = DocOf(view);
    layer->OnUpdate(x, y, w, h);
    // The copy buffer mirrors the active layer, whichever layer changed.
    if (doc != nullptr) doc->UpdateCopy(x, y, w, h);
    // x and y are layer coordinates, while the view works on the canvas, so the layer offset is
    // added. For example, a layer at offset (10, 5) edited at (0, 0, 4, 4) dirties the canvas at
    // (10, 5, 4, 4).
    if (view != nullptr) view->AddDirty(x + layer->OfsX(), y + layer->OfsY(), w, h);
    // The document and the layer are marked edited last, after the layer's derived images, the
    // copy buffer and the view have been updated.
    if (doc != nullptr) doc->Edit();
    layer->Edit();
}

void CMangaAct::LayerEdit(CMangaView* view, CMangaLayer* layer, const NRECT& r) {
    // Forwards to the four-int form, so an NRECT caller gets the same offset handling.
    LayerEdit(view, layer, r.x, r.y, r.w, r.h);
}

// Passes copy as true, so this form always updates the copy buffer.
void CMangaAct::LayerEdit(CMangaView* view, CMangaLayer* layer) { LayerEdit(view, layer, true); }

void CMangaAct::LayerEdit(CMangaView* view, CMangaLayer* layer, bool copy) {
    if (layer == nullptr) return;
    CMangaEngine* doc = DocOf(view);
    layer->ResizeThumb();
    layer->ClearThumb();
    layer->OnUpdate();
    // A false copy skips only the copy buffer. The view, the document and the layer are still
    // notified.
    if (copy && doc != nullptr) doc->UpdateCopy();
    if (view != nullptr) view->AddDirty();
    if (doc != nullptr) doc->Edit();
    layer->Edit();
}

void CMangaAct::LayerEditClear(CMangaView* view, CMangaLayer* layer) {
    if (layer == nullptr) return;
    CMangaEngine* doc = DocOf(view);
    // Unlike the whole-layer LayerEdit, the thumbnails are neither resized nor cleared here.
    // OnUpdateClear does the layer's own update.
    layer->OnUpdateClear();
    if (doc != nullptr) doc->UpdateCopy();
    if (view != nullptr) view->AddDirty();
    if (doc != nullptr) doc->Edit();
    layer->Edit();
}

// --- selections ------------------------------------------------------------------

void CMangaAct::SelectEdit(CMangaView* view, CMangaSelect* select, int x, int y, int w, int h) {
    if (select == nullptr) return;
    // The mask is flattened before OnUpdate runs, so that update works on the already flattened
    // tiles.
    FlattenMask(select);
    select->OnUpdate(x, y, w, h);
    if (CMangaEngine* doc = DocOf(view)) doc->UpdateCopySelect(x, y, w, h);
    // The whole view is dirtied, even though the mask changed only inside the rectangle.
    if (view != nullptr) view->AddDirty();
}

void CMangaAct::SelectEditNew(CMangaView* view, CMangaSelect* select, int x, int y, int w, int h) {
    if (select == nullptr) return;
    FlattenMask(select);
    select->OnUpdateNew(x, y, w, h);
    // The whole copy buffer is updated here, whereas SelectEdit passes its rectangle to
    // UpdateCopySelect.
    if (CMangaEngine* doc = DocOf(view)) doc->UpdateCopySelect();
    if (view != nullptr) view->AddDirty();
}

void CMangaAct::SelectEditClear(CMangaView* view, CMangaSelect* select) {
    if (select == nullptr) return;
    // Unlike SelectEdit and SelectEditNew, this path does not run FlattenMask.
    select->OnUpdateClear();
    if (CMangaEngine* doc = DocOf(view)) doc->UpdateCopySelect();
    if (view != nullptr) view->AddDirty();
}

void CMangaAct::SelectEditFill(CMangaView* view, CMangaSelect* select) {
    if (select == nullptr) return;
    select->OnUpdateFill();
    if (CMangaEngine* doc = DocOf(view)) doc->UpdateCopySelect();
    if (view != nullptr) view->AddDirty();
}

// --- vector objects --------------------------------------------------------------

namespace {

void VectorEditBefore(CMangaView* view, CMangaLayer* layer, CMangaVector* object) {
    // A null view skips only the canvas update. The object's thumbnail and the layer are still
    // updated below.
    if (view != nullptr) view->UpdateCanvas(CMangaAct::UndoLayerIndex(view->Core()));
    if (object != nullptr) {
        object->ResizeThumb();
        object->UpdateThumb();
    }
    if (layer != nullptr) {
        layer->Edit();
        layer->UpdateNavi();
    }
}

}  // namespace

void CMangaAct::VectorEdit(CMangaEvent* event, CMangaLayer* layer, CMangaVector* object) {
    // A null event gives no view, so only the object and the layer are updated, and the document
    // is not marked edited.
    CMangaView* view = event != nullptr ? event->View() : nullptr;
    VectorEditBefore(view, layer, object);
    if (view != nullptr) view->AddDirty();
    if (CMangaEngine* doc = DocOf(view)) doc->Edit();
}

void CMangaAct::VectorEdit(CMangaEvent* event, CMangaLayer* layer, CMangaVector* object, int x, int y, int w,
                           int h) {
    CMangaView* view = event != nullptr ? event->View() : nullptr;
    VectorEditBefore(view, layer, object);
    // The rectangle goes to AddDirty without the layer offset, unlike the rectangle form of
    // LayerEdit.
    if (view != nullptr) view->AddDirty(x, y, w, h);
    if (CMangaEngine* doc = DocOf(view)) doc->Edit();
}

}  // namespace neet
