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
#include "engine/document/layer_overlay.h"
#include "engine/document/select.h"
#include "engine/document/undo.h"
#include "engine/image/blt.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"

namespace neet {

namespace {

// Pairs a record kind with the flags UndoRedoAct returns after applying it.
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

// The pixel-rectangle kinds, whose restore redraws only its own part, so UndoRedoAct skips the
// full redraw for them.
bool IsRectKind(int kind) { return kind == UndoRect32 || kind == UndoRect8 || kind == UndoRect1 || kind == UndoRect64; }

// The active index, −1 without layers, made active again after a restore.
void SetActiveAgain(CMangaEngine* doc) { doc->SetActive(doc->layers.Count() > 0 ? doc->layers.Current() : -1); }

// Restores one pixel store from a rectangle record: unpacks the saved tiles, tidies the record's
// rectangle after Align(128), and redraws it moved by the layer's offset into canvas coordinates.
// A record without packed data only tidies and redraws.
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

// rec.a names the selection. All and None records carry no pixels: every tile gets one uniform
// value and the outline becomes the whole mask or nothing. Other records unpack their saved tiles.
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
    // A record of the whole mask is what a new selection pushes; it is reported as a fresh
    // selection over the allocated area, any smaller record as an edit of its rectangle.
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
    // Right and left swap between undo and redo; a half turn, mirror or upside-down turn undoes
    // itself, so it gives the same code both ways. An unlisted value gives -1.
    switch (rot) {
    case UndoRotRight: return redo ? 0 : 1;
    case UndoRotLeft: return redo ? 1 : 0;
    case UndoRot180: return 4;
    case UndoRotMirror: return 2;
    case UndoRotUpsideDown: return 3;
    }
    return -1;
}

// A missing layer or an empty snapshot leaves everything unchanged.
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
    // The kept image goes back with its top-left at the rectangle's corner; then every tile of the
    // store is tidied, not only those touched.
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
    // All ids are matched before any layer is detached, so a bad list leaves the order as it was.
    // Example: present ids 3, 5, 7 and the list 7, 3, 5 give from = 2, 0, 1.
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
    // Every layer is taken out first, then each is placed at its new index; ownership passes
    // through out.
    std::vector<std::unique_ptr<CMangaLayer>> out(n);
    for (int j = 0; j < n; ++j) out[j] = doc->SetLayer(j, nullptr);
    for (int k = 0; k < n; ++k) (void)doc->SetLayer(k, out[from[k]].release());
}

// Makes element i the current and only selected one of its table; an index
// outside the table changes nothing.
template <class T, int N>
void SelectAlone(class_array_sel<T, N>& table, int i) {
    if (i < 0 || i >= table.Count()) return;
    // The current entry and current mark move together before the selection is reset to i alone.
    table.entries.SetCurrent(i);
    table.marks.SetCurrent(i);
    table.ClearSelected();
    table.SetSelected(i, true);
    table.select_adjust();
}

// The vector layer a record names; null for any other layer.
CMangaLayer* VectorLayer(CMangaEngine* doc, int index) {
    CMangaLayer* layer = doc->LayerAt(index);
    return layer != nullptr && layer->IsVector() ? layer : nullptr;
}

// An object put back from the record's copy: the copy, then its thumbnails.
void RestoreObject(CMangaVector* object, const CMangaVector& from, CMangaEngine* doc) {
    object->Copy(&from, doc);
    object->ResizeThumb();
    object->UpdateThumb();
}

