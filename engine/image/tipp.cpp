/*
 * Queues drawing operations (rectangle fills, polygons, circles, rectangle blits and texture maps)
 * against a tiled destination and replays them tile by tile on the thread fan-out. A TippFunc owns
 * one heap parameter block whose type follows its kind. Tipp::Push checks that block's
 * coordinates, turns them into a tile range and appends a unit pointing at the block to the list
 * of every tile in that range. Before a run, PrepareThread allocates each destination tile that
 * has units and makes one task per tile. Each task's worker draws its units in order into that
 * tile's image, shifted by the tile's origin, so the TippFunc objects in funcs_ must outlive the
 * run.
 */
#include "engine/image/tipp.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/base/numeric.h"
#include "engine/image/blt.h"
#include "engine/image/circle.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/polygon.h"
#include "engine/image/rect_blt.h"

namespace neet {

namespace {

// The parameter blocks, one per kind. Dest is the tile image the kind draws
// on; void for the kinds that are stored but never queued.

struct FillTestBlock {
    using Dest = CImage32;
    // Destination pixels; only the tile range comes from it, since Draw fills each covered tile
    // whole.
    NRECT rect;
};

struct FillRectBlock {
    using Dest = CImage32;
    CFillInfo<TBpp32> info;
    // Destination pixels; each task shifts it by its tile's origin.
    NRECT rect;
};

struct PolygonBlock {
    using Dest = CImage32;
    CPolygonInfo info;
    TBpp32 colour;
    unsigned char opacity;
    // Destination pixels, read by every task that covers them.
    std::vector<CVector2<double>> points;
};

// For the 8- and 1-bit circles Dest is void, so Push rejects them and no worker draws them.
template <class P, class D>
struct CircleBlock {
    using Dest = D;
    CCircleInfo<P> info;
    CCirclePos pos;
};
using Circle32Block = CircleBlock<TBpp32, CImage32>;
using Circle8Block = CircleBlock<TBpp8, void>;
using Circle1Block = CircleBlock<TBpp1, void>;

struct BltBlock {
    using Dest = CImage32;
    CBltInfo<TBpp32> info;
    // x, y place the blit on the destination; sx, sy, w, h select the source part.
    int32_t x, y, sx, sy, w, h;
    // Read by each covering task when it runs, so the source image must outlive the run.
    CImage32* src;
};

// Dest is the source's own tile type, so a texture map only draws onto destination tiles of the
// same depth.
template <class TILE>
struct TexmapBlock {
    using Dest = typename TILE::TileType;
    CTexmapInfo info;
    CTexmapVertex quad;
    TILE* src;
};

// Every kind with its block: freeing, coverage and the workers all derive
// from this one list.
#define KV_TIPP_KINDS(X)              \
    X(kFillTest, FillTestBlock)       \
    X(kFillRect, FillRectBlock)       \
    X(kFillPolygon, PolygonBlock)     \
    X(kFillCircle32, Circle32Block)   \
    X(kFillCircle8, Circle8Block)     \
    X(kFillCircle1, Circle1Block)     \
    X(kBltRect, BltBlock)             \
    X(kTexmap64, TexmapBlock<Tile64>) \
    X(kTexmap32, TexmapBlock<Tile32>) \
    X(kTexmap8, TexmapBlock<Tile8>)   \
    X(kTexmap1, TexmapBlock<Tile1>)

// Maps a block type to its kind, so Reset sets the matching kind without naming it again.
template <class B>
struct KindOf;
#define KV_TIPP_KIND_OF(K, B)                                  \
    template <>                                                \
    struct KindOf<B> {                                         \
        static constexpr TippFunc::Inst value = TippFunc::K;   \
    };
KV_TIPP_KINDS(KV_TIPP_KIND_OF)
#undef KV_TIPP_KIND_OF

// Calls f with the block cast to its type; nothing for an unknown kind.
template <class F>
void Visit(TippFunc::Inst kind, void* params, F&& f) {
    // Each case casts to the type registered in the kind list; this cast is the only way Clear and
    // the workers learn a block's type.
    switch (kind) {
#define KV_TIPP_CASE(K, B)            \
    case TippFunc::K:                 \
        f(static_cast<B*>(params));   \
        break;
        KV_TIPP_KINDS(KV_TIPP_CASE)
#undef KV_TIPP_CASE
        default:
            break;
    }
}

// --- coverage ---

bool InLimit(double v) { return std::isfinite(v) && std::fabs(v) <= Tipp::kCoordLimit; }
bool InLimit(int32_t v) { return v >= -Tipp::kCoordLimit && v <= Tipp::kCoordLimit; }
bool SizeInLimit(int32_t v) { return v >= 0 && v <= Tipp::kCoordLimit; }
bool RectInLimit(const NRECT& r) { return InLimit(r.x) && InLimit(r.y) && SizeInLimit(r.w) && SizeInLimit(r.h); }

// Each Cover checks the block's coordinates and gives its tile range.
bool Cover(const FillTestBlock& b, NRECT* tiles) {
    // A false result makes Push return false and queue nothing.
    if (!RectInLimit(b.rect)) return false;
    *tiles = b.rect;
    Tipp::CoveredTile(tiles);
    return true;
}

bool Cover(const FillRectBlock& b, NRECT* tiles) {
    if (!RectInLimit(b.rect)) return false;
    *tiles = b.rect;
    Tipp::CoveredTile(tiles);
    return true;
}

// Any point that is NaN, infinite or past the limit rejects the whole polygon.
bool Cover(const PolygonBlock& b, NRECT* tiles) {
    for (const CVector2<double>& p : b.points)
        if (!InLimit(p.x) || !InLimit(p.y)) return false;
    *tiles = Tipp::CoveredTile(b.points);
    return true;
}

bool Cover(const Circle32Block& b, NRECT* tiles) {
    // A negative radius is refused as well, since the bounding square would be inverted.
    if (!InLimit(b.pos.x) || !InLimit(b.pos.y) || !InLimit(b.pos.r) || b.pos.r < 0) return false;
    *tiles = Tipp::CoveredTile(b.pos);
    return true;
}

bool Cover(const BltBlock& b, NRECT* tiles) {
    // The destination position is checked through area below.
    if (b.src == nullptr || !InLimit(b.sx) || !InLimit(b.sy) || !SizeInLimit(b.w) || !SizeInLimit(b.h)) return false;
    // The whole source at the destination, whatever part of it is blitted.
    const NRECT area(b.x, b.y, b.src->Width(), b.src->Height());
    if (!RectInLimit(area)) return false;
    *tiles = area;
    Tipp::CoveredTile(tiles);
    return true;
}

template <class TILE>
bool Cover(const TexmapBlock<TILE>& b, NRECT* tiles) {
    // A null source is refused here, so Draw never gets one.
    if (b.src == nullptr) return false;
    for (int i = 0; i < b.quad.Num(); ++i) {
        const TTexmapVertex* v = b.quad.Vertex(i);
        if (!InLimit(v->x) || !InLimit(v->y)) return false;
    }
    *tiles = Tipp::CoveredTile(b.quad);
    return true;
}

// --- drawing, in the tile's own image at the task's origin ---

using Task = TippThread::Param;

// jobId % 255 stays below 255; job 300 gives red 45.
void Draw(const Task&, CImage32* img, const FillTestBlock&, int jobId) {
    // The red channel shows which job drew the tile.
    img->Fill(TBpp32(0xFF000000u | static_cast<uint32_t>(jobId % 255) << 16));
}

void Draw(const Task& t, CImage32* img, const FillRectBlock& b, int) {
    // Copied because Fill takes a writable pointer and other tasks read the same block at the same
    // time. A rectangle at x 300, drawn on the tile starting at 256, lands at 44 in that tile's
    // image.
    CFillInfo<TBpp32> info = b.info;
    img->Fill(&info, b.rect.x - t.x, b.rect.y - t.y, b.rect.w, b.rect.h);
}

void Draw(const Task& t, CImage32* img, const PolygonBlock& b, int) {
    // Tasks share the block; the fill widens the dirty rectangle of its own copy.
    CPolygonInfo info = b.info;
    // Shifted on a copy, because the block's points are shared with the other tasks covering the
    // polygon.
    std::vector<CVector2<double>> points(b.points);
    for (CVector2<double>& p : points) p -= CVector2<double>(t.x, t.y);
    FillPolygonNZ(&info, img, points, b.colour, b.opacity);
}

void Draw(const Task& t, CImage32* img, const Circle32Block& b, int) {
    // Only the centre moves; the radius and the settings are the block's own.
    FillCircle(&b.info, img, CCirclePos{b.pos.x - t.x, b.pos.y - t.y, b.pos.r});
}

void Draw(const Task& t, CImage32* img, const BltBlock& b, int) {
    CBltInfo<TBpp32> info = b.info;
    // Only the destination is shifted by the tile origin; the source rectangle is used as given.
    BltRect(&info, img, b.x - t.x, b.y - t.y, b.src, b.sx, b.sy, b.w, b.h);
}

template <class TILE>
void Draw(const Task& t, typename TILE::TileType* img, const TexmapBlock<TILE>& b, int) {
    // Only x and y of each vertex move; the rest of each vertex stays as queued.
    CTexmapVertex quad = b.quad;
    for (int i = 0; i < quad.Num(); ++i) {
        quad.Vertex(i)->x -= t.x;
        quad.Vertex(i)->y -= t.y;
    }
    TexmapOld<typename TILE::TileType, TILE>(&b.info, img, b.src, nullptr, &quad);
}

// Draws the unit when its kind draws on images of this depth.
template <class IMG>
void RunUnit(Task* task, IMG* img, TippUnit& unit, int jobId) {
    // A task lacking an image of this depth draws nothing at that depth.
    if (task == nullptr || img == nullptr || unit.params == nullptr) return;
    Visit(unit.kind, unit.params, [&](auto* b) {
        using B = std::remove_pointer_t<decltype(b)>;
        // Kinds of another depth compile to nothing here, so a unit is drawn only on the image of
        // its own depth.
        if constexpr (std::is_same_v<typename B::Dest, IMG>) Draw(*task, img, *b, jobId);
    });
}

// --- the leak check's scratch images ---

template <class TILE>
void MakeFlatSource(TILE& src, typename TILE::PixelType colour) {
    // 512 pixels is four tiles each way; every tile is filled, then optimised so it can become
    // flat again.
    src.Resize(512, 512);
    for (int row = 0; row < src.Rows(); ++row) {
        for (int col = 0; col < src.Cols(); ++col) {
            if (auto* tile = src.TileAlloc(col, row)) {
                tile->Fill(colour);
                src.OptimizeTile(col, row, false);
            }
        }
    }
}

// The corners of the 512 by 512 source, each given with the same pair twice.
CTexmapVertex SourceSquare() {
    CTexmapVertex quad;
    quad.Add(0, 0, 0, 0);
    quad.Add(512, 0, 512, 0);
    quad.Add(512, 512, 512, 512);
    quad.Add(0, 512, 0, 512);
    return quad;
}

template <class TILE>
void QueueTexmap(Tipp& list, TILE& src) {
    CTexmapInfo info;
    info.color = TBpp32(0xFF000000u);
    info.sampling = 0;
    info.wrap = false;
    info.opacity = 255;
    // The list owns the TippFunc, and Push makes each covered tile's unit point at its block.
    TippFunc* op = list.CreateFunc();
    op->BltTexmap(info, SourceSquare(), &src);
    list.Push(op);
}

template <class TILE>
void LeakTestTexmap(typename TILE::PixelType sourceColour) {
    TILE dst, src;
    dst.Resize(4000, 3000);
    MakeFlatSource(src, sourceColour);
    Tipp list(&dst);
    QueueTexmap(list, src);
}

}  // namespace

// --- TippFunc ---

template <class B>
B* TippFunc::Reset() {
    // Clear must run while inst_ still names the old kind, because it deletes the old block as
    // that kind's type.
    Clear();
    inst_ = KindOf<B>::value;
    auto* block = new B{};
    params_ = block;
    return block;
}

void TippFunc::Clear() {
    // Deletes through the block's real type; the null that follows makes a second Clear delete
    // nothing.
    Visit(inst_, params_, [](auto* block) { delete block; });
    params_ = nullptr;
}

void TippFunc::SetInst(Inst kind) {
    // Leaves no block, so Push refuses this function until a setter gives it one.
    Clear();
    inst_ = kind;
}

void TippFunc::FillTest(int x, int y, int w, int h) { Reset<FillTestBlock>()->rect.Set(x, y, w, h); }

void TippFunc::FillRect(const CFillInfo<TBpp32>& info, int x, int y, int w, int h) {
    auto* b = Reset<FillRectBlock>();
    b->info = info;
    b->rect.Set(x, y, w, h);
}

void TippFunc::FillPolygon(const CPolygonInfo& info, const std::vector<CVector2<double>>& points, TBpp32 colour,
                           unsigned char opacity) {
    auto* b = Reset<PolygonBlock>();
    b->info = info;
    b->colour = colour;
    b->opacity = opacity;
    b->points = points;
}

void TippFunc::FillCircle(const CCircleInfo<TBpp32>& info, CCirclePos pos) {
    *Reset<Circle32Block>() = {info, pos};
}
void TippFunc::FillCircle(const CCircleInfo<TBpp8>& info, CCirclePos pos) { *Reset<Circle8Block>() = {info, pos}; }
void TippFunc::FillCircle(const CCircleInfo<TBpp1>& info, CCirclePos pos) { *Reset<Circle1Block>() = {info, pos}; }

void TippFunc::BltRect(const CBltInfo<TBpp32>& info, int x, int y, int sx, int sy, int w, int h, CImage32* src) {
    *Reset<BltBlock>() = {info, x, y, sx, sy, w, h, src};
}

void TippFunc::BltRect(const CBltInfo<TBpp32>& info, int x, int y, CImage32* src) {
    // A null source gives a 0 by 0 blit, which Cover then refuses.
    BltRect(info, x, y, 0, 0, src != nullptr ? src->Width() : 0, src != nullptr ? src->Height() : 0, src);
}

void TippFunc::BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad, Tile64* src) {
    *Reset<TexmapBlock<Tile64>>() = {info, quad, src};
}
void TippFunc::BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad, Tile32* src) {
    *Reset<TexmapBlock<Tile32>>() = {info, quad, src};
}
void TippFunc::BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad, Tile8* src) {
    *Reset<TexmapBlock<Tile8>>() = {info, quad, src};
}
void TippFunc::BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad, Tile1* src) {
    *Reset<TexmapBlock<Tile1>>() = {info, quad, src};
}

