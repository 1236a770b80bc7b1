// Reordering the layer stack by a drag or one step, and duplicating and
// removing layers. A folder travels with its members, which lie directly
// below it; a layer's folder is its parent id, and its place follows.
#include <vector>

#include "engine/commands/layer_stack.h"
#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/undo.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace neet {

namespace {

CMangaEngine* DocOf(CMangaView* view) { return view != nullptr ? view->Core() : nullptr; }

// The parent id of the layer at i, −1 when there is none.
int ParentAt(const CMangaEngine* doc, int i) {
    const CMangaLayer* l = doc->LayerAt(i);
    return l != nullptr ? l->parentId : -1;
}

// The parent id of the folder holding the layer: where it goes when it
// leaves that folder.
int GrandParent(const CMangaEngine* doc, const CMangaLayer* layer) {
    const CMangaLayer* folder = doc->FindLayerByID(layer->parentId);
    return folder != nullptr ? folder->parentId : -1;
}

int MemberCount(const CMangaEngine* doc, int i) { return static_cast<int>(doc->BelongLayerIndex(i).size()); }

// The block of n entries from `from` placed directly below the entry at
// `to`, marks first.
void MoveBlock(CMangaEngine* doc, int to, int from, int n) {
    doc->layers.marks.inserts(to, from, n);
    doc->layers.entries.inserts(to, from, n);
}

void MoveOne(CMangaEngine* doc, int to, int from) {
    doc->layers.marks.insert(to, from);
    doc->layers.entries.insert(to, from);
}

// The layer becomes the active and only marked one, wherever it went.
void ActivateLayer(CMangaEngine* doc, const CMangaLayer* layer) { doc->SetActiveByID(layer->id); }

}  // namespace

uint32_t EventLayerInsert(CMangaView* view, CMangaUndo* undo, int drop, int dragged, int targetFolder) {
    CMangaEngine* doc = DocOf(view);
    if (doc == nullptr || undo == nullptr) return 0x920;
    CMangaCoreLock lock(doc);
    CWaitCursorScope wait;
    if (doc->layers.SelectedCount() == 1)
        EventLayerInsert_One(view, undo, drop, dragged, targetFolder);
    else
        EventLayerInsert_Many(view, undo, drop, targetFolder);
    return 0x920;
}

void EventLayerInsert_One(CMangaView* view, CMangaUndo* undo, int drop, int dragged, int targetFolder) {
    CMangaEngine* doc = DocOf(view);
    if (doc == nullptr || undo == nullptr) return;
    const int n = doc->layers.Count();
    CMangaLayer* layer = doc->LayerAt(dragged);
    if (layer == nullptr || drop < 0 || drop > n) return;
    if (layer->IsFolder()) {
        // Dropped among its own direct members: nothing to do.
        if (drop >= 1 && ParentAt(doc, drop - 1) == layer->id) return;
        const int m = MemberCount(doc, dragged);
        const int first = dragged - m;
        // Inside its own block (a deeper member): the block cannot move into
        // itself, and taking a parent from in there would make a loop.
        if (drop > first && drop <= dragged) return;
        undo->PushUndoLayerInserts(*doc, "Layer (Inserts)");
        const int parent = targetFolder != -1 ? targetFolder : ParentAt(doc, drop - 1);
        MoveBlock(doc, drop, first, m + 1);
        layer->parentId = parent;
    } else {
        const int to = dragged < drop ? drop - 1 : drop;
        if (to < 0 || to >= n) return;
        undo->PushUndoLayerInsert(*doc, to, dragged, "Layer (Insert)");
        MoveOne(doc, to, dragged);
        layer->parentId = targetFolder != -1 ? targetFolder : ParentAt(doc, to - 1);
    }
    view->AddDirty();
    ActivateLayer(doc, layer);
    doc->Edit();
}

