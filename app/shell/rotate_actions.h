// Turning the whole canvas (Edit > Rotate) and the active layer (the layer
// panel's Rotate items) of the active document window.
//
// Threads: user-interface thread; each holds the document's lock while the
// document changes.
#pragma once

#include <cstdint>

#include "engine/commands/canvas_commands.h"

namespace neet {
class CMangaEvent;
class CMangaLayer;
}  // namespace neet

// What a canvas turn asks the main window to refresh: navigator, object
// panel, document window and layer window sizes.
inline constexpr std::int32_t kRotateCanvasUpdate = 0xAA0;

// The layer turns of RotateLayer.
enum TLayerRotateType : int { LayerRotRight = 0, LayerRotLeft = 1, LayerRot180 = 2 };

// Turns or mirrors the active document's canvas with one undo record.
void Rotate(neet::TCanvasRotateType type);
// Turns the active layer by a quarter or half turn; a vector layer is left
// alone without a record.
void RotateLayer(int type);
// Asks the angle in the rotation dialog and turns the active layer by it.
void RotateLayerRad();
// Turns the active layer by the angle (radians) without a dialog.
void RotateLayerRad(double angle);

// The document-level steps, without windows. RotateCanvas answers the update
// word; RotateLayerTurn whether it recorded an undo step (false only for a
// vector layer or no layer).
std::int32_t RotateCanvas(neet::CMangaEvent* event, neet::TCanvasRotateType type);
bool RotateLayerTurn(neet::CMangaEvent* event, int type);
bool RotateLayerAngle(neet::CMangaEvent* event, double angle, bool highQuality);

// The rotation dialog's angle: degrees to radians, clockwise negative.
double RotationAngle(double degrees, bool clockwise);