// Kinds 80 to 86.
void ApplyVector(const TUndoData& rec, bool redo, CMangaEngine* doc) {
    // The record's layer index must name a vector layer, else nothing changes.
    CMangaLayer* layer = VectorLayer(doc, rec.a);
    if (layer == nullptr) return;
    auto& objects = layer->objects;
    switch (rec.kind) {
    case UndoVector:
        // A record without an object copy, or no object at b, restores nothing.
        if (CMangaVector* v = objects.Item(rec.b); v != nullptr && rec.object) {
            RestoreObject(v, *rec.object, doc);
            layer->OnUpdate();
        }
        return;
    case UndoVectorProp:
        // Only the properties come back; the thumbnail is resized and redrawn to match them.
        if (CMangaVector* v = objects.Item(rec.b)) {
            v->prop = rec.objectProp;
            v->ResizeThumb();
            v->UpdateThumb();
            layer->OnUpdate();
        }
        return;
    case UndoVectorAdd:
    case UndoVectorDelete: {
        // Undo of an add and redo of a delete remove; the other two put the
        // object back from the record's copy.
        const bool remove = (rec.kind == UndoVectorAdd) != redo;
        if (remove) {
            if (!objects.erase(rec.b)) return;
            // After a removal the object before b becomes the only selected one; removing index 0
            // leaves the selection as the erase left it.
            if (objects.Count() > 0 && rec.b >= 1) SelectAlone(objects, rec.b - 1);
        } else {
            // A full table restores nothing, its marks included.
            if (!rec.object || rec.b < 0 || rec.b > objects.Count() || objects.entries.Full()) return;
            // b may equal Count, which appends.
            CMangaVector* v = objects.add(rec.b);
            if (v == nullptr) return;
            v->Copy(rec.object.get(), doc);
        }
        layer->OnUpdate();
        layer->Edit();
        return;
    }
    case UndoVectorInsert: {
        // b is where the object went, c where it came from.
        const int from = redo ? rec.c : rec.b;
        const int to = redo ? rec.b : rec.c;
        // A failed insert leaves the table and its selection untouched.
        if (!objects.insert(to, from)) return;
        SelectAlone(objects, to);
        layer->OnUpdate();
        layer->Edit();
        return;
    }
    case UndoVectorMoves:
    case UndoVectorRotates: {
        // Moves go by whole pixels: the commands that push them move so.
        const double sign = redo ? 1.0 : -1.0;
        // d0 and d1 are truncated toward zero; undo moves by the negated amounts.
        const int dx = static_cast<int>(rec.d0);
        const int dy = static_cast<int>(rec.d1);
        for (int32_t i : rec.listA) {
            CMangaVector* v = objects.Item(i);
            if (v == nullptr) continue;
            // A rotation negates only d0 on undo; d1 and d2 pass through unchanged.
            if (rec.kind == UndoVectorMoves)
                v->MoveOffset(redo ? dx : -dx, redo ? dy : -dy);
            else
                v->AddRoting(sign * rec.d0, rec.d1, rec.d2);
            v->UpdateThumb();
        }
        // The moved objects become the selection, in the record's order.
        layer->VectorSelect(std::vector<int>(rec.listA.begin(), rec.listA.end()));
        layer->OnUpdate();
        return;
    }
    default: return;
    }
}

// The tiled image copied whole into a linear one.
void ToLinear(const Tile32& tiles, CImage32& out) {
    // A failed resize leaves out unchanged.
    if (!out.Resize(tiles.Width(), tiles.Height())) return;
    for (int row = 0; row < tiles.Rows(); ++row)
        for (int col = 0; col < tiles.Cols(); ++col) {
            const int x = col * kTileEdge;
            const int y = row * kTileEdge;
            // A missing tile is a uniform one, filled with its single colour over the full tile
            // edge.
            if (const CImage32* t = tiles.Tile(col, row))
                out.Blt(x, y, t);
            else
                out.Fill(x, y, kTileEdge, kTileEdge, tiles.TileColor(col, row));
        }
}

// Adds the material a record describes, at index (−1: a plain add).
void AddMaterial(CMangaLayerOverlay& overlay, const TUndoData& rec, int index) {
    CMangaLayerOverlayProp prop;
    // rec.c holds the material kind, and d0 to d4 hold its placement, so their meaning changes
    // with the kind.
    switch (rec.c) {
    case CMangaLayerOverlayData::KindImage: {
        prop.x = rec.d0;
        prop.y = rec.d1;
        prop.mulx = rec.d2;
        prop.muly = rec.d3;
        prop.rot = rec.d4;
        // A plain add needs the image; an indexed add converts it to a linear copy, which stays
        // empty when the record holds none.
        if (index < 0 && rec.image32) {
            overlay.AddImg(*rec.image32, prop, false);
        } else {
            CImage32 image;
            if (rec.image32) ToLinear(*rec.image32, image);
            overlay.AddImg(index, image, prop, false);
        }
        return;
    }
    case CMangaLayerOverlayData::KindFrameRect:
        prop.x0 = rec.d0;
        prop.y0 = rec.d1;
        prop.x1 = rec.d2;
        prop.y1 = rec.d3;
        prop.fw = static_cast<int32_t>(rec.d4);
        prop.color = rec.color;
        // The rectangle frame passes true and the polygon frame false; both add at index.
        overlay.AddFrame(index, prop, true, false);
        return;
    case CMangaLayerOverlayData::KindFramePolygon:
        prop.points = rec.points;
        prop.fw = static_cast<int32_t>(rec.d0);
        prop.color = rec.color;
        overlay.AddFrame(index, prop, false, false);
        return;
    default: return;
    }
}