// --- TippThread ---

void TippThread::Func(void* runParam) {
    int slot = 0, threads = 0, jobId = 0;
    auto* task = static_cast<Param*>(GetParallelFuncParam(runParam, slot, threads, jobId));
    // Tasks only come from PrepareThread, which always sets units; this check guards a foreign
    // item.
    if (task == nullptr || task->units == nullptr) return;
    // A task has one tile image; the order of the depths only matters for a
    // list given destinations of several depths.
    if (task->img64 != nullptr)
        for (TippUnit& unit : *task->units) Func64(task, unit, jobId);
    if (task->img32 != nullptr)
        for (TippUnit& unit : *task->units) Func32(task, unit, jobId);
    if (task->img8 != nullptr)
        for (TippUnit& unit : *task->units) Func8(task, unit, jobId);
    if (task->img1 != nullptr)
        for (TippUnit& unit : *task->units) Func1(task, unit, jobId);
}

// Each depth's entry hands RunUnit that depth's tile image of the task.
void TippThread::Func64(Param* task, TippUnit& unit, int jobId) { RunUnit(task, task->img64, unit, jobId); }
void TippThread::Func32(Param* task, TippUnit& unit, int jobId) { RunUnit(task, task->img32, unit, jobId); }
void TippThread::Func8(Param* task, TippUnit& unit, int jobId) { RunUnit(task, task->img8, unit, jobId); }
void TippThread::Func1(Param* task, TippUnit& unit, int jobId) { RunUnit(task, task->img1, unit, jobId); }

