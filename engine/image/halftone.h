// Turning grey values (0..255, 255 the densest ink) into set or unset 1-bit
// pixels: the system-wide dither setting CDither (halftone screen, threshold,
// ordered 4 x 4 matrix, horizontal and vertical line patterns), the screen-tone
// generator CHalftoneData (one cell pattern per grey; circle dots on a
// 45-degree checkerboard, or line screens), and the worker that renders the
// 1-bit screen of a halftone layer from its grey pixels, one 128 x 128 tile
// per job on the thread fan-out.
//
// Every pixel of a screen follows from the cell size, the cell patterns and
// the tables built here, so a stored halftone layer re-renders identically.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/image/image_fwd.h"

namespace neet {

template <class T>
struct CCircleInfo;
struct CCirclePos;

enum THalftoneType : int32_t {
    HALFTONE_NONE = 0,
    HALFTONE_CIRCLE = 1,  // dots on a 45-degree checkerboard of cells
    HALFTONE_XLINE = 2,   // horizontal lines
    HALFTONE_YLINE = 3,   // vertical lines
};

// The screen-tone cells of a halftone layer and the per-pixel decision.
class CHalftoneData {
public:
    // The 8 x 8 ordered matrix that spreads the in-between greys over cells.
    static const int32_t kOrder[64];

    CHalftoneData();
    CHalftoneData(const CHalftoneData& other);
    CHalftoneData& operator=(const CHalftoneData& other);
    ~CHalftoneData();

    // Destroys both cell sets; the cell size and type stay as they are.
    void Clear();
    // Creates both sets of 256 empty cells.
    void Alloc();
    // Builds the screen for a ruling in lines per inch at a resolution. Types
    // other than circle and lines build nothing and leave a 0 x 0 cell, as do
    // a ruling or resolution that is not positive or a cell above kMaxCell;
    // such data decides every grey between 0 and 255 as "no ink". Returns
    // whether cells were built.
    bool Create(THalftoneType type, double lines, int dpi);
    // 0 for grey 0, 255 for grey 255, otherwise 0 or 1; callers test bit 0.
    int DitherPixel(int x, int y, int v) const;
    // The plain cell look-up, without interpolation or checkerboard.
    int Pixel(int x, int y, int v) const;
    // Bits of pixels x0 .. x0 + n - 1 of row y, least significant bit first
    // from bit `bit` of out[0]: each equal to bit 0 of DitherPixel for the
    // grey of that pixel, grey[i] when grey is given, else flat. Bits outside
    // the run are kept.
    void DitherRow(int x0, int y, int n, const uint8_t* grey, uint8_t flat, uint8_t* out, int bit) const;
    void Copy(const CHalftoneData& other);

    int CellWidth() const { return cellWidth; }
    int CellHeight() const { return cellHeight; }
    THalftoneType Type() const { return type; }
    bool HasCells() const { return cells != nullptr && cellWidth > 0 && cellHeight > 0; }

    // The largest cell side a screen may have; larger cells would cost memory
    // far beyond any printable screen.
    static constexpr int kMaxCell = 1024;

    int32_t order[64];
    // Per grey: the first grey of the run of greys whose cells hold as many
    // set pixels, the first grey after that run (255 at the end) and the
    // grey's position in its run in 64ths, or -1.
    int32_t lower[256];
    int32_t upper[256];
    int32_t weight[256];
    std::unique_ptr<CImage1[]> baseCells;
    std::unique_ptr<CImage1[]> cells;
    int32_t cellWidth = 1;
    int32_t cellHeight = 1;
    THalftoneType type = HALFTONE_NONE;

private:
    void CreateCircle(int s);
    void CreateCircleGrowth(int s);
    void CreateCircleDiscs(int s);
    void CreateLines(int s, bool horizontal);
    void InterpolateCells();
    int DitherPixelCircle(int x, int y, int v) const;
    int DitherPixelOther(int x, int y, int v) const;
    int CellBit(int v, int mx, int my) const {
        return (cellBits_[v][static_cast<int64_t>(my) * cellStride_ + (mx >> 3)] >> (mx & 7)) & 1;
    }
    // Bit 0 of the decision for grey v (0 < v < 255) in cell (cx, cy) at
    // (mx, my) inside it.
    int DecideCircle(int cx, int cy, int mx, int my, int v) const;
    int DecideOther(int cx, int cy, int mx, int my, int v) const;
    // Caches where each cell's bits start, so deciding a pixel costs no bounds tests.
    void IndexCells();

