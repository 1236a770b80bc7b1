// The floating tests' document: a 300 × 260 canvas with one layer of a
// chosen kind, offset from the canvas origin and painted with a repeatable
// pattern, and the selection masks the lifting must tell apart.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/document/engine.h"
#include "engine/document/select.h"
#include "engine/image/image_tile.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "tests/engine/document/compositor_test_support.h"

namespace kvtest {

constexpr int kCanvasW = 300, kCanvasH = 260;
constexpr int kOfsX = 7, kOfsY = -5;

enum class MaskKind { None, Feathered, TileAligned, All, Hard };

inline const char* MaskName(MaskKind m) {
    switch (m) {
    case MaskKind::None: return "none";
    case MaskKind::Feathered: return "feathered";
    case MaskKind::TileAligned: return "tile-aligned";
    case MaskKind::All: return "all";
    case MaskKind::Hard: return "hard";
    }
    return "?";
}

// The mask value at a canvas pixel, as SetMask writes it.
inline int MaskValue(MaskKind m, int x, int y) {
    if (x < 0 || y < 0 || x >= kCanvasW || y >= kCanvasH) return 0;
    switch (m) {
    case MaskKind::None: return 0;
    case MaskKind::Feathered: {
        const double d = std::hypot(x - 150.0, y - 120.0);
        return static_cast<int>(std::clamp((90.0 - d) * 4.0, 0.0, 255.0));
    }
    case MaskKind::TileAligned: return x >= 128 && x < 256 && y < 256 ? 255 : 0;
    case MaskKind::All: return 255;
    case MaskKind::Hard: return x >= 40 && x < 140 && y >= 30 && y < 120 ? 255 : 0;
    }
    return 0;
}

inline void SetMask(neet::CMangaSelect& s, MaskKind m) {
    using namespace neet;
    s.mask.Resize(kCanvasW, kCanvasH);
    switch (m) {
    case MaskKind::None: break;
    case MaskKind::TileAligned:
        // Two flat tiles: no tile of the mask holds pixels.
        s.mask.SetTileColor(1, 0, TBpp8(255));
        s.mask.SetTileColor(1, 1, TBpp8(255));
        break;
    case MaskKind::All:
        for (int r = 0; r < s.mask.Rows(); ++r)
            for (int c = 0; c < s.mask.Cols(); ++c) s.mask.SetTileColor(c, r, TBpp8(255));
        break;
    default:
        for (int y = 0; y < kCanvasH; ++y)
            for (int x = 0; x < kCanvasW; ++x)
                if (const int v = MaskValue(m, x, y)) PointSet(&s.mask, x, y, TBpp8(static_cast<uint8_t>(v)));
        break;
    }
    s.OnUpdate();
}

// The box of the mask's non-zero pixels, by scanning.
inline neet::NRECT MaskBox(MaskKind m) {
    neet::NRECT r;
    for (int y = 0; y < kCanvasH; ++y)
        for (int x = 0; x < kCanvasW; ++x)
            if (MaskValue(m, x, y) != 0) r.Add(x, y);
    return r;
}

// A store's pixels as 64-bit values, row by row.
template <class Store>
std::vector<uint64_t> Snapshot(const Store& s) {
    std::vector<uint64_t> out;
    out.reserve(static_cast<size_t>(s.Width()) * s.Height());
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) out.push_back(static_cast<uint64_t>(s.PixelGet(x, y).value));
    return out;
}

// The first pixel where a store differs from a snapshot, or "".
template <class Store>
std::string DiffersFrom(const Store& s, const std::vector<uint64_t>& want, int w) {
    const std::vector<uint64_t> got = Snapshot(s);
    if (got.size() != want.size()) return "size differs";
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return "at " + std::to_string(i % w) + "," + std::to_string(i / w) + ": " + std::to_string(got[i]) +
                   " vs " + std::to_string(want[i]);
    return "";
}

// The document with its one layer active and a view on it.
struct FloatDoc : CompositeDoc {
    neet::CMangaLayer* layer = nullptr;
    neet::CMangaView view{&doc};

    explicit FloatDoc(neet::TLayerType kind) : CompositeDoc(kCanvasW, kCanvasH) {
        layer = Add(kind, 1);
        layer->SetOffset(kOfsX, kOfsY);
        PaintLayer(*layer, 20, 15, 250, 220, 5);
        layer->OnUpdate();
        doc.SetActive(0);
    }
    neet::CMangaSelect& Select() { return *doc.ActiveSelect(); }
    neet::CMangaViewFloating& Floating() { return *view.floating; }

    static void PaintLayer(neet::CMangaLayer& l, int x, int y, int w, int h, int seed) {
        using namespace neet;
        switch (l.kind) {
        case LayerType64Bpp: Paint(l.image64, x, y, w, h, seed); break;
        case LayerType32Bpp:
        case LayerTypeText: Paint(l.image32, x, y, w, h, seed); break;
        case LayerType8Bpp: Paint(l.image8, x, y, w, h, seed); break;
        case LayerType1Bpp: Paint(l.image1, x, y, w, h, seed); break;
        default: break;
        }
    }
};

// Calls f(store, floating, saved, pyramid) for the layer's depth.
template <class F>
void ForStore(neet::CMangaLayer& l, neet::CMangaViewFloating& fl, F&& f) {
    using namespace neet;
    switch (l.kind) {
    case LayerType64Bpp: f(l.image64, fl.floating64, fl.saved64, fl.pyramid64); break;
    case LayerType32Bpp:
    case LayerTypeText: f(l.image32, fl.floating32, fl.saved32, fl.pyramid32); break;
    case LayerType8Bpp: f(l.image8, fl.floating8, fl.saved8, fl.pyramid8); break;
    case LayerType1Bpp: f(l.image1, fl.floating1, fl.saved1, fl.pyramid1); break;
    default: break;
    }
}

// Pixel tiles held by the floating object's images and pyramid levels.
inline int FloatingTiles(neet::CMangaViewFloating& fl) {
    int n = fl.floating64.AllocatedTileCount() + fl.floating32.AllocatedTileCount() +
            fl.floating8.AllocatedTileCount() + fl.floating1.AllocatedTileCount() + fl.saved64.AllocatedTileCount() +
            fl.saved32.AllocatedTileCount() + fl.saved8.AllocatedTileCount() + fl.saved1.AllocatedTileCount();
    for (int k = 1; k <= 10; ++k)
        n += fl.pyramid64.Level(k)->AllocatedTileCount() + fl.pyramid32.Level(k)->AllocatedTileCount() +
             fl.pyramid8.Level(k)->AllocatedTileCount() + fl.pyramid1.Level(k)->AllocatedTileCount();
    return n;
}

}  // namespace kvtest
