/*
 * Setters and one visibility test for the canvas grid record: each setter switches the unit and
 * clamps what it stores, while ShowMiliGrid only reads the spacing, zoom and resolution.
 */
#include "engine/document/grid.h"

#include <algorithm>
#include <cmath>

#include "engine/base/numeric.h"

namespace neet {

namespace {

// The NaN test comes first because std::clamp returns a NaN unchanged, which would then be stored.
void SetLength(double& field, double v) {
    if (!std::isnan(v)) field = std::clamp(v, CMangaGrid::kMinLength, CMangaGrid::kMaxLength);
}

}  // namespace

void CMangaGrid::SetGridPixel(int x, int y) {
    unit = GRID_PIXEL;
    pixelX = std::clamp(x, kMinPixel, kMaxPixel);
    pixelY = std::clamp(y, kMinPixel, kMaxPixel);
}

void CMangaGrid::SetGridCm(double x, double y) {
    unit = GRID_CM;
    SetLength(cmX, x);
    SetLength(cmY, y);
}

void CMangaGrid::SetGridInch(double x, double y) {
    unit = GRID_INCH;
    SetLength(inchX, x);
    SetLength(inchY, y);
}

void CMangaGrid::SetSubdiv(int n) { subdiv = std::clamp(n, kMinSubdiv, kMaxSubdiv); }

bool CMangaGrid::ShowMiliGrid(double zoom, int dpi) const {
    // Exactly 1.0: millimetres only divide the one-centimetre grid evenly.
    if (cmX != 1.0 || cmY != 1.0) return false;
    return Cm2Pixel(std::min(cmX, cmY), dpi) * zoom >= 100;
}

}  // namespace neet
