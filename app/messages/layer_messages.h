// The layer windows' texts: the layer panel's questions and file filter
// (LayerStr, some with the placeholder "%0" for a layer's name), and the
// combo-box items of the layer properties and layer halftone dialogs.
#pragma once

#include <string>

// Each: the text of id in the current language; empty for an id without a
// row. LayerStr returns "%0" unfilled: the panel passes the text through
// neet::SReplace.
std::wstring LayerStr(int id);
std::wstring LayerPropertyStr(int id);
std::wstring LayerHalftoneStr(int id);

// The lists the dialogs fill their combo boxes from, in item order.
inline constexpr int kLayerPropertyHalftoneTypeItems[] = {0, 1, 2};
inline constexpr int kLayerPropertyEffectItems[] = {3, 4, 5};
inline constexpr int kLayerHalftoneTypeItems[] = {0, 1, 2};
