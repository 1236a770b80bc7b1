// Dilation and erosion of 8- and 1-bit masks (selections, fill regions, 8- and
// 1-bit layers): every pixel becomes the maximum (dilation, "extend") or the
// minimum (erosion, "shrink") of the pixels inside a structuring element
// centred on it. Three elements: the square of side 2r + 1 (a horizontal pass
// then a vertical one), the cross of arm r (both passes from the unchanged
// image, united) and the disc of radius r (CCircleMisc::GetCircleEdge's; r = 1
// is the cross). An 8-bit mask keeps its soft edges: the result is a grey
// maximum or minimum, not a threshold. A 1-bit image behaves as an 8-bit one
// holding 0 and 1 (maximum is or, minimum is and).
//
// Pixels outside the image read 0, except that ShrinkX2 and ShrinkY2 let
// nothing outside lower a pixel; nothing is written outside the image.
//
// A pass is one NRun job per destination tile that needs work; the job
// computes only its own tile from the source within r (a sliding extreme), so
// the passes give the same bytes on any number of threads. Tiles whose
// neighbourhood holds nothing stay flat 0, tiles inside a stretch of flat full
// tiles become flat full without a job; every tile that had a job stays
// allocated (the square passes do not optimise). The disc forms correct the
// square only where square and cross differ, sampling the disc row by row.
//
// Every pass, and the forms built on passes, answer false when the progress
// callback cancelled them; the in-place forms (ExtendXY, ExtendRound,
// _ShrinkRound) then leave the image as it was.
#pragma once

#include <vector>

#include "engine/base/rect.h"
#include "engine/base/thread.h"
#include "engine/image/image_fwd.h"

namespace neet {

// T is Tile8 or Tile1 in every template below.

// Horizontal (X) and vertical (Y) square dilation passes: dst is resized to
// src's size and becomes src with every pixel replaced by the maximum of the
// pixels x − r .. x + r of its row (y − r .. y + r of its column). src and dst
// are distinct images.
template <class T>
bool ExtendX(const T* src, T* dst, int r, TCallbackFunc callback);
template <class T>
bool ExtendY(const T* src, T* dst, int r, TCallbackFunc callback);
// The cross: the image becomes the maximum of its two passes.
template <class T>
bool ExtendXY(T* image, int r, TCallbackFunc callback);
// The disc: the image becomes the maximum over the disc of radius r; every
// tile is optimised.
template <class T>
bool ExtendRound(T* image, int r, TCallbackFunc callback);

// Square dilation of a linear 8-bit image, through the tiled passes.
void Extend(CImage8* image, int r);
// Disc dilation of a linear 8-bit image, through the tiled ExtendRound.
void ExtendRound(CImage8* image, int r);

// Horizontal and vertical square erosion passes: dst is resized to src's size
// and becomes src with every pixel replaced by the minimum of the pixels
// x − r .. x + r of its row (y − r .. y + r of its column). Outside the image
// counts as 0 in ShrinkX and ShrinkY, so shapes are eaten from the image edge
// too; it does not count in ShrinkX2 and ShrinkY2, so a shape keeps its
// contact with the edge.
template <class T>
bool ShrinkX(const T* src, T* dst, int r, TCallbackFunc callback);
template <class T>
bool ShrinkY(const T* src, T* dst, int r, TCallbackFunc callback);
template <class T>
bool ShrinkX2(const T* src, T* dst, int r, TCallbackFunc callback);
template <class T>
bool ShrinkY2(const T* src, T* dst, int r, TCallbackFunc callback);
// The disc erosion in place. Mode 1 takes its square pre-pass from ShrinkX /
// ShrinkY and gives the minimum over the disc with the outside counting as 0;
// mode 2 takes it from ShrinkX2 / ShrinkY2. The result is not optimised.
template <class T>
bool _ShrinkRound(T* image, int r, int mode, TCallbackFunc callback);

// One job of a dilation pass and its worker.
template <class T>
struct CExtendThread {
    struct Param {
        bool horizontal;
        const T* src;
        T* dst;
        int col;
        int row;
        int r;
    };
    static void Func(void* arg);
};

// One job of an erosion pass: CShrinkThread counts the outside as 0,
// CShrinkThread2 lets it not count.
template <class T>
struct CShrinkThread {
    using Param = typename CExtendThread<T>::Param;
    static void Func(void* arg);
};
template <class T>
struct CShrinkThread2 {
    using Param = typename CExtendThread<T>::Param;
    static void Func(void* arg);
};

// The work of one job: destination tile (col, row) from the source.
template <class T>
void ExtendX_Tile(int col, int row, const T* src, T* dst, int r);
template <class T>
void ExtendY_Tile(int col, int row, const T* src, T* dst, int r);
template <class T>
void ShrinkX_Tile(int col, int row, const T* src, T* dst, int r);
template <class T>
void ShrinkY_Tile(int col, int row, const T* src, T* dst, int r);
template <class T>
void ShrinkX_Tile2(int col, int row, const T* src, T* dst, int r);
template <class T>
void ShrinkY_Tile2(int col, int row, const T* src, T* dst, int r);

// The extreme of a sliding window over one image row: the last `count`
// values in a ring, and the slots of the values that can still become the
// extreme (each beats every newer one) in a queue, so a push costs O(1)
// however the window's values fall. `peak` is the slot of the extreme (the
// newest of equal ones).
template <class T>
class CPeakRingBuffer {
public:
    std::vector<int> values;
    int count = 0;
    int position = 0;  // the slot the next value goes to (the oldest)
    int peak = 0;
    bool maxMode = true;

    // The window of pixels x0 .. x0 + n − 1 of row y (0 outside the image).
    void Init(const T* image, int x0, int y, int n);
    // Slides the window one value on.
    void Push(int v);
    int Extreme() const { return values[peak]; }

private:
    // Appends slot i behind the values it beats or ties.
    void Enqueue(int i);

    std::vector<int> queue_;  // a ring of count slots, from head_ on
    int head_ = 0;
    int size_ = 0;
};

// The disc as one sliding window per disc row. The owner fills `edge` with
// CCircleMisc::GetCircleEdge (left and right end of each row, top to bottom).
template <class T>
class CCircleSampler {
public:
    explicit CCircleSampler(bool maxMode) : maxMode(maxMode) {}

    std::vector<NPOS> edge;
    std::vector<CPeakRingBuffer<T>> lines;
    bool maxMode;

    // Sets up every row window of the disc centred on (x, y).
    void InitCue(const T* image, int x, int y);
    // Moves every row window one pixel right, to the disc centred on (x, y);
    // the previous call must have been for (x − 1, y).
    void Next(const T* image, int x, int y);
    void FreeLines() { lines.clear(); }
};

}  // namespace neet
