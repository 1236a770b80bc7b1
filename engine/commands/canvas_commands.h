// The Image menu's commands on the whole canvas: cropping it to the
// selection, turning or mirroring it, removing the draft layers, and
// compositing the document (or its selected part) into one image of a chosen
// depth for another document.
#pragma once

#include "engine/base/thread.h"
#include "engine/image/image_tile.h"

namespace neet {

class CMangaEngine;
class CMangaEvent;

// The turn asked of EventRotate. Its numbering differs from both the undo
// record's and the document's own rotation codes.
enum TCanvasRotateType : int {
    CanvasRotRight = 0,   // a quarter turn clockwise
    CanvasRotLeft = 1,    // a quarter turn counter-clockwise
    CanvasRot180 = 2,     // a half turn
    CanvasRotMirror = 3,  // left to right
    CanvasRotUpsideDown = 4,
};

// The request and the result of EventRasterize.
struct CRasterizeInfo {
    bool ignoredColor = false;  // 1- and 8-bit layer colours drawn black or white by luminance
    bool hideText = false;      // text layers left out
    bool halftoneGray = false;  // halftone layers drawn as grey levels
    int depth = 2;              // 0 a 1-bit result, 1 an 8-bit result, other a 32-bit result
    Tile32 image32;
    Tile8 image8;
    Tile1 image1;
};

// Crops the canvas to the tight box of the active selection's non-zero
// pixels, under the event lock, after one whole-document undo record
// "Trimming". With deleteCropped the layers lose what falls outside; without
// it they keep it, moved by minus the box's corner. A rectangle selection is
// cleared, any other shape is cropped with the canvas. Nothing happens (no
// record) while the lock is held elsewhere or when the selection holds no
// pixel.
void EventTrim(CMangaEvent* event, bool deleteCropped, TCallbackFunc progress);
// Turns or mirrors the canvas after one rotation record; a value outside the
// five only marks the document edited. Takes no lock.
void EventRotate(CMangaEvent* event, TCanvasRotateType type, TCallbackFunc progress);
// Removes every draft layer (folders with their members) after one
// whole-document record "Delete Draft" and makes the top layer active. Takes
// no lock and does not ask CanDraftDelete: the menu item does.
void EventDraftDelete(CMangaEvent* event);
// Whether the document holds a draft layer and a layer that is not one.
bool CanDraftDelete(CMangaEvent* event);
// Composites the document into info's image of the asked depth: the whole
// canvas, or with a selection in use its tight box with the alpha (or the
// values) limited by the mask.
void EventRasterize(CMangaEvent* event, CRasterizeInfo* info);
// The other document takes this one's resolution and comic guide settings;
// its guide is then hidden.
void EventRasterizeFinalize(CMangaEvent* event, CMangaEngine* other);

}  // namespace neet
