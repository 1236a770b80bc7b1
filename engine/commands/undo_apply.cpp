// Applying undo and redo records. Each kind restores what its record (or its
// redo twin) holds; the flags each kind returns sit in one table beside the
// history's kind list.
#include "engine/commands/undo_apply.h"

#include <array>

#include "engine/base/progress.h"
#include "engine/base/system.h"
#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/undo.h"
#include "engine/image/blt.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"

namespace neet {

namespace {

struct TKindFlags {
    TUndoType kind;
    uint32_t flags;
};

// The update flags of every record kind, in the order of the kind list.
constexpr std::array<TKindFlags, 38> kFlags{{
    {UndoCore, 0xAA0},
    {UndoDpi, 0x200},
    {UndoBG, 0x220},
    {UndoRotate, 0xA1},
    {UndoRect32, 0x11},
    {UndoRect8, 0x11},
    {UndoRect1, 0x11},
    {UndoSelectRect, 0x100},
    {UndoRect64, 0x11},
    {UndoLayer, 0x8A0},
    {UndoLayer2, 0x8A0},
    {UndoLayerSelect, 0x8A0},
    {UndoLayerRange, 0xA20},
    {UndoLayerIndex, 0xA20},
    {UndoLayerAdd, 0x8A0},
    {UndoLayerDelete, 0x8A0},
    {UndoLayerInsert, 0x820},
    {UndoLayerInserts, 0x820},
    {UndoLayerMerge, 0x820},
    {UndoGroup, 0x800},
    {UndoLayerProp, 0x8A0},
    {UndoLayerProps, 0xA20},
    {UndoLayerVisibles, 0xA20},
    {UndoLayerMove, 0x11},
    {UndoLayerMovePart, 0x11},
    {UndoLayerMovePartCopy, 0x11},
    {UndoLayerMoveMany, 0x91},
    {UndoVector, 0x80A1},
    {UndoVectorAdd, 0x8081},
    {UndoVectorDelete, 0x8081},
    {UndoVectorProp, 0x80A1},
    {UndoVectorInsert, 0x80A1},
    {UndoVectorMoves, 0x80A1},
    {UndoVectorRotates, 0x80A1},
    {UndoMatAdd, 0x21},
    {UndoMatDelete, 0x21},
    {UndoMatMove, 0x20},
    {UndoMatInsert, 0x21},
}};

bool IsRectKind(int kind) { return kind == UndoRect32 || kind == UndoRect8 || kind == UndoRect1 || kind == UndoRect64; }

// The active index, −1 without layers, made active again after a restore.
void SetActiveAgain(CMangaEngine* doc) { doc->SetActive(doc->layers.Count() > 0 ? doc->layers.Current() : -1); }

template <class T>
void ApplyRect(const CTilePacker<T>* packed, T& tiles, const TUndoData& rec, win::HWND wnd, CMangaLayer* layer,
               CMangaView* view) {
    NRECT r = rec.rect;
    r.Align(128);
    if (packed != nullptr) packed->Deflate(tiles);
    tiles.Optimize(&r);
    CMangaAct::LayerEdit(view, layer, r.x, r.y, r.w, r.h);
    if (view != nullptr) view->UpdateViewPart(wnd, r.x + layer->prop.ofsX, r.y + layer->prop.ofsY, r.w, r.h);
}

void ApplySelectRect(const TUndoData& rec, CMangaEngine* doc) {
    CMangaSelect* sel = doc->SelectAt(rec.a);
    if (sel == nullptr) return;
    Tile8& m = sel->mask;
    sel->type = rec.selectType;
    if (rec.selectType == SelectTypeAll || rec.selectType == SelectTypeNone) {
        const bool all = rec.selectType == SelectTypeAll;
        const TBpp8 value = all ? TBpp8(255) : m.DefaultColor();
        for (int r = 0; r < m.Rows(); ++r)
            for (int c = 0; c < m.Cols(); ++c) m.SetTileColor(c, r, value);
        if (all) {
            sel->ants.GetRegionRect(&m, 0, 0, m.Width(), m.Height());
            sel->OnUpdateFill();
        } else {
            sel->ants.GetRegionRect(&m, 0, 0, 0, 0);
            sel->OnUpdateClear();
        }
        doc->UpdateCopySelect();
        return;
    }
    if (rec.packed8) rec.packed8->Deflate(m);
    const NRECT whole(0, 0, m.Width(), m.Height());
    if (rec.rect.Same(&whole)) {
        const NRECT a = m.AllocatedRect();
        sel->OnUpdateNew(a.x, a.y, a.w, a.h);
    } else {
        sel->OnUpdate(&rec.rect);
    }
    sel->ants.GetRegion(&m);
    doc->UpdateCopySelect(rec.rect.x, rec.rect.y, rec.rect.w, rec.rect.h);
}

// The engine's rotate code that undoes or redoes a recorded turn.
int RotateCode(TUndoRotType rot, bool redo) {
    switch (rot) {
    case UndoRotRight: return redo ? 0 : 1;
    case UndoRotLeft: return redo ? 1 : 0;
    case UndoRot180: return 4;
    case UndoRotMirror: return 2;
    case UndoRotUpsideDown: return 3;
    }
    return -1;
}

void RestoreLayer(const std::unique_ptr<CMangaLayerPacked>& snap, CMangaLayer* layer, CMangaEngine* doc) {
    if (layer == nullptr || !snap) return;
    snap->Deflate(layer, doc);
    layer->UpdateHistogram();
}

// Copies a part move's kept pixels back at the rectangle's place.
template <class T>
void PutPart(T& store, T* image, const NRECT& r) {
    if (image == nullptr) return;
    CBltInfo<typename T::PixelType> copy;  // a plain copy
    store.Blt(&copy, r.x, r.y, image, 0, 0, image->Width(), image->Height());
    for (int row = 0; row < store.Rows(); ++row)
        for (int col = 0; col < store.Cols(); ++col) store.OptimizeTile(col, row, true);
}

// Each layer's parent folder from the list, as far as both reach.
void SetParents(CMangaEngine* doc, const std::vector<int32_t>& parents) {
    for (size_t i = 0; i < parents.size() && static_cast<int>(i) < doc->layers.Count(); ++i)
        doc->LayerAt(static_cast<int>(i))->parentId = parents[i];
}

// Puts the layers back in the order of the id list. Only when the list
// names each present layer exactly once: a missing or doubled id would leave
// an empty slot or one layer twice, so such a list changes nothing.
void PutLayersBack(CMangaEngine* doc, const std::vector<int32_t>& ids) {
    const int n = doc->layers.Count();
    if (static_cast<int>(ids.size()) != n) return;
    std::vector<int> from(n, -1);
    std::vector<bool> used(n, false);
    for (int k = 0; k < n; ++k) {
        for (int j = 0; j < n; ++j)
            if (!used[j] && doc->LayerAt(j)->id == ids[k]) {
                from[k] = j;
                used[j] = true;
                break;
            }
        if (from[k] < 0) return;
    }
    std::vector<std::unique_ptr<CMangaLayer>> out(n);
    for (int j = 0; j < n; ++j) out[j] = doc->SetLayer(j, nullptr);
    for (int k = 0; k < n; ++k) (void)doc->SetLayer(k, out[from[k]].release());
}

}  // namespace

uint32_t UndoFlags(int kind) {
    for (const TKindFlags& f : kFlags)
        if (f.kind == kind) return f.flags;
    return 0;
}

bool ApplyUndoRecord(const TUndoData& rec, bool redo, win::HWND wnd, CMangaEngine* doc, CMangaView* view) {
    switch (rec.kind) {
    case UndoCore: {
        const int w = doc->width;
        const int h = doc->height;
        if (rec.engine) rec.engine->Deflate(doc);
        doc->Edit();
        if (view != nullptr && (doc->width != w || doc->height != h)) view->SetViewCenter();
        return true;
    }
    case UndoDpi:
        doc->SetDpi(rec.a);
        doc->AfterDpiChanged();
        return true;
    case UndoBG:
        doc->checkerBG = rec.a == 1;
        doc->bgColor = Bpp32(A32(doc->bgColor), static_cast<uint8_t>(rec.b), static_cast<uint8_t>(rec.c),
                             static_cast<uint8_t>(rec.d));
        return true;
    case UndoRotate: {
        const int code = RotateCode(rec.rotation, redo);
        if (code < 0) return true;
        BeforeProgress(false);
        doc->Rotate(code, MangaCallback());
        AfterProgress();
        return true;
    }
    case UndoRect32:
    case UndoRect8:
    case UndoRect1:
    case UndoRect64: {
        CMangaLayer* layer = doc->LayerAt(rec.a);
        if (layer == nullptr) return true;
        if (rec.kind == UndoRect32) ApplyRect(rec.packed32.get(), layer->image32, rec, wnd, layer, view);
        if (rec.kind == UndoRect8) ApplyRect(rec.packed8.get(), layer->image8, rec, wnd, layer, view);
        if (rec.kind == UndoRect1) ApplyRect(rec.packed1.get(), layer->image1, rec, wnd, layer, view);
        if (rec.kind == UndoRect64) ApplyRect(rec.packed64.get(), layer->image64, rec, wnd, layer, view);
        return true;
    }
    case UndoSelectRect: ApplySelectRect(rec, doc); return true;
    case UndoLayer:
        RestoreLayer(rec.layerA, doc->LayerAt(rec.a), doc);
        SetActiveAgain(doc);
        return true;
    case UndoLayer2:
        RestoreLayer(rec.layerA, doc->LayerAt(rec.a), doc);
        RestoreLayer(rec.layerB, doc->LayerAt(rec.b), doc);
        SetActiveAgain(doc);
        return true;
    case UndoLayerSelect: {
        RestoreLayer(rec.layerA, doc->LayerAt(rec.a), doc);
        CMangaSelect* sel = doc->ActiveSelect();
        if (sel != nullptr && rec.packed8) {
            rec.packed8->Deflate(sel->mask);
            sel->ants.GetRegion(&sel->mask);
            sel->OnUpdate();
        }
        SetActiveAgain(doc);
        return true;
    }
    case UndoLayerRange:
        if (rec.engine) rec.engine->DeflateRange(doc, rec.a);
        return true;
    case UndoLayerIndex:
        if (rec.engine) rec.engine->DeflateIndexed(doc, std::vector<int>(rec.listA.begin(), rec.listA.end()));
        SetActiveAgain(doc);
        return true;
    case UndoLayerProp:
        if (CMangaLayer* layer = doc->LayerAt(rec.a)) {
            layer->SetPropW(rec.layerProp);
            layer->SetHalftone();
            layer->OnUpdate();
        }
        return true;
    case UndoLayerProps:
        for (size_t i = 0; i < rec.listA.size() && i < rec.props.size(); ++i)
            if (CMangaLayer* layer = doc->LayerAt(rec.listA[i])) {
                const TUndoLayerProp& p = rec.props[i];
                layer->prop.clipping = p.clipping;
                layer->prop.protectAlpha = p.protectAlpha;
                layer->prop.locked = p.locked;
                layer->prop.alpha = static_cast<uint8_t>(p.opacity & 0xFF);
            }
        return true;
    case UndoLayerVisibles:
        for (size_t i = 0; i < rec.listA.size() && static_cast<int>(i) < doc->layers.Count(); ++i)
            doc->LayerAt(static_cast<int>(i))->SetVisible(rec.listA[i] == 1);
        return true;
    case UndoLayerMove:
        if (CMangaLayer* layer = doc->LayerAt(rec.a)) {
            layer->Move(redo ? rec.b : -rec.b, redo ? rec.c : -rec.c);
            CMangaAct::LayerEdit(view, layer);
        }
        return true;
    case UndoLayerMoveMany: {
        const int dx = redo ? rec.b : -rec.b;
        const int dy = redo ? rec.c : -rec.c;
        for (int32_t i : rec.listA) {
            CMangaLayer* layer = doc->LayerAt(i);
            if (layer == nullptr) continue;
            if (layer->TypeBitmap() || layer->kind == LayerTypeText) {
                layer->Move(dx, dy);
            } else if (layer->kind == LayerTypeVector) {
                for (int k = 0; k < layer->objects.Count(); ++k) layer->objects.Item(k)->MoveOffset(dx, dy);
            }
            CMangaAct::LayerEdit(view, layer, i == doc->layers.Current());
        }
        return true;
    }
    case UndoLayerAdd:
    case UndoLayerDelete: {
        // Undo of an add and redo of a delete remove; the other two put the
        // layer back from its snapshot.
        const bool remove = (rec.kind == UndoLayerAdd) != redo;
        if (remove) {
            if (doc->LayerAt(rec.a) == nullptr) return true;
            doc->layers.erase(rec.a);
            if (doc->layers.Count() > 0) doc->SetActive(rec.a > 0 ? rec.a - 1 : 0);
        } else {
            if (!rec.layerA || rec.a < 0 || rec.a > doc->layers.Count() || doc->layers.entries.Full()) return true;
            CMangaLayer* layer = doc->layers.add(rec.a);
            if (layer == nullptr) return true;  // a full table restores nothing
            rec.layerA->Deflate(layer, doc);
            layer->UpdateHistogram();
            doc->layers.entries.SetCurrent(rec.a);
        }
        SetActiveAgain(doc);
        return true;
    }
    case UndoLayerInsert: {
        const int from = redo ? rec.b : rec.a;
        const int to = redo ? rec.a : rec.b;
        if (doc->LayerAt(from) != nullptr && doc->LayerAt(to) != nullptr) doc->layers.insert(to, from);
        SetParents(doc, rec.listA);
        SetActiveAgain(doc);
        return true;
    }
    case UndoLayerInserts:
        PutLayersBack(doc, rec.listB);
        if (static_cast<int>(rec.listA.size()) == doc->layers.Count()) SetParents(doc, rec.listA);
        doc->SetActive(rec.a);
        return true;
    case UndoLayerMerge:
        if (redo) {
            if (doc->LayerAt(rec.a) != nullptr && doc->LayerAt(rec.a - 1) != nullptr) doc->MergeDownLayer(rec.a);
            return true;
        }
        if (!rec.layerA || !rec.layerB || doc->LayerAt(rec.b) == nullptr || rec.a < 0 || rec.a > doc->layers.Count() ||
            doc->layers.entries.Full())
            return true;
        {
            // The upper layer comes back first: a full table restores nothing.
            CMangaLayer* upper = doc->layers.add(rec.a);
            if (upper == nullptr) return true;
            rec.layerA->Deflate(upper, doc);
            upper->UpdateHistogram();
            RestoreLayer(rec.layerB, doc->LayerAt(rec.b), doc);
        }
        doc->SetActive(rec.a);
        return true;
    case UndoGroup:
        for (size_t i = 0; i < rec.listA.size() && static_cast<int>(i) < doc->layers.Count(); ++i)
            doc->LayerAt(static_cast<int>(i))->group = rec.listA[i];
        return true;
    case UndoLayerMovePart:
    case UndoLayerMovePartCopy: {
        CMangaLayer* layer = doc->LayerAt(rec.a);
        if (layer != nullptr) {
            // Every depth keeps its pixels, 64 bits too: restoring only the
            // selection would lose the moved pixels.
            if (layer->Is32Bpp()) PutPart(layer->image32, rec.image32.get(), rec.rect);
            if (layer->Is8Bpp()) PutPart(layer->image8, rec.image8.get(), rec.rect);
            if (layer->Is1Bpp()) PutPart(layer->image1, rec.image1.get(), rec.rect);
            if (layer->Is64Bpp()) PutPart(layer->image64, rec.image64.get(), rec.rect);
        }
        CMangaSelect* sel = doc->ActiveSelect();
        if (rec.kind == UndoLayerMovePart && sel != nullptr && rec.selectCopy) {
            const Tile8& from = *rec.selectCopy;
            sel->mask.Resize(from.Width(), from.Height());
            for (int r = 0; r < from.Rows(); ++r)
                for (int c = 0; c < from.Cols(); ++c) sel->mask.CopyTile(c, r, from);
            sel->type = rec.selectType;
            const NRECT a = sel->mask.AllocatedRect();
            sel->OnUpdateNew(a.x, a.y, a.w, a.h);
            sel->ants.GetRegion(&sel->mask);
        }
        if (layer != nullptr) {
            NRECT r = rec.rect;
            r.Align(128);
            CMangaAct::LayerEdit(view, layer, r.x, r.y, r.w, r.h);
        }
        return true;
    }
    default: return false;
    }
}

uint32_t UndoRedoAct(int mode, win::HWND wnd, CMangaEngine* doc, CMangaView* view, CMangaUndo* undo, int* kind) {
    if (kind != nullptr) *kind = -1;
    if (doc == nullptr || undo == nullptr) return 0;
    if (!undo->CanUndo() && !undo->CanRedo()) return 0;
    // A floating transform or part move would write its saved pixels back
    // over the undone layer when it is applied or cancelled.
    if (view != nullptr && view->floating != nullptr && (view->floating->TransformMode() || view->floating->MovePart()))
        return 0;
    CMangaCoreLock lock(doc);
    const win::HCURSOR cursor = BeginWaitCursor();
    TUndoData* rec = nullptr;
    if (mode == 0) rec = undo->PopUndo(*doc);
    if (mode == 1) rec = undo->PopRedo();
    doc->ClearBrushTmp();
    uint32_t flags = 0;
    if (rec != nullptr) {
        if (kind != nullptr) *kind = rec->kind;
        ApplyUndoRecord(*rec, mode == 1, wnd, doc, view);
        flags = UndoFlags(rec->kind);
        if (IsRectKind(rec->kind)) {
            doc->InitCutState();
            EndWaitCursor(cursor);
            return flags;
        }
        doc->InitCutState();
    }
    if (view != nullptr) {
        view->AddDirty();
        view->UpdateView(wnd);
    }
    EndWaitCursor(cursor);
    return flags;
}

}  // namespace neet
