// The object windows' texts: the vector object window's captions and load
// warning (ObjectStr), the 3D object editor's status lines, object names and
// question (Object3DStr), and the combo-box items of the comic-guide and
// text-object dialogs.
#pragma once

#include <string>

// Each: the text of id in the current language; empty for an id without a
// row and for any other language value, except Object3DStr's object names
// (ids 12 to 17), which are one word for every language value.
std::wstring ObjectStr(int id);
std::wstring Object3DStr(int id);
std::wstring ObjectComicStr(int id);
std::wstring ObjectTextStr(int id);

// The 3D editor's object names: the stage, then a new box, plane, camera,
// roof and stairway (each followed by the scene's running number).
inline constexpr int kObject3DStageName = 12;
inline constexpr int kObject3DBoxName = 13;
inline constexpr int kObject3DPlaneName = 14;
inline constexpr int kObject3DCameraName = 15;
inline constexpr int kObject3DRoofName = 16;
inline constexpr int kObject3DStairwayName = 17;

// The dialogs' combo boxes, in item order.
inline constexpr int kObjectComicTemplateItems[] = {0, 1, 2, 3};
inline constexpr int kObjectTextAlignItems[] = {0, 1, 2};
