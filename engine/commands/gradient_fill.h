// The gradient tool's commands: a two-colour ramp (the tool's colour modes
// "Fore to BG", "Fore to Transparent", "Transparent to Fore") or the custom
// gradient map drawn into the active layer between a start and an end point
// (canvas coordinates), limited by the selection in use, as one undo step.
//
// They run on the thread that drives the dispatcher, under the document
// lock, and hold the event lock for their duration; a drag that ends where
// it started, or a command while the lock is held, does nothing.
#pragma once

#include "engine/base/thread.h"

namespace neet {

class CMangaEvent;

// Two colours: the tool state's foreground and background colours (their
// densities on 8- and 1-bit layers), shape, wrap and colour mode. Draws into
// the copy buffer of the layer's depth and commits it with the undo record
// "Gradation"; when the drawing reports failure (a cancelled run) the copy
// is put back and nothing is recorded.
void EventFillGrad(CMangaEvent* e, int startX, int startY, int endX, int endY, TCallbackFunc callback);
// The custom gradient map with its own shape and wrap ("Gradation2"): on 32
// bits through the copy buffer, on 8 and 1 bits through a 32-bit work image
// blended or dithered onto the layer; 64-bit layers are left as they are.
void EventFillGrad2(CMangaEvent* e, int startX, int startY, int endX, int endY, TCallbackFunc callback);

}  // namespace neet