// --- Tipp ---

Tipp::Tipp(Tile64* dst) { SetDest(dst); }
Tipp::Tipp(Tile32* dst) { SetDest(dst); }
Tipp::Tipp(Tile8* dst) { SetDest(dst); }
Tipp::Tipp(Tile1* dst) { SetDest(dst); }
Tipp::~Tipp() = default;

TippFunc* Tipp::CreateFunc() {
    // Held through unique_ptr, so the returned pointer and its block stay put while funcs_ grows.
    funcs_.push_back(std::make_unique<TippFunc>());
    return funcs_.back().get();
}

bool Tipp::Push(TippFunc* op) {
    if (op == nullptr || op->Params() == nullptr) return false;
    bool queued = false;
    NRECT tiles;
    Visit(op->Kind(), op->Params(), [&](auto* block) {
        using B = std::remove_pointer_t<decltype(block)>;
        // For Dest void, queued stays false; a FillCircle on 8 bits is therefore refused.
        if constexpr (!std::is_void_v<typename B::Dest>) queued = Cover(*block, &tiles);
    });
    if (!queued) return false;
    // Every covered tile's unit points at the same block, which is never copied per tile.
    AddUnit(tiles, op->Kind(), op->Params());
    return true;
}

void Tipp::AddUnit(const NRECT& tiles, TippFunc::Inst kind, void* params) {
    // Cut to the grid first: a range far outside it costs nothing.
    const int c0 = std::max(tiles.x, 0);
    const int r0 = std::max(tiles.y, 0);
    // Summed in 64 bits so that x + w cannot overflow. A range from column -3, 5 wide, on a
    // 4-column grid keeps columns 0 and 1.
    const int c1 = static_cast<int>(std::min<int64_t>(int64_t{tiles.x} + tiles.w, cols_));
    const int r1 = static_cast<int>(std::min<int64_t>(int64_t{tiles.y} + tiles.h, rows_));
    for (int row = r0; row < r1; ++row) {
        for (int col = c0; col < c1; ++col) {
            units_[col + row * cols_].push_back({kind, params});
            tasksStale_ = true;
        }
    }
}

