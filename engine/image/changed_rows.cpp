/*
 * Records changed pixels as one lo..hi byte pair per row and 128-pixel tile column, plus each
 * row's first and last touched column. Resize sizes the record, Mark and MarkRect split pixel
 * ranges at tile boundaries into column spans, and NoteRows widens the row range. Bounds and Clear
 * visit only the noted rows, so marks must be followed by NoteRows to be seen.
 */
#include "engine/image/changed_rows.h"

#include <algorithm>
#include <new>

namespace neet {

namespace {
// lo above hi means no span; min and max against these take the first mark whole.
constexpr uint8_t kEmptyLo = 255, kEmptyHi = 0;
}

bool CChangedRows::Resize(int width, int height) {
    // A record already this size is only cleared; a 0 × 0 record always rebuilds.
    if (Fits(width, height) && width > 0) {
        Clear();
        return true;
    }
    width_ = height_ = cols_ = 0;
    first_ = end_ = 0;
    lost_ = false;
    rows_.clear();
    spans_.clear();
    // Only 0 × 0 succeeds empty; one non-positive side fails.
    if (width <= 0 || height <= 0) return width == 0 && height == 0;
    const int cols = (width + kTileEdge - 1) >> kTileShift;
    try {
        rows_.assign(static_cast<size_t>(height), Row{});
        spans_.resize(static_cast<size_t>(height) * cols * 2);
    } catch (const std::bad_alloc&) {
        rows_.clear();
        spans_.clear();
        return false;
    }
    for (size_t i = 0; i < spans_.size(); i += 2) {
        spans_[i] = kEmptyLo;
        spans_[i + 1] = kEmptyHi;
    }
    width_ = width;
    height_ = height;
    cols_ = cols;
    return true;
}

void CChangedRows::Mark(int y, int64_t x0, int64_t x1) {
    if (y < 0 || y >= height_) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, width_);
    while (x0 < x1) {
        const int col = static_cast<int>(x0 >> kTileShift);
        // Stops at the tile boundary: x0 = 100, x1 = 300 marks 100..127 in column 0, then 0..127
        // in column 1, then 0..43 in column 2.
        const int64_t end = std::min<int64_t>(x1, int64_t{col + 1} << kTileShift);
        MarkColumn(y, col, static_cast<int>(x0 & kTileMask), static_cast<int>((end - 1) & kTileMask));
        x0 = end;
    }
}

void CChangedRows::NoteRows(int y0, int y1) {
    y0 = std::max(y0, 0);
    y1 = std::min(y1, height_);
    if (y0 >= y1) return;
    // An empty range is replaced, not merged, so its 0 bounds do not stretch it.
    if (first_ >= end_) {
        first_ = y0;
        end_ = y1;
    } else {
        first_ = std::min(first_, y0);
        end_ = std::max(end_, y1);
    }
}

void CChangedRows::MarkRect(const NRECT& r) {
    if (r.w <= 0 || r.h <= 0) return;
    const int y0 = std::max(r.y, 0);
    // Summed in 64 bits so y + h cannot overflow.
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t{r.y} + r.h, height_));
    for (int y = y0; y < y1; ++y) Mark(y, r.x, int64_t{r.x} + r.w);
    NoteRows(y0, y1);
}

NRECT CChangedRows::Bounds() const {
    NRECT box;
    for (int y = first_; y < end_; ++y) {
        int64_t left = -1, right = -1;
        ForSpans(y, [&](int x0, int x1) {
            if (left < 0) left = x0;
            right = x1;
        });
        if (left < 0) continue;
        const NRECT line(static_cast<int>(left), y, static_cast<int>(right - left), 1);
        box.Add(&line);
    }
    return box;
}

void CChangedRows::Clear() {
    for (int y = first_; y < end_; ++y) {
        Row& r = rows_[y];
        // Only columns between the row's first and last are reset, so the cost follows what was
        // marked.
        for (int c = r.first; c <= r.last; ++c) {
            uint8_t* span = &spans_[(static_cast<size_t>(y) * cols_ + c) * 2];
            span[0] = kEmptyLo;
            span[1] = kEmptyHi;
        }
        r = Row{};
    }
    first_ = end_ = 0;
    lost_ = false;
}

}  // namespace neet