void EventLayerInsert_Many(CMangaView* view, CMangaUndo* undo, int drop, int targetFolder) {
    CMangaEngine* doc = DocOf(view);
    if (doc == nullptr || undo == nullptr) return;
    // Pushed before anything is looked at: a drag of nothing leaves an
    // unchanged entry, as the history has always shown it.
    undo->PushUndoLayerInserts(*doc, "Layer (Inserts)");
    const CMangaLayer* below = doc->LayerAt(drop - 1);
    std::vector<int> list = doc->AffectedLayerIndex();
    if (list.empty()) return;
    const CMangaLayer* active = doc->ActiveLayer();
    const int activeId = active != nullptr ? active->id : -1;
    const int target = targetFolder != -1 ? targetFolder : below != nullptr ? below->parentId : -1;
    const int top = doc->GetLevel(list.back());
    std::vector<int> listedIds;
    for (int i : list) listedIds.push_back(doc->LayerAt(i)->id);
    std::vector<int> moved;
    for (int i : list) {
        CMangaLayer* l = doc->LayerAt(i);
        moved.push_back(l->id);
        bool parentListed = false;
        for (int id : listedIds) parentListed = parentListed || id == l->parentId;
        if (!(parentListed && doc->GetLevel(i) > top)) l->parentId = target;
    }
    std::vector<int> forMarks = list;
    doc->layers.marks.inserts(drop, forMarks);
    doc->layers.entries.inserts(drop, list);
    // Every moved layer ends up marked and the active one stays active. The
    // marks are set before the selection is adjusted: adjusting while only
    // some are set would hand the active index to another layer without
    // refreshing its copy buffers.
    doc->SetActiveByID(activeId);
    doc->layers.ClearSelected();
    for (int id : moved) doc->layers.SetSelected(doc->FindLayerIndexByID(id), true);
    doc->layers.select_adjust();
    view->AddDirty();
    doc->Edit();
}

void EventLayerInsertUpper(CMangaView* view, CMangaUndo* undo) {
    CMangaEngine* doc = DocOf(view);
    if (doc == nullptr || undo == nullptr) return;
    CMangaCoreLock lock(doc);
    const int n = doc->layers.Count();
    const int a = doc->layers.Current();
    CMangaLayer* A = doc->LayerAt(a);
    if (n < 2 || A == nullptr || a == n - 1) return;
    CMangaLayer* B = doc->LayerAt(a + 1);
    undo->PushUndoLayerInserts(*doc, "Layer (Inserts)");
    if (A->IsFolder()) {
        if (B->IsFolder() || A->parentId == B->parentId) {
            const int m = MemberCount(doc, a);
            MoveBlock(doc, a + 2, a - m, m + 1);
        }
        A->parentId = B->parentId;
    } else if (B->IsFolder()) {
        if (A->parentId == B->id) {
            // The topmost member leaves its folder upwards.
            A->parentId = B->parentId;
            MoveOne(doc, a + 1, a);
        } else {
            // Directly below an empty folder: it becomes its member.
            A->parentId = B->id;
        }
    } else {
        if (A->parentId == B->parentId) MoveOne(doc, a + 1, a);
        A->parentId = B->parentId;
    }
    ActivateLayer(doc, A);
    doc->Edit();
}

