// The cursor values the dispatcher's Cursor() answers; the document window
// maps each to a cursor image of the program's resources or a system cursor
// (any value not listed shows the standard arrow).
#pragma once

#include <cstdint>

namespace neet {

using TToolCursor = int32_t;

enum : TToolCursor {
    kCursorArrow = 0,
    kCursorBrush = 1,
    kCursorMove = 2,
    kCursorHandMove = 3,
    kCursorRot = 4,
    kCursorZoomIn = 6,
    kCursorZoomOut = 7,
    kCursorCross = 8,
    kCursorEraser = 10,
    kCursorSelect = 12,
    kCursorSelectPlus = 13,
    kCursorSelectMinus = 14,
    kCursorSelectWand = 15,
    kCursorSelectWandPlus = 16,
    kCursorSelectWandMinus = 17,
    kCursorBucket = 18,
    kCursorSpoit = 19,
    kCursorRuler = 20,
    kCursorNotAllowed = 21,
    kCursorStamp = 22,
    kCursorStampGet = 23,
    kCursorMoveLink = 26,
    kCursorBrushDisabled = 27,
    kCursorSelectMove = 28,
    kCursorBrushRuler = 29,
    kCursorGradation = 30,
    kCursorBrushV = 31,
    kCursorBrushStraight = 32,
    kCursorMoveSelect = 33,
    kCursorMoveSelectCopy = 34,
    kCursorLayerActive = 35,
    kCursorBusy = 36,
    kCursorSelectRope = 37,
    kCursorSelectRopePlus = 38,
    kCursorSelectRopeMinus = 39,
    kCursorSelectPolygon = 40,
    kCursorSelectPolygonPlus = 41,
    kCursorSelectPolygonMinus = 42,
    kCursorSelectEllipse = 43,
    kCursorSelectEllipsePlus = 44,
    kCursorSelectEllipseMinus = 45,
    kCursorPath = 46,
    kCursorPathMove = 47,
    kCursorPathPlus = 48,
    kCursorPathMinus = 49,
    kCursorPathWidth = 50,
    kCursorPath2 = 51,
    kCursorPathMove2 = 52,
    kCursorPathPlus2 = 53,
    kCursorPathMinus2 = 54,
    kCursorPathLR = 55,
    kCursorPathUD = 56,
    kCursorText = 57,
    kCursorStampTexture = 58,
    kCursorHandRot = 59,
    kCursorDivide = 62,
};

}  // namespace neet
