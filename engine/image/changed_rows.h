// Which pixels of an image a run of edits changed, kept row by row: for every
// row and every 128-pixel tile column, the span of pixels that changed there.
// The brush's dab fills note what they change in the work images, the
// write-back recomposites only the layer pixels under those notes and notes
// the pixels it wrote, and the mipmap update reduces only those. A note may
// cover more than what changed, never less.
//
// Marking touches only the row's own record, so workers that own whole rows
// may mark side by side. NoteRows, MarkRect, Clear and Resize belong to one
// thread: the row range they keep tells the readers and Clear which rows to
// look at.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/rect.h"
#include "engine/image/image_fwd.h"

namespace neet {

class CChangedRows {
public:
    // Sizes the record for an image of width × height and clears it; the
    // size stays when it is already that. False when it cannot be allocated:
    // the record is then 0 × 0.
    bool Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Whether the record is sized for an image of width × height.
    bool Fits(int width, int height) const { return width == width_ && height == height_; }

    // Marks pixels lo..hi (both included, 0 <= lo <= hi < 128) of tile column
    // col in row y; the caller keeps them inside the record.
    void MarkColumn(int y, int col, int lo, int hi) {
        Row& r = rows_[y];
        uint8_t* span = &spans_[(static_cast<std::size_t>(y) * cols_ + col) * 2];
        if (span[0] > lo) span[0] = static_cast<uint8_t>(lo);
        if (span[1] < hi) span[1] = static_cast<uint8_t>(hi);
        if (col < r.first) r.first = col;
        if (col > r.last) r.last = col;
    }
    // Marks pixels [x0, x1) of row y, clipped to the record.
    void Mark(int y, int64_t x0, int64_t x1);
    // Takes rows [y0, y1) into the range the readers look at.
    void NoteRows(int y0, int y1);
    // Marks the rectangle, clipped to the record, and notes its rows.
    void MarkRect(const NRECT& r);

    // The rows that may hold marks: [FirstRow(), EndRow()).
    int FirstRow() const { return first_; }
    int EndRow() const { return end_; }
    bool Empty() const { return first_ >= end_; }
    // Calls f(x0, x1) for every marked span [x0, x1) of row y, left to right;
    // the spans of neighbouring columns that meet are joined.
    template <class F>
    void ForSpans(int y, F&& f) const {
        if (y < first_ || y >= end_) return;
        const Row& r = rows_[y];
        int64_t start = 0, end = -1;
        for (int c = r.first; c <= r.last; ++c) {
            const uint8_t* span = &spans_[(static_cast<std::size_t>(y) * cols_ + c) * 2];
            if (span[0] > span[1]) continue;
            const int64_t a = int64_t{c} * kTileEdge + span[0], b = int64_t{c} * kTileEdge + span[1] + 1;
            if (a != end) {
                if (end > start) f(static_cast<int>(start), static_cast<int>(end));
                start = a;
            }
            end = b;
        }
        if (end > start) f(static_cast<int>(start), static_cast<int>(end));
    }
    // Set when a note could not be taken (a record of the wrong size): the
    // record no longer covers every change. Clear forgets it.
    void Lose() { lost_ = true; }
    bool Lost() const { return lost_; }
    // The marked span lo..hi (both included) of tile column col in row y;
    // false when it holds none.
    bool Column(int y, int col, int* lo, int* hi) const {
        if (y < first_ || y >= end_ || col < rows_[y].first || col > rows_[y].last) return false;
        const uint8_t* span = &spans_[(static_cast<std::size_t>(y) * cols_ + col) * 2];
        if (span[0] > span[1]) return false;
        *lo = span[0];
        *hi = span[1];
        return true;
    }
    // The bounding box of every mark; null when there is none.
    NRECT Bounds() const;
    // Unmarks every noted row, empties the row range and forgets a loss.
    void Clear();

private:
    struct Row {
        int32_t first = INT32_MAX;  // first and last column holding a span
        int32_t last = -1;
    };

    int width_ = 0, height_ = 0, cols_ = 0;
    int first_ = 0, end_ = 0;
    bool lost_ = false;
    std::vector<Row> rows_;
    std::vector<uint8_t> spans_;  // per row and column: lo, hi; lo > hi is empty
};

}  // namespace neet
