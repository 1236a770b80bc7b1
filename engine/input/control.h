// The current drawing state every canvas shares: the pen and eraser in use,
// the foreground and background colours, and the options of each tool as the
// tool-options window shows them. The manager creates the one instance; the
// windows write it between gestures on the user-interface thread, the input
// thread reads it while it draws. Comments in brackets give the option's
// starting state in the tool-options window where it differs from the
// default here, and the settings key it is saved under in quotes.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "engine/base/pixel.h"
#include "engine/brush/brush_info.h"
#include "engine/brush/stroke.h"
#include "engine/image/gradient_map.h"
#include "engine/image/image.h"

namespace neet {

class CMangaControl : public CBrushStroke {
public:
    CMangaControl();
    CMangaControl(const CMangaControl&) = delete;
    CMangaControl& operator=(const CMangaControl&) = delete;

    // The brushes belong to their setter (the brush window keeps its list).
    CBrushInfo* BrushPen() const { return pen; }
    void SetBrushPen(CBrushInfo* b) { pen = b; }
    CBrushInfo* BrushEraser() const { return eraser; }
    void SetBrushEraser(CBrushInfo* b) { eraser = b; }

    // The colours always carry alpha 255.
    TBpp32 Color() const { return TBpp32(color.value | 0xFF000000u); }
    TBpp32 ColorBG() const { return TBpp32(colorBG.value | 0xFF000000u); }
    void SetColor(TBpp32 c) { color = TBpp32(c.value | 0xFF000000u); }
    void SetColorBG(TBpp32 c) { colorBG = TBpp32(c.value | 0xFF000000u); }
    void SwapColor() { std::swap(color, colorBG); }
    void InitColor() {
        color = TBpp32(0xFF000000u);
        colorBG = TBpp32(0xFFFFFFFFu);
    }
    // A colour as an 8-bit density: 255 − the mean of red, green and blue.
    static uint8_t Density(TBpp32 c) { return static_cast<uint8_t>(255 - (c.r + c.g + c.b) / 3); }
    uint8_t Color8() const { return Density(color); }
    uint8_t ColorBG8() const { return Density(colorBG); }
    // 1 (ink) when the density is 128 or more.
    TBpp1 Color1() const { return Bpp1(Color8() >= 128 ? 1 : 0); }
    TBpp1 ColorBG1() const { return Bpp1(ColorBG8() >= 128 ? 1 : 0); }
    bool ForceIriNuki() const { return taperState == 1; }

    CBrushInfo* pen;
    CBrushInfo* eraser;
    CBrushInfo ownPen;
    CBrushInfo ownEraser;   // "EraserR", "EraserMinR", "EraserAlpha"
    CBrushInfo ownPattern;  // the stamp and pattern tools' brush
    TBpp32 color{0xFF000000u};
    TBpp32 colorBG{0xFFFFFFFFu};
    // 0 freehand, 1 line, 2 polyline, 3 polygon, 4 rectangle, 5 ellipse, 6 curve.
    int64_t brushShape = 0;
    bool transparentColor = false;  // fills use colour 0, brushes erase
    bool brushAA = true;            // "BrushAA"
    bool penPressure = true;
    bool brushDither = false;
    bool eraserDither = false;
    bool eraseMode = false;  // the pen draws as an eraser
    bool lowLatencyBrush = false;
    double brushUpdateFactor = 1.0;
    bool strokeAveraging = true;
    // Written by the pointer-message handler while a stroke may be read on
    // the input thread.
    std::atomic<bool> pointerPressureValid{false};
    std::atomic<double> pointerPressure{1.0};
    int32_t curveInterpolation = 1;  // "BrushBezier"
    int32_t taperState = 0;
    CStrokeFade fade;
    int32_t brushBuffer = 0;  // "BrushBuffer"
    bool mouseOnly = false;  // "MouseCoordinates": pen positions from the mouse events
    int32_t dotSize = 1;  // "BrushDot", 1 to 3
    int32_t dotDensity = 255;
    int64_t stampMode = 0;               // "BrushStampMode": 0 copy, 1 pattern
    int64_t stampType = 0;               // "BrushStamp": 0 solid, 1 soft, 2 dither
    CImage32* stampTexture32 = nullptr;  // at most one of the three is set
    CImage8* stampTexture8 = nullptr;
    CImage1* stampTexture1 = nullptr;
    bool spoitIgnoreColor = true;   // [false] "SpoitIgnoreColor"
    bool spoitIgnoreDraft = false;  // [true] "SpoitIgnoreDraft"
    bool fillAA = false;            // [true] "FillAA"
    bool fillCenter = false;
    double fillWidth = 10.0;   // "FillWidth"
    int32_t fillAlpha = 255;   // used as a byte
    bool fillOddEven = false;  // "FillOddEven"
    bool fillAspect = false;
    bool fillRound = false;
    double fillRoundRatio = 1.0;
    bool bucketAA = false;      // "FillBucketAA"
    int32_t bucketType = 0;     // "FillBucketType": 0 merged image, 1 active layer
    int32_t bucketExtend = 0;   // "FillBucketExtend", −32 to 32
    int32_t bucketGap = 0;      // 0, or 2, 4, 8, 12, 15
    bool bucketProtect = true;  // "FillBucketProtect"
    int32_t bucketTolerance = 1;
    bool gradOption = true;
    int32_t gradColor = 1;  // "GradColor"
    int32_t gradType = 0;   // "GradType"
    int32_t gradWrap = 0;   // "GradWrap"
    CGradMap<TBpp32> gradMap;
    int32_t gradMapType = 0;
    int32_t gradMapWrap = 0;
    bool selectAA = true;  // "SelectAA"
    bool selectCenter = false;
    int32_t wandType = 0;    // "SelectWandType"
    int32_t wandExtend = 0;  // "SelectWandExtend"
    int32_t wandGap = 0;
    bool wandRef = true;  // "SelectWandRef"
    int32_t wandTolerance = 1;
    bool wandAA = false;         // "SelectWandAA"
    bool selectOddEven = false;  // "SelectOddEven"
    bool selectAspect = false;
    bool selectRound = false;
    double selectRoundRatio = 1.0;
    bool selectPenAA = true;   // "SelectPenAA"
    bool moveActive2 = false;  // "MoveActive2": the move tool selects the clicked layer
    bool moveUndo = false;     // "MoveUndo": every drag its own undo step
    bool divideUsePreferences = true;
    int32_t divideValueX = 4;  // "DivideValueX"
    int32_t divideValueY = 8;  // [4] "DivideValueY"
    int32_t divideUnitX = 0;   // "DivideUnitX": 0 pixels, 1 millimetres
    int32_t divideUnitY = 0;   // "DivideUnitY"
};

}  // namespace neet
