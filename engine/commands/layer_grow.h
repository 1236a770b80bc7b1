// Growing, eroding and evening the line art of the active 1- or 8-bit layer
// from the layer panel's edit menu, and the hidden fill-hole item.
#pragma once

#include "engine/base/thread.h"

namespace neet {

class CMangaEvent;

// Grows (extend) or erodes (shrink) the painted pixels by radius with a disc
// (round) or a square element, under the event lock, in one undo record. With
// a selection in use only the selected pixels change, each computed from its
// full neighbourhood (the selection's area grown by the radius). The passes
// run on a copy: a pass the callback stops leaves the layer as it was and
// pushes nothing. Other layer kinds are only notified.
void EventLayerExtend(CMangaEvent* event, int radius, bool round, TCallbackFunc progress);
void EventLayerShrink(CMangaEvent* event, int radius, bool round, TCallbackFunc progress);
// Sets every painted pixel of an 8-bit layer (inside the selection in use) to
// value; empty pixels stay empty. One undo record; other kinds are only
// notified.
void EventLayerHomogen(CMangaEvent* event, unsigned char value, TCallbackFunc progress);
// Takes and frees the event lock; changes nothing.
void EventLayerFillHole(CMangaEvent* event, TCallbackFunc progress);

}  // namespace neet