// Kinds 90 to 93. The materials are redrawn once at the end.
void ApplyMaterial(const TUndoData& rec, bool redo, CMangaEngine* doc) {
    CMangaLayer* layer = doc->LayerAt(rec.a);
    if (layer == nullptr) return;
    CMangaLayerOverlay& overlay = layer->overlay;
    auto& list = overlay.list;
    switch (rec.kind) {
    // Undo of an add erases at b; redo selects b and then adds as a plain add. A delete is the
    // reverse, its undo putting the material back at b.
    case UndoMatAdd:
        if (!redo) {
            if (!list.erase(rec.b)) return;
        } else {
            // The add goes where a plain add puts it, after the recorded
            // material was selected.
            SelectAlone(list, rec.b);
            AddMaterial(overlay, rec, -1);
        }
        break;
    case UndoMatDelete:
        if (redo) {
            if (!list.erase(rec.b)) return;
        } else {
            // b may equal Count, which appends at the end.
            if (rec.b < 0 || rec.b > list.Count()) return;
            AddMaterial(overlay, rec, rec.b);
        }
        break;
    case UndoMatMove: {
        // A move restores the recorded placement for the material's kind, and the colour for
        // frames.
        CMangaLayerOverlayData* m = list.Item(rec.b);
        if (m == nullptr) return;
        SelectAlone(list, rec.b);
        if (rec.c == CMangaLayerOverlayData::KindImage) m->SetImagePos(rec.d0, rec.d1, rec.d2, rec.d3, rec.d4);
        if (rec.c == CMangaLayerOverlayData::KindFrameRect) {
            m->SetFrameRectPos(rec.d0, rec.d1, rec.d2, rec.d3, static_cast<int>(rec.d4));
            m->color = rec.color;
        }
        if (rec.c == CMangaLayerOverlayData::KindFramePolygon) {
            m->SetFramePolyPos(rec.points, static_cast<int>(rec.d0));
            m->color = rec.color;
        }
        break;
    }
    case UndoMatInsert: {
        // b is where the material came from, c where it went.
        const int from = redo ? rec.b : rec.c;
        const int to = redo ? rec.c : rec.b;
        if (!list.insert(to, from)) return;
        SelectAlone(list, to);
        break;
    }
    default: return;
    }
    // Reached only through break; each early return skips the redraw after a step that changed
    // nothing.
    overlay.Update();
}

}  // namespace

// Linear scan of the table; a kind not listed gives 0.
uint32_t UndoFlags(int kind) {
    for (const TKindFlags& f : kFlags)
        if (f.kind == kind) return f.flags;
    return 0;
}

