// The canvas grid settings: one grid for the whole program, held by the
// system settings, shown by the view and used by grid snapping. The record
// only stores and clamps; drawing is the view's business.
#pragma once

#include <cstdint>

namespace neet {

// Which spacing pair of the grid is in use.
enum TMangaGrid : int32_t {
    GRID_PIXEL = 0,
    GRID_CM = 1,
    GRID_INCH = 2,
};

class CMangaGrid {
public:
    static constexpr int32_t kMinPixel = 5, kMaxPixel = 1000;
    static constexpr double kMinLength = 0.1, kMaxLength = 100;  // cm or inches
    static constexpr int32_t kMinSubdiv = 1, kMaxSubdiv = 10;

    TMangaGrid unit = GRID_CM;
    bool enabled = true;
    int32_t pixelX = 100, pixelY = 100;
    double cmX = 1.0, cmY = 1.0;
    double inchX = 1.0, inchY = 1.0;
    int32_t subdiv = 1;  // subdivisions of one grid cell
    // Lines between single pixels, drawn from pixelGridZoom on.
    bool pixelGrid = true;
    int32_t pixelGridUnit = 8;
    double pixelGridZoom = 6.0;

    // Each switches the unit and stores both spacings clamped into their
    // range; a NaN spacing (a damaged settings file) keeps the one stored.
    void SetGridPixel(int x, int y);
    void SetGridCm(double x, double y);
    void SetGridInch(double x, double y);
    // Clamped into 1..10.
    void SetSubdiv(int n);
    void SetEnabled(bool on) { enabled = on; }
    void SetUnit(TMangaGrid u) { unit = u; }
    void SetPixelGrid(bool on) { pixelGrid = on; }
    void SetPixelGridUnit(int n) { pixelGridUnit = n; }

    bool Enabled() const { return enabled; }
    TMangaGrid Unit() const { return unit; }
    int PixelX() const { return pixelX; }
    int PixelY() const { return pixelY; }
    double CmX() const { return cmX; }
    double CmY() const { return cmY; }
    int Subdiv() const { return subdiv; }
    bool PixelGrid() const { return pixelGrid; }
    int PixelGridUnit() const { return pixelGridUnit; }
    double PixelGridZoom() const { return pixelGridZoom; }

    // Whether the view also draws millimetre lines: only for the 1 cm grid,
    // once a centimetre at this resolution and zoom spans 100 screen pixels.
    bool ShowMiliGrid(double zoom, int dpi) const;
};

}  // namespace neet
