/*
 * Computes rectangle arithmetic on NRECT and FRECT, grid alignment, aspect fitting, rotated bounds
 * and rectangle difference, plus the CDirtyRect cell grid. CDirtyRect builds on NRECT: Add snaps a
 * pixel rectangle to cells with Align and Div, and the getters turn marked cells back into
 * cell-sized pixel rectangles.
 */
#include "engine/base/rect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace neet {

namespace {

// One axis of GetAnd: on equal starts the second operand leads. Returns the
// overlap length (0 when disjoint or touching) and its start in *start.
int32_t Overlap(int32_t as, int32_t al, int32_t bs, int32_t bl, int32_t* start) {
    int32_t s1, e1, s2, e2;
    // Ordering by start leaves two overlapping arrangements: the first span ends within the
    // second, or the second ends within the first. Example a = (0, 10), b = (5, 10): start 5,
    // length 10 − 5 = 5; b = (10, 5) only touches and gives 0.
    if (as < bs) {
        s1 = as, e1 = as + al, s2 = bs, e2 = bs + bl;
    } else {
        s1 = bs, e1 = bs + bl, s2 = as, e2 = as + al;
    }
    *start = 0;
    if (s2 <= e1 && e1 <= e2) {
        *start = s2;
        return e1 - s2;
    }
    if (s2 <= e1 && s1 <= e2 && e2 <= e1) {
        *start = s2;
        return e2 - s2;
    }
    return 0;
}

}  // namespace

void NRECT::GetAnd(const NRECT* a, const NRECT* b) {
    SetNull();
    int32_t nx, ny;
    const int32_t nw = Overlap(a->x, a->w, b->x, b->w, &nx);
    const int32_t nh = Overlap(a->y, a->h, b->y, b->h, &ny);
    if (nw == 0 || nh == 0) return;
    Set(nx, ny, nw, nh);
}

namespace {

// One axis of Clip, with the ends in 64 bits: a rectangle reaching the int
// range (callers pass INT_MAX for "to the end") must not wrap around.
void ClipAxis(int32_t& pos, int32_t& len, int32_t size) {
    // Example size 15: pos −10, len 30 becomes 0, 15; pos 20 gets l = 15 − 20 = −5, which the last
    // check raises to 0.
    int64_t p = pos, l = len;
    if (p < 0) {
        l += p;
        p = 0;
    }
    if (p >= size) l = 0;
    if (p + l > size) l = size - p;
    if (l < 0) l = 0;
    pos = static_cast<int32_t>(p);
    len = static_cast<int32_t>(l);
}

}  // namespace

void NRECT::Clip(int32_t W, int32_t H) {
    ClipAxis(x, w, W);
    ClipAxis(y, h, H);
}

void NRECT::Align(int32_t nx, int32_t ny) {
    if (IsNull()) return;
    // The widths use the old right and bottom edges, so x and y are stored last. Example n = 128,
    // x = 130, w = 10: ax = 128 and w = RectSizeAlign(12) = 128.
    const int32_t ax = RectPosAlign(x, nx);
    const int32_t ay = RectPosAlign(y, ny);
    w = RectSizeAlign(x + w - ax, nx);
    h = RectSizeAlign(y + h - ay, ny);
    x = ax;
    y = ay;
}

void NRECT::Extend(int32_t dx, int32_t dy) {
    if (IsNull()) return;
    x -= dx;
    y -= dy;
    w += 2 * dx;
    h += 2 * dy;
}

void NRECT::Add(const NRECT* r) {
    if (r->IsNull()) return;
    if (IsNull()) {
        *this = *r;
        return;
    }
    // Growing left keeps the right edge fixed, so the later Right() comparisons see the original
    // far edge: (10, 10, 5, 5) plus (0, 0, 3, 3) becomes (0, 0, 15, 15).
    if (r->x < x) {
        w += x - r->x;
        x = r->x;
    }
    if (r->y < y) {
        h += y - r->y;
        y = r->y;
    }
    if (r->Right() > Right()) w = r->Right() - x;
    if (r->Bottom() > Bottom()) h = r->Bottom() - y;
}

void FRECT::Add(double px, double py) {
    if (IsNull()) {
        Set(px, py, 0, 0);
        return;
    }
    if (px < x) {
        w += x - px;
        x = px;
    }
    if (py < y) {
        h += y - py;
        y = py;
    }
    if (px > x + w) w = px - x;
    if (py > y + h) h = py - y;
}

