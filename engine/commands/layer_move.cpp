// Moving layers: the move tool adds each drag step to the pending moves of
// the layers that go with the active one and commits them at the release in
// whole pixels; a lifted part is put down; a typed distance or one of nine
// canvas places moves the active layer.
#include <cmath>
#include <vector>

#include "engine/commands/layer_stack.h"
#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/image/blt.h"
#include "engine/image/image_tile.h"
#include "engine/input/command_hooks.h"
#include "engine/input/event.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"

namespace neet {

namespace {

// Null when the event, its document or its undo stack is missing.
CMangaEngine* DocOf(CMangaEvent* e) {
    CMangaEngine* doc = e != nullptr ? e->Core() : nullptr;
    return doc != nullptr && e->undo != nullptr ? doc : nullptr;
}

// A pending move in whole pixels: each axis rounded half up.
int Committed(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Clears every layer's pending move, including any fraction that did not commit.
void ResetMoving(CMangaEngine* doc) {
    for (int i = 0; i < doc->layers.Count(); ++i) doc->LayerAt(i)->SetMoving(0, 0);
}

// Whether layer i moves with the active layer a.
bool MovesWith(const CMangaEngine* doc, int a, int i) {
    // An active folder carries its members, any other folders, and layers in its group. Any other
    // active layer carries the marked layers and those linked to its group.
    const CMangaLayer* A = doc->LayerAt(a);
    const CMangaLayer* L = doc->LayerAt(i);
    if (A->IsFolder()) return L->IsFolder() || doc->BelongFolder(i, A->id) || (A->group != -1 && L->group == A->group);
    return doc->layers.Selected(i) || (A->group != -1 && doc->LayerLinked(i, A->group));
}

// The target place of content of w × h for an alignment code (0 … 8).
void AlignTarget(const CMangaEngine* doc, int w, int h, int code, int* x, int* y) {
    // The code's column (code % 3) and row (code / 3) each pick start, centre or end. Example:
    // code 4 with W = 1000 and w = 301 gives x = 500 − 150 = 350; code 8 gives (W − w, H − h).
    const int W = doc->width, H = doc->height;
    const int column = code % 3, row = code / 3;
    *x = column == 0 ? 0 : column == 1 ? W / 2 - w / 2 : W - w;
    *y = row == 0 ? 0 : row == 1 ? H / 2 - h / 2 : H - h;
}

// The selection follows a moved part: its mask is laid back displaced by
// (dx, dy); what falls off the mask is lost.
void MoveSelection(CMangaView* view, CMangaSelect* select, int dx, int dy) {
    if (select == nullptr) return;
    // The mask is copied, cleared and added back at (dx, dy). Each tile is then optimised, the
    // outline is rebuilt, and a non-empty area is reported as a new selection.
    Tile8 copy;
    copy.Copy(select->mask);
    select->mask.Clear();
    CBltInfo<TBpp8> add;
    add.type = TBltType::Add;
    select->mask.Blt(&add, dx, dy, &copy, 0, 0, copy.Width(), copy.Height());
    for (int r = 0; r < select->mask.Rows(); ++r)
        for (int c = 0; c < select->mask.Cols(); ++c) select->mask.OptimizeTile(c, r, false);
    select->ants.GetRegion(&select->mask);
    const NRECT a = select->mask.AllocatedRect();
    if (!a.IsNull()) CMangaAct::SelectEditNew(view, select, a.x, a.y, a.w, a.h);
}

}  // namespace

// Each drag step adds to the pending moves in doubles, so fractions build up until the release
// commits them.
void EventLayerMove_Moving(CMangaEvent* e, const CVector2<double>& distance) {
    CMangaEngine* doc = DocOf(e);
    if (doc == nullptr || doc->ActiveLayer() == nullptr) return;
    CMangaCoreLock lock(doc);
    const int a = doc->layers.Current();
    for (int i = 0; i < doc->layers.Count(); ++i)
        if (MovesWith(doc, a, i)) doc->LayerAt(i)->AddMoving(distance.x, distance.y);
}

uint32_t EventLayerMoveMove(CMangaEvent* e, bool snap) {
    CMangaEngine* doc = DocOf(e);
    CMangaLayer* A = doc != nullptr ? doc->ActiveLayer() : nullptr;
    if (A == nullptr) return 0;
    CMangaCoreLock lock(doc);
    const int a = doc->layers.Current();
    // The active layer's rounded distance decides whether anything commits. Below half a pixel on
    // both axes, the result is 0x100 and the pending moves are kept.
    const int dx = Committed(A->MovingX()), dy = Committed(A->MovingY());
    if (dx == 0 && dy == 0) return 0x100;

    // With several layers marked, a folder or a group, every layer commits its own rounded
    // distance. The one undo record for the list is given the active layer's distance.
    if (doc->layers.SelectedCount() > 1 || A->IsFolder() || A->group != -1) {
        // Everything with a distance moves, hidden and locked layers too.
        std::vector<int> moved;
        for (int i = 0; i < doc->layers.Count(); ++i) {
            CMangaLayer* L = doc->LayerAt(i);
            const int lx = Committed(L->MovingX()), ly = Committed(L->MovingY());
            if (lx == 0 && ly == 0) continue;
            moved.push_back(i);
            if (L->IsVector()) {
                for (int k = 0; k < L->objects.Count(); ++k) {
                    L->objects.Item(k)->MoveOffset(lx, ly);
                    L->objects.Item(k)->UpdateThumb();
                }
                L->UpdateNavi();
            } else if (L->IsText()) {
                L->Move(lx, ly);
            } else if (L->TypeBitmap()) {
                L->Move(lx, ly);
                CMangaAct::LayerEdit(e->view, L);
            }
        }
        // The pending moves are cleared before the record, whether or not anything moved.
        ResetMoving(doc);
        if (!moved.empty()) {
            CMangaAct::LayerEdit(e->view, A);
            e->undo->PushUndoLayerMoveMany(moved, dx, dy, "Move Layers");
            // Vector and text layers of the group are drawn again too.
            e->view->AddDirty();
            doc->Edit();
        }
        return 0x123;
    }

    // Here the pending moves are cleared first, so each early return below also discards them.
    ResetMoving(doc);
    if (!A->Visible() || A->Locked()) return 0;
    if (A->IsVector()) {
        CMangaVector* current = A->objects.Item(A->objects.Current());
        // A vector layer with no current object returns 0x123 and moves nothing.
        if (current == nullptr) return 0x123;
        if (!A->Movable()) return 0;
        // Only objects that are marked and visible move, each optionally snapped to alignment and
        // grid at the current zoom and resolution. The record is pushed before any of them change.
        if (A->objects.SelectedCount() > 0) {
            e->undo->PushUndoVectorMoves(A, a, dx, dy, "Move Vector");
            for (int k = 0; k < A->objects.Count(); ++k) {
                CMangaVector* v = A->objects.Item(k);
                if (!A->objects.Selected(k) || !v->prop.visible) continue;
                v->MoveOffset(dx, dy);
                if (snap)
                    v->SnapOffset(doc->align, doc->system != nullptr ? &doc->system->grid : nullptr,
                                  e->view->info->Zoom(), doc->Dpi());
                v->UpdateThumb();
            }
        }
        CMangaAct::VectorEdit(e, A, current);
    } else if (A->TypeBitmap()) {
        // A raster layer needs Movable; a text layer below is moved without that check.
        if (A->Movable()) {
            e->undo->PushUndoLayerMove(A, a, dx, dy, "Move Layer");
            A->Move(dx, dy);
            CMangaAct::LayerEdit(e->view, A);
        }
    } else if (A->IsText()) {
        e->undo->PushUndoLayerMove(A, a, dx, dy, "Move Text");
        A->Move(dx, dy);
        CMangaAct::LayerEdit(e->view, A);
    }
    return 0x123;
}

uint32_t EventLayerMove(CMangaEvent* e, bool snap) {
    // The 0x100 return inside EventLayerMoveMove keeps the pending moves, so they are cleared here
    // once it returns.
    CMangaCoreLock lock(DocOf(e));
    const uint32_t r = EventLayerMoveMove(e, snap);
    if (CMangaEngine* doc = DocOf(e)) ResetMoving(doc);
    return r;
}

uint32_t EventLayerMovePart(CMangaEvent* e) {
    CMangaEngine* doc = DocOf(e);
    CMangaLayer* L = doc != nullptr ? doc->ActiveLayer() : nullptr;
    if (L == nullptr || !L->Visible() || L->Locked() || L->IsVector()) return 0;
    CMangaCoreLock lock(doc);
    CMangaViewFloating* floating = e->view->floating;
    if (floating == nullptr) return 0;
    // The offsets are read, following the axis lock, before the floating part is restored to the
    // layer.
    const double ox = floating->MovePartOfsX(floating->axisLock);
    const double oy = floating->MovePartOfsY(floating->axisLock);
    floating->RestoreFloating(L);
    const int dx = Committed(ox), dy = Committed(oy);
    // A part that did not move a whole pixel is put down with no undo record.
    if (dx == 0 && dy == 0) {
        floating->EndMovePart();
    } else {
        const NRECT r = floating->RangeMovePart(L, doc->MoveShift());
        const bool copy = !floating->cut;
        const int index = CMangaAct::UndoLayerIndex(doc);
        CMangaSelect* select = doc->ActiveSelect();
        // A copy leaves its source in place; a cut also records the selection, which then follows
        // the part.
        if (copy)
            e->undo->PushUndoLayerMovePartCopy(L, index, &r, "Copy Selected");
        else
            e->undo->PushUndoLayerMovePart(L, index, select, &r, "Move Selected");
        floating->EndMovePart();
        if (!copy) MoveSelection(e->view, select, dx, dy);
    }
    CMangaAct::LayerEdit(e->view, L);
    return 0x123;
}

void EventLayerMoveOffset(CMangaEvent* e, int dx, int dy) {
    CMangaEngine* doc = DocOf(e);
    if (doc == nullptr) return;
    CMangaCoreLock lock(doc);
    // A typed distance goes through the same pending-move path as a drag, so the same layers move
    // with the active one.
    EventLayerMove_Moving(e, CVector2<double>(dx, dy));
    EventLayerMoveMove(e, false);
    ResetMoving(doc);
}

void EventLayerMoveAlign(CMangaEvent* e, int code) {
    CMangaEngine* doc = DocOf(e);
    CMangaLayer* A = doc != nullptr ? doc->ActiveLayer() : nullptr;
    if (A == nullptr) return;
    CMangaCoreLock lock(doc);
    // Any code outside 0 … 8 becomes 0, the top-left place.
    if (code < 0 || code > 8) code = 0;
    if (A->IsFolder()) {
        const NRECT r = doc->FolderRect(true);
        // A folder rectangle of all zeros means the folder has nothing to place.
        if (r.x == 0 && r.y == 0 && r.w == 0 && r.h == 0) return;
        int tx = 0, ty = 0;
        AlignTarget(doc, r.w, r.h, code, &tx, &ty);
        // A folder is placed through EventLayerMoveOffset, so its members and group move with it.
        EventLayerMoveOffset(e, tx - r.x, ty - r.y);
        return;
    }
    const NRECT r = A->AllocatedRect();
    if (r.IsNull() || r.w <= 0 || r.h <= 0) return;
    int tx = 0, ty = 0;
    AlignTarget(doc, r.w, r.h, code, &tx, &ty);
    const int a = doc->layers.Current();
    if (A->TypeBitmap()) {
        // The store's rectangle is shifted by the layer offset to get the canvas place. Example:
        // r.x = 10 with OfsX = 5 and a target of 0 gives ddx = −15.
        const int ddx = tx - r.x - A->OfsX(), ddy = ty - r.y - A->OfsY();
        if (ddx == 0 && ddy == 0) return;
        e->undo->PushUndoLayerMove(A, a, ddx, ddy, "Align Layer");
        A->Move(ddx, ddy);
        CMangaAct::LayerEdit(e->view, A);
    } else if (A->IsText()) {
        // A text layer's rectangle is used with no offset taken off.
        const int ddx = tx - r.x, ddy = ty - r.y;
        if (ddx == 0 && ddy == 0) return;
        e->undo->PushUndoLayerMove(A, a, ddx, ddy, "Align Text");
        A->Move(ddx, ddy);
        CMangaAct::LayerEdit(e->view, A);
    }
}

void EventLayerMoveAlign_Align(const CMangaEngine* doc, const NRECT& content, int& x, int& y, int code) {
    // Codes outside 1 … 8 leave x and y as they are; code 0 would add (0, 0) anyway.
    if (doc == nullptr || code < 1 || code > 8) return;
    int tx = 0, ty = 0;
    AlignTarget(doc, content.w, content.h, code, &tx, &ty);
    x += tx;
    y += ty;
}

bool CanLayerMoveAlign(CMangaEvent* e) {
    CMangaEngine* doc = e != nullptr ? e->Core() : nullptr;
    const CMangaLayer* A = doc != nullptr ? doc->ActiveLayer() : nullptr;
    // Alignment is offered only for a visible, unlocked raster, text or folder layer, and only
    // when at most one layer is marked.
    if (A == nullptr || !A->Visible() || A->Locked()) return false;
    if (!(A->TypeBitmap() || A->IsText() || A->IsFolder())) return false;
    return doc->layers.SelectedCount() <= 1;
}

void EventLayerMoveReset(CMangaEvent* e) {
    CMangaEngine* doc = e != nullptr ? e->Core() : nullptr;
    // The lock is built even when the document is null; the reset runs only when there is a
    // document.
    CMangaCoreLock lock(doc);
    if (doc != nullptr) ResetMoving(doc);
}

// Does nothing with its arguments.
void EventLayerScroll(CMangaEvent*, int, int) {}

void RegisterLayerMoveHooks() {
    CCommandHooks& h = CommandHooks();
    // Adapts the void command to the hook's signature, which returns a code; it always answers 0.
    h.EventLayerMove_Moving = [](CMangaEvent* e, CVector2<double>& distance) -> uint32_t {
        EventLayerMove_Moving(e, distance);
        return 0;
    };
    h.EventLayerMove = &EventLayerMove;
    h.EventLayerMovePart = &EventLayerMovePart;
    h.EventLayerMoveReset = &EventLayerMoveReset;
}

}  // namespace neet
