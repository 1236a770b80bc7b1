/*
 * Blurs a copy of a 32-bit layer with a disc-shaped power mean, row by row. Init copies the image
 * into src_ and work_, gives the work tiles under the rectangle pixels and fills the c^p table.
 * Run then takes one row, or a batch of kBatchRows rows on threads, per step. Each row has its own
 * sampler, indexed by its place in the batch and reused by the next batch. A row loads its disc
 * once with InitCue, then slides it one pixel at a time with Next. Workers only read src_ and
 * write their own row's pixels of work_.
 */
#include "engine/processing/lens_blur.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/distance_table.h"
#include "engine/base/system.h"
#include "engine/base/thread.h"
#include "engine/image/tile_jobs.h"

namespace neet {
namespace {

// Reads outside the image take the nearest edge pixel.
TBpp32 ClampedGet(const Tile32* src, int x, int y) {
    return src->PixelGet(std::clamp(x, 0, src->Width() - 1), std::clamp(y, 0, src->Height() - 1));
}

// One channel of the power mean: (Σ a c^p / Σ a)^(1/p), truncated, its low 8
// bits kept; a quotient that drifted to 0 or below gives 0. The root of c^p
// comes out a hair below c for most powers (64 for p = 3 gives
// 63.99999999999999), which would darken a uniform area by one level; the
// truncation allows for rounding errors below kRootSlack.
constexpr double kRootSlack = 1e-7;
uint32_t PowerMean(double sum, double alphaSum, double power) {
    const double q = sum / alphaSum;
    // This also catches a sum that drifted below zero after many sliding subtractions, and a NaN,
    // since both fail q > 0.
    if (!(q > 0)) return 0;
    const double v = power == 2.0 ? std::sqrt(q) : std::pow(q, 1.0 / power);
    return static_cast<uint32_t>(static_cast<int64_t>(v + kRootSlack) & 0xFF);
}

// The rounded division by 255 of the engine's blends, of v × m + s × (255 − m).
uint32_t MaskBlend(uint32_t v, uint32_t s, uint32_t m) {
    const uint32_t t = v * m + s * (255 - m);
    // This is a rounded division by 255. For v = s = 255 (any m): t = 65025, t + 1 = 65026, 65026
    // >> 8 = 254, (65026 + 254) >> 8 = 255. With v = s = 0 it gives 0.
    return (t + 1 + ((t + 1) >> 8)) >> 8;
}

}  // namespace

// --- CLensBlurRingBuffer ---

void CLensBlurRingBuffer::Init(const Tile32* src, int x, int y, int n, const TLensPowers& powers, Sample* slots,
                               Sample* total) {
    slots_ = slots;
    n_ = n;
    pos_ = 0;
    // The row is held inside the image, so a disc row above or below the image keeps reading the
    // edge row on every later push.
    row_ = std::clamp(y, 0, src->Height() - 1);
    reader_ = CTileReader<Tile32>(src);
    // This adds onto *total without clearing it; InitCue zeroes total_ before loading the first
    // row.
    for (int i = 0; i < n; ++i) {
        const Sample s = Sample::Of(ClampedGet(src, x + i, y), powers);
        slots_[i] = s;
        total->a += s.a;
        total->r += s.r;
        total->g += s.g;
        total->b += s.b;
    }
}

// --- CLensBlurSampler ---

void CLensBlurSampler::InitEdge(int r) {
    edge_.clear();
    if (r >= 0) CCircleMisc::GetCircleEdge(edge_, r);
}

int CLensBlurSampler::InitCue(const Tile32* src, int x, int y, const TLensPowers& powers) {
    int total = 0;
    // Each disc row of half-width w holds 2w + 1 pixels; for example w = 3 gives 7.
    for (size_t i = 0; i < edge_.size(); i += 2) total += 2 * edge_[i + 1].x + 1;
    if (total == 0) return 0;
    // The block only grows, so a later disc of equal or smaller size reuses it.
    if (blockSize_ < total) {
        FreeLines();
        block_.reset(new (std::nothrow) CLensBlurRingBuffer::Sample[static_cast<size_t>(total)]);
        // After a failed allocation the windows are already freed and 0 comes back. Row then skips
        // the pixel and tries to load again at the next one.
        if (!block_) return 0;
        blockSize_ = total;
    }
    const size_t n = edge_.size() / 2;
    lines_.resize(n);
    lastX_ = src->Width() - 1;
    radius_ = 0;
    // The widest half-width lets Next tell whether any right end can fall outside the image.
    for (size_t i = 1; i < edge_.size(); i += 2) radius_ = std::max(radius_, edge_[i].x);
    total_ = {};
    CLensBlurRingBuffer::Sample* slots = block_.get();
    for (size_t k = 0; k < n; ++k) {
        const NPOS left = edge_[2 * k];
        const int width = 2 * edge_[2 * k + 1].x + 1;
        // The rows' windows lie one after another in the single block.
        lines_[k].Init(src, x + left.x, y + left.y, width, powers, slots, &total_);
        slots += width;
    }
    return total;
}

void CLensBlurSampler::Next(int x, const TLensPowers& powers) {
    // Two partial sums of the rows' changes, so that the additions do not
    // wait for one another down the whole disc.
    double a0 = 0, r0 = 0, g0 = 0, b0 = 0, a1 = 0, r1 = 0, g1 = 0, b1 = 0;
    const auto add = [](double& a, double& r, double& g, double& b, const CLensBlurRingBuffer::Sample& d) {
        a += d.a;
        r += d.r;
        g += d.g;
        b += d.b;
    };
    const size_t n = lines_.size();
    CLensBlurRingBuffer* line = lines_.data();
    // edge points at row 0's right end, so edge[2k] is the right end of disc row k.
    const NPOS* edge = edge_.data() + 1;  // the right ends
    const int last = lastX_;
    // Right ends inside the image need no clamping.
    const bool inside = x + radius_ <= last && x - radius_ >= 0;
    // The pushed pixel x + w takes the slot of x − w − 1, the pixel that just left the window.
    const auto right = [&](size_t k) { return inside ? x + edge[2 * k].x : std::clamp(x + edge[2 * k].x, 0, last); };
    size_t k = 0;
    for (; k + 1 < n; k += 2) {
        add(a0, r0, g0, b0, line[k].Push(right(k), powers));
        add(a1, r1, g1, b1, line[k + 1].Push(right(k + 1), powers));
    }
    if (k < n) add(a0, r0, g0, b0, line[k].Push(right(k), powers));
    total_.a += a0 + a1;
    total_.r += r0 + r1;
    total_.g += g0 + g1;
    total_.b += b0 + b1;
}

void CLensBlurSampler::Sum(double* a, double* r, double* g, double* b) const {
    *a = total_.a;
    *r = total_.r;
    *g = total_.g;
    *b = total_.b;
}

void CLensBlurSampler::FreeLines() {
    lines_.clear();
    block_.reset();
    blockSize_ = 0;
}

// --- CLensBlurThread ---

void CLensBlurThread::Func(void* record) {
    int slot = 0, threads = 0, id = 0;
    Row(*static_cast<Param*>(GetParallelFuncParam(record, slot, threads, id)));
}

void CLensBlurThread::Row(Param& p) {
    const int y = p.y;
    std::vector<uint8_t> mask(static_cast<size_t>(p.width));
    FilterMaskRow(p.info, p.x, y, p.width, mask.data());
    int pixels = 0;  // N, the disc's pixel count; 0 until the disc is loaded
    for (int i = 0; i < p.width; ++i) {
        const int x = p.x + i;
        // Only the row's first pixel (or one after a failed load) loads the whole disc; every
        // later pixel slides it.
        if (pixels == 0) {
            pixels = p.sampler->InitCue(p.src, x, y, *p.powers);
            if (pixels == 0) continue;
        } else {
            // The slide runs before the mask test, so a pixel with mask 0 still moves the disc and
            // the sums stay in step with x.
            p.sampler->Next(x, *p.powers);
        }
        const uint32_t m = mask[static_cast<size_t>(i)];
        if (m == 0) continue;
        double a = 0, r = 0, g = 0, b = 0;
        p.sampler->Sum(&a, &r, &g, &b);
        uint32_t v = 0;
        if (a != 0) {
            // Alpha is the plain mean, truncated. For example, alphas 255, 255, 255, 0, 0 give 765
            // / 5 = 153.
            const double alpha = a / pixels;
            v = static_cast<uint32_t>(alpha) << 24 | PowerMean(r, a, p.power) << 16 | PowerMean(g, a, p.power) << 8 |
                PowerMean(b, a, p.power);
        }
        // Init gave every tile under the rectangle its pixels, so Tile() is not null here.
        TBpp32* out = p.work->Tile(x >> kTileShift, y >> kTileShift)->PixelAddress(x & kTileMask, y & kTileMask);
        // A partial mask blends all four channels, alpha included, toward the source pixel.
        if (m != 255) {
            const uint32_t s = p.src->PixelGet(x, y).value;
            uint32_t blended = 0;
            for (int shift = 0; shift < 32; shift += 8)
                blended |= MaskBlend(v >> shift & 0xFF, s >> shift & 0xFF, m) << shift;
            v = blended;
        }
        *out = TBpp32(v);
    }
}

// --- CLensBlur ---

bool CLensBlur::Init(const CFilterInfo* info, const Tile32& image, int r, double p) {
    finished_ = true;
    cancelled_ = false;
    info_ = *info;
    // finished_ is already true, so a failed Init leaves Process and ProcessMT doing nothing.
    if (r > kMaxRadius || !(p > 0) || !std::isfinite(p) || !CopyTiles(src_, image) || !CopyTiles(work_, image)) {
        Clear();
        return false;
    }
    rect_ = info->rect;
    rect_.Clip(image.Width(), image.Height());
    // With an empty rectangle, bottom equals row_, so Run computes no row and marks the engine
    // finished.
    if (rect_.w <= 0 || rect_.h <= 0) rect_.SetNull();
    info_.rect = rect_;
    // The workers write rows of the work image at once: its tiles get their
    // pixels here, so that no worker creates one.
    if (!rect_.IsNull()) {
        // These loops cover every tile row and tile column that the rectangle touches.
        for (int row = rect_.y >> kTileShift; row <= (rect_.y + rect_.h - 1) >> kTileShift; ++row) {
            for (int col = rect_.x >> kTileShift; col <= (rect_.x + rect_.w - 1) >> kTileShift; ++col) {
                if (work_.TileAlloc(col, row) == nullptr) {
                    Clear();
                    return false;
                }
            }
        }
    }
    radius_ = r;
    power_ = p;
    // The table is built once here, so every sample lookup uses the same c^p values.
    for (int c = 0; c < 256; ++c) powers_[c] = p == 2.0 ? double(c) * c : std::pow(double(c), p);
    for (CLensBlurSampler& sampler : samplers_) sampler.InitEdge(r);
    row_ = rect_.y;
    finished_ = false;
    return true;
}

CLensBlurThread::Param CLensBlur::MakeParam(int y, CLensBlurSampler* sampler) {
    return {&src_, &work_, sampler, &powers_, power_, y, rect_.x, rect_.w, &info_};
}

bool CLensBlur::Report(int row) {
    if (CallbackPercent(info_.callback, double(row - rect_.y) / rect_.h * 100.0)) return true;
    // A cancel is kept, and later Process calls return at once.
    cancelled_ = true;
    return false;
}

void CLensBlur::Process(uint64_t budget) { Run(budget, false); }
void CLensBlur::ProcessMT(uint64_t budget) { Run(budget, true); }

void CLensBlur::Run(uint64_t budget, bool threads) {
    if (finished_ || cancelled_) return;
    const int bottom = rect_.y + rect_.h;
    const uint64_t start = NTick();
    while (row_ < bottom) {
        // Process takes one row; ProcessMT takes up to kBatchRows rows, fewer at the bottom.
        const int end = std::min(row_ + (threads ? kBatchRows : 1), bottom);
        std::vector<CLensBlurThread::Param> params;
        // y − row_ runs from 0 to the batch size − 1, so each row of a batch gets a different
        // sampler.
        for (int y = row_; y < end; ++y) params.push_back(MakeParam(y, &samplers_[y - row_]));
        if (threads) {
            RunTileJobs(params, &CLensBlurThread::Func, nullptr);
        } else {
            CLensBlurThread::Row(params[0]);
        }
        // The share reported is the one at the batch's start, because row_ has not yet moved past
        // it.
        if (!Report(row_)) return;
        row_ = end;
        // The time is checked only after a whole row or batch, so each call makes progress even
        // with a zero budget.
        if (NTick() - start >= budget) break;
    }
    // A cancel returns above with finished_ still false; only reaching the bottom sets it.
    finished_ = row_ >= bottom;
}

void CLensBlur::Clear() {
    src_.Clear();
    work_.Clear();
    // Only the windows are freed; edge_ stays, so the disc shape from the last Init remains.
    for (CLensBlurSampler& sampler : samplers_) sampler.FreeLines();
}

}  // namespace neet
