// The material commands of a raster layer: placed images and panel frames
// ("koma") added, deleted, reset, moved one place up or down and merged into
// the layer's own pixels. Each pushes one undo record and marks the document
// edited when it acts; a command that finds nothing to do pushes nothing.
// They take no event lock; all but the merge leave the view's redraw to the
// caller. The strings of the add and delete commands are not used.
#pragma once

#include <string>

namespace neet {

class CImage32;
class CMangaEvent;

// Appends an image material centred at (x, y), unscaled and unturned, on a
// 1-, 8-, 32- or 64-bit active layer ("Add Material"); false elsewhere. On an
// 8- or 1-bit layer the image is turned grey first, the caller's image
// included.
bool EventAddMaterial(CMangaEvent* event, CImage32* image, int x, int y, const std::string& unused);
// Appends a rectangle frame (x, y, width, height) of the frame width
// ("Add Material (Koma)"). Its colour follows the layer's depth: black or the
// foreground colour (useColor) on 32 and 64 bits, the foreground's grey on 8
// bits, black or white by the foreground's bit on 1 bit.
bool EventAddMaterialKoma(CMangaEvent* event, int x, int y, int width, int height, int frameWidth, bool useColor,
                          const std::string& unused);
// Removes the current material ("Delete Material").
void EventDeleteMaterial(CMangaEvent* event, const std::string& unused);
// Puts the current material's scale back to 1 and/or its angle to 0.
void EventResetMaterial(CMangaEvent* event, bool resetScale, bool resetAngle, const std::string& label);
// Moves the current material one place up (drawn later) or down; it stays
// current. Nothing at the top or bottom.
void EventUpperMaterial(CMangaEvent* event, const std::string& label);
void EventLowerMaterial(CMangaEvent* event, const std::string& label);
// Blends every material into the layer's pixels where the canvas shows it
// (32 and 64 bits as colour over a transparent-capable layer, 8 bits as
// coverage, 1 bit as bits), then removes them.
void EventMergeMaterial(CMangaEvent* event, const std::string& label);

}  // namespace neet