// Appends an empty unit for the caller to fill; it is null outside the grid. The pointer lasts
// until that tile's list grows or is cleared.
TippUnit* Tipp::AddUnit(int col, int row) {
    const int i = UnitIndex(col, row);
    if (i < 0) return nullptr;
    tasksStale_ = true;
    return &units_[i].emplace_back();
}

void Tipp::PrepareThread() {
    // With nothing changed since the last build, the old tasks and their allocated tiles are
    // reused.
    if (!tasksStale_) return;
    tasks_.clear();
    droppedTiles_ = false;
    for (int row = 0; row < rows_; ++row) {
        for (int col = 0; col < cols_; ++col) {
            std::vector<TippUnit>& units = units_[col + row * cols_];
            if (units.empty()) continue;
            TippThread::Param task;
            task.x = col * kTileEdge;
            task.y = row * kTileEdge;
            // Points into units_, so the grid must not be resized between this build and the run.
            task.units = &units;
            bool lost = false;
            // Allocates this tile in each given destination; a destination that fails marks the
            // tile lost.
            auto alloc = [&](auto* dst, auto** img) {
                if (dst == nullptr) return;
                *img = dst->TileAlloc(col, row);
                lost |= *img == nullptr;
            };
            alloc(dst64_, &task.img64);
            alloc(dst32_, &task.img32);
            alloc(dst8_, &task.img8);
            alloc(dst1_, &task.img1);
            const bool any = task.img64 != nullptr || task.img32 != nullptr || task.img8 != nullptr ||
                             task.img1 != nullptr;
            // The units of a dropped tile are discarded, and droppedTiles_ makes the run report
            // false even if it finishes.
            if (lost || !any) {
                units.clear();
                droppedTiles_ = true;
                continue;
            }
            tasks_.push_back(task);
        }
    }
    tasksStale_ = false;
}

