/*
 * Keeps one document's undo history in two 128-slot rings: undo records that pushes write, and
 * redo twins that an undo fills. Each push calls Begin, which folds away any undone records and
 * empties the slot at head. It then fills the record through the undo_parts helpers (packed tiles,
 * layer or document snapshots, object copies, id lists) and calls Finish, which either advances
 * the ring through AfterPushed or drops the record. PopUndo and PopRedo move redoOffset back and
 * forth around head, while unsaved and the document's edit ids follow every step. After every
 * successful push, a size cut clears the oldest slots.
 */
#include "engine/document/undo.h"

#include <algorithm>
#include <climits>
#include <new>
#include <type_traits>

#include "engine/document/engine.h"
#include "engine/document/layer_overlay.h"
#include "engine/document/undo_parts.h"
#include "engine/image/blt.h"
#include "engine/image/image_tile.h"
#include "engine/image/tile_jobs.h"

namespace neet {

// Each kind in the list expands to a case label that falls through to return true, so the test
// follows the list itself; e.g. 10 (UndoRect32) gives true, while 5 names no kind and gives false.
bool IsUndoType(int kind) {
    switch (kind) {
#define KV_UNDO_CASE(name, value) case value:
        KV_UNDO_TYPES(KV_UNDO_CASE)
#undef KV_UNDO_CASE
        return true;
    default: return false;
    }
}

// --- what pushes and twins both take ------------------------------------------------------

namespace undo_parts {

// Picks the packer member matching the tile type at compile time; any type other than the first
// three falls to packed1, and only the four tile types are instantiated below.
template <class T>
std::unique_ptr<CTilePacker<T>>& PackedOf(TUndoData& data) {
    if constexpr (std::is_same_v<T, Tile64>)
        return data.packed64;
    else if constexpr (std::is_same_v<T, Tile32>)
        return data.packed32;
    else if constexpr (std::is_same_v<T, Tile8>)
        return data.packed8;
    else
        return data.packed1;
}

template <class T>
bool PackRect(const T& tiles, const NRECT* rect, int64_t mode, std::unique_ptr<CTilePacker<T>>& out) {
    // A fresh packer with the given mode replaces whatever out held; the result is false when
    // allocation fails or Inflate fails, and in the second case out still holds the packer until
    // the record is cleared.
    out.reset(new (std::nothrow) CTilePacker<T>(mode));
    return out && out->Inflate(tiles, rect);
}

// Explicit instantiations for the four tile depths let code outside this file link against these
// templates without seeing their bodies.
template std::unique_ptr<CTilePacker<Tile64>>& PackedOf<Tile64>(TUndoData&);
template std::unique_ptr<CTilePacker<Tile32>>& PackedOf<Tile32>(TUndoData&);
template std::unique_ptr<CTilePacker<Tile8>>& PackedOf<Tile8>(TUndoData&);
template std::unique_ptr<CTilePacker<Tile1>>& PackedOf<Tile1>(TUndoData&);
template bool PackRect(const Tile64&, const NRECT*, int64_t, std::unique_ptr<CTilePacker<Tile64>>&);
template bool PackRect(const Tile32&, const NRECT*, int64_t, std::unique_ptr<CTilePacker<Tile32>>&);
template bool PackRect(const Tile8&, const NRECT*, int64_t, std::unique_ptr<CTilePacker<Tile8>>&);
template bool PackRect(const Tile1&, const NRECT*, int64_t, std::unique_ptr<CTilePacker<Tile1>>&);

// Same pattern as PackRect: out is replaced, and the result is false on allocation failure or when
// the snapshot's Inflate fails.
bool SnapLayer(const CMangaLayer* layer, CMangaCore* core, std::unique_ptr<CMangaLayerPacked>& out) {
    out.reset(new (std::nothrow) CMangaLayerPacked());
    return out && out->Inflate(layer, core);
}

// A copy of the whole mask through CopyTiles; false when allocation or the copy fails.
bool CopyMask(const Tile8& mask, std::unique_ptr<Tile8>& out) {
    out.reset(new (std::nothrow) Tile8());
    return out && CopyTiles(*out, mask);
}

// out is emptied first, so a null object counts as success and leaves the record with no object
// rather than a stale one.
bool CopyObject(const CMangaVector* object, CMangaCore* core, std::unique_ptr<CMangaVector>& out) {
    out.reset();
    if (object == nullptr) return true;
    out.reset(new (std::nothrow) CMangaVector());
    if (!out) return false;
    out->Copy(object, core);
    return true;
}

namespace {

// Copies the r.w by r.h block at (r.x, r.y) of store to the origin of a new image; e.g. r = {10,
// 20, 4, 3} yields a 4x3 image whose (0,0) is store's (10,20). False only when allocation or
// Resize fails.
template <class T>
bool CopyPart(T& store, const NRECT& r, std::unique_ptr<T>& out) {
    out.reset(new (std::nothrow) T());
    if (!out || !out->Resize(r.w, r.h)) return false;
    CBltInfo<typename T::PixelType> copy;  // a plain copy
    out->Blt(&copy, 0, 0, &store, r.x, r.y, r.w, r.h);
    return true;
}

}  // namespace

// Only the image member matching the layer's depth is filled, tested in the order 32, 8, 1, then
// 64 bits; a null layer, or one with none of these depths, counts as success with nothing kept.
bool PartPixels(CMangaLayer* layer, const NRECT& r, TUndoData& data) {
    if (layer == nullptr) return true;
    if (layer->Is32Bpp()) return CopyPart(layer->image32, r, data.image32);
    if (layer->Is8Bpp()) return CopyPart(layer->image8, r, data.image8);
    if (layer->Is1Bpp()) return CopyPart(layer->image1, r, data.image1);
    if (layer->Is64Bpp()) return CopyPart(layer->image64, r, data.image64);
    return true;
}

// This builder and the three after it write one value per layer in table order, so entry i belongs
// to LayerAt(i); out is cleared first so a reused vector holds no old entries.
void ParentIds(const CMangaEngine& doc, std::vector<int32_t>& out) {
    out.clear();
    for (int i = 0; i < doc.layers.Count(); ++i) out.push_back(doc.LayerAt(i)->parentId);
}

void LayerIds(const CMangaEngine& doc, std::vector<int32_t>& out) {
    out.clear();
    for (int i = 0; i < doc.layers.Count(); ++i) out.push_back(doc.LayerAt(i)->id);
}

void GroupIds(const CMangaEngine& doc, std::vector<int32_t>& out) {
    out.clear();
    for (int i = 0; i < doc.layers.Count(); ++i) out.push_back(doc.LayerAt(i)->group);
}

// Visibility is stored as 1 or 0 so it fits the same int32 list as the id lists.
void Visibles(const CMangaEngine& doc, std::vector<int32_t>& out) {
    out.clear();
    for (int i = 0; i < doc.layers.Count(); ++i) out.push_back(doc.LayerAt(i)->prop.visible ? 1 : 0);
}

// The result runs parallel to indices: out[k] belongs to indices[k].
void LayerProps(const CMangaEngine& doc, const std::vector<int32_t>& indices, std::vector<TUndoLayerProp>& out) {
    out.clear();
    for (int i : indices) {
        TUndoLayerProp p;
        // An index with no layer leaves p at its defaults: all flags false and opacity 0.
        if (const CMangaLayer* l = doc.LayerAt(i)) {
            p.clipping = l->prop.clipping;
            p.protectAlpha = l->prop.protectAlpha;
            p.locked = l->prop.locked;
            p.opacity = l->prop.alpha;
        }
        out.push_back(p);  // an index outside the table keeps its place
    }
}

// Collects the positions of objects that are non-null, visible and selected, in list order, and is
// empty for a null layer; the vector moves and rotates store this list beside their offset or
// angle.
void VisibleSelected(const CMangaLayer* layer, std::vector<int32_t>& out) {
    out.clear();
    if (layer == nullptr) return;
    for (int i = 0; i < layer->objects.Count(); ++i) {
        const CMangaVector* v = layer->objects.Item(i);
        if (v != nullptr && v->prop.visible && layer->objects.Selected(i)) out.push_back(i);
    }
}

// color is copied for any material found. Then d0 to d4 hold, by kind, the image's position, scale
// and rotation, or the frame's corners and width; for a polygon, points hold the shape and d0 its
// width. Other kinds keep only color, and nothing is written when the layer or material is
// missing.
void MaterialFields(const CMangaLayer* layer, int index, int kind, TUndoData& data) {
    const CMangaLayerOverlayData* m = layer != nullptr ? layer->overlay.list.Item(index) : nullptr;
    if (m == nullptr) return;
    data.color = m->color;
    switch (kind) {
    case CMangaLayerOverlayData::KindImage:
        data.d0 = m->x;
        data.d1 = m->y;
        data.d2 = m->mulx;
        data.d3 = m->muly;
        data.d4 = m->rot;
        break;
    case CMangaLayerOverlayData::KindFrameRect:
        data.d0 = m->x0;
        data.d1 = m->y0;
        data.d2 = m->x1;
        data.d3 = m->y1;
        data.d4 = m->fw;
        break;
    case CMangaLayerOverlayData::KindFramePolygon:
        data.points = m->points;
        data.d0 = m->fw;
        break;
    default: break;
    }
}

// True when the mask has any allocated tiles, i.e. its allocated rectangle is not null.
bool MaskColored(const Tile8& mask) { return !mask.AllocatedRect().IsNull(); }

}  // namespace undo_parts

using namespace undo_parts;

// --- the history --------------------------------------------------------------------------

CMangaUndo::CMangaUndo(CMangaEngine* doc) : document(doc) {}

CMangaUndo::~CMangaUndo() { Clear(); }

// Assigning a default record drops each owned pointer and empties each vector and string, so kind
// returns to UndoNone; a null record is ignored.
void CMangaUndo::Clear(TUndoData* data) {
    if (data != nullptr) *data = TUndoData();
}

// document, mode and cutSize are left as they are; afterwards IsUnsaved is false, so the document
// counts as saved.
void CMangaUndo::Clear() {
    for (int i = 0; i < kSlots; ++i) {
        Clear(&undo[i]);
        Clear(&redo[i]);
    }
    count = head = redoOffset = unsaved = 0;
    savedLost = lastPushFailed = lastTwinFailed = false;
}

TUndoData* CMangaUndo::BeforePushed() {
    lastPushFailed = false;
    // Moving head back by the undone count makes the next record overwrite the oldest undone slot;
    // e.g. head 10 with redoOffset -3 gives head 7 and count reduced by 3.
    if (redoOffset != 0) {
        // The undone records are abandoned; their slots are freed when a push
        // reuses them or a cut clears them. A save among them can no longer
        // be reached, and their edit ids must not be met again.
        if (unsaved < 0) savedLost = true;
        if (document != nullptr) document->NewEditGeneration();
        head = Slot(head + redoOffset);
        count += redoOffset;
        redoOffset = 0;
    }
    // Both sides of the slot are emptied so that a twin left by an earlier undo cannot pair with
    // the new record.
    Clear(&undo[head]);
    Clear(&redo[head]);
    return &undo[head];
}

// head advances before CutBySize because the cut counts back from head - 1 and must see the new
// record as the newest; once count reaches 128, each push overwrites the oldest record.
void CMangaUndo::AfterPushed() {
    count = std::min(count + 1, kSlots);
    head = Slot(head + 1);
    if (document != nullptr) document->PushEditID();
    CutBySize();
    ++unsaved;
}

// Begin folds the redo side even when the push later fails, so a failed push still abandons the
// undone records.
TUndoData* CMangaUndo::Begin(TUndoType kind, const std::string& label) {
    TUndoData* data = BeforePushed();
    data->kind = kind;
    data->label = label;
    return data;
}

// On failure head does not advance, so the cleared slot is simply reused by the next push.
void CMangaUndo::Finish(TUndoData* data, bool ok) {
    if (ok) {
        AfterPushed();
        return;
    }
    // The edit goes on without a record: undo cannot bring the document
    // back to its last save through it.
    Clear(data);
    lastPushFailed = true;
    savedLost = true;
}

// The current position is head + redoOffset: the next undo is the slot below it and the next redo
// is the slot at it; e.g. with head 5 and redoOffset -2, undo uses slot 2 and redo uses slot 3.
TUndoData* CMangaUndo::NextUndo() { return CanUndo() ? &undo[Slot(head + redoOffset - 1)] : nullptr; }

TUndoData* CMangaUndo::NextRedo() { return CanRedo() ? &redo[Slot(head + redoOffset)] : nullptr; }

// count + redoOffset <= 0 means every kept record is already undone. The twin is captured from doc
// before the caller applies the undo record, so it holds the state that a redo must restore. Kind
// and label are copied so that the redo side reports the same label.
TUndoData* CMangaUndo::PopUndo(CMangaEngine& doc) {
    if (count == 0 || count + redoOffset <= 0) return nullptr;
    const int u = Slot(head + redoOffset - 1);
    doc.PopEditID();
    --redoOffset;
    --unsaved;
    TUndoData& twin = redo[u];
    Clear(&twin);
    twin.kind = undo[u].kind;
    twin.label = undo[u].label;
    lastTwinFailed = !CaptureTwin(doc, undo[u], twin);
    // After a failed capture the twin keeps only the label, so NextRedo still shows a name while
    // its kind is UndoNone.
    if (lastTwinFailed) {
        Clear(&twin);
        twin.label = undo[u].label;
    }
    return &undo[u];
}

// The undo record in the same slot stays untouched, so the step can be undone again after this
// redo.
TUndoData* CMangaUndo::PopRedo() {
    if (redoOffset == 0) return nullptr;
    const int slot = Slot(head + redoOffset);
    if (document != nullptr) document->PushEditID();
    ++redoOffset;
    ++unsaved;
    return &redo[slot];
}

// Counts the allocated bytes of tile images, the packers' capacity and the snapshots' and object's
// own Size; strings, id lists and plain fields are not counted.
int64_t CMangaUndo::Size(const TUndoData* data) {
    if (data == nullptr) return 0;
    int64_t n = 0;
    auto tiles = [&](const auto& image) {
        if (image) n += image->AllocatedBytes();
    };
    tiles(data->image32);
    tiles(data->image8);
    tiles(data->selectCopy);
    tiles(data->image1);
    tiles(data->image64);
    auto packer = [&](const auto& p) {
        if (p) n += p->Capacity();
    };
    packer(data->packed64);
    packer(data->packed32);
    packer(data->packed8);
    packer(data->packed1);
    if (data->engine) n += data->engine->Size();
    if (data->layerA) n += data->layerA->Size();
    if (data->layerB) n += data->layerB->Size();
    if (data->object) n += data->object->Size();
    return n;
}

// The sum is taken in 64 bits over all 256 records and then clamped, so a total above 2 GiB
// reports INT32_MAX.
int CMangaUndo::Size() const {
    int64_t n = 0;
    for (int i = 0; i < kSlots; ++i) n += Size(&undo[i]) + Size(&redo[i]);
    return static_cast<int>(std::min<int64_t>(n, INT32_MAX));
}

// Walks from the newest record (k = 0, slot head - 1) toward the oldest, adding both sides of each
// slot, and stops at the first k where the total passes cutSize. E.g. with a 64 MiB cut and
// records of 30, 30 and 10 MiB from newest to oldest, the totals are 30, 60, then 70 at k = 2, so
// two records are kept.
void CMangaUndo::CutBySize() {
    if (count == 0) return;
    int64_t total = 0;
    for (int k = 0; k < count; ++k) {
        const int slot = Slot(head - 1 - k);
        total += Size(&undo[slot]) + Size(&redo[slot]);
        if (total > cutSize) {
            const int kept = std::max(k, 1);  // the newest record stays, however large
            count = kept;
            // Clearing kSlots - kept slots forward from head empties every slot except the kept
            // newest ones; e.g. kept 2 clears head through head + 125, leaving head - 1 and head -
            // 2.
            for (int j = 0; j < kSlots - kept; ++j) {
                Clear(&undo[Slot(head + j)]);
                Clear(&redo[Slot(head + j)]);
            }
            return;
        }
    }
}

// --- the pushes ---------------------------------------------------------------------------

void CMangaUndo::PushUndoCore(CMangaEngine& doc, const std::string& label) {
    // A whole-document snapshot; its bytes count toward the cut like any other record.
    TUndoData* d = Begin(UndoCore, label);
    d->engine.reset(new (std::nothrow) CMangaEnginePacked());
    Finish(d, d->engine && d->engine->Inflate(&doc));
}

void CMangaUndo::PushUndoDpi(int oldDpi, int newDpi, const std::string& label) {
    TUndoData* d = Begin(UndoDpi, label);
    d->a = oldDpi;
    d->b = newDpi;
    Finish(d, true);
}

// The checker flag goes in a, and the background colour is split into its red, green and blue
// channels in b, c and d.
void CMangaUndo::PushUndoBG(CMangaEngine& doc, const std::string& label) {
    TUndoData* d = Begin(UndoBG, label);
    d->a = doc.checkerBG ? 1 : 0;
    d->b = static_cast<int32_t>(R32(doc.bgColor));
    d->c = static_cast<int32_t>(G32(doc.bgColor));
    d->d = static_cast<int32_t>(B32(doc.bgColor));
    Finish(d, true);
}

// The record keeps only the turn code; the kind comes from the caller, so one push serves any kind
// it passes.
void CMangaUndo::PushUndoRotate(TUndoType kind, TUndoRotType rot, const std::string& label) {
    TUndoData* d = Begin(kind, label);
    d->rotation = rot;
    Finish(d, true);
}

template <class T>
void CMangaUndo::PushRect(T& tiles, const NRECT* rect, int layer, const std::string& label) {
    // Returns before Begin, so undone records are not folded, no edit id is pushed and unsaved
    // does not change.
    if (rect == nullptr || rect->IsNull()) return;
    TUndoData* d = Begin(RectKind<T>(), label);
    d->rect = *rect;
    d->a = layer;
    Finish(d, PackRect(tiles, rect, mode, PackedOf<T>(*d)));
}

void CMangaUndo::PushUndoRect(Tile32& tiles, const NRECT* rect, int layer, const std::string& label) {
    PushRect(tiles, rect, layer, label);
}
void CMangaUndo::PushUndoRect(Tile8& tiles, const NRECT* rect, int layer, const std::string& label) {
    PushRect(tiles, rect, layer, label);
}
void CMangaUndo::PushUndoRect(Tile1& tiles, const NRECT* rect, int layer, const std::string& label) {
    PushRect(tiles, rect, layer, label);
}
void CMangaUndo::PushUndoRect(Tile64& tiles, const NRECT* rect, int layer, const std::string& label) {
    PushRect(tiles, rect, layer, label);
}

// A null rect leaves d->rect at the default from the cleared slot, and that default is what gets
// packed.
void CMangaUndo::PushUndoSelectRect(Tile8& mask, const NRECT* rect, int selection, TSelectType type,
                                    const std::string& label) {
    TUndoData* d = Begin(UndoSelectRect, label);
    if (rect != nullptr) d->rect = *rect;
    d->a = selection;
    d->selectType = type;
    Finish(d, PackRect(mask, &d->rect, mode, d->packed8));
}

void CMangaUndo::PushUndoLayer(CMangaLayer* layer, int index, const std::string& label) {
    TUndoData* d = Begin(UndoLayer, label);
    d->a = index;
    Finish(d, SnapLayer(layer, document, d->layerA));
}

void CMangaUndo::PushUndoLayer2(CMangaLayer* first, CMangaLayer* second, int firstIndex, int secondIndex,
                                const std::string& label) {
    TUndoData* d = Begin(UndoLayer2, label);
    d->a = firstIndex;
    d->b = secondIndex;
    // The second snapshot is attempted only when the first one succeeds.
    Finish(d, SnapLayer(first, document, d->layerA) && SnapLayer(second, document, d->layerB));
}

void CMangaUndo::PushUndoLayerSelect(CMangaLayer* layer, int index, CMangaSelect* select, const std::string& label) {
    TUndoData* d = Begin(UndoLayerSelect, label);
    d->a = index;
    bool ok = SnapLayer(layer, document, d->layerA);
    // Without a select the record holds the layer alone; with one, the mask is packed with a null
    // rect instead of a given area.
    if (ok && select != nullptr) ok = PackRect(select->mask, nullptr, mode, d->packed8);
    Finish(d, ok);
}

void CMangaUndo::PushUndoLayerRange(CMangaEngine& doc, int first, int last, const std::string& label) {
    TUndoData* d = Begin(UndoLayerRange, label);
    d->a = first;
    d->b = last;
    d->engine.reset(new (std::nothrow) CMangaEnginePacked());
    // Only the layers from first to last go into the document snapshot, and a and b keep the range
    // for the restore.
    Finish(d, d->engine && d->engine->InflateRange(&doc, first, last));
}

void CMangaUndo::PushUndoLayerIndex(CMangaEngine& doc, const std::vector<int>& indices, const std::string& label) {
    TUndoData* d = Begin(UndoLayerIndex, label);
    d->listA.assign(indices.begin(), indices.end());
    d->engine.reset(new (std::nothrow) CMangaEnginePacked());
    Finish(d, d->engine && d->engine->InflateIndexed(&doc, indices));
}

void CMangaUndo::PushUndoLayerAdd(int index, const std::string& label) {
    TUndoData* d = Begin(UndoLayerAdd, label);
    d->a = index;
    Finish(d, true);
}

void CMangaUndo::PushUndoLayerDelete(CMangaLayer* layer, int index, const std::string& label) {
    TUndoData* d = Begin(UndoLayerDelete, label);
    d->a = index;
    Finish(d, SnapLayer(layer, document, d->layerA));
}

// The parent id of every layer is kept in table order beside the to and from positions.
void CMangaUndo::PushUndoLayerInsert(CMangaEngine& doc, int to, int from, const std::string& label) {
    TUndoData* d = Begin(UndoLayerInsert, label);
    d->a = to;
    d->b = from;
    ParentIds(doc, d->listA);
    Finish(d, true);
}

void CMangaUndo::PushUndoLayerInserts(CMangaEngine& doc, const std::string& label) {
    TUndoData* d = Begin(UndoLayerInserts, label);
    LayerIds(doc, d->listB);
    ParentIds(doc, d->listA);
    // a is -1 for an empty layer table instead of asking it for a current index.
    d->a = doc.layers.Count() > 0 ? doc.layers.Current() : -1;
    Finish(d, true);
}

void CMangaUndo::PushUndoLayerMerge(CMangaLayer* upper, int upperIndex, CMangaLayer* lower, int lowerIndex, bool flag,
                                    const std::string& label) {
    TUndoData* d = Begin(UndoLayerMerge, label);
    d->a = upperIndex;
    d->b = lowerIndex;
    // The flag is kept as 0 or 1 in c beside both layers' snapshots.
    d->c = flag ? 1 : 0;
    Finish(d, SnapLayer(upper, document, d->layerA) && SnapLayer(lower, document, d->layerB));
}

void CMangaUndo::PushUndoGroup(CMangaEngine& doc, const std::string& label) {
    TUndoData* d = Begin(UndoGroup, label);
    GroupIds(doc, d->listA);
    Finish(d, true);
}

void CMangaUndo::PushUndoLayerProp(int index, const CMangaLayerProp& prop, const std::string& label) {
    TUndoData* d = Begin(UndoLayerProp, label);
    d->a = index;
    d->layerProp = prop;
    Finish(d, true);
}

void CMangaUndo::PushUndoLayerProps(CMangaEngine& doc, const std::vector<int>& indices, const std::string& label) {
    TUndoData* d = Begin(UndoLayerProps, label);
    d->listA.assign(indices.begin(), indices.end());
    // props is built from the stored copy in listA, so both lists stay in the same order.
    LayerProps(doc, d->listA, d->props);
    Finish(d, true);
}

void CMangaUndo::PushUndoLayerVisibles(CMangaEngine& doc, const std::string& label) {
    TUndoData* d = Begin(UndoLayerVisibles, label);
    Visibles(doc, d->listA);
    Finish(d, true);
}

// The layer pointer is not used; only the index and the offset are kept.
void CMangaUndo::PushUndoLayerMove(CMangaLayer*, int index, int dx, int dy, const std::string& label) {
    TUndoData* d = Begin(UndoLayerMove, label);
    d->a = index;
    d->b = dx;
    d->c = dy;
    Finish(d, true);
}

void CMangaUndo::PushUndoLayerMovePart(CMangaLayer* layer, int index, CMangaSelect* select, const NRECT* rect,
                                       const std::string& label) {
    TUndoData* d = Begin(UndoLayerMovePart, label);
    d->a = index;
    if (rect != nullptr) d->rect = *rect;
    // The pixels are copied first, and the mask is copied only when they succeed; selectType is
    // recorded either way.
    bool ok = PartPixels(layer, d->rect, *d);
    if (select != nullptr) {
        d->selectType = select->type;
        ok = ok && CopyMask(select->mask, d->selectCopy);
    }
    Finish(d, ok);
}

void CMangaUndo::PushUndoLayerMovePartCopy(CMangaLayer* layer, int index, const NRECT* rect, const std::string& label) {
    TUndoData* d = Begin(UndoLayerMovePartCopy, label);
    d->a = index;
    if (rect != nullptr) d->rect = *rect;
    // A null rect copies the default rectangle of the cleared slot.
    Finish(d, PartPixels(layer, d->rect, *d));
}

void CMangaUndo::PushUndoLayerMoveMany(const std::vector<int>& indices, int dx, int dy, const std::string& label) {
    TUndoData* d = Begin(UndoLayerMoveMany, label);
    d->listA.assign(indices.begin(), indices.end());
    d->b = dx;
    d->c = dy;
    Finish(d, true);
}

// A null object still pushes a record, just one with no object copy.
void CMangaUndo::PushUndoVector(CMangaVector* object, int layer, int index, const std::string& label) {
    TUndoData* d = Begin(UndoVector, label);
    d->a = layer;
    d->b = index;
    Finish(d, CopyObject(object, document, d->object));
}

void CMangaUndo::PushUndoVectorAdd(int layer, int index, const std::string& label) {
    TUndoData* d = Begin(UndoVectorAdd, label);
    d->a = layer;
    d->b = index;
    Finish(d, true);
}

void CMangaUndo::PushUndoVectorDelete(CMangaVector* object, int layer, int index, const std::string& label) {
    TUndoData* d = Begin(UndoVectorDelete, label);
    d->a = layer;
    d->b = index;
    Finish(d, CopyObject(object, document, d->object));
}

void CMangaUndo::PushUndoVectorProp(const CMangaVectorProp& prop, int layer, int index, const std::string& label) {
    TUndoData* d = Begin(UndoVectorProp, label);
    d->a = layer;
    d->b = index;
    d->objectProp = prop;
    Finish(d, true);
}

void CMangaUndo::PushUndoVectorInsert(int layer, int to, int from, const std::string& label) {
    TUndoData* d = Begin(UndoVectorInsert, label);
    d->a = layer;
    d->b = to;
    d->c = from;
    Finish(d, true);
}

void CMangaUndo::PushUndoVectorMoves(CMangaLayer* layer, int index, double dx, double dy, const std::string& label) {
    TUndoData* d = Begin(UndoVectorMoves, label);
    d->a = index;
    d->d0 = dx;
    d->d1 = dy;
    // The selected, visible objects are listed at push time, beside the offset in d0 and d1.
    VisibleSelected(layer, d->listA);
    Finish(d, true);
}

void CMangaUndo::PushUndoVectorRotates(CMangaLayer* layer, int index, double angle, double cx, double cy,
                                       const std::string& label) {
    TUndoData* d = Begin(UndoVectorRotates, label);
    d->a = index;
    d->d0 = angle;
    d->d1 = cx;
    d->d2 = cy;
    VisibleSelected(layer, d->listA);
    Finish(d, true);
}

namespace {

// The material fields of the layer's current material.
void CurrentMaterial(const CMangaLayer* layer, int index, TUndoData& d) {
    // b stays -1 when the layer has no materials; c is set only when the current material is
    // found, otherwise it keeps the cleared value 0.
    d.a = index;
    d.b = -1;
    if (layer == nullptr || layer->overlay.list.Count() == 0) return;
    d.b = layer->overlay.list.Current();
    if (const CMangaLayerOverlayData* m = layer->overlay.list.Item(d.b)) d.c = m->kind;
    MaterialFields(layer, d.b, d.c, d);
}

}  // namespace

void CMangaUndo::PushUndoMatAdd(CMangaLayer* layer, int index, const Tile32* image, const std::string& label) {
    TUndoData* d = Begin(UndoMatAdd, label);
    CurrentMaterial(layer, index, *d);
    bool ok = true;
    // The image copy is optional; without one the record keeps the material fields alone.
    if (image != nullptr) {
        d->image32.reset(new (std::nothrow) Tile32());
        ok = d->image32 && CopyTiles(*d->image32, *image);
    }
    Finish(d, ok);
}

void CMangaUndo::PushUndoMatDelete(CMangaLayer* layer, int index, const std::string& label) {
    TUndoData* d = Begin(UndoMatDelete, label);
    CurrentMaterial(layer, index, *d);
    bool ok = true;
    // The deleted material's own image is copied so that its pixels survive the delete.
    const CMangaLayerOverlayData* m = layer != nullptr ? layer->overlay.list.Item(d->b) : nullptr;
    if (m != nullptr) {
        d->image32.reset(new (std::nothrow) Tile32());
        ok = d->image32 && CopyTiles(*d->image32, m->image);
    }
    Finish(d, ok);
}

void CMangaUndo::PushUndoMatMove(CMangaLayer* layer, int index, const std::string& label) {
    TUndoData* d = Begin(UndoMatMove, label);
    CurrentMaterial(layer, index, *d);
    // Only the current material's fields are kept; no image is copied for a move.
    Finish(d, true);
}

// The layer pointer is not used; the index and both positions are all the record needs.
void CMangaUndo::PushUndoMatInsert(CMangaLayer*, int index, int from, int to, const std::string& label) {
    TUndoData* d = Begin(UndoMatInsert, label);
    d->a = index;
    d->b = from;
    d->c = to;
    Finish(d, true);
}

}  // namespace neet
