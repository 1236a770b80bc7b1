// Integer and double rectangles, rectangle helpers and the dirty-cell grid.
//
// NRECT is x, y, w, h with exclusive right and bottom edges. The rectangle whose
// four fields are all 0 is the "null" rectangle and means "nothing"; a rectangle
// of width 0 elsewhere is not null. Tile loops rely on Align(128) then Div(128)
// turning a pixel rectangle into the range of 128-pixel tiles it touches.
#pragma once

#include <cstdint>
#include <vector>

namespace neet {

struct NRECT {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;

    constexpr NRECT() = default;
    constexpr NRECT(int32_t x_, int32_t y_, int32_t w_, int32_t h_) : x(x_), y(y_), w(w_), h(h_) {}
    constexpr explicit NRECT(const NRECT* r) : x(r->x), y(r->y), w(r->w), h(r->h) {}

    constexpr void SetNull() { x = y = w = h = 0; }
    constexpr void Set(int32_t x_, int32_t y_, int32_t w_, int32_t h_) {
        x = x_;
        y = y_;
        w = w_;
        h = h_;
    }
    constexpr void Set(const NRECT* r) { *this = *r; }

    constexpr bool IsNull() const { return x == 0 && y == 0 && w == 0 && h == 0; }
    constexpr bool Same(int32_t w_, int32_t h_) const { return x == 0 && y == 0 && w == w_ && h == h_; }
    constexpr bool Same(const NRECT* r) const { return *this == *r; }
    constexpr bool Inside(int32_t px, int32_t py) const { return x <= px && px < x + w && y <= py && py < y + h; }
    // True when r lies within this rectangle; shared edges count as inside.
    constexpr bool Inside(const NRECT* r) const {
        return r->x >= x && r->y >= y && r->x + r->w <= x + w && r->y + r->h <= y + h;
    }
    constexpr bool HitTest(int32_t W, int32_t H) const { return x + w > 0 && y + h > 0 && x < W && y < H; }

    // This becomes the intersection of a and b (null when they only touch or are
    // disjoint). This must not be one of the operands.
    void GetAnd(const NRECT* a, const NRECT* b);
    // Clips to 0 <= px < W, 0 <= py < H. The position does not move, so a
    // rectangle clipped away entirely keeps x and y with a zero size. The one
    // rectangle clip of the engine: sums are taken in 64 bits, so sizes up to
    // INT_MAX are safe.
    void Clip(int32_t W, int32_t H);
    void Align(int32_t n) { Align(n, n); }
    // Grows outward to a grid of nx by ny (toward minus infinity on the left and
    // top); the null rectangle stays null.
    void Align(int32_t nx, int32_t ny);
    // Divides all four fields, truncating toward zero; n must not be 0.
    void Div(int32_t n) {
        x /= n;
        y /= n;
        w /= n;
        h /= n;
    }
    constexpr void Move(int32_t dx, int32_t dy) {
        x += dx;
        y += dy;
    }
    // Grows by dx, dy on each side; the null rectangle does not change.
    void Extend(int32_t dx, int32_t dy);
    // This becomes the bounding box of itself and r; null operands are ignored.
    void Add(const NRECT* r);
    void Add(int32_t px, int32_t py) {
        const NRECT p(px, py, 1, 1);
        Add(&p);
    }

    constexpr int32_t Right() const { return x + w; }
    constexpr int32_t Bottom() const { return y + h; }
    constexpr int32_t Size() const { return w * h; }

    constexpr bool operator==(const NRECT&) const = default;
};

// A rectangle of doubles; empty when its width or height is negative.
struct FRECT {
    double x = 0;
    double y = 0;
    double w = -1;
    double h = -1;

    constexpr FRECT() = default;
    constexpr FRECT(double x_, double y_, double w_, double h_) : x(x_), y(y_), w(w_), h(h_) {}

    constexpr void SetNull() { *this = FRECT(); }
    constexpr void Set(double x_, double y_, double w_, double h_) { *this = FRECT(x_, y_, w_, h_); }
    constexpr bool IsNull() const { return w < 0 || h < 0; }
    // Grows to include the point; an empty rectangle becomes (px, py, 0, 0).
    void Add(double px, double py);
};

// An integer point.
struct NPOS {
    int32_t x = 0;
    int32_t y = 0;

    constexpr NPOS() = default;
    constexpr NPOS(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    constexpr bool operator==(const NPOS&) const = default;
};

// v rounded down to a multiple of n (toward minus infinity).
int32_t RectPosAlign(int32_t v, int32_t n);
// v plus what is missing to the next multiple of n, by the truncating remainder;
// for v >= 0 the smallest multiple of n not below v.
int32_t RectSizeAlign(int32_t v, int32_t n);
// The source size scaled to fit the box with its aspect ratio, placed at (0, 0).
void FitRect(int32_t boxW, int32_t boxH, int32_t srcW, int32_t srcH, NRECT* out);
// Width and height of the bounding box of r's size rotated by angle radians.
void MinRotRect(const NRECT* r, double angle, double* outW, double* outH);
// Appends pieces covering the parts of a outside b to out and sets a case code
// (0 b null, 1 equal, 2 disjoint, 3 b inside a, 4 three pieces, 5 two, 6 one,
// 7 b covers a). Pieces may have a zero or negative size where edges coincide;
// callers skip those. Returns false only when a equals b.
bool DifRect(const NRECT* a, const NRECT* b, std::vector<NRECT>& out, int* code);

// A grid of square cells over an area that records which cells were touched.
// Each cell carries a dirty mark and a "reported" mark for GetRectsOnce.
class CDirtyRect {
public:
    CDirtyRect();
    ~CDirtyRect();
    CDirtyRect(const CDirtyRect&) = delete;
    CDirtyRect& operator=(const CDirtyRect&) = delete;

    // Sets the area and cell size and clears every mark; nothing for cell <= 0.
    // When the cells cannot be allocated the grid shrinks to one built-in cell.
    void Resize(int w, int h, int cell = 128);
    void Free();
    void SetNull();
    void Set(int col, int row, bool dirty);
    void Add(const NRECT* r);
    void Add(int x, int y, int w, int h) {
        const NRECT r(x, y, w, h);
        Add(&r);
    }
    // Bounding box of the marked cells' rectangles, or null when none is marked.
    void GetRect(NRECT* out) const;
    // The rectangle of every marked cell, row by row, left to right.
    void GetRects(std::vector<NRECT>& out) const;
    // Like GetRects but each cell only once until SetNull.
    void GetRectsOnce(std::vector<NRECT>& out);
    bool IsNull() const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    int CellSize() const { return cell_; }
    bool IsDirty(int col, int row) const;

private:
    struct Cell {
        uint8_t dirty;
        uint8_t reported;
    };
    NRECT CellRect(int col, int row) const { return NRECT(col * cell_, row * cell_, cell_, cell_); }

    int width_ = 0;
    int height_ = 0;
    int cols_ = 0;
    int rows_ = 0;
    int cell_ = 128;
    Cell builtin_{0, 0};
    Cell* cells_ = nullptr;
};

}  // namespace neet
