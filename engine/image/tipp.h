// The tile-parallel job list: a batch of drawing operations on one tiled
// image, drawn tile by tile on the threads of NRun without locks.
//
// Each pushed operation (a TippFunc: one kind and one parameter block) is
// entered as a small unit into the list of every 128 × 128 tile its area
// touches. At run time every tile with units becomes one task, and the task
// draws its units in push order into that tile's own pixel image, with the
// operation's coordinates shifted by the tile's origin. Overlapping operations
// therefore compose exactly as if drawn one after the other, while different
// tiles are drawn on different threads; the tiles are created on the calling
// thread before any task starts, and no task touches the destination's tile
// table or row caches.
//
// Coverage is conservative: polygons, circles and texture quads are grown by
// a pixel, a blit covers its whole source size, and a rectangle of size 0
// still covers the tile it lies in. The drawing routines clip to the tile.
//
// Calling order, all on one thread: construct on the destination; for each
// operation CreateFunc, one setter, Push; then Execute once (or ExecuteEx
// until the run descriptor says done); destroy. An operation is set before it
// is pushed and not set again while it is queued: its units point into its
// parameter block. Source images are referred to, not copied, and must live
// and stay unchanged until the run ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/base/thread.h"
#include "engine/base/vector2.h"
#include "engine/image/image_fwd.h"
#include "engine/image/texmap.h"

namespace neet {

template <class T>
struct CFillInfo;
template <class T>
struct CCircleInfo;
template <class T>
struct CBltInfo;
struct CCirclePos;
struct CPolygonInfo;

// One queued drawing operation. The setters copy everything they are given
// into a parameter block the operation owns, except the source images.
class TippFunc {
public:
    // The kind of an operation, and the depth of the destination it draws on.
    enum Inst : int32_t {
        kNone = 0,
        kFillTest = 1,     // 32: the whole tile in a red that tells the job id
        kFillRect = 2,     // 32
        kFillPolygon = 3,  // 32, non-zero winding
        kFillCircle32 = 4,
        kFillCircle8 = 5,  // stored, never queued
        kFillCircle1 = 6,  // stored, never queued
        kBltRect = 7,      // 32, from a linear 32-bit image
        kTexmap64 = 8,
        kTexmap32 = 9,
        kTexmap8 = 10,
        kTexmap1 = 11,
    };

    TippFunc() = default;
    ~TippFunc() { Clear(); }
    TippFunc(const TippFunc&) = delete;
    TippFunc& operator=(const TippFunc&) = delete;

    Inst Kind() const { return inst_; }
    void* Params() const { return params_; }

    // Frees the parameter block (the kind stays).
    void Clear();
    // A kind without a parameter block, which Push ignores.
    void SetInst(Inst kind);

    void FillTest(int x, int y, int w, int h);
    void FillRect(const CFillInfo<TBpp32>& info, int x, int y, int w, int h);
    void FillPolygon(const CPolygonInfo& info, const std::vector<CVector2<double>>& points, TBpp32 colour,
                     unsigned char opacity);
    void FillCircle(const CCircleInfo<TBpp32>& info, CCirclePos pos);
    void FillCircle(const CCircleInfo<TBpp8>& info, CCirclePos pos);
    void FillCircle(const CCircleInfo<TBpp1>& info, CCirclePos pos);
    // The source rectangle (sx, sy, w, h) at (x, y); the short form blits the
    // whole source.
    void BltRect(const CBltInfo<TBpp32>& info, int x, int y, int sx, int sy, int w, int h, CImage32* src);
    void BltRect(const CBltInfo<TBpp32>& info, int x, int y, CImage32* src);
    // The quad of a tiled source mapped into a destination of the same depth.
    void BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad, Tile64* src);
    void BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad, Tile32* src);
    void BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad, Tile8* src);
    void BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad, Tile1* src);

private:
    template <class B>
    B* Reset();

    Inst inst_ = kNone;
    void* params_ = nullptr;
};

// One entry of a tile's unit list: an operation's kind and its parameter
// block (owned by the operation).
struct TippUnit {
    TippFunc::Inst kind = TippFunc::kNone;
    void* params = nullptr;
};

// The worker that draws one tile's units; NRun calls Func.
class TippThread {
public:
    // One task: a tile's origin, its pixel image (at the destination's depth,
    // the other pointers null) and its unit list.
    struct Param {
        int32_t x = 0;
        int32_t y = 0;
        CImage64* img64 = nullptr;
        CImage32* img32 = nullptr;
        CImage8* img8 = nullptr;
        CImage1* img1 = nullptr;
        std::vector<TippUnit>* units = nullptr;
    };

    static void Func(void* runParam);
    // One unit on the tile of each depth; units of kinds drawn on another
    // depth are skipped. jobId colours the test fill.
    static void Func64(Param* task, TippUnit& unit, int jobId);
    static void Func32(Param* task, TippUnit& unit, int jobId);
    static void Func8(Param* task, TippUnit& unit, int jobId);
    static void Func1(Param* task, TippUnit& unit, int jobId);
};

