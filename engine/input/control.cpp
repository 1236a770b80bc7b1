/*
 * Starts the pen and eraser on the control's own brushes, and sets the eraser and pattern brush
 * defaults.
 */
#include "engine/input/control.h"

namespace neet {

CMangaControl::CMangaControl() : pen(&ownPen), eraser(&ownEraser) {
    ownEraser.SetEraser();
    ownEraser.minR = 0.0;
    ownPattern.SetPattern();
    ownPattern.size = ownPattern.R = 30.0;
    SetInfo(&ownPen);
}

}  // namespace neet
