// The new-canvas dialog's texts: the layer kinds, the background choices,
// the template hint, the paper sizes of comics and postcards and the profile
// lists' first entries; and the colour-management window's table (rendering
// intents, profile prompts, profile warnings), whose two prompts the
// dialog's profile lists show too.
#pragma once

#include <string>

// The text of id (0 to 20, with holes) in the current language; empty
// otherwise.
std::wstring NewStr(int id);
// The colour-management window's text of id (0 to 15, with holes).
std::wstring ColorManagementStr(int id);

// The new-canvas dialog's lists, in item order: the layer kinds, the
// background choices, the first items of the type box (before the paper sizes
// the dialog adds itself) and the second item of both profile boxes.
inline constexpr int kNewLayerItems[] = {0, 1, 2, 3};
inline constexpr int kNewAlphaItems[] = {4, 5};
inline constexpr int kNewTypeFirstItems[] = {10, 11, 12, 13, 14};
inline constexpr int kNewProfileNoneItem = 20;

// The colour-management window's lists: the rendering intents, and the first
// two items of the RGB and CMYK profile boxes before the profiles found.
inline constexpr int kColorManagementIntentItems[] = {0, 1, 2, 3};
inline constexpr int kColorManagementRGBFirstItems[] = {10, 12};
inline constexpr int kColorManagementCMYKFirstItems[] = {11, 12};
