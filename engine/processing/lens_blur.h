// The lens (bokeh) blur of 32-bit layers: every pixel becomes the mean of a
// flat disc of radius r around it, taken as a power mean (colour = (Σ a c^p /
// Σ a)^(1/p), alpha = the plain mean alpha), so bright pixels dominate and
// highlights spread into discs. Reads outside the image repeat the edge
// pixels, so an opaque layer stays opaque up to its edges.
//
// The engine works on its own copies and produces the result row by row in
// time slices, so that a dialog can show the preview growing while it stays
// responsive. Threads: Init reads the caller's image and the caller copies
// Work() back into its layer (both under the document's lock, on the
// interface thread); Process and ProcessMT touch only the engine's copies and
// may run while the document is unlocked.
//
// A disc average costs one new sample per disc row and pixel: a sampler keeps
// each disc row's window (CLensBlurRingBuffer) and the sums of the disc, and
// slides the disc one pixel to the right by pushing each row's new right-end
// pixel in place of its left-end one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/rect.h"
#include "engine/image/filter_job.h"
#include "engine/image/image_fwd.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"

namespace neet {

// c^p for the channel values 0 .. 255, built once per call with the same pow
// (a plain square for p = 2), so the sums equal those of a pow per sample.
using TLensPowers = double[256];

// One disc row's window of n pixels on its source row: each pixel's alpha a
// and a × c^p of each colour channel, in a block the sampler owns. The
// sampler keeps the sums of the whole disc, which every load and push moves.
class CLensBlurRingBuffer {
public:
    struct Sample {
        double a, r, g, b;

        static Sample Of(TBpp32 p, const TLensPowers& powers) {
            const double a = p.a;
            return {a, a * powers[p.r], a * powers[p.g], a * powers[p.b]};
        }
    };

    // Loads the n pixels from (x, y) rightwards into `slots` (n of them),
    // adding them to *total; later pushes read row y (held inside the image).
    void Init(const Tile32* src, int x, int y, int n, const TLensPowers& powers, Sample* slots, Sample* total);
    // Slides the window one pixel right: pixel x of its row (x inside the
    // image) replaces the oldest sample, the one that just left the window
    // on the left. Returns the new sample minus the old one.
    Sample Push(int x, const TLensPowers& powers) {
        const Sample s = Sample::Of(reader_.Get(x, row_), powers);
        Sample& old = slots_[pos_];
        const Sample d{s.a - old.a, s.r - old.r, s.g - old.g, s.b - old.b};
        old = s;
        if (++pos_ == n_) pos_ = 0;
        return d;
    }

private:
    Sample* slots_ = nullptr;
    int n_ = 0;
    int pos_ = 0;
    int row_ = 0;
    CTileReader<Tile32> reader_{nullptr};
};

// The disc of radius r as one window per disc row, slid along an image row.
class CLensBlurSampler {
public:
    // The disc's rows for radius r (none for r < 0).
    void InitEdge(int r);
    // Loads the disc around (x, y) and returns its pixel count N; 0 when the
    // disc is empty or its samples cannot be allocated.
    int InitCue(const Tile32* src, int x, int y, const TLensPowers& powers);
    // Moves the disc loaded at (x − 1, y) to (x, y).
    void Next(int x, const TLensPowers& powers);
    // The sums over the disc: alpha and alpha × c^p per colour channel.
    void Sum(double* a, double* r, double* g, double* b) const;
    void FreeLines();

private:
    std::vector<NPOS> edge_;  // (−w, dy), (w, dy) per disc row, top to bottom
    std::vector<CLensBlurRingBuffer> lines_;
    int lastX_ = 0;   // the image's last column
    int radius_ = 0;  // the widest row's half-width
    std::unique_ptr<CLensBlurRingBuffer::Sample[]> block_;
    int blockSize_ = 0;
    CLensBlurRingBuffer::Sample total_{};
};

// One row of the result, run on a worker of ProcessMT (or by Process on the
// calling thread).
class CLensBlurThread {
public:
    struct Param {
        const Tile32* src;
        Tile32* work;
        CLensBlurSampler* sampler;  // one per worker of a batch, kept between batches
        const TLensPowers* powers;
        double power;
        int y;
        int x, width;              // the row's pixels
        const CFilterInfo* info;   // the mask and its offset
    };
    static void Func(void* record);
    static void Row(Param& param);
};

class CLensBlur {
public:
    CLensBlur() = default;
    CLensBlur(const CLensBlur&) = delete;
    CLensBlur& operator=(const CLensBlur&) = delete;

    // Starts over on `image` with radius r (0 leaves opaque pixels as they
    // are) and power p (2 to 4 from the dialog): copies the job (its
    // rectangle clipped to the image), makes the source copy and the work
    // copy and gives the work tiles under the rectangle pixels. False when a
    // copy cannot be made, r exceeds kMaxRadius or p is not a positive
    // finite number: both copies are then freed and the engine stays
    // finished, and the caller must not copy Work() back.
    bool Init(const CFilterInfo* info, const Tile32& image, int r, double p);
    // Computes rows until every row is done (finished) or `budget`
    // milliseconds have passed, at least one row (Process) or one batch of
    // 12 rows on threads (ProcessMT). After each row or batch the progress
    // callback hears the share done; a false answer stops with cancelled
    // set, the rows done kept. Nothing when finished or cancelled.
    void Process(uint64_t budget);
    void ProcessMT(uint64_t budget);
    // Frees the pixels of both copies and the samplers' windows; the sizes
    // and the flags stay.
    void Clear();

    bool Finished() const { return finished_; }
    bool Cancelled() const { return cancelled_; }
    // The next row to compute (rows above it in the rectangle are done).
    int Row() const { return row_; }
    // The result: the rows done blurred, the rest as at Init.
    const Tile32& Work() const { return work_; }

    // A sampler holds 32 bytes per disc pixel, and ProcessMT 12 samplers:
    // about 320 MB at this radius (the dialog goes up to 300).
    static constexpr int kMaxRadius = 512;
    static constexpr int kBatchRows = kNRunThreads;

private:
    // Process (one row at a time) or ProcessMT (a batch on threads).
    void Run(uint64_t budget, bool threads);
    // Reports the row's share; false when the callback cancelled.
    bool Report(int row);
    CLensBlurThread::Param MakeParam(int y, CLensBlurSampler* sampler);

    CFilterInfo info_;
    Tile32 src_;
    Tile32 work_;
    int radius_ = 1;
    double power_ = 2.0;
    TLensPowers powers_{};
    CLensBlurSampler samplers_[kBatchRows];
    int row_ = 0;
    NRECT rect_;
    bool finished_ = true;
    bool cancelled_ = false;
};

}  // namespace neet
