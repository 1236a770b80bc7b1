// The bodies of the flood templates, for the files that instantiate them over
// their own row readers (the document's composite); everyone else includes
// bucket_fill.h only.
#pragma once

#include <cstdlib>
#include <cstring>

#include "engine/image/bucket_fill.h"
#include "engine/image/image.h"

namespace neet {
namespace bucket_detail {

// The scanline walk shared by every flood form. Access::Seed(sy) prepares the
// rows sy − 1 .. sy + 1; Access::Pass(dy, px) tests pixel px of row sy + dy.
// Runs are written with the fill value and, when bounds is given, added to it.
template <class Mask, class Access>
bool Flood(int width, int height, Mask* mask, int x, int y, TBpp8 value, const NRECT* rect, Access& access,
           NRECT* bounds, const int* budget) {
    CBucketSeeds seeds;
    BucketPushSeed(seeds, x, y);
    const int rl = rect != nullptr ? std::max(rect->x, 0) : 0;
    const int rr = rect != nullptr ? std::min(rect->Right(), width) : width;
    while (!seeds.empty()) {
        const NPOS seed = seeds.front();
        seeds.pop_front();
        const int sx = seed.x, sy = seed.y;
        const bool skip = mask->PixelGet(sx, sy).value != 0 ||
                          (rect != nullptr && (sy < rect->y || sy >= rect->Bottom() || sx < rl || sx >= rr));
        if (!skip) {
            access.Seed(sy);
            const bool hasUp = sy > 0, hasDown = sy + 1 < height;
            auto scan = [&](int step) {
                bool up = true, down = true;
                int px = sx;
                for (; step < 0 ? px >= rl : px < rr; px += step) {
                    if (!access.Pass(0, px)) break;
                    if (hasUp) {
                        if (access.Pass(-1, px)) {
                            if (up) BucketPushSeed(seeds, px, sy - 1);
                            up = false;
                        } else {
                            up = true;
                        }
                    }
                    if (hasDown) {
                        if (access.Pass(1, px)) {
                            if (down) BucketPushSeed(seeds, px, sy + 1);
                            down = false;
                        } else {
                            down = true;
                        }
                    }
                }
                return px;
            };
            const int left = scan(-1) + 1;
            const int right = scan(1) - 1;
            if (left <= right) {
                mask->DrawXLine(left, right, sy, value, 255);
                if (bounds != nullptr) {
                    const NRECT run(left, sy, right - left + 1, 1);
                    bounds->Add(&run);
                }
            }
        }
        if (budget != nullptr && bounds != nullptr &&
            static_cast<int64_t>(bounds->w) * bounds->h >= static_cast<int64_t>(*budget))
            return false;
    }
    return true;
}

// Rows from a row reader; a row that cannot be read breaks everywhere.
template <class Reader>
struct RowAccess {
    using Pixel = std::remove_pointer_t<decltype(std::declval<Reader*>()->CacheLine(0, false))>;
    using Test = typename TBucketTest<std::remove_cv_t<Pixel>>::type;
    Reader* reader;
    bool flag;
    Test test;
    Pixel* rows[3] = {nullptr, nullptr, nullptr};
    int height;
    void Seed(int sy) {
        for (int i = 0; i < 3; ++i) {
            const int yy = sy + i - 1;
            rows[i] = yy >= 0 && yy < height ? reader->CacheLine(yy, flag) : nullptr;
        }
    }
    bool Pass(int dy, int px) const {
        const Pixel* row = rows[dy + 1];
        return row != nullptr && test.Pass(row[px]);
    }
};

// A pixel as the flood over a layer's tiles reads it: a colour pixel of
// alpha 0 is transparent whatever colour bits it keeps, so a transparent area
// is one region at any tolerance.
template <class P>
P TileRead(P p) {
    return p;
}
inline TBpp32 TileRead(TBpp32 p) { return p.a == 0 ? TBpp32(0u) : p; }

// Single pixels from the tiles.
template <class Src>
struct TileAccess {
    using Test = typename TBucketTest<typename Src::PixelType>::type;
    const Src* src;
    Test test;
    int sy = 0;
    void Seed(int y) { sy = y; }
    bool Pass(int dy, int px) const { return test.Pass(TileRead(src->PixelGet(px, sy + dy))); }
};

}  // namespace bucket_detail

template <class Image>
CBucketFastWrapper<Image>::CBucketFastWrapper(Image* image)
    : image_(image), width_(image->Width()), rows_(image->Height()) {
    table_ = static_cast<TBpp8**>(std::calloc(static_cast<size_t>(std::max(rows_, 1)), sizeof(TBpp8*)));
    fallback_ = static_cast<TBpp8*>(std::calloc(static_cast<size_t>(std::max(image->Cols(), 1)) * kTileEdge, 1));
}

template <class Image>
void CBucketFastWrapper<Image>::Free() {
    if (table_ != nullptr) {
        for (int i = 0; i < rows_; ++i) std::free(table_[i]);
        std::free(table_);
        table_ = nullptr;
    }
    std::free(fallback_);
    fallback_ = nullptr;
}

template <class Image>
TBpp8* CBucketFastWrapper<Image>::CacheLine(int y, bool) {
    if (y < 0 || y >= rows_ || table_ == nullptr) return nullptr;
    if (table_[y] != nullptr) return table_[y];
    const size_t bytes = static_cast<size_t>(image_->Cols()) * kTileEdge;
    const int band = y / 64 * 64;
    for (int yy = band; yy < std::min(band + 64, rows_); ++yy) {
        if (table_[yy] != nullptr) continue;
        auto* row = static_cast<TBpp8*>(NImageMalloc(bytes));
        if (row == nullptr) continue;
        std::memset(row, 0, bytes);
        image_->CachePush(row, 0, yy, width_);
        table_[yy] = row;
    }
    return table_[y] != nullptr ? table_[y] : fallback_;
}

template <class Reader, class Mask>
bool CFillBucketFast<Reader, Mask>::_FillBucket(Reader* reader, Mask* mask, int x, int y, TBpp8 value, int tolerance,
                                                bool flag, const NRECT* rect, const int* budget) {
    const int width = BucketReaderWidth(reader), height = BucketReaderHeight(reader);
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    auto* row = reader->CacheLine(y, flag);
    if (row == nullptr) return false;
    using Access = bucket_detail::RowAccess<Reader>;
    Access access{reader, flag, typename Access::Test(row[x], tolerance), {}, height};
    NRECT bounds;
    return bucket_detail::Flood(width, height, mask, x, y, value, rect, access, &bounds, budget);
}

}  // namespace neet