    std::vector<const uint8_t*> cellBits_;
    int64_t cellStride_ = 0;
};

enum TDither : int32_t {
    DITHER_HALFTONE = 0,
    DITHER_THRESHOLD = 1,
    DITHER_ORDERED = 2,
    DITHER_XLINE = 3,
    DITHER_YLINE = 4,
};

// The dither setting of the system: how grey becomes 1-bit where a screen is
// not given by a layer (1-bit conversions, gradients into 1-bit layers).
class CDither {
public:
    CDither();
    ~CDither();
    CDither(const CDither&) = delete;
    CDither& operator=(const CDither&) = delete;

    // Kind 0 rebuilds the circle screen at the stored ruling and resolution;
    // kinds 2 to 4 set the 4 x 4 matrix; kind 1 keeps the matrix.
    void SetType(TDither t);
    TDither Type() const { return type; }
    // Takes effect at the next SetType(DITHER_HALFTONE).
    void SetHalftoneInfo(int lines, int dpi);
    // Whether a pixel of grey v at (x, y) is ink.
    bool Exists(int x, int y, uint8_t v) const;
    void SetSize(int n);
    void Set(int col, int row, uint8_t value);
    void Clear();

    int32_t size = 0;
    TDither type = DITHER_HALFTONE;
    std::vector<int32_t> matrix;
    CHalftoneData halftone;
    int32_t lines = 60;
    int32_t dpi = 600;
};

// The 1-bit disc with which large screen dots are measured: pixels are set
// (never cleared) where they are at least half covered. False for a radius
// outside (0, 2000] or a square that misses the image.
template <class TImage>
bool FillCircle1(const CCircleInfo<TBpp1>* info, TImage* image, const CCirclePos& pos);

using CHalftoneScreen = Tile1;

// The phase of the pattern for a store whose top-left pixel lies at canvas
// (offsetX, offsetY): store x + px is congruent to canvas x modulo the
// pattern's period (two cells for the checkerboard of dots, one for lines),
// so the dots stay fixed to the canvas when the store reaches left of or
// above it. Zero or positive offsets, and data without cells, give 0.
void GetHalftonePhase(const CHalftoneData& data, int offsetX, int offsetY, int* px, int* py);

// Renders one 128 x 128 tile of a halftone layer's screen from the layer's
// grey tile (or its flat grey when grey is null), phase-shifted by the
// layer's offset. Nothing for a tile outside the screen's grid or one that
// holds no pixels. Writes only that tile.
void RenderHalftoneTile(const CHalftoneData& data, CHalftoneScreen& screen, const CImage8* grey, TBpp8 flat, int col,
                        int row, int offsetX, int offsetY);

// The screen worker of halftone layers.
class CUpdateHalftoneThread {
public:
    struct Param {
        CHalftoneData* data;
        CHalftoneScreen* screen;
        CImage8* grey;  // pixels of the grey tile, or null for a flat tile
        TBpp8 flat;
        int32_t col;
        int32_t row;
        int32_t offsetX;
        int32_t offsetY;
    };

    // The work function for NRun: renders the job's tile through the tile
    // renderer (Tile does the same for a job at hand).
    static void Func(void* param);
    static void Tile(const Param& p);

    // The tile renderer the worker calls; RenderHalftoneTile unless the layer
    // model connects its own. Set it before any run, not during one.
    using TRenderTile = void (*)(CHalftoneData& data, CHalftoneScreen& screen, CImage8* grey, TBpp8 flat, int col,
                                 int row, int offsetX, int offsetY);
    static void SetRenderTile(TRenderTile f);
    static TRenderTile GetRenderTile();
};

// Re-renders the screen under a rectangle of a halftone layer: the rectangle
// is clipped to the screen and widened to whole tiles; each tile whose grey
// tile holds pixels or a non-zero flat grey gets its screen tile allocated
// and one job, and the screen tile of an empty grey tile is freed. The jobs
// run in parallel through NRun. grey and screen must have the same size.
void UpdateHalftoneScreen(CHalftoneData& data, CHalftoneScreen& screen, Tile8& grey, const NRECT* rect, int offsetX,
                          int offsetY);

}  // namespace neet