int32_t RectPosAlign(int32_t v, int32_t n) {
    const int32_t r = v % n;
    if (r == 0) return v;
    // The remainder takes the sign of v, so negative values need the extra n: v = −10, n = 128
    // gives r = −10 and −10 − 128 + 10 = −128.
    return v < 0 ? v - n - r : v - r;
}

int32_t RectSizeAlign(int32_t v, int32_t n) {
    const int32_t r = v % n;
    return r != 0 ? v + (n - r) : v;
}

void FitRect(int32_t boxW, int32_t boxH, int32_t srcW, int32_t srcH, NRECT* out) {
    // A zero height counts as aspect 1. Box 200 × 100 (2.0) with source 100 × 100 (1.0): the box
    // aspect is larger, so the height fits and the result is 100 × 100.
    const double src = srcH != 0 ? static_cast<double>(srcW) / srcH : 1.0;
    const double box = boxH != 0 ? static_cast<double>(boxW) / boxH : 1.0;
    out->x = 0;
    out->y = 0;
    // A source without width only has a height to fit; the other branch would
    // divide 0 by 0 for a box without width.
    if (box > src || src == 0) {
        out->h = boxH;
        out->w = static_cast<int32_t>(src * boxH);
    } else {
        out->w = boxW;
        out->h = static_cast<int32_t>(boxW / src);
    }
}

void MinRotRect(const NRECT* r, double angle, double* outW, double* outH) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double hw = r->w / 2.0;
    const double hh = r->h / 2.0;
    *outW = 0;
    *outH = 0;
    const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (const auto& p : corners) {
        // Corners turn about the centre and each extent doubles the largest absolute coordinate.
        // Example 4 × 2 at π/2: corner (−2, −1) goes to (1, −2), giving 2 × 4.
        const double rx = p[0] * c - p[1] * s;
        const double ry = p[0] * s + p[1] * c;
        *outW = std::max(*outW, 2 * std::abs(rx));
        *outH = std::max(*outH, 2 * std::abs(ry));
    }
}

bool DifRect(const NRECT* a, const NRECT* b, std::vector<NRECT>& out, int* code) {
    if (b->IsNull()) {
        out.push_back(*a);
        *code = 0;
        return true;
    }
    if (a->Same(b)) {
        *code = 1;
        return false;
    }
    const int32_t ar = a->Right(), ab = a->Bottom();
    const int32_t br = b->Right(), bb = b->Bottom();
    // Strict comparisons: a rectangle that only shares an edge with a is not taken as disjoint
    // here and goes on to the piece cases.
    if (ab < b->y || ar < b->x || br < a->x || bb < a->y) {
        out.push_back(*a);
        *code = 2;
        return true;
    }
    // u, t, f3 and f4 mark b's top-left, top-right, bottom-left and bottom-right corners lying in
    // a. Example a = (0, 0, 10, 10), b = (2, 4, 4, 10): only the top corners are in, so case 4
    // emits (0, 0, 10, 4), (0, 4, 2, 6) and (6, 4, 4, 6).
    const bool leftIn = a->x <= b->x && b->x < ar;
    const bool topIn = a->y <= b->y && b->y < ab;
    const bool rightIn = br < ar;
    const bool bottomIn = bb < ab;
    const bool u = leftIn && topIn;
    const bool t = topIn && rightIn;
    const bool f3 = leftIn && bottomIn;
    const bool f4 = bottomIn && rightIn;

    const NRECT top(a->x, a->y, a->w, b->y - a->y);
    const NRECT bottom(a->x, bb, a->w, ab - bb);
    const NRECT lowerLeft(a->x, b->y, b->x - a->x, ab - b->y);
    const NRECT lowerRight(br, b->y, ar - br, ab - b->y);
    const NRECT upperLeft(a->x, a->y, b->x - a->x, bb - a->y);
    const NRECT upperRight(br, a->y, ar - br, bb - a->y);
    const NRECT left(a->x, a->y, b->x - a->x, a->h);
    const NRECT right(br, a->y, ar - br, a->h);
    const NRECT topRight(b->x, a->y, ar - b->x, b->y - a->y);
    const NRECT bottomRight(b->x, bb, ar - b->x, ab - bb);
    const NRECT topLeft(a->x, a->y, br - a->x, b->y - a->y);
    const NRECT bottomLeft(a->x, bb, br - a->x, ab - bb);

    auto emit = [&](int c, std::initializer_list<NRECT> pieces) {
        out.insert(out.end(), pieces);
        *code = c;
        return true;
    };
    if (u && t && f3 && f4) return emit(3, {*a});
    if (u && t) return emit(4, {top, lowerLeft, lowerRight});
    if (f3 && f4) return emit(4, {bottom, upperLeft, upperRight});
    if (u && f3) return emit(4, {left, topRight, bottomRight});
    if (t && f4) return emit(4, {right, topLeft, bottomLeft});
    // Only one of the four combinations can hold here.
    if (u) return emit(5, {top, lowerLeft});
    if (f3) return emit(5, {bottom, upperLeft});
    if (t) return emit(5, {top, lowerRight});
    if (f4) return emit(5, {bottom, upperRight});
    if (a->y < b->y) return emit(6, {top});
    if (ab > bb) return emit(6, {bottom});
    if (a->x < b->x) return emit(6, {left});
    if (ar > br) return emit(6, {right});
    return emit(7, {*a});
}