// Applies one record to the document and returns false only for a kind it does not handle; redo
// picks the direction where a kind differs.
bool ApplyUndoRecord(const TUndoData& rec, bool redo, win::HWND wnd, CMangaEngine* doc, CMangaView* view) {
    switch (rec.kind) {
    case UndoCore: {
        const int w = doc->width;
        const int h = doc->height;
        // The whole document is unpacked from the record; the view is recentred only when that
        // changed the canvas size.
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
        // The current background alpha is kept and b, c, d supply the other three channels; a == 1
        // turns the checkerboard on.
        doc->bgColor = Bpp32(A32(doc->bgColor), static_cast<uint8_t>(rec.b), static_cast<uint8_t>(rec.c),
                             static_cast<uint8_t>(rec.d));
        return true;
    case UndoRotate: {
        const int code = RotateCode(rec.rotation, redo);
        // An unknown turn changes nothing but still counts as applied.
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
        // rec.a names the layer and the kind picks the pixel store, so a record of one depth
        // restores only that store.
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
        // The selection comes back only when the record carries a packed mask.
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
        // Layer indices and props pair up by position; only the four listed properties change, and
        // the opacity is cut to its low byte, so 0x1FF becomes 255.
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
        // Entry i sets layer i's visibility: 1 shows it, any other value hides it.
        for (size_t i = 0; i < rec.listA.size() && static_cast<int>(i) < doc->layers.Count(); ++i)
            doc->LayerAt(static_cast<int>(i))->SetVisible(rec.listA[i] == 1);
        return true;
    case UndoLayerMove:
        if (CMangaLayer* layer = doc->LayerAt(rec.a)) {
            // Undo moves by the negated amount.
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
            // Bitmap and text layers move as a whole and a vector layer moves each object; other
            // kinds only get the edit notice, whose last argument tells whether this is the
            // current layer.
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
            // After a removal the layer below becomes active, or index 0 when the first was
            // removed.
            if (doc->layers.Count() > 0) doc->SetActive(rec.a > 0 ? rec.a - 1 : 0);
        } else {
            // rec.a may equal Count, which appends; without a snapshot nothing is put back.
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
        // Moved only when both indices name layers; the parent links are reset from listA either
        // way.
        if (doc->LayerAt(from) != nullptr && doc->LayerAt(to) != nullptr) doc->layers.insert(to, from);
        SetParents(doc, rec.listA);
        SetActiveAgain(doc);
        return true;
    }
    case UndoLayerInserts:
        PutLayersBack(doc, rec.listB);
        // Parents are set only when listA covers every layer.
        if (static_cast<int>(rec.listA.size()) == doc->layers.Count()) SetParents(doc, rec.listA);
        doc->SetActive(rec.a);
        return true;
    case UndoLayerMerge:
        if (redo) {
            // Redo merges layer a down, and only when it and the layer below it both exist.
            if (doc->LayerAt(rec.a) != nullptr && doc->LayerAt(rec.a - 1) != nullptr) doc->MergeDownLayer(rec.a);
            return true;
        }
        // Undo needs both snapshots, a layer at b and a slot for index a; otherwise nothing
        // changes.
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
        // Entry i sets layer i's group, as far as both the list and the layers reach.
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
        // Only a plain part move restores the selection, tile by tile at the recorded size; a
        // copying move leaves the selection as it is.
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
            // The edit notice covers the part's rectangle after Align(128), as for rectangle
            // records.
            NRECT r = rec.rect;
            r.Align(128);
            CMangaAct::LayerEdit(view, layer, r.x, r.y, r.w, r.h);
        }
        return true;
    }
    case UndoVector:
    case UndoVectorAdd:
    case UndoVectorDelete:
    case UndoVectorProp:
    case UndoVectorInsert:
    case UndoVectorMoves:
    case UndoVectorRotates: ApplyVector(rec, redo, doc); return true;
    case UndoMatAdd:
    case UndoMatDelete:
    case UndoMatMove:
    case UndoMatInsert: ApplyMaterial(rec, redo, doc); return true;
    default: return false;
    }
}

// mode 0 undoes and 1 redoes; any other mode pops nothing and only redraws. *kind stays -1 unless
// a record is applied.
uint32_t UndoRedoAct(int mode, win::HWND wnd, CMangaEngine* doc, CMangaView* view, CMangaUndo* undo, int* kind) {
    if (kind != nullptr) *kind = -1;
    if (doc == nullptr || undo == nullptr) return 0;
    // With no history on either side, nothing is locked or redrawn.
    if (!undo->CanUndo() && !undo->CanRedo()) return 0;
    // A floating transform or part move would write its saved pixels back
    // over the undone layer when it is applied or cancelled.
    if (view != nullptr && view->floating != nullptr && (view->floating->TransformMode() || view->floating->MovePart()))
        return 0;
    // The document stays locked until the function returns.
    CMangaCoreLock lock(doc);
    const win::HCURSOR cursor = BeginWaitCursor();
    TUndoData* rec = nullptr;
    // PopUndo gets the document and PopRedo does not; a null record skips the apply but still
    // redraws.
    if (mode == 0) rec = undo->PopUndo(*doc);
    if (mode == 1) rec = undo->PopRedo();
    doc->ClearBrushTmp();
    uint32_t flags = 0;
    if (rec != nullptr) {
        if (kind != nullptr) *kind = rec->kind;
        ApplyUndoRecord(*rec, mode == 1, wnd, doc, view);
        flags = UndoFlags(rec->kind);
        // Rectangle kinds already redrew their part in ApplyRect, so the full view redraw is
        // skipped.
        if (IsRectKind(rec->kind)) {
            doc->InitCutState();
            EndWaitCursor(cursor);
            return flags;
        }
        doc->InitCutState();
    }
    if (view != nullptr) {
        // Every other case marks the whole view dirty and redraws it.
        view->AddDirty();
        view->UpdateView(wnd);
    }
    EndWaitCursor(cursor);
    return flags;
}

}  // namespace neet
