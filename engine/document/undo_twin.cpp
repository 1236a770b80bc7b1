// The redo twin of each record kind: what PopUndo takes from the document as
// it is just before the undo record is applied, so that applying the twin
// redoes the edit.
#include <new>
#include <type_traits>

#include "engine/document/engine.h"
#include "engine/document/layer_overlay.h"
#include "engine/document/undo.h"
#include "engine/document/undo_parts.h"
#include "engine/image/tile_jobs.h"

namespace neet {

using namespace undo_parts;

namespace {

// The tiled store of the layer that matches depth T; any type other than Tile64, Tile32 or Tile8
// falls through to image1.
template <class T>
T* StoreOf(CMangaLayer* layer) {
    if constexpr (std::is_same_v<T, Tile64>)
        return &layer->image64;
    else if constexpr (std::is_same_v<T, Tile32>)
        return &layer->image32;
    else if constexpr (std::is_same_v<T, Tile8>)
        return &layer->image8;
    else
        return &layer->image1;
}

// The tiles of layer a of the record's depth over its rect.
template <class T>
bool TwinRect(CMangaEngine& doc, int64_t mode, const TUndoData& rec, TUndoData& twin) {
    twin.rect = rec.rect;
    twin.a = rec.a;
    // The twin keeps the record's rectangle and layer index even when the layer is gone; a missing
    // layer returns true with no packer made, so the twin then holds no tiles.
    CMangaLayer* layer = doc.LayerAt(rec.a);
    return layer == nullptr || PackRect(*StoreOf<T>(layer), &twin.rect, mode, PackedOf<T>(twin));
}

void CopyABC(const TUndoData& rec, TUndoData& twin) {
    twin.a = rec.a;
    twin.b = rec.b;
    twin.c = rec.c;
}

// Material add and delete twins copy the record's own fields rather than reading the document.
void CopyMaterialRecord(const TUndoData& rec, TUndoData& twin) {
    CopyABC(rec, twin);
    twin.d0 = rec.d0;
    twin.d1 = rec.d1;
    twin.d2 = rec.d2;
    twin.d3 = rec.d3;
    twin.d4 = rec.d4;
    twin.color = rec.color;
    // A frame polygon is built from its points on redo as on undo.
    twin.points = rec.points;
}

}  // namespace

// Runs on the document as it stands before rec is applied, taking the same part that rec holds,
// found by rec's indices. False comes only from a failed allocation or packing. An absent layer,
// selection or object leaves that part of the twin empty and still returns true.
bool CMangaUndo::CaptureTwin(CMangaEngine& doc, const TUndoData& rec, TUndoData& twin) {
    CMangaCore* core = &doc;
    switch (rec.kind) {
    // The whole document, including every layer, the active layer and the current selection mask.
    case UndoCore:
        twin.engine.reset(new (std::nothrow) CMangaEnginePacked());
        return twin.engine && twin.engine->Inflate(&doc);
    // The twin's a takes the record's b; nothing is read from the document.
    case UndoDpi: twin.a = rec.b; return true;
    // The checker flag goes to a (1 or 0) and the background colour to b, c and d, one channel
    // each.
    case UndoBG:
        twin.a = doc.checkerBG ? 1 : 0;
        twin.b = static_cast<int32_t>(R32(doc.bgColor));
        twin.c = static_cast<int32_t>(G32(doc.bgColor));
        twin.d = static_cast<int32_t>(B32(doc.bgColor));
        return true;
    case UndoRotate: twin.rotation = rec.rotation; return true;
    case UndoRect32: return TwinRect<Tile32>(doc, mode, rec, twin);
    case UndoRect8: return TwinRect<Tile8>(doc, mode, rec, twin);
    case UndoRect1: return TwinRect<Tile1>(doc, mode, rec, twin);
    case UndoRect64: return TwinRect<Tile64>(doc, mode, rec, twin);
    case UndoSelectRect: {
        twin.rect = rec.rect;
        twin.a = rec.a;
        const CMangaSelect* sel = doc.SelectAt(rec.a);
        // With no selection at that index the twin keeps only its rectangle and index.
        if (sel == nullptr) return true;
        // Never "all": a redo to a non-empty mask unpacks it.
        twin.selectType = MaskColored(sel->mask) ? SelectTypeShape : SelectTypeNone;
        return PackRect(sel->mask, &twin.rect, mode, twin.packed8);
    }
    case UndoLayer: twin.a = rec.a; return SnapLayer(doc.LayerAt(rec.a), core, twin.layerA);
    case UndoLayer2:
        twin.a = rec.a;
        twin.b = rec.b;
        return SnapLayer(doc.LayerAt(rec.a), core, twin.layerA) && SnapLayer(doc.LayerAt(rec.b), core, twin.layerB);
    // The layer at rec.a plus the whole mask of the active selection, not a selection found by
    // rec.a; a null rect packs the whole mask.
    case UndoLayerSelect: {
        twin.a = rec.a;
        if (!SnapLayer(doc.LayerAt(rec.a), core, twin.layerA)) return false;
        const CMangaSelect* sel = doc.ActiveSelect();
        return sel == nullptr || PackRect(sel->mask, nullptr, mode, twin.packed8);
    }
    // Layers rec.a through rec.b; when b is below a the range is empty and only the document copy
    // is kept.
    case UndoLayerRange:
        twin.a = rec.a;
        twin.b = rec.b;
        twin.engine.reset(new (std::nothrow) CMangaEnginePacked());
        return twin.engine && twin.engine->InflateRange(&doc, rec.a, rec.b);
    case UndoLayerIndex: {
        twin.listA = rec.listA;
        twin.engine.reset(new (std::nothrow) CMangaEnginePacked());
        // The record's list is widened into the int vector that InflateIndexed takes.
        const std::vector<int> indices(rec.listA.begin(), rec.listA.end());
        return twin.engine && twin.engine->InflateIndexed(&doc, indices);
    }
    case UndoLayerAdd: twin.a = rec.a; return SnapLayer(doc.LayerAt(rec.a), core, twin.layerA);
    // Only the index is kept; nothing of the layer is read.
    case UndoLayerDelete: twin.a = rec.a; return true;
    case UndoLayerInsert:
        twin.a = rec.a;
        twin.b = rec.b;
        // One parent id per layer, in table order, as the table stands now.
        ParentIds(doc, twin.listA);
        return true;
    case UndoLayerInserts:
        LayerIds(doc, twin.listB);
        ParentIds(doc, twin.listA);
        // The current layer, or -1 when the table is empty.
        twin.a = doc.layers.Count() > 0 ? doc.layers.Current() : -1;
        return true;
    case UndoLayerMerge: CopyABC(rec, twin); return true;
    case UndoGroup: GroupIds(doc, twin.listA); return true;
    case UndoLayerProp:
        twin.a = rec.a;
        // A missing layer leaves layerProp as the twin had it.
        if (const CMangaLayer* layer = doc.LayerAt(rec.a)) twin.layerProp = *layer->Prop();
        return true;
    case UndoLayerProps:
        twin.listA = rec.listA;
        LayerProps(doc, twin.listA, twin.props);
        return true;
    case UndoLayerVisibles: Visibles(doc, twin.listA); return true;
    case UndoLayerMove: CopyABC(rec, twin); return true;
    case UndoLayerMovePart:
    case UndoLayerMovePartCopy: {
        twin.rect = rec.rect;
        CopyABC(rec, twin);
        // The layer's pixels inside the rectangle; the copy variant stops here, while the plain
        // move also keeps the whole active mask and its type.
        if (!PartPixels(doc.LayerAt(rec.a), twin.rect, twin)) return false;
        if (rec.kind == UndoLayerMovePartCopy) return true;
        const CMangaSelect* sel = doc.ActiveSelect();
        if (sel == nullptr) return true;
        // A mask of flat tiles only (select all) is a selection too.
        twin.selectType = MaskColored(sel->mask) ? SelectTypeShape : SelectTypeNone;
        return CopyMask(sel->mask, twin.selectCopy);
    }
    // Only b, c and the list are copied; a is left as the twin had it.
    case UndoLayerMoveMany:
        twin.b = rec.b;
        twin.c = rec.c;
        twin.listA = rec.listA;
        return true;
    case UndoVector:
    case UndoVectorAdd: {
        twin.a = rec.a;
        twin.b = rec.b;
        const CMangaLayer* layer = doc.LayerAt(rec.a);
        // The object at rec.b of layer rec.a, or null when the layer is missing, so that
        // CopyObject stores nothing.
        return CopyObject(layer != nullptr ? layer->objects.Item(rec.b) : nullptr, core, twin.object);
    }
    case UndoVectorDelete:
        twin.a = rec.a;
        twin.b = rec.b;
        return true;
    case UndoVectorProp: {
        twin.a = rec.a;
        twin.b = rec.b;
        const CMangaLayer* layer = doc.LayerAt(rec.a);
        if (const CMangaVector* v = layer != nullptr ? layer->objects.Item(rec.b) : nullptr) twin.objectProp = v->prop;
        return true;
    }
    case UndoVectorInsert: CopyABC(rec, twin); return true;
    // Moves and rotations copy their index, parameters and list from the record with no document
    // read.
    case UndoVectorMoves:
    case UndoVectorRotates:
        twin.a = rec.a;
        twin.d0 = rec.d0;
        twin.d1 = rec.d1;
        twin.d2 = rec.d2;
        twin.listA = rec.listA;
        return true;
    case UndoMatAdd:
        CopyMaterialRecord(rec, twin);
        // A record carrying tiles gets its own copy of them in the twin; without tiles only the
        // fields are copied.
        if (rec.image32) {
            twin.image32.reset(new (std::nothrow) Tile32());
            return twin.image32 && CopyTiles(*twin.image32, *rec.image32);
        }
        return true;
    case UndoMatDelete: CopyMaterialRecord(rec, twin); return true;
    case UndoMatMove:
        CopyABC(rec, twin);
        // The material's current colour and placement, read as material kind rec.c.
        MaterialFields(doc.LayerAt(rec.a), rec.b, rec.c, twin);
        return true;
    case UndoMatInsert: CopyABC(rec, twin); return true;
    case UndoNone: return true;
    }
    // Kinds not listed in the switch leave the twin untouched and report success.
    return true;
}

}  // namespace neet
