// The new-canvas dialog's texts: the layer kinds, the background choices,
// the template hint, the paper sizes of comics and postcards and the profile
// lists' first entries; and the two profile prompts of the colour-management
// window that the dialog's profile lists show.
#pragma once

#include <string>

// The text of id (0 to 20, with holes) in the current language; empty
// otherwise.
std::wstring NewStr(int id);
// The colour-management window's text of id (so far 10 and 11).
std::wstring ColorManagementStr(int id);