bool Tipp::ExecuteEx(NRunInfo* run) {
    // The items are this list's tasks; no other worker can read them.
    if (run == nullptr || run->func != &TippThread::Func) return false;
    // Running a finished descriptor again would draw every unit twice where
    // NRun runs serially (it starts a serial run from the first item).
    if (run->status == NRunInfo::kUnfinished) {
        // Rebuilds the tasks only when the lists changed.
        PrepareThread();
        std::vector<void*> items;
        items.reserve(tasks_.size());
        for (TippThread::Param& task : tasks_) items.push_back(&task);
        NRun(run, items);
    }
    // False when the callback cancelled or a tile was dropped for want of memory.
    return run->status != NRunInfo::kCancelled && !droppedTiles_;
}

bool Tipp::Execute(TCallbackFunc callback) {
    // A fresh descriptor, so it is always unfinished and ExecuteEx draws every unit once.
    NRunInfo run(&TippThread::Func, callback);
    const bool done = ExecuteEx(&run);
    // Units go either way, but funcs_ stays, so its functions can be pushed again.
    ClearList();
    return done;
}

void Tipp::ClearFunc() {
    ClearList();
    // The units are cleared before the blocks they point at are freed.
    funcs_.clear();
}

void Tipp::InitList(int cols, int rows) {
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    // A grid of more than INT32_MAX cells becomes empty, so that col + row * cols_ fits an int;
    // 50,000 by 50,000 gives 0 by 0.
    if (int64_t{cols} * rows > INT32_MAX) cols = rows = 0;
    cols_ = cols;
    rows_ = rows;
    units_.resize(static_cast<size_t>(cols) * rows);
    tasksStale_ = true;
}

