// The offset model of a layer's store and the operations that move, crop,
// scale and turn its pixels.
//
// Store pixel (sx, sy) lies at canvas (sx + ofsX, sy + ofsY). After a move the
// offsets are 0 or negative multiples of the tile edge and the store covers
// the canvas and every painted pixel, so pixels moved off the canvas stay in
// the store and can be moved back.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/thread.h"
#include "engine/base/vector2.h"
#include "engine/document/core.h"
#include "engine/document/layer.h"
#include "engine/document/layer_store.h"
#include "engine/image/blt.h"
#include "engine/image/blt_rot.h"
#include "engine/image/rect_blt.h"
#include "engine/image/resample.h"
#include "engine/image/tile_jobs.h"

namespace neet {

namespace {

// A store side beyond this is refused by Resample: far past any canvas, and
// its tile table would not fit.
constexpr double kMaxStoreSide = 1 << 20;

// One axis of the placement rule: content at canvas x with width w on a
// canvas W wide lands at store x `dst` of a store `size` wide starting at
// canvas x `ofs`.
void MoveAxis(int x, int w, int W, int* dst, int* ofs, int* size) {
    if (x >= 0) {
        *dst = x;
        *ofs = 0;
        *size = std::max(W, x + w);
        return;
    }
    const int pad = (kTileEdge - (-x % kTileEdge)) % kTileEdge;
    *ofs = x - pad;
    *dst = pad;
    const int left = -x + pad;  // the store reaches this far left of the canvas
    *size = x + pad + w < W ? left + W : left + std::max(W, w);
}

// Blends the rectangle (sx, sy, w, h) of src into the fresh store dst at
// (dx, dy), one job per tile row of dst on the thread fan-out, and lets every
// tile that came out one colour go flat.
template <class Store>
void BltStore(Store& dst, int dx, int dy, Store& src, int sx, int sy, int w, int h, TBltType op) {
    CBltInfo<typename Store::PixelType> info;
    info.type = op;
    BltRectRows(info, dst, dx, dy, src, sx, sy, w, h, [&](int row) {
        for (int col = 0; col < dst.Cols(); ++col) dst.OptimizeTile(col, row, false);
    });
}

void OptimizeAll(auto& store) {
    for (int row = 0; row < store.Rows(); ++row)
        for (int col = 0; col < store.Cols(); ++col) store.OptimizeTile(col, row, false);
}

// The area-average resample of the whole of src onto the whole of dst,
// computing only dst's rectangle r; the tile-parallel form when the
// multithreading switch is on.
void StretchStore(Tile1* dst, const Tile1* src, const NRECT& r, TCallbackFunc cb) {
    Stretch1(dst, src, r.x, r.y, r.w, r.h, cb);
}
void StretchStore(Tile8* dst, const Tile8* src, const NRECT& r, TCallbackFunc cb) {
    if (NMultiThread())
        Stretch8Tile(dst, src, r.x, r.y, r.w, r.h, StretchAreaAverage, cb);
    else
        Stretch8(dst, src, r.x, r.y, r.w, r.h, StretchAreaAverage, cb);
}
void StretchStore(Tile32* dst, const Tile32* src, const NRECT& r, TCallbackFunc cb) {
    if (NMultiThread())
        Stretch32Tile(dst, src, r.x, r.y, r.w, r.h, StretchAreaAverage, cb);
    else
        Stretch32(dst, src, r.x, r.y, r.w, r.h, StretchAreaAverage, cb);
}
void StretchStore(Tile64* dst, const Tile64* src, const NRECT& r, TCallbackFunc cb) {
    if (NMultiThread())
        Stretch64Tile(dst, src, r.x, r.y, r.w, r.h, StretchAreaAverage, cb);
    else
        Stretch64(dst, src, r.x, r.y, r.w, r.h, StretchAreaAverage, cb);
}

// Quarter and half turns map pixels onto pixels; smoothing them would only blur.
bool IsRightAngleTurn(double angle) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kEps = 1e-9;
    for (double a : {kPi / 2, -kPi / 2, kPi, -kPi})
        if (std::abs(angle - a) < kEps) return true;
    return false;
}

}  // namespace

double CMangaLayer::MovingX() const {
    const bool shift = document != nullptr && document->MoveShift();
    return shift && std::abs(prop.movingY) > std::abs(prop.movingX) ? 0.0 : prop.movingX;
}

double CMangaLayer::MovingY() const {
    const bool shift = document != nullptr && document->MoveShift();
    return shift && std::abs(prop.movingX) > std::abs(prop.movingY) ? 0.0 : prop.movingY;
}

