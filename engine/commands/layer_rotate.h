// Ending a rotation drag of the selected vector objects, and centring them
// on the canvas.
#pragma once

#include <cstdint>

namespace neet {

class CMangaEvent;

// Records a finished rotation drag about (cx, cy) as one undo step "Rotate
// Layer", snaps every selected object and notifies. The angle is the running
// total of the first selected object that may turn; every selected object's
// total (and the active one's) goes back to 0. 0 for a hidden or locked
// layer, a total of 0 or no selected object that may turn; 0x123 otherwise.
// Runs on the thread that drives the dispatcher, without the event lock.
uint32_t EventLayerRotate(CMangaEvent* event, double cx, double cy);
// Moves the selected objects so that the mean of their centres lies on the
// canvas's integer middle: the undo step "Vector Centering" keeps the exact
// movement, the objects move by it truncated toward zero. 0x123, or 0 for a
// hidden or locked layer.
uint32_t EventLayerCenter(CMangaEvent* event);

}  // namespace neet