void Tipp::ClearList() {
    for (std::vector<TippUnit>& units : units_) units.clear();
    tasksStale_ = true;
}

void Tipp::ClearList(int col, int row) {
    const int i = UnitIndex(col, row);
    if (i < 0) return;
    units_[i].clear();
    tasksStale_ = true;
}

// -1 for any cell outside the grid, which both callers treat as nothing to do.
int Tipp::UnitIndex(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return -1;
    return col + row * cols_;
}

void Tipp::InitUnit(TippUnit* unit) {
    if (unit != nullptr) *unit = TippUnit{};
}

template <class TILE>
void Tipp::SetDestImage(TILE* dst, TILE** slot) {
    // A null image is ignored. Otherwise the grid takes this image's tile counts, so a later
    // destination of another depth resizes the grid.
    if (dst == nullptr) return;
    *slot = dst;
    InitList(dst->Cols(), dst->Rows());
}

void Tipp::SetDest(Tile64* dst) { SetDestImage(dst, &dst64_); }
void Tipp::SetDest(Tile32* dst) { SetDestImage(dst, &dst32_); }
void Tipp::SetDest(Tile8* dst) { SetDestImage(dst, &dst8_); }
void Tipp::SetDest(Tile1* dst) { SetDestImage(dst, &dst1_); }