bool CMangaLayer::IsOffsetAligned() const { return (prop.ofsX & kTileMask) == 0 && (prop.ofsY & kTileMask) == 0; }

void CMangaLayer::GetMoveParam(const NRECT& v, int* dstX, int* dstY, int* newOfsX, int* newOfsY, int* newW, int* newH) {
    MoveAxis(v.x, v.w, *newW, dstX, newOfsX, newW);
    MoveAxis(v.y, v.h, *newH, dstY, newOfsY, newH);
}

bool CMangaLayer::MoveStore(int dx, int dy) {
    if (kind == LayerTypeText) {
        textOffsetX += dx;
        textOffsetY += dy;
        return false;
    }
    bool moved = false;
    WithKindStore(*this, [&](auto& store, auto& chain) {
        const int W = CanvasWidth(), H = CanvasHeight();
        const NRECT r = store.AllocatedRectDetail();
        if (r.IsNull()) {
            store.Resize(W, H);
            chain.Resize();
            prop.ofsX = prop.ofsY = 0;
            return;
        }
        // The old store is set aside whole instead of copying its content out.
        std::remove_reference_t<decltype(store)> old;
        old.Swap(store);
        NRECT v(r);
        v.Move(prop.ofsX + dx, prop.ofsY + dy);
        int dstX, dstY, ofsX, ofsY, w = W, h = H;
        GetMoveParam(v, &dstX, &dstY, &ofsX, &ofsY, &w, &h);
        InitializeOnMove(w, h);
        BltStore(store, dstX, dstY, old, r.x, r.y, r.w, r.h, TBltType::Or);
        prop.ofsX = ofsX;
        prop.ofsY = ofsY;
        moved = true;
    });
    return moved;
}

void CMangaLayer::Move(int dx, int dy) {
    if (MoveStore(dx, dy)) OnUpdate();
}

void CMangaLayer::AfterResize(int w, int h) {
    storedWidth = w;
    storedHeight = h;
    ResizeWcBuffer();
    WithKindStore(*this, [](auto&, auto& chain) { chain.Resize(); });
    if (kind == LayerTypeText) mip32.Resize();
    if (kind == LayerType8Bpp) SetHalftone();
    ResizeThumb();
    OnUpdate();
}

void CMangaLayer::AdjustSize(int w, int h) {
    if (Width() == w && Height() == h && prop.ofsX == 0 && prop.ofsY == 0) return;
    MoveStore(0, 0);
    OnUpdate();
}

void CMangaLayer::Trim(const NRECT& r, bool clip) {
    if (clip) {
        WithKindStore(*this, [&](auto& store, auto&) {
            std::remove_reference_t<decltype(store)> old;
            old.Swap(store);
            store.Resize(r.w, r.h);
            BltStore(store, prop.ofsX - r.x, prop.ofsY - r.y, old, 0, 0, old.Width(), old.Height(), TBltType::Copy);
            prop.ofsX = prop.ofsY = 0;
        });
    } else if (TypeBitmap()) {
        MoveStore(-r.x, -r.y);
    }
    if (kind == LayerTypeText) {
        textOffsetX -= r.x;
        textOffsetY -= r.y;
    }
    for (int i = 0; i < objects.Count(); ++i) {
        if (CMangaVector* v = objects.Item(i)) {
            v->MoveOffset(-r.x, -r.y);
            v->ResizeThumb();
            v->UpdateThumb();
        }
    }
    overlay.Trim(-r.x, -r.y, r.w, r.h);
    if (clip)
        AfterResize(r.w, r.h);
    else
        AfterResize(Width(), Height());
    Edit();
}

