// What an undo record's push and its redo twin both take from the document
// (undo.cpp, undo_twin.cpp): each part is taken the same way on both sides.
// Every function that allocates answers false when memory ran out.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "engine/document/undo.h"

namespace neet::undo_parts {

// The rectangle record of each depth and its packer field.
template <class T>
constexpr TUndoType RectKind() {
    if constexpr (std::is_same_v<T, Tile64>)
        return UndoRect64;
    else if constexpr (std::is_same_v<T, Tile32>)
        return UndoRect32;
    else if constexpr (std::is_same_v<T, Tile8>)
        return UndoRect8;
    else
        return UndoRect1;
}
template <class T>
std::unique_ptr<CTilePacker<T>>& PackedOf(TUndoData& data);

// A new packer in out holding the tiles over rect (the whole image for null).
template <class T>
bool PackRect(const T& tiles, const NRECT* rect, int64_t mode, std::unique_ptr<CTilePacker<T>>& out);
// A snapshot of the layer bound to core (an empty one for null).
bool SnapLayer(const CMangaLayer* layer, CMangaCore* core, std::unique_ptr<CMangaLayerPacked>& out);
// A copy of the whole mask.
bool CopyMask(const Tile8& mask, std::unique_ptr<Tile8>& out);
// A copy of the object bound to core; nothing for null.
bool CopyObject(const CMangaVector* object, CMangaCore* core, std::unique_ptr<CMangaVector>& out);
// The layer's pixels inside r, unpacked into the image field of its depth.
bool PartPixels(CMangaLayer* layer, const NRECT& r, TUndoData& data);

// One entry per layer, in table order.
void ParentIds(const CMangaEngine& doc, std::vector<int32_t>& out);
void LayerIds(const CMangaEngine& doc, std::vector<int32_t>& out);
void GroupIds(const CMangaEngine& doc, std::vector<int32_t>& out);
void Visibles(const CMangaEngine& doc, std::vector<int32_t>& out);
// Clipping, protect alpha, locked and opacity of each listed layer.
void LayerProps(const CMangaEngine& doc, const std::vector<int32_t>& indices, std::vector<TUndoLayerProp>& out);
// The indices of the layer's visible and selected objects.
void VisibleSelected(const CMangaLayer* layer, std::vector<int32_t>& out);
// Colour and placement of material `index`, taken as material kind `kind`.
void MaterialFields(const CMangaLayer* layer, int index, int kind, TUndoData& data);
// Whether the mask holds a painted tile or one flat in a non-zero value
// (select all): such a mask is a selection.
bool MaskColored(const Tile8& mask);

}  // namespace neet::undo_parts