void Tipp::InitMember() {
    dst64_ = nullptr;
    dst32_ = nullptr;
    dst8_ = nullptr;
    dst1_ = nullptr;
    cols_ = rows_ = 0;
    tasksStale_ = true;
}

void Tipp::CoveredTile(NRECT* r) {
    // Pixel rectangle to the range of tiles it touches, in tile units.
    r->Align(kTileEdge);
    r->Div(kTileEdge);
}

void Tipp::AlignTile(NRECT& r) {
    // Widened by a pixel first, because the casts to int drop the fractions of the coordinates.
    r.Extend(1, 1);
    CoveredTile(&r);
}

NRECT Tipp::CoveredTile(const CCirclePos& c) {
    // Bounding square of the circle; centre 100.5 with radius 10 gives 90, 90, 20, 20 before
    // widening.
    const int d = static_cast<int>(2 * c.r);
    NRECT r(static_cast<int>(c.x - c.r), static_cast<int>(c.y - c.r), d, d);
    AlignTile(r);
    return r;
}

NRECT Tipp::CoveredTile(const std::vector<CVector2<double>>& points) {
    NRECT r;
    // The rectangle grows to hold each truncated point.
    for (const CVector2<double>& p : points) r.Add(static_cast<int>(p.x), static_cast<int>(p.y));
    AlignTile(r);
    return r;
}

NRECT Tipp::CoveredTile(const CTexmapVertex& quad) {
    NRECT r;
    for (int i = 0; i < quad.Num(); ++i) {
        const TTexmapVertex* v = quad.Vertex(i);
        r.Add(static_cast<int>(v->x), static_cast<int>(v->y));
    }
    AlignTile(r);
    return r;
}

NRECT Tipp::CoveredTile(const std::vector<std::vector<TTexmapVertex>>& quads) {
    NRECT r;
    for (const std::vector<TTexmapVertex>& quad : quads)
        for (const TTexmapVertex& v : quad) r.Add(static_cast<int>(v.x), static_cast<int>(v.y));
    AlignTile(r);
    return r;
}

// --- leak check ---

void TippLeakTest32() {
    Tile32 dst, src;
    dst.Resize(4000, 3000);
    // A source of one colour, mapped over the destination.
    MakeFlatSource(src, TBpp32(0xFFFF0000u));
    Tipp list(&dst);
    QueueTexmap(list, src);

    TippFunc* op = list.CreateFunc();
    op->FillTest(0, 0, dst.Width(), dst.Height());
    list.Push(op);

    CFillInfo<TBpp32> fill;
    fill.type = kFillBlendDA;
    fill.color = TBpp32(0xFF00FF00u);
    op = list.CreateFunc();
    op->FillRect(fill, 0, 0, dst.Width(), dst.Height());
    list.Push(op);

    std::vector<CVector2<double>> points;
    // Random corners inside the 4000 by 3000 destination.
    for (int i = 0; i < 4; ++i) points.emplace_back(NRand() % 4000, NRand() % 3000);
    op = list.CreateFunc();
    op->FillPolygon(CPolygonInfo(), points, TBpp32(0xFFFF0000u), 255);
    list.Push(op);
    // The list goes before the images it points into, unrun.
}

void TippLeakTest8() { LeakTestTexmap<Tile8>(TBpp8(128)); }
void TippLeakTest1() { LeakTestTexmap<Tile1>(TBpp1(1)); }

// Depths other than 1, 8 and 32 run nothing.
void TippLeakTest(int depth) {
    switch (depth) {
        case 1:
            TippLeakTest1();
            break;
        case 8:
            TippLeakTest8();
            break;
        case 32:
            TippLeakTest32();
            break;
        default:
            break;
    }
}

}  // namespace neet
