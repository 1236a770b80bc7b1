/*
 * Draws a brush's sample stroke for the brush list and editor. BrushPreview copies the brush,
 * stores the caller's seed in a thread-local that the engine's clock (PreviewTick) returns, and
 * seeds the random source with it. It then prepares a background that suits the type, builds the
 * sample stroke with BrushPreviewStroke, and runs the real brush engine on a private layer. That
 * layer is finally blended over a light checkerboard in the image.
 */
#include "engine/brush/brush_preview.h"

#include <cstdint>

#include "engine/base/numeric.h"
#include "engine/brush/brush_info.h"
#include "engine/brush/manga_brush.h"
#include "engine/document/density.h"
#include "engine/image/blt.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"

namespace neet {

namespace {

// The preview's seed is the brush's clock for the whole call, so every
// reseed of the stroke (random table, stroke seed, tips) repeats for a seed.
thread_local uint64_t tPreviewSeed = 0;
// Returns the current call's seed, so the engine's clock stands still for the whole preview and
// every reseed repeats.
uint64_t PreviewTick() { return tPreviewSeed; }

void FillFlat(Tile32& image, TBpp32 colour) {
    for (int row = 0; row < image.Rows(); ++row)
        for (int col = 0; col < image.Cols(); ++col) image.SetTileColor(col, row, colour);
}

}  // namespace

void BrushPreviewStroke(int w, int h, int amplitude, CStroke* out) {
    if (out == nullptr) return;
    // W keeps a margin at both ends: w = 200 gives W = 190 and x positions 9.5, 76, 142.5 and 190.
    const double W = 0.95 * w;
    const int m = h / 2;
    // With amplitude 0 and h = 80, m = 40 and a = 20, so y runs 40, 20, 50, 40; a / 2 is integer
    // division.
    const int a = amplitude != 0 ? amplitude : h / 4;
    out->points.clear();
    out->points.emplace_back(0.05 * W, m, 0.0, 0.0, 0);
    out->points.emplace_back(0.4 * W, m - a, 0.6, 0.0, 0);
    out->points.emplace_back(0.75 * W, m + a / 2, 1.0, 0.0, 0);
    out->points.emplace_back(W, m, 0.0, 0.0, 0);
}

std::string BrushPreview(const CBrushInfo* brush, CImage32* image, int seed, bool fit, int amplitude) {
    if (image == nullptr || image->Width() < 1 || image->Height() < 1) return {};
    const int w = image->Width(), h = image->Height();
    Tile32 layer, copy;
    CMangaDensity density;
    // A failed resize returns before the image is filled, so the image stays as it was.
    if (!layer.Resize(w, h) || !copy.Resize(w, h)) return {};
    density.ResizeDensity(w, h);
    density.ResizeGauss(w, h);
    image->Fill(TBpp32(0xFFFFFFFFu));

    std::string result;
    if (brush != nullptr) {
        // The brush panel's brush stays as it is: the stroke draws with a copy.
        CBrushInfo info(*brush);
        // The seed is cut to 32 bits for both the clock and NSrand, so a seed of -1 becomes
        // 4294967295.
        tPreviewSeed = static_cast<uint32_t>(seed);
        NSrand(static_cast<uint32_t>(seed));
        // An eraser on white would show nothing, so it erases mid grey; blur, finger and mix need
        // a checker pattern to move.
        if (info.type == BRUSH_ERASER) {
            FillFlat(layer, TBpp32(0xFFB0B0B0u));
            FillFlat(copy, TBpp32(0xFFB0B0B0u));
        } else if (info.type == BRUSH_BLUR || info.type == BRUSH_FINGER || info.type == BRUSH_MIX) {
            CImage32 checker;
            if (checker.Resize(w, h) && checker.FillChecker(TBpp32(0xFFFFFFFFu), TBpp32(0xFF404040u), 4)) {
                layer.Copy(checker);
                copy.Copy(checker);
            }
        }

        CBrushStroke stroke;
        stroke.SetInfo(&info);
        CMangaBrush engine;
        engine.SetTickSource(PreviewTick);
        engine.InitRandomTable();
        engine.UpdateSeed();
        engine.SetProgCanvas(w, h, 150, 0.0);
        engine.scriptPreview = true;

        CMangaBrushUpdateInfo update;
        update.color = TBpp32(0xFF000000u);
        update.bgColor = TBpp32(0xFFFFFFFFu);
        update.AA = true;
        update.dither = false;
        update.pressureExponent = 1.0;
        update.size = info.Size(1.0);
        update.opacity = info.alpha;
        update.showBrushSize = false;
        update.wholeRedraw = false;
        // With h = 80, a brush of size 100 is drawn at 40.
        if (fit && update.size > h * 0.5) update.size = h * 0.5;

        BrushPreviewStroke(w, h, amplitude, &stroke);

        engine.SetType(info.type);
        engine.Set32(&layer, &copy, &density, nullptr);
        engine.drawingPreview = true;
        engine.Update(&stroke, &update, 0, 3, nullptr);
        engine.drawingPreview = false;
        // A script brush gets its final call at the stroke's last point, and only after that call
        // is its error text taken.
        if (info.type == BRUSH_PROGRAM) {
            const CStrokePoint& last = stroke.points.back();
            engine.LastProgram(&stroke, &update, last.x, last.y, last.pressure);
            result = engine.program.errorText;
        }
        engine.scriptPreview = false;
    }

    // The checkerboard replaces the white fill, and the layer is blended over it.
    image->FillChecker(TBpp32(0xFFFFFFFFu), TBpp32(0xFFE8E8E8u), 5);
    CBltInfo<TBpp32> blend;
    blend.type = TBltType::NormalDA;
    BltRect(&blend, image, 0, 0, &layer, 0, 0, w, h);
    return result;
}

}  // namespace neet