void EventLayerInsertLower(CMangaView* view, CMangaUndo* undo) {
    CMangaEngine* doc = DocOf(view);
    if (doc == nullptr || undo == nullptr) return;
    CMangaCoreLock lock(doc);
    const int n = doc->layers.Count();
    const int a = doc->layers.Current();
    CMangaLayer* A = doc->LayerAt(a);
    if (n < 2 || A == nullptr) return;
    if (a == 0) {
        // The bottom layer can only leave its folder.
        if (A->parentId == -1) return;
        undo->PushUndoLayerInserts(*doc, "Layer (Inserts)");
        A->parentId = GrandParent(doc, A);
        doc->Edit();
        return;
    }
    CMangaLayer* C = doc->LayerAt(a - 1);
    undo->PushUndoLayerInserts(*doc, "Layer (Inserts)");
    if (A->IsFolder()) {
        const int m = MemberCount(doc, a);
        const int first = a - m;
        if (first - 1 < 0) {
            // The block already reaches the bottom: it can only leave its
            // folder (a top-level one keeps the unchanged entry).
            if (A->parentId != -1) A->parentId = GrandParent(doc, A);
        } else {
            const CMangaLayer* D = doc->LayerAt(first - 1);
            const int parent = D->IsFolder() ? D->id : D->parentId;
            MoveBlock(doc, first - 1, first, m + 1);
            A->parentId = parent;
        }
    } else if (C->IsFolder()) {
        // Into the folder below as its topmost member.
        A->parentId = C->id;
        MoveOne(doc, a - 1, a);
    } else if (A->parentId == C->parentId) {
        MoveOne(doc, a - 1, a);
    } else {
        A->parentId = C->parentId;
    }
    ActivateLayer(doc, A);
    doc->Edit();
}

void EventLayerDuplicate(CMangaEvent* e) {
    CMangaEngine* doc = e != nullptr ? e->Core() : nullptr;
    if (doc == nullptr || e->undo == nullptr || doc->ActiveLayer() == nullptr || !doc->CanDuplicateLayer()) return;
    CMangaCoreLock lock(doc);
    CWaitCursorScope wait;
    if (doc->layers.SelectedCount() == 1)
        EventLayerDuplicate_One(e);
    else
        EventLayerDuplicate_Many(e);
    doc->Edit();
}

void EventLayerDuplicate_One(CMangaEvent* e) {
    CMangaEngine* doc = e->Core();
    if (doc->ActiveLayer() == nullptr) return;
    if (!doc->CanSimpleDuplicate()) {
        e->undo->PushUndoCore(*doc, "Folder (Duplicate)");
        doc->DuplicateLayer(nullptr);
        // The copied folder is current: its copy buffers too.
        doc->SetActive(doc->layers.Current());
        return;
    }
    int index = -1;
    if (doc->DuplicateLayer(&index) == nullptr) return;
    e->undo->PushUndoLayerAdd(index, "Layer (Duplicate)");
    doc->SetActive(index);
}

void EventLayerDuplicate_Many(CMangaEvent* e) {
    CMangaEngine* doc = e->Core();
    const int activeId = doc->ActiveLayer() != nullptr ? doc->ActiveLayer()->id : -1;
    e->undo->PushUndoCore(*doc, "Layers (Duplicate)");
    doc->DuplicateLayerSelected();
    // The active layer stays active (the copies went in above it) and is
    // the only one marked.
    doc->SetActiveByID(activeId);
}

void EventLayerRemove(CMangaEvent* e) {
    CMangaEngine* doc = e != nullptr ? e->Core() : nullptr;
    if (doc == nullptr || e->undo == nullptr || !doc->CanRemoveLayer()) return;
    CMangaCoreLock lock(doc);
    CWaitCursorScope wait;
    if (doc->layers.SelectedCount() == 1)
        EventLayerRemove_One(e);
    else
        EventLayerRemove_Many(e);
    // A removal is a change a close must ask about.
    doc->Edit();
    e->view->AddDirty();
}

void EventLayerRemove_One(CMangaEvent* e) {
    CMangaEngine* doc = e->Core();
    const int a = doc->layers.Current();
    CMangaLayer* layer = doc->LayerAt(a);
    if (layer == nullptr) return;
    if (layer->IsFolder())
        e->undo->PushUndoCore(*doc, "Layer (Deletes)");
    else
        e->undo->PushUndoLayerDelete(layer, a, "Layer (Delete)");
    doc->RemoveLayer(a);
}

void EventLayerRemove_Many(CMangaEvent* e) {
    CMangaEngine* doc = e->Core();
    e->undo->PushUndoCore(*doc, "Layer (Deletes)");
    doc->RemoveLayerSelected();
}

}  // namespace neet