class Tipp {
public:
    // Coordinates beyond this (in either direction), sizes above it and
    // non-finite values are refused by Push: nothing of that size is drawn,
    // and tile and pixel arithmetic stays inside 32 bits.
    static constexpr int32_t kCoordLimit = 1 << 29;

    // A list on one destination; a null destination gives a 0 × 0 grid on
    // which nothing is ever queued.
    explicit Tipp(Tile64* dst);
    explicit Tipp(Tile32* dst);
    explicit Tipp(Tile8* dst);
    explicit Tipp(Tile1* dst);
    ~Tipp();
    Tipp(const Tipp&) = delete;
    Tipp& operator=(const Tipp&) = delete;

    // A new empty operation owned by the list.
    TippFunc* CreateFunc();
    // Enters the operation into the unit list of every tile it covers (tiles
    // outside the grid are skipped). False, nothing queued, for a null
    // operation, a kind that is not queued (0, 5, 6, unknown), one without a
    // parameter block or a source, a negative size, and coordinates that are
    // not finite or beyond kCoordLimit; a caller that must draw such an
    // operation anyway draws it directly.
    bool Push(TippFunc* op);

    // Draws every queued unit and empties the unit lists. False when the
    // callback cancelled the run (the tiles of tasks not run keep their
    // pixels) or a touched tile could not be created (its units are dropped).
    bool Execute(TCallbackFunc callback);
    bool Execute() { return Execute(nullptr); }
    // Runs the queued units with a descriptor built on TippThread::Func,
    // keeping the unit lists, so that a run stopped by the descriptor's time
    // limit resumes with the same descriptor until its status is finished or
    // cancelled; a descriptor that is already finished or cancelled runs
    // nothing. False as for Execute.
    bool ExecuteEx(NRunInfo* run);
    // Builds the task list from every tile that has units, creating those
    // tiles; does nothing when nothing was queued or cleared since the last
    // build.
    void PrepareThread();

    // Deletes every operation (and empties the unit lists, which point into
    // their parameter blocks).
    void ClearFunc();
    // Sizes the grid; existing unit lists stay, extra ones are dropped.
    void InitList(int cols, int rows);
    void ClearList();
    void ClearList(int col, int row);
    void ClearUnit(int col, int row) { ClearList(col, row); }
    // col + row × columns, or −1 outside the grid.
    int UnitIndex(int col, int row) const;
    static void InitUnit(TippUnit* unit);
    // Appends an empty unit to the tile; null outside the grid. The pointer
    // is valid until the next change of that tile's list.
    TippUnit* AddUnit(int col, int row);
    // Appends (kind, params) to every tile of the tile rectangle inside the grid.
    void AddUnit(const NRECT& tiles, TippFunc::Inst kind, void* params);

    // Makes the image the destination of its depth and sizes the grid to it;
    // nothing for null.
    void SetDest(Tile64* dst);
    void SetDest(Tile32* dst);
    void SetDest(Tile8* dst);
    void SetDest(Tile1* dst);
    // Forgets the destinations and makes the grid 0 × 0.
    void InitMember();

    int Cols() const { return cols_; }
    int Rows() const { return rows_; }

    // Pixel areas to tile ranges: Align(128) then Div(128), so x and y round
    // toward minus infinity and the far edges up. CoveredTile(NRECT*) keeps the
    // size; AlignTile and the others grow the area by one pixel first. The
    // double forms take each point as the pixel at its truncated position;
    // their coordinates must be finite and within kCoordLimit (Push checks).
    static void CoveredTile(NRECT* r);
    static void AlignTile(NRECT& r);
    static NRECT CoveredTile(const CCirclePos& c);
    static NRECT CoveredTile(const std::vector<CVector2<double>>& points);
    static NRECT CoveredTile(const CTexmapVertex& quad);
    static NRECT CoveredTile(const std::vector<std::vector<TTexmapVertex>>& quads);

private:
    void SetGrid(int cols, int rows);
    template <class TILE>
    void SetDestImage(TILE* dst, TILE** slot);

    Tile64* dst64_ = nullptr;
    Tile32* dst32_ = nullptr;
    Tile8* dst8_ = nullptr;
    Tile1* dst1_ = nullptr;
    std::vector<TippThread::Param> tasks_;
    std::vector<std::unique_ptr<TippFunc>> funcs_;
    int32_t cols_ = 0;
    int32_t rows_ = 0;
    std::vector<std::vector<TippUnit>> units_;
    // The tasks no longer match the unit lists (something was queued or
    // cleared since they were built).
    bool tasksStale_ = true;
    // The last build could not create a touched tile and dropped its units.
    bool droppedTiles_ = false;
};

// The list's leak check: builds a list of several operations over a scratch
// image of the depth (1, 8 or 32; others do nothing) and destroys it unrun.
void TippLeakTest1();
void TippLeakTest8();
void TippLeakTest32();
void TippLeakTest(int depth);

}  // namespace neet