bool CMangaLayer::Resample(double sx, double sy, bool exact, TCallbackFunc callback) {
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx <= 0 || sy <= 0) return false;
    bool ok = true;
    WithKindStore(*this, [&](auto& store, auto&) {
        using Store = std::remove_reference_t<decltype(store)>;
        const int w = store.Width(), h = store.Height();
        const double fw = std::max(1.0, std::round(w * sx)), fh = std::max(1.0, std::round(h * sy));
        if (w <= 0 || h <= 0 || fw > kMaxStoreSide || fh > kMaxStoreSide) {
            ok = false;
            return;
        }
        const int nw = static_cast<int>(fw), nh = static_cast<int>(fh);
        Store old;
        old.Swap(store);
        // Only the part under the painted tiles is resampled; the rest stays empty.
        const NRECT a = old.AllocatedRect();
        const double kx = static_cast<double>(nw) / w, ky = static_cast<double>(nh) / h;
        const NRECT d(FloorSat(a.x * kx), FloorSat(a.y * ky), FloorSat(a.w * kx) + 1, FloorSat(a.h * ky) + 1);
        if (exact) {
            store.Resize(nw, nh);
            if (!a.IsNull()) StretchStore(&store, &old, d, callback);
        } else {
            // One layer stretched on its own: the store never shrinks.
            Store scaled;
            scaled.Resize(nw, nh);
            if (!a.IsNull()) StretchStore(&scaled, &old, d, callback);
            store.Resize(std::max(w, nw), std::max(h, nh));
            for (int row = 0; row < scaled.Rows(); ++row)
                for (int col = 0; col < scaled.Cols(); ++col) store.CopyTile(col, row, scaled);
        }
        OptimizeAll(store);
    });
    if (!ok) return false;
    if (TypeBitmap()) {
        prop.ofsX = TruncSat(prop.ofsX * sx);
        prop.ofsY = TruncSat(prop.ofsY * sy);
    } else if (kind == LayerTypeText) {
        textOffsetX = TruncSat(textOffsetX * sx);
        textOffsetY = TruncSat(textOffsetY * sy);
    }
    for (int i = 0; i < objects.Count(); ++i)
        if (CMangaVector* v = objects.Item(i)) v->Resample(sx, sy, false);
    overlay.Resolution(sx, sy);
    if (TypeBitmap())
        AfterResize(Width(), Height());
    else if (kind == LayerTypeVector && objects.Count() > 0)
        AfterResize(storedWidth, storedHeight);
    else
        AfterResize(1, 1);
    Edit();
    return true;
}

void CMangaLayer::ResampleVector(double sx, double sy, bool selectedOnly, bool keepCorner) {
    for (int i = 0; i < objects.Count(); ++i) {
        CMangaVector* v = objects.Item(i);
        if (v != nullptr && (!selectedOnly || objects.Selected(i))) v->Resample(sx, sy, keepCorner);
    }
    OnUpdate();
}

void CMangaLayer::Rotate(double angle, bool aa, TCallbackFunc callback) {
    if (kind == LayerTypeVector) return;
    const bool smooth = aa && !IsRightAngleTurn(angle);
    const int w = Width(), h = Height();
    const NRECT box(0, 0, w, h);
    double rw = 0, rh = 0;
    MinRotRect(&box, angle, &rw, &rh);
    rw += 4.0;
    rh += 4.0;
    const int nw = TruncSat(rw), nh = TruncSat(rh);
    WithKindStore(*this, [&](auto& store, auto&) {
        std::remove_reference_t<decltype(store)> old;
        old.Swap(store);
        store.Resize(nw, nh);
        CVector2<double> unit(1.0, 1.0);
        // Each tile row of the turned store is its own job; progress is
        // reported between batches, on this thread.
        const int rows = store.Rows();
        for (int first = 0; first < rows; first += kNRunThreads) {
            RunTileRows(first, std::min(first + kNRunThreads, rows) - 1, [&](int row, int) {
                BltRotSlow(&store, &old, angle, 1.0, smooth, &unit, 0, row * kTileEdge, nw, kTileEdge, old.Width() / 2,
                           old.Height() / 2, nullptr);
                for (int col = 0; col < store.Cols(); ++col) store.OptimizeTile(col, row, false);
            });
            CallbackPercent(callback, std::min(first + kNRunThreads, rows), rows);
        }
    });
    prop.ofsX -= TruncSat((rw - w) * 0.5);
    prop.ofsY -= TruncSat((rh - h) * 0.5);
    overlay.Resize(nw, nh);
    overlay.Update();
    MoveStore(0, 0);
    // The store's own size after the move: the effect buffers and the stored
    // size must match it, not the turned box, which the move may have widened.
    if (TypeBitmap())
        AfterResize(Width(), Height());
    else
        AfterResize(nw, nh);
}

bool CMangaLayer::Movable() const {
    if (prop.locked) return false;
    switch (kind) {
    case LayerType1Bpp:
    case LayerType8Bpp:
    case LayerType32Bpp: return SomeTileColored();
    case LayerType64Bpp:
    case LayerTypeFolder:
    case LayerTypeText: return true;
    case LayerTypeVector:
        for (int i = 0; i < objects.Count(); ++i) {
            const CMangaVector* v = objects.Item(i);
            if (v != nullptr && objects.Selected(i) && v->prop.visible && v->prop.Movable()) return true;
        }
        return false;
    default: return false;
    }
}

bool CMangaLayer::Rotable() const {
    if (kind != LayerTypeVector || prop.locked) return false;
    for (int i = 0; i < objects.Count(); ++i) {
        const CMangaVector* v = objects.Item(i);
        if (v != nullptr && objects.Selected(i) && v->prop.Rotable()) return true;
    }
    return false;
}

}  // namespace neet
