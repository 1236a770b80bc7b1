// Merging layers: everything into one layer (keeping, by the options, hidden
// layers and text), the active layer into the one below, a folder into one
// layer, and the marked layers gathered into a new folder.
#include <algorithm>
#include <vector>

#include "engine/commands/layer_stack.h"
#include "engine/commands/manga_act.h"
#include "engine/document/compositor.h"
#include "engine/document/engine.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/image/image_tile.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace neet {

namespace {

// Null when the event, its document or its undo stack is missing, so each command needs just one
// check.
CMangaEngine* DocOf(CMangaEvent* e) {
    CMangaEngine* doc = e != nullptr ? e->Core() : nullptr;
    return doc != nullptr && e->undo != nullptr ? doc : nullptr;
}

// Whether a vector layer holds a text object.
bool KeepsText(const CMangaLayer* l) { return l->IsText() || l->HasTextObject(); }

}  // namespace

void EventLayerMergeAll(CMangaEvent* e) {
    CMangaEngine* doc = DocOf(e);
    if (doc == nullptr) return;
    CMangaCoreLock lock(doc);
    CWaitCursorScope wait;
    Tile32 image;
    // The image is sized before the undo record is pushed. A failed allocation returns with the
    // document and history untouched.
    if (!image.Resize(doc->width, doc->height)) return;
    CRasterizeOption option;
    option.SetBGColor(doc);
    RasterizeFast(&image, nullptr, doc, option, nullptr);
    e->undo->PushUndoCore(*doc, "Merge All");
    // The whole document is recorded, then replaced by the flattened image drawn over the
    // document's background colour.
    doc->Initialize(&image);
    e->view->AddDirty();
    doc->Edit();
}

void EventLayerMergeAll(CMangaEvent* e, const CLayerMergeInfo* info) {
    CMangaEngine* doc = DocOf(e);
    if (doc == nullptr || info == nullptr) return;
    CMangaCoreLock lock(doc);
    CWaitCursorScope wait;
    e->undo->PushUndoCore(*doc, "Merge All");
    Tile32 image;
    if (!image.Resize(doc->width, doc->height)) return;
    CRasterizeOption option;
    // The background is transparent unless the option asks for it. With keepText, text is left out
    // of the flattened image because the text layers stay as they are.
    option.bgColor = TBpp32(0);
    if (info->background) option.SetBGColor(doc);
    option.hideText = info->keepText;
    doc->raster->Rasterize(&image, option);

    const int n = doc->layers.Count();
    // stays marks the layers kept beside the merged one. hiddenStay marks those kept for being
    // hidden, whose vector objects must not be pruned.
    std::vector<bool> stays(n, false);
    std::vector<bool> hiddenStay(n, false);
    for (int i = 0; i < n; ++i) {
        CMangaLayer* l = doc->LayerAt(i);
        if (info->keepHidden && !doc->LayerVisible(i)) stays[i] = hiddenStay[i] = true;
        if (info->keepText && l->IsText()) stays[i] = true;
        // A folder stays when any member stays for being hidden or holding text, so kept members
        // still have their folder.
        if ((info->keepHidden || info->keepText) && l->IsFolder()) {
            for (int m : doc->BelongLayerIndex(i)) {
                const CMangaLayer* member = doc->LayerAt(m);
                if ((info->keepHidden && !member->Visible()) || (info->keepText && KeepsText(member))) {
                    stays[i] = true;
                    break;
                }
            }
        }
        if (info->keepText && l->IsVector() && !hiddenStay[i]) {
            // Only its text objects stay; the rest is in the merged image.
            for (int k = l->objects.Count() - 1; k >= 0; --k)
                if (l->objects.Item(k)->prop.type != VectorText) l->objects.erase(k);
            if (l->objects.Count() > 0) stays[i] = true;
        }
    }
    // Layers are erased from the top down for the same reason: lower indices stay valid.
    for (int i = n - 1; i >= 0; --i)
        if (!stays[i]) doc->layers.erase(i);
    // The merged image becomes the bottom layer, index 0, under every kept layer, and is made
    // active.
    doc->AddLayerImage(0, &image, nullptr, nullptr);
    doc->SetActive(0);
    // The background colour is now painted into the image, so the document goes back to a checker
    // background with colour 0.
    if (info->background) {
        doc->checkerBG = true;
        doc->bgColor = TBpp32(0);
    }
    e->view->AddDirty();
    doc->Edit();
}

void EventLayerMergeDown(CMangaEvent* e) {
    CMangaEngine* doc = DocOf(e);
    if (doc == nullptr) return;
    CMangaCoreLock lock(doc);
    CWaitCursorScope wait;
    const int a = doc->layers.Current();
    CMangaLayer* upper = doc->LayerAt(a);
    CMangaLayer* lower = doc->LayerAt(a - 1);
    // The lower layer is a − 1, so the current layer must not be the bottom one.
    if (doc->layers.Count() == 0 || a <= 0 || upper == nullptr || lower == nullptr) return;
    // A pair the engine does not merge would leave a record that puts the
    // upper layer back a second time.
    if (!doc->CanMergeDownLayer()) return;
    // The record holds both layers at their indices and is pushed before the engine merges them.
    e->undo->PushUndoLayerMerge(upper, a, lower, a - 1, false, "Merge Down");
    doc->MergeDownLayer(a);
    e->view->AddDirty();
}

void EventLayerMergeFolder(CMangaEvent* e) {
    CMangaEngine* doc = DocOf(e);
    // The engine's check runs before the lock is taken; a folder it cannot merge is left alone
    // with no record.
    if (doc == nullptr || !doc->CanMergeFolder()) return;
    CMangaCoreLock lock(doc);
    CWaitCursorScope wait;
    e->undo->PushUndoCore(*doc, "Merge Folder");
    doc->MergeFolder();
    e->view->AddDirty();
    doc->Edit();
}

void EventLayerCombineInFolder(CMangaEvent* e) {
    CMangaEngine* doc = DocOf(e);
    if (doc == nullptr || !doc->CanCombineInFolder()) return;
    CMangaCoreLock lock(doc);
    CWaitCursorScope wait;
    std::vector<int> list = doc->AffectedLayerIndex();
    if (list.empty()) return;
    std::vector<int> ids;
    // Ids are noted before the stack changes, because the indices are no longer valid once the
    // layers move under the new folder.
    for (int i : list) ids.push_back(doc->LayerAt(i)->id);
    e->undo->PushUndoCore(*doc, "Combine In Folder");
    // The last listed index is the topmost layer. It is made active, and the new folder takes its
    // parent.
    const int top = list.back();
    const int topParent = doc->LayerAt(top)->parentId;
    doc->SetActive(top);
    int index = -1;
    CMangaLayer* folder = doc->AddLayerFolder(&index, false);
    if (folder == nullptr) return;
    folder->parentId = topParent;
    // The new folder lies above every listed layer, so their indices hold.
    std::vector<int> forMarks = list;
    // Marks and entries take the same move, so each layer keeps its mark.
    doc->layers.marks.inserts(index, forMarks);
    doc->layers.entries.inserts(index, list);
    for (int id : ids) {
        CMangaLayer* l = doc->FindLayerByID(id);
        if (l == nullptr) continue;
        // Members of a combined folder stay in it.
        if (std::find(ids.begin(), ids.end(), l->parentId) == ids.end()) l->parentId = folder->id;
    }
    // The new folder is opened so its members show in the panel.
    doc->OpenBelongFolder(doc->FindLayerIndexByID(folder->id));
    e->view->AddDirty();
    doc->Edit();
}

}  // namespace neet