CDirtyRect::CDirtyRect() { Resize(128, 128, 128); }

CDirtyRect::~CDirtyRect() { Free(); }

void CDirtyRect::Free() {
    if (cells_ != &builtin_) std::free(cells_);
    cells_ = nullptr;
    cols_ = rows_ = 0;
}

void CDirtyRect::Resize(int w, int h, int cell) {
    if (cell <= 0) return;
    Free();
    width_ = w;
    height_ = h;
    cell_ = cell;
    // Columns and rows round up: w = 300 with cell 128 gives (300 + 127) / 128 = 3 columns. calloc
    // starts every cell with both marks clear.
    cols_ = w > 0 ? (w + cell - 1) / cell : 0;
    rows_ = h > 0 ? (h + cell - 1) / cell : 0;
    const size_t count = static_cast<size_t>(cols_) * static_cast<size_t>(rows_);
    if (count == 0) return;
    cells_ = static_cast<Cell*>(std::calloc(count, sizeof(Cell)));
    if (cells_ == nullptr) {
        // Stay usable: one built-in cell of the default size.
        builtin_ = {0, 0};
        cells_ = &builtin_;
        width_ = height_ = cell_ = 128;
        cols_ = rows_ = 1;
    }
}

void CDirtyRect::SetNull() {
    for (int i = 0, n = cols_ * rows_; i < n; ++i) cells_[i] = {0, 0};
}

void CDirtyRect::Set(int col, int row, bool dirty) {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
    cells_[col + row * cols_].dirty = dirty ? 1 : 0;
}

bool CDirtyRect::IsDirty(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return false;
    return cells_[col + row * cols_].dirty != 0;
}

void CDirtyRect::Add(const NRECT* r) {
    NRECT t(r);
    // Align then Div turns pixels into the range of cells touched: with cell 128, (130, 0, 10, 10)
    // becomes (1, 0, 1, 1). The range is clamped to the grid, and a null rectangle marks nothing.
    t.Align(cell_);
    t.Div(cell_);
    const int c0 = std::max(t.x, 0), c1 = std::min(t.x + t.w, cols_);
    const int r0 = std::max(t.y, 0), r1 = std::min(t.y + t.h, rows_);
    for (int row = r0; row < r1; ++row)
        for (int col = c0; col < c1; ++col) cells_[col + row * cols_].dirty = 1;
}

void CDirtyRect::GetRect(NRECT* out) const {
    out->SetNull();
    for (int row = 0; row < rows_; ++row)
        for (int col = 0; col < cols_; ++col)
            if (cells_[col + row * cols_].dirty) {
                // Each cell counts as a whole square, so on the last column or row the box can
                // reach past Width() and Height().
                const NRECT c = CellRect(col, row);
                out->Add(&c);
            }
}

void CDirtyRect::GetRects(std::vector<NRECT>& out) const {
    out.clear();
    for (int row = 0; row < rows_; ++row)
        for (int col = 0; col < cols_; ++col)
            if (cells_[col + row * cols_].dirty) out.push_back(CellRect(col, row));
}

void CDirtyRect::GetRectsOnce(std::vector<NRECT>& out) {
    out.clear();
    for (int row = 0; row < rows_; ++row)
        for (int col = 0; col < cols_; ++col) {
            Cell& c = cells_[col + row * cols_];
            // Set and Add only raise the dirty mark, so a cell reported once stays skipped even
            // when marked again, until SetNull.
            if (c.dirty && !c.reported) {
                c.reported = 1;
                out.push_back(CellRect(col, row));
            }
        }
}

bool CDirtyRect::IsNull() const {
    for (int i = 0, n = cols_ * rows_; i < n; ++i)
        if (cells_[i].dirty) return false;
    return true;
}

}  // namespace neet
